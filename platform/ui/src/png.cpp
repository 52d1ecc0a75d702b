#include "orv/ui/png.hpp"

#include <fcntl.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "orv/base/fd_write.hpp"

namespace orv_ui {
namespace {

std::unexpected<UiError> png_error(std::string message) { return std::unexpected(UiError{kFailure, std::move(message)}); }

// One row of straight RGBA from premultiplied BGRA, rounding to nearest.
// Opaque and clear pixels, most of any picture, need no division.
void to_rgba_row(const Bitmap& b, int y, std::uint8_t* o) {
  const std::uint8_t* p = b.pixel(0, y);
  for (int x = 0; x < b.width; ++x, p += 4, o += 4) {
    const unsigned a = p[3];
    if (a == 255) {
      o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = 255;
      continue;
    }
    if (a == 0) {
      o[0] = o[1] = o[2] = o[3] = 0;
      continue;
    }
    auto un = [a](unsigned c) { return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
    o[0] = un(p[2]), o[1] = un(p[1]), o[2] = un(p[0]), o[3] = static_cast<std::uint8_t>(a);
  }
}

struct Sink {
  std::vector<std::uint8_t>* bytes = nullptr;
  int fd = -1;
  // Why a write failed, taken at once (the encoder goes on after it); 0
  // while none has.
  int error = 0;
};

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (sink->bytes) {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
    return;
  }
  if (sink->error == 0 && !orv::write_all(sink->fd, {reinterpret_cast<const char*>(data), length}))
    sink->error = errno;
}

void flush_nothing(png_structp) {}

std::expected<void, UiError> encode(const Bitmap& bitmap, Sink& sink) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return png_error("cannot encode an empty image");
  // Converted a row at a time: the whole picture is never copied.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.width) * 4);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return png_error("out of memory for the PNG encoder");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return png_error("PNG encoding failed");
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // What is encoded here is drawn: snapshots and rendered drawings, flat
  // colours and smooth gradients. Deflate alone packs those as tightly as
  // with row filters, which triple the time; a low level is several times
  // faster than the default.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height; ++y) {
    to_rgba_row(bitmap, y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (sink.error != 0) return png_error(fmt::format("writing the PNG failed: {}", std::strerror(sink.error)));
  return {};
}

}  // namespace

std::expected<std::vector<std::uint8_t>, UiError> encode_png(const Bitmap& bitmap) {
  std::vector<std::uint8_t> bytes;
  Sink sink{&bytes};
  if (auto r = encode(bitmap, sink); !r) return std::unexpected(r.error());
  return bytes;
}

std::expected<void, UiError> write_png(int fd, const Bitmap& bitmap) {
  Sink sink{nullptr, fd};
  return encode(bitmap, sink);
}

std::expected<void, UiError> check_image_size(std::int64_t width, std::int64_t height, ImageLimits limits) {
  if (width <= 0 || height <= 0 || width > limits.max_side || height > limits.max_side ||
      width * height > limits.max_pixels)
    return std::unexpected(
        UiError{kInvalidArgument, fmt::format("image of {}x{} pixels exceeds the limits", width, height)});
  return {};
}

std::expected<Bitmap, UiError> decode_png(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return png_error(fmt::format("not a readable PNG: {}", image.message));
  // The header's size is checked before any pixel memory is taken.
  if (auto size = check_image_size(image.width, image.height, limits); !size) {
    png_image_free(&image);
    return std::unexpected(size.error());
  }
  image.format = PNG_FORMAT_BGRA;
  Bitmap out = Bitmap::blank(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), out.stride, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return png_error("PNG decoding failed: " + message);
  }
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    unsigned a = out.pixels[i + 3];
    if (a == 255) continue;  // opaque: premultiplying keeps every channel
    for (int c = 0; c < 3; ++c) out.pixels[i + c] = static_cast<std::uint8_t>((out.pixels[i + c] * a + 127) / 255);
  }
  return out;
}

std::expected<Bitmap, UiError> read_png_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return png_error(fmt::format("cannot open {}", path.string()));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_png(bytes);
}

}  // namespace orv_ui
