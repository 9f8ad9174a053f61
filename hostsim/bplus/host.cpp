/*
 * Runs a transfer from the enquiry to the final report. Begin wakes the terminal, learns which
 * protocol it speaks and agrees the parameters; WithRestarts then runs RunDownload or RunUpload,
 * and goes back to Begin if the terminal leaves before the file has started. Each of these hands
 * back a Step, whose flags decide on that retry, and Finish completes the report from the link.
 * SendStream goes its own way, with a single Begin and no retry of the stream.
 */
#include "hostsim/bplus/host.h"

#include <algorithm>
#include <cctype>

namespace hostsim::bplus {

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::kComplete: return "complete";
    case Outcome::kTerminalFailed: return "terminal sent a failure packet";
    case Outcome::kResumeRefused: return "resume refused: the terminal's part differs";
    case Outcome::kProtocolError: return "protocol error";
    case Outcome::kTooLarge: return "upload too large";
    case Outcome::kLineFailed: return "line failed";
    case Outcome::kHangup: return "hang-up";
    case Outcome::kNoAnswer: return "no answer to the enquiry";
  }
  return "?";
}

// Reads two decimal numbers parted by one blank: "Tr2048 4660 " gives size 2048 and CRC 4660. The
// outputs can be trusted only on true, since size is written before the rest has been checked.
bool ParseResumeRequest(std::string_view packet, std::uint64_t& size, std::uint32_t& crc) {
  if (packet.size() < 2 || packet[0] != 'T' || packet[1] != 'r') return false;
  std::size_t i = 2;
  auto number = [&](std::uint64_t limit, std::uint64_t& out) {
    std::size_t digits = 0;
    out = 0;
    while (i < packet.size() && std::isdigit(static_cast<unsigned char>(packet[i]))) {
      out = out * 10 + static_cast<unsigned>(packet[i] - '0');
      // Testing after every digit keeps the value from overflowing: it is at most ten times the
      // limit plus 9 here, well within 64 bits.
      if (out > limit) return false;
      ++i;
      ++digits;
    }
    return digits > 0;
  };
  std::uint64_t c = 0;
  if (!number(0xFFFFFFFFu, size)) return false;
  if (i >= packet.size() || packet[i] != ' ') return false;
  ++i;
  if (!number(0xFFFF, c)) return false;
  // The closing blank; nothing may follow it.
  if (i < packet.size() && packet[i] == ' ') ++i;
  if (i != packet.size()) return false;
  crc = static_cast<std::uint32_t>(c);
  return true;
}

BPlusHost::BPlusHost(HostIo& io, HostOptions options)
    : io_(io), options_(options), link_(io, options.times) {}

// ENQ; a B Plus terminal answers DLE '+' '+' DLE '0', a plain B one DLE '0'.
// An answer with anything else in it was hit by noise: ask again.
BPlusHost::Reply BPlusHost::Enquire() {
  // Remembers the kind of the latest damaged answer. It is used only when no attempt brings a
  // clean one, so a noisy line still gets a protocol chosen.
  Reply guess = Reply::kNone;
  for (int attempt = 0; attempt < options_.enquiries; ++attempt) {
    link_.SendRaw(std::string_view("\x05", 1));
    const std::uint64_t deadline = io_.NowMs() + static_cast<std::uint64_t>(options_.enquiry_wait_ms);
    std::string before;
    bool answered = false;
    while (!answered) {
      const std::uint64_t now = io_.NowMs();
      if (now >= deadline) break;
      const int b = link_.ReadRaw(static_cast<int>(deadline - now));
      if (b == kHangup) return Reply::kNone;
      if (b < 0) break;
      // A '0' ends the answer only right after a DLE. That DLE is removed, so `before` is left
      // empty by a clean plain B answer and holds DLE '+' '+' after a clean B Plus one.
      if (b == '0' && !before.empty() && before.back() == static_cast<char>(kDle)) {
        before.pop_back();
        answered = true;
      } else {
        before.push_back(static_cast<char>(b));
      }
    }
    if (!answered) continue;
    if (before == "\x10++") return Reply::kBPlus;
    if (before.empty()) return Reply::kPlain;
    guess = before.find("\x10+") != std::string::npos ? Reply::kBPlus : Reply::kPlain;
  }
  return guess;
}

