/*
 * Opens an SQLite file as the service's store, fills it once with starting content, checks it and
 * copies it. Opening runs in a fixed order: the connection, its settings, then the tables made or
 * recognised; a Store is built only when all three succeed. Planting, checking and backing up
 * share that one connection and hold the mutex while they use it. Member IDs need no database:
 * they are worked out from the member's number and back.
 */
#include "hostsim/store/store.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "hostsim/store/database.h"

namespace hostsim::store {

namespace {

// Marks the file as this program's store ("VnHs"), and its layout.
constexpr std::int64_t kApplicationId = 0x566E4873;
constexpr std::int64_t kVersion = 1;

// The tables; made in one transaction when the file is new.
constexpr Sql kSchema = R"sql(
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
) STRICT;
CREATE TABLE members (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  joined INTEGER NOT NULL
) STRICT;
CREATE TABLE boards (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  title TEXT NOT NULL,
  created INTEGER NOT NULL
) STRICT;
CREATE TABLE messages (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  board INTEGER NOT NULL REFERENCES boards(number) ON DELETE CASCADE,
  thread INTEGER NOT NULL,
  reply_to INTEGER,
  author INTEGER REFERENCES members(number) ON DELETE SET NULL,
  author_name TEXT NOT NULL,
  author_id TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  posted INTEGER NOT NULL
) STRICT;
CREATE INDEX messages_by_board ON messages(board, number);
CREATE INDEX messages_by_thread ON messages(thread, number);
CREATE INDEX messages_by_author ON messages(author);
CREATE TABLE last_read (
  member INTEGER NOT NULL REFERENCES members(number) ON DELETE CASCADE,
  board INTEGER NOT NULL REFERENCES boards(number) ON DELETE CASCADE,
  message INTEGER NOT NULL,
  PRIMARY KEY (member, board)
) STRICT, WITHOUT ROWID;
CREATE INDEX last_read_by_board ON last_read(board);
CREATE TABLE letters (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  sender INTEGER REFERENCES members(number) ON DELETE SET NULL,
  sender_name TEXT NOT NULL,
  sender_id TEXT NOT NULL,
  recipient INTEGER NOT NULL REFERENCES members(number) ON DELETE CASCADE,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  sent INTEGER NOT NULL,
  read INTEGER NOT NULL DEFAULT 0
) STRICT;
CREATE INDEX letters_by_recipient ON letters(recipient, number);
CREATE INDEX letters_by_sender ON letters(sender);
CREATE TABLE uploads (
  shelf TEXT NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  uploader TEXT NOT NULL,
  uploaded INTEGER NOT NULL,
  description TEXT NOT NULL,
  PRIMARY KEY (shelf, name)
) STRICT, WITHOUT ROWID;
)sql";

// Empty when the statement fails or gives no row, so a caller can tell that from a stored 0.
std::optional<std::int64_t> PragmaNumber(Database& db, Sql sql) {
  Statement s(db, sql);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// WAL: readers never wait for the writer, and a commit is one append.
// synchronous=FULL syncs the log at every commit, so a commit survives a
// power loss as well as a killed process.
bool Configure(Database& db, std::string& error) {
  {
    Statement wal(db, "PRAGMA journal_mode = WAL");
    if (!wal.Step() || wal.Text(0) != "wal") {
      error = wal.ok() ? "the database cannot keep a write-ahead log" : db.error();
      return false;
    }
  }
  // SQLite keeps foreign_keys per connection and ignores a change to it inside a transaction, so
  // this has to run before Prepare() begins one. The ON DELETE rules of the tables depend on it.
  if (!db.Exec("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON")) {
    error = db.error();
    return false;
  }
  return true;
}

// Makes the tables of a new file; checks an old one is ours.
bool Prepare(Database& db, std::string& error) {
  // The write lock is taken before looking. Of two programs opening the same new file, the second
  // waits and then finds the first one's tables instead of making them again.
  Transaction t(db);
  if (!t.ok()) {
    error = db.error();
    return false;
  }
  const auto app = PragmaNumber(db, "PRAGMA application_id");
  const auto version = PragmaNumber(db, "PRAGMA user_version");
  const auto tables = PragmaNumber(db, "SELECT count(*) FROM sqlite_schema");
  if (!app || !version || !tables) {
    error = db.error();
    return false;
  }
  // Emptiness is tested before the application ID, because a new file still has the ID 0 and would
  // be refused as foreign.
  if (*tables == 0) {
    // The numbers are constants of this file, not input: the pragmas take
    // no bound values.
    static_assert(kApplicationId == 0x566E4873 && kVersion == 1, "update the pragmas below");
    if (!db.Exec(kSchema) ||
        !db.Exec("PRAGMA application_id = 1450068083; PRAGMA user_version = 1") || !t.Commit()) {
      error = db.error();
      return false;
    }
    return true;
  }
  if (*app != kApplicationId) {
    error = "it is not a store of vanto-hostsim";
    return false;
  }
  if (*version > kVersion) {
    error = "it was made by a later version of vanto-hostsim";
    return false;
  }
  // Nothing was written on this path; the rollback when the transaction goes out of scope just
  // releases the lock.
  return true;
}

}  // namespace

