// Function-key macros: forty slots read from a text file, and the small
// language they are written in (control codes, port settings, text asked
// from the user, pauses, waits for the host, DOS commands).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/macro_language.h"

namespace vanto {

struct App;

class Macros {
 public:
  static constexpr int kSlots = macro::kSlots;
  static constexpr std::string_view kShellPrefix = macro::kShellPrefix;
  static constexpr int kPauseSteps = 450;

  explicit Macros(App& app);

  // Reads the macros file into the slots: 0 or the DOS error code.  When
  // the file cannot be opened the slots stay as they were.
  int LoadMacros(const std::string& fileName);
  // The stored text of a slot (0 to 39); empty for an empty slot.
  std::string SlotText(int slot) const;

  static std::string DecodeCarets(std::string_view text) { return macro::DecodeCarets(text); }
  // The codes of a stored text resolved with the present port settings and
  // the "Macro insert: " prompt; waits become marks and fill the wait
  // lists.  A DOS command comes back behind "@O ".
  std::string ExpandMacro(std::string_view stored);
  // Sends an expanded text, pausing and waiting as its marks say; the
  // terminal keeps running meanwhile.
  void SendMacro(std::string_view expanded);

  // The wait lists of the last expansion, in the order of their codes.
  std::vector<char> waitChars;
  std::vector<std::string> waitStrings;

 private:
  void Pause();
  bool WaitForChar(char c);
  bool WaitForText(const std::string& text);
  App& app_;
};

}  // namespace vanto
