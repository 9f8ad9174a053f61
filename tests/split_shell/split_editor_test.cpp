// The typing-row editor's keys: each case types keys in split mode, ends
// the line with Enter and checks what was sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/split_screen.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

namespace key = pc::key;
using Keys = std::vector<std::uint16_t>;

Keys Text(std::string_view s) {
  Keys k;
  for (char c : s) k.push_back(key::Char(c));
  return k;
}
// Lets the table chain typed text and special keys. The left side is taken by value and extended,
// so the operands stay unchanged.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The round brackets matter: braces would make a list of two keys, k and n, and not n copies of k.
Keys Repeat(std::uint16_t k, int n) { return Keys(static_cast<std::size_t>(n), k); }

// A control character's code is its letter's place in the alphabet, so Ctrl-D is 4. Ctrl-Q is a
// prefix: it takes the next key with it, even one that then does nothing.
constexpr char kCtrlD = 4, kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19, kCtrlT = 20, kCtrlV = 22,
               kCtrlY = 25;
Keys Ctrl(char c) { return {key::Char(c)}; }

struct EditCase {
  // Used in the test's name, so it must be unique, with letters, digits and underscores only.
  const char* name;
  Keys keys;
  std::string sent;  // without the CR that Enter adds
};

class SplitEditor : public ::testing::TestWithParam<EditCase> {};

// Each case has a fresh harness, so overwrite mode or a half-finished Ctrl-Q cannot carry over to
// the next.
TEST_P(SplitEditor, KeysEditTheLine) {
  const EditCase& c = GetParam();
  VantoHarness h;
  h.Start();
  // Alt-S turns on split mode, without which the keys would go straight to the host.
  h.Key(key::Alt('s'));
  ASSERT_TRUE(h.RunUntilIdle());
  h.Keys(c.keys + Keys{key::kEnter});
  ASSERT_TRUE(h.RunUntilIdle());
  // Compares all that was sent, so an editing key that leaked to the host would fail the case too.
  EXPECT_EQ(h.TakeSent(), c.sent + "\r");
}

// Several cases push a key past its limit, where it must do nothing. In DelAndBackspace two Lefts
// put the cursor on c, Del leaves abd, Backspace leaves ad, and the Backspace at the start and Del
// at the end change nothing. Ctrl-T on a word removes it with the blank after it; on a blank it
// removes the blanks and then the next word in the same way, so "one  two three" becomes
// "onethree". After Ctrl-Q the Left key is swallowed, so d still lands at the end.
INSTANTIATE_TEST_SUITE_P(
    Keys, SplitEditor,
    ::testing::Values(
        EditCase{"HomeAndEnd", Text("abc") + Keys{key::kHome} + Text("X") + Keys{key::kEnd} + Text("Y"),
                 "XabcY"},
        EditCase{"LeftRightAndTheirControlKeys",
                 Text("abc") + Keys{key::kLeft, key::kLeft} + Text("X") + Keys{key::kRight} +
                     Ctrl(kCtrlD) + Ctrl(kCtrlD) + Text("Y") + Keys{key::kHome, key::kLeft} +
                     Ctrl(kCtrlS) + Text("Z"),
                 "ZaXbcY"},
        EditCase{"OverwriteThenInsertAgain",
                 Text("abcd") + Keys{key::kHome, key::kIns} + Text("XY") + Ctrl(kCtrlV) + Text("Z"),
                 "XYZcd"},
        EditCase{"OverwriteAtTheEndAppends", Text("ab") + Keys{key::kIns} + Text("cd"), "abcd"},
        EditCase{"DelAndBackspace",
                 Text("abcd") + Keys{key::kLeft, key::kLeft, key::kDel, key::kBackspace, key::kHome,
                                     key::kBackspace, key::kEnd, key::kDel},
                 "ad"},
        EditCase{"CtrlTOnAWord",
                 Text("one two three") + Keys{key::kHome} + Repeat(key::kRight, 4) + Ctrl(kCtrlT),
                 "one three"},
        EditCase{"CtrlTOnABlank",
                 Text("one  two three") + Keys{key::kHome} + Repeat(key::kRight, 3) + Ctrl(kCtrlT),
                 "onethree"},
        EditCase{"CtrlTAtTheEndDoesNothing", Text("one") + Ctrl(kCtrlT), "one"},
        EditCase{"CtrlYEmptiesTheLine", Text("abc") + Ctrl(kCtrlY) + Text("z"), "z"},
        // The line on entry is what a command key left, here F1.
        EditCase{"CtrlRRestoresTheLineOnEntry",
                 Text("abc") + Keys{key::F(1)} + Text("def") + Ctrl(kCtrlR) + Text("!"), "abc!"},
        EditCase{"QuickStartAndEnd",
                 Text("abcdef") + Ctrl(kCtrlQ) + Text("s") + Text("X") + Ctrl(kCtrlQ) +
                     Ctrl(kCtrlD) + Text("Y"),
                 "XabcdefY"},
        EditCase{"QuickDeleteToTheEnd",
                 Text("abcdef") + Repeat(key::kLeft, 3) + Ctrl(kCtrlQ) + Text("Y"), "abc"},
        EditCase{"QuickWithAnotherLetterDoesNothing",
                 Text("abc") + Ctrl(kCtrlQ) + Text("k") + Ctrl(kCtrlQ) + Keys{key::kLeft} +
                     Text("d"),
                 "abcd"},
        EditCase{"OtherControlCharactersAreIgnored", Text("a\tb") + Ctrl('\x01') + Text("c"),
                 "abc"},
        EditCase{"EscClearsAndEndsTheLine", Text("abc\x1b") + Text("d"), "d"},
        EditCase{"HighCharactersAreTyped", Keys{key::Code(0, 0x82)} + Text("t"), "\x82t"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vanto::test
