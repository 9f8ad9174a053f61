// The row and pixel writers and the bank switching, watched at the ports
// and in video memory.
#include <gtest/gtest.h>

#include <numeric>

#include "pc/machine.h"
#include "video_rig.h"

namespace vanto::test {
namespace {

constexpr std::uint32_t kA000 = 0xA0000;

std::vector<std::uint8_t> Pixels(int n, int first = 1) {
  std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), static_cast<std::uint8_t>(first));
  return v;
}

// What the planar writer did, one token per event: "m10" a bit mask, "r5"
// a latch read, "w5=3" a write, "gc05=02" another graphics register.
std::vector<std::string> PlanarScript(const HwRecorder& hw) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < hw.events.size(); ++i) {
    const HwEvent& e = hw.events[i];
    char t[32];
    if (e.kind == HwEvent::kOut && e.where == 0x3CE) {
      // An index write and the data write after it make one token; at() throws if the events end
      // on a lone index.
      const HwEvent& data = hw.events.at(++i);
      if (e.value == 0x08)
        std::snprintf(t, sizeof t, "m%02X", data.value);
      else
        std::snprintf(t, sizeof t, "gc%02X=%02X", e.value, data.value);
    } else if (e.kind == HwEvent::kMemRead) {
      std::snprintf(t, sizeof t, "r%X", e.where);
    } else if (e.kind == HwEvent::kMemWrite) {
      std::snprintf(t, sizeof t, "w%X=%X", e.where, e.value);
    } else {
      std::snprintf(t, sizeof t, "?%X", e.where);
    }
    out.emplace_back(t);
  }
  return out;
}

// The script of a planar row: bit masks, each followed by the (offset,
// row buffer index) pairs written under it.
struct MaskStep {
  std::uint8_t mask;
  std::vector<std::pair<std::uint32_t, int>> writes;
};

std::vector<std::string> ExpectedPlanar(const std::vector<MaskStep>& steps, const std::vector<std::uint8_t>& px) {
  // A row starts in write mode 2, where the byte written is a colour spread over the four planes,
  // and ends with the bit mask, function and mode registers at FFh, 0 and 0.
  std::vector<std::string> out = {"gc05=02", "gc01=0F"};
  char t[32];
  for (const MaskStep& s : steps) {
    std::snprintf(t, sizeof t, "m%02X", s.mask);
    out.emplace_back(t);
    for (auto [offset, index] : s.writes) {
      // The read loads the latches, from which the masked-off bits are written back; without it
      // the neighbouring pixels in the byte would change.
      std::snprintf(t, sizeof t, "r%X", offset);
      out.emplace_back(t);
      std::snprintf(t, sizeof t, "w%X=%X", offset, px.at(static_cast<std::size_t>(index)));
      out.emplace_back(t);
    }
  }
  out.insert(out.end(), {"mFF", "gc03=00", "gc05=00"});
  return out;
}

// One pixel per mask from `mask` on, all in byte `offset`.
void Singles(std::vector<MaskStep>& steps, std::uint8_t mask, std::uint32_t offset, int firstIndex, int count) {
  // From 10h a count of 5 gives 10h, 08h, 04h, 02h, 01h; a larger count would shift the mask to
  // zero, so a run must end within its byte.
  for (int i = 0; i < count; ++i, mask >>= 1) steps.push_back({mask, {{offset, firstIndex + i}}});
}

struct PlanarCase {
  const char* what;
  int start, end;  // columns start to end inclusive
  std::vector<MaskStep> steps;
};

