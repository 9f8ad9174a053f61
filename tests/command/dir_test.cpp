// DIR: the DOS layout, with aliases and their long names, wildcards, /W,
// /A, /B, /P, and its errors.
#include <sys/time.h>

#include <ctime>

#include "prompt_fixture.h"

namespace pc::command::test {
namespace {

// Runs DIR at the simulated prompt and compares the rows on the screen with the exact text
// expected. The Dir fixture fills C: with files of fixed size and time stamp before it starts the
// prompt, so names, dates and totals can be spelled out in full. What is free on C: depends on the
// host, so that row is checked by its shape alone. The paging test starts from the plain
// PromptTest instead, because it needs its own set of files and has to look at the screen between
// key presses.
void SetStamp(const fs::path& path, int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // With -1 mktime works out itself whether daylight saving applies on that date, so the stamp
  // stands for the given local hour in summer and winter alike.
  t.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

class Dir : public PromptTest {
 protected:
  Dir() {
    Put(c_ / "readme.txt", std::string(1234, 'r'));
    Put(c_ / "longfilename.txt", "0123456789");
    Put(c_ / ".hidden", "hush!");
    Put(c_ / "sub" / "inner.dat", "");
    SetStamp(c_ / "readme.txt", 1993, 3, 15, 9, 5);
    SetStamp(c_ / "longfilename.txt", 2024, 12, 31, 23, 59);
    SetStamp(c_ / ".hidden", 2000, 1, 1, 0, 0);
    // Creating inner.dat changes the modification time of sub itself, so this stamp has to come
    // after that Put, or the row of SUB would show the time of the test run.
    SetStamp(c_ / "sub", 1999, 1, 2, 12, 0);
    Start();
  }
};

// "        1 dir(s)  78,150,107,136 bytes free", whatever the host has free.
bool IsFreeLine(const std::string& line, const std::string& dirs) {
  const std::string head = "        " + dirs + " dir(s) ", tail = " bytes free";
  // The exact length is checked first, so the substr below is sure to yield the full 15 columns of
  // the number. 78,150,107,136 has 14 characters and gets one blank in front.
  if (line.size() != head.size() + 15 + tail.size() || line.rfind(head, 0) != 0 ||
      !line.ends_with(tail))
    return false;
  const std::string number = line.substr(head.size(), 15);
  // The last character must not be a blank: this proves that the number is right-aligned and that
  // the field is not empty.
  return number.find_first_not_of(" 0123456789,") == std::string::npos && number.back() != ' ';
}

TEST_F(Dir, ListsTheCurrentDirectoryInTheDosLayout) {
  const Lines out = Do("dir");
  ASSERT_EQ(out.size(), 9u) << Screen();
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " Volume in drive C has no label");
  EXPECT_EQ(out[2], " Directory of C:\\");
  EXPECT_EQ(out[3], "");
  EXPECT_EQ(out[4], "LONGFI~1 TXT            10 12-31-24  11:59p longfilename.txt");
  EXPECT_EQ(out[5], "README   TXT         1,234 03-15-93   9:05a");
  EXPECT_EQ(out[6], "SUB          <DIR>         01-02-99  12:00p");
  // 1,234 + 10 bytes: the 5 bytes of .hidden are left out, as is its row.
  EXPECT_EQ(out[7], "        2 file(s)          1,244 bytes");
  EXPECT_TRUE(IsFreeLine(out[8], "1")) << out[8];
}

TEST_F(Dir, WhatToList) {
  struct Case {
    std::string line;
    Lines entries;  // the rows between the header and the totals
  };
  const std::vector<Case> cases = {
      {"dir *.txt", {"LONGFI~1 TXT", "README   TXT"}},
      {"dir readme", {"README   TXT"}},             // NAME stands for NAME.*
      {"dir LongFileName.TXT", {"LONGFI~1 TXT"}},
      {"dir r?????.*", {"README   TXT"}},
      {"dir /a", {"HIDDEN~1", "LONGFI~1 TXT", "README   TXT", "SUB"}},
      {"dir sub", {".", "..", "INNER    DAT"}},
      {"dir c:\\sub\\", {".", "..", "INNER    DAT"}},
      {"dir sub\\*.dat", {"INNER    DAT"}},
      {"dir m:", {"ARGS     EXE", "COMMAND  COM"}},
  };
  for (const Case& c : cases) {
    const Lines out = Do(c.line);
    ASSERT_GE(out.size(), 6u) << c.line << "\n" << Screen();
    Lines names;
    // Four header rows come before the entries and two rows of totals after them. With 9 rows in
    // all, i runs from 4 to 6.
    for (std::size_t i = 4; i + 2 < out.size(); ++i) {
      // The alias fills 12 columns: 8 for the name, a blank, 3 for the extension. Trailing blanks
      // go, so a directory without an extension compares as plain SUB.
      std::string name = out[i].substr(0, 12);
      names.push_back(name.erase(name.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(names, c.entries) << c.line;
  }
  // The built-in drive: its directory, read-only programs, nothing free.
  const Lines m = Do("dir m:\\");
  EXPECT_EQ(m[2], " Directory of M:\\");
  EXPECT_EQ(m.back(), "        0 dir(s)               0 bytes free");
  EXPECT_EQ(Do("dir sub")[2], " Directory of C:\\SUB");
}

TEST_F(Dir, WideAndBare) {
  const Lines wide = Do("dir/w");
  ASSERT_EQ(wide.size(), 7u) << Screen();
  // Each entry is padded to 16 columns, and brackets mark a directory.
  EXPECT_EQ(wide[4], "LONGFI~1.TXT    README.TXT      [SUB]");
  EXPECT_EQ(wide[5], "        2 file(s)          1,244 bytes");
  EXPECT_EQ(Do("dir /b /a"), (Lines{"HIDDEN~1", "LONGFI~1.TXT", "README.TXT", "SUB"}));
  // The bare form has neither header nor totals, and it drops the . and .. rows that the full
  // listing of sub shows.
  EXPECT_EQ(Do("dir sub /b"), (Lines{"INNER.DAT"}));
}

TEST_F(Dir, Errors) {
  EXPECT_EQ(Do("dir nosuch.*"),
            (Lines{"", " Volume in drive C has no label", " Directory of C:\\", "", "File not found"}));
  // A missing directory still gets the header with its full path, while a bad drive, a surplus
  // parameter or an unknown switch gives its one message and no header.
  EXPECT_EQ(Do("dir nosuch\\*.*"),
            (Lines{"", " Volume in drive C has no label", " Directory of C:\\NOSUCH", "", "File not found"}));
  EXPECT_EQ(Do("dir q:"), (Lines{"Invalid drive specification"}));
  EXPECT_EQ(Do("dir a b"), (Lines{"Too many parameters - b"}));
  EXPECT_EQ(Do("dir /s"), (Lines{"Invalid switch - /S"}));
}

TEST_F(PromptTest, DirPausesEveryScreenWithSlashP) {
  // 4 header rows, 60 entries and 2 totals make 66 lines: more than two screens of 25 rows and
  // fewer than three, hence two pauses.
  for (int i = 0; i < 60; ++i) Put(c_ / ("F" + std::to_string(i) + ".TXT"), "");
  Start();
  // Do would take the row of the pause for the next prompt, so the command is typed by hand here.
  Type("dir /p\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(CursorRow()), "Press any key to continue . . .");
  EXPECT_EQ(Screen().find("bytes free"), std::string::npos);
  Type(" ");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(CursorRow()), "Press any key to continue . . .");
  Type(" ");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_NE(Screen().find("       60 file(s)"), std::string::npos) << Screen();
  EXPECT_EQ(PromptRow(), "C:\\>");
}

}  // namespace
}  // namespace pc::command::test
