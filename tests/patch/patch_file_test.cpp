// The patch-file layer: the backwards search in overlapping blocks, reads
// and writes with their short counts, the stamp modes, and the writes that
// leave a file as it was when they fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "patch/patch_file.h"
#include "patch/search_marks.h"
#include "patch_fixture.h"
#include "pc/machine.h"
#include "write_faults.h"

namespace vanto::test {
namespace {

using patch::PatchFile;
using patch::PatchFiles;

// Runs `body` as the program on the harness's machine.
void RunOnMachine(ProgramHarness& h, const std::function<void(pc::Machine&)>& body) {
  // The body's results come back through variables it captures by reference. The wait for the exit
  // below is what makes them ready when the caller checks them.
  h.Launch([body](pc::Machine& m, std::vector<std::string>) {
    body(m);
    return 0;
  }, {});
  // A failed assertion here leaves only this helper, not the test that called it. The caller goes
  // on to its own checks with the values its variables started with.
  ASSERT_TRUE(h.RunUntilExit());
}

const std::array<std::uint8_t, 14>& kMark = patch::kColourPattern;

// The search tests look for the pattern constants directly, so this ties them to what the mark
// functions return, byte for byte.
TEST(SearchMarks, AreTheBlocksPatterns) {
  EXPECT_EQ(patch::ColourMark(), patch::kColourPattern);
  EXPECT_EQ(patch::SvgaMark(), patch::kSvgaPattern);
}

// One file to search: `marks` are the offsets where a mark is put, and `leave` is the number of
// bytes at the end kept out of the search. An `expected` of 0 means not found, so no case puts a
// mark at offset 0.
struct SearchCase {
  const char* what;
  std::size_t size;
  std::vector<std::size_t> marks;
  std::uint32_t leave;
  std::uint32_t expected;
};

TEST(FindMark, SearchesBackwardsInOverlappingBlocks) {
  // Blocks are counted from the end: the first covers the last 4096 bytes,
  // each one before it 4096 - 14 bytes further on.
  const std::size_t size = 20000;
  // With 20000 bytes the first block starts at 15904 and the second at 11822, which ends at 15917,
  // 14 bytes into the first. A mark at 15899 is cut by the first block's start but lies whole in
  // the second.
  const std::size_t boundary1 = size - 4096;
  const std::size_t boundary2 = boundary1 - (4096 - 14);
  // Blocks are taken from the end, yet within one block the lowest offset wins: marks at 19700 and
  // 19900 give 19700. With 30 bytes left out the search stops at 19970, so a mark at 19980 is
  // missed and one at 19940 is found.
  const SearchCase cases[] = {
      {"a file shorter than a block", 3000, {100}, 0, 100},
      {"at the very end", size, {size - 14}, 0, size - 14},
      {"across the first boundary", size, {boundary1 - 5}, 0, boundary1 - 5},
      {"across the second boundary", size, {boundary2 - 13}, 0, boundary2 - 13},
      {"in the short last block at the start", size, {1}, 0, 1},
      {"twice: the one nearer the end wins", size, {200, size - 500}, 0, size - 500},
      {"twice in one block: the first in it wins", size, {size - 300, size - 100}, 0, size - 300},
      {"in the part left out at the end", size, {size - 20}, 30, 0},
      {"before the part left out", size, {size - 60}, 30, size - 60},
      {"left out of a short file", 3000, {2980}, 30, 0},
      {"nowhere", size, {}, 0, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramHarness h;
    std::string file = Filler(c.size);
    for (std::size_t at : c.marks) Put(file, at, kMark);
    h.WriteFile("PROG.EXE", file);
    // An error starting at 1 fails its check if the body stops early. The offset alone would not
    // show that, since one case expects 1.
    std::uint32_t found = 1;
    std::uint16_t error = 1;
    RunOnMachine(h, [&](pc::Machine& m) {
      PatchFiles files(m);
      PatchFile f;
      ASSERT_TRUE(files.OpenPatchFile("PROG.EXE", f));
      found = files.FindMark(f, kMark, c.leave);
      error = files.PatchLastError();
      files.ClosePatchFile(f);
    });
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(error, 0);
  }
}

TEST(FindMark, TheLastBlockHoldsOnlyTheBytesNotSearchedYet) {
  // The start of a mark at the end of the first 4082 bytes and its rest at
  // the start of the block searched before: read as a whole step, the last
  // block would join them into a mark that is not in the file.
  ProgramHarness h;
  // The first block searched covers 100 to 4195, which leaves only 100 bytes before it. Half the
  // mark goes to 4075 to 4081 and the other half to 100 to 106, so the two halves never adjoin in
  // the file.
  std::string file = Filler(4096 + 100);
  for (int i = 0; i < 7; ++i) {
    file[4082 - 7 + static_cast<std::size_t>(i)] = static_cast<char>(kMark[static_cast<std::size_t>(i)]);
    file[100 + static_cast<std::size_t>(i)] = static_cast<char>(kMark[static_cast<std::size_t>(7 + i)]);
  }
  h.WriteFile("PROG.EXE", file);
  std::uint32_t found = 1;
  RunOnMachine(h, [&](pc::Machine& m) {
    PatchFiles files(m);
    PatchFile f;
    found = files.FindMarkInFile("PROG.EXE", f, kMark);
    files.ClosePatchFile(f);
  });
  EXPECT_EQ(found, 0u);
}

// The file does hold a mark, at 2000, so the 0 comes from the missing buffer and not from a search
// that found nothing.
TEST(FindMark, WithoutMemoryForTheBufferReports203AndLeavesTheFileOpen) {
  ProgramHarnessOptions o;
  // Less than one 4096-byte search block.
  o.machine.heap_budget = 4000;
  ProgramHarness h(o);
  h.WriteFile("PROG.EXE", WithColourBlock(Filler(5000), 2000));
  std::uint32_t found = 1;
  std::uint16_t error = 0, read_error = 1;
  RunOnMachine(h, [&](pc::Machine& m) {
    PatchFiles files(m);
    PatchFile f;
    found = files.FindMarkInFile("PROG.EXE", f, kMark);
    error = files.PatchLastError();
    std::uint8_t b;
    // This read works only if the failed search left the file open. It also shows that a call that
    // succeeds sets the error code back to 0.
    files.ReadPatchBytes(f, 2000, &b, 1);
    read_error = files.PatchLastError();
    files.ClosePatchFile(f);
  });
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(error, patch::kNoSearchMemory);
  EXPECT_EQ(read_error, 0);
}

TEST(PatchFile, OpenFailsWithTheSystemsCode) {
  ProgramHarness h;
  h.WriteFile("RO.EXE", Filler(100));
  // Patch files are opened for writing as well as reading, so read permission alone is not enough.
  std::filesystem::permissions(h.drive_c() / "RO.EXE", std::filesystem::perms::owner_read);
  std::uint16_t missing = 0, read_only = 0;
  std::uint32_t found = 1;
  RunOnMachine(h, [&](pc::Machine& m) {
    PatchFiles files(m);
    PatchFile f;
    found = files.FindMarkInFile("NONE.EXE", f, kMark);
    missing = files.PatchLastError();
    // A failed open leaves the record marked closed, so it can be used again for the next file
    // without a close.
    EXPECT_FALSE(f.open);
    EXPECT_FALSE(files.OpenPatchFile("RO.EXE", f));
    read_only = files.PatchLastError();
  });
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(missing, pc::kDosFileNotFound);
  EXPECT_EQ(read_only, pc::kDosAccessDenied);
}

TEST(PatchFile, ShortReadsAndWritesAreReportedThoughTheSystemSawNoError) {
  // Declared before the harness, which gets a pointer to it through the options, so that it is
  // destroyed after the harness.
  WriteFaults faults;
  faults.fail_write = 1;
  faults.short_write = true;
  ProgramHarnessOptions o;
  o.files = &faults;
  ProgramHarness h(o);
  h.WriteFile("PROG.EXE", Filler(100));
  std::uint16_t read = 0, write = 0;
  RunOnMachine(h, [&](pc::Machine& m) {
    PatchFiles files(m);
    PatchFile f;
    ASSERT_TRUE(files.OpenPatchFile("PROG.EXE", f));
    std::uint8_t bytes[11] = {};
    // Only 5 of the 11 bytes exist, from 95 to 99.
    files.ReadPatchBytes(f, 95, bytes, 11);
    read = files.PatchLastError();
    // These 11 bytes lie well inside the file, so the short count comes from the injected fault
    // alone.
    files.WritePatchBytes(f, 10, bytes, 11);
    write = files.PatchLastError();
    files.ClosePatchFile(f);
  });
  EXPECT_EQ(read, patch::kShortRead);
  EXPECT_EQ(write, patch::kShortWrite);
}

TEST(PatchFile, CloseSetsTheStampByTheMode) {
  // The machine's date is 1993-03-15.
  struct Case {
    std::uint8_t mode;
    pc::DosStamp expected;
  } cases[] = {
      {patch::kKeepStamp, Stamp(1989, 6, 1, 14, 30, 10)},
      {patch::kTodayOldTime, Stamp(1993, 3, 15, 14, 30, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ProgramHarness h;
    h.WriteFile("PROG.EXE", Filler(100));
    // DOS stamps count seconds in steps of two, so an even number comes back exactly.
    SetStamp(h, "PROG.EXE", 1989, 6, 1, 14, 30, 10);
    RunOnMachine(h, [&](pc::Machine& m) {
      PatchFiles files(m, c.mode);
      PatchFile f;
      ASSERT_TRUE(files.OpenPatchFile("PROG.EXE", f));
      files.WritePatchBytes(f, 0, "x", 1);
      // The stamp is set on closing, after the write, so the error code is read only after this
      // call.
      files.ClosePatchFile(f);
      EXPECT_EQ(files.PatchLastError(), 0);
    });
    EXPECT_EQ(StampOf(h, "PROG.EXE"), c.expected);
  }
  // Mode 2 sets nothing: the host stamps the write with its own time.
  ProgramHarness h;
  h.WriteFile("PROG.EXE", Filler(100));
  SetStamp(h, "PROG.EXE", 1989, 6, 1, 14, 30, 10);
  RunOnMachine(h, [&](pc::Machine& m) {
    PatchFiles files(m, patch::kSystemStamp);
    PatchFile f;
    ASSERT_TRUE(files.OpenPatchFile("PROG.EXE", f));
    files.WritePatchBytes(f, 0, "x", 1);
    files.ClosePatchFile(f);
  });
  // The top seven bits of a DOS date are the years since 1980, so 1989 is 9. Only the year is
  // compared, as the host's clock is not fixed.
  EXPECT_GT(StampOf(h, "PROG.EXE").date >> 9, 1989 - 1980);
}

TEST(WriteBlock, AFailedWriteLeavesTheFileAsItWas) {
  const std::array<std::uint8_t, 11> ones = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char* what;
    std::size_t size;  // of the file, with the block at 1000
    // Counts writes from 1, and 0 lets them all through. `fail_after` makes the later ones fail
    // too, including those that would put the old bytes back.
    int fail_write;
    bool fail_after;
    patch::PatchOutcome outcome;
    std::uint16_t error;
    bool unchanged;
  } cases[] = {
      {"every write goes through", 2000, 0, false, patch::PatchOutcome::kWritten, 0, false},
      {"the block runs past the end", 1030, 0, false, patch::PatchOutcome::kNotWritten,
       patch::kShortRead, true},
      {"the first run fails", 2000, 1, false, patch::PatchOutcome::kNotWritten, pc::kDosWriteFault, true},
      {"the second run fails", 2000, 2, false, patch::PatchOutcome::kNotWritten, pc::kDosWriteFault,
       true},
      {"putting back fails too", 2000, 2, true, patch::PatchOutcome::kUndoFailed, pc::kDosWriteFault,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFaults faults;
    faults.fail_write = c.fail_write;
    faults.fail_after = c.fail_after;
    ProgramHarnessOptions o;
    o.files = &faults;
    ProgramHarness h(o);
    const std::string before = WithColourBlock(Filler(c.size), 1000);
    h.WriteFile("PROG.EXE", before);
    patch::PatchOutcome outcome{};
    std::uint16_t error = 1;
    RunOnMachine(h, [&](pc::Machine& m) {
      PatchFiles files(m, patch::kKeepStamp);
      PatchFile f;
      ASSERT_TRUE(files.OpenPatchFile("PROG.EXE", f));
      // Offsets count from the block's start: the sets fill 14 to 24 and 26 to 36, the end of the
      // 37 bytes. Byte 25 belongs to neither, so they go out as two writes.
      const patch::BlockChange changes[] = {{14, ones}, {26, ones}};
      outcome = files.WriteBlock(f, 1000, 37, changes);
      error = files.PatchLastError();
      files.ClosePatchFile(f);
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(error, c.error);
    const std::string after = h.ReadFile("PROG.EXE");
    if (c.unchanged) {
      EXPECT_EQ(after, before);
    } else {
      // This covers both the full write and the failed undo, where the first set stays changed.
      // Either way the bytes are replaced in place, so the size holds.
      EXPECT_NE(after, before);
      EXPECT_EQ(after.size(), before.size());
    }
    if (c.outcome == patch::PatchOutcome::kWritten) {
      EXPECT_EQ(SetAt(after, 1014), ones);
      EXPECT_EQ(after[1025], before[1025]);  // the filler between the sets
      EXPECT_EQ(SetAt(after, 1026), ones);
    }
  }
}

}  // namespace
}  // namespace vanto::test
