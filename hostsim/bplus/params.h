// The transport parameters of B Plus as the host offers them in its '+'
// packet, what the terminal's '+' packet says, and what both then use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hostsim/bplus/codec.h"

namespace hostsim::bplus {

// What the host offers.  The bytes go out as they stand, so a test can make
// the host offer odd values (block size 0, check method 2).
struct HostParams {
  bool plain_b = false;            // never send a '+' packet: plain B only
  std::uint8_t window_send = 1;    // the host keeps two packets in flight when it sends
  std::uint8_t window_receive = 1; // the host takes packets sent ahead when it receives
  std::uint8_t block_size = 8;     // in units of 128 bytes
  std::uint8_t check_method = 1;   // 0 checksum, 1 CRC
  QuoteSet quote_set = kDefaultQuoteSet;  // what the terminal should quote
  std::uint8_t download_resume = 1;
  std::uint8_t upload_resume = 0;
  std::uint8_t file_info = 1;
};

// The fields of a '+' packet (type letter at index 0).
struct TransportParams {
  std::uint8_t window_send = 0;
  std::uint8_t window_receive = 0;
  std::uint8_t block_size = 0;
  std::uint8_t check_method = 0;
  std::optional<QuoteSet> quote_set;  // only when the packet holds one
  std::uint8_t download_resume = 0;
  std::uint8_t upload_resume = 0;
  std::uint8_t file_info = 0;
};

// The host's '+' packet: always 18 bytes.
std::string BuildParamsPacket(const HostParams& host);
// A '+' packet from the terminal; missing bytes read as 0.
TransportParams ParseParamsPacket(std::string_view packet);

// What both sides use after the exchange.
struct Agreement {
  bool bplus = false;
  bool crc = false;
  int block_bytes = 512;   // largest data block
  int send_window = 1;     // packets the host keeps in flight
  bool resume = false;     // the terminal may ask to resume a download
  bool file_info = false;  // the host sends 'TI' before the data
  QuoteTable quote;        // what the host quotes when it sends
};

// Plain B: checksum, 512-byte blocks, one packet in flight, default quoting.
Agreement PlainB();
Agreement Agree(const HostParams& host, const TransportParams& terminal);

}  // namespace hostsim::bplus
