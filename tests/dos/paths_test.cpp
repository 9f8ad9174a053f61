// Drives, paths, case, aliases, and keeping programs inside their drives.
#include <set>

#include "dos_fixture.h"

namespace dos_test {
namespace {

using namespace pc;

// C: holds two files that differ in case alone, a long name, and four links: a folder and a file
// outside, a target outside that doesn't exist, and "inner", which stays on the drive.
class DosPaths : public DosFixture {
 protected:
  DosPaths() {
    Put(c_ / "DL" / "Picture.gif", "gif");
    fs::create_directories(c_ / "pics" / "sub");
    Put(c_ / "pics" / "a.txt", "in pics");
    Put(c_ / "README.TXT", "upper");
    Put(c_ / "readme.txt", "lower");
    Put(c_ / "longfilename.txt", "long");
    Put(outside_ / "secret.txt", "secret");
    fs::create_directory_symlink(outside_, c_ / "out");
    fs::create_symlink(outside_ / "secret.txt", c_ / "secret.lnk");
    fs::create_symlink(outside_ / "nothing.txt", c_ / "dangling");
    fs::create_directory_symlink(c_ / "pics", c_ / "inner");
  }

  // Reads a whole file through DOS; "" with the error code on failure.
  std::string Slurp(const std::string& path) {
    DosHandle h;
    // Success is zero, so the condition holds for failures alone. The number goes into the text:
    // "error 3" is a path error, "error 5" access denied.
    if (DosError e = dos_.Open(path, DosAccess::kRead, h)) return "error " + std::to_string(e);
    char buf[256];
    std::size_t n = 0;
    dos_.Read(h, buf, sizeof buf, n);
    dos_.Close(h);
    return std::string(buf, n);
  }
};

TEST_F(DosPaths, FullPathTable) {
  // Relative rows below start from \PICS, so sub\..\..\DL climbs to the root and then finds DL.
  ASSERT_EQ(dos_.ChangeDir("\\pics"), kDosOk);
  // FullPath doesn't need the name to exist, but what exists is shown by its DOS name, so a long
  // name turns into its alias. A missing folder followed by ".." cancels out. A file in the place
  // of a folder is still an error.
  struct Case {
    const char* path;
    DosError error;
    const char* full;
  } cases[] = {
      {"C:\\dl\\picture.gif", kDosOk, "C:\\DL\\PICTURE.GIF"},
      {"c:/DL/Picture.GIF", kDosOk, "C:\\DL\\PICTURE.GIF"},
      {"sub\\..\\..\\DL", kDosOk, "C:\\DL"},
      {"..\\..\\..\\readme.txt", kDosOk, "C:\\README.TXT"},
      {"/dl/./new.txt", kDosOk, "C:\\DL\\NEW.TXT"},
      {"\\longfilename.txt", kDosOk, "C:\\LONGFI~1.TXT"},
      {"\\longfi~1.txt", kDosOk, "C:\\LONGFI~1.TXT"},
      {"nope\\x.txt", kDosOk, "C:\\PICS\\NOPE\\X.TXT"},
      {"nope\\..\\sub\\", kDosOk, "C:\\PICS\\SUB"},
      {".", kDosOk, "C:\\PICS"},
      {"C:", kDosOk, "C:\\PICS"},
      {"D:file", kDosOk, "D:\\FILE"},
      {"\\", kDosOk, "C:\\"},
      {"\\readme.txt\\x", kDosPathNotFound, ""},
      {"", kDosPathNotFound, ""},
      {"E:\\x", kDosInvalidDrive, ""},
  };
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(dos_.FullPath(c.path, full), c.error) << c.path;
    if (!c.error) {
      EXPECT_EQ(full, c.full) << c.path;
    }
  }
}

TEST_F(DosPaths, CurrentDirectoryPerDrive) {
  std::string dir;
  ASSERT_EQ(dos_.ChangeDir("c:\\PICS\\sub\\"), kDosOk);
  ASSERT_EQ(dos_.ChangeDir("D:\\"), kDosOk);  // D:'s directory, not the current drive
  EXPECT_EQ(dos_.current_drive(), 'C');
  // Drive 0 stands for the current drive, here C:, which the change of directory on D: didn't
  // touch.
  ASSERT_EQ(dos_.GetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "C:\\PICS\\SUB");
  ASSERT_EQ(dos_.GetCurrentDir('d', dir), kDosOk);
  EXPECT_EQ(dir, "D:\\");
  EXPECT_EQ(Slurp("..\\a.txt"), "in pics");

  // Failed changes leave the current drive and directories alone; the switch to D: below starts
  // from that state.
  EXPECT_EQ(dos_.ChangeDir("\\nope"), kDosPathNotFound);
  EXPECT_EQ(dos_.ChangeDir("\\readme.txt"), kDosPathNotFound);
  EXPECT_EQ(dos_.ChangeDir("E:\\"), kDosInvalidDrive);
  EXPECT_EQ(dos_.GetCurrentDir('E', dir), kDosInvalidDrive);
  EXPECT_EQ(dos_.SetCurrentDrive('E'), kDosInvalidDrive);
  EXPECT_EQ(dos_.last_error(), kDosInvalidDrive);
  ASSERT_EQ(dos_.SetCurrentDrive('d'), kDosOk);
  ASSERT_EQ(dos_.GetCurrentDir(0, dir), kDosOk);
  EXPECT_EQ(dir, "D:\\");
}

TEST_F(DosPaths, MountChecksLetterAndFolder) {
  EXPECT_EQ(dos_.Mount('1', c_.string()), kDosInvalidDrive);
  EXPECT_EQ(dos_.Mount('E', (base_ / "missing").string()), kDosPathNotFound);
  EXPECT_EQ(dos_.Mount('E', (c_ / "README.TXT").string()), kDosPathNotFound);
  EXPECT_FALSE(dos_.IsMounted('E'));
  // Once unmounted, the letter is an invalid drive again, rather than a drive with a missing file.
  dos_.Unmount('D');
  DosHandle h;
  EXPECT_EQ(dos_.Open("D:\\X", DosAccess::kRead, h), kDosInvalidDrive);
}

TEST_F(DosPaths, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(Slurp("C:\\dl\\PICTURE.GIF"), "gif");
  // Of two case twins the first in byte order has the plain name.
  EXPECT_EQ(Slurp("readme.txt"), "upper");
  // "README.TXT" sorts first, since capitals come before small letters in byte order. Its twin can
  // be reached by the alias alone.
  EXPECT_EQ(Slurp("README~1.TXT"), "lower");
  // A long host name opens by its alias and by its own spelling.
  EXPECT_EQ(Slurp("LONGFI~1.TXT"), "long");
  // The name is too long for 8.3 but is still compared with the host name, without regard to case.
  EXPECT_EQ(Slurp("LongFileName.TXT"), "long");
}

// Two separate systems must give the same aliases for one folder, because a program may have
// stored a short name in an earlier run. dos_ looks at the folder before zzz.txt is added, and
// other resolves its first name after.
TEST_F(DosPaths, AliasesAreStableForTheSameDirectory) {
  std::string first, again;
  ASSERT_EQ(dos_.FullPath("\\readme.txt", first), kDosOk);
  host::PosixHostFiles other_host;
  DosFileSystem other(other_host);
  ASSERT_EQ(other.Mount('C', c_.string()), kDosOk);
  Put(c_ / "zzz.txt", "");
  for (const char* name : {"\\longfilename.txt", "\\README~1.TXT"}) {
    ASSERT_EQ(dos_.FullPath(name, first), kDosOk);
    ASSERT_EQ(other.FullPath(name, again), kDosOk);
    EXPECT_EQ(first, again) << name;
  }
}

TEST_F(DosPaths, NewFilesKeepTheProgramsSpelling) {
  DosHandle h;
  ASSERT_EQ(dos_.Create("\\dl\\sunset.GIF", 0, h), kDosOk);
  dos_.Close(h);
  // The folder is found without regard to case and keeps its host spelling "DL"; the program's
  // spelling applies to the new last name.
  EXPECT_TRUE(fs::exists(c_ / "DL" / "sunset.GIF"));
  // Creating an existing name empties that host file instead of adding one.
  ASSERT_EQ(dos_.Create("\\DL\\PICTURE.GIF", 0, h), kDosOk);
  dos_.Close(h);
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(c_ / "DL")) names.insert(e.path().filename().string());
  // A "PICTURE.GIF" beside "Picture.gif" would make a third name here.
  EXPECT_EQ(names, (std::set<std::string>{"Picture.gif", "sunset.GIF"}));
  EXPECT_EQ(Get(c_ / "DL" / "Picture.gif"), "");
}

