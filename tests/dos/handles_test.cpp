// Files by handle: block I/O, positions, sizes, access, limits, stamps and
// the program-file lookup.
#include <chrono>
#include <ctime>
#include <vector>

#include "dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc;

class DosHandles : public DosFixture {
 protected:
  // Reads at most count bytes and cuts the buffer to what arrived. Reaching the end of the file is
  // a success with a smaller n, so "" means nothing was left to read.
  std::string ReadAll(DosHandle h, std::size_t count = 64) {
    std::string buf(count, '\0');
    std::size_t n = 0;
    EXPECT_EQ(dos_.Read(h, buf.data(), count, n), kDosOk);
    buf.resize(n);
    return buf;
  }
  // A failed ASSERT leaves just this helper, not the test that called it, so the test runs on
  // after the failure is recorded.
  void WriteText(DosHandle h, const std::string& text) {
    std::size_t n = 0;
    ASSERT_EQ(dos_.Write(h, text.data(), text.size(), n), kDosOk);
    ASSERT_EQ(n, text.size());
  }
};

TEST_F(DosHandles, ReadWriteSeekAndSize) {
  DosHandle h;
  ASSERT_EQ(dos_.Create("DATA.BIN", 0, h), kDosOk);
  // The numbers below kFirstFileHandle are not given to files.
  EXPECT_GE(h, DosFileSystem::kFirstFileHandle);
  WriteText(h, "hello world");
  std::uint32_t size = 0, pos = 0;
  ASSERT_EQ(dos_.Size(h, size), kDosOk);
  EXPECT_EQ(size, 11u);

  // The rows depend on their order, because each read moves the position. The second row reads 3
  // bytes from 6 and stops at 9, so the third, 4 back from there, lands on 5. Seeking past the
  // end, to 20 in an 11-byte file, is allowed and reads nothing.
  struct Step {
    std::int64_t offset;
    DosSeek origin;
    std::uint32_t position;
    const char* next3;  // what a 3-byte read finds there
  } steps[] = {
      {0, DosSeek::kStart, 0, "hel"},  {-5, DosSeek::kEnd, 6, "wor"},
      {-4, DosSeek::kCurrent, 5, " wo"}, {20, DosSeek::kStart, 20, ""},
      {0, DosSeek::kEnd, 11, ""},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(dos_.Seek(h, s.offset, s.origin, pos), kDosOk) << s.offset;
    EXPECT_EQ(pos, s.position) << s.offset;
    EXPECT_EQ(ReadAll(h, 3), s.next3) << s.offset;
  }
  // Twelve back from the end of 11 bytes would be position -1. The next call asks for 2 to the
  // power 32, one more than a 32-bit position can hold.
  EXPECT_EQ(dos_.Seek(h, -12, DosSeek::kEnd, pos), kDosSeekError);
  EXPECT_EQ(dos_.Seek(h, 0x100000000LL, DosSeek::kStart, pos), kDosSeekError);

  // Writing past the end fills the gap with zeros; writing nothing cuts nothing.
  ASSERT_EQ(dos_.Seek(h, 13, DosSeek::kStart, pos), kDosOk);
  // The byte lands at 13 in a file of 11, so 11 and 12 become zeros and the size grows to 14.
  WriteText(h, "!");
  ASSERT_EQ(dos_.Seek(h, 2, DosSeek::kStart, pos), kDosOk);
  // Starts at a wrong value to show that the count is stored even when nothing is written. The
  // position is 2 here, yet the size stays 14: shortening a file is the job of Truncate, which
  // cuts at the current position.
  std::size_t n = 99;
  EXPECT_EQ(dos_.Write(h, "", 0, n), kDosOk);
  EXPECT_EQ(n, 0u);
  ASSERT_EQ(dos_.Size(h, size), kDosOk);
  EXPECT_EQ(size, 14u);
  ASSERT_EQ(dos_.Seek(h, 5, DosSeek::kStart, pos), kDosOk);
  ASSERT_EQ(dos_.Truncate(h), kDosOk);
  ASSERT_EQ(dos_.Flush(h), kDosOk);
  ASSERT_EQ(dos_.Close(h), kDosOk);
  EXPECT_EQ(Get(c_ / "DATA.BIN"), "hello");

  ASSERT_EQ(dos_.Create("DATA.BIN", 0, h), kDosOk);
  WriteText(h, "hello world");
  // Position 11 is exactly the end, so this write appends without a gap.
  ASSERT_EQ(dos_.Seek(h, 11, DosSeek::kStart, pos), kDosOk);
  WriteText(h, "!!");
  dos_.Close(h);
  EXPECT_EQ(Get(c_ / "DATA.BIN"), "hello world!!");
}

