/*
 * Passes the baton with one mutex, one condition variable and the number of the participant
 * allowed to run; the other shared state has no lock of its own and relies on that turn-taking. A
 * Run call stores its stop condition and switches to the program, whose safe points, waits and
 * idle calls feed typed keys, run due peers and switch back once the condition is met. With no
 * program running, the test's own loop does this work and moves the clock.
 */
#include "pc/sim/sim_world.h"

#include <algorithm>
#include <limits>

namespace pc {

namespace {
constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
// Which participant the current thread is.
thread_local int tl_participant = 0;
}  // namespace

// --- SimPeer -------------------------------------------------------------------

Nanos SimPeer::Now() const { return world_.now(); }

void SimPeer::Sleep(Nanos d) {
  wake_ = world_.now() + d;
  // With no predicate left, only the clock can make this peer due.
  ready_ = nullptr;
  world_.PeerBlocked(*this);
}

bool SimPeer::WaitFor(const std::function<bool()>& ready, Nanos timeout) {
  if (ready()) return true;
  // kNever is the largest Nanos value, so adding the current time to it would overflow.
  wake_ = timeout == kNever ? kNever : world_.now() + timeout;
  ready_ = ready;
  world_.PeerBlocked(*this);
  ready_ = nullptr;
  // Asked again because the peer may have been woken by the timeout; a condition that came true at
  // that same moment still counts.
  return ready();
}

bool SimPeer::Due(Nanos now) const {
  if (finished_) return false;
  return now >= wake_ || (ready_ && ready_());
}

// --- Baton -----------------------------------------------------------------------

SimWorld::SimWorld() = default;

SimWorld::~SimWorld() { Shutdown(); }

int SimWorld::self() const { return tl_participant; }

void SimWorld::WaitForBaton(int me) {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return running_ == me; });
}

void SimWorld::SwitchTo(int to) {
  const int me = self();
  std::unique_lock lock(mu_);
  // Set under the mutex so that no waiter misses the change. All threads share one condition
  // variable, hence notify_all: each wakes, compares the number with its own, and all but one go
  // back to waiting.
  running_ = to;
  cv_.notify_all();
  cv_.wait(lock, [&] { return running_ == me; });
}

// Unlike SwitchTo it does not wait, since the calling thread is about to end and will not need the
// baton again.
void SimWorld::Finish(int to) {
  std::lock_guard lock(mu_);
  running_ = to;
  cv_.notify_all();
}

// --- Participants ----------------------------------------------------------------

void SimWorld::StartProgram(std::function<int()> entry) {
  entry_ = std::move(entry);
  program_started_ = true;
  program_thread_ = std::thread([this] {
    tl_participant = kProgram;
    WaitForBaton(kProgram);
    // When shutdown comes before the first turn the entry is skipped, but the thread still marks
    // itself ended and passes the baton on, so it can be joined.
    if (!shutting_down_) {
      try {
        exit_code_ = entry_();
      } catch (...) {
        // An exception must not leave the thread function, which would terminate the process. It
        // is kept here and rethrown on the test's thread.
        program_failure_ = std::current_exception();
        exit_code_ = -1;
      }
    }
    program_ended_ = true;
    Finish(kTest);
  });
}

SimPeer& SimWorld::AddPeer(std::string name, std::function<void(SimPeer&)> body) {
  auto peer = std::unique_ptr<SimPeer>(new SimPeer(*this, std::move(name)));
  SimPeer* p = peer.get();
  // 0 is the test and 1 the program, so the first peer gets 2.
  p->id_ = 2 + static_cast<int>(peers_.size());
  // Due at once: the body starts at the next look at the peers.
  p->wake_ = now();
  p->resumer_ = kTest;
  peers_.push_back(std::move(peer));
  p->thread_ = std::thread([this, p, body = std::move(body)] {
    tl_participant = p->id_;
    WaitForBaton(p->id_);
    if (!shutting_down_) {
      try {
        body(*p);
      } catch (const PeerHalt&) {
      }
    }
    p->finished_ = true;
    Finish(p->resumer_);
  });
  // Makes the program's next safe point look at the peers without waiting out the interval.
  next_check_ = 0;
  return *p;
}

