// Detection, entering and leaving the picture modes, the chipsets'
// extended mode sets and the display start.
#include "video/video_output.h"

#include "pc/kit/adapter_detection.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "video/svga_patch_block.h"
#include "video/video_ports.h"

namespace vanto {

namespace {
constexpr std::uint8_t kBiosVideo = 0x10;
// CRT register 17h of an InColor card: 20h for graphics, 00h for text.
constexpr std::uint8_t kInColorSpecial = 0x17;
constexpr int kInColor = 3;
constexpr std::uint32_t kHerculesClearBytes = 32767;
}  // namespace

VideoOutput::VideoOutput(pc::Machine& machine, pc::ScreenKit& kit, std::string& pictureDirectory)
    : machine_(machine), memory_(machine.memory()), kit_(kit), pictureDirectory_(pictureDirectory) {}

void VideoOutput::DetectVideo() {
  pictureDirectory_.clear();
  DetectAdapter();
  state.SetChipset(StoredSvgaChipset());
  state.maxSvgaMode = StoredMaxSvgaMode();
  state.herculesModel = pc::HerculesModel(machine_);
}

void VideoOutput::DetectAdapter() { state.adapterClass = static_cast<std::int16_t>(pc::DetectAdapterClass(machine_)); }

void VideoOutput::UnsupportedVideo() {
  kit_.WriteLine("Unsupported video type detected - aborting");
  pc::Halt(1);
}

void VideoOutput::BiosSetMode(std::uint8_t mode) {
  pc::Registers regs;
  regs.ax = mode;
  machine_.Interrupt(kBiosVideo, regs);
}

void VideoOutput::ClearHerculesPages() {
  for (std::uint16_t segment : {std::uint16_t{0xB000}, std::uint16_t{0xB800}})
    for (std::uint32_t i = 0; i < kHerculesClearBytes; ++i) memory_.Write8(pc::Linear(segment, 0) + i, 0);
}

void VideoOutput::EnterHerculesGraphics() {
  kit_.ClearWindow();
  // The low byte of the word is the register index and the high byte its value, so 2017h puts 20h
  // into register 17h. LeavePictureMode sends 0017h to put 00h back.
  if (state.herculesModel == kInColor) machine_.Out16(port::kMonoCrtc, 0x2000 | kInColorSpecial);
  kit_.HerculesGraphics();
  ClearHerculesPages();
  kit_.Delay(200);
}

// Relies on the mode already recorded in state. Palettes are loaded after the mode set because the
// BIOS loads its own default colours with a mode. panRow is zeroed before SetDisplayStart, which
// only ever lowers it.
void VideoOutput::EnterPictureMode() {
  switch (state.adapterClass) {
    case adapter::kHercMono:
      EnterHerculesGraphics();
      break;
    case adapter::kMcga:
      BiosSetMode(bios_mode::kMcga2);
      break;
    case adapter::kCga:
      BiosSetMode(static_cast<std::uint8_t>(state.biosMode));
      break;
    case adapter::kEga:
    case adapter::kEga64:
    case adapter::kEgaMono:
      BiosSetMode(static_cast<std::uint8_t>(state.biosMode));
      LoadEgaPalette();
      state.panRow = 0;
      SetDisplayStart(0, 0);
      break;
    case adapter::kVga:
      if (!state.svga)
        BiosSetMode(bios_mode::kVga256);
      else
        SetChipsetMode();
      LoadDac();
      state.panRow = 0;
      SetDisplayStart(0, 0);
      break;
    default:
      // Does not return, so graphicsActive stays unset for an adapter class that is not handled.
      UnsupportedVideo();
  }
  state.graphicsActive = true;
}

// Unlike EnterPictureMode, this picks the mode from the adapter class alone and records it
// afterwards, so that state describes the screen the pixel writer draws on. It loads no palette,
// leaving the colours the mode set gave.
void VideoOutput::EnterRlePictureMode() {
  state.panRow = 0;
  switch (state.adapterClass) {
    case adapter::kHercMono:
      state.pixelWriter = &VideoOutput::HerculesPixel;
      EnterHerculesGraphics();
      RecordMode(bios_mode::kHerculesGraphics);
      break;
    case adapter::kMcga:
    case adapter::kVga:
      state.pixelWriter = &VideoOutput::LinearPixel;
      BiosSetMode(bios_mode::kVga256);
      RecordMode(bios_mode::kVga256);
      break;
    case adapter::kCga:
      state.pixelWriter = &VideoOutput::Cga4Pixel;
      BiosSetMode(bios_mode::kCga4);
      RecordMode(bios_mode::kCga4);
      break;
    case adapter::kEga:
    case adapter::kEga64:
    case adapter::kEgaMono:
      state.pixelWriter = &VideoOutput::PlanarPixel;
      BiosSetMode(bios_mode::kEga320);
      RecordMode(bios_mode::kEga320);
      break;
    default:
      UnsupportedVideo();
  }
  state.graphicsActive = true;
}

void VideoOutput::LeavePictureMode() {
  if (!state.graphicsActive) return;
  // The Hercules model decides here, not the adapter class, which the mode choice may have changed
  // since detection.
  if (state.herculesModel != 0) {
    ClearHerculesPages();
    kit_.HerculesText();
    if (state.herculesModel == kInColor) machine_.Out16(port::kMonoCrtc, kInColorSpecial);
  } else {
    BiosSetMode(kit_.startup_mode());
  }
  kit_.ReinitScreen();
  state.graphicsActive = false;
}

// --- The chipsets' extended modes ------------------------------------------------

VideoOutput::ChipsetModeCall VideoOutput::ChipsetMode() const {
  const ChipsetDriver* chipset = state.chipset;
  if (!chipset) return {};
  const std::uint8_t mode = chipset->modes[HeightBand(state.screenHeight)].number;
  // With no special AX value the mode number itself goes into AX, leaving AH 0, the BIOS's
  // ordinary mode set: number 5Dh gives AX 005Dh and BX 0. Otherwise AX selects the chipset's own
  // call and BX carries the number.
  if (chipset->modeSetAx == 0) return {true, mode, 0, mode};
  return {true, chipset->modeSetAx, mode, mode};
}

void VideoOutput::SetChipsetMode() {
  const ChipsetModeCall call = ChipsetMode();
  if (!call.valid) return;
  pc::Registers regs;
  regs.ax = call.ax;
  regs.bx = call.bx;
  machine_.Interrupt(kBiosVideo, regs);
  // The first row drawn selects its bank, whichever it is.
  state.currentBank = 255;
}

// --- Display start ---------------------------------------------------------------------

void VideoOutput::WaitForRetrace(std::uint16_t statusPort) {
  // Bit 3 of the status port is set during vertical retrace. If a retrace is already under way,
  // the wait ends at once.
  while (!(machine_.In8(statusPort) & 0x08)) {
  }
}

std::uint32_t VideoOutput::LastStartRow() const {
  constexpr std::uint32_t kPlane = 0x10000;
  // Video memory the mode's rows run through, and the bytes of one row.
  std::uint64_t memory = kPlane;
  std::uint32_t rowBytes = state.bytesPerRow;
  if (state.svga) {
    memory = BankedMemory();
    rowBytes = state.screenWidth;
  } else if (state.biosMode == bios_mode::kVga256) {
    rowBytes = state.screenWidth;
  }
  if (rowBytes == 0) return 0;
  const std::uint64_t rows = memory / rowBytes;
  // For example, 320 bytes a row fit 204 whole rows into 64 KB, so a 200-row screen may start no
  // lower than row 4. A screen taller than memory holds stays at row 0.
  std::uint64_t last = rows > state.screenHeight ? rows - state.screenHeight : 0;
  // The start address register holds 16 bits.
  if (state.bytesPerRow) last = std::min<std::uint64_t>(last, 0xFFFF / state.bytesPerRow);
  return static_cast<std::uint32_t>(last);
}

void VideoOutput::SetDisplayStart(std::uint16_t x, std::uint16_t y) {
  if (const std::uint32_t last = LastStartRow(); y > last) {
    y = static_cast<std::uint16_t>(last);
    if (state.panRow > y) state.panRow = y;
  }
  // The start counts whole bytes, and the pan makes up the remaining 0 to 7 pixels. With 80 bytes
  // a row, x 13 and y 2 give start 161 and pan 5.
  const auto start = static_cast<std::uint16_t>(std::uint32_t{y} * state.bytesPerRow + x / 8);
  const auto pan = static_cast<std::uint8_t>(x % 8);
  // The BIOS data area holds 3B4h for monochrome and 3D4h for colour, so the status port six above
  // is 3BAh or 3DAh.
  const std::uint16_t crtc = memory_.Read16(pc::bda::kCrtcBase);
  const auto status = static_cast<std::uint16_t>(crtc + 6);

  WaitForRetrace(status);
  // The start address goes out in two halves, registers 0Ch (high) and 0Dh (low). An interrupt
  // handler using the same ports between them could leave the address half changed.
  machine_.DisableInterrupts();
  machine_.Out16(crtc, static_cast<std::uint16_t>((start & 0xFF00) | 0x0C));
  machine_.Out16(crtc, static_cast<std::uint16_t>((start << 8) | 0x0D));
  machine_.EnableInterrupts();

  // The status read of the wait leaves the attribute controller expecting
  // an index.
  WaitForRetrace(status);
  machine_.DisableInterrupts();
  // Register 8 set to 0 removes any vertical shift within a row.
  machine_.Out16(crtc, 0x0008);
  // Index 13h is the pixel panning register. The added 20h keeps the display on, since an index
  // without that bit blanks the screen. The same port then takes the pan value, so nothing may
  // read the status port between the two writes.
  machine_.Out8(port::kAttribute, 0x33);
  machine_.Out8(port::kAttribute, pan);
  machine_.EnableInterrupts();
}

}  // namespace vanto
