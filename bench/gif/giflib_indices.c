/* The job of gif-indices done the plain way with giflib: every image's pixel
 * indexes to standard output, one byte per pixel, rows in stream order.  The
 * yardstick of the whole-process benchmark (gif_process_bench). */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: giflib-indices FILE\n");
    return 2;
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == NULL) {
    fprintf(stderr, "giflib-indices: %s: %s\n", argv[1], GifErrorString(error));
    return 1;
  }
  int status = 1;
  GifPixelType* line = NULL;
  GifRecordType type;
  while (DGifGetRecordType(gif, &type) != GIF_ERROR) {
    if (type == TERMINATE_RECORD_TYPE) {
      status = 0;
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
      while (block != NULL)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) goto done;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    const int width = gif->Image.Width;
    free(line);
    line = malloc(width > 0 ? (size_t)width : 1);
    if (line == NULL) break;
    for (int y = 0; y < gif->Image.Height; ++y) {
      if (DGifGetLine(gif, line, width) == GIF_ERROR) goto done;
      fwrite(line, 1, (size_t)width, stdout);
    }
  }
done:
  free(line);
  DGifCloseFile(gif, &error);
  if (status != 0) fprintf(stderr, "giflib-indices: %s: damaged\n", argv[1]);
  return status;
}
