/*
 * Runs one helper thread that sleeps until descriptors are handed over, polls a copy of them and
 * calls the wake callback if one is ready. One mutex guards the flags and the shared list, and one
 * condition variable carries signals both ways. A pipe polled with the descriptors lets another
 * thread break into the poll.
 */
#include "host/frontend/fd_waker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

FdWaker::FdWaker(std::function<void()> wake) : wake_(std::move(wake)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  thread_ = std::thread([this] { Run(); });
}

FdWaker::~FdWaker() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  // The condition variable cannot reach a helper blocked in poll, so a byte ends that too; the
  // loop then sees quit_ and returns, letting join finish.
  if (pipe_[1] >= 0) {
    const char b = 0;
    [[maybe_unused]] const ssize_t n = write(pipe_[1], &b, 1);
  }
  thread_.join();
  for (const int fd : pipe_)
    if (fd >= 0) close(fd);
}

void FdWaker::Watch(const std::vector<pollfd>& fds) {
  {
    std::lock_guard lock(mutex_);
    fds_ = fds;
    watching_ = true;
  }
  changed_.notify_all();
}

void FdWaker::Stop(std::vector<pollfd>& fds) {
  std::unique_lock lock(mutex_);
  watching_ = false;
  if (polling_ && pipe_[1] >= 0) {
    const char b = 0;
    [[maybe_unused]] const ssize_t n = write(pipe_[1], &b, 1);
  }
  changed_.notify_all();
  changed_.wait(lock, [this] { return !polling_; });
  char drain[16];
  // A byte left in the pipe would end the next poll at once as if stopped.
  while (pipe_[0] >= 0 && read(pipe_[0], drain, sizeof drain) > 0) {
  }
  for (std::size_t i = 0; i < fds.size() && i < fds_.size(); ++i) fds[i].revents = fds_[i].revents;
}

void FdWaker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || watching_; });
    if (quit_) return;
    std::vector<pollfd> fds = fds_;
    fds.push_back({pipe_[0], POLLIN, 0});
    polling_ = true;
    lock.unlock();
    int ready = 0;
    do {
      ready = poll(fds.data(), fds.size(), -1);
    } while (ready < 0 && errno == EINTR);
    const bool stopped = fds.back().revents != 0;
    fds.pop_back();
    // Called without the mutex but with polling_ still true, so the callback must not call Stop,
    // which would wait for this thread.
    if (ready > 0 && !stopped) wake_();
    lock.lock();
    for (std::size_t i = 0; i < fds.size() && i < fds_.size(); ++i) fds_[i].revents = fds[i].revents;
    polling_ = false;
    // One wake per Watch: wait for the next one.
    watching_ = false;
    changed_.notify_all();
  }
}

}  // namespace host
