#include "host/lines/modem.h"

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

// Line speeds a modem reports, for rounding what the UART is set to
// (115200 / divisor is seldom exact).
constexpr int kSpeeds[] = {110,   150,   300,   600,   1200,  2400,  4800,  7200,
                           9600,  12000, 14400, 19200, 28800, 38400, 57600, 115200};

// Compares by ratio, not difference: 16700 gives 19200 (ratio 1.150) rather than 14400 (1.160),
// though 14400 is fewer bit/s away. Zero returns early because it would be a divisor below.
int NearestSpeed(std::uint32_t bps) {
  if (bps == 0) return 0;
  int best = kSpeeds[0];
  double best_ratio = 1e9;
  for (int speed : kSpeeds) {
    const double ratio = bps > static_cast<std::uint32_t>(speed)
                             ? static_cast<double>(bps) / speed
                             : static_cast<double>(speed) / bps;
    if (ratio < best_ratio) {
      best_ratio = ratio;
      best = speed;
    }
  }
  return best;
}

// The numbers of "CONNECT speed" in numeric mode.
int ConnectCode(int speed) {
  switch (speed) {
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 7200: return 13;
    case 12000: return 14;
    case 14400: return 15;
    case 19200: return 16;
    case 38400: return 17;
    case 57600: return 18;
    case 115200: return 19;
    // Speeds without a number of their own, such as 28800, report 1, the plain CONNECT, while the
    // verbose word still names the speed.
    default: return 1;
  }
}

const char* ResultWord(ModemResult r) {
  switch (r) {
    case ModemResult::kOk: return "OK";
    case ModemResult::kConnect: return "CONNECT";
    case ModemResult::kRing: return "RING";
    case ModemResult::kNoCarrier: return "NO CARRIER";
    case ModemResult::kError: return "ERROR";
    case ModemResult::kBusy: return "BUSY";
    case ModemResult::kNoAnswer: return "NO ANSWER";
  }
  return "ERROR";
}

}  // namespace

// Registers not set here stay 0 through s{}, so S0 = 0 leaves auto-answer off. stored_ is built
// the same way, so ATZ before any AT&W gives these values.
ModemProfile::ModemProfile() {
  s[2] = 43;   // escape character '+'
  s[3] = 13;   // end of a command line: CR
  s[4] = 10;   // line feed
  s[5] = 8;    // back space
  s[6] = 2;    // seconds to wait for a dial tone
  s[7] = 50;   // seconds to wait for the far end to answer
  s[8] = 2;    // seconds of pause for a comma in the dial string
  s[9] = 6;    // carrier detect time, tenths of a second
  s[10] = 14;  // carrier loss time, tenths of a second
  s[11] = 95;  // tone dialling speed, milliseconds
  s[12] = 50;  // escape guard time, fiftieths of a second
}

Modem::Modem(const pc::Clock& clock, ModemNetwork& network, const PhoneBook* book)
    : clock_(clock), network_(network), book_(book) {
  last_sent_at_ = clock_.Now();
}

Modem::~Modem() = default;

// --- The serial cable --------------------------------------------------------

bool Modem::Readable() {
  Advance();
  if (!to_terminal_.empty()) return true;
  return state_ == State::kOnline && call_ && call_->Readable();
}

std::uint8_t Modem::Read() {
  if (!to_terminal_.empty()) {
    // Counts off the bytes that CallEnded measured. Text queued behind them, such as NO CARRIER,
    // is not in the count, so the carrier can fall before it is read.
    if (carrier_tail_ > 0) --carrier_tail_;
    return to_terminal_.Pop();
  }
  if (state_ == State::kOnline && call_ && call_->Readable()) return call_->Read();
  return 0;
}

