// The picture page against a scripted terminal on simulated time: the
// bytes the host sends for each kind of picture, its pacing and XOFF/XON,
// the B Plus packets, line faults, the RLE pictures against netpbm's own
// reading of them, and the wait for the caller's Enter.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "hostsim/bplus/library_transfers.h"
#include "hostsim/picture_library.h"
#include "picture_terminal.h"
#include "session_fixture.h"

namespace hostsim::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a caller to whom that
// matters has to test for it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Library(const std::string& name) { return ReadFile(fs::path(HOSTSIM_PICTURE_DIR) / name); }

// The picture's number in the listing that `listing` holds.
std::string NumberOf(const std::string& listing, const std::string& name) {
  // The blanks around the name keep it from matching inside a longer one. The number is what
  // stands between the start of that row and the match; in the first row rfind finds no newline,
  // and npos + 1 wraps to 0, the start of the listing.
  const auto at = listing.find("  " + name + " ");
  if (at == std::string::npos) return "?";
  const auto line = listing.rfind('\n', at) + 1;
  return Trimmed(listing.substr(line, at - line));
}

// The session's picture page, with the library made at build time.
template <typename Base>
class PictureRig : public Base {
 public:
  PictureRig() {
    this->options_.picture_dir = HOSTSIM_PICTURE_DIR;
    // The options hold the address of transfers_, so a test may assign a new BPlusTransfers to it
    // and the page will use that one.
    this->options_.picture_transfers = &transfers_;
  }
  // The page on its own; its listing is then in `listing_`.
  ::testing::AssertionResult Open() {
    this->StartPage(PicturePage);
    auto shown = this->Expect("Enter choice !");
    // Kept apart because the next successful Expect replaces last(), while Pick looks numbers up
    // here for the rest of the test.
    listing_ = this->last();
    return shown;
  }
  // `how` is put straight after the number: picture 3 with "B" is typed as "3B" and asks for
  // packets, without it for plain bytes.
  void Pick(const std::string& name, const char* how = "") {
    this->Choose(NumberOf(listing_, name) + how);
  }
  // A terminal for a picture in packets, as a peer; it presses Enter
  // `enter_after` after the closing packet (again every ten seconds, should
  // the host not be listening yet) until `stop_` is set.
  void StartTerminal(TerminalOffer offer = {}, pc::Nanos hold = 0,
                     pc::Nanos enter_after = pc::kSecond) {
    // The arguments are captured by value because the peer still uses them after StartTerminal has
    // returned.
    this->world_.AddPeer("terminal", [this, offer, hold, enter_after](pc::SimPeer& peer) {
      TerminalEnd end(peer, this->line_);
      PacketTerminal terminal(end, offer);
      terminal.hold = hold;
      run_ = terminal.Receive();
      // Set after a failed run as well, since Receive also returns when the host falls silent; the
      // flags in run_ tell how far it got.
      terminal_done_ = true;
      end.Sleep(enter_after);
      while (!stop_) {
        end.Write("\r");
        end.Sleep(10 * pc::kSecond);
      }
    });
  }
  // Runs until the terminal is through and the menu is back.
  ::testing::AssertionResult FinishPacketPicture() {
    // The condition looks at a flag and not at Output(), because Output() reads the same end of
    // the line and would take packet bytes away from the terminal. Once the flag is set the
    // terminal only writes, so Expect may read again.
    if (!this->world_.RunUntil([this] { return terminal_done_; }, 30 * kMinute))
      return ::testing::AssertionFailure() << "the terminal never got through";
    auto menu = this->Expect("Enter choice !", 10 * kMinute);
    stop_ = true;
    return menu;
  }

  // Must stay declared before transfers_, which is initialised from it.
  bplus::TransferSettings settings_;
  bplus::BPlusTransfers transfers_{settings_};
  std::string listing_;
  PacketRun run_;
  bool terminal_done_ = false;
  bool stop_ = false;
};

// For tests that need a single session. Tests that loop over cases make a PictureRig<SessionRig>
// for each, to begin with a fresh world, line and output.
class PicturesTest : public PictureRig<SessionTest> {};

