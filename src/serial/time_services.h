// Interrupt slots (every vector the program takes over, given back at the
// end), the time-of-day clock and the elapsed-time displays that a timer
// tick handler keeps running on the status line, and time formatting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/interrupts.h"

namespace pc {
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

struct InterruptSlot {
  std::uint8_t vector = 0;
  pc::FarProc previous{};
  pc::FarProc handler{};
  bool inUse = false;
};

struct ClockDisplay {
  std::uint8_t column = 0, row = 0, attr = 0;
  std::int16_t ticks = 0;
  std::string text = "00:00:00";
  bool installed = false;
};

struct TimerDisplay {
  volatile bool active = false;
  std::int16_t ticks = 0;
  std::uint8_t column = 0, row = 0, attr = 0;
  std::string text = "00:00:00";
};

class TimeServices {
 public:
  static constexpr int kSlots = 20;
  static constexpr int kClockSlot = 20;
  static constexpr std::uint8_t kTickVector = 0x1C;
  // Each tick adds 247; every 4495 make a second (18.198 ticks a second).
  static constexpr std::int16_t kTickStep = 247;
  static constexpr std::int16_t kSecondSteps = 4495;

  TimeServices(pc::Machine& machine, pc::ScreenKit& kit);
  // Initialisation: slots cleared; the exit routines of the slots and of
  // the clock.
  void Init();

  bool InstallSlot(std::uint8_t vector, int slot, pc::FarProc handler);
  void RestoreSlot(int slot);
  void RestoreAllSlots();
  void ChainInterrupt(pc::Registers& regs, pc::FarProc previous);

  void StartClock(int column, int row, std::uint8_t attr);
  void StartTimer(int n, bool fromNow, int column, int row, std::uint8_t attr);
  void StopTimer(int n, bool blank);
  void ResetTimer(int n);
  std::uint32_t SecondsSinceMidnight();

  // Cleared while row 25 shows something else (a prompt, a graphics mode,
  // the DOS shell): the tick handler then leaves the displays alone.
  volatile bool showClock = true;
  volatile bool showTimers = true;

  const ClockDisplay& clock() const { return clock_; }
  const TimerDisplay& timer(int n) const { return timers_[n - 1]; }
  const InterruptSlot& slot(int n) const { return slots_[n - 1]; }

 private:
  static void TickHandler(void* context, pc::Registers& regs);

  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  std::array<InterruptSlot, kSlots> slots_{};
  ClockDisplay clock_;
  std::array<TimerDisplay, 3> timers_{};
};

// The 8-character hh:mm:ss text one second later; 24 hours wrap to 00:00:00.
void IncrementTime(std::string& text);
// `picture` with its runs of h, m and s replaced by the hours, minutes and
// seconds of `seconds`, zero-filled to each run's width.
std::string FormatTime(std::string_view picture, std::uint32_t seconds);

}  // namespace vanto
