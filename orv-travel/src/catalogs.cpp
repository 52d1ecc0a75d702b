/*
 * Embeds the translated texts in the program as a constant table, one locale tag with its text per
 * entry, handed out as a read-only span.
 */
#include <array>

#include "catalog_texts.inc"
#include "orv/travel/app.hpp"

namespace orv_travel {

namespace {

// Given with sizeof, an array of 6 bytes yields 5, dropping the closing NUL.
constexpr std::string_view text_of(std::string_view ftl_with_nul) {
  return ftl_with_nul.substr(0, ftl_with_nul.size() - 1);
}

constexpr std::array<orv_localization::Catalog, 7> kCatalogs{{
    {"ar", text_of({kFtl_ar, sizeof kFtl_ar})},
    {"de", text_of({kFtl_de, sizeof kFtl_de})},
    {"en", text_of({kFtl_en, sizeof kFtl_en})},
    {"fr", text_of({kFtl_fr, sizeof kFtl_fr})},
    {"ja", text_of({kFtl_ja, sizeof kFtl_ja})},
    {"ko", text_of({kFtl_ko, sizeof kFtl_ko})},
    {"zh-CN", text_of({kFtl_zh_CN, sizeof kFtl_zh_CN})},
}};

}  // namespace

std::span<const orv_localization::Catalog> app_catalogs() { return kCatalogs; }

}  // namespace orv_travel
