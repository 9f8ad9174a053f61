/*
 * Turns the text that names a line into the object that serves it. ParseLineSpec takes the text
 * apart, and the kind it finds picks the class and the parts passed to its constructor. Open() is
 * not called here, so that step is left to the caller.
 */
#include "host/host_line.h"

#include "host/lines/exec_line.h"
#include "host/lines/line_spec.h"
#include "host/lines/listen_line.h"
#include "host/lines/modem_line.h"
#include "host/lines/tcp_client_line.h"
#include "host/lines/tty_device_line.h"

namespace host {

std::unique_ptr<HostLine> MakeHostLine(const std::string& spec, std::string& error,
                                       const LineContext& context) {
  const std::optional<LineSpec> parsed = ParseLineSpec(spec, error);
  if (!parsed) return nullptr;
  switch (parsed->kind) {
    case LineSpec::Kind::kTcp:
      return std::make_unique<TcpClientLine>(parsed->host, parsed->port, false);
    case LineSpec::Kind::kTelnet:
      return std::make_unique<TcpClientLine>(parsed->host, parsed->port, true);
    case LineSpec::Kind::kListen:
      return std::make_unique<ListenLine>(parsed->host, parsed->port);
    case LineSpec::Kind::kExec:
      return std::make_unique<ExecLine>(parsed->command, ExecLine::Terminal::kLogin);
    case LineSpec::Kind::kExecRaw:
      return std::make_unique<ExecLine>(parsed->command, ExecLine::Terminal::kRaw);
    case LineSpec::Kind::kModem: {
      // Of all the kinds, only the modem uses the context. Its clock is dereferenced below, so a
      // null one is refused first.
      if (!context.clock) {
        error = "the modem needs the machine's clock";
        return nullptr;
      }
      std::optional<TcpModemNetwork::ListenAt> listen;
      if (parsed->port != 0) listen = TcpModemNetwork::ListenAt{parsed->host, parsed->port};
      return std::make_unique<ModemLine>(*context.clock, std::move(listen), context.phone_book);
    }
    case LineSpec::Kind::kDevice:
      return std::make_unique<TtyDeviceLine>(parsed->path);
  }
  error = "unknown line type";
  return nullptr;
}

}  // namespace host
