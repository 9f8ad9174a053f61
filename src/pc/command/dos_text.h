// What the interpreter's commands share: number, date and time formats,
// and the pieces of a file specification (DOS's error messages are
// DosErrorMessage, pc/dos/dos_error.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/dos/dos_error.h"
#include "pc/dos/dos_time.h"

namespace pc::command {

// 1234567 as "1,234,567".
std::string WithCommas(std::uint64_t n);
// "03-15-93" and " 9:05a".
std::string DateText(DosStamp stamp);
std::string TimeText(DosStamp stamp);

// The directory part of a file specification, as written ("C:", "SUB\",
// "" for none), and its last name.
std::string_view DirectoryPart(std::string_view spec);
std::string_view NamePart(std::string_view spec);
bool HasWildcards(std::string_view name);

// A DOS name taken through a pattern, as REN and COPY name their targets:
// '?' keeps the name's character, '*' the rest of the name's part, anything
// else replaces it ("*.BAK" makes LETTER.TXT into LETTER.BAK).
std::string ApplyPattern(std::string_view pattern, std::string_view name);

// Letters a-z upper-cased.
std::string Upper(std::string_view text);

}  // namespace pc::command
