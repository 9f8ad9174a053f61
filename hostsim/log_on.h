// The log-on: the guest account, a member's ID and password, or NEW to
// sign up as a member.
#pragma once

#include "hostsim/call.h"
#include "hostsim/session.h"

namespace hostsim {

// True once someone is logged on (his account is then the call's); false
// when the call ended, or was hung up on after too many failed attempts.
bool LogOn(Call& call, const SessionOptions& options);

}  // namespace hostsim
