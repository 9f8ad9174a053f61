#include "hostsim/bplus/params.h"

#include <algorithm>

namespace hostsim::bplus {

std::string BuildParamsPacket(const HostParams& host) {
  std::string p;
  p.push_back('+');
  p.push_back(static_cast<char>(host.window_send));
  p.push_back(static_cast<char>(host.window_receive));
  p.push_back(static_cast<char>(host.block_size));
  p.push_back(static_cast<char>(host.check_method));
  p.push_back(0);  // two option bytes that no terminal reads
  p.push_back(0);
  for (std::uint8_t b : host.quote_set) p.push_back(static_cast<char>(b));
  p.push_back(static_cast<char>(host.download_resume));
  p.push_back(static_cast<char>(host.upload_resume));
  p.push_back(static_cast<char>(host.file_info));
  return p;
}

TransportParams ParseParamsPacket(std::string_view packet) {
  auto at = [&](std::size_t i) -> std::uint8_t {
    return i < packet.size() ? static_cast<std::uint8_t>(packet[i]) : 0;
  };
  TransportParams t;
  t.window_send = at(1);
  t.window_receive = at(2);
  t.block_size = at(3);
  t.check_method = at(4);
  if (packet.size() >= 14) {  // as the terminal reads ours: byte 14 may be missing
    QuoteSet q{};
    for (std::size_t i = 0; i < q.size(); ++i) q[i] = at(7 + i);
    t.quote_set = q;
  }
  t.download_resume = at(15);
  t.upload_resume = at(16);
  t.file_info = at(17);
  return t;
}

Agreement PlainB() { return Agreement{}; }

Agreement Agree(const HostParams& host, const TransportParams& terminal) {
  Agreement a;
  a.bplus = true;
  a.crc = std::min(host.check_method, terminal.check_method) >= 1;
  int block = std::min(host.block_size, terminal.block_size);
  if (block == 0) block = 4;
  a.block_bytes = std::min(block, 8) * 128;
  a.send_window = (host.window_send >= 1 && terminal.window_receive >= 1) ? 2 : 1;
  a.resume = host.download_resume >= 1 && terminal.download_resume >= 1;
  a.file_info = host.file_info >= 1 && terminal.file_info >= 1;
  // The host quotes what it asked for itself as well as what the terminal
  // asked for, as the terminal does the other way round.
  a.quote.Clear();
  a.quote.Add(kDefaultQuoteSet);
  a.quote.Add(host.quote_set);
  if (terminal.quote_set) a.quote.Add(*terminal.quote_set);
  return a;
}

}  // namespace hostsim::bplus
