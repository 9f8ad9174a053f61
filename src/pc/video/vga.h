// The Video Graphics Array: the shared core with readable registers, the
// DAC, the display combination call, and optionally one SVGA chipset's
// bank registers and extended 256-colour modes (1 MB of video memory).
#pragma once

#include <array>
#include <vector>

#include "pc/video/svga.h"
#include "pc/video/vga_core.h"

namespace pc {

class Vga final : public VgaCore {
 public:
  Vga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);
  ~Vga() override;

  vga::Dac dac;
  // The chipset's own registers, kept here for its hooks: an index and a
  // register file behind each of two extra ports, and a few switches.
  struct ChipState {
    std::uint8_t index = 0;
    std::array<std::uint8_t, 256> reg{};
    std::uint8_t value = 0;    // a single register (Tseng's segment select)
    std::uint8_t setup = 0;    // a setup or lock state
    bool unlocked = false;
  } chip;

  const SvgaHooks* hooks() const { return hooks_; }

 protected:
  bool is_vga() const override { return true; }
  const ModeInfo* FindMode(std::uint8_t number) const override;
  std::uint8_t initial_mode() const override { return 3; }
  void ProgramMode(const ModeInfo& m) override;
  void FillPalette(Frame& f) const override;
  std::uint8_t pel_mask() const override { return dac.pel_mask; }
  bool InOther(std::uint16_t port, std::uint8_t& value) override;
  bool OutOther(std::uint16_t port, std::uint8_t value) override;
  bool ReadSequencer(std::uint8_t index, std::uint8_t& value) override;
  bool WriteSequencer(std::uint8_t index, std::uint8_t value) override;
  bool WriteGraphics(std::uint8_t index, std::uint8_t value) override;
  void RegistersChanged() override;
  bool PaletteService(Registers& r) override;
  bool DisplayCode(std::uint8_t& code) const override {
    code = 0x08;  // VGA with an analogue colour display
    return true;
  }
  bool ExtendedCall(Registers& r) override;

 private:
  const SvgaHooks* hooks_;
  std::vector<ModeInfo> extended_modes_;
};

}  // namespace pc
