/*
 * Queues files for drive C:, builds a simulated machine around them, and reads cells, rows and the
 * marker back from its text screen. The queue has to be filled before a start, which writes it to
 * the new machine's drive; the key and screen helpers then work on that machine through `h`. A
 * start leaves the queue as it was, so a second start in one test gets the same files again unless
 * the test clears them.
 */
#include "viewer_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "image/pick_list.h"

namespace vanto::test {

namespace {
void Put(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}
}  // namespace

std::filesystem::path ViewerTest::LibraryDir() { return HOSTSIM_PICTURE_DIR; }

std::string ViewerTest::LibraryFile(const std::string& name) {
  std::ifstream in(LibraryDir() / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  // The failure is not fatal: the caller still gets the empty string and runs on.
  if (s.str().empty()) ADD_FAILURE() << "no library picture " << name;
  return s.str();
}

void ViewerTest::AddFile(const std::string& name, const std::string& contents) {
  files_.emplace_back(name, contents);
}

void ViewerTest::AddPicture(const std::string& libraryName, const std::string& name) {
  AddFile(name.empty() ? libraryName : name, LibraryFile(libraryName));
}

void ViewerTest::AddNumberedFiles(int count, const std::string& extension) {
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.%s", i, extension.c_str());
    // Six bytes of signature and no picture: enough for a list entry.
    AddFile(name, "GIF87a");
  }
}

void ViewerTest::StartViewer(std::vector<std::string> args, HarnessOptions options, bool settle) {
  args.insert(args.begin(), "/O");
  StartWith(std::move(args), std::move(options), settle);
}

void ViewerTest::StartWith(std::vector<std::string> args, HarnessOptions options, bool settle) {
  options.args = std::move(args);
  h = std::make_unique<VantoHarness>(options);
  // The drive's folder comes from the harness, and the files must be in it before Launch lets the
  // program look for them.
  for (const auto& [name, contents] : files_) Put(h->drive_c() / name, contents);
  h->Launch();
  if (settle) {
    ASSERT_TRUE(h->RunUntilIdle());
  }
}

void ViewerTest::StartTerminal(HarnessOptions options) {
  h = std::make_unique<VantoHarness>(options);
  for (const auto& [name, contents] : files_) Put(h->drive_c() / name, contents);
  h->Start();
}

void ViewerTest::Press(std::uint16_t key) {
  h->Key(key);
  ASSERT_TRUE(h->RunUntilIdle());
}

void ViewerTest::Press(const std::vector<std::uint16_t>& keys) {
  h->Keys(keys);
  ASSERT_TRUE(h->RunUntilIdle());
}

Cell ViewerTest::CellAt(int row, int column) const {
  // Columns count from 1 and a cell is 15 wide: column 16 reads offsets 15 to 29.
  return {row, column, Trim(h->Row(row).substr(static_cast<std::size_t>(column - 1), 15))};
}

std::optional<Cell> ViewerTest::Marker() const {
  const std::uint8_t tagged = PickList::TagColour(kBarAttr);
  // Five cells a row, at columns 1, 16, 31, 46 and 61.
  for (int row = 2; row <= 21; ++row)
    for (int column = 1; column <= 61; column += 15) {
      const std::uint8_t a = h->AttrAt(row, column);
      if (a == kBarAttr || a == tagged) return CellAt(row, column);
    }
  return std::nullopt;
}

std::string ViewerTest::Status() const { return h->RowText(22); }

std::string ViewerTest::Rows() const {
  std::string s;
  for (int r = 1; r <= 24; ++r) s += h->RowText(r) + "\n";
  return s;
}

}  // namespace vanto::test
