// The file library's transfers done with B Plus, and the options of
// vanto-hostsim that set how the host speaks it and what the line does.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "hostsim/bplus/fault_io.h"
#include "hostsim/bplus/host.h"
#include "hostsim/file_library.h"
#include "hostsim/pictures.h"

namespace hostsim::bplus {

struct TransferSettings {
  HostOptions host;
  FaultPlan faults;  // applied to each transfer, not to the text session
};

// Reads one option of vanto-hostsim if it is one of these; true when it was
// (with `error` set when its value is bad).
bool TakeTransferOption(const std::string& arg, TransferSettings& settings, std::string& error);
std::string TransferUsageText();

// The file name part of `path`; empty when that names no file ("", ".", "..").
std::string LibraryName(const std::string& path);

// The file library's transfers and the pictures sent in packets, with the
// same settings and line faults.  One serves every call of the service:
// each transfer runs on its caller's thread.
class BPlusTransfers final : public FileTransfers, public PictureTransfers {
 public:
  // A library file larger than this is not offered.
  static constexpr std::size_t kMaxFile = 64u << 20;

  // `log`, when given, gets one line per transfer (without a line end),
  // starting with the name of the call it ran on.
  explicit BPlusTransfers(TransferSettings settings,
                          std::function<void(const std::string&)> log = {})
      : settings_(settings), log_(std::move(log)) {}
  BPlusTransfers& operator=(BPlusTransfers&& other) {
    settings_ = other.settings_;
    log_ = other.log_;
    transfers_ = other.transfers_.load();
    last_ = other.last();
    return *this;
  }
  bool Download(HostIo& io, const std::string& path, std::string_view who) override;
  bool Upload(HostIo& io, const std::string& path, std::string_view who) override;
  std::size_t MaxUpload() const override { return settings_.host.max_upload; }
  bool SendInPackets(HostIo& io, const std::string& name, std::string_view stream,
                     std::string_view who) override;
  // The report of the transfer that ended last, on whichever call.
  TransferReport last() const {
    std::lock_guard lock(last_mu_);
    return last_;
  }

 private:
  template <typename F>
  TransferReport Run(HostIo& io, F transfer);
  // Logs the transfer and keeps its report as last().
  void Done(std::string_view who, const char* what, const std::string& name,
            const TransferReport& r);

  TransferSettings settings_;
  std::function<void(const std::string&)> log_;
  std::atomic<int> transfers_{0};
  mutable std::mutex last_mu_;
  TransferReport last_;
};

}  // namespace hostsim::bplus
