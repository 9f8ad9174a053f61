// The B Plus packet layer: framing, quoting and checks, acknowledgements,
// up to two packets in flight, re-synchronisation with the host,
// retransmission, failure packets, the abort watch and the transfer timer.
//
// The host leads every exchange; this side answers.  One sequence counter
// serves both directions.  Messages go to the transfer window's message
// line and counters to its fields; with the window closed (a picture in
// packets) nothing is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bplus/check.h"
#include "bplus/quoting.h"

namespace pc {
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

class SerialDriver;
class TransferWindow;
struct TerminalSettings;
struct TransferStats;

// Byte values of the protocol.
namespace bp {
constexpr std::uint8_t kEtx = 0x03, kEnq = 0x05, kDle = 0x10, kXon = 0x11, kXoff = 0x13,
                       kNak = 0x15, kWack = ';', kLead = 'B';
}  // namespace bp

// Why the last operation failed.
enum BPlusError : std::uint8_t { kErrNone = 0, kErrFailure = 1, kErrAborted = 2, kErrTimeout = 3 };

struct SendSlotRecord {
  int seq = 0;          // sequence number it went out with
  int lastIndex = 0;    // data byte count - 1
  std::array<std::uint8_t, 1033> data{};  // type letter first
};

class BPlus {
 public:
  static constexpr int kRxBufferSize = 1034;
  static constexpr int kSlotCount = 3;
  static constexpr int kMaxErrors = 10;
  static constexpr std::uint32_t kReadAttempts = 30, kAbortingReadAttempts = 10;
  // A host that answers with the acknowledgement before our oldest packet
  // more often than this in one wait counts an error for each further one.
  static constexpr int kMaxRepeatedAcks = 3;

  // Packets go over `serial`; messages and counters to `window`; Esc on
  // the keyboard of `kit` aborts; the settings' line speed chooses our
  // block size; the machine gives the delays, the tones and the timer.
  BPlus(pc::Machine& machine, pc::ScreenKit& kit, SerialDriver& serial, TransferWindow& window,
        const TerminalSettings& settings);
  void Init();

  // --- Entry points --------------------------------------------------------
  // The reply to ENQ: back to plain B, out of the aborting state, and
  // DLE + + DLE 0 on the line.
  void AnswerEnquiry();
  void ResetProtocol();
  void ResetTransfer();

  // --- Receiving -------------------------------------------------------------
  // One packet into rxBuffer; `leadSeen`: DLE 'B' already read.  Never
  // acknowledges: the caller sends SendAck once it has dealt with it.
  bool ReadPacket(bool leadSeen, bool noRetry);
  // The same for picture streams: no messages or fields, no special WACK,
  // a tone after each NAK.
  bool ReadPacketQuiet();
  void SendAck();
  void SendNak();

  // --- Sending ---------------------------------------------------------------
  // Sends sendSlot[nextSlot], prepared by the caller, waiting first while
  // the window is full.
  bool SendPacket(int lastIndex);
  bool AwaitAck();
  bool AwaitAllAcks();
  // 'F' and the text (reason letter first); the layer is aborting from now
  // until the next enquiry.
  void SendFailurePacket(std::string_view text);
  // -1 on time-out, 'B' when the host is sending a packet, or the digit of
  // the acknowledgement the host repeated twice.
  int ResyncWithHost();

  // --- Line bytes -----------------------------------------------------------
  // One byte into lastByte.  Outside the aborting state an Esc or a lost
  // carrier ends the wait within a second; the read then fails and
  // abortPending() says so.
  bool ReadLineByte();
  bool abortPending() const { return pendingAbort_ != 0; }
  bool ReadDataByte();
  void SendLineByte(std::uint8_t b);
  void SendQuotedByte(std::uint8_t b);

  // 0, 1 (Esc pressed) or 2 (carrier lost).  An Esc or a carrier loss
  // that ended a read comes first.
  int CheckAbort();
  // The abort check of both state machines' waits (outside the aborting
  // state): Esc shows `escMessage`, resynchronises with the host first when
  // `resync`, and tells the host; a lost carrier is shown and waited on
  // (unless `quietCarrier`).  True when the exchange ends so (errorCode
  // kErrAborted).
  bool AbortBetweenBytes(std::string_view escMessage, bool resync, bool quietCarrier);

  void AddQuoteSet(const QuoteSet& set) { quoteTable.AddQuoteSet(set); }
  void ClearQuoteTable() { quoteTable.Clear(); }

  void StartTransferTimer();
  std::int32_t TransferSeconds();

  // --- State -------------------------------------------------------------------
  std::array<std::uint8_t, kRxBufferSize> rxBuffer{};
  int rxLength = 0;
  std::array<SendSlotRecord, kSlotCount> sendSlot{};
  int oldestSlot = 0, nextSlot = 0;
  int outstanding = 0;
  int sendWindow = 1;
  int recoveryLevel = 0;
  int seqNum = 0;
  int packetSize = 512;
  bool bPlusActive = false;
  bool useCrc = false;
  vanto::QuoteTable quoteTable;
  std::uint8_t errorCode = kErrNone;
  bool aborting = false;
  int abortPresses = 0;
  bool abortRequested = false;
  bool packetPending = false;
  int lastByte = 0;
  bool lastQuoted = false;

  // The transport parameters: what we offer (1 block of 128 bytes at 300
  // baud, 4 at 1200, 8 otherwise, chosen by ResetTransfer) and what the
  // last negotiation agreed (Params); ResetProtocol puts plain B back.
  std::uint8_t ourBlockSize = 8;
  QuoteSet quoteSetInUse = DefaultQuoteSet;
  std::uint8_t agreedBlockSize = 4;
  std::uint8_t agreedCheckMethod = 0;
  std::uint8_t agreedResume = 0;
  std::uint8_t agreedWindow = 0;
  // A resume request is out; the host is computing its own CRC.
  bool resumePending = false;

 private:
  bool RunReadMachine(bool leadSeen, bool noRetry, bool quiet);
  // Sends the slot's packet again or for the first time.
  void TransmitSlot(int k);
  // The oldest `count` slots are acknowledged.
  void ReleaseSlots(int count);
  void Message(std::string_view text);
  void Show(int field, std::int32_t value);
  TransferStats& stats();

  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  SerialDriver& serial_;
  TransferWindow& window_;
  const TerminalSettings& settings_;
  bool quiet_ = false;  // inside ReadPacketQuiet: no messages, no fields
  // What ended the last read early (1 Esc, 2 carrier lost), for the next
  // CheckAbort: the keyboard and the carrier are looked at between the
  // one-second attempts of every read, not only between packets.
  int pendingAbort_ = 0;
  std::uint32_t timerStart_ = 0;
};

}  // namespace vanto
