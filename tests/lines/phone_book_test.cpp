/*
 * Checks how a phone book is read from text and what is said when the text is wrong. Parse takes
 * the whole book as one string and either fills the entries that Find looks up or returns false
 * with a message; Load does the same for a path and puts that path in front of the message. Each
 * test starts from a new book.
 */
#include "host/lines/phone_book.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace host {
namespace {

TEST(PhoneBook, ReadsEntriesAndSkipsCommentsAndBlankLines) {
  PhoneBook book;
  std::string error;
  ASSERT_TRUE(book.Parse("# the demo host\r\n"
                         "demo     127.0.0.1:2323\r\n"
                         "\n"
                         "   \t\n"
                         "bbs\tbbs.example.org   # telnet, port 23\n"
                         "5551234  [::1]:4000\n"
                         "v6       [fe80::1]",
                         error))
      << error;
  // Seven lines go in; the comment line and the two blank ones leave nothing, so 4 entries remain,
  // the last without a line end.
  ASSERT_EQ(book.entries().size(), 4u);
  EXPECT_EQ(book.Find("DEMO")->address, (DialAddress{"127.0.0.1", 2323}));
  EXPECT_EQ(book.Find("bbs")->address, (DialAddress{"bbs.example.org", 23}));
  EXPECT_EQ(book.Find("5551234")->address, (DialAddress{"::1", 4000}));
  // The stored host is the bare "::1"; the brackets come back here to keep its colons apart from
  // the port's.
  EXPECT_EQ(FormatDialAddress(book.Find("5551234")->address), "[::1]:4000");
  EXPECT_EQ(book.Find("v6")->address, (DialAddress{"fe80::1", 23}));
  EXPECT_EQ(book.Find("nobody"), nullptr);
}

TEST(PhoneBook, NamesTheLineAndWhatIsWrongWithIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"demo", "line 1: 'demo' has no address"},
      {"# ok\ndemo 1.2.3.4:23 extra", "line 2: more than a name and an address"},
      {"demo host:", "line 1: 'host:' has no port after the colon"},
      {"demo host:0", "line 1: bad port number '0'"},
      {"demo host:65536", "line 1: bad port number '65536'"},
      {"demo host:2x", "line 1: bad port number '2x'"},
      {"demo :23", "line 1: no host in ':23'"},
      {"demo ho/st", "line 1: 'ho/st' is not a host name or address"},
      {"demo [::1", "line 1: '[::1' has no closing ']'"},
      {"demo [::1]23", "line 1: '[::1]23' is not HOST:PORT"},
      {"a 1.1.1.1\nA 2.2.2.2", "line 2: 'A' is in the book twice"},
      {"abcdefghijabcdefghijabcdefghijabc x", "line 1: the name 'abcdefghijabcdefghijabcdefghijabc' is longer than 32 characters"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    PhoneBook book;
    std::string error;
    EXPECT_FALSE(book.Parse(text, error));
    // Only the front is compared, so a message may go on past the expected text.
    EXPECT_EQ(error.substr(0, std::string(message).size()), message) << error;
    // A failure leaves no entries, not even the good first line of the duplicate case.
    EXPECT_TRUE(book.entries().empty());
  }
}

TEST(PhoneBook, LoadNamesTheFile) {
  PhoneBook book;
  std::string error;
  EXPECT_FALSE(book.Load("/nonexistent/phone.book", error));
  EXPECT_EQ(error, "/nonexistent/phone.book: No such file or directory");

  const std::string path = ::testing::TempDir() + "vanto-phone-book-test.txt";
  std::ofstream(path) << "demo 127.0.0.1:2323\nbad\n";
  EXPECT_FALSE(book.Load(path, error));
  EXPECT_EQ(error, path + ": line 2: 'bad' has no address");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace host