std::vector<PlanarCase> PlanarCases() {
  constexpr std::uint32_t row = 2 * 80;  // y = 2 on a 640-wide screen
  std::vector<PlanarCase> cases;
  {
    // Column 3 is bit 10h of the row's first byte. Columns 3 to 7 take buffer indexes 0 to 4,
    // columns 8 to 15 indexes 5 to 12, and columns 16 to 21 indexes 13 to 18.
    PlanarCase c{"3 to 21: lead, one full byte, tail", 3, 21, {}};
    Singles(c.steps, 0x10, row + 0, 0, 5);
    for (int p = 0; p < 8; ++p) c.steps.push_back({static_cast<std::uint8_t>(0x80 >> p), {{row + 1, 5 + p}}});
    Singles(c.steps, 0x80, row + 2, 13, 6);
    cases.push_back(std::move(c));
  }
  {
    PlanarCase c{"0 to 639: eighty full bytes", 0, 639, {}};
    // The mask is the outer loop: eight mask settings serve all 640 pixels, and under each one the
    // offsets run across the row while the buffer index moves in steps of 8.
    for (int p = 0; p < 8; ++p) {
      MaskStep s{static_cast<std::uint8_t>(0x80 >> p), {}};
      for (int k = 0; k < 80; ++k) s.writes.push_back({row + static_cast<std::uint32_t>(k), 8 * k + p});
      c.steps.push_back(std::move(s));
    }
    cases.push_back(std::move(c));
  }
  {
    // Start and end share a byte, so the run must stop at column 6 and leave the byte's last bit,
    // 01h, alone.
    PlanarCase c{"2 to 6: inside one byte", 2, 6, {}};
    Singles(c.steps, 0x20, row, 0, 5);
    cases.push_back(std::move(c));
  }
  {
    PlanarCase c{"5 to 11: lead and tail", 5, 11, {}};
    Singles(c.steps, 0x04, row, 0, 3);
    Singles(c.steps, 0x80, row + 1, 3, 4);
    cases.push_back(std::move(c));
  }
  {
    PlanarCase c{"3 to 7: lead only", 3, 7, {}};
    Singles(c.steps, 0x10, row, 0, 5);
    cases.push_back(std::move(c));
  }
  {
    // A start on a byte boundary means an empty lead, not a lead of eight: the first mask already
    // belongs to the row's second byte.
    PlanarCase c{"8 to 13: starts on a byte, tail only", 8, 13, {}};
    Singles(c.steps, 0x80, row + 1, 0, 6);
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(PlanarRows, SplitIntoLeadFullBytesAndTailWithOneMaskPerBitForTheMiddle) {
  for (const PlanarCase& c : PlanarCases()) {
    SCOPED_TRACE(c.what);
    VideoRig rig;
    rig.hw.ClaimPorts(0x3CE, 0x3CF);
    rig.hw.MapMemory(kA000, 0x10000);
    rig.hw.recordMemoryReads = true;
    rig.state().screenWidth = 640;
    const auto px = Pixels(c.end - c.start + 1, 0x21);
    rig.SetRow(c.start, px);
    // Works out the split from the row's ends and the screen width, so it comes after both are set
    // and before the draw.
    rig.video->PreparePlanarRow();
    rig.video->PlanarRows(2);
    EXPECT_EQ(PlanarScript(rig.hw), ExpectedPlanar(c.steps, px));
  }
}

TEST(PlanarRows, GeometryAndRowsBelowThePlaneEnd) {
  VideoRig rig;
  VideoOutput& v = *rig.video;
  rig.state().screenWidth = 320;
  rig.SetRow(3, Pixels(19));
  v.PreparePlanarRow();
  EXPECT_EQ(v.planar.bytesPerRow, 40);
  EXPECT_EQ(v.planar.fullBytes, 1);
  EXPECT_EQ(v.planar.tailCount, 6);
  EXPECT_EQ(v.planar.tailIndex, 13);
  EXPECT_EQ(v.planar.firstMask, 0x10);

  // Row 819 of 80 bytes ends at 65599: the first 16 bytes are the plane's
  // last; the rest must not wrap round onto the top rows.
  rig.hw.ClaimPorts(0x3CE, 0x3CF);
  rig.hw.MapMemory(kA000, 0x10000);
  rig.state().screenWidth = 640;
  rig.SetRow(0, Pixels(640));
  v.PreparePlanarRow();
  v.PlanarRows(819);
  for (const HwEvent& e : rig.hw.MemWrites()) EXPECT_GE(e.where, 65520u);
  EXPECT_EQ(rig.hw.MemWrites().size(), 16u * 8);
  rig.hw.Clear();
  v.PlanarRows(820);
  EXPECT_TRUE(rig.hw.MemWrites().empty());

  // A row wider than the row buffer draws what the buffer holds, and one
  // wider than the screen what the screen shows: the rest would land at the
  // start of the next row.
  rig.state().screenWidth = 4096;
  v.geometry.rowStartX = 0;
  v.geometry.rowEndX = 5000;
  v.PreparePlanarRow();
  EXPECT_EQ(v.planar.pixels, 2048);
  EXPECT_EQ(v.planar.fullBytes, 256);
  rig.state().screenWidth = 640;
  v.geometry.rowStartX = 3;
  v.geometry.rowEndX = 1024;
  v.PreparePlanarRow();
  EXPECT_EQ(v.planar.pixels, 637);
  EXPECT_EQ(v.planar.fullBytes, 79);
  EXPECT_EQ(v.planar.tailCount, 0);
  v.geometry.rowStartX = 700;
  v.PreparePlanarRow();
  EXPECT_EQ(v.planar.pixels, 0);
  rig.hw.Clear();
  v.PlanarRows(0);
  EXPECT_TRUE(rig.hw.MemWrites().empty());
}

TEST(PlanarPixel, OneBitMaskWriteModeTwoAndTheRestore) {
  VideoRig rig;
  rig.hw.ClaimPorts(0x3CE, 0x3CF);
  rig.hw.MapMemory(kA000, 0x10000);
  rig.hw.recordMemoryReads = true;
  rig.state().bytesPerRow = 40;  // mode 0Dh
  // The offset is 2 * 40 + 13 / 8 = 81, or 51h; column 13 is five bits in from the left of its
  // byte, 80h >> 5 = 04h.
  rig.video->PlanarPixel(13, 2, 9);
  EXPECT_EQ(PlanarScript(rig.hw), (std::vector<std::string>{"m04", "gc05=02", "gc03=00", "r51", "w51=9", "mFF",
                                                             "gc03=00", "gc05=00"}));
}

TEST(LinearRows, WholeRowsAtYTimesWidthNothingBesides) {
  VideoRig rig;
  rig.hw.MapMemory(kA000, 0x10000);
  rig.state().screenWidth = 320;
  const auto px = Pixels(320);
  rig.SetRow(0, px);
  rig.video->LinearRows(1);
  ASSERT_EQ(rig.hw.MemWrites().size(), 320u);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), rig.hw.memory.begin() + 320));
  EXPECT_EQ(rig.hw.memory[639], px[319]);  // the last two columns included
  rig.hw.Clear();
  rig.SetRow(3, Pixels(5, 0x80));
  rig.video->LinearRows(0);
  EXPECT_EQ(rig.hw.MemWrites(), (std::vector<HwEvent>{MemWrite(3, 0x80), MemWrite(4, 0x81), MemWrite(5, 0x82),
                                                      MemWrite(6, 0x83), MemWrite(7, 0x84)}));
  // The pixel routine: same layout; nothing past the 64 KB window.
  rig.video->LinearPixel(319, 199, 7);
  EXPECT_EQ(rig.hw.memory[63999], 7);
  rig.hw.Clear();
  rig.video->LinearPixel(0, 205, 7);  // 65600
  rig.video->LinearRows(204);         // 65283 on: the last row that fits
  // The row is still the five pixels set above, so a count of five also shows that LinearPixel
  // wrote nothing.
  EXPECT_EQ(rig.hw.MemWrites().size(), 5u);
  for (const HwEvent& e : rig.hw.MemWrites()) EXPECT_LT(e.where, 0x10000u);
}

