// The machine's display adapter.  Program code reaches it only as a PC
// program would: through ports, video memory, int 10h and the BIOS data
// area.  The host sees it through this interface: the frame as shown, the
// video memory, and a change counter.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "pc/clock.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/port_bus.h"
#include "pc/video/fonts.h"
#include "pc/video/frame.h"
#include "pc/video/video_config.h"

namespace pc {

class VideoAdapter : public PortDevice {
 public:
  ~VideoAdapter() override = default;

  virtual const VideoConfig& config() const = 0;

  // The card's video BIOS (int 10h), with the caller's registers.
  virtual void VideoBios(Registers& regs) = 0;

  // What the screen shows now.  Text pixels are drawn with the code page
  // 437 fonts the adapter was made with; RenderDetail::kCellsOnly needs
  // none, and pixels of text on an adapter made without fonts are a fault
  // of its maker (std::logic_error).
  virtual void Render(Frame& frame, RenderDetail detail = RenderDetail::kPixels) const = 0;
  Frame Render() const {
    Frame f;
    Render(f);
    return f;
  }

  // The card's own video memory (its layout per card is in docs/video.md).
  virtual std::span<const std::uint8_t> vram() const = 0;

  // Counts changes to what is shown: register and memory writes, and the
  // blinking of the cursor and of blinking characters.
  virtual std::uint64_t generation() const = 0;
};

// The adapter of `config`, with its memory mapped and its ports claimed,
// after the BIOS's power-on mode set.  It draws text with `fonts` (null:
// cells only), which must outlive it.
std::unique_ptr<VideoAdapter> MakeVideoAdapter(const VideoConfig& config, Memory& memory,
                                               PortBus& ports, const Clock& clock, const FontSet* fonts);

// The vector for int 10h: the adapter's BIOS.
FarProc VideoBiosVector(VideoAdapter& adapter);

}  // namespace pc
