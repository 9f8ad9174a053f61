// One fuzz input through the option rules and the macros file reader with
// the macro language, shared by the libFuzzer target and the regression
// test that replays saved inputs.
//
// Input layout: byte 0, low four bits, is the number of command-line
// arguments.  The rest is split at NUL bytes: the first eight pieces are
// the values of KTOPT, KTMAC, KTGIF, KTPATH, KTPORT, DSZPORT, KTBASE and
// KTIRQ, the next pieces the arguments, and everything after them is the
// macros file, byte for byte.  Any broken rule traps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config_options.h"
#include "core/macro_language.h"
#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"

namespace core_fuzz {

namespace options = vanto::options;
namespace macro = vanto::macro;

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline const char* const kVariables[] = {"KTOPT",  "KTMAC",   "KTGIF",  "KTPATH",
                                         "KTPORT", "DSZPORT", "KTBASE", "KTIRQ"};

// C: on a private temporary folder, made once per process.
class Drive {
 public:
  static Drive& Get() {
    static Drive drive;
    return drive;
  }
  pc::DosFileSystem& dos() { return *dos_; }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  Drive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vanto-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    folder_ = pattern;
    dos_ = std::make_unique<pc::DosFileSystem>(host_);
    Check(dos_->Mount('C', folder_.string()) == pc::kDosOk);
  }
  ~Drive() {
    dos_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;
  host::PosixHostFiles host_;
  std::unique_ptr<pc::DosFileSystem> dos_;
};

inline bool SameSettings(const vanto::TerminalSettings& a, const vanto::TerminalSettings& b) {
  return a.port == b.port && a.baud == b.baud && a.parity == b.parity &&
         a.dataBits == b.dataBits && a.stopBits == b.stopBits && a.fullDuplex == b.fullDuplex &&
         a.noise == b.noise && a.dropDtrOnExit == b.dropDtrOnExit &&
         a.exitAfterTransfer == b.exitAfterTransfer && a.sendXonAtStart == b.sendXonAtStart &&
         a.forceMono == b.forceMono && a.baseOverride == b.baseOverride &&
         a.irqOverride == b.irqOverride && a.bandedIL == b.bandedIL &&
         a.scrollbackLines == b.scrollbackLines && a.transferPath == b.transferPath &&
         a.gifPath == b.gifPath && a.macroFileName == b.macroFileName;
}

inline void CheckSettings(const vanto::TerminalSettings& s) {
  Check(s.gifPath.size() <= options::kShortPath);
  Check(s.macroFileName.size() <= options::kShortPath && !s.macroFileName.empty());
  Check(s.transferPath.size() <= options::kLongPath);
  Check(s.scrollbackLines >= 1 && s.scrollbackLines <= options::kMaxScrollbackLines);
  Check(s.dataBits >= 5 && s.dataBits <= 8);
  Check(s.stopBits == 1 || s.stopBits == 2);
  Check(s.parity == 'N' || s.parity == 'E' || s.parity == 'O');
}

// The lines a DOS program reads from `bytes`: the text ends at a Ctrl-Z,
// lines at CR LF, a lone CR or a lone LF; at most 40, cut at 255.
inline std::vector<std::string> ReferenceLines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && lines.size() < macro::kSlots) {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') line += text[i++];
    if (i < text.size()) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
    }
    lines.push_back(line.substr(0, macro::kMaxText));
  }
  return lines;
}

inline void CheckExpansion(const std::string& stored, const vanto::TerminalSettings& s) {
  int asked = 0;
  macro::Context context{s.port, s.baud, s.parity, [&asked] {
                           return ++asked <= 3 ? std::string("[@mb~@Q]") : std::string();
                         }};
  macro::Waits waits;
  const std::string out = macro::Expand(stored, context, waits);
  std::string_view text = out;
  if (text.starts_with(macro::kShellPrefix)) text.remove_prefix(macro::kShellPrefix.size());
  Check(text.size() <= macro::kMaxText);
  Check(waits.chars.size() <= macro::kMaxWaits && waits.texts.size() <= macro::kMaxWaits);
  for (const std::string& t : waits.texts) Check(t.size() <= macro::kMaxWaitText);
  std::size_t charMarks = 0, textMarks = 0;
  for (char c : text) {
    charMarks += c == macro::kWaitCharMark;
    textMarks += c == macro::kWaitTextMark;
  }
  Check(charMarks >= waits.chars.size() && textMarks >= waits.texts.size());
  Check(macro::DecodeCarets(stored).size() <= stored.size());
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const std::size_t argCount = data[0] & 0x0F;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (pieces.size() < 8 + argCount && at <= rest.size()) {
    const std::size_t end = std::min(rest.find('\0', at), rest.size());
    pieces.push_back(rest.substr(at, end - at));
    at = end + 1;
  }
  pieces.resize(8 + argCount);
  const std::string macrosFile = at < rest.size() ? rest.substr(at) : std::string();

  std::map<std::string, std::string> env;
  for (int i = 0; i < 8; ++i) env[kVariables[i]] = pieces[static_cast<std::size_t>(i)];
  const std::vector<std::string> args(pieces.begin() + 8, pieces.end());

  vanto::TerminalSettings s;
  const bool portValid = options::ApplyEnvironment(s, [&env](std::string_view name) {
    const auto it = env.find(std::string(name));
    return it == env.end() ? std::string() : it->second;
  });
  Check(portValid == (s.port >= 1 && s.port <= 4));
  options::WantsUsage(args);
  options::WantsViewerAtOnce(args);
  options::WantsViewerAfterOptions(args);
  options::ApplyStartOptions(s, args);
  // Every start option sets a value, so a second pass changes nothing.
  vanto::TerminalSettings again = s;
  options::ApplyStartOptions(again, args);
  Check(SameSettings(s, again));
  s.baud = 9600;
  options::ApplyLineOptions(s, args);
  CheckSettings(s);

  Drive& drive = Drive::Get();
  drive.Write("FUZZ.FKS", macrosFile);
  std::vector<std::uint8_t> area(macro::kAreaBytes, 0xEE);
  Check(macro::ReadMacrosFile(drive.dos(), "FUZZ.FKS", area.data()) == pc::kDosOk);
  const std::vector<std::string> lines = ReferenceLines(macrosFile);
  for (int slot = 0; slot < macro::kSlots; ++slot) {
    const std::string text = macro::SlotText(area.data(), slot);
    const std::size_t i = static_cast<std::size_t>(slot);
    Check(text == (i < lines.size() ? lines[i] : std::string()));
    CheckExpansion(text, s);
  }
  // Stored texts are at most 255 long; longer ones are cut on the way in.
  CheckExpansion(macrosFile, s);
}

}  // namespace core_fuzz
