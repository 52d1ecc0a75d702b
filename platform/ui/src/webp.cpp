// WebP decoding through libwebp: lossy, lossless and extended files, with or
// without alpha, decoded straight into the bitmap as premultiplied BGRA. An
// animation gives its first frame at its place on the canvas, which starts
// transparent, as a GIF's screen does; only that frame is ever decoded.

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "orv/ui/image_decode.hpp"

namespace orv_ui {
namespace {

std::unexpected<UiError> webp_error(std::string_view why) {
  return std::unexpected(UiError{kFailure, fmt::format("WebP decoding failed: {}", why)});
}

std::string_view status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "the picture is larger than it declares";
    case VP8_STATUS_BITSTREAM_ERROR: return "malformed data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "an unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the file is cut short";
    default: return "unknown error";
  }
}

// Decodes one still picture into the `size` bytes at `into`, rows `stride`
// apart. libwebp refuses a picture larger than that memory.
std::expected<void, UiError> decode_into(std::span<const std::uint8_t> picture, std::uint8_t* into, int stride,
                                         std::size_t size) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return webp_error("the library does not match its headers");
  config.output.colorspace = MODE_bgrA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = into;
  config.output.u.RGBA.stride = stride;
  config.output.u.RGBA.size = size;
  const VP8StatusCode status = WebPDecode(picture.data(), picture.size(), &config);
  WebPFreeDecBuffer(&config.output);  // the pixels are ours: this frees only libwebp's own state
  if (status != VP8_STATUS_OK) return webp_error(status_text(status));
  return {};
}

struct DeleteDemuxer {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

std::expected<void, UiError> decode_first_frame(std::span<const std::uint8_t> bytes, Bitmap& canvas) {
  const WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, DeleteDemuxer> demuxer(WebPDemux(&data));
  if (!demuxer) return webp_error("the animation is cut short or malformed");
  WebPIterator frame;
  if (!WebPDemuxGetFrame(demuxer.get(), 1, &frame)) return webp_error("the animation holds no frame");
  const int x = frame.x_offset, y = frame.y_offset, width = frame.width, height = frame.height;
  const std::span<const std::uint8_t> picture(frame.fragment.bytes, frame.fragment.size);
  WebPDemuxReleaseIterator(&frame);
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > canvas.width - width || y > canvas.height - height)
    return webp_error("the first frame lies outside the canvas");
  // Drawn over a clear canvas, either blending mode leaves the frame's own pixels.
  const std::size_t size = std::size_t(height - 1) * canvas.stride + std::size_t(width) * 4;
  return decode_into(picture, canvas.pixel(x, y), canvas.stride, size);
}

}  // namespace

std::expected<Bitmap, UiError> decode_webp(std::span<const std::uint8_t> bytes, ImageLimits limits) {
  if (bytes.empty()) return webp_error(status_text(VP8_STATUS_NOT_ENOUGH_DATA));  // libwebp refuses no data as a bad call
  WebPBitstreamFeatures features;
  if (const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK)
    return webp_error(status_text(status));
  // The canvas an extended file declares, checked before any pixel memory is taken.
  if (auto size = check_image_size(features.width, features.height, limits); !size)
    return std::unexpected(size.error());
  Bitmap out = Bitmap::blank(features.width, features.height);
  auto decoded = features.has_animation ? decode_first_frame(bytes, out)
                                        : decode_into(bytes, out.pixels.data(), out.stride, out.pixels.size());
  if (!decoded) return std::unexpected(decoded.error());
  return out;
}

}  // namespace orv_ui
