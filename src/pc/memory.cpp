/*
 * Carries block transfers, 32-bit accesses and page mapping for an address space whose page table
 * decides where each access goes. A transfer is cut into pieces that stay within one page, and
 * each piece is copied straight to or from memory, handed to the page's device, or, with neither,
 * dropped on write and read as FFh. The mapping calls replace table entries, so they decide what
 * later transfers reach. The table holds plain pointers and frees nothing, so mapped devices,
 * memory and counters must outlive their mapping.
 */
#include "pc/memory.h"

#include <algorithm>
#include <cstring>

namespace pc {

void MemoryDevice::ReadBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t n) {
  // The device gets the full linear address, not an offset into the page, in ascending order.
  for (std::size_t i = 0; i < n; ++i) dst[i] = Read(linear + static_cast<std::uint32_t>(i));
}

void MemoryDevice::WriteBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Write(linear + static_cast<std::uint32_t>(i), src[i]);
}

void MemoryDevice::FillBlock(std::uint32_t linear, std::uint8_t value, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) Write(linear + static_cast<std::uint32_t>(i), value);
}

void MemoryDevice::MoveBlock(std::uint32_t dst, std::uint32_t src, std::size_t n) {
  // The buffer holds one page, so `n` must not exceed 4096; Move keeps to this by cutting its
  // pieces at page ends.
  std::uint8_t bytes[Memory::kPageSize];
  ReadBlock(src, bytes, n);
  WriteBlock(dst, bytes, n);
}

Memory::Memory() : ram_(kSize, 0) {
  for (int i = 0; i < kPages; ++i) {
    // These pointers stay valid only while `ram_` is never resized.
    pages_[i].data = &ram_[static_cast<std::size_t>(i) << kPageShift];
    pages_[i].writes = &ram_writes_;
  }
  MapNothing(kVideoFirst, kVideoLast);
}

std::uint32_t Memory::Read32(std::uint32_t linear) const {
  // Read16 masks the address itself, so `linear + 2` may run past the top and wrap to 0.
  return Read16(linear) | (static_cast<std::uint32_t>(Read16(linear + 2)) << 16);
}

void Memory::Write32(std::uint32_t linear, std::uint32_t value) {
  Write16(linear, static_cast<std::uint16_t>(value));
  Write16(linear + 2, static_cast<std::uint16_t>(value >> 16));
}

// Splits [linear, linear + n) at page boundaries (and at the top of the
// address space, where it wraps as the 20-bit bus does).
template <typename Chunk>
void Memory::ForEachChunk(std::uint32_t linear, std::size_t n, Chunk chunk) const {
  std::size_t done = 0;
  while (done < n) {
    // For 32 bytes at FFFF0h, the first piece is 16 bytes at FFFF0h; the second has `done` = 16
    // and wraps to address 0.
    const std::uint32_t at = (linear + static_cast<std::uint32_t>(done)) & (kSize - 1);
    const std::size_t room = kPageSize - (at & kPageMask);
    const std::size_t len = std::min(room, n - done);
    chunk(pages_[at >> kPageShift], at, done, len);
    done += len;
  }
}

void Memory::CopyIn(std::uint32_t linear, const std::uint8_t* src, std::size_t n) {
  if (n == 0) return;
  linear &= kSize - 1;
  if (n <= kPageSize - (linear & kPageMask)) {
    // Within one page, as nearly every write is (a cell, a row).
    const Page& p = pages_[linear >> kPageShift];
    if (p.data) {
      std::memcpy(p.data + (linear & kPageMask), src, n);
      // Counts once per piece, not per byte as Write8 does, so the counter shows that something
      // was written, not how much.
      ++*p.writes;
    } else if (p.device) {
      p.device->WriteBlock(linear, src, n);
    }
    return;
  }
  ForEachChunk(linear, n, [src](const Page& p, std::uint32_t at, std::size_t done, std::size_t len) {
    if (p.data) {
      std::memcpy(p.data + (at & kPageMask), src + done, len);
      ++*p.writes;
    } else if (p.device) {
      p.device->WriteBlock(at, src + done, len);
    }
  });
}