bool BPlusHost::Begin() {
  for (int attempt = 0;; ++attempt) {
    link_.Restart();
    const Reply answer = Enquire();
    if (answer == Reply::kNone) return false;
    // A second answer (an ENQ doubled by noise) must not meet our packet.
    link_.DrainInput(200);
    // Without the exchange Configure is not called here, and the transfer runs on what the link
    // already holds.
    if (answer == Reply::kPlain || options_.params.plain_b) return true;
    Event e = link_.Send(BuildParamsPacket(options_.params), Answer::kPacket);
    if (e == Event::kOk) e = link_.Wait(true);
    // The terminal may acknowledge our parameters before it sends its own, so an acknowledgement
    // leads to one more wait for the '+' packet.
    if (e == Event::kAcked) e = link_.Wait(true);
    if (e == Event::kPacket && link_.received().type() == '+') {
      // The acknowledgement goes out first, before the agreed parameters are put into force.
      link_.Ack();
      link_.Configure(Agree(options_.params, ParseParamsPacket(link_.received().data)));
      return true;
    }
    // Back in terminal mode without our packet: ask again from the start.
    if (e == Event::kReset && attempt < options_.restarts) {
      link_.DrainInput(500);
      continue;
    }
    // A failure packet is acknowledged, while a packet of an unexpected type is answered with a
    // failure of our own. Either way Begin has failed.
    if (e == Event::kFailure) link_.Ack();
    if (e == Event::kPacket) link_.SendFailure("NUnknown Packet Type");
    return false;
  }
}

template <typename F>
TransferReport BPlusHost::WithRestarts(F step) {
  for (int attempt = 0;; ++attempt) {
    if (!Begin()) {
      TransferReport r;
      // If not a single byte has come in, nobody is there; if some have, a terminal or noise was
      // heard and the line is blamed. A lost carrier overrides both.
      r.outcome = link_.stats().bytes_received == 0 ? Outcome::kNoAnswer : Outcome::kLineFailed;
      if (!io_.Connected()) r.outcome = Outcome::kHangup;
      return Finish(r);
    }
    Step s = step();
    // Once `started` is set, a reset is final: starting over is meant for a terminal that left
    // before taking the transfer packet.
    if (s.reset && !s.started && attempt < options_.restarts) {
      link_.DrainInput(500);
      continue;
    }
    return Finish(std::move(s.report));
  }
}

TransferReport BPlusHost::Finish(TransferReport report) {
  const Agreement& a = link_.agreement();
  report.bplus = a.bplus;
  // The CRC setting counts only under B Plus, so a plain B transfer reports false whatever the
  // agreement holds.
  report.crc = a.bplus && a.crc;
  report.block_bytes = a.block_bytes;
  report.window = a.send_window;
  if (report.outcome != Outcome::kHangup && io_.Connected()) link_.Linger(options_.linger_ms);
  // Copied after the lingering, so that the figures cover that time as well.
  report.stats = link_.stats();
  return report;
}

void BPlusHost::FailWith(Step& s, Outcome o, std::string_view text) {
  s.report.outcome = o;
  s.report.failure = std::string(text);
  link_.SendFailure(text);
}

// Turns the event into an outcome and sends the terminal what it still needs. A reset is only
// noted, with nothing sent, because WithRestarts may begin again.
void BPlusHost::Fail(Step& s, Event e) {
  switch (e) {
    case Event::kFailure:
      link_.Ack();
      s.report.outcome = Outcome::kTerminalFailed;
      // Skips the packet's type letter, so the text starts with the reason letter.
      s.report.failure = link_.received().data.substr(1);
      return;
    case Event::kReset:
      s.reset = true;
      s.report.outcome = Outcome::kLineFailed;
      return;
    case Event::kHangup:
      s.report.outcome = Outcome::kHangup;
      return;
    case Event::kGaveUp:
      // Tell the terminal, so that it does not wait on; it may not hear.
      link_.SendFailure("AAborted: too many errors", 1);
      s.report.outcome = Outcome::kLineFailed;
      return;
    default:
      s.report.outcome = Outcome::kLineFailed;
      return;
  }
}

TransferReport BPlusHost::Download(std::string_view name, std::string_view contents, char type) {
  return WithRestarts([&] { return RunDownload(name, contents, type); });
}

TransferReport BPlusHost::Upload(std::string_view name, char type) {
  return WithRestarts([&] { return RunUpload(name, type); });
}

TransferReport BPlusHost::SendStream(std::string_view stream) {
  const bool plain_b = options_.params.plain_b;
  // Plain B is switched off just for this Begin, so that parameters are offered, and the caller's
  // choice is put back whether or not it succeeds.
  options_.params.plain_b = false;
  const bool begun = Begin();
  options_.params.plain_b = plain_b;
  Step s;
  if (!begun) {
    s.report.outcome = link_.stats().bytes_received == 0 ? Outcome::kNoAnswer : Outcome::kLineFailed;
  } else {
    s = RunStream(stream);
  }
  if (!io_.Connected()) s.report.outcome = Outcome::kHangup;
  const Agreement& a = link_.agreement();
  s.report.bplus = a.bplus;
  s.report.crc = a.bplus && a.crc;
  s.report.block_bytes = a.block_bytes;
  s.report.window = a.send_window;
  s.report.stats = link_.stats();
  return s.report;
}

