// JPEG decoding through libjpeg-turbo, which converts YCbCr and greyscale
// straight to BGRA. Its errors unwind to the setjmp in `decode_jpeg`; the
// state that must be released afterwards lives in one struct made before it.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <fmt/format.h>

#include "orv/ui/image_decode.hpp"

namespace orv_ui {
namespace {

// Real progressive files have a few dozen scans at most. Each further scan,
// even an empty one, costs a pass over the whole image, so a small file of
// many scans would take minutes: beyond this count the file is refused.
constexpr int kMaxScans = 100;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void exit_with_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void limit_scans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans) return;
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
  std::longjmp(errors->jump, 1);
}

// Warnings (a truncated stream, a bad marker) keep the picture decoded so far,
// as viewers do; nothing is printed.
void ignore_message(j_common_ptr) {}

struct Decode {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  Bitmap out;
  std::vector<std::uint8_t> row;  // CMYK scanlines before conversion
  ~Decode() { jpeg_destroy_decompress(&info); }
};

// Adobe writes CMYK inverted; either way the black ink darkens every channel.
void cmyk_row_to_bgra(const std::uint8_t* cmyk, std::uint8_t* bgra, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgra += 4) {
    // How much light each ink lets through.
    auto light = [&](int i) { return unsigned(inverted ? cmyk[i] : 255 - cmyk[i]); };
    const unsigned k = light(3);
    bgra[0] = std::uint8_t((light(2) * k + 127) / 255);
    bgra[1] = std::uint8_t((light(1) * k + 127) / 255);
    bgra[2] = std::uint8_t((light(0) * k + 127) / 255);
    bgra[3] = 255;
  }
}

}  // namespace

std::expected<Bitmap, UiError> decode_jpeg(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  auto decode = std::make_unique<Decode>();
  jpeg_decompress_struct& info = decode->info;
  info.err = jpeg_std_error(&decode->errors.base);
  decode->errors.base.error_exit = exit_with_error;
  decode->errors.base.output_message = ignore_message;
  if (setjmp(decode->errors.jump))
    return std::unexpected(UiError{kFailure, fmt::format("JPEG decoding failed: {}", decode->errors.message)});
  jpeg_create_decompress(&info);
  decode->progress.progress_monitor = limit_scans;
  info.progress = &decode->progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (auto size = check_image_size(info.image_width, info.image_height, limits); !size)
    return std::unexpected(size.error());
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  decode->out = Bitmap::blank(int(info.output_width), int(info.output_height));
  Bitmap& out = decode->out;
  if (cmyk) decode->row.resize(std::size_t(out.width) * 4);
  while (info.output_scanline < info.output_height) {
    std::uint8_t* target = &out.pixels[std::size_t(info.output_scanline) * out.stride];
    JSAMPROW row = cmyk ? decode->row.data() : target;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    if (cmyk) cmyk_row_to_bgra(decode->row.data(), target, out.width, info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&info);
  return std::move(out);
}

}  // namespace orv_ui
