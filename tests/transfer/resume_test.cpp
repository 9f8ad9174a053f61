// A download onto a file that is already there: resumed after the CRC of
// the part present matches the host's, refused when it does not, or the
// file overwritten.
#include <gtest/gtest.h>

#include "hostsim/bplus/fault_io.h"
#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using hostsim::bplus::BPlusHost;
using hostsim::bplus::Outcome;

class ResumeTest : public TransferTest {
 protected:
  // The data and file counters of the window's Read row as it ended.
  std::string DataRead() const { return final_screen.at(16).substr(25, 8); }
  // Valid only after Finish, which fills `final_screen` with an empty entry 0 so that index 16 is
  // screen row 16; before that at() throws.
  std::string FileRead() const { return final_screen.at(16).substr(35, 8); }
  const std::string host_file = TestData(5000, 3);
};

// The part ends inside a block (2000 = 3 * 512 + 464), so resuming has to work from any byte
// offset. The 3000 bytes left are what the data counter must show, right-aligned in eight columns.
TEST_F(ResumeTest, APrefixOfTheHostsFileIsCompletedFromWhereItEnds) {
  h.WriteFile("PART.BIN", host_file.substr(0, 2000));
  StartDownload("PART.BIN", host_file);
  ASSERT_TRUE(Shows("Continue (if you go on, you may overwrite the file)? [Y/N]"));
  EXPECT_EQ(Message(), "File exists.  You may abort now or request resume.");
  h.TypeText("y");
  ASSERT_TRUE(Shows("Do you wish to resume downloading (N = overwrite)? [Y/N]"));
  h.TypeText("y");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  EXPECT_TRUE(h.ReadFile("PART.BIN") == host_file);
  EXPECT_EQ(report.resumed_from, 2000u);
  EXPECT_EQ(DataRead(), "    3000") << "only the missing part travels";
  EXPECT_EQ(FileRead(), "    5000") << "the file's size";
  EXPECT_TRUE(report.ok());
}

TEST_F(ResumeTest, APartThatDiffersIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::string part;
  };
  std::string changed = host_file.substr(0, 2000);
  // Flips one bit inside the 2000 bytes present and leaves the length alone, so only the CRC can
  // tell the difference.
  changed[1234] ^= 0x20;
  const Case cases[] = {{"one byte changed", changed},
                        {"longer than the host's file", host_file + "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.WriteFile("PART.BIN", c.part);
    StartDownload("PART.BIN", host_file);
    ASSERT_TRUE(Shows("[Y/N]"));
    h.TypeText("y");
    ASSERT_TRUE(Shows("resume downloading"));
    h.TypeText("y");
    ASSERT_TRUE(Finish());
    // The window closes with the message of the step it had reached, which shows that the refusal
    // came at the CRC comparison.
    EXPECT_EQ(final_message, "Calculating CRC");
    EXPECT_EQ(report.outcome, Outcome::kResumeRefused);
    EXPECT_EQ(report.failure, "NFile differs - cannot resume");
    EXPECT_TRUE(h.ReadFile("PART.BIN") == c.part);
    EXPECT_EQ(report.stats.packets_sent, 3) << "'+', 'T' and the failure packet; no data";
  }
}

// The resume offset equals the file's size, so no data is left to send and the transfer must still
// end as a success.
TEST_F(ResumeTest, AFileThatIsAlreadyCompleteGetsOnlyTheEnd) {
  h.WriteFile("FULL.BIN", host_file);
  StartDownload("FULL.BIN", host_file);
  ASSERT_TRUE(Shows("[Y/N]"));
  // Both answers go in together: the first goes on, the second asks for the resume.
  h.TypeText("yy");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  EXPECT_TRUE(h.ReadFile("FULL.BIN") == host_file);
  EXPECT_EQ(report.resumed_from, host_file.size());
}

// The old file's 9000 bytes are longer than the host's 5000, so if it were not emptied first, 4000
// old bytes would be left at the end and the comparison would fail.
TEST_F(ResumeTest, OverwritingOnRequestOrWhenTheHostOffersNoResume) {
  // Y then N: the file is emptied and filled again.
  h.WriteFile("OLD.BIN", std::string(9000, 'x'));
  StartDownload("OLD.BIN", host_file);
  ASSERT_TRUE(Shows("[Y/N]"));
  h.TypeText("y");
  ASSERT_TRUE(Shows("resume downloading"));
  h.TypeText("n");
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(h.ReadFile("OLD.BIN") == host_file);
  EXPECT_EQ(report.resumed_from, 0u);

  // A host that does not offer resume: no question at all.
  h.WriteFile("OLD.BIN", std::string(9000, 'x'));
  hostsim::bplus::HostOptions no_resume;
  no_resume.params.download_resume = 0;
  StartDownload("OLD.BIN", host_file, no_resume);
  // Finish types no answer, so an unexpected question would keep the window from ending and run
  // into the time limit.
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  EXPECT_TRUE(h.ReadFile("OLD.BIN") == host_file);
}

TEST_F(ResumeTest, RefusingToGoOnLeavesTheFileAlone) {
  h.WriteFile("KEEP.BIN", "precious");
  StartDownload("KEEP.BIN", host_file);
  ASSERT_TRUE(Shows("[Y/N]"));
  h.TypeText("n");
  // Waits for the host alone, without Finish: `report` is assigned before host_done() turns true,
  // so it can be read from here on.
  ASSERT_TRUE(h.RunUntil([&] { return host_done(); }));
  EXPECT_EQ(report.outcome, Outcome::kTerminalFailed);
  EXPECT_EQ(report.failure, "AAborted");
  EXPECT_EQ(h.ReadFile("KEEP.BIN"), "precious");
}

TEST_F(ResumeTest, ADownloadCutOffByTheCarrierIsResumedOnTheNextCall) {
  const std::string big = TestData(60000, 11);
  hostsim::bplus::FaultPlan cut;
  cut.drop_after = 25000;
  // StartDownload has no place for a fault wrapper, so the host is put together by hand. The cut
  // at 25000 falls well inside the 60000 bytes.
  RunHost([&](hostsim::HostIo& io) {
    hostsim::bplus::FaultyHostIo faulty(io, cut);
    report = BPlusHost(faulty).Download("BIG.BIN", big);
  });
  ASSERT_TRUE(Shows("Carrier dropped - performing EOA"));
  ASSERT_TRUE(AnswerRetain('y'));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "File retained - PARTIAL FILE ONLY.");
  EXPECT_EQ(report.outcome, Outcome::kHangup);
  const std::string part = h.ReadFile("BIG.BIN");
  // How much was stored when the carrier went is not fixed, so the test asks only for a real part,
  // neither empty nor whole, and uses its size below.
  ASSERT_GT(part.size(), 0u);
  ASSERT_LT(part.size(), big.size());
  EXPECT_TRUE(big.compare(0, part.size(), part) == 0) << "the part kept is the file's start";

  // The caller dials again, a while later.
  h.RunForMs(40000);
  // The carrier stays down after the cut until it is raised here, and the second host needs it
  // before it starts.
  h.line.SetCarrier(true);
  StartDownload("BIG.BIN", big);
  ASSERT_TRUE(Shows("[Y/N]"));
  h.TypeText("yy");
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  // The second call must start exactly where the kept part ends, neither resending stored bytes
  // nor skipping any.
  EXPECT_EQ(report.resumed_from, part.size());
  EXPECT_TRUE(h.ReadFile("BIG.BIN") == big);
}

}  // namespace
}  // namespace vanto::test
