// Containers from other applications may hold anything. Valid containers
// are built, then damaged where it matters (counts, lengths, names, the
// magic, the end) or anywhere, and decoded; a plain reading of the container
// rules, step by step, must agree on every one: the same payload, or
// nothing from both.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/spec/drag_payload.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_spec::drag_payload_model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- the reference ------------------------------------------------------------------

bool valid_name(const std::string& name) {
  const std::string allowed = "!#$&+-./^_";
  if (name.size() > 255) return false;
  // Exactly one slash is needed, with text on both sides: "a/b" passes, while "/b", "a/", "a/b/c"
  // and the empty name fail.
  const std::size_t slash = name.find('/');
  if (slash == std::string::npos || slash == 0 || slash == name.size() - 1) return false;
  if (name.find('/', slash + 1) != std::string::npos) return false;
  for (char c : name) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && allowed.find(c) == std::string::npos) return false;
  }
  return true;
}

// One cursor moves only past bytes already known to be there, so bytes.size() - at never wraps
// below zero. The first broken rule drops the whole payload, including items read before it.
std::optional<DragPayload> reference_decode(const Bytes& bytes) {
  // The length is given because the magic holds a NUL, where a view of the bare literal would end
  // after six bytes.
  const std::string_view magic("ORVDND\x00\x01", 8);
  if (bytes.size() > 67108864 || bytes.size() < 8 || std::string_view(reinterpret_cast<const char*>(bytes.data()), 8) != magic)
    return std::nullopt;
  std::size_t at = 8;
  auto u32 = [&](std::uint32_t& value) {
    if (bytes.size() - at < 4) return false;
    value = 0;
    // The least significant byte is stored first, so the loop runs from the highest down: 01 02 00
    // 00 reads as 2 << 8 | 1 = 513.
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    at += 4;
    return true;
  };
  std::uint32_t items = 0;
  if (!u32(items) || items == 0 || items > 256) return std::nullopt;
  DragPayload payload;
  for (std::uint32_t i = 0; i < items; ++i) {
    std::uint32_t count = 0;
    if (!u32(count) || count == 0 || count > 32) return std::nullopt;
    DragItem item;
    for (std::uint32_t r = 0; r < count; ++r) {
      std::uint32_t name_length = 0, data_length = 0;
      // This one test covers both lengths, so the results of the two reads below need no check.
      if (bytes.size() - at < 8) return std::nullopt;
      u32(name_length), u32(data_length);
      if (name_length > 255 || bytes.size() - at < name_length) return std::nullopt;
      const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + name_length));
      at += name_length;
      // Names of valid characters are ASCII, so they are valid UTF-8 too.
      if (!valid_name(name) || name == "application/vnd.orv.transfer") return std::nullopt;
      // Names must differ within one item only; another item may use the same name again.
      for (const DragRepresentation& earlier : item.representations)
        if (earlier.type_name == name) return std::nullopt;
      // A zero length passes and gives a representation with empty data.
      if (bytes.size() - at < data_length) return std::nullopt;
      const std::string data(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + data_length));
      at += data_length;
      item.representations.push_back({name, make_drag_bytes(data)});
    }
    payload.items.push_back(std::move(item));
  }
  // The items must use up the container exactly, so a single byte left over refuses it.
  if (at != bytes.size()) return std::nullopt;
  return payload;
}

// --- valid containers and their damage ---------------------------------------------

class Generator {
 public:
  // The seed alone fixes the payload and its damage, so the seed printed by a failed assertion is
  // enough to repeat the case.
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Stays within the reference's limits, 1 to 256 items of 1 to 32 representations each, so that
  // encoding must succeed. Large counts are drawn rarely to keep most containers small.
  DragPayload payload() {
    static const char* const kNames[] = {"text/plain", "text/uri-list", "image/png", "a/b", "x-y/z+w", "A.B/c^d_e"};
    DragPayload payload;
    for (unsigned i = 0, n = 1 + pick(chance(5) ? 256 : 4); i < n; ++i) {
      DragItem item;
      std::vector<std::string> names(std::begin(kNames), std::end(kNames));
      for (unsigned r = 0, m = 1 + pick(chance(10) ? 32 : 3); r < m; ++r) {
        // The six fixed names are taken in order and later ones are numbered from t/n6, so no item
        // holds a name twice.
        std::string name = r < names.size() ? names[r] : fmt::format("t/n{}", r);
        std::string data(pick(chance(10) ? 300 : 8), '\0');
        for (char& c : data) c = static_cast<char>(rng_());
        item.representations.push_back({name, make_drag_bytes(data)});
      }
      payload.items.push_back(std::move(item));
    }
    return payload;
  }

  // The offsets of the container's counts and lengths, and of its names.
  static void fields(const Bytes& bytes, std::vector<std::size_t>& counts, std::vector<std::size_t>& names) {
    // Reads without bounds checks, so the walk may only be given an undamaged container.
    auto u32 = [&](std::size_t at) {
      return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
             std::uint32_t{bytes[at + 3]} << 24;
    };
    std::size_t at = 8;
    counts.push_back(at);
    const std::uint32_t items = u32(at);
    at += 4;
    for (std::uint32_t i = 0; i < items; ++i) {
      counts.push_back(at);
      const std::uint32_t reps = u32(at);
      at += 4;
      for (std::uint32_t r = 0; r < reps; ++r) {
        counts.push_back(at), counts.push_back(at + 4);
        const std::uint32_t name = u32(at), data = u32(at + 4);
        at += 8;
        // The name's two length fields fill the eight bytes before this offset; the in-app damage
        // steps back over them.
        names.push_back(at);
        at += name + data;
      }
    }
  }

