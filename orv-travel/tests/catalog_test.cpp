#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "orv/fluent/parser.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/travel/app.hpp"
#include "orv/travel/city_table.hpp"
#include "orv/travel/texts.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

namespace fluent = orv::fluent;

std::string describe(const fluent::Expression& expression);

std::string describe_arguments(const fluent::CallArguments& arguments) {
  std::string out;
  for (const fluent::Expression& positional : arguments.positional) out += describe(positional) + ",";
  for (const fluent::NamedArgument& named : arguments.named) out += named.name + ":" + describe(*named.value) + ",";
  return out;
}

// A placeable as the translations must keep it: variables, functions and
// their options, whatever the words around it.
std::string describe(const fluent::Expression& expression) {
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, fluent::VariableReference>) return "$" + kind.id;
        else if constexpr (std::is_same_v<T, fluent::FunctionReference>)
          return kind.id + "(" + describe_arguments(kind.arguments) + ")";
        else if constexpr (std::is_same_v<T, fluent::StringLiteral>) return "\"" + kind.value + "\"";
        else if constexpr (std::is_same_v<T, fluent::NumberLiteral>) return kind.raw;
        else return "other";
      },
      expression.kind);
}

// The variables an expression reads, however deep.
void collect_variables(const fluent::Expression& expression, std::set<std::string>& out) {
  std::visit(
      [&](const auto& kind) {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, fluent::VariableReference>) {
          out.insert(kind.id);
        } else if constexpr (std::is_same_v<T, fluent::FunctionReference>) {
          for (const fluent::Expression& positional : kind.arguments.positional) collect_variables(positional, out);
        } else if constexpr (std::is_same_v<T, fluent::NestedPlaceable>) {
          collect_variables(*kind.expression, out);
        } else if constexpr (std::is_same_v<T, fluent::SelectExpression>) {
          collect_variables(*kind.selector, out);
          for (const fluent::Variant& variant : kind.variants)
            for (const fluent::PatternElement& element : variant.value.elements)
              if (const auto* inner = std::get_if<1>(&element.content)) collect_variables(**inner, out);
        }
      },
      expression.kind);
}

struct Message {
  std::string text;                     // the text parts alone
  std::multiset<std::string> placeables;
  std::set<std::string> variables;
  std::set<std::string> attributes;
};

struct Parsed {
  std::map<std::string, Message> messages;
  std::size_t junk = 0;
  std::size_t errors = 0;
};

Parsed parse(std::string_view ftl) {
  const fluent::Resource resource = fluent::parse_resource(ftl);
  Parsed parsed;
  parsed.errors = resource.errors.size();
  for (const fluent::Entry& entry : resource.body) {
    if (std::holds_alternative<fluent::Junk>(entry)) ++parsed.junk;
    const auto* message = std::get_if<fluent::Message>(&entry);
    if (!message || !message->value) continue;
    Message& out = parsed.messages[message->id];
    for (const fluent::PatternElement& element : message->value->elements) {
      if (const auto* text = std::get_if<std::string>(&element.content)) {
        out.text += *text;
      } else {
        out.placeables.insert(describe(*std::get<1>(element.content)));
        collect_variables(*std::get<1>(element.content), out.variables);
      }
    }
    for (const fluent::Attribute& attribute : message->attributes) out.attributes.insert(attribute.id);
  }
  return parsed;
}

const orv_localization::Catalog& catalog(std::string_view locale) {
  for (const orv_localization::Catalog& c : app_catalogs())
    if (c.locale == locale) return c;
  throw std::runtime_error("no catalogue " + std::string(locale));
}

// The framework's English words, which a catalogue of the application may
// give in a language the framework lacks by defining the same "orv_" ids.
const Parsed& framework_english() {
  static const Parsed parsed = [] {
    for (const orv_localization::Catalog& c : orv_localization::core_catalogs())
      if (c.locale == "en") return parse(c.ftl);
    throw std::runtime_error("no English framework catalogue");
  }();
  return parsed;
}

bool is_framework_id(std::string_view id) { return id.starts_with("orv_"); }

