// Machine::Exec: the machine's own programs run nested on the same machine
// and hand it back to their caller as they found it; other program files go
// to the world outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Tests how one program starts another on the same machine, and what is put back when the child
// ends. The fixture joins a DOS drive C on a temporary folder, a machine and a simulated world;
// Run starts a function as the first program and waits for its end. Programs registered with the
// machine run nested inside the caller's Exec, and other files are handed to the world's runner
// with a host path. Bodies run while the world does, so they store results in locals that are
// checked after Run returns.
void Handler(void*, Registers&) {}
// A second function with the same empty body, so that a vector changed by a child can be told from
// its caller's.
void OtherHandler(void*, Registers&) {}

class Exec : public ::testing::Test {
 protected:
  Exec() {
    std::string pattern = (fs::temp_directory_path() / "vanto-exec-XXXXXX").string();
    // mkdtemp fills in the name in place. A constructor cannot use ASSERT, which returns, hence
    // the abort.
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    dos_.Mount('C', folder_.string());
    config_.dos = &dos_;
    config_.environment = {{"COMSPEC", "M:\\COMMAND.COM"}, {"Path", "C:\\"}};
    // The settings must be complete before this line, as the machine is built from them.
    machine_ = std::make_unique<Machine>(world_.clock(), world_, config_);
    world_.Attach(*machine_);
  }
  ~Exec() override {
    // The world is shut down first so that a program still running unwinds while its machine
    // exists.
    world_.Shutdown();
    machine_.reset();
    fs::remove_all(folder_);
  }

  // Runs `body` as the first program and returns its exit code.
  int Run(std::function<void(Machine&)> body) {
    world_.StartProgram([this, body] { return RunProgram(machine_->exits(), [&] { body(*machine_); }); });
    EXPECT_TRUE(world_.RunUntilExit(60 * kSecond));
    // -99 marks a program that left no exit code.
    return world_.exit_code().value_or(-99);
  }

  fs::path folder_;
  host::PosixHostFiles host_;
  // Built from host_, which must therefore stay declared above it.
  DosFileSystem dos_{host_};
  MachineConfig config_;
  SimWorld world_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(Exec, AMachineProgramGetsItsWordsAndItsExitCodeComesBack) {
  std::vector<std::string> got;
  std::string tail;
  machine_->programs().Register("CHILD.EXE", [&](Machine& m, std::vector<std::string> args) {
    got = args;
    tail = m.command_tail();
    return 7;
  });
  int result = -1, code = -1;
  Run([&](Machine& m) {
    // The double blank and the tab both part words, giving four arguments, while the command tail
    // keeps the text exactly as passed. The lower-case name still finds the program.
    result = m.Exec("m:\\child.exe", "/C  echo\tone two");
    code = m.last_exit_code();
  });
  EXPECT_EQ(result, kDosOk);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(got, (std::vector<std::string>{"/C", "echo", "one", "two"}));
  EXPECT_EQ(tail, "/C  echo\tone two");
}

TEST_F(Exec, TheChildEndsThroughItsOwnExitRoutinesAndTheCallersStateComesBack) {
  std::vector<std::string> ran;
  std::string env_in_child;
  // The return type is spelled out because the body ends in Halt and has no return to deduce int
  // from.
  machine_->programs().Register("CHILD.COM", [&](Machine& m, std::vector<std::string>) -> int {
    env_in_child = m.GetEnv("PATH");
    m.exits().Register([&] { ran.push_back("child exit"); });
    // A child that leaves the machine in a mess: vectors, mask, flag, environment.
    m.SetVector(0x0C, {&OtherHandler, nullptr});
    // The caller never sets this vector, so it has to be empty again afterwards, not just
    // different.
    m.SetVector(0x60, {&OtherHandler, nullptr});
    // Port 21 hex is the interrupt controller's mask; the caller's EC must replace this 0.
    m.Out8(0x21, 0x00);
    m.DisableInterrupts();
    m.SetEnv("PATH", "");
    m.SetEnv("NEW", "1");
    Halt(4);
  });
  int code = -1;
  FarProc vector_0c, vector_60;
  std::uint8_t mask = 0;
  bool interrupts = false;
  std::string path, added;
  const int exit = Run([&](Machine& m) {
    m.exits().Register([&] { ran.push_back("parent exit"); });
    m.SetVector(0x0C, {&Handler, &code});
    m.Out8(0x21, 0xEC);
    EXPECT_EQ(m.Exec("M:\\CHILD.COM", ""), kDosOk);
    code = m.last_exit_code();
    ran.push_back("parent goes on");
    vector_0c = m.GetVector(0x0C);
    vector_60 = m.GetVector(0x60);
    mask = m.In8(0x21);
    interrupts = m.interrupts_enabled();
    path = m.GetEnv("PATH");
    added = m.GetEnv("NEW");
  });
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(code, 4);
  // The variable was set up as Path, so names are matched without regard to case.
  EXPECT_EQ(env_in_child, "C:\\");
  // The child's exit routines run before Exec returns, and the caller's wait for the caller's own
  // end.
  EXPECT_EQ(ran, (std::vector<std::string>{"child exit", "parent goes on", "parent exit"}));
  EXPECT_EQ(vector_0c, (FarProc{&Handler, &code}));
  EXPECT_FALSE(vector_60);
  EXPECT_EQ(mask, 0xEC);
  EXPECT_TRUE(interrupts);
  EXPECT_EQ(path, "C:\\");
  EXPECT_EQ(added, "");
}

TEST_F(Exec, ProgramsNestUpToALimitThenThereIsNotEnoughMemory) {
  std::vector<int> results;
  int depth = 0;
  machine_->programs().Register("SELF.EXE", [&](Machine& m, std::vector<std::string>) {
    ++depth;
    // The result is stored only after the inner call returns, so the deepest program stores first:
    // the front entry is the refusal, and the others are successes.
    results.push_back(m.Exec("M:\\SELF.EXE", ""));
    return 0;
  });
  Run([&](Machine& m) { m.Exec("M:\\SELF.EXE", ""); });
  EXPECT_EQ(depth, Machine::kMaxNesting);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.front(), kDosNotEnoughMemory);
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], kDosOk);
}

