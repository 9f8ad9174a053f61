// The modem's command state: collecting a command line after "AT" and
// carrying it out.
#include <cctype>
#include <cstdio>

#include "host/lines/modem.h"

namespace host {

namespace {

// A command line longer than this is refused with ERROR.
constexpr std::size_t kMaxCommandLine = 255;

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The number after a command letter; -1 when there is none.
int TakeNumber(std::string_view text, std::size_t& i) {
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
  int value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Stops growing past three digits so that a long number cannot overflow, yet all its digits
    // are consumed: "12345" returns 1234, which is too large for every range checked here.
    if (value < 1000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return value;
}

bool PhoneNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '(' && c != ')' &&
        c != '+' && c != '*' && c != '#')
      return false;
  return true;
}

std::string ThreeDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", value);
  return text;
}

}  // namespace

void Modem::CommandByte(std::uint8_t byte) {
  if (profile_.echo) to_terminal_.Push(byte);
  // The top bit is dropped, so a parity bit there does not disturb the commands; the echo above
  // returns the byte unchanged.
  const char c = static_cast<char>(byte & 0x7F);
  if (c == static_cast<char>(profile_.s[3])) {
    const std::string line = command_;
    command_.clear();
    const bool overflowed = overflow_;
    overflow_ = false;
    // A bare "AT" has size 2 and goes on: Execute gets an empty string and answers OK.
    if (line.size() < 2) return;  // not a command: nothing happens
    if (overflowed) {
      Result(ModemResult::kError);
      return;
    }
    // Kept without its "AT" for A/ to repeat. Execute reads a view of this string, so no command
    // may change last_command_ while it runs.
    last_command_ = line.substr(2);
    Execute(last_command_);
    return;
  }
  // Backspacing can eat the "AT" itself; the search for a new one then starts over.
  if (c == static_cast<char>(profile_.s[5])) {
    if (!command_.empty()) command_.pop_back();
    return;
  }
  // Everything up to the "AT" that starts a command is passed over.
  if (command_.empty()) {
    if (Upper(c) == 'A') command_ = c;
    return;
  }
  if (command_.size() == 1) {
    if (c == '/') {
      // A/ repeats the last command line at once.
      command_.clear();
      Execute(last_command_);
    } else if (Upper(c) == 'T') {
      command_ += c;
    } else {
      // A second 'A' starts the command anew, so "AAT" still leads into a command line.
      command_ = Upper(c) == 'A' ? std::string(1, c) : std::string();
    }
    return;
  }
  if (command_.size() >= kMaxCommandLine) {
    overflow_ = true;
    return;
  }
  if (c == '\n' || static_cast<unsigned char>(c) < ' ') return;
  command_ += c;
}

