// GIF decoding through giflib, one record at a time so that only the first
// frame is ever read (the slurping reader would hold every frame). The frame
// is drawn at its place on the logical screen, which starts transparent.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "orv/ui/image_decode.hpp"

namespace orv_ui {
namespace {

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

int read_bytes(GifFileType* gif, GifByteType* into, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(std::size_t(std::max(wanted, 0)), source->bytes.size() - source->offset);
  if (n > 0) std::memcpy(into, source->bytes.data() + source->offset, n);  // no data at all is a null pointer
  source->offset += n;
  return int(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

std::unexpected<UiError> gif_error(int code) {
  const char* text = GifErrorString(code);
  return std::unexpected(UiError{kFailure, fmt::format("GIF decoding failed: {}", text ? text : "unknown error")});
}

// The transparent colour index of a graphics control extension, or -1.
int transparent_index(const GifByteType* extension) {
  // Block length 4: packed flags, delay (2 bytes), transparent index.
  if (extension && extension[0] >= 4 && (extension[1] & 1)) return extension[4];
  return -1;
}

// Rows in the order an interlaced frame stores them.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(std::size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

std::expected<Bitmap, UiError> decode_gif(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  Source source{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&source, read_bytes, &error));
  if (!gif) return gif_error(error);
  int transparent = -1;
  while (true) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gif_error(gif->Error);
    if (record == TERMINATE_RECORD_TYPE)
      return std::unexpected(UiError{kFailure, "GIF decoding failed: the file holds no frame"});
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gif_error(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparent_index(block);
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gif_error(gif->Error);
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
    break;
  }
  const GifImageDesc& frame = gif->Image;
  // A screen of size 0 is read as the frame's own size.
  const int width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
  const int height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
  if (auto size = check_image_size(width, height, limits); !size) return std::unexpected(size.error());
  if (auto size = check_image_size(frame.Width, frame.Height, limits); !size) return std::unexpected(size.error());
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors) return std::unexpected(UiError{kFailure, "GIF decoding failed: the frame has no colour table"});

  Bitmap out = Bitmap::blank(width, height);
  std::vector<GifPixelType> line(std::size_t(frame.Width));
  for (int row : row_order(frame.Height, frame.Interlace)) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return gif_error(gif->Error);
    const int y = frame.Top + row;
    if (y < 0 || y >= height) continue;
    for (int column = 0; column < frame.Width; ++column) {
      const int x = frame.Left + column, index = line[std::size_t(column)];
      // Indices past the table are drawn as transparent, as is the marked one.
      if (x >= width || index == transparent || index >= colors->ColorCount) continue;
      const GifColorType& c = colors->Colors[index];
      std::uint8_t* p = out.pixel(x, y);
      p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red, p[3] = 255;
    }
  }
  return out;
}

}  // namespace orv_ui
