// Lets a thread that sleeps in something other than poll() (the window's
// event wait) be woken by descriptors too: a helper thread polls them and
// calls `wake` when one is ready.  Watch hands it the descriptors, Stop
// takes them back; between the two the helper owns them.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class FdWaker {
 public:
  explicit FdWaker(std::function<void()> wake);
  ~FdWaker();
  FdWaker(const FdWaker&) = delete;
  FdWaker& operator=(const FdWaker&) = delete;

  // Starts watching `fds` (their events as given).  `wake` is called at
  // most once, from the helper thread, when one of them is ready.
  void Watch(const std::vector<pollfd>& fds);
  // Stops watching; when it returns the helper no longer looks at them.
  // The readiness found, if any, is copied back into `fds`.
  void Stop(std::vector<pollfd>& fds);

 private:
  void Run();

  const std::function<void()> wake_;
  int pipe_[2] = {-1, -1};  // Stop writes here to end the helper's poll
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pollfd> fds_;
  bool watching_ = false;  // fds_ handed over, the helper should poll them
  bool polling_ = false;   // the helper is in poll()
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace host