// Each first part covers 1000 members, with second parts 10 to 1009. Number 1 gives 70001,10,
// number 1000 gives 70001,1009 and number 1001 gives 70002,10. Numbers below 1 have no ID and give
// an empty string.
std::string FormatMemberId(std::int64_t number) {
  if (number < 1) return "";
  return std::to_string(70001 + (number - 1) / 1000) + "," +
         std::to_string(10 + (number - 1) % 1000);
}

// The reverse of FormatMemberId, with 0 for text that is no ID: 70002,10 gives 1 * 1000 + 0 + 1 =
// 1001. It checks the form alone, not whether such a member exists.
std::int64_t ParseMemberId(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == text.size()) return 0;
  auto number = [](const std::string& digits, std::int64_t& out) {
    // At most nine digits and nothing else, so stoll can neither throw nor overflow. A second
    // comma, a sign or a space fails here too.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoll(digits);
    return true;
  };
  std::int64_t first = 0, second = 0;
  if (!number(text.substr(0, comma), first) || !number(text.substr(comma + 1), second)) return 0;
  if (first < 70001 || second < 10 || second > 1009) return 0;
  // For 70001,010 this gives 1, which formats as 70001,10 and so does not match the text.
  const std::int64_t n = (first - 70001) * 1000 + (second - 10) + 1;
  // Exactly the form FormatMemberId writes: no leading zeros.
  return FormatMemberId(n) == text ? n : 0;
}

std::unique_ptr<Store> Store::Open(const std::string& path, Options options, std::string& error) {
  auto db = Database::Open(path, options.create, error);
  if (!db) return nullptr;
  // The order matters: Configure() must come first, as its settings cannot all be changed inside
  // the transaction of Prepare(). On failure the connection closes as db goes out of scope.
  if (!Configure(*db, error) || !Prepare(*db, error)) return nullptr;
  return std::unique_ptr<Store>(new Store(std::move(db), std::move(options)));
}

Store::Store(std::unique_ptr<Database> db, Options options)
    : db_(std::move(db)), options_(std::move(options)) {}

Store::~Store() = default;

UnixTime Store::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Reports the connection's latest error and returns false, so that a caller can return its result
// directly. Call it before other SQL replaces that error; in a return statement it runs ahead of
// the rollback by a local Transaction.
bool Store::Fail(const char* what) {
  if (options_.log) options_.log(std::string("the store could not ") + what + ": " + db_->error());
  return false;
}

// A failed query also answers false. Plant() makes the same test again in its own transaction,
// since another program may plant between the two calls.
bool Store::Seeded() {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "SELECT 1 FROM meta WHERE key = 'seeded'");
  return s.Step();
}

