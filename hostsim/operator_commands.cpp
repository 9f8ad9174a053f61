/*
 * Runs one maintenance command against the service's store and turns its outcome into an exit
 * code. RunOperatorCommand finds the command in kCommands, takes --data out of the arguments,
 * checks how many are left and opens the existing store; then the table's function does the work,
 * writing results to io.out and failures through Fail. Because the count is checked first, those
 * functions index args without testing it. ReadPasswordFromTerminal stands apart: it hides a typed
 * password and keeps the old terminal settings at file scope, where a signal handler can reach
 * them.
 */
#include "hostsim/operator_commands.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>

#include "hostsim/call.h"
#include "hostsim/data_folder.h"
#include "hostsim/option_value.h"
#include "hostsim/store/passwords.h"
#include "hostsim/store/store.h"

namespace hostsim {

namespace {

// The sign-up in log_on.cpp has its own constant of the same value; a change to one has to be made
// to the other by hand.
constexpr std::size_t kMinPasswordLength = 6;

// One row of the command table. min_args and max_args count what follows the command word once
// --data is taken out, and `arguments` is "" for a command that takes none. What `run` returns
// becomes the exit code.
struct Command {
  const char* word;
  const char* arguments;
  const char* what;
  std::size_t min_args, max_args;
  int (*run)(store::Store&, const std::vector<std::string>&, const OperatorIo&);
};

// Returns the exit code 1, so that a command can report and leave in one statement.
int Fail(const OperatorIo& io, const std::string& message) {
  std::fprintf(io.err, "vanto-hostsim: %s\n", message.c_str());
  return 1;
}

int Members(store::Store& s, const std::vector<std::string>&, const OperatorIo& io) {
  const auto members = s.Members();
  if (members.empty()) std::fprintf(io.out, "No members yet.\n");
  for (const store::Member& m : members)
    std::fprintf(io.out, "%-11s %-30s joined %s UTC\n", m.id.c_str(), m.name.c_str(),
                 FormatTime(m.joined).c_str());
  return 0;
}

// Reports an unknown member itself; the callers just return 1 without a second message.
std::optional<store::Member> Find(store::Store& s, const std::string& who, const OperatorIo& io) {
  auto m = s.FindMember(who);
  if (!m) Fail(io, "there is no member " + who);
  return m;
}

int ResetPassword(store::Store& s, const std::vector<std::string>& args, const OperatorIo& io) {
  const auto m = Find(s, args[0], io);
  if (!m) return 1;
  // Asked for only after the member is found. An empty line comes back as an empty string, not
  // nullopt, and is refused by the length check below.
  const auto password = io.read_password("New password: ");
  if (!password) return Fail(io, "no new password; nothing was changed");
  if (password->size() < kMinPasswordLength)
    return Fail(io, "a password has at least " + std::to_string(kMinPasswordLength) +
                        " characters; nothing was changed");
  const std::string hash = store::HashPassword(*password);
  // An empty hash means that hashing failed. It must not reach the store, so it is tested before
  // SetPasswordHash is called.
  if (hash.empty() || !s.SetPasswordHash(m->number, hash))
    return Fail(io, "the password could not be stored");
  std::fprintf(io.out, "%s (%s) logs on with the new password from now on.\n", m->id.c_str(),
               m->name.c_str());
  return 0;
}

// `m` is a copy made before the removal, so the ID and name can still be printed when the member
// is gone.
int RemoveMember(store::Store& s, const std::vector<std::string>& args, const OperatorIo& io) {
  const auto m = Find(s, args[0], io);
  if (!m) return 1;
  if (!s.RemoveMember(m->number)) return Fail(io, "the member could not be removed");
  std::fprintf(io.out,
               "Removed %s (%s): their letters and read marks went with them; their "
               "messages in the forums stay.\n",
               m->id.c_str(), m->name.c_str());
  return 0;
}

const char* Messages(int count) { return count == 1 ? "message" : "messages"; }

int Boards(store::Store& s, const std::vector<std::string>&, const OperatorIo& io) {
  const auto boards = s.Boards();
  if (boards.empty()) std::fprintf(io.out, "No boards.\n");
  for (const store::Board& b : boards)
    std::fprintf(io.out, "%-16s %5d %-8s  %s\n", b.name.c_str(), b.messages, Messages(b.messages),
                 b.title.c_str());
  return 0;
}

bool IsBoardName(const std::string& name) {
  if (name.empty() || name.size() > 14) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

int AddBoard(store::Store& s, const std::vector<std::string>& args, const OperatorIo& io) {
  const std::string& name = args[0];
  if (!IsBoardName(name))
    return Fail(io, "a board's name has 1 to 14 letters, digits, dashes and underscores");
  std::string title;
  // The words after the name are joined with single blanks, so a title needs no quotes: add-board
  // chess Openings and endings gives the title "Openings and endings". With a name alone the title
  // stays empty.
  for (std::size_t i = 1; i < args.size(); ++i) title += (i > 1 ? " " : "") + args[i];
  if (title.size() > store::kMaxSubjectLength)
    return Fail(io, "a board's title has at most " + std::to_string(store::kMaxSubjectLength) +
                        " characters");
  // Callers' terminals show it as it is: no control codes.
  for (char c : title)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
      return Fail(io, "a board's title is plain text: letters, digits, blanks and marks");
  // Looked up first so that a name already in use gets its own message; other failures show up as
  // false from AddBoard.
  if (s.FindBoard(name)) return Fail(io, "there is a board " + name + " already");
  if (!s.AddBoard(name, title)) return Fail(io, "the board could not be added");
  std::fprintf(io.out, "Added the board %s.\n", name.c_str());
  return 0;
}

int RemoveBoard(store::Store& s, const std::vector<std::string>& args, const OperatorIo& io) {
  const auto board = s.FindBoard(args[0]);
  if (!board) return Fail(io, "there is no board " + args[0]);
  if (!s.RemoveBoard(board->number)) return Fail(io, "the board could not be removed");
  // The message count comes from the lookup, so it is the number from just before the removal.
  std::fprintf(io.out, "Removed the board %s with its %d %s.\n", board->name.c_str(),
               board->messages, Messages(board->messages));
  return 0;
}

int Backup(store::Store& s, const std::vector<std::string>& args, const OperatorIo& io) {
  std::string error;
  if (!s.Backup(args[0], error)) return Fail(io, "the backup failed: " + error);
  std::fprintf(io.out, "The store is copied to %s.\n", args[0].c_str());
  return 0;
}

// The help text lists the commands in this order. The 64 for add-board allows the name and up to
// 63 words of title.
const Command kCommands[] = {
    {"members", "", "lists the members", 0, 0, Members},
    {"reset-password", "ID", "gives a member a new password, read from the terminal", 1, 1,
     ResetPassword},
    {"remove-member", "ID", "removes a member with their letters", 1, 1, RemoveMember},
    {"boards", "", "lists the forums' boards", 0, 0, Boards},
    {"add-board", "NAME [TITLE]", "adds a board", 1, 64, AddBoard},
    {"remove-board", "NAME", "removes a board with its messages", 1, 1, RemoveBoard},
    {"backup", "FILE", "copies the store to FILE, while the service runs", 1, 1, Backup},
};

const Command* FindCommand(const std::string& word) {
  for (const Command& c : kCommands)
    if (word == c.word) return &c;
  return nullptr;
}

}  // namespace

bool IsOperatorCommand(const std::string& word) { return FindCommand(word) != nullptr; }

std::string OperatorUsageText() {
  std::string text =
      "The operator's commands, on the store of the service's folder (--data=DIR, or\n"
      "the default one), also while the service runs:\n";
  for (const Command& c : kCommands) {
    std::string head =
        std::string("  vanto-hostsim ") + c.word + (c.arguments[0] ? " " : "") + c.arguments;
    // Pads the command to 44 columns so that the descriptions line up, with at least one blank
    // after a longer one. "  vanto-hostsim members" has 23 characters and gets 21 blanks.
    head.resize(std::max<std::size_t>(head.size() + 1, 44), ' ');
    text += head + c.what + "\n";
  }
  text +=
      "  reset-password reads the password from the terminal without showing it, or\n"
      "  one line of standard input when that is no terminal; never from the command\n"
      "  line, where the process list would show it.\n";
  return text;
}

int RunOperatorCommand(const std::vector<std::string>& args, const std::string& default_data,
                       const OperatorIo& io) {
  const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
  if (!command) return Fail(io, "no such command (--help lists them)");
  DataFolder folder{default_data};
  std::vector<std::string> rest;
  // --data may stand anywhere after the command word, and the last one given wins. From "add-board
  // --data=/tmp/x chess" only "chess" goes into `rest`.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string v;
    if (TakeValue(args[i], "--data", v)) {
      if (v.empty()) return Fail(io, "the data folder must not be empty");
      folder.dir = v;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < command->min_args || rest.size() > command->max_args)
    return Fail(io, std::string("usage: vanto-hostsim ") + command->word + " " +
                        command->arguments + " [--data=DIR]");
  if (folder.dir.empty()) return Fail(io, "no data folder: name one with --data=DIR");
  // With an error code the check does not throw; a folder that cannot be looked into counts as one
  // without a store.
  std::error_code ec;
  if (!std::filesystem::exists(folder.database(), ec))
    return Fail(io, "there is no store in " + folder.dir +
                        " (the service makes it when it first starts; --data=DIR names another)");
  store::Store::Options options;
  // A mistyped folder must not be given a new, empty store, so creating one is turned off here as
  // well as checked for above.
  options.create = false;
  options.log = [&io](const std::string& line) {
    std::fprintf(io.err, "vanto-hostsim: %s\n", line.c_str());
  };
  std::string error;
  auto s = store::Store::Open(folder.database(), options, error);
  if (!s) return Fail(io, folder.database() + ": " + error);
  return command->run(*s, rest, io);
}

namespace {

// At file scope because a signal handler takes no argument through which it could be given the
// settings.
termios saved_terminal{};

// Puts the terminal back, then raises the signal again under its default action, so that the
// process ends by that signal and its parent can tell.
void RestoreTerminalAndStop(int sig) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

std::optional<std::string> ReadPasswordFromTerminal(const char* prompt) {
  if (!isatty(STDIN_FILENO)) {
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    // Input with CR LF line ends would otherwise leave a carriage return at the end of the
    // password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // `old` is a reference to the settings the handler restores, so they must be read before the
  // handlers are installed.
  termios& old = saved_terminal;
  if (tcgetattr(STDIN_FILENO, &old) != 0) return std::nullopt;
  // Interrupted while the echo is off, the terminal gets it back.
  std::signal(SIGINT, RestoreTerminalAndStop);
  std::signal(SIGTERM, RestoreTerminalAndStop);
  termios quiet = old;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  // ECHONL still echoes the newline, so the cursor moves on to the next line although the password
  // stays hidden.
  quiet.c_lflag |= ECHONL;
  auto ask = [&](const char* text) -> std::optional<std::string> {
    std::fputs(text, stderr);
    std::fflush(stderr);
    // TCSAFLUSH also discards anything typed before the echo went off. The old settings return
    // after each line, before the result is looked at, so a failed read restores them too.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    if (!got) return std::nullopt;
    return line;
  };
  const auto first = ask(prompt);
  if (!first) return std::nullopt;
  const auto second = ask("The same again: ");
  if (!second) return std::nullopt;
  if (*first != *second) {
    std::fputs("vanto-hostsim: the two differ\n", stderr);
    return std::nullopt;
  }
  return first;
}

}  // namespace hostsim
