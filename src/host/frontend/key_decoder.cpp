#include "host/frontend/key_decoder.h"

#include "host/frontend/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace {

using Keys = std::vector<std::uint16_t>;

struct Mods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Mods XtermMods(int param) {
  Mods m;
  if (param < 2) return m;
  const int bits = param - 1;
  m.shift = bits & 1;
  m.alt = (bits & 2) || (bits & 8);
  m.ctrl = bits & 4;
  return m;
}

enum class Nav { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel };

// Shift and Alt leave these keys as they are; Ctrl has its own code only
// for the keys that had one on the 84-key keyboard.
std::uint16_t NavCode(Nav nav, const Mods& m) {
  namespace k = pc::key;
  switch (nav) {
    case Nav::kUp: return k::kUp;
    case Nav::kDown: return k::kDown;
    case Nav::kLeft: return m.ctrl ? k::kCtrlLeft : k::kLeft;
    case Nav::kRight: return m.ctrl ? k::kCtrlRight : k::kRight;
    case Nav::kHome: return m.ctrl ? k::kCtrlHome : k::kHome;
    case Nav::kEnd: return m.ctrl ? k::kCtrlEnd : k::kEnd;
    case Nav::kPgUp: return m.ctrl ? k::kCtrlPgUp : k::kPgUp;
    case Nav::kPgDn: return m.ctrl ? k::kCtrlPgDn : k::kPgDn;
    case Nav::kIns: return k::kIns;
    case Nav::kDel: return k::kDel;
  }
  return 0;
}

// F1..F12; Alt wins over Ctrl, Ctrl over Shift, as on the PC.
std::uint16_t FunctionCode(int n, const Mods& m) {
  namespace k = pc::key;
  if (n <= 10) {
    if (m.alt) return k::AltF(n);
    if (m.ctrl) return k::CtrlF(n);
    if (m.shift) return k::ShiftF(n);
    return k::F(n);
  }
  const int scan = (m.alt ? 0x8B : m.ctrl ? 0x89 : m.shift ? 0x87 : 0x85) + (n - 11);
  return static_cast<std::uint16_t>(scan << 8);
}

// A key typed as a single byte.
std::uint16_t PlainCode(std::uint8_t b) {
  namespace k = pc::key;
  switch (b) {
    case 0x00: return k::Code(0x03, 0x00);  // Ctrl-@
    case 0x0A: return k::kEnter;
    case 0x7F: return k::kBackspace;
    case 0x1C: return k::Code(0x2B, 0x1C);  // Ctrl-backslash
    case 0x1D: return k::Code(0x1B, 0x1D);  // Ctrl-]
    case 0x1E: return k::Code(0x07, 0x1E);  // Ctrl-^
    case 0x1F: return k::Code(0x0C, 0x1F);  // Ctrl-_
    default: return k::Char(static_cast<char>(b));
  }
}

// Splits "1;5" into numbers; false for private or sub-parameter forms.
bool ParseParams(const std::string& text, std::vector<int>& out) {
  out.assign(1, 0);
  for (const char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      // No key has a number this long; it only has to stay one.
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    } else {
      return false;
    }
  }
  if (text.empty()) out.clear();
  return true;
}

constexpr std::size_t kMaxParams = 16;

}  // namespace

bool KeyDecoder::ShiftsF11F12(std::string_view term) {
  return term.starts_with("linux") || term.starts_with("rxvt");
}

