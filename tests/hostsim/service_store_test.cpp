// The real vanto-hostsim and its store: what callers did is there after the
// service was killed, and the operator's commands work on a store the
// service has open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hostsim/store/store.h"
#include "hostsim_program.h"

namespace hostsim::test {
namespace {

// An exit code of -1 means that the program could not be started or was ended by a signal.
struct Finished {
  int exit_code = -1;
  std::string out;  // standard output and error
};

// Runs vanto-hostsim with `args`, `input` on its standard input (a pipe, no
// terminal), to its end.
Finished RunCommand(std::vector<std::string> args, const std::string& input = "") {
  Finished f;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return f;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads its input from one pipe and writes output and errors to the other, so both
  // land in one text in the order written.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  // The child must not keep the writing end of its own input, or it would never see that input
  // end.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The program's path goes in before the pointers below are taken, since an insertion can move
  // the strings they point to.
  args.insert(args.begin(), VANTO_HOSTSIM_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends. With out[1] still open here, reading to the end would
  // never finish.
  close(in[0]);
  close(out[1]);
  if (spawned) {
    // The input is written whole before any output is read, so it has to be short enough for the
    // pipe to hold, as a password line is.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) f.out = "(input not written)";
    // Closing the pipe is what tells the program that its input has ended.
    close(in[1]);
    // Output is read to its end before the wait: a child that filled the pipe with nobody reading
    // would block and never exit.
    ReadToEnd(out[0], f.out);
    int status = 0;
    waitpid(pid, &status, 0);
    f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    close(in[1]);
  }
  close(out[0]);
  return f;
}

// Signs up over TCP; the new ID, or "" when none came.
std::string SignUp(int port, const std::string& name, const std::string& password) {
  TcpCaller c(port);
  if (!c.Expect("Press Enter to log on.")) return "";
  // The whole dialogue goes out at once; the first return answers the log-on pause, and the
  // password is given twice as the service asks.
  c.Say("\rNEW\r" + name + "\r" + password + "\r" + password + "\r");
  // Waiting for the line end as well makes sure the whole ID has come before it is cut out.
  if (!c.Expect("Your user ID is ") || !c.Expect("\r\n")) return "";
  const std::string& got = c.got();
  // 16 is the length of "Your user ID is ", so the position lands on the first character of the
  // ID.
  const auto at = got.rfind("Your user ID is ") + 16;
  std::string id = got.substr(at, got.find("\r\n", at) - at);
  // The return leaves the pause and B hangs up; waiting for the end means the call is over before
  // the next one begins.
  c.Say("\rB\r");
  c.ExpectEnd();
  return id;
}

TEST(ServiceStoreTest, AMemberAPostAndALetterOutliveAKilledService) {
  // The folder belongs to the test and not to a Program, so it outlives the killed service and
  // serves the second one.
  TempFolder data;
  const std::string data_arg = "--data=" + data.path().string();
  std::string ada, bruno;
  {
    // Port 0 lets the system pick a free port, which Listening() then reports.
    Program host({"--port=0", data_arg}, STDERR_FILENO);
    const int port = host.Listening();
    ASSERT_NE(port, 0) << host.log();
    ada = SignUp(port, "Ada", "password1");
    bruno = SignUp(port, "Bruno", "password2");
    ASSERT_EQ(ada, "70001,10");
    ASSERT_EQ(bruno, "70001,11");

    TcpCaller a(port);
    ASSERT_TRUE(a.LogOn(ada, "password1"));
    // Forums, first board, post, then subject and text; /s on a line of its own sends it.
    a.Say("9\r1\rP\rStill here\rWritten before the kill\r/s\r");
    ASSERT_TRUE(a.Expect("is posted in General."));
    a.Say("\rF\rM\r10\rS\rBruno\rAfter the kill\rRead me when you can\r/s\r");
    ASSERT_TRUE(a.Expect("Your letter is sent to Bruno (70001,11)."));
    // The service says so only once the change is committed: killed now,
    // it has it.
    host.Signal(SIGKILL);
    // Wait() gives -1 for a service ended by the signal; an orderly stop gives 0, as the call log
    // test expects.
    EXPECT_EQ(host.Wait(), -1);
  }
  {
    std::string error;
    // The store is opened without the service, so damage from the kill shows here and not as some
    // later failure. The block closes it again before the new service starts.
    auto store = store::Store::Open(data.path() / "host.db", error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->IntegrityCheck(), "ok");
  }

  Program host({"--port=0", data_arg}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  TcpCaller b(port);
  ASSERT_TRUE(b.LogOn(bruno, "password2"));
  EXPECT_NE(b.got().find("You have 1 new letter waiting"), std::string::npos) << b.got();
  b.Say("10\rN\r");
  ASSERT_TRUE(b.Expect("From: Ada (70001,10)\r\nSubject: After the kill\r\n\r\nRead me when you can"));
  b.Say("\r\rM\r9\r1\rN\r");
  // General already holds a welcome message, which is new to Bruno too and comes before Ada's.
  ASSERT_TRUE(b.Expect("Subject: Welcome"));
  b.Say("\r");
  ASSERT_TRUE(b.Expect("From: Ada (70001,10)\r\nSubject: Still here\r\n\r\nWritten before the kill"));
  b.Say("\r\rF\rM\rB\r");
  ASSERT_TRUE(b.ExpectEnd());
  TcpCaller a(port);
  ASSERT_TRUE(a.LogOn(ada, "password1")) << "the new member logs on after the restart";
}

// Callers on line together: they sign up at the same moment, and what one
// writes is there for the other while both are on.
TEST(ServiceStoreTest, CallersOnLineTogetherSignUpAndReadEachOther) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  constexpr int kCallers = 8;
  std::vector<std::unique_ptr<TcpCaller>> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.push_back(std::make_unique<TcpCaller>(port));
    ASSERT_TRUE(callers.back()->connected());
    const std::string name = "Caller " + std::to_string(i + 1);
    // Each caller sends everything before any reply is read, so the eight sign-ups overlap in the
    // service.
    callers.back()->Say("\rNEW\r" + name + "\rpassword" + std::to_string(i) + "\rpassword" +
                        std::to_string(i) + "\r");
  }
  // A set drops duplicates: if two callers were given the same ID, fewer than eight would be left.
  std::set<std::string> ids;
  for (auto& c : callers) {
    ASSERT_TRUE(c->Expect("Your user ID is "));
    ASSERT_TRUE(c->Expect("\r\n"));
    const std::string& got = c->got();
    const auto at = got.rfind("Your user ID is ") + 16;
    ids.insert(got.substr(at, got.find("\r\n", at) - at));
    c->Say("\r");
    ASSERT_TRUE(c->Expect("Enter choice !"));
  }
  EXPECT_EQ(ids.size(), std::size_t(kCallers)) << "every member has an ID of his own";

  TcpCaller& a = *callers[0];
  TcpCaller& b = *callers[1];
  a.Say("9\r1\rP\rWhile you are on\rHello, caller 2\r/s\r");
  ASSERT_TRUE(a.Expect("is posted in General."));
  b.Say("9\r");
  // The two are the welcome message and the one just posted.
  ASSERT_TRUE(b.Expect("General        Anything the members want to say     2 messages, 2 new"));
  b.Say("1\rN\r\r");
  // Which caller got which ID depends on who was served first. Eight IDs counted up from 70001,10
  // all begin with 70001,1, so the text stops there.
  ASSERT_TRUE(b.Expect("From: Caller 1 (70001,1"));
  ASSERT_TRUE(b.Expect("Hello, caller 2"));
  b.Say("\r\rF\rM\r");
  ASSERT_TRUE(b.Expect("Main menu"));
  ASSERT_TRUE(b.Expect("Enter choice !"));
  b.Say("1");  // half a choice typed
  // The echo shows that the service has the half choice before the letter is sent; otherwise the
  // notice might come first and the repeated prompt would be empty.
  ASSERT_TRUE(b.Expect("1"));
  a.Say("\rF\rM\r10\rS\rCaller 2\rNews\rRead this now\r/s\r");
  ASSERT_TRUE(a.Expect("Your letter is sent to Caller 2"));
  // Told at once, and the prompt comes again with what he had typed.
  ASSERT_TRUE(b.Expect("*** New mail from Caller 1 (70001,1"));
  ASSERT_TRUE(b.Expect(": News.  Choose 10, Mail.\x1b[0m\r\nEnter choice !1"));
  // The first return completes the choice 1, the echo page, and the second is the empty line that
  // leaves it.
  b.Say("\r\r");  // the page he chose and back: the menu again
  ASSERT_TRUE(b.Expect("You have 1 new letter waiting"));

  // The guest, twice at once.
  TcpCaller guest1(port), guest2(port);
  ASSERT_TRUE(guest1.LogOn());
  ASSERT_TRUE(guest2.LogOn());
}

// The operator reads in the call log who signed up on which call and how
// each call ended, even one that hung up right after getting its ID, and
// finds no password there.
TEST(ServiceStoreTest, TheCallLogSaysWhoSignedUpAndHowEachCallEnded) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  {
    TcpCaller c(port);
    ASSERT_TRUE(c.Expect("Press Enter to log on."));
    c.Say("\rNEW\rDora Dee\rdora-secret\rdora-secret\r");
    ASSERT_TRUE(c.Expect("Press Enter for the menu !"));
  }  // hangs up at the pause
  ASSERT_TRUE(host.Logs("call 1: Dora Dee (70001,10) signed up\n")) << host.log();
  // The name must be in the line although this caller never reached the menu.
  ASSERT_TRUE(host.Logs(": Dora Dee, the caller hung up\n")) << host.log();

