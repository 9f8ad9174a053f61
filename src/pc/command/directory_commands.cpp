// CD, MD and RD.
#include "pc/command/dos_text.h"
#include "pc/command/interpreter.h"

namespace pc::command {

namespace {
bool OnlyDrive(const std::string& p) { return p.size() == 2 && p[1] == ':'; }
}  // namespace

void Interpreter::Cd(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 0, 1, args)) return;
  // No directory, or only a drive: show that drive's current directory.
  if (args.params.empty() || OnlyDrive(args.params[0])) {
    std::string dir;
    // Zero asks for the current drive, as in PromptText.
    const char drive = args.params.empty() ? 0 : args.params[0][0];
    if (DosError e = dos_.GetCurrentDir(drive, dir))
      Error(e);
    else
      console_.Line(dir);
    return;
  }
  const DosError e = dos_.ChangeDir(args.params[0]);
  // A bad drive keeps the message from the shared table, while the other failures are reduced to
  // one line.
  if (e == kDosInvalidDrive)
    Error(e);
  else if (e != kDosOk)
    console_.Line("Invalid directory");
}

void Interpreter::Md(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 1, kAnyNumber, args)) return;
  // Directories are made in the order written, so "MD A A\B" makes the parent before the child.
  // One that fails is reported and the next is still tried.
  for (const std::string& dir : args.params) {
    const DosError e = dos_.MakeDir(dir);
    if (e == kDosInvalidDrive)
      Error(e);
    else if (e != kDosOk)
      console_.Line("Unable to create directory");
  }
}

void Interpreter::Rd(std::string_view rest) {
  Arguments args;
  if (!Take(rest, "", 1, 1, args)) return;
  const DosError e = dos_.RemoveDir(args.params[0]);
  if (e == kDosInvalidDrive) {
    Error(e);
  } else if (e == kDosCurrentDirectory) {
    // The argument may be relative, such as "..", so the message shows the path it resolves to.
    std::string full;
    dos_.FullPath(args.params[0], full);
    console_.Line("Attempt to remove current directory - " + full);
  } else if (e != kDosOk) {
    console_.Line("Invalid path, not directory,");
    console_.Line("or directory not empty");
  }
}

}  // namespace pc::command
