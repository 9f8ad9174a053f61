// File helpers and the dump of the screen or the scrollback buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/capture.h"
#include "disk_rig.h"
#include "pc/keyboard.h"
#include "term/scrollback.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

// Checks the file helpers used for captures, then the dump of the screen or the scrollback buffer.
// The name helpers are plain string functions; the other tests work on a started harness whose C:
// is a host folder, so a result can be checked from outside the program as well. Dumps are made
// either with the keys, Alt-U and then S or B, or by calling DumpToFile, where true picks the
// scrollback. A dump is added to the file already there, so what the file held before counts in
// the expected lines.
TEST(FileNames, ReplaceExtensionLooksOnlyAtTheLastName) {
  // Only a dot in the last name starts an extension: "DIR.X\pic" keeps its directory's dot and
  // gets .GIF added, "a.b.c" loses just ".c", and "dot." does not end up with two dots.
  const std::pair<const char*, const char*> cases[] = {
      {"sunset", "sunset.GIF"},         {"photo.jpg", "photo.GIF"},
      {"a.b.c", "a.b.GIF"},             {"DIR.X\\pic", "DIR.X\\pic.GIF"},
      {"DIR\\pic.old", "DIR\\pic.GIF"}, {"dot.", "dot.GIF"},
      {"", ".GIF"},
  };
  for (const auto& [name, out] : cases) EXPECT_EQ(CaptureFiles::ReplaceExtension(name, "GIF"), out);
}

TEST(FileNames, AppendBackslashLeavesDrivesAndRootsAlone) {
  EXPECT_EQ(CaptureFiles::AppendBackslash("C:\\PICS"), "C:\\PICS\\");
  EXPECT_EQ(CaptureFiles::AppendBackslash("C:\\"), "C:\\");
  // A backslash here would change the meaning, from the drive's current directory to its root. The
  // same goes for the empty path below.
  EXPECT_EQ(CaptureFiles::AppendBackslash("D:"), "D:");
  EXPECT_EQ(CaptureFiles::AppendBackslash(""), "");
}

class FileHelpers : public ::testing::Test {
 protected:
  // capture() reaches through h.app, so the program has to be started before a test body uses it.
  void SetUp() override { h.Start(); }
  CaptureFiles& capture() { return *h.app->capture; }
  VantoHarness h;
};

TEST_F(FileHelpers, CopyFileCopiesEveryByteInChunks) {
  std::string data;
  // Multiples of 7 run through all 256 byte values, so zeros, line ends and 0x1A are among the
  // data. 20000 is 625 * 32, so with any power of two above 32 as chunk size the last chunk is a
  // short one.
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<char>(i * 7));
  h.WriteFile("GIFCAP.$$$", data);
  h.WriteFile("OLD.GIF", "longer old contents that must go away");
  std::filesystem::create_directory(h.drive_c() / "pics");
  EXPECT_TRUE(capture().CopyFile("GIFCAP.$$$", "C:\\PICS\\new.GIF"));
  EXPECT_EQ(h.ReadFile("pics/new.GIF"), data);
  h.WriteFile("small", "abc");
  // "old.gif" finds OLD.GIF whatever the case. The file must then hold three bytes, with no tail
  // of its longer old contents.
  EXPECT_TRUE(capture().CopyFile("small", "old.gif"));
  EXPECT_EQ(h.ReadFile("OLD.GIF"), "abc");
  // An empty source is not an error: the copy succeeds and the target is created.
  h.WriteFile("empty", "");
  EXPECT_TRUE(capture().CopyFile("empty", "EMPTY.GIF"));
  EXPECT_TRUE(h.FileExists("EMPTY.GIF"));
}

TEST_F(FileHelpers, CopyFileFailsWithoutLosingTheSource) {
  EXPECT_FALSE(capture().CopyFile("MISSING.$$$", "OUT.GIF"));
  EXPECT_FALSE(h.FileExists("OUT.GIF"));
  h.WriteFile("GIFCAP.$$$", "picture");
  EXPECT_FALSE(capture().CopyFile("GIFCAP.$$$", "C:\\NODIR\\OUT.GIF"));
  // Opening the target for writing would empty the source, so the same file under another spelling
  // has to be refused.
  EXPECT_FALSE(capture().CopyFile("GIFCAP.$$$", "c:\\gifcap.$$$"));  // one file
  EXPECT_EQ(h.ReadFile("GIFCAP.$$$"), "picture");
  // With the budget set to what is already in use, nothing more can be allocated, and the copy has
  // to fail for want of memory.
  h.machine->heap().set_budget(h.machine->heap().used());
  EXPECT_FALSE(capture().CopyFile("GIFCAP.$$$", "OUT.GIF"));
  EXPECT_EQ(h.ReadFile("GIFCAP.$$$"), "picture");
}

TEST(CaptureCopy, ACopyCutShortLeavesTheFileOfThatNameAsItWas) {
  // The capture cannot be read to its end: the picture the user saved
  // under that name before stays whole, and nothing half is left beside it.
  DiskRig h;
  h.Start();
  h.WriteFile("GIFCAP.$$$", "the new picture");
  h.WriteFile("SUNSET.GIF", "the picture saved before");
  // Both files are in place before reads are made to fail.
  h.disk.target = "GIFCAP.$$$";
  h.disk.fail_reads = true;
  EXPECT_FALSE(h.app->capture->CopyFile("GIFCAP.$$$", "SUNSET.GIF"));
  EXPECT_EQ(h.ReadFile("SUNSET.GIF"), "the picture saved before");
  // ReadFile gets the contents while fail_reads is still set, so this check does not depend on the
  // failing reads.
  EXPECT_EQ(h.ReadFile("GIFCAP.$$$"), "the new picture");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(h.drive_c())) names.push_back(e.path().filename());
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  // A temporary file left behind would show up as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"GIFCAP.$$$", "SUNSET.GIF"}));

  // Whole, the copy takes the name.
  h.disk.fail_reads = false;
  EXPECT_TRUE(h.app->capture->CopyFile("GIFCAP.$$$", "sunset.gif"));
  EXPECT_EQ(h.ReadFile("SUNSET.GIF"), "the new picture");
}

