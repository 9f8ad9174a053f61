#include "hostsim/service.h"

#include <algorithm>

#include "hostsim/host_io.h"

namespace hostsim {

Caller::~Caller() {
  service_.Leave(*this);
  // A teller may still be on his way to what it queued for this call.
  std::unique_lock lock(mu_);
  settled_.wait(lock, [this] { return queued_ == 0; });
}

std::string Caller::name() const {
  std::lock_guard lock(mu_);
  return name_;
}

std::string Caller::handle() const {
  std::string n = name();
  return n.empty() ? "caller " + std::to_string(number_) : n;
}

void Caller::Tell(std::string text) {
  Queue(std::move(text));
  Deliver();
}

void Caller::Queue(std::string text) {
  std::lock_guard lock(mu_);
  notices_.push_back(std::move(text));
  // While a teller writes, what waits is on its way; the oldest go only
  // once the line takes no more (Deliver trims it then).
  if (!delivering_) DropOldest();
  ++queued_;
}

void Caller::DropOldest() {
  while (notices_.size() > kMaxNotices) {
    notices_.pop_front();
    ++lost_;
  }
}

void Caller::Deliver(bool wake) {
  // What one write takes at most, so that a line that takes only part of it
  // keeps little of it for later.
  constexpr std::size_t kBatch = 64;
  std::unique_lock lock(mu_);
  // One teller at a time writes, oldest first and all that waits at once,
  // so that the caller gets the lines in the order they were queued and the
  // writer keeps up with the others who queue meanwhile.
  if (!delivering_) {
    delivering_ = true;
    HostIo* const io = io_;
    std::string wire;
    while (through_ && io && lost_ == 0 && !notices_.empty()) {
      const std::size_t n = std::min(notices_.size(), kBatch);
      wire.clear();
      for (std::size_t i = 0; i < n; ++i) (wire += notices_[i]) += "\r\n";
      lock.unlock();
      const bool sent = io->TryWrite(wire);
      lock.lock();
      if (!sent) break;
      notices_.erase(notices_.begin(), notices_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    delivering_ = false;
    DropOldest();
    // What did not go straight out is for the session to show.
    if (io && !notices_.empty()) io->Notify();
  }
  if (wake && io_) io_->Notify();
  --queued_;
  settled_.notify_all();
}

void Caller::AwaitDelivery(std::unique_lock<std::mutex>& lock) {
  settled_.wait(lock, [this] { return !delivering_; });
}

void Caller::LetToldLinesThrough(bool through) {
  std::unique_lock lock(mu_);
  through_ = through;
  if (!through) AwaitDelivery(lock);
}

std::vector<std::string> Caller::TakeNotices() {
  std::unique_lock lock(mu_);
  AwaitDelivery(lock);
  std::vector<std::string> out;
  out.reserve(notices_.size() + 1);
  if (lost_)
    out.push_back("(" + std::to_string(lost_) + (lost_ == 1 ? " line" : " lines") +
                  " lost while your line was full)");
  lost_ = 0;
  for (auto& n : notices_) out.push_back(std::move(n));
  notices_.clear();
  return out;
}

void Caller::NoteEnd(std::string line) {
  std::lock_guard lock(mu_);
  end_note_ = std::move(line);
}

void Caller::Attach(HostIo* io) {
  std::unique_lock lock(mu_);
  AwaitDelivery(lock);
  io_ = io;
  if (io_ && !notices_.empty()) io_->Notify();
}

Service::Service(ServiceSettings settings) : settings_(std::move(settings)) {}

Service::~Service() = default;

std::unique_ptr<Caller> Service::Admit(std::string from) {
  std::lock_guard lock(mu_);
  if (settings_.max_callers > 0 && static_cast<int>(callers_.size()) >= settings_.max_callers)
    return nullptr;
  std::unique_ptr<Caller> caller(new Caller(*this, next_number_++, std::move(from)));
  callers_.push_back(caller.get());
  return caller;
}

void Service::Leave(Caller& caller) {
  conference_.Leave(caller);
  {
    std::lock_guard lock(mu_);
    callers_.erase(std::remove(callers_.begin(), callers_.end(), &caller), callers_.end());
  }
  std::string note;
  {
    std::lock_guard lock(caller.mu_);
    note = std::move(caller.end_note_);
  }
  if (!note.empty()) Log(note);
}

std::string Service::SignOn(Caller& caller, const std::string& name, std::int64_t member) {
  std::lock_guard lock(mu_);
  auto taken = [&](const std::string& n) {
    return std::any_of(callers_.begin(), callers_.end(),
                       [&](Caller* c) { return c != &caller && c->name() == n; });
  };
  std::string given = name;
  for (int k = 2; taken(given); ++k) given = name + " (" + std::to_string(k) + ")";
  std::lock_guard caller_lock(caller.mu_);
  caller.name_ = given;
  caller.member_ = member;
  return given;
}

bool Service::TellMember(std::int64_t member, const std::string& text) {
  if (member == 0) return false;
  std::lock_guard lock(mu_);
  bool told = false;
  for (Caller* c : callers_) {
    bool his;
    {
      std::lock_guard caller_lock(c->mu_);
      his = c->member_ == member;
    }
    if (!his) continue;
    c->Tell(text);
    told = true;
  }
  return told;
}

int Service::callers() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(callers_.size());
}

void Service::Log(const std::string& line) {
  if (!settings_.log) return;
  std::lock_guard lock(log_mu_);
  settings_.log(line);
}

std::string ServiceFullText() {
  return "\r\nVANTO test service: all lines are busy.  Please call again later.\r\n";
}

}  // namespace hostsim
