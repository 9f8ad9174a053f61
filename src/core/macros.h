// Function-key macros.
#pragma once

#include <string>

namespace vanto {

struct App;

class Macros {
 public:
  explicit Macros(App& app);
  int LoadMacros(const std::string& fileName);

 private:
  App& app_;
};

}  // namespace vanto
