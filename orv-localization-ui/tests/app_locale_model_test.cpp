#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization/state.hpp"
#include "orv/localization_ui/app_locale.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/scoped_env.hpp"

namespace orv_localization_ui {
namespace {

using orv_localization::Catalog;

constexpr Catalog kAppCatalogs[] = {{"en", "hi = Hi\n"},    {"ar", "hi = مرحبا\n"}, {"fr", "hi = Salut\n"},
                                    {"he-IL", "hi = שלום\n"}, {"zh-CN", "hi = 你好\n"}, {"ur", "hi = سلام\n"}};

// The start-up choice as the rules give it: the forced locale alone (when it
// is UTF-8), else the preferred ones; a candidate, with "_" read as "-", is
// taken when a catalogue has it whole, without its Unicode extension or by
// its language, or when it is a pseudo-locale; else the default. The layout
// runs right to left when the chosen tag's first part, before "-" or "_",
// is one of the right-to-left languages in any ASCII case.
struct LocaleModel {
  std::optional<std::string> forced;
  std::vector<std::string> preferred;
  std::string default_locale;

  static bool has_catalog(std::string_view key) {
    return std::any_of(std::begin(kAppCatalogs), std::end(kAppCatalogs),
                       [&](const Catalog& c) { return c.locale == key; });
  }
  std::string chosen() const {
    std::vector<std::string> candidates = preferred;
    if (forced && orv::utf8::is_valid(*forced)) candidates = {*forced};
    for (std::string tag : candidates) {
      std::replace(tag.begin(), tag.end(), '_', '-');
      const std::string base = tag.substr(0, tag.find("-u-"));
      const std::string language = tag.substr(0, tag.find('-'));
      if (has_catalog(tag) || has_catalog(base) || has_catalog(language)) return tag;
      if (tag.size() >= 3 && tag.ends_with("-XA")) return tag;
    }
    return default_locale;
  }
  static bool right_to_left(std::string_view tag) {
    const std::string first = orv::ascii::lowered(tag.substr(0, tag.find_first_of("-_")));
    for (std::string_view code : {"ar", "he", "iw", "fa", "ur", "ps", "sd", "ug", "yi", "dv", "ku"})
      if (first == code) return true;
    return false;
  }
};

// Tags as users, shells and preference files write them, well and badly.
std::string awkward_tag(std::mt19937_64& random) {
  static const std::string kPieces[] = {"ar", "AR", "he", "iw", "ur", "fa", "en", "fr", "zh", "ku", "arb", "a",
                                        "-", "_", "EG", "IL", "CN", "Hans", "-u-", "ca-x", "-XA", "XA", "\xFF",
                                        "\xC3\xA9", " ", ".UTF-8", "@latin", std::string(300, 'a')};
  std::string out;
  for (std::size_t n = random() % 4; n > 0; --n) out += kPieces[random() % std::size(kPieces)];
  return out;
}

// The direction is also read from raw tags (the system settings read
// ORV_LOCALE itself), so the rule is held to the unnegotiated tags too.
TEST(AppLocaleModel, RandomLocalesChooseTheRulesLocaleAndDirection) {
  orv::testing::for_each_model_seed(1, 400, [&](std::uint64_t seed) {
    std::mt19937_64 random(seed);
    LocaleModel model;
    if (random() % 4 != 0) model.forced = awkward_tag(random);
    for (std::size_t n = random() % 3; n > 0; --n) model.preferred.push_back(awkward_tag(random));
    model.default_locale = random() % 2 ? "en" : "ar";

    orv::testing::ScopedEnv env;
    if (model.forced) env.set("ORV_LOCALE", *model.forced);
    else env.unset("ORV_LOCALE");
    // Localisation is per thread: each case starts on a thread of its own.
    std::string locale;
    std::vector<bool> directions;
    std::thread([&] {
      orv_localization::add_preferred_locales(model.preferred);
      set_layout_rtl_sink([&](bool rtl) { directions.push_back(rtl); });
      bind_app_locale(model.default_locale, kAppCatalogs);
      locale = orv_localization::current_locale_signal().get_untracked();
      set_layout_rtl_sink(nullptr);
    }).join();

    for (const std::string& tag : model.preferred)
      EXPECT_EQ(is_rtl_language(tag), LocaleModel::right_to_left(tag)) << '"' << tag << '"';
    if (model.forced) {
      EXPECT_EQ(is_rtl_language(*model.forced), LocaleModel::right_to_left(*model.forced)) << *model.forced;
    }
    const std::string chosen = model.chosen();
    EXPECT_EQ(locale, chosen) << "seed " << seed << ", ORV_LOCALE \"" << model.forced.value_or("<unset>") << '"';
    EXPECT_EQ(directions, std::vector<bool>{LocaleModel::right_to_left(chosen)})
        << "seed " << seed << ", chosen \"" << chosen << '"';
  });
}

}  // namespace
}  // namespace orv_localization_ui
