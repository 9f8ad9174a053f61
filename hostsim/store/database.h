// A thin layer over one SQLite connection for the store's own use: prepared
// statements whose SQL is fixed when the program is compiled, values bound
// to them, and transactions that roll back unless committed.  Nothing
// outside hostsim/store includes this.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hostsim::store {

// SQL text that the compiler saw as a constant: a statement can be built
// from nothing a caller typed.  Values always go in as bound parameters.
class Sql {
 public:
  consteval Sql(const char* text) : text_(text) {}  // NOLINT: implicit on purpose
  const char* text() const { return text_; }

 private:
  const char* text_;
};

class Database {
 public:
  // Opens (creating when `create`) the database file at `path`; null with
  // `error` set when it cannot be opened.
  static std::unique_ptr<Database> Open(const std::string& path, bool create, std::string& error);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() { return db_; }
  // Runs fixed SQL (one or more statements, no values); false on an error,
  // which `error()` then tells.
  bool Exec(Sql sql);
  std::string error() const;
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int Changes() const { return sqlite3_changes(db_); }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// One prepared statement.  Bind the values in the order of their `?`, then
// Step() through the rows (or Run() a statement that returns none).  Any
// failure on the way makes the statement not ok() and every later step
// fail, so a sequence of calls needs one check at the end.
class Statement {
 public:
  Statement(Database& db, Sql sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(std::int64_t value);
  Statement& Bind(std::string_view text);
  Statement& Bind(const char* text) { return Bind(std::string_view(text)); }
  Statement& Bind(const std::string& text) { return Bind(std::string_view(text)); }
  // NULL when the value is absent.
  Statement& Bind(std::optional<std::int64_t> value);
  // True while there is a row to read; false at the end or on an error.
  bool Step();
  // Runs a statement to its end; true when it did so without an error.
  bool Run();
  bool ok() const { return ok_; }
  // Whether the last failure was a constraint (a name already taken).
  bool constraint_failed() const { return constraint_; }

  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
  int next_ = 1;
  bool ok_ = true;
  bool constraint_ = false;
};

// BEGIN IMMEDIATE: the write lock is taken at the start, so a transaction
// never fails half-way for want of it (other connections wait on the busy
// time-out instead).  Rolled back unless Commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  bool ok() const { return begun_; }
  bool Commit();

 private:
  Database& db_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace hostsim::store
