// Downloads through the running program.
#include <filesystem>

#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using pc::kSecond;

// Fills a file with the byte values (i * 7 + salt) % 256. Since 7 and 256 share no factor, any 256
// bytes in a row hold each value once, so longer contents also carry ETX, DLE and the other bytes
// that have to travel quoted. Different salts make two parts of a file tell apart.
std::string Pattern(std::size_t n, int salt = 0) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + salt) % 256));
  return s;
}

class DownloadTest : public TransferFixture {
 protected:
  // Sends `contents` in data packets of `block` bytes.
  void SendData(HostPeer& p, const std::string& contents, std::size_t block) {
    // substr stops at the end of the string, so the last packet takes what is left: 1300 bytes in
    // blocks of 512 go out as 512, 512 and 276. Empty contents send no packet at all.
    for (std::size_t at = 0; at < contents.size(); at += block)
      SendAcked(p, "N" + contents.substr(at, block));
  }
};

TEST_F(DownloadTest, PlainBWritesTheFileAndShowsTheWindow) {
  const std::string contents = Pattern(1300);
  std::string direction, type, name, message;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBhello.txt");
    SendData(p, contents, 512);
    SendAcked(p, "TC");
    // The window is read from inside the host's body, while it is still on the screen; by the time
    // PlayHost returns it is closed, as the checks below require.
    direction = Trim(FieldText(FieldDirection));
    type = Trim(FieldText(FieldFileType));
    name = Trim(FieldText(FieldFileName));
    message = Message();
  });
  EXPECT_EQ(h.ReadFile("HELLO.TXT"), contents);
  EXPECT_EQ(direction, "Host->Remote (DL)");
  EXPECT_EQ(type, "Binary");
  EXPECT_EQ(name, "HELLO.TXT");
  EXPECT_EQ(message, "*** Transfer Complete ***");
  EXPECT_TRUE(transfer().transferStarted);
  EXPECT_FALSE(w().transferWindowOpen);
  EXPECT_FALSE(h.ScreenContains("CIS B/BPlus")) << h.ScreenDump();
  // Counts file bytes without the leading N of each data packet.
  EXPECT_EQ(stats().dataReceived, 1300);
  // The host sends five packets (TDB, three N, TC), and the count expected here is one fewer.
  EXPECT_EQ(stats().packetsReceived, 4);
}

// Block 8 in the offer stands for 8 * 128 = 1024 bytes, so 5000 bytes travel as four full packets
// and one of 904. With noise on, the window stays until a key is pressed, which the host's body
// has to supply.
TEST_F(DownloadTest, BPlusWithCrcAndBigBlocksThenAKeyClosesTheWindow) {
  h.app->settings.noise = true;
  const std::string contents = Pattern(5000, 3);
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 8, 1, 0), true);
    SendAcked(p, "TDApicture.gif");
    SendData(p, contents, 1024);
    SendAcked(p, "TC");
    AnswerWhenShown(p, "Press any key:", ' ');

  });
  EXPECT_EQ(h.ReadFile("PICTURE.GIF"), contents);
  EXPECT_EQ(h.app->bplus->packetSize, 1024);
  EXPECT_FALSE(w().transferWindowOpen);
  // The alarm sounded while the window waited.
  const auto& tones = h.machine->speaker().tones();
  // Asserted rather than expected, because the next line indexes from the end and would run off a
  // shorter list. The two tones checked are the last ones sounded, an octave apart.
  ASSERT_GE(tones.size(), 2u);
  EXPECT_NEAR(tones[tones.size() - 2].hz, 440, 1);
  EXPECT_NEAR(tones.back().hz, 880, 1);
}

