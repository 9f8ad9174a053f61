/*
 * Turns command-line options into settings for B Plus transfers and runs those transfers over a
 * caller's line. TakeTransferOption fills the host parameters and the fault plan. Download, Upload
 * and SendInPackets then hand a closure to Run, which gives it either the plain line or one
 * wrapped in faults, and a BPlusHost built for that one transfer does the talking. The report goes
 * through Done, which logs it and keeps it as the last result under a mutex.
 */
#include "hostsim/bplus/library_transfers.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "hostsim/folder_listing.h"
#include "hostsim/option_value.h"

namespace hostsim::bplus {

namespace {

// Takes the text only if it is decimal digits to the end: "12k" stops at the k and is refused, as
// are a sign, a blank, an empty string and a value that overflows. `out` may already hold the
// parsed number when a value above `high` is refused.
bool Number(const std::string& text, unsigned long long high, unsigned long long& out) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && p == end && out <= high;
}

// Sixteen digits are read in pairs, one pair per byte of the set. A leading "14" is 00010100,
// which marks bytes 0x03 and 0x05. A bad pair returns false with the earlier pairs already stored
// in `set`.
bool QuoteSetOf(const std::string& text, QuoteSet& set) {
  if (text == "default") {
    set = kDefaultQuoteSet;
    return true;
  }
  if (text == "full") {
    set = kFullQuoteSet;
    return true;
  }
  if (text.size() != 16) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, v, 16);
    if (ec != std::errc() || p != text.data() + 2 * i + 2) return false;
    set[i] = static_cast<std::uint8_t>(v);
  }
  return true;
}

}  // namespace

// True means the option belongs here, not that its value was good: a bad value also returns true,
// with the reason in `error`. `error` is left untouched otherwise, so the caller has to start with
// it empty and look at it after each call.
bool TakeTransferOption(const std::string& arg, TransferSettings& s, std::string& error) {
  std::string v;
  unsigned long long n = 0;
  HostParams& p = s.host.params;
  auto bad = [&](const char* what) {
    error = std::string("bad ") + what + " '" + v + "'";
    return true;
  };
  if (arg == "--plain-b") {
    p.plain_b = true;
  } else if (arg == "--no-resume") {
    p.download_resume = 0;
  } else if (arg == "--no-file-info") {
    p.file_info = 0;
  } else if (TakeValue(arg, "--block", v)) {
    if (!Number(v, 1024, n) || n < 128 || n % 128 != 0) return bad("block size");
    // The parameter counts units of 128 bytes, so 512 is stored as 4 and 1024 as 8.
    p.block_size = static_cast<std::uint8_t>(n / 128);
  } else if (TakeValue(arg, "--check", v)) {
    if (v == "crc")
      p.check_method = 1;
    else if (v == "checksum")
      p.check_method = 0;
    else
      return bad("check method");
  } else if (TakeValue(arg, "--window", v)) {
    if (!Number(v, 2, n) || n < 1) return bad("window");
    // Stored as one less than the packets in flight: 1 becomes 0, 2 becomes 1.
    p.window_send = p.window_receive = n == 2 ? 1 : 0;
  } else if (TakeValue(arg, "--quote", v)) {
    if (!QuoteSetOf(v, p.quote_set)) return bad("quote set");
  } else if (TakeValue(arg, "--noise", v)) {
    if (!ParseNoise(v, s.faults)) return bad("noise");
  } else if (TakeValue(arg, "--drop-after", v)) {
    // Zero is refused because in the fault plan it means the carrier never drops.
    if (!Number(v, ~0ull, n) || n == 0) return bad("byte count");
    s.faults.drop_after = n;
  } else if (TakeValue(arg, "--silent-after", v)) {
    if (!Number(v, ~0ull, n) || n == 0) return bad("byte count");
    s.faults.silent_after = n;
  } else {
    return false;
  }
  // Over a faulty line the terminal's last enquiry may come half a minute
  // after the host's last acknowledgement.
  if (s.faults.any()) s.host.linger_ms = 35000;
  return true;
}

