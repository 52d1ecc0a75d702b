// Random drawing lists, as an application can send them: operands that are
// not numbers, infinite, huge, negative or zero; texts that are empty,
// not UTF-8 or very long; gradients without stops or out of order; dash
// patterns of zeros; saves, clips and transforms never undone; pictures of
// no size. Each list runs between a save and its restores, and a few sound
// drawings follow it: they must come out exactly as they do alone, so
// nothing the hostile part set or kept stays behind, and the replay must
// neither crash nor stall. On a failure the test names the seed
// (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone) and the list.

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "canvas_record_literals.hpp"
#include "canvas_replay.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv_xaml.h"
#include "shim_fixture.hpp"
#include "solid_png.hpp"

namespace orv_toolkit_xaml_sys::shim::canvas_model {
namespace {

using testing::Rec;

constexpr int kSize = 40;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Registered pictures: a small one, bytes that are no picture, and a PNG
// whose header claims more pixels than anything decodes.
constexpr std::uint64_t kPicture = 1, kNoPicture = 2, kHugePicture = 3, kRendered = 4;

// An operand as the integer it stands for; one beyond an int reads as the lowest.
int integer(double v) { return v > -2147483649.0 && v < 2147483648.0 ? int(v) : std::numeric_limits<int>::min(); }

// Which records take the next text, as the backend lays the texts out.
bool takes_text(const Rec& r) {
  const int op = integer(r[0]);
  if (op == 7 || op == 11 || op == 12 || op == 14 || op == 15 || op == 16 || op == 18 || op == 19) return true;
  return op == 17 && (integer(r[6]) >= 3 || integer(r[6]) < 0);
}

struct Generator {
  explicit Generator(std::uint64_t seed) : random(seed) {}
  std::mt19937_64 random;

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }

  // A number an application could send: mostly plausible, often hostile.
  double number() {
    static const double hostile[] = {kNan,   kInf,    -kInf,   0.0,      -0.0,    1e300,  -1e300, 3.5e38,
                                     -3.5e38, 1e30,   -1e30,   1e9,      8.4e6,   65536,  1e-30,  1e-7,
                                     -1,     0.5,     2147483648.0, 4294967296.0, 9.3e18, 1e5, -1e5, 16384};
    if (chance(0.45)) return hostile[pick(0, int(std::size(hostile)) - 1)];
    if (chance(0.3)) return pick(-4, 44);
    return real(-20, 60);
  }
  double color() { return chance(0.8) ? double(0xFF000000u | (random() & 0xFFFFFF)) : number(); }

  std::string text_number() {
    switch (pick(0, 7)) {
      case 0: return "nan";
      case 1: return chance(0.5) ? "inf" : "-inf";
      case 2: return "1e39";
      case 3: return "-0";
      case 4: return fmt::format("{}", real(-1e6, 1e6));
      case 5: return fmt::format("{:g}", std::ldexp(1.0, pick(-140, 140)));
      default: return fmt::format("{}", real(-10, 50));
    }
  }

  std::string stops() {
    std::string text;
    const int n = chance(0.05) ? pick(1000, 50000) : pick(0, 6);
    for (int i = 0; i < n; ++i) {
      const std::string position = chance(0.7) ? fmt::format("{}", real(-0.5, 1.5)) : text_number();
      text += fmt::format("{}{}{:08X}", i ? " " : "", position, std::uint32_t(random()));
    }
    if (chance(0.1)) text += " 0.5 FFFFFFFFF";  // a colour too long
    if (chance(0.1)) text += " x";
    return text;
  }

  std::string dashes() {
    std::string text;
    const int n = chance(0.1) ? pick(1000, 20000) : pick(0, 6);
    for (int i = 0; i < n; ++i) {
      const double d = chance(0.3)   ? 0.0
                       : chance(0.2) ? 1e-6
                       : chance(0.3) ? real(0.05, 0.3)  // just above what Cairo draws solid
                       : chance(0.5) ? real(0, 5)
                                     : std::stod(text_number());
      text += fmt::format("{}{}", i ? " " : "", d);
    }
    return text;
  }