TEST_F(DownloadTest, NamesGoIntoTheTransferPath) {
  std::filesystem::create_directory(h.drive_c() / "DL");
  h.app->settings.transferPath = "C:\\dl";
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    // The host names a drive and a directory of its own. Just the last part, Y.TXT, may survive,
    // joined to the configured path, which comes back in capitals.
    SendAcked(p, "TDBD:\\X\\Y.TXT");
    SendAcked(p, "Nabc");
    SendAcked(p, "TC");
  });
  EXPECT_EQ(h.ReadFile("DL/Y.TXT"), "abc");
  EXPECT_EQ(transfer().transferFileName, "C:\\DL\\Y.TXT");
}

TEST_F(DownloadTest, UnsafeNamesAreRefusedWithCannotCreate) {
  // Device names with and without an extension, the parent directory, a bare root and an empty
  // name: each must be turned down before anything is created on the disk.
  for (const std::string hostName : {"CON", "..", "NUL.TXT", "CLOCK$", "C:\\", ""}) {
    std::string failure;
    PlayHost([&](HostPeer& p) {
      // Every round needs its own enquiry, since after a failure the program ignores packets until
      // the next one.
      Enquire(p);
      p.Send(host.Packet(NextSeq(), "TDB" + hostName));
      // NextOf passes over an acknowledgement that may come before the failure packet.
      auto u = p.NextOf(Unit::kPacket);
      // A failed ASSERT leaves just this lambda. The test goes on after PlayHost with an empty
      // failure string and reports that as well.
      ASSERT_TRUE(u);
      failure = u->data;
      p.Send(Ack(u->seq));
    });
    EXPECT_EQ(failure, "FCCannot create file") << hostName;
    // A file that cannot be created still counts as a started transfer, unlike the packets in
    // RefusedPacket, which leave this flag false.
    EXPECT_TRUE(transfer().transferStarted);
  }
  EXPECT_TRUE(std::filesystem::is_empty(h.drive_c()));
}

TEST_F(DownloadTest, WithoutResumeAnExistingFileIsOverwrittenWithoutAQuestion) {
  // The old file is far longer than the three bytes that replace it, so the comparison also fails
  // if the new data is written over the start without cutting off the rest.
  h.WriteFile("OLD.DAT", Pattern(3000));
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 4, 1, 0), true);
    SendAcked(p, "TDBOLD.DAT");
    SendAcked(p, "Nnew");
    SendAcked(p, "TC");
  });
  EXPECT_EQ(h.ReadFile("OLD.DAT"), "new");
}

TEST_F(DownloadTest, ResumeSendsSizeAndCrcAndAppends) {
  const std::string present = Pattern(1000, 5), rest = Pattern(700, 9);
  h.WriteFile("PART.ZIP", present);
  std::string request, remaining;
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 4, 1, 1), true);
    // Sent without waiting for an acknowledgement: the program first puts its two questions, and
    // its answer to this packet is the resume request.
    p.Send(host.Packet(NextSeq(), "TDBPART.ZIP"));
    AnswerWhenShown(p, "Continue (if you go on, you may overwrite the file)? [Y/N] ", 'y');
    AnswerWhenShown(p, "Do you wish to resume downloading (N = overwrite)? [Y/N] ", 'Y');
    auto u = TakePacket(p);
    ASSERT_TRUE(u);
    request = u->data;
    // Announces 1900 bytes in all. Less the 1000 already present, that gives the 900 shown as
    // remaining, although the host then sends just 700.
    SendAcked(p, "TI\x01\x02size 1900 bytes");
    remaining = Trim(FieldText(FieldRemainRead));
    SendData(p, rest, 512);
    SendAcked(p, "TC");
  });
  // The request holds the size of the present file and its CRC, both in decimal and each followed
  // by a blank.
  EXPECT_EQ(request, "Tr1000 " + std::to_string(RefCrc(present)) + " ");
  EXPECT_EQ(remaining, "900");
  EXPECT_EQ(h.ReadFile("PART.ZIP"), present + rest);
  // The position counts from the start of the file, not of this transfer: 1000 present plus 700
  // received.
  EXPECT_EQ(stats().filePosition, 1700);
}