std::string TransferUsageText() {
  return "B Plus, for the file library and for pictures sent in packets:\n"
         "  --block=BYTES     the largest block the host offers, 128 to 1024 (1024)\n"
         "  --check=crc|checksum  the check the host offers (crc)\n"
         "  --window=1|2      packets in flight the host offers (2)\n"
         "  --quote=SET       what the terminal should quote: default, full or 16 hex digits\n"
         "  --no-resume       offer no resumption of downloads\n"
         "  --no-file-info    send no file-information packet\n"
         "  --plain-b         plain B: no transport parameters (file library only)\n"
         "Line faults during transfers and pictures in packets:\n"
         "  --noise=SEED:RATE flip, lose or double bytes (RATE per byte: 0.001 or 1/1000)\n"
         "  --drop-after=N    drop the carrier after N bytes of a transfer\n"
         "  --silent-after=N  fall silent after N bytes of a transfer\n";
}

// "C:\pics\a.gif" gives "a.gif". A path that ends in a separator gives an empty name, which
// Download and Upload refuse.
std::string LibraryName(const std::string& path) {
  const auto cut = path.find_last_of("/\\:");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name == "." || name == "..") name.clear();
  return name;
}

template <typename F>
TransferReport BPlusTransfers::Run(HostIo& io, F transfer) {
  // Counted on a clean line too, so the noise a transfer meets depends on how many ran before it.
  const int number = transfers_++;
  if (!settings_.faults.any()) return transfer(io);
  FaultPlan plan = settings_.faults;
  plan.noise_seed += static_cast<std::uint64_t>(number);  // fresh noise each time
  FaultyHostIo faulty(io, plan);
  return transfer(faulty);
}

void BPlusTransfers::Done(std::string_view who, const char* what, const std::string& name,
                          const TransferReport& r) {
  if (log_) {
    std::string line = std::string(who) + ": " + what + " " + name + ": " + OutcomeName(r.outcome);
    if (!r.failure.empty()) line += " (\"" + r.failure + "\")";
    if (r.bplus)
      line += std::string("; B Plus, ") + (r.crc ? "CRC" : "checksum") + ", " +
              std::to_string(r.block_bytes) + "-byte blocks, " + std::to_string(r.window) +
              " in flight";
    else
      line += "; plain B";
    if (r.resumed_from) line += ", resumed at " + std::to_string(r.resumed_from);
    line += "; " + std::to_string(r.stats.retransmissions) + " packets resent";
    log_(line);
  }
  // Taken after the log call, so a slow log does not hold up whoever else wants the mutex.
  std::lock_guard lock(last_mu_);
  last_ = r;
}

bool BPlusTransfers::Download(HostIo& io, const std::string& path, std::string_view who) {
  const std::string name = LibraryName(path);
  std::ifstream in(path, std::ios::binary);
  if (name.empty() || !in) return false;
  std::ostringstream contents;
  // An empty file sets the fail bit of `contents`, not of `in`, so it still goes out, as a
  // transfer of no bytes.
  contents << in.rdbuf();
  if (in.bad() || contents.str().size() > kMaxFile) return false;
  const std::string data = contents.str();
  const TransferReport r = Run(io, [&](HostIo& line) {
    return BPlusHost(line, settings_.host).Download(name, data);
  });
  Done(who, "download", name, r);
  return r.ok();
}

bool BPlusTransfers::Upload(HostIo& io, const std::string& path, std::string_view who) {
  const std::string name = LibraryName(path);
  if (name.empty()) return false;
  const TransferReport r =
      Run(io, [&](HostIo& line) { return BPlusHost(line, settings_.host).Upload(name); });
  Done(who, "upload", name, r);
  if (!r.ok()) return false;
  // Only a complete file is kept, and nothing already there is replaced.
  return AddFileToFolder(path, r.data);
}

bool BPlusTransfers::SendInPackets(HostIo& io, const std::string& name, std::string_view stream,
                                   std::string_view who) {
  const TransferReport r =
      Run(io, [&](HostIo& line) { return BPlusHost(line, settings_.host).SendStream(stream); });
  Done(who, "picture", name, r);
  return r.ok();
}

}  // namespace hostsim::bplus
