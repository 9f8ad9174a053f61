// The code page 437 fonts compiled into the build (made from the build's
// console-data and vgabios packages by make_font_data.cpp), which the host
// hands to the machine.
#pragma once

#include "pc/video/fonts.h"

namespace host {

const pc::FontSet& BuiltInFonts();

}  // namespace host