// A host that takes the resume request and then refuses (the file differs)
// or fails part way: N at the retain prompt takes away only what this
// transfer appended, never the file that was there before.
TEST_F(DownloadTest, ErasingAfterAFailedResumeKeepsTheFileThatWasThere) {
  const std::string present = Pattern(1000, 5);
  for (const std::string appended : {"", "more data"}) {
    SCOPED_TRACE(appended.empty() ? "refused at once" : "failed after some data");
    // Written afresh for each round, so that the second does not depend on what the first left
    // behind.
    h.WriteFile("MINE.DAT", present);
    std::string shown;
    PlayHost([&](HostPeer& p) {
      Negotiate(p, HostParams(1, 4, 1, 1), true);
      p.Send(host.Packet(NextSeq(), "TDBMINE.DAT"));
      AnswerWhenShown(p, "Continue (if", 'y');
      AnswerWhenShown(p, "Do you wish to resume", 'y');
      ASSERT_TRUE(TakePacket(p));  // the resume request
      if (!appended.empty()) SendAcked(p, "N" + appended);
      p.Send(host.Packet(NextSeq(), "FNFile differs - cannot resume"));
      ASSERT_TRUE(p.NextOf(Unit::kAck));
      AnswerWhenShown(p, "Retain partial file?", 'n');
      // Right after the key the line may still show the failure text, so the body waits for it to
      // change before reading it.
      ASSERT_TRUE(p.WaitFor([&] { return Message() != "Failure Packet received - aborting"; }));
      shown = Message();
    });
    EXPECT_EQ(h.ReadFile("MINE.DAT"), present);
    EXPECT_EQ(shown, "Received part erased - earlier file kept.");
  }
}

TEST_F(DownloadTest, RefusingToContinueSendsAbortedAndLeavesTheFile) {
  h.WriteFile("KEEP.TXT", "precious");
  std::string failure;
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 4, 1, 1), true);
    p.Send(host.Packet(NextSeq(), "TDBKEEP.TXT"));
    ASSERT_TRUE(p.WaitFor([&] { return Message() == "File exists.  You may abort now or request resume."; }));
    // A key that is neither yes nor no must leave the question standing; the N that follows then
    // answers the same question.
    AnswerWhenShown(p, "Continue (if", 'q');  // ignored
    AnswerWhenShown(p, "Continue (if", 'N');
    auto u = TakePacket(p);
    ASSERT_TRUE(u);
    failure = u->data;
  });
  // Refusing at the question sends this text, while Esc during a transfer sends "FAAborted by
  // user".
  EXPECT_EQ(failure, "FAAborted");
  EXPECT_EQ(h.ReadFile("KEEP.TXT"), "precious");
  EXPECT_TRUE(h.app->bplus->aborting);
}

TEST_F(DownloadTest, ContinueWithoutResumeOverwrites) {
  h.WriteFile("OVER.TXT", "old contents");
  std::string message;
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 4, 1, 1), true);
    p.Send(host.Packet(NextSeq(), "TDBOVER.TXT"));
    AnswerWhenShown(p, "Continue (if", 'Y');
    AnswerWhenShown(p, "Do you wish to resume", 'n');
    // The TDB packet is acknowledged after both questions are answered, so this wait also marks
    // the moment when the overwrite message is up and the prompt line is blank again.
    auto ack = p.NextOf(Unit::kAck);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->seq, seq_);
    message = Message();
    EXPECT_EQ(PromptLine(), "");
    SendAcked(p, "Nfresh");
    SendAcked(p, "TC");
  });
  EXPECT_EQ(message, "File being overwritten.");
  EXPECT_EQ(h.ReadFile("OVER.TXT"), "fresh");
}

// One way for a download to break off after data has arrived. The name becomes part of the test's
// name, so it must be letters and digits without blanks.
struct Ending {
  const char* name;
  std::string packet;     // sent by the host after some data
  // Empty when the host itself reported the failure: the program then answers with no failure
  // packet of its own.
  std::string failure;    // what the program sends, if anything
  std::string message;    // shown before the retain prompt
  char retain;            // the answer
};

