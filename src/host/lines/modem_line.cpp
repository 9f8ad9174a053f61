/*
 * Joins one modem to its TCP network for the host loop. Pump moves the call's bytes, then the
 * network's, before Advance acts on the outcome; the loop waits on the call's descriptor, or else
 * the network's.
 */
#include "host/lines/modem_line.h"

#include <poll.h>

namespace host {

ModemLine::ModemLine(const pc::Clock& clock, std::optional<TcpModemNetwork::ListenAt> listen,
                     const PhoneBook* book)
    : network_(std::move(listen)), modem_(clock, network_, book) {}

void ModemLine::Pump() {
  modem_.PumpCall();
  network_.Pump();
  modem_.Advance();
}

int ModemLine::fd() const {
  if (ModemCall* call = modem_.call(); call && call->fd() >= 0) return call->fd();
  return network_.fd();
}

short ModemLine::poll_events() const {
  if (ModemCall* call = modem_.call(); call && call->fd() >= 0) return call->poll_events();
  return network_.fd() >= 0 ? POLLIN : 0;
}

}  // namespace host