// The English message an id of an application's catalogue stands for.
const Message& english_message(const Parsed& english, const std::string& id) {
  return is_framework_id(id) ? framework_english().messages.at(id) : english.messages.at(id);
}

TEST(Catalogues, SevenParseWithoutJunkAndAgreeOnIdsAndPlaceables) {
  std::vector<std::string_view> locales;
  for (const orv_localization::Catalog& c : app_catalogs()) locales.push_back(c.locale);
  EXPECT_EQ(locales, (std::vector<std::string_view>{"ar", "de", "en", "fr", "ja", "ko", "zh-CN"}));

  const Parsed english = parse(catalog("en").ftl);
  ASSERT_EQ(english.messages.size(), 110u);
  EXPECT_EQ(english.messages.at("stay_length").placeables,
            (std::multiset<std::string>{"NUMBER($count,maximumFractionDigits:0,)"}));
  EXPECT_EQ(english.messages.at("return_on").placeables,
            (std::multiset<std::string>{"DATETIME($date,dateStyle:\"long\",)"}));
  for (const orv_localization::Catalog& c : app_catalogs()) {
    SCOPED_TRACE(std::string(c.locale));
    const Parsed parsed = parse(c.ftl);
    EXPECT_EQ(parsed.junk, 0u);
    EXPECT_EQ(parsed.errors, 0u);
    // The application's own ids as English has them, and framework ids only as the framework has them.
    const auto framework_ids = static_cast<std::size_t>(
        std::ranges::count_if(parsed.messages, [](const auto& m) { return is_framework_id(m.first); }));
    ASSERT_EQ(parsed.messages.size() - framework_ids, english.messages.size());
    for (const auto& [id, message] : parsed.messages) {
      if (!is_framework_id(id)) continue;
      const auto found = framework_english().messages.find(id);
      ASSERT_NE(found, framework_english().messages.end()) << id << " is no framework id";
      EXPECT_EQ(message.placeables, found->second.placeables) << id;
    }
    for (const auto& [id, message] : english.messages) {
      const auto found = parsed.messages.find(id);
      ASSERT_NE(found, parsed.messages.end()) << id;
      EXPECT_EQ(found->second.placeables, message.placeables) << id;
      EXPECT_EQ(found->second.attributes, message.attributes) << id;
      EXPECT_FALSE(found->second.text.empty() && found->second.placeables.empty()) << id << " is empty";
    }
    // The title and the languages' own names read the same everywhere.
    for (const char* id : {"app_title", "lang_en", "lang_fr", "lang_de", "lang_ja", "lang_zh", "lang_ko", "lang_ar"})
      EXPECT_EQ(parsed.messages.at(id).text, english.messages.at(id).text) << id;
  }
  EXPECT_EQ(english.messages.at("app_title").text, "Orv Travel");
}

TEST(Catalogues, TranslationsLeaveNoWordInEnglish) {
  // Names may read as in English: the title, the languages' own names and
  // the cities. Besides them only these words are written as English does.
  const std::map<std::string_view, std::set<std::string>> same_as_english = {
      {"de", {"ticket_economy", "ticket_business", "caption_sao_paulo"}}, {"fr", {"caption_sao_paulo"}}};
  const Parsed english = parse(catalog("en").ftl);
  for (const orv_localization::Catalog& c : app_catalogs()) {
    if (c.locale == "en") continue;
    const auto shared = same_as_english.find(c.locale);
    for (const auto& [id, message] : parse(c.ftl).messages) {
      if (id == "app_title" || id.starts_with("lang_") || id.starts_with("city_")) continue;
      const bool listed = shared != same_as_english.end() && shared->second.contains(id);
      EXPECT_EQ(message.text == english_message(english, id).text, listed)
          << c.locale << " " << id << " = " << message.text;
    }
  }
}

