// The query page: the host asks the terminal who it is (ESC I) and what
// pictures it can show (ESC [ 0 g), then shows the caller, as text, exactly
// what came back.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/pages.h"
#include "hostsim/query_reply.h"

namespace hostsim {

namespace {

// The first byte may take a while: the terminal has to notice the query,
// and on a slow line it sees it only once the text sent before it has
// arrived (a byte takes 33 ms at 300 bit/s).  After that the reply comes
// in one piece.
constexpr int kFirstByteMs = 5000;
constexpr int kSlowestByteMs = 34;
constexpr int kNextByteMs = 2000;
constexpr std::size_t kLongestReply = 200;

// What the page has sent since its last reply, so that the wait for the
// next one allows for it.
class QueryLine {
 public:
  explicit QueryLine(Call& call) : call_(call) {}
  void Print(const std::string& text) {
    call_.Print(text);
    sent_ += text.size();
  }
  // Reads a reply up to its CR; empty when nothing came.
  std::string ReadReply();

 private:
  Call& call_;
  std::size_t sent_ = 0;
};

std::string QueryLine::ReadReply() {
  const int first_ms = kFirstByteMs + static_cast<int>(std::min<std::size_t>(sent_, 2000)) * kSlowestByteMs;
  sent_ = 0;
  std::string reply;
  while (reply.size() < kLongestReply) {
    const int b = call_.io().ReadByte(reply.empty() ? first_ms : kNextByteMs);
    if (b < 0) break;
    reply.push_back(static_cast<char>(b));
    if (b == '\r') break;
  }
  return reply;
}

void ShowReply(QueryLine& line, const std::string& reply) {
  if (reply.empty()) {
    line.Print("  No answer.\r\n");
    return;
  }
  line.Print("  Answer: " + Visible(reply) + "\r\n");
}

}  // namespace

void QueryPage(Call& call, const SessionOptions&) {
  call.ClearScreen();
  QueryLine line(call);
  line.Print("\x1b[1;37mTerminal queries\x1b[0m\r\n\r\n");
  // Whatever is left of the caller's last line must not pass for an answer.
  call.DiscardInput();

  line.Print("Identification (ESC I):\r\n");
  line.Print(std::string("\x1b") + "I");
  const std::string id = line.ReadReply();
  ShowReply(line, id);
  if (!id.empty()) {
    const IdReply parsed = ParseIdReply(id);
    if (parsed.sum_matches)
      line.Print("  Terminal \"" + parsed.id + "\", check sum " + parsed.sum + " is right.\r\n");
    else
      line.Print("  The check sum does not match the identification.\r\n");
  }

  line.Print("\r\nPicture capabilities (ESC [ 0 g):\r\n");
  line.Print(std::string(kCsi) + "0g");
  const std::string caps = line.ReadReply();
  ShowReply(line, caps);
  if (!caps.empty()) {
    const std::vector<std::string> fields = SplitFields(caps);
    if (fields.size() >= 2) {
      line.Print("  Format " + fields[0] + ", picture flag " + fields[1] + "\r\n");
      for (std::size_t i = 2; i < fields.size(); ++i)
        line.Print("  Mode " + std::to_string(i - 1) + ": " + fields[i] + "\r\n");
    }
  }
  line.Print("\r\n");
  call.Pause();
}

}  // namespace hostsim
