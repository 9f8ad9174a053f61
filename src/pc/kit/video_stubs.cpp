// Stand-ins for the display services until the adapters' model provides
// them: a colour card is a VGA, a monochrome one nothing graphic.
#include "pc/kit/adapter_detection.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"

namespace pc {

int DetectAdapterClass(Machine& machine) { return machine.video().kind() == VideoCard::Kind::kColour ? 9 : -2; }
int HerculesModel(Machine&) { return 0; }

std::uint8_t ScreenKit::startup_mode() const { return mono() ? 7 : 3; }
void ScreenKit::HerculesGraphics() {}
void ScreenKit::HerculesText() {}

int Machine::DosAllocate(std::uint16_t paragraphs, std::uint16_t& segment) {
  if (paragraphs > 0x1000) return 8;
  segment = 0x8000;
  return 0;
}
int Machine::DosFree(std::uint16_t) { return 0; }

void Memory::CopyIn(std::uint32_t linear, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Write8(linear + static_cast<std::uint32_t>(i), src[i]);
}

}  // namespace pc
