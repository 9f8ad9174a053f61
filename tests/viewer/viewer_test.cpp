// The off-line viewer on folders of pictures: the screens, each file shown,
// the signature checks, panning, redisplay at another size, the slides,
// the ends of the viewer, and its start from the terminal.
#include <gtest/gtest.h>

#include "core/app.h"
#include "image/gif_reception.h"
#include "image/pick_list.h"
#include "image/pictures.h"
#include "image/viewer.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "picture_oracles.h"
#include "serial/time_services.h"
#include "video/video_output.h"
#include "viewer_fixture.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

// Runs the whole viewer on a simulated machine, feeds it keys and compares the rendered frame with
// an independent reading of the same file. A test puts its files on C: before the start, because
// the list is made from what is there when the viewer opens. Press is used where the next check
// wants the settled result. h->Key and h->Keys only queue keys, and a RunUntil call then stops at
// a passing state such as a message or a half-drawn picture. The helpers here read the current
// machine through h, so they follow along when a test starts a second one.
class GifViewerTest : public ViewerTest {
 protected:
  pc::Frame Screen() const { return h->machine->video().Render(); }
  // Asks for the cells-only detail since just the text flag is wanted. It serves both as a check
  // and inside the conditions given to RunUntil.
  bool TextMode() const {
    pc::Frame f;
    h->machine->video().Render(f, pc::RenderDetail::kCellsOnly);
    return f.text;
  }
  // The reference points into h->app, so it must not be held across h.reset() or a new start.
  const VideoState& Video() const { return h->app->video->state; }
  // Pixels of the frame that differ from giflib's colour indexes, over the
  // picture's logical screen (or the part the screen shows).
  static int Mismatches(const pc::Frame& frame, const IndexedScreen& gif) {
    // A zero covers only the area that frame and picture share: with a 320x200 frame and a 640x480
    // picture, the top left 320x200 pixels. Places that no image covers hold -1 and are skipped.
    // Raw colour indexes are compared, so this fits modes that write the index itself, not those
    // that map it to 16 colours.
    int n = 0;
    for (int y = 0; y < std::min(frame.height, gif.height); ++y)
      for (int x = 0; x < std::min(frame.width, gif.width); ++x)
        if (gif.At(x, y) >= 0 && frame.Pixel(x, y) != gif.At(x, y)) ++n;
    return n;
  }
  static std::string WithSignature(std::string gif, std::string_view signature) {
    // The signature must have six characters, like the one it replaces, so that the rest of the
    // file stays at its offsets and still decodes.
    gif.replace(0, 6, signature);
    return gif;
  }
};

TEST_F(GifViewerTest, TheViewerScreen) {
  AddNumberedFiles(1);
  StartViewer();
  EXPECT_NE(h->RowText(1).find("VANTO GIF Viewer"), std::string::npos);
  EXPECT_EQ(h->AttrAt(1, 40), 0x0F);
  // The escapes are the arrows of the PC character set. A hex escape runs on over any hex digits
  // after it; here each is followed by a backslash or "=", which ends it.
  EXPECT_EQ(h->RowText(23),
            "\x18\x19\x1B\x1A=Move marker  [Enter]=Display  [AltX]=Exit   [Spacebar]=Tag  [AltS]=Slides");
  EXPECT_EQ(h->RowText(24), "While image is displayed: \x18\x19\x1B\x1A=scroll  [2]=Double small/Squash big  [1]=Normal");
  EXPECT_EQ(h->AttrAt(23, 1), kListAttr);
  // The status line stays, with its clock going.
  EXPECT_TRUE(h->app->time->showClock);
  // The cast is needed because std::isdigit is undefined for a negative char.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(h->CharAt(25, 73))));
}

TEST_F(GifViewerTest, PicturesLandAsGiflibDecodesThem) {
  for (const char* name : {"ROSE.GIF", "NETSCAPE.GIF", "320X200.GIF"}) AddPicture(name);
  StartViewer();
  const std::string list = Rows();
  for (int i = 0; i < 3; ++i) {
    // The name comes from the list and not from the array above, so the test does not depend on
    // the order in which the viewer lists the files.
    const std::string name = CellAt(2 + i, 1).name;
    SCOPED_TRACE(name);
    // Each visit of the list starts on its first entry.
    Press(std::vector<std::uint16_t>(static_cast<std::size_t>(i), key::kDown));
    Press(key::kEnter);
    const pc::Frame frame = Screen();
    EXPECT_EQ(frame.mode, 0x13);
    EXPECT_EQ(Mismatches(frame, GiflibScreen(LibraryFile(name))), 0);
    EXPECT_FALSE(h->app->time->showClock);
    Press(key::kEnter);
    EXPECT_TRUE(TextMode());
    EXPECT_EQ(Rows(), list);
  }
}

