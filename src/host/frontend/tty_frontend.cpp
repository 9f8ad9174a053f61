#include "host/frontend/tty_frontend.h"

#include "host/frontend/pasted_text.h"
#include "host/frontend/sixel.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr int kBellGapMs = 200;
constexpr int kSixelGapMs = 200;
// How long the end waits for the answer to the device-attributes query.
constexpr int kAttributesWaitMs = 1000;
// How long a picture waits for the terminal's size in pixels, and the end
// for that answer.
constexpr int kPixelsWaitMs = 300;
// How long a message of the host stays on the screen.
constexpr int kNoticeMs = 8000;

// What the signal handlers write before giving the terminal back: the
// cursor goes to the terminal's last row (below the screen, wherever the
// screen sits in it) so that the shell does not write over it.
constexpr char kEmergencyReset[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?2004l\x1b[999H\r\n";
// Bracketed paste: the terminal marks pasted text, which is then typed as
// keys at a typist's pace instead of being taken for key sequences.
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

const char* EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TtyFrontend::TtyFrontend(const std::string& graphics, std::string title)
    : TtyFrontend(ParseTtyGraphics(graphics).value_or(TtyGraphics{}), std::move(title)) {}

TtyFrontend::TtyFrontend(const TtyGraphics& graphics, std::string title)
    : renderer_(graphics.depth.value_or(DetectColourDepth())),
      decoder_(KeyDecoder::ShiftsF11F12(EnvOrEmpty("TERM"))),
      ask_for_sixel_(graphics.way == "auto"),
      title_(std::move(title)) {
  renderer_.set_sixel(graphics.way == "sixel");
}

TtyFrontend::~TtyFrontend() { Close(); }

bool TtyFrontend::Open(std::string& error) {
  if (open_) return true;
  if (!isatty(kIn) || !isatty(kOut)) {
    error = "the terminal display needs a terminal on standard input and output"
            " (--display=none runs without one)";
    return false;
  }
  if (!terminal_.Open(kIn, kOut, kEmergencyReset, error)) return false;
  open_ = true;
  suspended_ = false;
  was_foreground_ = tcgetpgrp(kIn) == getpgrp();
  UpdateSize();
  std::string out;
  renderer_.Reset(out);
  out += kPasteOn;
  // Does the terminal draw sixel graphics?  The answer comes with the keys.
  if (ask_for_sixel_) {
    out += "\x1b[c";
    attributes_asked_ = true;
  }
  Write(out);
  return true;
}

void TtyFrontend::UpdateSize() {
  int rows = 0;
  int columns = 0;
  if (!terminal_.Size(rows, columns)) rows = columns = 0;
  term_rows_ = rows;
  term_columns_ = columns;
  renderer_.SetTerminalSize(rows, columns);
  int wide = 0, high = 0;
  pixels_from_window_ = TerminalPixelSize(kOut, wide, high);
  if (!pixels_from_window_) {
    wide = high = 0;
    if (area_rows_ > 0 && area_columns_ > 0 && rows > 0 && columns > 0) {
      // The text area the terminal told, in proportion to its cells now.
      wide = area_wide_ * columns / area_columns_;
      high = area_high_ * rows / area_rows_;
    }
  }
  renderer_.SetTerminalPixels(wide, high);
  AskForPixels();
}

void TtyFrontend::AskForPixels() {
  if (pixels_asked_ || pixels_from_window_ || !renderer_.sixel() || !open_ || suspended_) return;
  pixels_asked_ = pixels_owed_ = true;
  pixels_asked_ms_ = NowMs();
  Write("\x1b[14t\x1b[16t");
}

bool TtyFrontend::PixelsOwed() const { return pixels_owed_ && NowMs() - pixels_asked_ms_ < kPixelsWaitMs; }

void TtyFrontend::TakePixels() {
  bool changed = false;
  if (const auto area = decoder_.TakeTextAreaPixels(); area && area->width > 0 && area->height > 0) {
    area_wide_ = area->width;
    area_high_ = area->height;
    area_rows_ = term_rows_;
    area_columns_ = term_columns_;
    if (!pixels_from_window_) changed |= renderer_.SetTerminalPixels(area->width, area->height);
  }
  if (const auto cell = decoder_.TakeCellPixels()) {
    pixels_owed_ = false;  // the later of the two answers
    if (cell->width > 0 && cell->height > 0) changed |= renderer_.SetCellPixels(cell->width, cell->height);
  }
  if (changed) DrawPictureAgain();
}

void TtyFrontend::DrawPictureAgain() {
  if (!picture_shown_ || sixel_waiting_) return;  // a frame that waits is drawn anyway
  waiting_frame_ = shown_picture_;
  sixel_waiting_ = true;
}

void TtyFrontend::TellWhatIsHidden(const pc::Frame& screen) {
  const int rows = renderer_.hidden_rows();
  const int columns = renderer_.hidden_columns();
  if (rows == told_hidden_rows_ && columns == told_hidden_columns_) return;
  told_hidden_rows_ = rows;
  told_hidden_columns_ = columns;
  if (rows == 0 && columns == 0) return;
  // Short enough for one row of an 80-column terminal.
  const auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string text = std::to_string(term_columns_) + "x" + std::to_string(term_rows_) + " hides ";
  if (rows > 0) text += count(rows, "row");
  if (rows > 0 && columns > 0) text += " and ";
  if (columns > 0) text += count(columns, "column");
  text += ": ";
  if (rows > 0) text += "row " + std::to_string(screen.rows) + " stays at the bottom, ";
  text += "the rest follows the cursor";
  Notice(text);
}

void TtyFrontend::Present(const pc::Frame& screen) {
  if (!open_ || suspended_) return;
  sixel_waiting_ = false;
  if (!screen.text && renderer_.sixel() && (NowMs() - last_sixel_ms_ < kSixelGapMs || PixelsOwed())) {
    waiting_frame_ = screen;
    sixel_waiting_ = true;
    return;
  }
  Draw(screen);
}

void TtyFrontend::Draw(const pc::Frame& screen) {
  if (!screen.text && renderer_.sixel()) last_sixel_ms_ = NowMs();
  picture_shown_ = !screen.text;
  if (picture_shown_ && &screen != &shown_picture_) shown_picture_ = screen;
  std::string out;
  if (RawTerminal::TakeResized()) {
    // The terminal may have reflowed or cut what was there: start afresh.
    UpdateSize();
    renderer_.Reset(out);
  }
  if (renderer_.notice_shown() && NowMs() >= notice_until_ms_) renderer_.ClearNotice();
  renderer_.Render(screen, out);
  Write(out);
  TellWhatIsHidden(screen);
}

void TtyFrontend::PollKeys(std::vector<std::uint16_t>& keys) {
  if (!open_ || suspended_ || input_closed_) return;
  char buffer[256];
  for (;;) {
    const ssize_t n = read(kIn, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys);
      last_input_ms_ = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A read error is not the user leaving: the terminal may have been left
    // to another process group (a shell that died without giving it back),
    // which is put right; a terminal that hung up shows it in the wait.
    if (n < 0 && errno != EAGAIN) TakeForeground();
    break;
  }
  if (decoder_.pending() && NowMs() - last_input_ms_ >= KeyDecoder::kEscWaitMs) {
    decoder_.TimePassed(keys);
  }
  TakeAttributes();
  TakePixels();
  if (sixel_waiting_ && NowMs() - last_sixel_ms_ >= kSixelGapMs && !PixelsOwed()) {
    sixel_waiting_ = false;
    Draw(waiting_frame_);
  }
}

void TtyFrontend::TakePasted(std::vector<std::uint16_t>& keys) {
  const std::string text = decoder_.TakePasted();
  if (!text.empty()) AppendPastedKeys(text, keys);
}

void TtyFrontend::InputHungUp() {
  // A raw terminal reads nothing both when no key is waiting and when it
  // has hung up; only the wait tells the two apart.
  if (suspended_) return;  // the child's terminal, the child's business
  input_closed_ = true;
  hung_up_ = true;
}

int TtyFrontend::input_fd() const { return open_ && !suspended_ && !input_closed_ ? kIn : -1; }

int TtyFrontend::pending_input_ms() const {
  if (!open_) return 0;
  std::int64_t left = 0;
  if (decoder_.pending()) left = std::max<std::int64_t>(1, KeyDecoder::kEscWaitMs - (NowMs() - last_input_ms_));
  if (sixel_waiting_) {
    std::int64_t due = kSixelGapMs - (NowMs() - last_sixel_ms_);
    if (PixelsOwed()) due = std::max<std::int64_t>(due, kPixelsWaitMs - (NowMs() - pixels_asked_ms_));
    due = std::max<std::int64_t>(1, due);
    left = left ? std::min(left, due) : due;
  }
  return static_cast<int>(left);
}

void TtyFrontend::Notice(const std::string& text) {
  // Standard error on this terminal would write over the screen: the
  // message is shown on the screen for a while and told again below it at
  // the end.  Elsewhere (a log file) it goes there at once.
  if (!open_ || !isatty(STDERR_FILENO)) {
    Frontend::Notice(text);
  } else {
    notices_.push_back(text);
  }
  if (!open_) return;
  renderer_.SetNotice(text);
  notice_until_ms_ = NowMs() + kNoticeMs;
  // The terminal's title tells it too (a picture on the screen leaves no
  // row for it).
  if (!suspended_) ShowTitle(title_ + ": " + text);
}

void TtyFrontend::EndNotice() {
  if (renderer_.notice_shown()) renderer_.ClearNotice();
}

void TtyFrontend::ShowTitle(const std::string& text) {
  std::string out;
  if (!title_saved_) {
    out += "\x1b[22;2t";  // the terminal keeps its own title to have it back at the end
    title_saved_ = true;
  }
  out += "\x1b]2;";
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;  // nothing that ends or escapes the title
  out += '\a';
  Write(out);
}

void TtyFrontend::Tone(int hz) {
  if (!open_ || suspended_ || hz <= 0) return;
  const std::int64_t now = NowMs();
  if (now - last_bell_ms_ < kBellGapMs) return;
  last_bell_ms_ = now;
  Write("\a");
}

void TtyFrontend::TakeForeground() {
  if (!was_foreground_) return;
  const pid_t own = getpgrp();
  if (tcgetpgrp(kIn) == own) return;
  // Changing the foreground from the background raises SIGTTOU, which
  // would stop the program: it is ignored for the call.
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &old);
  tcsetpgrp(kIn, own);
  sigaction(SIGTTOU, &old, nullptr);
}

void TtyFrontend::Suspend() {
  if (!open_ || suspended_) return;
  // The child may take the terminal's foreground for its own jobs; the
  // program takes it back afterwards, had it been there.
  was_foreground_ = tcgetpgrp(kIn) == getpgrp();
  std::string out;
  renderer_.Release(out);
  out += kPasteOff;
  Write(out);
  terminal_.Cook();
  suspended_ = true;
}

void TtyFrontend::Resume() {
  if (!open_ || !suspended_) return;
  // A shell that was killed could not give the foreground back: without it
  // the terminal's settings cannot be changed nor its keys read.
  TakeForeground();
  terminal_.Raw();
  suspended_ = false;
  RawTerminal::TakeResized();
  UpdateSize();
  std::string out;
  renderer_.Reset(out);
  out += kPasteOn;
  Write(out);
}

void TtyFrontend::TakeAttributes() {
  const auto attributes = decoder_.TakeDeviceAttributes();
  if (!attributes) return;
  attributes_asked_ = false;
  if (!ask_for_sixel_) return;
  const bool sixel = AttributesHaveSixel(*attributes);
  if (sixel == renderer_.sixel()) return;
  renderer_.set_sixel(sixel);
  AskForPixels();
  DrawPictureAgain();
}

void TtyFrontend::AwaitAnswers() {
  // A program that ends at once would leave the answers to the shell, which
  // shows them on its command line; they are read here, keys and all, for a
  // short while (a terminal that never answers costs no more than that).
  const std::int64_t until = NowMs() + kAttributesWaitMs;
  pixels_asked_ = true;  // an answer that comes now asks nothing more
  std::vector<std::uint16_t> dropped;
  while ((attributes_asked_ || PixelsOwed()) && !input_closed_ && !suspended_) {
    std::int64_t left = attributes_asked_ ? until - NowMs() : 0;
    if (PixelsOwed()) left = std::max<std::int64_t>(left, kPixelsWaitMs - (NowMs() - pixels_asked_ms_));
    if (left <= 0) break;
    pollfd p{kIn, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
    char buffer[256];
    const ssize_t n = read(kIn, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), dropped);
    TakeAttributes();
    TakePixels();
  }
}

void TtyFrontend::Close() {
  if (!open_) return;
  AwaitAnswers();
  std::string out;
  if (!suspended_) {
    renderer_.Finish(out);
    out += kPasteOff;
  }
  if (title_saved_) out += "\x1b[23;2t";
  title_saved_ = false;
  Write(out);
  terminal_.Close();
  open_ = false;
  suspended_ = false;
  for (const std::string& text : notices_) Frontend::Notice(text);
  notices_.clear();
}

void TtyFrontend::Write(const std::string& bytes) {
  // One write() for the whole frame; the loop only finishes a short write.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(kOut, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{kOut, POLLOUT, 0};
      if (poll(&p, 1, 100) <= 0) return;  // a stuck terminal loses a frame, not the program
    } else {
      return;
    }
  }
}

}  // namespace host
