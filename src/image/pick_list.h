// The file pick list: the picture files of a directory as names in five
// columns on the text screen, with a marker to move, tags for the slides,
// the path prompt, and the user's choice as the result.  It knows nothing
// of pictures: the viewer supplies the help screen, the settings line and
// the rescanning of a new directory through three hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image/picture_services.h"
#include "pc/heap.h"

namespace vanto {

class GifReception;

// One file of the list.  Entries are taken from the program's heap when a
// directory is scanned and given back when the list is built anew.
struct PickEntry {
  static constexpr std::size_t kNameCapacity = 12;
  std::uint8_t nameLength = 0;
  char name[kNameCapacity] = {};
  bool tagged = false;
  PickEntry* next = nullptr;
  PickEntry* previous = nullptr;

  std::string_view Name() const { return {name, nameLength}; }
};

class PickList {
 public:
  // What PickFile returns.
  static constexpr std::int16_t kChosen = 0;
  static constexpr std::int16_t kSlides = 1;
  static constexpr std::int16_t kLeave = -1;
  static constexpr std::int16_t kEmpty = -3;
  static constexpr std::int16_t kNoMemory = -4;

  // Cells are 15 columns wide, five to a row.
  static constexpr int kCellWidth = 15;
  static constexpr int kColumns = 5;

  // The settings' picture directory and the picture switches (Alt-A, Alt-B,
  // Alt-N: the video output's autosizing, the settings' banded display,
  // `gif`'s beep) are changed from the list.
  PickList(const PictureServices& services, GifReception& gif);
  ~PickList();
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Frees the whole list, then scans path\*.extension.  0 when the search
  // ended normally, otherwise its DOS error code (entries found so far are
  // kept; 8 when the heap ran out on the way).
  std::uint16_t NewPickList(std::string_view path, std::string_view extension);
  // Scans and adds to the end of the list; the same result.
  std::uint16_t AppendPickList(std::string_view path, std::string_view extension);
  // The list on rows firstRow to firstRow + extraRows until the user picks a
  // file (kChosen, its name in `name`), asks for the slides (kSlides) or
  // leaves (kLeave, name empty).  kEmpty for an empty list and kNoMemory
  // when the area cannot be saved: nothing is drawn then.  After a path
  // change that leaves the list empty, Enter also gives kEmpty.
  std::int16_t PickFile(int firstRow, int extraRows, bool saveScreen, std::uint8_t normalColour,
                        std::uint8_t markerColour, std::string& name);
  // Clears every tag and moves the marker to the first entry.
  void UntagAll();

  // A tagged entry's colours: foreground and background exchanged, the
  // blink bit kept (it becomes intensity), the old intensity dropped.
  static std::uint8_t TagColour(std::uint8_t attr) {
    return static_cast<std::uint8_t>(attr / 16 + (attr % 8) * 16);
  }
  // The search mask: the path, a backslash unless the path is empty or ends
  // in ':' or '\', then "*." and the extension.
  static std::string SearchMask(std::string_view path, std::string_view extension);

  // Hooks, installed by the viewer.
  std::function<void(bool)> helpHook = [](bool) {};
  std::function<void()> statusHook = [] {};
  std::function<void(const std::string&)> pathHook = [](const std::string&) {};

  PickEntry* first() const { return first_; }
  PickEntry* last() const { return last_; }
  int fileCount() const { return fileCount_; }
  PickEntry* marked() const { return marked_; }
  PickEntry* pageTop() const { return pageTop_; }
  int markerRow() const { return markerRow_; }
  int markerColumn() const { return markerColumn_; }

 private:
  std::uint16_t Scan(std::string_view path, std::string_view extension);
  void FreeList();
  // Rows of the page and cells on it.
  int Rows() const { return lastRow_ - firstRow_ + 1; }
  int Cells() const { return kColumns * Rows(); }

  void DrawPage();
  std::uint8_t CellColour(const PickEntry* e, std::uint8_t attr) const {
    return e && e->tagged ? TagColour(attr) : attr;
  }
  void Unmark();
  void Mark();
  // The marker one cell on or back, with its entry.
  void CellForward();
  void CellBack();
  bool AtTopLeft() const { return markerColumn_ == 1 && markerRow_ == firstRow_; }
  bool AtBottomRight() const {
    return markerColumn_ == 1 + (kColumns - 1) * kCellWidth && markerRow_ == lastRow_;
  }

  void Up();
  void Down();
  void PageForward();
  void PageBack();
  void Left();
  void Right();
  void Home();
  void End();
  void ToggleTag();
  void PathPrompt();
  void ClearArea();
  // Runs one key; true when the list returns, with `result` and `name`.
  bool HandlePickKey(std::uint16_t code, std::int16_t& result, std::string& name);

  pc::Heap& heap_;
  pc::DosFileSystem& dos_;
  pc::ScreenKit& kit_;
  VideoOutput& video_;
  TerminalSettings& settings_;
  GifReception& gif_;
  PickEntry* first_ = nullptr;
  PickEntry* last_ = nullptr;
  int fileCount_ = 0;
  PickEntry* marked_ = nullptr;
  PickEntry* pageTop_ = nullptr;
  int markerRow_ = 1;
  int markerColumn_ = 1;
  int firstRow_ = 1;
  int lastRow_ = 1;
  std::uint8_t normalColour_ = 0x07;
  std::uint8_t markerColour_ = 0x70;
};

}  // namespace vanto