TEST(Catalogues, LinesEndInCrLfWithABareLfClosingEachOfFiveGroups) {
  for (const orv_localization::Catalog& c : app_catalogs()) {
    SCOPED_TRACE(std::string(c.locale));
    const std::string_view ftl = c.ftl;
    std::size_t bare = 0;
    for (std::size_t i = 0; i < ftl.size(); ++i) {
      if (ftl[i] == '\r') {
        EXPECT_TRUE(i + 1 < ftl.size() && ftl[i + 1] == '\n') << "a lone CR at " << i;
      }
      if (ftl[i] != '\n' || (i > 0 && ftl[i - 1] == '\r')) continue;
      ++bare;
      // A bare LF follows a complete line and is followed by a group or the end.
      EXPECT_TRUE(i >= 2 && ftl.substr(i - 2, 2) == "\r\n") << "at " << i;
      EXPECT_TRUE(i + 1 == ftl.size() || ftl.substr(i + 1, 3) == "## ") << "at " << i;
    }
    EXPECT_EQ(bare, 5u);
    EXPECT_TRUE(ftl.ends_with("\r\n\n"));
  }
}

// The application's sources, file by file.
std::vector<std::string> sources() {
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORV_TRAVEL_SOURCES))
    texts.push_back(orv::testing::file_contents(entry.path()));
  return texts;
}

// The message ids the sources name: message("id") and message_text("id"),
// and the name and tagline of every city of the table.
std::set<std::string> ids_the_code_uses() {
  std::set<std::string> ids;
  const std::regex call(R"re(message(?:_text)?\("([a-z0-9_]+)"\))re");
  for (const std::string& source : sources())
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) ids.insert((*it)[1]);
  for (const CityRow& row : kCityTable) {
    ids.insert("city_" + std::string(row.id));
    ids.insert("caption_" + std::string(row.id));
  }
  return ids;
}

struct MadeMessage {
  std::string id;
  std::set<std::string> arguments;
};

// Every message("id") of the sources with the names of the arguments
// chained onto it (.arg_text("name", ...), .arg_number("name", ...)).
std::vector<MadeMessage> messages_the_code_makes() {
  std::vector<MadeMessage> made;
  const std::regex call(R"re(\bmessage\("([a-z0-9_]+)"\))re");
  const std::regex argument(R"re(\s*\.arg_(?:text|number)\("([a-z0-9_]+)")re");
  for (const std::string& source : sources()) {
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
      MadeMessage message{(*it)[1], {}};
      std::size_t at = it->position() + it->length();
      std::smatch next;
      while (std::regex_search(source.begin() + at, source.end(), next, argument,
                               std::regex_constants::match_continuous)) {
        message.arguments.insert(next[1]);
        // Past the call's closing parenthesis; its arguments may hold calls.
        at += next.length();
        for (int depth = 1; depth > 0 && at < source.size(); ++at)
          depth += source[at] == '(' ? 1 : source[at] == ')' ? -1 : 0;
      }
      made.push_back(std::move(message));
    }
  }
  return made;
}

TEST(Catalogues, EveryIdTheCodeUsesIsInAllSeven) {
  const std::set<std::string> used = ids_the_code_uses();
  // The scan must see the screens; a broken pattern would find nothing.
  EXPECT_GT(used.size(), 90u);
  EXPECT_TRUE(used.contains("save_trip"));
  EXPECT_TRUE(used.contains("interest_nature"));
  for (const orv_localization::Catalog& c : app_catalogs()) {
    const Parsed parsed = parse(c.ftl);
    for (const std::string& id : used) EXPECT_TRUE(parsed.messages.contains(id)) << c.locale << " lacks " << id;
  }
}

// A variable the code does not pass shows as an error text in the window,
// and one it passes that the message never reads is a text that lost it.
// Translations read the same variables as English (checked above).
TEST(Catalogues, TheCodePassesExactlyTheVariablesEachMessageReads) {
  const Parsed english = parse(catalog("en").ftl);
  const std::vector<MadeMessage> made = messages_the_code_makes();
  std::size_t with_arguments = 0;
  for (const MadeMessage& message : made) {
    const auto found = english.messages.find(message.id);
    if (found == english.messages.end()) continue;  // reported by the test above
    EXPECT_EQ(message.arguments, found->second.variables) << message.id;
    with_arguments += !message.arguments.empty();
  }
  // collection, stay_length twice, traveler_count, departing_on, return_on, city_map_label.
  EXPECT_EQ(with_arguments, 7u);
}

