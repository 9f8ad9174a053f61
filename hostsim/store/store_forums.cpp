// The store's boards, messages and read marks.
#include "hostsim/store/database.h"
#include "hostsim/store/store.h"

namespace hostsim::store {

namespace {

// Reads the columns by position, in the order MESSAGE_COLUMNS lists them, so the two must change
// together. A NULL reply_to or author comes out as 0, which is how the rest of the program sees
// "starts the thread" and "guest or removed member".
Message ReadMessage(const Statement& s) {
  Message m;
  m.number = s.Int(0);
  m.board = s.Int(1);
  m.thread = s.Int(2);
  m.reply_to = s.IsNull(3) ? 0 : s.Int(3);
  m.author.number = s.IsNull(4) ? 0 : s.Int(4);
  m.author.name = s.Text(5);
  m.author.id = s.Text(6);
  m.subject = s.Text(7);
  m.text = s.Text(8);
  m.posted = s.Int(9);
  return m;
}

// A string literal, so each query's WHERE clause is joined to it when compiling; the clauses
// therefore begin with a space.
#define MESSAGE_COLUMNS                                                                            \
  "SELECT number, board, thread, reply_to, author, author_name, author_id, subject, body, posted " \
  "FROM messages"

}  // namespace

// The messages are counted by a subquery for each board, so a board without messages is still
// listed, with 0.
std::vector<Board> Store::Boards() {
  std::lock_guard lock(mutex_);
  Statement s(*db_,
              "SELECT b.number, b.name, b.title,"
              " (SELECT count(*) FROM messages m WHERE m.board = b.number)"
              " FROM boards b ORDER BY b.number");
  std::vector<Board> boards;
  while (s.Step()) boards.push_back({s.Int(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3))});
  return boards;
}

std::optional<Board> Store::FindBoard(const std::string& name) {
  std::lock_guard lock(mutex_);
  Statement s(*db_,
              "SELECT b.number, b.name, b.title,"
              " (SELECT count(*) FROM messages m WHERE m.board = b.number)"
              " FROM boards b WHERE b.name = ?");
  if (!s.Bind(name).Step()) return std::nullopt;
  return Board{s.Int(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3))};
}

std::optional<std::int64_t> Store::AddBoard(const std::string& name, const std::string& title) {
  // Lengths are in bytes, as size() counts them, and are checked before the lock is taken, so a
  // refused call holds up no other.
  if (name.empty() || name.size() > kMaxNameLength || title.size() > kMaxSubjectLength)
    return std::nullopt;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "INSERT INTO boards (name, title, created) VALUES (?, ?, ?)");
  if (!s.Bind(name).Bind(title).Bind(Now()).Run()) {
    // A broken constraint is the answer to a name already taken, not a failure of the store, so
    // the log hears nothing of it.
    if (!s.constraint_failed()) Fail("add a board");
    return std::nullopt;
  }
  // Read while mutex_ is still held: another call's insert on the shared connection would
  // otherwise put its own number here.
  const std::int64_t number = db_->LastInsertId();
  if (!t.Commit()) {
    Fail("add a board");
    return std::nullopt;
  }
  return number;
}

bool Store::RemoveBoard(std::int64_t board) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "DELETE FROM boards WHERE number = ?");
  if (!s.Bind(board).Run()) return Fail("remove a board");
  // No row went: there is no such board. That gives false without a word to the log.
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("remove a board");
}

// Finds the thread, inserts the message and, for a new thread, points it at itself, all in one
// transaction. A missing board, or a message to answer that is not on this board, gives nullopt
// without a log entry.
std::optional<std::int64_t> Store::Post(std::int64_t board, const Author& author,
                                        const std::string& subject, const std::string& text,
                                        std::int64_t reply_to) {
  if (subject.size() > kMaxSubjectLength || text.size() > kMaxTextLength || author.name.empty())
    return std::nullopt;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  std::int64_t thread = 0;
  // A reply takes over the thread of the message it answers, so threads never nest. If 5 starts a
  // thread and 8 answers 5, then 9 answering 8 gets thread 5 and reply_to 8.
  if (reply_to) {
    Statement parent(*db_, "SELECT thread FROM messages WHERE number = ? AND board = ?");
    if (!parent.Bind(reply_to).Bind(board).Step()) return std::nullopt;
    thread = parent.Int(0);
  } else {
    Statement exists(*db_, "SELECT 1 FROM boards WHERE number = ?");
    if (!exists.Bind(board).Step()) return std::nullopt;
  }
  Statement add(*db_,
                "INSERT INTO messages (board, thread, reply_to, author, author_name, author_id,"
                " subject, body, posted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  add.Bind(board).Bind(thread).Bind(reply_to ? std::optional<std::int64_t>(reply_to)
                                             : std::nullopt);
  // The guest's number 0 is stored as NULL, which MessagesAfter() and CountAfter() rely on. Name
  // and ID are copied into the message itself, so showing it needs no look at the members.
  add.Bind(author.number ? std::optional<std::int64_t>(author.number) : std::nullopt);
  if (!add.Bind(author.name).Bind(author.id).Bind(subject).Bind(text).Bind(Now()).Run()) {
    Fail("post a message");
    return std::nullopt;
  }
  const std::int64_t number = db_->LastInsertId();
  // A first message's number is known only after the insert, so it goes in with thread 0 and is
  // set here to its own number. Threads() finds first messages by that equality; the shared
  // transaction keeps the 0 from being committed.
  if (!reply_to) {
    Statement first(*db_, "UPDATE messages SET thread = number WHERE number = ?");
    if (!first.Bind(number).Run()) {
      Fail("post a message");
      return std::nullopt;
    }
  }
  if (!t.Commit()) {
    Fail("post a message");
    return std::nullopt;
  }
  return number;
}

