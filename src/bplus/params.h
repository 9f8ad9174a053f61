// Transport-parameter negotiation: the host's '+' packet says what it can
// do, ours answers, and both sides switch to what they have in common
// (block size, check method, send-ahead, quoting, download resume).  What
// we offer and what was agreed is the packet layer's (BPlus), which goes
// back to plain B on every enquiry.
#pragma once

#include <cstdint>

#include "bplus/quoting.h"

namespace vanto {

class BPlus;

// What the host's '+' packet offered.
struct HostParams {
  std::uint8_t windowReceive = 0;
  std::uint8_t blockSize = 0;
  std::uint8_t checkMethod = 0;
  QuoteSet quoteSet{};
  bool hasQuoteSet = false;
  std::uint8_t downloadResume = 0;
};

class Params {
 public:
  // Packet data indexes of a '+' packet.
  static constexpr int kWindowSend = 1, kWindowReceive = 2, kBlockSize = 3, kCheckMethod = 4,
                       kQuoteSet = 7, kDownloadResume = 15, kUploadResume = 16, kFileInfo = 17;
  static constexpr int kOurLength = 18;

  explicit Params(BPlus& bplus);

  // Acts on the '+' packet just read into rxBuffer.  Success shows as
  // bPlusActive.
  void ProcessParams();
  // Our '+' packet; true when it was acknowledged.
  bool SendOurParams();
  // After a DLE at the start of a picture stream.
  bool NegotiatePictureStream();

  HostParams host;

 private:
  BPlus& bplus_;
};

}  // namespace vanto
