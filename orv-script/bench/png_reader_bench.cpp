// One pixel out of a 2560 by 1600 RGBA capture, the size sample_pixel reads
// on a large window. Baseline in the same run: zlib inflating the same
// stream whole, as a reader built on zlib would for any pixel. Row 0 must
// cost about one row: only the rows up to the pixel are decompressed.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "orv/script/png_reader.hpp"
#include "png/png_writer.hpp"

namespace {

using orv_script::png::testing::Bytes;
using orv_script::png::testing::chunk;
constexpr std::uint32_t kWidth = 2560, kHeight = 1600;

// Something like a window: panels of flat colour, a gradient band and rows
// of small "text" marks, filtered Sub or Up as an encoder would pick.
Bytes filtered_rows() {
  Bytes raw;
  raw.reserve(std::size_t{kHeight} * (kWidth * 4 + 1));
  Bytes above(kWidth * 4, 0), row(kWidth * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* p = row.data() + x * 4;
      const bool panel = x < 320;
      const bool mark = (y % 24) < 14 && ((x * 7 + y * 3) % 11) < 4 && !panel;
      p[0] = mark ? 30 : panel ? 235 : static_cast<std::uint8_t>(250 - y / 16);
      p[1] = mark ? 30 : panel ? 238 : static_cast<std::uint8_t>(250 - x / 32);
      p[2] = mark ? 35 : panel ? 242 : 255;
      p[3] = 255;
    }
    const std::uint8_t filter = y % 3 == 0 ? 2 : 1;
    raw.push_back(filter);
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::uint8_t predictor = filter == 2 ? above[i] : i >= 4 ? row[i - 4] : 0;
      raw.push_back(static_cast<std::uint8_t>(row[i] - predictor));
    }
    above.swap(row);
  }
  return raw;
}

struct Capture {
  Bytes raw;   // the filtered rows
  Bytes zlib;  // as compressed in the file
  orv_script::png::PngImage image;
};

const Capture& capture() {
  static const Capture made = [] {
    Capture c;
    c.raw = filtered_rows();
    uLongf size = compressBound(static_cast<uLong>(c.raw.size()));
    c.zlib.resize(size);
    if (compress2(c.zlib.data(), &size, c.raw.data(), static_cast<uLong>(c.raw.size()), 6) != Z_OK)
      throw std::runtime_error("compress2 failed");
    c.zlib.resize(size);
    Bytes file = orv_script::png::testing::signature();
    for (const Bytes& part :
         {orv_script::png::testing::ihdr(kWidth, kHeight, 8, 6), chunk("IDAT", c.zlib), chunk("IEND", {})})
      file.insert(file.end(), part.begin(), part.end());
    auto parsed = orv_script::png::parse_png(file);
    if (!parsed) throw std::runtime_error(parsed.error());
    c.image = std::move(*parsed);
    return c;
  }();
  return made;
}

void BM_ZlibInflateWholeCapture(benchmark::State& state) {
  const Capture& c = capture();
  Bytes out(c.raw.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, c.zlib.data(), static_cast<uLong>(c.zlib.size())) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.raw.size()));
}
BENCHMARK(BM_ZlibInflateWholeCapture)->Unit(benchmark::kMillisecond);

// Arg: the row, as a share of the height (0, 1/2, last).
void BM_DecodePixel(benchmark::State& state) {
  const Capture& c = capture();
  const std::uint64_t y = state.range(0) == 0 ? 0 : state.range(0) == 1 ? kHeight / 2 : kHeight - 1;
  for (auto _ : state) {
    auto pixel = orv_script::png::decode_png(c.image, kWidth / 2, y);
    if (!pixel || !*pixel) state.SkipWithError("no pixel");
    benchmark::DoNotOptimize(pixel);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (y + 1) * (kWidth * 4 + 1)));
}
BENCHMARK(BM_DecodePixel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A megabyte of empty fixed-code blocks, ten bits each: the cost a block
// carries before its first symbol. Baseline: zlib inflating the same raw
// stream.
const Bytes& empty_fixed_blocks() {
  static const Bytes made = [] {
    orv_script::png::testing::BitWriter w;
    while (w.out.size() < (std::size_t{1} << 20)) w.bits(0, 1).bits(1, 2).fixed(256);
    w.bits(1, 1).bits(1, 2).fixed(256);
    return w.out;
  }();
  return made;
}

void BM_ZlibInflateEmptyFixedBlocks(benchmark::State& state) {
  const Bytes& data = empty_fixed_blocks();
  std::uint8_t out[16];
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<std::uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out;
    z.avail_out = sizeof out;
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib inflate failed");
    inflateEnd(&z);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ZlibInflateEmptyFixedBlocks)->Unit(benchmark::kMillisecond);

void BM_InflateEmptyFixedBlocks(benchmark::State& state) {
  const Bytes& data = empty_fixed_blocks();
  for (auto _ : state) {
    auto out = orv_script::png::inflate(data, 1);
    if (!out || !out->empty()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_InflateEmptyFixedBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
