// vanto-picture-encode: makes the GIF87a pictures of the host's library that
// need a given structure, from PPM files of at most 256 colours.
//
//   vanto-picture-encode OUT.GIF WxH [--global=FILE.ppm] IMAGE...
//   IMAGE: FILE.ppm[@X,Y][+local][+interlaced]
//
// The global table holds the colours of --global's picture; an image without
// +local must use only those.  An image with +local gets a table of its own
// colours.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/picture_maker/gif_encoder.h"

namespace {

using hostsim::pictures::Rgb;

struct Ppm {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
};

bool ReadPpm(const std::string& path, Ppm& ppm, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // Reads one header word, passing over white space and # comments. It consumes just the one white
  // space byte that ends the word, so after the third number the stream stands at the first pixel
  // byte. At the end of the file it returns what it has, perhaps nothing.
  auto token = [&]() {
    std::string t;
    int c;
    while ((c = in.get()) != EOF) {
      if (c == '#') {
        while ((c = in.get()) != EOF && c != '\n') {
        }
        continue;
      }
      if (std::isspace(c)) {
        if (!t.empty()) break;
        continue;
      }
      t.push_back(static_cast<char>(c));
    }
    return t;
  };
  if (token() != "P6") {
    error = path + " is not a binary PPM";
    return false;
  }
  int maxval = 0;
  try {
    ppm.width = std::stoi(token());
    ppm.height = std::stoi(token());
    maxval = std::stoi(token());
  } catch (...) {
    error = path + ": bad PPM header";
    return false;
  }
  // The size limit keeps the buffer below at most 4096 x 4096 x 3 bytes, about 50 million, and a
  // maximum of 255 means one byte per sample.
  if (ppm.width < 1 || ppm.height < 1 || ppm.width > 4096 || ppm.height > 4096 || maxval != 255) {
    error = path + ": only 8-bit PPMs up to 4096x4096";
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(ppm.width) * static_cast<std::size_t>(ppm.height);
  std::vector<char> raw(n * 3);
  if (!in.read(raw.data(), static_cast<std::streamsize>(raw.size()))) {
    error = path + ": cut short";
    return false;
  }
  ppm.pixels.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    ppm.pixels[i] = {static_cast<std::uint8_t>(raw[3 * i]), static_cast<std::uint8_t>(raw[3 * i + 1]),
                     static_cast<std::uint8_t>(raw[3 * i + 2])};
  return true;
}

// The picture's colours in the order they first appear.
bool ColoursOf(const Ppm& ppm, std::vector<Rgb>& table, std::string& error) {
  std::map<Rgb, int> seen;
  for (const Rgb& c : ppm.pixels) {
    if (seen.count(c)) continue;
    // Tested only for a colour not seen before, so exactly 256 colours pass and the 257th fails.
    // The table must come in empty for this limit to hold for it.
    if (seen.size() == 256) {
      error = "more than 256 colours";
      return false;
    }
    seen[c] = static_cast<int>(table.size());
    table.push_back(c);
  }
  return true;
}

bool Index(const Ppm& ppm, const std::vector<Rgb>& table, hostsim::pictures::IndexedImage& out,
           std::string& error) {
  std::map<Rgb, std::uint8_t> index;
  // The index fits a byte because ColoursOf stops at 256 entries.
  for (std::size_t i = 0; i < table.size(); ++i) index.emplace(table[i], static_cast<std::uint8_t>(i));
  out.width = ppm.width;
  out.height = ppm.height;
  out.pixels.clear();
  for (const Rgb& c : ppm.pixels) {
    const auto it = index.find(c);
    // Happens only with the global table: a local table was collected from this same picture, so
    // it holds every colour.
    if (it == index.end()) {
      error = "a colour that is not in the global table";
      return false;
    }
    out.pixels.push_back(it->second);
  }
  return true;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "vanto-picture-encode: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4)
    return Fail("usage: vanto-picture-encode OUT.GIF WxH [--global=FILE.ppm] FILE.ppm[@X,Y][+local][+interlaced]...");
  hostsim::pictures::GifLayout layout;
  if (std::sscanf(argv[2], "%dx%d", &layout.width, &layout.height) != 2) return Fail("bad screen size");
  std::string error;
  int first_image = 3;
  const std::string global_flag = "--global=";
  // rfind from position 0 tests for a prefix only. argv[3] exists because of the argument count
  // check above.
  if (std::string(argv[3]).rfind(global_flag, 0) == 0) {
    Ppm g;
    std::vector<Rgb> table;
    if (!ReadPpm(argv[3] + global_flag.size(), g, error) || !ColoursOf(g, table, error)) return Fail(error);
    layout.global_table = table;
    first_image = 4;
  }
  for (int i = first_image; i < argc; ++i) {
    std::string spec = argv[i];
    hostsim::pictures::ImageBlock block;
    // Removes a flag wherever it stands and tells whether it was there, so the two flags may come
    // in either order. Both must be taken before the place is cut off, because that cut drops all
    // from the @ on. "a.ppm@10,20+local" becomes "a.ppm@10,20", then left 10, top 20 and the path
    // "a.ppm".
    auto take = [&](const std::string& suffix) {
      const auto at = spec.find(suffix);
      if (at == std::string::npos) return false;
      spec.erase(at, suffix.size());
      return true;
    };
    block.interlaced = take("+interlaced");
    const bool local = take("+local");
    if (const auto at = spec.find('@'); at != std::string::npos) {
      if (std::sscanf(spec.c_str() + at + 1, "%d,%d", &block.left, &block.top) != 2)
        return Fail("bad place in " + std::string(argv[i]));
      spec.erase(at);
    }
    Ppm ppm;
    if (!ReadPpm(spec, ppm, error)) return Fail(error);
    std::vector<Rgb> table;
    if (local) {
      if (!ColoursOf(ppm, table, error)) return Fail(spec + ": " + error);
      block.local_table = table;
    } else if (layout.global_table) {
      table = *layout.global_table;
    } else {
      return Fail(spec + " has no table: give --global or +local");
    }
    if (!Index(ppm, table, block.image, error)) return Fail(spec + ": " + error);
    layout.images.push_back(std::move(block));
  }
  // A finished stream always has at least its signature, so an empty string can only mean failure.
  // The output file is opened after this, so a failed encoding leaves an existing file as it was.
  const std::string gif = hostsim::pictures::EncodeGif(layout, error);
  if (gif.empty()) return Fail(error);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(gif.data(), static_cast<std::streamsize>(gif.size()));
  // Closing flushes the last bytes, so the stream is tested after it; a full disk may show only
  // here.
  out.close();
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
