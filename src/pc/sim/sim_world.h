// The simulated world of a test: simulated time, the running program, peers
// that play the other end of a serial line, and the test itself.
//
// Each of them has its own thread, but only one ever runs at a time: they
// hand a baton to each other at well-defined points (the program at its
// safe points, a peer when it waits, the test when it asks the program to
// run), so every run is deterministic.  When nobody has anything to do
// before some moment, simulated time jumps there: an hour of protocol time
// takes milliseconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"

namespace pc {

class SimWorld;

// Thrown inside a peer's body when the world shuts down under it.
struct PeerHalt {};

class SimPeer {
 public:
  const std::string& name() const { return name_; }
  Nanos Now() const;
  // Lets `d` of simulated time pass.
  void Sleep(Nanos d);
  // Waits until `ready()` holds (checked whenever the program has moved on)
  // or `timeout` has passed; true when it holds.
  bool WaitFor(const std::function<bool()>& ready, Nanos timeout);
  bool finished() const { return finished_; }

 private:
  friend class SimWorld;
  SimPeer(SimWorld& world, std::string name) : world_(world), name_(std::move(name)) {}
  bool Due(Nanos now) const;

  SimWorld& world_;
  std::string name_;
  std::thread thread_;
  Nanos wake_ = 0;
  std::function<bool()> ready_;
  bool finished_ = false;
  int resumer_ = -1;
  int id_ = -1;
};

class SimWorld final : public World {
 public:
  // How often, in simulated time, the program's run is interrupted to look
  // whether a peer's or the test's condition has come true.
  static constexpr Nanos kCheckInterval = kMillisecond;

  SimWorld();
  ~SimWorld() override;
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  SimClock& clock() { return clock_; }
  Nanos now() const { return clock_.Now(); }

  // The machine whose program runs here (to switch it off at the end).
  void Attach(Machine& machine) { machine_ = &machine; }
  // Starts `entry` (the program, returning its exit code) on its own thread;
  // it runs only while the test waits in one of the Run calls.
  void StartProgram(std::function<int()> entry);
  // Adds a peer: `body` runs beside the program, from now on.
  SimPeer& AddPeer(std::string name, std::function<void(SimPeer&)> body);

  // Keys typed by the user, one after another: each goes into the BIOS
  // buffer once there is room and `interval` has passed since the last.
  void Type(const std::vector<std::uint16_t>& keys, Nanos interval = 0);
  bool typing() const { return !script_.empty(); }

  // --- The test's controls (called from the test's thread) ---
  void RunFor(Nanos d);
  // Runs until `done()` holds (checked at least every simulated
  // millisecond) or `limit` has passed; returns done().
  bool RunUntil(const std::function<bool()>& done, Nanos limit);
  // Runs until the program has nothing to do: it waits for a key, no byte
  // is on its way in, no peer can act now.  False when `limit` passes first.
  bool RunUntilIdle(Nanos limit = 60 * kSecond);
  bool RunUntilExit(Nanos limit);
  bool program_running() const { return program_started_ && !program_ended_; }
  std::optional<int> exit_code() const { return exit_code_; }
  // Switches the machine off and unwinds the program and every peer.
  void Shutdown();

  // --- World ---
  void AtSafePoint(Machine& machine) override;
  void WaitUntil(Machine& machine, Nanos deadline) override;
  void ProgramIdle(Machine& machine) override;
  int RunProgramFile(Machine& machine, const std::string& program, const std::string& host_path,
                     const std::string& parameters, int& exit_code) override;

  // Stands in for the host program behind a program file of a mounted
  // drive (such as a host's command interpreter).  It runs on the program's
  // thread, so it may let simulated time pass through the machine (Delay,
  // ReadKey) while peers go on.  Returns a DOS error code; unset, or for a
  // name no drive holds, there is no such program (2).
  std::function<int(const std::string& host_path, const std::string& parameters,
                    int& exit_code)>
      program_runner;

 private:
  friend class SimPeer;
  static constexpr int kTest = 0, kProgram = 1;

  struct StopCondition {
    Nanos at = 0;                  // the test's time limit
    std::function<bool()> done;    // optional predicate
    bool on_idle = false;
  };

  int self() const;
  void SwitchTo(int to);           // hand the baton, wait for it back
  void Finish(int to);             // hand the baton for good (thread ends)
  void WaitForBaton(int me);
  bool RunDuePeers();              // true when a peer ran
  void RunPeer(SimPeer& peer);
  Nanos NextOutsideEvent() const;
  bool TestWantsControl(bool idle);
  void FeedKeys(Machine& machine);
  void GiveProgramTheBaton(StopCondition stop);
  void RunWithoutProgram(StopCondition stop);
  void PeerBlocked(SimPeer& peer);
  void RethrowProgramFailure();

  SimClock clock_;
  Machine* machine_ = nullptr;

  std::mutex mu_;
  std::condition_variable cv_;
  int running_ = kTest;

  std::thread program_thread_;
  bool program_started_ = false;
  bool program_ended_ = false;
  std::optional<int> exit_code_;
  std::exception_ptr program_failure_;
  std::function<int()> entry_;

  std::vector<std::unique_ptr<SimPeer>> peers_;
  bool shutting_down_ = false;

  StopCondition stop_{};
  bool stopped_on_idle_ = false;
  Nanos next_check_ = 0;
  bool look_pending_ = false;  // a look at the test's condition waits for a safe point outside handlers

  struct ScriptedKey {
    std::uint16_t code;
    Nanos interval;
  };
  std::deque<ScriptedKey> script_;
  Nanos last_key_at_ = 0;
};

}  // namespace pc
