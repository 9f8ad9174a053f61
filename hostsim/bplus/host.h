// The service's side of a B Plus file transfer: it wakes the terminal with
// ENQ, offers its transport parameters, and then sends a file to the
// terminal (resuming a partial copy when the terminal's CRC of it matches)
// or takes one from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/bplus/link.h"
#include "hostsim/bplus/params.h"
#include "hostsim/host_io.h"

namespace hostsim::bplus {

struct HostOptions {
  HostParams params;
  LinkTimes times;
  // After a transfer the host keeps answering enquiries and repeated
  // packets until the line has been quiet this long, in case its last
  // acknowledgement was lost.
  int linger_ms = 2000;
  // ENQs sent before the host decides nobody is there, and the wait for
  // the answer to each.
  int enquiries = 5;
  int enquiry_wait_ms = 3000;
  // How often the exchange starts over when the terminal drops out of it
  // before the file has begun.
  int restarts = 3;
  // The largest file an upload may deliver.
  std::size_t max_upload = 16 * 1024 * 1024;
};

enum class Outcome {
  kComplete,        // the terminal acknowledged the end (download) or sent it (upload)
  kTerminalFailed,  // the terminal sent a failure packet
  kResumeRefused,   // the terminal's part differs from the host's file
  kProtocolError,   // the terminal sent something the host cannot take
  kTooLarge,        // an upload beyond max_upload
  kLineFailed,      // too many errors, or the terminal left the exchange
  kHangup,          // the line went down
  kNoAnswer,        // nobody answered the enquiry
};

const char* OutcomeName(Outcome o);

struct TransferReport {
  Outcome outcome = Outcome::kNoAnswer;
  // The text of a failure packet, either side's (reason letter first).
  std::string failure;
  // Upload: what arrived.
  std::string data;
  // Download: where the data began (the size of the terminal's part).
  std::uint64_t resumed_from = 0;
  bool bplus = false;
  bool crc = false;
  int block_bytes = 0;
  int window = 0;
  LinkStats stats;

  bool ok() const { return outcome == Outcome::kComplete; }
};

class BPlusHost {
 public:
  explicit BPlusHost(HostIo& io, HostOptions options = {});

  // Sends `contents` to the terminal as `name` (file type 'B' binary or
  // 'A' ASCII).
  TransferReport Download(std::string_view name, std::string_view contents, char type = 'B');
  // Asks the terminal for its file `name`.
  TransferReport Upload(std::string_view name, char type = 'B');
  // Sends a picture stream (a whole GIF) in 'N' packets after the enquiry
  // and the parameter exchange, then the closing packet 'T' 'C'; complete
  // when the terminal acknowledges that.  The exchange always offers
  // parameters, as a terminal takes nothing else at the start of a picture
  // stream; and nothing lingers after it, since the caller's Enter follows.
  TransferReport SendStream(std::string_view stream);

  // The steps on their own, for a host that is made to misbehave: the
  // enquiry and the parameter exchange (true when the terminal is ready for
  // a transfer packet), and the packet layer.
  bool Begin();
  Link& link() { return link_; }
  const HostOptions& options() const { return options_; }

 private:
  struct Step {
    TransferReport report;
    bool started = false;  // the terminal took the transfer packet
    bool reset = false;    // the terminal left before the file began
  };
  enum class Reply { kNone, kPlain, kBPlus };  // to the enquiry

  Reply Enquire();
  Step RunDownload(std::string_view name, std::string_view contents, char type);
  Step RunUpload(std::string_view name, char type);
  Step RunStream(std::string_view stream);
  // Runs `step` from the enquiry on, again when the terminal dropped out
  // before the file began.
  template <typename F>
  TransferReport WithRestarts(F step);
  TransferReport Finish(TransferReport report);
  // Ends a wait that did not give what was expected.
  void Fail(Step& s, Event e);
  void FailWith(Step& s, Outcome o, std::string_view text);

  HostIo& io_;
  HostOptions options_;
  Link link_;
};

// The body of a resume request 'T' 'r': the size of the terminal's part and
// its CRC, each followed by a blank.  False when it does not read so.
bool ParseResumeRequest(std::string_view packet, std::uint64_t& size, std::uint32_t& crc);

}  // namespace hostsim::bplus
