/*
 * Takes command lines from the prompt or the caller, splits them into stages and runs each as a
 * built-in or as a program found on disk. Interactive and RunOne both go through Execute, which
 * catches Break, so Ctrl-C ends a command and not the interpreter. A plain command goes straight
 * to RunCommand; RunPipe first points the console at files or at text in memory. Between commands,
 * exit_ ends the prompt loop, echo_ shows or hides the prompt, quiet_ drops one blank line and
 * errorlevel_ keeps the exit code of the last program that ran.
 */
#include "pc/command/interpreter.h"

#include <cctype>

#include <memory>

#include "pc/command/dos_text.h"
#include "pc/command/streams.h"
#include "pc/machine.h"

namespace pc::command {

namespace {
constexpr std::string_view kVersionLine = "Machine DOS Version 5.00";
constexpr std::string_view kDefaultPrompt = "$P$G";
// Where the name of a built-in command ends: "CD..", "DIR/W" and "ECHO."
// are commands with their parameters.
constexpr std::string_view kNameEnds = " \t/\\.,;=+";
constexpr std::string_view kBlanks = " \t";

std::string_view TrimLeft(std::string_view s) {
  const std::size_t i = s.find_first_not_of(kBlanks);
  return i == std::string_view::npos ? std::string_view{} : s.substr(i);
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  const std::size_t j = s.find_last_not_of(kBlanks);
  return j == std::string_view::npos ? std::string_view{} : s.substr(0, j + 1);
}

bool IsDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
}  // namespace

// Splits at blanks and then at slashes, keeping parameters and switches in separate lists, so
// their order relative to each other is lost. A slash always starts a switch; directories have to
// be written with backslashes.
Arguments Arguments::Parse(std::string_view text) {
  Arguments a;
  std::size_t i = 0;
  while (i < text.size()) {
    i = text.find_first_not_of(kBlanks, i);
    if (i == std::string_view::npos) break;
    std::size_t end = text.find_first_of(kBlanks, i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    // Switches may stand alone or follow a parameter: "*.TXT/W".
    const std::size_t slash = word.find('/');
    // A word that starts with a slash has no parameter part. "*.TXT/W/P" gives the parameter
    // "*.TXT" and the switches W and P.
    if (slash != 0) a.params.emplace_back(word.substr(0, slash));
    while (slash != std::string_view::npos && !word.empty()) {
      // Each turn drops the text up to and including one slash and leaves the next slash in front
      // for the following turn. A lone "/" gives an empty switch, which Take refuses.
      word = word.substr(word.find('/') + 1);
      const std::size_t next = word.find('/');
      a.switches.push_back(Upper(word.substr(0, next)));
      if (next == std::string_view::npos) break;
      word = word.substr(next);
    }
    i = end;
  }
  return a;
}

bool Arguments::Has(std::string_view letter) const {
  for (const std::string& s : switches)
    if (s == letter) return true;
  return false;
}

// Names must be in capitals, since RunCommand compares them with an upper-cased word. The table is
// searched before the disk, so a built-in wins over a program of the same name.
const Interpreter::Command Interpreter::kCommands[] = {
    {"CD", &Interpreter::Cd},       {"CHDIR", &Interpreter::Cd},   {"CLS", &Interpreter::Cls},
    {"COPY", &Interpreter::Copy},   {"DEL", &Interpreter::Del},    {"DIR", &Interpreter::Dir},
    {"ECHO", &Interpreter::Echo},   {"ERASE", &Interpreter::Del},  {"EXIT", &Interpreter::Exit},
    {"MD", &Interpreter::Md},       {"MKDIR", &Interpreter::Md},   {"PROMPT", &Interpreter::Prompt},
    {"RD", &Interpreter::Rd},       {"REM", &Interpreter::Rem},    {"REN", &Interpreter::Ren},
    {"RENAME", &Interpreter::Ren},  {"RMDIR", &Interpreter::Rd},   {"SET", &Interpreter::Set},
    {"TYPE", &Interpreter::Type},   {"VER", &Interpreter::Ver},    {"PATH", &Interpreter::Path},
    {"DATE", &Interpreter::Date},   {"TIME", &Interpreter::Time},  {"VOL", &Interpreter::Vol},
    {"MORE", &Interpreter::More},   {"SORT", &Interpreter::Sort},  {"FIND", &Interpreter::Find},
};

Interpreter::Interpreter(Machine& machine)
    : machine_(machine), dos_(machine.dos()), console_(machine) {}

int Interpreter::Interactive() {
  Ver("");
  while (!exit_) {
    // A blank line before the prompt, except after CLS.
    if (!quiet_) console_.Line();
    // Cleared before the command runs, so only a CLS in this very line suppresses the next blank
    // line.
    quiet_ = false;
    std::string line;
    // An empty line, or one dropped with Ctrl-C, shows the prompt again without running anything
    // or adding a blank line.
    do {
      if (echo_) console_.Show(PromptText());
      line = console_.ReadLine();
    } while (Trim(line).empty());
    Execute(line);
  }
  return 0;
}

int Interpreter::RunOne(std::string_view line) {
  Execute(line);
  // Only a program that ran changes this value; after a built-in it is what it was before.
  return errorlevel_;
}

void Interpreter::Execute(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return;
  // Break may come from deep inside a command, past open files and a redirected console; their
  // destructors do the tidying on the way here.
  try {
    std::vector<PipeStage> stages;
    if (!SplitCommandLine(line, stages)) {
      console_.ShowLine("Syntax error");
      return;
    }
    if (stages.size() == 1 && stages[0].input.empty() && stages[0].output.empty())
      RunCommand(stages[0].command);
    else
      RunPipe(stages);
  } catch (const Break&) {
    // Broken off with Ctrl-C; the console showed ^C.
  }
}

namespace {
// The console's standard input and output for one command, given back to
// the keyboard and the screen however it ends.
class Redirected {
 public:
  Redirected(Console& console, OutputSink* output, LineSource* input) : console_(console) {
    console_.Redirect(output, input);
  }
  // This must also happen when Break is thrown: the sink and the source belong to RunPipe's loop
  // and are gone soon after, and the console would keep pointers to them.
  ~Redirected() { console_.Redirect(nullptr, nullptr); }

 private:
  Console& console_;
};
}  // namespace

// The stages run one after the other, each to its end, with the output of one held in memory for
// the next. A stage that cannot open its files ends the whole line.
void Interpreter::RunPipe(const std::vector<PipeStage>& stages) {
  std::string piped;  // what the command before wrote
  for (std::size_t i = 0; i < stages.size(); ++i) {
    const PipeStage& stage = stages[i];
    // Declared before the readers and writers that use them, so the handles are destroyed last.
    OpenHandle in_file{dos_}, out_file{dos_};
    std::unique_ptr<LineSource> input;
    // A file named with < wins over the pipe, and the text of the stage before is then dropped.
    if (!stage.input.empty()) {
      if (DosError e = dos_.Open(stage.input, DosAccess::kRead, in_file.handle)) {
        Error(e);
        return;
      }
      in_file.open = true;
      input = std::make_unique<FileLines>(dos_, in_file.handle);
    } else if (i > 0) {
      // Also used when the stage before wrote to a file: the text is then empty and this stage
      // meets the end of input at once, instead of waiting for the keyboard.
      input = std::make_unique<TextLines>(std::move(piped));
    }
    // A string that was moved from has no guaranteed contents, so it is emptied explicitly.
    piped.clear();
    std::unique_ptr<FileSink> file;
    std::unique_ptr<TextSink> pipe;
    if (!stage.output.empty()) {
      DosError e = kDosOk;
      // When >> finds no file it can open, it falls through to Create, as > does.
      if (stage.append && dos_.Open(stage.output, DosAccess::kWrite, out_file.handle) == kDosOk) {
        out_file.open = true;
        std::uint32_t end = 0;
        // Writing starts at position 0 after an open, so without the seek >> would overwrite the
        // beginning of the file.
        e = dos_.Seek(out_file.handle, 0, DosSeek::kEnd, end);
      } else {
        e = dos_.Create(stage.output, 0, out_file.handle);
        out_file.open = e == kDosOk;
      }
      // The command does not run when its output has nowhere to go.
      if (e != kDosOk) {
        Error(e);
        return;
      }
      file = std::make_unique<FileSink>(dos_, out_file.handle);
    } else if (i + 1 < stages.size()) {
      pipe = std::make_unique<TextSink>();
    }
    {
      // The inner block ends the redirection before the errors below are reported; they would
      // otherwise go into the file or the pipe instead of onto the screen.
      Redirected redirected(console_, file ? static_cast<OutputSink*>(file.get()) : pipe.get(), input.get());
      RunCommand(stage.command);
    }
    if (file && file->error() != kDosOk) Error(file->error());
    // An error on closing is shown only if the writes went well, so one full disk does not give
    // two messages.
    if (const DosError e = out_file.Close(); e != kDosOk && (!file || file->error() == kDosOk)) Error(e);
    if (pipe) {
      // Part of the text is lost, so the next stage does not run on what is left.
      if (pipe->overflowed()) {
        console_.Line("Intermediate file error during pipe");
        return;
      }
      piped = pipe->Take();
    }
  }
}

void Interpreter::RunCommand(std::string_view line) {
  line = Trim(line);
  if (line.empty()) return;
  // "D:" changes the current drive.
  if (line.size() == 2 && line[1] == ':' && IsDriveLetter(line[0])) {
    ChangeDrive(line[0]);
    return;
  }
  // With no end character the search gives npos, and the minimum makes that the whole line. The
  // rest keeps its separator: "CD.." is CD with "..", and ECHO relies on having one character to
  // skip.
  const std::size_t end = std::min(line.find_first_of(kNameEnds), line.size());
  const std::string word = Upper(line.substr(0, end));
  for (const Command& c : kCommands) {
    if (word == c.name) {
      (this->*c.run)(line.substr(end));
      return;
    }
  }
  // Anything else is a program: its name runs to a blank or a switch.
  const std::size_t name_end = std::min(line.find_first_of(" \t/", line[0] == '/' ? 1 : 0), line.size());
  // "EDIT/R A.TXT" runs EDIT with the tail "/R A.TXT". If the line itself starts with a slash, the
  // search begins one character later so that the name is not empty.
  RunProgram(line.substr(0, name_end), TrimLeft(line.substr(name_end)));
}

std::string Interpreter::PromptText() {
  // Read afresh for each prompt, so a change by PROMPT or SET shows at the next one.
  std::string spec = machine_.GetEnv("PROMPT");
  if (spec.empty()) spec = kDefaultPrompt;
  std::string out;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    // A '$' at the very end has no code after it and is shown as it is.
    if (spec[i] != '$' || i + 1 == spec.size()) {
      out += spec[i];
      continue;
    }
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[++i])));
    switch (code) {
      case 'P': {
        std::string dir;
        // If the directory cannot be read, as with no disk in the drive, the prompt still appears,
        // with only the drive.
        out += dos_.GetCurrentDir(0, dir) == kDosOk ? dir : std::string(1, dos_.current_drive()) + ":";
        break;
      }
      case 'N': out += dos_.current_drive(); break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += "\r\n"; break;
      case 'E': out += '\x1B'; break;
      // Steps back, blanks the character before and steps back again, so it erases on the screen
      // and not in the text built here.
      case 'H': out += "\b \b"; break;
      case 'V': out += kVersionLine; break;
      case 'D': {
        const pc::Date d = machine_.GetDate();
        char text[16];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month, d.day, d.year);
        out += text;
        break;
      }
      case 'T': {
        int h, m, s, c;
        machine_.GetTime(h, m, s, c);
        char text[16];
        std::snprintf(text, sizeof text, "%2d:%02d:%02d.%02d", h, m, s, c);
        out += text;
        break;
      }
      default:
        break;  // an unknown code shows nothing
    }
  }
  return out;
}

