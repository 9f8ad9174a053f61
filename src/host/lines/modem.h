// A Hayes-compatible modem on the serial cable, as an external modem sits
// between a PC's serial port and the telephone line; the "telephone
// network" is the host's TCP (or, in tests, an in-process network).
//
// In command state it takes AT commands and answers with result codes; a
// CONNECT puts it on line, where the bytes pass through until the call
// ends or the escape (+++ with guard times) brings it back to command
// state with the call kept.  It drives DCD, DSR, CTS and RI as a modem
// does.  Its timing (guard times, rings, the wait for an answer) follows
// the clock it is given: the machine's, so that it runs on simulated time
// in tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/lines/byte_queue.h"
#include "host/lines/modem_network.h"
#include "host/lines/phone_book.h"
#include "pc/clock.h"
#include "pc/serial_line.h"

namespace host {

// The settings that ATZ, AT&F and AT&W deal with.
struct ModemProfile {
  static constexpr int kRegisters = 256;

  bool echo = true;     // E1: command characters are echoed
  bool quiet = false;   // Q1: no result codes
  bool verbose = true;  // V1: words, V0: numbers
  int extended = 4;     // X0..X4: which result codes are told apart
  int dcd_mode = 1;     // &C1: DCD follows the carrier; &C0: always on
  int dtr_mode = 2;     // &D0 ignore DTR, &D1 escape, &D2 hang up, &D3 reset
  int dsr_mode = 0;     // &S0: DSR always on; &S1: on during a call
  std::array<std::uint8_t, kRegisters> s{};

  ModemProfile();  // the factory settings
};

// Result codes with their numbers (V0).
enum class ModemResult {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  kBusy = 7,
  kNoAnswer = 8,
};

class Modem final : public pc::SerialLine {
 public:
  enum class State {
    kCommand,        // no call; AT commands
    kDialing,        // waiting for the far end to answer
    kAnswering,      // ATA: waiting for a caller to come through
    kOnline,         // data passes
    kOnlineCommand,  // the call is kept, AT commands (after +++)
  };

  // Ring cadence: RING and RI at the start of every cycle, RI held this long.
  static constexpr pc::Nanos kRingCycle = 6 * pc::kSecond;
  static constexpr pc::Nanos kRingOn = 2 * pc::kSecond;

  // `book` may be null (no phone book).
  Modem(const pc::Clock& clock, ModemNetwork& network, const PhoneBook* book);
  ~Modem() override;

  // --- The serial cable ---
  bool Readable() override;
  std::uint8_t Read() override;
  void Write(std::uint8_t byte) override;
  void Configure(const pc::LineSettings& settings) override;
  void SetOutputs(bool dtr, bool rts) override;
  pc::ModemInputs Inputs() override;
  std::string Describe() const override { return "modem"; }

  // Brings the modem up to the clock: a call answered or given up, a ring,
  // the escape's closing guard time.  Every call above does this first.
  void Advance();
  // Moves the call's bytes (the host loop's pump).
  void PumpCall();

  // Messages for the host's user: each failed call with the host's reason.
  void TakeNotices(std::vector<std::string>& out);

  State state() const { return state_; }
  const ModemProfile& profile() const { return profile_; }
  std::uint8_t Register(int n) const { return profile_.s[static_cast<std::size_t>(n)]; }
  ModemCall* call() const { return call_.get(); }
  // What became of the last call ("127.0.0.1:2323: BUSY (Connection refused)").
  const std::string& last_call() const { return last_call_; }

 private:
  // --- Command state ---
  void CommandByte(std::uint8_t byte);
  void Execute(std::string_view commands);
  bool Ampersand(char letter, int value);
  void Dial(std::string_view dial_string);
  void Info(int which);
  void ViewProfile();
  void StartAnswer();
  void GoOnline();
  void Reset();

  // --- Calls ---
  void StartDial(const DialAddress& address, int pauses);
  void DialProgress(pc::Nanos now);
  void Connected(std::unique_ptr<ModemCall> call, pc::Nanos now);
  void CallFailed(ModemResult result, const std::string& reason);
  void CallEnded();
  void HangUp();
  void Rings(pc::Nanos now);
  void DtrDropped();
  pc::Nanos GuardTime() const;

  // --- Output to the terminal ---
  void Result(ModemResult result);
  void InfoLine(std::string_view text);
  void Send(std::string_view text);
  void Notice(const std::string& text);
  int ConnectSpeed() const;

  const pc::Clock& clock_;
  ModemNetwork& network_;
  const PhoneBook* book_;

  ModemProfile profile_;
  ModemProfile stored_;  // what ATZ restores (AT&W sets it)
  State state_ = State::kCommand;
  std::unique_ptr<ModemCall> call_;

  ByteQueue to_terminal_;
  // Bytes of the call still to reach the terminal before its NO CARRIER:
  // the carrier is seen until they are read.
  std::size_t carrier_tail_ = 0;

  std::string command_;
  std::string last_command_;
  bool overflow_ = false;
  int current_register_ = 0;

  // Dialling and answering.
  DialAddress dialled_;
  bool have_dialled_ = false;
  pc::Nanos dial_at_ = 0;    // the commas' pause ends
  pc::Nanos deadline_ = 0;   // S7 runs out
  std::string last_call_;

  // Ringing.
  bool ringing_ = false;
  pc::Nanos next_ring_at_ = 0;
  pc::Nanos ring_started_at_ = 0;

  // The escape: how many escape characters in a row, and when the last
  // byte went out.
  int escape_count_ = 0;
  pc::Nanos last_sent_at_ = 0;

  bool dtr_ = false;
  std::uint32_t terminal_speed_ = 9600;
  std::vector<std::string> notices_;
};

}  // namespace host
