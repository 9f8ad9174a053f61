#include "host/frontend/key_decoder.h"

#include "host/frontend/key_map.h"
#include "pc/keyboard.h"

namespace host {

namespace {

using Keys = std::vector<std::uint16_t>;

using Mods = KeyMods;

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
constexpr std::size_t kMaxReportParams = 64;

}  // namespace

bool KeyDecoder::ShiftsF11F12(std::string_view term) {
  return term.starts_with("linux") || term.starts_with("rxvt");
}

void KeyDecoder::Feed(std::string_view bytes, Keys& keys) {
  for (const char c : bytes) Step(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::TimePassed(Keys& keys) {
  if (state_ == State::kPaste) return;  // a paste ends with its own sequence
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
    case State::kUtf8:
      // A lead byte with nothing after it was an 8-bit Alt key.
      state_ = State::kGround;
      MetaBytes(keys);
      return;
    default: break;
  }
  state_ = State::kGround;
}

void KeyDecoder::Meta(std::uint8_t b, Keys& keys) {
  // A terminal that sends Alt by setting the eighth bit: Alt and the key
  // without it.  The byte is a whole key: its '[' and 'O' start no
  // sequence, and Alt-Esc is Esc.
  const auto low = static_cast<std::uint8_t>(b & 0x7F);
  if (low == 0x1B) {
    keys.push_back(pc::key::kEsc);
  } else if (low >= 0x20 && low < 0x7F) {
    if (const std::uint16_t code = CharKeyCode(static_cast<char>(low), {.alt = true})) keys.push_back(code);
  }
  // Alt with a control character has no BIOS code: dropped.
}

void KeyDecoder::MetaBytes(Keys& keys) {
  for (int i = 0; i < utf8_count_; ++i) Meta(utf8_bytes_[i], keys);
  utf8_count_ = 0;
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
        keys.push_back(FunctionKeyCode(b - 'A' + 1, m));
      } else if (b < 0x40 || b > 0x7E) {
        Ground(b, keys);
      }
      return;
    case State::kUtf8: Utf8(b, keys); return;
    case State::kPaste: Paste(b); return;
  }
}

void KeyDecoder::Paste(std::uint8_t b) {
  static constexpr std::string_view kEnd = "\x1b[201~";
  paste_ += static_cast<char>(b);
  if (paste_.size() >= kEnd.size() && std::string_view(paste_).substr(paste_.size() - kEnd.size()) == kEnd) {
    paste_.resize(paste_.size() - kEnd.size());
    pasted_ += paste_;
    paste_.clear();
    state_ = State::kGround;
    return;
  }
  // Past the most that is kept, only the end is looked for.
  if (paste_.size() > kMaxPaste + kEnd.size()) paste_.erase(kMaxPaste, 1);
}

namespace {
// A byte typed as itself: a control character or printable ASCII.
std::uint16_t ControlOrChar(std::uint8_t b) {
  return b < 0x20 || b == 0x7F ? ControlByteCode(b) : TypedCharCode(b);
}
}  // namespace

