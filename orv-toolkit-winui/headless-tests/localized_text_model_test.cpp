// Localised texts on pieces, built as the application builds them, through
// the tree and this backend onto the real shim, kept in step with a plain
// model of the lookup: a label, a button, a field's placeholder, an
// accessibility name, a picker's options (bound to the locale, as the
// language preference is), a stepper's buttons and a list's rows show
// messages of the application's catalogues (one overriding a framework
// word), of the framework's, and of a catalogue set, with
// text, number and date arguments from signals. Random turns switch the locale (to
// covered, uncovered, regional, extended, Chinese-script, pseudo and empty
// tags), change the arguments, swap the application's catalogues, pick a
// language in the picker and take the locale through the preferences store.
// After every settled turn each control shows what the model formats, and
// no control was rebuilt for a text change.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/localization/negotiation.hpp"
#include "orv/localization/state.hpp"
#include "orv/localization_ui/localized_text.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/stepper.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/preferences/store.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {
// Named: the headless tests build as one unit.
namespace localized_model {

using orv_localization::Catalog;
using orv_localization::CatalogSet;
using orv_localization_ui::LocalizedText;
using orv_pieces::AnyPiece;
using orv_pieces::dress;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::nav::localized_text_source;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
using orv_ui::Kind;
using orv_ui::Prop;

const std::string kFsi = "\u2068", kPdi = "\u2069";
std::string isolated(const std::string& value) { return kFsi + value + kPdi; }

// Two versions of the application's catalogues, the second swapped in at
// run time: its French greets otherwise and it adds Japanese. German has a
// broken message, Arabic lacks some: those fall back to the default, en.
constexpr Catalog kFirst[] = {
    {"en",
     "greeting = Hello, { $name }!\n"
     "items = { $count ->\n    [0] No items\n    [one] One item\n   *[other] { $count } items\n}\n"
     "search = Search\nrow = Row { $n }\nlang_en = English\nlang_fr = French\nlang_ar = Arabic\n"
     "price = Costs { NUMBER($amount, minimumFractionDigits: 2) }\n"
     "orv_stepper_increment = More\nwhen = On { DATETIME($day) }\n"},
    {"fr",
     "greeting = Bonjour, { $name } !\n"
     "items = { $count ->\n    [one] { $count } article\n   *[other] { $count } articles\n}\n"
     "search = Rechercher\nrow = Ligne { $n }\nlang_en = Anglais\nlang_fr = Français\n"
     "price = Coûte { NUMBER($amount, minimumFractionDigits: 2) }\nwhen = Le { DATETIME($day) }\n"},
    {"de",
     "greeting = Hallo, { $name }!\n"
     "items = { $count ->\n    [one] Ein Eintrag\n   *[other] { $count } Einträge\n}\n"
     "search = { broken\nrow = Zeile { $n }\n"},
    {"ar",
     "greeting = مرحبا { $name }\n"
     "items = { $count ->\n    [zero] لا عناصر\n    [one] عنصر واحد\n    [two] عنصران\n"
     "    [few] { $count } عناصر\n    [many] { $count } عنصرًا\n   *[other] { $count } عنصر\n}\n"
     "row = الصف { $n }\nlang_ar = العربية\n"},
};
constexpr Catalog kSecond[] = {
    kFirst[0],
    {"fr",
     "greeting = Salut, { $name } !\n"
     "items = { $count ->\n    [one] { $count } article\n   *[other] { $count } articles\n}\n"
     "search = Chercher\nrow = Ligne { $n }\nlang_en = Anglais\nlang_fr = Français\n"
     "price = Coûte { NUMBER($amount, minimumFractionDigits: 2) }\nwhen = Le { DATETIME($day) }\n"},
    {"ja", "greeting = こんにちは、{ $name }\nsearch = 検索\n"},
};
constexpr Catalog kTripCatalogs[] = {
    {"fr", "set_title = Voyage\n"}, {"en", "set_title = Trip\n"}, {"ja", "other = 別\n"}};
constexpr CatalogSet kTrip{"trip", "fr", kTripCatalogs};

const std::vector<std::string> kLanguages{"en", "fr", "ar", "de", "ja"};
const std::vector<std::string> kLocales{"en", "en-US", "fr", "fr-CA", "fr-XA", "en-XA", "xx-XA", "de", "de-CH",
                                        "ar", "ar-EG", "ja", "ja-JP", "zh", "zh-Hans", "zh-SG", "es",
                                        "fr-u-nu-latn", "xx", "", "FR"};

// --- The plain model: the Parts' lookup over the catalogues above. ---------

using Texts = std::map<std::string, std::string>;  // id -> text with "{}" for the argument

struct Language {
  Texts texts;
  std::string plural = "en";  // en, fr, ar or none
};
using Catalogues = std::map<std::string, Language>;

Catalogues catalogues(bool second) {
  Catalogues c;
  c["en"] = {{{"greeting", "Hello, {}!"},
              {"items.0", "No items"},
              {"items.one", "One item"},
              {"items.other", "{} items"},
              {"search", "Search"},
              {"row", "Row {}"},
              {"lang_en", "English"},
              {"lang_fr", "French"},
              {"lang_ar", "Arabic"},
              {"price", "Costs {}"},
              {"orv_stepper_increment", "More"},
              {"when", "On {}"}},
             "en"};
  c["fr"] = {{{"greeting", second ? "Salut, {} !" : "Bonjour, {} !"},
              {"items.one", "{} article"},
              {"items.other", "{} articles"},
              {"search", second ? "Chercher" : "Rechercher"},
              {"row", "Ligne {}"},
              {"lang_en", "Anglais"},
              {"lang_fr", "Français"},
              {"price", "Coûte {}"},
              {"when", "Le {}"}},
             "fr"};
  if (second) {
    c["ja"] = {{{"greeting", "こんにちは、{}"}, {"search", "検索"}}, "none"};
    return c;
  }
  c["de"] = {{{"greeting", "Hallo, {}!"}, {"items.one", "Ein Eintrag"}, {"items.other", "{} Einträge"},
              {"row", "Zeile {}"}},
             "en"};
  c["ar"] = {{{"greeting", "مرحبا {}"},
              {"items.zero", "لا عناصر"},
              {"items.one", "عنصر واحد"},
              {"items.two", "عنصران"},
              {"items.few", "{} عناصر"},
              {"items.many", "{} عنصرًا"},
              {"items.other", "{} عنصر"},
              {"row", "الصف {}"},
              {"lang_ar", "العربية"}},
             "ar"};
  return c;
}

// The core catalogue's "About {$app}" in its seven languages.
const std::map<std::string, std::string> kAboutApp{
    {"en", "About {}"}, {"fr", "À propos de {}"}, {"es", "Acerca de {}"}, {"de", "Über {}"},
    {"ja", "{}について"},  {"zh", "关于{}"},        {"ar", "حول {}"}};

std::string language_part(const std::string& tag) { return tag.substr(0, tag.find('-')); }
std::string base_of(const std::string& tag) { return tag.substr(0, tag.find("-u-")); }

// The bundle fallback order of one map: the tag, its base, its language,
// the Chinese alias of its base.
template <class Map>
std::optional<std::string> bundle_key(const Map& map, const std::string& locale) {
  const std::map<std::string, std::string> aliases{{"zh-SG", "zh-CN"}, {"zh-Hans", "zh-CN"},
                                                   {"zh-Hans-CN", "zh-CN"}, {"zh-Hant", "zh-TW"},
                                                   {"zh-Hant-TW", "zh-TW"}};
  std::vector<std::string> keys{locale, base_of(locale), language_part(locale)};
  if (auto alias = aliases.find(base_of(locale)); alias != aliases.end()) keys.push_back(alias->second);
  for (const std::string& key : keys)
    if (map.contains(key)) return key;
  return std::nullopt;
}

// Integers only: what the catalogues' plural rules need.
std::string plural_category(const std::string& rules, std::int64_t n) {
  if (rules == "en") return n == 1 ? "one" : "other";
  if (rules == "fr") return n == 0 || n == 1 ? "one" : "other";
  if (rules == "ar") {
    const std::int64_t r = n % 100;
    if (n == 0) return "zero";
    if (n == 1) return "one";
    if (n == 2) return "two";
    if (r >= 3 && r <= 10) return "few";
    if (r >= 11 && r <= 99) return "many";
  }
  return "other";
}

// Whole numbers under a thousand: no grouping, and the catalogues' languages
// write them in ASCII digits but Arabic, which writes Arabic-Indic ones.
std::string number_text(const std::string& language, std::int64_t n) {
  std::string digits = std::to_string(n);
  if (language != "ar") return digits;
  std::string out;
  for (char d : digits) {  // U+0660 to U+0669: D9 A0 to D9 A9
    out.push_back(char(0xD9));
    out.push_back(char(0xA0 + (d - '0')));
  }
  return out;
}

std::string fill(const std::string& pattern, const std::string& value) {
  const std::size_t at = pattern.find("{}");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + isolated(value) + pattern.substr(at + 2);
}

std::string pseudo(const std::string& text) {
  const std::map<char, std::string> accents{{'A', "Á"}, {'E', "É"}, {'I', "Í"}, {'O', "Ó"}, {'U', "Ú"},
                                            {'Y', "Ý"}, {'a', "á"}, {'e', "é"}, {'i', "í"}, {'o', "ó"},
                                            {'u', "ú"}, {'y', "ý"}};
  std::string out;
  for (char c : text) {
    if (auto a = accents.find(c); a != accents.end()) out += a->second;
    else out.push_back(c);
  }
  return out + " \u30FB\u30ED\u30F3\u30B0";
}

// Amounts with at least two and at most three fraction digits, rounded half
// to even on the shortest decimal, in English and in French digits.
struct Amount {
  double value;
  const char *en, *fr;
};
const Amount kAmounts[] = {
    {0, "0.00", "0,00"},
    {1.5, "1.50", "1,50"},
    {2.345, "2.345", "2,345"},
    {1234.5, "1,234.50", "1\u202F234,50"},
    {0.125, "0.125", "0,125"},
    {2.0005, "2.00", "2,00"},
    {999.9995, "1,000.00", "1\u202F000,00"},
    {1e6, "1,000,000.00", "1\u202F000\u202F000,00"},
    {12345.678, "12,345.678", "12\u202F345,678"},
};

// Dates that no locale formats: a day the month lacks shows in the plain
// form, text that is no date shows as given.
const std::pair<const char*, const char*> kDays[] = {
    {"2023-02-30", "2023-02-30"},         {"2024-02-31T10:05", "2024-02-31 10:05"},
    {"2024-04-31 23:59:07", "2024-04-31 23:59:07"}, {"2024-5-1", "2024-5-1"},
    {"24:00", "24:00"},                   {"2024-05-01T14:30Z", "2024-05-01T14:30Z"},
};

struct Model {
  bool second = false;
  std::size_t day = 0;
  std::size_t amount = 1;
  std::string locale = "en";
  std::string name = "Ana";
  std::int64_t count = 1;
  std::vector<std::int64_t> rows{1, 2, 3};