// Makes the test framework print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class DownloadEnding : public DownloadTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(DownloadEnding, OffersToRetainThePartialFile) {
  const Ending& e = GetParam();
  std::string failure, shown;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBPARTIAL.DAT");
    SendAcked(p, "Nsome data");
    p.Send(host.Packet(NextSeq(), e.packet));
    // Without this condition the HostFailure case would wait for a packet that does not come.
    if (!e.failure.empty()) {
      auto u = p.NextOf(Unit::kPacket);
      ASSERT_TRUE(u);
      failure = u->data;
      p.Send(Ack(u->seq));
    }
    ASSERT_TRUE(p.WaitFor([&] { return PromptLine() == "Retain partial file? (Y/N)"; }));
    shown = Message();
    // Pushed once the question is on the screen, because a key that arrives while a packet is
    // being read is thrown away.
    h.machine->keyboard().Push(pc::key::Char(e.retain));
  });
  EXPECT_EQ(failure, e.failure);
  EXPECT_EQ(shown, e.message);
  EXPECT_EQ(h.FileExists("PARTIAL.DAT"), e.retain == 'y');
  if (e.retain == 'y') {
    EXPECT_EQ(h.ReadFile("PARTIAL.DAT"), "some data");
  }
}

// TZ is a T packet with a letter the program does not accept, so it answers with a failure packet;
// it is tried with both answers. The FE packet comes from the host and is tried with 'n' alone.
INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadEnding,
    ::testing::Values(
        Ending{"InvalidTerminationKept", "TZ", "FNInvalid T Packet",
               "Invalid Termination Packet - aborting", 'y'},
        Ending{"InvalidTerminationErased", "TZ", "FNInvalid T Packet",
               "Invalid Termination Packet - aborting", 'n'},
        Ending{"HostFailure", "FEHost disk error", "", "Failure Packet received - aborting", 'n'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, AFailedFinalMessageReportsRetainedOrErased) {
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBGONE.DAT");
    SendAcked(p, "Nx");
    p.Send(host.Packet(NextSeq(), "FMissing"));
    AnswerWhenShown(p, "Retain partial file?", 'N');
    // There was no file of this name before, so the whole file goes and the text differs from the
    // one shown after a failed resume. It is read while the window is still up.
    ASSERT_TRUE(p.WaitFor([&] { return Message() == "File erased."; }));
  });
  EXPECT_FALSE(h.FileExists("GONE.DAT"));
}

TEST_F(DownloadTest, ASilentHostEndsInDownloadFailure) {
  std::string shown;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBSILENT.DAT");
    SendAcked(p, "Nx");
    // Eleven reads of 30 seconds take 330, so the question is due about ten seconds after this
    // sleep, well inside the 600 seconds WaitFor allows.
    p.Sleep(320 * kSecond);  // eleven reads of 30 seconds
    ASSERT_TRUE(p.WaitFor([&] { return PromptLine() == "Retain partial file? (Y/N)"; }));
    shown = Message();
    h.machine->keyboard().Push(pc::key::Char('y'));
  });
  EXPECT_EQ(shown, "Download failure");
  EXPECT_EQ(h.app->bplus->errorCode, kErrTimeout);
}

TEST_F(DownloadTest, EscDuringADownloadSendsTheFailurePacket) {
  std::string failure, shown;
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBESC.DAT");
    // Pressed while the program waits for the next packet. The read notices the key, sends the
    // failure packet and then needs the host's acknowledgement, which follows below.
    h.machine->keyboard().Push(pc::key::kEsc);
    auto u = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(u);
    failure = u->data;
    p.Send(Ack(u->seq));
    ASSERT_TRUE(p.WaitFor([&] { return PromptLine() == "Retain partial file? (Y/N)"; }));
    shown = Message();
    h.machine->keyboard().Push(pc::key::Char('n'));
  });
  EXPECT_EQ(failure, "FAAborted by user");
  EXPECT_EQ(shown, "Keyboard Abort requested - processing");
  EXPECT_FALSE(h.FileExists("ESC.DAT"));
}

