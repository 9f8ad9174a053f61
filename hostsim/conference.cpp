#include "hostsim/conference.h"

#include <string>

#include "hostsim/pages.h"

namespace hostsim {

namespace {

const char* const kLines[] = {
    "Hello everybody!",
    "Evening all.",
    "Has anyone tried the new pictures in the library?",
    "It's raining here again.",
    "brb, coffee",
    "back",
    "What speed are you all calling at?",
    "2400 here, and glad of it.",
    "My download took twenty minutes last night.",
    "Did you resume it or start over?",
    "Resumed.  Worked like a charm.",
    "Anyone know a good GIF viewer for EGA?",
    "The weather forum is busy tonight.",
    "lol",
    "I have to go soon, early start tomorrow.",
    "Who's new here?",
    "Welcome to the newcomers!",
    "Split screen makes this so much easier.",
    "Is the file library back up?",
    "Good night, everyone.",
};

}  // namespace

const std::vector<std::string>& ConferenceCast::Names() {
  static const std::vector<std::string> names = {"Ada", "Bruno", "Chen", "Dora"};
  return names;
}

std::uint32_t ConferenceCast::Below(std::uint32_t n) {
  // A linear congruential generator: the same numbers on every platform.
  state_ = state_ * 1664525u + 1013904223u;
  return (state_ >> 8) % n;
}

int ConferenceCast::NextPauseMs() {
  return kShortestPauseMs + static_cast<int>(Below(kLongestPauseMs - kShortestPauseMs + 1));
}

std::string ConferenceCast::NextLine() {
  const auto& names = Names();
  // Nobody answers himself.
  std::size_t speaker = Below(static_cast<std::uint32_t>(names.size()));
  if (speaker == last_speaker_) speaker = (speaker + 1) % names.size();
  last_speaker_ = speaker;
  const std::uint32_t line = Below(sizeof kLines / sizeof kLines[0]);
  return "<" + names[speaker] + "> " + kLines[line];
}

void Conference(Call& call, const SessionOptions& options) {
  ConferenceCast cast(options.conference_seed);
  std::string who;
  for (const auto& name : ConferenceCast::Names()) who += (who.empty() ? "" : ", ") + name;
  call.ClearScreen();
  call.Print("\x1b[1;37mConference, channel 1\x1b[0m\r\n");
  call.Print("Also here: " + who + ".\r\n");
  call.Print(
      "Your lines are shown when you end them with Enter (VANTO's Alt-S gives\r\n"
      "you a typing line of your own).  /who lists who is here, /exit leaves.\r\n\r\n");
  std::uint64_t next_at = call.io().NowMs() + static_cast<std::uint64_t>(cast.NextPauseMs());
  for (;;) {
    const std::uint64_t now = call.io().NowMs();
    const int wait = next_at > now ? static_cast<int>(next_at - now) : 0;
    std::string line;
    // Room for a whole typing line and the "..." of a wrapped one.
    switch (call.ReadLineFor(wait, Call::Echo::kSilent, line, 160)) {
      case Call::Input::kEnded:
        return;
      case Call::Input::kNotice:
        break;
      case Call::Input::kTimeout:
        call.Print(cast.NextLine() + "\r\n");
        next_at = call.io().NowMs() + static_cast<std::uint64_t>(cast.NextPauseMs());
        break;
      case Call::Input::kLine:
        if (line == "/exit" || line == "/EXIT") {
          call.Print("You have left the conference.\r\n");
          return;
        }
        if (line == "/who" || line == "/WHO")
          call.Print("Here: " + who + " and you.\r\n");
        else if (!line.empty())
          call.Print("<you> " + line + "\r\n");
        break;
    }
  }
}

}  // namespace hostsim
