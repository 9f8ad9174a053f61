// What every card shares: its place in the machine, the change counter,
// and the video BIOS that each card's own ROM would hold, with hooks for
// what differs from card to card.
#pragma once

#include <cstdint>

#include "pc/video/fonts.h"
#include "pc/video/mode_table.h"
#include "pc/video/raster.h"
#include "pc/video/video_adapter.h"

namespace pc {

class AdapterBase : public VideoAdapter {
 public:
  const VideoConfig& config() const override { return config_; }
  void VideoBios(Registers& regs) override;
  std::uint64_t generation() const override {
    return changes_ + raster().BlinkSteps(clock_.Now());
  }

  // The power-on self test: the BIOS data area and the start-up mode.
  void PowerOn();
  // int 10h AH=00h: false when the card has no such mode (nothing changes).
  bool SetMode(std::uint8_t mode, bool keep_memory);
  // The rest of a mode set, once the mode is known.
  void EnterMode(const ModeInfo& m, bool keep_memory);
  const ModeInfo& mode() const { return mode_; }
  // The character generators text is drawn with; null: cells only.
  void set_fonts(const FontSet* fonts) { fonts_ = fonts; }

 protected:
  AdapterBase(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);

  // --- What the card's BIOS does its own way -----------------------------------
  virtual const ModeInfo* FindMode(std::uint8_t number) const = 0;
  // Programs the registers (and the memory map) for `m`.
  virtual void ProgramMode(const ModeInfo& m) = 0;
  // Blanks the display memory of `m`: text to grey blanks, graphics to 0.
  virtual void ClearMemory(const ModeInfo& m) = 0;
  virtual void WriteCrtc(std::uint8_t index, std::uint8_t value) = 0;
  virtual std::uint8_t initial_mode() const = 0;
  virtual RasterTiming raster() const = 0;
  // EGA-class BIOSes keep the BIOS data area's rows, character height and
  // EGA information, and scale CGA cursor shapes to a taller cell.
  virtual bool ega_class() const { return false; }
  // int 10h AH=10h (palette registers and DAC); false: no such service.
  virtual bool PaletteService(Registers&) { return false; }
  // int 10h AX=1A00h: the active display code; false: no such service.
  virtual bool DisplayCode(std::uint8_t&) const { return false; }
  // int 10h AH=12h BL=10h; false: no such service.
  virtual bool EgaInformation(Registers&) const { return false; }
  // A chipset's own mode-set calls (AX=6F05h, AX=0070h); true when taken.
  virtual bool ExtendedCall(Registers&) { return false; }

  // --- For the cards -------------------------------------------------------------
  void Changed() { ++changes_; }
  // The card's CRT controller registers by index, for the cursor location
  // that every cursor placement writes: reached without the virtual
  // WriteCrtc, to the same effect (every card's WriteCrtc stores the value
  // and counts a change).  Null: through WriteCrtc.
  void set_crtc_registers(std::uint8_t* registers) { crtc_registers_ = registers; }
  // The CGA-compatible value of the mode control register for `mode`.
  static std::uint8_t CgaModeControl(std::uint8_t mode);
  void ProgramCursorShape(std::uint8_t start, std::uint8_t end);
  void ProgramCursorPosition(int page);
  std::uint8_t active_page() const { return memory_.Read8(bda::kActivePage); }
  // The font text pixels are drawn with; throws std::logic_error when the
  // adapter was made without fonts.
  const Font& TextFont(FontKind kind) const;

  const VideoConfig config_;
  Memory& memory_;
  PortBus& ports_;
  const Clock& clock_;
  ModeInfo mode_{};
  std::uint64_t changes_ = 0;

 private:
  std::uint8_t* crtc_registers_ = nullptr;
  const FontSet* fonts_ = nullptr;
};

// The scan lines a CGA-style cursor shape (lines 0 to 7) takes in a taller
// cell, as the EGA and VGA BIOS scale it: a thin cursor stays thin at the
// bottom, a taller one keeps its share of the cell.
void ScaleCursor(int cell_height, std::uint8_t& start, std::uint8_t& end);

}  // namespace pc
