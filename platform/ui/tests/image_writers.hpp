#pragma once
// Pictures written by the codecs' own encoders (and a BMP writer of ours), for
// the decoder tests and the image fuzz entry's seeds.

#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace orv_ui::testing {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of `width` x `height` whose pixels `color(x, y)` gives as RGB (or
// as one grey byte, or as four CMYK bytes).
template <class Color>
Bytes write_jpeg(int width, int height, J_COLOR_SPACE space, int components, Color color, bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) color(x, y, &row[std::size_t(x) * components]);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

struct GifFrame {
  int left, top, width, height;
  bool interlace;
  int transparent;  // -1: none
  std::vector<GifPixelType> indices;  // rows top to bottom
};

inline int append_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<Bytes*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

// A GIF of a 4-colour table (black, red, green, blue) on a screen of
// width x height.
inline Bytes write_gif(int width, int height, const std::vector<GifFrame>& frames) {
  Bytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, append_bytes, &error);
  const GifColorType colors[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const GifFrame& f : frames) {
    if (f.transparent >= 0) {
      GifByteType control[] = {1, 0, 0, GifByteType(f.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
    // An interlaced frame is written in its pass order.
    std::vector<int> rows;
    if (f.interlace) {
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = start; y < f.height; y += step) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows)
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[std::size_t(y) * f.width]), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

// A BMP with the given header fields, palette and pixel rows.
inline Bytes write_bmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
                       const Bytes& extra, const Bytes& pixels) {
  Bytes b(54, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(10, std::uint32_t(54 + extra.size()));
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height));
  b[26] = 1, b[28] = std::uint8_t(bits);
  put32(30, compression);
  if (bits <= 8) put32(46, std::uint32_t(extra.size() / 4));  // palette entries
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  put32(2, std::uint32_t(b.size()));
  return b;
}

// A WebP of `width` x `height` whose straight RGBA pixels `color(x, y)`
// gives: lossless (VP8L) or lossy (VP8; with an alpha channel, when any pixel
// is not opaque, an extended file with its alpha chunk).
template <class Color>
Bytes write_webp(int width, int height, bool lossless, Color color) {
  Bytes rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) color(x, y, &rgba[(std::size_t(y) * width + x) * 4]);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = lossless;
  config.quality = lossless ? 50 : 95;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.use_argb = lossless;
  picture.width = width, picture.height = height;
  WebPPictureImportRGBA(&picture, rgba.data(), width * 4);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  WebPEncode(&config, &picture);
  Bytes bytes(writer.mem, writer.mem + writer.size);
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  return bytes;
}

struct WebPFrame {
  int left, top;  // even: the format stores offsets halved
  Bytes picture;  // a still WebP
};

// An animated WebP on a canvas of width x height whose background colour
// (ARGB) is `background`.
inline Bytes write_animated_webp(int width, int height, std::uint32_t background, const std::vector<WebPFrame>& frames) {
  WebPMux* mux = WebPMuxNew();
  WebPMuxSetCanvasSize(mux, width, height);
  const WebPMuxAnimParams animation{background, 0};
  WebPMuxSetAnimationParams(mux, &animation);
  for (const WebPFrame& f : frames) {
    WebPMuxFrameInfo frame{};
    frame.bitstream = {f.picture.data(), f.picture.size()};
    frame.x_offset = f.left, frame.y_offset = f.top;
    frame.duration = 100;
    frame.id = WEBP_CHUNK_ANMF;
    frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    frame.blend_method = WEBP_MUX_BLEND;
    WebPMuxPushFrame(mux, &frame, 1);
  }
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPMuxAssemble(mux, &assembled);
  Bytes bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

}  // namespace orv_ui::testing
