// The pure pieces: both checks, the quote table, decoding, the duration
// format and the rules for host file names.
#include <gtest/gtest.h>

#include <string>

#include "bplus/check.h"
#include "bplus/file_names.h"
#include "bplus/quoting.h"
#include "bplus/transfer_window.h"
#include "bplus_peer.h"

namespace vanto::test {
namespace {

// The tests pin the codec's pure functions two ways: against fixed vectors, and against the
// reference checks from the peer header, which share no table with the code under test. This
// helper runs the CRC byte by byte from its start value, as a receiver would. None of the tests
// needs a line, a screen or a fixture, so each stands alone and can run in any order.
std::uint16_t TableCrc(std::string_view bytes) {
  std::uint16_t crc = CrcStart();
  for (unsigned char b : bytes) crc = CrcUpdate(crc, b);
  return crc;
}

TEST(Checks, KnownVectors) {
  EXPECT_EQ(TableCrc("123456789"), 0x29B1);
  EXPECT_EQ(TableCrc("1N\x03"), 0x20A9);
  PacketCheck sum(false);
  for (unsigned char b : std::string("1N\x03")) sum.Add(b);
  // The plain sum would be 0x82. Rotating the running byte left before each addition gives 0x31,
  // then 0x62 + 0x4E = 0xB0, then 0x61 + 0x03 = 0x64.
  EXPECT_EQ(sum.value(), 0x64);
}

TEST(Checks, TableAgreesWithBitwiseCrcAndChecksumWithReference) {
  std::string bytes;
  // 37 is odd, so the 256 steps produce each byte value exactly once.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
  // The prefixes run from 0 to 255 bytes in steps of 17, so the empty input is compared too.
  for (std::size_t n = 0; n <= bytes.size(); n += 17) {
    const std::string_view part(bytes.data(), n);
    EXPECT_EQ(TableCrc(part), RefCrc(part)) << n;
    PacketCheck sum(false);
    for (unsigned char b : part) sum.Add(b);
    EXPECT_EQ(sum.value(), RefChecksum(part)) << n;
  }
}

TEST(Checks, ReceiverFeedingTheCrcBytesEndsAtZero) {
  const std::string covered = "7some data\x03";
  PacketCheck c(true);
  for (unsigned char b : covered) c.Add(b);
  const std::uint16_t sent = c.value();
  // The high byte has to go in first; only in that order does the CRC cancel itself to zero.
  c.Add(static_cast<std::uint8_t>(sent >> 8));
  c.Add(static_cast<std::uint8_t>(sent));
  EXPECT_EQ(c.value(), 0);
}

TEST(Quoting, DefaultSetMarksTheSixProtocolBytes) {
  QuoteTable t;
  t.AddQuoteSet(DefaultQuoteSet);
  std::string marked;
  for (int b = 0; b < 256; ++b)
    if (t.Marked(static_cast<std::uint8_t>(b))) marked.push_back(static_cast<char>(b));
  EXPECT_EQ(marked, std::string("\x03\x05\x10\x11\x13\x15"));
  EXPECT_EQ(t.MaskLetter(0x13), 'S');
  EXPECT_EQ(t.MaskLetter(0x91), 0);
}

TEST(Quoting, SetsAddUpAndClearingUnmarksAll) {
  QuoteTable t;
  t.AddQuoteSet(DefaultQuoteSet);
  // Bits count from the top of each byte: 0x50 in the seventh byte sets bits 1 and 3 of the group
  // starting at 0x90, which are 0x91 and 0x93.
  t.AddQuoteSet({0, 0, 0, 0, 0, 0, 0x50, 0});
  EXPECT_EQ(t.MaskLetter(0x91), 'q');
  EXPECT_EQ(t.MaskLetter(0x93), 's');
  EXPECT_EQ(t.MaskLetter(0x10), 'P');  // still marked
  EXPECT_FALSE(t.Marked(0x92));
  t.AddQuoteSet(FullQuoteSet);
  for (int b = 0; b < 256; ++b) {
    const bool control = b < 0x20 || (b >= 0x80 && b < 0xA0);
    EXPECT_EQ(t.Marked(static_cast<std::uint8_t>(b)), control) << b;
  }
  // Low controls travel as their value plus 0x40, high ones as their value less 0x20, so 0x9F
  // becomes 0x7F.
  EXPECT_EQ(t.MaskLetter(0x00), 0x40);
  EXPECT_EQ(t.MaskLetter(0x9F), 0x7F);
  t.Clear();
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(t.Marked(static_cast<std::uint8_t>(b)));
}

TEST(Quoting, DecodingIgnoresTheTable) {
  // A digit is a valid mask letter on input, although a sender would use 'Q' for 0x11.
  EXPECT_EQ(DecodeQuoted('1'), 0x11);
  EXPECT_EQ(DecodeQuoted('S'), 0x13);
  EXPECT_EQ(DecodeQuoted('q'), 0x91);
  EXPECT_EQ(DecodeQuoted('@'), 0x00);
  EXPECT_EQ(DecodeQuoted(0xFF), 0x9F);
}

// Each text is eight characters wide. Seven hours or more, and negative values, give the question
// mark.
TEST(Duration, Table) {
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "    0:00"},         {59, "    0:59"},        {125, "    2:05"},
      {600, "   10:00"},       {3599, "   59:59"},      {3725, " 1:02:05"},
      {6 * 3600 + 59 * 60 + 59, " 6:59:59"},          {7 * 3600, "       ?"},
      {24 * 3600, "       ?"},  {-1, "       ?"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

TEST(HostFileNames, DownloadKeepsOnlyTheLastComponentInTheTransferPath) {
  struct Case {
    std::string host, path;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {"PICTURE.GIF", "C:\\DL", "C:\\DL\\PICTURE.GIF"},
      {"PICTURE.GIF", "", "PICTURE.GIF"},
      {"PICTURE.GIF", "C:\\", "C:\\PICTURE.GIF"},
      {"PICTURE.GIF", "D:", "D:PICTURE.GIF"},
      {"D:\\X\\Y.TXT", "C:\\DL", "C:\\DL\\Y.TXT"},
      {"..\\..\\AUTOEXEC.BAT", "", "AUTOEXEC.BAT"},
      {"A:B.TXT", "", "B.TXT"},
      {"..\\/../X.TXT", "C:\\DL", "C:\\DL\\X.TXT"},  // '/' separates too
      {"", "C:\\DL", std::nullopt},
      {"C:\\DL\\", "", std::nullopt},
      {".", "", std::nullopt},
      {"X\\..", "", std::nullopt},
      {"CON", "", std::nullopt},
      {"NUL.TXT", "C:\\DL", std::nullopt},
      {"COM4.DAT", "", std::nullopt},
      {"LPT3", "", std::nullopt},
      {"AUX.", "", std::nullopt},
      {"CLOCK$", "", std::nullopt},
      {"clock$.dat", "C:\\DL", std::nullopt},
      {"COM5", "", "COM5"},
      {"CONFIG.SYS", "", "CONFIG.SYS"},
  };
  // A device name is refused with or without an extension and in either case, but COM5 is an
  // ordinary name.
  for (const Case& c : cases) EXPECT_EQ(DownloadTarget(c.host, c.path), c.target) << c.host;
}

TEST(HostFileNames, UpperCaseCoversThePcAccentedLetters) {
  EXPECT_EQ(PcUpper("abc.txt"), "ABC.TXT");
  EXPECT_EQ(PcUpper("\x81\x82\x84\x86\x87\x91\x94\xA4"), "\x9A\x90\x8E\x8F\x80\x92\x99\xA5");
  // These accented letters have no capital in the PC character set, so they fall back to the bare
  // letter.
  EXPECT_EQ(PcUpper("\xA0\x85\x88"), "AAE");
  EXPECT_EQ(PcUpper("\x9A\xE1{"), "\x9A\xE1{");
}

}  // namespace
}  // namespace vanto::test