void Modem::Write(std::uint8_t byte) {
  Advance();
  const pc::Nanos now = clock_.Now();
  switch (state_) {
    case State::kCommand:
    case State::kOnlineCommand:
      CommandByte(byte);
      return;
    case State::kDialing:
    case State::kAnswering:
      // Any character from the terminal gives up the call being made.
      CallFailed(ModemResult::kNoCarrier, "given up from the terminal");
      return;
    case State::kOnline:
      break;
  }
  // The escape: guard time of silence, three escape characters each
  // within the guard time of the last, then guard time of silence again.
  // The characters go to the far end like all data.
  const pc::Nanos guard = GuardTime();
  const std::uint8_t escape = profile_.s[2];
  if (escape <= 127 && byte == escape) {
    // With S12 = 50 the guard time is 1 s: a '+' after 1.2 s of quiet counts 1, and two more at
    // 0.2 s apart make 3. A fourth 0.2 s later sets the count back to 0, and a first one after
    // only 0.5 s of quiet leaves it there.
    const pc::Nanos quiet = now - last_sent_at_;
    if (escape_count_ >= 1 && escape_count_ < 3 && (guard == 0 || quiet < guard))
      ++escape_count_;
    else if (guard == 0 || quiet >= guard)
      escape_count_ = 1;
    else
      escape_count_ = 0;
  } else {
    escape_count_ = 0;
  }
  last_sent_at_ = now;
  if (call_) call_->Write(byte);
  // With no guard time there is no closing silence to wait for, so the third character itself
  // leaves the on-line state; otherwise Advance does it.
  if (escape_count_ == 3 && guard == 0) {
    escape_count_ = 0;
    state_ = State::kOnlineCommand;
    Result(ModemResult::kOk);
  }
}

void Modem::Configure(const pc::LineSettings& settings) {
  terminal_speed_ = settings.bits_per_second();
}

void Modem::SetOutputs(bool dtr, bool /*rts*/) {
  Advance();
  const bool dropped = dtr_ && !dtr;
  dtr_ = dtr;
  if (dropped) DtrDropped();
}

pc::ModemInputs Modem::Inputs() {
  Advance();
  const bool carrier =
      state_ == State::kOnline || state_ == State::kOnlineCommand || carrier_tail_ > 0;
  pc::ModemInputs in;
  in.cts = true;
  in.dcd = profile_.dcd_mode == 0 || carrier;
  in.dsr = profile_.dsr_mode == 0 || carrier;
  in.ri = ringing_ && clock_.Now() - ring_started_at_ < kRingOn;
  return in;
}

// --- Time ------------------------------------------------------------------------

pc::Nanos Modem::GuardTime() const {
  return static_cast<pc::Nanos>(profile_.s[12]) * 20 * pc::kMillisecond;
}

void Modem::Advance() {
  const pc::Nanos now = clock_.Now();
  // Polling comes before the states are looked at, so that a new caller is seen in this same pass.
  // While dialling or holding a call the network is told the modem is busy; in kAnswering it is
  // not, since ATA needs the caller let through.
  network_.Poll(state_ != State::kCommand && state_ != State::kAnswering);
  switch (state_) {
    case State::kCommand:
      Rings(now);
      break;
    case State::kDialing:
      DialProgress(now);
      break;
    case State::kAnswering:
      // The caller is tried before the deadline, so one who is there as S7 runs out is still
      // answered.
      if (network_.Ringing()) {
        auto call = network_.Answer();
        if (call) {
          Connected(std::move(call), now);
          break;
        }
      }
      if (now >= deadline_) CallFailed(ModemResult::kNoCarrier, "nobody called");
      break;
    case State::kOnline:
      if (escape_count_ == 3 && now - last_sent_at_ >= GuardTime()) {
        escape_count_ = 0;
        state_ = State::kOnlineCommand;
        Result(ModemResult::kOk);
      }
      [[fallthrough]];
    case State::kOnlineCommand:
      if (call_ && call_->state() == ModemCall::State::kEnded) CallEnded();
      break;
  }
}

void Modem::PumpCall() {
  if (call_) call_->Pump();
}