// --- Banks -----------------------------------------------------------------------------------

class BankedRig : public VideoRig {
 public:
  BankedRig(std::uint16_t width, Chipset chipset = Chipset::kTsengLabs) {
    Configure(adapter::kVga, chipset);
    state().screenWidth = width;
    // 255 stands for no bank selected, so the first row drawn has to write the bank register, even
    // for bank 0.
    state().currentBank = 255;
    hw.ClaimPorts(0x3CD, 0x3CD);
    hw.MapMemory(kA000, 0x10000);
  }
  // The banks selected (from Tseng's 3CDh writes) and where each write
  // went, as "bank:offset" runs; `bank` is the one selected before.
  std::vector<std::string> Runs(int bank = -1) const {
    std::vector<std::string> runs;
    std::uint32_t first = 0, last = 0;
    bool open = false;
    // Ends the open run under the bank still in force, so it must be called before a select
    // changes that number.
    auto flush = [&] {
      if (!open) return;
      char t[48];
      std::snprintf(t, sizeof t, "%d:%X-%X", bank, first, last);
      runs.emplace_back(t);
      open = false;
    };
    for (const HwEvent& e : hw.events) {
      if (e.kind == HwEvent::kOut) {
        flush();
        // The low three bits carry the bank: 5Bh reads as 3, and bank 254 shows as 6.
        bank = e.value & 7;
        runs.push_back("select " + std::to_string(bank));
      } else if (e.kind == HwEvent::kMemWrite) {
        // A run grows only by the next higher offset; a gap, a repeat or a backward step starts a
        // new one.
        if (open && e.where == last + 1) {
          last = e.where;
        } else {
          flush();
          first = last = e.where;
          open = true;
        }
      }
    }
    flush();
    return runs;
  }
};