  // Applies none, one or two kinds of damage. The offsets are gathered once, before any of it, so
  // after a cut they may point past the end and are checked before use.
  Bytes damaged(Bytes bytes) {
    std::vector<std::size_t> counts, names;
    fields(bytes, counts, names);
    for (unsigned i = 0, n = pick(3); i < n; ++i) {
      switch (pick(8)) {
        case 0: {  // a count or a length made a neighbour of a limit, or anything
          const std::size_t at = counts[pick(counts.size())];
          if (at + 4 > bytes.size()) break;
          const std::uint32_t values[] = {0, 1, 31, 32, 33, 255, 256, 257, 0xFFFFFFFF, static_cast<std::uint32_t>(rng_())};
          // The other half moves the field's low byte by -2 to 2 and clears the higher bytes: 299
          // (0x12B) becomes 41 to 45. The sum is unsigned, so 0 less 2 becomes 0xFFFFFFFE, a huge
          // length.
          std::uint32_t value = chance(50) ? values[pick(std::size(values))] : bytes[at] + pick(5) - 2u;
          for (int b = 0; b < 4; ++b) bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
          break;
        }
        case 1: {  // a name's byte: another name character, or not one
          if (names.empty()) break;
          const std::size_t at = names[pick(names.size())];
          const char kBytes[] = {'/', ' ', '*', '\x80', '\xc3', 'A', '!', '\0'};
          if (at < bytes.size()) bytes[at] = static_cast<std::uint8_t>(kBytes[pick(std::size(kBytes))]);
          break;
        }
        case 2:  // the magic
          // The mask is 1 to 255, never 0, so the byte does change.
          bytes[pick(8)] ^= static_cast<std::uint8_t>(1 + pick(255));
          break;
        case 3:  // a byte more at the end
          bytes.push_back(static_cast<std::uint8_t>(rng_()));
          break;
        case 4:  // cut short
          bytes.resize(pick(bytes.size() + 1));
          // A further round could pick the magic, which needs all eight bytes to be there.
          if (bytes.size() < 8) return bytes;
          break;
        case 5: {  // the in-app type under a representation's name
          if (names.empty()) break;
          const std::size_t at = names[pick(names.size())] - 8;
          if (at + 8 > bytes.size()) break;
          const std::string inapp = "application/vnd.orv.transfer";
          Bytes replaced(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
          std::size_t old_length = 0;
          for (int b = 3; b >= 0; --b) old_length = old_length << 8 | bytes[at + static_cast<std::size_t>(b)];
          // The new lengths are 28 for the name and 0 for the data. If the old data was empty too,
          // the container stays well formed and only the forbidden name can refuse it.
          for (std::uint32_t v : {static_cast<std::uint32_t>(inapp.size()), static_cast<std::uint32_t>(0)})
            for (int b = 0; b < 4; ++b) replaced.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
          replaced.insert(replaced.end(), inapp.begin(), inapp.end());
          // The data stays behind as bytes that the next field must explain.
          const std::size_t rest = at + 8 + old_length;
          if (rest <= bytes.size()) replaced.insert(replaced.end(), bytes.begin() + static_cast<std::ptrdiff_t>(rest), bytes.end());
          // The new name shifts what follows it, so the gathered offsets no longer fit and no
          // further round may use them.
          return replaced;
        }
        default:  // any byte
          if (!bytes.empty()) bytes[pick(bytes.size())] = static_cast<std::uint8_t>(rng_());
          break;
      }
    }
    return bytes;
  }

  // Gives 0 to n - 1; n must not be 0, as it is the divisor.
  unsigned pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }

 private:
  std::mt19937_64 rng_;
};

TEST(DragPayloadModel, DamagedContainersDecodeAsTheRulesSay) {
  std::size_t decoded = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Generator generator(seed);
    const auto encoded = encode_drag_payload(generator.payload());
    ASSERT_TRUE(encoded) << "seed " << seed;
    const Bytes bytes = generator.chance(20) ? *encoded : generator.damaged(*encoded);
    const auto actual = decode_drag_payload(bytes);
    const auto expected = reference_decode(bytes);
    // Agreement on success is asserted first, so expected can be dereferenced below whenever
    // actual holds a payload.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << "seed " << seed << ", " << bytes.size() << " bytes";
    if (actual) {
      ASSERT_TRUE(*actual == *expected) << "seed " << seed;
    }
    decoded += actual.has_value();
  });
  // Damage that keeps a container valid (a data byte, a name character) is
  // common enough that both answers are seen.
  if (orv::testing::seeds_tell_shares(seeds)) {
    // About 47 in 100 containers reach the decoders unchanged: the 20 left alone here, and a third
    // of the other 80, for which damaged draws no rounds. A tenth is thus a loose lower bound.
    EXPECT_GT(decoded, seeds / 10);
    EXPECT_LT(decoded, seeds);
  }
}

}  // namespace
}  // namespace orv_spec::drag_payload_model
