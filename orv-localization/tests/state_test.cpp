/*
 * These tests follow a locale from its source (the environment, preferred locales or an explicit
 * choice) through negotiation to the text that a lookup returns. Catalogues are parsed into
 * bundles, and lookups fall back from the application's bundles to the core ones, or stay within a
 * named catalogue set. Tests that touch the current locale or installed catalogues run in
 * on_fresh_thread, which also sets the environment value, so one case does not see the state of
 * another. The core catalogues themselves are checked for matching ids, variables and untranslated
 * words.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "localization_fixture.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/localization/state.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_localization {
namespace {

using testing::on_fresh_thread;

// Called inside the on_fresh_thread bodies, so it reports the locale which that thread's own setup
// led to.
std::string locale_now() { return current_locale_signal().get_untracked(); }

// Keeps source order and repeated ids, so comparing two results also compares the order of the
// messages. Entries of other kinds are passed over.
std::vector<std::string> message_ids(std::string_view ftl) {
  std::vector<std::string> ids;
  // The loop binds to a member of the temporary resource, which keeps the whole resource alive
  // until the loop ends.
  for (const auto& entry : orv::fluent::parse_resource(ftl).body)
    if (auto* message = std::get_if<orv::fluent::Message>(&entry)) ids.push_back(message->id);
  return ids;
}

// A core message as a translation must treat it: its words, and the
// variables it names (each written into the text as {$name}).
struct CoreMessage {
  std::string text;
  // A set, so a translation may move or repeat a variable, but not drop one or add another.
  std::set<std::string> variables;
};

std::map<std::string, CoreMessage> core_messages(std::string_view ftl) {
  std::map<std::string, CoreMessage> messages;
  for (const auto& entry : orv::fluent::parse_resource(ftl).body) {
    const auto* message = std::get_if<orv::fluent::Message>(&entry);
    // A message without a value gets no map entry at all.
    if (!message || !message->value) continue;
    CoreMessage& out = messages[message->id];
    for (const orv::fluent::PatternElement& element : message->value->elements) {
      if (const auto* text = std::get_if<std::string>(&element.content)) {
        out.text += *text;
      } else if (const auto* variable =
                     std::get_if<orv::fluent::VariableReference>(&std::get<1>(element.content)->kind)) {
        out.variables.insert(variable->id);
        out.text += "{$" + variable->id + "}";
      } else {
        // Other placeables become one fixed mark, so a difference inside them does not show when
        // texts are compared.
        out.text += "{?}";
      }
    }
  }
  return messages;
}

TEST(LocalizationState, InitialLocaleIsOrvLocaleWithUnderscoresReadAsHyphens) {
  // nullopt leaves the variable unset. An empty value is not treated as unset: it stays the empty
  // locale here, while bytes that are not UTF-8 give "en".
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "en"}, {"pt_BR", "pt-BR"}, {"", ""}, {"zh_Hant_TW", "zh-Hant-TW"}, {"\xff\xfe", "en"}};
  for (const auto& [env, expected] : cases)
    on_fresh_thread(env, [&] { EXPECT_EQ(locale_now(), expected) << env.value_or("<unset>"); });
}

TEST(LocalizationState, CoreCatalogueHasSevenLanguagesWithTheSameIds) {
  // The first catalogue is English and serves as the reference for ids and their order in the
  // others.
  std::vector<std::string> english = message_ids(core_catalogs()[0].ftl);
  EXPECT_EQ(english.size(), 61u);
  std::vector<std::string_view> codes;
  for (const Catalog& catalog : core_catalogs()) {
    codes.push_back(catalog.locale);
    EXPECT_TRUE(orv::fluent::parse_resource(catalog.ftl).errors.empty()) << catalog.locale;
    EXPECT_EQ(message_ids(catalog.ftl), english) << catalog.locale;
  }
  EXPECT_EQ(codes, (std::vector<std::string_view>{"en", "fr", "es", "de", "ja", "zh", "ar"}));
  on_fresh_thread(std::nullopt, [&] {
    // A lookup that finds nothing returns the key in angle brackets starting with U+27E8, so that
    // first character reveals a missing message. Absent arguments do not cause it.
    for (std::string_view locale : codes)
      for (const std::string& id : english)
        EXPECT_FALSE(translate_with_args(locale, id, {}).starts_with("\u27E8")) << locale << " " << id;
    // Inserted values are wrapped in the bidi isolates U+2068 and U+2069, which the expected text
    // must contain.
    EXPECT_EQ(translate_with_args("de", "orv_quit_app", {{"app", std::string("Orv")}}),
              "\u2068Orv\u2069 beenden");
  });
}

TEST(LocalizationState, CoreTranslationsKeepTheVariablesAndLeaveNoWordInEnglish) {
  // The words these languages write as English does; any other text equal
  // to the English one is a message left untranslated.
  const std::map<std::string_view, std::set<std::string_view>> same_as_english = {
      {"fr", {"orv_ok", "orv_zoom", "orv_menu", "orv_services", "orv_about_version", "orv_about_build"}},
      {"es", {"orv_no", "orv_zoom", "orv_settings_general"}},
      {"de", {"orv_ok", "orv_theme_system", "orv_settings_updates", "orv_about_version", "orv_about_build",
              "orv_about_website"}},
      {"ja", {"orv_ok"}},
      {"zh", {}},
      {"ar", {}},
  };
  const std::map<std::string, CoreMessage> english = core_messages(core_catalogs()[0].ftl);
  for (const Catalog& catalog : core_catalogs().subspan(1)) {
    // at() throws for a language missing from the table, so a new catalogue needs an entry there,
    // even an empty one as for "zh".
    const std::set<std::string_view>& shared = same_as_english.at(catalog.locale);
    for (const auto& [id, message] : core_messages(catalog.ftl)) {
      const CoreMessage& source = english.at(id);
      EXPECT_EQ(message.variables, source.variables) << catalog.locale << " " << id;
      // This checks both directions: an unlisted text must differ from the English, and a listed
      // one must equal it. Translating a listed message therefore means removing its id from the
      // table.
      EXPECT_EQ(message.text == source.text, shared.contains(id))
          << catalog.locale << " " << id << " = " << message.text;
    }
  }
}

TEST(LocalizationState, BrokenCatalogueLogsItsErrorCountAndKeepsGoodMessages) {
  // Capturing must begin before build_bundles, which does the logging.
  orv::testing::LogCapture log;
  const Catalog catalogs[] = {{"en", "good = Good\nbroken {\nalso-good = Also\n"}};
  BundleMap bundles = build_bundles(catalogs);
  // The whole list is compared, so the catalogue must log exactly one line, carrying the count.
  // The message after the broken entry still has to be usable.
  EXPECT_EQ(log.messages("orv_localization"), (std::vector<std::string>{"orv-localization: en: 1 syntax error(s)"}));
  EXPECT_EQ(format_from_bundles(bundles, "en", "also-good", {}), "Also");
}

TEST(LocalizationState, LaterCatalogueWithTheSameCodeWins) {
  const Catalog catalogs[] = {{"en", "m = first\n"}, {"en", "m = second\n"}, {"not a tag", "m = x\n"}};
  BundleMap bundles = build_bundles(catalogs);
  // Three catalogues make two bundles, since both "en" entries share a key. The invalid tag keeps
  // its own key, but its bundle works with the language "en".
  EXPECT_EQ(bundles.size(), 2u);
  EXPECT_EQ(format_from_bundles(bundles, "en", "m", {}), "second");
  EXPECT_EQ(bundles.at("not a tag").language_tag(), "en");
}

TEST(LocalizationState, PreferredLocalesKeepFirstOccurrences) {
  on_fresh_thread(std::nullopt, [] {
    // Repeats are dropped within a call and across calls. Comparison is by exact text, so "fr_FR"
    // stays beside "fr-FR".
    add_preferred_locales(std::vector<std::string>{"fr-FR", "fr-FR"});
    add_preferred_locales(std::vector<std::string>{"fr-FR", "fr_FR"});
    EXPECT_EQ(*localization_slot().preferred_locales.borrow(), (std::vector<std::string>{"fr-FR", "fr_FR"}));
    EXPECT_FALSE(localization_slot().state.borrow()->has_value());  // needs no state
  });
}

// An application speaking seven languages, with its own override of orv_ok.
constexpr Catalog kAppCatalogs[] = {
    {"ar", "orv_ok = حسناً\nhello = مرحبا\n"}, {"de", "hello = Hallo\n"},
    {"en", "orv_ok = Okay\nhello = Hello\nonly_en = English only\n"},
    {"fr", "hello = Bonjour\n"}, {"ja", "hello = こんにちは\n"}, {"ko", "hello = 안녕하세요\n"},
    {"zh-CN", "hello = 你好\n"},
};

TEST(LocaleNegotiation, ForcedLocaleIsAcceptedByTagBaseOrLanguage) {
  // The accepted locale is the requested tag with hyphens, not the catalogue's: "ar" covers
  // "ar-EG", which stays "ar-EG", and a Unicode extension is kept too. Matching is case-sensitive,
  // so "FR" falls to the default. An "-XA" tag passes even for a language without a catalogue.
  const std::pair<std::string, std::string> cases[] = {
      {"fr_CA", "fr-CA"},
      {"zh-TW", "en"},  // no zh-TW, zh-Hans or zh: the default
      {"zh-Hans", "en"},
      {"en-XA", "en-XA"},
      {"xx-XA", "xx-XA"},
      {"en-US-u-ca-buddhist", "en-US-u-ca-buddhist"},
      {"FR", "en"},
      {"Fr-fr", "en"},
      {"", "en"},
      {"ar-EG", "ar-EG"},
  };
  for (const auto& [env, expected] : cases)
    on_fresh_thread(env, [&] {
      install_app_catalogs("en", kAppCatalogs);
      EXPECT_EQ(locale_now(), expected) << env;
    });
}

TEST(LocaleNegotiation, PreferredLocalesCountOnlyWithoutOrvLocale) {
  on_fresh_thread(std::nullopt, [] {
    // The first covered entry wins: nothing covers "pt-BR", then "de" covers "de_AT", so "fr" is
    // not reached.
    add_preferred_locales(std::vector<std::string>{"pt-BR", "de_AT", "fr"});
    install_app_catalogs("en", kAppCatalogs);
    EXPECT_EQ(locale_now(), "de-AT");
  });
  // Once the environment names a locale, the preferred ones are out of play even if it is not
  // covered: "pt" leads to the default "ja", not to "de".
  on_fresh_thread("pt", [] {
    add_preferred_locales(std::vector<std::string>{"de"});
    install_app_catalogs("ja", kAppCatalogs);
    EXPECT_EQ(locale_now(), "ja");
  });
  on_fresh_thread(std::nullopt, [] {
    install_app_catalogs("fr", kAppCatalogs);
    EXPECT_EQ(locale_now(), "fr");
  });
}

TEST(LocaleNegotiation, ChoosingALocaleOnAFreshThreadMakesTheStateFirst) {
  on_fresh_thread(std::nullopt, [] {
    // Nothing has been installed on this thread, so choose_locale has to bring in the catalogues
    // as well as set the locale.
    choose_locale(kAppCatalogs, "fr");
    EXPECT_EQ(locale_now(), "fr");
    EXPECT_EQ(translate("hello"), "Bonjour");
  });
}

TEST(LocaleNegotiation, WithoutApplicationCataloguesTheCoreOnesCount) {
  std::vector<std::string> candidates = {"zh-TW"};
  BundleMap core = build_bundles(core_catalogs());
  // The core set has a plain "zh", which covers "zh-TW"; the application above has only "zh-CN",
  // which does not. With no match the result is nullopt rather than a default.
  EXPECT_EQ(negotiate_locale(candidates, {}, core), "zh-TW");
  EXPECT_EQ(negotiate_locale(std::vector<std::string>{"ko"}, {}, core), std::nullopt);
  EXPECT_EQ(strip_unicode_extension("en-US-u-ca-buddhist"), "en-US");
  EXPECT_EQ(strip_unicode_extension("en-US"), "en-US");
}

TEST(LocaleNegotiation, ACandidateWithAUnicodeExtensionIsCoveredByItsBase) {
  constexpr Catalog kBrazilian[] = {{"pt-BR", "hello = Olá"}};
  const BundleMap app = build_bundles(kBrazilian);
  // The extension is ignored for matching but kept in the result. The core map is empty, so only
  // the application can cover the tag.
  EXPECT_EQ(negotiate_locale(std::vector<std::string>{"pt-BR-u-nu-latn"}, app, {}), "pt-BR-u-nu-latn");
}

TEST(MessageLookup, FallsBackThroughApplicationAndCoreBundles) {
  on_fresh_thread(std::nullopt, [] {
    EXPECT_EQ(translate_with_args("de", "orv_ok", {}), "OK");
    EXPECT_EQ(translate_with_args("fr-CA", "orv_cancel", {}), "Annuler");
    EXPECT_EQ(translate_with_args("xx", "orv_cancel", {}), "Cancel");
    EXPECT_EQ(translate_with_args("en", "unknown_key", {}), "\u27E8unknown_key\u27E9");
    EXPECT_EQ(translate_with_args("zh-TW", "orv_ok", {}), "好");

    // The lookups above see core texts only; from here on the application's bundles come first.
    // Their default locale is tried before the core, so French "orv_ok" gives the application's
    // English "Okay".
    install_app_catalogs("en", kAppCatalogs);
    struct Case {
      std::string_view locale, key, expected;
    };
    const Case cases[] = {
        {"ar", "orv_ok", "حسناً"},       // the application overrides the core text
        {"fr", "orv_ok", "Okay"},        // ... also through its default locale
        {"xx", "hello", "Hello"},        // unknown locale: the default's text
        {"de", "only_en", "English only"},
        {"de", "orv_cancel", "Abbrechen"},  // not in the application: core
        {"zh-Hans", "hello", "你好"},     // Chinese script alias
        {"zh-SG", "hello", "你好"},
        {"fr-CA-u-nu-latn", "hello", "Bonjour"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(translate_with_args(c.locale, c.key, {}), c.expected) << c.locale << " " << c.key;
  });
}

TEST(MessageLookup, PseudoLocaleAccentsVowelsAndMarksTheEnd) {
  on_fresh_thread(std::nullopt, [] {
    // The text comes from the language before "-XA", then gets accents and the end mark. Japanese
    // text has no Latin vowels and gains only the mark, and a missing key stays unaccented.
    EXPECT_EQ(translate_with_args("en-XA", "orv_cancel", {}), "Cáncél ・ロング");
    EXPECT_EQ(translate_with_args("en-XA", "orv_select_all", {}), "Séléct Áll ・ロング");
    EXPECT_EQ(translate_with_args("ja-XA", "orv_cancel", {}), "キャンセル ・ロング");
    EXPECT_EQ(translate_with_args("en-XA", "nope", {}), "\u27E8nope\u27E9");
    EXPECT_EQ(pseudo_accent("AEIOUY aeiouy bcd é"), "ÁÉÍÓÚÝ áéíóúý bcd é");
  });
}

TEST(MessageLookup, ArgumentsAndMissingVariables) {
  on_fresh_thread(std::nullopt, [] {
    // A variable without an argument appears by name in the text. Stripping the isolates keeps the
    // expected string readable.
    EXPECT_EQ(strip_bidi_isolates(translate_with_args("en", "orv_about_app", {})), "About {$app}");
    // When a name is given twice, the later value counts.
    Arguments twice = {{"version", std::string("1")}, {"version", std::string("2")}};
    EXPECT_EQ(strip_bidi_isolates(translate_with_args("en", "orv_about_version", twice)), "Version 2");
    Arguments number = {{"build", 1234.0}};
    EXPECT_EQ(translate_with_args("en", "orv_about_build", number), "Build \u20681,234\u2069");
    EXPECT_EQ(strip_bidi_isolates("\u2068x\u2069"), "x");
    EXPECT_EQ(strip_bidi_isolates("plain"), "plain");
  });
}

constexpr Catalog kPickerCatalogs[] = {{"en", "title = Pick\nonly_en = English\n"}, {"fr", "title = Choisir\n"}};
constexpr CatalogSet kPicker{"picker", "en", kPickerCatalogs};
// Equal to kPicker in name and content, yet a separate object, which is what the ambiguity check
// needs.
constexpr CatalogSet kPickerTwin{"picker", "en", kPickerCatalogs};
constexpr CatalogSet kDialog{"dialog", "en", kPickerCatalogs};

TEST(MessageLookup, CatalogueSets) {
  on_fresh_thread(std::nullopt, [] {
    EXPECT_EQ(translate_in_set(kPicker, "fr", "title", {}), "Choisir");
    EXPECT_EQ(translate_in_set(kPicker, "fr", "only_en", {}), "English");
    EXPECT_EQ(translate_in_set(kPicker, "fr-XA", "title", {}), "Chóísír ・ロング");
    EXPECT_EQ(translate_in_set(kPicker, "fr", "nope", {}), "\u27E8picker::nope\u27E9");
    // The order of calls matters: this qualified key resolves now, but no longer once kPickerTwin
    // has been used.
    EXPECT_EQ(translate_with_args("fr", "picker::title", {}), "Choisir");
    EXPECT_EQ(translate_with_args("fr", "unknown::title", {}), "\u27E8unknown::title\u27E9");
    // A second record with the same name makes "picker::" ambiguous...
    EXPECT_EQ(translate_in_set(kPickerTwin, "en", "title", {}), "Pick");
    EXPECT_EQ(translate_with_args("fr", "picker::title", {}), "\u27E8picker::title\u27E9");
    // ... while each record still answers for itself.
    EXPECT_EQ(translate_in_set(kPicker, "en", "title", {}), "Pick");
    // Sharing catalogues is no conflict; only a shared name is.
    EXPECT_EQ(translate_in_set(kDialog, "en", "title", {}), "Pick");
  });
}

}  // namespace
}  // namespace orv_localization
