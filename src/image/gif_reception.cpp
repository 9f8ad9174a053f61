#include "image/gif_reception.h"

#include "image/picture_captures.h"

#include <algorithm>
#include <cstring>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer_window.h"
#include "image/gif_stream.h"
#include "pc/dos/dos_file_system.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/settings.h"
#include "serial/sound.h"
#include "serial/time_services.h"
#include "video/video_output.h"

namespace vanto {

namespace {

constexpr std::uint8_t kEnq = 5, kDle = 16, kXon = 17, kXoff = 19, kCr = 13, kEsc = 27;
constexpr std::uint32_t kFirstByteSeconds = 30, kNextByteSeconds = 10, kStreamSeconds = 30;
constexpr std::uint32_t kQuietSeconds = 3;
constexpr std::uint32_t kInitMessageMs = 2000, kFailMessageMs = 3000;
// The initialisation window and its text field.
constexpr int kWindowX1 = 10, kWindowY1 = 10, kWindowX2 = 70, kWindowY2 = 14;
constexpr int kTextColumn = 11, kTextWidth = 58, kFirstLine = 12, kSecondLine = 13;

}  // namespace

GifReception::GifReception(const PictureServices& s)
    : placement(s, *this),
      machine_(s.machine),
      dos_(s.dos),
      kit_(s.kit),
      serial_(s.serial),
      time_(s.time),
      video_(s.video),
      bplus_(s.bplus),
      params_(s.params),
      transferWindow_(s.transferWindow),
      popups_(s.popups),
      settings_(s.settings),
      colours_(s.colours),
      captures_(s.captures) {}

// --- The stream window ----------------------------------------------------------------

void GifReception::ResetStream() {
  // Two null pointers compare equal, so the window counts as empty and the next byte has to come
  // from the source's function.
  stream = {};
  streamEnded = false;
}

std::uint8_t GifReception::HandOut(std::size_t count) {
  auto* buffer = streamBuffer.as<std::uint8_t>();
  if (!buffer || count == 0) {
    stream = {};
    return 0;
  }
  stream.next = buffer + 1;
  stream.end = buffer + count;
  return buffer[0];
}

std::size_t GifReception::StreamIndex() const {
  return stream.next ? static_cast<std::size_t>(stream.next - streamBuffer.as<std::uint8_t>()) : 0;
}

std::size_t GifReception::StreamCount() const {
  return stream.end ? static_cast<std::size_t>(stream.end - streamBuffer.as<std::uint8_t>()) : 0;
}

// --- Start and end of an on-line picture -------------------------------------------

void GifReception::RunOnlineGif() {
  pictureAborted = false;
  negotiated_ = false;
  video_.state.autoSize = false;
  sound = settings_.noise;
  onlineMode = true;
  packetMode = false;
  pc::ScreenKit& kit = kit_;
  try {
    decoder.byteSource = gif::GifByteSource(&SerialRefill, this);
    kit.SetTextAttr(0x07);
    popups_.OpenPopup(initWindow_, kWindowX1, kWindowY1, kWindowX2, kWindowY2, " GIF Initialization ");
    kit.HiddenCursor();
    InitMessage("Waiting for GIF initialization", kFirstLine, colours_[kWindowHighlight]);
    ShowGifStream();
    // A failed negotiation has already said so, and the terminal is back
    // on the screen: there the user's own Enter reaches the host.  The
    // capture holds nothing of a picture and goes without a word.
    if (!negotiated_) {
      if (captureOpen_) CloseCapture(true);
      AbortPictureByKey();
    }
    // Enter leaves a picture, and so does Esc; the host hears CR either way.
    awaitingEnter_ = true;
    for (;;) {
      const std::uint8_t key = kit.ReadKeyCode() & 0xFF;
      if (key == kCr || key == kEsc) break;
    }
    awaitingEnter_ = false;
    serial_.SendByte(kCr);
    gifPictureDone = true;
    AbortPictureByKey();
  } catch (const PictureAbort&) {
    // Whatever ended the picture, its window and capture are given back.
    CloseInitWindow();
    if (captureOpen_) CloseCapture(true);
    time_.showClock = true;
    time_.showTimers = true;
  }
  onlineMode = false;
}

void GifReception::InitMessage(std::string_view text, int row, std::uint8_t attr) {
  kit_.WriteAt(pc::Center(text, kTextWidth), row, kTextColumn, attr);
}

void GifReception::CloseInitWindow() { popups_.ClosePopup(initWindow_); }

// --- The picture loop ----------------------------------------------------------------

bool GifReception::SignatureValid(std::string_view s) {
  // Accepts any two digits and any lower-case letter, so GIF87a and GIF89a pass, and so would
  // GIF99z, while GIF8Aa fails. The size test comes first and guards the indexing after it.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return s.size() == 6 && s.substr(0, 3) == "GIF" && digit(s[3]) && digit(s[4]) && s[5] >= 'a' && s[5] <= 'z';
}

void GifReception::ShowGifStream() {
  captureOpen_ = false;
  ResetStream();
  decoder.tableSelector = gif::kGlobalTable;
  placement.offScreen = false;

  if (onlineMode) {
    OpenGifCapture();
    const int how = NegotiateGifStream();
    negotiated_ = how >= 0;
    if (how < 0) {
      CloseInitWindow();
      return;
    }
    if (how == 1) decoder.ReadGifSignature();
  } else {
    decoder.ReadGifSignature();
  }
  if (!SignatureValid(decoder.signature.View())) {
    if (onlineMode && packetMode) bplus_.SendFailurePacket("AAborting");
    if (onlineMode) CloseInitWindow();
    FailPicture("Invalid GIF signature");
  }

  VideoOutput& video = video_;
  // The writers and the colour translation work on the decoder's row.
  video.rowBuffer = &decoder.rowBuffer;
  decoder.ReadScreenDescriptor();
  video.PrepareScaling(decoder.screenWidth, decoder.screenHeight);
  if (decoder.globalTable.present)
    video.BuildPalette(decoder.globalTable, gif::kGlobalTable);
  else
    video.DefaultPalette(decoder.globalTable, gif::kGlobalTable);

  if (onlineMode) {
    PaceHost();
    CloseInitWindow();
  }
  // The status-line clock must not draw into graphics memory.
  time_.showClock = false;
  time_.showTimers = false;
  video.EnterPictureMode();
  if (onlineMode) serial_.SendByte(kXon);

  BlockLoop();
  if (sound) {
    Sound(machine_, 440);
    machine_.Delay(100);
    NoSound(machine_);
  }
}

// XOFF until the line falls quiet; at most eleven XOFFs and ten waits.
void GifReception::PaceHost() {
  SerialDriver& serial = serial_;
  for (int xoffs = 1;; ++xoffs) {
    serial.SendByte(kXoff);
    if (xoffs == kMaxXoffs) break;
    if (serial.WaitForQuiet(kQuietSeconds)) return;
  }
  CloseInitWindow();
  FailPicture("Unable to sync port");
}

void GifReception::LoadDisplayPalette() {
  VideoOutput& video = video_;
  const std::int16_t c = video.state.adapterClass;
  if (adapter::IsEgaFamily(c))
    video.LoadEgaPalette();
  else if (c == adapter::kVga)
    video.LoadDac();
}

// The picture's side of the walk over the stream's blocks.
struct GifReception::WalkEvents : gif::GifWalkEvents {
  GifReception& reception;
  // Whether the display holds a local table's palette instead of the
  // global one.
  bool localPaletteLoaded = false;

