// Uploads: the file in data packets, then our transfer complete.
#include <algorithm>

#include "bplus/packets.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"

namespace vanto {

bool Transfer::Upload(const std::string& name) {
  BPlus& b = bplus_;
  TransferWindow& w = window_;
  TransferStats& s = w.stats;
  pc::DosFileSystem& dos = dos_;
  transferFileName = name;

  // No acknowledgement for the host's transfer packet: our first data
  // packet follows it directly.
  if (dos.Open(name, pc::DosAccess::kRead, file_) != pc::kDosOk) {
    w.ShowField(FieldMessage, "File not found");
    b.SendFailurePacket("MFile not found");
    return false;
  }
  fileOpen_ = true;
  std::uint32_t size = 0;
  dos.Size(file_, size);
  s.remainingUp = static_cast<std::int32_t>(std::min<std::uint32_t>(size, INT32_MAX));
  w.ShowNumber(FieldRemainSent, s.remainingUp);

  for (;;) {
    auto& data = b.sendSlot[b.nextSlot].data;
    data[0] = 'N';
    std::size_t done = 0;
    const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(b.packetSize), data.size() - 1);
    const bool readOk = dos.Read(file_, data.data() + 1, want, done) == pc::kDosOk;
    const int n = readOk ? static_cast<int>(done) : -1;

    if (n > 0) {
      if (!b.SendPacket(n)) {
        CloseFile();
        GiveUpUpload();
        return false;
      }
      s.dataSent += n;
      s.fileSent += n;
      s.remainingUp -= n;
      w.ShowNumber(FieldDataSent, s.dataSent);
      w.ShowNumber(FieldFileSent, s.fileSent);
      w.ShowNumber(FieldRemainSent, s.remainingUp);
      const std::int32_t e = b.TransferSeconds();
      s.elapsed = e;
      w.ShowNumber(FieldElapsed, e);
      w.ShowField(FieldMessage, "");
      ShowRates(s.charsSent, s.dataSent, e);
      if (e > 0 && s.dataRate > 0) {
        s.timeLeft = s.remainingUp / s.dataRate;
        w.ShowNumber(FieldTimeLeft, s.timeLeft);
      }
    } else if (n < 0) {
      w.ShowField(FieldMessage, "Disk Read Error - aborting");
      b.SendFailurePacket("EFile read failure");
      CloseFile();
      return false;
    } else {
      w.ShowField(FieldMessage, "Closing Transfer");
      data[0] = 'T';
      data[1] = 'C';
      const bool sent = b.SendPacket(1);
      CloseFile();
      if (!sent || !b.AwaitAllAcks()) {
        GiveUpUpload();
        return false;
      }
      w.ShowField(FieldMessage, "*** Transfer Complete ***");
      return true;
    }
  }
}

void Transfer::GiveUpUpload() {
  BPlus& b = bplus_;
  // After Esc the host has been told, and without carrier nobody is there;
  // otherwise it is still waiting for our next packet.
  if (b.aborting || b.errorCode == kErrAborted) return;
  TransferWindow& w = window_;
  if (b.packetPending && b.rxBuffer[0] == 'F') {
    // The host gave up first; its failure packet has been acknowledged.
    w.ShowField(FieldMessage, "Failure Packet received - aborting");
    return;
  }
  // Shown while the failure packet waits for its acknowledgement, and again
  // after it (re-synchronising clears the message line).
  w.ShowField(FieldMessage, "Upload failure");
  b.SendFailurePacket("AAborted");
  w.ShowField(FieldMessage, "Upload failure");
}

}  // namespace vanto