// A packet the program turns down before any transfer begins. The message is compared just for
// cases with a window, so it stays empty in the others.
struct Refusal {
  const char* name;
  std::string packet;
  std::string failure;
  std::string message;
  bool window;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedPacket : public TransferFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedPacket, IsAnsweredWithItsFailurePacket) {
  const Refusal& r = GetParam();
  std::string failure, shown;
  bool windowShown = false;
  const pc::Nanos start = Now();
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), r.packet));
    auto u = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(u);
    failure = u->data;
    // Sampled before the acknowledgement goes out, because the window is closed again by the end
    // of the exchange.
    windowShown = w().transferWindowOpen;
    shown = Message();
    p.Send(Ack(u->seq));
  });
  EXPECT_EQ(failure, r.failure);
  EXPECT_EQ(windowShown, r.window);
  if (r.window) {
    EXPECT_EQ(shown, r.message);
    EXPECT_GE(Now() - start, 3 * kSecond);  // the window stays three seconds
  }
  // These packets are refused before a transfer counts as started, so no question about a partial
  // file comes up either.
  EXPECT_FALSE(transfer().transferStarted);
  EXPECT_EQ(h.app->bplus->errorCode, kErrFailure);
  EXPECT_FALSE(w().transferWindowOpen);
}

// The letters after T are checked in turn: X fails as a direction, Z as a file type after a valid
// D. Q is no known packet type, and that refusal opens no window.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPacket,
    ::testing::Values(Refusal{"UnknownType", "Qwhat", "FNUnknown Packet Type", "", false},
                      Refusal{"UnknownDirection", "TXBFILE", "FNUnimplemented Transfer Function",
                              "Unimplemented Transfer Function", true},
                      Refusal{"UnknownFileType", "TDZFILE", "FNUnimplemented file type",
                              "Unimplemented File Type", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, AfterAFailureDleIsIgnoredUntilTheNextEnquiry) {
  PlayHost([&](HostPeer& p) {
    Enquire(p);
    p.Send(host.Packet(NextSeq(), "Qwhat"));
    auto u = p.NextOf(Unit::kPacket);
    ASSERT_TRUE(u);
    p.Send(Ack(u->seq));
    // The number is written out instead of taken from NextSeq, so the fixture's count does not
    // move on for a packet that nobody accepts.
    p.Send(host.Packet(2, "TDBNOPE.TXT"));
    // Forty seconds is longer than one 30-second read, so a NAK sent on a time-out would show up
    // here too.
    EXPECT_FALSE(p.Next(false, 40 * kSecond));  // no answer at all
    Enquire(p);
    SendAcked(p, "TDBYES.TXT");
    SendAcked(p, "TC");
  });
  EXPECT_FALSE(h.FileExists("NOPE.TXT"));
  // TC follows the name with no N packet between them, which makes an empty file.
  EXPECT_EQ(h.ReadFile("YES.TXT"), "");
}

TEST_F(DownloadTest, ParametersAloneStartNoTransferEvenWithExitAfterTransfer) {
  h.app->settings.exitAfterTransfer = true;
  // Negotiation ends without a T packet, so the program must stay up in spite of the setting.
  PlayHost([&](HostPeer& p) { Negotiate(p, HostParams(1, 8, 1, 1), true); });
  EXPECT_TRUE(h.running());
  EXPECT_FALSE(transfer().transferStarted);
  PlayHost([&](HostPeer& p) {
    // No enquiry opens this second exchange. The numbering goes on from the negotiation, so the
    // fixture takes over the program's current number before sending.
    seq_ = h.app->bplus->seqNum;
    SendAcked(p, "TDBLAST.TXT");
    SendAcked(p, "TC");
  });
  EXPECT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.ReadFile("LAST.TXT"), "");
}

