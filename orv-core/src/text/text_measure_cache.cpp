#include "orv/core/text/text_measure_cache.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/any_value.hpp"

namespace orv_core::text {
namespace {

// A key as the caller passes it, looked up without composing or copying:
// the same parts as the key text, which encodes exactly these.
struct TextKeyView {
  std::uint64_t size_bits = 0;
  std::uint32_t weight = 0;
  std::uint8_t style = 0;
  std::string_view family;
  std::string_view text;
};

TextKeyView key_view(std::string_view text, double size, const TextFont& font) {
  return {std::bit_cast<std::uint64_t>(size), weight_number(font), font.style,
          font.family ? std::string_view(*font.family) : std::string_view(), text};
}

// Word-at-a-time reads, inlined: keys are short, so a call into a
// general hash or compare would cost more than the work.
std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The bytes as words; a short tail is read as the last whole word
// overlapping the one before.
template <class Word>
void for_each_word(std::string_view bytes, Word&& word) {
  const std::size_t size = bytes.size();
  if (size < 8) {
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < size; ++i) last |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    word(last);
    return;
  }
  for (std::size_t i = 0; i + 8 <= size; i += 8) word(word_at(bytes.data() + i));
  if (size % 8 != 0) word(word_at(bytes.data() + size - 8));
}

// The text's words and the numbers; the family only by its length, since a
// thread measures in few families and a match compares it in full. Each
// word's multiply stands apart, so only a rotate and an add chain them.
std::size_t hash_of(const TextKeyView& key) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
  std::uint64_t h = key.size_bits * 0xC2B2AE3D27D4EB4FULL +
                    ((std::uint64_t{key.weight} << 40) | (std::uint64_t{key.style} << 32) | key.family.size());
  for_each_word(key.text, [&](std::uint64_t w) { h = std::rotl(h, 23) + w * kOdd; });
  h ^= h >> 29;
  h *= kOdd;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() < 8) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  for (std::size_t i = 0; i + 8 <= a.size(); i += 8)
    if (word_at(a.data() + i) != word_at(b.data() + i)) return false;
  return word_at(a.data() + a.size() - 8) == word_at(b.data() + b.size() - 8);
}

struct StoredKey {
  explicit StoredKey(const TextKeyView& key)
      : size_bits(key.size_bits), weight(key.weight), style(key.style),
        family_size(key.family.size()), chars(key.family) {
    chars += key.text;
  }
  bool matches(const TextKeyView& key) const {
    const std::string_view stored = chars;
    return size_bits == key.size_bits && weight == key.weight && style == key.style &&
           family_size == key.family.size() && stored.size() == key.family.size() + key.text.size() &&
           same_bytes(stored.substr(0, family_size), key.family) &&
           same_bytes(stored.substr(family_size), key.text);
  }
  std::uint64_t size_bits;
  std::uint32_t weight;
  std::uint8_t style;
  std::size_t family_size;
  std::string chars;  // the family, then the text
};

// The entries in insertion order, found through a flat table of hashes at
// most half full, so a hit is one hash, a probe or two and one comparison.
class TextCache {
 public:
  TextCache() { entries_.reserve(kTextCacheLimit); }  // never moves, so slots point into it

  const orv_spec::TextMetrics* find(const TextKeyView& key, std::size_t hash) const {
    for (std::size_t i = hash & kMask;; i = (i + 1) & kMask) {
      const Slot& slot = slots_[i];
      if (!slot.entry) return nullptr;
      if (slot.hash == hash && slot.entry->key.matches(key)) return &slot.entry->metrics;
    }
  }
  void insert(const TextKeyView& key, std::size_t hash, const orv_spec::TextMetrics& metrics) {
    // Emptied whole when full: no per-entry eviction order to keep.
    const std::size_t key_bytes = key.family.size() + key.text.size();
    if (entries_.size() >= kTextCacheLimit || bytes_ + key_bytes > kTextCacheByteLimit) clear();
    for (std::size_t i = hash & kMask;; i = (i + 1) & kMask) {
      Slot& slot = slots_[i];
      if (!slot.entry) {
        slot = {hash, &entries_.emplace_back(Entry{StoredKey(key), metrics})};
        bytes_ += key_bytes;
        return;
      }
      if (slot.hash == hash && slot.entry->key.matches(key)) {
        slot.entry->metrics = metrics;
        return;
      }
    }
  }
  std::size_t size() const { return entries_.size(); }

 private:
  static constexpr std::size_t kSlots = 2 * std::bit_ceil(kTextCacheLimit);
  static constexpr std::size_t kMask = kSlots - 1;
  struct Entry {
    StoredKey key;
    orv_spec::TextMetrics metrics;
  };
  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;
  };
  void clear() {
    entries_.clear();
    slots_.fill(Slot{});
    bytes_ = 0;
  }

  std::array<Slot, kSlots> slots_{};
  std::vector<Entry> entries_;
  std::size_t bytes_ = 0;  // the keys' family and text bytes
};

using CacheCell = orv::BorrowCell<TextCache>;

// The thread's record, its address kept so that a hit skips the record's
// first-use checks; the slot's state still guards the thread's end.
CacheCell& cache() {
  thread_local CacheCell* cell = nullptr;
  if (cell && shell::thread_record_slot<CacheCell>() == shell::SlotState::alive) [[likely]]
    return *cell;
  cell = &shell::thread_record<CacheCell>();
  return *cell;
}

// The miss path, kept out of the hit's way.
[[gnu::noinline]] orv_spec::TextMetrics measure_and_remember(std::string_view text, double size,
                                                            const TextFont& font, std::size_t hash) {
  const auto measured = shell::try_backend_call(
      [&](tree::NodeOps& t) { return t.measure_text(text, size, tree::AnyValue::of(font)); });
  if (!measured || !*measured) return orv_spec::estimate_text_metrics(text, size);
  cache().borrow_mut()->insert(key_view(text, size, font), hash, **measured);
  return **measured;
}

}  // namespace

void compose_text_key(std::string& key, std::string_view text, double size, const TextFont& font) {
  key.clear();
  const std::string_view family = font.family ? std::string_view(*font.family) : std::string_view();
  fmt::format_to(std::back_inserter(key), "{:x}:{}:{}:{}:", std::bit_cast<std::uint64_t>(size),
                 weight_number(font), font.style, family.size());
  key += family;
  key += text;
}

orv_spec::TextMetrics measure_text_cached(std::string_view text, double size, const TextFont& font) {
  const TextKeyView key = key_view(text, size, font);
  const std::size_t hash = hash_of(key);
  {
    auto c = cache().borrow_mut();
    if (const auto* hit = c->find(key, hash)) return *hit;
  }
  return measure_and_remember(text, size, font, hash);
}

std::size_t text_cache_size() { return cache().borrow()->size(); }

}  // namespace orv_core::text
