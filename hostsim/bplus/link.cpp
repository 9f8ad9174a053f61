#include "hostsim/bplus/link.h"

namespace hostsim::bplus {

const char* EventName(Event e) {
  switch (e) {
    case Event::kOk: return "ok";
    case Event::kAcked: return "acked";
    case Event::kPacket: return "packet";
    case Event::kFailure: return "failure packet";
    case Event::kReset: return "terminal reset";
    case Event::kGaveUp: return "too many errors";
    case Event::kHangup: return "hang-up";
  }
  return "?";
}

Link::Link(HostIo& io, LinkTimes times) : io_(io), times_(times) { Restart(); }

void Link::Restart() {
  Configure(PlainB());
  seq_ = 0;
  enq_answer_ = 0;
  outstanding_.clear();
}

void Link::Configure(const Agreement& agreement) {
  agreement_ = agreement;
  window_ = agreement.send_window;
  recovery_ = 0;
}

// --- Bytes --------------------------------------------------------------------

int Link::ReadByte(std::uint64_t deadline_ms) {
  const std::uint64_t now = io_.NowMs();
  const int wait = deadline_ms > now ? static_cast<int>(deadline_ms - now) : 0;
  const int b = io_.ReadByte(wait);
  if (b >= 0) ++stats_.bytes_received;
  return b;
}

void Link::Put(std::string_view bytes) {
  stats_.bytes_sent += bytes.size();
  io_.Write(bytes);
}

void Link::SendAckDigit(int digit) {
  const char ack[2] = {static_cast<char>(kDle), static_cast<char>('0' + digit)};
  Put(std::string_view(ack, 2));
}

void Link::SendNak() {
  ++stats_.naks_sent;
  const char nak = static_cast<char>(kNak);
  Put(std::string_view(&nak, 1));
}

// Reads until something that means something: an acknowledgement, WACK,
// NAK, ENQ, the start of a packet, the terminal's answer to an enquiry in
// terminal mode (DLE '+'), or the deadline.  Other bytes are line noise.
Link::Unit Link::ReadUnit(int timeout_ms) {
  const std::uint64_t deadline = io_.NowMs() + static_cast<std::uint64_t>(timeout_ms);
  int b = ReadByte(deadline);
  for (;;) {
    if (b == kHangup) return {Unit::kHangup};
    if (b == kTimeout) return {Unit::kTimeout};
    if (b == kNak) return {Unit::kNak};
    if (b == kEnq) return {Unit::kEnq};
    if (b != kDle) {
      b = ReadByte(deadline);
      continue;
    }
    // The byte after DLE gets a full wait of its own: it is on its way.
    const int c = ReadByte(io_.NowMs() + static_cast<std::uint64_t>(times_.reply_ms));
    if (c == kHangup) return {Unit::kHangup};
    if (c == kTimeout) return {Unit::kTimeout};
    if (c >= '0' && c <= '9') return {Unit::kAck, c - '0'};
    if (c == 'B') return {Unit::kPacketStart};
    if (c == ';') return {Unit::kWack};
    if (c == '+') return {Unit::kReset};
    if (c == kEnq) return {Unit::kEnq};
    if (c == kNak) return {Unit::kNak};
    if (c == kDle) {
      b = c;  // a doubled DLE: the second may start something
      continue;
    }
    b = ReadByte(deadline);
  }
}

// After DLE 'B': the sequence digit, the data up to an ETX that did not come
// quoted, and the check.
Link::Body Link::ReadBody() {
  Body body;
  const bool crc = agreement_.bplus && agreement_.crc;
  Crc16 c16;
  Checksum c8;
  auto next = [&](bool& quoted) -> int {
    quoted = false;
    int b = ReadByte(io_.NowMs() + static_cast<std::uint64_t>(times_.reply_ms));
    if (b == kDle) {
      b = ReadByte(io_.NowMs() + static_cast<std::uint64_t>(times_.reply_ms));
      if (b < 0) return b;
      quoted = true;
      return Unmask(static_cast<std::uint8_t>(b));
    }
    return b;
  };
  auto failed = [&](int b) {
    body.status = b == kHangup ? Body::kHangup : Body::kTimeout;
    return body;
  };
  bool quoted = false;
  const int digit = ReadByte(io_.NowMs() + static_cast<std::uint64_t>(times_.reply_ms));
  if (digit < 0) return failed(digit);
  c16.Add(static_cast<std::uint8_t>(digit));
  c8.Add(static_cast<std::uint8_t>(digit));
  for (;;) {
    const int b = next(quoted);
    if (b < 0) return failed(b);
    c16.Add(static_cast<std::uint8_t>(b));
    c8.Add(static_cast<std::uint8_t>(b));
    if (b == kEtx && !quoted) break;
    // Longer than any packet may be: its ETX was lost.  Refuse it now
    // rather than swallow what follows.
    if (body.packet.data.size() >= kMaxPacketData) return body;
    body.packet.data.push_back(static_cast<char>(b));
  }
  bool right;
  if (crc) {
    const int hi = next(quoted);
    if (hi < 0) return failed(hi);
    const int lo = next(quoted);
    if (lo < 0) return failed(lo);
    c16.Add(static_cast<std::uint8_t>(hi));
    c16.Add(static_cast<std::uint8_t>(lo));
    right = c16.value() == 0;
  } else {
    const int check = next(quoted);
    if (check < 0) return failed(check);
    right = check == c8.value();
  }
  if (right && digit >= '0' && digit <= '9') {
    body.status = Body::kGood;
    body.packet.seq = digit - '0';
  }
  return body;
}

// --- Sending -----------------------------------------------------------------------

void Link::Transmit(const Packet& p) {
  Put(FramePacket(p.seq, p.data, agreement_.bplus && agreement_.crc, agreement_.quote));
}

void Link::Retransmit() {
  // Repeated trouble: fall back to one packet in flight.
  recovery_ += 3;
  if (recovery_ >= 12) window_ = 1;
  for (const Packet& p : outstanding_) {
    Transmit(p);
    ++stats_.retransmissions;
  }
}

Event Link::Send(std::string data, Answer answer) {
  while (outstanding_.size() >= static_cast<std::size_t>(window_)) {
    const Event e = Wait(false);
    if (e != Event::kAcked) return e;
  }
  seq_ = (seq_ + 1) % 10;
  outstanding_.push_back({seq_, std::move(data), answer});
  if (answer != Answer::kAck) enq_answer_ = seq_;
  Transmit(outstanding_.back());
  ++stats_.packets_sent;
  if (outstanding_.size() > stats_.max_in_flight) stats_.max_in_flight = outstanding_.size();
  return Event::kOk;
}

Event Link::AwaitAll() {
  while (!outstanding_.empty()) {
    const Event e = Wait(false);
    if (e != Event::kAcked) return e;
  }
  return Event::kOk;
}

void Link::Ack() {
  enq_answer_ = received_.seq;
  SendAckDigit(received_.seq);
}

Event Link::SendFailure(std::string_view text, int max_errors) {
  outstanding_.clear();
  const Event sent = Send("F" + std::string(text));
  if (sent != Event::kOk) return sent;
  const int usual = times_.max_errors;
  if (max_errors >= 0) times_.max_errors = max_errors;
  const Event e = AwaitAll();
  times_.max_errors = usual;
  return e;
}

Link::AckResult Link::ApplyAck(int digit, bool after_resync) {
  const auto acked = [&](std::size_t n) {
    outstanding_.erase(outstanding_.begin(), outstanding_.begin() + static_cast<long>(n));
    if (recovery_ > 0) --recovery_;
    return AckResult::kAcked;
  };
  if (digit == outstanding_[0].seq) return acked(1);
  if (outstanding_.size() == 2 && digit == outstanding_[1].seq) return acked(2);
  if ((digit + 1) % 10 == outstanding_[0].seq) {
    // The terminal still stands before our oldest packet: after asking,
    // that means it never got it.
    if (!after_resync) return AckResult::kEarlier;
    Retransmit();
    return AckResult::kRetransmitted;
  }
  return AckResult::kMismatch;
}

// --- Waiting -------------------------------------------------------------------------

int Link::Patience() const {
  if (!outstanding_.empty() && outstanding_.front().answer == Answer::kPacketOrAck)
    return times_.user_ms;
  return times_.reply_ms;
}

// Two equal acknowledgements in a row are the terminal's true state.
Link::Unit Link::ReadResyncAnswer(int timeout_ms) {
  int last = -1;
  for (;;) {
    const Unit u = ReadUnit(timeout_ms);
    switch (u.kind) {
      case Unit::kAck:
        if (u.digit == last) return u;
        last = u.digit;
        break;
      case Unit::kEnq:
        SendAckDigit(enq_answer_);
        break;
      case Unit::kNak:
      case Unit::kWack:
        break;
      default:
        return u;
    }
  }
}

Event Link::Wait(bool want_packet) {
  if (outstanding_.empty() && !want_packet) return Event::kAcked;
  int errors = 0;
  bool nak_sent = false;
  bool resync = false;
  for (;;) {
    Unit u{Unit::kTimeout};
    bool after_resync = false;
    if (resync) {
      resync = false;
      if (++errors > times_.max_errors) return Event::kGaveUp;
      ++stats_.resyncs;
      // A terminal that is sending already ignores ENQ while it waits for
      // our acknowledgement, but a NAK sets off its own enquiry.
      if (!outstanding_.empty() && outstanding_.front().answer == Answer::kPacket) SendNak();
      const char enq[2] = {static_cast<char>(kEnq), static_cast<char>(kEnq)};
      Put(std::string_view(enq, 2));
      u = ReadResyncAnswer(Patience());
      after_resync = true;
    } else {
      u = ReadUnit(Patience());
    }
    switch (u.kind) {
      case Unit::kHangup:
        return Event::kHangup;
      case Unit::kReset:
        return Event::kReset;
      case Unit::kEnq:
        SendAckDigit(enq_answer_);
        // The terminal asked where we stand: what follows is a fresh copy,
        // which may be NAKed again.
        nak_sent = false;
        break;
      case Unit::kWack:
        break;
      case Unit::kAck:
        if (outstanding_.empty()) break;
        switch (ApplyAck(u.digit, after_resync)) {
          case AckResult::kAcked:
            return Event::kAcked;
          case AckResult::kMismatch:
            resync = true;
            break;
          default:
            break;
        }
        break;
      case Unit::kNak:
        ++stats_.naks_received;
        if (!outstanding_.empty()) {
          resync = true;
        } else {
          // Something of ours arrived garbled; most likely our last
          // acknowledgement.
          SendAckDigit(enq_answer_);
        }
        break;
      case Unit::kTimeout:
        ++stats_.timeouts;
        if (!outstanding_.empty()) {
          resync = true;
        } else {
          if (++errors > times_.max_errors) return Event::kGaveUp;
          SendNak();
          nak_sent = true;
        }
        break;
      case Unit::kPacketStart: {
        Body body = ReadBody();
        if (body.status == Body::kHangup) return Event::kHangup;
        if (body.status != Body::kGood) {
          ++stats_.bad_packets;
          if (++errors > times_.max_errors) return Event::kGaveUp;
          // One NAK per packet in B Plus for a bad check; silence always.
          if (body.status == Body::kTimeout || !nak_sent || !agreement_.bplus) {
            SendNak();
            nak_sent = true;
          }
          break;
        }
        Packet& p = body.packet;
        if (p.type() == 'F') {
          received_ = std::move(p);
          seq_ = received_.seq;
          ++stats_.packets_received;
          return Event::kFailure;
        }
        if (want_packet && p.seq == (seq_ + 1) % 10) {
          // The terminal's next packet answers what we sent before it.
          outstanding_.clear();
          received_ = std::move(p);
          seq_ = received_.seq;
          ++stats_.packets_received;
          return Event::kPacket;
        }
        // The packet we took last, again: our acknowledgement was lost.
        if (outstanding_.empty() && p.seq == seq_) SendAckDigit(seq_);
        break;  // anything else is out of sequence
      }
    }
  }
}

void Link::Linger(int quiet_ms) {
  for (;;) {
    const Unit u = ReadUnit(quiet_ms);
    if (u.kind == Unit::kTimeout || u.kind == Unit::kHangup) return;
    if (u.kind == Unit::kEnq) SendAckDigit(enq_answer_);
    if (u.kind != Unit::kPacketStart) continue;
    const Body body = ReadBody();
    if (body.status == Body::kHangup) return;
    if (body.status != Body::kGood) continue;
    if (body.packet.seq == seq_ || body.packet.type() == 'F') SendAckDigit(body.packet.seq);
  }
}

void Link::DrainInput(int quiet_ms) {
  for (int n = 0; n < 1 << 20; ++n) {
    const int b = io_.ReadByte(quiet_ms);
    if (b < 0) return;
    ++stats_.bytes_received;
  }
}

}  // namespace hostsim::bplus
