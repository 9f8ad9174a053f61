#include "pc/pic8259.h"

#include <bit>

namespace pc {

Pic8259::Pic8259() = default;

std::uint8_t Pic8259::In(std::uint16_t port) {
  if (port == kDataPort) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic8259::Out(std::uint16_t port, std::uint8_t value) {
  if (port == kDataPort)
    Data(value);
  else
    Command(value);
  UpdateDeliverable();
}

void Pic8259::Command(std::uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    init_step_ = 2;
    expect_icw4_ = value & 0x01;
    imr_ = 0;
    isr_ = 0;
    irr_ = 0;
    read_isr_ = false;
    return;
  }
  if (value & 0x08) {  // OCW3
    if (value & 0x02) read_isr_ = value & 0x01;
    return;
  }
  // OCW2.  Bits 7-5: 001 non-specific EOI, 011 specific EOI (level in bits
  // 2-0); the rotating forms end the interrupt the same way here.
  const int op = value >> 5;
  if (op == 1 || op == 5) {  // non-specific EOI, rotate on non-specific EOI
    for (int irq = 0; irq < 8; ++irq)
      if (isr_ & (1u << irq)) {
        isr_ &= static_cast<std::uint8_t>(~(1u << irq));
        break;
      }
  } else if (op == 3 || op == 7) {  // specific EOI, rotate on specific EOI
    isr_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  }
}

void Pic8259::Data(std::uint8_t value) {
  switch (init_step_) {
    case 2:
      vector_base_ = value & 0xF8;
      init_step_ = 3;  // ICW3 follows in cascade mode; the PC master gets one
      return;
    case 3:
      init_step_ = expect_icw4_ ? 4 : 0;
      return;
    case 4:
      init_step_ = 0;
      return;
    default:
      imr_ = value;
  }
}

std::optional<int> Pic8259::Pending() const {
  if (!deliverable_) return std::nullopt;
  return std::countr_zero(static_cast<unsigned>(irr_ & static_cast<std::uint8_t>(~imr_)));
}

std::uint8_t Pic8259::Acknowledge(int irq) {
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
  irr_ &= static_cast<std::uint8_t>(~bit);
  isr_ |= bit;
  UpdateDeliverable();
  return static_cast<std::uint8_t>(vector_base_ + irq);
}

}  // namespace pc
