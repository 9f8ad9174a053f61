/*
 * Emulates the EGA and VGA at register level: programs act on the card through In and Out for its
 * ports and Read and Write for its memory, and Render turns the resulting state into a frame. The
 * four planes are interleaved, so plane p of offset o is vram_[o * 4 + p], and the memory, block
 * and drawing code depends on that layout. ProgramMode loads the register files seq, gc, attr and
 * crtc for a BIOS mode, and later accesses consult them to pick planes, addresses and colours. A
 * read fills gc.latch and later writes combine with it, so the order of accesses matters. The
 * block calls take short cuts for common register settings and otherwise hand over to
 * MemoryDevice.
 */
#include "pc/video/vga_core.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/video/fonts.h"
#include "pc/video/text_raster.h"

namespace pc {

namespace {

// Bits pushed out at the right come back at the left: 0x01 by 3 gives 0x01 << 5 = 0x20. The cast
// drops what the left shift moves past bit 7.
std::uint8_t RotateRight(std::uint8_t v, int n) {
  return n ? static_cast<std::uint8_t>((v >> n) | (v << (8 - n))) : v;
}

// Palette registers the BIOS loads.
constexpr std::uint8_t kTextPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr std::uint8_t kMonoPalette[16] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                           0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
// ProgramMode pairs this with plane enable 0x05, so drawing looks up entries 0, 1, 4 and 5 and no
// others.
constexpr std::uint8_t kMonoGraphicsPalette[16] = {0x00, 0x08, 0x00, 0x08, 0x18, 0x18, 0x00, 0x00,
                                                   0x00, 0x08, 0x00, 0x08, 0x18, 0x18, 0x00, 0x00};
constexpr std::uint8_t k200LinePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
// Two-bit CGA pixels reach the first four entries only; the rest matter just to programs that read
// or reuse the registers.
constexpr std::uint8_t kCga4Palette[16] = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                           0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

}  // namespace

// Both CRTC addresses, 3B4 and 3D4, are claimed for good, as are both status ports; crtc_answers
// decides at each access which one responds. Likewise the whole video range is mapped once and
// Window sorts out which part is live, so register changes need no remapping.
VgaCore::VgaCore(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock,
                 std::size_t vram_bytes)
    : AdapterBase(config, memory, ports, clock), vram_(vram_bytes, 0) {
  set_crtc_registers(crtc.reg.data());
  memory_.Map(Memory::kVideoFirst, Memory::kVideoLast, this);
  ports_.Claim(0x3B4, 0x3B5, this);
  ports_.Claim(0x3BA, 0x3BA, this);
  ports_.Claim(0x3C0, 0x3CF, this);
  ports_.Claim(0x3D4, 0x3D5, this);
  ports_.Claim(0x3DA, 0x3DA, this);
}

// The bus and the memory map hold pointers to this object, so both must let go of it before it
// disappears.
VgaCore::~VgaCore() {
  ports_.Release(this);
  memory_.MapNothing(Memory::kVideoFirst, Memory::kVideoLast);
}

// --- Ports ----------------------------------------------------------------------------

bool VgaCore::InOther(std::uint16_t, std::uint8_t&) { return false; }
// False means "not mine": Out then decodes the port itself. True makes Out report a change and
// stop there.
bool VgaCore::OutOther(std::uint16_t, std::uint8_t) { return false; }
// False from the sequencer and graphics hooks leaves the access to the plain register file; true
// means the hook has dealt with it, and for a write that nothing more is stored.
bool VgaCore::ReadSequencer(std::uint8_t, std::uint8_t&) { return false; }
bool VgaCore::WriteSequencer(std::uint8_t, std::uint8_t) { return false; }
bool VgaCore::WriteGraphics(std::uint8_t, std::uint8_t) { return false; }

std::uint8_t VgaCore::InputStatus() {
  // Reading the status resets the attribute controller's flip-flop, so the next write to 3C0 is
  // taken as an index. Programs rely on this to get into step before they load the palette.
  attr.data_next = false;
  const RasterTiming t = raster();
  // One time serves both bits, so a single read can't mix two moments of the raster.
  const Nanos now = clock_.Now();
  return static_cast<std::uint8_t>((t.Blank(now) ? 0x01 : 0x00) | (t.VerticalSync(now) ? 0x08 : 0x00));
}

// InOther is asked first and can override any port here. On a card without readable registers most
// ports give 0xFF, as an undriven bus would.
std::uint8_t VgaCore::In(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  if (InOther(port, value)) return value;
  const bool readable = readable_registers();
  switch (port) {
    case 0x3C0: return readable ? attr.index : 0xFF;
    // The selected index can lie past the end of the attribute registers; such a read gives 0xFF
    // instead of indexing outside the array.
    case 0x3C1: return readable && attr.selected() < attr.reg.size() ? attr.reg[attr.selected()] : 0xFF;
    case 0x3C2: return IsMonochrome(config_.card) ? 0x00 : 0x10;  // input status 0: the switch sense
    case 0x3C3: return readable ? 0x01 : 0xFF;
    case 0x3C4: return readable ? seq.index : 0xFF;
    case 0x3C5:
      if (!readable) return 0xFF;
      if (ReadSequencer(seq.index, value)) return value;
      return seq.reg[seq.index];
    case 0x3CA: return readable ? 0x00 : 0xFF;
    case 0x3CC: return readable ? misc.value : 0xFF;
    case 0x3CE: return readable ? gc.index : 0xFF;
    case 0x3CF: return readable ? gc.reg[gc.index] : 0xFF;
    case 0x3B4: case 0x3D4:
      return crtc_answers(port) && readable ? crtc.index : 0xFF;
    case 0x3B5: case 0x3D5:
      if (!crtc_answers(port)) return 0xFF;
      // The EGA reads back only its start, cursor and light pen registers.
      if (!readable && (crtc.index < 0x0C || crtc.index > 0x11)) return 0xFF;
      return crtc.reg[crtc.index];
    case 0x3BA: case 0x3DA:
      // A read at the address that is not in use skips InputStatus altogether, so it leaves the
      // attribute flip-flop as it was.
      return crtc_answers(port) ? InputStatus() : 0xFF;
    default:
      return 0xFF;
  }
}

// Data writes end at the two calls at the bottom, which let derived state follow the registers and
// mark the picture as changed. Cases that merely select an index, or whose write is refused,
// return early because nothing visible has altered.
void VgaCore::Out(std::uint16_t port, std::uint8_t value) {
  if (OutOther(port, value)) {
    RegistersChanged();
    Changed();
    return;
  }
  switch (port) {
    case 0x3C0:
      if (!attr.data_next) {
        // The mask keeps bit 5, which says whether the palette is shown, beside the five index
        // bits. That bit affects the picture, so unlike the other index ports this one goes on to
        // report a change.
        attr.index = value & 0x3F;
      } else {
        const std::uint8_t i = attr.selected();
        // The palette registers take values only while the palette is
        // not shown.
        if (i < attr.reg.size() && !(i < 0x10 && attr.palette_shown())) attr.reg[i] = value;
      }
      // The flip-flop turns over even when the value was refused above; otherwise the program's
      // next index would be taken for data.
      attr.data_next = !attr.data_next;
      break;
    case 0x3C2:
      misc.value = value;
      break;
    case 0x3C4:
      seq.index = value;
      return;
    case 0x3C5:
      if (!WriteSequencer(seq.index, value)) seq.reg[seq.index] = value;
      break;
    case 0x3CE:
      gc.index = value;
      return;
    case 0x3CF:
      if (!WriteGraphics(gc.index, value)) gc.reg[gc.index] = value;
      break;
    case 0x3B4: case 0x3D4:
      if (crtc_answers(port)) crtc.index = value;
      return;
    case 0x3B5: case 0x3D5:
      if (!crtc_answers(port)) return;
      // ProgramMode leaves the protection on for a VGA (0x8E in the vertical retrace end
      // register), so after a mode set a program must clear it before registers 0 to 7 take
      // values.
      if (crtc.write_protect() && crtc.index <= 0x07) return;
      crtc.reg[crtc.index] = value;
      break;
    default:
      return;
  }
  RegistersChanged();
  Changed();
}

// Stores directly, without the port's address check, write protection or call to RegistersChanged,
// so it suits the emulator's own updates and not a program's port writes.
void VgaCore::WriteCrtc(std::uint8_t index, std::uint8_t value) {
  crtc.reg[index] = value;
  Changed();
}

// --- Video memory -------------------------------------------------------------------

bool VgaCore::Window(std::uint32_t linear, std::uint32_t& address) const {
  // Turns a linear address into one relative to the window the graphics controller has selected:
  // with map 3, 0xB8010 becomes 0x10. The address is assigned even when the result is false and
  // may then have wrapped below zero, so callers must test the result first. Map 0 needs no test,
  // since it covers the whole range mapped in the constructor.
  switch (gc.memory_map()) {
    case 0:
      address = linear - 0xA0000;
      return true;
    case 1:
      address = linear - 0xA0000;
      return linear < 0xB0000;
    case 2:
      address = linear - 0xB0000;
      return linear >= 0xB0000 && linear < 0xB8000;
    default:
      address = linear - 0xB8000;
      return linear >= 0xB8000;
  }
}

std::uint8_t VgaCore::Compare() const {
  // Read mode 1: a bit is set where every plane that counts matches the
  // colour compare register.
  std::uint8_t result = 0xFF;
  for (int p = 0; p < 4; ++p) {
    // A set bit makes the plane count and a clear bit leaves it out. With all four clear the
    // result stays 0xFF, a match everywhere.
    if (!(gc.colour_dont_care() & (1 << p))) continue;
    const std::uint8_t want = (gc.colour_compare() >> p) & 1 ? 0xFF : 0x00;
    // The XOR leaves ones where latch and wanted bit differ, and the complement turns them into
    // matches: latch 0xF0 gives 0xF0 when the plane should be 1 and 0x0F when it should be 0.
    result &= static_cast<std::uint8_t>(~(gc.latch[static_cast<std::size_t>(p)] ^ want));
  }
  return result;
}

// The address goes through the window, then the bank base, then the addressing mode, which yields
// an offset and a plane.
std::uint8_t VgaCore::Read(std::uint32_t linear) {
  std::uint32_t a;
  if (!Window(linear, a)) return 0xFF;
  a += read_base_;
  std::size_t offset;
  int plane;
  if (seq.chain4()) {
    // Chained addressing comes out linear in vram_: address 0x1235 is offset 0x48D, plane 1, and
    // 0x48D * 4 + 1 is 0x1235 again. The 256-colour block copy and drawing rely on this.
    offset = a >> 2;
    plane = static_cast<int>(a & 3);
  } else if (gc.odd_even_reads()) {
    // An even address and the odd one after it share one offset; bit 0 picks the plane within a
    // pair, and bit 1 of the read map picks the pair 0 and 1 or 2 and 3.
    offset = a & ~1u;
    plane = static_cast<int>((a & 1) | (gc.read_map() & 2));
  } else {
    offset = a;
    plane = gc.read_map();
  }
  // Returning here leaves the latches with their former contents; ReadBlock keeps to the same
  // rule.
  if (offset >= plane_size()) return 0xFF;
  // All four planes are latched although one byte is returned. Write mode 1 and masked writes need
  // the other three.
  std::memcpy(gc.latch.data(), &vram_[offset * 4], 4);
  return gc.read_mode_compare() ? Compare() : gc.latch[static_cast<std::size_t>(plane)];
}

// Reads a byte for drawing without touching the latches or adding a bank base, so rendering can't
// disturb the program. It goes by the sequencer's addressing, the one used for writing.
std::uint8_t VgaCore::Peek(std::uint32_t a) const {
  std::size_t offset;
  int plane;
  if (seq.chain4()) {
    offset = a >> 2;
    plane = static_cast<int>(a & 3);
  } else if (seq.odd_even()) {
    offset = a & ~1u;
    plane = static_cast<int>(a & 1);
  } else {
    offset = a;
    plane = 0;
  }
  return offset < plane_size() ? vram_[offset * 4 + static_cast<std::size_t>(plane)] : 0;
}

// The caller has already checked the offset and narrowed planes to those the address may reach.
void VgaCore::WritePlanes(std::size_t offset, std::uint8_t planes, std::uint8_t v) {
  std::uint8_t* cell = &vram_[offset * 4];
  const int mode = gc.write_mode();
  // Mode 1 copies the latches as they are; the CPU byte, bit mask and function play no part. This
  // is how a read followed by a write moves four planes at once.
  if (mode == 1) {
    for (int p = 0; p < 4; ++p)
      if (planes & (1 << p)) cell[p] = gc.latch[static_cast<std::size_t>(p)];
    return;
  }
  const std::uint8_t rotated = RotateRight(v, gc.rotate_count());
  std::uint8_t mask = gc.bit_mask();
  // In mode 3 the CPU byte narrows the bit mask, and the colour comes from set/reset alone.
  if (mode == 3) mask &= rotated;
  for (int p = 0; p < 4; ++p) {
    if (!(planes & (1 << p))) continue;
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << p);
    const std::uint8_t latch = gc.latch[static_cast<std::size_t>(p)];
    std::uint8_t data;
    if (mode == 0)
      data = (gc.enable_set_reset() & bit) ? ((gc.set_reset() & bit) ? 0xFF : 0x00) : rotated;
    else if (mode == 2)
      data = (v & bit) ? 0xFF : 0x00;
    else
      data = (gc.set_reset() & bit) ? 0xFF : 0x00;
    switch (gc.function()) {
      case 1: data &= latch; break;
      case 2: data |= latch; break;
      case 3: data ^= latch; break;
      default: break;
    }
    // Bits outside the mask come from the latch and not from the cell. With mask 0x0F, data 0xFF
    // and latch 0xA0 the cell becomes 0xAF whatever it held, so a program must read the address
    // first to preserve its neighbours.
    cell[p] = static_cast<std::uint8_t>((data & mask) | (latch & ~mask));
  }
}

