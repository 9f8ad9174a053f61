/*
 * Checks the conference page through a simulated call, and the ConferenceCast behind its talk on
 * its own. The session tests log on, choose 6 and read what arrives line by line along with its
 * simulated time, so pauses of seconds can be measured. The cast tests draw pauses and lines
 * directly from a seed and compare the transcripts.
 */
#include "hostsim/conference.h"

#include <vector>

#include "session_fixture.h"

namespace hostsim::test {
namespace {

class ConferenceTest : public SessionTest {
 protected:
  void Enter() {
    LogOn();
    Choose("6");
    ASSERT_TRUE(Expect("/exit leaves.\r\n\r\n"));
  }
  // The next line one of the others says, and when it came.
  struct Heard {
    std::string line;
    pc::Nanos at;
  };
  Heard NextLine() {
    Heard h;
    if (!Expect("\r\n")) return h;
    // last() ends with the CR LF that was waited for, so two characters come off.
    h.line = last().substr(0, last().size() - 2);
    h.at = world_.now();
    return h;
  }
};

TEST_F(ConferenceTest, OthersSpeakEveryFewSecondsOnSimulatedTime) {
  Enter();
  pc::Nanos before = world_.now();
  for (int i = 0; i < 8; ++i) {
    const Heard h = NextLine();
    ASSERT_EQ(h.line.front(), '<') << h.line;
    EXPECT_NE(h.line.find("> "), std::string::npos) << h.line;
    const pc::Nanos gap = h.at - before;
    EXPECT_GE(gap, ConferenceCast::kShortestPauseMs * pc::kMillisecond) << i;
    EXPECT_LE(gap, (ConferenceCast::kLongestPauseMs + 5) * pc::kMillisecond) << i;
    before = h.at;
  }
}

TEST_F(ConferenceTest, TheCallersLinesComeBackAsHisAndExitLeaves) {
  Enter();
  Send("hello there\r");
  ASSERT_TRUE(Expect("<you> hello there\r\n"));
  // "<you> " is 6 characters long. The first "hello there" in the output must be the one inside
  // the finished line; an echo of the typing would be found earlier.
  EXPECT_EQ(Output().find("hello there"), Output().find("<you> hello there") + 6)
      << "typed characters were echoed one by one";
  Send("/who\r");
  ASSERT_TRUE(Expect("Here: Ada, Bruno, Chen, Dora and you."));
  // A split-screen line broken at a word boundary arrives with "...".
  Send("a long line that went on...\r");
  ASSERT_TRUE(Expect("<you> a long line that went on...\r\n"));
  Send("/exit\r");
  ASSERT_TRUE(Expect("Main menu"));
}

std::vector<std::string> Transcript(std::uint32_t seed, int lines) {
  ConferenceCast cast(seed);
  std::vector<std::string> out;
  // An entry joins a pause and a line, so equal transcripts mean equal timing as well as equal
  // words.
  for (int i = 0; i < lines; ++i)
    out.push_back(std::to_string(cast.NextPauseMs()) + " " + cast.NextLine());
  return out;
}

TEST(ConferenceCastTest, TheSameSeedSaysTheSameThingsAndNobodyAnswersHimself) {
  EXPECT_EQ(Transcript(7, 50), Transcript(7, 50));
  EXPECT_NE(Transcript(7, 50), Transcript(8, 50));
  const auto lines = Transcript(7, 200);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Cuts from '<' up to, but not including, '>': "812 <Ada> hi" gives "<Ada".
    const auto speaker = [](const std::string& l) {
      return l.substr(l.find('<'), l.find('>') - l.find('<'));
    };
    EXPECT_NE(speaker(lines[i]), speaker(lines[i - 1])) << i;
  }
}

}  // namespace
}  // namespace hostsim::test
