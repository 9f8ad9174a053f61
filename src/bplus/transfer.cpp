/*
 * Turns a packet that the host has announced with DLE into a parameter exchange or a file
 * transfer. RunHostTransfer checks the packet's type, direction and file type in that order, works
 * out a local name, and hands over to Upload or Download, which report whether the transfer
 * completed. Counts and rates live in the window's stats, which the transfer loops update and
 * ShowRates turns into percentages.
 */
#include "bplus/transfer.h"

#include <algorithm>

#include "bplus/file_names.h"
#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer_window.h"
#include "serial/settings.h"

namespace vanto {

namespace {
constexpr std::size_t kMaxFileName = 255;
// Offsets into the packet: in "TUBa.txt" byte 0 is the packet type, 'U' the direction, 'B' the
// file type, and the name starts at 'a'.
constexpr int kDirection = 1, kFileType = 2, kFileNameStart = 3;
}  // namespace

Transfer::Transfer(pc::DosFileSystem& dos, BPlus& bplus, Params& params, TransferWindow& window,
                   const TerminalSettings& settings)
    : dos_(dos), bplus_(bplus), params_(params), window_(window), settings_(settings) {}

void Transfer::Init() {
  transferStarted = false;
  bplus_.resumePending = false;
}

std::string Transfer::HostFileName() const {
  const BPlus& b = bplus_;
  std::string name;
  // The packet's length ends the name too, so a missing NUL reads no stale bytes, and a packet of
  // three bytes or fewer gives an empty name.
  for (int i = kFileNameStart; i < b.rxLength && b.rxBuffer[i] != 0; ++i)
    name.push_back(PcUpper(static_cast<char>(b.rxBuffer[i])));
  return name;
}

void Transfer::RunHostTransfer() {
  transferStarted = false;
  BPlus& b = bplus_;
  // After a failure packet nothing starts until the host sends ENQ.
  if (b.aborting) return;
  b.ResetTransfer();
  if (!b.ReadLineByte() || b.lastByte != bp::kLead) return;  // the DLE was noise
  if (!b.ReadPacket(true, false)) return;
  const std::uint8_t type = b.rxBuffer[0];
  if (type == '+') {
    params_.ProcessParams();
    return;
  }
  if (type != 'T') {
    b.SendFailurePacket("NUnknown Packet Type");
    b.errorCode = kErrFailure;
    return;
  }

  TransferWindow& w = window_;
  TransferStats& s = w.stats;
  w.OpenTransferWindow();
  w.ShowNumber(FieldPortRead, s.charsReceived);
  s.charsSent = 0;
  s.charsReceived = 0;
  b.StartTransferTimer();

  const std::uint8_t direction = b.rxBuffer[kDirection];
  if (direction != 'D' && direction != 'U') {
    w.ShowField(FieldMessage, "Unimplemented Transfer Function");
    b.SendFailurePacket("NUnimplemented Transfer Function");
    w.CloseTransferWindow(false);
    b.errorCode = kErrFailure;
    return;
  }
  w.ShowField(FieldDirection, direction == 'D' ? "Host->Remote (DL)" : "Host<-Remote (UL)");
  const std::uint8_t fileType = b.rxBuffer[kFileType];
  if (fileType != 'A' && fileType != 'B') {
    w.ShowField(FieldMessage, "Unimplemented File Type");
    b.SendFailurePacket("NUnimplemented file type");
    w.CloseTransferWindow(false);
    b.errorCode = kErrFailure;
    return;
  }
  w.ShowField(FieldFileType, fileType == 'A' ? "ASCII" : "Binary");

  const std::string hostName = HostFileName();
  const std::string& path = settings_.transferPath;
  std::optional<std::string> name;
  if (direction == 'D') {
    // The host chooses only the file's name; where it goes is ours to say.
    name = DownloadTarget(hostName, path);
  } else {
    name = hostName.find_first_of("\\:") == std::string::npos ? JoinPath(path, hostName) : hostName;
    // An upload path that names no file falls back to the part after its last backslash or colon:
    // C:\UP\A.TXT is tried as A.TXT.
    if (!dos_.Exists(*name) && name->find_first_of("\\:") != std::string::npos)
      name = std::string(name->substr(name->find_last_of("\\:") + 1));
  }
  transferFileName = PcUpper(name.value_or(hostName)).substr(0, kMaxFileName);
  w.ShowField(FieldFileName, transferFileName);
  s.packetsSent = s.packetsReceived = 0;
  // Set before the target is checked, so a refused download also counts as started.
  transferStarted = true;

  bool ok;
  if (!name) {
    b.SendFailurePacket("CCannot create file");
    ok = false;
  } else {
    ok = direction == 'U' ? Upload(transferFileName) : Download(transferFileName);
  }
  if (ok) b.errorCode = kErrNone;
  w.CloseTransferWindow(settings_.noise);
}

void Transfer::CloseFile() {
  // The flag keeps a handle from being closed twice when several exits of a transfer lead here.
  if (!fileOpen_) return;
  dos_.Close(file_);
  fileOpen_ = false;
}

void Transfer::ShowRates(std::int32_t lineBytes, std::int32_t dataBytes, std::int32_t e) {
  TransferWindow& w = window_;
  TransferStats& s = w.stats;
  // Before the first whole second there is nothing to divide by, so the old figures stay.
  if (e <= 0) return;
  s.portRate = lineBytes / e;
  s.dataRate = dataBytes / e;
  w.ShowNumber(FieldPortRate, s.portRate);
  w.ShowNumber(FieldDataRate, s.dataRate);
  if (s.portRate <= 0) return;
  // 950 file bytes against 1000 line bytes per second give 950005 / 10000 = 95 percent; 64 bits
  // keep the product from overflowing.
  const std::int64_t efficiency =
      (static_cast<std::int64_t>(s.dataRate) * 1000 + 5) / (static_cast<std::int64_t>(s.portRate) * 10);
  w.ShowNumber(FieldEfficiency, static_cast<std::int32_t>(std::min<std::int64_t>(efficiency, INT32_MAX)));
  // An unknown line speed reads as 0: no share of it to show.
  if (const std::uint16_t baud = settings_.baud) {
    // 960 bytes per second at 9600 baud give 960000 / 9600 = 100 percent, a byte counting as ten
    // bits.
    const std::int64_t lineUse = static_cast<std::int64_t>(s.portRate) * 1000 / baud;
    w.ShowNumber(FieldLineUse, static_cast<std::int32_t>(std::min<std::int64_t>(lineUse, INT32_MAX)));
  }
}

}  // namespace vanto
