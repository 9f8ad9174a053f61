// The service on a TCP port: every call is served at once, in a thread of
// its own that runs the session over the call's own TcpHostIo, so that a
// silent, slow or never-reading caller holds up nobody else.
#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

#include "hostsim/service.h"
#include "hostsim/session.h"

namespace hostsim {

class TcpHostIo;

class TcpListener {
 public:
  // `listen_fd` is a listening socket, which stays the caller's.
  TcpListener(int listen_fd, Service& service, const SessionOptions& options);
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
  void Answer(int fd, const std::string& from);
  void Reap(bool all);
  void CutAll();

  int listen_fd_;
  int stop_pipe_[2] = {-1, -1};
  Service& service_;
  const SessionOptions& options_;
  std::mutex mu_;
  std::condition_variable ended_;
  std::list<std::unique_ptr<Line>> lines_;
  bool stopping_ = false;  // every call is being ended
};

}  // namespace hostsim