void VgaCore::Write(std::uint32_t linear, std::uint8_t value) {
  std::uint32_t a;
  if (!Window(linear, a)) return;
  a += write_base_;
  std::size_t offset;
  std::uint8_t planes = seq.map_mask();
  if (seq.chain4()) {
    offset = a >> 2;
    planes &= static_cast<std::uint8_t>(1 << (a & 3));
  } else if (seq.odd_even()) {
    offset = a & ~1u;
    // Even addresses may reach planes 0 and 2, odd ones planes 1 and 3, and the map mask has the
    // final say. In text modes it allows 0 and 1, which protects the font in plane 2.
    planes &= (a & 1) ? 0x0A : 0x05;
  } else {
    offset = a;
  }
  if (offset >= plane_size()) return;  // beyond the card's memory: lost
  WritePlanes(offset, planes, value);
  Changed();
}

// With these settings the latches can't influence the result, so a block may be stored without
// consulting them.
bool VgaCore::PlainOddEvenWrites() const {
  return !seq.chain4() && seq.odd_even() && gc.write_mode() == 0 && gc.rotate_count() == 0 &&
         gc.function() == 0 && gc.enable_set_reset() == 0 && gc.bit_mask() == 0xFF;
}

// Compare mode is excluded because it needs all four planes of each address, not one byte.
bool VgaCore::PlainOddEvenReads() const {
  return !seq.chain4() && gc.odd_even_reads() && !gc.read_mode_compare();
}