void Modem::Rings(pc::Nanos now) {
  if (!network_.Ringing()) {
    if (ringing_) profile_.s[1] = 0;
    ringing_ = false;
    return;
  }
  if (!ringing_) {
    ringing_ = true;
    next_ring_at_ = now;
    profile_.s[1] = 0;
  }
  // Catches up after a long gap between calls: 13 s after the first ring, the cycles due at 6 and
  // 12 s each send RING and count in S1. ring_started_at_ is then 12, the scheduled time, so RI
  // stays on until 14.
  while (now >= next_ring_at_) {
    ring_started_at_ = next_ring_at_;
    next_ring_at_ += kRingCycle;
    if (profile_.s[1] < 255) ++profile_.s[1];
    Result(ModemResult::kRing);
  }
  // Auto-answer after S0 rings, while the terminal is there to take it.
  const std::uint8_t answer_after = profile_.s[0];
  if (answer_after > 0 && profile_.s[1] >= answer_after && (dtr_ || profile_.dtr_mode == 0)) {
    auto call = network_.Answer();
    if (call) Connected(std::move(call), now);
  }
}

// --- Calls ---------------------------------------------------------------------------

void Modem::StartDial(const DialAddress& address, int pauses) {
  const pc::Nanos now = clock_.Now();
  dialled_ = address;
  have_dialled_ = true;
  ringing_ = false;
  // The pauses push the deadline back too: two commas with S8 = 2 and S7 = 50 dial after 4 s and
  // give up after 54.
  dial_at_ = now + static_cast<pc::Nanos>(pauses) * profile_.s[8] * pc::kSecond;
  const int wait = std::max<int>(1, profile_.s[7]);
  deadline_ = dial_at_ + static_cast<pc::Nanos>(wait) * pc::kSecond;
  state_ = State::kDialing;
  call_.reset();
  // A dial without pauses starts here, and may already connect or fail before StartDial returns.
  DialProgress(now);
}

void Modem::DialProgress(pc::Nanos now) {
  if (!call_ && now >= dial_at_) {
    const pc::Nanos left = deadline_ > now ? deadline_ - now : 0;
    call_ = network_.Dial(dialled_.host, dialled_.port,
                          static_cast<int>(std::max<pc::Nanos>(left / pc::kMillisecond, 1)));
  }
  if (call_) {
    switch (call_->state()) {
      case ModemCall::State::kConnecting:
        break;
      case ModemCall::State::kConnected: {
        auto call = std::move(call_);
        Connected(std::move(call), now);
        return;
      }
      case ModemCall::State::kBusy:
        CallFailed(ModemResult::kBusy, call_->reason());
        return;
      case ModemCall::State::kNoAnswer:
        CallFailed(ModemResult::kNoAnswer, call_->reason());
        return;
      case ModemCall::State::kEnded: {
        // The host answered and hung up before the modem looked again (a
        // host that says "all lines busy" and goes): the call was made,
        // and what the host said is heard before the carrier goes.
        auto call = std::move(call_);
        Connected(std::move(call), now);
        CallEnded();
        return;
      }
      case ModemCall::State::kFailed:
        CallFailed(ModemResult::kNoCarrier, call_->reason());
        return;
    }
  }
  if (now >= deadline_)
    CallFailed(ModemResult::kNoAnswer,
               "no answer in " + std::to_string(std::max<int>(1, profile_.s[7])) + " seconds");
}

void Modem::Connected(std::unique_ptr<ModemCall> call, pc::Nanos now) {
  call_ = std::move(call);
  ringing_ = false;
  profile_.s[1] = 0;
  state_ = State::kOnline;
  escape_count_ = 0;
  last_sent_at_ = now;
  carrier_tail_ = 0;
  last_call_ = call_->Describe() + ": connected";
  Result(ModemResult::kConnect);
}

