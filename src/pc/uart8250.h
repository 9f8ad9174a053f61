// The 8250/16450 UART of a PC serial port.
//
// Registers by offset from the base address:
//   0  RBR (read) / THR (write); DLL while LCR.DLAB is set
//   1  IER; DLM while LCR.DLAB is set
//   2  IIR (read only)
//   3  LCR    4  MCR    5  LSR    6  MSR    7  SCR (scratch)
//
// The interrupt output reaches the PC's interrupt controller only while
// MCR.OUT2 is set, as on every PC serial card.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/clock.h"
#include "pc/port_bus.h"
#include "pc/serial_line.h"

namespace pc {

class Pic8259;

namespace uart {
// Register offsets.
constexpr std::uint16_t kRbrThr = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5,
                        kMsr = 6, kScr = 7;

// IER: which conditions raise the interrupt output.
enum Ier : std::uint8_t {
  kIerReceivedData = 0x01,
  kIerTransmitterEmpty = 0x02,
  kIerLineStatus = 0x04,
  kIerModemStatus = 0x08,
};

// IIR: bit 0 clear while an interrupt is pending; bits 1-2 name the
// highest-priority source.
enum Iir : std::uint8_t {
  kIirNonePending = 0x01,
  kIirModemStatus = 0x00,
  kIirTransmitterEmpty = 0x02,
  kIirReceivedData = 0x04,
  kIirLineStatus = 0x06,
};

enum Lcr : std::uint8_t {
  kLcrWordLengthMask = 0x03,  // data bits - 5
  kLcrTwoStopBits = 0x04,
  kLcrParityEnable = 0x08,
  kLcrEvenParity = 0x10,
  kLcrStickParity = 0x20,
  kLcrBreak = 0x40,
  kLcrDlab = 0x80,
};

enum Mcr : std::uint8_t {
  kMcrDtr = 0x01,
  kMcrRts = 0x02,
  kMcrOut1 = 0x04,
  kMcrOut2 = 0x08,
  kMcrLoop = 0x10,
};

enum Lsr : std::uint8_t {
  kLsrDataReady = 0x01,
  kLsrOverrun = 0x02,
  kLsrParityError = 0x04,
  kLsrFramingError = 0x08,
  kLsrBreak = 0x10,
  kLsrThrEmpty = 0x20,
  kLsrTransmitterEmpty = 0x40,
  kLsrErrors = 0x1E,
};

enum Msr : std::uint8_t {
  kMsrDeltaCts = 0x01,
  kMsrDeltaDsr = 0x02,
  kMsrTrailingRi = 0x04,
  kMsrDeltaDcd = 0x08,
  kMsrCts = 0x10,
  kMsrDsr = 0x20,
  kMsrRi = 0x40,
  kMsrDcd = 0x80,
  kMsrDeltas = 0x0F,
};
}  // namespace uart

class Uart8250 final : public PortDevice {
 public:
  Uart8250(std::uint16_t base, int irq, SerialLine& line, Pic8259& pic, const Clock& clock,
           int irq_source = 0);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  // Brings the UART up to time `now`: the transmitter finishes, the
  // receiver takes the next waiting byte from the line, the modem inputs
  // are sampled if the line may have changed since.  The machine calls it
  // at a safe point when NeedsService.
  void Service(Nanos now);
  // Whether Service has anything to do: the program freed the receiver or
  // wrote a register, the line may have changed, or a paced event is due.
  bool NeedsService(Nanos now) const { return stale_ || now >= due_; }
  // The world outside had its turn: the line may hold new bytes or show
  // other modem inputs.
  void LineMayHaveChanged() {
    inputs_stale_ = true;
    MarkStale();
  }
  // `*flag` is set whenever the UART comes to need Service, so that the
  // machine can tell at a glance whether any device wants a look.
  void NotifyInto(bool* flag) { notify_ = flag; }
  // When the UART next has something to do that the line has prepared
  // (a paced byte due), for a simulated clock that skips idle time.
  std::optional<Nanos> NextEvent(Nanos now);

  std::uint16_t base() const { return base_; }
  int irq() const { return irq_; }
  SerialLine& line() { return line_; }

  // Register contents, for tests and the host's status display.
  std::uint8_t ier() const { return ier_; }
  std::uint8_t lcr() const { return lcr_; }
  std::uint8_t mcr() const { return mcr_; }
  std::uint16_t divisor() const { return divisor_; }
  bool interrupt_output() const { return irq_out_; }
  LineSettings settings() const;

 private:
  [[gnu::always_inline]] inline std::uint8_t Register(std::uint16_t offset);
  [[gnu::noinline]] std::uint8_t OtherRegister(std::uint16_t offset, bool dlab);
  std::uint8_t ReadIir();
  std::uint8_t PendingSource() const;  // an Iir value
  void StartTransmit(std::uint8_t byte, Nanos now);
  void SampleModem();
  void UpdateIrq();
  void Reconfigure();
  bool loopback() const { return mcr_ & uart::kMcrLoop; }
  void MarkStale() {
    stale_ = true;
    if (notify_) *notify_ = true;
  }
  bool LineDelivers() const;
  void Receive(std::uint8_t byte, Nanos now);

  const std::uint16_t base_;
  const int irq_;
  const int irq_source_;
  SerialLine& line_;
  Pic8259& pic_;
  const Clock& clock_;

  std::uint16_t divisor_ = 12;
  std::uint8_t rbr_ = 0;
  std::uint8_t thr_ = 0;
  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0x03;
  std::uint8_t mcr_ = 0;
  std::uint8_t lsr_ = uart::kLsrThrEmpty | uart::kLsrTransmitterEmpty;
  std::uint8_t msr_ = 0;
  std::uint8_t scr_ = 0;

  bool thr_full_ = false;        // a byte waits in THR behind the shift register
  Nanos shift_free_at_ = 0;      // the shift register has sent its byte
  bool thre_pending_ = false;    // the transmitter-empty interrupt is armed
  Nanos next_receive_at_ = 0;    // a paced line delivers no earlier
  bool irq_out_ = false;
  // Whether the line paces its bytes, as it said when last asked (at a
  // register write or a service): a read of RBR need not ask again.
  bool paced_ = false;
  LineSettings configured_{};
  bool stale_ = true;         // Service has work that no clock announces
  bool inputs_stale_ = true;  // the modem inputs may differ from MSR
  bool* notify_ = nullptr;
  Nanos due_ = 0;      // the next paced event
};

}  // namespace pc