void Memory::CopyOut(std::uint32_t linear, std::uint8_t* dst, std::size_t n) const {
  ForEachChunk(linear, n, [dst](const Page& p, std::uint32_t at, std::size_t done, std::size_t len) {
    if (p.data)
      std::memcpy(dst + done, p.data + (at & kPageMask), len);
    else if (p.device)
      p.device->ReadBlock(at, dst + done, len);
    else
      std::memset(dst + done, 0xFF, len);
  });
}

void Memory::Fill(std::uint32_t linear, std::uint8_t value, std::size_t n) {
  ForEachChunk(linear, n, [value](const Page& p, std::uint32_t at, std::size_t, std::size_t len) {
    if (p.data) {
      std::memset(p.data + (at & kPageMask), value, len);
      ++*p.writes;
    } else if (p.device) {
      p.device->FillBlock(at, value, len);
    }
  });
}

void Memory::Move(std::uint32_t dst, std::uint32_t src, std::size_t n) {
  dst &= kSize - 1;
  src &= kSize - 1;
  if (dst > src && dst < src + n) {
    // Upwards over itself: the whole source first.
    std::vector<std::uint8_t> bytes(n);
    CopyOut(src, bytes.data(), n);
    CopyIn(dst, bytes.data(), n);
    return;
  }
  // Downwards or apart: piece by piece from the start, each piece within
  // one page of the source and one of the destination.
  std::size_t done = 0;
  while (done < n) {
    const std::uint32_t s = (src + static_cast<std::uint32_t>(done)) & (kSize - 1);
    const std::uint32_t d = (dst + static_cast<std::uint32_t>(done)) & (kSize - 1);
    // With s = 1F00h, d = 2E00h and n = 400h, the pieces are 100h (source page ends), 100h
    // (destination page ends), then 200h.
    const std::size_t len = std::min<std::size_t>({kPageSize - (s & kPageMask), kPageSize - (d & kPageMask), n - done});
    const Page& from = pages_[s >> kPageShift];
    const Page& to = pages_[d >> kPageShift];
    if (from.data && to.data) {
      // Both pieces can lie in the same page and overlap on a downward move, which memcpy does not
      // allow.
      std::memmove(to.data + (d & kPageMask), from.data + (s & kPageMask), len);
      ++*to.writes;
    } else if (from.device && from.device == to.device) {
      from.device->MoveBlock(d, s, len);
    } else {
      // Mixed kinds of page go through a buffer; an unmapped source delivers FFh bytes to the
      // destination.
      std::uint8_t bytes[kPageSize];
      CopyOut(s, bytes, len);
      CopyIn(d, bytes, len);
    }
    done += len;
  }
}

void Memory::Map(std::uint32_t first, std::uint32_t last, MemoryDevice* device) {
  for (std::uint32_t page = first >> kPageShift; page <= (last >> kPageShift) && page < kPages; ++page)
    pages_[page] = Page{nullptr, nullptr, device};
}

void Memory::MapDirect(std::uint32_t first, std::uint32_t last, std::uint8_t* data, std::size_t span,
                       std::uint64_t* writes) {
  std::size_t offset = 0;
  for (std::uint32_t page = first >> kPageShift; page <= (last >> kPageShift) && page < kPages; ++page) {
    pages_[page] = Page{data + offset, writes, nullptr};
    // With a span of 4000h over B8000h to BFFFFh, the offset returns to 0 at BC000h, so the same
    // memory appears twice. `span` must not be zero.
    offset = (offset + kPageSize) % span;
  }
}

void Memory::MapNothing(std::uint32_t first, std::uint32_t last) {
  // An emptied page does not fall back to the RAM at that address.
  for (std::uint32_t page = first >> kPageShift; page <= (last >> kPageShift) && page < kPages; ++page)
    pages_[page] = Page{};
}

}  // namespace pc
