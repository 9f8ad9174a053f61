// TCP sockets for the lines: connecting with a time limit, listening, and
// the host's reasons when either fails.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The host's text for an errno value ("Connection refused").
std::string ErrnoText(int error_number);

// Connects to host:port, trying each address the name resolves to, within
// `timeout_ms` in all.  Returns a non-blocking socket with TCP_NODELAY set,
// or -1 with the reason in `error` and, when asked for, the errno value in
// `error_number` (0 when the name could not be resolved).
int ConnectTcp(const std::string& host, std::uint16_t port, int timeout_ms, std::string& error,
               int* error_number = nullptr);

// Binds and listens on address:port (every address when `address` is
// empty; port 0 picks a free one).  Returns a non-blocking socket, or -1
// with the reason in `error`.
int ListenTcp(const std::string& address, std::uint16_t port, std::string& error);

// Takes a waiting caller from a listening socket: a non-blocking socket
// with TCP_NODELAY set, or -1 when nobody is waiting.
int AcceptTcp(int listen_fd);

// The far end of a connected socket, "10.0.0.2:4711" ("[::1]:4711");
// "a caller" when unknown.
std::string PeerAddress(int fd);

// The port a socket is bound to locally, 0 when unknown.
std::uint16_t LocalPort(int fd);

}  // namespace host
