#include <map>
#include <string>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/library_uploads.h"
#include "hostsim/page_text.h"
#include "hostsim/paced_host_io.h"
#include "hostsim/picture_library.h"
#include "hostsim/pictures.h"
#include "hostsim/session.h"

namespace hostsim {

namespace {

constexpr std::string_view kGifStart = "\x1b[1g";
constexpr std::string_view kPressEnter = "Press Enter for the menu !";

// Each picture with what the host knows of it, and under it who sent it,
// when, and what it is, when the store knows.
void ShowPictures(Call& call, const std::vector<LibraryPicture>& pictures,
                  const std::map<std::string, store::Upload>& records) {
  Pager pager(call);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string number = RightAligned(std::to_string(i + 1), 3);
    // One row each: a line as wide as the screen would wrap.
    std::string line = number + "  " + Padded(pictures[i].name, 13) + " " + pictures[i].Description();
    if (line.size() > 79) line.resize(79);
    if (!pager.Line(line)) return;
    if (const auto r = records.find(UpperCase(pictures[i].name)); r != records.end())
      if (!pager.Line("       " + RecordLine(r->second, 72))) return;
  }
}

// "3" sends picture 3 as plain bytes, "3B" (or "3 B") in B Plus packets.
bool ParseChoice(const std::string& choice, std::size_t count, std::size_t& index, bool& packets) {
  std::string digits = choice;
  packets = !digits.empty() && digits.back() == 'B';
  if (packets) digits = Trimmed(digits.substr(0, digits.size() - 1));
  if (digits.empty() || digits.size() > 4 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const std::size_t n = std::stoul(digits);
  if (n < 1 || n > count) return false;
  index = n - 1;
  return true;
}

// After a picture, the CR of the caller's Enter; it may have come while the
// picture was still going out.
void AwaitEnter(Call& call, PacedHostIo& line) {
  const std::string early = line.TakeInput();
  // However long the picture took, the caller was there.
  call.NoteActivity();
  if (early.find_first_of("\r\n") != std::string::npos) return;
  call.ReadLine(Call::Echo::kSilent);
}

void Announce(Call& call, const LibraryPicture& p, const std::string& how, const char* leave) {
  std::string line = "Sending " + p.name + " (" + p.Description() + ")" + how + ".";
  // The caller's screen is 80 columns wide: a description that would wrap
  // goes on a line of its own.
  if (line.size() > 79) line = "Sending " + p.name + how + ":\r\n" + p.Description() + ".";
  call.Print("\r\n" + line + "\r\n" + leave + "\r\n");
}

void SendGif(Call& call, const SessionOptions& options, const LibraryPicture& p, bool packets) {
  Announce(call, p, packets ? " in B Plus packets" : "",
           "When it is complete, Enter brings you back to this menu.");
  PacedHostIo line(call.io(), options.picture_bps);
  line.Write(kGifStart);
  bool sent = false;
  if (packets) {
    sent = options.picture_transfers->SendInPackets(line, p.name, p.stream, call.LogName());
  } else {
    line.Write(p.stream);
    sent = line.Connected();
  }
  if (line.abandoned())
    call.Print("\r\nYour terminal held the picture up for too long; the rest was not sent.\r\n" +
               std::string(kPressEnter));
  else if (!sent && call.io().Connected())
    call.Print("\r\nThe picture did not get through.\r\n" + std::string(kPressEnter));
  AwaitEnter(call, line);
}

// ESC G H or ESC G M, the runs, BEL.  The terminal then waits for a key of
// its own before it shows the text again, so the way back is asked for.
void SendRle(Call& call, const SessionOptions& options, const LibraryPicture& p) {
  Announce(call, p, "", "When it is complete, a key leaves the picture.");
  PacedHostIo line(call.io(), options.picture_bps);
  line.Write(std::string("\x1bG") + (p.rle_high ? 'H' : 'M'));
  line.Write(p.stream);
  line.Write("\a");
  if (line.abandoned()) call.Print("\r\nYour terminal held the picture up for too long; the rest was not sent.");
  call.Print("\r\n" + std::string(kPressEnter));
  AwaitEnter(call, line);
}

}  // namespace

void PicturePage(Call& call, const SessionOptions& options) {
  for (;;) {
    call.ClearScreen();
    call.Print("\x1b[1;37mPictures\x1b[0m\r\n\r\n");
    std::vector<LibraryPicture> pictures;
    const bool listed = ListPictures(options.picture_dir, pictures);
    // Into an empty library a caller may still upload.
    if (!listed || (pictures.empty() && !options.transfers)) {
      call.Print("There are no pictures here just now.\r\n\r\n");
      call.Pause();
      return;
    }
    if (pictures.empty()) call.Print("There are no pictures here yet.\r\n");
    ShowPictures(call, pictures, UploadRecords(options, store::Shelf::kPictures));
    if (call.ended()) return;
    call.Print(
        "\r\nA number sends that picture as plain bytes; the number and B (1B) sends a GIF\r\n"
        "picture in B Plus packets.  ");
    call.Print(options.transfers ? "U uploads a picture; M is the main menu.\r\n\r\nEnter choice !"
                                 : "M is the main menu.\r\n\r\nEnter choice !");
    const auto answer = call.ReadLine();
    if (!answer) return;
    const std::string choice = UpperCase(Trimmed(*answer));
    if (choice.empty() || choice == "M") return;
    if (choice == "U" && options.transfers) {
      UploadToLibrary(call, options,
                      {options.picture_dir, store::Shelf::kPictures, "picture", WhyNoPictureFile,
                       kMaxPictureBytes});
      if (call.ended() || !call.Pause()) return;
      continue;
    }
    std::size_t index = 0;
    bool packets = false;
    if (!ParseChoice(choice, pictures.size(), index, packets)) {
      call.Print("No such choice: " + choice + "\r\n");
      if (!call.Pause()) return;
      continue;
    }
    const LibraryPicture& p = pictures[index];
    if (packets && (p.kind != LibraryPicture::Kind::kGif || !options.picture_transfers)) {
      call.Print(p.kind != LibraryPicture::Kind::kGif
                     ? "RLE pictures go as plain bytes only.\r\n"
                     : "Pictures in B Plus packets are not available on this host.\r\n");
      if (!call.Pause()) return;
      continue;
    }
    if (p.kind == LibraryPicture::Kind::kGif)
      SendGif(call, options, p, packets);
    else
      SendRle(call, options, p);
    if (call.ended()) return;
  }
}

}  // namespace hostsim
