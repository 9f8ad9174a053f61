// Mail between members: letters sent to a member by ID or name, read,
// answered and deleted by their recipient.
#include <string>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/page_text.h"
#include "hostsim/pages.h"
#include "hostsim/store/store.h"

namespace hostsim {

namespace {

using store::Letter;

// Asks for the subject (unless given) and the text, and sends the letter.
void Send(Call& call, store::Store& store, const store::Member& to, std::string subject) {
  // An empty subject means a new letter. A reply can't be mistaken for one, as ReplySubject gives
  // back at least "Re: ".
  if (subject.empty()) {
    call.Print("Subject: ");
    const auto line = call.ReadLine(Call::Echo::kOn, store::kMaxSubjectLength);
    if (!line) return;
    subject = Trimmed(*line);
    if (subject.empty()) {
      call.Print("No subject: nothing was sent.\r\n");
      return;
    }
  } else {
    call.Print("Subject: " + subject + "\r\n");
  }
  // EnterText has already told the caller when he abandoned the text or left it empty, so nothing
  // more is said here.
  const auto text = EnterText(call);
  if (!text) return;
  // A failure returns before TellMember, so the recipient hears of a letter only once the store
  // has taken it.
  if (!store.SendLetter(AuthorOf(call), to.number, subject, *text)) {
    call.Print("The letter could not be sent; please try again later.\r\n");
    return;
  }
  call.Print("Your letter is sent to " + Byline({to.number, to.name, to.id}) + ".\r\n");
  // A recipient who is on line now hears of it at once, wherever he is.
  call.service().TellMember(to.number, "\x1b[1;35m*** New mail from " + Byline(AuthorOf(call)) +
                                           ": " + subject + ".  Choose 10, Mail.\x1b[0m");
}

void NewLetter(Call& call, store::Store& store) {
  call.Print("To (a user ID or a name): ");
  const auto line = call.ReadLine(Call::Echo::kOn, store::kMaxNameLength);
  if (!line) return;
  const std::string who = Trimmed(*line);
  if (who.empty()) return;
  // The recipient is looked up before the subject and text are asked for, so a mistyped name costs
  // no lost typing.
  const auto to = store.FindMember(who);
  if (!to) {
    call.Print("There is no member " + who + ".\r\n");
    return;
  }
  Send(call, store, *to, "");
}

// The sender is looked up afresh by number, since he may have been removed after writing. Number 0
// stands for no member and skips the lookup; the name kept in the letter still serves for the
// message.
void Reply(Call& call, store::Store& store, const Letter& l) {
  const auto to = l.from.number ? store.MemberByNumber(l.from.number) : std::nullopt;
  if (!to) {
    call.Print(l.from.name + " is no longer a member.\r\n");
    return;
  }
  Send(call, store, *to, ReplySubject(l.subject));
}

// Shows the letters one by one, each followed by the choice to reply to it
// or delete it.
void Read(Call& call, store::Store& store, const std::vector<Letter>& letters, const char* on) {
  // The loop runs over letters fetched earlier, so a deletion in the store does not disturb it. R
  // and D both go on to the next letter afterwards, as does any answer but S.
  for (const Letter& l : letters) {
    call.ClearScreen();
    Pager pager(call);
    pager.Line("\x1b[1;37mLetter " + std::to_string(l.number) + ", " + FormatTime(l.sent) +
               "\x1b[0m");
    pager.Line("From: " + Byline(l.from));
    pager.Line("Subject: " + l.subject);
    pager.Line("");
    pager.Text(l.text);
    // A call that ends while the letter is being shown leaves it unread. Stopping the pager with S
    // does not: the letter is then marked read and the choices are still offered.
    if (call.ended()) return;
    store.MarkLetterRead(call.account().member, l.number);
    // `on` completes the prompt with what Enter does: "reads on" through the new letters, "goes
    // back" after a single one.
    call.Print(std::string("\r\nR replies, D deletes it, Enter ") + on + ", S stops !");
    const auto answer = call.ReadLine();
    if (!answer) return;
    const std::string choice = UpperCase(Trimmed(*answer));
    if (choice == "S") return;
    if (choice == "R") {
      Reply(call, store, l);
    } else if (choice == "D") {
      call.Print(store.DeleteLetter(call.account().member, l.number)
                     ? "Deleted.\r\n"
                     : "It could not be deleted.\r\n");
    }
  }
}

}  // namespace

void MailPage(Call& call, const SessionOptions& options) {
  if (!options.store) {
    call.ClearScreen();
    call.Print("There is no mail on this service.\r\n\r\n");
    call.Pause();
    return;
  }
  // The guest account is logged on with member number 0, while letters are fetched by member
  // number, so guests are turned away before the store is asked.
  if (call.account().guest()) {
    call.ClearScreen();
    call.Print(
        "Mail is for members.  To become one, type NEW at the User ID prompt when\r\n"
        "you call.\r\n\r\n");
    call.Pause();
    return;
  }
  store::Store& store = *options.store;
  for (;;) {
    call.ClearScreen();
    call.Print("\x1b[1;37mMail for " + Byline(AuthorOf(call)) + "\x1b[0m\r\n\r\n");
    // Fetched again on each round, so new letters, read marks and deletions show in the next list.
    const std::vector<Letter> letters = store.Letters(call.account().member);
    std::vector<Letter> fresh;
    if (letters.empty()) call.Print("  No letters.\r\n");
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const Letter& l = letters[i];
      if (!l.read) fresh.push_back(l);
      // The number shown is the place in this list, counted from 1, not the letter's own number in
      // the store, which Read uses to mark and delete it.
      call.Print(RightAligned(std::to_string(i + 1), 3) + (l.read ? "   " : " * ") +
                 FormatDate(l.sent) + "  " + Padded(Byline(l.from), 28) + " " +
                 l.subject.substr(0, 30) + "\r\n");
    }
    call.Print(std::string(fresh.empty() ? "" : "\r\n* new") +
               "\r\n\r\nA number reads that letter; N reads the new ones; S sends a letter.\r\n"
               "M is the main menu.\r\n\r\nEnter choice !");
    const auto line = call.ReadLine();
    if (!line) return;
    const std::string choice = UpperCase(Trimmed(*line));
    if (choice == "M" || choice.empty()) return;
    if (choice == "N") {
      if (fresh.empty())
        call.Print("No new letters.\r\n");
      else
        Read(call, store, fresh, "reads on");
    } else if (choice == "S") {
      NewLetter(call, store);
    } else {
      // ListChoice gives 0 for anything that is not a place in the list, so n - 1 is a valid index
      // in the last branch.
      const std::size_t n = ListChoice(choice, letters.size());
      if (n == 0)
        call.Print("No such choice: " + choice + "\r\n");
      else
        Read(call, store, {letters[n - 1]}, "goes back");
    }
    // The pause leaves the outcome on the screen until the caller has seen it; the next round
    // clears it.
    if (call.ended() || !call.Pause()) return;
  }
}

}  // namespace hostsim
