/*
 * Checks that a text built once follows the locale and its argument signals when resolved again,
 * and that the layout direction is sent only at binding. The cases that depend on the locale run
 * on a fresh thread; those with effects change signals and then drain the runtime before reading
 * results.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "orv/localization/negotiation.hpp"
#include "orv/localization_ui/app_locale.hpp"
#include "orv/localization_ui/localized_text.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_localization_ui {
namespace {

using orv_localization::Catalog;
using orv_localization::CatalogSet;
using orv_localization::current_locale_signal;
using orv_reactive::Effect;
using orv_reactive::Runtime;
using orv_reactive::Signal;

// Localisation and the reactive runtime are per thread: each case gets a
// thread of its own, with ORV_LOCALE as it needs.
template <class F>
void on_fresh_thread(std::optional<std::string> orv_locale, F&& f) {
  // The environment belongs to the whole process, so it is set before the thread starts and
  // cleared only after the join. The join also lets f borrow the caller's locals by reference.
  if (orv_locale) setenv("ORV_LOCALE", orv_locale->c_str(), 1);
  else unsetenv("ORV_LOCALE");
  std::thread(std::forward<F>(f)).join();
  unsetenv("ORV_LOCALE");
}

// Only en and fr choose a form by plural: 1 gives "One night" in en, while ja writes the number
// directly, so 3 gives "3泊".
constexpr Catalog kApp[] = {
    {"en", "trip_title = Trip to { $city }\nnights = { $n ->\n [one] One night\n *[other] { $n } nights\n}\n"},
    {"ja", "trip_title = { $city }への旅\nnights = { $n }泊\n"},
    {"ar", "trip_title = رحلة إلى { $city }\nnights = { $n } ليالٍ\n"},
    {"fr", "trip_title = Voyage à { $city }\nnights = { $n ->\n [one] Une nuit\n *[other] { $n } nuits\n}\n"},
};

constexpr Catalog kTripCatalogs[] = {{"en", "set_title = Saved trips\n"}, {"fr", "set_title = Voyages enregistrés\n"}};
constexpr CatalogSet kTrip{"trip", "en", kTripCatalogs};

// A stand-in for a view: built once, its label then only updated.
struct Label {
  int builds = 0;
  int updates = 0;
  std::string text;
};

std::string plain(const std::string& text) { return orv_localization::strip_bidi_isolates(text); }

TEST(LocalizedText, OrvLocaleSwitchesEveryTextWithoutRebuildingViews) {
  on_fresh_thread("ja", [] {
    bind_app_locale("en", kApp);
    ASSERT_EQ(current_locale_signal().get_untracked(), "ja");
    std::vector<LocalizedText> texts = {
        LocalizedText::create("trip_title").arg_text("city", std::string("Kyoto")),
        LocalizedText::create("nights").arg_number("n", 3),
        LocalizedText::create("orv_cancel"),
    };
    std::vector<Label> labels(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      labels[i].builds = 1;
      // The effect runs once on creation and keeps references to both vectors, so neither may be
      // resized or destroyed while it can still run.
      Effect::create([&labels, &texts, i] {
        labels[i].text = plain(texts[i].resolve());
        ++labels[i].updates;
      });
    }
    EXPECT_EQ(labels[0].text, "Kyotoへの旅");
    EXPECT_EQ(labels[1].text, "3泊");
    EXPECT_EQ(labels[2].text, "キャンセル");

    current_locale_signal().set("fr");
    Runtime::current().drain();
    EXPECT_EQ(labels[0].text, "Voyage à Kyoto");
    EXPECT_EQ(labels[1].text, "3 nuits");
    EXPECT_EQ(labels[2].text, "Annuler");
    for (const Label& label : labels) {
      EXPECT_EQ(label.builds, 1);
      EXPECT_EQ(label.updates, 2);
    }
  });
}

TEST(LocalizedText, ArgumentSignalsAreTracked) {
  on_fresh_thread(std::nullopt, [] {
    bind_app_locale("en", kApp);
    Signal<std::string> city = Signal<std::string>::create("Oslo");
    Signal<std::int64_t> nights = Signal<std::int64_t>::create(1);
    LocalizedText title = LocalizedText::create("trip_title").arg_text("city", city);
    // A numeric signal also goes through arg_text, whose ArgValue can hold it; arg_number takes
    // only a plain double.
    LocalizedText stay = LocalizedText::create("nights").arg_text("n", nights);
    std::string shown;
    int runs = 0;
    Effect::create([&] {
      shown = plain(title.resolve()) + " / " + plain(stay.resolve());
      ++runs;
    });
    EXPECT_EQ(shown, "Trip to Oslo / One night");
    city.set("Bergen");
    nights.set(4);
    Runtime::current().drain();
    EXPECT_EQ(shown, "Trip to Bergen / 4 nights");
    // Both signals changed before the single drain, so the effect ran once for the pair: 1 at
    // creation plus 1 gives 2.
    EXPECT_EQ(runs, 2);
  });
}

TEST(LocalizedText, ResolvesPerLocaleAndShowsMissingIds) {
  on_fresh_thread(std::nullopt, [] {
    LocalizedText ok = LocalizedText::create("orv_ok");
    EXPECT_EQ(ok.resolve(), "OK");  // no application: the core catalogue answers
    current_locale_signal().set("zh");
    EXPECT_EQ(ok.resolve(), "好");
    EXPECT_EQ(ok.id(), "orv_ok");
    EXPECT_EQ(LocalizedText::create("no_such_id").resolve(), "\u27E8no_such_id\u27E9");
    LocalizedText twice = LocalizedText::create("orv_about_version").arg_text("version", std::string("1"));
    // arg_text can be called only on an rvalue, so a named text has to be moved into the call and
    // assigned from the result.
    twice = std::move(twice).arg_text("version", std::string("2"));
    LocalizedText counted = LocalizedText::create("orv_about_version").arg_number("version", 1).arg_number("version", 3);
    current_locale_signal().set("en");
    EXPECT_EQ(plain(twice.resolve()), "Version 2");
    EXPECT_EQ(plain(counted.resolve()), "Version 3");

    // A component's own set answers its ids, in the current locale.
    const LocalizedText saved = LocalizedText::in_set(kTrip, "set_title");
    EXPECT_EQ(saved.resolve(), "Saved trips");
    current_locale_signal().set("fr");
    EXPECT_EQ(saved.resolve(), "Voyages enregistrés");
  });
}

TEST(LocalizedText, BindAppLocaleSetsTheLayoutDirectionOnce) {
  // With no ORV_LOCALE the default "en" is taken, hence false; "ar-EG" is right-to-left by its
  // part before the hyphen.
  const std::pair<std::optional<std::string>, bool> cases[] = {{"ar-EG", true}, {"fr", false}, {std::nullopt, false}};
  for (const auto& [env, rtl] : cases) {
    on_fresh_thread(env, [&] {
      std::vector<bool> directions;
      set_layout_rtl_sink([&](bool value) { directions.push_back(value); });
      // Bound from a tracking scope, the binding still is not run again.
      int binds = 0;
      // A tracked read of the locale while binding would subscribe this effect, and the set below
      // would run it again: binds would be 2 and directions would hold a second entry.
      Effect::create([&] {
        ++binds;
        bind_app_locale("en", kApp);
      });
      current_locale_signal().set("ar");  // later changes keep the direction
      Runtime::current().drain();
      EXPECT_EQ(directions, std::vector<bool>{rtl}) << env.value_or("<unset>");
      EXPECT_EQ(binds, 1) << env.value_or("<unset>");
      // The sink lives as long as the thread and refers to directions, a local of this lambda, so
      // it is removed before that vector goes away.
      set_layout_rtl_sink(nullptr);
    });
  }
}

TEST(LocalizedText, ARemovedDirectionSinkReceivesNothing) {
  on_fresh_thread("ar", [] {
    std::vector<bool> directions;
    set_layout_rtl_sink([&](bool value) { directions.push_back(value); });
    set_layout_rtl_sink(nullptr);
    bind_app_locale("en", kApp);
    EXPECT_TRUE(directions.empty());
  });
}

TEST(AppLocale, RightToLeftLanguages) {
  for (const char* tag : {"AR-eg", "fa_IR", "he", "HE", "ku", "iw", "YI", "ur_PK"})
    EXPECT_TRUE(is_rtl_language(tag)) << tag;
  // The whole language part must match: "arb" is not "ar", "en-ar" is judged by "en", and "-ar"
  // has an empty part.
  for (const char* tag : {"arb", "arn", "en-ar", "", "-ar", "en", "a"})
    EXPECT_FALSE(is_rtl_language(tag)) << tag;
}

}  // namespace
}  // namespace orv_localization_ui
