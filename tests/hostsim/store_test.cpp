// The store on its own: what each kind of record keeps, and what it
// refuses.
#include "hostsim/store/store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "temp_folder.h"

namespace hostsim::store {
namespace {

using test::TempFolder;

// Drives a store in a temporary folder through its public calls and checks both what it keeps and
// what it turns down. The tests with this fixture start on an empty database, with a clock that
// moves when a test changes it and a log that collects the store's complaints. Most follow one
// pattern: make members and boards, write through the store, then read the same records back by
// another call. Refusals show as an empty optional, false or 0, so expected failures are checked
// beside the successes. Member ids are tested without a store, since they are computed from the
// number alone.
class StoreTest : public ::testing::Test {
 protected:
  // The opening sits in a method of its own because ASSERT_TRUE returns from the function it is
  // in, which a constructor does not allow. A failed open therefore leaves Reopen early, with the
  // failure recorded and store_ null.
  StoreTest() { Reopen(); }
  void Reopen() {
    // The old store is closed before the same file is opened again, so what a test reads
    // afterwards comes from disk and not from the earlier object. The log is not cleared here and
    // runs on across a reopening.
    store_.reset();
    std::string error;
    Store::Options options;
    // The clock reads now_ at each call, so a test that adds to now_ changes the time of the next
    // record without opening the store again.
    options.clock = [this] { return now_; };
    options.log = [this](const std::string& line) { log_ += line + "\n"; };
    store_ = Store::Open(dir_ / "host.db", options, error);
    ASSERT_TRUE(store_) << error;
  }
  Author AuthorOf(const Member& m) { return {m.number, m.name, m.id}; }
  // EXPECT_TRUE is used because ASSERT_TRUE cannot leave a function that returns a value. After a
  // failed join the test goes on with a default Member, and its later checks may fail as a
  // consequence.
  Member Join(const std::string& name) {
    auto m = store_->AddMember(name, "hash-of-" + name);
    EXPECT_TRUE(m) << name;
    return m.value_or(Member{});
  }

