#include "hostsim/session.h"

#include <algorithm>
#include <string>

#include "hostsim/call.h"
#include "hostsim/pages.h"
#include "hostsim/pictures.h"

namespace hostsim {

namespace {

constexpr int kLogOnAttempts = 3;

struct MenuEntry {
  const char* choice;
  const char* title;
  const char* what;
  void (*run)(Call&, const SessionOptions&);
};

const MenuEntry kMenu[] = {
    {"1", "Echo", "what you type comes back", EchoPage},
    {"2", "Colours", "every ANSI colour pair, bold and blink", ColourPage},
    {"3", "Cursor", "addressing, moves and erasing (ANSI)", CursorPage},
    {"4", "VT52", "the same with VT52 sequences", Vt52Page},
    {"5", "Queries", "what your terminal answers to ESC I and ESC [ 0 g", QueryPage},
    {"6", "Conference", "talk with the other callers (CB)", Conference},
    {"7", "File library", "download and upload files", FileLibrary},
    {"8", "Pictures", "GIF and RLE pictures, plain or in B Plus packets", PicturePage},
};

// The service says nothing more until the caller shows he is there with
// Enter, so that a log-on macro can start its waits before the first
// prompt.  Its pages draw with the PC's line characters, which a terminal
// that keeps only seven bits turns into letters: the greeting shows a few
// and names the key that shows them right.
bool AwaitCaller(Call& call) {
  call.Print("\r\nVANTO test service\r\n"
             "Some pages draw with the PC's line characters: \xC9\xCD\xCD\xCD\xBB\r\n"
             "If you see IMMM; there, press Alt-M (VANTO's 7-bit mask) to see all 8 bits.\r\n"
             "Press Enter to log on.\r\n");
  return call.ReadLine(Call::Echo::kSilent).has_value();
}

// The prompts are plain text: a colour code after a prompt would end a
// terminal macro's wait for it early.
bool LogOn(Call& call, const SessionOptions& options) {
  for (int attempt = 1; attempt <= kLogOnAttempts; ++attempt) {
    call.Print("\r\nUser ID: ");
    const auto user = call.ReadLine(Call::Echo::kOn);
    if (!user) return false;
    call.Print("Password: ");
    const auto password = call.ReadLine(Call::Echo::kHidden);
    if (!password) return false;
    if (UpperCase(Trimmed(*user)) == UpperCase(options.user_id) && *password == options.password)
      return true;
    if (attempt < kLogOnAttempts) call.Print("Invalid user ID or password, please try again.\r\n");
  }
  call.HangUp("Too many failed attempts.  Goodbye.\r\n", "failed to log on");
  return false;
}

// The welcome lines, shown above the menu the first time.
std::string Welcome(const SessionOptions& options) {
  return "\x1b[1;36mWelcome to the VANTO test service\x1b[0m\r\n"
         "A stand-in for the information service, for trying VANTO out.\r\n"
         "You are logged on as \x1b[1;33m" +
         UpperCase(options.user_id) + "\x1b[0m.\r\n\r\n";
}

void ShowMenu(Call& call, const std::string& above) {
  call.ClearScreen();
  call.Print(above);
  call.Print("\x1b[1;33mMain menu\x1b[0m\r\n\r\n");
  for (const MenuEntry& e : kMenu) {
    const std::string title = e.title;
    call.Print(std::string(" ") + e.choice + "  \x1b[1;32m" + title + "\x1b[0m" +
               std::string(title.size() < 14 ? 14 - title.size() : 1, ' ') + e.what + "\r\n");
  }
  call.Print(" B  \x1b[1;32mBye\x1b[0m           end the call\r\n\r\n");
}

void Bye(Call& call) {
  call.HangUp("\r\nThank you for calling the VANTO test service.\r\nConnect time " +
              FormatDuration(call.ConnectMs()) + ".\r\n",
              "said Bye");
}

void MainMenu(Call& call, const SessionOptions& options) {
  std::string above = Welcome(options);
  bool redraw = true;
  while (!call.ended()) {
    if (redraw) ShowMenu(call, above);
    above.clear();
    redraw = false;
    call.Print("Enter choice !");
    const auto line = call.ReadLine();
    if (!line) return;
    const std::string choice = UpperCase(Trimmed(*line));
    if (choice.empty()) continue;
    if (choice == "B" || choice == "BYE" || choice == "OFF") {
      Bye(call);
      return;
    }
    const auto entry = std::find_if(std::begin(kMenu), std::end(kMenu),
                                    [&](const MenuEntry& e) { return choice == e.choice; });
    if (entry == std::end(kMenu)) {
      call.Print("No such choice: " + choice + "\r\n");
      continue;
    }
    entry->run(call, options);
    redraw = true;
  }
}

// From the greeting to the end of the call.
void Serve(Call& call, const SessionOptions& options) {
  if (!AwaitCaller(call) || !LogOn(call, options)) return;
  const std::string name = call.service().SignOn(call.caller(), UpperCase(options.user_id));
  call.service().Log("call " + std::to_string(call.caller().number()) + ": " + name +
                     " logged on");
  MainMenu(call, options);
}

}  // namespace

void RunSession(HostIo& io, const SessionOptions& options) {
  Service service;
  const auto caller = service.Admit("this line");
  RunSession(io, options, *caller);
}

void RunSession(HostIo& io, const SessionOptions& options, Caller& caller) {
  Call call(io, options.idle_timeout_ms, caller);
  const std::string call_name = "call " + std::to_string(caller.number());
  call.service().Log(call_name + " from " + caller.from());
  Serve(call, options);
  const std::string who = caller.name();
  caller.NoteEnd(call_name + " from " + caller.from() + " ended after " +
              FormatDuration(call.ConnectMs()) + ": " + (who.empty() ? "not logged on" : who) +
              ", " + (call.how_ended().empty() ? "the line dropped" : call.how_ended()));
}

}  // namespace hostsim
