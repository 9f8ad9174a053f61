#include "core/macros.h"

namespace vanto {

Macros::Macros(App& app) : app_(app) {}
int Macros::LoadMacros(const std::string&) { return 2; }

}  // namespace vanto
