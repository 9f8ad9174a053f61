// The pages of the main menu.  Each one runs until the caller is done with
// it (or the call ends: check `call.ended()` afterwards) and returns to the
// menu.  To add a page: write it with this signature in a file of its own,
// declare it here and give it a line in the menu table in session.cpp.
#pragma once

#include "hostsim/call.h"
#include "hostsim/session.h"

namespace hostsim {

void EchoPage(Call& call, const SessionOptions& options);
void ColourPage(Call& call, const SessionOptions& options);
void CursorPage(Call& call, const SessionOptions& options);
void Vt52Page(Call& call, const SessionOptions& options);
void QueryPage(Call& call, const SessionOptions& options);
void Conference(Call& call, const SessionOptions& options);
void ForumPage(Call& call, const SessionOptions& options);
void MailPage(Call& call, const SessionOptions& options);
// FileLibrary (file_library.h) is a page too.

}  // namespace hostsim
