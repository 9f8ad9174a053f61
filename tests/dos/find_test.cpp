// Directory search: wildcards, attribute masks, order, records, errors.
#include "dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc;
using namespace pc::dos_attr;

// The pics folder mixes plain 8.3 names, a dot file, a name too long for 8.3, a name without an
// extension, a subfolder and a link out of the drive.
class DosFind : public DosFixture {
 protected:
  DosFind() {
    Put(c_ / "pics" / "a.gif", "12345");
    Put(c_ / "pics" / "b.GIF", "");
    Put(c_ / "pics" / "c.rle", "");
    Put(c_ / "pics" / ".hidden.gif", "");
    Put(c_ / "pics" / "LONGPICTURE.gif", "");
    Put(c_ / "pics" / "readme", "");
    fs::create_directory(c_ / "pics" / "sub");
    // This link points outside the drive. It matches *.GIF by name, yet no expected list contains
    // it.
    fs::create_symlink(outside_, c_ / "pics" / "escape.gif");
    Put(c_ / "top.gif", "");
  }

  // Every name a search yields, or the error that ended it early.
  std::vector<std::string> Names(const char* pattern, std::uint8_t mask) {
    std::vector<std::string> out;
    DosFindRecord r;
    DosError e = dos_.FindFirst(pattern, mask, r);
    // A search that finds nothing and one that runs out both end in kDosNoMoreFiles and add no
    // entry. Another code is appended as text, so a missing folder yields the single item "error
    // 3".
    while (e == kDosOk) {
      out.push_back(r.name);
      e = dos_.FindNext(r);
    }
    if (e != kDosNoMoreFiles) out.push_back("error " + std::to_string(e));
    return out;
  }
};

// Results follow the byte order of the host names, not of the DOS names: "LONGPICTURE.gif" sorts
// before "a.gif" because capitals come first, so LONGPI~1.GIF precedes A.GIF.
TEST_F(DosFind, PatternsAndMasks) {
  using V = std::vector<std::string>;
  // Hidden and directory bits in the mask add such entries to the ordinary files; they don't
  // filter the ordinary ones out. The read-only and archive bits change nothing. "*" without a dot
  // matches names that have no extension, while "*.*" matches both kinds. Wildcards are allowed in
  // the last part of the path, not in a folder name.
  struct Case {
    const char* pattern;
    std::uint8_t mask;
    V names;
  } cases[] = {
      {"\\pics\\*.GIF", 0, {"LONGPI~1.GIF", "A.GIF", "B.GIF"}},
      {"\\PICS\\*.gif", kHidden, {"HIDDEN~1.GIF", "LONGPI~1.GIF", "A.GIF", "B.GIF"}},
      {"\\pics\\*.*", kReadOnly | kArchive, {"LONGPI~1.GIF", "A.GIF", "B.GIF", "C.RLE", "README"}},
      {"\\pics\\*.*", kDirectory,
       {".", "..", "LONGPI~1.GIF", "A.GIF", "B.GIF", "C.RLE", "README", "SUB"}},
      {"\\pics\\*", kDirectory, {".", "..", "README", "SUB"}},
      {"\\pics\\?.GIF", 0, {"A.GIF", "B.GIF"}},
      {"\\pics\\*.XYZ", kAll, {}},
      {"\\pics\\a.gif", 0, {"A.GIF"}},
      {"\\pics\\longpicture.gif", 0, {"LONGPI~1.GIF"}},
      {"\\pics\\sub", 0, {}},
      {"\\pics\\sub", kDirectory, {"SUB"}},
      {"*.*", kDirectory, {"PICS", "TOP.GIF"}},  // no "." or ".." at a root
      {"C:*.GIF", 0, {"TOP.GIF"}},
      {"\\nope\\*.*", kAll, {"error 3"}},
      {"\\pics\\*\\*.GIF", kAll, {"error 3"}},
      {"\\pics\\", kAll, {"error 3"}},
      {"E:*.*", kAll, {"error 15"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(DosFind, RecordsCarrySizeAttributesAndStamp) {
  DosHandle h;
  // The seconds are even because a stamp stores them in steps of two; an odd value would not come
  // back the same.
  const DosStamp stamp = PackDosStamp({2001, 2, 3, 4, 5, 6});
  ASSERT_EQ(dos_.Open("\\pics\\a.gif", DosAccess::kRead, h), kDosOk);
  // The stamp can be set through a handle opened for reading. The file is made read-only after
  // that, so both changes show in one record.
  ASSERT_EQ(dos_.SetFileStamp(h, stamp), kDosOk);
  dos_.Close(h);
  MakeReadOnly(c_ / "pics" / "a.gif");

  DosFindRecord r;
  ASSERT_EQ(dos_.FindFirst("\\PICS\\A.GIF", 0, r), kDosOk);
  EXPECT_EQ(r.name, "A.GIF");
  EXPECT_EQ(r.size, 5u);
  EXPECT_EQ(r.attributes, kArchive | kReadOnly);
  EXPECT_EQ(r.stamp, stamp);
  ASSERT_EQ(dos_.FindFirst("\\pics\\s*.*", kDirectory, r), kDosOk);
  EXPECT_EQ(r.name, "SUB");
  EXPECT_EQ(r.attributes, kDirectory);
  EXPECT_EQ(r.size, 0u);
  // The end stays the end, and a copy carries on by itself.
  ASSERT_EQ(dos_.FindFirst("\\pics\\*.GIF", 0, r), kDosOk);
  // The position of the search travels in the record. Both stand at LONGPI~1.GIF here; r goes on
  // to A.GIF and B.GIF and then ends, while the copy still gets A.GIF next.
  DosFindRecord copy = r;
  EXPECT_EQ(dos_.FindNext(r), kDosOk);
  EXPECT_EQ(dos_.FindNext(r), kDosOk);
  EXPECT_EQ(dos_.FindNext(r), kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindNext(r), kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindNext(copy), kDosOk);
  EXPECT_EQ(copy.name, "A.GIF");
}

// Exists finds hidden files and directories without being given a mask. A link that leaves the
// drive counts as absent, like a missing name or a missing folder.
TEST_F(DosFind, ExistsSearchesWithEveryAttribute) {
  EXPECT_TRUE(dos_.Exists("\\pics\\.hidden.gif"));
  EXPECT_TRUE(dos_.Exists("\\PICS\\SUB"));
  EXPECT_TRUE(dos_.Exists("pics\\b.gif"));
  EXPECT_FALSE(dos_.Exists("\\pics\\escape.gif"));
  EXPECT_FALSE(dos_.Exists("\\pics\\none.gif"));
  EXPECT_FALSE(dos_.Exists("\\none\\a.gif"));
}

}  // namespace
}  // namespace dos_test
