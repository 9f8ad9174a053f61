// Waiting for acknowledgements: the AwaitAck state machine, the
// re-synchronisation with the host after a NAK or a time-out, and the
// retransmission of what is outstanding.
#include "bplus/packets.h"
#include "bplus/transfer_window.h"
#include "pc/machine.h"

namespace vanto {

namespace {

enum AckState {
  kWait = 1,
  kAfterDle = 2,
  kAckDigit = 3,
  kHostPacket = 4,
  kSkipHostPacket = 5,
  kTimeout = 6,
  kStrayEtx = 8,
  kNakOrTimeout = 9,
  kRetransmit = 10,
};

bool IsDigit(int b) { return b >= '0' && b <= '9'; }

}  // namespace

bool BPlus::AwaitAck() {
  TransferStats& s = stats();
  packetPending = false;
  int errors = 0;
  bool afterResync = false;
  int d = 0;
  AckState state = kWait;
  int repeats = 0;
  // A read cut short by Esc or a lost carrier goes to the abort check.
  auto readFailed = [this] { return abortPending() ? kWait : kTimeout; };
  // Nothing to wait for: every caller has just sent a packet, but an empty
  // window must never count below zero.
  if (outstanding <= 0) return true;

  for (;;) {
    switch (state) {
      case kWait: {
        if (AbortBetweenBytes("Keyboard Aborting requested - processing", /*resync=*/true,
                              /*quietCarrier=*/false))
          return false;
        if (!ReadLineByte()) state = readFailed();
        else if (lastByte == bp::kDle) state = kAfterDle;
        else if (lastByte == bp::kNak) state = kNakOrTimeout;
        else if (lastByte == bp::kEtx) state = kStrayEtx;
        break;
      }
      case kAfterDle:
        if (!ReadLineByte()) {
          state = readFailed();
        } else if (IsDigit(lastByte)) {
          d = lastByte - '0';
          state = kAckDigit;
        } else if (lastByte == bp::kLead) {
          state = aborting ? kSkipHostPacket : kHostPacket;
        } else if (lastByte == bp::kNak) {
          state = kNakOrTimeout;
        } else {
          if (lastByte == bp::kWack) Show(FieldPortRead, s.charsReceived);
          state = kWait;
        }
        break;
      case kAckDigit: {
        Show(FieldPortSent, s.charsSent);
        Show(FieldPortRead, s.charsReceived);
        const int oldestSeq = sendSlot[oldestSlot].seq;
        if (d == oldestSeq) {
          ReleaseSlots(1);
          if (recoveryLevel > 0) --recoveryLevel;
          return true;
        }
        if (outstanding == 2 && d == sendSlot[(oldestSlot + 1) % kSlotCount].seq) {
          ReleaseSlots(2);  // the later acknowledgement covers both
          if (recoveryLevel > 0) --recoveryLevel;
          return true;
        }
        if ((d + 1) % 10 == oldestSeq) {
          // The host still lacks our oldest.  A host that only ever repeats
          // this would keep us waiting for good: past a few it is an error,
          // and the resynchronisation that follows sends the packet again.
          if (afterResync)
            state = kRetransmit;
          else
            state = ++repeats > kMaxRepeatedAcks ? kNakOrTimeout : kWait;
        } else {
          state = aborting ? kWait : kTimeout;
        }
        afterResync = false;
        break;
      }
      case kHostPacket:
        if (!ReadPacket(true, true)) {
          state = kWait;
          break;
        }
        packetPending = true;
        if (rxBuffer[0] == 'F') {
          SendAck();
          errorCode = kErrFailure;
          return false;
        }
        // The host has moved on: it has what we sent.
        ReleaseSlots(1);
        return true;
      case kSkipHostPacket: {
        bool ok = true;
        while (ok && (ok = ReadLineByte()) && lastByte != bp::kEtx) {
        }
        if (ok) ok = ReadDataByte();
        if (ok && useCrc) ok = ReadDataByte();
        state = ok ? kWait : kTimeout;
        break;
      }
      case kTimeout:
        errorCode = kErrTimeout;
        state = kNakOrTimeout;
        break;
      case kStrayEtx:
        ++errors;
        ++s.sendErrors;
        Show(FieldErrorsSent, s.sendErrors);
        if (errors > kMaxErrors || abortRequested) {
          if (errorCode != kErrTimeout) errorCode = kErrFailure;
          if (abortRequested) errorCode = kErrAborted;
          return false;
        }
        SendNak();
        state = kWait;
        break;
      case kNakOrTimeout: {
        ++errors;
        ++s.sendErrors;
        Show(FieldErrorsSent, s.sendErrors);
        if (errors > kMaxErrors || (aborting && errors > 3)) {
          errorCode = kErrFailure;
          return false;
        }
        const int r = ResyncWithHost();
        if (r == -1) {
          state = kWait;
        } else if (r == bp::kLead) {
          state = aborting ? kSkipHostPacket : kHostPacket;
        } else {
          lastByte = r;
          d = r - '0';
          state = kAckDigit;
        }
        afterResync = true;
        break;
      }
      case kRetransmit:
        recoveryLevel += 3;
        // Repeated losses: one packet in flight for the rest of the exchange.
        if (recoveryLevel >= 12) sendWindow = 1;
        for (int i = 0; i < outstanding; ++i) TransmitSlot((oldestSlot + i) % kSlotCount);
        state = kWait;
        afterResync = false;
        break;
    }
  }
}

bool BPlus::AwaitAllAcks() {
  bool result = false;
  while (outstanding > 0) {
    if (!AwaitAck()) return false;
    result = true;
  }
  return result;
}

int BPlus::ResyncWithHost() {
  Message("Attempting to re-sync with host");
  SendLineByte(bp::kEnq);
  SendLineByte(bp::kEnq);
  int result = -1;
  int d = -1;
  // The host answers with its last acknowledgement; first find one (or a
  // packet start), then read on until the same digit comes twice in a row.
  for (bool found = false; !found;) {
    if (!ReadLineByte()) break;
    if (lastByte != bp::kDle) continue;
    for (;;) {
      if (!ReadLineByte()) {
        found = true;
        break;
      }
      if (IsDigit(lastByte)) {
        d = lastByte;
        found = true;
        break;
      }
      if (lastByte == bp::kLead) {
        result = bp::kLead;
        found = true;
        break;
      }
    }
  }
  while (d != -1 && result == -1) {
    if (!ReadLineByte()) break;
    if (lastByte != bp::kDle) continue;
    if (!ReadLineByte()) break;
    if (!IsDigit(lastByte)) continue;
    if (lastByte == d) result = d;
    else d = lastByte;
  }
  Message("");
  return result;
}

}  // namespace vanto
