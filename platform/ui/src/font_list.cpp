/*
 * Lists the fonts fontconfig knows, grouped into families with one face per listed pattern. The
 * configuration is loaded first, then a pattern without constraints is matched, and names are
 * picked in English where tagged so. Families keep the order in which they first turn up.
 */
#include "orv/ui/font_list.hpp"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

#include "orv/ui/font_config.hpp"

namespace orv_ui {
namespace {

// The value of `object` at the index whose language (in `lang_object`) is
// English, else the first.
std::string english_or_first(FcPattern* p, const char* object, const char* lang_object) {
  FcChar8* first = nullptr;
  if (FcPatternGetString(p, object, 0, &first) != FcResultMatch) return {};
  FcChar8* lang = nullptr;
  // Names and languages pair up by index: with languages "ja", "en", the name at index 1 is
  // returned. Only the exact tag "en" counts.
  for (int i = 0; FcPatternGetString(p, lang_object, i, &lang) == FcResultMatch; ++i) {
    if (std::strcmp(reinterpret_cast<const char*>(lang), "en") != 0) continue;
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, i, &value) == FcResultMatch) return reinterpret_cast<const char*>(value);
  }
  return reinterpret_cast<const char*>(first);
}

}  // namespace

std::vector<FontFamily> installed_font_families() {
  load_font_config();
  std::vector<FontFamily> families;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_WEIGHT, FC_SLANT, nullptr),
      FcObjectSetDestroy);
  if (!pattern || !objects) return families;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(FcFontList(nullptr, pattern.get(), objects.get()),
                                                             FcFontSetDestroy);
  if (!set) return families;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    std::string family = english_or_first(font, FC_FAMILY, FC_FAMILYLANG);
    // Without a family name there is nothing to group by, so the font is dropped; a missing style
    // only leaves the face's name empty.
    if (family.empty()) continue;
    FontFace face;
    face.name = english_or_first(font, FC_STYLE, FC_STYLELANG);
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) != FcResultMatch) {
      int w = FC_WEIGHT_REGULAR;
      if (FcPatternGetInteger(font, FC_WEIGHT, 0, &w) == FcResultMatch) weight = w;
    }
    // Fontconfig has its own weight scale: its regular, 80, becomes 400 here, which is also the
    // result when no weight could be read.
    face.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    face.italic = slant != FC_SLANT_ROMAN;
    FontFamily* into = nullptr;
    // Fonts of one family need not be adjacent, so all families so far are searched. The pointer
    // is used before the vector can grow again, which could invalidate it.
    for (FontFamily& f : families)
      if (f.name == family) into = &f;
    if (!into) into = &families.emplace_back(FontFamily{family, {}});
    into->faces.push_back(std::move(face));
  }
  return families;
}

}  // namespace orv_ui
