// The modem's network in-process, on simulated time: dialled hosts answer
// (or are busy, or never answer) as a test sets them up, and each call is a
// loopback line whose far end a peer (the host simulator) or the test
// plays.  A caller can ring the modem too.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/lines/modem_network.h"
#include "pc/clock.h"
#include "pc/sim/loopback_line.h"

namespace vanto::test {

class SimModemNetwork final : public host::ModemNetwork {
 public:
  // How a host answers when dialled.
  struct Host {
    enum class Answer { kAnswer, kBusy, kNever, kUnreachable };
    Answer answer = Answer::kAnswer;
    pc::Nanos after = 200 * pc::kMillisecond;  // time to answer or refuse
  };

  // One call through the network.  `line`'s machine side is the modem's,
  // its peer side the far end's: PeerWrite/PeerRead carry the data,
  // SetCarrier(false) is the far end hanging up, and the far end sees the
  // modem hang up as DTR dropping.
  struct Link {
    std::string address;  // "host:port", or the caller's name
    pc::LoopbackLine line;
    bool connected = false;  // the modem has the call
    bool ended = false;      // the modem hung up, or the far end did
    bool caller_gone = false;  // a ringing caller gave up
  };

  explicit SimModemNetwork(const pc::Clock& clock) : clock_(clock) {}

  // Anything not set up is unreachable.
  void AddHost(const std::string& address, Host host) { hosts_[address] = host; }

  // A caller rings the modem; he waits until answered or until the test
  // sets `caller_gone`.
  std::shared_ptr<Link> Ring(const std::string& caller);

  // Every call dialled or answered, oldest first.
  const std::vector<std::shared_ptr<Link>>& links() const { return links_; }
  // The first call to `address` that the modem has and nobody has taken
  // yet (for a peer that serves calls one after another); null when none.
  std::shared_ptr<Link> NextConnected(const std::string& address) const;
  void Take(const std::shared_ptr<Link>& link) { taken_.push_back(link); }

  // --- host::ModemNetwork ---
  std::unique_ptr<host::ModemCall> Dial(const std::string& host, std::uint16_t port,
                                        int timeout_ms) override;
  void Poll(bool busy) override;
  bool Ringing() override;
  std::unique_ptr<host::ModemCall> Answer() override;
  std::string ListenAddress() const override { return "the test's network"; }

  // How many callers were turned away because the modem was busy.
  int turned_away() const { return turned_away_; }

 private:
  const pc::Clock& clock_;
  std::map<std::string, Host> hosts_;
  std::vector<std::shared_ptr<Link>> links_;
  std::vector<std::shared_ptr<Link>> taken_;
  std::shared_ptr<Link> ringing_;
  std::vector<std::shared_ptr<Link>> callers_;
  int turned_away_ = 0;
};

}  // namespace vanto::test
