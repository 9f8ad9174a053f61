// What the EGA and the VGA share: the sequencer, CRT controller, graphics
// controller with its latches and attribute controller, four planes of
// video memory behind the graphics controller's read and write modes, and
// the BIOS that programs them for each mode.
//
// Video memory is kept with the four planes interleaved: byte `offset` of
// plane `p` is vram()[4 * offset + p].  In chain-4 (a byte a pixel) the
// processor's address selects the plane with its low two bits, so there
// vram() reads exactly as the processor wrote it, across every bank.
#pragma once

#include <vector>

#include "pc/video/adapter_base.h"
#include "pc/video/vga_registers.h"

namespace pc {

class VgaCore : public AdapterBase, public MemoryDevice {
 public:
  ~VgaCore() override;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t Read(std::uint32_t linear) override;
  void Write(std::uint32_t linear, std::uint8_t value) override;
  void ReadBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t n) override;
  void WriteBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t n) override;
  void FillBlock(std::uint32_t linear, std::uint8_t value, std::size_t n) override;
  void Render(Frame& frame, RenderDetail detail) const override;
  std::span<const std::uint8_t> vram() const override { return vram_; }

  std::uint8_t Plane(int plane, std::uint32_t offset) const {
    return vram_[(static_cast<std::size_t>(offset) * 4 + plane) % vram_.size()];
  }
  std::size_t plane_size() const { return vram_.size() / 4; }

  vga::MiscOutput misc;
  vga::Sequencer seq;
  vga::Crtc crtc;
  vga::GraphicsController gc;
  vga::AttributeController attr;

  // Where the A000h window starts in video memory for reads and for
  // writes: the bank an SVGA chipset's registers select.
  void SetWindowBases(std::uint32_t read, std::uint32_t write) {
    read_base_ = read;
    write_base_ = write;
  }
  std::uint32_t read_base() const { return read_base_; }
  std::uint32_t write_base() const { return write_base_; }
  // A chipset's extended mode is set.
  bool extended_mode() const { return extended_; }

 protected:
  VgaCore(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock,
          std::size_t vram_bytes);

  // --- What the EGA and the VGA do differently -------------------------------------
  virtual bool is_vga() const = 0;
  // The EGA's registers are write-only: reads float high.
  virtual bool readable_registers() const { return is_vga(); }
  // The colours the frame's palette indexes stand for.
  virtual void FillPalette(Frame& f) const = 0;
  virtual std::uint8_t pel_mask() const { return 0xFF; }
  // Ports beyond the ones the core answers (the DAC, a chipset's); the
  // core claims them.  False: not taken.
  virtual bool InOther(std::uint16_t port, std::uint8_t& value);
  virtual bool OutOther(std::uint16_t port, std::uint8_t value);
  // Chipset registers among the sequencer's and graphics controller's
  // indexes.  False: an ordinary register.
  virtual bool ReadSequencer(std::uint8_t index, std::uint8_t& value);
  virtual bool WriteSequencer(std::uint8_t index, std::uint8_t value);
  virtual bool WriteGraphics(std::uint8_t index, std::uint8_t value);
  // A register changed: a chipset rereads its bank registers.
  virtual void RegistersChanged() {}
  void set_extended_mode(bool on) { extended_ = on; }

  void ProgramMode(const ModeInfo& m) override;
  void ClearMemory(const ModeInfo& m) override;
  void WriteCrtc(std::uint8_t index, std::uint8_t value) override;
  RasterTiming raster() const override;
  bool ega_class() const override { return true; }
  bool PaletteService(Registers& r) override;
  bool EgaInformation(Registers& r) const override;
  // Scan lines the mode sends to the display.
  int display_lines(const ModeInfo& m) const;

  std::vector<std::uint8_t> vram_;
  // Block moves in the text modes' odd/even addressing, when the registers
  // are as the BIOS leaves them: straight to the planes, with the effect of
  // as many single accesses (the scrolling of a text window is made of them).
  bool PlainOddEvenWrites() const;
  bool PlainOddEvenReads() const;
  void WriteOddEven(std::uint32_t address, std::size_t n, const std::uint8_t* src, std::size_t step);

 private:
  bool Window(std::uint32_t linear, std::uint32_t& address) const;
  void WritePlanes(std::size_t offset, std::uint8_t planes, std::uint8_t value);
  std::uint8_t Compare() const;
  // What a processor read at `address` of the window returns, without
  // loading the latches.
  std::uint8_t Peek(std::uint32_t address) const;
  bool crtc_answers(std::uint16_t port) const { return ((port & 0xFFF0) == 0x3D0) == misc.colour_io(); }
  std::uint8_t InputStatus();
  void RenderText(Frame& f, RenderDetail detail) const;
  void RenderGraphics(Frame& f) const;

  std::uint32_t read_base_ = 0;
  std::uint32_t write_base_ = 0;
  bool extended_ = false;
};

}  // namespace pc
