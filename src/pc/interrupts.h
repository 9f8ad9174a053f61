// Interrupt vectors and the processor state an interrupt handler sees.
//
// A vector holds a "far pointer" to a handler: a routine plus the context it
// was installed with.  Programs save the vector they replace and may chain
// to it, exactly as they would on DOS.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The interrupted program's registers, as an interrupt handler receives
// them.  A handler may change them; the interrupted code resumes with what
// the handler leaves.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint16_t si = 0, di = 0, bp = 0;
  std::uint16_t ds = 0, es = 0;
  std::uint16_t flags = 0x0202;  // IF set, reserved bit 1 set
};

constexpr std::uint16_t kInterruptFlag = 0x0200;

using InterruptRoutine = void (*)(void* context, Registers& regs);

struct FarProc {
  InterruptRoutine routine = nullptr;
  void* context = nullptr;

  explicit operator bool() const { return routine != nullptr; }
  bool operator==(const FarProc&) const = default;
};

class VectorTable {
 public:
  FarProc Get(std::uint8_t vector) const { return vectors_[vector]; }
  void Set(std::uint8_t vector, FarProc handler) { vectors_[vector] = handler; }

 private:
  std::array<FarProc, 256> vectors_{};
};

}  // namespace pc