  TcpCaller member(port);
  // Logging on also shows that hanging up at the pause did not cost the new member her account.
  ASSERT_TRUE(member.LogOn("70001,10", "dora-secret"));
  TcpCaller guest(port);
  ASSERT_TRUE(guest.LogOn());
  // Both calls are still up when the service is told to stop, so each must get its own closing
  // line in the log.
  host.Signal(SIGTERM);
  ASSERT_TRUE(member.ExpectEnd());
  ASSERT_TRUE(guest.ExpectEnd());
  EXPECT_EQ(host.Wait(), 0);
  EXPECT_TRUE(host.Logs(": Dora Dee, the service closed\n")) << host.log();
  EXPECT_TRUE(host.Logs(": GUEST, the service closed\n")) << host.log();
  // Checked last, so that it covers the sign-up, the later log-on and the shutdown.
  EXPECT_EQ(host.log().find("dora-secret"), std::string::npos) << host.log();
}

TEST(ServiceStoreTest, TheOperatorsCommandsWorkWhileTheServiceRuns) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  // The commands get the running service's own folder, so two processes have the same store open.
  const std::string data = "--data=" + host.data_dir();
  const std::string id = SignUp(port, "Chen", "first-pass");
  ASSERT_EQ(id, "70001,10");

  Finished f = RunCommand({"members", data});
  EXPECT_EQ(f.exit_code, 0) << f.out;
  EXPECT_NE(f.out.find("70001,10    Chen"), std::string::npos) << f.out;