TEST_F(GifViewerTest, SignaturesBeforeThePicture) {
  const std::string rose = LibraryFile("ROSE.GIF");
  // The first letters A to D fix the list order, so the four files stand on rows 2 to 5 and can be
  // reached by counting Down keys.
  AddFile("A89.GIF", WithSignature(rose, "GIF89a"));
  AddFile("B87.GIF", rose);
  AddFile("CBAD.GIF", WithSignature(rose, "GIF8xa"));
  // Three bytes only: the file ends before a full signature could be read.
  AddFile("DSHORT.GIF", "GIF");
  StartViewer();
  const std::string list = Rows();

  // The "Super" question: N and Esc go back, Enter and Y show it.
  for (std::uint16_t answer : {key::Char('n'), key::kEsc, key::kEnter, key::Char('y')}) {
    Press(key::kEnter);
    // Written over the start of the row below the list.
    const std::string question = "\"Super\" GIF image - some portions may not be displayable.  Continue? (Y/N) ";
    EXPECT_EQ(h->Row(24).substr(0, question.size()), question);
    EXPECT_EQ(h->AttrAt(24, 1), 0x0E);
    // A key that is no answer must leave the question open, so that the real answer pressed next
    // is still taken by it.
    Press(key::Char('q'));  // not an answer
    EXPECT_TRUE(TextMode());
    Press(answer);
    const bool shown = answer == key::kEnter || answer == key::Char('y');
    EXPECT_EQ(!TextMode(), shown) << std::hex << answer;
    if (shown) {
      EXPECT_EQ(Mismatches(Screen(), GiflibScreen(rose)), 0);
      // The picture is complete by now, so Esc goes back to the list. Pressed while a GIF is still
      // being drawn, it would end the viewer.
      Press(key::kEsc);
    }
    EXPECT_EQ(Rows(), list);
  }

  Press({key::kDown, key::kEnter});  // GIF87a: no question
  EXPECT_FALSE(TextMode());
  Press(key::kEnter);

  for (int row : {4, 5}) {
    // The marker starts on row 2 again after each return, so row 5 takes three Down keys.
    Press(std::vector<std::uint16_t>(static_cast<std::size_t>(row - 2), key::kDown));
    // Queued with Key, since the message is gone again once the viewer is idle and has to be
    // caught on the way.
    h->Key(key::kEnter);
    ASSERT_TRUE(h->RunUntilScreenShows("Invalid GIF File Signature")) << row;
    EXPECT_EQ(h->AttrAt(25, 40), 0x0C);
    ASSERT_TRUE(h->RunUntilIdle());
    EXPECT_EQ(Rows(), list);
    EXPECT_FALSE(h->ScreenContains("Invalid GIF File Signature"));
  }
}

TEST_F(GifViewerTest, AnUpperCaseSignatureLetterPassesTheCheckAndEndsTheViewer) {
  AddFile("UPPER.GIF", WithSignature(LibraryFile("ROSE.GIF"), "GIF87A"));
  StartViewer();
  // The "y" answers the "Super" question, which this signature still gets. The refusal comes
  // later, when the picture itself is read, and ends the viewer instead of going back to the list.
  h->Keys({key::kEnter, key::Char('y')});
  ASSERT_TRUE(h->RunUntilScreenShows("Invalid GIF signature"));
  h->RunForMs(2900);
  EXPECT_TRUE(h->ScreenContains("Invalid GIF signature"));
  ASSERT_TRUE(h->RunUntilExit());
}

TEST_F(GifViewerTest, AFileThatCannotBeOpenedAsksForAKey) {
  AddNumberedFiles(2);
  StartViewer();
  // Removed after the list was built, so the entry is still there to choose but its file is not.
  std::filesystem::remove(h->drive_c() / "F001.GIF");
  Press(key::kEnter);
  // The find result counts from 0, so 22 means that the text starts in column 23.
  EXPECT_EQ(h->RowText(25).substr(0, 60).find("ERROR OPENING FILE! - Press any key:"), 22u);
  EXPECT_EQ(h->AttrAt(25, 40), 0x4F);
  Press(key::Char('x'));
  EXPECT_EQ(Marker(), (Cell{2, 1, "F001.GIF"}));
}

