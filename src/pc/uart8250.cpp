#include "pc/uart8250.h"

#include <algorithm>

#include "pc/pic8259.h"

namespace pc {

using namespace uart;

Uart8250::Uart8250(std::uint16_t base, int irq, SerialLine& line, Pic8259& pic,
                   const Clock& clock, int irq_source)
    : base_(base), irq_(irq), irq_source_(irq_source), line_(line), pic_(pic), clock_(clock) {
  if (const auto initial = line_.InitialSettings()) {
    // The line's own settings are what the program finds left on the port.
    divisor_ = initial->divisor;
    lcr_ = static_cast<std::uint8_t>((std::clamp(initial->data_bits, 5, 8) - 5) |
                                     (initial->stop_bits == 2 ? kLcrTwoStopBits : 0));
    switch (initial->parity) {
      case 'O': lcr_ |= kLcrParityEnable; break;
      case 'E': lcr_ |= kLcrParityEnable | kLcrEvenParity; break;
      case 'M': lcr_ |= kLcrParityEnable | kLcrStickParity; break;
      case 'S': lcr_ |= kLcrParityEnable | kLcrStickParity | kLcrEvenParity; break;
      default: break;
    }
  }
  configured_ = settings();
  paced_ = line_.paced();
  line_.Configure(configured_);
  SampleModem();
  msr_ &= static_cast<std::uint8_t>(~kMsrDeltas);  // no change is pending at power-on
}

LineSettings Uart8250::settings() const {
  LineSettings s;
  s.divisor = divisor_;
  s.data_bits = (lcr_ & kLcrWordLengthMask) + 5;
  if (!(lcr_ & kLcrParityEnable))
    s.parity = 'N';
  else if (lcr_ & kLcrStickParity)
    s.parity = (lcr_ & kLcrEvenParity) ? 'S' : 'M';
  else
    s.parity = (lcr_ & kLcrEvenParity) ? 'E' : 'O';
  s.stop_bits = (lcr_ & kLcrTwoStopBits) ? 2 : 1;
  s.break_on = lcr_ & kLcrBreak;
  return s;
}

void Uart8250::Reconfigure() {
  const LineSettings s = settings();
  if (s == configured_) return;
  configured_ = s;
  line_.Configure(s);
}

std::uint8_t Uart8250::In(std::uint16_t port) {
  const std::uint16_t offset = static_cast<std::uint16_t>(port - base_);
  // A read changes the interrupt output only through what it clears.
  const std::uint8_t lsr = lsr_, msr = msr_;
  const bool thre = thre_pending_;
  const std::uint8_t value = Register(offset);
  if (lsr_ != lsr || msr_ != msr || thre_pending_ != thre) UpdateIrq();
  return value;
}

std::uint8_t Uart8250::Register(std::uint16_t offset) {
  const bool dlab = lcr_ & kLcrDlab;
  // The registers a receive interrupt reads, tested one after another: a
  // jump through a table costs more here than the tests (its target
  // changes from one access to the next).
  if (offset == kRbrThr && !dlab) [[likely]] {
    const std::uint8_t value = rbr_;
    lsr_ &= static_cast<std::uint8_t>(~kLsrDataReady);
    // The receiver can take the next byte. A line without pacing has it
    // ready at once: it is in RBR before the program's next access, as
    // the service at that access's safe point would have put it.
    std::uint8_t next;
    if (!paced_ && LineDelivers() && line_.TakeByte(next))
      Receive(next, 0);
    else
      MarkStale();
    return value;
  }
  if (offset == kIir) return ReadIir();
  if (offset == kMsr) {
    // The inputs change only when the line has had its turn or the
    // outputs were written; otherwise MSR already shows them.
    if (inputs_stale_) SampleModem();
    const std::uint8_t value = msr_;
    msr_ &= static_cast<std::uint8_t>(~kMsrDeltas);
    return value;
  }
  return OtherRegister(offset, dlab);
}

std::uint8_t Uart8250::OtherRegister(std::uint16_t offset, bool dlab) {
  switch (offset) {
    case kRbrThr:
      return static_cast<std::uint8_t>(divisor_);
    case kIer:
      if (dlab) return static_cast<std::uint8_t>(divisor_ >> 8);
      return ier_;
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr: {
      const std::uint8_t value = lsr_;
      lsr_ &= static_cast<std::uint8_t>(~kLsrErrors);
      return value;
    }
    default:
      return scr_;
  }
}

std::uint8_t Uart8250::ReadIir() {
  const std::uint8_t source = PendingSource();
  // Reading IIR while it reports the empty transmitter acknowledges it.
  if (source == kIirTransmitterEmpty) thre_pending_ = false;
  return source;
}

std::uint8_t Uart8250::PendingSource() const {
  if ((ier_ & kIerLineStatus) && (lsr_ & kLsrErrors)) return kIirLineStatus;
  if ((ier_ & kIerReceivedData) && (lsr_ & kLsrDataReady)) return kIirReceivedData;
  if ((ier_ & kIerTransmitterEmpty) && thre_pending_) return kIirTransmitterEmpty;
  if ((ier_ & kIerModemStatus) && (msr_ & kMsrDeltas)) return kIirModemStatus;
  return kIirNonePending;
}

void Uart8250::Out(std::uint16_t port, std::uint8_t value) {
  const std::uint16_t offset = static_cast<std::uint16_t>(port - base_);
  const bool dlab = lcr_ & kLcrDlab;
  // Any write may change what Service has to do: the speed and framing
  // (pacing), the transmitter, DTR; what the line does with a byte it is
  // given, or with the modem outputs, may change its inputs.
  MarkStale();
  inputs_stale_ = true;
  paced_ = line_.paced();
  switch (offset) {
    case kRbrThr:
      if (dlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        Reconfigure();
        break;
      }
      thre_pending_ = false;
      if (paced_ && !(lsr_ & kLsrTransmitterEmpty)) {
        // The shift register is still sending: the byte waits in THR.
        thr_ = value;
        thr_full_ = true;
        lsr_ &= static_cast<std::uint8_t>(~kLsrThrEmpty);
      } else {
        StartTransmit(value, paced_ || loopback() ? clock_.Now() : 0);
      }
      break;
    case kIer:
      if (dlab) {
        divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
        Reconfigure();
        break;
      }
      // Enabling the transmitter interrupt with THR empty raises it at once.
      if ((value & kIerTransmitterEmpty) && !(ier_ & kIerTransmitterEmpty) &&
          (lsr_ & kLsrThrEmpty))
        thre_pending_ = true;
      ier_ = value & 0x0F;
      break;
    case kLcr:
      lcr_ = value;
      Reconfigure();
      break;
    case kMcr:
      mcr_ = value & 0x1F;
      if (!loopback()) line_.SetOutputs(mcr_ & kMcrDtr, mcr_ & kMcrRts);
      SampleModem();
      break;
    case kScr:
      scr_ = value;
      break;
    default:  // IIR, LSR and MSR are not written in normal use
      break;
  }
  UpdateIrq();
}

void Uart8250::StartTransmit(std::uint8_t byte, Nanos now) {
  const int data_bits = (lcr_ & kLcrWordLengthMask) + 5;
  byte &= static_cast<std::uint8_t>((1u << data_bits) - 1);
  if (loopback())
    Receive(byte, now);
  else
    line_.Write(byte);
  if (paced_) {
    shift_free_at_ = now + configured_.char_time();
    lsr_ &= static_cast<std::uint8_t>(~kLsrTransmitterEmpty);
  }
  lsr_ |= kLsrThrEmpty;
  thre_pending_ = true;
}

void Uart8250::Receive(std::uint8_t byte, Nanos now) {
  const int data_bits = (lcr_ & kLcrWordLengthMask) + 5;
  if (lsr_ & kLsrDataReady) lsr_ |= kLsrOverrun;
  rbr_ = byte & static_cast<std::uint8_t>((1u << data_bits) - 1);
  lsr_ |= kLsrDataReady;
  next_receive_at_ = paced_ ? now + configured_.char_time() : 0;
}

void Uart8250::SampleModem() {
  inputs_stale_ = false;
  ModemInputs in;
  if (loopback()) {
    // Loopback ties the modem outputs to the inputs inside the chip.
    in.cts = mcr_ & kMcrRts;
    in.dsr = mcr_ & kMcrDtr;
    in.ri = mcr_ & kMcrOut1;
    in.dcd = mcr_ & kMcrOut2;
  } else {
    in = line_.Inputs();
  }
  std::uint8_t status = 0;
  if (in.cts) status |= kMsrCts;
  if (in.dsr) status |= kMsrDsr;
  if (in.ri) status |= kMsrRi;
  if (in.dcd) status |= kMsrDcd;
  const std::uint8_t old = msr_;
  if ((old & 0xF0) == status) return;  // nothing changed, no delta to latch
  std::uint8_t deltas = old & kMsrDeltas;
  const std::uint8_t changed = static_cast<std::uint8_t>((old ^ status) & 0xF0);
  if (changed & kMsrCts) deltas |= kMsrDeltaCts;
  if (changed & kMsrDsr) deltas |= kMsrDeltaDsr;
  if (changed & kMsrDcd) deltas |= kMsrDeltaDcd;
  if ((old & kMsrRi) && !(status & kMsrRi)) deltas |= kMsrTrailingRi;
  msr_ = status | deltas;
}

void Uart8250::Service(Nanos now) {
  stale_ = false;
  const bool paced = paced_ = line_.paced();
  if (paced) {
    while (!(lsr_ & kLsrTransmitterEmpty) && now >= shift_free_at_) {
      if (thr_full_) {
        thr_full_ = false;
        StartTransmit(thr_, shift_free_at_);
      } else {
        lsr_ |= kLsrTransmitterEmpty;
      }
    }
  }
  if (inputs_stale_) SampleModem();
  if (LineDelivers() && !(lsr_ & kLsrDataReady) && now >= next_receive_at_ && line_.Readable())
    Receive(line_.Read(), now);
  UpdateIrq();
  // Without pacing nothing here waits for the clock: the next byte is
  // taken when the program frees the receiver or the line has changed.
  due_ = paced ? NextEvent(now).value_or(~Nanos{0}) : ~Nanos{0};
}

bool Uart8250::LineDelivers() const {
  // The modem passes data on only while the terminal holds DTR up; until a
  // program raises it, what the far end sends waits in the line.
  return !loopback() && (mcr_ & kMcrDtr);
}

std::optional<Nanos> Uart8250::NextEvent(Nanos now) {
  std::optional<Nanos> next;
  auto consider = [&next](Nanos t) {
    if (!next || t < *next) next = t;
  };
  if (line_.paced() && !(lsr_ & kLsrTransmitterEmpty)) consider(shift_free_at_);
  if (LineDelivers() && !(lsr_ & kLsrDataReady) && line_.Readable())
    consider(next_receive_at_ > now ? next_receive_at_ : now);
  return next;
}

void Uart8250::UpdateIrq() {
  const bool intr = PendingSource() != kIirNonePending;
  const bool out = intr && (mcr_ & kMcrOut2) && !loopback();
  if (out == irq_out_) return;  // the controller's input already shows it
  irq_out_ = out;
  pic_.SetLine(irq_, irq_out_, irq_source_);
}

}  // namespace pc
