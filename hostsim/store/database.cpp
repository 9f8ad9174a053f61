#include "hostsim/store/database.h"

#include <fcntl.h>
#include <unistd.h>

namespace hostsim::store {

namespace {

// How long a statement waits for another connection's lock (the operator's
// commands, a backup) before it gives up.
constexpr int kBusyTimeoutMs = 10000;

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, bool create, std::string& error) {
  sqlite3* db = nullptr;
  // One connection is used by many threads, one at a time (the store holds
  // its own lock around it); SQLite's own mutex stays on as well.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  // The store holds members' letters and password hashes: a new one is the
  // owner's alone.  SQLite gives its journal files the same permissions.
  if (create) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() { sqlite3_close(db_); }

bool Database::Exec(Sql sql) {
  return sqlite3_exec(db_, sql.text(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::error() const { return sqlite3_errmsg(db_); }

Statement::Statement(Database& db, Sql sql) : db_(db) {
  ok_ = sqlite3_prepare_v2(db.handle(), sql.text(), -1, &stmt_, nullptr) == SQLITE_OK && stmt_;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(std::int64_t value) {
  if (ok_) ok_ = sqlite3_bind_int64(stmt_, next_++, value) == SQLITE_OK;
  return *this;
}

Statement& Statement::Bind(std::string_view text) {
  if (ok_)
    ok_ = sqlite3_bind_text64(stmt_, next_++, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8) == SQLITE_OK;
  return *this;
}

Statement& Statement::Bind(std::optional<std::int64_t> value) {
  if (value) return Bind(*value);
  if (ok_) ok_ = sqlite3_bind_null(stmt_, next_++) == SQLITE_OK;
  return *this;
}

bool Statement::Step() {
  if (!ok_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    ok_ = false;
    constraint_ = (rc & 0xFF) == SQLITE_CONSTRAINT;
  }
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return ok_;
}

std::string Statement::Text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string();
}

Transaction::Transaction(Database& db) : db_(db) { begun_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (begun_ && !done_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
  if (!begun_ || done_) return false;
  done_ = db_.Exec("COMMIT");
  return done_;
}

}  // namespace hostsim::store