void Modem::CallFailed(ModemResult result, const std::string& reason) {
  // Must be worked out before state_ changes, because the state tells a failed ATA from a failed
  // dial.
  const std::string whom =
      state_ == State::kAnswering ? std::string("answering") : FormatDialAddress(dialled_);
  call_.reset();
  state_ = State::kCommand;
  last_call_ = whom + ": " + ResultWord(result) + (reason.empty() ? "" : " (" + reason + ")");
  Notice("modem: " + last_call_);
  // At a low X setting Result sends NO CARRIER in place of BUSY or NO ANSWER, while last_call_ and
  // the notice keep the real outcome.
  Result(result);
}

void Modem::CallEnded() {
  const std::string reason = call_->reason();
  if (state_ == State::kOnline) {
    // What the far end sent before it went still reaches the terminal,
    // with the carrier up until it has been read.
    while (call_->Readable()) to_terminal_.Push(call_->Read());
    // Taken before Result queues its own text. With 5 bytes waiting, the carrier holds until the
    // fifth has been read.
    carrier_tail_ = to_terminal_.size();
  }
  last_call_ = call_->Describe() + ": NO CARRIER" + (reason.empty() ? "" : " (" + reason + ")");
  if (!reason.empty()) Notice("modem: " + last_call_);
  call_.reset();
  state_ = State::kCommand;
  escape_count_ = 0;
  Result(ModemResult::kNoCarrier);
}

// Sends no result code; a caller that owes the terminal one sends it. Text already in to_terminal_
// stays there.
void Modem::HangUp() {
  call_.reset();
  carrier_tail_ = 0;
  escape_count_ = 0;
  state_ = State::kCommand;
}

void Modem::DtrDropped() {
  switch (profile_.dtr_mode) {
    case 0:
      return;
    case 1:
      if (state_ == State::kOnline) {
        state_ = State::kOnlineCommand;
        escape_count_ = 0;
        Result(ModemResult::kOk);
      }
      return;
    case 2:
      // In command state HangUp is not called, so carrier_tail_ goes on holding the carrier over
      // the last bytes of an ended call.
      if (state_ != State::kCommand) HangUp();
      return;
    default:
      Reset();
      return;
  }
}

// --- Output to the terminal ---------------------------------------------------

int Modem::ConnectSpeed() const { return NearestSpeed(terminal_speed_); }

void Modem::Result(ModemResult result) {
  if (profile_.quiet) return;
  int code = static_cast<int>(result);
  std::string word = ResultWord(result);
  const int x = profile_.extended;
  // BUSY needs X3 and NO ANSWER needs X4; below that both the word and the number become NO
  // CARRIER, so at X3 an unanswered call reports 3.
  if ((result == ModemResult::kBusy && x < 3) || (result == ModemResult::kNoAnswer && x < 4)) {
    code = static_cast<int>(ModemResult::kNoCarrier);
    word = ResultWord(ModemResult::kNoCarrier);
  }
  if (result == ModemResult::kConnect && x > 0) {
    // A modem at 300 bit/s says plain CONNECT.
    const int speed = ConnectSpeed();
    if (speed != 300 && speed != 0) {
      word += " " + std::to_string(speed);
      code = ConnectCode(speed);
    }
  }
  const char cr = static_cast<char>(profile_.s[3]);
  const char lf = static_cast<char>(profile_.s[4]);
  // At 2400 bit/s with X4, V1 gives CR LF "CONNECT 2400" CR LF, and V0 gives "10" CR.
  if (profile_.verbose)
    Send(std::string{cr, lf} + word + std::string{cr, lf});
  else
    Send(std::to_string(code) + std::string{cr});
}

void Modem::InfoLine(std::string_view text) {
  const char cr = static_cast<char>(profile_.s[3]);
  const char lf = static_cast<char>(profile_.s[4]);
  Send(std::string{cr, lf} + std::string(text) + std::string{cr, lf});
}

void Modem::Send(std::string_view text) {
  for (char c : text) to_terminal_.Push(static_cast<std::uint8_t>(c));
}

void Modem::Notice(const std::string& text) { notices_.push_back(text); }

void Modem::TakeNotices(std::vector<std::string>& out) {
  out.insert(out.end(), notices_.begin(), notices_.end());
  notices_.clear();
}

}  // namespace host
