// DOS file names: the 8.3 form, the short aliases that stand for host names
// DOS cannot show, and wildcard patterns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Letters a-z upper-cased; every other byte kept.
std::string DosUpper(std::string_view text);
bool DosEqual(std::string_view a, std::string_view b);  // without regard to case

// A character DOS allows in a name (either case).
bool IsDosNameChar(char c);
// A name DOS can show as it is, apart from its case: one to eight name
// characters, optionally a dot and one to three more.
bool IsDosName(std::string_view name);

// The DOS name of every entry of one directory, for host names sorted in
// byte order (the result follows that order).  A valid 8.3 name is shown
// upper-cased, the first of several that differ only in case winning;
// every other name gets an alias BASE~N.EXT that no other entry has.  The
// same set of names always gives the same result.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& sorted_host_names);

// A name DOS keeps for a device, whatever its extension: CON, PRN, AUX,
// NUL, CLOCK$, COM1-COM4, LPT1-LPT3 (trailing blanks and case ignored).
bool IsDosDeviceName(std::string_view name);

bool HasWildcards(std::string_view name);
// Whether a DOS name matches a pattern under DOS's 8.3 rules: name and
// extension are compared separately, blank-padded to 8 and 3; '?' matches
// any character or the padding and '*' fills the rest of its part with
// '?'.  So "*.*" matches every name and "*" only names without extension.
bool MatchesDosPattern(std::string_view pattern, std::string_view dos_name);

// A name a program may give a new file or directory: not empty, no
// wildcards, no control characters or characters that separate paths.
bool IsNewNameAllowed(std::string_view name);

}  // namespace pc
