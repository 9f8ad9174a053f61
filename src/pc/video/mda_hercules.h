// The monochrome cards: the MDA (4 KB of text at B000h) and the Hercules
// family with 64 KB, graphics pages at B000h and B800h, the configuration
// switch at 3BFh and the status bit 7 that follows vertical sync.  The
// Hercules Plus and InColor tell themselves apart by bits 4-6 of the
// status register and carry their extra CRT controller registers (the
// InColor's exception register 17h among them).
#pragma once

#include <vector>

#include "pc/video/adapter_base.h"
#include "pc/video/crtc6845.h"

namespace pc {

class MdaHercules final : public AdapterBase {
 public:
  MdaHercules(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);
  ~MdaHercules() override;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  void Render(Frame& frame, RenderDetail detail) const override;
  std::span<const std::uint8_t> vram() const override { return vram_; }

  const Crtc6845& crtc() const { return crtc_; }
  bool hercules() const { return config_.card != VideoCard::kMda; }

 protected:
  const ModeInfo* FindMode(std::uint8_t number) const override;
  void ProgramMode(const ModeInfo& m) override;
  void ClearMemory(const ModeInfo& m) override;
  void WriteCrtc(std::uint8_t index, std::uint8_t value) override;
  std::uint8_t initial_mode() const override { return 7; }
  RasterTiming raster() const override { return RasterTiming::Hz50(350); }

 private:
  void MapMemory();
  bool graphics() const { return hercules() && (config_switch_ & 0x01) && (mode_control_ & 0x02); }

  Crtc6845 crtc_;
  std::uint8_t mode_control_ = 0x29;
  std::uint8_t config_switch_ = 0x00;  // 3BFh: bit 0 graphics allowed, bit 1 page 1 mapped
  std::vector<std::uint8_t> vram_;
};

}  // namespace pc