// Access is checked twice: on opening, against the file, and on each call, against the mode the
// handle was opened with. The host file permits both reading and writing, so the first refusals
// come from the handle's mode.
TEST_F(DosHandles, AccessModesAndOpenErrors) {
  Put(c_ / "file.txt", "abc");
  Put(c_ / "locked.txt", "keep");
  MakeReadOnly(c_ / "locked.txt");
  fs::create_directory(c_ / "dir");
  DosHandle h;
  std::size_t n;
  char buf[4];

  ASSERT_EQ(dos_.Open("FILE.TXT", DosAccess::kRead, h), kDosOk);
  EXPECT_EQ(dos_.Write(h, "x", 1, n), kDosAccessDenied);
  EXPECT_EQ(dos_.Truncate(h), kDosAccessDenied);
  dos_.Close(h);
  ASSERT_EQ(dos_.Open("FILE.TXT", DosAccess::kWrite, h), kDosOk);
  EXPECT_EQ(dos_.Read(h, buf, 1, n), kDosAccessDenied);
  dos_.Close(h);
  ASSERT_EQ(dos_.Open("FILE.TXT", DosAccess::kReadWrite, h), kDosOk);
  EXPECT_EQ(ReadAll(h), "abc");
  dos_.Close(h);

  // Open doesn't expand wildcards: F*.TXT would match file.txt but is reported as not found. A
  // trailing backslash makes FILE.TXT a directory name, which turns the failure into a path error.
  // Directories and the root can't be opened, even for reading.
  struct Case {
    const char* path;
    DosAccess access;
    DosError error;
  } cases[] = {
      {"LOCKED.TXT", DosAccess::kWrite, kDosAccessDenied},
      {"LOCKED.TXT", DosAccess::kReadWrite, kDosAccessDenied},
      {"DIR", DosAccess::kRead, kDosAccessDenied},
      {"\\", DosAccess::kRead, kDosAccessDenied},
      {"MISSING.TXT", DosAccess::kRead, kDosFileNotFound},
      {"F*.TXT", DosAccess::kRead, kDosFileNotFound},
      {"NODIR\\FILE.TXT", DosAccess::kRead, kDosPathNotFound},
      {"FILE.TXT\\", DosAccess::kRead, kDosPathNotFound},
      {"Q:\\FILE.TXT", DosAccess::kRead, kDosInvalidDrive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_.Open(c.path, c.access, h), c.error) << c.path;
    // The failing call also leaves its code in last_error.
    EXPECT_EQ(dos_.last_error(), c.error) << c.path;
  }
  EXPECT_EQ(dos_.Create("LOCKED.TXT", 0, h), kDosAccessDenied);
  EXPECT_EQ(dos_.Create("DIR", 0, h), kDosAccessDenied);
  // Create answers a wildcard with a path error, where Open reports a missing file.
  EXPECT_EQ(dos_.Create("A?.TXT", 0, h), kDosPathNotFound);
  EXPECT_EQ(dos_.Create("NODIR\\NEW.TXT", 0, h), kDosPathNotFound);
  EXPECT_EQ(dos_.CreateNew("file.txt", 0, h), kDosFileExists);
  // Create empties an existing file when it succeeds, so the old text shows that the refusals came
  // before anything was cut.
  EXPECT_EQ(Get(c_ / "file.txt"), "abc");
  EXPECT_EQ(Get(c_ / "locked.txt"), "keep");
  ASSERT_EQ(dos_.CreateNew("NEW.TXT", 0, h), kDosOk);
  dos_.Close(h);
}