TEST_F(GifViewerTest, PanningStopsAtThePicturesEnd) {
  // On an EGA a 640x480 picture gets 640x350: PgDn moves 8 rows while the
  // view's bottom has not passed the picture's end.
  HarnessOptions ega;
  ega.machine.video = {pc::VideoCard::kEga};
  AddPicture("LOGO.GIF");
  StartViewer({}, ega);
  Press(key::kEnter);
  ASSERT_EQ(Video().screenHeight, 350);
  const pc::Frame top = Screen();
  Press(key::kPgDn);
  EXPECT_EQ(Video().panRow, 8);
  const pc::Frame moved = Screen();
  int shifted = 0;
  // The last 8 rows have no counterpart in the first frame, which leaves 342 rows to compare.
  // Stepping x by 7 keeps this quick and, as 7 and 8 share no factor, still touches each bit
  // position of the bytes in video memory.
  for (int y = 0; y + 8 < 350; ++y)
    for (int x = 0; x < 640; x += 7) shifted += moved.Pixel(x, y) != top.Pixel(x, y + 8);
  EXPECT_EQ(shifted, 0) << "the screen shows video memory 8 rows further down";
  for (int i = 0; i < 30; ++i) Press(key::kPgDn);
  // A step is taken while panRow + 350 is at most 480. At 128 the bottom is 478, so one more step
  // gives 136; there it is 486 and further keys do nothing. The final position therefore lies 6
  // rows past the picture's end.
  EXPECT_EQ(Video().panRow, 136);
  Press(key::kDown);
  EXPECT_EQ(Video().panRow, 136);
  Press({key::kUp, key::kUp});
  EXPECT_EQ(Video().panRow, 134);
  for (int i = 0; i < 20; ++i) Press(key::kPgUp);
  // From 134, sixteen steps of 8 lead to 6, and the next one must stop at 0 and not go below it.
  EXPECT_EQ(Video().panRow, 0);
  Press(key::kDown);
  EXPECT_EQ(Video().panRow, 1);
  Press({key::kUp, key::kUp});
  EXPECT_EQ(Video().panRow, 0);
  Press(key::kEnter);
  EXPECT_TRUE(TextMode());
}

TEST_F(GifViewerTest, APictureAsTallAsTheScreenPansOnceAndCgaNotAtAll) {
  AddPicture("LOGO.GIF");
  StartViewer();  // a VGA without a chipset: 640x480 in 16 colours
  Press(key::kEnter);
  ASSERT_EQ(Video().screenHeight, 480);
  Press(key::kPgDn);
  // The same rule at full height: 0 + 480 has not passed 480, so one step is allowed, and 8 + 480
  // has, so the second is refused.
  EXPECT_EQ(Video().panRow, 8);
  Press(key::kPgDn);
  EXPECT_EQ(Video().panRow, 8);
  Press(key::kEnter);

  HarnessOptions cga;
  cga.machine.video = {pc::VideoCard::kCga};
  // files_ outlives a start, so without this LOGO.GIF would be on the second machine's list as
  // well.
  files_.clear();
  AddPicture("WIZARD.GIF");
  StartViewer({}, cga);
  Press({key::kEnter, key::kPgDn, key::kDown});
  EXPECT_EQ(Video().panRow, 0);
}

