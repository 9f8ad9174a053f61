// Each way a transfer can fail: what VANTO shows, the failure packet the
// host gets, and what becomes of the file.
#include <gtest/gtest.h>

#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using hostsim::bplus::BPlusHost;
using hostsim::bplus::Event;
using hostsim::bplus::Outcome;

// What a scripted host saw.
struct Seen {
  Event event = Event::kOk;
  std::string failure;  // the terminal's failure packet, reason letter first
};

// Waits for what the terminal answers and acknowledges a failure packet.
void Collect(hostsim::bplus::Link& link, Event e, Seen& seen) {
  // The event is kept whatever it is, so a script that ended some other way shows up in the test's
  // check of `event`.
  seen.event = e;
  if (e == Event::kFailure) {
    // The packet's first character is dropped, so the text starts with the reason letter. The data
    // must hold at least one character, as substr(1) throws on an empty string.
    seen.failure = link.received().data.substr(1);
    link.Ack();
  }
}

using FailuresTest = TransferTest;

// Each case plays a whole transfer against the same VANTO, so a case must see its window gone
// before the next one starts.
TEST_F(FailuresTest, ATransferPacketOfUnknownDirectionOrTypeIsRefused) {
  struct Case {
    const char* packet;
    const char* shown;
    const char* sent;
  };
  // "TXB" has an X where "TDB" names a download, and "TDX" has an X where the type B belongs. The
  // screen and the packet are checked apart because their wording differs: "File Type" is shown,
  // "file type" is sent.
  const Case cases[] = {
      {"TXBFILE.BIN", "Unimplemented Transfer Function", "NUnimplemented Transfer Function"},
      {"TDXFILE.BIN", "Unimplemented File Type", "NUnimplemented file type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packet);
    Seen seen;
    RunHost([&](hostsim::HostIo& io) {
      BPlusHost host(io);
      // A host that cannot begin leaves `seen` at kOk with no text, which fails the kFailure check
      // below.
      if (!host.Begin()) return;
      Event e = host.link().Send(c.packet, hostsim::bplus::Answer::kPacketOrAck);
      // The refusal may come back from Send itself or only from this wait; `e` holds the later of
      // the two results.
      if (e == Event::kOk) e = host.link().Wait(true);
      Collect(host.link(), e, seen);
    });
    ASSERT_TRUE(Shows(c.shown));
    // The window goes after three seconds without a key.
    ASSERT_TRUE(h.RunUntil([&] { return host_done() && !ScreenHas("Transfer in Progress"); },
                           10 * pc::kSecond));
    EXPECT_EQ(seen.event, Event::kFailure);
    EXPECT_EQ(seen.failure, c.sent);
    EXPECT_FALSE(h.FileExists("FILE.BIN"));
  }
}

// The data packet is good and only the end packet is wrong, so the part on the disk is in fact all
// 700 bytes.
TEST_F(FailuresTest, AnUnknownEndPacketStopsTheDownloadAndThePartMayBeKept) {
  const std::string data = TestData(700);
  Seen seen;
  RunHost([&](hostsim::HostIo& io) {
    BPlusHost host(io);
    if (!host.Begin()) return;
    auto& link = host.link();
    Event e = link.Send("TDBPART.BIN", hostsim::bplus::Answer::kPacketOrAck);
    if (e == Event::kOk) e = link.Wait(true);
    // Data follows only once the terminal has acknowledged the transfer packet, that is, accepted
    // the download.
    if (e == Event::kAcked) e = link.Send("N" + data);
    if (e == Event::kOk) e = link.Send("TX");
    // Send may return before the terminal has judged the end packet; its failure packet is picked
    // up here, once all that was sent is answered.
    if (e == Event::kOk) e = link.AwaitAll();
    Collect(link, e, seen);
  });
  ASSERT_TRUE(Shows("Invalid Termination Packet - aborting"));
  // The answer decides the final message and the fate of the file: 'y' keeps the part, 'n' erases
  // it.
  ASSERT_TRUE(AnswerRetain('y'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "File retained - PARTIAL FILE ONLY.");
  EXPECT_EQ(seen.failure, "NInvalid T Packet");
  // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
  EXPECT_TRUE(h.ReadFile("PART.BIN") == data);
}

// Here the host is the one to give up, so Collect is not used: kOk means that the terminal took
// the failure packet, and `failure` stays empty.
TEST_F(FailuresTest, TheHostsFailurePacketEndsTheDownloadAndThePartMayBeErased) {
  Seen seen;
  RunHost([&](hostsim::HostIo& io) {
    BPlusHost host(io);
    if (!host.Begin()) return;
    auto& link = host.link();
    Event e = link.Send("TDBPART.BIN", hostsim::bplus::Answer::kPacketOrAck);
    if (e == Event::kOk) e = link.Wait(true);
    if (e == Event::kAcked) e = link.Send("N" + TestData(300));
    if (e == Event::kOk) e = link.SendFailure("EHost file read failure");
    seen.event = e;
  });
  ASSERT_TRUE(Shows("Failure Packet received - aborting"));
  ASSERT_TRUE(AnswerRetain('n'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "File erased.");
  EXPECT_EQ(seen.event, Event::kOk) << "the failure packet was acknowledged";
  EXPECT_FALSE(h.FileExists("PART.BIN"));
}

// The first upload has no file to find under its name; the second gives a path in a folder this
// test does not make, with a file of the same name on the drive.
TEST_F(FailuresTest, AnUploadOfAMissingFileIsRefusedUnlessItIsInTheCurrentFolder) {
  StartUpload("NOFILE.BIN");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "File not found");
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "MFile not found");

  // A path that leads nowhere: the name alone is looked for here.
  const std::string data = TestData(900);
  h.WriteFile("A.TXT", data);
  StartUpload("\\DATA\\A.TXT");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  EXPECT_TRUE(report.data == data);
}

// --- The disk fails under the transfer -----------------------------------------

TEST_F(DiskFaultTest, AFileThatCannotBeCreatedIsReported) {
  // Target and fault are set before the transfer starts, so that they are in place when VANTO
  // first opens the file.
  h.disk.target = "NEW.BIN";
  h.disk.refuse_create = true;
  StartDownload("NEW.BIN", TestData(100));
  // What failed and why, where the other failures are told.
  ASSERT_TRUE(Shows("Cannot create NEW.BIN (access denied) - aborting"));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  // The first C is the reason letter and the second begins the text, "Cannot create file".
  EXPECT_EQ(report.failure, "CCannot create file");
  EXPECT_FALSE(h.FileExists("NEW.BIN"));
}

TEST_F(DiskFaultTest, AFullDiskStopsTheDownload) {
  h.disk.target = "FULL.BIN";
  // Less than the 10000 bytes offered, so the writes run out of room before the last packet.
  h.disk.room = 3000;
  StartDownload("FULL.BIN", TestData(10000));
  ASSERT_TRUE(Shows("Disk Write Error - aborting"));
  ASSERT_TRUE(AnswerRetain('n'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "EWrite failure");
  EXPECT_FALSE(h.FileExists("FULL.BIN"));
}

// The fault comes after the data is written, so keeping the file must leave all 2500 bytes, though
// the transfer counts as failed.
TEST_F(DiskFaultTest, AFailedCloseAfterTheLastPacketIsReported) {
  const std::string data = TestData(2500);
  h.disk.target = "CLOSE.BIN";
  h.disk.fail_close = true;
  StartDownload("CLOSE.BIN", data);
  ASSERT_TRUE(Shows("File Close Error - aborting"));
  ASSERT_TRUE(AnswerRetain('y'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "EError during close");
  EXPECT_TRUE(h.ReadFile("CLOSE.BIN") == data);
}

TEST_F(DiskFaultTest, AFileThatCannotBeReopenedCannotBeResumed) {
  const std::string data = TestData(2500);
  // The first 1000 of the 2500 bytes are a true beginning of the file, which makes VANTO ask about
  // it before it receives.
  h.WriteFile("HALF.BIN", data.substr(0, 1000));
  h.disk.target = "HALF.BIN";
  h.disk.refuse_read_write_open = true;
  StartDownload("HALF.BIN", data);
  ASSERT_TRUE(Shows("[Y/N]"));
  // Both answers are typed at once; only the first question has been waited for.
  h.TypeText("yy");
  ASSERT_TRUE(Shows("Cannot open HALF.BIN to resume (access denied) - aborting"));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "MFile not found");
  // The failed resume must leave the old part as it was, neither cut nor extended.
  EXPECT_TRUE(h.ReadFile("HALF.BIN") == data.substr(0, 1000));
}

// The copy would be on the host's side, so there is no partial file to ask about and the test goes
// straight to Finish.
TEST_F(DiskFaultTest, AReadErrorStopsTheUpload) {
  h.WriteFile("READ.BIN", TestData(3000));
  h.disk.target = "READ.BIN";
  h.disk.fail_reads = true;
  StartUpload("READ.BIN");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "Disk Read Error - aborting");
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "EFile read failure");
}

}  // namespace
}  // namespace vanto::test
