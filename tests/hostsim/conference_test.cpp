/*
 * Tests the conference at three levels: one caller's session, the cast of scripted voices by
 * itself, and several callers on one service. The session tests type at a simulated terminal and
 * wait for text, and each match moves a mark, so later waits and searches look only at what came
 * after it. Time is simulated, which lets the tests bound pauses in milliseconds and run a minute
 * of talk without waiting for it. The voices draw on a seed, so equal seeds must give equal
 * transcripts.
 */
#include "hostsim/conference.h"

#include <vector>

#include "callers_rig.h"
#include "session_fixture.h"

namespace hostsim::test {
namespace {

class ConferenceTest : public SessionTest {
 protected:
  void Enter() {
    LogOn();
    Choose("6");
    // Waiting for the end of the opening lines puts the mark right before the talk, so the next
    // line read is the first one spoken.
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
    // The matched text ends with the line end waited for, and its two characters are cut off here.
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
    // The gap runs from the arrival of one line to the arrival of the next, the first from
    // entering the conference. The upper bound allows 5 ms beyond the longest pause.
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
  // "<you> " is 6 characters long, so the first "hello there" must stand 6 places after the first
  // "<you> hello there". Echoed typing would put an earlier "hello there" in front and break the
  // sum.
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

// Each entry joins a pause and a line, so two transcripts are equal only when both the timing and
// the words agree.
std::vector<std::string> Transcript(std::uint32_t seed, int lines) {
  ConferenceCast cast(seed);
  std::vector<std::string> out;
  for (int i = 0; i < lines; ++i)
    out.push_back(std::to_string(cast.NextPauseMs()) + " " + cast.NextLine());
  return out;
}

TEST(ConferenceCastTest, TheSameSeedSaysTheSameThingsAndNobodyAnswersHimself) {
  EXPECT_EQ(Transcript(7, 50), Transcript(7, 50));
  EXPECT_NE(Transcript(7, 50), Transcript(8, 50));
  const auto lines = Transcript(7, 200);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Cuts from the '<' up to but not including the '>': "1200 <Ada> hi" gives "<Ada". The pause
    // in front is left out, as it would make almost any two entries differ.
    const auto speaker = [](const std::string& l) {
      return l.substr(l.find('<'), l.find('>') - l.find('<'));
    };
    EXPECT_NE(speaker(lines[i]), speaker(lines[i - 1])) << i;
  }
}


// Several callers on one service, on simulated time.
class SharedConferenceTest : public ::testing::Test, public CallersRig {
 protected:
  // Only text after the caller's last match counts, so an Expect just before this call sets the
  // moment from which voices are listened for.
  bool HeardVoices(int who) {
    const std::string rest = Rest(who);
    for (const auto& name : ConferenceCast::Names())
      if (rest.find("<" + name + ">") != std::string::npos) return true;
    return false;
  }
};

TEST_F(SharedConferenceTest, ALineReachesEveryOtherCallerOnTheChannelAtOnce) {
  // All three calls log on as the same guest. The service tells them apart by number in the order
  // of their calls: GUEST, GUEST (2) and GUEST (3).
  const int ada = DialAndLogOn(), bob = DialAndLogOn(), cy = DialAndLogOn();
  EnterConference(ada);
  EnterConference(bob);
  ASSERT_TRUE(Expect(ada, "*** GUEST (2) has joined channel 1\r\n"));
  EnterConference(cy);
  ASSERT_TRUE(Expect(ada, "*** GUEST (3) has joined channel 1\r\n"));
  ASSERT_TRUE(Expect(bob, "*** GUEST (3) has joined channel 1\r\n"));
  // Entering has moved the mark past the opening lines, so the caller's whole output is searched
  // here instead of waiting for the text.
  EXPECT_NE(Output(cy).find("Also here: GUEST, GUEST (2)."), std::string::npos) << Output(cy);

  Send(bob, "hello all\r");
  // Send only puts bytes on the line and the simulated clock moves in Expect, so the 5 ms below
  // cover all three deliveries together.
  const pc::Nanos said = world_.now();
  ASSERT_TRUE(Expect(bob, "<you> hello all\r\n"));
  ASSERT_TRUE(Expect(ada, "<GUEST (2)> hello all\r\n"));
  ASSERT_TRUE(Expect(cy, "<GUEST (2)> hello all\r\n"));
  EXPECT_LE(world_.now() - said, 5 * pc::kMillisecond) << "the line waited";
  EXPECT_EQ(Output(bob).find("<GUEST (2)>"), std::string::npos) << "the sender hears himself once";

  Send(ada, "/who\r");
  ASSERT_TRUE(Expect(ada, "Here: GUEST (2), GUEST (3) and you.\r\n"));
  Send(cy, "/exit\r");
  ASSERT_TRUE(Expect(cy, "Main menu"));
  ASSERT_TRUE(Expect(ada, "*** GUEST (3) has left channel 1\r\n"));
  // No /exit is typed: the terminal's outputs drop, and the others must still be told that the
  // caller has left.
  HangUp(bob);
  ASSERT_TRUE(Expect(ada, "*** GUEST (2) has left channel 1\r\n")) << "a hang-up leaves too";
  Send(ada, "/who\r");
  ASSERT_TRUE(Expect(ada, "Here: Ada, Bruno, Chen, Dora and you.\r\n"));
}

TEST_F(SharedConferenceTest, ChannelsKeepTheirLinesApart) {
  const int ada = DialAndLogOn(), bob = DialAndLogOn(), cy = DialAndLogOn();
  for (int who : {ada, bob, cy}) EnterConference(who);
  Send(bob, "/channel 7\r");
  ASSERT_TRUE(Expect(bob, "Conference, channel 7"));
  ASSERT_TRUE(Expect(ada, "*** GUEST (2) has left channel 1\r\n"));
  Send(cy, "/ch 7\r");
  ASSERT_TRUE(Expect(bob, "*** GUEST (3) has joined channel 7\r\n"));
  Send(bob, "just us\r");
  ASSERT_TRUE(Expect(cy, "<GUEST (2)> just us\r\n"));
  Send(ada, "anyone?\r");
  ASSERT_TRUE(Expect(ada, "<you> anyone?\r\n"));
  // A stray line needs time to arrive. Without this second the two searches below could pass
  // merely because they looked too early.
  RunFor(pc::kSecond);
  EXPECT_EQ(Output(ada).find("just us"), std::string::npos);
  EXPECT_EQ(Output(bob).find("anyone?"), std::string::npos);
  struct Ask {
    const char* line;
    const char* answer;
  };
  // 37 is one above the highest channel, x is no number, and 7 is the channel this caller is on.
  // Each gets an answer of its own.
  for (const Ask& a : {Ask{"/channel 37\r", "There are channels 1 to 36."},
                       Ask{"/channel x\r", "There are channels 1 to 36."},
                       Ask{"/channel 7\r", "You are on channel 7 already."}}) {
    Send(bob, a.line);
    EXPECT_TRUE(Expect(bob, a.answer)) << a.line;
  }
}

// The scripted voices keep a lone caller company and fall silent while a
// real caller is with him, also when his line takes the others' lines
// straight from them; what they say stays the same for a seed.
class ConferenceVoicesTest : public SharedConferenceTest,
                             public ::testing::WithParamInterface<bool> {};

// The parameter becomes lines_go_straight_out_. With false the session is given the plain
// simulated line, with true the one whose TryWrite writes at once from the teller's side.
INSTANTIATE_TEST_SUITE_P(Lines, ConferenceVoicesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StraightOut" : "Woken"; });

TEST_P(ConferenceVoicesTest, TheVoicesSpeakOnlyToACallerAloneOnHisChannel) {
  // Set before the first call, because a session picks its kind of line when it starts.
  lines_go_straight_out_ = GetParam();
  options_.conference_seed = 5;
  const int ada = DialAndLogOn(), bob = DialAndLogOn();
  EnterConference(ada);
  // One longest pause and 10 ms more is enough for at least one voice to have spoken.
  RunFor((ConferenceCast::kLongestPauseMs + 10) * pc::kMillisecond);
  ASSERT_TRUE(HeardVoices(ada)) << Rest(ada);
  EnterConference(bob);
  // This match also moves the first caller's mark past the notice, so voices heard before the
  // second caller came do not count in the check below.
  ASSERT_TRUE(Expect(ada, "has joined channel 1\r\n"));
  RunFor(60 * pc::kSecond);
  EXPECT_FALSE(HeardVoices(ada)) << Rest(ada);
  EXPECT_FALSE(HeardVoices(bob)) << Rest(bob);
  Send(bob, "/exit\r");
  ASSERT_TRUE(Expect(ada, "has left channel 1\r\n"));
  RunFor((ConferenceCast::kLongestPauseMs + 10) * pc::kMillisecond);
  EXPECT_TRUE(HeardVoices(ada)) << "alone again, the voices take up";
}

TEST(SharedConferenceSeedTest, TheSameSeedGivesTheSameConference) {
  auto transcript = [](std::uint32_t seed) {
    // Every transcript has a rig of its own, with its own service and simulated world, so nothing
    // carries over from one run to the next.
    CallersRig rig;
    rig.options_.conference_seed = seed;
    const int ada = rig.DialAndLogOn(), bob = rig.DialAndLogOn();
    rig.EnterConference(ada);
    rig.RunFor(20 * pc::kSecond);
    rig.EnterConference(bob);
    // Both lines go out in one piece: the second caller speaks and leaves. The transcript thus
    // covers the voices before, the visit, and the voices afterwards.
    rig.Send(bob, "hi\r/exit\r");
    rig.RunFor(20 * pc::kSecond);
    // The lambda returns a copy, as its deduced type is a plain string. That matters because the
    // rig, which owns the output, ends here.
    return rig.Output(ada);
  };
  EXPECT_EQ(transcript(3), transcript(3));
  EXPECT_NE(transcript(3), transcript(4));
}

}  // namespace
}  // namespace hostsim::test
