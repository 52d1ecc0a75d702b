/*
 * Installs the catalogues, then reads the resulting locale once and hands its direction to a sink
 * held per thread. The sink therefore has to be set on the binding thread, and before
 * bind_app_locale, to receive the direction.
 */
#include "orv/localization_ui/app_locale.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "orv/base/ascii.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization/state.hpp"

namespace orv_localization_ui {
namespace {

std::function<void(bool)>& layout_rtl_sink() {
  thread_local std::function<void(bool)> sink;
  return sink;
}

}  // namespace

bool is_rtl_language(std::string_view locale) {
  static constexpr std::array<std::string_view, 11> kRightToLeft = {"ar", "he", "iw", "fa", "ur", "ps",
                                                                    "sd", "ug", "yi", "dv", "ku"};
  // Without a separator find_first_of gives npos and the whole tag is kept: "AR-eg" becomes "ar",
  // "he" stays, and "-ar" leaves an empty string that matches nothing.
  const std::string language = orv::ascii::lowered(locale.substr(0, locale.find_first_of("-_")));
  return std::find(kRightToLeft.begin(), kRightToLeft.end(), language) != kRightToLeft.end();
}

void set_layout_rtl_sink(std::function<void(bool rtl)> sink) { layout_rtl_sink() = std::move(sink); }

void bind_app_locale(std::string_view default_locale, std::span<const orv_localization::Catalog> catalogs) {
  orv_localization::install_app_catalogs(default_locale, catalogs);
  // Untracked: the caller must not re-run when the locale changes later.
  std::string locale = orv_localization::current_locale_signal().get_untracked();
  if (auto& sink = layout_rtl_sink()) sink(is_rtl_language(locale));
}

}  // namespace orv_localization_ui
