#include "core/config.h"

namespace vanto {

Configuration::Configuration(App& app) : app_(app) {}
void Configuration::ReadEnvironmentAndCommandLine() {}
void Configuration::ApplyLineOptions() {}
bool Configuration::ValidatePath(std::string&) { return true; }
void Configuration::RunViewer() {}

}  // namespace vanto
