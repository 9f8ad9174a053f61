// Name rules that need no files: 8.3 validity, aliases, patterns, path
// splitting, packed stamps, the drive option.
#include <gtest/gtest.h>

#include "pc/dos/dos_file_system.h"
#include "pc/dos/dos_names.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/dos_time.h"

namespace pc {
namespace {

// A name has one to eight characters, then optionally a dot and one to three more. Lower case
// passes. A leading or trailing dot, a second dot, spaces, signs such as + and [ and bytes outside
// ASCII make it invalid.
TEST(DosNames, EightThreeValidity) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"VANTO.EXE", true},   {"vanto", true},       {"GIFCAP.$$$", true}, {"A", true},
      {"12345678.123", true}, {"~$#!.{}", true},     {"123456789", false}, {"A.1234", false},
      {"A.B.C", false},      {"FOO.", false},       {".PROFILE", false},  {"MY FILE", false},
      {"A+B", false},        {"A[1]", false},       {"", false},          {"caf\xc3\xa9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosName(c.name), c.valid) << c.name;
}

TEST(DosNames, AliasesFromSortedNames) {
  // Plain names win over aliases, the first of two case twins wins, and a
  // host name that looks like an alias keeps it.
  std::vector<std::string> names = {
      ".bashrc",       "LONGFI~1.TXT", "README.TXT",      "a b.c",  "longfilename.txt",
      "longfiles.txt", "readme.txt",   "report.2024.pdf", "x+y=z",  "\xc3\xa9t\xc3\xa9.gif",
  };
  // Entry by entry for the input above. "longfilename.txt" would be LONGFI~1.TXT, but a host file
  // has that name, so it gets ~2 and "longfiles.txt" ~3. Spaces and extra dots are dropped, + and
  // = become underscores, and each é is two bytes and so two underscores. The last dot sets the
  // extension; the leading dot of ".bashrc" does not.
  std::vector<std::string> expected = {
      "BASHRC~1",     "LONGFI~1.TXT", "README.TXT",   "AB~1.C",   "LONGFI~2.TXT",
      "LONGFI~3.TXT", "README~1.TXT", "REPORT~1.PDF", "X_Y_Z~1",  "__T__~1.GIF",
  };
  EXPECT_EQ(AssignDosNames(names), expected);
}

TEST(DosNames, AliasNumbersBeyondNineShortenTheBase) {
  std::vector<std::string> names;
  // Makes "longnamea.txt" to "longnamek.txt": nine characters before the dot, one too many, so
  // each of the eleven needs an alias.
  for (int i = 0; i < 11; ++i) names.push_back("longname" + std::string(1, char('a' + i)) + ".txt");
  std::vector<std::string> dos = AssignDosNames(names);
  EXPECT_EQ(dos[0], "LONGNA~1.TXT");
  EXPECT_EQ(dos[8], "LONGNA~9.TXT");
  // "~10" takes three characters, so the base shrinks from six letters to five to keep the total
  // at eight.
  EXPECT_EQ(dos[9], "LONGN~10.TXT");
  EXPECT_EQ(dos[10], "LONGN~11.TXT");
}

// Base and extension are matched apart. A "?" also matches a missing character at the end, so
// A?.TXT takes A.TXT. A "*" covers the rest of its part and what follows it there is ignored, so
// A*B.TXT takes AXYZ.TXT.
TEST(DosNames, PatternsFollowEightThreeRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true}, {"*.*", "README", true},       {"*", "README", true},
      {"*", "README.TXT", false},  {"*.GIF", "SUNSET.GIF", true}, {"*.gif", "SUNSET.GIF", true},
      {"*.GIF", "SUNSET.GI", false}, {"A?.TXT", "A.TXT", true},   {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false}, {"A*B.TXT", "AXYZ.TXT", true}, {"*.G?F", "X.GIF", true},
      {"*.*", ".", true},          {"*.*", "..", true},           {"*.GIF", ".", false},
      {"????????.???", "VANTO.EXE", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

// Parsing just splits the text: spelling is kept, and "." and ".." stay in the parts for a later
// step to resolve. "C:" is relative while "C:\" is absolute, and the root's own backslash doesn't
// count as a trailing one. An empty name between two separators is an error, which also rules out
// \\server paths.
TEST(DosPathParse, SplitsDriveRootAndNames) {
  struct Case {
    const char* text;
    DosError error;
    char drive;
    bool absolute;
    std::vector<std::string> parts;
    bool trailing;
  } cases[] = {
      {"C:\\DL\\FILE.TXT", kDosOk, 'C', true, {"DL", "FILE.TXT"}, false},
      {"d:pics/x.gif", kDosOk, 'D', false, {"pics", "x.gif"}, false},
      {"C:\\", kDosOk, 'C', true, {}, false},
      {"C:", kDosOk, 'C', false, {}, false},
      {"..\\A\\.\\", kDosOk, 0, false, {"..", "A", "."}, true},
      {"FILE.", kDosOk, 0, false, {"FILE"}, false},
      {"\\", kDosOk, 0, true, {}, false},
      {"", kDosPathNotFound, 0, false, {}, false},
      {"A\\\\B", kDosPathNotFound, 0, false, {}, false},
      {"\\\\server\\x", kDosPathNotFound, 0, false, {}, false},
      {"...", kDosPathNotFound, 0, false, {}, false},
      {"1:\\X", kDosInvalidDrive, 0, false, {}, false},
  };
  for (const Case& c : cases) {
    DosPath p;
    ASSERT_EQ(ParseDosPath(c.text, p), c.error) << c.text;
    // kDosOk is zero. After an error the fields of p are not compared, so the other columns of
    // such rows mean nothing.
    if (c.error) continue;
    EXPECT_EQ(p.drive, c.drive) << c.text;
    EXPECT_EQ(p.absolute, c.absolute) << c.text;
    EXPECT_EQ(p.parts, c.parts) << c.text;
    EXPECT_EQ(p.trailing_separator, c.trailing) << c.text;
  }
}

TEST(DosStamps, PackUnpackAndRange) {
  HostTime t{1989, 6, 1, 14, 30, 11};
  DosStamp s = PackDosStamp(t);
  // The date holds the years since 1980 above the month and day: 1989 gives 9, so the value is
  // 4608 + 192 + 1 = 4801. The time holds the seconds halved, so 11 becomes 5 and comes back as
  // 10.
  EXPECT_EQ(s.date, (9 << 9) | (6 << 5) | 1);
  EXPECT_EQ(s.time, (14 << 11) | (30 << 5) | 5);  // odd second rounds down
  EXPECT_EQ(DosStamp::FromPacked(s.packed()), s);
  HostTime back;
  ASSERT_TRUE(UnpackDosStamp(s, back));
  EXPECT_EQ(back, (HostTime{1989, 6, 1, 14, 30, 10}));

  // Times outside the range are moved to its nearest end. Seven bits of year reach 1980 + 127 =
  // 2107, and the last second that can be stored is 58.
  EXPECT_EQ(PackDosStamp({1970, 1, 1, 0, 0, 0}), PackDosStamp({1980, 1, 1, 0, 0, 0}));
  ASSERT_TRUE(UnpackDosStamp(PackDosStamp({2200, 1, 1, 0, 0, 0}), back));
  EXPECT_EQ(back, (HostTime{2107, 12, 31, 23, 59, 58}));

  // Month 13, 30 February, hour 24 and a zero month and day: the bits fit their fields, but the
  // values are no date or time, so unpacking must refuse them.
  for (DosStamp bad : {DosStamp{0, (9 << 9) | (13 << 5) | 1}, DosStamp{0, (9 << 9) | (2 << 5) | 30},
                       DosStamp{24 << 11, (9 << 9) | (1 << 5) | 1}, DosStamp{0, 0}}) {
    EXPECT_FALSE(UnpackDosStamp(bad, back)) << bad.date << " " << bad.time;
  }
  EXPECT_TRUE(UnpackDosStamp(DosStamp{0, (20 << 9) | (2 << 5) | 29}, back));  // 2000-02-29
}

// The option is one letter, a colon and a folder. The letter comes back in upper case and the
// folder as it was written.
TEST(DriveOption, LetterAndFolder) {
  char drive = 0;
  std::string dir, error;
  ASSERT_TRUE(ParseDriveOption("e:/srv/files", drive, dir, error));
  EXPECT_EQ(drive, 'E');
  EXPECT_EQ(dir, "/srv/files");
  for (const char* bad : {"", "C", "C:", "CC:/x", "1:/x", "/tmp"}) {
    // Emptied for each row, so that a message left from the row before can't pass for this one's.
    error.clear();
    EXPECT_FALSE(ParseDriveOption(bad, drive, dir, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace pc