TEST(BankedRows, RowAcrossABankGoesPairByPairIntoBothBanks) {
  BankedRig rig(640);
  const auto px = Pixels(640);
  rig.SetRow(0, px);
  rig.video->BankedRows(102);  // 65280 to 65919
  // 256 of the 640 pixels fit below 65536; the other 384 go to offsets 0 to 17Fh once bank 1 is
  // selected.
  EXPECT_EQ(rig.Runs(), (std::vector<std::string>{"select 0", "0:FF00-FFFF", "select 1", "1:0-17F"}));
  EXPECT_EQ(rig.hw.memory[0xFF00], px[0]);
  EXPECT_EQ(rig.hw.memory[0xFFFF], px[255]);
  EXPECT_EQ(rig.hw.memory[0x0000], px[256]);
  EXPECT_EQ(rig.state().currentBank, 1);
  // The next row lies in bank 1, already selected: one block, no select.
  rig.hw.Clear();
  rig.video->BankedRows(103);
  EXPECT_EQ(rig.Runs(1), (std::vector<std::string>{"1:180-3FF"}));
}

TEST(BankedRows, TheFirstRowAfterAModeSetSelectsItsBankEvenBankZero) {
  BankedRig rig(640);
  rig.SetRow(0, Pixels(640));
  rig.video->BankedRows(0);
  EXPECT_EQ(rig.Runs(), (std::vector<std::string>{"select 0", "0:0-27F"}));
}

TEST(BankedRows, ARowInTheBankBeforeTheSelectedOneIsNotCopiedIntoTheWrongBank) {
  // Row 63 of a 1024-wide screen ends exactly at 65536: it lies wholly in
  // bank 0 although its end address is bank 1's first byte.  With bank 1
  // selected (a previous image left it there) it must still go to bank 0.
  BankedRig rig(1024);
  rig.state().currentBank = 1;
  rig.SetRow(0, Pixels(1024));
  rig.video->BankedRows(63);
  EXPECT_EQ(rig.Runs(), (std::vector<std::string>{"select 0", "0:FC00-FFFF"}));
}

TEST(BankedRows, APairAstrideTheBoundaryAndAnOddLastPixel) {
  BankedRig rig(800);
  rig.state().currentBank = 0;
  rig.SetRow(735, {0xA1, 0xA2, 0xA3});
  rig.video->BankedRows(81);  // 65535, 65536, 65537
  EXPECT_EQ(rig.Runs(0), (std::vector<std::string>{"0:FFFF-FFFF", "select 1", "1:0-1"}));
  EXPECT_EQ(rig.hw.memory[0xFFFF], 0xA1);
  EXPECT_EQ(rig.hw.memory[0x0000], 0xA2);
  EXPECT_EQ(rig.hw.memory[0x0001], 0xA3);
}

TEST(BankedRows, NothingPastTheRightEdgeOfTheScreen) {
  // A row wider than the screen would run on into the next row.
  BankedRig rig(640);
  rig.state().currentBank = 0;
  rig.SetRow(600, Pixels(100));
  rig.video->BankedRows(1);  // 1240 to 1279 of the row's 1240 to 1339
  EXPECT_EQ(rig.Runs(0), (std::vector<std::string>{"0:4D8-4FF"}));
  rig.hw.Clear();
  rig.SetRow(640, Pixels(10));
  rig.video->BankedRows(1);
  EXPECT_TRUE(rig.hw.events.empty());
}

TEST(BankedRows, NothingPastTheMemoryOfTheFamilysCard) {
  // Tseng's three bank bits reach 512 KB, eight banks: a ninth would be
  // bank 0 again, the top of the picture.  255 means no bank at all.
  BankedRig rig(1024);
  rig.SetRow(0, Pixels(1024));
  rig.video->BankedRows(512);    // bank 8
  rig.video->BankedRows(16383);  // bank 255
  rig.video->BankedRows(16384);  // bank 256
  EXPECT_TRUE(rig.hw.events.empty());
  rig.video->BankedRows(511);  // the last row of bank 7
  EXPECT_EQ(rig.Runs(), (std::vector<std::string>{"select 7", "7:FC00-FFFF"}));
  EXPECT_EQ(rig.state().currentBank, 7);
  // Everex's two bits reach 256 KB, and a 640-wide row astride its end
  // keeps the part inside.
  BankedRig everex(640, Chipset::kEverex);
  everex.hw.ClaimPorts(0x3C4, 0x3CC);
  everex.SetRow(0, Pixels(640));
  everex.video->BankedRows(409);  // 261760 to 262399: 384 pixels fit
  int written = 0;
  for (const HwEvent& e : everex.hw.events) written += e.kind == HwEvent::kMemWrite;
  EXPECT_EQ(written, 384);
  EXPECT_EQ(everex.state().currentBank, 3);
}

