#include "pc/machine.h"

#include <algorithm>
#include <exception>

#include "pc/dos/dos_names.h"

namespace pc {

namespace {
// Vectors the BIOS owns at power-on.
constexpr std::uint8_t kTimerVector = 0x08;
constexpr std::uint8_t kUserTickVector = 0x1C;
constexpr std::uint8_t kVideoVector = 0x10;
}  // namespace

Machine::Machine(Clock& clock, World& world, const MachineConfig& config)
    : clock_(clock),
      world_(world),
      simulated_(clock.simulated()),
      config_(config),
      keyboard_(memory_),
      video_(MakeVideoAdapter(config.video, memory_, ports_, clock_, config.fonts)),
      speaker_(ports_, clock_),
      heap_(config.heap_budget),
      environment_(config.environment) {
  ports_.Claim(Pic8259::kCommandPort, Pic8259::kDataPort, &pic_);
  // The BIOS leaves the timer and keyboard lines open and every other line
  // masked until a program takes it.
  pic_.Out(Pic8259::kDataPort, 0xFC);

  vectors_.Set(kTimerVector, {&Machine::BiosTimerHandler, this});
  for (std::uint8_t v = 0x09; v <= 0x0F; ++v) vectors_.Set(v, {&Machine::BiosIrqHandler, this});
  vectors_.Set(kUserTickVector, {&Machine::BiosDummyHandler, this});
  vectors_.Set(kVideoVector, VideoBiosVector(*video_));

  memory_.Write32(bda::kTickCount,
                  static_cast<std::uint32_t>((std::uint64_t{config.start_seconds} * kPitHz + 65535) / 65536));
  std::uint16_t equipment = 0;
  int ports_present = 0;
  for (int i = 0; i < 4; ++i) {
    if (!config.com[i]) continue;
    uarts_[i] = std::make_unique<Uart8250>(kComBase[i], kComIrq[i], *config.com[i], pic_, clock_, i);
    ports_.Claim(kComBase[i], static_cast<std::uint16_t>(kComBase[i] + 7), uarts_[i].get());
    present_uarts_.push_back(uarts_[i].get());
    uart_at_[((kComBase[i] >> 7) & 2) | ((kComBase[i] >> 4) & 1)] = uarts_[i].get();
    uarts_[i]->NotifyInto(&devices_changed_);
    memory_.Write16(bda::kComPorts + 2 * ports_present++, kComBase[i]);
  }
  equipment |= static_cast<std::uint16_t>(ports_present << 9);
  // The initial video mode switches: 80-column monochrome or colour.
  equipment |= IsMonochrome(config.video.card) ? 0x30 : 0x20;
  memory_.Write16(bda::kEquipment, equipment);

  // The built-in drive, unless the host has put a folder of its own there
  // (an earlier machine's drive on the same file services gives way).
  if (!dos().IsMounted(config.program_drive) || dos().IsOwnFileSystem(config.program_drive))
    dos().Mount(config.program_drive, std::make_shared<ProgramDrive>(programs_), ProgramDrive::kRoot);
  next_tick_at_ = TickTime(next_tick_);
  ReadClock();
  last_clock_read_ = now_;
}

Machine::~Machine() = default;

void World::Rest(Machine& machine, Nanos host_time) { WaitUntil(machine, machine.clock().Now() + host_time); }

// --- Timing -----------------------------------------------------------------

Nanos Machine::TickTime(std::uint64_t tick) const {
  return static_cast<Nanos>(static_cast<unsigned __int128>(tick) * 65536u * kSecond / kPitHz);
}

void Machine::ReadClock() { now_ = clock_.Now(); }

void Machine::ReadClockNowAndThen() {
  ReadClock();
  // Aim at one read every few microseconds: often enough that ticks,
  // paced bytes and the world's turns are seen at once, seldom enough that
  // reading costs next to nothing in a busy loop (a safe point there comes
  // every 20 ns or so, a reading of the clock takes about as long).
  constexpr Nanos kAim = 5 * kMicrosecond;
  constexpr int kLongestStride = 512;
  const Nanos gap = now_ - last_clock_read_;
  last_clock_read_ = now_;
  if (gap < kAim / 2)
    clock_stride_ = std::min(clock_stride_ * 2, kLongestStride);
  else if (gap > kAim * 2)
    clock_stride_ = std::max<int>(1, static_cast<int>(clock_stride_ * kAim / gap));
  clock_countdown_ = clock_stride_;
}

void Machine::ServiceDevices() {
  const Nanos now = now_;
  devices_changed_ = false;
  while (now >= next_tick_at_) {
    ++ticks_owed_;
    next_tick_at_ = TickTime(++next_tick_);
  }
  // Ticks that fell due while the previous one was still being served are
  // raised one after another, so none is lost.
  if (ticks_owed_ && !(pic_.irr() & 1) && !(pic_.isr() & 1)) {
    pic_.SetLine(0, true, 7);
    pic_.SetLine(0, false, 7);
    --ticks_owed_;
  }
  bool due = ticks_owed_ != 0;
  for (Uart8250* uart : present_uarts_) {
    if (uart->NeedsService(now)) uart->Service(now);
    due |= uart->NeedsService(now);
  }
  devices_due_ = due;
}

Nanos Machine::NextDeviceEvent() {
  const Nanos now = clock_.Now();
  Nanos next = next_tick_at_;
  if (ticks_owed_ && !(pic_.irr() & 1) && !(pic_.isr() & 1) && interrupt_flag_) next = now;
  for (Uart8250* uart : present_uarts_)
    if (auto t = uart->NextEvent(now)) next = std::min(next, *t);
  return next;
}

void Machine::FullSafePoint() {
  if (powered_off_) {
    clock_countdown_ = 1;
    // Unwind the program once; exit routines that run afterwards find a
    // machine that no longer waits for anything.
    if (!halt_thrown_ && std::uncaught_exceptions() == 0) {
      halt_thrown_ = true;
      // What the program has written is on the disk before it is unwound.
      FlushFiles();
      throw MachineHalt{};
    }
    return;
  }
  if (simulated_) {
    clock_.Spend(config_.quantum);
    ReadClock();
    clock_countdown_ = 1;
  } else if (clock_countdown_ <= 0) {
    ReadClockNowAndThen();
  }
  if (now_ >= world_due_) {
    FinishPutOff();
    world_.AtSafePoint(*this);
    world_due_ = world_.NextTurn();
    // The world may have let time pass (a test's turn) and moved bytes.
    ReadClock();
    for (Uart8250* uart : present_uarts_) uart->LineMayHaveChanged();
  }
  ServiceDevices();
  if (interrupt_flag_ && pic_.HasDeliverable()) DeliverInterrupts();
}

void Machine::Polled() {
  clock_.Spend(kPortAccessTime);
  if (const Nanos lead = clock_.lead(); lead > kMostLead && !powered_off_) {
    FinishPutOff();
    world_.Rest(*this, lead - kMostLead / 2);
    CatchUp();
  }
  // The devices see the time the reads have taken at once: a transmitter
  // that has sent its byte says so at the next read.
  ReadClock();
  devices_due_ = true;
}

void Machine::CatchUp() {
  if (powered_off_) return;
  ReadClock();
  for (Uart8250* uart : present_uarts_) uart->LineMayHaveChanged();
  ServiceDevices();
  DeliverInterrupts();
}

void Machine::FlushFiles() {
  dos().FlushAll();
  files_flushed_at_ = now_;
}

void Machine::WaitFor(Nanos deadline) {
  if (powered_off_) return;
  // What the program's files hold back goes to the disk when the machine
  // waits, at least once a second: a slow line's picture is not written
  // a byte at a time, and none of it is held for long.
  if (now_ - files_flushed_at_ >= kFileFlushInterval) FlushFiles();
  FinishPutOff();
  if (deadline > clock_.Now()) world_.WaitUntil(*this, deadline);
  CatchUp();
}

void Machine::Idle() {
  // Nothing to do: the disk is brought up to date.
  FlushFiles();
  FinishPutOff();
  world_.ProgramIdle(*this);
  WaitFor(NextDeviceEvent());
}

void Machine::Delay(std::uint32_t ms) {
  SafePoint();
  delayed_since_yield_ = true;
  // A wait wakes a little late, and a loop of short delays would add those
  // bits up (a thousand 1 ms steps taking 1.09 s).  A delay that follows the
  // last one straight away is counted from where that one should have
  // ended, so such a loop keeps to the clock.
  const Nanos now = clock_.Now();
  const Nanos start = now >= delay_end_ && now - delay_end_ <= kDelayCarry ? delay_end_ : now;
  const Nanos target = start + ms * kMillisecond;
  delay_end_ = target;
  while (!powered_off_ && clock_.Now() < target) {
    WaitFor(std::min(target, NextDeviceEvent()));
    SafePoint();
  }
}

void Machine::Yield() {
  SafePoint();
  if (delayed_since_yield_) {
    delayed_since_yield_ = false;
    return;
  }
  if (!powered_off_) Idle();
}

void Machine::Beep(std::uint16_t divisor, std::uint32_t ms) {
  SafePoint();
  const Nanos until = clock_.Now() + ms * kMillisecond;
  if (beep_until_ && beep_divisor_ == divisor && speaker_.sounding_hz()) {
    beep_until_ = std::max(beep_until_, until);
    return;
  }
  ports_.Out8(0x43, 0xB6);
  ports_.Out8(0x42, static_cast<std::uint8_t>(divisor));
  ports_.Out8(0x42, static_cast<std::uint8_t>(divisor >> 8));
  ports_.Out8(0x61, ports_.In8(0x61) | 0x03);
  beep_divisor_ = divisor;
  beep_until_ = until;
}

std::uint32_t Machine::TickCount() {
  SafePoint();
  return memory_.Read32(bda::kTickCount);
}

void Machine::GetTime(int& hour, int& minute, int& second, int& hundredths) {
  SafePoint();
  if (memory_.Read8(bda::kMidnightFlag)) {
    memory_.Write8(bda::kMidnightFlag, 0);
    ++days_since_start_;
  }
  const std::uint64_t ticks = memory_.Read32(bda::kTickCount);
  const std::uint64_t centis = ticks * 65536 * 100 / kPitHz;
  hour = static_cast<int>(centis / 360000);
  minute = static_cast<int>(centis / 6000 % 60);
  second = static_cast<int>(centis / 100 % 60);
  hundredths = static_cast<int>(centis % 100);
}

namespace {
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}
}  // namespace

