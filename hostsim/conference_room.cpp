/*
 * Seats callers on channels and passes joins, leaves and spoken lines to the others there. One
 * mutex guards the seat list. Join, Leave and Say hold it while they search or change the seats
 * and queue text, noting the recipients in `told`; then they release it and hand `told` to
 * Deliver.
 */
#include "hostsim/conference_room.h"

#include <algorithm>

#include "hostsim/service.h"

namespace hostsim {

namespace {

std::string ChannelName(int channel) { return "channel " + std::to_string(channel); }

}  // namespace

void ConferenceRoom::TellChannel(int channel, const Caller* except, const std::string& text,
                                 std::vector<Caller*>& told) {
  for (const Seat& s : seats_)
    if (s.channel == channel && s.caller != except) {
      s.caller->Queue(text);
      told.push_back(s.caller);
    }
}

void ConferenceRoom::Deliver(const std::vector<Caller*>& told, const Caller* left_alone) {
  for (Caller* c : told) c->Deliver(c == left_alone);
}

void ConferenceRoom::LeaveLocked(Caller& caller, std::vector<Caller*>& told,
                                 Caller*& left_alone) {
  const auto seat = std::find_if(seats_.begin(), seats_.end(),
                                 [&](const Seat& s) { return s.caller == &caller; });
  if (seat == seats_.end()) return;
  const int channel = seat->channel;
  // Erased before the notice goes out, so the one leaving is not told of it; the channel was
  // copied first because erasing invalidates `seat`.
  seats_.erase(seat);
  const std::size_t before = told.size();
  TellChannel(channel, nullptr, "*** " + caller.handle() + " has left " + ChannelName(channel),
              told);
  // Counts only the recipients of this notice: with two on a channel, one leaving adds one entry
  // and that caller is now alone; with three, it adds two and nobody is.
  if (told.size() == before + 1) left_alone = told.back();
}

std::vector<std::string> ConferenceRoom::Join(Caller& caller, int channel) {
  std::vector<Caller*> told;
  Caller* left_alone = nullptr;
  std::vector<std::string> others;
  {
    std::lock_guard lock(mu_);
    // Leaving first keeps a caller to one seat; for a caller without a seat it does nothing.
    LeaveLocked(caller, told, left_alone);
    // Told before the newcomer is seated, so he does not hear of his own arrival.
    TellChannel(channel, nullptr, "*** " + caller.handle() + " has joined " + ChannelName(channel),
                told);
    seats_.push_back({&caller, channel});
    for (const Seat& s : seats_)
      if (s.channel == channel && s.caller != &caller) others.push_back(s.caller->handle());
  }
  Deliver(told, left_alone);
  return others;
}

void ConferenceRoom::Leave(Caller& caller) {
  std::vector<Caller*> told;
  Caller* left_alone = nullptr;
  {
    std::lock_guard lock(mu_);
    LeaveLocked(caller, told, left_alone);
  }
  Deliver(told, left_alone);
}

void ConferenceRoom::Say(Caller& caller, const std::string& text) {
  std::vector<Caller*> told;
  {
    std::lock_guard lock(mu_);
    const auto seat = std::find_if(seats_.begin(), seats_.end(),
                                   [&](const Seat& s) { return s.caller == &caller; });
    if (seat == seats_.end()) return;
    TellChannel(seat->channel, &caller, "<" + caller.handle() + "> " + text, told);
  }
  Deliver(told);
}

std::vector<std::string> ConferenceRoom::Others(const Caller& caller) const {
  std::lock_guard lock(mu_);
  const int channel = [&] {
    for (const Seat& s : seats_)
      if (s.caller == &caller) return s.channel;
    // 0 means no seat; the loop below then matches nobody and the list stays empty.
    return 0;
  }();
  std::vector<std::string> others;
  for (const Seat& s : seats_)
    if (channel && s.channel == channel && s.caller != &caller) others.push_back(s.caller->handle());
  return others;
}

int ConferenceRoom::ChannelOf(const Caller& caller) const {
  std::lock_guard lock(mu_);
  for (const Seat& s : seats_)
    if (s.caller == &caller) return s.channel;
  return 0;
}

}  // namespace hostsim