void KeyDecoder::Ground(std::uint8_t b, Keys& keys) {
  if (b == 0x1B) {
    state_ = State::kEsc;
  } else if (b < 0x80) {
    keys.push_back(ControlOrChar(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    utf8_length_ = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    utf8_left_ = utf8_length_ - 1;
    code_point_ = b & (0x7F >> utf8_length_);
    utf8_bytes_[0] = b;
    utf8_count_ = 1;
    state_ = State::kUtf8;
  } else {
    // A byte that cannot start a UTF-8 character: an 8-bit Alt key.
    Meta(b, keys);
  }
}

void KeyDecoder::AfterEsc(std::uint8_t b, Keys& keys) {
  if (b == '[') {
    StartSequence(State::kCsi, false);
  } else if (b == 'O') {
    StartSequence(State::kSs3, false);
  } else if (b == 0x1B) {
    state_ = State::kEscEsc;
  } else if (b >= 0x20 && b < 0x7F) {
    if (const std::uint16_t code = CharKeyCode(static_cast<char>(b), {.alt = true})) keys.push_back(code);
  } else if (b >= 0x80) {
    // Esc typed just before a non-ASCII character.
    keys.push_back(pc::key::kEsc);
    Ground(b, keys);
  }
  // Alt with any other key has no BIOS code: dropped.
}

void KeyDecoder::Utf8(std::uint8_t b, Keys& keys) {
  if ((b & 0xC0) != 0x80) {
    // Not UTF-8 after all: what came so far were 8-bit Alt keys.
    state_ = State::kGround;
    MetaBytes(keys);
    Ground(b, keys);
    return;
  }
  utf8_bytes_[utf8_count_++] = b;
  code_point_ = (code_point_ << 6) | (b & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  const char32_t cp = code_point_;
  const bool valid = (utf8_length_ == 2) ||
                     (utf8_length_ == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                     (utf8_length_ == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
  if (!valid) {
    MetaBytes(keys);
    return;
  }
  utf8_count_ = 0;
  if (const std::uint16_t code = TypedCharCode(cp)) keys.push_back(code);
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
    // The terminal's own reports ("CSI ? ... c") are longer than any key.
    const std::size_t limit = !params_.empty() && params_[0] == '?' ? kMaxReportParams : kMaxParams;
    if (params_.size() < limit) {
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
  if (csi && final_byte == 'c' && !overlong_ && params_.size() > 1 && params_[0] == '?' &&
      ParseParams(params_.substr(1), p)) {
    device_attributes_ = std::move(p);  // the answer to the device-attributes query
    return;
  }
  if (overlong_ || !ParseParams(params_, p)) return;
  if (csi && final_byte == 't') {
    // The answers to the window-size queries in pixels; no key ends in 't'.
    if (p.size() == 3 && p[0] == 4) text_area_pixels_ = PixelSize{p[2], p[1]};
    if (p.size() == 3 && p[0] == 6) cell_pixels_ = PixelSize{p[2], p[1]};
    return;
  }

  // CSI keeps the modifier in the second parameter; the old SS3 forms
  // ("ESC O 5 P") in the last.
  const int mod_param = csi ? (p.size() >= 2 ? p[1] : 1) : (p.empty() ? 1 : p.back());
  Mods m = XtermMods(mod_param);
  m.alt = m.alt || alt_prefix_;

  auto nav = [&](PcKey n) { keys.push_back(KeyCode(n, m)); };
  auto fkey = [&](int n) { keys.push_back(FunctionKeyCode(n, m)); };

  switch (final_byte) {
    case 'A': nav(PcKey::kUp); return;
    case 'B': nav(PcKey::kDown); return;
    case 'C': nav(PcKey::kRight); return;
    case 'D': nav(PcKey::kLeft); return;
    case 'H': nav(PcKey::kHome); return;
    case 'F': nav(PcKey::kEnd); return;
    case 'P': case 'Q': case 'R': case 'S': fkey(final_byte - 'P' + 1); return;
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt: Shift-arrows as CSI a-d, Ctrl-arrows as SS3 a-d.
      if (!csi) m.ctrl = true;
      static constexpr PcKey kArrows[] = {PcKey::kUp, PcKey::kDown, PcKey::kRight, PcKey::kLeft};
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
  if (final_byte == '~' && p[0] == 200 && p.size() == 1) {
    state_ = State::kPaste;  // a bracketed paste: its text follows
    paste_.clear();
    return;
  }
  if (final_byte == '^' || final_byte == '@') m.ctrl = true;
  if (final_byte == '$' || final_byte == '@') m.shift = true;
  const int n = p[0];
  switch (n) {
    case 1: case 7: nav(PcKey::kHome); return;
    case 2: nav(PcKey::kIns); return;
    case 3: nav(PcKey::kDel); return;
    case 4: case 8: nav(PcKey::kEnd); return;
    case 5: nav(PcKey::kPgUp); return;
    case 6: nav(PcKey::kPgDn); return;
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
