// Video output: adapter detection, the choice of a picture's mode and
// scaling, entering and leaving graphics, the row and pixel writers with
// SVGA bank switching, palettes and colour mapping.
//
// Everything reaches the display as a DOS program does: int 10h, the BIOS
// data area, ports and video memory.  A picture goes
//   PrepareScaling -> BuildPalette/DefaultPalette -> EnterPictureMode
//   -> (PreparePlanarRow) TranslateRow + rowWriter per row -> LeavePictureMode
// and an RLE picture EnterRlePictureMode -> DrawRun ... -> LeavePictureMode.
#pragma once

#include <cstdint>
#include <string>

#include "image/gif_decoder.h"
#include "video/palette.h"
#include "video/picture_geometry.h"
#include "video/video_state.h"

namespace pc {
class Machine;
class Memory;
class ScreenKit;
}  // namespace pc

namespace vanto {

// The planar row's split into a leading partial byte, full bytes and a
// tail, worked out once per image by PreparePlanarRow.
struct PlanarRowGeometry {
  std::uint16_t bytesPerRow = 80;  // screen width div 8
  std::int32_t pixels = 0;         // n, at most the row buffer's size
  std::int32_t startByte = 0;
  std::int32_t startBit = 0;
  std::int32_t endByte = 0;
  std::int32_t tailCount = 0;
  std::int32_t fullBytes = 0;
  std::uint8_t firstMask = 0x80;
  std::int32_t tailIndex = 0;  // row buffer index of the first tail pixel
};

class VideoOutput {
 public:
  // `pictureDirectory` is the settings' picture directory, which detection
  // empties before the start-up options set it.
  VideoOutput(pc::Machine& machine, pc::ScreenKit& kit, std::string& pictureDirectory);

  VideoState state;
  // Set per image by the row placement; rowStartX and rowEndX are the
  // writers' input.
  PictureGeometry geometry;
  Palettes palette;
  // The row the writers draw and TranslateRow maps.  The picture code
  // points it at the decoder's row buffer; until then it is our own.
  gif::RowBuffer* rowBuffer = &ownRow_;
  PlanarRowGeometry planar;

  // --- Detection and modes ----------------------------------------------------
  // Once at start-up: empties the picture directory, detects the adapter
  // class and takes the chipset and largest mode from the patch block.
  void DetectVideo();
  // The adapter class alone, detected again.
  void DetectAdapter();
  // The mode, geometry, row writer and doubling candidates for a picture
  // whose logical screen is width x height.  Ends the program on an
  // adapter class it cannot handle.
  void ChooseVideoMode(std::uint16_t width, std::uint16_t height);
  // ChooseVideoMode and the final scaling flags; a new picture's image
  // count starts at 0.
  void PrepareScaling(std::uint16_t width, std::uint16_t height);
  // The chosen mode with its palette loaded, shown from row 0.
  void EnterPictureMode();
  // The fixed mode of RLE pictures and its pixel writer.
  void EnterRlePictureMode();
  // Back to the text screen; nothing when no graphics mode is active.
  void LeavePictureMode();
  // The chipset's extended mode for the recorded screen height.
  void SetChipsetMode();
  // The int 10h call SetChipsetMode makes, and the mode number it sets
  // (valid false when no chipset is configured).
  struct ChipsetModeCall {
    bool valid = false;
    std::uint16_t ax = 0, bx = 0;
    std::uint8_t mode = 0;
  };
  ChipsetModeCall ChipsetMode() const;
  // The screen shows video memory from pixel (x, y) on; x below 2048.  A
  // row past the last one whose screen lies in video memory shows that
  // one (and the pan row follows).
  void SetDisplayStart(std::uint16_t x, std::uint16_t y);
  // "Unsupported video type detected - aborting", exit code 1.
  [[noreturn]] void UnsupportedVideo();

  // --- Rows and pixels ----------------------------------------------------------
  // Draws the row buffer's pixels on columns rowStartX to rowEndX - 1 of
  // screen row y through the routine of the mode.
  void RowWriter(int y) {
    if (state.rowWriter) (this->*state.rowWriter)(y);
  }
  void PixelWriter(int x, int y, std::uint8_t colour) {
    if (state.pixelWriter) (this->*state.pixelWriter)(x, y, colour);
  }
  // Pixels x1 to x2 of row y in colour 15; nothing when x1 > x2.
  void DrawRun(int y, int x1, int x2);
  void PreparePlanarRow();
  // Maps 64 KB bank `bank` of video memory into the window at A000h.
  void SelectBank(std::uint8_t bank);

  // The row routines (rowWriter) ...
  void PlanarRows(int y);
  void LinearRows(int y);
  void BankedRows(int y);
  void Cga4Rows(int y);
  void Cga2Rows(int y);
  void Mcga2Rows(int y);
  void HerculesRows(int y);
  // ... and the pixel routines (pixelWriter; the two-colour ones serve
  // their rows only).
  void PlanarPixel(int x, int y, std::uint8_t colour);
  void LinearPixel(int x, int y, std::uint8_t colour);
  void Cga4Pixel(int x, int y, std::uint8_t colour);
  void Cga2Pixel(int x, int y, std::uint8_t colour);
  void Mcga2Pixel(int x, int y, std::uint8_t colour);
  void HerculesPixel(int x, int y, std::uint8_t colour);

  // --- Palettes --------------------------------------------------------------------
  // The EGA palette, the DAC table (256-colour modes) and the map of table
  // `selector` from a colour table, for the mode recorded in `state`.
  void BuildPalette(const gif::ColourTableRecord& table, std::uint8_t selector);
  // For a picture without a global table: identity map, default EGA palette.
  void DefaultPalette(const gif::ColourTableRecord& table, std::uint8_t selector);
  void LoadEgaPalette();
  void LoadDac();
  // Maps row buffer entries 0 to geometry.lastIndex through the active map.
  void TranslateRow();

 private:
  // The pixels of the current row (n), limited to what the buffer holds.
  std::int32_t RowPixels() const;
  void BiosSetMode(std::uint8_t mode);
  // The mode in force shows palette values as RGBI (EGA 200-line modes).
  bool ShowsRgbi() const;
  void RecordMode(std::uint16_t mode);
  void EnterHerculesGraphics();
  void ClearHerculesPages();
  void WaitForRetrace(std::uint16_t statusPort);
  // Writes one planar byte under a bit mask already set: a latch-loading
  // read, then the colour.  Offsets past the 64 KB plane are left out.
  void PlanarWrite(std::uint32_t offset, std::uint8_t colour);
  void BankedPixel(std::uint32_t address, std::uint8_t colour);
  // Bytes of video memory the chipset's banks reach on its common card.
  std::uint64_t BankedMemory() const;
  // The last row the display may start at in the mode in force: below it
  // the screen would run past video memory and show it wrapped round.
  std::uint32_t LastStartRow() const;

  pc::Machine& machine_;
  pc::Memory& memory_;
  pc::ScreenKit& kit_;
  std::string& pictureDirectory_;
  gif::RowBuffer ownRow_{};
};

}  // namespace vanto
