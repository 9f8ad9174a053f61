// The host simulator as a program: it listens on a TCP port and serves each
// caller, one at a time, the service's session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostsim/session.h"
#include "hostsim/tcp_host_io.h"

namespace {

void Usage() {
  std::fputs(
      "usage: vanto-hostsim [--port=N] [--bind=ADDR] [--library=DIR] [--once]\n"
      "  --port=N        the TCP port to listen on (2323)\n"
      "  --bind=ADDR     the address to listen on (127.0.0.1)\n"
      "  --library=DIR   the folder of the file library (the current folder)\n"
      "  --once          serve one caller, then end\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  int port = 2323;
  std::string bind_address = "127.0.0.1";
  bool once = false;
  hostsim::SessionOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--port=", 0) == 0) {
      port = std::atoi(a.c_str() + 7);
    } else if (a.rfind("--bind=", 0) == 0) {
      bind_address = a.substr(7);
    } else if (a.rfind("--library=", 0) == 0) {
      options.library_dir = a.substr(10);
    } else if (a == "--once") {
      once = true;
    } else {
      std::fprintf(stderr, "vanto-hostsim: unknown option '%s'\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (port <= 0 || port > 65535) {
    std::fprintf(stderr, "vanto-hostsim: bad port\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, bind_address.c_str(), &addr.sin_addr) != 1) {
    std::fprintf(stderr, "vanto-hostsim: bad address '%s'\n", bind_address.c_str());
    return 2;
  }
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 4) != 0) {
    std::fprintf(stderr, "vanto-hostsim: cannot listen on %s:%d: %s\n", bind_address.c_str(), port,
                 std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "vanto-hostsim: listening on %s:%d\n", bind_address.c_str(), port);
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    {
      hostsim::TcpHostIo io(fd);
      hostsim::RunSession(io, options);
    }
    if (once) break;
  }
  close(listener);
  return 0;
}
