#include "host/runner/host_runner.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/end_signals.h"
#include "host/files/host_files.h"
#include "host/fonts/built_in_fonts.h"
#include "host/frontend.h"
#include "host/host_line.h"
#include "host/host_options.h"
#include "host/host_world.h"
#include "host/lines/phone_book.h"
#include "host/missing_port_probe.h"
#include "host/paced_line.h"
#include "host/real_clock.h"
#include "host/runner/dos_environment.h"
#include "pc/command/command_main.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"

namespace host {


std::string MissingLineHint(const std::string& name, int com, const std::string& spec,
                            const std::string& failure) {
  const std::string port = "COM" + std::to_string(com);
  const std::string option = "--com" + std::to_string(com);
  if (!spec.empty())
    return name + ": the program looked for " + port + ", which has no line: " + option + "=" +
           spec + " could not be opened (" + failure + ")";
  return name + ": the program looked for " + port + ", which has no line behind it; give it one" +
         " with " + option + "=LINE, such as " + option + "=modem (" + name +
         " --help lists the lines)";
}

bool AskedForUsage(const std::vector<std::string>& program_args) {
  // Looks at the first two characters of an argument, so /?x counts as well, but /x? does not.
  for (const std::string& a : program_args)
    if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && a[1] == '?') return true;
  return false;
}