TEST_F(FileHelpers, DeleteAndExists) {
  h.WriteFile("GONE.TXT", "x");
  std::filesystem::create_directory(h.drive_c() / "sub");
  EXPECT_TRUE(capture().FileExists("gone.txt"));
  // A directory counts as existing too, not only a file.
  EXPECT_TRUE(capture().FileExists("SUB"));
  capture().DeleteFile("GONE.TXT");
  capture().DeleteFile("GONE.TXT");  // errors are ignored
  EXPECT_FALSE(capture().FileExists("GONE.TXT"));
  EXPECT_FALSE(h.FileExists("GONE.TXT"));
}

// Lines of a dump file, CR LF taken off.
std::vector<std::string> Lines(const std::string& text) {
  // Each CR LF closes one line, so "a\r\n\r\n" gives "a" and "", and an empty text gives no lines
  // at all.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // After the loop, start is just past the last CR LF. It equals the size only if the text ends
  // there, so a stray 0x1A at the end fails as well.
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

TEST(ScreenDump, AltUScreenAppendsTheTrimmedRowsEachTime) {
  VantoHarness h;
  h.Start();
  h.HostSends("first line   \r\n\r\n  third");
  ASSERT_TRUE(h.RunUntilIdle());
  h.Key(key::Alt('u'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(25), "[S]creen, Scrollback [B]uffer, [Esc]:");
  h.TypeText("s");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.Row(25).substr(0, 9), " 9600 N81");
  std::vector<std::string> lines = Lines(h.ReadFile("VANTO.SCD"));
  // Row 25 is the status line and is not dumped. Empty rows are, as empty lines, so the count is
  // 24 however little text there is.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "first line");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "  third");
  EXPECT_EQ(lines[23], "");

  h.Keys({key::Alt('u'), key::Char('S')});
  ASSERT_TRUE(h.RunUntilIdle());
  lines = Lines(h.ReadFile("VANTO.SCD"));
  // 24 lines from the first dump and 24 from this one, whose first line is therefore at index 24.
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(lines[24], "first line");
  EXPECT_EQ(h.TakeSent(), "");
}

TEST(ScreenDump, EscDumpsNothingAndOtherKeysAreRefused) {
  VantoHarness h;
  h.Start();
  h.Keys({key::Alt('u'), key::Char('x'), key::Char('1'), key::kEsc});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_FALSE(h.FileExists("VANTO.SCD"));
  // The refused keys must not go out on the line as typed text either.
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");
}

TEST(ScreenDump, AppendsAfterTheTextOfAnExistingFile) {
  VantoHarness h;
  // The file ends with the DOS end-of-file mark, 0x1A. New text has to take its place, or "now"
  // would come after the mark.
  h.WriteFile("VANTO.SCD", "earlier\r\n\x1a");
  h.Start();
  h.HostSends("now");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.app->capture->DumpToFile(false), 0);
  const std::vector<std::string> lines = Lines(h.ReadFile("VANTO.SCD"));
  // One earlier line and the 24 screen rows.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "earlier");
  EXPECT_EQ(lines[1], "now");
}

TEST(ScreenDump, AFileThatCannotBeOpenedGivesItsErrorCode) {
  VantoHarness h;
  h.Start();
  h.app->settings.dumpFileName = "C:\\NODIR\\VANTO.SCD";
  EXPECT_EQ(h.app->capture->DumpToFile(false), pc::kDosPathNotFound);
  h.Keys({key::Alt('u'), key::Char('s')});  // not reported
  ASSERT_TRUE(h.RunUntilIdle());
  // The status line is back on row 25, with no message in its place.
  EXPECT_EQ(h.Row(25).substr(0, 9), " 9600 N81");
}

TEST(ScrollbackDump, WritesTheStoredLinesAndTheEmptyRowAfterThem) {
  VantoHarness h;
  h.Start();
  Scrollback& sb = *h.app->scrollback;
  ASSERT_TRUE(sb.scrollbackReady);
  // Padded to 80 columns as full rows; the dump has to trim them again.
  sb.PushScrollbackLine(pc::PadRight("oldest", 80));
  sb.PushScrollbackLine(pc::PadRight("newest  ", 80));
  h.Keys({key::Alt('u'), key::Char('b')});
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(Lines(h.ReadFile("VANTO.SCD")), (std::vector<std::string>{"oldest", "newest", ""}));

  sb.scrollbackReady = false;  // as when there was no memory for it
  std::filesystem::remove(h.drive_c() / "VANTO.SCD");
  // Without a buffer the dump still succeeds and writes nothing. The earlier file was removed
  // because a dump would add to it.
  EXPECT_EQ(h.app->capture->DumpToFile(true), 0);
  EXPECT_EQ(h.ReadFile("VANTO.SCD"), "");
}

}  // namespace
}  // namespace vanto::test
