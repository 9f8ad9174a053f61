#include "host/frontend/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

using Keys = std::vector<std::uint16_t>;

struct Case {
  const char* what;
  // A std::string and not a C string, because the ctrl-@ row contains a zero byte; that row gives
  // its length, or the text would end there.
  std::string bytes;
  Keys keys;
  // The lone Esc row needs this: without it 0x1B stays pending and no key comes out.
  bool wait_over = false;  // report the Esc wait as over after the bytes
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Typed characters with the scan codes of their keys.
      {"printable", "aZ1 ~", {0x1E61, 0x2C5A, 0x0231, 0x3920, 0x297E}},
      {"enter as CR and LF", "\r\n", {0x1C0D, 0x1C0D}},
      {"backspace as DEL and BS", "\x7f\x08", {0x0E08, 0x0E08}},
      {"tab and shift-tab", "\t\x1b[Z", {0x0F09, 0x0F00}},
      {"ctrl letters", std::string("\x01\x03\x1a", 3), {0x1E01, 0x2E03, 0x2C1A}},
      {"ctrl-@ and ctrl-backslash", std::string("\x00\x1c", 2), {0x0300, 0x2B1C}},
      // Alt as an Esc prefix.
      {"alt letters", "\x1b" "a\x1bX", {0x1E00, 0x2D00}},
      {"alt digits", "\x1b" "1\x1b" "9\x1b" "0", {0x7800, 0x8000, 0x8100}},
      {"alt minus and equals", "\x1b-\x1b=", {0x8200, 0x8300}},
      {"alt with a key that has no code", "\x1b,x", {0x2D78}},
      // Function keys in the xterm, vt220, linux console and rxvt forms.
      {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"F1-F5 as CSI n~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"F11 F12", "\x1b[23~\x1b[24~", {0x8500, 0x8600}},
      {"linux console F1-F5", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"xterm modifiers on F1-F4", "\x1b[1;2P\x1b[1;5Q\x1b[1;3S", {0x5400, 0x5F00, 0x6B00}},
      {"xterm modifiers on F5-F10", "\x1b[15;2~\x1b[17;5~\x1b[21;3~", {0x5800, 0x6300, 0x7100}},
      {"alt wins over ctrl and shift", "\x1b[1;8P\x1b[15;6~", {0x6800, 0x6200}},
      {"old SS3 modifier form", "\x1bO2P\x1bO5R", {0x5400, 0x6000}},
      {"modifiers on F11 F12", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", {0x8700, 0x8A00, 0x8B00}},
      {"shifted F keys as F13-F20", "\x1b[25~\x1b[29~\x1b[34~", {0x5600, 0x5900, 0x5D00}},
      {"rxvt ctrl and shift suffixes", "\x1b[11^\x1b[21$\x1b[25^", {0x5E00, 0x5D00, 0x6000}},
      {"alt as esc prefix on sequences", "\x1b\x1b[11~\x1b\x1bOQ", {0x6800, 0x6900}},
      // Cursor keys.
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"home in every form", "\x1b[H\x1b[1~\x1b[7~\x1bOH", {0x4700, 0x4700, 0x4700, 0x4700}},
      {"end in every form", "\x1b[F\x1b[4~\x1b[8~\x1bOF", {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"ctrl cursor keys", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
      {"rxvt ctrl cursor keys", "\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
      {"shift and plain-only ctrl leave keys as they are", "\x1b[1;2A\x1b[a\x1b[1;5A\x1b[3;5~",
       {0x4800, 0x4800, 0x4800, 0x5300}},
      // Esc alone, after the wait.
      {"lone esc", "\x1b", {0x011B}, true},
      {"two escs", "\x1b\x1b", {0x011B, 0x011B}, true},
      {"esc then alt letter", "\x1b\x1bq", {0x011B, 0x1000}},
      {"alt-O is esc O with nothing after", "\x1bO", {0x1800}, true},
      {"esc before a non-ASCII character", "\x1b\xc3\xa9", {0x011B, 0x0082}},
      // Sequences no key sends are dropped whole.
      {"unknown tilde number", "\x1b[99~x", {0x2D78}},
      {"private parameters", "\x1b[?1;2cy", {0x1579}},
      {"a bracketed paste is text, not keys", "\x1b[200~a\x1b[201~", {}},
      {"the terminal's sizes in pixels and in cells", "\x1b[4;600;800tq\x1b[6;16;8t\x1b[8;25;80t", {0x1071}},
      {"unknown SS3 and linux finals", "\x1bOx\x1b[[Z", {}},
      {"parameters longer than any key", "\x1b[" + std::string(40, '1') + "~z", {0x2C7A}},
      {"sequence cut by a control byte", "\x1b[1\r", {0x1C0D}},
      {"incomplete sequence when the wait is over", "\x1b[1;5", {}, true},
      // UTF-8 text: code page 437 characters only.
      {"code page 437 letters", "\xc3\xa9\xc3\xbc\xc2\xa3\xc3\x9f", {0x0082, 0x0081, 0x009C, 0x00E1}},
      {"characters outside the code page", "\xe2\x82\xac\xe4\xb8\xad\xf0\x9f\x98\x80", {}},
      // Alt as the eighth bit, where the bytes cannot be UTF-8 text: a byte
      // that starts no character (F8 is Alt-x), a lead byte followed by
      // something else or by nothing, a sequence that is not a character.
      {"8-bit alt that cannot start UTF-8", "\xf8\xb1\xbd", {0x2D00, 0x7800, 0x8300}},
      {"8-bit alt before ASCII", "\xd8q", {0x2D00, 0x1071}},
      {"8-bit alt alone", "\xe1", {0x1E00}, true},
      {"8-bit alt twice", "\xe1\xf8", {0x1E00, 0x2D00}},
      {"8-bit alt with no BIOS code", "\x80\xff\xc0\xaf", {}},
      {"not a character: each byte is alt", "\xed\xa0\x80\xc3" "a", {0x3200, 0x2E00, 0x1E61}},
      // Each such byte is one whole key: the eighth-bit forms of '[' and
      // 'O' start no sequence, and that of Esc is Esc.
      {"8-bit alt of [ and O start nothing", "\xdb\xcf", {0x1800}, true},
      {"8-bit esc is one esc", "\x9b", {0x011B}, true},
      {"cut 3-byte character with an 8-bit esc in it", "\xe2\x9b" "x", {0x3000, 0x011B, 0x2D78}},
  };
  return cases;
}

// The bytes in one read, or one read a byte.
void Feed(KeyDecoder& decoder, std::string_view bytes, bool byte_by_byte, Keys& keys) {
  if (byte_by_byte) {
    for (const char b : bytes) decoder.Feed(std::string_view(&b, 1), keys);
  } else {
    decoder.Feed(bytes, keys);
  }
}

Keys Decode(const Case& c, bool byte_by_byte) {
  KeyDecoder decoder;
  Keys keys;
  Feed(decoder, c.bytes, byte_by_byte, keys);
  if (c.wait_over) decoder.TimePassed(keys);
  EXPECT_FALSE(decoder.pending()) << c.what;
  return keys;
}

TEST(KeyDecoder, DecodesEveryKeyFamily) {
  for (const Case& c : Cases()) EXPECT_EQ(Decode(c, false), c.keys) << c.what;
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
  for (const Case& c : Cases()) EXPECT_EQ(Decode(c, true), c.keys) << c.what;
}

TEST(KeyDecoder, EscWaitsUntilTheTimePassesAndThenForNothingMore) {
  KeyDecoder decoder;
  Keys keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.TimePassed(keys);
  EXPECT_EQ(keys, Keys{0x011B});
  EXPECT_FALSE(decoder.pending());
  decoder.TimePassed(keys);  // nothing pending: no second Esc
  // After the wait "[" and "A" are plain characters, 0x1A5B and 0x1E41, and not the up arrow,
  // 0x4800. They follow the first Esc in the list because Feed appends.
  decoder.Feed("[A", keys);  // no longer part of a sequence
  EXPECT_EQ(keys, (Keys{0x011B, 0x1A5B, 0x1E41}));

  // The rest of a sequence arriving in a later read joins it.
  keys.clear();
  decoder.Feed("\x1b[1;", keys);
  EXPECT_TRUE(decoder.pending());
  decoder.Feed("5C", keys);
  EXPECT_EQ(keys, Keys{0x7400});
}

TEST(KeyDecoder, TheTerminalsSizesInPixelsAreTakenNotTyped) {
  using Size = KeyDecoder::PixelSize;
  struct PixelCase {
    const char* what;
    std::string bytes;
    std::optional<Size> area, cell;
    Keys keys;
  } cases[] = {
      {"text area", "\x1b[4;600;800t", Size{800, 600}, std::nullopt, {}},
      {"cell between keys", "a\x1b[6;16;8tb", std::nullopt, Size{8, 16}, {0x1E61, 0x3062}},
      {"both, the later of each kind kept", "\x1b[4;1;1t\x1b[4;690;1100t\x1b[6;23;11t", Size{1100, 690}, Size{11, 23}, {}},
      {"zeros as told", "\x1b[4;0;0t\x1b[6;0;0t", Size{0, 0}, Size{0, 0}, {}},
      {"short, private or other reports", "\x1b[4;600t\x1b[?4;600;800t\x1b[8;25;80t\x1b[6;1;2;3t", std::nullopt,
       std::nullopt, {}},
  };
  for (const PixelCase& c : cases) {
    for (const bool byte_by_byte : {false, true}) {
      KeyDecoder decoder;
      Keys keys;
      Feed(decoder, c.bytes, byte_by_byte, keys);
      EXPECT_EQ(keys, c.keys) << c.what;
      EXPECT_EQ(decoder.TakeTextAreaPixels(), c.area) << c.what;
      EXPECT_EQ(decoder.TakeCellPixels(), c.cell) << c.what;
      EXPECT_FALSE(decoder.TakeTextAreaPixels() || decoder.TakeCellPixels()) << c.what << ": taken once";
    }
  }
}

TEST(KeyDecoder, LinuxAndRxvtSendShiftF1F2AsF11F12) {
  EXPECT_TRUE(KeyDecoder::ShiftsF11F12("linux"));
  // The name has a suffix here, so comparing the whole name with "rxvt" would not be enough.
  EXPECT_TRUE(KeyDecoder::ShiftsF11F12("rxvt-unicode-256color"));
  EXPECT_FALSE(KeyDecoder::ShiftsF11F12("xterm-256color"));
  EXPECT_FALSE(KeyDecoder::ShiftsF11F12("tmux-256color"));

  KeyDecoder decoder(true);
  Keys keys;
  // With the setting on, 23~ and 24~ are Shift-F1 and Shift-F2 (0x5400, 0x5500) where the table
  // above has F11 and F12. The "^" form of 24 becomes Ctrl-F2, 0x5F00, while 25~ is Shift-F3 with
  // either setting.
  decoder.Feed("\x1b[23~\x1b[24~\x1b[24^\x1b[25~", keys);
  EXPECT_EQ(keys, (Keys{0x5400, 0x5500, 0x5F00, 0x5600}));
}

TEST(KeyDecoder, ABracketedPasteIsTextNotKeys) {
  // Keys around it stay keys; the paste, Esc and sequences in it included,
  // is text, whole however the reads split it and however long they take.
  const std::string sent = "a\x1b[200~x\r\x1b[Ay\x1b\x1b[201~b";
  for (const bool byte_by_byte : {false, true}) {
    KeyDecoder decoder;
    Keys keys;
    if (byte_by_byte) {
      for (std::size_t i = 0; i < sent.size(); ++i) {
        decoder.Feed(std::string_view(&sent[i], 1), keys);
        // A slow terminal: inside the paste the wait for an Esc's next
        // byte does not end it.
        if (i > 8 && i < 20) {
          EXPECT_FALSE(decoder.pending());
          decoder.TimePassed(keys);
        }
      }
    } else {
      decoder.Feed(sent, keys);
    }
    EXPECT_EQ(keys, (Keys{0x1E61, 0x3062})) << byte_by_byte;
    EXPECT_EQ(decoder.TakePasted(), "x\r\x1b[Ay\x1b") << byte_by_byte;
    EXPECT_EQ(decoder.TakePasted(), "");
  }
}

}  // namespace
}  // namespace host
