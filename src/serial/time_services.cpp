#include "serial/time_services.h"

#include <cctype>

#include "pc/kit/screen_kit.h"
#include "pc/machine.h"

namespace vanto {

TimeServices::TimeServices(pc::Machine& machine, pc::ScreenKit& kit) : machine_(machine), kit_(kit) {}

void TimeServices::Init() {
  for (auto& s : slots_) s = InterruptSlot{};
  machine_.exits().Register([this] { RestoreAllSlots(); });
  clock_.installed = false;
  // Registered after the slots' routine, so it runs first.
  machine_.exits().Register([this] {
    showClock = false;
    showTimers = false;
    if (clock_.installed) RestoreSlot(kClockSlot);
  });
}

// --- Slots ------------------------------------------------------------------------------

bool TimeServices::InstallSlot(std::uint8_t vector, int slot, pc::FarProc handler) {
  if (slot < 1 || slot > kSlots || slots_[slot - 1].inUse) return false;
  InterruptSlot& s = slots_[slot - 1];
  s.vector = vector;
  s.previous = machine_.GetVector(vector);
  machine_.SetVector(vector, handler);
  s.handler = handler;
  s.inUse = true;
  return true;
}

void TimeServices::RestoreSlot(int slot) {
  if (slot < 1 || slot > kSlots || !slots_[slot - 1].inUse) return;
  InterruptSlot& s = slots_[slot - 1];
  machine_.SetVector(s.vector, s.previous);
  s.inUse = false;
  s.previous = {};
}

void TimeServices::RestoreAllSlots() {
  // If slots 1 and 2 were filled in that order on one vector, slot 2 holds slot 1's handler as
  // previous, so going downwards ends at the original one.
  for (int slot = kSlots; slot >= 1; --slot) RestoreSlot(slot);
}

void TimeServices::ChainInterrupt(pc::Registers& regs, pc::FarProc previous) {
  machine_.CallHandler(previous, regs);
}

// --- Clock and timers ---------------------------------------------------------------------

std::uint32_t TimeServices::SecondsSinceMidnight() {
  int h, m, s, c;
  machine_.GetTime(h, m, s, c);
  return static_cast<std::uint32_t>(((h % 24) * 3600 + m * 60 + s) % 86400);
}

void TimeServices::StartClock(int column, int row, std::uint8_t attr) {
  if (clock_.installed) return;
  clock_.column = static_cast<std::uint8_t>(column);
  clock_.row = static_cast<std::uint8_t>(row);
  clock_.attr = attr;
  clock_.ticks = 0;
  for (auto& t : timers_) t.ticks = 0;
  clock_.text = FormatTime("hh:mm:ss", SecondsSinceMidnight());
  kit_.WriteAt(clock_.text, row, column, attr);
  clock_.installed = InstallSlot(kTickVector, kClockSlot, {&TimeServices::TickHandler, this});
}

void TimeServices::StartTimer(int n, bool fromNow, int column, int row, std::uint8_t attr) {
  if (!clock_.installed || n < 1 || n > 3) return;
  TimerDisplay& t = timers_[n - 1];
  t.column = static_cast<std::uint8_t>(column);
  t.row = static_cast<std::uint8_t>(row);
  t.attr = attr;
  t.ticks = 0;
  t.text = fromNow ? FormatTime("hh:mm:ss", SecondsSinceMidnight()) : "00:00:00";
  kit_.WriteAt(t.text, row, column, attr);
  t.active = true;  // last: the handler never sees a half-prepared timer
}

void TimeServices::StopTimer(int n, bool blank) {
  if (n < 1 || n > 3) return;
  TimerDisplay& t = timers_[n - 1];
  t.active = false;
  if (blank) kit_.WriteAt("        ", t.row, t.column, t.attr);
}

void TimeServices::ResetTimer(int n) {
  if (n < 1 || n > 3) return;
  timers_[n - 1].text = "00:00:00";
}

void TimeServices::TickHandler(void* context, pc::Registers& regs) {
  auto& self = *static_cast<TimeServices*>(context);
  self.ChainInterrupt(regs, self.slots_[kClockSlot - 1].previous);
  for (auto& t : self.timers_) {
    if (!t.active) continue;
    t.ticks = static_cast<std::int16_t>(t.ticks + kTickStep);
    if (t.ticks >= kSecondSteps) {
      t.ticks = static_cast<std::int16_t>(t.ticks - kSecondSteps);
      IncrementTime(t.text);
      if (self.showTimers) self.kit_.WriteAt(t.text, t.row, t.column, t.attr);
    }
  }
  ClockDisplay& c = self.clock_;
  c.ticks = static_cast<std::int16_t>(c.ticks + kTickStep);
  if (c.ticks >= kSecondSteps) {
    c.ticks = static_cast<std::int16_t>(c.ticks - kSecondSteps);
    IncrementTime(c.text);
    if (self.showClock) self.kit_.WriteAt(c.text, c.row, c.column, c.attr);
  }
}

// --- Formatting ---------------------------------------------------------------------------------

void IncrementTime(std::string& text) {
  if (text.size() < 8) return;
  // Positions: h h : m m : s s, with the digit limits of each place.
  auto bump = [&](int pos, char limit) {
    if (++text[static_cast<std::size_t>(pos)] > limit) {
      text[static_cast<std::size_t>(pos)] = '0';
      return true;
    }
    return false;
  };
  // Each place is raised only when the one to its right wrapped: 09:59:59 clears seconds and
  // minutes, then the hours go from 09 to 10.
  if (!bump(7, '9') || !bump(6, '5') || !bump(4, '9') || !bump(3, '5')) return;
  if (bump(1, '9')) bump(0, '9');
  if (text[0] == '2' && text[1] == '4') text = "00:00:00";
}

std::string FormatTime(std::string_view picture, std::uint32_t seconds) {
  const std::uint32_t fields[3] = {seconds / 3600, seconds % 3600 / 60, seconds % 60};
  std::string out(picture.substr(0, 20));
  for (std::size_t i = 0; i < out.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    const int field = c == 'h' ? 0 : c == 'm' ? 1 : c == 's' ? 2 : -1;
    if (out[i] == ':') {
      ++i;  // the time separator is ':'
      continue;
    }
    if (field < 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < out.size() && std::tolower(static_cast<unsigned char>(out[j])) == c) ++j;
    std::uint32_t v = fields[field];
    // Digits fill each run from the right: 3725 seconds in hh:mm:ss give 01:02:05, while a single
    // h for 12 hours keeps only the 2.
    for (std::size_t k = j; k-- > i;) {  // the last digits when the run is narrower
      out[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    i = j;
  }
  return out;
}

}  // namespace vanto