TEST_F(PicturesTest, EveryGifGoesPlainFromSignatureToTrailerThenTheHostWaitsForEnter) {
  options_.picture_bps = 115200;
  ASSERT_TRUE(Open());
  std::istringstream rows(listing_);
  for (std::string row; std::getline(rows, row);)
    EXPECT_LE(row.size(), 80u) << "a row that wraps on an 80-column screen: " << row;
  std::vector<LibraryPicture> gifs;
  ASSERT_TRUE(ListPictures(HOSTSIM_PICTURE_DIR, gifs));
  std::erase_if(gifs, [](const LibraryPicture& p) { return p.kind != LibraryPicture::Kind::kGif; });
  ASSERT_GE(gifs.size(), 8u);
  for (const LibraryPicture& p : gifs) {
    const std::string file = Library(p.name);
    Pick(p.name);
    // The match ends with ESC [ 1 g, so the mark stands at the first byte of the picture and
    // Rest() can be compared with the file as it is.
    ASSERT_TRUE(Expect("Enter brings you back to this menu.\r\n\x1b[1g")) << p.name;
    ASSERT_TRUE(world_.RunUntil([&] { return Rest().size() >= file.size(); }, 5 * kMinute));
    RunFor(30 * pc::kSecond);
    ASSERT_EQ(Rest(), file) << p.name << ": the stream, and nothing after it until Enter";
    Send("x");  // not the end of the wait
    RunFor(pc::kSecond);
    EXPECT_EQ(Rest().size(), file.size());
    Send("\r");
    ASSERT_TRUE(Expect("Pictures")) << p.name << ": the page again";
    ASSERT_TRUE(Expect("Enter choice !"));
  }
}

TEST_F(PicturesTest, PlainBytesGoAtTheLineSpeedStopOnXoffAndGoOnAfterXon) {
  options_.picture_bps = 38400;
  ASSERT_TRUE(Open());
  const std::string file = Library("800X600.GIF");
  // The test stops the stream at about 10000 bytes; a shorter file would leave nothing to hold
  // back.
  ASSERT_GT(file.size(), 20000u);
  Pick("800X600.GIF");
  ASSERT_TRUE(Expect("\x1b[1g"));
  const pc::Nanos start = world_.now();
  ASSERT_TRUE(world_.RunUntil([&] { return Rest().size() >= 10000; }, kMinute));
  // 10000 bytes of ten bits at 38400 bits a second: 2.6 seconds.
  EXPECT_NEAR(static_cast<double>(world_.now() - start) / pc::kSecond, 2.6, 0.1);
  Send("\x13");
  RunFor(50 * pc::kMillisecond);
  const std::size_t stopped = Rest().size();
  // At ten bits a byte, 38400 bits a second are 3840 bytes, so 38 bytes are 10 ms' worth. The
  // limit allows two such portions: 10076 bytes.
  EXPECT_LE(stopped, 10000u + 2 * 38) << "at most what was on its way, about 10 ms' worth";
  RunFor(20 * pc::kSecond);
  EXPECT_EQ(Rest().size(), stopped) << "nothing while the terminal holds the line";
  Send("\x11");
  ASSERT_TRUE(world_.RunUntil([&] { return Rest().size() >= file.size(); }, kMinute));
  // One more second, so that anything sent behind the file's last byte would show in the
  // comparison.
  RunFor(pc::kSecond);
  EXPECT_EQ(Rest(), file);
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
}

TEST_F(PicturesTest, ATerminalThatNeverSendsXonHasThePictureGivenUp) {
  ASSERT_TRUE(Open());
  const std::string file = Library("800X600.GIF");
  Pick("800X600.GIF");
  ASSERT_TRUE(Expect("\x1b[1g"));
  ASSERT_TRUE(world_.RunUntil([&] { return Rest().size() >= 1000; }, kMinute));
  Send("\x13");
  RunFor(50 * pc::kMillisecond);
  // Taken 50 ms after the XOFF, when bytes already on their way have arrived; what comes later is
  // measured against it.
  const std::string sent = Rest();
  ASSERT_TRUE(Expect("held the picture up for too long", 2 * kMinute));
  EXPECT_EQ(last().substr(0, sent.size()), sent);
  // last() runs from the start of the picture to the matched words of the message, so the 100
  // bytes are room for the message itself.
  EXPECT_LT(last().size(), sent.size() + 100) << "no more of the picture";
  Send("\x11\r");
  ASSERT_TRUE(Expect("Enter choice !"));
}