void Interpreter::Error(DosError error) { console_.Line(DosErrorMessage(error)); }

// Parses the parameters of a built-in and checks switches first, then the number of parameters. It
// prints the message itself, so a caller only has to return on false.
bool Interpreter::Take(std::string_view rest, std::string_view allowed, std::size_t least,
                       std::size_t most, Arguments& args) {
  args = Arguments::Parse(rest);
  for (const std::string& s : args.switches) {
    // Only single letters pass; SORT, with its /+n, parses its switches itself.
    if (s.size() != 1 || allowed.find(s[0]) == std::string_view::npos) {
      console_.Line("Invalid switch - /" + s);
      return false;
    }
  }
  if (args.params.size() < least) {
    console_.Line("Required parameter missing");
    return false;
  }
  if (args.params.size() > most) {
    // Names the first parameter too many; with at most two allowed, that is index 2.
    console_.Line("Too many parameters - " + args.params[most]);
    return false;
  }
  return true;
}

void Interpreter::ChangeDrive(char letter) {
  if (dos_.SetCurrentDrive(letter) != kDosOk) console_.Line("Invalid drive specification");
}

// --- Small built-ins -------------------------------------------------------------

void Interpreter::Cls(std::string_view) {
  ScreenKit& kit = console_.kit();
  // Clearing covers just the current window, so it is first opened to the full screen.
  kit.SetWindow(1, 1, kit.columns(), kit.rows());
  kit.ClearWindow();
  quiet_ = true;
}

