// The colour patch block lives here as an ordinary initialised variable
// (the SVGA block is video's, src/video/svga_patch_block.cpp).  TINTOR
// rewrites its bytes in the program file, so the program reads them at run
// time (through volatile access) and never assumes their compiled-in
// values.  The mark is spelt out character by character so that no other
// copy of it lands in the program file.
#include "core/patch_data.h"

#include "patch/patch_blocks.h"

namespace vanto {

extern "C" {
[[gnu::used]] volatile ColourPatchBlock vanto_colour_patch_block = {
    13,
    {'K', 'T', '*', 'P', 'a', 't', 'c', 'h', 'P', 'o', 'i', 'n', 't'},
    {0x07, 0x0F, 0x1F, 0x4F, 0x2F, 0x17, 0x1F, 0x17, 0x1E, 0x4F, 0x1E},
    0,
    {0x07, 0x0F, 0x70, 0x70, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x0F},
};
}

namespace {
ColourSet Read(const volatile std::uint8_t (&set)[11]) {
  ColourSet c;
  for (int i = 0; i < kColourRoles; ++i) c.attr[static_cast<std::size_t>(i)] = set[i];
  return c;
}
}  // namespace

ColourSet StoredColourSet() { return Read(vanto_colour_patch_block.colourSet); }
ColourSet StoredMonoSet() { return Read(vanto_colour_patch_block.monoSet); }

}  // namespace vanto
