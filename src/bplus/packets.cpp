/*
 * Turns prepared packets into line bytes, reads single bytes back, and keeps the resets, the abort
 * watch and the transfer clock. A caller fills the data of sendSlot[nextSlot] and calls
 * SendPacket, which waits for room in the window, numbers the slot and passes it down through
 * quoting to the serial line. The slots form a ring: a sent one keeps its contents until
 * ReleaseSlots moves oldestSlot past it. Reads leave their byte in lastByte; one cut short by Esc
 * or a lost carrier leaves the cause in pendingAbort_ for the next CheckAbort.
 */
#include "bplus/packets.h"

#include <algorithm>

#include "bplus/transfer_window.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/settings.h"

namespace vanto {

BPlus::BPlus(pc::Machine& machine, pc::ScreenKit& kit, SerialDriver& serial, TransferWindow& window,
             const TerminalSettings& settings)
    : machine_(machine), kit_(kit), serial_(serial), window_(window), settings_(settings) {}

void BPlus::Init() {
  ResetProtocol();
  aborting = false;
}

TransferStats& BPlus::stats() { return window_.stats; }

void BPlus::Message(std::string_view text) {
  if (!quiet_) window_.ShowField(FieldMessage, text);
}

void BPlus::Show(int field, std::int32_t value) {
  if (!quiet_) window_.ShowNumber(field, value);
}

// --- Resets ---------------------------------------------------------------------------

void BPlus::AnswerEnquiry() {
  // Sets seqNum to 0, which agrees with the digit in the closing DLE 0.
  ResetProtocol();
  aborting = false;
  pendingAbort_ = 0;
  for (std::uint8_t b : {bp::kDle, std::uint8_t{'+'}, std::uint8_t{'+'}, bp::kDle, std::uint8_t{'0'}})
    serial_.SendByte(b);
}

void BPlus::ResetProtocol() {
  seqNum = 0;
  packetSize = 512;
  agreedBlockSize = 4;
  agreedCheckMethod = 0;
  agreedResume = 0;
  agreedWindow = 0;
  bPlusActive = false;
  useCrc = false;
  sendWindow = 1;
  recoveryLevel = 0;
  quoteSetInUse = DefaultQuoteSet;
  // AddQuoteSet only adds marks, so without the clear the bytes marked by an earlier negotiation
  // would still be quoted.
  quoteTable.Clear();
  quoteTable.AddQuoteSet(DefaultQuoteSet);
}

// Clears the slot ring, the abort state and the counters, but leaves seqNum, the negotiated
// parameters and the aborting flag as they are.
void BPlus::ResetTransfer() {
  oldestSlot = nextSlot = outstanding = 0;
  abortRequested = false;
  abortPresses = 0;
  packetPending = false;
  pendingAbort_ = 0;
  errorCode = kErrNone;
  resumePending = false;
  TransferStats& s = stats();
  s.charsSent = s.charsReceived = 0;
  s.dataSent = s.dataReceived = 0;
  s.fileSent = s.filePosition = 0;
  s.packetsSent = s.packetsReceived = 0;
  s.sendErrors = s.receiveErrors = 0;
  const std::uint16_t baud = settings_.baud;
  if (baud == 300) {
    ourBlockSize = 1;
    s.updateInterval = 30;
  } else if (baud == 1200) {
    ourBlockSize = 4;
    s.updateInterval = 120;
  } else {
    // The interval is a divisor in ReadLineByte and SendLineByte, so it must not be 0: 2400 baud
    // gives 240, 0 gives 1.
    ourBlockSize = 8;
    // About one redraw per second of line time; an unknown speed reads as
    // 0 and must not stop the counters for good.
    s.updateInterval = static_cast<std::uint16_t>(std::max(1, baud / 10));
  }
}

// --- Line bytes -----------------------------------------------------------------------

bool BPlus::ReadLineByte() {
  const std::uint32_t attempts = aborting ? kAbortingReadAttempts : kReadAttempts;
  for (std::uint32_t i = 0; i < attempts; ++i) {
    const std::uint16_t r = serial_.ReceiveByteTimeout(1);
    if (aborting) {
      const int a = CheckAbort();
      // While aborting, a lost carrier counts as three Esc presses at once. Presses add up across
      // calls until ResetTransfer, and the third ends the wait for good.
      if (a == 2) abortPresses = 3;
      else if (a == 1) ++abortPresses;
      if (abortPresses >= 3) {
        abortRequested = true;
        return false;
      }
    }
    if (r == SerialDriver::kTimedOut) {
      if (!aborting) {
        // CheckAbort takes the key out of the keyboard buffer, so its result has to be kept for
        // the caller's own check.
        if (pendingAbort_ == 0) pendingAbort_ = CheckAbort();
        if (pendingAbort_ != 0) return false;  // the caller's abort check acts on it
      }
      continue;
    }
    lastByte = r;
    TransferStats& s = stats();
    ++s.charsReceived;
    if (s.charsReceived % s.updateInterval == 0) Show(FieldPortRead, s.charsReceived);
    return true;
  }
  return false;
}

bool BPlus::ReadDataByte() {
  lastQuoted = false;
  if (!ReadLineByte()) return false;
  if (lastByte != bp::kDle) return true;
  if (!ReadLineByte()) return false;
  // DLE 'C' (0x43) becomes 0x03. lastQuoted then tells this data byte from the bare ETX that ends
  // a packet.
  lastByte = DecodeQuoted(static_cast<std::uint8_t>(lastByte));
  lastQuoted = true;
  return true;
}

void BPlus::SendLineByte(std::uint8_t b) {
  serial_.SendByte(b);
  TransferStats& s = stats();
  ++s.charsSent;
  if (s.charsSent % s.updateInterval == 0) Show(FieldPortSent, s.charsSent);
}

void BPlus::SendQuotedByte(std::uint8_t b) {
  if (const std::uint8_t letter = quoteTable.MaskLetter(b)) {
    SendLineByte(bp::kDle);
    SendLineByte(letter);
  } else {
    SendLineByte(b);
  }
}

void BPlus::SendAck() {
  SendLineByte(bp::kDle);
  // Names the packet last accepted: with seqNum 7 the line gets DLE '7'.
  SendLineByte(static_cast<std::uint8_t>('0' + seqNum));
}

void BPlus::SendNak() { SendLineByte(bp::kNak); }

// --- Sending packets ------------------------------------------------------------------

void BPlus::TransmitSlot(int k) {
  const SendSlotRecord& slot = sendSlot[k];
  PacketCheck check(bPlusActive && useCrc);
  SendLineByte(bp::kDle);
  SendLineByte(bp::kLead);
  const auto digit = static_cast<std::uint8_t>('0' + slot.seq);
  SendLineByte(digit);
  // The check covers the digit, the data before quoting and the ETX, but not DLE 'B'.
  check.Add(digit);
  for (int i = 0; i <= slot.lastIndex; ++i) {
    SendQuotedByte(slot.data[i]);
    check.Add(slot.data[i]);
  }
  // Goes out unquoted, as the receiver takes only a bare ETX for the end of the data.
  SendLineByte(bp::kEtx);
  check.Add(bp::kEtx);
  if (check.crc()) {
    // High byte first. Check bytes can take any value, control bytes included, so they are quoted
    // like data.
    SendQuotedByte(static_cast<std::uint8_t>(check.value() >> 8));
    SendQuotedByte(static_cast<std::uint8_t>(check.value()));
  } else {
    SendQuotedByte(static_cast<std::uint8_t>(check.value()));
  }
}

bool BPlus::SendPacket(int lastIndex) {
  while (outstanding >= sendWindow)
    if (!AwaitAck()) return false;
  seqNum = (seqNum + 1) % 10;
  SendSlotRecord& slot = sendSlot[nextSlot];
  slot.seq = seqNum;
  // Keeps the index within the slot's array, 0 to 1032.
  slot.lastIndex = std::clamp(lastIndex, 0, static_cast<int>(slot.data.size()) - 1);
  TransmitSlot(nextSlot);
  nextSlot = (nextSlot + 1) % kSlotCount;
  ++outstanding;
  TransferStats& s = stats();
  ++s.packetsSent;
  Show(FieldPortSent, s.charsSent);
  Show(FieldPacketsSent, s.packetsSent);
  return true;
}

void BPlus::ReleaseSlots(int count) {
  // The limit keeps outstanding from going below 0. With oldestSlot 2 and two packets out,
  // releasing both gives slot (2 + 2) % 3 = 1.
  count = std::min(count, outstanding);
  oldestSlot = (oldestSlot + count) % kSlotCount;
  outstanding -= count;
}

void BPlus::SendFailurePacket(std::string_view text) {
  // Gives up all unacknowledged packets, so SendPacket need not wait for the window and sends slot
  // 0, filled below.
  oldestSlot = nextSlot = outstanding = 0;
  // Set before sending: it shortens the reads and makes AbortBetweenBytes return at once, so
  // waiting for this acknowledgement cannot start another failure packet.
  aborting = true;
  SendSlotRecord& slot = sendSlot[0];
  const std::size_t n = std::min(text.size(), slot.data.size() - 1);
  slot.data[0] = 'F';
  std::copy_n(text.begin(), n, slot.data.begin() + 1);
  if (SendPacket(static_cast<int>(n))) AwaitAllAcks();
}

// --- Abort watch and timer ------------------------------------------------------------

int BPlus::CheckAbort() {
  if (const int pending = pendingAbort_) {
    pendingAbort_ = 0;
    return pending;
  }
  if (!serial_.CarrierDetect()) return 2;
  // A waiting key other than Esc is read and dropped.
  if (kit_.KeyWaiting()) return (kit_.ReadKeyCode() & 0xFF) == 27 ? 1 : 0;
  return 0;
}

bool BPlus::AbortBetweenBytes(std::string_view escMessage, bool resync, bool quietCarrier) {
  if (aborting) return false;
  const int a = CheckAbort();
  if (a == 0) return false;
  // A lost carrier sends no failure packet. With quietCarrier it also skips the message and the
  // delay, but still ends in kErrAborted.
  if (a == 2 && !quietCarrier) {
    Message("Carrier dropped - performing EOA");
    machine_.Delay(1500);
  } else if (a == 1) {
    Message(escMessage);
    if (resync) lastByte = ResyncWithHost();
    SendFailurePacket("AAborted by user");
  }
  errorCode = kErrAborted;
  return true;
}

void BPlus::StartTransferTimer() { timerStart_ = machine_.TickCount(); }

std::int32_t BPlus::TransferSeconds() {
  // Widened to 64 bits so that the difference can go negative after midnight and the product below
  // cannot overflow.
  std::int64_t t = static_cast<std::int64_t>(machine_.TickCount()) - timerStart_;
  // The day counter starts again at midnight.
  if (t < 0) t += pc::bda::kTicksPerDay;
  // The clock ticks 65536 times in 3600 seconds, about 18.2 per second; 183 ticks give 10 seconds,
  // 182 still 9.
  return static_cast<std::int32_t>(t * 3600 / 65536);
}

}  // namespace vanto
