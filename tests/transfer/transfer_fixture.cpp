/*
 * Makes repeatable file contents and host options for a transfer, and turns the rendered screen
 * into text that tests can search.
 */
#include "transfer_fixture.h"

namespace vanto::test {

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string TestData(std::size_t size, std::uint32_t seed) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345;
    // Bits 23 to 30 are used because the lowest eight bits of this generator repeat every 256
    // steps.
    s[i] = static_cast<char>(x >> 23);
  }
  return s;
}

hostsim::bplus::HostOptions OptionsFor(const Mode& mode) {
  hostsim::bplus::HostOptions o;
  o.params.plain_b = mode.plain_b;
  o.params.check_method = mode.check;
  o.params.window_send = mode.window >= 2 ? 1 : 0;
  o.params.window_receive = mode.window >= 2 ? 1 : 0;
  return o;
}

std::string ScreenText(pc::Machine& machine) {
  pc::Frame v;
  machine.video().Render(v, pc::RenderDetail::kCellsOnly);
  const int width = v.columns + 1;
  // The extra column keeps its newline, so a search can't match across two rows; with 80 columns,
  // row r starts at 81 * r.
  std::string s(static_cast<std::size_t>(v.rows * width), '\n');
  for (int r = 0; r < v.rows; ++r)
    for (int c = 0; c < v.columns; ++c)
      s[static_cast<std::size_t>(r * width + c)] =
          static_cast<char>(v.cells[static_cast<std::size_t>((r * v.columns + c) * 2)]);
  return s;
}

}  // namespace vanto::test
