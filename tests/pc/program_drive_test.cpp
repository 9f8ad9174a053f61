// The built-in drive: the machine's programs as read-only files that the
// DOS services list, open and read like any others, and never change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace pc {
namespace {

class ProgramDriveTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so world_ has to stand before machine_, which takes
  // its clock.
  ProgramDriveTest() : machine_(world_.clock(), world_, MachineConfig{}) {
    auto entry = [](Machine&, std::vector<std::string>) { return 0; };
    // Registered in the reverse of name order, so the sorted listing expected below cannot come
    // from registration order.
    machine_.programs().Register("VANTO.EXE", entry);
    machine_.programs().Register("COMMAND.COM", entry);
  }
  DosFileSystem& dos() { return machine_.dos(); }

  SimWorld world_;
  Machine machine_;
};

TEST_F(ProgramDriveTest, ListsEveryProgramAsAReadOnlyFile) {
  DosFindRecord r;
  std::vector<std::string> names;
  // Any error ends the loop, not just the end of the listing; the comparison of names afterwards
  // catches a search that stopped early.
  for (DosError e = dos().FindFirst("M:\\*.*", dos_attr::kAll, r); e == kDosOk; e = dos().FindNext(r)) {
    names.push_back(r.name);
    EXPECT_EQ(r.attributes, dos_attr::kReadOnly | dos_attr::kArchive) << r.name;
    EXPECT_EQ(r.size, ProgramDrive::ImageOf(r.name).size());
    EXPECT_EQ(r.stamp.packed(), PackDosStamp({1993, 3, 15, 9, 0, 0}).packed());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"COMMAND.COM", "VANTO.EXE"}));
  // Registered later: there at once.
  machine_.programs().Register("TINTOR.EXE", [](Machine&, std::vector<std::string>) { return 0; });
  EXPECT_TRUE(dos().Exists("m:tintor.exe"));
}

TEST_F(ProgramDriveTest, AProgramFileReadsAsItsImage) {
  DosHandle h = 0;
  ASSERT_EQ(dos().Open("M:\\command.com", DosAccess::kRead, h), kDosOk);
  // The buffer must be at least as long as the image, because a single read fills it and `done`
  // then cuts it to the bytes received.
  std::string bytes(200, '\0');
  std::size_t done = 0;
  ASSERT_EQ(dos().Read(h, bytes.data(), bytes.size(), done), kDosOk);
  bytes.resize(done);
  EXPECT_EQ(bytes, ProgramDrive::ImageOf("COMMAND.COM"));
  std::uint32_t at = 0;
  // Seek reports the new absolute position: 3 back from the end of a 100-byte file would give 97.
  EXPECT_EQ(dos().Seek(h, -3, DosSeek::kEnd, at), kDosOk);
  EXPECT_EQ(at, bytes.size() - 3);
  EXPECT_EQ(dos().Close(h), kDosOk);
  EXPECT_EQ(dos().Open("M:\\NOSUCH.EXE", DosAccess::kRead, h), kDosFileNotFound);
  EXPECT_EQ(dos().SetCurrentDrive('M'), kDosOk);
  std::string dir;
  // Drive 0 stands for the current drive, so this depends on the switch to M: just before.
  EXPECT_EQ(dos().GetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "M:\\");
  // The name exists, but as a file, and is therefore no path to change to.
  EXPECT_EQ(dos().ChangeDir("VANTO.EXE"), kDosPathNotFound);
}

TEST_F(ProgramDriveTest, EveryChangeIsRefused) {
  DosHandle h = 0;
  // The calls run from top to bottom while the list is built, before any result is checked. They
  // share one drive, so a delete that succeeded would also alter what the rename after it returns.
  const std::vector<std::pair<const char*, DosError>> changes = {
      {"open for writing", dos().Open("M:\\VANTO.EXE", DosAccess::kReadWrite, h)},
      {"create over", dos().Create("M:\\VANTO.EXE", 0, h)},
      {"create new", dos().Create("M:\\NEW.TXT", 0, h)},
      {"delete", dos().Delete("M:\\VANTO.EXE")},
      {"rename", dos().Rename("M:\\VANTO.EXE", "M:\\OTHER.EXE")},
      {"make directory", dos().MakeDir("M:\\SUB")},
      {"clear read-only", dos().SetAttributes("M:\\VANTO.EXE", 0)},
  };
  for (const auto& [what, error] : changes) EXPECT_EQ(error, kDosAccessDenied) << what;
  // The error codes alone would not show a change made in spite of the refusal, so the directory
  // is looked at too.
  EXPECT_TRUE(dos().Exists("M:\\VANTO.EXE"));
  EXPECT_FALSE(dos().Exists("M:\\NEW.TXT"));
  // Starts at 1 so that the 0 checked below must have been written by the call.
  std::uint64_t free = 1;
  EXPECT_EQ(dos().FreeSpace('M', free), kDosOk);
  EXPECT_EQ(free, 0u);
}

}  // namespace
}  // namespace pc