std::optional<Message> Store::FindMessage(std::int64_t number) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, MESSAGE_COLUMNS " WHERE number = ?");
  if (!s.Bind(number).Step()) return std::nullopt;
  return ReadMessage(s);
}

// Reads in portions: pass the last number received as the next `after`. SQLite takes a negative
// LIMIT as no limit at all.
std::vector<Message> Store::MessagesAfter(std::int64_t board, std::int64_t after,
                                          std::int64_t reader, int limit) {
  std::lock_guard lock(mutex_);
  // IS NOT treats NULL as a value like others. With <> the comparison would be NULL for the
  // guest's messages and drop them for every reader.
  Statement s(*db_, MESSAGE_COLUMNS
              " WHERE board = ? AND number > ? AND author IS NOT ? ORDER BY number LIMIT ?");
  // No member has number 0, so with no reader none are left out (the
  // guest's messages, whose author is NULL, included).
  s.Bind(board).Bind(after).Bind(reader).Bind(static_cast<std::int64_t>(limit));
  std::vector<Message> messages;
  while (s.Step()) messages.push_back(ReadMessage(s));
  return messages;
}

// Filters as MessagesAfter() does but without its limit, so the count may be larger than one
// portion. A query that fails also gives 0.
int Store::CountAfter(std::int64_t board, std::int64_t after, std::int64_t reader) {
  std::lock_guard lock(mutex_);
  Statement s(*db_,
              "SELECT count(*) FROM messages WHERE board = ? AND number > ? AND author IS NOT ?");
  s.Bind(board).Bind(after).Bind(reader);
  return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

std::vector<ThreadSummary> Store::Threads(std::int64_t board) {
  std::lock_guard lock(mutex_);
  // Here f is a thread's first message and m runs over all of its messages, f included, so the
  // count is at least 1. The order goes by highest number, not by time: thread 5 with messages 5,
  // 8 and 9 comes before thread 7 with only 7, since 9 is above 7.
  Statement s(
      *db_,
      "SELECT f.number, f.subject, f.author_name, count(*), max(m.posted), max(m.number) AS latest"
      " FROM messages f JOIN messages m ON m.thread = f.number"
      " WHERE f.board = ? AND f.number = f.thread"
      " GROUP BY f.number ORDER BY latest DESC");
  s.Bind(board);
  std::vector<ThreadSummary> threads;
  while (s.Step())
    threads.push_back({s.Int(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)), s.Int(4)});
  return threads;
}

// `first` has to be the number that starts the thread; the number of a reply gives an empty list,
// because no message has a reply as its thread.
std::vector<Message> Store::ThreadMessages(std::int64_t first) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, MESSAGE_COLUMNS " WHERE thread = ? ORDER BY number");
  s.Bind(first);
  std::vector<Message> messages;
  while (s.Step()) messages.push_back(ReadMessage(s));
  return messages;
}

// The 0 for a missing mark lies below every message number, so as `after` it makes the whole board
// count as unread.
std::int64_t Store::LastRead(std::int64_t member, std::int64_t board) {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT message FROM last_read WHERE member = ? AND board = ?");
  return s.Bind(member).Bind(board).Step() ? s.Int(0) : 0;
}

bool Store::MarkRead(std::int64_t member, std::int64_t board, std::int64_t message) {
  // Number 0 is the guest, for whom no marks are kept.
  if (!member) return false;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  // The first mark inserts a row; later ones keep the higher number. With 12 stored, marking 9
  // leaves 12 and marking 15 makes it 15, so reading an old message again does not turn newer ones
  // unread.
  Statement s(
      *db_,
      "INSERT INTO last_read (member, board, message) VALUES (?, ?, ?)"
      " ON CONFLICT (member, board) DO UPDATE SET message = max(message, excluded.message)");
  if (!s.Bind(member).Bind(board).Bind(message).Run()) return Fail("mark messages read");
  return t.Commit() || Fail("mark messages read");
}

}  // namespace hostsim::store
