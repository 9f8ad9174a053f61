/*
 * Encodes RGB images to PNG and decodes them back through libpng, and gives a finished file its
 * name in one step. A write passes from the path functions through WritePng, which checks the
 * image and builds the row pointers, to WriteRows, which drives libpng; a read goes from
 * ReadPngFile to ReadRows. The caller's error string is shared by all layers: libpng's error
 * callback fills it, so it has to be empty before either row function starts.
 */
#include "host/screenshot/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace host {

namespace {

// Must not return, since libpng cannot go on after an error. The message is copied into the
// caller's string before the jump, which lands at the setjmp of WriteRows or ReadRows.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Warnings are dropped, so they neither reach the error string nor stop the work.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; the functions below keep nothing with a
// destructor alive across it but what was made before setjmp.
bool WriteRows(std::FILE* file, const RgbImage& image, png_bytep* rows, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 on the first pass and 1 when OnPngError jumps back, so this branch also cleans
  // up after a failure in any libpng call below it.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // An empty string means that no libpng error was reported and the info struct could not be
    // allocated.
    if (error.empty()) error = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadRows(std::FILE* file, RgbImage& image, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error.empty()) error = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // These four requests bring palette, grey, 16-bit and transparent images to the same three bytes
  // per pixel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Without this update the row size asked for below would still describe the format in the file.
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Rows are read straight into a buffer of width * 3 bytes each, so any other row size has to be
  // refused first.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3) {
    error = "not an RGB image";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, image.rgb.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, const RgbImage& image, std::string& error) {
  // The size must match exactly, because the row pointers are computed from width and height
  // alone: a 2 by 2 image needs 12 bytes, with rows at 0 and 6.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    error = "no picture to write";
    return false;
  }
  // Built here and not in WriteRows, so that a jump out of libpng cannot skip the vector's
  // destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3);
  error.clear();
  return WriteRows(file, image, rows.data(), error);
}

bool WritePngFile(const std::string& path, const RgbImage& image, std::string& error) {
  return WritePngAs(path, image, true, error) == PngWrite::kWritten;
}

PngWrite WritePngAs(const std::string& path, const RgbImage& image, bool replace, std::string& error) {
  // A hidden name beside the file, in the same folder so that the rename
  // stays on one file system.
  const std::size_t slash = path.rfind('/');
  // The slash stays with the folder: "a/b.png" gives "a/" and "b.png", hence "a/.b.png.XXXXXX".
  // Without a slash the file is made in the current directory.
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = dir + "." + name + ".XXXXXX";
  // Replaces the X's in place, so from here on the string holds the real name.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return PngWrite::kNotCreated;
  }
  // What a new file gets: 0666 less the umask (mkstemp makes it 0600).
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so the old one is put back at once. With 022 the file
  // gets 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    // The reason is taken before the clean-up calls, which may change errno. The descriptor still
    // has to be closed here, as no stream took it over.
    error = std::strerror(errno);
    close(fd);
    unlink(temporary.c_str());
    return PngWrite::kNotCreated;
  }
  bool ok = WritePng(file, image, error);
  // Closing flushes the last buffered bytes, so a full disk may show only now. It runs even after
  // a failed write, whose own reason is then kept.
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return PngWrite::kFailed;
  }
  // Renaming never replaces a file that is there unless asked to; a file
  // system without that flag gets a hard link, which never does either.
  int moved = replace ? rename(temporary.c_str(), path.c_str())
                      : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  // If the link fails as well, errno below is the link's, so a taken name is still recognised.
  if (moved != 0 && !replace && errno == EINVAL) {
    moved = link(temporary.c_str(), path.c_str());
    // The link gave the file a second name; the hidden one goes.
    if (moved == 0) unlink(temporary.c_str());
  }
  if (moved == 0) return PngWrite::kWritten;
  // Decided before the unlink, which could overwrite errno.
  const PngWrite result = !replace && errno == EEXIST ? PngWrite::kTaken : PngWrite::kFailed;
  error = std::strerror(errno);
  unlink(temporary.c_str());
  return result;
}

bool ReadPngFile(const std::string& path, RgbImage& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  error.clear();
  const bool ok = ReadRows(file, image, error);
  // Reached on failure too, since ReadRows catches libpng's jumps itself.
  std::fclose(file);
  return ok;
}

}  // namespace host
