// The text measurement cache under random use, kept in step with a plain
// model: a set of key texts that empties whole when it holds 512 entries or
// the next one would take its texts and families past a mebibyte. Texts,
// sizes, weights, styles and families are drawn so that keys differ in one
// part only, texts run around the eight bytes compared at a time, hashes
// collide in the families they leave out, and huge texts come now and
// then; the backend at times has no answer. After every measurement the
// backend was asked exactly when the model misses, the answer is the
// backend's for that text and size (or the estimate without one), and the
// cache holds the model's number of entries.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <string>

#include <fmt/format.h>

#include "orv/core/text/text_measure_cache.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::text {
namespace {

class TextCacheModel {
 public:
  TextCacheModel(std::uint64_t seed, orv::testing::FakeBackend& backend) : random_(seed), backend_(backend) {
    backend_.text_measurer = [this](std::string_view text, double size) -> std::optional<orv_spec::TextMetrics> {
      ++asked_;
      if (!answers_) return std::nullopt;
      return metrics_for(text, size);
    };
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) step(i);
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  // What the backend measures: distinct for every text and size.
  static orv_spec::TextMetrics metrics_for(std::string_view text, double size) {
    orv_spec::TextMetrics m;
    m.ink_width = double(std::hash<std::string_view>{}(text) % 100000) + size;
    m.layout_height = size;
    return m;
  }

  std::string text() {
    if (pick(200) == 0) return std::string(kTextCacheByteLimit / 3 + pick(3), char('a' + pick(3)));
    const std::size_t lengths[] = {0, 1, 7, 8, 9, 15, 16, 17};
    std::string t(lengths[pick(std::size(lengths))], 'x');
    for (char& c : t) c = char('a' + pick(3));
    return t;
  }
  TextFont font() {
    const std::optional<std::string> families[] = {std::nullopt, "", "a", "ab", "Segoe UI", "Consolas"};
    const std::uint8_t weights[] = {kWeightUnset, 0, 3, 8};
    return {families[pick(std::size(families))], std::uint8_t(pick(2)), weights[pick(std::size(weights))]};
  }
  double size() {
    const double sizes[] = {12, 12, 13, std::nextafter(12.0, 13.0), 0.0, -0.0};
    return sizes[pick(std::size(sizes))];
  }

  void step(int i) {
    const std::string t = text();
    const double s = size();
    const TextFont f = font();
    answers_ = pick(10) != 0;
    std::string key;
    compose_text_key(key, t, s, f);
    const bool hit = keys_.contains(key);
    const std::size_t before = asked_;
    const orv_spec::TextMetrics got = measure_text_cached(t, s, f);
    const std::string where = fmt::format("step {}: {} bytes at {} in family {}", i, t.size(), s,
                                          f.family.value_or("(none)"));
    ASSERT_EQ(asked_ - before, hit ? 0u : 1u) << where;
    if (hit || answers_) {
      EXPECT_EQ(got, metrics_for(t, s)) << where;
    } else {
      EXPECT_EQ(got, orv_spec::estimate_text_metrics(t, s)) << where;
    }
    if (!hit && answers_) {
      const std::size_t key_bytes = (f.family ? f.family->size() : 0) + t.size();
      if (keys_.size() >= kTextCacheLimit || bytes_ + key_bytes > kTextCacheByteLimit) {
        keys_.clear();
        bytes_ = 0;
      }
      keys_.insert(key);
      bytes_ += key_bytes;
    }
    ASSERT_EQ(text_cache_size(), keys_.size()) << where;
  }

  std::mt19937_64 random_;
  orv::testing::FakeBackend& backend_;
  std::set<std::string> keys_;
  std::size_t bytes_ = 0;
  std::size_t asked_ = 0;
  bool answers_ = true;
};

TEST(TextCacheModel, RandomMeasurementsHitAndMissAsThePlainModelSays) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 20, [](std::uint64_t seed) {
    orv_core::testing::InstalledTree installed;
    TextCacheModel(seed, *installed.fake).run(3000);
  });
}

}  // namespace
}  // namespace orv_core::text
