#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <numeric>

#include "orv/json/writer.hpp"
#include "step_generators.hpp"
#include "yaml_reader.hpp"
#include "yaml_writer.hpp"

namespace orv_script_protocol::yaml {
namespace {

using orv_json::Value;

std::string shown(const Value& value) { return orv_json::to_json(value).value_or("(not JSON)"); }

// YAML 1.1 reads NEL, LS and PS as line breaks, YAML 1.2 as ordinary
// characters; raw in the text, they read differently by version.
bool has_version_dependent_break(std::string_view yaml) {
  return yaml.find("\xC2\x85") != std::string_view::npos ||
         yaml.find("\xE2\x80\xA8") != std::string_view::npos ||
         yaml.find("\xE2\x80\xA9") != std::string_view::npos;
}

// Texts built from what YAML gives a meaning: indicators, comment and
// document markers, words and numbers of either version's schema, every kind
// of line break and white space, characters that need escapes.
rc::Gen<std::string> yaml_text_gen() {
  return rc::gen::map(
      rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
          "a", "Z", "0", "1", "e", "x", ".", "-", "+", "_", " ", "  ", "\t", "\n", "\r", "\r\n",
          "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", ":", "#", "'", "\"", "\\", "[", "]", "{", "}",
          ",", "?", "!", "&", "*", "|", ">", "%", "@", "`", "~", "=", "<<", "---", "...",
          std::string("\0", 1), "\x01", "\x1F", "\x7F", "\xC2\xA0", "\xEF\xBB\xBF", "\xEF\xBF\xBD",
          "é", "日", "🙂", "null", "no", "true", "inf", "nan", "0x1F", "0o7", "1e3", "1:20")),
      [](const std::vector<std::string>& pieces) {
        return std::accumulate(pieces.begin(), pieces.end(), std::string());
      });
}

rc::Gen<Value> yaml_value_gen(int depth);

// A few members each, texts at full size: shapes matter, not bulk.
rc::Gen<Value> yaml_object_gen(int depth) {
  return rc::gen::mapcat(rc::gen::inRange<std::size_t>(0, 6), [depth](std::size_t n) {
    return rc::gen::map(rc::gen::container<orv_json::Object>(n, yaml_text_gen(), yaml_value_gen(depth)),
                        [](orv_json::Object o) { return Value(std::move(o)); });
  });
}

rc::Gen<Value> yaml_value_gen(int depth) {
  auto scalar = testing::json_scalar_gen(yaml_text_gen());
  if (depth == 0) return scalar;
  auto array = rc::gen::mapcat(rc::gen::inRange<std::size_t>(0, 6), [depth](std::size_t n) {
    return rc::gen::map(rc::gen::container<orv_json::Array>(n, yaml_value_gen(depth - 1)),
                        [](orv_json::Array a) { return Value(std::move(a)); });
  });
  return rc::gen::oneOf(scalar, array, yaml_object_gen(depth - 1));
}

// What keeps the document from reading back as exactly what was written, in
// the same way under either YAML version; none when nothing does.
std::optional<std::string> read_back_fault(const Value& value) {
  const std::optional<std::string> yaml = write(value);
  if (!yaml) return "not written: " + shown(value);
  const std::string context = shown(value) + "\nwritten as\n" + *yaml;
  if (has_version_dependent_break(*yaml)) return "a raw NEL, LS or PS in " + context;
  const std::optional<Value> read = testing::read_yaml(*yaml);
  if (!read) return "unreadable: " + context;
  if (*read != value) return context + "read back as " + shown(*read);
  return std::nullopt;
}

RC_GTEST_PROP(YamlWriter, AnyValueReadsBackAsWritten, ()) {
  const std::optional<std::string> fault = read_back_fault(*yaml_object_gen(3));
  if (fault) RC_FAIL(*fault);
}

TEST(YamlWriter, TextsThatMeanSomethingToYamlReadBackAsWritten) {
  const std::string texts[] = {
      "yes", "no", "null", "~", "true", "1e3", "0x1F", ".inf", "-", "- a", "a: b", "a #b", "#x", " a",
      "a ", "", "@", "`", "%", "!", "&", "*", "|", ">", "'", "\"", "[", "{", ",", "?", ":", "---",
      "...", "a\rb", "a\nb", "a\r\nb", "a\xC2\x85" "b", "a\xE2\x80\xA8" "b", "a\xE2\x80\xA9" "b",
      "x\n\xE2\x80\xA8y", "a\tb", "\ta", "a\n", "\n", "\n\n", " \n", "\n a", std::string("a\0b", 3),
      "\x01", "\x7F", "\xEF\xBB\xBF" "a", "\xF0\x9F\x99\x82", std::string(100'000, 'x') + " y",
      std::string(300, 'k') + ": v"};
  for (const std::string& text : texts) {
    EXPECT_EQ(read_back_fault(Value(orv_json::Object{{text, text}, {"list", orv_json::Array{text}}})),
              std::nullopt);
  }
}

TEST(YamlWriter, LongValuesStayOnOneLine) {
  const std::string text = std::string(5000, 'a') + " " + std::string(5000, 'b');
  EXPECT_EQ(write(Value(orv_json::Object{{"k", text}})), "k: " + text + "\n");
}

TEST(YamlWriter, RefusesTextsThatAreNotUtf8) {
  // Stray and cut bytes, an overlong form, surrogates, a value past U+10FFFF.
  for (std::string_view text :
       {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(write(Value(orv_json::Object{{"k", std::string(text)}})), std::nullopt);
    EXPECT_EQ(write(Value(orv_json::Object{{std::string(text), 1}})), std::nullopt);
  }
}

}  // namespace
}  // namespace orv_script_protocol::yaml