  std::string points() {
    std::string text;
    const int n = chance(0.05) ? pick(1000, 20000) : pick(0, 12);
    for (int i = 0; i < n; ++i) text += (i ? (chance(0.5) ? "," : " ") : "") + (chance(0.8) ? fmt::format("{}", real(-10, 50)) : text_number());
    return text;
  }

  std::string path() {
    static const char* ops[] = {"M", "L", "Q", "C", "Z", "X", "", "m"};
    std::string text;
    const int n = chance(0.05) ? pick(1000, 10000) : pick(0, 14);
    for (int i = 0; i < n; ++i) {
      text += ops[pick(0, 7)];
      for (int k = pick(0, 6); k > 0; --k) text += " " + (chance(0.8) ? fmt::format("{}", real(-10, 50)) : text_number());
      text += " ";
    }
    return text;
  }

  std::string garbage() {
    std::string text;
    const int n = chance(0.05) ? pick(1000, 4000) : pick(0, 20);
    for (int i = 0; i < n; ++i) {
      switch (pick(0, 4)) {
        case 0: text += char(pick(1, 255)); break;  // not UTF-8 as often as not
        case 1: text += "\xCC\x81"; break;           // a combining mark
        case 2: text += "\xD7\xA9"; break;           // right to left
        case 3: text += "\xF0\x9F\x98\x80"; break;
        default: text += char(pick('a', 'z'));
      }
    }
    text.erase(std::remove(text.begin(), text.end(), '\x1F'), text.end());
    return text;
  }

  std::string text_for(const Rec& r) {
    switch (integer(r[0])) {
      case 7: return garbage();
      case 14: return stops();
      case 18: return dashes();
      case 19: return chance(0.5) ? "" : chance(0.5) ? garbage() : "/no/such/font.ttf";
      case 11: case 12: return points();
      case 15: case 16: return path();
      default: return chance(0.5) ? path() : points();  // a clip's
    }
  }

  // A drawing the modifier `op` applies to.
  Rec drawing(int op) {
    static const int strokes[] = {1, 4, 5, 6, 12, 13, 16};
    static const int shapes[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 15, 16};
    Rec r = record();
    r[0] = op == 18 ? strokes[pick(0, 6)] : op == 19 ? 7 : op == 23 ? 22 : shapes[pick(0, 11)];
    for (int k = 1; k <= 4; ++k)
      if (chance(0.7)) r[k] = real(-10, 50);
    r[7] = chance(0.8) ? real(0.1, 6) : number();
    if (r[0] == 7 && chance(0.8)) r[5] = real(1, 30);
    if (r[0] == 22 && chance(0.8)) r[5] = pick(int(kPicture), int(kRendered) + 1), r[6] = real(0, 1);
    return r;
  }

  Rec record() {
    Rec r;
    for (double& v : r) v = number();
    r[0] = chance(0.95) ? pick(0, 25) : number();
    switch (integer(r[0])) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 12: case 13: case 15: case 16:
        r[8] = color();
        if (chance(0.5)) r[7] = real(0, 6);  // a stroke's width
        break;
      case 7:
        r[8] = color();
        if (chance(0.5)) r[5] = chance(0.8) ? real(1, 30) : number();  // a size
        break;
      case 17: if (chance(0.6)) r[6] = pick(-1, 5); break;
      case 14: if (chance(0.6)) r[6] = pick(0, 2); break;
      case 22:
        if (chance(0.7)) r[5] = pick(int(kPicture), int(kRendered) + 1);
        if (chance(0.5)) r[6] = real(0, 1);
        break;
      case 20: if (chance(0.5)) r[1] = pick(0, 40); break;
      case 18:
        if (chance(0.7)) r[4] = real(-5, 5);  // the dash offset
        if (chance(0.7)) r[3] = real(0, 12);  // the miter limit
        if (chance(0.7)) r[1] = pick(0, 3), r[2] = pick(0, 3);
        break;
      case 25: if (chance(0.7)) r[1] = pick(-1, 8); break;
      case 24:
        r[8] = color();
        for (int k = 1; k <= 3; ++k)
          if (chance(0.7)) r[k] = real(-4, 8);
        break;
      case 10:  // a plausible transform as often as not
        if (chance(0.5)) {
          const double turn = real(-3.2, 3.2), scale = real(0.2, 3);
          r = {10, scale * std::cos(turn), scale * std::sin(turn), -scale * std::sin(turn), scale * std::cos(turn),
               real(-20, 20), real(-20, 20), 0, 0};
        }
        break;
    }
    return r;
  }
};

