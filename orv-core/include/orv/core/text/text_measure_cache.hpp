#pragma once
// Text measured by the backend, cached per thread by text, size and font.
// When the backend cannot measure (no tree, the tree busy with an enclosing
// call, or no answer) the answer is an estimate, which is not cached.

#include <cstddef>
#include <string>
#include <string_view>

#include "orv/core/text/text_font.hpp"
#include "orv/spec/font/text_metrics.hpp"

namespace orv_core::text {

inline constexpr std::size_t kTextCacheLimit = 512;
// The texts and families the entries hold, together: far above 512 labels,
// so only a few huge texts (from tile data, say) reach it.
inline constexpr std::size_t kTextCacheByteLimit = std::size_t{1} << 20;

orv_spec::TextMetrics measure_text_cached(std::string_view text, double size, const TextFont& font);

// The key's text: "bits(size) in hex:weight:style:family length:family"
// then the text; the family's length keeps family "ab" + text "c" apart
// from "a" + "bc". Two measurements share a cache entry exactly when their
// key texts are equal; a lookup compares the parts without composing it.
void compose_text_key(std::string& key, std::string_view text, double size, const TextFont& font);

std::size_t text_cache_size();

}  // namespace orv_core::text
