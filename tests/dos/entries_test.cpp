// Erase, rename, directories and attributes.
#include "dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc;

// C: starts with one entry of each kind the calls treat differently: a plain file, a read-only
// one, a dot file, a folder with content and an empty one. Tests name them without a path because
// the current directory starts at the root of C:.
class DosEntries : public DosFixture {
 protected:
  DosEntries() {
    Put(c_ / "a.txt", "a");
    Put(c_ / "locked.txt", "keep");
    MakeReadOnly(c_ / "locked.txt");
    Put(c_ / ".hidden", "h");
    Put(c_ / "full" / "x.txt", "x");
    fs::create_directory(c_ / "empty");
    Put(d_ / "d.txt", "d");
  }
  std::uint8_t Attr(const char* path) {
    // Starts at a value no test expects, so a call that reports success without storing anything
    // shows up in the comparison.
    std::uint8_t a = 0xFF;
    EXPECT_EQ(dos_.GetAttributes(path, a), kDosOk) << path;
    return a;
  }
};

TEST_F(DosEntries, Delete) {
  EXPECT_EQ(dos_.Delete("A.TXT"), kDosOk);
  EXPECT_FALSE(fs::exists(c_ / "a.txt"));
  EXPECT_EQ(dos_.Delete("A.TXT"), kDosFileNotFound);
  EXPECT_EQ(dos_.Delete("NODIR\\A.TXT"), kDosPathNotFound);
  // On a POSIX host, removing a file depends on the permission of its folder, not of the file. The
  // refusal must therefore come from a check of the file's own read-only state.
  EXPECT_EQ(dos_.Delete("LOCKED.TXT"), kDosAccessDenied);
  EXPECT_EQ(dos_.Delete("EMPTY"), kDosAccessDenied);
  // Wildcards are not expanded here: LOCKED.TXT would match, yet the pattern is answered as a name
  // that doesn't exist.
  EXPECT_EQ(dos_.Delete("*.TXT"), kDosFileNotFound);
  EXPECT_TRUE(fs::exists(c_ / "locked.txt"));
}

