// TYPE, COPY, DEL and REN on a mounted folder, errors included.
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>

#include "pc/program_drive.h"
#include "prompt_fixture.h"

namespace pc::command::test {
namespace {

// Runs TYPE, COPY, DEL and REN at the simulated prompt and checks both the messages on the screen
// and the files left on the host. Each test gets the same four files in fresh folders, but the
// commands within a test build on what earlier ones left behind, so their order matters. Most go
// through Do, which returns the rows written. The deletions that ask a question are typed by hand,
// and their rows and files are read while the answer is still on the screen.
class Files : public PromptTest {
 protected:
  Files() {
    Put(c_ / "readme.txt", "Read me\r\n");
    Put(c_ / "notes.txt", "Some notes\r\n");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // already end.
    Put(c_ / "data.bin", std::string("\x00\x01\x1A\xFF", 4));
    Put(c_ / "sub" / "inner.dat", "inside");
    Start();
  }
  // Host names in a folder, sorted.
  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    // directory_iterator promises no order, so the names are sorted for the comparisons.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Files, Type) {
  Put(c_ / "tabs.txt", "one\ttwo\r\nthree\r\n\x1Ahidden after the end");
  // The tab moves to the next multiple of 8 columns, so "one" is followed by 5 blanks. Output ends
  // at the 0x1A byte, the DOS end-of-file mark.
  EXPECT_EQ(Do("type tabs.txt"), (Lines{"one     two", "three"}));
  const std::string image = ProgramDrive::ImageOf("COMMAND.COM");
  EXPECT_EQ(Do("type m:\\command.com"), (Lines{image.substr(0, image.find('\r'))}));
  struct Case {
    std::string line;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"type", "Required parameter missing"},
           {"type nosuch.txt", "File not found"},
           {"type nodir\\x.txt", "Path not found"},
           {"type sub", "Access denied"},
           {"type *.txt", "Invalid filename or file not found"},
           {"type q:x.txt", "Invalid drive specification"},
       })
    EXPECT_EQ(Do(c.line), (Lines{c.message})) << c.line;
}

