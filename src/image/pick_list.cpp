/*
 * Keeps the files found by DOS searches in a doubly linked list on the program's heap and lets the
 * user choose from it on a five-column text page. Scan fills the list; PickFile draws it and feeds
 * key codes to HandlePickKey until one of them ends the call. The marker is held twice, as the
 * entry marked_ and as the cell markerRow_/markerColumn_, and both must move together. DrawPage
 * puts both on the page's first cell, so code that wants the marker elsewhere walks it on from
 * there afterwards.
 */
#include "image/pick_list.h"

#include <algorithm>
#include <new>

#include "image/gif_reception.h"
#include "image/pictures.h"
#include "pc/dos/dos_file_system.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/settings.h"
#include "video/video_output.h"

namespace vanto {

namespace {

// Scan code in the high byte, character in the low byte: Ctrl-W is 0x17, the space 0x20. The Alt
// and function keys have no character, so their low byte is 0.
constexpr std::uint16_t kCtrlW = 0x1117, kCtrlE = 0x1205, kCtrlX = 0x2D18, kCtrlR = 0x1312,
                        kCtrlC = 0x2E03, kCtrlS = 0x1F13, kCtrlD = 0x2004, kSpace = 0x3920,
                        kAltU = 0x1600, kF1 = 0x3B00, kAltA = 0x1E00, kAltB = 0x3000,
                        kAltN = 0x3100, kAltP = 0x1900, kAltH = 0x2300, kQuestion = 0x353F,
                        kCtrlM = 0x320D, kAltS = 0x1F00, kF2 = 0x3C00, kAltX = 0x2D00;

constexpr int kPromptRow = 24;
constexpr int kPathFieldLength = 59;
constexpr std::size_t kPathCapacity = 64;

}  // namespace

PickList::PickList(const PictureServices& s, GifReception& gif)
    : heap_(s.machine.heap()), dos_(s.dos), kit_(s.kit), video_(s.video), settings_(s.settings), gif_(gif) {}

PickList::~PickList() { FreeList(); }

std::string PickList::SearchMask(std::string_view path, std::string_view extension) {
  std::string mask(path);
  // With extension GIF, "C:\PICS" gives "C:\PICS\*.GIF", while "C:" gives "C:*.GIF", which stays
  // relative to the drive's current directory.
  if (!mask.empty() && mask.back() != ':' && mask.back() != '\\') mask += '\\';
  mask += "*.";
  mask += extension;
  return mask;
}

void PickList::FreeList() {
  pc::Heap& heap = heap_;
  // From the last entry back, each entry's successor, then the first.
  for (PickEntry* e = last_; e;) {
    PickEntry* previous = e->previous;
    e->~PickEntry();
    heap.Free(e);
    e = previous;
  }
  first_ = last_ = marked_ = pageTop_ = nullptr;
}

std::uint16_t PickList::NewPickList(std::string_view path, std::string_view extension) {
  FreeList();
  // FreeList resets the pointers but not the count, and PickFile tells an empty list by the count.
  fileCount_ = 0;
  return Scan(path, extension);
}

std::uint16_t PickList::AppendPickList(std::string_view path, std::string_view extension) {
  return Scan(path, extension);
}

std::uint16_t PickList::Scan(std::string_view path, std::string_view extension) {
  pc::DosFileSystem& dos = dos_;
  pc::Heap& heap = heap_;
  pc::DosFindRecord found;
  pc::DosError error = dos.FindFirst(SearchMask(path, extension), pc::dos_attr::kAll, found);
  while (error == pc::kDosOk) {
    if ((found.attributes & pc::dos_attr::kDirectory) == 0) {
      void* block = heap.Allocate(sizeof(PickEntry));
      if (!block) {
        // Out of memory: the entries so far stay, and the caller hears why.
        error = pc::kDosNotEnoughMemory;
        break;
      }
      auto* e = new (block) PickEntry;
      // A full name such as PICTURE1.GIF takes all 12 characters and leaves no room for a closing
      // zero, so only nameLength says where it ends.
      const std::size_t n = std::min(found.name.size(), PickEntry::kNameCapacity);
      std::copy_n(found.name.data(), n, e->name);
      e->nameLength = static_cast<std::uint8_t>(n);
      e->previous = last_;
      if (last_) last_->next = e;
      else first_ = e;
      last_ = e;
      ++fileCount_;
    }
    error = dos.FindNext(found);
  }
  // Done after an append or an error too: the page starts over at the first entry, or at null when
  // there is none.
  marked_ = pageTop_ = first_;
  return error == pc::kDosNoMoreFiles ? 0 : error;
}

// --- Drawing -------------------------------------------------------------------------

void PickList::DrawPage() {
  pc::ScreenKit& kit = kit_;
  markerColumn_ = 1;
  markerRow_ = firstRow_;
  marked_ = pageTop_;
  const PickEntry* e = pageTop_;
  for (int c = 0; c < kColumns; ++c) {
    // The columns start at 1, 16, 31, 46 and 61. Entries run down a column before the next one
    // begins, so the cell to the right is Rows() entries further on.
    const int column = 1 + c * kCellWidth;
    for (int row = firstRow_; row <= lastRow_; ++row) {
      if (e) {
        kit.WriteAt(" " + pc::PadRight(e->Name(), kCellWidth - 1), row, column,
                    CellColour(e, normalColour_));
        e = e->next;
      } else {
        kit.WriteAt(std::string(kCellWidth, ' '), row, column, normalColour_);
      }
    }
  }
  Mark();
}

// Has to run before the marker moves, while entry and cell still name the old position; otherwise
// the old cell keeps the marker colour.
void PickList::Unmark() {
  if (!marked_) return;
  kit_.PaintAt(markerRow_, markerColumn_, kCellWidth, CellColour(marked_, normalColour_));
}

// The tag shows under the marker as well: with normal colour 0x07 and marker colour 0x70, a tagged
// entry is 0x70 away from the marker and 0x07 under it.
void PickList::Mark() {
  if (!marked_) return;
  kit_.PaintAt(markerRow_, markerColumn_, kCellWidth, CellColour(marked_, markerColour_));
}

// Needs a following entry and a cell left on the page; the callers see to both, as no page is
// turned here.
void PickList::CellForward() {
  marked_ = marked_->next;
  if (++markerRow_ > lastRow_) {
    markerRow_ = firstRow_;
    markerColumn_ += kCellWidth;
  }
}

void PickList::CellBack() {
  marked_ = marked_->previous;
  if (--markerRow_ < firstRow_) {
    markerRow_ = lastRow_;
    markerColumn_ -= kCellWidth;
  }
}

void PickList::ClearArea() {
  for (int row = firstRow_; row <= lastRow_; ++row)
    kit_.WriteAt(std::string(80, ' '), row, 1, normalColour_);
}

// --- Moving the marker ------------------------------------------------------------

void PickList::Up() {
  if (!marked_) return;
  if (AtTopLeft()) {
    PageBack();
    return;
  }
  Unmark();
  CellBack();
  Mark();
}

void PickList::Down() {
  if (!marked_ || marked_ == last_) return;
  if (AtBottomRight()) {
    PageForward();
    return;
  }
  Unmark();
  CellForward();
  Mark();
}

// Down calls this at the bottom right cell. The marked entry becomes the top of the new page, so
// the marker stays on it and neighbouring pages share one entry.
void PickList::PageForward() {
  pageTop_ = marked_;
  DrawPage();
}

void PickList::PageBack() {
  if (!pageTop_ || pageTop_ == first_) return;
  // With 20 rows a page has 100 cells. Counting entries from 0, a top at 150 goes back to 50 and
  // the marker ends on 149; a top at 99 reaches the first entry after 99 steps and the marker ends
  // on 99 again.
  for (int i = 0; i < Cells() && pageTop_->previous; ++i) pageTop_ = pageTop_->previous;
  DrawPage();
  Unmark();
  for (int i = 0; i < Cells() - 1 && marked_->next; ++i) CellForward();
  Mark();
}

void PickList::Left() {
  if (!marked_ || markerColumn_ == 1) return;
  Unmark();
  for (int i = 0; i < Rows() && marked_->previous; ++i) CellBack();
  Mark();
}

void PickList::Right() {
  if (!marked_ || markerColumn_ == 1 + (kColumns - 1) * kCellWidth) return;
  Unmark();
  // Lands in the same row one column on, or on the last entry when fewer than Rows() follow.
  for (int i = 0; i < Rows() && marked_->next; ++i) CellForward();
  Mark();
}

void PickList::Home() {
  if (!marked_ || marked_ == first_) return;
  Unmark();
  pageTop_ = first_;
  DrawPage();
}

void PickList::End() {
  if (!marked_) return;
  Unmark();
  pageTop_ = last_;
  // Fills the last page as far as the list allows: of 250 entries on 100 cells it shows the last
  // 100, with the marker at the bottom right. A shorter list starts at its first entry.
  for (int i = 0; i < Cells() - 1 && pageTop_->previous; ++i) pageTop_ = pageTop_->previous;
  DrawPage();
  Unmark();
  for (int i = 0; i < Cells() - 1 && marked_->next; ++i) CellForward();
  Mark();
}

void PickList::ToggleTag() {
  if (!marked_) return;
  marked_->tagged = !marked_->tagged;
  // Shown at once, also on the last entry, where Down does not move.
  Mark();
  Down();
}

void PickList::UntagAll() {
  for (PickEntry* e = first_; e; e = e->next) e->tagged = false;
  // Home returns without drawing when the marker is already on the first entry, so callers that
  // need the cleared tags on screen call DrawPage themselves.
  Home();
}

// --- The path prompt ------------------------------------------------------------------

void PickList::PathPrompt() {
  pc::ScreenKit& kit = kit_;
  std::string& gifPath = settings_.gifPath;
  const std::string saved = kit.ReadAt(kPromptRow, 1, 80);
  kit.WriteAt(std::string(80, ' '), kPromptRow, 1, markerColour_);
  const pc::EditResult edit = kit.EditLine("New GIF Files path: ", kPromptRow, 1, kPathFieldLength,
                                           markerColour_, markerColour_, markerColour_, gifPath);
  kit.WriteAt(saved, kPromptRow, 1, normalColour_);
  if (edit.escaped || edit.text.empty()) return;

  std::string path = edit.text;
  DropTrailingBackslash(path);
  gifPath = path.substr(0, kPathCapacity);
  // The hook may rebuild the list, so first_ is read only after it returns. If the list is empty
  // then, DrawPage writes blank cells and Mark does nothing.
  pathHook(gifPath);
  ClearArea();
  for (PickEntry* e = first_; e; e = e->next) e->tagged = false;
  marked_ = pageTop_ = first_;
  DrawPage();
  statusHook();
}

// --- The list -----------------------------------------------------------------------------

bool PickList::HandlePickKey(std::uint16_t code, std::int16_t& result, std::string& name) {
  namespace key = pc::key;
  switch (code) {
    case key::kHome:
    case kCtrlW: Home(); break;
    case key::kEnd: End(); break;
    case key::kUp:
    case kCtrlE: Up(); break;
    case key::kDown:
    case kCtrlX: Down(); break;
    case key::kPgUp:
    case kCtrlR:
      // Five single steps, not a page; a step that turns the page counts as one of the five.
      for (int i = 0; i < 5; ++i) Up();
      break;
    case key::kPgDn:
    case kCtrlC:
      for (int i = 0; i < 5; ++i) Down();
      break;
    case key::kLeft:
    case kCtrlS: Left(); break;
    case key::kRight:
    case kCtrlD: Right(); break;
    case kSpace: ToggleTag(); break;
    case kAltU:
    case kF1:
      UntagAll();
      DrawPage();
      break;
    case kAltA: video_.state.autoSize = !video_.state.autoSize; break;
    case kAltB: settings_.bandedIL = !settings_.bandedIL; break;
    case kAltN: gif_.sound = !gif_.sound; break;
    case kAltP: PathPrompt(); break;
    case kAltH:
    case kQuestion: helpHook(true); break;
    case key::kEnter:
    case kCtrlM:
      // With no entry under the marker (a path change emptied the list)
      // there is nothing to show: the list counts as empty.
      if (!marked_) {
        result = kEmpty;
        return true;
      }
      result = kChosen;
      name = std::string(marked_->Name());
      return true;
    case kAltS:
    case kF2: result = kSlides; return true;
    case kAltX:
      result = kLeave;
      name.clear();
      return true;
    default: break;
  }
  return false;
}

std::int16_t PickList::PickFile(int firstRow, int extraRows, bool saveScreen,
                                std::uint8_t normalColour, std::uint8_t markerColour,
                                std::string& name) {
  pc::ScreenKit& kit = kit_;
  name.clear();
  if (fileCount_ <= 0) return kEmpty;
  firstRow_ = firstRow;
  // The last row is included: firstRow 5 with extraRows 3 gives rows 5 to 8, four rows and 20
  // cells.
  lastRow_ = firstRow + extraRows;
  normalColour_ = normalColour;
  markerColour_ = markerColour;

  const pc::Rect area{1, firstRow_, 80, lastRow_};
  pc::HeapBlock saved;
  // Comes before the cursor is hidden and the area cleared, so a failure can return with nothing
  // to undo.
  if (saveScreen && !kit.SaveRect(area, saved)) return kNoMemory;
  const pc::CursorState cursor = kit.SaveCursor();
  kit.HiddenCursor();

  ClearArea();
  UntagAll();
  marked_ = pageTop_ = first_;
  DrawPage();
  statusHook();

  std::int16_t result = kLeave;
  for (;;) {
    const bool done = HandlePickKey(kit.ReadKeyCode(), result, name);
    statusHook();
    if (done) break;
  }

  if (saveScreen) kit.RestoreRect(area, saved.as<std::uint8_t>());
  kit.RestoreCursor(cursor);
  return result;
}

}  // namespace vanto
