// The forums: boards of messages in threads.  A caller reads what is new
// since his last visit (the mark of the last message he read on each
// board), reads a thread, posts a new message or replies to one.
#include <algorithm>
#include <string>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/page_text.h"
#include "hostsim/pages.h"
#include "hostsim/store/store.h"

namespace hostsim {

namespace {

using store::Board;
using store::Message;

// What the caller has read: a member's marks are in the store, the guest's
// last for the call.
class Marks {
 public:
  Marks(Call& call, store::Store& store) : call_(call), store_(store) {}
  // 0 means nothing read yet. The guest's marks are searched with find() so that merely asking
  // adds no entry.
  std::int64_t Get(std::int64_t board) {
    if (!call_.account().guest()) return store_.LastRead(call_.account().member, board);
    const auto it = call_.guest_marks().find(board);
    return it == call_.guest_marks().end() ? 0 : it->second;
  }
  // For a guest the mark only moves forward: with the mark at 12, setting 9 leaves 12. A board not
  // yet in the map starts at 0.
  void Set(std::int64_t board, std::int64_t message) {
    if (!call_.account().guest()) {
      store_.MarkRead(call_.account().member, board, message);
      return;
    }
    std::int64_t& mark = call_.guest_marks()[board];
    mark = std::max(mark, message);
  }
  // Takes the same mark and member as ReadNew passes to MessagesAfter, so the count shown and the
  // messages then read rest on the same inputs.
  int CountNew(std::int64_t board) {
    return store_.CountAfter(board, Get(board), call_.account().member);
  }