Date Machine::GetDate() {
  int h, m, s, c;
  GetTime(h, m, s, c);  // notices a midnight that has passed
  Date d = start_date_;
  for (int i = 0; i < days_since_start_; ++i) {
    if (++d.day > DaysIn(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return d;
}

bool Machine::SetTime(int hour, int minute, int second, int hundredths) {
  SafePoint();
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredths < 0 || hundredths > 99)
    return false;
  GetDate();  // a midnight that passed counts for the old time
  const std::uint64_t centis = ((hour * 60ULL + minute) * 60 + second) * 100 + hundredths;
  // Rounded up, so that the time read back is not a tick short of it, and
  // short of the tick that is midnight.
  const std::uint64_t ticks = (centis * kPitHz + 65536 * 100 - 1) / (65536 * 100);
  memory_.Write32(bda::kTickCount, static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, bda::kTicksPerDay - 1)));
  return true;
}

bool Machine::SetDate(Date date) {
  SafePoint();
  if (date.year < 1980 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysIn(date.year, date.month))
    return false;
  GetDate();  // takes a pending midnight flag, which must not count again
  start_date_ = date;
  days_since_start_ = 0;
  return true;
}

// --- The processor ------------------------------------------------------------

std::uint16_t Machine::In16(std::uint16_t port) {
  SafePoint();
  return ports_.In16(port);
}