int RunOnHost(const std::string& name, int argc, char** argv, const MachineProgram& program,
              const std::vector<ProgramFile>& programs, const ProgramNeeds& needs) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(args, std::getenv("VANTO_HOST_OPTIONS"), options, error)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(HostOptionsHelp(name).c_str(), stdout);
    return 0;
  }

  PhoneBook phone_book;
  if (!options.phonebook.empty() && !phone_book.Load(options.phonebook, error)) {
    std::fprintf(stderr, "%s: phone book %s\n", name.c_str(), error.c_str());
    return 2;
  }

  const bool on_terminal = isatty(0) && isatty(1);
  const bool usage = AskedForUsage(options.program_args);
  std::string display = options.display;
  // A usage text asked for outside a terminal is printed, not shown in a
  // window that closes at once.
  if (display.empty())
    display = usage && !on_terminal
                  ? "none"
                  : DefaultDisplay(on_terminal, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  if (needs.keyboard && display == "none") {
    std::fprintf(stderr, "%s: %s, and %s is typed on: give it a terminal or a window (--display=sdl)\n",
                 name.c_str(),
                 !options.display.empty() ? "--display=none has no keyboard"
                 : !isatty(0)             ? "standard input is not a terminal"
                                          : "standard output is not a terminal",
                 name.c_str());
    return 2;
  }

  // The machine's clock: the modem keeps its time by it.
  host::RealClock clock;
  LineContext line_context;
  line_context.clock = &clock;
  line_context.phone_book = &phone_book;

  // Messages about the lines go to standard error now, and again after the
  // terminal display is closed (it clears the terminal when it opens).
  std::vector<std::string> notes;
  std::array<std::string, 4> line_failures;  // why a port given a line has none
  std::vector<std::unique_ptr<HostLine>> lines(4);
  pc::MachineConfig config;
  config.fonts = &BuiltInFonts();
  const bool open_lines = !needs.lines || needs.lines(options.program_args);
  for (int i = 0; i < 4 && open_lines; ++i) {
    const std::string& spec = options.com[static_cast<std::size_t>(i)];
    if (spec.empty()) continue;
    auto line = MakeHostLine(spec, error, line_context);
    // A call may take a while (up to the connect's time-out): say so.
    if (line && (spec.rfind("tcp:", 0) == 0 || spec.rfind("telnet:", 0) == 0))
      std::fprintf(stderr, "%s: COM%d: calling %s ...\n", name.c_str(), i + 1, spec.c_str());
    if (line && !line->Open(error)) line.reset();
    if (!line) {
      notes.push_back(name + ": COM" + std::to_string(i + 1) + " (" + spec + "): " + error);
      line_failures[static_cast<std::size_t>(i)] = error;
      std::fprintf(stderr, "%s\n", notes.back().c_str());
      continue;
    }
    if (options.pace) line = std::make_unique<PacedLine>(std::move(line));
    config.com[static_cast<std::size_t>(i)] = line.get();
    lines[static_cast<std::size_t>(i)] = std::move(line);
  }

  // Drives: C: is the current folder unless an option mounts it elsewhere.
  PosixHostFiles host_files;
  pc::DosFileSystem dos(host_files);
  bool c_mounted = false;
  for (const auto& [letter, folder] : options.drives) {
    if (dos.Mount(letter, folder) != pc::kDosOk) {
      std::fprintf(stderr, "%s: cannot mount %c: on %s\n", name.c_str(), letter, folder.c_str());
      return 2;
    }
    c_mounted |= letter == 'C';
  }
  if (!c_mounted && dos.Mount('C', ".") != pc::kDosOk) {
    std::fprintf(stderr, "%s: cannot mount C: on the current folder\n", name.c_str());
    return 2;
  }
  config.dos = &dos;

  config.environment = MakeDosEnvironment(options.comspec, display, config.program_drive,
                                          options.environment,
                                          [](const char* variable) { return std::getenv(variable); });
  FrontendOptions look;
  look.title.clear();
  for (const char c : name) look.title += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  look.smooth_scaling = options.smooth_scaling;
  look.tty_graphics = options.tty_graphics;
  auto frontend = MakeFrontend(display, error, look);
  if (!frontend || !frontend->Open(error)) {
    std::fprintf(stderr, "%s: display '%s': %s\n", name.c_str(), display.c_str(), error.c_str());
    return 1;
  }
  // From here a signal to end ends the program in order (the display's
  // own handling, which gives the terminal back, is what a second runs).
  std::optional<EndSignals> end_signals;
  end_signals.emplace();

  std::vector<HostLine*> pumped;
  for (auto& line : lines)
    if (line) pumped.push_back(line.get());
  HostWorld world(*frontend, pumped, options.screenshots.empty() ? "." : options.screenshots);

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  config.start_seconds =
      static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  config.start_date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  config.video = options.video;
  config.heap_budget = options.heap;

  pc::Machine machine(clock, world, config);
  // A sound starts with the screen as the program has drawn it so far: the
  // beep after a picture is drawn comes with the whole picture on view,
  // not a frame ahead of it.
  machine.speaker().set_output([&frontend, &world, &machine](int hz) {
    if (hz > 0) {
      machine.FinishPutOff();
      world.Present(machine);
    }
    frontend->Tone(hz);
  });
  machine.programs().Register(pc::command::kFileName, pc::command::CommandMain);
  for (const ProgramFile& p : programs) machine.programs().Register(p.name, p.entry);
  // A port without a line reads as no UART; the probe notices the program
  // looking there.
  std::array<MissingPortProbe, 4> probes;
  for (std::size_t i = 0; i < 4; ++i)
    if (!lines[i])
      machine.ports().Claim(pc::Machine::kComBase[i],
                            static_cast<std::uint16_t>(pc::Machine::kComBase[i] + 7), &probes[i]);

  // Whatever a program throws past its own exit chain ends it here, told
  // as a failure once the display is given back, never as an abort that
  // leaves the terminal raw or the window gone without a word.
  int code = 0;
  std::string failure;
  try {
    code = program(machine, options.program_args);
  } catch (const std::exception& e) {
    failure = name + ": the program stopped on an error: " + e.what();
    code = kProgramFailed;
  } catch (...) {
    failure = name + ": the program stopped on an error it could not name";
    code = kProgramFailed;
  }
  // Closing the window is the user's way to end: no failure.
  if (world.quit() && code == -1) code = 0;

  world.PresentLast(machine);
  std::string last_screen_error;
  if (!options.screenshot_at_exit.empty()) {
    if (!WritePngFile(options.screenshot_at_exit, HostWorld::CurrentImage(machine), error))
      last_screen_error = name + ": no screenshot " + options.screenshot_at_exit + ": " + error;
  }
  end_signals.reset();
  frontend->Close();
  if (display == "tty")
    for (const std::string& note : notes) std::fprintf(stderr, "%s\n", note.c_str());
  if (!last_screen_error.empty()) std::fprintf(stderr, "%s\n", last_screen_error.c_str());
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  for (std::size_t i = 0; i < 4; ++i)
    if (probes[i].looked())
      std::fprintf(stderr, "%s\n", MissingLineHint(name, static_cast<int>(i) + 1, options.com[i],
                                                    line_failures[i]).c_str());
  // Elsewhere than in the terminal the usage text would not be seen, nor
  // what a program typed on ended with when it closed its window itself
  // ("Updated", a file not found): printed, as a terminal would keep it.
  if ((usage || (needs.keyboard && !world.quit())) && display != "tty")
    std::fputs(HostWorld::ScreenText(machine).c_str(), stdout);
  if (usage)
    std::printf("%s --help lists the host options: serial lines, display, drives.\n",
                name.c_str());
  // Ended by a signal: in order, and now of the signal, as the parent expects.
  std::fflush(nullptr);
  EndSignals::DieOfIt();
  return code;
}

}  // namespace host
