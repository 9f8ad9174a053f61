// The handles' buffers: small writes at the end of a file and small reads
// that go on from the last one take one host call for many, and everything
// that looks at the file (by handle or by name) sees it as the program
// wrote it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dos_fixture.h"

namespace dos_test {
namespace {

// The host's files, counting the calls that move bytes, with a disk that
// can fill up.
class CountingFiles final : public pc::FilePort {
 public:
  explicit CountingFiles(pc::FilePort& inner) : inner_(inner) {}
  int reads = 0, writes = 0;
  std::size_t room = ~std::size_t{0};

  pc::DosError Read(Handle h, void* data, std::size_t count, std::size_t& done) override {
    ++reads;
    return inner_.Read(h, data, count, done);
  }
  pc::DosError Write(Handle h, const void* data, std::size_t count, std::size_t& done) override {
    ++writes;
    const pc::DosError e = inner_.Write(h, data, std::min(count, room), done);
    room -= done;
    return e;
  }
  pc::DosError List(const std::string& d, std::vector<pc::HostDirEntry>& e) override { return inner_.List(d, e); }
  pc::DosError Stat(const std::string& p, pc::HostStat& s) override { return inner_.Stat(p, s); }
  pc::DosError RealPath(const std::string& p, std::string& r) override { return inner_.RealPath(p, r); }
  pc::DosError Open(const std::string& p, pc::HostAccess a, pc::HostCreate c, std::uint32_t m, Handle& h) override {
    return inner_.Open(p, a, c, m, h);
  }
  pc::DosError Seek(Handle h, std::int64_t o, pc::HostWhence w, std::uint64_t& p) override {
    return inner_.Seek(h, o, w, p);
  }
  pc::DosError Truncate(Handle h, std::uint64_t s) override { return inner_.Truncate(h, s); }
  pc::DosError Sync(Handle h) override { return inner_.Sync(h); }
  pc::DosError StatHandle(Handle h, pc::HostStat& s) override { return inner_.StatHandle(h, s); }
  pc::DosError SetTime(Handle h, const pc::HostTime& t) override { return inner_.SetTime(h, t); }
  pc::DosError Close(Handle h) override { return inner_.Close(h); }
  pc::DosError Unlink(const std::string& p) override { return inner_.Unlink(p); }
  pc::DosError Rename(const std::string& f, const std::string& t) override { return inner_.Rename(f, t); }
  pc::DosError MakeDir(const std::string& p) override { return inner_.MakeDir(p); }
  pc::DosError RemoveDir(const std::string& p) override { return inner_.RemoveDir(p); }
  pc::DosError SetTime(const std::string& p, const pc::HostTime& t) override { return inner_.SetTime(p, t); }
  pc::DosError SetMode(const std::string& p, std::uint32_t m) override { return inner_.SetMode(p, m); }
  std::string Join(const std::string& d, const std::string& n) const override { return inner_.Join(d, n); }
  bool IsWithin(const std::string& r, const std::string& p) const override { return inner_.IsWithin(r, p); }

 private:
  pc::FilePort& inner_;
};

class DosBuffers : public DosFixture {
 protected:
  DosBuffers() { EXPECT_EQ(dos_.Mount('E', counted_, c_.string()), pc::kDosOk); }
  // A byte at a time, as a capture is written.
  void WriteBytes(pc::DosHandle h, const std::string& bytes) {
    for (char c : bytes) {
      std::size_t done = 0;
      ASSERT_EQ(dos_.Write(h, &c, 1, done), pc::kDosOk);
      ASSERT_EQ(done, 1u);
    }
  }
  std::shared_ptr<CountingFiles> counted_ = std::make_shared<CountingFiles>(host_);
  CountingFiles& files() { return *counted_; }
};

std::string Bytes(std::size_t n, int seed = 0) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 31 + seed) % 251);
  return s;
}