TEST_F(GifViewerTest, KeysOneAndTwoRedrawTheFileAndEnterRestoresAutoSize) {
  AddPicture("NETSCAPE.GIF");
  StartViewer();
  Press(key::kEnter);
  ASSERT_EQ(Screen().mode, 0x13);
  // Something over the picture, so that a redraw shows.
  pc::Memory& memory = h->machine->memory();
  // Mode 0x13 keeps one byte per pixel and 320 to a row from 0xA0000 on, so this covers the top 50
  // rows.
  for (std::uint32_t i = 0; i < 320 * 50; ++i) memory.Write8(0xA0000 + i, 0xEE);
  // Proves that the overwriting shows; otherwise the zero expected after the redraw would mean
  // nothing.
  ASSERT_NE(Mismatches(Screen(), GiflibScreen(LibraryFile("NETSCAPE.GIF"))), 0);
  Press(key::Char('2'));
  EXPECT_TRUE(Video().autoSize);
  EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("NETSCAPE.GIF"))), 0);
  Press(key::Char('1'));
  EXPECT_FALSE(Video().autoSize);
  Press(key::Char('2'));
  Press(key::kEnter);
  EXPECT_FALSE(Video().autoSize);  // what it was before the picture

  // One at a time: keys typed ahead are read and dropped while rows are drawn.
  for (std::uint16_t k : {key::Alt('a'), key::kEnter, key::Char('1'), key::kEsc}) Press(k);
  // Alt-A in the list turns the setting on, "1" turns it off for the picture on show, and leaving
  // that picture brings back the value from before it.
  EXPECT_TRUE(Video().autoSize);
  // Offset 21 is column 22. The closing blank makes up the 12 characters compared.
  EXPECT_EQ(h->Row(22).substr(21, 12), "AutoSize=On ");
}

TEST_F(GifViewerTest, EscWhileAPictureIsDrawnLeavesTheViewer) {
  AddPicture("LOGO.GIF");
  StartViewer();
  // Both keys are queued before the machine runs on, so Esc is already waiting when drawing
  // begins.
  h->Keys({key::kEnter, key::kEsc});
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_TRUE(h->app->gif->pictureAborted);
}

TEST_F(GifViewerTest, SlidesCycleThroughTheTaggedFilesUntilEsc) {
  AddPicture("NETSCAPE.GIF", "A.GIF");
  AddPicture("ROSE.GIF", "B.GIF");
  AddPicture("WIZARD.RLE", "C.RLE");
  StartViewer();
  const std::string list = Rows();
  // Nothing tagged: back at once.
  Press(key::Alt('s'));
  EXPECT_EQ(Rows(), list);

  // The space bar tags an entry and moves the marker down one. From A it lands on B, Down skips to
  // C, and the second space tags C.
  Press({key::Char(' '), key::kDown, key::Char(' ')});  // A and C
  h->Key(key::F(2));
  const auto shows = [&](const char* name) {
    // The inner lambda copies name because it is called after the outer one has returned. The file
    // name alone would not do: it must be in graphics mode too.
    return [this, name] { return h->app->pictures->viewer->fileName == name && !TextMode(); };
  };
  ASSERT_TRUE(h->RunUntil(shows("A.GIF")));
  h->RunFor(pc::kSecond);  // drawn, and in its pause
  EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("NETSCAPE.GIF"))), 0);
  ASSERT_TRUE(h->RunUntil(shows("C.RLE"), 6 * pc::kSecond));
  h->RunFor(pc::kSecond);
  EXPECT_TRUE(DrawnRle(Screen()).bits == CisToBitmap(LibraryFile("WIZARD.RLE")).bits);
  ASSERT_TRUE(h->RunUntil(shows("A.GIF"), 6 * pc::kSecond)) << "round again";
  ASSERT_TRUE(h->RunUntil(shows("C.RLE"), 6 * pc::kSecond));
  Press(key::kEsc);  // seen after the pause
  EXPECT_TRUE(TextMode());
  EXPECT_EQ(Rows(), list);
  // Ending the slides clears the tags, so a second Alt-S would find nothing to show.
  for (const PickEntry* e = h->app->pictures->pickList->first(); e; e = e->next) EXPECT_FALSE(e->tagged);
}

TEST_F(GifViewerTest, SlidesGoRoundPastAFileThatFails) {
  AddPicture("NETSCAPE.GIF", "A.GIF");
  AddFile("B.GIF", WithSignature(LibraryFile("ROSE.GIF"), "GIF8xa"));
  AddPicture("WIZARD.RLE", "C.RLE");
  StartViewer();
  Press({key::Char(' '), key::Char(' '), key::Char(' ')});
  h->Key(key::Alt('s'));
  const auto on = [&](const char* name) {
    // Looks at the file name alone, since B.GIF fails its signature check and does not reach
    // graphics mode.
    return [this, name] { return h->app->pictures->viewer->fileName == name; };
  };
  // The second round shows that the failed file keeps its place in the cycle.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(h->RunUntil(on("A.GIF"), 10 * pc::kSecond));
    ASSERT_TRUE(h->RunUntil(on("B.GIF"), 10 * pc::kSecond));
    // The signature's message and pause, no slide.
    const pc::Nanos failed = h->world.now();
    ASSERT_TRUE(h->RunUntil(on("C.RLE"), 10 * pc::kSecond));
    const pc::Nanos took = h->world.now() - failed;
    // Measured on the simulated clock, from B.GIF becoming the current file until C.RLE does.
    EXPECT_GE(took, 2 * pc::kSecond);
    EXPECT_LT(took, 3 * pc::kSecond);
  }
  Press(key::kEsc);
  EXPECT_TRUE(TextMode());
  EXPECT_NE(h->RowText(1).find("VANTO GIF Viewer"), std::string::npos);
}