void Machine::Out16(std::uint16_t port, std::uint16_t value) {
  SafePoint();
  ports_.Out16(port, value);
}

void Machine::EnableInterrupts() {
  interrupt_flag_ = true;
  SafePoint();
}

void Machine::DeliverInterrupts() {
  while (interrupt_flag_ && !powered_off_) {
    const auto irq = pic_.Pending();
    if (!irq) return;
    const std::uint8_t vector = pic_.Acknowledge(*irq);
    Registers regs;
    Interrupt(vector, regs);
  }
}

namespace {
// Restores the processor's interrupt state when a handler returns, also
// when the program is unwound through it.
struct HandlerScope {
  bool& flag;
  int& depth;
  bool restore;
  HandlerScope(bool& f, int& d) : flag(f), depth(d), restore(f) {
    flag = false;
    ++depth;
  }
  ~HandlerScope() {
    --depth;
    flag = restore;
  }
};
}  // namespace

void Machine::RegisterPutOff(void (*finish)(void*), void* context) {
  put_off_work_.emplace_back(finish, context);
}

void Machine::UnregisterPutOff(void* context) {
  std::erase_if(put_off_work_, [context](const auto& w) { return w.second == context; });
}

void Machine::FinishPutOffWork() {
  put_off_ = false;
  for (const auto& [finish, context] : put_off_work_) finish(context);
}

