// The host's packet layer over a HostIo: it numbers, frames and sends
// packets with up to two in flight, takes the terminal's packets in order,
// acknowledges them, answers the terminal's enquiries, and recovers from
// NAKs and silence by asking the terminal where it stands (ENQ ENQ) and
// sending again what it lacks.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "hostsim/bplus/params.h"
#include "hostsim/host_io.h"

namespace hostsim::bplus {

struct LinkTimes {
  // How long the host waits for an acknowledgement, a packet or the next
  // byte of one before it counts an error.
  int reply_ms = 10000;
  // How long it waits for the answer to a download request, which the
  // terminal may give only after asking its user whether to resume.
  int user_ms = 60000;
  // Errors one wait survives; the next one ends it.
  int max_errors = 10;
};

// What the terminal answers a packet with.
enum class Answer {
  kAck,          // an acknowledgement
  kPacket,       // a packet of its own, which it may already be sending when
                 // the host wonders where it stands
  kPacketOrAck,  // either, perhaps only after asking its user
};

struct LinkStats {
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;
  int packets_sent = 0;
  int packets_received = 0;
  int retransmissions = 0;
  int bad_packets = 0;
  int naks_sent = 0;
  int naks_received = 0;
  int resyncs = 0;
  int timeouts = 0;
  std::size_t max_in_flight = 0;  // most packets sent and not yet acknowledged
};

// What a wait ended with.
enum class Event {
  kOk,          // sent, or nothing left to wait for
  kAcked,       // the oldest outstanding packet (or both) was acknowledged
  kPacket,      // the terminal's next packet is in received()
  kFailure,     // the terminal sent a failure packet (in received())
  kReset,       // the terminal answered an ENQ from its terminal mode: it is
                // not in the exchange any more
  kGaveUp,      // too many errors
  kHangup,      // the line is gone
};

const char* EventName(Event e);

struct Packet {
  int seq = 0;
  std::string data;  // type letter first
  Answer answer = Answer::kAck;
  char type() const { return data.empty() ? '\0' : data[0]; }
};

class Link {
 public:
  // The most data one packet may carry, type letter included.
  static constexpr std::size_t kMaxPacketData = 1024 + 1;

  explicit Link(HostIo& io, LinkTimes times = {});

  // Back to plain B with sequence number 0, as after the terminal has
  // answered an enquiry.
  void Restart();
  void Configure(const Agreement& agreement);
  const Agreement& agreement() const { return agreement_; }

  // Sends one packet, after waiting while the window is full.  When the
  // terminal may answer with a packet of its own, its enquiries are answered
  // with this packet's number meanwhile.  kOk when sent.
  Event Send(std::string data, Answer answer = Answer::kAck);
  // Waits for the acknowledgement of the oldest outstanding packet, or,
  // with `want_packet`, for the terminal's next packet as well.
  Event Wait(bool want_packet);
  // Waits until nothing is outstanding.
  Event AwaitAll();
  // Acknowledges the packet last received.
  void Ack();
  // Sends a failure packet (reason letter and text) and waits for its
  // acknowledgement, through at most `max_errors` errors (-1: the usual).
  Event SendFailure(std::string_view text, int max_errors = -1);
  // After an exchange: answers enquiries and repeated packets until the
  // line has been quiet for `quiet_ms`.
  void Linger(int quiet_ms);
  // Throws input away until the line has been quiet for `quiet_ms`.
  void DrainInput(int quiet_ms);

  // Bytes outside packets (the enquiry and its answer), counted.
  void SendRaw(std::string_view bytes) { Put(bytes); }
  int ReadRaw(int timeout_ms) { return ReadByte(io_.NowMs() + static_cast<std::uint64_t>(timeout_ms)); }

  const Packet& received() const { return received_; }
  // The sequence number the next packet sent will carry.
  int next_seq() const { return (seq_ + 1) % 10; }
  std::size_t outstanding() const { return outstanding_.size(); }
  int window() const { return window_; }
  const LinkStats& stats() const { return stats_; }
  HostIo& io() { return io_; }

 private:
  struct Unit {
    enum Kind { kAck, kWack, kNak, kEnq, kPacketStart, kReset, kTimeout, kHangup } kind;
    int digit = 0;
  };
  struct Body {
    enum Status { kGood, kBad, kTimeout, kHangup } status = kBad;
    Packet packet;
  };
  enum class AckResult { kAcked, kRetransmitted, kEarlier, kMismatch };

  int ReadByte(std::uint64_t deadline_ms);
  void Put(std::string_view bytes);
  Unit ReadUnit(int timeout_ms);
  Unit ReadResyncAnswer(int timeout_ms);
  // How long to wait before wondering where the terminal stands.
  int Patience() const;
  Body ReadBody();
  AckResult ApplyAck(int digit, bool after_resync);
  void Transmit(const Packet& p);
  void Retransmit();
  void SendAckDigit(int digit);
  void SendNak();

  HostIo& io_;
  LinkTimes times_;
  Agreement agreement_;
  int window_ = 1;
  int recovery_ = 0;
  int seq_ = 0;          // the number last used, in either direction
  int enq_answer_ = 0;   // what an enquiry is answered with
  std::deque<Packet> outstanding_;
  Packet received_;
  LinkStats stats_;
};

}  // namespace hostsim::bplus
