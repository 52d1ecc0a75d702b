#include "orv/core/text/text_measure_cache.hpp"

#include <bit>
#include <cstdint>
#include <unordered_map>

#include <fmt/format.h>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/shell/thread_record.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/any_value.hpp"

namespace orv_core::text {
namespace {

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct TextCache {
  std::unordered_map<std::string, orv_spec::TextMetrics, TransparentHash, std::equal_to<>> entries;
  std::string key;  // reused, so a lookup allocates nothing once it has grown
};

orv::BorrowCell<TextCache>& cache() { return shell::thread_record<orv::BorrowCell<TextCache>>(); }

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
  {
    auto c = cache().borrow_mut();
    compose_text_key(c->key, text, size, font);
    if (const auto it = c->entries.find(std::string_view(c->key)); it != c->entries.end())
      return it->second;
  }
  const auto measured = shell::try_backend_call(
      [&](tree::NodeOps& t) { return t.measure_text(text, size, tree::AnyValue::of(font)); });
  if (!measured || !*measured) return orv_spec::estimate_text_metrics(text, size);
  auto c = cache().borrow_mut();
  // Emptied whole when full: no per-entry eviction order to keep.
  if (c->entries.size() >= kTextCacheLimit) c->entries.clear();
  // The pump after the call may have measured other texts into the buffer.
  compose_text_key(c->key, text, size, font);
  c->entries.insert_or_assign(c->key, **measured);
  return **measured;
}

std::size_t text_cache_size() { return cache().borrow()->entries.size(); }

}  // namespace orv_core::text