  // One message of the application's catalogues (falling back to the
  // core's for "About"), with its one argument.
  std::string text(const std::string& id, const std::string& string_arg, std::optional<std::int64_t> number_arg) const {
    std::string l = locale;
    const bool pseudo_mode = l.size() >= 3 && l.ends_with("-XA");
    if (pseudo_mode) l.resize(l.size() - 3);
    const Catalogues app = catalogues(second);
    std::optional<std::string> found;
    const auto in_app = [&](const std::string& at) -> std::optional<std::string> {
      const auto key = bundle_key(app, at);
      if (!key) return std::nullopt;
      const Language& language = app.at(*key);
      std::string message = id;
      // An exact number's variant before the plural category's.
      if (id == "items" && language.texts.contains(fmt::format("items.{}", *number_arg)))
        message += fmt::format(".{}", *number_arg);
      else if (id == "items")
        message += "." + plural_category(language.plural, *number_arg);
      const auto t = language.texts.find(message);
      if (t == language.texts.end()) {
        if (id != "items") return std::nullopt;
        const auto other = language.texts.find("items.other");  // the default variant
        if (other == language.texts.end()) return std::nullopt;
        return fill(other->second, number_text(*key, *number_arg));
      }
      if (id == "when") return fill(t->second, kDays[day].second);
      if (id == "price") return fill(t->second, *key == "fr" ? kAmounts[amount].fr : kAmounts[amount].en);
      return fill(t->second, number_arg ? number_text(*key, *number_arg) : string_arg);
    };
    found = in_app(l);
    if (!found) found = in_app("en");
    if (!found && id == "orv_about_app") {
      const auto key = bundle_key(kAboutApp, l);
      found = fill(kAboutApp.at(key ? *key : "en"), string_arg);
    }
    if (!found) return "\u27E8" + id + "\u27E9";
    return pseudo_mode ? pseudo(*found) : *found;
  }

