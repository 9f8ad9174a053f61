// The host simulator as a program: it listens on a TCP port (and on a
// second one for telnet clients, when asked) and serves every caller at
// once the service's session, each in a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/bplus/library_transfers.h"
#include "hostsim/command_line.h"
#include "hostsim/data_folder.h"
#include "hostsim/operator_commands.h"
#include "hostsim/service.h"
#include "hostsim/session.h"
#include "hostsim/tcp_listener.h"

namespace {

std::atomic<hostsim::TcpListener*> running_listener{nullptr};

void StopOnSignal(int) {
  if (hostsim::TcpListener* l = running_listener.load()) l->Stop();
}

// The service's log on standard error: the calls, the transfers and what
// the store reports, each line with the local time, in one write so that
// the lines of calls at once stay whole.
void LogLine(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(stderr, "vanto-hostsim: %s %s\n", stamp, line.c_str());
}

// Each call takes two descriptors (its socket and its wake-up): the limit
// of open files is raised as far as allowed to hold them.
void MakeRoomFor(int callers) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(callers) * 2 + 64;
  if (files.rlim_cur >= wanted) return;
  files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
  setrlimit(RLIMIT_NOFILE, &files);
}

// A listening socket on `port` of the address, or -1 with the reason
// printed; `what` says in the report what it is for ("listening on ...").
int Listen(const hostsim::ListenOptions& options, int port, const char* what) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) {
    std::fprintf(stderr, "vanto-hostsim: no socket: %s\n", std::strerror(errno));
    return -1;
  }
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, options.bind_address.c_str(), &addr.sin_addr);
  socklen_t len = sizeof addr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "vanto-hostsim: cannot listen on %s:%d: %s\n",
                 options.bind_address.c_str(), port, std::strerror(errno));
    close(listener);
    return -1;
  }
  std::fprintf(stderr, "vanto-hostsim: %s %s:%d\n", what, options.bind_address.c_str(),
               ntohs(addr.sin_port));
  return listener;
}

// The folders that come with the program (its pictures, its sample file
// library) lie beside it in a build, and in ../share/vanto when installed.
std::string SampleFolder(const std::string& name) {
  std::error_code ec;
  // Found from the program's own path, not the working directory: for /opt/x/bin/vanto-hostsim the
  // candidates are /opt/x/bin/library and /opt/x/share/vanto/library. When neither is a folder the
  // first is returned, and when the link cannot be read, the bare name.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return name;
  const std::filesystem::path beside = self.parent_path() / name;
  const std::filesystem::path installed = self.parent_path().parent_path() / "share" / "vanto" / name;
  if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec))
    return installed.string();
  return beside.string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && hostsim::IsOperatorCommand(argv[1])) {
    hostsim::OperatorIo io;
    io.read_password = hostsim::ReadPasswordFromTerminal;
    return hostsim::RunOperatorCommand(std::vector<std::string>(argv + 1, argv + argc),
                                       hostsim::DefaultDataFolder(), io);
  }
  hostsim::ListenOptions options;
  std::string error;
  // The transfer options are taken out first; the rest are the session's.
  hostsim::bplus::TransferSettings transfer_settings;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (hostsim::bplus::TakeTransferOption(argv[i], transfer_settings, error)) {
      if (!error.empty()) {
        std::fprintf(stderr, "vanto-hostsim: %s (--help lists the options)\n", error.c_str());
        return 2;
      }
      continue;
    }
    args.emplace_back(argv[i]);
  }
  if (!hostsim::ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "vanto-hostsim: %s (--help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(hostsim::UsageText().c_str(), stdout);
    std::fputs(hostsim::bplus::TransferUsageText().c_str(), stdout);
    std::fputs(hostsim::OperatorUsageText().c_str(), stdout);
    return 0;
  }
  const hostsim::DataFolder folder{options.data_dir.empty() ? hostsim::DefaultDataFolder()
                                                            : options.data_dir};
  if (folder.dir.empty()) {
    std::fprintf(stderr, "vanto-hostsim: no HOME to keep the service's folder in: name one with --data=DIR\n");
    return 2;
  }
  hostsim::store::Store::Options store_options;
  store_options.log = LogLine;
  const auto store = hostsim::OpenDataFolder(
      folder, {SampleFolder("library"), SampleFolder("pictures")}, store_options, error);
  if (!store) {
    std::fprintf(stderr, "vanto-hostsim: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "vanto-hostsim: the service's folder is %s\n", folder.dir.c_str());
  options.session.store = store.get();
  if (!options.library_given) options.session.library_dir = folder.library();
  if (!options.pictures_given) {
    options.session.picture_dir = folder.pictures();
  } else if (std::error_code ec; !std::filesystem::is_directory(options.session.picture_dir, ec)) {
    std::fprintf(stderr, "vanto-hostsim: the picture folder '%s' is not there\n",
                 options.session.picture_dir.c_str());
    return 2;
  }
  hostsim::bplus::BPlusTransfers transfers(transfer_settings, LogLine);
  options.session.transfers = &transfers;
  options.session.picture_transfers = &transfers;
  std::signal(SIGPIPE, SIG_IGN);
  MakeRoomFor(options.max_callers);
  std::vector<hostsim::ListeningPort> ports;
  auto close_ports = [&ports] {
    for (const auto& p : ports) close(p.fd);
  };
  ports.push_back({Listen(options, options.port, "listening on"), false});
  if (ports.back().fd < 0) return 1;
  if (options.telnet_port >= 0) {
    ports.push_back({Listen(options, options.telnet_port, "listening for telnet on"), true});
    if (ports.back().fd < 0) {
      ports.pop_back();
      close_ports();
      return 1;
    }
  }
  hostsim::ServiceSettings service_settings;
  service_settings.max_callers = options.max_callers;
  service_settings.log = LogLine;
  hostsim::Service service(service_settings);
  bool ok = true;
  {
    hostsim::TcpListener calls(ports, service, options.session);
    running_listener = &calls;
    std::signal(SIGTERM, StopOnSignal);
    std::signal(SIGINT, StopOnSignal);
    ok = calls.Run(options.once);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    running_listener = nullptr;
  }
  close_ports();
  return ok ? 0 : 1;
}