// Write mode 0 with nothing rotated, combined or masked puts the byte itself
// into each plane the map mask and the address's parity allow. The bytes
// are src[0], src[step], src[2 * step] ...: a block to copy (step 1) or one
// byte to fill with (step 0, src holding it twice).
void VgaCore::WriteOddEven(std::uint32_t address, std::size_t n, const std::uint8_t* src,
                           std::size_t step) {
  // Callers make sure that n is not zero and have added the bank base. Address 3 with n = 4 runs
  // like this: byte 0 goes to vram_[9], the attribute at offset 2; bytes 1 and 2 go as a pair to
  // vram_[16]; byte 3 falls to the loop at the end and lands in vram_[24].
  const std::uint8_t map_mask = seq.map_mask();
  const std::size_t planes_end = plane_size();
  std::size_t i = 0;
  // The bound takes in the cell just past the block too, so the pointer formed below stays inside
  // vram_ even if no pair is left to copy.
  if (map_mask == 0x03 && ((address + n) & ~std::size_t{1}) < planes_end) {
    // The BIOS's text modes: a character and its attribute, an even and an
    // odd address, are planes 0 and 1 of one cell.
    if (address & 1) {
      vram_[(address & ~1u) * std::size_t{4} + 1] = src[0];
      i = 1;
    }
    std::uint8_t* cell = &vram_[(address + i) * std::size_t{4}];
    // Cells lie eight bytes apart because each uses an even offset and skips the odd one. With
    // step 0 the source stays put, which is why a fill must supply its byte twice.
    for (; i + 1 < n; i += 2, cell += 8) std::memcpy(cell, src + i * step, 2);
  }
  for (; i < n; ++i) {
    const std::uint32_t a = address + static_cast<std::uint32_t>(i);
    const std::size_t offset = a & ~1u;
    if (offset >= planes_end) continue;  // beyond the card's memory: lost
    const unsigned odd = a & 1;
    const std::uint8_t planes = map_mask & (odd ? 0x0A : 0x05);
    std::uint8_t* cell = &vram_[offset * 4];
    const std::uint8_t v = src[i * step];
    // For an odd address the two tests look at bits 1 and 3, for an even one at bits 0 and 2,
    // matching the parity mask above.
    if (planes & (1u << odd)) cell[odd] = v;
    if (planes & (4u << odd)) cell[odd + 2] = v;
  }
  Changed();
}

