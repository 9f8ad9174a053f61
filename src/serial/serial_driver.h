// The serial port driver: one 8250-family UART on COM1..COM4, its interrupt
// line, a 4096-byte receive ring filled by the interrupt handler, line speed
// and framing, timed reads, bounded sends, the carrier line, and the plain
// teletype output hooks used until the terminal emulator takes over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/heap.h"
#include "pc/interrupts.h"

namespace pc {
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

struct OutputHooks;
struct TerminalSettings;

struct PortEntry {
  std::uint16_t base;
  std::uint16_t irq;
  std::uint8_t maskBit;
};

class SerialDriver {
 public:
  static constexpr std::uint16_t kRingSize = 4096;
  // The receive interrupt is turned off while the ring holds this many
  // unread bytes, so the next byte waits in the UART instead of being lost.
  static constexpr std::uint16_t kRingFull = kRingSize - 1;
  static constexpr std::uint16_t kTimedOut = 256;

  // `hooks` are the program's output hooks, which the driver's plain
  // teletype output fills and its pauses call; `settings` gives the 7-bit
  // mask.
  SerialDriver(pc::Machine& machine, pc::ScreenKit& kit, OutputHooks& hooks, const TerminalSettings& settings);
  // Initialisation: plain teletype hooks, "DumbTTY", the exit routine.
  void Init();

  bool OpenPort(int port);
  void ClosePort(bool lowerDtr);
  void SetPortAddress(int port, std::uint16_t base, std::uint16_t irq);
  void SetBaud(std::uint16_t speed);
  void SetLineParams(char parity, int dataBits, int stopBits);
  std::uint16_t ReadBaud();
  void ReadLineParams(char& parity, int& dataBits, int& stopBits);
  bool ByteAvailable() const { return head_ != tail_; }
  std::uint8_t GetByte();
  std::uint16_t ReceiveByteTimeout(std::uint32_t seconds);
  bool WaitForQuiet(std::uint32_t seconds);
  void PauseDisplaying(std::uint32_t ms);
  void SendByte(std::uint8_t b);
  void SendMacroString(std::string_view s);
  void SendStringEchoing(std::string_view s);
  bool CarrierDetect();
  std::uint8_t MaskByte(std::uint8_t b) const;

  // The plain teletype output hooks.
  void PlainDisplayChar(std::uint8_t b);
  void PlainDisplayString(std::string_view s);
  void InstallPlainHooks();

  bool portOpen() const { return portOpen_; }
  std::uint16_t base() const { return base_; }
  std::uint16_t unread() const { return static_cast<std::uint16_t>((head_ - tail_) & (kRingSize - 1)); }
  const PortEntry& portEntry(int port) const { return table_[port - 1]; }

  std::string emulationName = "DumbTTY";

  static std::uint16_t BaudDivisor(std::uint16_t speed);
  static std::uint16_t SpeedForDll(std::uint8_t dll);

 private:
  static void ReceiveHandler(void* context, pc::Registers& regs);
  std::uint8_t In(int offset);
  void Out(int offset, std::uint8_t value);

  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  OutputHooks& hooks_;
  const TerminalSettings& settings_;
  PortEntry table_[4] = {{0x3F8, 4, 0x10}, {0x2F8, 3, 0x08}, {0x3E8, 4, 0x10}, {0x2E8, 3, 0x08}};
  bool portOpen_ = false;
  int openPort_ = 0;
  std::uint16_t base_ = 0;
  std::uint16_t irq_ = 0;
  std::uint8_t maskBit_ = 0;
  std::uint8_t savedMask_ = 0, savedIer_ = 0, savedMcr_ = 0;
  pc::FarProc savedVector_{};
  pc::HeapBlock ring_;
  volatile std::uint16_t head_ = 0;  // written by the interrupt handler only
  volatile std::uint16_t tail_ = 0;  // written by GetByte only
  bool receiveHeld_ = false;         // the ring was full: receive interrupt off
};

}  // namespace vanto