void Machine::Interrupt(std::uint8_t vector, Registers& regs) {
  FinishPutOff();
  // INT pushes the flags as they are now; the handler sees them as its
  // frame, and IRET takes them back from there.
  const std::uint16_t caller_flags = regs.flags;
  if (interrupt_flag_)
    regs.flags |= kInterruptFlag;
  else
    regs.flags &= static_cast<std::uint16_t>(~kInterruptFlag);
  const FarProc handler = vectors_.Get(vector);
  {
    HandlerScope scope(interrupt_flag_, interrupt_depth_);
    if (handler) handler.routine(handler.context, regs);
    scope.restore = regs.flags & kInterruptFlag;
  }
  regs.flags = static_cast<std::uint16_t>((regs.flags & ~kInterruptFlag) |
                                          (caller_flags & kInterruptFlag));
}

void Machine::CallHandler(FarProc handler, Registers& regs) {
  if (!handler) return;
  HandlerScope scope(interrupt_flag_, interrupt_depth_);
  handler.routine(handler.context, regs);
}

// --- BIOS handlers --------------------------------------------------------------

void Machine::BiosTimerHandler(void* context, Registers& regs) {
  auto* m = static_cast<Machine*>(context);
  std::uint32_t ticks = m->memory_.Read32(bda::kTickCount) + 1;
  if (ticks >= bda::kTicksPerDay) {
    ticks = 0;
    m->memory_.Write8(bda::kMidnightFlag, 1);
  }
  m->memory_.Write32(bda::kTickCount, ticks);
  if (m->beep_until_ && m->now_ >= m->beep_until_) {
    // The beep is over, unless the program has made a tone of its own.
    if (m->speaker_.divisor() == m->beep_divisor_)
      m->ports_.Out8(0x61, static_cast<std::uint8_t>(m->ports_.In8(0x61) & 0xFC));
    m->beep_until_ = 0;
  }
  m->Interrupt(kUserTickVector, regs);
  m->pic_.Out(Pic8259::kCommandPort, Pic8259::kNonSpecificEoi);
}

void Machine::BiosDummyHandler(void*, Registers&) {}

void Machine::BiosIrqHandler(void* context, Registers&) {
  auto* m = static_cast<Machine*>(context);
  m->pic_.Out(Pic8259::kCommandPort, Pic8259::kNonSpecificEoi);
}