void Interpreter::Ver(std::string_view) {
  console_.Line();
  console_.Line(kVersionLine);
}

void Interpreter::Set(std::string_view rest) {
  rest = TrimLeft(rest);
  if (rest.empty()) {
    for (const auto& [name, value] : machine_.environment()) console_.Line(name + "=" + value);
    return;
  }
  // "SET NAME" without '=' and "SET =X" without a name are both refused.
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    console_.Line("Syntax error");
    return;
  }
  // Blanks around '=' are kept: "SET A =B" sets a variable whose name ends in a blank.
  machine_.SetEnv(Upper(rest.substr(0, eq)), rest.substr(eq + 1));
}

void Interpreter::Echo(std::string_view rest) {
  const std::string_view word = Trim(rest);
  if (word.empty() && (rest.empty() || rest[0] != '.')) {
    console_.Line(echo_ ? "ECHO is on" : "ECHO is off");
    return;
  }
  // The whole text must be ON or OFF; "ECHO ON TIME" is printed like any other.
  if (Upper(word) == "ON" || Upper(word) == "OFF") {
    echo_ = Upper(word) == "ON";
    return;
  }
  // The character after ECHO only separates: "ECHO." is an empty line.
  console_.Line(rest.substr(1));
}

// PROMPT alone sets an empty text, for which PromptText uses the default.
void Interpreter::Prompt(std::string_view rest) { machine_.SetEnv("PROMPT", TrimLeft(rest)); }