TEST_F(GifViewerTest, EscWhileASlideIsDrawn) {
  // A GIF being drawn: the viewer ends.  An RLE being drawn: that picture
  // and the slides end, back to the list.
  AddPicture("LOGO.GIF", "A.GIF");
  AddPicture("LOGO.RLE", "B.RLE");
  const auto drawing = [&](const char* name) {
    return [this, name] { return h->app->pictures->viewer->fileName == name && !TextMode(); };
  };
  StartViewer();
  Press(key::Char(' '));
  h->Key(key::Alt('s'));
  // Stops as soon as the graphics mode is on, so the Esc that follows arrives during drawing and
  // not in the pause after it.
  ASSERT_TRUE(h->RunUntil(drawing("A.GIF")));
  h->Key(key::kEsc);
  ASSERT_TRUE(h->RunUntilExit());

  StartViewer();
  Press({key::kDown, key::Char(' ')});
  const std::string list = Rows();
  h->Key(key::Alt('s'));
  ASSERT_TRUE(h->RunUntil(drawing("B.RLE")));
  h->Key(key::kEsc);
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_TRUE(TextMode());
  EXPECT_TRUE(h->running());
  // The last entry is B.RLE, the one tagged above; its tag is gone although its picture was cut
  // short.
  EXPECT_FALSE(h->app->pictures->pickList->last()->tagged);
  EXPECT_EQ(Marker(), (Cell{2, 1, "A.GIF"}));
}

TEST_F(GifViewerTest, TheKindOfPictureIsTheFilesNotItsFolders) {
  // A GIF inside a folder whose name ends in .RLE: looking for that extension anywhere in the path
  // would take it for the wrong kind.
  AddPicture("ROSE.GIF", "SHOTS.RLE/ROSE.GIF");
  AddPicture("WIZARD.RLM", "SHOTS.RLE/W.RLM");
  StartViewer({"/GC:\\SHOTS.RLE"});
  ASSERT_EQ(CellAt(2, 1).name, "ROSE.GIF");
  Press(key::kEnter);
  EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("ROSE.GIF"))), 0);
  Press(key::kEnter);
  Press({key::kDown, key::Char(' ')});
  h->Key(key::Alt('s'));
  ASSERT_TRUE(h->RunUntil([this] { return !TextMode(); }));
  h->RunFor(pc::kSecond);
  const Bitmap expected = CisToBitmap(LibraryFile("WIZARD.RLM"));
  const Bitmap drawn = DrawnRle(Screen());
  int differ = 0;
  // The reference is 128x96 and each of its pixels fills 2x2 on the screen, so columns 254 and 255
  // both compare with column 127.
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) differ += drawn.At(x, y) != expected.At(x / 2, y / 2);
  EXPECT_EQ(differ, 0) << "in medium resolution";
}

TEST_F(GifViewerTest, AnRleSlideThatCannotBeOpenedEndsTheSlides) {
  AddPicture("NETSCAPE.GIF", "A.GIF");
  AddFile("B.RLE", "#%\a");
  StartViewer();
  Press({key::Char(' '), key::Char(' ')});
  // Both entries are tagged already. A.GIF is shown first, then opening B.RLE fails, and unlike a
  // GIF with a bad signature this stops the round.
  std::filesystem::remove(h->drive_c() / "B.RLE");
  h->Key(key::Alt('s'));
  ASSERT_TRUE(h->RunUntil([&] { return h->app->pictures->viewer->fileName == "B.RLE"; }, 10 * pc::kSecond));
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_TRUE(TextMode());
  EXPECT_NE(h->RowText(1).find("VANTO GIF Viewer"), std::string::npos);
}