TEST_F(PicturesTest, PacketsCarryTheSameBytesInValidPacketsAndEndWithTheClosingPacket) {
  struct Case {
    const char* name;
    TerminalOffer offer;
    bool crc;
    std::size_t block;
    int window;
  };
  // An offer is window, block size in units of 128 bytes, and check: {0, 4, 0} should give 4 * 128
  // = 512 bytes and the checksum. The window the host reports is one more than the offered value,
  // so 0 means one packet in flight and 1 means two.
  const Case cases[] = {
      {"CRC, 1024 bytes, two in flight", {1, 8, 1}, true, 1024, 2},
      {"checksum, 512 bytes, one in flight", {0, 4, 0}, false, 512, 1},
      {"128-byte blocks", {1, 1, 1}, true, 128, 2},
  };
  for (const Case& c : cases) {
    PictureRig<SessionRig> rig;
    ASSERT_TRUE(rig.Open());
    const std::string file = Library("LOCAL.GIF");
    rig.Pick("LOCAL.GIF", "B");
    // Between the pick and the end of the terminal's run there must be no Expect: it would swallow
    // the ESC [ 1 g that Receive waits for.
    rig.StartTerminal(c.offer, 3 * pc::kSecond);
    ASSERT_TRUE(rig.FinishPacketPicture()) << c.name;
    const PacketRun& r = rig.run_;
    ASSERT_TRUE(r.negotiated) << c.name;
    EXPECT_EQ(r.crc, c.crc) << c.name;
    EXPECT_EQ(r.block, c.block) << c.name;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the binary
    // contents.
    EXPECT_TRUE(r.data == file) << c.name << ": " << r.data.size() << " of " << file.size() << " bytes";
    EXPECT_TRUE(r.closed) << c.name;
    EXPECT_EQ(r.other_types, "") << c.name;
    EXPECT_EQ(r.bad_packets, 0) << c.name;
    // Equality shows both that no packet went over the agreed size and that at least one was
    // filled up to it.
    EXPECT_EQ(r.largest, c.block) << c.name;
    EXPECT_LE(r.after_xoff, 2u * 38) << c.name;
    EXPECT_EQ(r.while_held, 0u) << c.name << ": XOFF holds packets too";
    const bplus::TransferReport& host = rig.transfers_.last();
    EXPECT_TRUE(host.ok()) << c.name << ": " << bplus::OutcomeName(host.outcome);
    EXPECT_EQ(host.window, c.window) << c.name;
    // The three-second hold must not be taken for lost packets and set off repeats.
    EXPECT_EQ(host.stats.retransmissions, 0) << c.name;
  }
}

TEST_F(PicturesTest, TheFileLibrarysPlainBDoesNotKeepPicturesFromTheParameterExchange) {
  settings_.host.params.plain_b = true;
  // transfers_ was made from the settings as they were before this test changed them, so it has to
  // be made again.
  transfers_ = bplus::BPlusTransfers(settings_);
  ASSERT_TRUE(Open());
  Pick("NETSCAPE.GIF", "B");
  StartTerminal();
  ASSERT_TRUE(FinishPacketPicture());
  EXPECT_TRUE(run_.negotiated);
  EXPECT_TRUE(run_.closed);
  EXPECT_TRUE(run_.data == Library("NETSCAPE.GIF"));
}

// Noise on the line in both directions: the packets protect the picture,
// and a picture that did not get through is never reported complete.
TEST_F(PicturesTest, OverANoisyLineNoDamagedPictureIsReportedComplete) {
  const std::string file = Library("NETSCAPE.GIF");
  std::map<std::string, int> outcomes;
  int resent = 0;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    PictureRig<SessionRig> rig;
    rig.settings_.faults.noise_seed = seed;
    // Seeds 3, 6 and so on to 24 get the higher rate: eight noisy runs against sixteen mild ones.
    rig.settings_.faults.noise_rate = seed % 3 == 0 ? 1.0 / 400 : 1.0 / 2000;
    rig.transfers_ = bplus::BPlusTransfers(rig.settings_);
    ASSERT_TRUE(rig.Open());
    rig.Pick("NETSCAPE.GIF", "B");
    rig.StartTerminal({}, 0, 2 * pc::kSecond);
    // This must hold for a failed transfer too: the terminal gives up after a long silence, and
    // its Enter has to bring the menu back.
    ASSERT_TRUE(rig.FinishPacketPicture()) << "seed " << seed;
    const bplus::TransferReport& host = rig.transfers_.last();
    ++outcomes[bplus::OutcomeName(host.outcome)];
    resent += host.stats.retransmissions;
    if (host.ok()) {
      EXPECT_TRUE(rig.run_.closed) << "seed " << seed;
      EXPECT_TRUE(rig.run_.data == file) << "seed " << seed << ": complete, but damaged";
    }
    // Checked apart from the host's verdict, because the two can differ: the terminal has closed
    // once it has answered the last packet, even if that answer is lost on the way to the host.
    if (rig.run_.closed) {
      EXPECT_TRUE(rig.run_.data == file) << "seed " << seed;
    }
  }
  for (const auto& [what, n] : outcomes) std::printf("noisy pictures: %d %s\n", n, what.c_str());
  EXPECT_GE(outcomes["complete"], 12) << "the noise is mild for most seeds";
  EXPECT_GT(resent, 0) << "the noise never hit";
}

