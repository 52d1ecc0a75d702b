#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "orv/fluent/parser.hpp"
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

struct Message {
  std::string text;                     // the text parts alone
  std::multiset<std::string> placeables;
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
      if (const auto* text = std::get_if<std::string>(&element.content)) out.text += *text;
      else out.placeables.insert(describe(*std::get<1>(element.content)));
    }
  }
  return parsed;
}

const orv_localization::Catalog& catalog(std::string_view locale) {
  for (const orv_localization::Catalog& c : app_catalogs())
    if (c.locale == locale) return c;
  throw std::runtime_error("no catalogue " + std::string(locale));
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
    ASSERT_EQ(parsed.messages.size(), english.messages.size());
    for (const auto& [id, message] : english.messages) {
      const auto found = parsed.messages.find(id);
      ASSERT_NE(found, parsed.messages.end()) << id;
      EXPECT_EQ(found->second.placeables, message.placeables) << id;
      EXPECT_FALSE(found->second.text.empty() && found->second.placeables.empty()) << id << " is empty";
    }
    // The title and the languages' own names read the same everywhere.
    for (const char* id : {"app_title", "lang_en", "lang_fr", "lang_de", "lang_ja", "lang_zh", "lang_ko", "lang_ar"})
      EXPECT_EQ(parsed.messages.at(id).text, english.messages.at(id).text) << id;
  }
  EXPECT_EQ(english.messages.at("app_title").text, "Orv Travel");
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

// The message ids the sources name: message("id") and message_text("id"),
// and the name and tagline of every city of the table.
std::set<std::string> ids_the_code_uses() {
  std::set<std::string> ids;
  const std::regex call(R"re(message(?:_text)?\("([a-z0-9_]+)"\))re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORV_TRAVEL_SOURCES)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) ids.insert((*it)[1]);
  }
  for (const CityRow& row : kCityTable) {
    ids.insert("city_" + std::string(row.id));
    ids.insert("caption_" + std::string(row.id));
  }
  return ids;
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

}  // namespace
}  // namespace orv_travel