  // A core text whose other languages this model does not know: the
  // English text when the core catalogue answers in English.
  std::optional<std::string> english_core(const std::string& english) const {
    std::string l = locale;
    const bool pseudo_mode = l.size() >= 3 && l.ends_with("-XA");
    if (pseudo_mode) l.resize(l.size() - 3);
    const auto key = bundle_key(kAboutApp, l);
    if (key && *key != "en") return std::nullopt;
    return pseudo_mode ? pseudo(english) : english;
  }

  std::string set_title() const {
    std::string l = locale;
    const bool pseudo_mode = l.size() >= 3 && l.ends_with("-XA");
    if (pseudo_mode) l.resize(l.size() - 3);
    const std::map<std::string, std::string> set{{"fr", "Voyage"}, {"en", "Trip"}, {"ja", ""}};
    auto key = bundle_key(set, l);
    std::string t = key ? set.at(*key) : "";
    if (t.empty()) t = "Voyage";  // the set's default, fr
    return pseudo_mode ? pseudo(t) : t;
  }

  std::vector<std::string> picker_labels() const {
    std::vector<std::string> out;
    for (const std::string& language : kLanguages) out.push_back(text("lang_" + language, "", std::nullopt));
    return out;
  }
};

// --- The run. -----------------------------------------------------------

struct Row {
  std::uint64_t key;
  std::int64_t n;
};
using RowList = orv_pieces::structure::List<Row, std::uint64_t>;

class LocalizedTextModel {
 public:
  explicit LocalizedTextModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_localization::install_app_catalogs("en", kFirst);
    locale_ = orv_localization::current_locale_signal();
    name_ = Signal<std::string>::create(model_.name);
    count_ = Signal<std::int64_t>::create(model_.count);
    rows_ = Signal<std::vector<Row>>::create(rows_of(model_.rows));
    amount_ = Signal<double>::create(kAmounts[model_.amount].value);
    day_ = Signal<std::string>::create(kDays[model_.day].first);