  // The new password comes on standard input, never on the command line.
  f = RunCommand({"reset-password", id, data}, "second-pass\n");
  EXPECT_EQ(f.exit_code, 0) << f.out;
  EXPECT_EQ(f.out.find("second-pass"), std::string::npos) << f.out;
  {
    // The running service must take up the change without a restart: on one call the old password
    // is refused and the new one accepted.
    TcpCaller c(port);
    c.Say("\r" + id + "\rfirst-pass\r");
    ASSERT_TRUE(c.Expect("Invalid user ID or password"));
    // No return comes first this time, as the service is already asking for the user ID again.
    c.Say(id + "\rsecond-pass\r");
    ASSERT_TRUE(c.Expect("Enter choice !"));
    c.Say("B\r");
    c.ExpectEnd();
  }
  // Five characters are one below the least a password may have.
  EXPECT_EQ(RunCommand({"reset-password", id, data}, "short\n").exit_code, 1);

  // The words after the board's name are joined with blanks into one description, "Buy, sell and
  // swap", which the guest sees below.
  f = RunCommand({"add-board", "Trading", "Buy,", "sell", "and", "swap", data});
  EXPECT_EQ(f.exit_code, 0) << f.out;
  EXPECT_EQ(RunCommand({"add-board", "trading", data}).exit_code, 1) << "there is one of that name";
  EXPECT_EQ(RunCommand({"add-board", "No good", data}).exit_code, 1);
  // Descriptions are sent to callers' terminals, so one with an escape sequence in it is refused.
  EXPECT_EQ(RunCommand({"add-board", "Colours", "\x1b[5mBlink", data}).exit_code, 1);
  {
    TcpCaller c(port);
    ASSERT_TRUE(c.LogOn());
    c.Say("9\r");
    ASSERT_TRUE(c.Expect("Trading        Buy, sell and swap"));
    c.Say("M\rB\r");
    c.ExpectEnd();
  }
  f = RunCommand({"boards", data});
  EXPECT_NE(f.out.find("Trading"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find("General              1 message   Anything the members want to say\n"),
            std::string::npos)
      << f.out;
  EXPECT_EQ(RunCommand({"remove-board", "trading", data}).exit_code, 0);
  EXPECT_EQ(RunCommand({"boards", data}).out.find("Trading"), std::string::npos);

  const std::string copy = (std::filesystem::path(host.data_dir()) / "copy.db").string();
  f = RunCommand({"backup", copy, data});
  EXPECT_EQ(f.exit_code, 0) << f.out;
  {
    // The copy, made while the service was running, has to open as a complete store by itself.
    std::string error;
    auto store = store::Store::Open(copy, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->IntegrityCheck(), "ok");
    ASSERT_TRUE(store->FindMember(id));
    EXPECT_EQ(store->FindMember(id)->name, "Chen");
  }

  // A member can be named by name, in any case, or by ID; the second removal uses the ID and finds
  // nobody.
  f = RunCommand({"remove-member", "chen", data});
  EXPECT_EQ(f.exit_code, 0) << f.out;
  EXPECT_EQ(RunCommand({"remove-member", id, data}).exit_code, 1) << "no such member any more";
  {
    TcpCaller c(port);
    // The password is the right one, so the refusal can only come from the removal.
    c.Say("\r" + id + "\rsecond-pass\r");
    ASSERT_TRUE(c.Expect("Invalid user ID or password"));
  }

  // The folder exists and is empty, so the command fails for want of a store and not for want of a
  // folder.
  TempFolder empty;
  f = RunCommand({"members", "--data=" + empty.path().string()});
  EXPECT_EQ(f.exit_code, 1);
  EXPECT_NE(f.out.find("there is no store in"), std::string::npos) << f.out;
  EXPECT_FALSE(std::filesystem::exists(empty.path() / "host.db")) << "a command makes no store";
}

}  // namespace
}  // namespace hostsim::test
