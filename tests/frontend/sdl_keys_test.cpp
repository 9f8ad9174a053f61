/*
 * Turns lists of SDL key and text events into key codes with SdlKeys and compares them with the
 * codes a PC BIOS would give. SDL reports a typed character twice, as a key going down and as
 * text, so the cases check that exactly one of the two produces the code. Translate plays one
 * poll: the events in order, then EndOfEvents, which settles what is still undecided. The last
 * test sends the same keys through KeyDecoder as terminal bytes and expects both routes to agree,
 * so a change to the codes of one side must be made on the other too.
 */
#include "host/frontend/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/frontend/key_decoder.h"

namespace host {
namespace {

using Keys = std::vector<std::uint16_t>;

// One event of a poll: a key going down, or the text it typed.
struct Event {
  SDL_Keycode sym = 0;
  Uint16 mod = 0;
  // Decides the kind of event: when it is set, sym and mod are not looked at.
  const char* text = nullptr;  // a text event when set
};
Event Key(SDL_Keycode sym, Uint16 mod = 0) { return {sym, mod, nullptr}; }
Event Text(const char* text) { return {0, 0, text}; }

// Starts with a new SdlKeys, so a key held back in one row cannot affect another. The counter is
// optional, for callers that care about the full-screen action.
Keys Translate(const std::vector<Event>& events, int* full_screen = nullptr) {
  SdlKeys sdl;
  Keys keys;
  for (const Event& e : events) {
    if (e.text) {
      sdl.TextInput(e.text, keys);
      continue;
    }
    // Zeroed first, so the fields not set below, such as the scancode, have a fixed value.
    SDL_Keysym k{};
    k.sym = e.sym;
    k.mod = e.mod;
    // KeyDown comes first in the condition, so it runs for every key event even when no counter
    // was passed.
    if (sdl.KeyDown(k, keys) == SdlKeys::Action::kToggleFullScreen && full_screen) ++*full_screen;
  }
  // A Right Alt key may wait for its text. In the row with only Right Alt and "a" no later event
  // settles it, so its code, 0x1E00, has to come from this call.
  sdl.EndOfEvents(keys);
  return keys;
}

TEST(SdlKeys, EventsGiveTheBiosCodes) {
  // Right Alt is decided by the text that follows. With "q" and the text "@" the layout has typed
  // something else, so only 0x0340 comes out; with "a" and the text "a" it was plain Alt, and
  // 0x1E00 comes once, not twice. The euro sign also counts as typed by the layout: it has no code
  // here, and Alt-e must not appear in its place. A new key settles the one before it first, so
  // 0x2000 for Alt-d stands ahead of the "x".
  struct Case {
    const char* what;
    // Text is sometimes dropped: after Ctrl-a the "a" adds nothing to 0x1E01, and keypad 8 without
    // Num Lock gives 0x4800 and ignores its "8". With Num Lock on it is the other way round, and
    // only the text gives a code, 0x0938.
    std::vector<Event> events;
    // May be shorter than the list of events, as a combination without a code adds nothing: Ctrl-5
    // and Alt-comma are the last events of their rows and leave no trace.
    Keys keys;
  } cases[] = {
      // A character key sends its text; the key event alone types nothing.
      {"letters digits punctuation", {Key('a'), Text("a"), Key('z', KMOD_LSHIFT), Text("Z"),
                                      Key('1'), Text("1"), Key(' '), Text(" ")},
       {0x1E61, 0x2C5A, 0x0231, 0x3920}},
      {"a layout's letters", {Key(0xE9), Text("\xc3\xa9"), Key(0xFC), Text("\xc3\xbc"), Key('z'), Text("y")},
       {0x0082, 0x0081, 0x1579}},
      {"text outside the code page", {Text("\xe2\x82\xac"), Text("x")}, {0x2D78}},
      {"text of several characters", {Text("ab")}, {0x1E61, 0x3062}},
      {"enter esc backspace tab", {Key(SDLK_RETURN), Key(SDLK_ESCAPE), Key(SDLK_BACKSPACE),
                                   Key(SDLK_TAB), Key(SDLK_TAB, KMOD_LSHIFT), Key(SDLK_KP_ENTER)},
       {0x1C0D, 0x011B, 0x0E08, 0x0F09, 0x0F00, 0x1C0D}},
      {"ctrl with enter and backspace", {Key(SDLK_RETURN, KMOD_LCTRL), Key(SDLK_BACKSPACE, KMOD_RCTRL)},
       {0x1C0A, 0x0E7F}},
      // Ctrl and Alt: the key event gives the code, the text is dropped.
      {"ctrl letters", {Key('a', KMOD_LCTRL), Text("a"), Key('z', KMOD_RCTRL | KMOD_LSHIFT)},
       {0x1E01, 0x2C1A}},
      {"ctrl punctuation", {Key('2', KMOD_LCTRL), Key('6', KMOD_LCTRL), Key('-', KMOD_LCTRL),
                            Key('[', KMOD_LCTRL), Key('\\', KMOD_LCTRL), Key(']', KMOD_LCTRL),
                            Key('5', KMOD_LCTRL)},
       {0x0300, 0x071E, 0x0C1F, 0x1A1B, 0x2B1C, 0x1B1D}},
      {"alt letters and digits", {Key('x', KMOD_LALT), Text("x"), Key('1', KMOD_LALT),
                                  Key('0', KMOD_LALT), Key('-', KMOD_LALT), Key('=', KMOD_LALT),
                                  Key(',', KMOD_LALT)},
       {0x2D00, 0x7800, 0x8100, 0x8200, 0x8300}},
      {"alt wins over ctrl", {Key('a', KMOD_LALT | KMOD_LCTRL)}, {0x1E00}},
      // Right Alt is Alt unless the layout types something else with it.
      {"right alt as alt", {Key('a', KMOD_RALT)}, {0x1E00}},
      {"right alt as alt with the key's own text", {Key('a', KMOD_RALT), Text("a")}, {0x1E00}},
      {"right alt as altgr", {Key('q', KMOD_RALT), Text("@"), Key('e', KMOD_RALT), Text("\xe2\x82\xac")},
       {0x0340}},
      {"right alt settled by the next key", {Key('d', KMOD_RALT), Key('x'), Text("x")}, {0x2000, 0x2D78}},
      // The forty macro keys and F11, F12.
      {"function keys", {Key(SDLK_F1), Key(SDLK_F10), Key(SDLK_F11), Key(SDLK_F12)},
       {0x3B00, 0x4400, 0x8500, 0x8600}},
      {"shift ctrl alt function keys", {Key(SDLK_F1, KMOD_LSHIFT), Key(SDLK_F10, KMOD_RSHIFT),
                                        Key(SDLK_F1, KMOD_LCTRL), Key(SDLK_F10, KMOD_RCTRL),
                                        Key(SDLK_F1, KMOD_LALT), Key(SDLK_F10, KMOD_RALT),
                                        Key(SDLK_F3, KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT)},
       {0x5400, 0x5D00, 0x5E00, 0x6700, 0x6800, 0x7100, 0x6A00}},
      {"modified F11 F12", {Key(SDLK_F11, KMOD_LSHIFT), Key(SDLK_F12, KMOD_LCTRL), Key(SDLK_F12, KMOD_LALT)},
       {0x8700, 0x8A00, 0x8C00}},
      // The cursor block and the keypad.
      {"cursor block", {Key(SDLK_UP), Key(SDLK_DOWN), Key(SDLK_LEFT), Key(SDLK_RIGHT), Key(SDLK_HOME),
                        Key(SDLK_END), Key(SDLK_PAGEUP), Key(SDLK_PAGEDOWN), Key(SDLK_INSERT),
                        Key(SDLK_DELETE)},
       {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"ctrl cursor block", {Key(SDLK_LEFT, KMOD_LCTRL), Key(SDLK_RIGHT, KMOD_LCTRL),
                             Key(SDLK_HOME, KMOD_LCTRL), Key(SDLK_END, KMOD_LCTRL),
                             Key(SDLK_PAGEUP, KMOD_LCTRL), Key(SDLK_PAGEDOWN, KMOD_LCTRL),
                             Key(SDLK_UP, KMOD_LCTRL), Key(SDLK_LEFT, KMOD_LSHIFT), Key(SDLK_HOME, KMOD_LALT)},
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600, 0x4800, 0x4B00, 0x4700}},
      {"keypad without num lock", {Key(SDLK_KP_8), Text("8"), Key(SDLK_KP_3), Key(SDLK_KP_PERIOD)},
       {0x4800, 0x5100, 0x5300}},
      {"keypad with num lock types digits", {Key(SDLK_KP_8, KMOD_NUM), Text("8")}, {0x0938}},
      // Keys the PC keyboard does not have give nothing.
      {"keys without a code", {Key(SDLK_LSHIFT), Key(SDLK_CAPSLOCK), Key(SDLK_PRINTSCREEN), Key(SDLK_LGUI)},
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate(c.events), c.keys) << c.what;
}

TEST(SdlKeys, AltEnterTogglesFullScreenAndTypesNothing) {
  int toggles = 0;
  // The "\r" that follows the first Enter must be dropped too. The second toggle uses Right Alt,
  // which acts at once here, with no text to wait for.
  EXPECT_EQ(Translate({Key(SDLK_RETURN, KMOD_LALT), Text("\r"), Key(SDLK_KP_ENTER, KMOD_RALT)}, &toggles),
            Keys{});
  EXPECT_EQ(toggles, 2);
}

// The same key pressed in a terminal and in the window gives the same code.
TEST(SharedKeyMap, TerminalAndWindowAgree) {
  struct Case {
    const char* what;
    // The ctrl-@ row is built with a length, since a literal holding just a zero byte would become
    // an empty string.
    std::string terminal;  // what xterm sends
    std::vector<Event> window;
  } cases[] = {
      {"letter", "q", {Key('q'), Text("q")}},
      {"capital", "Q", {Key('q', KMOD_LSHIFT), Text("Q")}},
      {"code page 437 letter", "\xc3\xa9", {Key(0xE9), Text("\xc3\xa9")}},
      {"enter", "\r", {Key(SDLK_RETURN)}},
      {"backspace", "\x7f", {Key(SDLK_BACKSPACE)}},
      {"shift-tab", "\x1b[Z", {Key(SDLK_TAB, KMOD_LSHIFT)}},
      {"ctrl-c", "\x03", {Key('c', KMOD_LCTRL)}},
      {"ctrl-]", "\x1d", {Key(']', KMOD_LCTRL)}},
      {"ctrl-@", std::string(1, '\0'), {Key('2', KMOD_LCTRL)}},
      {"alt-x", "\x1bx", {Key('x', KMOD_LALT)}},
      {"alt-5", "\x1b" "5", {Key('5', KMOD_LALT)}},
      {"alt-equals", "\x1b=", {Key('=', KMOD_LALT)}},
      {"F1", "\x1bOP", {Key(SDLK_F1)}},
      {"F12", "\x1b[24~", {Key(SDLK_F12)}},
      {"shift-F3", "\x1b[1;2R", {Key(SDLK_F3, KMOD_LSHIFT)}},
      {"ctrl-F7", "\x1b[18;5~", {Key(SDLK_F7, KMOD_LCTRL)}},
      {"alt-F10", "\x1b[21;3~", {Key(SDLK_F10, KMOD_LALT)}},
      {"ctrl-alt-F2 is alt-F2", "\x1b[1;7Q", {Key(SDLK_F2, KMOD_LALT | KMOD_LCTRL)}},
      {"shift-F11", "\x1b[23;2~", {Key(SDLK_F11, KMOD_LSHIFT)}},
      {"home", "\x1b[H", {Key(SDLK_HOME)}},
      {"ctrl-pgdn", "\x1b[6;5~", {Key(SDLK_PAGEDOWN, KMOD_LCTRL)}},
      {"ctrl-right", "\x1b[1;5C", {Key(SDLK_RIGHT, KMOD_LCTRL)}},
      {"shift-up is up", "\x1b[1;2A", {Key(SDLK_UP, KMOD_LSHIFT)}},
      {"del", "\x1b[3~", {Key(SDLK_DELETE)}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    Keys from_terminal;
    // TimePassed is not called, so a row here must be complete in itself; a lone Esc would stay
    // pending and give no key.
    decoder.Feed(c.terminal, from_terminal);
    const Keys from_window = Translate(c.window);
    // Exactly one code is required, because two empty lists would also compare equal and hide a
    // key that neither side knows. Ctrl-Alt-F2 shows the shared order of modifiers: 7 on the
    // terminal side is Alt and Ctrl, and both sides give Alt-F2, 0x6900.
    ASSERT_EQ(from_terminal.size(), 1u) << c.what;
    EXPECT_EQ(from_window, from_terminal) << c.what;
  }
}

}  // namespace
}  // namespace host
