// A started VANTO whose packet layer the test drives directly, with the
// transfer window open so that messages and counters can be read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "bplus_peer.h"
#include "core/app.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {

class BPlusFixture : public ::testing::Test {
 protected:
  explicit BPlusFixture(HarnessOptions options = {}) : h(std::move(options)) {}
  void SetUp() override {
    h.Start();
    h.TakeSent();
  }

  BPlus& b() { return *h.app->bplus; }
  Params& params() { return *h.app->params; }
  Transfer& transfer() { return *h.app->transfer; }
  TransferWindow& w() { return *h.app->transferWindow; }
  TransferStats& stats() { return w().stats; }

  // Screen row and column of a cell inside the transfer window.
  static int WindowRow(int row) { return TransferWindow::kWindowRect.y1 + row; }
  static int WindowColumn(int column) { return TransferWindow::kWindowRect.x1 + column; }
  // The message line, without the blanks around the text.
  std::string Message() const { return Trim(h.Row(WindowRow(10)).substr(3, 75)); }
  std::string PromptLine() const { return Trim(h.Row(WindowRow(11)).substr(2, 76)); }
  // What a field shows, `width` cells from its start.
  std::string FieldText(int field, int extra = 0) const {
    const FieldEntry& f = h.app->transferWindow->FieldLayout()[field];
    return h.Row(WindowRow(f.row)).substr(static_cast<std::size_t>(WindowColumn(f.column) - 1),
                                         static_cast<std::size_t>(f.width + extra));
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  }

  // Puts a packet's data (type letter first) into the next send slot.
  void Prepare(std::string_view data) {
    auto& slot = b().sendSlot[b().nextSlot].data;
    std::copy(data.begin(), data.end(), slot.begin());
  }
  bool Send(std::string_view data) {
    Prepare(data);
    return b().SendPacket(static_cast<int>(data.size()) - 1);
  }
  void PressKey(std::uint16_t code) { h.machine->keyboard().Push(code); }
  pc::Nanos Now() const { return h.world.now(); }

  VantoHarness h;
  HostFraming host;
};

}  // namespace vanto::test