  TempFolder dir_;
  UnixTime now_ = 1700000000;
  std::string log_;
  // Declared last so that it is destroyed first: its callbacks reach now_ and log_ through this,
  // and its file lies in dir_.
  std::unique_ptr<Store> store_;
};

TEST(MemberIdTest, NumbersAndIdsGoBothWays) {
  struct Case {
    std::int64_t number;
    const char* id;
  };
  // Each first part covers 1000 members, whose second parts run from 10 to 1009. Number 1000 is
  // the last under 70001 and 1001 starts 70002 at 10. For 123456, 123455 / 1000 gives 123 and
  // leaves 455, hence 70001 + 123 = 70124 and 455 + 10 = 465.
  const Case cases[] = {{1, "70001,10"},
                        {3, "70001,12"},
                        {1000, "70001,1009"},
                        {1001, "70002,10"},
                        {123456, "70124,465"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatMemberId(c.number), c.id);
    EXPECT_EQ(ParseMemberId(c.id), c.number) << c.id;
  }
  // Each member has a single spelling. 70001,1010 would otherwise be a second way to write
  // 70002,10, and 70001,010 a second 70001,10. The answer 0 can stand for no member because
  // numbers start at 1.
  for (const char* bad :
       {"", "GUEST", "70001", "70001,", ",10", "70000,10", "70001,9", "70001,1010", "70001,010",
        "070001,10", "70001 ,10", "70001,1x", "-70001,10", "99999999999,10"})
    EXPECT_EQ(ParseMemberId(bad), 0) << bad;
}

TEST_F(StoreTest, MembersAreFoundByIdOrNameInAnyCaseAndNamesAreUnique) {
  const Member ada = Join("Ada Lovelace");
  const Member bruno = Join("Bruno");
  EXPECT_EQ(ada.id, "70001,10");
  EXPECT_EQ(bruno.id, "70001,11");
  EXPECT_EQ(ada.joined, now_);
  EXPECT_EQ(ada.password_hash, "hash-of-Ada Lovelace");
  EXPECT_FALSE(store_->AddMember("ADA LOVELACE", "x")) << "a name differing only in case";
  EXPECT_FALSE(store_->AddMember("", "x"));
  // One character past the limit is refused, not cut to fit.
  EXPECT_FALSE(store_->AddMember(std::string(kMaxNameLength + 1, 'a'), "x"));
  EXPECT_EQ(log_, "") << "a taken name is no failure of the store";

  for (const char* key : {"70001,10", "ada lovelace", "Ada Lovelace"}) {
    const auto found = store_->FindMember(key);
    ASSERT_TRUE(found) << key;
    EXPECT_EQ(found->number, ada.number);
  }
  EXPECT_FALSE(store_->FindMember("70001,12"));
  // A name has to match in full; the first word of Ada Lovelace finds nobody.
  EXPECT_FALSE(store_->FindMember("Ada"));

  ASSERT_TRUE(store_->SetPasswordHash(bruno.number, "new-hash"));
  EXPECT_EQ(store_->MemberByNumber(bruno.number)->password_hash, "new-hash");
  // No member has number 99, and a change that reaches no record is reported as a failure.
  EXPECT_FALSE(store_->SetPasswordHash(99, "new-hash"));
  ASSERT_EQ(store_->Members().size(), 2u);
  EXPECT_EQ(store_->Members()[1].name, "Bruno");
}

TEST_F(StoreTest, ARemovedMembersMailAndMarksGoButPostsStayAndTheIdIsNotGivenAgain) {
  const Member ada = Join("Ada");
  const Member bruno = Join("Bruno");
  const auto board = store_->AddBoard("General", "Anything");
  ASSERT_TRUE(board);
  const auto post = store_->Post(*board, AuthorOf(bruno), "Hello", "from Bruno");
  ASSERT_TRUE(post);
  ASSERT_TRUE(store_->MarkRead(bruno.number, *board, *post));
  ASSERT_TRUE(store_->SendLetter(AuthorOf(ada), bruno.number, "Hi", "to Bruno"));
  ASSERT_TRUE(store_->SendLetter(AuthorOf(bruno), ada.number, "Hi", "to Ada"));

  ASSERT_TRUE(store_->RemoveMember(bruno.number));
  EXPECT_FALSE(store_->RemoveMember(bruno.number));
  EXPECT_FALSE(store_->FindMember("Bruno"));
  EXPECT_EQ(store_->LastRead(bruno.number, *board), 0);
  EXPECT_TRUE(store_->Letters(bruno.number).empty());
  const auto kept = store_->FindMessage(*post);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->author.name, "Bruno");
  // The post carries its own copy of the author's name, so it can still be shown, while the link
  // to the member is cleared to 0, the same number a guest's post has.
  EXPECT_EQ(kept->author.number, 0) << "no longer a member";
  const auto letters = store_->Letters(ada.number);
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].from.name, "Bruno");
  EXPECT_EQ(letters[0].from.number, 0);
  EXPECT_FALSE(store_->SendLetter(AuthorOf(ada), bruno.number, "Hi", "again")) << "to no member";

  // Chen is the third to join and gets 12 although Bruno's 11 is free. Were ids given again, a
  // newcomer could be taken for the member who wrote under the old one.
  EXPECT_EQ(Join("Chen").id, "70001,12");
}

