// The conference as the callers share it: channels, who is on each, and
// the lines said there, passed to everyone else on the channel at once.
// Safe from any call's thread.  Its lock fixes the order in which everyone
// hears what is said; the lines are written to the callers after it is let
// go, so that many lines may be on their way at once.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace hostsim {

class Caller;

class ConferenceRoom {
 public:
  static constexpr int kChannels = 36;

  // Puts `caller` on `channel` (1 to kChannels), off the one he was on, and
  // tells the others on both.  Returns the names of the others on it.
  std::vector<std::string> Join(Caller& caller, int channel);
  // Takes him off his channel, telling the others there.
  void Leave(Caller& caller);
  // Passes `text` to everyone else on his channel, his name in front.
  void Say(Caller& caller, const std::string& text);
  // The names of the others on his channel, in the order they came.
  std::vector<std::string> Others(const Caller& caller) const;
  // His channel; 0 when he is on none.
  int ChannelOf(const Caller& caller) const;

 private:
  struct Seat {
    Caller* caller;
    int channel;
  };
  // Sets `left_alone` to the one caller left on the channel, if one is.
  void LeaveLocked(Caller& caller, std::vector<Caller*>& told, Caller*& left_alone);
  // Queues `text` for everyone on `channel` but `except`, and adds them to
  // `told`, for Deliver() once the lock is let go.
  void TellChannel(int channel, const Caller* except, const std::string& text,
                   std::vector<Caller*>& told);
  // `left_alone`'s session is woken even when the notice went straight out
  // to its caller: the scripted voices take up again for a caller alone.
  static void Deliver(const std::vector<Caller*>& told, const Caller* left_alone = nullptr);

  mutable std::mutex mu_;
  std::vector<Seat> seats_;  // in the order they came
};

}  // namespace hostsim
