#include "host/frontend/fd_waker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

namespace host {
namespace {

class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int read_end() const { return fds_[0]; }
  void Put() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

 private:
  int fds_[2] = {-1, -1};
};

// A descriptor that becomes readable while it is watched wakes the waiter
// once, and the readiness is handed back with the descriptors.
TEST(FdWaker, AReadyDescriptorWakesTheWaiterAndIsReported) {
  std::promise<void> woken;
  int wakes = 0;
  FdWaker waker([&] {
    if (++wakes == 1) woken.set_value();
  });
  Pipe line;
  std::vector<pollfd> fds{{line.read_end(), POLLIN, 0}};
  waker.Watch(fds);
  line.Put();
  ASSERT_EQ(woken.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  waker.Stop(fds);
  EXPECT_TRUE(fds[0].revents & POLLIN);
  EXPECT_EQ(wakes, 1);
}

// Taken back before anything happens, the descriptors come back untouched
// and nobody is woken; watching again and again never hangs or loses a
// readiness.
TEST(FdWaker, StoppingWithNothingReadyWakesNobody) {
  int wakes = 0;
  FdWaker waker([&] { ++wakes; });
  Pipe line;
  for (int round = 0; round < 200; ++round) {
    std::vector<pollfd> fds{{line.read_end(), POLLIN, 0}};
    waker.Watch(fds);
    waker.Stop(fds);
    EXPECT_EQ(fds[0].revents, 0) << round;
  }
  EXPECT_EQ(wakes, 0);
  // Ready before the helper even looks: still reported.
  line.Put();
  std::vector<pollfd> fds{{line.read_end(), POLLIN, 0}};
  waker.Watch(fds);
  while (!(fds[0].revents & POLLIN)) {
    waker.Stop(fds);
    if (fds[0].revents & POLLIN) break;
    waker.Watch(fds);
  }
  EXPECT_TRUE(fds[0].revents & POLLIN);
}

}  // namespace
}  // namespace host
