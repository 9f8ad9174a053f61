/*
 * Turns the shared VGA core into a particular card by adding the DAC, the extended modes and one
 * SVGA family's hook table, chosen once at construction. The standard ports, modes and registers
 * are handled first or by the core, and the hooks get only what is left. State lives in the public
 * register blocks, which the hooks read and write directly. After a mode set, the window bases for
 * the banks are worked out again from those registers. With no chipset the hook pointer is null
 * and the hook paths fall through.
 */
#include "pc/video/vga.h"

#include "pc/video/cga.h"
#include "pc/video/dac_bios.h"
#include "pc/video/ega.h"

namespace pc {

namespace {
constexpr std::size_t kVgaMemory = 0x40000;

void LoadDac(vga::Dac& dac, Rgb (*colour)(int)) {
  for (int i = 0; i < 64; ++i) {
    const Rgb c = colour(i);
    dac.Set(i, c.r >> 2, c.g >> 2, c.b >> 2);
  }
}
}  // namespace

// The base class is constructed before hooks_, so the memory size has to come from separate
// HooksFor calls; reading hooks_ there would read an uninitialised member.
Vga::Vga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : VgaCore(config, memory, ports, clock, HooksFor(config.svga) ? HooksFor(config.svga)->memory : kVgaMemory),
      hooks_(HooksFor(config.svga)) {
  if (!hooks_) return;
  for (const PortRange& range : hooks_->ports) ports_.Claim(range.first, range.second, this);
  // FindMode hands out pointers into this vector, so it must not grow after construction.
  for (const SvgaMode& m : hooks_->modes) extended_modes_.push_back(ExtendedMode(m.number, m.width, m.height));
}

Vga::~Vga() = default;

// A number in both tables gives the standard mode. Video 7 and Everex modes are not found here,
// only through ExtendedCall.
const ModeInfo* Vga::FindMode(std::uint8_t number) const {
  if (const ModeInfo* m = pc::FindMode(modes::Vga(), number)) return m;
  if (hooks_ && hooks_->call == SvgaModeCall::kSetMode) return pc::FindMode(extended_modes_, number);
  return nullptr;
}

void Vga::ProgramMode(const ModeInfo& m) {
  VgaCore::ProgramMode(m);
  const bool extended = pc::FindMode(modes::Vga(), m.number) == nullptr;
  dac.pel_mask = 0xFF;
  // Tested before the height, because the 256-colour mode 13h is also 200 lines high.
  if (m.layout == Layout::kPacked256)
    LoadDefaultDac(dac);
  else if (m.mono)
    LoadDac(dac, &Ega::MonochromeLevel);
  else if (!m.text() && m.height == 200)
    LoadDac(dac, &Ega::TwoHundredLineColour);
  else
    LoadDac(dac, &Ega::EnhancedColour);
  set_extended_mode(extended);
  // The order matters: Video 7's window depends on the extended flag, and the reset must select
  // bank 0 before RegistersChanged derives the window from it.
  if (hooks_) hooks_->reset(*this, extended);
  RegistersChanged();
}

void Vga::FillPalette(Frame& f) const {
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = {vga::Expand6(dac.rgb[i * 3u]), vga::Expand6(dac.rgb[i * 3u + 1]),
                                              vga::Expand6(dac.rgb[i * 3u + 2])};
}

bool Vga::InOther(std::uint16_t port, std::uint8_t& value) {
  switch (port) {
    case 0x3C6: value = dac.pel_mask; return true;
    case 0x3C7: value = dac.state(); return true;
    case 0x3C8: value = dac.write_index; return true;
    case 0x3C9: value = dac.ReadData(); return true;
    default: break;
  }
  if (!hooks_ || !hooks_->in) return false;
  for (const PortRange& range : hooks_->ports) {
    if (port >= range.first && port <= range.second) {
      value = hooks_->in(*this, port);
      return true;
    }
  }
  return false;
}

bool Vga::OutOther(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C6: dac.pel_mask = value; return true;
    case 0x3C7: dac.SetReadIndex(value); return true;
    case 0x3C8: dac.SetWriteIndex(value); return true;
    case 0x3C9: dac.WriteData(value); return true;
    default: break;
  }
  if (!hooks_ || !hooks_->out) return false;
  for (const PortRange& range : hooks_->ports) {
    if (port >= range.first && port <= range.second) {
      hooks_->out(*this, port, value);
      return true;
    }
  }
  return false;
}

// A null hook counts as not taken. A read may change state: Trident's index 0Bh switches register
// sets.
bool Vga::ReadSequencer(std::uint8_t index, std::uint8_t& value) {
  return hooks_ && hooks_->read_sequencer && hooks_->read_sequencer(*this, index, value);
}

bool Vga::WriteSequencer(std::uint8_t index, std::uint8_t value) {
  return hooks_ && hooks_->write_sequencer && hooks_->write_sequencer(*this, index, value);
}

bool Vga::WriteGraphics(std::uint8_t index, std::uint8_t value) {
  return hooks_ && hooks_->write_graphics && hooks_->write_graphics(*this, index, value);
}

void Vga::RegistersChanged() {
  if (!hooks_) return;
  std::uint32_t read = 0, write = 0;
  // Called without a null check, as is reset, so a family's table must supply both. For Tseng, 4Ah
  // gives read base 20000h (bank 2) and write base 10000h (bank 1).
  hooks_->windows(*this, read, write);
  SetWindowBases(read, write);
}

bool Vga::PaletteService(Registers& r) {
  if (VgaCore::PaletteService(r)) return true;
  const std::uint8_t al = static_cast<std::uint8_t>(r.ax);
  const std::uint8_t bl = static_cast<std::uint8_t>(r.bx);
  switch (al) {
    case 0x07:  // read one palette register: BL, into BH
      r.bx = static_cast<std::uint16_t>((attr.reg[bl & 0x0F] << 8) | bl);
      return true;
    case 0x08:
      r.bx = static_cast<std::uint16_t>((attr.reg[vga::AttributeController::kOverscan] << 8) | bl);
      return true;
    case 0x09:
      // Sixteen palette registers, then the overscan as the 17th byte; the cast wraps the offset
      // within the segment.
      for (int i = 0; i < 17; ++i)
        memory_.Write8(Linear(r.es, static_cast<std::uint16_t>(r.dx + i)),
                       attr.reg[i < 16 ? static_cast<std::size_t>(i) : vga::AttributeController::kOverscan]);
      return true;
    default:
      break;
  }
  if (!DacBios(dac, memory_, r)) return false;
  Changed();
  return true;
}

bool Vga::ExtendedCall(Registers& r) {
  if (!hooks_) return false;
  const bool video7 = hooks_->call == SvgaModeCall::kVideo7;
  const bool everex = hooks_->call == SvgaModeCall::kEverex;
  if (video7 && r.ax == 0x6F00) {
    r.bx = 0x5637;  // "V7": the extensions are there
    return true;
  }
  if ((video7 && r.ax == 0x6F05) || (everex && r.ax == 0x0070)) {
    if (const ModeInfo* m = pc::FindMode(extended_modes_, static_cast<std::uint8_t>(r.bx)))
      EnterMode(*m, false);
    // An unknown mode number is still taken as handled, leaving the current mode alone.
    return true;
  }
  return false;
}

}  // namespace pc
