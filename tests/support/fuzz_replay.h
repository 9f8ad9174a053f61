// Replays the inputs kept for a fuzz target (its seeds, or the inputs it once
// failed on) through the target's own body, so that a fault found once stays
// caught by the ordinary tests: a broken rule traps or trips a sanitizer.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace vanto::test {

using FuzzBody = std::function<void(const std::uint8_t*, std::size_t)>;

// Runs every file of `folder` through `body`, notes (*.md) aside; a folder
// that is not there runs nothing. Returns how many inputs ran.
inline int ReplayFuzzInputs(const std::filesystem::path& folder, const FuzzBody& body) {
  int replayed = 0;
  if (!std::filesystem::is_directory(folder)) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    body(input.data(), input.size());
    ++replayed;
  }
  return replayed;
}

}  // namespace vanto::test
