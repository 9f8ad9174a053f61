// Text files: line ends, Ctrl-Z, long lines, writing and appending.
#include "dos_fixture.h"
#include "pc/dos/dos_text_file.h"

namespace dos_test {
namespace {

using namespace pc;

class DosText : public DosFixture {
 protected:
  // Puts the content on the host side and reads it back under its DOS name until AtEnd() is true.
  // An empty file, or one that starts with Ctrl-Z, must be at its end before the first read, or
  // the loop would collect an extra empty line.
  std::vector<std::string> Lines(const std::string& content,
                                 std::size_t max = DosTextFile::kNoLimit) {
    Put(c_ / "t.txt", content);
    DosTextFile f(dos_);
    EXPECT_EQ(f.OpenRead("T.TXT"), kDosOk);
    std::vector<std::string> lines;
    std::string line;
    while (!f.AtEnd()) {
      EXPECT_EQ(f.ReadLine(line, max), kDosOk);
      lines.push_back(line);
    }
    EXPECT_EQ(f.ReadLine(line), kDosOk);  // past the end: empty, no error
    EXPECT_EQ(line, "");
    EXPECT_EQ(f.Close(), kDosOk);
    return lines;
  }
};

TEST_F(DosText, LineEnds) {
  using V = std::vector<std::string>;
  // CR falls at offset 511 and LF at offset 512, on either side of a 512-byte boundary. A reader
  // that lost track of the CR would give an empty line between the x's and "y".
  const std::string x511(511, 'x');
  struct Case {
    std::string content;
    V lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r\n", {"one", "two"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},
      {"one\r\ntwo\x1a", {"one", "two"}},
      {"one\x1a\r\nhidden\r\n", {"one"}},
      {"\x1a", {}},
      {"", {}},
      {x511 + "\r\ny", {x511, "y"}},  // CR and LF in different buffer loads
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content), c.lines) << c.content;
}

TEST_F(DosText, LongLinesAreCutAndTheRestSkipped) {
  std::string big(1000, 'm');
  // With a limit of 5, "abcdefgh" gives "abcde", and its last three characters must not come back
  // as a line of their own. "last" is shorter than the limit and stays whole.
  EXPECT_EQ(Lines("abcdefgh\r\n" + big + "\r\nlast", 5),
            (std::vector<std::string>{"abcde", "mmmmm", "last"}));
}

TEST_F(DosText, WriteAndAppend) {
  {
    DosTextFile f(dos_);
    ASSERT_EQ(f.Create("OUT.TXT"), kDosOk);
    ASSERT_EQ(f.WriteLine("one"), kDosOk);
    // Write adds no line end, so "tw" and the "o" after it make one line.
    ASSERT_EQ(f.Write("tw"), kDosOk);
    ASSERT_EQ(f.WriteLine("o"), kDosOk);
    ASSERT_EQ(f.WriteLine(std::string(700, 'z')), kDosOk);
    ASSERT_EQ(f.Close(), kDosOk);
  }
  EXPECT_EQ(Get(c_ / "OUT.TXT"), "one\r\ntwo\r\n" + std::string(700, 'z') + "\r\n");

  struct Case {
    std::string before, after;
  } cases[] = {
      {"old\r\n", "old\r\nnew\r\n"},
      {"old\r\n\x1a\x1a", "old\r\nnew\r\n"},  // a closing Ctrl-Z run goes
      {"a\x1a" "b", "a\x1a" "bnew\r\n"},       // one inside the data stays
      {"", "new\r\n"},
  };
  for (const Case& c : cases) {
    Put(c_ / "app.txt", c.before);
    DosTextFile f(dos_);
    // In the second row the new text starts at offset 5, where the Ctrl-Z run began. In the third
    // the last byte is "b", so nothing is cut, and no line end is put in before "new".
    ASSERT_EQ(f.OpenAppend("APP.TXT"), kDosOk);
    ASSERT_EQ(f.WriteLine("new"), kDosOk);
    ASSERT_EQ(f.Close(), kDosOk);
    EXPECT_EQ(Get(c_ / "app.txt"), c.after);
  }
}

TEST_F(DosText, Errors) {
  DosTextFile f(dos_);
  EXPECT_EQ(f.OpenRead("NONE.TXT"), kDosFileNotFound);
  EXPECT_EQ(f.OpenAppend("NONE.TXT"), kDosFileNotFound);
  // A failed open leaves the object closed, and it can be opened again further down.
  EXPECT_FALSE(f.is_open());
  std::string line;
  EXPECT_EQ(f.ReadLine(line), kDosInvalidHandle);
  EXPECT_EQ(f.WriteLine("x"), kDosInvalidHandle);
  Put(c_ / "locked.txt", "x");
  MakeReadOnly(c_ / "locked.txt");
  EXPECT_EQ(f.Create("LOCKED.TXT"), kDosAccessDenied);
  EXPECT_EQ(f.OpenAppend("LOCKED.TXT"), kDosAccessDenied);
  ASSERT_EQ(f.OpenRead("LOCKED.TXT"), kDosOk);
  EXPECT_EQ(f.Write("x"), kDosInvalidHandle);  // a file read is not written
}

}  // namespace
}  // namespace dos_test
