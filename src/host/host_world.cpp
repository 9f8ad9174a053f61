#include "host/host_world.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

namespace host {

namespace {
// How often the running program's safe points look at the host, and how
// often the screen is redrawn at most.
constexpr pc::Nanos kPumpInterval = 200 * pc::kMicrosecond;
constexpr pc::Nanos kPresentInterval = 15 * pc::kMillisecond;
// The longest single wait, so that modem lines and the like are looked at
// now and then even when nothing else happens.
constexpr pc::Nanos kMaxWait = 20 * pc::kMillisecond;
}  // namespace

HostWorld::HostWorld(Frontend& frontend, std::vector<HostLine*> lines)
    : frontend_(frontend), lines_(std::move(lines)) {}

void HostWorld::Pump(pc::Machine& machine) {
  for (HostLine* line : lines_) line->Pump();
  keys_.clear();
  frontend_.PollKeys(keys_);
  waiting_keys_.insert(waiting_keys_.end(), keys_.begin(), keys_.end());
  std::size_t taken = 0;
  while (taken < waiting_keys_.size() && machine.keyboard().Push(waiting_keys_[taken])) ++taken;
  waiting_keys_.erase(waiting_keys_.begin(), waiting_keys_.begin() + static_cast<std::ptrdiff_t>(taken));
}

void HostWorld::Present(pc::Machine& machine) {
  frontend_.Present(machine.video().View());
  next_present_ = machine.clock().Now() + kPresentInterval;
}

void HostWorld::AtSafePoint(pc::Machine& machine) {
  const pc::Nanos now = machine.clock().Now();
  if (now < next_pump_) return;
  next_pump_ = now + kPumpInterval;
  Pump(machine);
  if (now >= next_present_) Present(machine);
}

void HostWorld::WaitUntil(pc::Machine& machine, pc::Nanos deadline) {
  pc::Nanos now = machine.clock().Now();
  if (now >= next_present_) Present(machine);
  if (deadline <= now) return;

  std::vector<pollfd> fds;
  for (HostLine* line : lines_)
    if (line->fd() >= 0) fds.push_back({line->fd(), line->poll_events(), 0});
  if (frontend_.input_fd() >= 0) fds.push_back({frontend_.input_fd(), POLLIN, 0});

  pc::Nanos wait = std::min(deadline - now, kMaxWait);
  wait = std::min(wait, next_present_ > now ? next_present_ - now : 0);
  if (const int pending = frontend_.pending_input_ms(); pending > 0)
    wait = std::min<pc::Nanos>(wait, static_cast<pc::Nanos>(pending) * pc::kMillisecond);
  timespec timeout{static_cast<time_t>(wait / pc::kSecond), static_cast<long>(wait % pc::kSecond)};
  ppoll(fds.data(), fds.size(), &timeout, nullptr);
  Pump(machine);
  next_pump_ = machine.clock().Now() + kPumpInterval;
}

}  // namespace host
