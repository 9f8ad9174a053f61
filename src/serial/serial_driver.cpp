/*
 * Drives one UART through its registers and the interrupt controller. OpenPort hooks the line's
 * interrupt, ReceiveHandler then puts arriving bytes into a ring, and GetByte takes them out for
 * the timed reads, pauses and echoing sends. The handler moves only head_ and GetByte only tail_,
 * so bytes pass between them without a lock. When the ring fills, the handler turns the receive
 * interrupt off and GetByte turns it on again. Init comes first, since it fills the output hooks
 * that the pauses and echoes call.
 */
#include "serial/serial_driver.h"

#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/output_hooks.h"
#include "serial/settings.h"

namespace vanto {

namespace {
// UART register offsets.
constexpr int kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6;
constexpr std::uint8_t kIerOn = 0x0D;          // received data, line status, modem status
constexpr std::uint8_t kIerHeld = 0x0C;        // the same without received data
constexpr std::uint8_t kMcrOn = 0x0B;          // DTR, RTS, OUT2
constexpr std::uint16_t kPicMask = 0x21, kPicCommand = 0x20;

// Runs a short register sequence with interrupts disabled, then puts the
// interrupt flag back as it was.
class InterruptsOff {
 public:
  // The flag is read before interrupts go off, so a nested use leaves them off until the outermost
  // one ends.
  explicit InterruptsOff(pc::Machine& m) : m_(m), was_(m.interrupts_enabled()) { m_.DisableInterrupts(); }
  ~InterruptsOff() {
    if (was_) m_.EnableInterrupts();
  }

