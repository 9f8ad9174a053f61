// The command keys and the commands window.
#pragma once

#include <cstdint>

namespace vanto {

struct App;

class Commands {
 public:
  explicit Commands(App& app);
  void HandleKey(std::uint16_t code);
  void ShowCommandsWindow();

 private:
  App& app_;
};

}  // namespace vanto
