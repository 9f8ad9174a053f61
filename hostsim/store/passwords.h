// Members' passwords, kept only as slow salted hashes (Argon2id, in the
// self-describing form that holds its salt and costs).  Making or checking
// a hash takes a tenth of a second and 64 MB: never do it while holding a
// lock that other callers wait for.  At most a few run at once, however
// many callers log on together; the others wait their turn here.
#pragma once

#include <string>
#include <string_view>

namespace hostsim::store {

// Empty when no hash could be made (out of memory).
std::string HashPassword(std::string_view password);
bool VerifyPassword(const std::string& hash, std::string_view password);
// Takes the time a real check takes, and fails: for a user ID that does not
// exist, so that the answer does not tell which IDs do.
void VerifyNoPassword(std::string_view password);

}  // namespace hostsim::store
