// The BIOS's DAC services (int 10h AH=10h, AL=10h, 12h, 15h, 17h), shared
// by the VGA and the MCGA.
#pragma once

#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/video/vga_registers.h"

namespace pc {

// False when AL is none of the DAC services.
bool DacBios(vga::Dac& dac, Memory& memory, Registers& r);

}  // namespace pc