// Works from left to right and stops at the first failure without undoing what went before:
// "E0X9V1" turns the echo off, answers ERROR at X9 and does not reach V1. One result code covers
// the whole line. D, A, O and Z return early when accepted, because they send, or later bring
// about, a result of their own.
void Modem::Execute(std::string_view commands) {
  const auto in_range = [](int value, int low, int high) { return value >= low && value <= high; };
  std::size_t i = 0;
  bool ok = true;
  while (ok && i < commands.size()) {
    const char letter = Upper(commands[i++]);
    if (letter == ' ') continue;
    // Commands that end the line: the rest belongs to them or is ignored.
    if (letter == 'D') {
      Dial(commands.substr(i));
      return;
    }
    if (letter == 'A') {
      StartAnswer();
      return;
    }
    if (letter == 'S') {
      // "=" or "?" may follow, as for the register last named.
      const int reg = TakeNumber(commands, i);
      ok = in_range(reg, 0, ModemProfile::kRegisters - 1);
      // This only names the register: in "S0=2" it selects S0, and '=' writes the 2 on the next
      // round. The choice is kept between lines, so a later "AT?" still reads S0.
      if (ok) current_register_ = reg;
      continue;
    }
    if (letter == '&') {
      const char which = i < commands.size() ? Upper(commands[i++]) : '\0';
      const int value = TakeNumber(commands, i);
      ok = Ampersand(which, value < 0 ? 0 : value);
      continue;
    }
    const int number = TakeNumber(commands, i);
    const int value = number < 0 ? 0 : number;
    switch (letter) {
      case '=':
        // A missing number counts as 0, so "S0=" clears the register. The range is checked before
        // the cast, which would turn 256 into 0.
        ok = value <= 255;
        if (ok)
          profile_.s[static_cast<std::size_t>(current_register_)] = static_cast<std::uint8_t>(value);
        break;
      case '?':
        ok = number < 0;
        if (ok) InfoLine(ThreeDigits(profile_.s[static_cast<std::size_t>(current_register_)]));
        break;
      case 'E':
        ok = in_range(value, 0, 1);
        if (ok) profile_.echo = value == 1;
        break;
      case 'Q':
        ok = in_range(value, 0, 1);
        if (ok) profile_.quiet = value == 1;
        break;
      case 'V':
        ok = in_range(value, 0, 1);
        if (ok) profile_.verbose = value == 1;
        break;
      case 'X':
        ok = in_range(value, 0, 4);
        if (ok) profile_.extended = value;
        break;
      case 'H':
        ok = in_range(value, 0, 1);
        // H1 is accepted but changes nothing. HangUp is silent, so the OK at the end of the line
        // is the only answer.
        if (ok && value == 0) HangUp();
        break;
      case 'L':
      case 'M':
        // The speaker: there is none to set.
        ok = in_range(value, 0, 3);
        break;
      case 'B':
        ok = in_range(value, 0, 1);
        break;
      case 'I':
        ok = in_range(value, 0, 3);
        if (ok) Info(value);
        break;
      case 'O':
        if (!in_range(value, 0, 1)) {
          ok = false;
          break;
        }
        GoOnline();
        return;
      case 'Z':
        if (value != 0) {
          ok = false;
          break;
        }
        // Reset comes before the OK, which therefore goes out in the restored settings, as "0" if
        // the stored profile has V0.
        Reset();
        Result(ModemResult::kOk);
        return;
      default:
        ok = false;
        break;
    }
  }
  Result(ok ? ModemResult::kOk : ModemResult::kError);
}

bool Modem::Ampersand(char letter, int value) {
  switch (letter) {
    case 'C':
      if (value > 1) return false;
      profile_.dcd_mode = value;
      return true;
    case 'D':
      if (value > 3) return false;
      profile_.dtr_mode = value;
      return true;
    case 'S':
      if (value > 1) return false;
      profile_.dsr_mode = value;
      return true;
    case 'K':
      // Flow control: the line needs none.
      return value <= 6;
    case 'F':
      if (value != 0) return false;
      // Only the working settings change; stored_ stays, so a later ATZ brings back what AT&W
      // saved.
      profile_ = ModemProfile();
      return true;
    case 'W':
      if (value != 0) return false;
      stored_ = profile_;
      return true;
    case 'V':
      if (value != 0) return false;
      ViewProfile();
      return true;
    default:
      return false;
  }
}

void Modem::Info(int which) {
  switch (which) {
    case 0:
      InfoLine("VANTO TCP modem");
      break;
    case 1: {
      const std::string address = network_.ListenAddress();
      InfoLine(address.empty() ? "not answering calls" : "answering calls on " + address);
      break;
    }
    case 2:
      InfoLine(last_call_.empty() ? "no call yet" : last_call_);
      break;
    case 3:
      if (!book_ || book_->entries().empty()) {
        InfoLine("the phone book is empty");
        break;
      }
      for (const PhoneBook::Entry& e : book_->entries())
        InfoLine(e.name + " " + FormatDialAddress(e.address));
      break;
  }
}

void Modem::ViewProfile() {
  const ModemProfile& p = profile_;
  InfoLine(std::string("E") + (p.echo ? "1" : "0") + " Q" + (p.quiet ? "1" : "0") + " V" +
           (p.verbose ? "1" : "0") + " X" + std::to_string(p.extended) + " &C" +
           std::to_string(p.dcd_mode) + " &D" + std::to_string(p.dtr_mode) + " &S" +
           std::to_string(p.dsr_mode));
  std::string regs;
  for (int n = 0; n <= 12; ++n) {
    // With the factory settings this builds "S00:000 S01:000 S02:043" and so on up to S12.
    regs += (n ? " S" : "S") + std::string(n < 10 ? "0" : "") + std::to_string(n) + ":" +
            ThreeDigits(p.s[static_cast<std::size_t>(n)]);
  }
  InfoLine(regs);
}

