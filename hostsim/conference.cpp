#include "hostsim/conference.h"

#include <string>
#include <vector>

#include "hostsim/conference_room.h"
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
  // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped. n
  // must not be zero.
  return (state_ >> 8) % n;
}

int ConferenceCast::NextPauseMs() {
  // The 1 makes the longest pause reachable: Below(5001) gives 0 to 5000, hence 2000 to 7000 ms.
  return kShortestPauseMs + static_cast<int>(Below(kLongestPauseMs - kShortestPauseMs + 1));
}

std::string ConferenceCast::NextLine() {
  const auto& names = Names();
  // Nobody answers himself.
  std::size_t speaker = Below(static_cast<std::uint32_t>(names.size()));
  // Moves on to the next name, from index 3 back to 0. The initial last_speaker_ equals no index,
  // so the first speaker is free.
  if (speaker == last_speaker_) speaker = (speaker + 1) % names.size();
  last_speaker_ = speaker;
  const std::uint32_t line = Below(sizeof kLines / sizeof kLines[0]);
  return "<" + names[speaker] + "> " + kLines[line];
}

namespace {

// The scripted voices, as one list.
std::string CastNames() {
  std::string who;
  for (const auto& name : ConferenceCast::Names()) who += (who.empty() ? "" : ", ") + name;
  return who;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The caller's seat in the room, given up however the page ends.
class Seat {
 public:
  Seat(ConferenceRoom& room, Caller& caller) : room_(room), caller_(caller) {}
  ~Seat() {
    room_.Leave(caller_);
    // What others said meanwhile is no longer for him.
    caller_.TakeNotices();
  }

 private:
  ConferenceRoom& room_;
  Caller& caller_;
};

// While the conference waits for its caller's line, what the others say
// goes to his screen from their threads, whole lines between his own, and
// his session sleeps on (Caller::LetToldLinesThrough).
class ToldLinesThrough {
 public:
  explicit ToldLinesThrough(Caller& caller) : caller_(caller) { caller_.LetToldLinesThrough(true); }
  ~ToldLinesThrough() { caller_.LetToldLinesThrough(false); }
  ToldLinesThrough(const ToldLinesThrough&) = delete;
  ToldLinesThrough& operator=(const ToldLinesThrough&) = delete;

 private:
  Caller& caller_;
};

void ShowChannel(Call& call, int channel, const std::vector<std::string>& others) {
  call.Print("\x1b[1;37mConference, channel " + std::to_string(channel) + "\x1b[0m\r\n");
  call.Print("Also here: " + (others.empty() ? CastNames() : Listed(others)) + ".\r\n");
}

// "/channel N": the channel, or 0 when N is none.
int ChannelAsked(const std::string& line) {
  const std::string word = UpperCase(line.substr(0, line.find(' ')));
  if (word != "/CHANNEL" && word != "/CH") return -1;
  const std::string n = Trimmed(line.substr(word.size()));
  if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int channel = std::stoi(n);
  return channel >= 1 && channel <= ConferenceRoom::kChannels ? channel : 0;
}

}  // namespace

void Conference(Call& call, const SessionOptions& options) {
  ConferenceCast cast(options.conference_seed);
  ConferenceRoom& room = call.service().conference();
  Caller& me = call.caller();
  Seat seat(room, me);
  int channel = 1;
  call.ClearScreen();
  ShowChannel(call, channel, room.Join(me, channel));
  call.Print(
      "Your lines are shown when you end them with Enter (VANTO's Alt-S gives\r\n"
      "you a typing line of your own).  /who lists who is here, /channel N goes\r\n"
      "to channel N (1 to " +
      std::to_string(ConferenceRoom::kChannels) + "), /exit leaves.\r\n\r\n");
  // The scripted voices talk only to a caller alone on his channel, and
  // take up again a pause after he is alone once more.
  bool was_alone = true;
  std::uint64_t next_at = call.io().NowMs() + static_cast<std::uint64_t>(cast.NextPauseMs());
  for (;;) {
    const bool alone = room.Others(me).empty();
    const std::uint64_t now = call.io().NowMs();
    if (alone && !was_alone) next_at = now + static_cast<std::uint64_t>(cast.NextPauseMs());
    was_alone = alone;
    // Not alone, the wait is for the caller or the others; the idle
    // time-out still ends it.
    const int wait = !alone ? options.idle_timeout_ms
                            : next_at > now ? static_cast<int>(next_at - now)
                                            : 0;
    std::string line;
    Call::Input input;
    {
      ToldLinesThrough through(me);
      // Room for a whole typing line and the "..." of a wrapped one.
      input = call.ReadLineFor(wait, Call::Echo::kByCaller, line, 160, Call::Wake::kInputOrNotice);
    }
    switch (input) {
      case Call::Input::kEnded:
        return;
      case Call::Input::kNotice: {
        std::string heard;
        for (const std::string& n : me.TakeNotices()) heard += n + "\r\n";
        call.Print(heard);
        break;
      }
      case Call::Input::kTimeout:
        // Someone may have come meanwhile: a join that went straight out to
        // the caller does not wake his session (a leave that leaves him
        // alone does).
        if (!alone || !room.Others(me).empty()) break;
        call.Print(cast.NextLine() + "\r\n");
        next_at = call.io().NowMs() + static_cast<std::uint64_t>(cast.NextPauseMs());
        break;
      case Call::Input::kLine: {
        if (line == "/exit" || line == "/EXIT") {
          call.Print("You have left the conference.\r\n");
          return;
        }
        if (line == "/who" || line == "/WHO") {
          const auto others = room.Others(me);
          call.Print("Here: " + (others.empty() ? CastNames() : Listed(others)) + " and you.\r\n");
          break;
        }
        if (const int asked = ChannelAsked(line); asked >= 0) {
          if (asked == 0)
            call.Print("There are channels 1 to " + std::to_string(ConferenceRoom::kChannels) +
                       ".\r\n");
          else if (asked == channel)
            call.Print("You are on channel " + std::to_string(channel) + " already.\r\n");
          else
            ShowChannel(call, channel = asked, room.Join(me, asked));
          break;
        }
        if (line.empty()) break;
        call.Print("<you> " + line + "\r\n");
        room.Say(me, line);
        break;
      }
    }
  }
}

}  // namespace hostsim