// The framework's own words (the stepper's buttons here) come from its
// catalogue in the language of each locale the picker offers; it has no
// Korean, which the application's Korean catalogue gives instead.
TEST(Catalogues, FrameworkWordsFollowEachLocaleTheAppOffers) {
  testing::on_fresh_thread([] {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ar", "إنقاص"},    {"de", "Verringern"}, {"en-US", "Decrease"}, {"fr", "Diminuer"},
        {"ja", "減らす"}, {"ko", "줄이기"},     {"zh-CN", "减少"},
    };
    for (const auto& [locale, expected] : cases) {
      testing::use_app_locale(locale);
      EXPECT_EQ(orv_localization::translate("orv_stepper_decrement"), expected) << locale;
    }
  });
}

TEST(Catalogues, KoreanGivesTheFrameworksButtonsMenusAndTitlesInKorean) {
  testing::on_fresh_thread([] {
    testing::use_app_locale("ko");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"orv_ok", "확인"}, {"orv_cancel", "취소"}, {"orv_stepper_increment", "늘리기"},
        {"orv_edit", "편집"}, {"orv_window", "창"}, {"orv_help", "도움말"},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(orv_localization::translate(id), expected) << id;
    const orv_localization::Arguments app = {{"app", std::string("Orv Travel")}};
    EXPECT_EQ(testing::plain(orv_localization::translate_with_args("ko", "orv_quit_app", app)), "Orv Travel 종료");
  });
}

TEST(Catalogues, NumbersAndDatesFormatInTheCurrentLocale) {
  testing::on_fresh_thread([] {
    testing::use_app_locale("en-US");
    EXPECT_EQ(testing::plain(message("collection").arg_number("count", 28).resolve()),
              "28 cities. A world of possibility.");
    EXPECT_EQ(testing::plain(message("stay_length").arg_number("count", 4).resolve()), "4 nights");
    EXPECT_EQ(testing::plain(message("return_on").arg_text("date", std::string("2026-02-04")).resolve()),
              "Return on February 4, 2026");
    testing::use_app_locale("ja");
    EXPECT_EQ(testing::plain(message("stay_length").arg_number("count", 4).resolve()), "4泊");
    EXPECT_EQ(app_window_title(), "Orv Travel");
  });
}

// The catalogues choose no plural forms, so a count may only stand where
// one wording fits every count the app shows. The stay runs from 2 to 14
// nights: in Arabic a plural noun after the number would be wrong for two
// (the dual) and for eleven and more (the singular), so Arabic names the
// count instead ("number of nights: 2"), as every language does for the
// travellers.
TEST(Catalogues, CountsReadTheSameWayForEveryStayTheSliderOffers) {
  testing::on_fresh_thread([] {
    const std::pair<std::string_view, std::string_view> wording[] = {
        {"en-US", " nights"}, {"de", " Nächte"}, {"fr", " nuits"}, {"ja", "泊"}, {"ko", "박"}, {"zh-CN", " 晚"}};
    for (const auto& [locale, noun] : wording) {
      testing::use_app_locale(locale);
      for (double nights : {2.0, 5.0, 11.0, 14.0}) {
        const std::string text = testing::plain(message("stay_length").arg_number("count", nights).resolve());
        EXPECT_TRUE(text.ends_with(noun)) << locale << " " << nights << ": " << text;
      }
    }
    testing::use_app_locale("ar");
    const std::pair<double, std::string_view> arabic[] = {
        {2, "عدد الليالي: ٢"}, {5, "عدد الليالي: ٥"}, {11, "عدد الليالي: ١١"}, {14, "عدد الليالي: ١٤"}};
    for (const auto& [nights, expected] : arabic)
      EXPECT_EQ(testing::plain(message("stay_length").arg_number("count", nights).resolve()), expected) << nights;
  });
}

}  // namespace
}  // namespace orv_travel
