// Pasted text as the keys that type it.
#include "host/frontend/pasted_text.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace host {
namespace {

using Keys = std::vector<std::uint16_t>;

// A CR LF pair is one Enter, while a lone LF or CR is one each, so "a\r\nb\nc\rd" gives seven
// keys. What cannot be typed is dropped without harm to its neighbours: in the last case C3 lacks
// its continuation byte, yet the b after it still comes through, and the cut-off E2 96 at the end
// adds nothing.
TEST(PastedText, TypesItsCharactersInCodePage437AndItsLinesWithEnter) {
  namespace k = pc::key;
  const struct {
    const char* what;
    std::string utf8;
    Keys keys;
  } cases[] = {
      {"ASCII", "aZ 1", {k::Char('a'), k::Char('Z'), k::Char(' '), k::Char('1')}},
      {"line ends of every kind", "a\r\nb\nc\rd", {k::Char('a'), k::kEnter, k::Char('b'), k::kEnter, k::Char('c'), k::kEnter, k::Char('d')}},
      {"a tab", "a\tb", {k::Char('a'), k::kTab, k::Char('b')}},
      {"code page 437", "\xc3\xa9\xe2\x96\x91\xc2\xbd", {k::Code(0, 0x82), k::Code(0, 0xB0), k::Code(0, 0xAB)}},
      {"not in the code page", "a\xe2\x82\xac\xf0\x9f\x98\x80" "b", {k::Char('a'), k::Char('b')}},
      {"other control characters", "a\x1b\x07\x7f" "b", {k::Char('a'), k::Char('b')}},
      {"not UTF-8", "a\xff\xc3" "b\xe2\x96", {k::Char('a'), k::Char('b')}},
  };
  for (const auto& c : cases) {
    Keys keys;
    AppendPastedKeys(c.utf8, keys);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

}  // namespace
}  // namespace host
