// Locale choice and lookups under random use: application catalogues
// installed again and again (some with a broken message, some under codes
// that differ only in case, script or region, or are no tag at all), the
// locale written between and in the same turn as an install, and random
// preferred and forced locales, hostile ones among them. After each turn the
// locale, what an effect shows and random lookups are compared with a plain
// model of negotiation and the fallback chain.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "localization_fixture.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization/state.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_localization {
namespace {

using Messages = std::map<std::string, std::string>;
using Model = std::map<std::string, Messages>;  // locale code → id → text

// The ids the random catalogues define (orv_ok overrides the core text) and
// those only the core has, or nobody.
const std::vector<std::string> kIds = {"m0", "m1", "orv_ok", "orv_cancel", "orv_yes", "nope"};

// "id = text" lines of a plain catalogue.
Messages plain_messages(std::string_view ftl) {
  Messages messages;
  while (!ftl.empty()) {
    const std::size_t end = ftl.find('\n');
    const std::string_view line = ftl.substr(0, end);
    ftl = end == std::string_view::npos ? std::string_view{} : ftl.substr(end + 1);
    const std::size_t equals = line.find(" = ");
    if (line.empty() || line[0] == '#' || equals == std::string_view::npos) continue;
    messages[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 3));
  }
  return messages;
}

std::string_view base_of(std::string_view tag) { return tag.substr(0, tag.find("-u-")); }
std::string_view language_of(std::string_view tag) { return tag.substr(0, tag.find('-')); }
bool pseudo(std::string_view tag) { return tag.size() >= 3 && tag.ends_with("-XA"); }

std::optional<std::string> model_negotiate(const std::vector<std::string>& candidates, const Model& app,
                                           const Model& core) {
  const Model& map = app.empty() ? core : app;
  for (std::string tag : candidates) {
    for (char& c : tag)
      if (c == '_') c = '-';
    if (map.contains(tag) || map.contains(std::string(base_of(tag))) || map.contains(std::string(language_of(tag))))
      return tag;
    if (pseudo(tag)) return tag;
  }
  return std::nullopt;
}

std::optional<std::string> model_format(const Model& map, std::string_view locale, const std::string& id) {
  const std::string base(base_of(locale));
  std::string alias;
  if (base == "zh-SG" || base == "zh-Hans" || base == "zh-Hans-CN") alias = "zh-CN";
  if (base == "zh-Hant" || base == "zh-Hant-TW") alias = "zh-TW";
  std::vector<std::string> keys = {std::string(locale), base, std::string(language_of(locale))};
  if (!alias.empty()) keys.push_back(alias);
  for (const std::string& key : keys) {
    auto bundle = map.find(key);
    if (bundle == map.end()) continue;
    auto text = bundle->second.find(id);
    if (text == bundle->second.end()) return std::nullopt;
    return text->second;
  }
  return std::nullopt;
}

std::string model_accent(std::string_view text) {
  static const std::map<char, std::string> kAccented = {
      {'A', "Á"}, {'E', "É"}, {'I', "Í"}, {'O', "Ó"}, {'U', "Ú"}, {'Y', "Ý"},
      {'a', "á"}, {'e', "é"}, {'i', "í"}, {'o', "ó"}, {'u', "ú"}, {'y', "ý"}};
  std::string out;
  for (char c : text) out += kAccented.contains(c) ? kAccented.at(c) : std::string(1, c);
  return out;
}

struct World {
  Model app;
  Model core;
  std::string default_locale = "en";
  std::vector<std::string> preferred;
  std::optional<std::string> forced;
  std::string locale;

  std::string lookup(std::string_view locale_in, const std::string& id) const {
    std::string_view wanted = locale_in;
    const bool marked = pseudo(wanted);
    if (marked) wanted.remove_suffix(3);
    std::optional<std::string> text = model_format(app, wanted, id);
    if (!text) text = model_format(app, default_locale, id);
    if (!text) text = model_format(core, wanted, id);
    if (!text) text = model_format(core, "en", id);
    if (!text) return "\u27E8" + id + "\u27E9";
    return marked ? model_accent(*text) + " \u30FB\u30ED\u30F3\u30B0" : *text;
  }
};

// Tags as requests and catalogues write them: duplicates, other cases,
// scripts, regions, extensions, the pseudo-locale and no tag at all.
std::string random_tag(std::mt19937_64& random) {
  static const std::vector<std::string> kLanguages = {"en", "fr", "de", "zh", "ja", "ko", "ar", "EN",
                                                      "Fr", "pt", "xx", "",   "sr", "-",  "é"};
  static const std::vector<std::string> kSubtags = {"-US", "-CA",  "-Hans",          "-Hant", "-CN", "-TW", "-SG",
                                                    "_FR", "-XA",  "-u-ca-buddhist", "-",     "--",  "-Latn",
                                                    "_",   "-u-",  "-Hans-CN",       "-x-XA", "XA"};
  if (random() % 40 == 0) return std::string(2000 + random() % 100, 'a') + (random() % 2 ? "-XA" : "");
  std::string tag = kLanguages[random() % kLanguages.size()];
  for (auto n = random() % 3; n > 0; --n) tag += kSubtags[random() % kSubtags.size()];
  return tag;
}

// Catalogue records name their code and text through views; the store
// keeps the strings they point into.
struct CatalogStore {
  std::vector<std::string> codes;
  std::vector<std::string> ftl;
  std::vector<Catalog> catalogs;
  std::string default_locale;
};

