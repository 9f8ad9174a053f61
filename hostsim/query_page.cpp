// The query page: the host asks the terminal who it is (ESC I) and what
// pictures it can show (ESC [ 0 g), then shows the caller, as text, exactly
// what came back.
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/pages.h"
#include "hostsim/query_reply.h"

namespace hostsim {

namespace {

// The first byte may take a while (the terminal has to notice the query);
// after that the reply comes in one piece.
constexpr int kFirstByteMs = 5000;
constexpr int kNextByteMs = 2000;
constexpr std::size_t kLongestReply = 200;

// Reads a reply up to its CR; empty when nothing came.
std::string ReadReply(Call& call) {
  std::string reply;
  while (reply.size() < kLongestReply) {
    const int b = call.io().ReadByte(reply.empty() ? kFirstByteMs : kNextByteMs);
    if (b < 0) break;
    reply.push_back(static_cast<char>(b));
    if (b == '\r') break;
  }
  return reply;
}

void ShowReply(Call& call, const std::string& reply) {
  if (reply.empty()) {
    call.Print("  No answer.\r\n");
    return;
  }
  call.Print("  Answer: " + Visible(reply) + "\r\n");
}

}  // namespace

void QueryPage(Call& call, const SessionOptions&) {
  call.ClearScreen();
  call.Print("\x1b[1;37mTerminal queries\x1b[0m\r\n\r\n");
  // Whatever is left of the caller's last line must not pass for an answer.
  call.DiscardInput();

  call.Print("Identification (ESC I):\r\n");
  call.Print(std::string("\x1b") + "I");
  const std::string id = ReadReply(call);
  ShowReply(call, id);
  if (!id.empty()) {
    const IdReply parsed = ParseIdReply(id);
    if (parsed.sum_matches)
      call.Print("  Terminal \"" + parsed.id + "\", check sum " + parsed.sum + " is right.\r\n");
    else
      call.Print("  The check sum does not match the identification.\r\n");
  }

  call.Print("\r\nPicture capabilities (ESC [ 0 g):\r\n");
  call.Print(std::string(kCsi) + "0g");
  const std::string caps = ReadReply(call);
  ShowReply(call, caps);
  if (!caps.empty()) {
    const std::vector<std::string> fields = SplitFields(caps);
    if (fields.size() >= 2) {
      call.Print("  Format " + fields[0] + ", picture flag " + fields[1] + "\r\n");
      for (std::size_t i = 2; i < fields.size(); ++i)
        call.Print("  Mode " + std::to_string(i - 1) + ": " + fields[i] + "\r\n");
    }
  }
  call.Print("\r\n");
  call.Pause();
}

}  // namespace hostsim
