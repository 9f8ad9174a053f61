// PATH, DATE, TIME and VOL.
#include <cctype>
#include <cstdio>

#include "pc/command/dos_text.h"
#include "pc/command/interpreter.h"
#include "pc/machine.h"

namespace pc::command {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view s) {
  const std::size_t i = s.find_first_not_of(kBlanks);
  if (i == std::string_view::npos) return {};
  const std::size_t j = s.find_last_not_of(kBlanks);
  return s.substr(i, j - i + 1);
}

// The numbers of "12-31-93" or "10:05:30.25": runs of digits between the
// separators `separators`; false for anything else or more than `most`.
bool Numbers(std::string_view text, std::string_view separators, std::size_t most, std::vector<int>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    int value = 0;
    // A run ends after four digits, which keeps value below 10000. A fifth digit then stands where
    // a separator must be, so "12345" is refused.
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && j - i < 4)
      value = value * 10 + (text[j++] - '0');
    if (j == i || out.size() == most) return false;
    out.push_back(value);
    if (j == text.size()) return true;
    // A separator needs something after it: "12-" fails here, and "12--93" fails above on its
    // empty run.
    if (separators.find(text[j]) == std::string_view::npos || j + 1 == text.size()) return false;
    i = j + 1;
  }
  // Only an empty text gets here, as the loop returns by itself for the rest.
  return !out.empty();
}

// "mm-dd-yy" (or with / or .; the year in two digits or four).
bool ParseDate(std::string_view text, Date& date) {
  std::vector<int> n;
  if (!Numbers(text, "-/.", 3, n) || n.size() != 3) return false;
  int year = n[2];
  // Two digits cover 1980 to 2079: 93 becomes 1993 and 25 becomes 2025.
  if (year < 100) year += year >= 80 ? 1900 : 2000;
  // Month and day are not checked for range here; the caller hands the date to SetDate and heeds
  // its answer.
  date = {year, n[0], n[1]};
  return true;
}

// "h[:mm[:ss[.cc]]]" with an optional a or p (12-hour clock).
bool ParseTime(std::string_view text, int& hour, int& minute, int& second, int& hundredths) {
  int shift = -1;  // -1 none, 0 am, 12 pm
  if (!text.empty()) {
    const char last = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (last == 'a' || last == 'p') {
      shift = last == 'p' ? 12 : 0;
      text.remove_suffix(1);
      text = Trimmed(text);
    }
  }
  std::vector<int> n;
  if (!Numbers(text, ":.", 4, n)) return false;
  // Parts left out are 0, so "10" means 10:00:00.00.
  n.resize(4, 0);
  hour = n[0];
  minute = n[1];
  second = n[2];
  hundredths = n[3];
  if (shift >= 0) {
    if (hour < 1 || hour > 12) return false;
    // 12 counts as 0 before the shift: 12a gives 0, 12p gives 12 and 3p gives 15.
    hour = hour % 12 + shift;
  }
  return true;
}

const char* WeekDay(Date d) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Zeller's congruence, with January and February the months 13 and 14
  // of the year before.
  int y = d.year, m = d.month;
  if (m < 3) {
    m += 12;
    --y;
  }
  // For 12-31-1993 the sum is 31 + 33 + 1993 + 498 - 19 + 4 = 2540, which leaves 6, a Friday.
  // Adding 6 below turns the count from Saturday first to Sunday first: (6 + 6) % 7 = 5, "Fri".
  const int h = (d.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 Saturday
  return kDays[(h + 6) % 7];
}

}  // namespace

void Interpreter::Path(std::string_view rest) {
  std::string_view value = Trimmed(rest);
  // Both "PATH C:\DOS" and "PATH=C:\DOS" set the path.
  if (!value.empty() && value[0] == '=') value = Trimmed(value.substr(1));
  if (value.empty()) {
    const std::string path = machine_.GetEnv("PATH");
    console_.Line(path.empty() ? "No Path" : "PATH=" + path);
    return;
  }
  // "PATH ;" clears it.
  machine_.SetEnv("PATH", value == ";" ? "" : Upper(value));
}

void Interpreter::Date(std::string_view rest) {
  std::string given(Trimmed(rest));
  if (given.empty()) {
    // The type needs its namespace, since within this class Date is the command's method.
    const pc::Date d = machine_.GetDate();
    char text[40];
    std::snprintf(text, sizeof text, "Current date is %s %02d-%02d-%04d", WeekDay(d), d.month, d.day, d.year);
    console_.Line(text);
  }
  for (;;) {
    if (given.empty()) {
      console_.Show("Enter new date (mm-dd-yy): ");
      // An empty line or the end of the input leaves the date as it is.
      if (!console_.ReadInputLine(given) || Trimmed(given).empty()) return;
    }
    pc::Date d;
    if (ParseDate(Trimmed(given), d) && machine_.SetDate(d)) return;
    console_.Line("Invalid date");
    // Clearing the text makes the next round ask, also when the bad date came from the command
    // line.
    given.clear();
  }
}

void Interpreter::Time(std::string_view rest) {
  std::string given(Trimmed(rest));
  if (given.empty()) {
    int h, m, s, c;
    machine_.GetTime(h, m, s, c);
    char text[40];
    // Hour 0 shows as 12 with an a, hour 13 as 1 with a p.
    std::snprintf(text, sizeof text, "Current time is %2d:%02d:%02d.%02d%c", h % 12 == 0 ? 12 : h % 12, m, s, c,
                  h < 12 ? 'a' : 'p');
    console_.Line(text);
  }
  for (;;) {
    if (given.empty()) {
      console_.Show("Enter new time: ");
      if (!console_.ReadInputLine(given) || Trimmed(given).empty()) return;
    }
    int h, m, s, c;
    // SetTime must come second: the four values are set only when ParseTime succeeds.
    if (ParseTime(Trimmed(given), h, m, s, c) && machine_.SetTime(h, m, s, c)) return;
    console_.Line("Invalid time");
    given.clear();
  }
}

void Interpreter::Vol(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 0, 1, args)) return;
  char drive = dos_.current_drive();
  if (!args.params.empty()) {
    const std::string& p = args.params[0];
    // Just a letter and a colon will do; "C:\" is refused.
    if (p.size() != 2 || p[1] != ':' || !std::isalpha(static_cast<unsigned char>(p[0]))) {
      console_.Line("Invalid drive specification");
      return;
    }
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
  }
  if (!dos_.IsMounted(drive)) {
    console_.Line("Invalid drive specification");
    return;
  }
  console_.Line();
  console_.Line(std::string(" Volume in drive ") + drive + " has no label");
}

}  // namespace pc::command
