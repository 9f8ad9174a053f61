// The terminal emulator: VT100-style and VT52 sequences, colours, the host
// queries, the hand-over to picture reception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vanto {

struct App;

class Emulator {
 public:
  explicit Emulator(App& app);
  void InitTerminal();
  void SelectEmulation(bool on);
  void EmulateChar(std::uint8_t b);
  void EmulateString(std::string_view s);
  // Sets textColour and backColour and the console attribute from them.
  void SetColours(std::uint8_t text, std::uint8_t back);
  // The console attribute for the present colours.
  std::uint8_t CurrentAttr() const;

  int TermLeft = 1, TermTop = 1, TermRight = 80, TermBottom = 24;
  std::uint8_t textColour = 7;
  std::uint8_t backColour = 0;

 private:
  App& app_;
};

}  // namespace vanto
