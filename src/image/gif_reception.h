// GIF pictures: the on-line reception (the start from the terminal, the
// negotiation that tells the plain and the packet transport apart, the byte
// sources, the capture file, the block loop, every failure message, the way
// back to the terminal) and the block loop that the off-line viewer shares.
//
// A picture ends early through PictureAbort, thrown from any depth (a byte
// source, the key check of the row placement, the checks here) and caught
// only at the two entries: RunOnlineGif and the viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "image/gif_decoder.h"
#include "image/row_placement.h"
#include "image/picture_services.h"
#include "pc/heap.h"
#include "serial/popup_window.h"

namespace vanto {

class PictureCaptures;

// The non-local exit that ends a picture.  Not derived from std::exception,
// so nothing catches it by accident.
struct PictureAbort {};

class GifReception {
 public:
  static constexpr std::size_t kStreamBufferSize = 8193;
  static constexpr std::string_view kCaptureName = "GIFCAP.$$$";
  // The six bytes collected before the stream is known to be plain.
  static constexpr int kSignatureBytes = 6;
  static constexpr int kMaxXoffs = 11;

  explicit GifReception(const PictureServices& services);

  // --- Shared with the viewer ----------------------------------------------------
  // The decoder; its byteSource is the GifByteSource hook (SerialStreamByte,
  // PacketStreamByte, or the viewer's file source), its rowSink the
  // GifRowSink that the row placement chooses.
  gif::GifDecoder decoder;
  // The data of the current packet (packet transport) or file block
  // (viewer).  Allocated at start-up; empty when that failed, and then
  // asked for again by the next packet picture or viewer run.
  pc::HeapBlock streamBuffer;
  // The bytes of streamBuffer still to hand out: the stream index is
  // stream.next, the stream count stream.end (both relative to the buffer).
  // A buffered source is installed as
  //   decoder.byteSource = gif::GifByteSource(&Refill, context, &stream);
  // its Refill fills streamBuffer and returns HandOut(count).
  gif::GifByteWindow stream;
  // Set by a source that has nothing more to give (the file source past the
  // end of its file, which then delivers zeros): the block loop stops there
  // instead of passing over zeros for ever.
  bool streamEnded = false;

  // Empties the stream window, so the next byte refills; clears streamEnded.
  void ResetStream();
  // Makes streamBuffer[0, count) the stream's next bytes and hands out the
  // first one (0 when count is 0, with nothing handed out).
  std::uint8_t HandOut(std::size_t count);
  std::size_t StreamIndex() const;
  std::size_t StreamCount() const;

  // The viewer's picture file, closed when a picture is ended by Esc; the
  // viewer sets it (nothing is open on-line).
  std::function<void()> closePictureFileHook;

  // --- State -------------------------------------------------------------------------
  bool onlineMode = false;      // an on-line picture is being handled
  bool packetMode = false;      // B Plus was negotiated for this picture
  bool pictureAborted = false;  // the last picture ended through PictureAbort
  bool sound = true;            // beep when a picture completes
  // Hand-offs to the capture naming: a picture was dismissed with Enter;
  // the capture file holds it whole.
  bool gifPictureDone = false;
  bool gifCaptureReady = false;
  bool captureOpen() const { return captureOpen_; }
  // The picture is complete and shown; only Enter leaves it.
  bool awaitingEnter() const { return awaitingEnter_; }

  // --- Operations ----------------------------------------------------------------------
  // The terminal's gifPictureHook.  Returns when the picture is over, with
  // the screen in text mode.
  void RunOnlineGif();
  // Shows one GIF stream from the current byte source; on-line it also runs
  // the negotiation, the capture and the pacing of the host.  Returns at the
  // trailer or after a failed negotiation; every other end is PictureAbort.
  void ShowGifStream();
  // -1 failed (message shown), 0 plain (signature collected), 1 packets.
  int NegotiateGifStream();
  std::uint8_t SerialStreamByte();
  // A byte from the line within `seconds`, or SerialDriver::kTimedOut;
  // Esc typed meanwhile (looked for once a second) ends the picture, as it
  // does between rows.
  std::uint16_t WaitForByte(std::uint32_t seconds);
  std::uint8_t PacketStreamByte();

  void OpenGifCapture();
  void CaptureByte(std::uint8_t b);
  void DropCapture();

  // "GIF", two digits and a lower-case letter.
  static bool SignatureValid(std::string_view signature);

  // Ends the picture with a message (none when empty) on a cleared screen.
  [[noreturn]] void FailPicture(std::string_view text);
  // Ends the picture silently: Esc while drawing, an image the decoder
  // refuses, or the Enter after a complete picture.
  [[noreturn]] void AbortPictureByKey();

  RowPlacement placement;

 private:
  static std::uint8_t SerialRefill(void* self);
  static std::uint8_t PacketRefill(void* self);
  // Writes one of the initialisation window's lines (row 12 or 13).
  void InitMessage(std::string_view text, int row, std::uint8_t attr);
  void CloseInitWindow();
  void PaceHost();
  // The display palette for the table in use, as the mode entry loads it.
  void LoadDisplayPalette();
  // The walk over the stream's blocks (image/gif_stream.h), with the
  // palette, the row placement and the picture's end as its events.
  struct WalkEvents;
  void BlockLoop();
  void Trailer();
  // A write that fails is told after the picture, and the capture dropped.
  void WriteCapture(const std::uint8_t* data, std::size_t n);
  void CloseCapture(bool erase);

  pc::Machine& machine_;
  pc::DosFileSystem& dos_;
  pc::ScreenKit& kit_;
  SerialDriver& serial_;
  TimeServices& time_;
  VideoOutput& video_;
  BPlus& bplus_;
  Params& params_;
  TransferWindow& transferWindow_;
  PopupScreen& popups_;
  TerminalSettings& settings_;
  const ColourSet& colours_;
  PictureCaptures& captures_;
  PopupWindow initWindow_;
  bool captureOpen_ = false;
  std::uint16_t captureHandle_ = 0;
  bool awaitingEnter_ = false;
  bool negotiated_ = false;  // the picture's stream came, plain or in packets
};

}  // namespace vanto