 private:
  Call& call_;
  store::Store& store_;
};

// What the pages below hand on to each other. It holds references, as Marks does, so it must not
// outlive the call or the store.
struct Forum {
  Call& call;
  store::Store& store;
  Marks marks;
};

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Asks for the text and stores the message; says how it went.
void Write(Forum& f, const Board& board, std::string subject, std::int64_t reply_to) {
  // An empty subject means a new message and is asked for; a reply brings its subject along and
  // only shows it.
  if (subject.empty()) {
    f.call.Print("Subject: ");
    const auto line = f.call.ReadLine(Call::Echo::kOn, store::kMaxSubjectLength);
    if (!line) return;
    subject = Trimmed(*line);
    // Checked before the text is entered, so that nobody types a whole message only to lose it for
    // want of a subject.
    if (subject.empty()) {
      f.call.Print("No subject: nothing was posted.\r\n");
      return;
    }
  } else {
    f.call.Print("Subject: " + subject + "\r\n");
  }
  const auto text = EnterText(f.call);
  if (!text) return;
  // A `reply_to` of 0 makes it a message of its own, which is what the board menu's P passes; Read
  // passes the number of the message being answered.
  const auto number = f.store.Post(board.number, AuthorOf(f.call), subject, *text, reply_to);
  if (!number) {
    f.call.Print("The message could not be stored; please try again later.\r\n");
    return;
  }
  f.call.Print("Message #" + std::to_string(*number) + " is posted in " + board.name + ".\r\n");
}

void Show(Pager& pager, const Board& board, const Message& m) {
  pager.Line("\x1b[1;37m#" + std::to_string(m.number) + " in " + board.name + ", " +
             FormatTime(m.posted) + "\x1b[0m");
  pager.Line("From: " + Byline(m.author));
  pager.Line("Subject: " + m.subject +
             (m.reply_to ? "  (a reply to #" + std::to_string(m.reply_to) + ")" : ""));
  pager.Line("");
  pager.Text(m.text);
}

// Shows the messages one by one, each followed by the choice to reply to
// it.  `mark` moves the caller's mark past each one shown.  False when the
// caller stopped (or the call ended).
bool Read(Forum& f, const Board& board, const std::vector<Message>& messages, bool mark) {
  for (const Message& m : messages) {
    // Each message on a screen of its own.
    f.call.ClearScreen();
    Pager pager(f.call);
    Show(pager, board, m);
    // Comes before the mark is moved: if the call drops while a message is being shown, that
    // message stays new for the next visit.
    if (f.call.ended()) return false;
    // Moved before the caller chooses, so stopping at message 7 counts 7 as read and leaves 8 and
    // later ones new.
    if (mark) f.marks.Set(board.number, m.number);
    f.call.Print("\r\nR replies, Enter reads on, S stops !");
    const auto answer = f.call.ReadLine();
    if (!answer) return false;
    const std::string choice = UpperCase(Trimmed(*answer));
    if (choice == "S") return false;
    // After the reply the loop goes on to the next message. The list was fetched beforehand, so
    // the caller's own reply does not turn up in this run. Any answer other than S or R also reads
    // on.
    if (choice == "R") Write(f, board, ReplySubject(m.subject), m.number);
  }
  return true;
}

void ReadNew(Forum& f, const Board& board) {
  const auto messages =
      f.store.MessagesAfter(board.number, f.marks.Get(board.number), f.call.account().member);
  if (messages.empty()) {
    f.call.Print("Nothing new in " + board.name + ".\r\n");
    return;
  }
  // The closing line is left out when the caller stopped early, since there may be more that is
  // new.
  if (Read(f, board, messages, true))
    f.call.Print("That was all that is new in " + board.name + ".\r\n");
}

void Threads(Forum& f, const Board& board) {
  const auto threads = f.store.Threads(board.number);
  if (threads.empty()) {
    f.call.Print("There are no messages in " + board.name + " yet.\r\n");
    return;
  }
  Pager pager(f.call);
  pager.Line("");
  // When Line returns false the listing stops, but the prompt still follows and takes the number
  // of any thread, also of one not listed.
  for (std::size_t i = 0; i < threads.size(); ++i) {
    if (!pager.Line(RightAligned(std::to_string(i + 1), 4) + "  " + Padded(threads[i].subject, 30) +
                    " " + Padded(threads[i].author, 16) + " " +
                    Padded(Counted(threads[i].messages, "message", "messages"), 12) + " " +
                    FormatDate(threads[i].last_posted)))
      break;
  }
  if (f.call.ended()) return;
  f.call.Print("\r\nA number reads that thread; Enter goes back.\r\n\r\nEnter choice !");
  const auto answer = f.call.ReadLine();
  if (!answer) return;
  const std::string choice = Trimmed(*answer);
  if (choice.empty()) return;
  // ListChoice gives 0 for an answer that is no number in the list. Otherwise n counts from 1, so
  // 3 means threads[2].
  const std::size_t n = ListChoice(choice, threads.size());
  if (n == 0) {
    f.call.Print("No such thread: " + choice + "\r\n");
    return;
  }
  // Does not move the mark, which is a single number for the whole board: reading message 20 in a
  // thread would otherwise make unread 15 to 19 in other threads count as read.
  if (Read(f, board, f.store.ThreadMessages(threads[n - 1].first), false))
    f.call.Print("That was the whole thread.\r\n");
}

// `board` is a copy, so that each round can replace it with the store's present state.
void BoardPage(Forum& f, Board board) {
  for (;;) {
    // Fetched again because a post, by this caller or another, changes the message count. If the
    // name is not found, the page goes on with the copy it has.
    if (const auto now = f.store.FindBoard(board.name)) board = *now;
    f.call.ClearScreen();
    f.call.Print("\x1b[1;37m" + board.name + "\x1b[0m: " + board.title + "\r\n" +
                 Counted(board.messages, "message", "messages") + ", " +
                 std::to_string(f.marks.CountNew(board.number)) + " new to you.\r\n\r\n");
    f.call.Print(
        " N  Read the new messages\r\n T  The threads\r\n P  Post a new message\r\n"
        " F  Back to the forums\r\n\r\nEnter choice !");
    const auto line = f.call.ReadLine();
    if (!line) return;
    const std::string choice = UpperCase(Trimmed(*line));
    if (choice == "F" || choice.empty()) return;
    if (choice == "N")
      ReadNew(f, board);
    else if (choice == "T")
      Threads(f, board);
    else if (choice == "P")
      Write(f, board, "", 0);
    else
      f.call.Print("No such choice: " + choice + "\r\n");
    // The pause keeps the result readable until the next round clears the screen; a false answer
    // from it leaves the board.
    if (f.call.ended() || !f.call.Pause()) return;
  }
}

}  // namespace

void ForumPage(Call& call, const SessionOptions& options) {
  // The store is optional, and everything after this test relies on having one.
  if (!options.store) {
    call.ClearScreen();
    call.Print("The forums are closed on this service.\r\n\r\n");
    call.Pause();
    return;
  }
  Forum f{call, *options.store, Marks(call, *options.store)};
  for (;;) {
    call.ClearScreen();
    call.Print("\x1b[1;37mForums\x1b[0m\r\n\r\n");
    // Read on each round, so the counts are current when the caller comes back from a board. The
    // number he types is matched against this same list, even if the store has changed while he
    // was choosing.
    const std::vector<Board> boards = f.store.Boards();
    if (boards.empty()) {
      call.Print("There are no forums yet.\r\n\r\n");
      call.Pause();
      return;
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
      const std::string n = RightAligned(std::to_string(i + 1), 3);
      // Counts from the caller's own mark, so two callers can see different numbers here; with
      // nothing new the note is left out.
      const int fresh = f.marks.CountNew(boards[i].number);
      call.Print(n + "  " + Padded(boards[i].name, 14) + " " + Padded(boards[i].title, 36) + " " +
                 Counted(boards[i].messages, "message", "messages") +
                 (fresh ? ", " + std::to_string(fresh) + " new" : "") + "\r\n");
    }
    call.Print("\r\nA number opens that forum.  M is the main menu.\r\n\r\nEnter choice !");
    const auto line = call.ReadLine();
    if (!line) return;
    const std::string choice = UpperCase(Trimmed(*line));
    if (choice == "M" || choice.empty()) return;
    const std::size_t n = ListChoice(choice, boards.size());
    if (n == 0) {
      call.Print("No such choice: " + choice + "\r\n");
      if (!call.Pause()) return;
      continue;
    }
    BoardPage(f, boards[n - 1]);
    // BoardPage returns both when the caller goes back and when the call is over; only the first
    // leads to the list again.
    if (call.ended()) return;
  }
}

}  // namespace hostsim