// --- Keyboard ------------------------------------------------------------------

bool Machine::KeyWaiting() {
  SafePoint();
  return !keyboard_.empty();
}

std::uint16_t Machine::ReadKey() {
  for (;;) {
    SafePoint();
    if (auto code = keyboard_.Read()) return *code;
    if (powered_off_) return key::kEsc;
    Idle();
  }
}

void Machine::UnreadKey(std::uint16_t code) { keyboard_.PushFront(code); }

std::optional<std::uint16_t> Machine::TakeWaitingKey(bool (*wanted)(std::uint16_t code)) {
  SafePoint();
  return keyboard_.TakeFirst(wanted);
}

// --- DOS -------------------------------------------------------------------------

namespace {
// A file system with nothing mounted, for a machine configured without
// drives: every operation fails with "invalid drive".
class NoFilePort final : public FilePort {
 public:
  static constexpr DosError kNoEntry = kDosFileNotFound;
  static constexpr DosError kBadHandle = kDosInvalidHandle;
  DosError List(const std::string&, std::vector<HostDirEntry>&) override { return kNoEntry; }
  DosError Stat(const std::string&, HostStat&) override { return kNoEntry; }
  DosError RealPath(const std::string&, std::string&) override { return kNoEntry; }
  DosError Open(const std::string&, HostAccess, HostCreate, std::uint32_t, Handle&) override {
    return kNoEntry;
  }
  DosError Read(Handle, void*, std::size_t, std::size_t&) override { return kBadHandle; }
  DosError Write(Handle, const void*, std::size_t, std::size_t&) override { return kBadHandle; }
  DosError Seek(Handle, std::int64_t, HostWhence, std::uint64_t&) override { return kBadHandle; }
  DosError Truncate(Handle, std::uint64_t) override { return kBadHandle; }
  DosError Sync(Handle) override { return kBadHandle; }
  DosError StatHandle(Handle, HostStat&) override { return kBadHandle; }
  DosError SetTime(Handle, const HostTime&) override { return kBadHandle; }
  DosError Close(Handle) override { return kBadHandle; }
  DosError Unlink(const std::string&) override { return kNoEntry; }
  DosError Rename(const std::string&, const std::string&) override { return kNoEntry; }
  DosError MakeDir(const std::string&) override { return kNoEntry; }
  DosError RemoveDir(const std::string&) override { return kNoEntry; }
  DosError SetTime(const std::string&, const HostTime&) override { return kNoEntry; }
  DosError SetMode(const std::string&, std::uint32_t) override { return kNoEntry; }
  std::string Join(const std::string& dir, const std::string& name) const override {
    return dir + "/" + name;
  }
  bool IsWithin(const std::string&, const std::string&) const override { return false; }
};
NoFilePort no_file_port;
}  // namespace

DosFileSystem& Machine::dos() {
  if (config_.dos) return *config_.dos;
  if (!no_drives_) no_drives_ = std::make_unique<DosFileSystem>(no_file_port);
  return *no_drives_;
}

DosError Machine::DosRead(DosHandle handle, void* data, std::size_t count, std::size_t& done) {
  SafePoint();
  return dos().Read(handle, data, count, done);
}

int Machine::DosAllocate(std::uint16_t paragraphs, std::uint16_t& segment) {
  return dos_memory_.Allocate(paragraphs, segment);
}

int Machine::DosFree(std::uint16_t segment) { return dos_memory_.Free(segment); }

std::string Machine::GetEnv(std::string_view name) const {
  for (const auto& [n, v] : environment_)
    if (DosEqual(n, name)) return v;
  return {};
}

void Machine::SetEnv(std::string_view name, std::string_view value) {
  auto it = std::find_if(environment_.begin(), environment_.end(),
                         [&](const auto& e) { return DosEqual(e.first, name); });
  if (value.empty()) {
    if (it != environment_.end()) environment_.erase(it);
  } else if (it != environment_.end()) {
    it->second = std::string(value);
  } else {
    environment_.emplace_back(std::string(name), std::string(value));
  }
}