struct Picture {
  std::vector<std::uint8_t> bgra;
  bool operator==(const Picture&) const = default;
};

Picture draw(const std::vector<Rec>& records, const std::vector<std::string>& texts) {
  std::vector<double> flat;
  for (const Rec& r : records) flat.insert(flat.end(), r.begin(), r.end());
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? "\x1F" : "") + texts[i];
  CanvasDisplayList list;
  set_display_list(list, flat.data(), std::int32_t(flat.size()), joined.c_str());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  paint_canvas(cr, list, float(kSize), float(kSize), 1);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Picture picture;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < kSize; ++y)
    picture.bgra.insert(picture.bgra.end(), data + y * cairo_image_surface_get_stride(surface),
                        data + y * cairo_image_surface_get_stride(surface) + kSize * 4);
  cairo_surface_destroy(surface);
  return picture;
}

std::string describe(const std::vector<Rec>& records, const std::vector<std::string>& texts) {
  std::string out;
  for (const Rec& r : records) out += fmt::format("  {}\n", fmt::join(r, ", "));
  for (const std::string& t : texts) out += fmt::format("  text ({} bytes): {:.120}\n", t.size(), t);
  return out;
}

// Fails the run, naming the seed, when one list stalls: a stalled replay
// would otherwise only show as the whole test timing out.
class Watchdog {
 public:
  Watchdog() : thread_([this] { watch(); }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void start(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    seed_ = seed, since_ = std::chrono::steady_clock::now();
  }

 private:
  void watch() {
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::lock_guard lock(mutex_);
      if (std::chrono::steady_clock::now() - since_ > std::chrono::seconds(20)) {
        std::fprintf(stderr, "seed %llu has drawn for twenty seconds\n", static_cast<unsigned long long>(seed_));
        std::abort();
      }
    }
  }
  std::mutex mutex_;
  std::uint64_t seed_ = 0;
  std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

class CanvasModel : public testing::ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    const std::vector<std::uint8_t> small = testing::png_of(3, 2, {255, 0, 0, 255});
    ASSERT_EQ(orv_xaml_image_register(kPicture, small.data(), std::int32_t(small.size())), 1);
    const std::uint8_t none[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    ASSERT_EQ(orv_xaml_image_register(kNoPicture, none, std::int32_t(sizeof none)), 1);
    std::vector<std::uint8_t> huge = testing::png_of(1, 1);
    // The header's width and height, each 2^30: its checksum no longer
    // matches, as a damaged file's would not.
    for (int at : {16, 20}) huge[at] = 0x40, huge[at + 1] = huge[at + 2] = huge[at + 3] = 0;
    ASSERT_EQ(orv_xaml_image_register(kHugePicture, huge.data(), std::int32_t(huge.size())), 1);
  }
};