TEST_F(Files, CopyMakesFilesWithTheSourcesStamps) {
  // A stamp DOS can hold: whole seconds, an even number of them.
  const timeval stamp[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes((c_ / "readme.txt").c_str(), stamp), 0);
  EXPECT_EQ(Do("copy readme.txt copy.txt"), (Lines{"        1 file(s) copied"}));
  EXPECT_EQ(Get(c_ / "copy.txt"), "Read me\r\n");
  struct stat copied {};
  ASSERT_EQ(stat((c_ / "copy.txt").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtime, 1000000000);

  EXPECT_EQ(Do("copy data.bin sub"), (Lines{"        1 file(s) copied"}));
  // The copy goes past the 0x1A byte, unlike TYPE. The name is in upper case because it comes from
  // the source's DOS name, while copy.txt above is looked up as it was typed.
  EXPECT_EQ(Get(c_ / "sub" / "DATA.BIN"), std::string("\x00\x01\x1A\xFF", 4));

  // copy.txt from the first step matches too, which makes three. A wildcard source lists each file
  // it copies, a single name does not.
  EXPECT_EQ(Do("copy *.txt *.bak"), (Lines{"COPY.TXT", "NOTES.TXT", "README.TXT", "        3 file(s) copied"}));
  EXPECT_EQ(Get(c_ / "NOTES.BAK"), "Some notes\r\n");

  // A directory as the source stands for the files in it, here inner.dat and the DATA.BIN copied
  // there above.
  EXPECT_EQ(Do("copy sub d:"), (Lines{"SUB\\DATA.BIN", "SUB\\INNER.DAT", "        2 file(s) copied"}));
  EXPECT_EQ(Names(d_), (std::vector<std::string>{"DATA.BIN", "INNER.DAT"}));

  // Without a target the file goes to the current directory under its own name.
  EXPECT_EQ(Do("copy m:\\args.exe"), (Lines{"        1 file(s) copied"}));
  EXPECT_EQ(Get(c_ / "ARGS.EXE"), ProgramDrive::ImageOf("ARGS.EXE"));

  // Several sources into one file are joined, in order.
  EXPECT_EQ(Do("copy r*.txt+ x"), (Lines{"Invalid parameter - +"}));
  EXPECT_EQ(Do("copy n*.txt joined.dat"), (Lines{"NOTES.TXT", "        1 file(s) copied"}));
  // The count is that of files written, not of sources read, so three sources joined into one give
  // 1. What joined.dat held from the line before is replaced.
  EXPECT_EQ(Do("copy *.bak joined.dat"),
            (Lines{"COPY.BAK", "NOTES.BAK", "README.BAK", "        1 file(s) copied"}));
  // COPY.BAK descends from readme.txt by way of copy.txt, which is why its text comes first and
  // again last.
  EXPECT_EQ(Get(c_ / "joined.dat"), "Read me\r\nSome notes\r\nRead me\r\n");
}

TEST_F(Files, CopyErrorsLeaveTheFilesAlone) {
  const std::vector<std::string> before = Names(c_);
  struct Case {
    std::string line;
    Lines output;
  };
  // Mistakes in the command line itself give one message and no count; failures with a file or
  // drive add the count of 0. In the case of *.txt into readme.txt the target is one of its own
  // sources, and the refusal comes before NOTES.TXT is listed or anything is written.
  for (const Case& c : std::vector<Case>{
           {"copy", {"Required parameter missing"}},
           {"copy a b c", {"Too many parameters - c"}},
           {"copy nosuch.txt x.txt", {"File not found - NOSUCH.TXT", "        0 file(s) copied"}},
           {"copy readme.txt README.TXT", {"File cannot be copied onto itself", "        0 file(s) copied"}},
           {"copy *.txt readme.txt", {"File cannot be copied onto itself", "        0 file(s) copied"}},
           {"copy readme.txt m:", {"Access denied", "        0 file(s) copied"}},
           {"copy readme.txt nodir\\x.txt", {"Path not found", "        0 file(s) copied"}},
           {"copy readme.txt q:", {"Invalid drive specification", "        0 file(s) copied"}},
           {"copy /z readme.txt x", {"Invalid switch - /Z"}},
       })
    EXPECT_EQ(Do(c.line), c.output) << c.line;
  EXPECT_EQ(Names(c_), before);
  EXPECT_EQ(Get(c_ / "readme.txt"), "Read me\r\n");
}

TEST_F(Files, Del) {
  Put(c_ / "locked.txt", "keep");
  // Without write permission on the host the file counts as read-only for DEL.
  fs::permissions(c_ / "locked.txt", fs::perms::owner_read);
  EXPECT_EQ(Do("del notes.txt"), (Lines{}));
  EXPECT_EQ(Do("erase *.bin"), (Lines{}));
  EXPECT_EQ(Do("del nosuch.txt"), (Lines{"File not found"}));
  EXPECT_EQ(Do("del nodir\\x.txt"), (Lines{"File not found"}));
  // The refusal does not end the command: readme.txt, which sorts after LOCKED.TXT, is gone in the
  // check of the names below.
  EXPECT_EQ(Do("del *.txt"), (Lines{"Access denied - LOCKED.TXT"}));
  EXPECT_EQ(Do("del m:args.exe"), (Lines{"Access denied - ARGS.EXE"}));
  EXPECT_EQ(Do("del"), (Lines{"Required parameter missing"}));
  EXPECT_EQ(Names(c_), (std::vector<std::string>{"locked.txt", "sub"}));

  // Everything in a directory: only when the user says yes.
  Type("CLS\rdel sub\rn");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "All files in directory will be deleted!");
  EXPECT_EQ(RowText(3), "Are you sure (Y/N)?n");
  EXPECT_TRUE(fs::exists(c_ / "sub" / "inner.dat"));
  Type("\rCLS\rdel sub\\*.*\ry");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(3), "Are you sure (Y/N)?y");
  EXPECT_TRUE(fs::is_empty(c_ / "sub"));

  // One by one with /P.
  Put(c_ / "a.tmp", "");
  Put(c_ / "b.tmp", "");
  // The two keys answer the two questions in name order: n keeps A.TMP, y deletes B.TMP.
  Type("\rCLS\rdel *.tmp /p\rny");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "C:\\A.TMP,    Delete (Y/N)?n");
  EXPECT_EQ(RowText(3), "C:\\B.TMP,    Delete (Y/N)?y");
  EXPECT_TRUE(fs::exists(c_ / "a.tmp"));
  EXPECT_FALSE(fs::exists(c_ / "b.tmp"));
}

TEST_F(Files, Ren) {
  EXPECT_EQ(Do("ren readme.txt first.txt"), (Lines{}));
  EXPECT_EQ(Get(c_ / "first.txt"), "Read me\r\n");
  EXPECT_EQ(Do("rename *.txt *.doc"), (Lines{}));
  // Names built from a wildcard come out in upper case on the host, and upper case sorts before
  // lower case.
  EXPECT_EQ(Names(c_), (std::vector<std::string>{"FIRST.DOC", "NOTES.DOC", "data.bin", "sub"}));
  // The new name has no path: the file stays in the directory of the old one.
  EXPECT_EQ(Do("ren sub\\inner.dat outer.dat"), (Lines{}));
  EXPECT_TRUE(fs::exists(c_ / "sub" / "outer.dat"));
  struct Case {
    std::string line;
    std::string message;
  };
  // One message covers a missing source, a target that exists and a file on M:. A new name with a
  // path is refused, since REN does not move files.
  for (const Case& c : std::vector<Case>{
           {"ren nosuch.txt x.txt", "Duplicate file name or file not found"},
           {"ren first.doc notes.doc", "Duplicate file name or file not found"},
           {"ren first.doc sub\\x.doc", "Invalid parameter"},
           {"ren first.doc", "Required parameter missing"},
           {"ren m:args.exe x.exe", "Duplicate file name or file not found"},
           {"ren q:a.txt b.txt", "Invalid drive specification"},
       })
    EXPECT_EQ(Do(c.line), (Lines{c.message})) << c.line;
  EXPECT_EQ(Get(c_ / "FIRST.DOC"), "Read me\r\n");
}

}  // namespace
}  // namespace pc::command::test
