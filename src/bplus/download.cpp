// Downloads: a new or overwritten file, or a resumed one after a CRC of the
// part already on disk; then the host's data packets until its transfer
// complete.
#include <algorithm>
#include <string>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"

namespace vanto {

// True comes back only once the host's TC packet has arrived and the file has closed without
// error. A failure inside the packet loop passes through OfferRetainPartial; the earlier returns
// do not, because nothing has been received by then.
bool Transfer::Download(const std::string& name) {
  BPlus& b = bplus_;
  TransferWindow& w = window_;
  TransferStats& s = w.stats;
  pc::DosFileSystem& dos = dos_;
  transferFileName = name;

  bool resume = false;
  resumedFrom_.reset();
  pc::DosHandle probe = 0;
  // Opening for reading only tests whether the file exists. The questions are asked only when a
  // resume was negotiated; otherwise resume stays false and the name goes on to Create.
  if (dos.Open(name, pc::DosAccess::kRead, probe) == pc::kDosOk) {
    dos.Close(probe);
    if (bplus_.agreedResume >= 1) {
      w.ShowField(FieldMessage, "File exists.  You may abort now or request resume.");
      if (w.AskYesNo("Continue (if you go on, you may overwrite the file)? [Y/N] ", 'N') == 'N') {
        b.SendFailurePacket("AAborted");
        return false;
      }
      resume = w.AskYesNo("Do you wish to resume downloading (N = overwrite)? [Y/N] ", 'Y') == 'Y';
      if (!resume) w.ShowField(FieldMessage, "File being overwritten.");
    }
    // Clears attributes such as read-only, which would make DOS refuse the Create or the
    // read/write open that follows.
    dos.SetAttributes(name, 0);
  }

  if (!resume) {
    if (const pc::DosError error = dos.Create(name, 0, file_)) {
      w.ShowField(FieldMessage, "Cannot create " + name + " (" + pc::DosErrorText(error) + ") - aborting");
      b.SendFailurePacket("CCannot create file");
      return false;
    }
    fileOpen_ = true;
    b.SendAck();  // for the host's transfer packet
  } else {
    // The resume request itself answers the host's transfer packet, so no SendAck goes out on this
    // path. On success file_ is open and positioned at its end.
    std::uint32_t size = 0;
    if (!RequestResume(size)) return false;
  }

  s.packetsSent = s.packetsReceived = 0;
  // Zero means that no size is known: the countdown below stays off until ReadFileInfo sets a
  // value.
  s.remainingDown = 0;
  for (;;) {
    // ReadPacket does not acknowledge, so each branch below decides when to call SendAck.
    if (!b.ReadPacket(false, false)) {
      // After a carrier loss its own message stays in view.
      if (!b.aborting && b.errorCode != kErrAborted) w.ShowField(FieldMessage, "Download failure");
      OfferRetainPartial();
      return false;
    }
    const std::uint8_t type = b.rxBuffer[0];
    if (type == 'N') {
      // While this flag is set, the read machine restarts the transfer timer at every packet lead.
      // Clearing it at the first data packet leaves the clock running from that packet, so the
      // host's CRC time does not count in the rates.
      if (bplus_.resumePending) {
        w.ShowField(FieldMessage, "Resuming Download");
        bplus_.resumePending = false;
      }
      // The type letter is not file data: an rxLength of 513 gives 512 bytes to write. The max
      // keeps the count from going negative before the cast to size_t.
      const int n = std::max(b.rxLength - 1, 0);
      std::size_t written = 0;
      const pc::DosError error = dos.Write(file_, b.rxBuffer.data() + 1, static_cast<std::size_t>(n), written);
      const std::int32_t e = b.TransferSeconds();
      s.elapsed = e;
      s.dataReceived += n;
      // Counts what reached the disk and, after a resume, starts from the old file size;
      // dataReceived counts only bytes of this transfer.
      s.filePosition += static_cast<std::int32_t>(written);
      w.ShowNumber(FieldDataRead, s.dataReceived);
      w.ShowNumber(FieldFileRead, s.filePosition);
      w.ShowNumber(FieldElapsed, e);
      w.ShowField(FieldMessage, "");
      ShowRates(s.charsReceived, s.dataReceived, e);
      // In the first second there is no usable rate, and 0 makes the time-left division below be
      // skipped.
      if (e == 0) s.dataRate = 0;
      if (s.remainingDown != 0) {
        s.remainingDown -= n;
        w.ShowNumber(FieldRemainRead, s.remainingDown);
        if (s.dataRate != 0) {
          // Whole seconds, rounded down: 9000 bytes left at 240 per second show as 37.
          s.timeLeft = s.remainingDown / s.dataRate;
          w.ShowNumber(FieldTimeLeft, s.timeLeft);
        }
      }
      // DOS reports a full disk as a short count without an error, so both must be checked. The
      // acknowledgement comes after this test, so a block that was not fully written is never
      // acknowledged.
      if (error != pc::kDosOk || written < static_cast<std::size_t>(n)) {
        w.ShowField(FieldMessage, "Disk Write Error - aborting");
        b.SendFailurePacket("EWrite failure");
        OfferRetainPartial();
        return false;
      }
      b.SendAck();
    } else if (type == 'T' && b.rxBuffer[1] == 'C') {
      w.ShowField(FieldMessage, "*** Transfer Complete ***");
      // Cleared before the close, so the flag is already down when a failed close leads through
      // OfferRetainPartial to CloseFile.
      fileOpen_ = false;
      if (dos.Close(file_) != pc::kDosOk) {
        w.ShowField(FieldMessage, "File Close Error - aborting");
        b.SendFailurePacket("EError during close");
        OfferRetainPartial();
        return false;
      }
      b.SendAck();
      return true;
    } else if (type == 'T' && b.rxBuffer[1] == 'I') {
      b.SendAck();
      // SendAck leaves rxBuffer alone, so the packet can still be parsed after it was
      // acknowledged.
      ReadFileInfo();
    } else if (type == 'T') {
      w.ShowField(FieldMessage, "Invalid Termination Packet - aborting");
      b.SendFailurePacket("NInvalid T Packet");
      OfferRetainPartial();
      return false;
    } else if (type == 'F') {
      b.SendAck();
      w.ShowField(FieldMessage, "Failure Packet received - aborting");
      OfferRetainPartial();
      return false;
    }
    // Any other packet type is ignored and not acknowledged.
  }
}

bool Transfer::RequestResume(std::uint32_t& size) {
  BPlus& b = bplus_;
  TransferWindow& w = window_;
  pc::DosFileSystem& dos = dos_;
  if (const pc::DosError error = dos.Open(transferFileName, pc::DosAccess::kReadWrite, file_)) {
    w.ShowField(FieldMessage,
                "Cannot open " + transferFileName + " to resume (" + pc::DosErrorText(error) + ") - aborting");
    b.SendFailurePacket("MFile not found");
    return false;
  }
  fileOpen_ = true;
  w.ShowField(FieldMessage, "Calculating CRC");
  // FileCrc reads the file through the data of the next send slot, the same array the request is
  // built in. The request must therefore be written after it returns.
  const std::uint16_t crc = FileCrc();
  dos.Size(file_, size);
  // From here on the file holds the user's data before anything of ours.
  resumedFrom_ = size;

  auto& data = b.sendSlot[b.nextSlot].data;
  // Size 5000 and CRC 1234 give "Tr5000 1234 ", 12 characters, so SendPacket gets 11 as the last
  // index.
  const std::string request = "Tr" + std::to_string(size) + " " + std::to_string(crc) + " ";
  std::copy(request.begin(), request.end(), data.begin());
  if (!b.SendPacket(static_cast<int>(request.size()) - 1) || !b.AwaitAllAcks()) {
    CloseFile();
    return false;
  }
  std::uint32_t position = 0;
  // Puts the first Write behind the existing bytes, wherever FileCrc stopped reading.
  dos.Seek(file_, 0, pc::DosSeek::kEnd, position);
  w.stats.filePosition = static_cast<std::int32_t>(size);
  w.ShowNumber(FieldFileRead, w.stats.filePosition);
  w.ShowField(FieldMessage, "Host calculating CRC...");
  bplus_.resumePending = true;
  return true;
}

std::uint16_t Transfer::FileCrc() {
  BPlus& b = bplus_;
  pc::DosFileSystem& dos = dos_;
  auto& block = b.sendSlot[b.nextSlot].data;
  std::uint16_t crc = CrcStart();
  // The deadline is looked at once per block: starting at second 37, the first WACK follows the
  // first block that ends at second 47 or later.
  std::int32_t deadline = b.TransferSeconds() + 10;
  for (;;) {
    std::size_t done = 0;
    // The slot's array limits the read, whatever packet size was negotiated.
    const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(b.packetSize), block.size());
    if (dos.Read(file_, block.data(), want, done) != pc::kDosOk || done == 0) break;
    for (std::size_t i = 0; i < done; ++i) crc = CrcUpdate(crc, block[i]);
    if (b.TransferSeconds() >= deadline) {
      // Still at it: a WACK keeps the host waiting.
      deadline = b.TransferSeconds() + 10;
      b.SendLineByte(bp::kDle);
      b.SendLineByte(bp::kWack);
      window_.ShowNumber(FieldPortSent, window_.stats.charsSent);
    }
  }
  return crc;
}