struct BankCase {
  Chipset chipset;
  std::uint8_t bank;
  std::map<std::uint16_t, std::vector<std::uint8_t>> reads;
  std::vector<HwEvent> expected;  // reads given as In(port) with the value answered
};

HwEvent In(std::uint16_t port, std::uint8_t value) { return {HwEvent::kIn, port, value}; }

TEST(SelectBank, EachChipsetsRegisterSequence) {
  // The bank lands in different bits. Tseng: bank 3 is 40h + (3 << 3) + 3 = 5Bh, and 10 keeps only
  // its low three bits, 2, giving 52h. Paradise shifts it by 4 (30h), Chips by 2 (0Ch), ATI by 1
  // into the byte just read (81h becomes 87h). Trident's 3 is written as 1, with bit 1 inverted.
  // Video7 splits 0Eh: bit 0 goes to register F9h, bits 2 and 3 turn A5h into AFh, and bit 1 sets
  // 20h in the byte for 3C2h.
  const BankCase cases[] = {
      {Chipset::kTsengLabs, 3, {}, {Out(0x3CD, 0x5B)}},
      {Chipset::kTsengLabs, 10, {}, {Out(0x3CD, 0x52)}},
      {Chipset::kParadise, 3, {}, {Out(0x3CE, 0x0F), Out(0x3CF, 0x05), Out(0x3CE, 0x09), Out(0x3CF, 0x30)}},
      {Chipset::kAtiWonder,
       3,
       {{0x1CF, {0x81}}},
       {Out(0x1CE, 0xB2), In(0x1CF, 0x81), Out(0x1CE, 0xB2), Out(0x1CF, 0x87)}},
      {Chipset::kChipsTech,
       3,
       {},
       {Out(0x46E8, 0x1E), Out(0x46E9, 0x00), Out(0x103, 0x50), Out(0x104, 0x00), Out(0x46E8, 0x0E),
        Out(0x46E9, 0x00), Out(0x3D6, 0x10), Out(0x3D7, 0x0C)}},
      {Chipset::kTrident,
       3,
       {{0x3CF, {0x01}}, {0x3C5, {0x00}}},
       {Out(0x3CE, 0x06), In(0x3CF, 0x01), Out(0x3CE, 0x06), Out(0x3CF, 0x05), Out(0x3C4, 0x0B), In(0x3C5, 0x00),
        Out(0x3C4, 0x0E), Out(0x3C5, 0x01)}},
      {Chipset::kVideo7,
       0x1E,  // taken as 0Eh
       {{0x3C5, {0xA5}}, {0x3CC, {0x03}}},
       {Out(0x3C4, 0x06), Out(0x3C5, 0xEA), Out(0x3C4, 0xF9), Out(0x3C5, 0x00), Out(0x3C4, 0xF6), In(0x3C5, 0xA5),
        Out(0x3C4, 0xF6), Out(0x3C5, 0xAF), In(0x3CC, 0x03), Out(0x3C2, 0x23)}},
      {Chipset::kVideo7,
       0x01,
       {{0x3C5, {0xA5}}, {0x3CC, {0x23}}},
       {Out(0x3C4, 0x06), Out(0x3C5, 0xEA), Out(0x3C4, 0xF9), Out(0x3C5, 0x01), Out(0x3C4, 0xF6), In(0x3C5, 0xA5),
        Out(0x3C4, 0xF6), Out(0x3C5, 0xA0), In(0x3CC, 0x23), Out(0x3C2, 0x03)}},
      {Chipset::kEverex,
       1,
       {{0x3C5, {0x12}}, {0x3CC, {0x01}}},
       {Out(0x3C4, 0x08), In(0x3C5, 0x12), Out(0x3C4, 0x08), Out(0x3C5, 0x92), In(0x3CC, 0x01), Out(0x3C2, 0x21)}},
      {Chipset::kEverex,
       2,
       {{0x3C5, {0x92}}, {0x3CC, {0x21}}},
       {Out(0x3C4, 0x08), In(0x3C5, 0x92), Out(0x3C4, 0x08), Out(0x3C5, 0x12), In(0x3CC, 0x21), Out(0x3C2, 0x01)}},
      {Chipset::kNone, 3, {}, {}},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "chipset " << int(c.chipset) << " bank " << int(c.bank));
    VideoRig rig;
    rig.Configure(adapter::kVga, c.chipset);
    for (auto [first, last] : {std::pair{0x1CE, 0x1CF}, {0x3C0, 0x3DF}, {0x103, 0x104}, {0x46E8, 0x46E9}})
      rig.hw.ClaimPorts(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(last));
    rig.hw.reads = c.reads;
    rig.video->SelectBank(c.bank);
    EXPECT_EQ(rig.hw.events, c.expected) << Describe(rig.hw.events);
    // The bank is stored as asked for: 1Eh stays 1Eh although Video7 uses 0Eh, and with no chipset
    // it is stored without a port access.
    EXPECT_EQ(rig.state().currentBank, c.bank);
    // Interrupts are off while the registers change, except for Everex.
    for (bool on : rig.hw.interruptsOn) EXPECT_EQ(on, c.chipset == Chipset::kEverex);
    EXPECT_TRUE(rig.machine->interrupts_enabled());
  }
}

