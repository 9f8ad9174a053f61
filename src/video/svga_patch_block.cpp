// The SVGA patch block lives here as an ordinary initialised variable.
// BRASKO rewrites its bytes in the program file, so the program reads them
// at run time (through volatile access) and never assumes their compiled-in
// values.  The mark is spelt out character by character so that no other
// copy of it lands in the program file.
#include "video/svga_patch_block.h"

#include "patch/patch_blocks.h"

namespace vanto {

extern "C" {
[[gnu::used]] volatile SvgaPatchBlock vanto_svga_patch_block = {
    15,
    {'S', 'V', 'G', 'A', '*', 'P', 'A', 'T', 'C', 'H', 'P', 'O', 'I', 'N', 'T'},
    0,
    5,
};
}

std::uint8_t StoredSvgaChipset() { return vanto_svga_patch_block.svgaChipset; }
std::uint8_t StoredMaxSvgaMode() { return vanto_svga_patch_block.maxSvgaMode; }

}  // namespace vanto