void VgaCore::ReadBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t n) {
  std::uint32_t a;
  // Each window is one unbroken range, so testing the first and last address covers those between.
  if (n == 0 || !PlainOddEvenReads() || !Window(linear, a) ||
      !Window(linear + static_cast<std::uint32_t>(n) - 1, a)) {
    MemoryDevice::ReadBlock(linear, dst, n);
    return;
  }
  // The test of the last address overwrote a, so the start is worked out again.
  Window(linear, a);
  a += read_base_;
  const int high_plane = gc.read_map() & 2;
  const std::size_t planes_end = plane_size();
  // The end of the plane serves as a mark for "no cell read", in which case the latches stay
  // untouched.
  std::size_t last = planes_end;  // the cell the latches hold afterwards
  std::size_t i = 0;
  if (high_plane == 0 && ((a + n) & ~std::size_t{1}) < planes_end) {
    // Characters and attributes of the text modes: planes 0 and 1.
    if (a & 1) {
      dst[0] = vram_[(a & ~1u) * std::size_t{4} + 1];
      last = a & ~1u;
      i = 1;
    }
    const std::uint8_t* cell = &vram_[(a + i) * std::size_t{4}];
    for (; i + 1 < n; i += 2, cell += 8) std::memcpy(dst + i, cell, 2);
    // i has already moved past the last pair, so that pair began two bytes back: a = 4 with i = 4
    // gives offset 6.
    if (i > 1) last = (a + i - 2) & ~std::size_t{1};
  }
  for (; i < n; ++i) {
    const std::uint32_t address = a + static_cast<std::uint32_t>(i);
    const std::size_t offset = address & ~1u;
    if (offset >= planes_end) {
      dst[i] = 0xFF;
      continue;
    }
    dst[i] = vram_[offset * 4 + ((address & 1) | static_cast<unsigned>(high_plane))];
    last = offset;
  }
  // Reading byte by byte would reload the latches at each address, so the last cell inside memory
  // is the one that remains.
  if (last != planes_end) std::memcpy(gc.latch.data(), &vram_[last * 4], 4);
}

void VgaCore::WriteBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t n) {
  std::uint32_t a, last;
  // The second call uses its own variable, so a still holds the start of the block afterwards.
  if (n != 0 && PlainOddEvenWrites() && Window(linear, a) &&
      Window(linear + static_cast<std::uint32_t>(n) - 1, last)) {
    WriteOddEven(a + write_base_, n, src, 1);
    return;
  }
  // Text-style addressing was handled above; this is its counterpart for chained memory. All four
  // planes must be open and no step may alter the byte, or the block has to go through Write.
  const bool plain = seq.chain4() && seq.map_mask() == 0x0F && gc.write_mode() == 0 &&
                     gc.rotate_count() == 0 && gc.function() == 0 && gc.enable_set_reset() == 0 &&
                     gc.bit_mask() == 0xFF;
  if (!plain || !Window(linear, a) || !Window(linear + static_cast<std::uint32_t>(n) - 1, a)) {
    MemoryDevice::WriteBlock(linear, src, n);
    return;
  }
  // A byte a pixel, nothing in the way: straight into memory.
  Window(linear, a);
  a += write_base_;
  // Bytes past the end of video memory are dropped, as Write drops them one at a time.
  if (a < vram_.size()) std::memcpy(&vram_[a], src, std::min(n, vram_.size() - a));
  Changed();
}

namespace {
// Whole cells, four at a time as one vector of four eight-byte cells (the
// other planes' bytes written back as they were); where the processor has
// wider vectors than the baseline the compiler takes them (a text window's
// scroll moves some 2000 cells).  `out` lies below `in` or apart from it:
// each group is read whole before it is written.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void MoveCharactersAndAttributes(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
  // Loaded on a little-endian machine, the low 16 bits of a cell are its first two bytes, planes 0
  // and 1. The caller must not use this on a big-endian one.
  constexpr std::uint64_t kCharAttr = 0xFFFF;
  std::size_t c = 0;
#if defined(__GNUC__)
  typedef std::uint64_t Cells __attribute__((vector_size(32)));
  const Cells keep = {~kCharAttr, ~kCharAttr, ~kCharAttr, ~kCharAttr};
  for (; c + 4 <= count; c += 4) {
    Cells cells, moved;
    std::memcpy(&cells, out + 8 * c, sizeof cells);
    std::memcpy(&moved, in + 8 * c, sizeof moved);
    cells = (cells & keep) | (moved & ~keep);
    std::memcpy(out + 8 * c, &cells, sizeof cells);
  }
#endif
  // Takes the one to three cells left over from the groups of four, or the whole move where
  // vectors are not available.
  for (; c < count; ++c) {
    std::uint64_t cell, moved;
    std::memcpy(&cell, out + 8 * c, 8);
    std::memcpy(&moved, in + 8 * c, 8);
    cell = (cell & ~kCharAttr) | (moved & kCharAttr);
    std::memcpy(out + 8 * c, &cell, 8);
  }
}
}  // namespace