void KeyDecoder::Feed(std::string_view bytes, Keys& keys) {
  for (const char c : bytes) Step(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::TimePassed(Keys& keys) {
  switch (state_) {
    case State::kEsc: keys.push_back(pc::key::kEsc); break;
    case State::kEscEsc:
      keys.push_back(pc::key::kEsc);
      keys.push_back(pc::key::kEsc);
      break;
    case State::kSs3:
      if (params_.empty()) {
        if (alt_prefix_) keys.push_back(pc::key::kEsc);
        keys.push_back(pc::key::Alt('O'));
      }
      break;
    default: break;
  }
  state_ = State::kGround;
}

void KeyDecoder::StartSequence(State state, bool alt) {
  state_ = state;
  alt_prefix_ = alt;
  params_.clear();
  overlong_ = false;
}

void KeyDecoder::Step(std::uint8_t b, Keys& keys) {
  switch (state_) {
    case State::kGround: Ground(b, keys); return;
    case State::kEsc:
      state_ = State::kGround;
      AfterEsc(b, keys);
      return;
    case State::kEscEsc:
      if (b == '[' || b == 'O') {
        StartSequence(b == '[' ? State::kCsi : State::kSs3, true);
      } else {
        keys.push_back(pc::key::kEsc);
        state_ = State::kGround;
        AfterEsc(b, keys);
      }
      return;
    case State::kCsi:
    case State::kSs3:
      if (!Collect(b, keys)) {
        state_ = State::kGround;
        Ground(b, keys);
      }
      return;
    case State::kLinuxF:
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') {
        Mods m;
        m.alt = alt_prefix_;
        keys.push_back(FunctionCode(b - 'A' + 1, m));
      } else if (b < 0x40 || b > 0x7E) {
        Ground(b, keys);
      }
      return;
    case State::kUtf8: Utf8(b, keys); return;
  }
}

void KeyDecoder::Ground(std::uint8_t b, Keys& keys) {
  if (b == 0x1B) {
    state_ = State::kEsc;
  } else if (b < 0x80) {
    keys.push_back(PlainCode(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    utf8_length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    utf8_left_ = utf8_length_ - 1;
    code_point_ = b & (0x7F >> utf8_length_);
    state_ = State::kUtf8;
  }
  // Other bytes cannot start a UTF-8 character and are dropped.
}

void KeyDecoder::AfterEsc(std::uint8_t b, Keys& keys) {
  if (b == '[') {
    StartSequence(State::kCsi, false);
  } else if (b == 'O') {
    StartSequence(State::kSs3, false);
  } else if (b == 0x1B) {
    state_ = State::kEscEsc;
  } else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) {
    keys.push_back(pc::key::Alt(static_cast<char>(b)));
  } else if (b >= '0' && b <= '9') {
    const int scan = b == '0' ? 0x81 : 0x78 + (b - '1');
    keys.push_back(static_cast<std::uint16_t>(scan << 8));
  } else if (b == '-') {
    keys.push_back(0x8200);
  } else if (b == '=') {
    keys.push_back(0x8300);
  } else if (b >= 0x80) {
    // Esc typed just before a non-ASCII character.
    keys.push_back(pc::key::kEsc);
    Ground(b, keys);
  }
  // Alt with any other key has no BIOS code: dropped.
}

void KeyDecoder::Utf8(std::uint8_t b, Keys& keys) {
  if ((b & 0xC0) != 0x80) {
    state_ = State::kGround;
    Ground(b, keys);
    return;
  }
  code_point_ = (code_point_ << 6) | (b & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  const char32_t cp = code_point_;
  const bool valid = (utf8_length_ == 2) ||
                     (utf8_length_ == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                     (utf8_length_ == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
  if (!valid) return;
  if (const auto byte = Cp437FromUnicode(cp)) keys.push_back(pc::key::Char(static_cast<char>(*byte)));
}

bool KeyDecoder::Collect(std::uint8_t b, Keys& keys) {
  if (state_ == State::kCsi && params_.empty() && !overlong_ && b == '[') {
    state_ = State::kLinuxF;
    return true;
  }
  const bool digits_only = !params_.empty() && params_.find_first_not_of("0123456789") == std::string::npos;
  if (state_ == State::kCsi && b == '$' && digits_only) {
    Dispatch(b, keys);  // rxvt's Shift form of the keys ending in '~'
    return true;
  }
  if (b >= 0x20 && b <= 0x3F) {
    if (params_.size() < kMaxParams) {
      params_ += static_cast<char>(b);
    } else {
      overlong_ = true;
    }
    return true;
  }
  if (b >= 0x40 && b <= 0x7E) {
    Dispatch(b, keys);
    return true;
  }
  return false;
}

void KeyDecoder::Dispatch(std::uint8_t final_byte, Keys& keys) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  std::vector<int> p;
  if (overlong_ || !ParseParams(params_, p)) return;

  // CSI keeps the modifier in the second parameter; the old SS3 forms
  // ("ESC O 5 P") in the last.
  const int mod_param = csi ? (p.size() >= 2 ? p[1] : 1) : (p.empty() ? 1 : p.back());
  Mods m = XtermMods(mod_param);
  m.alt = m.alt || alt_prefix_;

  auto nav = [&](Nav n) { keys.push_back(NavCode(n, m)); };
  auto fkey = [&](int n) { keys.push_back(FunctionCode(n, m)); };

  switch (final_byte) {
    case 'A': nav(Nav::kUp); return;
    case 'B': nav(Nav::kDown); return;
    case 'C': nav(Nav::kRight); return;
    case 'D': nav(Nav::kLeft); return;
    case 'H': nav(Nav::kHome); return;
    case 'F': nav(Nav::kEnd); return;
    case 'P': case 'Q': case 'R': case 'S': fkey(final_byte - 'P' + 1); return;
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt: Shift-arrows as CSI a-d, Ctrl-arrows as SS3 a-d.
      if (!csi) m.ctrl = true;
      static constexpr Nav kArrows[] = {Nav::kUp, Nav::kDown, Nav::kRight, Nav::kLeft};
      nav(kArrows[final_byte - 'a']);
      return;
    }
    case 'Z':
      if (csi) keys.push_back(pc::key::kShiftTab);
      return;
    case 'M':
      if (!csi) keys.push_back(pc::key::kEnter);  // keypad Enter
      return;
    case '~': case '^': case '$': case '@': break;
    default: return;
  }

  if (!csi || p.empty()) return;
  if (final_byte == '^' || final_byte == '@') m.ctrl = true;
  if (final_byte == '$' || final_byte == '@') m.shift = true;
  const int n = p[0];
  switch (n) {
    case 1: case 7: nav(Nav::kHome); return;
    case 2: nav(Nav::kIns); return;
    case 3: nav(Nav::kDel); return;
    case 4: case 8: nav(Nav::kEnd); return;
    case 5: nav(Nav::kPgUp); return;
    case 6: nav(Nav::kPgDn); return;
    default: break;
  }
  if (n >= 11 && n <= 15) return fkey(n - 10);
  if (n >= 17 && n <= 21) return fkey(n - 11);
  if (n == 23 || n == 24) {
    if (!shifted_f11_f12_) return fkey(n - 12);
    m.shift = true;
    return fkey(n - 22);
  }
  // F13..F20 are Shift-F3..F10 on the terminals that send them.
  static constexpr int kShiftedF[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kShiftedF[i] == n) {
      m.shift = true;
      return fkey(i + 3);
    }
  }
}

}  // namespace host
