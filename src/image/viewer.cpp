/*
 * Runs the off-line viewer as one endless loop in ViewerMain: draw the list screen, let the pick
 * list choose, save that screen, show the picture, start again. File bytes reach the GIF decoder
 * through FileSource and FileStreamByte, which refill the stream buffer owned by the GIF
 * reception. ResetFileStream therefore has to run before each file, or the state of the last one
 * leaks into the next. PrepareImageBuffers sets the list's hooks and colours beforehand, and
 * ViewerMain asks again for the stream buffer. A PictureAbort ends the loop, and its handler
 * closes the file and puts the text screen back.
 */
#include "image/viewer.h"

#include <cctype>

#include "image/gif_reception.h"
#include "image/pick_list.h"
#include "image/pictures.h"
#include "image/rle_pictures.h"
#include "pc/dos/dos_file_system.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/settings.h"
#include "serial/time_services.h"
#include "serial/version.h"
#include "video/video_output.h"

namespace vanto {

namespace {

// Corners are column and row counted from 1. The help rectangle stops at row 24, so row 25 with
// the clock is neither saved nor covered; at two bytes a text cell it needs 80 * 24 * 2 = 3840
// bytes, within kHelpSaveBytes.
const pc::Rect kWholeScreen{1, 1, 80, 25};
const pc::Rect kHelpRows{1, 1, 80, 24};

// Up, down, left and right arrows of the PC character set.
const std::string kArrows = "\x18\x19\x1B\x1A";

// Each pair is a screen row, as digits for std::stoi, and the text for it. Rows 6, 19 and 22 have
// no entry and stay blank as spacing; row 24 belongs to the key prompt.
const char* const kHelpLines[][2] = {
    {"3", "VANTO will display both GIF and RLE files (including in \"slides\" mode) on all"},
    {"4", "commom PCompatible video types, including SuperVGA (Tseng chipset based) to"},
    {"5", "1024x768 resolution and up to 256 colors."},
    {"7", "Commands available within VANTO while in filepick mode:"},
    {"8", "   [Esc]          Exit the program"},
    {"9", "   [Arrows]       Scroll around in the file list"},
    {"10", "   [Home]/[End]   Go to Start/End of file list"},
    {"11", "   [PgUp]/[PgDn]  Go up/down 5 entries"},
    {"12", "   [Enter]        Display image file at marker"},
    {"13", "   [Alt-A]        Toggle image autosizing"},
    {"14", "   [Alt-E]        Toggle EGA320x200x16 (Mode 0x0D) support"},
    {"15", "   [Spacebar]     Tag/Untag a file for \"slides\" display"},
    {"16", "   [Alt-U]        Untag all tagged files"},
    {"17", "   [Alt-S]        \"Slides\" display"},
    {"18", "   [Alt-H]/[?]    This screen"},
    {"20", "Commands available while image is displayed (* = not avail. in slides mode)"},
    {"21", "   [Esc]          Abort image.  If in slides mode, aborts all slides."},
    {"23", "  *[2]/[1]        [2]=expand/shrink image to fit screen  [1]=return to normal"},
};

// The two add up to 21, the row just above the status line in row 22.
constexpr int kPickFirstRow = 2;
constexpr int kPickExtraRows = 19;

// Case counts and the part may stand anywhere, so ".RL" finds both .RLE and .RLM names.
bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

}  // namespace

Viewer::Viewer(const PictureServices& s, GifReception& gif, Pictures& pictures)
    : machine_(s.machine),
      dos_(s.dos),
      kit_(s.kit),
      time_(s.time),
      video_(s.video),
      settings_(s.settings),
      gif_(gif),
      pictures_(pictures) {}

void Viewer::Clock(bool on) {
  time_.showClock = on;
  time_.showTimers = on;
}

// --- Start-up ------------------------------------------------------------------------

bool Viewer::EnsureStreamBuffer() {
  // A reference to the reception's own block: once an allocation has succeeded, later calls return
  // true without allocating again.
  pc::HeapBlock& buffer = gif_.streamBuffer;
  if (!buffer) buffer = pc::HeapBlock(machine_.heap(), GifReception::kStreamBufferSize);
  if (buffer) return true;
  // The clock and timer share row 25: they stay off while the message is
  // there, and come back on after it.
  Clock(false);
  pc::ScreenKit& kit = kit_;
  kit.WriteAt(pc::Center("ERROR: Unable to allocate memory for image buffer!", 80), 25, 1, 0x4F);
  kit.Write(7);
  kit.Delay(3000);
  Clock(true);
  return false;
}

// The hooks hold a bare pointer to this Viewer, so it must outlive their use. The help block may
// come back empty; ShowViewerHelp tests for that itself.
void Viewer::PrepareImageBuffers() {
  PickList& list = *pictures_.pickList;
  list.pathHook = [this](const std::string& path) { LoadPictureList(path); };
  helpSave_ = pc::HeapBlock(machine_.heap(), kHelpSaveBytes);
  // The list's colours and hooks are set whether or not the stream buffer
  // can be had now: the viewer asks for it again when it is entered, and a
  // list shown then must have a mono display's colours.
  const bool mono = kit_.mono();
  // Text attributes: grey on black with a reversed bar for mono, brown on black with a bright
  // white on blue bar for colour.
  listAttr = mono ? 0x07 : 0x06;
  barAttr = mono ? 0x70 : 0x1F;
  gif_.gifPictureDone = false;
  pictures_.rlePictureDone = false;
  list.statusHook = [this] { ShowViewerStatus(); };
  EnsureStreamBuffer();
}

// --- The pick list's hooks ---------------------------------------------------------------

void Viewer::LoadPictureList(const std::string& path) {
  // The GIF scan comes first because it starts the list that the other two append to. The first
  // non-zero code skips the remaining scans and is reported.
  PickList& list = *pictures_.pickList;
  std::uint16_t r = list.NewPickList(path, "GIF");
  if (r == 0) r = list.AppendPickList(path, "RLE");
  if (r == 0) r = list.AppendPickList(path, "RLM");
  if (r != 0) gif_.FailPicture("Error scanning directory");
}

void Viewer::ShowViewerStatus() {
  std::string line = "BandedIL=            AutoSize=        Sound=                                   ";
  // Positions count from 1 like screen columns: "BandedIL=" fills columns 1 to 9, so its value
  // goes to 10. "On " is padded to three characters so that the labels after it do not shift.
  const auto put = [&line](std::size_t position, bool on) { line.replace(position - 1, 3, on ? "On " : "Off"); };
  put(10, settings_.bandedIL);
  put(31, video_.state.autoSize);
  put(45, gif_.sound);
  kit_.WriteAt(line, 22, 1, listAttr);
}

void Viewer::ShowViewerHelp(bool) {
  pc::ScreenKit& kit = kit_;
  // Without a large enough block the list under the help could not be put back, so nothing is
  // drawn at all.
  if (!helpSave_ || helpSave_.size() < pc::ScreenKit::RectBytes(kHelpRows)) {
    kit.Write(7);
    return;
  }
  kit.SaveRect(kHelpRows, helpSave_.as<std::uint8_t>());
  // Row 1 is not blanked, so the heading stays above the help text.
  for (int row = 2; row <= 24; ++row) kit.WriteAt(std::string(80, ' '), row, 1, listAttr);
  for (const auto& [row, text] : kHelpLines) kit.WriteAt(text, std::stoi(row), 1, 0x07);
  kit.WriteAt(pc::Center("Press any key:", 80), 24, 1, 0x1F);
  // The key is used up here and does not reach the pick list.
  kit.ReadKeyCode();
  kit.RestoreRect(kHelpRows, helpSave_.as<std::uint8_t>());
}

// --- Reading picture files -------------------------------------------------------------

void Viewer::ResetFileStream() {
  // A leftover endOfFile_ would make FileStreamByte give zeros from the first byte of the next
  // file.
  gif_.ResetStream();
  lastBlock_ = false;
  endOfFile_ = false;
}

// Hands out buffered bytes first and reads a block only when they are used up. A short block marks
// the last one: a file 10 bytes longer than the buffer gives a full block, then 10 bytes, then the
// end without another read. A file of exactly one block needs a second, empty read to find its
// end.
std::uint8_t Viewer::FileStreamByte() {
  GifReception& gif = gif_;
  if (gif.stream.next != gif.stream.end) return *gif.stream.next++;
  if (!endOfFile_ && lastBlock_) endOfFile_ = true;
  if (!endOfFile_ && fileOpen_) {
    std::size_t count = 0;
    // A read error counts as an empty block, so a damaged file simply ends early.
    if (machine_.DosRead(file_, gif.streamBuffer.data(), GifReception::kStreamBufferSize, count) != pc::kDosOk)
      count = 0;
    lastBlock_ = count < GifReception::kStreamBufferSize;
    // An empty read is the end: zeros from here on, not a byte left over
    // in the buffer from before.
    if (count > 0) return gif.HandOut(count);
  }
  // Also reached when no file is open. The flag keeps later calls from reading again, and
  // streamEnded lets the reception tell these zeros from picture data.
  endOfFile_ = true;
  gif.streamEnded = true;
  return 0;
}

gif::GifByteSource Viewer::FileSource() {
  // The lambda captures nothing and gets the Viewer through the pointer, so the source must not be
  // used after the Viewer is gone.
  return gif::GifByteSource([](void* v) { return static_cast<Viewer*>(v)->FileStreamByte(); }, this,
                            &gif_.stream);
}

std::string Viewer::FullName(const std::string& name) const {
  // "C:\PICS" and "A.GIF" give "C:\PICS\A.GIF". After "C:" no backslash is added, since DOS would
  // then take the root instead of the drive's current directory.
  std::string full = settings_.gifPath;
  if (!full.empty() && full.back() != '\\' && full.back() != ':') full += '\\';
  return full + name;
}

bool Viewer::OpenPictureFile() {
  fileOpen_ = dos_.Open(fileName, pc::DosAccess::kRead, file_) == pc::kDosOk;
  return fileOpen_;
}

// May be called repeatedly: fileOpen_ lets only the first call close the handle. The reception's
// hook and the abort handler rely on this.
void Viewer::ClosePictureFile() {
  if (fileOpen_) dos_.Close(file_);
  fileOpen_ = false;
}

void Viewer::OpenError() {
  pc::ScreenKit& kit = kit_;
  kit.WriteAt(pc::Center("ERROR OPENING FILE! - Press any key:", 80), 25, 1, 0x4F);
  kit.Write(7);
  kit.ReadKeyCode();
}

// --- Showing files --------------------------------------------------------------------------

bool Viewer::CheckGifFile() {
  // Opens the file for its signature alone and closes it again; ShowGifFile later starts from the
  // first byte.
  pc::ScreenKit& kit = kit_;
  gif::GifDecoder& decoder = gif_.decoder;
  ResetFileStream();
  if (!OpenPictureFile()) {
    OpenError();
    return false;
  }
  decoder.ReadGifSignature(FileSource());
  ClosePictureFile();

  const std::string_view s = decoder.signature.View();
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The length is tested first, so the indexes 3 to 5 are in range. "GIF89a" passes here, but is
  // not "GIF87a" and so leads to the question below.
  if (s.size() != 6 || s.substr(0, 3) != "GIF" || !digit(s[3]) || !digit(s[4]) || !letter(s[5])) {
    kit.WriteAt(pc::Center("Invalid GIF File Signature", 80), 25, 1, 0x0C);
    kit.Write(7);
    kit.Delay(2000);
    return false;
  }
  if (s == "GIF87a") return true;
  kit.WriteAt("\"Super\" GIF image - some portions may not be displayable.  Continue? (Y/N) ", 24, 1,
              0x0E);
  for (;;) {
    const std::uint16_t code = kit.ReadKeyCode();
    const char c = static_cast<char>(std::toupper(code & 0xFF));
    if (code == pc::key::kEnter || c == 'Y') return true;
    if (code == pc::key::kEsc || c == 'N') return false;
  }
}

bool Viewer::ShowGifFile() {
  // True means the file could be opened, not that the picture was complete. The signature is not
  // checked here; callers do that before the first display.
  if (!OpenPictureFile()) {
    OpenError();
    return false;
  }
  ResetFileStream();
  gif_.decoder.byteSource = FileSource();
  gif_.ShowGifStream();
  ClosePictureFile();
  return true;
}

void Viewer::PostDisplayKeys() {
  VideoOutput& video = video_;
  VideoState& v = video.state;
  // The keys 2 and 1 change autosizing for this picture only; the earlier value is put back on
  // leaving.
  const bool autoSize = v.autoSize;
  const int pictureHeight = gif_.decoder.screenHeight;
  for (;;) {
    const std::uint16_t code = kit_.ReadKeyCode();
    const bool pans = v.adapterClass == adapter::kEga || v.adapterClass == adapter::kVga;
    const auto panTo = [&](int row) {
      v.panRow = static_cast<std::uint16_t>(row);
      video.SetDisplayStart(0, v.panRow);
    };
    switch (code) {
      case pc::key::kPgUp:
        // Clamped at the top: from row 5 the result would be -3, which as a 16-bit unsigned row is
        // 65533.
        if (pans) panTo(v.panRow >= 8 ? v.panRow - 8 : 0);
        break;
      case pc::key::kPgDn:
        // The limit is tested before the step: with 350 screen rows and a 480-row picture, row 128
        // still moves to 136, and the next press stays there.
        if (pans) panTo(v.panRow + v.screenHeight <= pictureHeight ? v.panRow + 8 : v.panRow);
        break;
      case pc::key::kUp:
        if (pans) panTo(v.panRow >= 1 ? v.panRow - 1 : 0);
        break;
      case pc::key::kDown:
        if (pans) panTo(v.panRow + v.screenHeight <= pictureHeight ? v.panRow + 1 : v.panRow);
        break;
      case pc::key::kEnter:
      case pc::key::kEsc:
        v.autoSize = autoSize;
        return;
      default:
        if ((code & 0xFF) == '2') {
          v.autoSize = true;
          ShowGifFile();
        } else if ((code & 0xFF) == '1') {
          v.autoSize = false;
          ShowGifFile();
        }
        break;
    }
  }
}

bool Viewer::EscWaiting() {
  pc::ScreenKit& kit = kit_;
  // KeyWaiting goes first because ReadKeyCode would wait for a key. One call takes at most one
  // key.
  return kit.KeyWaiting() && kit.ReadKeyCode() == pc::key::kEsc;
}

void Viewer::RunSlides() {
  PickList& list = *pictures_.pickList;
  // Covers the whole show, not one round: once a picture has been shown, the list is repeated
  // until Esc or a failed RLE file.
  bool anyShown = false;
  for (PickEntry* entry = list.first(); entry;) {
    if (entry->tagged) {
      const std::string name(entry->Name());
      fileName = FullName(name);
      bool shown = false;
      bool rleOk = true;
      if (Contains(name, ".GIF")) {
        // A GIF that is refused or cannot be opened is passed over without a delay, while a false
        // from ViewRleFile ends the show.
        shown = CheckGifFile() && ShowGifFile();
      } else if (Contains(name, ".RLE")) {
        shown = true;
        rleOk = pictures_.rle->ViewRleFile(true, fileName);
      } else if (Contains(name, ".RLM")) {
        shown = true;
        rleOk = pictures_.rle->ViewRleFile(false, fileName);
      }
      if (shown && rleOk) anyShown = true;
      if (shown) {
        if (EscWaiting() || !rleOk) return;
        kit_.Delay(kSlideDelay);
      }
    }
    entry = entry->next;
    if (!entry) {
      // Without this a list with nothing tagged, or nothing that can be shown, would be walked
      // round forever.
      if (!anyShown) return;
      entry = list.first();
    }
    if (EscWaiting()) return;
  }
}

// --- The viewer ---------------------------------------------------------------------------------

void Viewer::SaveViewerScreen() {
  viewerSave_.Reset();
  kit_.SaveRect(kWholeScreen, viewerSave_);
}

void Viewer::RestoreViewerScreen() {
  if (!viewerSave_) return;
  kit_.RestoreRect(kWholeScreen, viewerSave_.as<std::uint8_t>());
  // The copy serves once: a second restore finds no block and leaves the screen alone.
  viewerSave_.Reset();
}

void Viewer::ViewerMain() {
  Pictures& pictures = pictures_;
  GifReception& gif = gif_;
  PickList& list = *pictures.pickList;
  pc::ScreenKit& kit = kit_;
  VideoOutput& video = video_;

  // Without its buffer no file can be read: the viewer does not start.
  if (!EnsureStreamBuffer()) return;

  viewerSave_.Reset();
  gif.pictureAborted = false;
  video.state.autoSize = false;
  gif.sound = true;
  gif.onlineMode = false;
  // Lets the reception close the viewer's file, whose handle it does not hold.
  gif.closePictureFileHook = [this] { ClosePictureFile(); };
  fileName.clear();

  list.helpHook = [this](bool flag) { ShowViewerHelp(flag); };
  list.statusHook = [this] { ShowViewerStatus(); };
  video.DetectAdapter();
  gif.decoder.byteSource = FileSource();
  // The video output works on the decoder's own row, so pixels that ScalingRowSink changes in
  // place need no copying.
  video.rowBuffer = &gif.decoder.rowBuffer;

  try {
    LoadPictureList(settings_.gifPath);
    SaveViewerScreen();
    for (;;) {
      kit.ClearWindow();
      RestoreViewerScreen();
      Clock(true);
      kit.PlaceCursor(24, 79);
      kit.HiddenCursor();
      kit.WriteAt(pc::Center("VANTO GIF Viewer - version " + std::string(kVersion), 79), 1, 1, 0x0F);
      kit.WriteAt(kArrows + "=Move marker  [Enter]=Display  [AltX]=Exit   [Spacebar]=Tag  [AltS]=Slides", 23,
                  1, listAttr);
      kit.WriteAt("While image is displayed: " + kArrows + "=scroll  [2]=Double small/Squash big  [1]=Normal",
                  24, 1, listAttr);

      std::string name;
      const std::int16_t result = list.PickFile(kPickFirstRow, kPickExtraRows, false, listAttr, barAttr, name);
      // Saved before any picture replaces the text screen; the top of the loop brings it back with
      // the marker where it was.
      SaveViewerScreen();
      Clock(false);

      // Tested before the negative codes, so slides are never taken for an exit.
      if (result == PickList::kSlides) {
        RunSlides();
        video.LeavePictureMode();
        list.UntagAll();
      } else if (result < 0) {
        if (result == PickList::kEmpty) {
          kit.WriteAt(" No files! ", 2, 1, 0x4F);
          kit.Write(7);
          kit.Write(7);
          kit.Delay(2000);
        }
        RestoreViewerScreen();
        // There is no break here: leaving the loop depends on this call throwing PictureAbort.
        gif.FailPicture("");
      } else {
        fileName = FullName(name);
        // The kind of picture is in the file's own name: a folder called
        // SHOTS.RLE holds GIF files like any other.
        if (Contains(name, ".RL")) {
          if (pictures.rle->ViewRleFile(Contains(name, ".RLE"), fileName)) kit.ReadKeyCode();
          video.LeavePictureMode();
        } else if (CheckGifFile() && ShowGifFile()) {
          PostDisplayKeys();
          video.LeavePictureMode();
        }
      }
    }
  } catch (const PictureAbort&) {
    // The abort may come in the middle of a picture, with the file open and the clock off.
    ClosePictureFile();
    RestoreViewerScreen();
    Clock(true);
  }
}

}  // namespace vanto
