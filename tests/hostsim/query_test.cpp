/*
 * Plays the terminal's part on the query page: waits for a query, sends a scripted answer and
 * reads what the page makes of it. The later tests call Visible and ParseIdReply directly, with
 * control bytes and awkward check sums. Sum() works out the expected check sum on its own, so the
 * parser is not measured against itself.
 */
#include "hostsim/query_reply.h"
#include "session_fixture.h"

namespace hostsim::test {
namespace {

const std::string kId = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+";
const std::string kCaps = "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r";

// Bytes are added as unsigned, so one above 0x7F cannot subtract; the low 16 bits are kept and
// written in decimal. "A" gives "65".
std::string Sum(const std::string& text) {
  unsigned sum = 0;
  for (unsigned char c : text) sum += c;
  return std::to_string(sum & 0xFFFF);
}

using QueryTest = SessionTest;

TEST_F(QueryTest, AsksEachQueryInTurnAndShowsTheAnswersAsText) {
  LogOn();
  Choose("5");
  ASSERT_TRUE(Expect("\x1bI"));
  RunFor(pc::kSecond);
  EXPECT_EQ(Rest().find("\x1b[0g"), std::string::npos) << "asked again before the answer";
  Send(kId + Sum(kId) + "\r");
  ASSERT_TRUE(Expect("Answer: " + kId + Sum(kId) + "<CR>\r\n"));
  ASSERT_TRUE(Expect("check sum " + Sum(kId) + " is right."));
  ASSERT_TRUE(Expect("\x1b[0g"));
  Send(kCaps);
  ASSERT_TRUE(Expect("Answer: #87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2<CR>"));
  ASSERT_TRUE(Expect("Format #87a, picture flag 1"));
  ASSERT_TRUE(Expect("Mode 3: 0,640,350,4,2"));
  ASSERT_TRUE(Expect("Press Enter for the menu !"));
}

TEST_F(QueryTest, AWrongCheckSumAndASilentTerminalAreSaidSo) {
  LogOn();
  Choose("5");
  ASSERT_TRUE(Expect("\x1bI"));
  // The literal is split after \x01 because a hex escape would swallow the digits that follow. The
  // bytes before 999 add up to 396 with the ^A and 395 without it, so the sum is wrong either way.
  Send(
      "#XYZ,1\x01"
      "999\r");
  ASSERT_TRUE(Expect("Answer: #XYZ,1<^A>999<CR>"));
  ASSERT_TRUE(Expect("The check sum does not match"));
  ASSERT_TRUE(Expect("\x1b[0g"));
  ASSERT_TRUE(Expect("No answer.", 10 * pc::kSecond));
  ASSERT_TRUE(Expect("Press Enter for the menu !"));
}

TEST_F(QueryTest, ATerminalOnASlowLineIsGivenTimeToSeeEachQuery) {
  // At 300 bit/s a byte takes 33 ms: the terminal sees each query only once
  // the text sent before it has come, and answers a second after that.
  const auto at_300 = [](const std::string& text) {
    // For 100 bytes this is 3.3 seconds of line time and one second to answer, 4.3 in all.
    return static_cast<pc::Nanos>(text.size()) * 33 * pc::kMillisecond + pc::kSecond;
  };
  LogOn();
  Choose("5");
  ASSERT_TRUE(Expect("\x1bI"));
  RunFor(at_300(last()));
  Send(kId + Sum(kId) + "\r");
  ASSERT_TRUE(Expect("\x1b[0g"));
  ASSERT_NE(last().find("is right."), std::string::npos) << last();
  RunFor(at_300(last()));
  Send(kCaps);
  ASSERT_TRUE(Expect("Format #87a, picture flag 1")) << "the answer came too late";
}

TEST(QueryReplyTest, VisibleShowsEveryByte) {
  EXPECT_EQ(Visible("ab\r\n\x1b\x01\x7f\xff~"), "ab<CR><LF><ESC><^A><7F><FF>~");
  EXPECT_EQ(Visible(std::string("\0", 1)), "<^@>");
}

TEST(QueryReplyTest, CheckSumIsFoundEvenWhenTheTextEndsInDigits) {
  struct Case {
    std::string text;
    bool matches;
  };
  const Case cases[] = {
      {kId, true},
      {"#T,V1.23", true},  // the text's own digits run into the sum
      {"A", true},
  };
  for (const Case& c : cases) {
    // "#T,V1.23" adds up to 445, so the reply ends in 23445 and only the split before 445 fits.
    // Taking all the trailing digits as the sum would fail here.
    const IdReply r = ParseIdReply(c.text + Sum(c.text) + "\r");
    EXPECT_EQ(r.sum_matches, c.matches) << c.text;
    EXPECT_EQ(r.id, c.text);
    EXPECT_EQ(r.sum, Sum(c.text));
  }
  // ABC adds up to 198, not 123, and moving digits over to the text does not help: ABC1 gives 247
  // against 23.
  EXPECT_FALSE(ParseIdReply("ABC123\r").sum_matches);
  EXPECT_FALSE(ParseIdReply("\r").sum_matches);
  // The run of nines is far above 65535, the largest sum there can be, and must be refused without
  // upsetting the parser.
  EXPECT_FALSE(ParseIdReply("A99999999999999999999\r").sum_matches);
}

}  // namespace
}  // namespace hostsim::test
