// The store's mail between members.
#include "hostsim/store/database.h"
#include "hostsim/store/store.h"

namespace hostsim::store {

// Checks the recipient and inserts the letter under one lock and in one transaction, so the member
// cannot be removed by another call of this Store in between. A recipient who is not there gives
// nullopt without a log entry.
std::optional<std::int64_t> Store::SendLetter(const Author& from, std::int64_t to,
                                              const std::string& subject, const std::string& text) {
  if (subject.size() > kMaxSubjectLength || text.size() > kMaxTextLength || from.name.empty())
    return std::nullopt;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement exists(*db_, "SELECT 1 FROM members WHERE number = ?");
  if (!exists.Bind(to).Step()) return std::nullopt;
  Statement s(*db_,
              "INSERT INTO letters (sender, sender_name, sender_id, recipient, subject, body, sent)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)");
  // Number 0 is stored as NULL. The sender's name and ID are copied beside it, so the letter can
  // be shown without looking the sender up.
  s.Bind(from.number ? std::optional<std::int64_t>(from.number) : std::nullopt);
  if (!s.Bind(from.name).Bind(from.id).Bind(to).Bind(subject).Bind(text).Bind(Now()).Run()) {
    Fail("send a letter");
    return std::nullopt;
  }
  const std::int64_t number = db_->LastInsertId();
  if (!t.Commit()) {
    Fail("send a letter");
    return std::nullopt;
  }
  return number;
}

// The column positions below follow the order of this SELECT. A NULL sender becomes number 0,
// while name and ID stay as they were when the letter was sent.
std::vector<Letter> Store::Letters(std::int64_t member) {
  std::lock_guard lock(mutex_);
  Statement s(*db_,
              "SELECT number, sender, sender_name, sender_id, recipient, subject, body, sent, read"
              " FROM letters WHERE recipient = ? ORDER BY number");
  s.Bind(member);
  std::vector<Letter> letters;
  while (s.Step()) {
    Letter l;
    l.number = s.Int(0);
    l.from.number = s.IsNull(1) ? 0 : s.Int(1);
    l.from.name = s.Text(2);
    l.from.id = s.Text(3);
    l.to = s.Int(4);
    l.subject = s.Text(5);
    l.text = s.Text(6);
    l.sent = s.Int(7);
    l.read = s.Int(8) != 0;
    letters.push_back(std::move(l));
  }
  return letters;
}

int Store::UnreadLetters(std::int64_t member) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT count(*) FROM letters WHERE recipient = ? AND read = 0");
  // A failed query gives 0 as well, so 0 is no proof that nothing is waiting.
  return s.Bind(member).Step() ? static_cast<int>(s.Int(0)) : 0;
}

bool Store::MarkLetterRead(std::int64_t member, std::int64_t letter) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  // Both number and recipient must match, so a member who gives the number of somebody else's
  // letter changes nothing and gets false.
  Statement s(*db_, "UPDATE letters SET read = 1 WHERE number = ? AND recipient = ?");
  if (!s.Bind(letter).Bind(member).Run()) return Fail("mark a letter read");
  // SQLite counts the rows an UPDATE matched, even if their values stay the same, so marking a
  // letter that is already read still gives true.
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("mark a letter read");
}

bool Store::DeleteLetter(std::int64_t member, std::int64_t letter) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "DELETE FROM letters WHERE number = ? AND recipient = ?");
  if (!s.Bind(letter).Bind(member).Run()) return Fail("delete a letter");
  // Nothing deleted means no such letter for this member; this is an answer, not a failure, and is
  // not logged.
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("delete a letter");
}

}  // namespace hostsim::store
