#include "hostsim/log_on.h"

#include <cctype>
#include <string>

#include "hostsim/store/passwords.h"
#include "hostsim/store/store.h"

namespace hostsim {

namespace {

constexpr int kLogOnAttempts = 3;
constexpr int kSignUpTries = 3;
constexpr std::size_t kMinPasswordLength = 6;
constexpr std::size_t kMaxPasswordLength = 64;

// A name others will read and mail to: letters, digits, blanks and a few
// marks, starting with a letter, and nothing that reads as a user ID.
bool IsGoodName(const std::string& name, std::string& why) {
  if (name.size() < 2 || name.size() > store::kMaxNameLength) {
    why = "A name has 2 to " + std::to_string(store::kMaxNameLength) + " characters.";
    return false;
  }
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) {
    why = "A name starts with a letter.";
    return false;
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '.' && c != '-' &&
        c != '\'') {
      why = "A name has letters, digits, blanks, dots, dashes and apostrophes only.";
      return false;
    }
  }
  if (name.find("  ") != std::string::npos) {
    why = "One blank between words, please.";
    return false;
  }
  return true;
}

std::optional<std::string> AskName(Call& call, const SessionOptions& options) {
  for (int i = 0; i < kSignUpTries; ++i) {
    call.Print("Name: ");
    const auto line = call.ReadLine(Call::Echo::kOn, store::kMaxNameLength);
    if (!line) return std::nullopt;
    const std::string name = Trimmed(*line);
    if (name.empty()) return std::nullopt;
    std::string why;
    if (!IsGoodName(name, why)) {
      call.Print(why + "\r\n");
    } else if (UpperCase(name) == "NEW" || UpperCase(name) == UpperCase(options.user_id) ||
               options.store->MemberByName(name)) {
      call.Print("That name is taken; please choose another.\r\n");
    } else {
      return name;
    }
  }
  return std::nullopt;
}

std::optional<std::string> AskNewPassword(Call& call) {
  for (int i = 0; i < kSignUpTries; ++i) {
    call.Print("Password: ");
    const auto first = call.ReadLine(Call::Echo::kHidden, kMaxPasswordLength);
    if (!first) return std::nullopt;
    if (first->size() < kMinPasswordLength) {
      call.Print("A password has at least " + std::to_string(kMinPasswordLength) +
                 " characters.\r\n");
      continue;
    }
    call.Print("Password again: ");
    const auto second = call.ReadLine(Call::Echo::kHidden, kMaxPasswordLength);
    if (!second) return std::nullopt;
    if (*first == *second) return first;
    call.Print("The two passwords differ; once more, please.\r\n");
  }
  return std::nullopt;
}

// Signs up a new member; false when the caller gave up (or the call ended
// before he was one).
bool SignUp(Call& call, const SessionOptions& options) {
  call.Print(
      "\r\nTo sign up as a member, give the name others will know you by, and a\r\n"
      "password.  An empty name goes back to the log-on.\r\n");
  const auto name = AskName(call, options);
  if (!name) return false;
  const auto password = AskNewPassword(call);
  if (!password) return false;
  // The hash takes its time: no lock is held while it is made.
  const std::string hash = store::HashPassword(*password);
  if (hash.empty()) {
    call.Print("The service cannot sign you up just now; please try again later.\r\n");
    return false;
  }
  const auto member = options.store->AddMember(*name, hash);
  if (!member) {
    call.Print(options.store->MemberByName(*name)
                   ? "Someone took that name a moment ago; please choose another.\r\n"
                   : "The service cannot sign you up just now; please try again later.\r\n");
    return false;
  }
  call.service().Log(call.LogName() + ": " + member->name +
                     " (" + member->id + ") signed up");
  call.Print("\r\nYour user ID is " + member->id + "\r\n" +
             "With it and your password you log on from now on: please note them down.\r\n");
  call.set_account({member->number, member->id, member->name});
  // He is a member now, and the call his, even if he hangs up here.
  call.Pause();
  return true;
}

// The member whose ID and password these are.
std::optional<Account> Member(const SessionOptions& options, const std::string& id,
                              const std::string& password) {
  if (!options.store) return std::nullopt;
  const std::int64_t number = store::ParseMemberId(id);
  const auto member = number ? options.store->MemberByNumber(number) : std::nullopt;
  if (!member) {
    store::VerifyNoPassword(password);
    return std::nullopt;
  }
  if (!store::VerifyPassword(member->password_hash, password)) return std::nullopt;
  return Account{member->number, member->id, member->name};
}

}  // namespace

// The prompts are plain text: a colour code after a prompt would end a
// terminal macro's wait for it early.
bool LogOn(Call& call, const SessionOptions& options) {
  // A first-time caller of a members' service has read no manual.  (The
  // hint holds no "User ID:" of its own, which a macro waits for.)
  if (options.store)
    call.Print("\r\nNew here?  Give NEW as your user ID to sign up as a member.\r\n");
  for (int attempt = 1; attempt <= kLogOnAttempts; ++attempt) {
    call.Print("\r\nUser ID: ");
    const auto user = call.ReadLine(Call::Echo::kOn);
    if (!user) return false;
    const std::string id = UpperCase(Trimmed(*user));
    if (id == "NEW" && options.store) {
      if (SignUp(call, options)) return true;
      if (call.ended()) return false;
      continue;
    }
    call.Print("Password: ");
    const auto password = call.ReadLine(Call::Echo::kHidden);
    if (!password) return false;
    if (options.guest && id == UpperCase(options.user_id) && *password == options.password) {
      call.set_account({0, UpperCase(options.user_id), UpperCase(options.user_id)});
      return true;
    }
    if (const auto member = Member(options, id, *password)) {
      call.set_account(*member);
      return true;
    }
    if (attempt < kLogOnAttempts) call.Print("Invalid user ID or password, please try again.\r\n");
  }
  call.HangUp("Too many failed attempts.  Goodbye.\r\n", "failed to log on");
  return false;
}

}  // namespace hostsim