TEST_F(CanvasModel, HostileDrawingLeavesTheDrawingAfterItAsItIsAlone) {
  Watchdog watchdog;
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) {
    watchdog.start(seed);
    Generator g(seed);
    std::vector<Rec> records;
    std::vector<std::string> texts;
    auto add = [&](const Rec& r) {
      records.push_back(r);
      if (takes_text(r)) texts.push_back(g.text_for(r));
    };
    // Restores with nothing saved change nothing.
    for (int i = g.pick(0, 2); i > 0; --i) add({9});
    add({8});
    int depth = 0;
    for (int i = 0, n = g.pick(1, 40); i < n; ++i) {
      Rec r = g.record();
      if (integer(r[0]) == 8) ++depth;
      if (integer(r[0]) == 9 && depth-- == 0) r[0] = 8, depth = 1;  // never the outer save's
      add(r);
      // Modifiers mostly come right before the drawing they are for.
      const int op = integer(r[0]);
      if ((op == 14 || op == 18 || op == 19 || op == 21 || op == 23) && g.chance(0.7)) add(g.drawing(op));
    }
    // Some lists are also rendered off screen at sizes and scales as sent.
    if (g.chance(0.2)) {
      std::vector<double> flat;
      for (const Rec& r : records) flat.insert(flat.end(), r.begin(), r.end());
      std::string joined;
      for (const std::string& t : texts) joined += t + "\x1F";
      const std::int32_t w = g.chance(0.8) ? g.pick(1, 64) : g.pick(-2, 20000);
      const std::int32_t h = g.chance(0.8) ? g.pick(1, 64) : g.pick(-2, 3);
      const std::int32_t answer =
          orv_xaml_canvas_bitmap(kRendered, flat.data(), std::int32_t(flat.size()), joined.c_str(), w, h, g.number());
      EXPECT_TRUE(answer == 0 || answer == 1) << "seed " << seed;
    }
    for (int i = depth + 1; i > 0; --i) add({9});
    // A drawing of nothing takes up what the list left pending for the next one.
    add(testing::fill_rect(0, 0, 0, 0, 0));

    // The sound part: an opaque ground, then a solid rectangle on top of
    // gradients, a conic sweep, a dashed stroke, a picture and a
    // translucent ellipse.
    std::vector<Rec> sound;
    std::vector<std::string> sound_texts;
    sound.push_back(testing::fill_rect(0, 0, kSize, kSize, 0xFFFFFFFF));  // over all the hostile part drew
    sound.push_back({14, 0, 0, 1, 1, 0, 0});
    sound_texts.push_back("0 FF00FF00 1 FF0000FF");
    sound.push_back(testing::fill_rect(2, 2, 20, 12, 0));
    sound.push_back({14, 0.5, 0.5, 30, 0, 0, 2});
    sound_texts.push_back("0 FFFF0000 0.5 FF00FF00 1 FFFF0000");
    sound.push_back(testing::fill_rect(22, 2, 16, 16, 0));
    sound.push_back({18, 0, 0, 10, 0});
    sound_texts.push_back("3 2");
    sound.push_back({6, 2, 30, 38, 30, 0, 0, 2, double(0xFF102030)});
    sound.push_back({22, 24, 20, 12, 8, double(kPicture), 1});
    sound.push_back({3, 4, 24, 14, 10, 0, 0, 0, double(0x80FF8000)});  // translucent, edges smoothed
    const int x = g.pick(0, 30), y = g.pick(0, 30), w = g.pick(1, 9), h = g.pick(1, 9);
    const std::uint32_t solid = 0xFF000000u | std::uint32_t(g.random() & 0xFFFFFF);
    sound.push_back(testing::fill_rect(x, y, w, h, solid));

    const Picture alone = draw(sound, sound_texts);
    records.insert(records.end(), sound.begin(), sound.end());
    texts.insert(texts.end(), sound_texts.begin(), sound_texts.end());
    const Picture after = draw(records, texts);
    // The rectangle's own pixels, premultiplied BGRA of an opaque colour.
    int off = 0;
    for (int py = y; py < std::min(kSize, y + h); ++py)
      for (int px = x; px < std::min(kSize, x + w); ++px) {
        const std::uint8_t* p = &after.bgra[(std::size_t(py) * kSize + px) * 4];
        off += !(p[0] == (solid & 0xFF) && p[1] == (solid >> 8 & 0xFF) && p[2] == (solid >> 16 & 0xFF) && p[3] == 0xFF);
      }
    EXPECT_EQ(off, 0) << "seed " << seed << ": pixels of the last rectangle off\n" << describe(records, texts);
    if (!(after == alone)) {
      std::size_t at = 0;
      while (after.bgra[at] == alone.bgra[at]) ++at;
      ADD_FAILURE() << "seed " << seed << ": drawn differently after the hostile part, first at pixel ("
                    << at / 4 % kSize << ", " << at / 4 / kSize << ")\n"
                    << describe(records, texts);
    }
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::canvas_model