TEST_F(StoreTest, RepliesGoIntoTheirThreadOnTheirBoard) {
  const Member ada = Join("Ada");
  const Author guest{0, "Guest", "GUEST"};
  const auto general = store_->AddBoard("General", "Anything");
  const auto pictures = store_->AddBoard("Pictures", "GIF and RLE");
  ASSERT_TRUE(general && pictures);
  EXPECT_FALSE(store_->AddBoard("GENERAL", "again"));

  const auto first = store_->Post(*general, AuthorOf(ada), "Hello", "first");
  // The clock moves between posts because threads are ordered by their latest message; with equal
  // times the order checked below would not be settled by time.
  now_ += 60;
  const auto other = store_->Post(*general, guest, "Other", "a thread of its own");
  now_ += 60;
  const auto reply = store_->Post(*general, guest, "Re: Hello", "a reply", *first);
  // This answers the reply, not the first message: reply_to names the message answered, while
  // thread still names the one that began it all.
  const auto reply2 =
      store_->Post(*general, AuthorOf(ada), "Re: Hello", "a reply to the reply", *reply);
  ASSERT_TRUE(first && other && reply && reply2);
  // The message replied to exists, but on the other board, so the post is refused and a thread
  // stays within one board.
  EXPECT_FALSE(store_->Post(*pictures, guest, "Re: Hello", "wrong board", *first));
  EXPECT_FALSE(store_->Post(*general, guest, "Re: x", "no such message", 999));
  EXPECT_FALSE(store_->Post(999, guest, "x", "no such board"));
  EXPECT_FALSE(store_->Post(*general, guest, std::string(kMaxSubjectLength + 1, 's'), "x"));

  const auto thread = store_->ThreadMessages(*first);
  ASSERT_EQ(thread.size(), 3u);
  EXPECT_EQ(thread[1].number, *reply);
  EXPECT_EQ(thread[1].reply_to, *first);
  EXPECT_EQ(thread[2].reply_to, *reply);
  EXPECT_EQ(thread[2].thread, *first);
  EXPECT_EQ(thread[1].author.name, "Guest");
  EXPECT_EQ(thread[1].author.number, 0);
  EXPECT_EQ(thread[1].posted, 1700000120);

  const auto threads = store_->Threads(*general);
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0].first, *first) << "the thread with the latest message comes first";
  EXPECT_EQ(threads[0].messages, 3);
  EXPECT_EQ(threads[0].subject, "Hello");
  EXPECT_EQ(threads[1].first, *other);
  // Four messages were accepted; the refused posts left nothing behind in the count.
  EXPECT_EQ(store_->Boards()[0].messages, 4);
  EXPECT_EQ(store_->Boards()[1].messages, 0);
}

TEST_F(StoreTest, NewMessagesAreThoseAfterTheMarkByOthersAndTheMarkOnlyMovesOn) {
  const Member ada = Join("Ada");
  const Member bruno = Join("Bruno");
  const auto board = store_->AddBoard("General", "Anything");
  ASSERT_TRUE(board);
  const auto m1 = store_->Post(*board, AuthorOf(ada), "One", "1");
  const auto m2 = store_->Post(*board, AuthorOf(bruno), "Two", "2");
  const auto m3 = store_->Post(*board, Author{0, "Guest", "GUEST"}, "Three", "3");
  ASSERT_TRUE(m1 && m2 && m3);

  EXPECT_EQ(store_->CountAfter(*board, 0, ada.number), 2) << "Ada's own is not new to her";
  // Reader 0 leaves nobody's messages out, not even the guest's, whose author number is 0 as well.
  EXPECT_EQ(store_->CountAfter(*board, 0, 0), 3) << "with no reader, all count";
  ASSERT_TRUE(store_->MarkRead(ada.number, *board, *m2));
  EXPECT_EQ(store_->LastRead(ada.number, *board), *m2);
  // Marking an older message succeeds but changes nothing, so a caller who goes back to read
  // message one does not get message two as new again.
  ASSERT_TRUE(store_->MarkRead(ada.number, *board, *m1));
  EXPECT_EQ(store_->LastRead(ada.number, *board), *m2) << "marks never move back";
  const auto fresh =
      store_->MessagesAfter(*board, store_->LastRead(ada.number, *board), ada.number);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].number, *m3);
  EXPECT_EQ(store_->LastRead(bruno.number, *board), 0) << "marks are each member's own";
  // The last argument is a limit: two messages by others, One and Three, are waiting for Bruno,
  // and one is returned.
  EXPECT_EQ(store_->MessagesAfter(*board, 0, bruno.number, 1).size(), 1u);

  ASSERT_TRUE(store_->RemoveBoard(*board));
  EXPECT_FALSE(store_->FindMessage(*m1));
  EXPECT_EQ(store_->LastRead(ada.number, *board), 0);
  EXPECT_TRUE(store_->Boards().empty());
}

