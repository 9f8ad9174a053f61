// The store's members.
#include "hostsim/store/database.h"
#include "hostsim/store/store.h"

namespace hostsim::store {

namespace {

// Expects number, name, password_hash and joined in that order, as the SELECTs below give them.
// The ID is not read from the table but worked out from the number: member 1 becomes "70001,10".
Member ReadMember(const Statement& s) {
  Member m;
  m.number = s.Int(0);
  m.id = FormatMemberId(m.number);
  m.name = s.Text(1);
  m.password_hash = s.Text(2);
  m.joined = s.Int(3);
  return m;
}

}  // namespace

// Refuses an empty or overlong name, or an empty hash, before taking the lock. The row is read
// back after the commit, so the caller gets the number and time as stored.
std::optional<Member> Store::AddMember(const std::string& name, const std::string& password_hash) {
  if (name.empty() || name.size() > kMaxNameLength || password_hash.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement add(*db_, "INSERT INTO members (name, password_hash, joined) VALUES (?, ?, ?)");
  if (!add.Bind(name).Bind(password_hash).Bind(Now()).Run()) {
    // A taken name breaks a constraint and is an ordinary refusal; only other errors reach the
    // log.
    if (!add.constraint_failed()) Fail("add a member");
    return std::nullopt;
  }
  const std::int64_t number = db_->LastInsertId();
  if (!t.Commit()) {
    Fail("add a member");
    return std::nullopt;
  }
  Statement s(*db_, "SELECT number, name, password_hash, joined FROM members WHERE number = ?");
  if (!s.Bind(number).Step()) return std::nullopt;
  return ReadMember(s);
}

std::optional<Member> Store::MemberByNumber(std::int64_t number) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT number, name, password_hash, joined FROM members WHERE number = ?");
  if (!s.Bind(number).Step()) return std::nullopt;
  return ReadMember(s);
}

std::optional<bool> Store::IsMember(std::int64_t number) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT 1 FROM members WHERE number = ?");
  if (s.Bind(number).Step()) return true;
  // Step() gives false both for no row and for an error, and ok() tells them apart. Without this
  // check a database error would pass for a removed member.
  if (!s.ok()) return std::nullopt;
  return false;
}

std::optional<Member> Store::MemberByName(const std::string& name) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT number, name, password_hash, joined FROM members WHERE name = ?");
  if (!s.Bind(name).Step()) return std::nullopt;
  return ReadMember(s);
}

// Takes no lock itself: the two methods it calls lock mutex_, and a std::mutex may not be locked
// twice by one thread. Text that parses as an ID is looked up only by number, never tried as a
// name; "70001,10" asks for member 1.
std::optional<Member> Store::FindMember(const std::string& id_or_name) {
  if (const std::int64_t number = ParseMemberId(id_or_name)) return MemberByNumber(number);
  return MemberByName(id_or_name);
}

std::vector<Member> Store::Members() {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT number, name, password_hash, joined FROM members ORDER BY number");
  std::vector<Member> members;
  while (s.Step()) members.push_back(ReadMember(s));
  return members;
}

bool Store::SetPasswordHash(std::int64_t member, const std::string& password_hash) {
  // An empty hash is refused here just as in AddMember(), so neither way in stores a member
  // without one.
  if (password_hash.empty()) return false;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "UPDATE members SET password_hash = ? WHERE number = ?");
  if (!s.Bind(password_hash).Bind(member).Run()) return Fail("set a password");
  // No row matched: the member is not there, and false is returned without logging.
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("set a password");
}

// The statement names only the members row; letters, read marks and posts are not touched by any
// statement here. False without a log entry means there was no such member.
bool Store::RemoveMember(std::int64_t member) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "DELETE FROM members WHERE number = ?");
  if (!s.Bind(member).Run()) return Fail("remove a member");
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("remove a member");
}

}  // namespace hostsim::store