TEST_F(GifViewerTest, AMissingDirectoryAndAnEmptyOneEndTheViewer) {
  // Started without settling, because this run ends by itself and does not come to wait for a key.
  StartViewer({"/GC:\\NOPE"}, {}, false);
  ASSERT_TRUE(h->RunUntilScreenShows("Error scanning directory"));
  h->RunForMs(2900);
  EXPECT_TRUE(h->ScreenContains("Error scanning directory"));
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_EQ(h->RowText(1).substr(0, 18), "VANTO version 9.4d");

  files_.clear();
  // Not a picture extension, so the directory has a file in it but the list is still empty.
  AddFile("notes.txt", "x");
  StartViewer({}, {}, false);
  ASSERT_TRUE(h->RunUntilScreenShows(" No files! "));
  EXPECT_EQ(h->Row(2).substr(0, 11), " No files! ");
  EXPECT_EQ(h->AttrAt(2, 1), 0x4F);
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_EQ(h->exit_code(), 0);
}

TEST_F(GifViewerTest, LongHostNamesOpenThroughTheirAliases) {
  AddPicture("ROSE.GIF", "A rose in the garden.gif");
  AddPicture("WIZARD.RLE", "the wizard, large.rle");
  StartViewer();
  // The alias drops the spaces, takes the first six characters in upper case and adds ~1: "A rose
  // in" gives AROSEI~1.
  ASSERT_EQ(CellAt(2, 1).name, "AROSEI~1.GIF");
  ASSERT_EQ(CellAt(3, 1).name, "THEWIZ~1.RLE");
  Press(key::kEnter);
  EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("ROSE.GIF"))), 0);
  Press({key::kEnter, key::kDown, key::kEnter});
  EXPECT_TRUE(DrawnRle(Screen()).bits == CisToBitmap(LibraryFile("WIZARD.RLE")).bits);
}

TEST_F(GifViewerTest, EStartsTheViewerBeforeTheOtherOptionsOAfterThem) {
  AddPicture("ROSE.GIF", "HERE.GIF");
  AddPicture("ROSE.GIF", "PICS/THERE.GIF");
  struct Case {
    std::vector<std::string> args;
    const char* listed;
  };
  // With /E the folder option has no effect on the list even when it comes first, so the current
  // folder's file is listed. With /O it has been applied by the time the viewer starts.
  const Case cases[] = {
      {{"/E", "/GC:\\PICS"}, "HERE.GIF"},
      {{"/GC:\\PICS", "/E"}, "HERE.GIF"},
      {{"/O", "/GC:\\PICS"}, "THERE.GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    StartWith(c.args);
    EXPECT_NE(h->RowText(1).find("VANTO GIF Viewer"), std::string::npos);
    EXPECT_EQ(CellAt(2, 1).name, c.listed);
    Press(key::kEnter);
    EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("ROSE.GIF"))), 0);
    Press({key::kEnter, key::Alt('x')});
    ASSERT_TRUE(h->RunUntilExit());
    EXPECT_EQ(h->RowText(1).substr(0, 18), "VANTO version 9.4d");
  }
}

TEST_F(GifViewerTest, EachVisitFindsTheAdapterAgain) {
  // A VGA without a chipset shows a large picture through the EGA table and
  // keeps to it for the rest of the visit; the next visit is a VGA again.
  AddPicture("1024X768.GIF", "BIG.GIF");
  AddPicture("320X200.GIF", "SMALL.GIF");
  StartTerminal();
  Press(key::Alt('g'));
  Press(key::kEnter);
  EXPECT_EQ(Screen().mode, 0x12);
  Press({key::kEnter, key::kDown, key::kEnter});
  // Mode 0x10, though the picture is only 320x200: the EGA table chosen for the large one is still
  // in use. The same file gets 0x13 on the next visit.
  EXPECT_EQ(Screen().mode, 0x10);
  Press({key::kEnter, key::Alt('x')});
  Press(key::Alt('g'));
  Press({key::kDown, key::kEnter});
  EXPECT_EQ(Screen().mode, 0x13);
  EXPECT_EQ(Mismatches(Screen(), GiflibScreen(LibraryFile("320X200.GIF"))), 0);
}