// A slow disk: every call into the machine costs 20 ms, so the CRC of a
// long file takes tens of seconds.
HarnessOptions SlowMachine() {
  HarnessOptions o;
  o.machine.quantum = 20 * pc::kMillisecond;
  return o;
}

// In the 40960 bytes of dynamic memory VANTO was written to fit (see
// --heap), with a 150-line scrollback there is no room to save the screen
// under the transfer window: the transfer runs unseen, and a question it
// cannot show takes the answer that loses nothing.
class NoRoomForTheWindowTest : public TransferFixture {
 protected:
  NoRoomForTheWindowTest() : TransferFixture(NoRoom()) {}
  // Static because it is called for the base class's argument, before this object's own part
  // exists.
  static HarnessOptions NoRoom() {
    HarnessOptions o;
    o.machine.heap_budget = 40960;
    o.args = {"/T150"};
    return o;
  }
};

TEST_F(NoRoomForTheWindowTest, AnExistingFileIsLeftAloneAndAPartialOneKept) {
  h.WriteFile("MINE.DAT", "precious");
  std::string failure;
  PlayHost([&](HostPeer& p) {
    // Resume is agreed here on purpose: that is what makes an existing file raise a question,
    // which without a window has to resolve to refusal.
    Negotiate(p, HostParams(1, 4, 1, 1), true);
    p.Send(host.Packet(NextSeq(), "TDBMINE.DAT"));
    auto u = TakePacket(p);
    ASSERT_TRUE(u);
    failure = u->data;
  });
  EXPECT_FALSE(w().transferWindowOpen);
  EXPECT_EQ(failure, "FAAborted");
  EXPECT_EQ(h.ReadFile("MINE.DAT"), "precious");

  PlayHost([&](HostPeer& p) {
    Enquire(p);
    SendAcked(p, "TDBNEW.DAT");
    SendAcked(p, "Nhalf");
    p.Send(host.Packet(NextSeq(), "FEHost gave up"));
    // The body ends here without pressing a key. With no window the partial file is kept unasked.
    ASSERT_TRUE(p.NextOf(Unit::kAck));
  });
  EXPECT_EQ(h.ReadFile("NEW.DAT"), "half");
}

class SlowDownloadTest : public TransferFixture {
 protected:
  SlowDownloadTest() : TransferFixture(SlowMachine()) {}
};

TEST_F(SlowDownloadTest, ALongCrcKeepsTheHostWaitingWithWacks) {
  // 1250 blocks of 512 bytes: one tick-count read each, 25 seconds.
  const std::string present = Pattern(1250 * 512, 1);
  h.WriteFile("BIG.BIN", present);
  int wacks = 0;
  std::string request;
  PlayHost([&](HostPeer& p) {
    Negotiate(p, HostParams(1, 4, 1, 1), true);
    p.Send(host.Packet(NextSeq(), "TDBBIG.BIN"));
    AnswerWhenShown(p, "Continue (if", 'y');
    AnswerWhenShown(p, "Do you wish to resume", 'y');
    // Reads unit by unit, since NextOf(kPacket) would skip the wacks without counting them.
    for (;;) {
      auto u = p.Next(true, 600 * kSecond);
      ASSERT_TRUE(u);
      if (u->kind == Unit::kWack) ++wacks;
      if (u->kind != Unit::kPacket) continue;
      request = u->data;
      p.Send(Ack(u->seq));
      // The program's own packet used up a number, so the fixture's count has to step past it
      // before TC is sent.
      NextSeq();
      break;
    }
    SendAcked(p, "TC");
  });
  // An exact count for 1250 blocks at 20 ms each. Changing the file size, the quantum or the
  // number of clock reads per block can change it.
  EXPECT_EQ(wacks, 2);
  EXPECT_EQ(request, "Tr640000 " + std::to_string(RefCrc(present)) + " ");
}

}  // namespace
}  // namespace vanto::test
