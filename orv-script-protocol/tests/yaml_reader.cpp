#include "yaml_reader.hpp"

#include <yaml.h>

#include <charconv>
#include <memory>
#include <regex>
#include <string>

namespace orv_script_protocol::testing {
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

}  // namespace

std::optional<Value> read_yaml(std::string_view text) { return Reader(text).document(); }

}  // namespace orv_script_protocol::testing