void VgaCore::MoveBlock(std::uint32_t dst, std::uint32_t src, std::size_t n) {
  std::uint32_t from, to, last;
  // Whole cells of the text modes (characters and attributes, planes 0 and
  // 1) with the registers as the BIOS leaves them: one pass from plane to
  // plane. Anything else reads the block, then writes it.
  const bool cells = n != 0 && ((dst | src | n) & 1) == 0 && PlainOddEvenReads() && PlainOddEvenWrites() &&
                     seq.map_mask() == 0x03 && (gc.read_map() & 2) == 0 && Window(src, from) &&
                     Window(src + static_cast<std::uint32_t>(n) - 1, last) && Window(dst, to) &&
                     Window(dst + static_cast<std::uint32_t>(n) - 1, last);
  if (cells) {
    from += read_base_;
    to += write_base_;
  }
  // The bank bases are added after the first parity test and could make an address odd, so parity
  // is tested again. Nothing has been written yet, so handing over to the general version is still
  // possible.
  if (!cells || ((from | to) & 1) || std::max(from, to) + n > plane_size()) {
    MemoryDevice::MoveBlock(dst, src, n);
    return;
  }
  // A cell at even address a is the eight bytes from 4a: planes 0 to 3 at
  // offset a, then at a + 1 (unused in odd/even addressing). The move
  // takes the character and attribute and leaves the font planes alone.
  std::uint8_t* const out = &vram_[std::size_t{to} * 4];
  const std::uint8_t* const in = &vram_[std::size_t{from} * 4];
  // Two addresses make one cell: scrolling 24 rows of 80 columns is n = 3840, or 1920 cells.
  const std::size_t count = n / 2;
  if constexpr (std::endian::native == std::endian::little) {
    MoveCharactersAndAttributes(out, in, count);
  } else {
    for (std::size_t c = 0; c < count; ++c) std::memcpy(out + 8 * c, in + 8 * c, 2);
  }
  // The latches hold the last cell read.
  std::memcpy(gc.latch.data(), in + 8 * (count - 1), 4);
  Changed();
}

void VgaCore::FillBlock(std::uint32_t linear, std::uint8_t value, std::size_t n) {
  std::uint32_t a;
  if (n != 0 && PlainOddEvenWrites() && Window(linear, a) &&
      Window(linear + static_cast<std::uint32_t>(n) - 1, a)) {
    Window(linear, a);
    // WriteOddEven copies two bytes at a time from a source that doesn't advance, so both must
    // hold the value.
    const std::uint8_t twice[2] = {value, value};
    WriteOddEven(a + write_base_, n, twice, 0);
    return;
  }
  MemoryDevice::FillBlock(linear, value, n);
}

// --- The BIOS --------------------------------------------------------------------

int VgaCore::display_lines(const ModeInfo& m) const {
  if (!is_vga()) return m.text() ? 350 : m.height;
  if (m.text() || m.height == 200) return 400;
  return m.height;
}

// Derives the timing from the current mode, not from the CRTC registers. The status port and the
// blinking of text both use it, so they share one idea of time.
RasterTiming VgaCore::raster() const {
  const int lines = display_lines(mode_);
  if (!is_vga()) {
    if (IsMonochrome(config_.card)) return RasterTiming::Hz50(350);
    return lines == 200 ? RasterTiming::Hz60(262, 200) : RasterTiming::Hz60(364, 350);
  }
  return lines == 480 ? RasterTiming::Hz60(525, 480) : RasterTiming::Hz70(lines);
}