// Only raises a flag, so the rest of a pipe still runs before the prompt loop looks at it.
void Interpreter::Exit(std::string_view) { exit_ = true; }

void Interpreter::Rem(std::string_view) {}

// --- Programs ------------------------------------------------------------------------

std::string Interpreter::FindProgram(std::string_view name) {
  const std::string upper = Upper(name);
  const std::string_view base = NamePart(upper);
  if (base.empty() || HasWildcards(base)) return {};
  std::vector<std::string> names;
  const std::size_t dot = base.find('.');
  if (dot == std::string_view::npos) {
    // Both names are tried in one directory before the next, so GAME.EXE in an earlier directory
    // wins over GAME.COM in a later one.
    names = {upper + ".COM", upper + ".EXE"};
  } else {
    const std::string_view ext = base.substr(dot);
    // Other extensions are refused even if the file exists.
    if (ext != ".COM" && ext != ".EXE") return {};
    names = {upper};
  }
  std::vector<std::string> dirs;
  if (DirectoryPart(upper).empty()) {
    // A bare name: the machine's own programs first, then the current
    // directory, then PATH.
    dirs.push_back(std::string(1, machine_.program_drive()) + ":\\");
    // The empty prefix stands for the current directory.
    dirs.emplace_back();
    const std::string path = machine_.GetEnv("PATH");
    std::size_t i = 0;
    // The bound includes the size so that an empty PATH still makes one harmless turn; after the
    // last piece, i is one past the size and the loop ends.
    while (i <= path.size()) {
      std::size_t j = path.find(';', i);
      if (j == std::string::npos) j = path.size();
      std::string dir(Trim(std::string_view(path).substr(i, j - i)));
      if (!dir.empty()) {
        // "C:\DOS" needs a separator before the name. "B:" gets none, as a backslash would turn
        // the drive's current directory into its root.
        if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
        dirs.push_back(dir);
      }
      i = j + 1;
    }
  } else {
    // A name with a directory is looked for there alone, not along PATH.
    dirs.emplace_back();
  }
  for (const std::string& dir : dirs) {
    for (const std::string& n : names) {
      DosFindRecord r;
      const std::string candidate = dir + n;
      // The zero mask asks for plain files, so a directory called GAME.COM is passed over.
      if (dos_.FindFirst(candidate, 0, r) != kDosOk) continue;
      std::string full;
      return dos_.FullPath(candidate, full) == kDosOk ? full : candidate;
    }
  }
  return {};
}