void Modem::Dial(std::string_view dial_string) {
  if (state_ == State::kOnlineCommand) {
    Result(ModemResult::kError);  // hang up first
    return;
  }
  std::string s;
  int pauses = 0;
  // Where a comma stands does not matter: "9,555" becomes "9555" with one pause before dialling.
  // Blanks go too, but dial_string keeps them, so "D tower" keeps its t while "Dtower" loses it to
  // the tone test below.
  for (char c : dial_string) {
    if (c == ' ') continue;
    if (c == ',') {
      ++pauses;
      continue;
    }
    s += c;
  }
  // A closing ';' asks to stay in command state after dialling, for a
  // voice call; a data call has nothing to do with it.
  if (!s.empty() && s.back() == ';') s.pop_back();
  // Tone or pulse: only directly after the D.
  if (!dial_string.empty() && (Upper(dial_string[0]) == 'T' || Upper(dial_string[0]) == 'P') &&
      !s.empty())
    s.erase(0, 1);
  // For refusals before a call starts, so state_ stays kCommand. The reason goes to last_call_ and
  // the notices; the terminal gets only the result code.
  const auto fail = [this](ModemResult result, const std::string& why) {
    last_call_ = why;
    Notice("modem: " + why);
    Result(result);
  };
  if (s.empty()) {
    Result(ModemResult::kError);
    return;
  }
  // Tested before the phone book, so an entry called L is reached only as S=L.
  if (s == "L" || s == "l") {
    if (!have_dialled_) {
      fail(ModemResult::kError, "nothing dialled yet to dial again");
      return;
    }
    StartDial(dialled_, pauses);
    return;
  }
  if (s.size() >= 2 && Upper(s[0]) == 'S' && s[1] == '=') {
    const std::string name = s.substr(2);
    const PhoneBook::Entry* entry = book_ ? book_->Find(name) : nullptr;
    if (!entry) {
      fail(ModemResult::kError, "no entry '" + name + "' in the phone book");
      return;
    }
    StartDial(entry->address, pauses);
    return;
  }
  // The text as typed is tried before its bare digits: "555-1234" is looked up like that first,
  // then as "5551234". An entry also wins over a host address spelled the same.
  if (const PhoneBook::Entry* entry = book_ ? book_->Find(s) : nullptr) {
    StartDial(entry->address, pauses);
    return;
  }
  if (PhoneNumber(s)) {
    std::string digits;
    for (char c : s)
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (const PhoneBook::Entry* entry = book_ ? book_->Find(digits) : nullptr) {
      StartDial(entry->address, pauses);
      return;
    }
    // There is no telephone network behind this modem: only numbers in
    // the phone book go anywhere.
    fail(ModemResult::kNoCarrier, s + ": NO CARRIER (no phone book entry for this number)");
    return;
  }
  std::string error;
  const auto address = ParseDialAddress(s, error);
  if (!address) {
    fail(ModemResult::kError, "cannot dial " + s + ": " + error);
    return;
  }
  StartDial(*address, pauses);
}

void Modem::StartAnswer() {
  if (state_ == State::kOnlineCommand) {
    Result(ModemResult::kError);
    return;
  }
  // State and deadline must both be in place before the Advance below, which answers a caller
  // already waiting in this same call. Otherwise the wait lasts S7 seconds, with 0 taken as 1.
  state_ = State::kAnswering;
  const int wait = profile_.s[7] > 0 ? profile_.s[7] : 1;
  deadline_ = clock_.Now() + static_cast<pc::Nanos>(wait) * pc::kSecond;
  Advance();
}

void Modem::GoOnline() {
  if (state_ != State::kOnlineCommand || !call_) {
    Result(ModemResult::kNoCarrier);
    return;
  }
  state_ = State::kOnline;
  escape_count_ = 0;
  // The opening guard time starts again here, so with a guard time set, '+' characters sent right
  // after ATO do not begin an escape.
  last_sent_at_ = clock_.Now();
  Result(ModemResult::kConnect);
}

// Sends no result code, since a drop of DTR under &D3 comes here too; ATZ adds its own OK.
// dialled_, last_command_ and stored_ survive, so ATDL and A/ still work afterwards.
void Modem::Reset() {
  HangUp();
  profile_ = stored_;
  command_.clear();
  overflow_ = false;
  current_register_ = 0;
  // A caller still ringing counts as a new one at the next Advance in command state: RING goes out
  // at once and S1 starts again from 0.
  ringing_ = false;
}

}  // namespace host
