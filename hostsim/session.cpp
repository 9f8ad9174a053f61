#include "hostsim/session.h"

#include <algorithm>
#include <string>

#include "hostsim/call.h"
#include "hostsim/log_on.h"
#include "hostsim/pages.h"
#include "hostsim/pictures.h"
#include "hostsim/store/store.h"

namespace hostsim {

namespace {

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
    {"9", "Forums", "boards of messages: read what is new, post, reply", ForumPage},
    {"10", "Mail", "letters to and from the other members", MailPage},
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

// The welcome lines, shown above the menu the first time.
std::string Welcome(const Call& call) {
  const Account& a = call.account();
  return "\x1b[1;36mWelcome to the VANTO test service\x1b[0m\r\n"
         "A stand-in for the information service, for trying VANTO out.\r\n"
         "You are logged on as \x1b[1;33m" +
         (a.guest() ? a.id : a.name + " (" + a.id + ")") + "\x1b[0m.\r\n\r\n";
}

// What is waiting for the caller, said above the menu each time.
std::string News(const Call& call, const SessionOptions& options) {
  if (!options.store || call.account().guest()) return "";
  const int letters = options.store->UnreadLetters(call.account().member);
  if (letters == 0) return "";
  return "\x1b[1;35mYou have " + std::to_string(letters) +
         (letters == 1 ? " new letter" : " new letters") +
         " waiting: choose 10, Mail.\x1b[0m\r\n\r\n";
}

void ShowMenu(Call& call, const std::string& above) {
  call.ClearScreen();
  call.Print(above);
  call.Print("\x1b[1;33mMain menu\x1b[0m\r\n\r\n");
  auto line = [&](std::string choice, const std::string& title, const std::string& what) {
    choice.insert(0, choice.size() < 2 ? 2 - choice.size() : 0, ' ');
    call.Print(choice + "  \x1b[1;32m" + title + "\x1b[0m" +
               std::string(title.size() < 14 ? 14 - title.size() : 1, ' ') + what + "\r\n");
  };
  for (const MenuEntry& e : kMenu) line(e.choice, e.title, e.what);
  line("B", "Bye", "end the call");
  call.Print("\r\n");
}

void Bye(Call& call) {
  call.HangUp("\r\nThank you for calling the VANTO test service.\r\nConnect time " +
              FormatDuration(call.ConnectMs()) + ".\r\n",
              "said Bye");
}

// A member the operator removed while he was on goes at his next choice:
// what he would post or send could not be stored any more.
bool Removed(Call& call, const SessionOptions& options) {
  if (!options.store || call.account().guest()) return false;
  if (options.store->IsMember(call.account().member).value_or(true)) return false;
  call.HangUp("\r\nYou are no longer a member of this service.  Goodbye.\r\n",
              "removed by the operator");
  return true;
}

void MainMenu(Call& call, const SessionOptions& options) {
  std::string above = Welcome(call);
  bool redraw = true;
  while (!call.ended() && !Removed(call, options)) {
    if (redraw) ShowMenu(call, above + News(call, options));
    above.clear();
    redraw = false;
    call.Print("Enter choice !");
    const auto line = call.ReadLine();
    if (!line || Removed(call, options)) return;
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
  const Account& account = call.account();
  const std::string name =
      call.service().SignOn(call.caller(), account.name.empty() ? account.id : account.name,
                            account.member);
  call.service().Log(call.LogName() + ": " + name +
                     (name == account.id ? "" : " (" + account.id + ")") + " logged on");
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