// --- CGA and Hercules ------------------------------------------------------------------------

TEST(InterleavedPixels, EachLayoutSetsOnlyItsOwnBits) {
  VideoRig rig;
  VideoOutput& v = *rig.video;
  // One window takes in both cards: Hercules memory at B000h and the CGA's at B800h, 8000h further
  // on.
  rig.hw.MapMemory(pc::Linear(0xB000, 0), 0x10000);
  std::vector<std::uint8_t>& herc = rig.hw.memory;
  // Points into the recorder's vector, so mapping again after this could leave it dangling.
  std::uint8_t* cga = herc.data() + 0x8000;  // B800h

  cga[0] = 0x99;
  // 99h is pixels 2, 1, 2, 1. Column 1 holds bits 5 and 4, and 15 mod 4 = 3 makes it 2, 3, 2, 1,
  // which is B9h.
  v.Cga4Pixel(1, 0, 15);  // two bits at shift 4 become 3
  EXPECT_EQ(cga[0], 0xB9);
  v.Cga4Pixel(3, 1, 2);  // odd rows in the second bank
  EXPECT_EQ(cga[0x2000], 0x02);

  cga[80] = 0xFF;
  v.Cga2Pixel(6, 2, 0);  // x = 6 is bit 1
  EXPECT_EQ(cga[80], 0xFD);
  v.Cga2Pixel(6, 2, 3);  // only bit 0 of the colour counts
  EXPECT_EQ(cga[80], 0xFF);

  v.HerculesPixel(0, 5, 1);
  EXPECT_EQ(herc[0x2000 + 90], 0x80);
  v.HerculesPixel(719, 349, 1);  // the last pixel: bank 1, row 87, byte 89
  EXPECT_EQ(herc[0x2000 + 90 * 87 + 89], 0x01);
}

TEST(InterleavedPixels, RowsDrawPixelByPixelAndDrawRunIsInclusive) {
  VideoRig rig;
  VideoOutput& v = *rig.video;
  rig.hw.MapMemory(pc::Linear(0xB800, 0), 0x8000);
  rig.SetRow(2, {0, 1, 2, 3});
  v.Cga4Rows(3);
  EXPECT_EQ(rig.hw.memory[0x2000 + 80], 0x01);
  EXPECT_EQ(rig.hw.memory[0x2000 + 81], 0xB0);

  rig.state().pixelWriter = &VideoOutput::Cga4Pixel;
  rig.hw.Clear();
  v.DrawRun(10, 8, 7);
  EXPECT_TRUE(rig.hw.MemWrites().empty());
  v.DrawRun(10, 7, 7);
  EXPECT_EQ(rig.hw.MemWrites(), (std::vector<HwEvent>{MemWrite(80 * 5 + 1, 0x03)}));
  rig.hw.Clear();
  v.DrawRun(0, 0, 319);
  EXPECT_EQ(rig.hw.MemWrites().size(), 320u);
  EXPECT_EQ(rig.hw.memory[79], 0xFF);
}

}  // namespace
}  // namespace vanto::test
