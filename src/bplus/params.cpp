#include "bplus/params.h"

#include <algorithm>

#include "bplus/packets.h"

namespace vanto {

Params::Params(BPlus& bplus) : bplus_(bplus) {}

void Params::ProcessParams() {
  BPlus& b = bplus_;
  b.quoteSetInUse = DefaultQuoteSet;
  // A short packet reads as if its missing bytes were 0.
  const int from = std::clamp(b.rxLength, 0, BPlus::kRxBufferSize);
  std::fill(b.rxBuffer.begin() + from, b.rxBuffer.begin() + std::max(from, 513), 0);
  const auto& rx = b.rxBuffer;
  host.windowReceive = rx[kWindowReceive];
  host.blockSize = rx[kBlockSize];
  host.checkMethod = rx[kCheckMethod];
  std::copy_n(rx.begin() + kQuoteSet, host.quoteSet.size(), host.quoteSet.begin());
  host.hasQuoteSet = b.rxLength >= 14;
  host.downloadResume = rx[kDownloadResume];

  // Until both sides agree, quote every control byte, so that our reply
  // survives whatever the host needs quoted.
  b.AddQuoteSet(FullQuoteSet);
  if (!SendOurParams()) return;

  b.agreedBlockSize = std::min(host.blockSize, b.ourBlockSize);
  if (b.agreedBlockSize == 0) b.agreedBlockSize = 4;
  b.agreedCheckMethod = std::min<std::uint8_t>(host.checkMethod, 1);
  b.agreedResume = std::min<std::uint8_t>(host.downloadResume, 1);
  b.agreedWindow = std::min<std::uint8_t>(host.windowReceive, 1);
  b.packetSize = b.agreedBlockSize * 128;
  b.bPlusActive = true;
  b.useCrc = b.agreedCheckMethod == 1;
  if (b.agreedWindow != 0) b.sendWindow = 2;

  // We quote the union of our own set and the host's.
  b.ClearQuoteTable();
  b.AddQuoteSet(b.quoteSetInUse);
  if (host.hasQuoteSet) b.AddQuoteSet(host.quoteSet);
  b.StartTransferTimer();
}

bool Params::SendOurParams() {
  BPlus& b = bplus_;
  auto& data = b.sendSlot[b.nextSlot].data;
  data[0] = '+';
  data[kWindowSend] = 1;
  data[kWindowReceive] = 1;
  data[kBlockSize] = b.ourBlockSize;
  data[kCheckMethod] = 1;
  data[5] = 1;
  data[6] = 0;
  std::copy(b.quoteSetInUse.begin(), b.quoteSetInUse.end(), data.begin() + kQuoteSet);
  data[kDownloadResume] = 1;
  data[kUploadResume] = 0;
  data[kFileInfo] = 1;
  const bool ok = b.SendPacket(kOurLength - 1) && b.AwaitAllAcks();
  b.StartTransferTimer();
  return ok;
}

bool Params::NegotiatePictureStream() {
  BPlus& b = bplus_;
  if (b.aborting) return false;
  b.ResetTransfer();
  if (!b.ReadLineByte() || b.lastByte != bp::kLead) return false;
  if (!b.ReadPacket(true, false)) return false;
  if (b.rxBuffer[0] == '+') {
    ProcessParams();
    return true;  // also when our reply failed: the picture goes on in plain B
  }
  b.SendFailurePacket("NUnknown Packet Type");
  b.errorCode = kErrFailure;
  return false;
}

}  // namespace vanto
