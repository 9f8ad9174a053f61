// Pasted text (the window's clipboard or X selection, a terminal's
// bracketed paste) as the keys that type it: its characters in code page
// 437, each line end (CR LF, LF or CR) as Enter, a tab as Tab; other
// control characters and characters the code page does not have are left
// out, and so are bytes that are not UTF-8.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

void AppendPastedKeys(std::string_view utf8, std::vector<std::uint16_t>& keys);

}  // namespace host