void SimWorld::PeerBlocked(SimPeer& peer) {
  if (shutting_down_) throw PeerHalt{};
  SwitchTo(peer.resumer_);
  // Shutdown resumes a blocked peer with the flag set; throwing here unwinds its body to the catch
  // in AddPeer.
  if (shutting_down_) throw PeerHalt{};
}

void SimWorld::RunPeer(SimPeer& peer) {
  // Either the test or the program may run a peer, so the peer must know whom to give the baton
  // back to.
  peer.resumer_ = self();
  SwitchTo(peer.id_);
}

bool SimWorld::RunDuePeers() {
  if (shutting_down_) return false;
  bool ran = false;
  const Nanos t = now();
  // Goes by index because a peer's body may add another peer and so reallocate the vector. The
  // SimPeer objects themselves stay put behind their unique_ptr.
  for (std::size_t i = 0; i < peers_.size(); ++i) {
    SimPeer& peer = *peers_[i];
    if (peer.Due(t)) {
      RunPeer(peer);
      ran = true;
    }
  }
  return ran;
}

Nanos SimWorld::NextOutsideEvent() const {
  Nanos next = kNever;
  for (const auto& peer : peers_)
    if (!peer->finished_) next = std::min(next, peer->wake_);
  // While the keyboard buffer is full, time alone cannot deliver a key, so the script sets no
  // moment to jump to.
  if (!script_.empty() && (!machine_ || !machine_->keyboard().full()))
    next = std::min(next, last_key_at_ + script_.front().interval);
  return next;
}

void SimWorld::Type(const std::vector<std::uint16_t>& keys, Nanos interval) {
  for (std::uint16_t k : keys) script_.push_back({k, interval});
  next_check_ = 0;
}

void SimWorld::FeedKeys(Machine& machine) {
  // The interval counts from when the last key really went in: with interval 50 and a key at 100,
  // the next may go at 150; if it goes only at 170, the one after waits until 220. Interval 0
  // fills the buffer in one call.
  while (!script_.empty() && !machine.keyboard().full() &&
         now() >= last_key_at_ + script_.front().interval) {
    machine.keyboard().Push(script_.front().code);
    script_.pop_front();
    last_key_at_ = now();
  }
}

// --- World: the program's side ------------------------------------------------------

bool SimWorld::TestWantsControl(bool idle) {
  // A test may also drive the machine itself, from its own thread, with no
  // program running: then there is nobody to hand control to.
  if (self() == kTest) return false;
  if (now() >= stop_.at) return true;
  if (stop_.done && stop_.done()) return true;
  if (idle && stop_.on_idle) {
    stopped_on_idle_ = true;
    return true;
  }
  return false;
}

void SimWorld::AtSafePoint(Machine& machine) {
  if (shutting_down_) return;
  const bool due = now() >= next_check_;
  const bool outside = machine.interrupt_depth() == 0;
  // A look that fell inside an interrupt handler is taken at the first safe
  // point outside it, so that the test's condition is still seen in time.
  if (!due && !(look_pending_ && outside)) return;
  if (due) {
    FeedKeys(machine);
    RunDuePeers();
  }
  // A look made inside a handler stays owed; one made outside settles it.
  look_pending_ = !outside;
  if (outside && TestWantsControl(false)) SwitchTo(kTest);
  // The earliest of three moments: at 5.0 ms with a peer waking at 5.3 ms, the next look is at 5.3
  // ms, not 6.0.
  if (due) next_check_ = std::min({now() + kCheckInterval, stop_.at, NextOutsideEvent()});
}

void SimWorld::WaitUntil(Machine& machine, Nanos deadline) {
  if (shutting_down_) return;
  FeedKeys(machine);
  // A peer that can act now may send something the program will want:
  // let the machine look again before any time is skipped.
  if (RunDuePeers()) return;
  const bool top = machine.interrupt_depth() == 0;
  if (top && TestWantsControl(false)) {
    SwitchTo(kTest);
    return;
  }
  // stop_ belongs to the program's run; a test driving the machine from its own thread is bound
  // only by the deadline it passed.
  const Nanos limit = self() == kTest ? deadline : std::min(deadline, stop_.at);
  // Stops at the next peer or key event even when the deadline is later, so nothing outside is
  // jumped over. The caller may thus get control back early.
  clock_.SkipTo(std::min(limit, NextOutsideEvent()));
  FeedKeys(machine);
  RunDuePeers();
  if (top && TestWantsControl(false)) SwitchTo(kTest);
  next_check_ = 0;
}