    orv_pieces::leaves::ButtonPiece button(
        localized_text_source(LocalizedText::create("items").arg_text("count", count_)));
    orv_pieces::inputs::TextFieldPiece field(Signal<std::string>::create(""));
    field.placeholder = localized_text_source(LocalizedText::create("search"));
    std::vector<orv_pieces::inputs::PickerOption<std::string>> options;
    for (const std::string& language : kLanguages)
      options.push_back({language, localized_text_source(LocalizedText::create("lang_" + language))});
    orv_pieces::inputs::PickerPiece<std::string> picker(std::move(options), locale_);
    RowList list([rows = rows_] { return rows.get(); }, [](const Row& row) { return row.key; },
                 [](const RowList::RowState& row) -> AnyPiece {
                   return LabelPiece(TextSource::computed([item = row.item] {
                     return LocalizedText::create("row").arg_number("n", double(item.get().n)).resolve();
                   }));
                 });

    // The framework's own words: one the application overrides, one it
    // leaves to the core catalogue.
    orv_pieces::inputs::StepperPiece stepper;
    stepper.value = Signal<double>::create(1);
    stepper.minimum = 0;
    stepper.maximum = 9;
    stepper.mode = orv_pieces::inputs::StepperPiece::Composed;
    orv_pieces::containers::StackPiece form;
    form.spacing = 4;
    form.items = orv_pieces::containers::children(
        LabelPiece(localized_text_source(LocalizedText::create("greeting").arg_text("name", name_))),
        LabelPiece(localized_text_source(LocalizedText::create("orv_about_app").arg_text("app", name_))),
        LabelPiece(localized_text_source(LocalizedText::in_set(kTrip, "set_title"))),
        LabelPiece(localized_text_source(LocalizedText::create("price").arg_text("amount", amount_))),
        LabelPiece(localized_text_source(LocalizedText::create("when").arg_text("day", day_))),
        dress(LabelPiece(TextSource("?"))).accessibility_label(localized_text_source(LocalizedText::create("search"))),
        std::move(button), std::move(field), std::move(picker), std::move(stepper));
    // Beside the form, under the window's root, so its handle is the node's.
    list_ = pipeline.handle(pipeline.build(std::move(list)));
    form_ = pipeline.element(pipeline.build(std::move(form)));
    find_controls();
    picker_shown_ = 0;  // the locale, en, is the first option
    picker_labels_ = model_.picker_labels();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  static std::vector<Row> rows_of(const std::vector<std::int64_t>& ns) {
    std::vector<Row> out;
    for (std::size_t i = 0; i < ns.size(); ++i) out.push_back({i + 1, ns[i]});
    return out;
  }
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  void find_controls() {
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::text_block && !in_control_) blocks_.push_back(&at);
      if (at.kind() == Kind::button) (button_ ? steps_.push_back(&at) : void(button_ = &at));
      if (at.kind() == Kind::text_box && !field_) field_ = &at;
      if (at.kind() == Kind::combo_box) picker_ = &at;
      const bool control = at.kind() == Kind::button || at.kind() == Kind::combo_box || at.kind() == Kind::text_box;
      in_control_ += control;
      for (const auto& child : at.children()) self(self, *child);
      in_control_ -= control;
    };
    ASSERT_NE(form_, nullptr);
    walk(walk, *form_);
    ASSERT_TRUE(button_ && field_ && picker_);
    ASSERT_GE(blocks_.size(), 6u);
    // Each text a turn changes is written once: a stale or passing text in
    // between is a second write.
    watched_ = {{blocks_[0], Prop::text}, {blocks_[1], Prop::text}, {blocks_[2], Prop::text},
                {blocks_[3], Prop::text}, {blocks_[4], Prop::text}, {blocks_[5], Prop::automation_name},
                {field_, Prop::placeholder_text}};
    writes_.assign(watched_.size(), 0);
    for (std::size_t i = 0; i < watched_.size(); ++i)
      watched_[i].first->add_property_callback(watched_[i].second, [this, i](orv_ui::Element&, Prop) { ++writes_[i]; });
  }

  // What the picker shows after the locale's change: new labels refill it,
  // and the selection is sent when it is among the options; a locale that
  // is not leaves the control showing what it showed.
  void follow_picker() {
    const auto found = std::find(kLanguages.begin(), kLanguages.end(), model_.locale);
    const std::optional<std::int64_t> index =
        found == kLanguages.end() ? std::nullopt : std::optional<std::int64_t>(found - kLanguages.begin());
    const std::vector<std::string> labels = model_.picker_labels();
    if (labels != picker_labels_) {
      picker_labels_ = labels;
      if (index) picker_shown_ = *index;
    } else if (index != picker_found_ && index) {
      picker_shown_ = *index;
    }
    picker_found_ = index;
  }

  void set_locale(const std::string& locale, bool in_batch) {
    model_.locale = locale;
    if (in_batch) orv_reactive::batch([&] { locale_.set(locale); });
    else locale_.set(locale);
    follow_picker();
  }

  void step() {
    last_ = pick(9);
    switch (last_) {
      case 0:
      case 1:
      case 2: set_locale(kLocales[pick(kLocales.size())], pick(2) == 0); break;
      case 3: {  // the name, with isolation marks of its own at times
        const std::string names[] = {"Ana", "Zoë", "", isolated("x"), "Ulla " + kPdi, model_.name};
        model_.name = names[pick(std::size(names))];
        orv_reactive::batch([&] { name_.set(model_.name); });
        break;
      }
      case 4: {
        if (pick(3) == 0) {
          model_.day = pick(std::size(kDays));
          orv_reactive::batch([&] { day_.set(kDays[model_.day].first); });
          break;
        }
        if (pick(3) == 0) {
          model_.amount = pick(std::size(kAmounts));
          orv_reactive::batch([&] { amount_.set(kAmounts[model_.amount].value); });
          break;
        }
        const std::int64_t counts[] = {0, 1, 2, 3, 10, 11, 99, 100, 102, model_.count};
        model_.count = counts[pick(std::size(counts))];
        orv_reactive::batch([&] { count_.set(model_.count); });
        break;
      }
      case 5: {  // rows change in place, come and go
        if (model_.rows.size() < 5 && pick(3) == 0) model_.rows.push_back(std::int64_t(pick(200)));
        else if (!model_.rows.empty() && pick(4) == 0) model_.rows.pop_back();
        else if (!model_.rows.empty()) model_.rows[pick(model_.rows.size())] = std::int64_t(pick(200));
        orv_reactive::batch([&] { rows_.set(rows_of(model_.rows)); });
        break;
      }
      case 6: {  // the application installs the other version of its catalogues
        if (pick(2) == 0) {  // after the system named more preferred locales
          const std::string offered[] = {"fr_CA", "FR", "zh_Hans", "de-CH", "xx", "ja-JP", "en-XA", "ar-EG"};
          const std::vector<std::string> more{offered[pick(std::size(offered))]};
          orv_localization::add_preferred_locales(more);
          if (std::find(preferred_.begin(), preferred_.end(), more[0]) == preferred_.end()) preferred_.push_back(more[0]);
        }
        model_.second = !model_.second;
        if (model_.second) orv_localization::install_app_catalogs("en", kSecond);
        else orv_localization::install_app_catalogs("en", kFirst);
        model_.locale = negotiated();
        follow_picker();
        break;
      }
      case 7: {  // the user picks a language
        const std::int64_t index = std::int64_t(pick(kLanguages.size()));
        picker_->set(Prop::selected_index, index);
        pipeline_->settle();
        // Choosing what the control shows already changes nothing.
        if (index == picker_shown_) break;
        model_.locale = kLanguages[std::size_t(index)];
        picker_shown_ = index;
        follow_picker();
        break;
      }
      default: {  // the locale goes to the preferences and comes back from them
        const std::string locale = kLocales[pick(kLocales.size())];
        ASSERT_TRUE(orv_part_preferences::prefs_set("orv.locale", locale));
        const std::optional<std::string> stored = orv_part_preferences::prefs_get("orv.locale");
        ASSERT_EQ(stored, locale);
        set_locale(*stored, true);
        break;
      }
    }
  }

  // The first preferred locale the new catalogues cover by the whole tag,
  // its base or its language, or that is a pseudo-locale; else the default.
  std::string negotiated() const {
    const Catalogues app = catalogues(model_.second);
    for (std::string tag : preferred_) {
      std::replace(tag.begin(), tag.end(), '_', '-');
      if (app.contains(tag) || app.contains(base_of(tag)) || app.contains(language_part(tag))) return tag;
      if (tag.size() >= 3 && tag.ends_with("-XA")) return tag;
    }
    return "en";
  }

  std::vector<std::string> realised_rows() const {
    const std::int32_t n = orv_winui_list_cells_visible(list_, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> cells(std::size_t(std::max(n, 0)));
    orv_winui_list_cells_visible(list_, cells.data(), n);
    std::vector<std::string> out(model_.rows.size(), "(not realised)");
    for (const OrvWinuiVisibleCell& cell : cells) {
      EXPECT_LT(std::size_t(cell.row), out.size()) << "a cell realised past the last row";
      if (std::size_t(cell.row) < out.size()) out[std::size_t(cell.row)] = texts_under(*shim::element_of(cell.cell));
    }
    return out;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} (step kind {}), locale \"{}\", {} catalogues", seed_, when, last_,
                             model_.locale, model_.second ? "second" : "first"));
    ASSERT_EQ(locale_.get_untracked(), model_.locale);
    ASSERT_EQ(steps_.size(), 2u);
    EXPECT_EQ(texts_under(*steps_[1]), model_.text("orv_stepper_increment", "", std::nullopt)) << "overridden core text";
    if (const auto decrease = model_.english_core("Decrease")) {
      EXPECT_EQ(texts_under(*steps_[0]), *decrease) << "core text";
    }
    const std::string items = model_.text("items", "", model_.count);
    EXPECT_EQ(texts_under(*button_), items) << "button";
    std::string labels;
    for (const std::string& label : picker_labels_) labels += (labels.empty() ? "" : "|") + label;
    EXPECT_EQ(texts_under(*picker_), labels) << "picker options";
    EXPECT_EQ(picker_->get_int(Prop::selected_index), picker_shown_) << "picker selection";
    const std::vector<std::string> shown{model_.text("greeting", model_.name, std::nullopt),
                                         model_.text("orv_about_app", model_.name, std::nullopt),
                                         model_.set_title(),
                                         model_.text("price", "", std::nullopt),
                                         model_.text("when", "", std::nullopt),
                                         model_.text("search", "", std::nullopt),
                                         model_.text("search", "", std::nullopt)};
    const char* names[] = {"greeting", "core text", "set text", "price", "date", "accessibility name", "placeholder"};
    for (std::size_t i = 0; i < watched_.size(); ++i) {
      EXPECT_EQ(watched_[i].first->get_string(watched_[i].second), shown[i]) << names[i];
      if (!last_shown_.empty()) {
        EXPECT_EQ(writes_[i], shown[i] != last_shown_[i] ? 1 : 0) << "writes of the " << names[i];
      }
    }
    last_shown_ = shown;
    writes_.assign(watched_.size(), 0);
    std::vector<std::string> rows;
    for (std::int64_t n : model_.rows) rows.push_back(model_.text("row", "", n));
    EXPECT_EQ(realised_rows(), rows) << "list rows";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Model model_;
  Signal<std::string> locale_, name_, day_;
  Signal<std::int64_t> count_;
  Signal<double> amount_;
  Signal<std::vector<Row>> rows_;
  std::vector<orv_ui::Element*> blocks_;
  std::vector<orv_ui::Element*> steps_;  // the stepper's buttons
  orv_ui::Element *form_ = nullptr, *button_ = nullptr, *field_ = nullptr, *picker_ = nullptr;
  ElementHandle* list_ = nullptr;
  int in_control_ = 0;
  std::vector<std::string> picker_labels_, preferred_, last_shown_;
  std::vector<std::pair<orv_ui::Element*, Prop>> watched_;
  std::vector<int> writes_;
  std::int64_t picker_shown_ = 0;
  std::optional<std::int64_t> picker_found_ = 0;
  std::uint64_t last_ = 0;
};

TEST(LocalizedTextModel, EveryPieceShowsTheModelsTextAfterEachLocaleArgumentAndCatalogueChange) {
  const orv::testing::TempFolder dir{"orv-l10n-model"};
  orv::testing::ScopedEnv env;
  env.set("ORV_PREFS_DIR", dir.path().string()).set("ORV_APP_ID", "l10n.model").unset("ORV_LOCALE");
  for_each_model_seed(12, [&](std::uint64_t seed) { LocalizedTextModel(seed).run(120); });
}

}  // namespace localized_model
}  // namespace
}  // namespace orv_toolkit_winui::headless