TEST_F(DosBuffers, SmallAppendsAreWrittenTogetherAndSeenByEverythingThatLooks) {
  const std::string data = Bytes(40000);
  // What brings the held bytes to the host, each time after some of them.
  struct Case {
    const char* what;
    std::function<void(pc::DosFileSystem&, pc::DosHandle)> look;
  } cases[] = {
      {"its size", [](pc::DosFileSystem& dos, pc::DosHandle h) {
         std::uint32_t size = 0;
         EXPECT_EQ(dos.Size(h, size), pc::kDosOk);
         EXPECT_EQ(size, 1000u);
       }},
      {"its position", [](pc::DosFileSystem& dos, pc::DosHandle h) {
         std::uint32_t at = 0;
         EXPECT_EQ(dos.Seek(h, 0, pc::DosSeek::kCurrent, at), pc::kDosOk);
         EXPECT_EQ(at, 1000u);
       }},
      {"a commit", [](pc::DosFileSystem& dos, pc::DosHandle h) { EXPECT_EQ(dos.Flush(h), pc::kDosOk); }},
      {"a listing", [](pc::DosFileSystem& dos, pc::DosHandle) {
         pc::DosFindRecord r;
         ASSERT_EQ(dos.FindFirst("E:CAP.$$$", pc::dos_attr::kAll, r), pc::kDosOk);
         EXPECT_EQ(r.size, 1000u);
       }},
      {"another handle reading it", [](pc::DosFileSystem& dos, pc::DosHandle) {
         pc::DosHandle other = 0;
         ASSERT_EQ(dos.Open("E:CAP.$$$", pc::DosAccess::kRead, other), pc::kDosOk);
         char buffer[2000];
         std::size_t got = 0;
         EXPECT_EQ(dos.Read(other, buffer, sizeof buffer, got), pc::kDosOk);
         EXPECT_EQ(got, 1000u);
         dos.Close(other);
       }},
      {"everything held written out", [](pc::DosFileSystem& dos, pc::DosHandle) { dos.FlushAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::DosHandle h = 0;
    ASSERT_EQ(dos_.Create("E:CAP.$$$", 0, h), pc::kDosOk);
    files().writes = 0;
    WriteBytes(h, data.substr(0, 1000));
    EXPECT_EQ(files().writes, 0) << "held back";
    EXPECT_EQ(Get(c_ / "CAP.$$$"), "");
    c.look(dos_, h);
    EXPECT_EQ(Get(c_ / "CAP.$$$"), data.substr(0, 1000));
    WriteBytes(h, data.substr(1000));
    ASSERT_EQ(dos_.Close(h), pc::kDosOk);
    EXPECT_EQ(Get(c_ / "CAP.$$$"), data);
    EXPECT_LE(files().writes, 5) << "40000 bytes in a few host writes";
  }
}

TEST_F(DosBuffers, ReadsThatGoOnAreReadAheadAndASeekOrWriteTakesThePositionBack) {
  const std::string data = Bytes(50000, 7);
  Put(c_ / "TEXT.TXT", data);
  pc::DosHandle h = 0;
  ASSERT_EQ(dos_.Open("E:TEXT.TXT", pc::DosAccess::kReadWrite, h), pc::kDosOk);
  files().reads = 0;
  std::string got;
  for (int i = 0; i < 20000; ++i) {
    char c = 0;
    std::size_t n = 0;
    ASSERT_EQ(dos_.Read(h, &c, 1, n), pc::kDosOk);
    ASSERT_EQ(n, 1u);
    got += c;
  }
  EXPECT_EQ(got, data.substr(0, 20000));
  EXPECT_LE(files().reads, 4);
  // The program is at 20000, whatever was read ahead.
  std::uint32_t at = 0;
  EXPECT_EQ(dos_.Seek(h, 0, pc::DosSeek::kCurrent, at), pc::kDosOk);
  EXPECT_EQ(at, 20000u);
  std::size_t n = 0;
  ASSERT_EQ(dos_.Write(h, "XY", 2, n), pc::kDosOk);
  char c = 0;
  ASSERT_EQ(dos_.Read(h, &c, 1, n), pc::kDosOk);
  EXPECT_EQ(c, data[20002]);
  ASSERT_EQ(dos_.Close(h), pc::kDosOk);
  std::string expected = data;
  expected.replace(20000, 2, "XY");
  EXPECT_EQ(Get(c_ / "TEXT.TXT"), expected);
}

TEST_F(DosBuffers, AChangeInsideAFileGoesToTheHostAtOnceWithItsFailure) {
  Put(c_ / "PROG.EXE", Bytes(3000));
  pc::DosHandle h = 0;
  ASSERT_EQ(dos_.Open("E:PROG.EXE", pc::DosAccess::kReadWrite, h), pc::kDosOk);
  std::uint32_t at = 0;
  ASSERT_EQ(dos_.Seek(h, 1000, pc::DosSeek::kStart, at), pc::kDosOk);
  files().writes = 0;
  files().room = 5;
  std::size_t done = 0;
  EXPECT_EQ(dos_.Write(h, "0123456789", 10, done), pc::kDosOk);
  EXPECT_EQ(files().writes, 1);
  EXPECT_EQ(done, 5u) << "the short write is seen by the write that made it";
  dos_.Close(h);
}

TEST_F(DosBuffers, ADiskThatFillsUpShowsAsAShortWrite) {
  pc::DosHandle h = 0;
  ASSERT_EQ(dos_.Create("E:FULL.BIN", 0, h), pc::kDosOk);
  files().room = 20000;
  const std::string data = Bytes(60000);
  std::size_t written = 0;
  for (char c : data) {
    std::size_t done = 0;
    ASSERT_EQ(dos_.Write(h, &c, 1, done), pc::kDosOk);
    if (done == 0) break;
    ++written;
  }
  // A write once the disk was full says so (later than without the
  // buffer, within its size): no byte of it went.
  EXPECT_GE(written, 20000u);
  EXPECT_LE(written, 20000u + pc::DosFileSystem::kBufferSize);
  EXPECT_EQ(dos_.Close(h), pc::kDosOk);
  EXPECT_EQ(Get(c_ / "FULL.BIN"), data.substr(0, 20000));
}

TEST_F(DosBuffers, WhatCannotBeWrittenAtTheCloseMakesTheCloseFail) {
  pc::DosHandle h = 0;
  ASSERT_EQ(dos_.Create("E:FULL.BIN", 0, h), pc::kDosOk);
  files().room = 100;
  WriteBytes(h, Bytes(300));
  EXPECT_EQ(dos_.Close(h), pc::kDosWriteFault);
}

// The buffer may be written out when no call of the program can hear how
// it went: when the machine waits, or before something is done by name.  Bytes the disk had no room for then are still told, by the
// handle's next write (short, as a full disk shows), commit or close.
TEST_F(DosBuffers, BytesLostWhileTheProgramWasNotAskingAreToldLater) {
  enum class Then { kWrite, kCommit, kClose };
  struct Case {
    const char* name;
    bool by_name;  // another open of the file; else the machine's own flush
    Then then;
  };
  for (const Case& c : {Case{"flush, write", false, Then::kWrite}, Case{"flush, commit", false, Then::kCommit},
                        Case{"flush, close", false, Then::kClose}, Case{"open by name, close", true, Then::kClose}}) {
    SCOPED_TRACE(c.name);
    pc::DosHandle h = 0, other = 0;
    ASSERT_EQ(dos_.Create("E:FULL.BIN", 0, h), pc::kDosOk);
    files().room = 0;
    WriteBytes(h, Bytes(300));
    if (c.by_name) {
      ASSERT_EQ(dos_.Open("E:FULL.BIN", pc::DosAccess::kRead, other), pc::kDosOk);
      dos_.Close(other);
    } else {
      dos_.FlushAll();
    }
    switch (c.then) {
      case Then::kWrite: {
        const char b = 'y';
        std::size_t done = 1;
        EXPECT_EQ(dos_.Write(h, &b, 1, done), pc::kDosOk);
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(dos_.Close(h), pc::kDosOk);  // told once is enough
        break;
      }
      case Then::kCommit:
        EXPECT_EQ(dos_.Flush(h), pc::kDosWriteFault);
        EXPECT_EQ(dos_.Close(h), pc::kDosOk);
        break;
      case Then::kClose: EXPECT_EQ(dos_.Close(h), pc::kDosWriteFault); break;
    }
    EXPECT_EQ(dos_.Delete("E:FULL.BIN"), pc::kDosOk);
  }
}

TEST_F(DosBuffers, AFileOpenTwiceIsWrittenAsTheProgramWroteIt) {
  pc::DosHandle a = 0, b = 0;
  ASSERT_EQ(dos_.Create("E:BOTH.TXT", 0, a), pc::kDosOk);
  ASSERT_EQ(dos_.Open("E:BOTH.TXT", pc::DosAccess::kReadWrite, b), pc::kDosOk);
  WriteBytes(a, "aaaa");
  WriteBytes(b, "bb");
  WriteBytes(a, "cc");
  dos_.Close(a);
  dos_.Close(b);
  EXPECT_EQ(Get(c_ / "BOTH.TXT"), "bbaacc");
}

}  // namespace
}  // namespace dos_test