// Works from m alone: it neither sets mode_ nor reports a change, and it writes the register files
// directly, past the port rules. Whole files are cleared first so that nothing survives from the
// previous mode.
void VgaCore::ProgramMode(const ModeInfo& m) {
  const bool text = m.text();
  const bool mono = m.mono || IsMonochrome(config_.card);
  const int lines = display_lines(m);
  const bool vga = is_vga();
  const bool nine_dots = m.cell_width == 9;
  const bool two_hundred = m.height == 200;

  std::uint8_t polarity = 0x00;
  // The top two bits carry the sync polarities, by which a monitor tells the line counts apart.
  // Colour text with nine-dot cells on a VGA adds up to 0x01 | 0x02 | 0x04 | 0x20 | 0x40 = 0x67.
  if (lines == 400) polarity = 0x40;
  if (lines == 350) polarity = 0x80;
  if (lines == 480) polarity = 0xC0;
  misc.value = static_cast<std::uint8_t>((mono ? 0x00 : 0x01) | 0x02 | (nine_dots ? 0x04 : 0x00) | 0x20 | polarity);

  seq.reg.fill(0);
  seq.index = 0;
  seq.reg[vga::Sequencer::kReset] = 0x03;
  // Forty-column modes halve the dot clock, but packed 256-colour modes are excepted because their
  // pixels are already formed at half the rate.
  const bool narrow = m.columns == 40 && m.layout != Layout::kPacked256;
  seq.reg[vga::Sequencer::kClocking] =
      static_cast<std::uint8_t>((nine_dots ? 0x00 : 0x01) | (narrow ? 0x08 : 0x00));
  // These starting values suit the planar modes, which therefore need no case of their own in the
  // switch.
  std::uint8_t map_mask = 0x0F, memory_mode = 0x06, gc_mode = 0x00, gc_misc = 0x05, dont_care = 0x0F;
  switch (m.layout) {
    case Layout::kText:
      // Memory mode 0x02 and graphics mode 0x10 choose odd/even addressing for writes and reads,
      // and map mask 3 keeps the font planes closed. Bits 2 and 3 of gc_misc place the window:
      // 0x0E gives map 3 at B8000, 0x0A map 2 at B0000.
      map_mask = 0x03, memory_mode = 0x02, gc_mode = 0x10, gc_misc = mono ? 0x0A : 0x0E, dont_care = 0x00;
      break;
    case Layout::kCga4:
      map_mask = 0x03, memory_mode = 0x02, gc_mode = 0x30, gc_misc = 0x0F, dont_care = 0x00;
      break;
    case Layout::kCga2:
      map_mask = 0x01, memory_mode = 0x06, gc_mode = 0x00, gc_misc = 0x0D, dont_care = 0x00;
      break;
    case Layout::kPacked256:
      // 0x0E adds chained addressing to the planar memory mode; the window stays at A0000 by
      // default.
      memory_mode = 0x0E, gc_mode = 0x40;
      break;
    default:
      break;
  }
  seq.reg[vga::Sequencer::kMapMask] = map_mask;
  seq.reg[vga::Sequencer::kMemoryMode] = memory_mode;

  gc.reg.fill(0);
  gc.index = 0;
  gc.latch.fill(0);
  gc.reg[vga::GraphicsController::kMode] = gc_mode;
  gc.reg[vga::GraphicsController::kMisc] = gc_misc;
  gc.reg[vga::GraphicsController::kColourDontCare] = dont_care;
  // After the clearing above the mask would be 0, and in write mode 0 every bit would then come
  // from the latches instead of the program.
  gc.reg[vga::GraphicsController::kBitMask] = 0xFF;

  const std::uint8_t* palette = kTextPalette;
  std::uint8_t mode_control = 0x01, plane_enable = 0x0F;
  switch (m.layout) {
    case Layout::kText:
      palette = mono ? kMonoPalette : kTextPalette;
      mode_control = static_cast<std::uint8_t>(0x08 | (mono ? 0x02 : 0x00) | (nine_dots ? 0x04 : 0x00));
      break;
    case Layout::kCga4: palette = kCga4Palette; break;
    // A null palette means the loop below computes the entries instead of copying a table.
    case Layout::kCga2: palette = nullptr; break;
    case Layout::kPlanarMono:
      palette = kMonoGraphicsPalette, mode_control = 0x0B, plane_enable = 0x05;
      break;
    case Layout::kPlanar2: palette = nullptr, plane_enable = 0x01; break;
    case Layout::kPacked256: palette = nullptr, mode_control = 0x41; break;
    default:
      palette = two_hundred ? k200LinePalette : kTextPalette;
      break;
  }
  attr.reg.fill(0);
  for (int i = 0; i < 16; ++i) {
    std::uint8_t v;
    if (palette) v = palette[i];
    else if (m.layout == Layout::kPacked256) v = static_cast<std::uint8_t>(i);
    else v = i ? (m.layout == Layout::kCga2 ? 0x17 : 0x3F) : 0x00;
    attr.reg[static_cast<std::size_t>(i)] = v;
  }
  attr.reg[vga::AttributeController::kModeControl] = mode_control;
  attr.reg[vga::AttributeController::kPlaneEnable] = plane_enable;
  // With nine-dot cells the value 8 stands for no shift; 0 would move the picture by a dot.
  attr.reg[vga::AttributeController::kPanning] = nine_dots ? 0x08 : 0x00;
  // Bit 5 marks the palette as shown. Without it Render would paint the whole screen in the border
  // colour.
  attr.index = 0x20;
  attr.data_next = false;

  crtc.reg.fill(0);
  crtc.index = 0;
  const bool packed = m.layout == Layout::kPacked256;
  // Counts character clocks: 640 planar pixels / 8 and 320 packed pixels / 4 both come to 80,
  // stored as 79.
  const int clocks = text ? m.columns : packed ? m.width / 4 : m.width / 8;
  crtc.reg[vga::Crtc::kHorizontalDisplayEnd] = static_cast<std::uint8_t>(clocks - 1);
  const int vde = lines - 1;
  crtc.reg[vga::Crtc::kVerticalDisplayEnd] = static_cast<std::uint8_t>(vde);
  // Holds the high bits of values too large for one register: 400 lines give 399 = 0x18F, so 0x8F
  // goes in the low register and 0x02 here. The fixed 0x10 is bit 8 of the line compare value.
  crtc.reg[vga::Crtc::kOverflow] =
      static_cast<std::uint8_t>(0x10 | ((vde & 0x100) ? 0x02 : 0) | ((vde & 0x200) ? 0x40 : 0));
  std::uint8_t max_scan;
  if (text) {
    max_scan = static_cast<std::uint8_t>(m.cell_height - 1);
  } else if (m.number == 0x13) {
    max_scan = 0x01;  // each row twice
  } else {
    max_scan = (m.layout == Layout::kCga4 || m.layout == Layout::kCga2) ? 0x01 : 0x00;
    if (vga && two_hundred) max_scan |= 0x80;  // double scanning
  }
  // This is bit 9 of line compare. With the 0xFF and 0x10 set elsewhere it makes 1023, beyond the
  // last line, so the screen is not split.
  if (vga) max_scan |= 0x40;
  crtc.reg[vga::Crtc::kMaxScanLine] = max_scan;
  int offset;
  // The drawing code multiplies this back: 80 columns store 40, which RenderText doubles to 80
  // cells a row, and 320 packed pixels store 40, which becomes 320 bytes in doubleword mode.
  if (text) offset = m.columns / 2;
  else if (packed) offset = m.width / 8;
  else if (m.layout == Layout::kCga4) offset = 0x14;
  else if (m.layout == Layout::kCga2) offset = 0x28;
  else offset = m.width / 16;
  crtc.reg[vga::Crtc::kOffset] = static_cast<std::uint8_t>(offset);
  // 0x1F lies below any cell of up to 31 lines, so colour text shows no underline. For packed
  // modes 0x40 selects doubleword addressing.
  crtc.reg[vga::Crtc::kUnderline] = static_cast<std::uint8_t>(text ? (mono ? 0x0D : 0x1F) : packed ? 0x40 : 0x00);
  crtc.reg[vga::Crtc::kModeControl] =
      (m.layout == Layout::kCga4 || m.layout == Layout::kCga2) ? 0xA2 : (text || packed) ? 0xA3 : 0xE3;
  crtc.reg[vga::Crtc::kLineCompare] = 0xFF;
  crtc.reg[vga::Crtc::kVerticalRetraceEnd] = vga ? 0x8E : 0x0E;
  crtc.reg[vga::Crtc::kCursorStart] = text ? 0x06 : 0x00;
  crtc.reg[vga::Crtc::kCursorEnd] = text ? 0x07 : 0x00;

  // A bank left over from an earlier mode would shift the CPU's accesses away from what is
  // displayed.
  read_base_ = write_base_ = 0;
  extended_ = false;
}

