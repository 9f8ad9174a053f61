// A DOS file system over fresh temporary host folders: C: and D: mounted,
// and a folder beside them that no drive reaches.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"

namespace dos_test {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so no test sees files left by another.
class DosFixture : public ::testing::Test {
 protected:
  DosFixture() {
    std::string templ = (fs::temp_directory_path() / "vanto-dos-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in templ itself, so base_ has to be
    // taken after this call.
    if (!mkdtemp(templ.data())) std::abort();
    base_ = templ;
    fs::create_directory(c_ = base_ / "c");
    fs::create_directory(d_ = base_ / "d");
    fs::create_directory(outside_ = base_ / "outside");
    EXPECT_EQ(dos_.Mount('C', c_.string()), pc::kDosOk);
    EXPECT_EQ(dos_.Mount('d', d_.string()), pc::kDosOk);
  }
  // Tests take write permission away, so it is put back before the tree is removed. Links are
  // skipped because fs::permissions follows them and would act on the target.
  ~DosFixture() override {
    std::error_code ec;
    for (auto& p : fs::recursive_directory_iterator(base_, ec)) {
      if (p.is_symlink()) continue;
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(base_, ec);
  }

  static void Put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // A file that can't be opened also reads as "", so an empty result doesn't show that the file
  // exists.
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  fs::path base_, c_, d_, outside_;
  // Declared before dos_, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  host::PosixHostFiles host_;
  pc::DosFileSystem dos_{host_};
};

}  // namespace dos_test