bool Store::Plant(const Seed& seed) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  {
    Statement again(*db_, "SELECT 1 FROM meta WHERE key = 'seeded'");
    if (again.Step()) return true;  // another program planted it first
  }
  // One time for the whole seed, so its boards, messages and uploads all carry the same stamp.
  const UnixTime now = Now();
  for (const Seed::SeedBoard& b : seed.boards) {
    Statement add(*db_, "INSERT OR IGNORE INTO boards (name, title, created) VALUES (?, ?, ?)");
    if (!add.Bind(b.name).Bind(b.title).Bind(now).Run()) return Fail("plant a board");
    // OR IGNORE leaves a board of the same name, in any case, as it was. LastInsertId() would then
    // name some earlier row, so the number is looked up by name.
    Statement find(*db_, "SELECT number FROM boards WHERE name = ?");
    if (!find.Bind(b.name).Step()) return Fail("plant a board");
    const std::int64_t board = find.Int(0);
    for (const Seed::Post& p : b.posts) {
      // A first message's thread is its own number, which is not known until the row exists: 0
      // goes in first and the update below replaces it. The author column stays NULL; the name and
      // ID are kept as text.
      Statement post(
          *db_,
          "INSERT INTO messages (board, thread, author_name, author_id, subject, body, posted)"
          " VALUES (?, 0, ?, ?, ?, ?, ?)");
      if (!post.Bind(board)
               .Bind(seed.author.name)
               .Bind(seed.author.id)
               .Bind(p.subject)
               .Bind(p.text)
               .Bind(now)
               .Run())
        return Fail("plant a message");
      Statement thread(*db_, "UPDATE messages SET thread = number WHERE number = ?");
      if (!thread.Bind(db_->LastInsertId()).Run()) return Fail("plant a message");
    }
  }
  for (const auto& [shelf, u] : seed.uploads) {
    // Of two entries with the same shelf and a name differing at most in case, the later one
    // replaces the earlier.
    Statement add(*db_,
                  "INSERT OR REPLACE INTO uploads (shelf, name, uploader, uploaded, description)"
                  " VALUES (?, ?, ?, ?, ?)");
    if (!add.Bind(ShelfName(shelf))
             .Bind(u.name)
             .Bind(u.uploader)
             .Bind(now)
             .Bind(u.description)
             .Run())
      return Fail("plant the libraries");
  }
  // Written last, after all the content; this row is what Seeded() and the test at the top look
  // for.
  Statement mark(*db_, "INSERT INTO meta (key, value) VALUES ('seeded', ?)");
  if (!mark.Bind(std::to_string(now)).Run() || !t.Commit()) return Fail("plant the store");
  return true;
}

// SQLite gives the single row "ok" for a sound file, otherwise one row per problem, joined here
// with "; ". If the check itself fails, the error replaces whatever was gathered.
std::string Store::IntegrityCheck() {
  std::lock_guard lock(mutex_);
  Statement s(*db_, "PRAGMA integrity_check");
  std::string result;
  while (s.Step()) result += (result.empty() ? "" : "; ") + s.Text(0);
  if (!s.ok()) return db_->error();
  return result;
}

// Builds and checks the copy under a temporary name and renames it at the end, so a failed backup
// leaves an earlier file at the path as it was.
bool Store::Backup(const std::string& path, std::string& error) {
  const std::string partial = path + ".partial";
  // A leftover from an interrupted backup has to go first: Database::Open sets owner-only
  // permissions just on a file it creates itself.
  std::remove(partial.c_str());
  {
    auto copy = Database::Open(partial, true, error);
    if (!copy) return false;
    std::lock_guard lock(mutex_);
    sqlite3_backup* b = sqlite3_backup_init(copy->handle(), "main", db_->handle(), "main");
    if (!b) {
      error = copy->error();
      std::remove(partial.c_str());
      return false;
    }
    // All pages in one step: one read of one snapshot, while other
    // connections go on writing beside it.
    int rc;
    // Busy and locked can pass, so the step is tried again after 20 ms; any other result ends the
    // loop.
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Needed after success and failure alike: it frees the backup object, which must be gone
    // before the copy's connection closes.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
      error = sqlite3_errstr(rc);
      copy.reset();
      std::remove(partial.c_str());
      return false;
    }
    Statement check(*copy, "PRAGMA integrity_check");
    if (!check.Step() || check.Text(0) != "ok") {
      error = "the copy failed its check";
      std::remove(partial.c_str());
      return false;
    }
  }
  // The copy's connection closed with the block above, so a finished file is renamed. An existing
  // file at the path is replaced in one step.
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot name the copy " + path;
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace hostsim::store