TEST_F(DosPaths, NothingOutsideTheDriveIsReached) {
  DosHandle h;
  // ".." stops at the root.
  EXPECT_EQ(Slurp("\\..\\..\\outside\\secret.txt"), "error 3");
  // The extra ".." steps are dropped at the root, so this is C:\README.TXT. In the line before,
  // the same rule makes the path \OUTSIDE\SECRET.TXT on C:, which has no such folder.
  EXPECT_EQ(Slurp("..\\..\\readme.txt"), "upper");
  // Links that lead out are refused, whichever way they are used.
  EXPECT_EQ(Slurp("\\out\\secret.txt"), "error 5");
  EXPECT_EQ(Slurp("\\secret.lnk"), "error 5");
  EXPECT_EQ(dos_.ChangeDir("\\out"), kDosAccessDenied);
  EXPECT_EQ(dos_.Create("\\out\\new.txt", 0, h), kDosAccessDenied);
  // A plain host create would follow the link and make nothing.txt in the outside folder, so the
  // refusal has to cover links whose target doesn't exist yet.
  EXPECT_EQ(dos_.Create("\\DANGLING", 0, h), kDosAccessDenied);
  EXPECT_FALSE(fs::exists(outside_ / "nothing.txt"));
  // Even calls that would touch just the link itself are refused, and Rename checks its target as
  // well as its source.
  EXPECT_EQ(dos_.Delete("\\secret.lnk"), kDosAccessDenied);
  EXPECT_EQ(dos_.Rename("\\secret.lnk", "\\mine.txt"), kDosAccessDenied);
  EXPECT_EQ(dos_.Rename("\\readme.txt", "\\out\\readme.txt"), kDosAccessDenied);
  std::string host;
  EXPECT_EQ(dos_.HostPath("\\out", host), kDosAccessDenied);
  EXPECT_FALSE(dos_.Exists("\\secret.lnk"));
  EXPECT_EQ(Get(outside_ / "secret.txt"), "secret");
  // A link that stays inside works, also on a drive mounted through a link.
  EXPECT_EQ(Slurp("\\inner\\a.txt"), "in pics");
  fs::create_directory_symlink(c_, base_ / "clink");
  // The link "inner" resolves to a path below the real C: folder, not below "clink". The check for
  // staying inside therefore has to compare with the resolved root, or this file would be refused.
  ASSERT_EQ(dos_.Mount('E', (base_ / "clink").string()), kDosOk);
  EXPECT_EQ(Slurp("E:\\inner\\a.txt"), "in pics");
}

TEST_F(DosPaths, HostPathOfFilesAndDirectories) {
  std::string host;
  ASSERT_EQ(dos_.HostPath("\\DL\\PICTURE.GIF", host), kDosOk);
  // Compares the identity of the files, not the text, so the path may be spelled differently.
  EXPECT_TRUE(fs::equivalent(host, c_ / "DL" / "Picture.gif"));
  ASSERT_EQ(dos_.HostPath("C:\\", host), kDosOk);
  EXPECT_TRUE(fs::equivalent(host, c_));
  // Unlike FullPath, HostPath needs the entry to exist.
  EXPECT_EQ(dos_.HostPath("\\nothing", host), kDosFileNotFound);
}

}  // namespace
}  // namespace dos_test
