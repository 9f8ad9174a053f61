// The machine: a small PC that a program runs on.
//
// The program is ordinary sequential code.  Whenever it calls into the
// machine (a port access, a keyboard poll, a delay, enabling interrupts,
// reading the tick count) the machine reaches a safe point: time moves on,
// the devices catch up (timer tick, UARTs), the world outside gets its turn
// (host I/O, or a simulated peer and the test), and pending hardware
// interrupts are delivered to their vectors, just as they would interrupt
// a real program between two instructions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bus_clock.h"
#include "pc/clock.h"
#include "pc/dos/dos_file_system.h"
#include "pc/dos_memory.h"
#include "pc/heap.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pic8259.h"
#include "pc/port_bus.h"
#include "pc/program.h"
#include "pc/program_drive.h"
#include "pc/program_table.h"
#include "pc/serial_line.h"
#include "pc/speaker.h"
#include "pc/uart8250.h"
#include "pc/video/video_adapter.h"

namespace pc {

class Machine;

// How long one access to an I/O port takes on the PC's bus (an ISA cycle
// with its wait states): the unit in which a program that polls a device
// counts its time.
constexpr Nanos kPortAccessTime = kMicrosecond;

// Everything outside the machine: the host computer in normal use, or the
// simulated world of a test with its peers.
class World {
 public:
  virtual ~World() = default;
  // Every safe point: move outside I/O along (cheap when nothing is due).
  virtual void AtSafePoint(Machine& machine) = 0;
  // Nothing inside the machine happens before `deadline`: wait until then
  // or until something arrives from outside, whichever comes first.
  virtual void WaitUntil(Machine& machine, Nanos deadline) = 0;
  // The machine's clock has gone ahead of the host's (a program polling a
  // port spends the bus's time faster than the host does): let about
  // `host_time` of the host's time pass, less when something arrives from
  // outside.  The machine's clock stands still meanwhile.
  virtual void Rest(Machine& machine, Nanos host_time);
  // The earliest time the world wants its next AtSafePoint call; the
  // machine skips the call on safe points before then.  0: every one.
  virtual Nanos NextTurn() const { return 0; }
  // The program polls the keyboard with nothing to do.
  virtual void ProgramIdle(Machine& /*machine*/) {}
  // Runs a program that is not one of the machine's own, with the display
  // and keyboard handed to it, and waits for it to end; the machine keeps
  // serving interrupts meanwhile.  `program` is the name the DOS program
  // gave; `host_path` is the host file a mounted drive holds under that
  // name, or empty when no drive holds one (the host may still know the
  // name by its own rules).  Returns a DOS error code (0 when it ran; 2
  // when there is no such program, 8 when it cannot be started) and leaves
  // the program's exit code in `exit_code`.
  virtual int RunProgramFile(Machine& /*machine*/, const std::string& /*program*/,
                             const std::string& /*host_path*/,
                             const std::string& /*parameters*/, int& exit_code) {
    exit_code = 0;
    return 2;
  }
};

// The date a DOS program sees.
struct Date {
  int year = 1993, month = 3, day = 15;
  bool operator==(const Date&) const = default;
};

struct MachineConfig {
  // The display adapter (a VGA unless told otherwise).
  VideoConfig video{};
  // The code page 437 fonts the adapter draws text with, kept by whoever
  // makes the machine (host::BuiltInFonts() for the programs and tests);
  // null: the screen renders as cells only.
  const FontSet* fonts = nullptr;
  // The lines behind COM1..COM4; a port without a line has no UART.
  std::array<SerialLine*, 4> com{};
  // Bytes of dynamic memory the program may take.
  std::size_t heap_budget = 512 * 1024;
  // Time of day (seconds since midnight) and date at power-on.
  std::uint32_t start_seconds = 9 * 3600;
  Date start_date{};
  // Simulated time one call into the machine takes: a port access's by
  // default.
  Nanos quantum = kPortAccessTime;
  // The DOS file services (drives on host folders); null: no drives.
  DosFileSystem* dos = nullptr;
  // The DOS environment, in order, names as given.
  std::vector<std::pair<std::string, std::string>> environment;
  // The letter of the built-in drive that holds the machine's programs.
  char program_drive = 'M';
};

class Machine {
 public:
  static constexpr std::uint16_t kComBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  static constexpr int kComIrq[4] = {4, 3, 4, 3};
  // Timer channel 0 runs at 1193182 Hz and divides by 65536.
  static constexpr std::uint64_t kPitHz = 1193182;