TEST_F(PicturesTest, ADroppedCarrierEndsThePictureInPacketsAndTheCall) {
  settings_.faults.drop_after = 3000;
  transfers_ = bplus::BPlusTransfers(settings_);
  // The whole session runs here, not the page alone, so that RunUntilEnded below waits for
  // RunSession itself to return. The listing is therefore fetched by hand, as Open would do it.
  LogOn();
  Choose("8");
  ASSERT_TRUE(Expect("Enter choice !"));
  listing_ = last();
  Pick("LOCAL.GIF", "B");
  StartTerminal();
  ASSERT_TRUE(RunUntilEnded(5 * kMinute));
  EXPECT_FALSE(Carrier());
  EXPECT_EQ(transfers_.last().outcome, bplus::Outcome::kHangup);
  EXPECT_FALSE(run_.closed);
  stop_ = true;
}

// netpbm's own reader of RLE pictures, on what the host sent.
std::string CisToPbm(const std::string& stream) {
  const fs::path file = fs::temp_directory_path() / ("hostsim_rle_" + std::to_string(stream.size()));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before cistopbm reads it.
  std::ofstream(file, std::ios::binary) << stream;
  std::string pbm;
  // If cistopbm is missing the shell still starts, and the result is an empty string; the caller
  // has made sure that its source image is not empty, so the comparison fails.
  if (FILE* p = popen(("cistopbm -i '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) pbm.append(buf, n);
    pclose(p);
  }
  fs::remove(file);
  return pbm;
}

TEST_F(PicturesTest, RlePicturesDecodeToTheirSourceImagesInBothResolutions) {
  ASSERT_TRUE(Open());
  struct Case {
    const char* name;
    const char* start;
  };
  for (const Case& c : {Case{"WIZARD.RLE", "\x1bGH"}, Case{"WIZARD.RLM", "\x1bGM"}, Case{"LOGO.RLE", "\x1bGH"}}) {
    Pick(c.name);
    ASSERT_TRUE(Expect("a key leaves the picture.\r\n")) << c.name;
    ASSERT_TRUE(Expect("\a")) << c.name;
    // The mark stood behind the notice's line end, so this is the picture from its first byte to
    // the first BEL. A BEL within the data would cut it short, and the decoded image would then
    // not match.
    const std::string stream = last();
    ASSERT_EQ(stream.substr(0, 3), c.start) << c.name;
    EXPECT_EQ(stream.find('\a'), stream.size() - 1) << c.name << ": BEL ends it";
    const std::string source = ReadFile(fs::path(HOSTSIM_PICTURE_SOURCES) / (std::string(c.name) + ".pbm"));
    ASSERT_FALSE(source.empty()) << c.name;
    EXPECT_TRUE(CisToPbm(stream) == source) << c.name;
    // The terminal shows the text again only after its own key.
    ASSERT_TRUE(Expect("Press Enter for the menu !")) << c.name;
    Send("\r");
    ASSERT_TRUE(Expect("Enter choice !")) << c.name;
  }
}

TEST_F(PicturesTest, RefusesChoicesItCannotServe) {
  ASSERT_TRUE(Open());
  struct Case {
    std::string choice;
    const char* says;
  };
  const Case cases[] = {
      {"99", "No such choice: 99"},
      {"0", "No such choice: 0"},
      {"X", "No such choice: X"},
      {NumberOf(listing_, "WIZARD.RLE") + "B", "RLE pictures go as plain bytes only."},
  };
  for (const Case& c : cases) {
    Choose(c.choice);
    ASSERT_TRUE(Expect(c.says)) << c.choice;
    // A refusal waits for Enter before the page is shown again.
    Send("\r");
    ASSERT_TRUE(Expect("Enter choice !")) << c.choice;
  }
  options_.picture_transfers = nullptr;  // read afresh for each choice
  Pick("LOGO.GIF", "B");
  ASSERT_TRUE(Expect("Pictures in B Plus packets are not available on this host."));
  Send("\r");
  ASSERT_TRUE(Expect("Enter choice !"));
  Choose("m");
  // Open started the page on its own, so the run has ended as soon as PicturePage returns.
  ASSERT_TRUE(RunUntilEnded());
}

}  // namespace
}  // namespace hostsim::test
