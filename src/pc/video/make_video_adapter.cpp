/*
 * Builds the adapter for the configured card and powers it on, so the caller receives it with its
 * start-up mode set.
 */
#include <memory>

#include "pc/video/cga.h"
#include "pc/video/ega.h"
#include "pc/video/mda_hercules.h"
#include "pc/video/vga.h"

namespace pc {

std::unique_ptr<VideoAdapter> MakeVideoAdapter(const VideoConfig& config, Memory& memory,
                                               PortBus& ports, const Clock& clock, const FontSet* fonts) {
  VideoConfig c = config;
  if (c.card != VideoCard::kVga) c.svga = SvgaChipset::kNone;  // only a VGA carries a chipset
  // Held as AdapterBase because the font and power-on calls below belong to that class.
  std::unique_ptr<AdapterBase> adapter;
  switch (c.card) {
    case VideoCard::kCga: adapter = std::make_unique<Cga>(c, memory, ports, clock); break;
    case VideoCard::kMcga: adapter = std::make_unique<Mcga>(c, memory, ports, clock); break;
    case VideoCard::kEga:
    case VideoCard::kEga64:
    case VideoCard::kEgaMono: adapter = std::make_unique<Ega>(c, memory, ports, clock); break;
    case VideoCard::kVga: adapter = std::make_unique<Vga>(c, memory, ports, clock); break;
    case VideoCard::kMda:
    case VideoCard::kHercules:
    case VideoCard::kHerculesPlus:
    case VideoCard::kInColor: adapter = std::make_unique<MdaHercules>(c, memory, ports, clock); break;
  }
  adapter->set_fonts(fonts);
  // Kept out of the constructors: while a base constructor runs, virtual hooks such as
  // initial_mode and ProgramMode do not reach the derived card.
  adapter->PowerOn();
  return adapter;
}

}  // namespace pc