BPlusHost::Step BPlusHost::RunStream(std::string_view stream) {
  Step s;
  const std::size_t block = static_cast<std::size_t>(link_.agreement().block_bytes);
  // A stream of 2500 bytes in blocks of 1024 goes out as 1024, 1024 and 452; an empty one sends
  // just the closing packet. The block size must be above 0 or the loop would not advance.
  for (std::size_t at = 0; at < stream.size(); at += block) {
    const Event e = link_.Send("N" + std::string(stream.substr(at, block)));
    if (e != Event::kOk) {
      Fail(s, e);
      return s;
    }
  }
  Event e = link_.Send("TC");
  if (e == Event::kOk) e = link_.AwaitAll();
  // As after a download's end packet: a terminal that answers our enquiry
  // from terminal mode has taken the end and left.
  if (e == Event::kOk || e == Event::kReset)
    s.report.outcome = Outcome::kComplete;
  else
    Fail(s, e);
  return s;
}

BPlusHost::Step BPlusHost::RunDownload(std::string_view name, std::string_view contents,
                                       char type) {
  Step s;
  Event e = link_.Send(std::string("TD") + type + std::string(name), Answer::kPacketOrAck);
  // Send reporting kOk is not yet the answer; this wait tells whether the terminal acknowledged or
  // asked to resume.
  if (e == Event::kOk) e = link_.Wait(true);
  std::size_t offset = 0;
  if (e == Event::kPacket) {
    // Instead of an acknowledgement: the terminal has part of the file.
    const std::string request = link_.received().data;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    if (request.size() < 2 || request[0] != 'T') {
      FailWith(s, Outcome::kProtocolError, "NUnknown Packet Type");
      return s;
    }
    if (!options_.params.download_resume || !ParseResumeRequest(request, size, crc)) {
      FailWith(s, Outcome::kProtocolError, "NInvalid T Packet");
      return s;
    }
    // The size is checked first, so the CRC covers exactly the bytes the terminal claims to have.
    // A size of 2048 compares bytes 0 to 2047 and sends from 2048 on. A size of 0 needs CRC 65535,
    // the value before any byte is added, and a size equal to the file's leaves no data to send.
    if (size > contents.size() || CrcOf(contents.substr(0, size)) != crc) {
      FailWith(s, Outcome::kResumeRefused, "NFile differs - cannot resume");
      return s;
    }
    link_.Ack();
    offset = static_cast<std::size_t>(size);
    s.report.resumed_from = size;
  } else if (e != Event::kAcked) {
    Fail(s, e);
    return s;
  }
  s.started = true;
  auto sent = [&](Event ev) {
    if (ev == Event::kOk) return true;
    Fail(s, ev);
    return false;
  };
  // The size given is that of the whole file, even when only the rest of it follows.
  if (link_.agreement().file_info &&
      !sent(link_.Send(std::string("TI") + type + " " + std::to_string(contents.size()))))
    return s;
  const std::size_t block = static_cast<std::size_t>(link_.agreement().block_bytes);
  for (std::size_t at = offset; at < contents.size(); at += block) {
    if (!sent(link_.Send("N" + std::string(contents.substr(at, block))))) return s;
  }
  if (!sent(link_.Send("TC"))) return s;
  e = link_.AwaitAll();
  // The terminal answering our enquiry from terminal mode after the end
  // packet has left the transfer, and it would have sent a failure packet
  // had the end gone wrong.
  if (e == Event::kOk || e == Event::kReset) {
    s.report.outcome = Outcome::kComplete;
    return s;
  }
  Fail(s, e);
  return s;
}

BPlusHost::Step BPlusHost::RunUpload(std::string_view name, char type) {
  Step s;
  Event e = link_.Send(std::string("TU") + type + std::string(name), Answer::kPacket);
  if (e != Event::kOk) {
    Fail(s, e);
    return s;
  }
  for (;;) {
    e = link_.Wait(true);
    // This is the terminal taking our request; the file's packets are still to come.
    if (e == Event::kAcked) continue;
    if (e != Event::kPacket) {
      Fail(s, e);
      return s;
    }
    s.started = true;
    const std::string& p = link_.received().data;
    if (link_.received().type() == 'N') {
      // The type letter is not data, hence the 1 taken off. Testing before the append keeps the
      // data within max_upload, and a file of exactly that size is accepted.
      if (s.report.data.size() + p.size() - 1 > options_.max_upload) {
        FailWith(s, Outcome::kTooLarge, "EFile too large");
        return s;
      }
      // The 1 is a start position, not a length: everything after the type letter is added.
      s.report.data.append(p, 1);
      link_.Ack();
    } else if (p[0] == 'T' && p.size() >= 2 && p[1] == 'C') {
      link_.Ack();
      s.report.outcome = Outcome::kComplete;
      return s;
    } else if (p[0] == 'T') {
      // Blocks already taken stay in the report's data, so a caller must look at the outcome
      // before using them.
      FailWith(s, Outcome::kProtocolError, "NInvalid T Packet");
      return s;
    } else {
      FailWith(s, Outcome::kProtocolError, "NUnknown Packet Type");
      return s;
    }
  }
}

}  // namespace hostsim::bplus
