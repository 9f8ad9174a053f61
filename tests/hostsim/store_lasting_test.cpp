// The store under the conditions a running service meets: killed while it
// writes, copied while it writes, written by many threads at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "hostsim/store/passwords.h"
#include "hostsim/store/store.h"
#include "temp_folder.h"

namespace hostsim::store {
namespace {

using test::TempFolder;

std::unique_ptr<Store> OpenOrFail(const std::string& path) {
  std::string error;
  auto store = Store::Open(path, error);
  EXPECT_TRUE(store) << error;
  return store;
}

// A child process posts message after message and tells the parent the
// number of each once its transaction has committed; the parent kills it
// with SIGKILL in the middle of the stream.  Every message it was told of
// must be there, in a file that passes the integrity check.
TEST(StoreLastingTest, AKilledWriterLosesNothingItCommitted) {
  TempFolder dir;
  const std::string path = dir / "host.db";
  std::int64_t board = 0;
  {
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    board = store->AddBoard("General", "Anything").value_or(0);
    ASSERT_NE(board, 0);
  }
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    std::string error;
    auto store = Store::Open(path, error);
    if (!store) _exit(2);
    for (int i = 0;; ++i) {
      const auto number =
          store->Post(board, Author{0, "Writer", "W"}, "Message " + std::to_string(i),
                      std::string(500 + i % 3000, 'x'));
      if (!number) _exit(3);
      const std::int64_t n = *number;
      if (write(pipe_fds[1], &n, sizeof n) != sizeof n) _exit(4);
    }
  }
  close(pipe_fds[1]);
  std::int64_t last = 0;
  for (int got = 0; got < 150; ++got)
    ASSERT_EQ(read(pipe_fds[0], &last, sizeof last), ssize_t(sizeof last)) << "the writer stopped";
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // What was in the pipe was committed too.
  std::int64_t more = 0;
  while (read(pipe_fds[0], &more, sizeof more) == ssize_t(sizeof more)) last = more;
  close(pipe_fds[0]);

  auto store = OpenOrFail(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->IntegrityCheck(), "ok");
  const auto boards = store->Boards();
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_GE(boards[0].messages, last) << "a committed message was lost";
  const auto m = store->FindMessage(last);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->subject, "Message " + std::to_string(last - 1));
}

// The operator's backup runs in a connection of its own while the service
// goes on posting: the copy is a whole, consistent store of some moment.
TEST(StoreLastingTest, ABackupWhileOthersWriteIsAConsistentStore) {
  TempFolder dir;
  auto service = OpenOrFail(dir / "host.db");
  auto operator_side = OpenOrFail(dir / "host.db");
  ASSERT_TRUE(service && operator_side);
  const auto board = service->AddBoard("General", "Anything");
  ASSERT_TRUE(board);
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(service->Post(*board, Author{0, "A", "A"}, "Before", "x"));
  std::atomic<bool> stop = false;
  std::atomic<int> posted = 50;
  std::thread writer([&] {
    while (!stop) {
      if (service->Post(*board, Author{0, "A", "A"}, "During", std::string(2000, 'y'))) ++posted;
    }
  });
  std::string error;
  const bool ok = operator_side->Backup(dir / "copy.db", error);
  stop = true;
  writer.join();
  ASSERT_TRUE(ok) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "copy.db.partial"));

  auto copy = OpenOrFail(dir / "copy.db");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->IntegrityCheck(), "ok");
  const int copied = copy->Boards().at(0).messages;
  EXPECT_GE(copied, 50);
  EXPECT_LE(copied, posted.load());
  // Numbers without a gap: no half-copied transaction.
  EXPECT_EQ(copy->MessagesAfter(*board, 0, 0, 100000).back().number, copied);
  EXPECT_FALSE(operator_side->Backup(dir / "no-such-folder/copy.db", error));
}

// The service's calls share one Store: their changes neither clash nor go
// missing.
TEST(StoreLastingTest, ManyThreadsWriteAtOnce) {
  TempFolder dir;
  auto store = OpenOrFail(dir / "host.db");
  ASSERT_TRUE(store);
  const auto board = store->AddBoard("General", "Anything");
  ASSERT_TRUE(board);
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  std::vector<std::vector<std::int64_t>> numbers(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const auto me = store->AddMember("Caller " + std::to_string(t), "hash");
      if (!me) return;
      for (int i = 0; i < kEach; ++i) {
        if (auto n = store->Post(*board, Author{me->number, me->name, me->id}, "Hi", "x"))
          numbers[t].push_back(*n);
        store->MarkRead(me->number, *board, numbers[t].empty() ? 0 : numbers[t].back());
        store->SendLetter(Author{me->number, me->name, me->id}, 1, "Hi", "x");
      }
    });
  for (auto& t : threads) t.join();
  std::set<std::int64_t> all;
  for (const auto& v : numbers) {
    EXPECT_EQ(v.size(), std::size_t(kEach));
    all.insert(v.begin(), v.end());
  }
  EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
  EXPECT_EQ(store->Boards()[0].messages, kThreads * kEach);
  EXPECT_EQ(store->Letters(1).size(), std::size_t(kThreads * kEach));
  EXPECT_EQ(store->IntegrityCheck(), "ok");
}

TEST(PasswordTest, AHashIsSaltedChecksThePasswordAndHoldsNoTraceOfIt) {
  const std::string a = HashPassword("correct horse");
  const std::string b = HashPassword("correct horse");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b) << "two hashes of one password differ by their salt";
  EXPECT_EQ(a.find("correct"), std::string::npos);
  EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
  EXPECT_TRUE(VerifyPassword(a, "correct horse"));
  EXPECT_TRUE(VerifyPassword(b, "correct horse"));
  for (const char* wrong : {"", "Correct horse", "correct horse ", "correct hors"})
    EXPECT_FALSE(VerifyPassword(a, wrong)) << wrong;
  EXPECT_FALSE(VerifyPassword("", "correct horse"));
  EXPECT_FALSE(VerifyPassword("not a hash", "correct horse"));
}

}  // namespace
}  // namespace hostsim::store