// Random catalogues under codes that repeat or differ only in case, script
// or region; one message in four is broken, and the model then lacks it.
CatalogStore random_catalogs(std::mt19937_64& random, World& world) {
  static const std::vector<std::string> kCodes = {"en", "fr", "fr-CA", "de",    "zh-CN", "zh-TW",   "zh",
                                                  "ja", "ko", "ar",    "EN",    "pt-BR", "sr-Latn", "not a tag",
                                                  "",   "en-US"};
  CatalogStore store;
  const auto count = random() % 5;  // none at all now and then: the core counts then
  store.codes.reserve(count);
  store.ftl.reserve(count);
  world.app.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& code = store.codes.emplace_back(kCodes[random() % kCodes.size()]);
    Messages messages;
    std::string ftl = "# catalogue " + std::to_string(i) + "\n";
    for (std::size_t m = 0; m < 3; ++m) {
      if (random() % 3 == 0) continue;
      const std::string& id = kIds[m];
      if (random() % 4 == 0) {
        ftl += id + " = {\n";  // broken: this message is lost, the next one is read
        continue;
      }
      const std::string text = "Entry" + std::to_string(i) + " " + code + " " + id;
      ftl += id + " = " + text + "\n";
      messages[id] = text;
    }
    store.ftl.push_back(std::move(ftl));
    world.app[code] = std::move(messages);  // a later catalogue of the same code replaces
  }
  for (std::size_t i = 0; i < count; ++i) store.catalogs.push_back({store.codes[i], store.ftl[i]});
  store.default_locale = random() % 3 ? kCodes[random() % kCodes.size()] : random_tag(random);
  return store;
}

void install(const CatalogStore& store, World& world) {
  install_app_catalogs(store.default_locale, store.catalogs);
  world.default_locale = store.default_locale;
  const std::vector<std::string> candidates =
      world.forced ? std::vector<std::string>{*world.forced} : world.preferred;
  world.locale = model_negotiate(candidates, world.app, world.core).value_or(store.default_locale);
}

void run_seed(std::uint64_t seed, const std::optional<std::string>& forced) {
  std::mt19937_64 random(seed);
  World world;
  for (const Catalog& catalog : core_catalogs()) world.core[std::string(catalog.locale)] = plain_messages(catalog.ftl);
  world.forced = forced;
  world.locale = forced.value_or("en");
  for (char& c : world.locale)
    if (c == '_') c = '-';
  EXPECT_EQ(current_locale_signal().get_untracked(), world.locale) << "before any install";

  std::vector<std::string> shown(kIds.size());
  [[maybe_unused]] const orv_reactive::Effect view = orv_reactive::Effect::create([&] {
    for (std::size_t i = 0; i < kIds.size(); ++i) shown[i] = translate(kIds[i]);
  });
  std::vector<CatalogStore> installed;  // what the installed catalogues view, kept for the run
  const auto set_locale = [&] {
    world.locale = random_tag(random);
    current_locale_signal().set(world.locale);
  };
  for (int turn = 0; turn < 40 && !::testing::Test::HasFailure(); ++turn) {
    SCOPED_TRACE(::testing::Message() << "turn " << turn << ", locale \"" << world.locale << "\", default \""
                                      << world.default_locale << "\"");
    switch (random() % 5) {
      case 0: install(installed.emplace_back(random_catalogs(random, world)), world); break;
      case 1: {
        std::vector<std::string> tags;
        for (auto n = random() % 4; n > 0; --n) tags.push_back(random() % 3 ? random_tag(random) : tags.empty() ? "fr" : tags[0]);
        add_preferred_locales(tags);
        for (const std::string& tag : tags)
          if (std::find(world.preferred.begin(), world.preferred.end(), tag) == world.preferred.end())
            world.preferred.push_back(tag);
        break;
      }
      case 2: set_locale(); break;
      case 3:
        // In one turn: a write, an install, perhaps another write.
        orv_reactive::batch([&] {
          set_locale();
          install(installed.emplace_back(random_catalogs(random, world)), world);
          if (random() % 2) set_locale();
        });
        break;
      case 4: break;
    }
    orv_reactive::Runtime::current().drain();
    ASSERT_EQ(current_locale_signal().get_untracked(), world.locale);
    for (std::size_t i = 0; i < kIds.size(); ++i) EXPECT_EQ(shown[i], world.lookup(world.locale, kIds[i])) << kIds[i];
    for (int n = 0; n < 4; ++n) {
      const std::string tag = random_tag(random);
      const std::string& id = kIds[random() % kIds.size()];
      EXPECT_EQ(translate_with_args(tag, id, {}), world.lookup(tag, id)) << tag << " " << id;
    }
  }
}

TEST(LocaleModel, RandomInstallsWritesAndRequestsAgreeWithAPlainModel) {
  const orv::testing::LogCapture broken_catalogues;  // each broken message logs a line
  orv::testing::for_each_model_seed(0, 200, [&](std::uint64_t seed) {
    // Forced by ORV_LOCALE now and then; a value that is not UTF-8 counts as none.
    std::mt19937_64 env_random(seed ^ 0x5eed);
    std::optional<std::string> env, forced;
    if (seed % 4 == 0) forced = env = random_tag(env_random);
    if (seed % 4 == 1) env = "\xff\xfe";
    testing::on_fresh_thread(env, [&] {
      SCOPED_TRACE(orv::testing::model_seed_trace(seed));  // failures are reported on this thread
      run_seed(seed, forced);
    });
  });
}

}  // namespace
}  // namespace orv_localization
