// Sixel graphics: a terminal that has them (its answer to the
// device-attributes query says so) is sent a graphics frame as an image,
// fitted to the terminal's size in pixels (tty_picture.h).
#pragma once

#include <string>
#include <vector>

#include "pc/video/frame.h"

namespace host {

// The frame as a sixel image (DCS ... ST): its own size, square pixels,
// one colour register for each palette entry the frame uses.
void AppendSixel(const pc::Frame& frame, std::string& out);

// Whether a terminal's answer to the device-attributes query (CSI c, the
// answer's parameters after its '?') says it draws sixel graphics: the
// features after the first parameter list 4.
bool AttributesHaveSixel(const std::vector<int>& attributes);

// The size in pixels the terminal on `fd` reports for its text area (its
// window size's pixel fields); false when it reports none.
bool TerminalPixelSize(int fd, int& width, int& height);

}  // namespace host
