// Whole processes: gif-indices against the same job written plainly on
// giflib (giflib-indices), each run as a program that reads a file and
// writes its pixel indexes to /dev/null, start-up and file reading included.
// The two run in turns; the figure per program is its processor time (user
// and system, from wait4), the least of the runs and the median, and the
// ratio giflib / gif-indices of the least times.
//
//   gif_process_bench [--runs=N] [FILE.gif...]
//
// Without files it uses the large 256-colour pictures of the test corpus
// (made by tests/gif/make_corpus.sh, which the tests run).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Processor seconds of one run of `program file`, or a negative value when
// it could not run or failed.
double RunOnce(const char* program, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Times {
  std::vector<double> cpu;
  double Least() const { return *std::min_element(cpu.begin(), cpu.end()); }
  double Median() const {
    std::vector<double> v = cpu;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 40;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0)
      runs = std::max(1, std::atoi(a.c_str() + 7));
    else
      files.push_back(a);
  }
  if (files.empty()) {
    for (const char* name : {"photo-1600x1200.gif", "photo-800x600.gif", "plasma-1024x768-pamtogif.gif",
                             "plasma-1024x768-noclear.gif"})
      files.push_back(std::string(GIF_BENCH_CORPUS) + "/" + name);
  }

  std::printf("%-34s %22s %22s %7s\n", "file", "gif-indices ms", "giflib-indices ms", "ratio");
  std::printf("%-34s %11s %10s %11s %10s\n", "", "least", "median", "least", "median");
  int failures = 0;
  for (const std::string& file : files) {
    if (!std::filesystem::exists(file)) {
      std::fprintf(stderr, "gif_process_bench: no %s (make the corpus with tests/gif/make_corpus.sh %s)\n",
                   file.c_str(), GIF_BENCH_CORPUS);
      return 1;
    }
    Times ours, theirs;
    for (int i = 0; i < runs; ++i) {
      const double a = RunOnce(GIF_INDICES, file);
      const double b = RunOnce(GIFLIB_INDICES, file);
      if (a < 0 || b < 0) {
        std::fprintf(stderr, "gif_process_bench: a program failed on %s\n", file.c_str());
        ++failures;
        break;
      }
      ours.cpu.push_back(a);
      theirs.cpu.push_back(b);
    }
    if (ours.cpu.empty()) continue;
    std::printf("%-34s %11.2f %10.2f %11.2f %10.2f %7.2f\n",
                std::filesystem::path(file).filename().string().c_str(), 1e3 * ours.Least(),
                1e3 * ours.Median(), 1e3 * theirs.Least(), 1e3 * theirs.Median(),
                theirs.Least() / ours.Least());
  }
  std::printf("processor time per whole process (user + system); ratio = giflib-indices / gif-indices, least times\n");
  return failures ? 1 : 0;
}
