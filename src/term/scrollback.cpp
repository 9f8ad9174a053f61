#include "term/scrollback.h"

#include <algorithm>
#include <cstring>

#include "serial/settings.h"

namespace vanto {

namespace {
constexpr std::size_t kRowBytes = 2 * Scrollback::kColumns;

// Trailing blanks and control characters do not make two lines differ.
std::string_view TrimTrailing(std::string_view s) {
  while (!s.empty() && static_cast<std::uint8_t>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}
}  // namespace

Scrollback::Scrollback(pc::ScreenKit& kit, pc::Heap& heap, const TerminalSettings& settings)
    : kit_(kit), heap_(heap), settings_(settings) {}

std::uint8_t* Scrollback::Row(int r) const {
  int stored = first_ + r - 1;
  if (stored >= rows_) stored -= rows_;
  return buffer_.as<std::uint8_t>() + static_cast<std::size_t>(stored) * kRowBytes;
}

void Scrollback::BlankRow(int r) {
  std::uint8_t* p = Row(r);
  for (int x = 0; x < kColumns; ++x) {
    p[2 * x] = ' ';
    p[2 * x + 1] = scrollbackAttr;
  }
}

bool Scrollback::CreateScrollback() {
  scrollbackReady = false;
  buffer_.Reset();
  rows_ = 0;
  first_ = 0;
  scrollbackNext = 1;
  const int n = settings_.scrollbackLines;
  if (n <= 0) return false;
  buffer_ = pc::HeapBlock(heap_, kRowBytes * static_cast<std::size_t>(n));
  if (!buffer_) return false;
  rows_ = n;
  for (int r = 1; r <= rows_; ++r) BlankRow(r);
  return scrollbackReady = true;
}

std::string Scrollback::ReadScrollbackRow(int r) const {
  if (!scrollbackReady || r < 1 || r > rows_) return {};
  std::string s(kColumns, ' ');
  const std::uint8_t* p = Row(r);
  for (int x = 0; x < kColumns; ++x) s[static_cast<std::size_t>(x)] = static_cast<char>(p[2 * x]);
  return s;
}

void Scrollback::PushScrollbackLine(std::string_view line) {
  if (!scrollbackReady) return;
  // The last line stored, read in place (a line scrolls away every few
  // dozen bytes a host sends).
  char last[kColumns];
  std::string_view prev;
  if (scrollbackNext >= 2) {
    const std::uint8_t* q = Row(scrollbackNext - 1);
    for (int x = 0; x < kColumns; ++x) last[x] = static_cast<char>(q[2 * x]);
    prev = std::string_view(last, kColumns);
  }
  // A line that repeats the last one stored (a run of empty lines, say) is
  // kept once.
  if (TrimTrailing(prev) == TrimTrailing(line)) return;
  std::uint8_t* p = Row(scrollbackNext);
  const int n = std::min<int>(static_cast<int>(line.size()), kColumns);
  for (int x = 0; x < n; ++x) {
    p[2 * x] = static_cast<std::uint8_t>(line[static_cast<std::size_t>(x)]);
    p[2 * x + 1] = scrollbackAttr;
  }
  if (scrollbackNext < rows_) {
    ++scrollbackNext;
    return;
  }
  // Full: the oldest line goes, and the last row stays blank.
  if (++first_ == rows_) first_ = 0;
  BlankRow(rows_);
}

}  // namespace vanto
