#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <yaml.h>

#include <charconv>
#include <numeric>
#include <regex>

#include "orv/json/writer.hpp"
#include "step_generators.hpp"
#include "yaml_writer.hpp"

namespace orv_script_protocol::yaml {
namespace {

using orv_json::Value;

// A plain scalar as the YAML 1.2 core schema resolves it; none for a number
// the model cannot hold.
std::optional<Value> resolve_plain(const std::string& text) {
  static const std::regex null_form("null|Null|NULL|~|");
  static const std::regex true_form("true|True|TRUE");
  static const std::regex false_form("false|False|FALSE");
  static const std::regex int_form("[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+");
  static const std::regex float_form(
      "[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)");
  if (std::regex_match(text, null_form)) return Value();
  if (std::regex_match(text, true_form)) return Value(true);
  if (std::regex_match(text, false_form)) return Value(false);
  const char* end = text.data() + text.size();
  if (std::regex_match(text, int_form)) {
    // The writer only writes decimal integers.
    const char* begin = text.data() + (text.front() == '+');
    if (text.front() == '-') {
      std::int64_t n = 0;
      if (std::from_chars(begin, end, n).ptr != end) return std::nullopt;
      return Value(n);
    }
    std::uint64_t n = 0;
    if (std::from_chars(begin, end, n).ptr != end) return std::nullopt;
    return Value(n);
  }
  if (std::regex_match(text, float_form)) {
    double f = 0;
    if (std::from_chars(text.data(), end, f).ptr != end) return std::nullopt;
    return Value(f);
  }
  return Value(text);
}

// Reads one YAML document with libyaml's parser into the JSON model. Only
// plain scalars are resolved; a key must read as a text.
class Reader {
 public:
  explicit Reader(std::string_view text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
  }
  ~Reader() { yaml_parser_delete(&parser_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::optional<Value> document() {
    if (!expect(YAML_STREAM_START_EVENT) || !expect(YAML_DOCUMENT_START_EVENT)) return std::nullopt;
    std::optional<Value> value = node(next());
    if (!value || !expect(YAML_DOCUMENT_END_EVENT) || !expect(YAML_STREAM_END_EVENT)) return std::nullopt;
    return value;
  }

 private:
  struct Event {
    yaml_event_t event{};
    bool ok = false;
    Event() = default;
    Event(const Event&) = delete;
    ~Event() {
      if (ok) yaml_event_delete(&event);
    }
  };

  std::unique_ptr<Event> next() {
    auto event = std::make_unique<Event>();
    event->ok = yaml_parser_parse(&parser_, &event->event) != 0;
    return event;
  }

  bool expect(yaml_event_type_t type) { return next()->event.type == type; }

  static std::string scalar_text(const yaml_event_t& event) {
    return {reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length};
  }

  std::optional<Value> node(std::unique_ptr<Event> event) {
    if (!event->ok) return std::nullopt;
    const yaml_event_t& e = event->event;
    switch (e.type) {
      case YAML_SCALAR_EVENT: {
        std::string text = scalar_text(e);
        if (e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE) return resolve_plain(text);
        return Value(std::move(text));
      }
      case YAML_SEQUENCE_START_EVENT: {
        orv_json::Array array;
        while (true) {
          auto item = next();
          if (item->ok && item->event.type == YAML_SEQUENCE_END_EVENT) return Value(std::move(array));
          std::optional<Value> value = node(std::move(item));
          if (!value) return std::nullopt;
          array.push_back(std::move(*value));
        }
      }
      case YAML_MAPPING_START_EVENT: {
        orv_json::Object object;
        while (true) {
          auto key = next();
          if (!key->ok) return std::nullopt;
          if (key->event.type == YAML_MAPPING_END_EVENT) return Value(std::move(object));
          if (key->event.type != YAML_SCALAR_EVENT) return std::nullopt;
          std::optional<Value> name = node(std::move(key));
          if (!name || !name->as_string()) return std::nullopt;
          std::optional<Value> value = node(next());
          if (!value) return std::nullopt;
          object.insert_or_assign(std::string(*name->as_string()), std::move(*value));
        }
      }
      default: return std::nullopt;
    }
  }

  yaml_parser_t parser_;
};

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
  const std::optional<Value> read = Reader(*yaml).document();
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