void VgaCore::ClearMemory(const ModeInfo& m) {
  if (!m.text()) {
    std::fill(vram_.begin(), vram_.end(), 0);
    return;
  }
  // Blanks in planes 0 and 1 of the 32 KB text window; the font plane stays.
  for (std::size_t offset = 0; offset < 0x8000 && offset < plane_size(); offset += 2) {
    // Cells occupy even offsets only, hence the step of two; 0x07 is light grey on black.
    vram_[offset * 4] = ' ';
    vram_[offset * 4 + 1] = 0x07;
  }
}

// Sets the attribute registers directly, so neither the flip-flop nor the lock on a visible
// palette applies. False reports a subfunction not handled here, and in that case nothing has
// changed.
bool VgaCore::PaletteService(Registers& r) {
  const std::uint8_t al = static_cast<std::uint8_t>(r.ax);
  const std::uint8_t bl = static_cast<std::uint8_t>(r.bx);
  const std::uint8_t bh = static_cast<std::uint8_t>(r.bx >> 8);
  switch (al) {
    case 0x00:  // one palette register: BL, value BH
      // A register number of 16 or more is ignored, yet the call still counts as handled.
      if (bl < 0x10) attr.reg[bl] = bh & 0x3F;
      break;
    case 0x01:  // overscan
      attr.reg[vga::AttributeController::kOverscan] = bh;
      break;
    case 0x02:  // all 16 and the overscan register from ES:DX
      for (int i = 0; i < 17; ++i) {
        // The cast makes the offset wrap within the segment, as 16-bit addressing does: DX =
        // 0xFFFF continues at 0.
        const std::uint8_t v = memory_.Read8(Linear(r.es, static_cast<std::uint16_t>(r.dx + i)));
        attr.reg[i < 16 ? static_cast<std::size_t>(i) : vga::AttributeController::kOverscan] =
            i < 16 ? v & 0x3F : v;
      }
      break;
    case 0x03: {  // BL 0: bright backgrounds, 1: blinking
      std::uint8_t& mc = attr.reg[vga::AttributeController::kModeControl];
      mc = static_cast<std::uint8_t>(bl ? (mc | 0x08) : (mc & ~0x08));
      break;
    }
    default:
      return false;
  }
  Changed();
  return true;
}

bool VgaCore::EgaInformation(Registers& r) const {
  // The CRTC address in the BIOS data area tells mono from colour, so the answer follows the mode
  // the BIOS last set and not the card type. BH gets the flag, BL the memory size, and CH ends up
  // 0.
  const bool mono = memory_.Read16(bda::kCrtcBase) == 0x3B4;
  const std::uint8_t memory = config_.card == VideoCard::kEga64 ? 0 : 3;
  r.bx = static_cast<std::uint16_t>(((mono ? 1 : 0) << 8) | memory);
  r.cx = memory_.Read8(bda::kEgaSwitches) & 0x0F;
  return true;
}

// --- What the screen shows ------------------------------------------------------------