 private:
  pc::Machine& m_;
  bool was_;
};
}  // namespace

SerialDriver::SerialDriver(pc::Machine& machine, pc::ScreenKit& kit, OutputHooks& hooks,
                           const TerminalSettings& settings)
    : machine_(machine), kit_(kit), hooks_(hooks), settings_(settings) {}

void SerialDriver::Init() {
  InstallPlainHooks();
  emulationName = "DumbTTY";
  portOpen_ = false;
  // The exit routine unhooks the interrupt if a port is still open, so the vector does not outlive
  // the program. It captures this, so the driver must still exist then.
  machine_.exits().Register([this] { ClosePort(false); });
}

std::uint8_t SerialDriver::In(int offset) {
  return machine_.In8(static_cast<std::uint16_t>(base_ + offset));
}

void SerialDriver::Out(int offset, std::uint8_t value) {
  machine_.Out8(static_cast<std::uint16_t>(base_ + offset), value);
}

// --- Opening and closing ----------------------------------------------------------

bool SerialDriver::OpenPort(int port) {
  // An open port is closed before the number is checked, so after any failure no port is open.
  if (portOpen_) ClosePort(false);
  if (port < 1 || port > 4) return false;
  pc::Machine& m = machine_;
  const PortEntry& entry = table_[port - 1];
  base_ = entry.base;
  irq_ = entry.irq;
  maskBit_ = entry.maskBit;

  const std::uint8_t ier = In(kIer);
  if (ier > 0x1F) return false;  // nothing answers: an absent port reads 0xFF
  // The ring is allocated before any register or vector changes, so a failure here has nothing to
  // undo.
  ring_ = pc::HeapBlock(m.heap(), kRingSize);
  if (!ring_) return false;

  savedMask_ = m.In8(kPicMask);
  savedIer_ = ier;
  savedMcr_ = In(kMcr);
  head_ = 0;
  tail_ = 0;
  receiveHeld_ = false;

  // The UART must raise nothing while the vector is being exchanged.
  Out(kIer, 0);
  const auto vector = static_cast<std::uint8_t>(irq_ + 8);
  savedVector_ = m.GetVector(vector);
  m.SetVector(vector, {&SerialDriver::ReceiveHandler, this});

  m.DisableInterrupts();
  // These reads clear conditions left from before, which could otherwise raise an interrupt at
  // once.
  In(kData);
  In(kLsr);
  In(kMsr);
  Out(kMcr, kMcrOn);
  // A clear bit lets the line through: for IRQ 4, a mask of B8h becomes A8h.
  m.Out8(kPicMask, static_cast<std::uint8_t>(m.In8(kPicMask) & ~maskBit_));
  Out(kIer, kIerOn);
  m.EnableInterrupts();

  openPort_ = port;
  portOpen_ = true;
  return true;
}

// The interrupt sources are shut off before the vector goes back and the ring is freed, since a
// late interrupt would write into released memory. With lowerDtr the modem control register is
// zeroed, which drops RTS as well as DTR.
void SerialDriver::ClosePort(bool lowerDtr) {
  if (!portOpen_) return;
  pc::Machine& m = machine_;
  m.DisableInterrupts();
  m.Out8(kPicMask, savedMask_);
  Out(kIer, savedIer_);
  Out(kMcr, lowerDtr ? 0 : savedMcr_);
  m.SetVector(static_cast<std::uint8_t>(irq_ + 8), savedVector_);
  ring_.Reset();
  m.EnableInterrupts();
  portOpen_ = false;
}

// Only the table changes; an open port keeps the values OpenPort copied until it is opened again.
void SerialDriver::SetPortAddress(int port, std::uint16_t base, std::uint16_t irq) {
  if (port < 1 || port > 4) return;
  // The interrupt controller has lines 0 to 7; a line beyond them could be
  // neither unmasked nor hooked, so the port keeps its own.
  if (irq > 7) irq = table_[port - 1].irq;
  table_[port - 1] = {base, irq, static_cast<std::uint8_t>(1u << irq)};
}

// --- The receive interrupt ------------------------------------------------------------

void SerialDriver::ReceiveHandler(void* context, pc::Registers&) {
  auto& self = *static_cast<SerialDriver*>(context);
  pc::Machine& m = self.machine_;
  m.EnableInterrupts();  // the timer tick may come in meanwhile
  std::uint8_t iir = self.In(kIir);
  // Bit 0 clear means a cause is pending. All causes are served before leaving, because the
  // interrupt controller reacts to the line's rising edge and one left pending would keep it high.
  while ((iir & 1) == 0) {
    switch (iir & 6) {
      case 4: {
        const std::uint8_t b = self.In(kData);
        std::uint8_t* ring = self.ring_.as<std::uint8_t>();
        const std::uint16_t head = self.head_;
        ring[head] = b;
        // The mask wraps 4095 to 0, which works only while kRingSize is a power of two.
        self.head_ = static_cast<std::uint16_t>((head + 1) & (kRingSize - 1));
        // One slot stays empty: a 4096th unread byte would make head_ equal tail_, which means an
        // empty ring.
        if (self.unread() >= kRingFull) {
          // No room for another byte: leave the next ones in the UART.
          self.receiveHeld_ = true;
          self.Out(kIer, kIerHeld);
        }
        break;
      }
      case 6:
      case 2:
        self.In(kLsr);
        break;
      default:
        self.In(kMsr);
        break;
    }
    iir = self.In(kIir);
  }
  // Interrupts go off before the end-of-interrupt command, so a waiting serial interrupt cannot
  // nest inside this one.
  m.DisableInterrupts();
  m.Out8(kPicCommand, 0x20);
}

// Gives 0 when nothing is waiting, the same as a received zero byte, so callers check
// ByteAvailable first.
std::uint8_t SerialDriver::GetByte() {
  if (!ByteAvailable() || !ring_) return 0;
  const std::uint16_t tail = tail_;
  const std::uint8_t b = ring_.as<std::uint8_t>()[tail];
  tail_ = static_cast<std::uint16_t>((tail + 1) & (kRingSize - 1));
  // Reception resumes only at 2048 unread bytes or fewer, so the interrupt is not switched for
  // every byte near the limit. The flag is cleared with interrupts off, before the enable, as the
  // handler may set it again at once.
  if (receiveHeld_ && unread() <= kRingSize / 2) {
    InterruptsOff off(machine_);
    receiveHeld_ = false;
    Out(kIer, kIerOn);
  }
  return b;
}

// --- Speed and framing ------------------------------------------------------------------

std::uint16_t SerialDriver::BaudDivisor(std::uint16_t speed) {
  switch (speed) {
    case 300: return 384;
    case 2400: return 48;
    case 4800: return 24;
    case 9600: return 12;
    case 19200: return 6;
    case 38400: return 3;
    default: return speed > 38400 ? 2 : 96;
  }
}

// Works from the divisor's low byte alone: 300 baud is 384, or 180h, and is known by its 80h. An
// unknown byte gives 0.
std::uint16_t SerialDriver::SpeedForDll(std::uint8_t dll) {
  switch (dll) {
    case 0x80: return 300;
    case 0x60: return 1200;
    case 0x30: return 2400;
    case 0x18: return 4800;
    case 0x0C: return 9600;
    case 0x06: return 19200;
    case 0x03: return 38400;
    case 0x02: return 56000;
    default: return 0;
  }
}

void SerialDriver::SetBaud(std::uint16_t speed) {
  const std::uint16_t d = BaudDivisor(speed);
  const std::uint8_t lcr = In(kLcr);
  // With bit 7 of the line control register set, offsets 0 and 1 are the divisor latch. A receive
  // interrupt in between would store a divisor byte as data.
  InterruptsOff off(machine_);
  Out(kLcr, lcr | 0x80);
  Out(kIer, static_cast<std::uint8_t>(d >> 8));
  Out(kData, static_cast<std::uint8_t>(d));
  Out(kLcr, lcr);
}

std::uint16_t SerialDriver::ReadBaud() {
  const std::uint8_t lcr = In(kLcr);
  std::uint8_t dll;
  {
    InterruptsOff off(machine_);
    Out(kLcr, lcr | 0x80);
    dll = In(kData);
    Out(kLcr, lcr);
  }
  return SpeedForDll(dll);
}

void SerialDriver::SetLineParams(char parity, int dataBits, int stopBits) {
  // Bits 0-1 hold the data bits less 5: 8N1 gives 03h, 7E1 gives 1Ah. A parity letter other than E
  // or O means none.
  std::uint8_t lcr = static_cast<std::uint8_t>((dataBits - 5) & 3);
  switch (parity) {
    case 'E': case 'e': lcr |= 0x18; break;
    case 'O': case 'o': lcr |= 0x08; break;
    default: break;
  }
  if (stopBits == 2) lcr |= 0x04;
  Out(kLcr, lcr);
}

void SerialDriver::ReadLineParams(char& parity, int& dataBits, int& stopBits) {
  const std::uint8_t lcr = In(kLcr);
  switch (lcr & 0x18) {
    case 0x08: parity = 'O'; break;
    case 0x18: parity = 'E'; break;
    default: parity = 'N'; break;
  }
  stopBits = (lcr & 0x04) ? 2 : 1;
  dataBits = (lcr & 3) + 5;
}

// --- Waiting for bytes --------------------------------------------------------------------

std::uint16_t SerialDriver::ReceiveByteTimeout(std::uint32_t seconds) {
  std::uint32_t n = seconds * 1000;
  while (!ByteAvailable() && n != 0) {
    machine_.Delay(1);
    --n;
  }
  if (n != 0) return GetByte();
  // 256 lies outside the byte range, so it cannot be mistaken for data.
  return kTimedOut;
}

// Quiet means that head_ stood still for one 100 ms step; 2 seconds allow at most 20 steps. The
// bytes stay in the ring.
bool SerialDriver::WaitForQuiet(std::uint32_t seconds) {
  std::uint32_t n = seconds * 10;
  std::uint16_t seen;
  do {
    seen = head_;
    machine_.Delay(100);
    --n;
  } while (n != 0 && head_ != seen);
  return head_ == seen;
}

void SerialDriver::PauseDisplaying(std::uint32_t ms) {
  std::uint32_t t = 0;
  do {
    ++t;
    machine_.Delay(1);
    if (ByteAvailable()) {
      hooks_.displayCharHook(GetByte());
      // Each byte shown counts as 10 ms more, so steady input shortens the pause: 500 ms ends
      // after 46 bytes, at 11 a round.
      t += 10;
    }
  } while (t < ms);
}

// --- Sending --------------------------------------------------------------------------------

void SerialDriver::SendByte(std::uint8_t b) {
  // Waits for an empty transmit register, then for clear to send. Each wait gives up after 65536
  // polls and the byte goes out anyway, so a dead line cannot hang the program.
  for (std::uint32_t i = 0; i < 65536 && !(In(kLsr) & 0x20); ++i) {
  }
  for (std::uint32_t i = 0; i < 65536 && !(In(kMsr) & 0x10); ++i) {
  }
  InterruptsOff off(machine_);
  Out(kData, b);
}

// A bar sends a carriage return and a tilde pauses half a second while showing input, so neither
// character can itself be sent.
void SerialDriver::SendMacroString(std::string_view s) {
  for (char c : s) {
    if (c == '|')
      SendByte(13);
    else if (c == '~')
      PauseDisplaying(500);
    else
      SendByte(static_cast<std::uint8_t>(c));
  }
}

void SerialDriver::SendStringEchoing(std::string_view s) {
  for (char c : s) {
    SendByte(static_cast<std::uint8_t>(c));
    // What has come by now is shown, and no more: a host that never stops
    // sending would otherwise keep the reply from ever ending, and the
    // program from coming back to the keyboard.
    for (std::uint16_t n = unread(); n > 0 && ByteAvailable(); --n) {
      const char echo = static_cast<char>(GetByte());
      // The view points at a local variable, so the hook must not keep it after returning.
      hooks_.displayStringHook(std::string_view(&echo, 1));
    }
  }
}

bool SerialDriver::CarrierDetect() {
  // Until the first OpenPort base_ is 0, and the read would reach an unrelated port.
  if (!portOpen_) return false;
  return In(kMsr) & 0x80;
}

std::uint8_t SerialDriver::MaskByte(std::uint8_t b) const {
  return settings_.mask7 ? static_cast<std::uint8_t>(b & 0x7F) : b;
}

// --- Plain teletype output ------------------------------------------------------------------

void SerialDriver::PlainDisplayChar(std::uint8_t b) { kit_.Write(MaskByte(b)); }

void SerialDriver::PlainDisplayString(std::string_view s) {
  // Goes through the hook, not PlainDisplayChar, so a replaced character hook receives strings
  // too.
  for (char c : s) hooks_.displayCharHook(static_cast<std::uint8_t>(c));
}

void SerialDriver::InstallPlainHooks() {
  hooks_.displayCharHook = [this](std::uint8_t b) { PlainDisplayChar(b); };
  hooks_.displayStringHook = [this](std::string_view s) { PlainDisplayString(s); };
}

}  // namespace vanto