void Interpreter::RunProgram(std::string_view name, std::string_view tail) {
  const std::string program = FindProgram(name);
  if (program.empty()) {
    console_.Line("Bad command or file name");
    return;
  }
  const int error = machine_.Exec(program, std::string(tail));
  // The child may have changed the screen mode or the cursor, so this comes before any message is
  // printed.
  console_.Reread();
  if (error == kDosOk) {
    // A program that could not be started leaves the earlier exit code in place.
    errorlevel_ = machine_.last_exit_code();
  } else if (error == kDosNotEnoughMemory || error == kDosAccessDenied) {
    Error(static_cast<DosError>(error));
  } else {
    console_.Line("Bad command or file name");
  }
}

// --- Specifications --------------------------------------------------------------------

bool Interpreter::NamesDirectory(std::string_view spec) {
  // Decided from the text where possible; only a plain last name is looked up on the disk. "A:"
  // therefore passes even if the drive is not there, and the error comes from the file operation
  // that follows.
  if (spec.empty()) return true;
  const std::string_view name = NamePart(spec);
  if (name.empty() || name == "." || name == "..") return true;
  if (HasWildcards(name)) return false;
  std::uint8_t attributes = 0;
  // A name that does not exist is no directory, so COPY A.TXT NEW makes a file called NEW.
  return dos_.GetAttributes(spec, attributes) == kDosOk && (attributes & dos_attr::kDirectory);
}

std::string Interpreter::AllFilesIn(std::string_view spec) {
  std::string s(spec);
  // SUB becomes "SUB\*.*", while "B:" becomes "B:*.*" and keeps meaning the drive's current
  // directory. COPY cuts the last three characters off again, so the ending must stay "*.*".
  if (!s.empty() && s.back() != '\\' && s.back() != '/' && s.back() != ':') s += '\\';
  return s + "*.*";
}

}  // namespace pc::command