  Machine(Clock& clock, World& world, const MachineConfig& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  // --- The processor ------------------------------------------------------
  std::uint8_t In8(std::uint16_t port) {
    // A read of the port read last, with no other call into the machine in
    // between, is a program waiting for a device: it takes the bus's time.
    if (port == polled_port_ && !simulated_) Polled();
    SafePoint();
    polled_port_ = port;
    if (Uart8250* uart = UartAt(port)) return uart->In(port);
    return ports_.In8(port);
  }
  void Out8(std::uint16_t port, std::uint8_t value) {
    SafePoint();
    if (Uart8250* uart = UartAt(port))
      uart->Out(port, value);
    else
      ports_.Out8(port, value);
  }
  std::uint16_t In16(std::uint16_t port);
  void Out16(std::uint16_t port, std::uint16_t value);

  void DisableInterrupts() { interrupt_flag_ = false; }
  void EnableInterrupts();
  bool interrupts_enabled() const { return interrupt_flag_; }

  FarProc GetVector(std::uint8_t vector) const { return vectors_.Get(vector); }
  void SetVector(std::uint8_t vector, FarProc handler) { vectors_.Set(vector, handler); }
  // INT n: the handler runs with interrupts disabled and returns with the
  // flags the interrupted code had (as IRET pops them).
  void Interrupt(std::uint8_t vector, Registers& regs);
  // Calls a saved handler the way the processor would (PUSHF; CALL FAR),
  // for handlers that chain to the one they replaced.
  void CallHandler(FarProc handler, Registers& regs);
  int interrupt_depth() const { return interrupt_depth_; }

  // --- BIOS services -------------------------------------------------------
  // Ticks since midnight from the BIOS data area (int 1Ah).
  std::uint32_t TickCount();
  // int 16h: is a key waiting; wait for one and take it; put one back.
  bool KeyWaiting();
  std::uint16_t ReadKey();
  void UnreadKey(std::uint16_t code);
  // Takes the first key typed ahead that `wanted` picks, leaving the others
  // waiting in order (how a program looks for Ctrl-C behind other keys).
  std::optional<std::uint16_t> TakeWaitingKey(bool (*wanted)(std::uint16_t code));
  // Waits `ms` milliseconds while interrupts keep being served.
  void Delay(std::uint32_t ms);
  // The BIOS's beep for the console bell: the speaker sounds timer divisor
  // `divisor`'s tone and the timer tick silences it once `ms` have passed,
  // while the caller goes on (a PC's serial interrupt went on taking bytes
  // during a beep; here the program does not stop either).  A beep that
  // starts while one sounds lasts until the later end.  A tone the program
  // plays itself meanwhile is not cut short.
  void Beep(std::uint16_t divisor, std::uint32_t ms);
  // Gives up the rest of the time slice: the program polled and found
  // nothing to do (the idle call of a DOS program under a multitasker).  The
  // machine rests until the next timer tick or until input arrives, unless
  // the program delayed since its last idle call: a loop that paces itself
  // with Delay between its polls keeps its own pace.
  void Yield();

  // --- DOS date and time (int 21h, from the BIOS tick count) ----------------
  void GetTime(int& hour, int& minute, int& second, int& hundredths);
  Date GetDate();
  // int 21h 2Dh and 2Bh: the time of day goes into the BIOS tick count, the
  // date becomes today's; false for a time or date that does not exist
  // (or a year outside 1980 to 2099), which changes nothing.
  bool SetTime(int hour, int minute, int second, int hundredths);
  bool SetDate(Date date);

  // --- DOS -------------------------------------------------------------------
  // The file services; every DOS file operation of the program goes here.
  DosFileSystem& dos();
  bool has_dos() const { return config_.dos != nullptr; }
  // int 21h read (3Fh): like every DOS call a safe point, so a program that
  // reads a long file keeps the world outside and its interrupts served.
  DosError DosRead(DosHandle handle, void* data, std::size_t count, std::size_t& done);
  // The running program's environment.  A program started by Exec gets a
  // copy of its parent's; what it changes is gone when it ends.
  // The value of an environment variable (names compared without regard to
  // case, as DOS stores them upper-cased); empty when not set.
  std::string GetEnv(std::string_view name) const;
  // Sets a variable (an empty value removes it); a new one goes last.
  void SetEnv(std::string_view name, std::string_view value);
  const std::vector<std::pair<std::string, std::string>>& environment() const {
    return environment_;
  }
  // Runs the program file `program` (a DOS path) with a parameter string
  // and waits for it.  A program file on the built-in drive is one of the
  // machine's programs and runs here, nested in the caller: it has the
  // screen and keyboard, its own exit routines and environment, and when it
  // ends the caller's interrupt vectors and interrupt mask are as they were.
  // Any other program file goes to the world outside.  Returns the DOS
  // error code; 0 when it ran.
  int Exec(const std::string& program, const std::string& parameters);
  int last_exit_code() const { return last_exit_code_; }
  // DOS memory blocks (int 21h 48h/49h): a DOS error code, 8 when there is
  // no room.
  int DosAllocate(std::uint16_t paragraphs, std::uint16_t& segment);
  int DosFree(std::uint16_t segment);
  // The parameter string the running program was started with by Exec
  // (empty for the first program).
  const std::string& command_tail() const { return command_tail_; }
  // The machine's programs, registered by the host at start-up; they are
  // the files of the built-in drive.
  ProgramTable& programs() { return *programs_; }
  char program_drive() const { return config_.program_drive; }
  // How deep programs may nest before Exec reports not enough memory.
  static constexpr int kMaxNesting = 8;

  // --- Devices --------------------------------------------------------------
  // The machine's time: the host's clock, moved on by the bus time of the
  // polls a program makes (see bus_clock.h).
  BusClock& clock() { return clock_; }
  World& world() { return world_; }
  PortBus& ports() { return ports_; }
  Pic8259& pic() { return pic_; }
  Memory& memory() { return memory_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  // The display adapter, for the host (frames, video memory); programs
  // reach it through ports, memory, int 10h and the BIOS data area.
  VideoAdapter& video() { return *video_; }
  Speaker& speaker() { return speaker_; }
  Heap& heap() { return heap_; }
  ExitChain& exits() { return exits_; }
  // The UART of COM1..COM4, or null when the port has none.
  Uart8250* uart(int com) { return com >= 1 && com <= 4 ? uarts_[com - 1].get() : nullptr; }

  // --- Work put off -----------------------------------------------------------
  // A service of the machine's that puts work off registers how to do it
  // (the screen kit places the card's cursor after a run of characters
  // rather than after each): `finish(context)` runs whenever PutOff was
  // called since it last ran, before the world outside looks at the machine
  // (its turn, a wait) and before every interrupt, so that nobody sees the
  // difference.
  void RegisterPutOff(void (*finish)(void*), void* context);
  void UnregisterPutOff(void* context);
  void PutOff() { put_off_ = true; }
  // The put-off work done now: for the world outside when it looks at the
  // machine from a device (a sound that starts shows the screen with it).
  void FinishPutOff() {
    if (put_off_) FinishPutOffWork();
  }

  // --- For the world outside ------------------------------------------------
  // A safe point: time passes, devices catch up, interrupts are delivered.
  // Most safe points on a real clock find nothing due and return at once.
  void SafePoint() {
    polled_port_ = kNoPort;
    // One countdown and a few flags side by side: a port access in a busy
    // loop costs little more than the access itself.
    if (--clock_countdown_ <= 0 || NeedsAttention()) FullSafePoint();
  }
  // The time as the last safe point saw it.  On a real clock a safe point
  // reads the host's clock only now and then (reading it costs more than
  // the rest of a safe point); it may lag by a few microseconds.
  Nanos now() const { return now_; }
  // When the next thing inside the machine is due (the next timer tick, a
  // paced byte), to sleep or skip until then.
  Nanos NextDeviceEvent();
  // Brings the devices up to the present and delivers interrupts, without
  // charging time: used after waiting.
  void CatchUp();
  // Switches the machine off under the program: its next safe point
  // unwinds it (exit routines still run).
  void PowerOff() {
    powered_off_ = true;
    devices_changed_ = true;  // the next safe point looks
  }
  bool powered_off() const { return powered_off_; }

 private:
  static void BiosTimerHandler(void* context, Registers& regs);
  static void BiosDummyHandler(void* context, Registers& regs);
  static void BiosIrqHandler(void* context, Registers& regs);

  // Something is to be done before the next reading of the clock: a
  // device asks for service, a tick or a paced byte is due, an interrupt
  // can go.
  bool NeedsAttention() const {
    return simulated_ | devices_changed_ | devices_due_ | (interrupt_flag_ & pic_.HasDeliverable());
  }
  void FullSafePoint();
  void FinishPutOffWork();
  // A poll on the real clock: the bus's time is spent, and when the
  // machine is too far ahead of the host it rests until the host catches up.
  void Polled();
  // The furthest the machine's clock may run ahead of the host's.
  static constexpr Nanos kMostLead = kMillisecond;
  static constexpr std::uint32_t kNoPort = 0x10000;
  // The UART that answers `port`, called without the bus's virtual call (a
  // received byte takes several accesses); null for any other port.  The
  // COM ranges 2E8h, 2F8h, 3E8h and 3F8h differ in two address bits.
  Uart8250* UartAt(std::uint16_t port) const {
    if ((port & 0xFEE8) != 0x02E8) return nullptr;
    Uart8250* uart = uart_at_[((port >> 7) & 2) | ((port >> 4) & 1)];
    // A later claim on the port (a probe where no line is) answers instead.
    return uart && ports_.DeviceAt(port) == uart ? uart : nullptr;
  }
  void ServiceDevices();
  void DeliverInterrupts();
  void ReadClock();
  void ReadClockNowAndThen();
  void WaitFor(Nanos deadline);
  const ProgramEntry* MachineProgram(const std::string& program);
  std::string HostProgramPath(const std::string& program);
  int RunMachineProgram(const ProgramEntry& entry, const std::string& parameters, int& exit_code);
  void Idle();
  // What the program's open files hold back, written out (see DosFileSystem).
  void FlushFiles();
  Nanos TickTime(std::uint64_t tick) const;

  BusClock clock_;
  World& world_;
  // What every safe point looks at, together at the front.
  const bool simulated_;
  // The port of the last call into the machine when that was a read.
  std::uint32_t polled_port_ = kNoPort;
  bool interrupt_flag_ = true;
  // A UART came to need service (the UARTs set it); something timed was
  // due at the last look and is not done yet (a tick the controller could
  // not take, a paced byte).
  bool devices_changed_ = true;
  bool devices_due_ = false;
  // A real clock is read every `clock_stride_` safe points, a stride that
  // follows how fast safe points come so that reads stay a few
  // microseconds apart.
  int clock_countdown_ = 1;
  int clock_stride_ = 1;
  Pic8259 pic_;
  const MachineConfig config_;
  PortBus ports_;
  Memory memory_;
  VectorTable vectors_;
  BiosKeyboard keyboard_;
  std::unique_ptr<VideoAdapter> video_;
  DosMemory dos_memory_;
  Speaker speaker_;
  Heap heap_;
  ExitChain exits_;
  std::array<std::unique_ptr<Uart8250>, 4> uarts_;
  std::array<Uart8250*, 4> uart_at_{};  // by address bits, see UartAt
  std::vector<Uart8250*> present_uarts_;

  int interrupt_depth_ = 0;
  bool powered_off_ = false;
  bool halt_thrown_ = false;

  Nanos now_ = 0;
  Nanos last_clock_read_ = 0;
  Nanos world_due_ = 0;  // when the world wants its next turn

  std::uint64_t next_tick_ = 1;   // index of the next timer tick
  Nanos next_tick_at_ = 0;
  std::uint32_t ticks_owed_ = 0;  // ticks due but not yet raised on IRQ0
  std::int32_t days_since_start_ = 0;
  Date start_date_ = config_.start_date;  // the day days_since_start_ counts from
  int last_exit_code_ = 0;
  bool delayed_since_yield_ = false;
  bool put_off_ = false;
  std::vector<std::pair<void (*)(void*), void*>> put_off_work_;
  Nanos files_flushed_at_ = 0;
  static constexpr Nanos kFileFlushInterval = kSecond;
  // The beep sounding: its divisor and when it ends (0: none).
  std::uint16_t beep_divisor_ = 0;
  Nanos beep_until_ = 0;
  // Where the last Delay should have ended, and how late the next one may
  // start and still be counted from there.
  Nanos delay_end_ = 0;
  static constexpr Nanos kDelayCarry = 2 * kMillisecond;
  std::unique_ptr<DosFileSystem> no_drives_;
  std::vector<std::pair<std::string, std::string>> environment_;
  std::string command_tail_;
  int nesting_ = 0;
  // Shared with the built-in drive, which the file services may keep
  // after the machine is gone.
  std::shared_ptr<ProgramTable> programs_ = std::make_shared<ProgramTable>();
};

}  // namespace pc