void Transfer::ReadFileInfo() {
  const BPlus& b = bplus_;
  TransferWindow& w = window_;
  // The size is the first run of decimal digits at or after index 4; whatever stands before it is
  // skipped.
  int i = 4;
  while (i < b.rxLength && !(b.rxBuffer[i] >= '0' && b.rxBuffer[i] <= '9')) ++i;
  std::int64_t size = 0;
  bool any = false, fits = true;
  for (; i < b.rxLength && b.rxBuffer[i] >= '0' && b.rxBuffer[i] <= '9'; ++i) {
    any = true;
    size = size * 10 + (b.rxBuffer[i] - '0');
    // Pinning the value here keeps the next multiplication by 10 within 64 bits however many
    // digits follow; fits stays false, so the number is not used.
    if (size > INT32_MAX) {
      fits = false;
      size = INT32_MAX;
    }
  }
  // Without a size that makes sense nothing is counted down.
  if (any && fits) {
    // After a resume only the rest is counted: size 20480 with 5000 bytes on disk leaves 15480.
    w.stats.remainingDown = static_cast<std::int32_t>(size) - w.stats.filePosition;
    w.ShowNumber(FieldRemainRead, w.stats.remainingDown);
  }
  w.stats.packetsSent = w.stats.packetsReceived = 0;
}

void Transfer::OfferRetainPartial() {
  // The file must be closed before it is reopened for cutting or deleted.
  CloseFile();
  TransferWindow& w = window_;
  pc::DosFileSystem& dos = dos_;
  if (w.AskYesNo("Retain partial file? (Y/N) ", 'Y') == 'N') {
    if (resumedFrom_) {
      // A resumed file was there before the transfer: only what this
      // transfer appended goes.
      pc::DosHandle h = 0;
      std::uint32_t position = 0;
      if (dos.Open(transferFileName, pc::DosAccess::kReadWrite, h) == pc::kDosOk) {
        // Truncate is given no length, so the cut depends on the seek just before it, and a failed
        // seek skips it. A file resumed at 5000 and grown to 8192 goes back to 5000.
        if (dos.Seek(h, *resumedFrom_, pc::DosSeek::kStart, position) == pc::kDosOk) dos.Truncate(h);
        dos.Close(h);
      }
      w.ShowField(FieldMessage, "Received part erased - earlier file kept.");
    } else {
      dos.Delete(transferFileName);
      w.ShowField(FieldMessage, "File erased.");
    }
  } else {
    w.ShowField(FieldMessage, "File retained - PARTIAL FILE ONLY.");
  }
}

}  // namespace vanto