  explicit WalkEvents(GifReception& r) : reception(r) {}

  void ImageTable() {
    VideoOutput& video = reception.video_;
    gif::GifDecoder& d = reception.decoder;
    if (d.localTable.present) {
      video.BuildPalette(d.localTable, gif::kLocalTable);
      reception.LoadDisplayPalette();
      localPaletteLoaded = true;
    } else if (localPaletteLoaded) {
      // The display still shows the last local table's colours.
      if (d.globalTable.present)
        video.BuildPalette(d.globalTable, gif::kGlobalTable);
      else
        video.DefaultPalette(d.globalTable, gif::kGlobalTable);
      reception.LoadDisplayPalette();
      localPaletteLoaded = false;
    }
  }
  void ImageStart() { reception.placement.PrepareRowPlacement(); }
  void ImageDamaged() { reception.AbortPictureByKey(); }
  void Trailer() {
    if (reception.onlineMode) reception.Trailer();
  }
};

void GifReception::BlockLoop() {
  // A file source gives zeros once its file is exhausted and sets
  // streamEnded: a stream without a trailer ends there.
  gif::GifHookReader reader(decoder, &streamEnded);
  WalkEvents events(*this);
  gif::WalkGifBlocks(decoder, reader, events);
}

void GifReception::Trailer() {
  BPlus& bplus = bplus_;
  if (packetMode) transferWindow_.stats.elapsed = bplus.TransferSeconds();
  gifCaptureReady = captureOpen_;
  if (captureOpen_) {
    if (const pc::DosError closed = dos_.Close(captureHandle_)) {
      captures_.Failed("close", kCaptureName, closed);
      gifCaptureReady = false;
    }
  }
  captureOpen_ = false;
  if (packetMode) {
    if (!bplus.ReadPacketQuiet()) FailPicture("Invalid protocol termination packet received");
    bplus.SendAck();
  }
}

// --- Negotiation ---------------------------------------------------------------------

int GifReception::NegotiateGifStream() {
  const std::uint8_t highlight = colours_[kWindowHighlight];
  const std::uint8_t error = colours_[kWindowError];
  gif::GifSignature& signature = decoder.signature;
  signature.length = 0;
  for (int count = 1; count <= kSignatureBytes; ++count) {
    const std::uint16_t got = WaitForByte(count == 1 ? kFirstByteSeconds : kNextByteSeconds);
    CaptureByte(static_cast<std::uint8_t>(got & 0xFF));
    if (got == SerialDriver::kTimedOut) {
      InitMessage("TIMEOUT receiving initialization", kFirstLine, error);
      kit_.Delay(kInitMessageMs);
      return -1;
    }
    if (got == kEnq) {
      InitMessage("Responding to protocol enquiry", kFirstLine, highlight);
      bplus_.AnswerEnquiry();
      --count;  // an enquiry is not part of the stream
      continue;
    }
    if (got == kDle) {
      InitMessage("Negotiating parameters", kFirstLine, highlight);
      if (!params_.NegotiatePictureStream()) {
        InitMessage("Protocol negotiation failure", kSecondLine, error);
        kit_.Delay(kInitMessageMs);
        return -1;
      }
      // Without a buffer from start-up, the heap may have room by now.
      if (!streamBuffer) streamBuffer = pc::HeapBlock(machine_.heap(), kStreamBufferSize);
      if (!streamBuffer) {
        // Nowhere to keep a packet: tell the host, as for a failed exchange.
        bplus_.SendFailurePacket("AAborting");
        InitMessage("Protocol negotiation failure", kSecondLine, error);
        kit_.Delay(kInitMessageMs);
        return -1;
      }
      InitMessage("Protocol negotiation complete", kFirstLine, highlight);
      InitMessage("Processing GIF image header - Please wait", kSecondLine, highlight);
      decoder.byteSource = gif::GifByteSource(&PacketRefill, this, &stream);
      packetMode = true;
      // The bytes captured so far (the enquiry, the DLE) are not the
      // picture's: the capture starts again, a packet's data at a time.
      if (captureOpen_) dos_.Close(captureHandle_);
      const PictureCaptures::Open opened = captures_.Create(kCaptureName, captureHandle_);
      captureOpen_ = opened == PictureCaptures::Open::kOpen;
      if (opened == PictureCaptures::Open::kFailed) DropCapture();
      time_.ResetTimer(3);
      return 1;
    }
    signature.text[signature.length++] = static_cast<char>(got);
  }
  return 0;
}

// --- Byte sources ----------------------------------------------------------------------

std::uint16_t GifReception::WaitForByte(std::uint32_t seconds) {
  SerialDriver& serial = serial_;
  pc::ScreenKit& kit = kit_;
  for (std::uint32_t second = 0; second < seconds; ++second) {
    const std::uint16_t got = serial.ReceiveByteTimeout(1);
    if (got != SerialDriver::kTimedOut) return got;
    while (kit.KeyWaiting())
      if ((kit.ReadKeyCode() & 0xFF) == kEsc) AbortPictureByKey();
  }
  return SerialDriver::kTimedOut;
}

std::uint8_t GifReception::SerialStreamByte() {
  const std::uint16_t got = WaitForByte(kStreamSeconds);
  if (got == SerialDriver::kTimedOut) FailPicture("Timeout waiting for port");
  const auto b = static_cast<std::uint8_t>(got);
  CaptureByte(b);
  return b;
}

std::uint8_t GifReception::SerialRefill(void* self) { return static_cast<GifReception*>(self)->SerialStreamByte(); }

std::uint8_t GifReception::PacketStreamByte() {
  if (stream.next != stream.end) return *stream.next++;
  BPlus& bplus = bplus_;
  TransferStats& s = transferWindow_.stats;
  for (;;) {
    if (!bplus.ReadPacketQuiet()) {
      switch (bplus.errorCode) {
        case kErrAborted: FailPicture("Image stream aborted");
        case kErrTimeout: FailPicture("Image stream packet timeout");
        default: FailPicture("Image stream protocol failure - too many errors");
      }
    }
    if (bplus.rxBuffer[0] == 'F' && bplus.rxLength > 0) {
      // The host has given the stream up; its reason is no picture data.
      bplus.SendAck();
      FailPicture("Image stream aborted");
    }
    // The data after the type letter; a packet without even its type
    // letter holds none.
    const std::size_t n = static_cast<std::size_t>(std::max(bplus.rxLength - 1, 0));
    const std::int32_t elapsed = bplus.TransferSeconds();
    s.elapsed = elapsed;
    s.dataReceived += static_cast<std::int32_t>(n);
    // No rate before the first second has passed.
    if (elapsed > 0) {
      s.portRate = s.charsReceived / elapsed;
      s.dataRate = s.dataReceived / elapsed;
    }
    std::memcpy(streamBuffer.data(), bplus.rxBuffer.data() + 1, n);
    if (captureOpen_) WriteCapture(streamBuffer.as<std::uint8_t>(), n);
    bplus.SendAck();
    if (n > 0) return HandOut(n);
  }
}

std::uint8_t GifReception::PacketRefill(void* self) { return static_cast<GifReception*>(self)->PacketStreamByte(); }

// --- Capture ------------------------------------------------------------------------------

void GifReception::OpenGifCapture() {
  captureOpen_ = captures_.Create(kCaptureName, captureHandle_) == PictureCaptures::Open::kOpen;
  gifCaptureReady = false;
}

void GifReception::WriteCapture(const std::uint8_t* data, std::size_t n) {
  std::size_t written = 0;
  const pc::DosError error = dos_.Write(captureHandle_, data, n, written);
  if (error == pc::kDosOk && written == n) return;
  captures_.Failed("write", kCaptureName, error ? error : pc::kDosDiskFull);
  DropCapture();
}

void GifReception::CaptureByte(std::uint8_t b) {
  if (!captureOpen_ || packetMode) return;
  WriteCapture(&b, 1);
}

void GifReception::CloseCapture(bool erase) {
  pc::DosFileSystem& dos = dos_;
  dos.Close(captureHandle_);
  if (erase) dos.Delete(kCaptureName);
  captureOpen_ = false;
}

void GifReception::DropCapture() {
  // A low tone: the picture goes on without its copy.
  Sound(machine_, 100);
  machine_.Delay(500);
  NoSound(machine_);
  // A capture that could not be created has no handle to close.
  if (captureOpen_) CloseCapture(true);
}

// --- Ending a picture ------------------------------------------------------------------

void GifReception::FailPicture(std::string_view text) {
  if (captureOpen_) DropCapture();
  video_.LeavePictureMode();
  CloseInitWindow();
  pc::ScreenKit& kit = kit_;
  kit.ClearWindow();
  if (!text.empty()) {
    kit.WriteLine(text);
    kit.Delay(kFailMessageMs);
  }
  kit.NormalCursor();
  pictureAborted = true;
  throw PictureAbort{};
}

void GifReception::AbortPictureByKey() {
  if (captureOpen_) DropCapture();
  pictureAborted = true;
  video_.LeavePictureMode();
  if (closePictureFileHook) closePictureFileHook();
  throw PictureAbort{};
}

}  // namespace vanto