TEST_F(StoreTest, LettersAreTheRecipientsOwnToReadAndDelete) {
  const Member ada = Join("Ada");
  const Member bruno = Join("Bruno");
  const auto one = store_->SendLetter(AuthorOf(ada), bruno.number, "Lunch", "Tuesday?");
  const auto two = store_->SendLetter(AuthorOf(ada), bruno.number, "Re: Lunch", "Or Wednesday");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(store_->UnreadLetters(bruno.number), 2);
  EXPECT_EQ(store_->UnreadLetters(ada.number), 0);

  // A letter is looked up by its number together with the recipient, so having sent it gives Ada
  // no right to mark or delete it.
  EXPECT_FALSE(store_->MarkLetterRead(ada.number, *one)) << "not Ada's letter";
  EXPECT_FALSE(store_->DeleteLetter(ada.number, *one));
  ASSERT_TRUE(store_->MarkLetterRead(bruno.number, *one));
  EXPECT_EQ(store_->UnreadLetters(bruno.number), 1);
  ASSERT_TRUE(store_->DeleteLetter(bruno.number, *two));
  EXPECT_FALSE(store_->DeleteLetter(bruno.number, *two));

  const auto letters = store_->Letters(bruno.number);
  ASSERT_EQ(letters.size(), 1u);
  EXPECT_EQ(letters[0].subject, "Lunch");
  EXPECT_EQ(letters[0].text, "Tuesday?");
  EXPECT_EQ(letters[0].from.id, "70001,10");
  EXPECT_EQ(letters[0].from.number, ada.number);
  EXPECT_EQ(letters[0].sent, now_);
  EXPECT_TRUE(letters[0].read);
}

TEST_F(StoreTest, UploadsAreKeptPerShelf) {
  ASSERT_TRUE(store_->RecordUpload(Shelf::kFiles, "NEW.TXT", "Ada", ""));
  // The upload was recorded as NEW.TXT, so this also shows that file names match in any case.
  ASSERT_TRUE(store_->Describe(Shelf::kFiles, "new.txt", "A new file"));
  ASSERT_TRUE(store_->RecordUpload(Shelf::kPictures, "NEW.TXT", "Bruno", "Not the same"));
  EXPECT_FALSE(store_->Describe(Shelf::kFiles, "OTHER.TXT", "x"));
  EXPECT_FALSE(
      store_->Describe(Shelf::kFiles, "NEW.TXT", std::string(kMaxDescriptionLength + 1, 'x')));
  auto files = store_->Uploads(Shelf::kFiles);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].uploader, "Ada");
  EXPECT_EQ(files[0].description, "A new file");
  EXPECT_EQ(files[0].uploaded, now_);
  // A file of the same name put there again is a new one.
  ASSERT_TRUE(store_->RecordUpload(Shelf::kFiles, "NEW.TXT", "Chen", ""));
  files = store_->Uploads(Shelf::kFiles);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].uploader, "Chen");
  EXPECT_EQ(files[0].description, "");
  ASSERT_TRUE(store_->ForgetUpload(Shelf::kFiles, "NEW.TXT"));
  EXPECT_TRUE(store_->Uploads(Shelf::kFiles).empty());
  EXPECT_EQ(store_->Uploads(Shelf::kPictures).size(), 1u);
}

// Every text a caller can type goes in as a value: none of these may change
// what a statement does.
TEST_F(StoreTest, HostileTextStaysData) {
  const char* hostile[] = {
      "Robert'); DROP TABLE members;--",
      "x' OR '1'='1",
      "\"; DELETE FROM messages; --",
      "%_*?[]\\",
      "1; ATTACH DATABASE 'elsewhere.db' AS x; --",
      "'",
  };
  const auto board = store_->AddBoard("General", "Anything");
  ASSERT_TRUE(board);
  for (const char* text : hostile) {
    // Names over the limit are refused, so the longer texts are cut for the name alone; the
    // subject, body and file name take them whole.
    const std::string name = std::string(text).substr(0, kMaxNameLength);
    const auto m = store_->AddMember(name, text);
    ASSERT_TRUE(m) << text;
    EXPECT_EQ(store_->FindMember(name)->number, m->number) << text;
    const auto post = store_->Post(*board, AuthorOf(*m), text, text);
    ASSERT_TRUE(post) << text;
    EXPECT_EQ(store_->FindMessage(*post)->text, text);
    ASSERT_TRUE(store_->SendLetter(AuthorOf(*m), m->number, text, text));
    EXPECT_EQ(store_->Letters(m->number).back().subject, text);
    ASSERT_TRUE(store_->RecordUpload(Shelf::kFiles, text, text, text));
  }
  // Spliced into a statement, this text would make the condition true for every row and find some
  // member; as a value it is merely a name nobody has.
  EXPECT_FALSE(store_->FindMember("x' OR 'x'='x"));
  EXPECT_FALSE(store_->FindBoard("' OR 1=1 --"));
  const std::size_t n = std::size(hostile);
  // One record per text in each table shows that no DROP or DELETE among them was carried out.
  EXPECT_EQ(store_->Members().size(), n);
  EXPECT_EQ(store_->Boards()[0].messages, static_cast<int>(n));
  EXPECT_EQ(store_->Uploads(Shelf::kFiles).size(), n);
  EXPECT_EQ(store_->IntegrityCheck(), "ok");
  EXPECT_EQ(log_, "");
}

