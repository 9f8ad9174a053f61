// The host's file calls answer in DOS error codes: the host layer
// translates its own error numbers, so the machine sees nothing else.
#include <functional>

#include "dos_fixture.h"

namespace dos_test {
namespace {

using pc::HostAccess;
using pc::HostCreate;

// The calls go straight to host_, not through dos_, so the codes checked are the host layer's own.
class HostErrorsTest : public DosFixture {};

TEST_F(HostErrorsTest, EveryFailureComesAsADosCode) {
  Put(c_ / "file.txt", "data");
  fs::create_directory(c_ / "dir");
  const std::string c = c_.string();
  // Shared by the open cases. Each of them is expected to fail, so no handle is left to close.
  pc::FilePort::Handle h = -1;
  pc::HostStat st;
  std::vector<pc::HostDirEntry> entries;
  // The call is stored and runs only in the loop at the end, after the table is complete.
  struct Case {
    const char* what;
    std::function<pc::DosError()> call;
    pc::DosError expected;
  };
  // The path is appended to the folder's name as it is, so it must begin with a slash.
  const auto open = [&](const std::string& path, HostAccess access, HostCreate create) {
    return host_.Open(c + path, access, create, 0666, h);
  };
  // A missing last name is "file not found", even for a folder to be listed, while a file used as
  // a folder on the way is "path not found". The refused calls leave the files as they were, so no
  // case depends on one before it.
  const Case cases[] = {
      {"open of a missing file", [&] { return open("/none", HostAccess::kRead, HostCreate::kExisting); },
       pc::kDosFileNotFound},
      {"open through a file", [&] { return open("/file.txt/x", HostAccess::kRead, HostCreate::kExisting); },
       pc::kDosPathNotFound},
      {"open of a directory", [&] { return open("/dir", HostAccess::kRead, HostCreate::kExisting); },
       pc::kDosAccessDenied},
      {"new file over an old one", [&] { return open("/file.txt", HostAccess::kReadWrite, HostCreate::kNew); },
       pc::kDosFileExists},
      {"list of a missing folder", [&] { return host_.List(c + "/none", entries); }, pc::kDosFileNotFound},
      {"stat of a missing name", [&] { return host_.Stat(c + "/none", st); }, pc::kDosFileNotFound},
      {"rename onto a file", [&] { return host_.Rename(c + "/dir", c + "/file.txt"); }, pc::kDosFileExists},
      {"removing a folder that holds a file", [&] { return host_.RemoveDir(c); }, pc::kDosAccessDenied},
      {"read from no file",
       [&] {
         // Valid places for the result, so that the handle of -1 is the only thing wrong with the
         // call.
         std::size_t done = 0;
         char b;
         return host_.Read(-1, &b, 1, done);
       },
       pc::kDosInvalidHandle},
      {"close of no file", [&] { return host_.Close(-1); }, pc::kDosInvalidHandle},
  };
  for (const Case& k : cases) EXPECT_EQ(k.call(), k.expected) << k.what;
}

// The shell shows DOS's words; the program's own messages the same words
// inside a sentence of theirs.
TEST(DosErrorWords, OneWordingForTheShellAndForThePrograms) {
  // The two wordings differ only in the first letter's case. A code without words of its own, such
  // as 50, gives its number, and there DOS keeps its capitals in both forms.
  const struct {
    pc::DosError error;
    const char* message;
    const char* text;
  } cases[] = {
      {pc::kDosAccessDenied, "Access denied", "access denied"},
      {pc::kDosNoMoreFiles, "File not found", "file not found"},
      {pc::kDosDiskFull, "Insufficient disk space", "insufficient disk space"},
      {pc::kDosSharingViolation, "Sharing violation", "sharing violation"},
      {static_cast<pc::DosError>(50), "DOS error 50", "DOS error 50"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::DosErrorMessage(c.error), c.message);
    EXPECT_EQ(pc::DosErrorText(c.error), c.text);
  }
}

}  // namespace
}  // namespace dos_test