void VgaCore::Render(Frame& f, RenderDetail detail) const {
  FillPalette(f);
  f.mode = memory_.Read8(bda::kVideoMode);
  f.generation = generation();
  f.width = mode_.width;
  f.height = mode_.height;
  f.columns = mode_.columns;
  f.rows = mode_.rows;
  f.mono = mode_.mono || IsMonochrome(config_.card);
  // Resolves the 16 attributes through palette and pel mask once, so that users of the frame can
  // colour the cells without knowing the registers.
  for (int i = 0; i < 16; ++i)
    f.attribute_colours[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(attr.Output(static_cast<std::uint8_t>(i)) & pel_mask());
  if (mode_.text()) {
    RenderText(f, detail);
  } else {
    // A frame may be reused after a text mode, so its old cells and cursor must be removed.
    f.text = false;
    f.cells.clear();
    f.cursor_visible = false;
    RenderGraphics(f);
  }
  // The pixels are empty when only cells were asked for. The fill comes last because it replaces
  // whatever has been drawn.
  if (!attr.palette_shown() && !f.pixels.empty()) {
    // While the palette is being loaded the screen shows the border colour.
    std::fill(f.pixels.begin(), f.pixels.end(), attr.reg[vga::AttributeController::kOverscan] & pel_mask());
  }
}

void VgaCore::RenderText(Frame& f, RenderDetail detail) const {
  f.text = true;
  f.cell_width = mode_.cell_width;
  f.cell_height = mode_.cell_height;
  f.blink_enabled = attr.blink();
  // At least one cell a row, even if a program sets the offset register to 0.
  const int stride = std::max(crtc.offset() * 2, 1);
  const int start = crtc.start_address();
  f.cells.resize(static_cast<std::size_t>(f.columns) * f.rows * 2);
  for (int row = 0; row < f.rows; ++row) {
    for (int col = 0; col < f.columns; ++col) {
      // Doubled because text cells sit at even offsets: row 1, column 2 with start 0 and stride 80
      // is 82 * 2 = 164, so its character is vram_[656]. The modulo wraps a start address near the
      // end of the plane.
      const std::size_t offset = static_cast<std::size_t>((start + row * stride + col) * 2) % plane_size();
      const std::size_t cell = (static_cast<std::size_t>(row) * f.columns + col) * 2;
      f.cells[cell] = vram_[offset * 4];
      f.cells[cell + 1] = vram_[offset * 4 + 1];
    }
  }
  // Placed before the early return, so a caller that wants just the cells still learns where the
  // cursor is.
  PlaceTextCursor(f, start, crtc.cursor_address(), stride, crtc.cursor_off(), crtc.cursor_start(),
                  crtc.cursor_end());
  if (detail == RenderDetail::kCellsOnly) {
    f.pixels.clear();
    return;
  }
  const RasterTiming t = raster();
  TextLook look;
  if (f.cell_height >= 16)
    look.font = &TextFont(is_vga() ? FontKind::kVga16 : FontKind::kRom16);
  else if (f.cell_height >= 14)
    look.font = &TextFont(FontKind::kRom14);
  else
    look.font = &TextFont(FontKind::kRom8);
  look.line_graphics = attr.line_graphics();
  // -1 turns underlining off for colour frames, whatever the register says.
  look.underline_line = f.mono ? crtc.underline_line() : -1;
  look.preset_row_scan = crtc.preset_row_scan();
  look.blink_on = t.BlinkOn(clock_.Now());
  look.cursor_on = t.CursorOn(clock_.Now());
  DrawTextPixels(f, look);
}

void VgaCore::RenderGraphics(Frame& f) const {
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  const std::uint8_t mask = pel_mask();
  const std::size_t start = crtc.start_address();
  // Masking with 7 also turns the nine-dot value 8 into no shift.
  const int pan = attr.panning() & 7;
  switch (mode_.layout) {
    case Layout::kPacked256: {
      const std::size_t base = crtc.dword_mode() ? start * 4 : start;
      const std::size_t stride = static_cast<std::size_t>(crtc.offset()) * (crtc.dword_mode() ? 8 : 2);
      // One pixel lasts two dots in these modes, so a panning value of 4 moves the picture by two
      // pixels.
      const std::size_t shift = static_cast<std::size_t>(pan / 2);
      for (int y = 0; y < f.height; ++y) {
        std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
        const std::size_t row = base + y * stride + shift;
        if (row + static_cast<std::size_t>(f.width) <= vram_.size()) {
          std::memcpy(out, &vram_[row], static_cast<std::size_t>(f.width));
          if (mask != 0xFF)
            for (int x = 0; x < f.width; ++x) out[x] &= mask;
        } else {
          // Taken when the row would run off the end of memory: each pixel wraps to the beginning,
          // where a single copy would read outside vram_.
          for (int x = 0; x < f.width; ++x) out[x] = vram_[(row + x) % vram_.size()] & mask;
        }
      }
      return;
    }
    case Layout::kCga4:
    case Layout::kCga2: {
      const bool four = mode_.layout == Layout::kCga4;
      for (int y = 0; y < f.height; ++y) {
        std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
        // CGA memory keeps even rows first and odd rows 0x2000 bytes later, 80 bytes each: row 3
        // starts at 0x2000 + 80. The row length is fixed here and doesn't follow the offset
        // register.
        const std::uint32_t row = static_cast<std::uint32_t>(start * 2 + (y & 1) * 0x2000 + (y >> 1) * 80);
        for (int x = 0; x < f.width; ++x) {
          const std::uint8_t b = Peek((row + static_cast<std::uint32_t>(four ? x / 4 : x / 8)) & 0x7FFF);
          // The leftmost pixel sits in the highest bits. With four colours, x = 5 is in byte 1 and
          // is shifted down by 4.
          const int v = four ? (b >> (2 * (3 - x % 4))) & 3 : (b >> (7 - x % 8)) & 1;
          out[x] = static_cast<std::uint8_t>(attr.Output(static_cast<std::uint8_t>(v)) & mask);
        }
      }
      return;
    }
    default: {
      // Planar: one bit of each pixel in each plane, bit 7 leftmost.
      const std::size_t stride = static_cast<std::size_t>(crtc.offset()) * 2;
      const std::uint8_t enabled = attr.plane_enable();
      std::uint8_t colours[16];
      // Works out the 16 possible colours once for the frame. Masking the index makes a disabled
      // plane read as 0.
      for (int v = 0; v < 16; ++v)
        colours[v] = static_cast<std::uint8_t>(attr.Output(static_cast<std::uint8_t>(v & enabled)) & mask);
      for (int y = 0; y < f.height; ++y) {
        std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
        const std::size_t row = start + y * stride;
        for (int x = 0; x < f.width; ++x) {
          // With a pan of 3, x = 0 shows bit 4 of the first byte, and x = 5 is already bit 7 of
          // the next.
          const int px = x + pan;
          const std::size_t offset = (row + static_cast<std::size_t>(px / 8)) % plane_size();
          const int bit = 7 - px % 8;
          const std::uint8_t* cell = &vram_[offset * 4];
          // Plane 0 supplies the lowest bit: ones in planes 0 and 2 alone make colour 5.
          const int v = ((cell[0] >> bit) & 1) | (((cell[1] >> bit) & 1) << 1) | (((cell[2] >> bit) & 1) << 2) |
                        (((cell[3] >> bit) & 1) << 3);
          out[x] = colours[v];
        }
      }
      return;
    }
  }
}

}  // namespace pc