TEST_F(GifViewerTest, WithoutMemoryForTheStreamBufferTheTerminalGoesOnAndTheViewerSaysSo) {
  AddPicture("ROSE.GIF");
  StartTerminal();
  ASSERT_TRUE(h->app->gif->streamBuffer);
  // Everything of the start but the stream buffer, its last allocation.
  HarnessOptions tight;
  // If the first start used N bytes, a budget of N - 1 lets the earlier allocations through and
  // refuses the last. It must be read before h.reset() destroys that machine.
  tight.machine.heap_budget = h->machine->heap().used() - 1;
  h.reset();
  const std::string message = "ERROR: Unable to allocate memory for image buffer!";
  StartTerminal(tight);
  EXPECT_FALSE(h->app->gif->streamBuffer);
  EXPECT_TRUE(h->running());
  h->HostSends("still here");
  ASSERT_TRUE(h->RunUntilIdle());
  const std::string before = Rows();
  EXPECT_EQ(h->RowText(1), "still here");

  h->Key(key::Alt('g'));
  ASSERT_TRUE(h->RunUntilScreenShows(message));
  // Offset 15 is column 16, where the next line reads the colour.
  EXPECT_EQ(h->Row(25).find(message), 15u);
  EXPECT_EQ(h->AttrAt(25, 16), 0x4F);
  EXPECT_FALSE(h->ScreenContains("VANTO GIF Viewer"));
  h->RunForMs(2900);
  EXPECT_TRUE(h->ScreenContains(message));
  ASSERT_TRUE(h->RunUntilIdle());
  // The terminal's screen must come back unchanged after the message, as the viewer was not
  // entered.
  EXPECT_EQ(Rows(), before);
  EXPECT_FALSE(h->ScreenContains(message));
}

TEST_F(GifViewerTest, AStreamBufferHadOnlyOnEntryStillGivesTheListAMonoDisplaysColours) {
  AddPicture("ROSE.GIF");
  AddPicture("320X200.GIF", "SMALL.GIF");
  HarnessOptions mono;
  mono.machine.video = {pc::VideoCard::kHercules};
  StartTerminal(mono);
  HarnessOptions tight = mono;
  tight.machine.heap_budget = h->machine->heap().used() - 1;
  h.reset();
  StartTerminal(tight);
  ASSERT_FALSE(h->app->gif->streamBuffer);
  // Memory comes free before the viewer is entered: it takes its buffer
  // then, and its list shows in the mono colours with its settings line.
  h->machine->heap().set_budget(h->machine->heap().budget() + 65536);
  // The start had failed to get the buffer, so entering the viewer has to try again for this to
  // work.
  Press(key::Alt('g'));
  ASSERT_TRUE(h->app->gif->streamBuffer);
  // The marker's row is in reverse video and the row below it in the normal attribute, as a
  // monochrome display shows them.
  EXPECT_EQ(h->AttrAt(2, 1), 0x70);
  EXPECT_EQ(h->AttrAt(3, 1), 0x07);
  EXPECT_TRUE(h->ScreenContains("BandedIL="));
  Press(key::Alt('x'));
}

TEST_F(GifViewerTest, AltGFromTheTerminalAndBackWithTheLineIntact) {
  AddPicture("NETSCAPE.GIF");
  StartTerminal();
  h->HostSends("text on the screen");
  ASSERT_TRUE(h->RunUntilIdle());
  const std::string before = Rows();
  Press(key::Alt('g'));
  EXPECT_NE(h->RowText(1).find("VANTO GIF Viewer"), std::string::npos);
  EXPECT_EQ(CellAt(2, 1).name, "NETSCAPE.GIF");
  Press(key::kEnter);
  h->HostSends(" and more");  // waits in the receive ring meanwhile
  ASSERT_TRUE(h->RunUntilIdle());
  EXPECT_FALSE(TextMode());
  Press({key::kEnter, key::Alt('x')});
  EXPECT_TRUE(TextMode());
  EXPECT_EQ(h->RowText(1), "text on the screen and more");
  std::string expected = before;
  // The 18 characters are the length of the text searched for. The expected screen is the old one
  // with only that line grown, so a change anywhere else fails the comparison.
  expected.replace(expected.find("text on the screen"), 18, "text on the screen and more");
  EXPECT_EQ(Rows(), expected);
  EXPECT_TRUE(h->app->time->showClock);
  h->TypeText("k");
  ASSERT_TRUE(h->RunUntilIdle());
  // Only the key typed in the terminal goes out; those pressed in the viewer were not passed to
  // the host.
  EXPECT_EQ(h->TakeSent(), "k");
}

}  // namespace
}  // namespace vanto::test
