// The Colour Graphics Adapter: 16 KB at B800h (seen twice in the 32 KB
// window), a 6845 CRT controller at 3D4h, the mode control (3D8h) and
// colour select (3D9h) registers and the status register (3DAh).  What it
// shows follows its registers, whoever programmed them.
//
// The MCGA builds on it: 64 KB, a DAC, and the 640x480 two-colour and
// 320x200 256-colour modes at A000h.
#pragma once

#include <vector>

#include "pc/video/adapter_base.h"
#include "pc/video/crtc6845.h"
#include "pc/video/vga_registers.h"

namespace pc {

class Cga : public AdapterBase {
 public:
  Cga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);
  ~Cga() override;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  void Render(Frame& frame, RenderDetail detail) const override;
  std::span<const std::uint8_t> vram() const override { return vram_; }

  const Crtc6845& crtc() const { return crtc_; }
  std::uint8_t mode_control() const { return mode_control_; }
  std::uint8_t colour_select() const { return colour_select_; }

  // The 16 colours of the CGA's RGBI monitor (colour 6 brown).
  static Rgb Colour(int index);

 protected:
  Cga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock,
      std::size_t vram_bytes);

  const ModeInfo* FindMode(std::uint8_t number) const override;
  void ProgramMode(const ModeInfo& m) override;
  void ClearMemory(const ModeInfo& m) override;
  void WriteCrtc(std::uint8_t index, std::uint8_t value) override;
  std::uint8_t initial_mode() const override { return 3; }
  RasterTiming raster() const override { return RasterTiming::Hz60(262, 200); }

  // The screen as the CGA registers make it, in CGA colour numbers.
  void RenderCga(Frame& f, RenderDetail detail) const;
  // The palette index of CGA colour `c` (the MCGA goes through its DAC).
  virtual void FillPalette(Frame& f) const;
  std::uint8_t Byte(std::size_t offset) const { return vram_[offset & 0x3FFF]; }

  Crtc6845 crtc_;
  std::uint8_t mode_control_ = 0x29;
  std::uint8_t colour_select_ = 0x30;
  std::vector<std::uint8_t> vram_;
};

class Mcga final : public Cga {
 public:
  Mcga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  void Render(Frame& frame, RenderDetail detail) const override;
  const vga::Dac& dac() const { return dac_; }

 protected:
  const ModeInfo* FindMode(std::uint8_t number) const override;
  void ProgramMode(const ModeInfo& m) override;
  void ClearMemory(const ModeInfo& m) override;
  RasterTiming raster() const override;
  bool ega_class() const override { return true; }
  bool PaletteService(Registers& r) override;
  bool DisplayCode(std::uint8_t& code) const override {
    code = 0x0C;  // MCGA with an analogue colour display
    return true;
  }
  void FillPalette(Frame& f) const override;

 private:
  vga::Dac dac_;
  std::uint8_t mcga_mode_ = 0;  // CRTC index 10h: bit 0 256 colours, bit 1 640x480
};

// The DAC contents the BIOS loads: the 16 CGA colours, a grey ramp and a
// colour cube for the 256-colour mode.
void LoadDefaultDac(vga::Dac& dac);

}  // namespace pc
