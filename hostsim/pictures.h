// The session's picture page: the pictures of the picture library, sent as
// the service sent them.  A GIF picture follows ESC [ 1 g, either as its
// plain bytes or in B Plus packets after an enquiry; an RLE picture follows
// ESC G H (high resolution) or ESC G M (medium) and ends with BEL.  The
// host sends at the picture line speed, stops on the terminal's XOFF until
// its XON, and after the picture waits for the CR of the caller's Enter.
#pragma once

#include <string>
#include <string_view>

#include "hostsim/host_io.h"

namespace hostsim {

class Call;
struct SessionOptions;

// What the page needs from B Plus.
struct PictureTransfers {
  virtual ~PictureTransfers() = default;
  // Sends `stream`, a GIF from signature to trailer, in packets: the
  // enquiry, the parameter exchange, the data packets, and the closing
  // packet after them.  True when the terminal acknowledged the closing
  // packet.  `name` is the picture's and `who` names the call ("call 3"), for
  // the host's log.
  virtual bool SendInPackets(HostIo& io, const std::string& name, std::string_view stream,
                             std::string_view who) = 0;
};

// The "Pictures" menu entry.
void PicturePage(Call& call, const SessionOptions& options);

}  // namespace hostsim