TEST_F(StoreTest, WhatWasStoredIsThereAfterReopeningAndTheSeedIsPlantedOnce) {
  EXPECT_FALSE(store_->Seeded());
  Seed seed;
  seed.author = {0, "The operator", "OPERATOR"};
  seed.boards = {{"General", "Anything", {{"Welcome", "Hello, and welcome."}}},
                 {"Help", "Ask here", {}}};
  seed.uploads = {{Shelf::kFiles, {"README.TXT", "The operator", 0, "What this library holds"}}};
  ASSERT_TRUE(store_->Plant(seed));
  const Member ada = Join("Ada");
  ASSERT_TRUE(store_->Post(store_->FindBoard("help")->number, AuthorOf(ada), "Q", "?"));

  Reopen();
  EXPECT_TRUE(store_->Seeded());
  ASSERT_TRUE(store_->Plant(seed));  // planted already: nothing is added
  const auto boards = store_->Boards();
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].name, "General");
  // A second planting would have made this 2. The one message on the other board is Ada's
  // question, as the seed gave that board none.
  EXPECT_EQ(boards[0].messages, 1);
  EXPECT_EQ(boards[1].messages, 1);
  const auto welcome = store_->MessagesAfter(boards[0].number, 0, 0);
  ASSERT_EQ(welcome.size(), 1u);
  EXPECT_EQ(welcome[0].author.name, "The operator");
  EXPECT_EQ(welcome[0].thread, welcome[0].number);
  EXPECT_EQ(store_->Uploads(Shelf::kFiles).at(0).description, "What this library holds");
  // The seed's author is not entered as a member, so Ada, the first to join, has number 1.
  EXPECT_EQ(store_->FindMember("70001,10")->name, "Ada");
}

// Letters and password hashes are for the service alone: no other user of
// the machine may read the store, its journal or a backup of it.
TEST_F(StoreTest, TheStoreAndItsBackupAreTheOwnersAlone) {
  Join("Ada");
  std::string error;
  ASSERT_TRUE(store_->Backup(dir_ / "copy.db", error)) << error;
  // The -wal and -shm files are SQLite's companions to an open database in write-ahead mode, so
  // they are looked at while store_ is still open.
  for (const char* name : {"host.db", "host.db-wal", "host.db-shm", "copy.db"}) {
    struct stat st {};
    ASSERT_EQ(stat((dir_ / name).c_str(), &st), 0) << name;
    // The mask 077 picks out the permission bits of group and others: mode 0600 gives 0 and
    // passes, 0640 gives 040 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << name << " is open to others: " << std::oct << st.st_mode;
  }
}

TEST_F(StoreTest, AFileThatIsNoStoreOfOursIsRefused) {
  // The stream is a temporary that closes at the end of this statement, so the text is on file
  // before Open reads it.
  std::ofstream(dir_ / "text.db")
      << "just some text, long enough to be no database header at all....."
         "..........................................................";
  std::string error;
  EXPECT_FALSE(Store::Open(dir_ / "text.db", error));
  EXPECT_NE(error, "");
  // Cleared so that the next check cannot pass on the message left by the first refusal.
  error.clear();
  EXPECT_FALSE(Store::Open(dir_ / "no-such-folder/host.db", error));
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace hostsim::store
