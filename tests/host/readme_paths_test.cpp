// The README's commands name programs and folders of the build trees the
// scripts make.  Each path in build/release (the tree scripts/demo.sh and
// the README's own build make, every program in it) is to be made by the
// build, as it is in this test's own tree, which has the same layout; each
// benchmark of build/figures is to be a target of bench/; and no command
// names a tree nothing makes (build/package is scripts/package.sh's,
// build/asan and build/fuzz are scripts/test.sh's).  A build command of the
// README or the notes says how many jobs it runs: a bare -j is as many
// compilers at once as there are files, more than a machine's memory holds.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReadmePaths, EveryBuildPathIsMadeByTheTreeItNames) {
  const std::string readme = Slurp(fs::path(VANTO_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(readme.empty());
  // Every word that starts with build/, up to the first character a path
  // of these trees does not hold.
  std::set<std::string> paths;
  const auto in_path = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_./-", c); };
  for (std::size_t at = readme.find("build/"); at != std::string::npos; at = readme.find("build/", at + 1)) {
    if (at > 0 && in_path(readme[at - 1])) continue;
    std::size_t end = at;
    while (end < readme.size() && in_path(readme[end])) ++end;
    paths.insert(readme.substr(at, end - at));
  }
  ASSERT_FALSE(paths.empty());
  for (std::string path : paths) {
    while (path.size() > 1 && (path.back() == '.' || path.back() == '/')) path.pop_back();
    const std::size_t slash = path.find('/', 6);
    const std::string tree = path.substr(6, slash == std::string::npos ? std::string::npos : slash - 6);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    ASSERT_TRUE(tree == "release" || tree == "package" || tree == "figures" || tree == "asan" ||
                tree == "fuzz")
        << path << ": a tree no script or command makes";
    if (tree == "release" && !rest.empty()) {
      EXPECT_TRUE(fs::exists(fs::path(VANTO_BUILD_DIR) / rest)) << path << " is not made by the build";
    } else if (tree == "figures" && rest.rfind("bench/", 0) == 0) {
      // bench/AREA/PROGRAM: a target of that benchmark folder.
      const fs::path program = fs::path(rest);
      const std::string lists = Slurp(fs::path(VANTO_SOURCE_DIR) / program.parent_path() / "CMakeLists.txt");
      EXPECT_NE(lists.find("add_executable(" + program.filename().string() + " "), std::string::npos)
          << path << " is not a benchmark of " << program.parent_path();
    }
  }
}

TEST(ReadmePaths, EveryBuildCommandSaysHowManyJobs) {
  std::vector<fs::path> files = {fs::path(VANTO_SOURCE_DIR) / "README.md"};
  for (const auto& entry : fs::directory_iterator(fs::path(VANTO_SOURCE_DIR) / "docs"))
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  for (const fs::path& file : files) {
    std::istringstream lines(Slurp(file));
    for (std::string line; std::getline(lines, line);) {
      if (line.find("cmake --build") == std::string::npos) continue;
      std::istringstream words(line);
      for (std::string word; words >> word;)
        EXPECT_NE(word, "-j") << file.filename().string() << ": " << line;
    }
  }
}

}  // namespace