TEST_F(Exec, SwitchingTheMachineOffUnderAChildUnwindsTheCallerToo) {
  bool child_unwound = false, parent_went_on = false, parent_exit = false;
  machine_->programs().Register("WAIT.EXE", [&](Machine& m, std::vector<std::string>) {
    return RunProgram(m.exits(), [&] {
      m.exits().Register([&] { child_unwound = true; });
      // Nothing in the child ends this loop; only the unwinding at shutdown does.
      for (;;) m.ReadKey();
    });
  });
  // Started directly, since Run would wait for an end that does not come by itself.
  world_.StartProgram([&] {
    return RunProgram(machine_->exits(), [&] {
      machine_->exits().Register([&] { parent_exit = true; });
      machine_->Exec("M:\\WAIT.EXE", "");
      parent_went_on = true;
    });
  });
  // Time enough for the child to be waiting for a key when the machine goes off.
  world_.RunFor(kSecond);
  world_.Shutdown();
  EXPECT_TRUE(child_unwound);
  EXPECT_FALSE(parent_went_on);
  EXPECT_TRUE(parent_exit);
}

TEST_F(Exec, OtherProgramFilesGoToTheWorldWithTheirHostPath) {
  std::ofstream(folder_ / "command") << "#!/bin/sh\n";
  fs::permissions(folder_ / "command", fs::perms::owner_all);
  std::ofstream(folder_ / "TOOL.COM") << "";
  std::vector<std::string> seen;
  // Stands in for the outside world: it notes what it was given, and its code 3 is separate from
  // the 0 that reports a successful start.
  world_.program_runner = [&](const std::string& host_path, const std::string& parameters, int& code) {
    seen.push_back(host_path + "|" + parameters);
    code = 3;
    return 0;
  };
  struct Case {
    std::string program;
    int result;
  };
  const std::vector<Case> cases = {
      {"C:\\COMMAND.COM", kDosOk},   // the host program without its extension
      {"c:\\tool.com", kDosOk},      // the file as named
      {"C:\\NOSUCH.EXE", kDosFileNotFound},
      {"M:\\NOSUCH.EXE", kDosFileNotFound},  // the built-in drive holds no host files
      {"", kDosFileNotFound},
  };
  std::vector<int> results;
  Run([&](Machine& m) {
    for (const Case& c : cases) results.push_back(m.Exec(c.program, "/C x"));
  });
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(results[i], cases[i].result) << cases[i].program;
  // Of five calls only two reach the runner, each with the real host name and unchanged
  // parameters.
  EXPECT_EQ(seen, (std::vector<std::string>{(folder_ / "command").string() + "|/C x",
                                            (folder_ / "TOOL.COM").string() + "|/C x"}));
}

TEST(ProgramTable, TakesProgramFileNamesOnly) {
  ProgramTable table;
  auto entry = [](Machine&, std::vector<std::string>) { return 0; };
  EXPECT_TRUE(table.Register("vanto.exe", entry));
  EXPECT_TRUE(table.Register("COMMAND.COM", entry));
  EXPECT_TRUE(table.Register("VANTO.EXE", entry));  // replaces
  // Refused in turn for no extension, a wrong extension, a base of ten letters, a blank inside,
  // and an empty base.
  for (const char* bad : {"VANTO", "READ.ME", "LONGERNAME.EXE", "A B.COM", ".EXE"})
    EXPECT_FALSE(table.Register(bad, entry)) << bad;
  // Names are held in capitals and listed in order, and the repeated one appears once.
  EXPECT_EQ(table.names(), (std::vector<std::string>{"COMMAND.COM", "VANTO.EXE"}));
  EXPECT_NE(table.Find("Vanto.Exe"), nullptr);
  EXPECT_EQ(table.Find("VANTO.COM"), nullptr);
}

}  // namespace
}  // namespace pc
