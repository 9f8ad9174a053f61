// Receiving one packet: the state machine behind ReadPacket and
// ReadPacketQuiet.
#include <algorithm>

#include "bplus/packets.h"
#include "bplus/transfer_window.h"
#include "pc/machine.h"
#include "serial/sound.h"

namespace vanto {

namespace {

// The first four states follow the bytes of a packet in order and kCheck tests it. The others read
// nothing: they answer the host, count an error or finish, so each pass through the loop either
// reads on or settles what was read.
enum ReadState {
  kWaitDle = 0,
  kAfterDle = 1,
  kAfterLead = 2,
  kData = 3,
  kCheck = 4,
  kEnquiryOrRepeat = 5,
  kTimeout = 6,
  kError = 7,
  kAccept = 8,
};

// Sets a flag for the length of a scope, also when it is unwound.
class ScopedFlag {
 public:
  ScopedFlag(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~ScopedFlag() { flag_ = saved_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// A packet that is already in RxBuffer is handed over once, without touching the line; both
// arguments are then ignored.
bool BPlus::ReadPacket(bool leadSeen, bool noRetry) {
  if (packetPending) {
    packetPending = false;
    return true;
  }
  return RunReadMachine(leadSeen, noRetry, false);
}

bool BPlus::ReadPacketQuiet() { return RunReadMachine(false, false, true); }

bool BPlus::RunReadMachine(bool leadSeen, bool noRetry, bool quiet) {
  ScopedFlag quietScope(quiet_, quiet);
  TransferStats& s = stats();
  bool nakSent = false;
  const int expected = (seqNum + 1) % 10;
  int errors = 0;
  int packetSeq = 0;
  int index = 0;
  PacketCheck check;
  ReadState state = leadSeen ? kAfterLead : kWaitDle;
  // A read cut short by Esc or a lost carrier goes to the abort check.
  auto readFailed = [this] { return abortPending() ? kWaitDle : kTimeout; };
  // A packet whose lead was read by the caller starts from a clean buffer
  // too, so a short packet never shows bytes of an earlier one.
  if (leadSeen) std::fill_n(rxBuffer.begin(), std::min(packetSize, kRxBufferSize), 0);

  for (;;) {
    switch (state) {
      case kWaitDle: {
        if (AbortBetweenBytes("Keyboard Abort requested - processing", /*resync=*/false,
                              /*quietCarrier=*/quiet))
          return false;
        if (!ReadLineByte()) state = readFailed();
        else if (lastByte == bp::kDle) state = kAfterDle;
        else if (lastByte == bp::kEnq) state = kEnquiryOrRepeat;
        break;
      }
      case kAfterDle:
        std::fill_n(rxBuffer.begin(), std::min(packetSize, kRxBufferSize), 0);
        if (!ReadLineByte()) {
          state = readFailed();
        } else if (lastByte == bp::kLead) {
          state = kAfterLead;
        } else if (lastByte == bp::kEnq) {
          state = kEnquiryOrRepeat;
        } else {
          if (lastByte == bp::kWack && !quiet) Show(FieldPortRead, s.charsReceived);
          state = kWaitDle;
        }
        break;
      case kAfterLead:
        if (!quiet && resumePending) {
          // The host has finished its own CRC: time the rest from here.
          StartTransferTimer();
          s.charsReceived = 2;
        }
        if (!ReadLineByte()) {
          state = readFailed();
        } else if (lastByte == bp::kEnq) {
          state = kEnquiryOrRepeat;
        } else {
          check.Start(bPlusActive && useCrc);
          packetSeq = lastByte - '0';
          check.Add(static_cast<std::uint8_t>(lastByte));
          index = 0;
          state = kData;
        }
        break;
      case kData:
        if (!ReadDataByte()) {
          state = readFailed();
        } else if (lastByte == bp::kEtx && !lastQuoted) {
          check.Add(bp::kEtx);
          state = kCheck;
        } else if (index >= kRxBufferSize) {
          // Longer than any packet may be: rejected like a bad check.
          Message("CRC/Checksum Error");
          state = kError;
        } else {
          rxBuffer[index++] = static_cast<std::uint8_t>(lastByte);
          check.Add(static_cast<std::uint8_t>(lastByte));
        }
        break;
      case kCheck: {
        if (!ReadDataByte()) {
          state = readFailed();
          break;
        }
        bool right;
        if (check.crc()) {
          check.Add(static_cast<std::uint8_t>(lastByte));
          right = ReadDataByte();
          if (right) {
            check.Add(static_cast<std::uint8_t>(lastByte));
            right = check.value() == 0;
          }
        } else {
          right = lastByte == check.value();
        }
        if (!right) {
          Message("CRC/Checksum Error");
          state = kError;
        } else if (rxBuffer[0] == 'F') {
          state = kAccept;  // failure packets count whatever their number
        } else if (packetSeq == seqNum) {
          state = kEnquiryOrRepeat;  // the host repeated what we accepted
        } else if (packetSeq != expected) {
          Message("Packet Out of Sequence");
          state = kWaitDle;
        } else {
          state = kAccept;
        }
        break;
      }
      case kEnquiryOrRepeat:
        if (!aborting) SendAck();
        state = kWaitDle;
        break;
      case kTimeout:
        Message("Receive Timeout");
        errorCode = kErrTimeout;
        state = kError;
        break;
      case kError:
        ++errors;
        if (errors > kMaxErrors || noRetry || abortRequested) {
          if (errorCode != kErrTimeout) errorCode = kErrFailure;
          if (abortRequested) errorCode = kErrAborted;
          return false;
        }
        if (nakSent && bPlusActive) {
          state = kWaitDle;  // one NAK per packet
          break;
        }
        ++s.receiveErrors;
        Show(FieldErrorsRead, s.receiveErrors);
        nakSent = true;
        SendNak();
        if (quiet) {
          Sound(machine_, 200);
          machine_.Delay(200);
          NoSound(machine_);
        }
        state = kWaitDle;
        break;
      case kAccept:
        Show(FieldPortRead, s.charsReceived);
        Show(FieldPortSent, s.charsSent);
        if (!aborting) seqNum = packetSeq;
        rxLength = index;
        ++s.packetsReceived;
        Show(FieldPacketsRead, s.packetsReceived);
        errorCode = kErrNone;
        return true;
    }
  }
}

}  // namespace vanto
