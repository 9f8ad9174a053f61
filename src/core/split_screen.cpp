#include "core/split_screen.h"

namespace vanto {

SplitScreen::SplitScreen(App& app) : app_(app) {}
void SplitScreen::Init() {}
void SplitScreen::Run() {}

}  // namespace vanto
