// The service on its TCP ports: every call is served at once, in a thread
// of its own that runs the session over the call's own TcpHostIo (with
// telnet on it for a telnet port's calls), so that a silent, slow or
// never-reading caller holds up nobody else.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "hostsim/service.h"
#include "hostsim/session.h"

namespace hostsim {

class TcpHostIo;

// A listening socket, which stays its owner's, and what its callers speak:
// raw bytes, or telnet (a telnet client's calls).
struct ListeningPort {
  int fd = -1;
  bool telnet = false;
};

class TcpListener {
 public:
  TcpListener(std::vector<ListeningPort> ports, Service& service, const SessionOptions& options);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Takes calls until Stop() (then every call still on is ended), or, with
  // `once`, until the first call is over.  False when accepting failed.
  bool Run(bool once);
  // Safe in a signal handler: makes Run() end.
  void Stop();

 private:
  struct Line;
  void Answer(int fd, const std::string& from, bool telnet);
  void Reap(bool all);
  void CutAll();

  std::vector<ListeningPort> ports_;
  int stop_pipe_[2] = {-1, -1};
  Service& service_;
  const SessionOptions& options_;
  std::mutex mu_;
  std::condition_variable ended_;
  std::list<std::unique_ptr<Line>> lines_;
  bool stopping_ = false;  // every call is being ended
};

}  // namespace hostsim
