// The host's file services on real files: a program file that is running
// opens for writing as DOS allows, through a copy that replaces it when
// closed.
#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of a small program, started and kept running for the test.
class RunningProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vanto-busy-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    program_ = dir_ / "PROG";
    fs::copy_file("/bin/sleep", program_, fs::copy_options::overwrite_existing);
    char arg0[] = "PROG";
    char arg1[] = "600";
    char* argv[] = {arg0, arg1, nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  fs::path dir_, program_;
  pid_t pid_ = -1;
};

TEST_F(RunningProgram, OpensForWritingAndIsReplacedWhenClosed) {
  const std::string before = ReadAll(program_);
  const auto mode = fs::status(program_).permissions();
  host::PosixHostFiles files;
  pc::FilePort::Handle handle{};
  ASSERT_EQ(files.Open(program_, pc::HostAccess::kReadWrite, pc::HostCreate::kExisting, 0, handle),
            pc::kDosOk);

  // Reads see the program's bytes; a write lands where it is put.
  char head[4] = {};
  std::size_t done = 0;
  ASSERT_EQ(files.Read(handle, head, 4, done), pc::kDosOk);
  EXPECT_EQ(std::string(head, done), before.substr(0, 4));
  std::uint64_t position = 0;
  ASSERT_EQ(files.Seek(handle, 100, pc::HostWhence::kStart, position), pc::kDosOk);
  ASSERT_EQ(files.Write(handle, "PATCH", 5, done), pc::kDosOk);
  ASSERT_EQ(done, 5u);
  ASSERT_EQ(files.Close(handle), pc::kDosOk);

  std::string expected = before;
  expected.replace(100, 5, "PATCH");
  EXPECT_EQ(ReadAll(program_), expected);
  EXPECT_EQ(fs::status(program_).permissions(), mode);
  // Nothing is left beside it, and the running program ran on.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0);
}

TEST_F(RunningProgram, KeepsItsStampThroughTheCopyAsThePatchUtilitiesSeeIt) {
  // The patch utilities remember the stamp at opening and put back its time
  // of day with today's date: the copy must show the program's own stamp,
  // not the moment it was made.
  const pc::HostTime old{1989, 6, 1, 14, 30, 10};
  host::PosixHostFiles files;
  ASSERT_EQ(files.SetTime(program_.string(), old), pc::kDosOk);
  pc::DosFileSystem dos(files);
  ASSERT_EQ(dos.Mount('C', dir_.string()), pc::kDosOk);
  pc::DosHandle handle = 0;
  ASSERT_EQ(dos.Open("C:\\PROG", pc::DosAccess::kReadWrite, handle), pc::kDosOk);
  pc::DosStamp stamp;
  ASSERT_EQ(dos.GetFileStamp(handle, stamp), pc::kDosOk);
  EXPECT_EQ(stamp, pc::PackDosStamp(old));

  const pc::HostTime patched{2024, 3, 9, 14, 30, 10};
  std::size_t done = 0;
  ASSERT_EQ(dos.Write(handle, "\x7f", 1, done), pc::kDosOk);
  ASSERT_EQ(dos.SetFileStamp(handle, pc::PackDosStamp(patched)), pc::kDosOk);
  ASSERT_EQ(dos.Close(handle), pc::kDosOk);
  pc::HostStat st;
  ASSERT_EQ(files.Stat(program_.string(), st), pc::kDosOk);
  EXPECT_EQ(st.mtime, patched);
}

TEST_F(RunningProgram, ANewFileOfItsNameIsStillRefused) {
  host::PosixHostFiles files;
  pc::FilePort::Handle handle{};
  EXPECT_NE(files.Open(program_, pc::HostAccess::kReadWrite, pc::HostCreate::kNew, 0644, handle),
            pc::kDosOk);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
