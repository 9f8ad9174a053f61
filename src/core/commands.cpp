#include "core/commands.h"

#include "core/app.h"
#include "core/popups.h"

namespace vanto {

Commands::Commands(App& app) : app_(app) {}

void Commands::HandleKey(std::uint16_t code) {
  if (code & 0xFF) {
    app_.TypedCharacter(static_cast<std::uint8_t>(code & 0xFF));
    return;
  }
  if ((code >> 8) == 0x2D) app_.ExitProgram();  // Alt-X
  app_.popups->DrawStatusLine();
}

void Commands::ShowCommandsWindow() {}

}  // namespace vanto