int Machine::Exec(const std::string& program, const std::string& parameters) {
  SafePoint();
  // The child starts from the screen as the caller left it.
  FinishPutOff();
  int exit_code = 0;
  int result;
  if (const ProgramEntry* entry = MachineProgram(program))
    result = RunMachineProgram(*entry, parameters, exit_code);
  else
    result = world_.RunProgramFile(*this, program, HostProgramPath(program), parameters, exit_code);
  last_exit_code_ = exit_code;
  CatchUp();
  return result;
}

const ProgramEntry* Machine::MachineProgram(const std::string& program) {
  std::string full;
  if (program.empty() || dos().FullPath(program, full) != kDosOk) return nullptr;
  // "M:\NAME.EXT": a file in the built-in drive's root.
  if (full.size() < 4 || !DosEqual(full.substr(0, 1), std::string(1, config_.program_drive)) ||
      !dos().IsOwnFileSystem(full[0]) ||
      full.find('\\', 3) != std::string::npos)
    return nullptr;
  return programs_->Find(full.substr(3));
}

std::string Machine::HostProgramPath(const std::string& program) {
  // The DOS name as given, or the host program of that name without its
  // .EXE or .COM; only files of host folders mean anything to the host.
  std::string stem = program;
  const std::size_t dot = stem.find_last_of('.');
  const std::size_t slash = stem.find_last_of("\\/:");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  for (const std::string& name : {program, stem}) {
    std::string full, host_path;
    if (name.empty() || dos().FullPath(name, full) != kDosOk || dos().IsOwnFileSystem(full[0]))
      continue;
    if (dos().HostPath(name, host_path) == kDosOk) return host_path;
  }
  return {};
}

namespace {
// The words of a command tail, as a program's start-up code splits it.
std::vector<std::string> SplitTail(const std::string& tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    i = tail.find_first_not_of(" \t", i);
    if (i == std::string::npos) break;
    const std::size_t end = std::min(tail.find_first_of(" \t", i), tail.size());
    words.push_back(tail.substr(i, end - i));
    i = end;
  }
  return words;
}
}  // namespace

int Machine::RunMachineProgram(const ProgramEntry& entry, const std::string& parameters,
                               int& exit_code) {
  if (nesting_ >= kMaxNesting) return kDosNotEnoughMemory;
  // What belongs to the caller comes back when the child ends, however it
  // ends; the child starts with a copy of the caller's environment.
  struct CallerState {
    Machine& m;
    ExitChain exits;
    VectorTable vectors;
    std::uint8_t mask;
    bool interrupts;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string tail;
    explicit CallerState(Machine& machine)
        : m(machine),
          exits(std::move(machine.exits_)),
          vectors(machine.vectors_),
          mask(machine.pic_.imr()),
          interrupts(machine.interrupt_flag_),
          environment(machine.environment_),
          tail(machine.command_tail_) {
      m.exits_ = ExitChain{};
      ++m.nesting_;
    }
    ~CallerState() {
      --m.nesting_;
      m.exits_ = std::move(exits);
      m.vectors_ = vectors;
      m.pic_.Out(Pic8259::kDataPort, mask);
      m.interrupt_flag_ = interrupts;
      m.environment_ = std::move(environment);
      m.command_tail_ = std::move(tail);
    }
  };
  {
    CallerState caller(*this);
    command_tail_ = parameters;
    bool returned = false;
    int code = 0;
    const int ended = RunProgram(exits_, [&] {
      code = entry(*this, SplitTail(parameters));
      returned = true;
    });
    exit_code = returned ? code : ended;
  }
  // A machine switched off under the child unwinds the caller too.
  if (powered_off_) throw MachineHalt{};
  return kDosOk;
}

}  // namespace pc
