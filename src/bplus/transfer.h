// Host-driven file transfers.  The host starts each one with a DLE-started
// packet: transport parameters ('+') or a transfer packet ('T' with the
// direction, the file type and the file name).  A download writes the
// host's data packets into the file, offering to resume one that exists;
// an upload sends the file in data packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/dos/dos_file_system.h"

namespace vanto {

class BPlus;
class Params;
class TransferWindow;
struct TerminalSettings;

class Transfer {
 public:
  // Files come from `dos`, in the settings' transfer directory; the
  // packets go through `bplus`, negotiated by `params`, shown in `window`.
  Transfer(pc::DosFileSystem& dos, BPlus& bplus, Params& params, TransferWindow& window,
           const TerminalSettings& settings);
  void Init();

  // The main loop's DLE entry.  Afterwards transferStarted says whether a
  // file transfer took place.
  void RunHostTransfer();
  // True when the host's transfer-complete packet came and the file closed.
  bool Download(const std::string& name);
  // True when our transfer-complete packet was acknowledged.
  bool Upload(const std::string& name);

  bool transferStarted = false;
  std::string transferFileName;  // up to 255 characters

 private:
  // The name the transfer packet carries, upper-cased, up to a NUL.
  std::string HostFileName() const;
  // Resume: CRC of the present file, the request, the file at its end.
  bool RequestResume(std::uint32_t& size);
  // The CRC of the open file from its start, with a WACK every 10 seconds.
  std::uint16_t FileCrc();
  void ReadFileInfo();
  void OfferRetainPartial();
  // The packet layer gave up on an upload: the failure packet and message.
  void GiveUpUpload();
  void CloseFile();
  void ShowRates(std::int32_t lineBytes, std::int32_t dataBytes, std::int32_t e);

  pc::DosFileSystem& dos_;
  BPlus& bplus_;
  Params& params_;
  TransferWindow& window_;
  const TerminalSettings& settings_;
  // The size of the file a download resumes, which the transfer found
  // there and must never take away; empty for a new or overwritten file.
  std::optional<std::uint32_t> resumedFrom_;
  pc::DosHandle file_ = 0;
  bool fileOpen_ = false;
};

}  // namespace vanto
