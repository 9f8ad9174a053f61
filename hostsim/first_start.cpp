// What a new service has in it, so that a new member's first call finds
// something to read.
#include "hostsim/data_folder.h"

namespace hostsim {

// Only builds the value and returns it; no store or folder is touched here.
store::Seed FirstStart() {
  store::Seed seed;
  seed.author = {0, "The operator", ""};
  // The adjacent literals of a message join into one string, so each line but the last needs its
  // own \n. The page numbers in the texts (7, 8, 9, 10) are plain words, to be changed by hand if
  // the menu changes.
  seed.boards = {
      {"General",
       "Anything the members want to say",
       {{"Welcome",
         "Welcome to the VANTO test service.\n"
         "\n"
         "This is a small service of its own: what you write here stays, and the\n"
         "other callers read it.  The forums (9) have boards like this one; read\n"
         "what is new since your last visit, post a message, or reply to one.\n"
         "Members send each other letters under Mail (10).  The file library (7)\n"
         "and the picture library (8) take your uploads, in B Plus.\n"
         "\n"
         "To become a member, type NEW at the User ID prompt when you call.\n"
         "\n"
         "Have fun, and be kind to each other."}}},
      {"VANTO",
       "Using VANTO: keys, macros, pictures",
       {{"Where to start",
         "Home shows VANTO's command keys.  Alt-M switches the 7-bit mask (the\n"
         "service's pages draw with the PC's line characters).  In the conference,\n"
         "Alt-S gives you a typing line of your own at the bottom of the screen.\n"
         "Ask here when something puzzles you."}}},
      {"Pictures",
       "GIF and RLE pictures: show and tell",
       {{"Your pictures",
         "The picture page (8) sends pictures plain or in B Plus packets, and takes\n"
         "your own: a whole GIF picture, or an RLE picture.  Tell us here what you\n"
         "uploaded."}}},
  };
  const std::string op = "The operator";
  // These are records, not files: the library listing goes through the folder's files and looks up
  // a record for each, so a record whose file is not there is never shown. The size in the second
  // description is likewise plain text, while the listing shows the file's real size.
  seed.uploads = {
      {store::Shelf::kFiles, {"README.TXT", op, 0, "About this library"}},
      {store::Shelf::kFiles, {"SAMPLE.BIN", op, 0, "30000 bytes of noise, to try a download with"}},
  };
  return seed;
}

}  // namespace hostsim
