// The service every call shares: who is on line, and what reaches a call
// from the others.  The program makes one and hands it to every session; a
// session on its own (a test's, or `--once`) may have one of its own.
// Everything here is safe to use from any call's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/conference_room.h"

namespace hostsim {

class HostIo;
class Service;

// One call as the service sees it, from its admission to its end.  The
// session that serves the call holds it; letting it go ends the call's
// place on the service.
class Caller {
 public:
  // What a call keeps of what it was told and has not shown yet: a call
  // whose caller takes nothing in (his line is full) loses the oldest.
  static constexpr std::size_t kMaxNotices = 256;

  ~Caller();
  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  Service& service() { return service_; }
  // The call's number, counted from 1 since the service started.
  int number() const { return number_; }
  // Where the call comes from (an address and port, or a test line's name).
  const std::string& from() const { return from_; }
  // The name the caller is known by on line; empty until he has logged on.
  std::string name() const;
  // The name, or "caller N" before the log-on.
  std::string handle() const;

  // Passes `text` to the call and wakes its session if it waits for the
  // caller (a page that shows what it is told waits with notices; see
  // Call::ReadLineFor).  While the session lets told lines through, what
  // is told goes straight to the caller instead, each line with a line end,
  // from the teller's thread, as long as his line takes it at once
  // (HostIo::TryWrite); his session is woken only for what it does not.
  void Tell(std::string text);
  // Tell() in two steps, for a teller that tells many calls under a lock
  // of its own (the conference's, which fixes the order in which everyone
  // hears its lines) and should write to none of their lines while it holds
  // it: Queue() under the lock, then Deliver() once for each Queue(), after
  // letting it go.  Until then the call's end waits.  With `wake`, the
  // session is woken even when the lines went straight out: what was told
  // changes what it looks at (he is alone on his channel now).
  void Queue(std::string text);
  void Deliver(bool wake = false);
  // Whether told lines go straight to the caller: only while his session
  // waits for him with notices, at a place that shows each told line as it
  // comes (the conference), and writes nothing of its own.  Once it is off
  // again, no such write is under way.
  void LetToldLinesThrough(bool through);
  // What was told since the last time, oldest first; when some was lost,
  // a line saying how much comes first.
  std::vector<std::string> TakeNotices();
  // The call log's line for the end of the call, written once its place on
  // the service is free (so that the next caller finds it free).
  void NoteEnd(std::string line);

  // The line whose waits Tell() wakes, or null.  The session attaches its
  // line while it runs and detaches it before the line goes.
  void Attach(HostIo* io);

 private:
  friend class Service;
  Caller(Service& service, int number, std::string from)
      : service_(service), number_(number), from_(std::move(from)) {}
  // Keeps at most kMaxNotices, counting what goes; with mu_ held.
  void DropOldest();
  // With mu_ held: until no teller writes to the line.
  void AwaitDelivery(std::unique_lock<std::mutex>& lock);

  Service& service_;
  const int number_;
  const std::string from_;
  mutable std::mutex mu_;
  std::string name_;
  std::int64_t member_ = 0;  // the member logged on; 0 for the guest or nobody
  std::deque<std::string> notices_;
  std::size_t lost_ = 0;
  HostIo* io_ = nullptr;
  bool through_ = false;
  bool delivering_ = false;  // a teller writes told lines to io_ unlocked
  int queued_ = 0;           // Queue()s not yet delivered
  std::condition_variable settled_;  // delivering_ or queued_ went down
  std::string end_note_;
};

struct ServiceSettings {
  // How many calls are served at once; 0 for no limit.
  int max_callers = 0;
  // Gets each line of the call log (without a line end); none when empty.
  std::function<void(const std::string&)> log;
};

class Service {
 public:
  explicit Service(ServiceSettings settings = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // A new call from `from`, or null when max_callers calls are on already.
  std::unique_ptr<Caller> Admit(std::string from);
  // The caller has logged on as `name`: from now on he is known on line by
  // it, with a number after it while another call has it already
  // ("GUEST (2)").  `member` is his number in the store, 0 for the guest.
  // Returns the name he is given.
  std::string SignOn(Caller& caller, const std::string& name, std::int64_t member = 0);
  // Tells `text` to every call the member is logged on to now (he may be
  // on more than once); false when he is on none.
  bool TellMember(std::int64_t member, const std::string& text);
  // The calls on the service now.
  int callers() const;
  int max_callers() const { return settings_.max_callers; }
  ConferenceRoom& conference() { return conference_; }
  // One line of the call log.
  void Log(const std::string& line);
  // The service is ending every call it has: a line that drops from now on
  // was dropped by the service, not by its caller.
  void Close() { closing_ = true; }
  bool closing() const { return closing_; }

 private:
  friend class Caller;
  void Leave(Caller& caller);

  ServiceSettings settings_;
  ConferenceRoom conference_;
  mutable std::mutex mu_;
  std::vector<Caller*> callers_;
  int next_number_ = 1;
  std::mutex log_mu_;
  std::atomic<bool> closing_{false};
};

// What a caller over the limit is told before the service hangs up.
std::string ServiceFullText();

}  // namespace hostsim
