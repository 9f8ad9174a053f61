#include "core/dos_shell.h"

namespace vanto {

DosShell::DosShell(App& app) : app_(app) {}
void DosShell::Run(const std::string&) {}

}  // namespace vanto
