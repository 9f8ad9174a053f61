// MORE, SORT and FIND: they read standard input, or the files they name,
// and write standard output, so they stand at the end of a pipe
// ("TYPE BIG.TXT | MORE") or read a redirected file ("SORT < LIST.TXT").
#include <algorithm>
#include <cctype>
#include <memory>

#include "pc/command/dos_text.h"
#include "pc/command/interpreter.h"
#include "pc/command/streams.h"

namespace pc::command {

namespace {

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The rows a line takes on a screen `columns` wide: a line that fills the
// last column wraps before its line end moves on.
int RowsOf(const std::string& line, int columns) {
  int width = 0;
  for (const char c : line) width = c == '\t' ? (width / 8 + 1) * 8 : width + 1;
  return width / columns + 1;
}

}  // namespace

bool Interpreter::ForEachInputLine(const std::vector<std::string>& files,
                                   const std::function<void(const std::string& line)>& each) {
  std::string line;
  if (files.empty()) {
    while (console_.ReadInputLine(line)) each(line);
    return true;
  }
  for (const std::string& name : files) {
    OpenHandle file{dos_};
    if (DosError e = dos_.Open(name, DosAccess::kRead, file.handle)) {
      console_.Line(DosErrorMessage(e) + " - " + Upper(name));
      return false;
    }
    file.open = true;
    FileLines lines(dos_, file.handle);
    while (lines.Next(line)) each(line);
    if (lines.error() != kDosOk) {
      Error(lines.error());
      return false;
    }
  }
  return true;
}

void Interpreter::More(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 0, kAnyNumber, args)) return;
  ScreenKit& kit = console_.kit();
  const int page = kit.rows() - 1;
  int used = 0;
  ForEachInputLine(args.params, [&](const std::string& line) {
    if (console_.output_on_screen()) {
      const int rows = RowsOf(line, kit.columns());
      if (used > 0 && used + rows > page) {
        console_.Show("-- More --");
        console_.WaitForKey();
        console_.Show("\r          \r");
        used = 0;
      }
      used += rows;
    }
    console_.Line(line);
  });
}

void Interpreter::Sort(std::string_view rest) {
  const Arguments args = Arguments::Parse(rest);
  bool reverse = false;
  std::size_t column = 1;  // /+n: compare from column n on
  for (const std::string& s : args.switches) {
    if (s == "R") {
      reverse = true;
    } else if (s.size() > 1 && s[0] == '+' && s.find_first_not_of("0123456789", 1) == std::string::npos &&
               s.size() < 6 && std::stoul(s.substr(1)) >= 1) {
      column = std::stoul(s.substr(1));
    } else {
      console_.Line("Invalid switch - /" + s);
      return;
    }
  }
  std::vector<std::string> lines;
  if (!ForEachInputLine(args.params, [&](const std::string& line) { lines.push_back(line); })) return;
  // Without regard to case, as DOS sorts; equal lines keep their order.
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  for (const std::string& line : lines) keys.push_back(line.size() >= column ? Folded(line.substr(column - 1)) : "");
  std::vector<std::size_t> order(lines.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return reverse ? keys[b] < keys[a] : keys[a] < keys[b];
  });
  for (const std::size_t i : order) console_.Line(lines[i]);
}

void Interpreter::Find(std::string_view rest) {
  // FIND [/V] [/C] [/N] [/I] "string" [file...]; the switches may also
  // follow the string.
  const std::size_t open = rest.find('"');
  std::string wanted;
  std::size_t close = std::string_view::npos;
  if (open != std::string_view::npos) {
    // Two quotes in a row stand for one quote of the string.
    for (std::size_t i = open + 1; i < rest.size(); ++i) {
      if (rest[i] != '"') {
        wanted += rest[i];
      } else if (i + 1 < rest.size() && rest[i + 1] == '"') {
        wanted += '"';
        ++i;
      } else {
        close = i;
        break;
      }
    }
  }
  if (close == std::string_view::npos) {
    console_.Line("FIND: Parameter format not correct");
    return;
  }
  Arguments args = Arguments::Parse(std::string(rest.substr(0, open)) + " " + std::string(rest.substr(close + 1)));
  for (const std::string& s : args.switches) {
    if (s.size() != 1 || std::string_view("VCNI").find(s[0]) == std::string_view::npos) {
      console_.Line("FIND: Invalid switch");
      return;
    }
  }
  const bool invert = args.Has("V"), count_only = args.Has("C"), numbered = args.Has("N"),
             any_case = args.Has("I");
  const std::string needle = any_case ? Folded(wanted) : wanted;
  auto search = [&](const std::vector<std::string>& files, const std::string& header) {
    std::size_t number = 0, count = 0;
    const bool ok = ForEachInputLine(files, [&](const std::string& line) {
      ++number;
      const bool found = (any_case ? Folded(line) : line).find(needle) != std::string::npos;
      if (found == invert) return;
      ++count;
      if (!count_only) console_.Line(numbered ? "[" + std::to_string(number) + "]" + line : line);
    });
    if (ok && count_only) console_.Line(header.empty() ? std::to_string(count) : header + ": " + std::to_string(count));
  };
  if (args.params.empty()) {
    search({}, "");
    return;
  }
  for (const std::string& name : args.params) {
    const std::string header = "---------- " + Upper(name);
    // The header comes first, also for a file that turns out missing.
    console_.Line();
    if (!count_only) console_.Line(header);
    search({name}, count_only ? header : "");
  }
}

}  // namespace pc::command