void SimWorld::ProgramIdle(Machine& machine) {
  if (shutting_down_) return;
  FeedKeys(machine);
  if (RunDuePeers()) return;
  // Idle means no keys left to type, none in the buffer and no device event already due; only then
  // can on_idle end the run.
  const bool idle = script_.empty() && machine.keyboard().empty() &&
                    machine.NextDeviceEvent() > now();
  if (machine.interrupt_depth() == 0 && TestWantsControl(idle)) SwitchTo(kTest);
}

int SimWorld::RunProgramFile(Machine& /*machine*/, const std::string& /*program*/,
                             const std::string& host_path, const std::string& parameters,
                             int& exit_code) {
  exit_code = 0;
  if (!program_runner || host_path.empty()) return 2;
  return program_runner(host_path, parameters, exit_code);
}

// --- The test's side -------------------------------------------------------------------

void SimWorld::RethrowProgramFailure() {
  if (program_failure_) {
    auto failure = program_failure_;
    // Cleared first, so one failure is reported once and later Run calls are not disturbed by it.
    program_failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void SimWorld::GiveProgramTheBaton(StopCondition stop) {
  // Stored before the switch, because the program's thread reads it as soon as it has the baton.
  stop_ = std::move(stop);
  stopped_on_idle_ = false;
  next_check_ = 0;
  SwitchTo(kProgram);
  RethrowProgramFailure();
}

void SimWorld::RunWithoutProgram(StopCondition stop) {
  for (;;) {
    if (stop.done && stop.done()) return;
    if (machine_) FeedKeys(*machine_);
    RunDuePeers();
    // What the peers just did may be what the test waits for: stop before
    // any time is skipped.
    if (stop.done && stop.done()) return;
    if (now() >= stop.at) return;
    // A peer that ran may have made another ready: run it before time moves.
    if (std::any_of(peers_.begin(), peers_.end(), [this](const auto& p) { return p->Due(now()); }))
      continue;
    const Nanos next = std::min(stop.at, NextOutsideEvent());
    // Something is due at this very moment, so go round again instead of moving the clock.
    if (next <= now()) continue;
    clock_.SkipTo(next);
  }
}

void SimWorld::RunFor(Nanos d) {
  const StopCondition stop{now() + d, nullptr, false};
  if (program_running()) GiveProgramTheBaton(stop);
  // The program may have ended before the time was up; peers and keys then get the rest of it.
  if (now() < stop.at) RunWithoutProgram(stop);
}

bool SimWorld::RunUntil(const std::function<bool()>& done, Nanos limit) {
  const StopCondition stop{now() + limit, done, false};
  if (program_running()) GiveProgramTheBaton(stop);
  if (!done() && now() < stop.at) RunWithoutProgram(stop);
  return done();
}

bool SimWorld::RunUntilIdle(Nanos limit) {
  if (!program_running()) return true;
  GiveProgramTheBaton({now() + limit, nullptr, true});
  // A program that ended instead of going idle counts as success too.
  return stopped_on_idle_ || !program_running();
}

bool SimWorld::RunUntilExit(Nanos limit) {
  if (program_running()) GiveProgramTheBaton({now() + limit, nullptr, false});
  return program_ended_;
}

// Ends every thread in turn, then joins them. The flag goes up first, so a resumed peer throws and
// the world's callbacks return without switching. The joins come last because a thread can only
// finish after it has been given the baton. A second call does nothing, which lets the destructor
// follow an explicit Shutdown.
void SimWorld::Shutdown() {
  if (shutting_down_) return;
  shutting_down_ = true;
  if (program_started_ && !program_ended_) {
    if (machine_) machine_->PowerOff();
    SwitchTo(kProgram);
  }
  for (auto& peer : peers_) {
    if (!peer->finished_) {
      // The peer may last have been run by the program, whose thread has ended by now; the baton
      // must come back to the test.
      peer->resumer_ = kTest;
      SwitchTo(peer->id_);
    }
  }
  if (program_thread_.joinable()) program_thread_.join();
  for (auto& peer : peers_)
    if (peer->thread_.joinable()) peer->thread_.join();
  program_failure_ = nullptr;
}

}  // namespace pc
