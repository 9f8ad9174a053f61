// What the service keeps between calls: its members, forums, mail, the
// marks of what each member has read, and who sent each file of the
// libraries.  One SQLite database file; every change is one transaction,
// so a service killed at any moment opens again with all it had committed.
//
// The store knows nothing of lines or pages, and its users nothing of SQL:
// this is the whole of what they see.  One Store serves every call of the
// service at once (its calls take turns on one connection); several
// programs may open the same file (the service and the operator's commands).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hostsim::store {

class Database;

// Seconds since 1970-01-01 00:00 UTC.
using UnixTime = std::int64_t;
using Clock = std::function<UnixTime()>;

// The longest texts the store takes; longer ones are refused.
inline constexpr std::size_t kMaxNameLength = 30;
inline constexpr std::size_t kMaxSubjectLength = 60;
inline constexpr std::size_t kMaxTextLength = 64 * 1024;
inline constexpr std::size_t kMaxDescriptionLength = 78;

struct Member {
  std::int64_t number = 0;  // the store's own, never given out twice
  std::string id;           // "70001,10": what the member logs on with
  std::string name;
  std::string password_hash;
  UnixTime joined = 0;
};

// Who writes a message or a letter: a member, or the guest (number 0).
struct Author {
  std::int64_t number = 0;
  std::string name;
  std::string id;
};

struct Board {
  std::int64_t number = 0;
  std::string name;   // short, unique without regard to case
  std::string title;  // a line about it
  int messages = 0;
};

struct Message {
  std::int64_t number = 0;  // unique across the boards, rising
  std::int64_t board = 0;
  std::int64_t thread = 0;    // the number of the thread's first message
  std::int64_t reply_to = 0;  // 0: it starts the thread
  Author author;              // number 0 when the guest or a removed member wrote it
  std::string subject;
  std::string text;
  UnixTime posted = 0;
};

struct ThreadSummary {
  std::int64_t first = 0;  // the number of its first message
  std::string subject;
  std::string author;
  int messages = 0;
  UnixTime last_posted = 0;
};

struct Letter {
  std::int64_t number = 0;
  Author from;  // number 0 when the sender is no longer a member
  std::int64_t to = 0;
  std::string subject;
  std::string text;
  UnixTime sent = 0;
  bool read = false;
};

// The two libraries whose files callers upload.
enum class Shelf { kFiles, kPictures };
// "files" or "pictures", as the store and the operator name them.
const char* ShelfName(Shelf shelf);

// Who put a library file there, when, and what it is.
struct Upload {
  std::string name;
  std::string uploader;
  UnixTime uploaded = 0;
  std::string description;
};

// What a new store starts with.
struct Seed {
  struct Post {
    std::string subject;
    std::string text;
  };
  struct SeedBoard {
    std::string name;
    std::string title;
    std::vector<Post> posts;
  };
  Author author;  // who the seeded posts and files are from
  std::vector<SeedBoard> boards;
  std::vector<std::pair<Shelf, Upload>> uploads;
};

// "70001,10" for member number 1, and back; 0 for text that is no ID.
std::string FormatMemberId(std::int64_t number);
std::int64_t ParseMemberId(const std::string& text);

class Store {
 public:
  struct Options {
    Clock clock;                                  // the system's clock when empty
    std::function<void(const std::string&)> log;  // told of every failure, when set
    bool create = true;                           // false: only a store that is there
  };

  // Opens the database at `path`, making it with its tables when it is not
  // there (unless told not to).  Null with `error` set when it cannot be opened, is no store of
  // this program's, or is of a later version.
  static std::unique_ptr<Store> Open(const std::string& path, Options options, std::string& error);
  static std::unique_ptr<Store> Open(const std::string& path, std::string& error) {
    return Open(path, Options{}, error);
  }
  ~Store();

  // --- The store as a whole.
  // False until Plant() has run once on this database.
  bool Seeded();
  bool Plant(const Seed& seed);
  // SQLite's own check of the file: "ok" or what it found.
  std::string IntegrityCheck();
  // A consistent copy of the database at `path`, made while others go on
  // using it; the file appears only once it is complete and checked.
  bool Backup(const std::string& path, std::string& error);

  // --- Members.  The password hash is made (slowly) by the caller, outside
  // any lock: see passwords.h.
  // The new member; nullopt when the name is taken (case does not matter)
  // or cannot be stored.
  std::optional<Member> AddMember(const std::string& name, const std::string& password_hash);
  std::optional<Member> MemberByNumber(std::int64_t number);
  // Whether the member is (still) there; nullopt when the store cannot say.
  std::optional<bool> IsMember(std::int64_t number);
  std::optional<Member> MemberByName(const std::string& name);
  // By "70001,10" or by name.
  std::optional<Member> FindMember(const std::string& id_or_name);
  std::vector<Member> Members();
  bool SetPasswordHash(std::int64_t member, const std::string& password_hash);
  // Their mail and read marks go with them; their posts stay, under the
  // name they had.
  bool RemoveMember(std::int64_t member);

  // --- Forums.
  std::vector<Board> Boards();
  std::optional<Board> FindBoard(const std::string& name);
  // The new board's number; nullopt when the name is taken.
  std::optional<std::int64_t> AddBoard(const std::string& name, const std::string& title);
  // With its messages and everyone's marks on it.
  bool RemoveBoard(std::int64_t board);
  // The new message's number.  A reply goes into the thread of the message
  // it answers, which must be on the same board.
  std::optional<std::int64_t> Post(std::int64_t board, const Author& author,
                                   const std::string& subject, const std::string& text,
                                   std::int64_t reply_to = 0);
  std::optional<Message> FindMessage(std::int64_t number);
  // The board's messages after number `after`, oldest first, at most
  // `limit`; those of `reader` himself are left out (0: none are).
  std::vector<Message> MessagesAfter(std::int64_t board, std::int64_t after, std::int64_t reader,
                                     int limit = 1000);
  int CountAfter(std::int64_t board, std::int64_t after, std::int64_t reader);
  // The board's threads, the one with the latest message first.
  std::vector<ThreadSummary> Threads(std::int64_t board);
  std::vector<Message> ThreadMessages(std::int64_t first);
  // The number of the last message `member` has read on `board` (0: none).
  std::int64_t LastRead(std::int64_t member, std::int64_t board);
  // Moves the mark on (never back).
  bool MarkRead(std::int64_t member, std::int64_t board, std::int64_t message);

  // --- Mail.
  std::optional<std::int64_t> SendLetter(const Author& from, std::int64_t to,
                                         const std::string& subject, const std::string& text);
  // The member's letters, oldest first.
  std::vector<Letter> Letters(std::int64_t member);
  int UnreadLetters(std::int64_t member);
  bool MarkLetterRead(std::int64_t member, std::int64_t letter);
  // Only the member's own letters; false when there was none such.
  bool DeleteLetter(std::int64_t member, std::int64_t letter);

  // --- The libraries.
  // A new file on the shelf (one of the same name that was there before is
  // forgotten).
  bool RecordUpload(Shelf shelf, const std::string& name, const std::string& uploader,
                    const std::string& description);
  bool Describe(Shelf shelf, const std::string& name, const std::string& description);
  bool ForgetUpload(Shelf shelf, const std::string& name);
  std::vector<Upload> Uploads(Shelf shelf);

 private:
  Store(std::unique_ptr<Database> db, Options options);
  UnixTime Now() const;
  // Tells the log what failed; returns false for the caller to return.
  bool Fail(const char* what);

  std::mutex mutex_;
  std::unique_ptr<Database> db_;
  Options options_;
};

}  // namespace hostsim::store
