// The 8259A programmable interrupt controller as the PC BIOS sets it up:
// edge triggered, fixed priority (IRQ0 highest), vectors 08h to 0Fh.
// Command port 0x20 takes OCW2 (end of interrupt) and OCW3 (read IRR/ISR);
// data port 0x21 is the mask register.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/port_bus.h"

namespace pc {

class Pic8259 final : public PortDevice {
 public:
  static constexpr std::uint16_t kCommandPort = 0x20;
  static constexpr std::uint16_t kDataPort = 0x21;
  static constexpr std::uint8_t kNonSpecificEoi = 0x20;

  Pic8259();

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // Device `source` (0 to 7) drives input `irq` high or releases it.  The
  // input is high while any device drives it; a rising edge latches a
  // request.
  void SetLine(int irq, bool high, int source = 0) {
    const auto bit = static_cast<std::uint8_t>(1u << irq);
    const auto who = static_cast<std::uint8_t>(1u << source);
    drivers_[irq] = static_cast<std::uint8_t>(high ? drivers_[irq] | who : drivers_[irq] & ~who);
    const bool level = drivers_[irq] != 0;
    if (level == ((lines_ & bit) != 0)) return;
    if (level) {
      lines_ |= bit;
      irr_ |= bit;  // a rising edge latches a request
      UpdateDeliverable();
    } else {
      lines_ &= static_cast<std::uint8_t>(~bit);
    }
  }

  // The request the processor would get now, if any: the highest-priority
  // unmasked request above every level in service.
  std::optional<int> Pending() const;
  // The processor takes request `irq`: it moves from IRR to ISR.
  // Returns the vector number.
  std::uint8_t Acknowledge(int irq);

  // Whether Pending() has a request; asked at every safe point, so it is
  // worked out when the registers change instead.
  bool HasDeliverable() const { return deliverable_; }

  std::uint8_t imr() const { return imr_; }
  std::uint8_t irr() const { return irr_; }
  std::uint8_t isr() const { return isr_; }
  std::uint8_t vector_base() const { return vector_base_; }

 private:
  void Command(std::uint8_t value);
  void Data(std::uint8_t value);
  // The highest-priority unmasked request is above every level in service
  // (the lowest bit number wins).
  void UpdateDeliverable() {
    const unsigned requests = irr_ & static_cast<std::uint8_t>(~imr_);
    const unsigned served = isr_ ? (isr_ & (0u - isr_)) : 0x100u;
    deliverable_ = requests && (requests & (0u - requests)) < served;
  }

  std::uint8_t imr_ = 0xFF;  // every line masked until the BIOS opens some
  std::uint8_t irr_ = 0;
  std::uint8_t isr_ = 0;
  std::uint8_t lines_ = 0;  // present input levels, for edge detection
  std::uint8_t drivers_[8] = {};  // per input: which sources drive it high
  std::uint8_t vector_base_ = 0x08;
  bool read_isr_ = false;   // OCW3: what a read of the command port returns
  int init_step_ = 0;       // 0: operating; 2..4: expecting ICW2..ICW4
  bool expect_icw4_ = false;
  bool deliverable_ = false;
};

}  // namespace pc
