#include "word_stops.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "orv/base/utf8.hpp"

namespace orv_ui {
namespace {

// The text in UTF-16 as the rest of the layer counts it: each sequence
// that is not UTF-8 is the one replacement unit the decoder makes of it.
icu::UnicodeString utf16_of(std::string_view text) {
  icu::UnicodeString units;
  for (std::size_t pos = 0; pos < text.size();) units.append(static_cast<UChar32>(orv::utf8::decode(text, pos)));
  return units;
}

bool all_spaces(const icu::UnicodeString& units, std::int32_t from, std::int32_t to) {
  for (std::int32_t i = from; i < to; i = units.moveIndex32(i, 1))
    if (!u_isUWhiteSpace(units.char32At(i))) return false;
  return from < to;
}

}  // namespace

std::size_t word_stop_beside(std::string_view text, std::size_t utf16_offset, bool forward) {
  const icu::UnicodeString units = utf16_of(text);
  const std::int32_t length = units.length();
  auto at = static_cast<std::int32_t>(std::min<std::size_t>(utf16_offset, std::size_t(length)));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale::getDefault(), status));
  // Without the break rules the whole text is one word.
  if (U_FAILURE(status) || !words) return forward ? std::size_t(length) : 0;
  words->setText(units);
  // The word rules look through joiners and marks, so they may break inside
  // a cluster (between the halves of a flag after a joiner): the caret only
  // stops between clusters.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status)) clusters.reset();
  if (clusters) clusters->setText(units);
  const auto between_clusters = [&](std::int32_t at) { return !clusters || clusters->isBoundary(at); };
  const auto following = [&](std::int32_t from) {
    std::int32_t to = words->following(from);
    while (to > 0 && to < length && !between_clusters(to)) to = words->following(to);
    return to;
  };
  const auto preceding = [&](std::int32_t from) {
    std::int32_t to = words->preceding(from);
    while (to > 0 && !between_clusters(to)) to = words->preceding(to);
    return to;
  };
  if (forward) {
    if (at >= length) return std::size_t(length);
    std::int32_t next = following(at);
    if (!all_spaces(units, at, next)) at = next;
    while (at < length && all_spaces(units, at, next = following(at))) at = next;
    return std::size_t(at);
  }
  while (at > 0) {
    const std::int32_t before = preceding(at);
    if (!all_spaces(units, before, at)) return std::size_t(before);
    at = before;
  }
  return 0;
}

}  // namespace orv_ui