TEST_F(DosHandles, HandleNumbersAndLimit) {
  Put(c_ / "f", "");
  DosHandle h;
  std::size_t n;
  char buf[1];
  // No file is open yet, so each of these numbers has to be refused, whether it is small or far
  // beyond the table.
  for (DosHandle bad : {0, 4, 7, 19, 20, 500}) {
    EXPECT_EQ(dos_.Read(bad, buf, 1, n), kDosInvalidHandle) << bad;
  }
  // One file can be open many times, each time under its own handle. The loop runs until the table
  // is full, and the count must equal the slots from kFirstFileHandle up.
  std::vector<DosHandle> open;
  while (dos_.Open("F", DosAccess::kRead, h) == kDosOk) open.push_back(h);
  EXPECT_EQ(dos_.last_error(), kDosTooManyOpenFiles);
  EXPECT_EQ(open.size(), DosFileSystem::kHandleCount - DosFileSystem::kFirstFileHandle);
  // With the table full, this is the one free slot. A second close is an error, but after the next
  // Open the same number refers to the new file, so a caller must not keep a closed handle.
  ASSERT_EQ(dos_.Close(open[2]), kDosOk);
  EXPECT_EQ(dos_.Close(open[2]), kDosInvalidHandle);
  ASSERT_EQ(dos_.Open("F", DosAccess::kRead, h), kDosOk);
  EXPECT_EQ(h, open[2]);  // the lowest free handle comes back
}

TEST_F(DosHandles, StampSetOnAHandleSurvivesLaterWrites) {
  const DosStamp stamp = PackDosStamp({1989, 6, 1, 14, 30, 10});
  DosHandle h;
  ASSERT_EQ(dos_.Create("PATCHED.EXE", 0, h), kDosOk);
  WriteText(h, "before");
  ASSERT_EQ(dos_.SetFileStamp(h, stamp), kDosOk);
  // An ordinary write moves the host's modification time to now. The stamp set before it must win,
  // both while the handle is open and after it is closed and the file reopened.
  WriteText(h, " after");
  DosStamp got;
  ASSERT_EQ(dos_.GetFileStamp(h, got), kDosOk);
  EXPECT_EQ(got, stamp);
  // An all-zero stamp has month 0 and day 0, which is no date. It is refused, and the earlier
  // stamp stays in place.
  EXPECT_EQ(dos_.SetFileStamp(h, DosStamp{0, 0}), kDosInvalidData);
  ASSERT_EQ(dos_.Close(h), kDosOk);

  ASSERT_EQ(dos_.Open("PATCHED.EXE", DosAccess::kRead, h), kDosOk);
  ASSERT_EQ(dos_.GetFileStamp(h, got), kDosOk);
  dos_.Close(h);
  EXPECT_EQ(got, stamp);
  EXPECT_EQ(Get(c_ / "PATCHED.EXE"), "before after");
  // The host sees the same local time.
  auto host_time = fs::last_write_time(c_ / "PATCHED.EXE");
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before it becomes a time_t.
  auto sys = std::chrono::file_clock::to_sys(host_time);
  std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so June 1989 arrives as 89 and 5.
  EXPECT_EQ(PackDosStamp({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec}),
            stamp);
}

// When NAME.EXE doesn't exist, a host file called NAME with the execute permission stands in for
// it, under the DOS name with .EXE. Opening, searching and FullPath must agree on this.
TEST_F(DosHandles, ProgramFileFindsTheHostExecutable) {
  Put(c_ / "vanto", "program");
  fs::permissions(c_ / "vanto", fs::perms::owner_exec, fs::perm_options::add);
  Put(c_ / "notes", "not a program");
  Put(c_ / "brasko", "host build");
  fs::permissions(c_ / "brasko", fs::perms::owner_exec, fs::perm_options::add);
  Put(c_ / "BRASKO.EXE", "dos build");
  DosHandle h;
  ASSERT_EQ(dos_.Open("C:\\VANTO.EXE", DosAccess::kReadWrite, h), kDosOk);
  EXPECT_EQ(ReadAll(h), "program");
  dos_.Close(h);
  // The file "notes" exists but lacks the execute permission, so it gets no .EXE name.
  EXPECT_EQ(dos_.Open("NOTES.EXE", DosAccess::kRead, h), kDosFileNotFound);
  ASSERT_EQ(dos_.Open("brasko.exe", DosAccess::kRead, h), kDosOk);
  EXPECT_EQ(ReadAll(h), "dos build");
  dos_.Close(h);
  DosFindRecord r;
  ASSERT_EQ(dos_.FindFirst("vanto.exe", dos_attr::kAll, r), kDosOk);
  EXPECT_EQ(r.name, "VANTO.EXE");
  EXPECT_EQ(r.size, 7u);
  std::string full;
  ASSERT_EQ(dos_.FullPath("vanto.exe", full), kDosOk);
  EXPECT_EQ(full, "C:\\VANTO.EXE");
}

}  // namespace
}  // namespace dos_test