// The steps build on each other: a.txt ends up in the empty folder, and FULL becomes FILLED, which
// the table and the current directory check below rely on.
TEST_F(DosEntries, Rename) {
  // Moves within the drive, under exactly the new spelling.
  ASSERT_EQ(dos_.Rename("a.txt", "\\EMPTY\\Moved.Txt"), kDosOk);
  EXPECT_EQ(Get(c_ / "empty" / "Moved.Txt"), "a");
  // A change of case only is a rename of the same file.
  ASSERT_EQ(dos_.Rename("\\empty\\moved.txt", "\\empty\\MOVED.TXT"), kDosOk);
  EXPECT_TRUE(fs::exists(c_ / "empty" / "MOVED.TXT"));
  ASSERT_EQ(dos_.Rename("FULL", "FILLED"), kDosOk);
  EXPECT_EQ(Get(c_ / "FILLED" / "x.txt"), "x");

  // Each row leaves both sides as they were. D: is mounted, so its row shows that a move between
  // drives is refused even when both are valid. A wildcard in the new name counts as a path error,
  // and the root can't be renamed.
  struct Case {
    const char* from;
    const char* to;
    DosError error;
  } cases[] = {
      {"LOCKED.TXT", "filled\\X.TXT", kDosAccessDenied},  // the target exists
      {"LOCKED.TXT", "D:\\L.TXT", kDosNotSameDevice},
      {"NOTHING.TXT", "N.TXT", kDosFileNotFound},
      {"LOCKED.TXT", "NODIR\\L.TXT", kDosPathNotFound},
      {"LOCKED.TXT", "L?.TXT", kDosPathNotFound},
      {"\\", "ROOT", kDosAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_.Rename(c.from, c.to), c.error) << c.from;
  // The first row named this file as its target, so its old content shows that rename doesn't
  // overwrite.
  EXPECT_EQ(Get(c_ / "FILLED" / "x.txt"), "x");

  // The current directory, or one above it, keeps its name.
  ASSERT_EQ(dos_.ChangeDir("\\FILLED"), kDosOk);
  EXPECT_EQ(dos_.Rename("\\FILLED", "\\OTHER"), kDosAccessDenied);
}

TEST_F(DosEntries, MakeAndRemoveDirectories) {
  ASSERT_EQ(dos_.MakeDir("\\New"), kDosOk);
  EXPECT_TRUE(fs::is_directory(c_ / "New"));
  // "NEW" meets the existing "New" because names compare without case, although a case-sensitive
  // host would accept both. A file holding the name blocks the new directory in the same way.
  EXPECT_EQ(dos_.MakeDir("NEW"), kDosAccessDenied);
  EXPECT_EQ(dos_.MakeDir("A.TXT"), kDosAccessDenied);
  EXPECT_EQ(dos_.MakeDir("NODIR\\SUB"), kDosPathNotFound);
  EXPECT_EQ(dos_.MakeDir("BAD*"), kDosPathNotFound);

  EXPECT_EQ(dos_.RemoveDir("FULL"), kDosAccessDenied);
  EXPECT_EQ(dos_.RemoveDir("NOTHERE"), kDosPathNotFound);
  // RemoveDir answers a plain file like a missing directory, with a path error and not with access
  // denied.
  EXPECT_EQ(dos_.RemoveDir("A.TXT"), kDosPathNotFound);
  EXPECT_EQ(dos_.RemoveDir("\\"), kDosCurrentDirectory);
  ASSERT_EQ(dos_.ChangeDir("EMPTY"), kDosOk);
  EXPECT_EQ(dos_.RemoveDir("\\EMPTY"), kDosCurrentDirectory);
  EXPECT_EQ(dos_.RemoveDir("."), kDosCurrentDirectory);
  // The directory has to stop being the current one first; after that the same removal succeeds,
  // even with a trailing backslash.
  ASSERT_EQ(dos_.ChangeDir(".."), kDosOk);
  EXPECT_EQ(dos_.RemoveDir("EMPTY\\"), kDosOk);
  EXPECT_FALSE(fs::exists(c_ / "empty"));
}

TEST_F(DosEntries, Attributes) {
  using namespace dos_attr;
  EXPECT_EQ(Attr("A.TXT"), kArchive);
  EXPECT_EQ(Attr("LOCKED.TXT"), kArchive | kReadOnly);
  // Hidden is derived from the leading dot of the host name. The archive bit shows on each file
  // here, but not on directories.
  EXPECT_EQ(Attr(".hidden"), kArchive | kHidden);
  EXPECT_EQ(Attr("FULL"), kDirectory);
  EXPECT_EQ(Attr("\\"), kDirectory);
  std::uint8_t a;
  EXPECT_EQ(dos_.GetAttributes("NONE", a), kDosFileNotFound);

  // Read-only lives in the host's write permission, both ways.
  ASSERT_EQ(dos_.SetAttributes("A.TXT", kReadOnly | kHidden | kSystem | kArchive), kDosOk);
  // Hidden and system are accepted without an error but don't stick: the host name has no leading
  // dot, so just archive and read-only come back.
  EXPECT_EQ(Attr("A.TXT"), kArchive | kReadOnly);
  EXPECT_EQ(fs::status(c_ / "a.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  DosHandle h;
  EXPECT_EQ(dos_.Open("A.TXT", DosAccess::kWrite, h), kDosAccessDenied);
  ASSERT_EQ(dos_.SetAttributes("LOCKED.TXT", 0), kDosOk);
  // Archive is still reported although the call passed 0, so the bit can't be cleared this way.
  EXPECT_EQ(Attr("LOCKED.TXT"), kArchive);
  ASSERT_EQ(dos_.Open("LOCKED.TXT", DosAccess::kWrite, h), kDosOk);
  dos_.Close(h);

  // The directory and volume bits describe what an entry is, so asking for them on a file is
  // refused.
  EXPECT_EQ(dos_.SetAttributes("A.TXT", kDirectory), kDosAccessDenied);
  EXPECT_EQ(dos_.SetAttributes("A.TXT", kVolume), kDosAccessDenied);
  EXPECT_EQ(dos_.SetAttributes("NONE", 0), kDosFileNotFound);

  // Create with the read-only bit: a read-only file whose handle still writes.
  ASSERT_EQ(dos_.Create("RO.DAT", kReadOnly, h), kDosOk);
  std::size_t n;
  // POSIX checks permission when a file is opened, not at each write, so a handle made together
  // with a read-only file stays writable until it is closed.
  EXPECT_EQ(dos_.Write(h, "ok", 2, n), kDosOk);
  dos_.Close(h);
  EXPECT_EQ(Attr("RO.DAT"), kArchive | kReadOnly);
  EXPECT_EQ(Get(c_ / "RO.DAT"), "ok");
}

}  // namespace
}  // namespace dos_test
