/*
 * Drives a simulated PC through the calls a program makes (ports, vectors, delays, keys, DOS
 * reads) and checks what that program would see. The fixture joins a machine to a simulated world
 * and clock, with a loopback line as COM1. Interrupt handlers are static functions that get their
 * object through a context pointer, and they run from inside calls into the machine, such as Delay
 * or EnableInterrupts. Later tests check delay drift, exit routines and the heap budget without
 * the fixture.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace pc {
namespace {

// Counts user timer ticks, then passes each on to the handler that was there before. The old
// vector must be fetched before the new one is set, or the handler would call itself without end.
struct TickCounter {
  int ticks = 0;
  FarProc previous;
  Machine* machine = nullptr;
  static void Handler(void* ctx, Registers& regs) {
    auto* self = static_cast<TickCounter*>(ctx);
    ++self->ticks;
    self->machine->CallHandler(self->previous, regs);
  }
};

// The line goes into the config before the machine is built from it, and the world is given the
// machine afterwards. The machine is declared last, so it is destroyed before the world and line
// it uses.
class MachineTest : public ::testing::Test {
 protected:
  MachineTest() {
    config_.com[0] = &line_;
    machine_ = std::make_unique<Machine>(world_.clock(), world_, config_);
    world_.Attach(*machine_);
  }
  MachineConfig config_;
  SimWorld world_;
  LoopbackLine line_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(MachineTest, TimerTicksAtEighteenPointTwoHertzThroughTheUserHook) {
  Machine& m = *machine_;
  TickCounter counter{0, m.GetVector(0x1C), &m};
  m.SetVector(0x1C, {&TickCounter::Handler, &counter});
  const std::uint32_t start = m.TickCount();
  m.Delay(1000);
  // 1 s is 18.2065 ticks.
  EXPECT_EQ(m.TickCount() - start, 18u);
  EXPECT_EQ(counter.ticks, 18);
  m.Delay(10 * 1000);
  EXPECT_EQ(m.TickCount() - start, 200u);  // 11 s = 200.27 ticks
  EXPECT_EQ(m.pic().isr(), 0);            // every tick ended with EOI
}

TEST_F(MachineTest, DayCounterWrapsAtMidnightAndTheDateMovesOn) {
  Machine& m = *machine_;
  // Two ticks before midnight: 200 ms is about 3.6 ticks, enough to carry the count past the day's
  // end and leave it at 1 or 2. The day + 1 check below needs a start date that is not the last of
  // its month.
  m.memory().Write32(bda::kTickCount, bda::kTicksPerDay - 2);
  const Date before = m.GetDate();
  m.Delay(200);
  EXPECT_LT(m.TickCount(), 5u);
  int h, mi, s, c;
  m.GetTime(h, mi, s, c);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(mi, 0);
  const Date after = m.GetDate();
  EXPECT_EQ(after.day, before.day + 1);
}

TEST_F(MachineTest, StartTimeOfDayIsReadBack) {
  int h, mi, s, c;
  machine_->GetTime(h, mi, s, c);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(mi, 0);
  EXPECT_EQ(s, 0);
}

TEST_F(MachineTest, UnclaimedPortsReadFFAndMissingComPortsHaveNoUart) {
  EXPECT_EQ(machine_->In8(0x2F9), 0xFF);  // COM2: no line, no UART
  // Ports are numbered from 1 here but from 0 in the config, so com[0] is uart(1).
  EXPECT_EQ(machine_->uart(2), nullptr);
  EXPECT_NE(machine_->uart(1), nullptr);
  EXPECT_EQ(machine_->memory().Read16(bda::kComPorts), 0x3F8);
}

struct SerialCapture {
  Machine* m;
  std::vector<std::uint8_t> bytes;
  static void Handler(void* ctx, Registers&) {
    // Bit 0 of the interrupt identification is clear while a cause is pending, so one call takes
    // all waiting bytes. The end of interrupt follows, or the controller would hold back further
    // requests at this level.
    auto* self = static_cast<SerialCapture*>(ctx);
    while ((self->m->In8(0x3FA) & 1) == 0) self->bytes.push_back(self->m->In8(0x3F8));
    self->m->Out8(0x20, 0x20);
  }
};

TEST_F(MachineTest, SerialInterruptReachesItsVectorOnlyWithInterruptsEnabled) {
  Machine& m = *machine_;
  SerialCapture cap{&m, {}};
  m.SetVector(0x0C, {&SerialCapture::Handler, &cap});
  // Three gates must open before a byte can interrupt: OUT2 in the modem control, the mask bit for
  // IRQ4 (10h), and the UART's received-data enable. IRQ4 arrives at vector 8 + 4 = 0Ch.
  m.Out8(0x3FC, 0x0B);
  m.Out8(0x21, m.In8(0x21) & ~0x10);
  m.Out8(0x3F9, 0x01);
  m.DisableInterrupts();
  line_.PeerWrite("hi");
  // A port read gives the machine a chance to deliver, yet the handler must stay out while
  // interrupts are off.
  m.In8(0x3FD);
  EXPECT_TRUE(cap.bytes.empty());
  m.EnableInterrupts();
  EXPECT_EQ(std::string(cap.bytes.begin(), cap.bytes.end()), "hi");
}

TEST_F(MachineTest, AFileReadServesTheInterruptsThatAreDue) {
  // A program that reads a long file and calls nothing else still gets its
  // serial bytes: every DOS read is a safe point, whether or not it works.
  Machine& m = *machine_;
  SerialCapture cap{&m, {}};
  m.SetVector(0x0C, {&SerialCapture::Handler, &cap});
  m.Out8(0x3FC, 0x0B);
  m.Out8(0x21, m.In8(0x21) & ~0x10);
  m.Out8(0x3F9, 0x01);
  m.EnableInterrupts();
  line_.PeerWrite("hi");
  char b = 0;
  std::size_t done = 0;
  // The test has opened no file as handle 99 and ignores the result; only the call itself matters.
  m.DosRead(99, &b, 1, done);
  EXPECT_EQ(std::string(cap.bytes.begin(), cap.bytes.end()), "hi");
}

TEST_F(MachineTest, KeyboardBufferHoldsFifteenKeysAndPushBackComesFirst) {
  BiosKeyboard& kb = machine_->keyboard();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.Push(key::Char(static_cast<char>('a' + i))));
  EXPECT_FALSE(kb.Push(key::Char('z')));
  EXPECT_EQ(machine_->ReadKey(), key::Char('a'));
  machine_->UnreadKey(key::kHome);
  EXPECT_EQ(machine_->ReadKey(), key::kHome);
  EXPECT_EQ(machine_->ReadKey(), key::Char('b'));
  // A key code has the scan code in its high byte and the character in its low one: 1Eh and 41h
  // for 'A'. Alt and function keys have a low byte of zero.
  EXPECT_EQ(key::Char('A'), 0x1E41);
  EXPECT_EQ(key::Alt('x'), 0x2D00);
  EXPECT_EQ(key::F(1), 0x3B00);
  EXPECT_EQ(key::AltF(10), 0x7100);
}

TEST_F(MachineTest, AKeyTypedAheadIsTakenFromAmongTheOthers) {
  BiosKeyboard& kb = machine_->keyboard();
  // Round the ring's end, so that taking moves keys across it.
  for (int i = 0; i < 12; ++i) kb.Push(key::Char('.'));
  // The ring is empty again but its start has moved on by 12, so the nine keys pushed next run
  // across its end.
  for (int i = 0; i < 12; ++i) kb.Read();
  for (const char c : std::string("abc!defgh")) kb.Push(key::Char(c));
  const auto bang = [](std::uint16_t code) { return (code & 0xFF) == '!'; };
  EXPECT_EQ(machine_->TakeWaitingKey(bang), key::Char('!'));
  EXPECT_EQ(machine_->TakeWaitingKey(bang), std::nullopt);
  std::string left;
  while (machine_->KeyWaiting()) left += static_cast<char>(machine_->ReadKey() & 0xFF);
  EXPECT_EQ(left, "abcdefgh");
}

// A world whose waits wake late, as a host's poll does, on a clock that
// only its waits and the program's calls move.
class LateWakingWorld final : public World {
 public:
  explicit LateWakingWorld(Nanos lateness) : lateness_(lateness) {}
  SimClock& clock() { return clock_; }
  void AtSafePoint(Machine&) override {}
  void WaitUntil(Machine&, Nanos deadline) override { clock_.SkipTo(deadline + lateness_); }

 private:
  SimClock clock_;
  Nanos lateness_;
};

// Were each delay counted from the last late waking, 30000 times 90 µs would add 2.7 s. The 5 ms
// bound holds only if each one is counted from when the one before was due.
TEST(MachineDelay, ShortDelaysInARowKeepToTheClockWhenEveryWaitWakesLate) {
  LateWakingWorld world(90 * kMicrosecond);
  MachineConfig config;
  Machine m(world.clock(), world, config);
  const Nanos t0 = world.clock().Now();
  for (int i = 0; i < 30000; ++i) m.Delay(1);
  const Nanos took = world.clock().Now() - t0;
  EXPECT_GE(took, 30 * kSecond);
  EXPECT_LT(took, 30 * kSecond + 5 * kMillisecond);
  // A delay after a pause of its own is counted from its start.
  world.clock().Spend(50 * kMillisecond);
  const Nanos t1 = world.clock().Now();
  m.Delay(10);
  EXPECT_GE(world.clock().Now() - t1, 10 * kMillisecond);
}

TEST(ProgramEnd, ExitRoutinesRunNewestFirstOnceHoweverTheProgramEnds) {
  ExitChain exits;
  std::vector<int> order;
  const int code = RunProgram(exits, [&] {
    exits.Register([&] { order.push_back(1); });
    exits.Register([&] { order.push_back(2); });
    Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  // A second run must find nothing left to call.
  exits.RunAll();
  EXPECT_EQ(order.size(), 2u);
}

TEST(HeapBudget, AllocationOverBudgetFailsAndFreeingGivesItBack) {
  Heap heap(10000);
  HeapBlock a(heap, 6000);
  EXPECT_TRUE(a);
  // Only 4000 of the 10000 bytes are left, so the block is refused, tests false and adds nothing
  // to the amount used.
  HeapBlock b(heap, 6000);
  EXPECT_FALSE(b);
  a.Reset();
  HeapBlock c(heap, 6000);
  EXPECT_TRUE(c);
  EXPECT_EQ(heap.used(), 6000u);
}

}  // namespace
}  // namespace pc
