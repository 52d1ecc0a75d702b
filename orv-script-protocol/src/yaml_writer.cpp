#include "yaml_writer.hpp"

#include <yaml.h>

#include <array>
#include <cmath>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/json/writer.hpp"

namespace orv_script_protocol::yaml {
namespace {

using orv_json::Kind;
using orv_json::NumberKind;
using orv_json::Value;

// Words some YAML version resolves to null or a boolean (the older one reads
// yes/no/on/off and single letters as booleans).
constexpr std::string_view kReservedWords[] = {
    "~",     "null",  "Null", "NULL", "y",   "Y",   "yes", "Yes",  "YES",   "n",
    "N",     "no",    "No",   "NO",   "true", "True", "TRUE", "false", "False", "FALSE",
    "on",    "On",    "ON",   "off",  "Off", "OFF", "<<",  "=",
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// NEL, LS and PS are line breaks to YAML 1.1 and ordinary characters to
// YAML 1.2; written raw (as the emitter writes LS and PS in the other
// styles) they read back differently by version, escaped they read the same.
bool has_unicode_line_break(std::string_view text) {
  for (std::string_view code : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    if (text.find(code) != std::string_view::npos) return true;
  }
  return false;
}

// A float always shows a fraction, also in exponent form ("1.0e+16"): the
// older YAML reads "1e+16" as a text.
std::string format_float(double f) {
  std::string text = orv_json::format_float(f);
  const std::size_t exponent = text.find('e');
  if (exponent != std::string::npos && text.find('.') == std::string::npos) {
    text.insert(exponent, ".0");
  }
  return text;
}

class Emitter {
 public:
  explicit Emitter(std::string& out) {
    yaml_emitter_initialize(&emitter_);
    yaml_emitter_set_output(&emitter_, &Emitter::append, &out);
    yaml_emitter_set_unicode(&emitter_, 1);
    yaml_emitter_set_width(&emitter_, -1);  // never fold long values
    yaml_emitter_set_break(&emitter_, YAML_LN_BREAK);
  }
  ~Emitter() { yaml_emitter_delete(&emitter_); }
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  bool document(const Value& value) {
    yaml_event_t event;
    return yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING) && emit(event) &&
           yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1) &&
           emit(event) && node(value) && yaml_document_end_event_initialize(&event, 1) &&
           emit(event) && yaml_stream_end_event_initialize(&event) && emit(event) &&
           yaml_emitter_flush(&emitter_);
  }

 private:
  static int append(void* data, unsigned char* buffer, std::size_t size) {
    static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
    return 1;
  }

  bool emit(yaml_event_t& event) { return yaml_emitter_emit(&emitter_, &event) != 0; }

  bool scalar(std::string_view text, yaml_scalar_style_t style) {
    yaml_event_t event;
    // Lengths are passed, so no text is cut short at a NUL byte.
    return yaml_scalar_event_initialize(
               &event, nullptr, nullptr,
               reinterpret_cast<yaml_char_t*>(const_cast<char*>(text.data())),
               static_cast<int>(text.size()), 1, 1, style) &&
           emit(event);
  }

  bool text(std::string_view text) {
    // The emitter takes the UTF-8 forms of surrogates and of values past
    // U+10FFFF and writes them as escapes that no reader accepts.
    if (!orv::utf8::is_valid(text)) return false;
    yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE;
    if (has_unicode_line_break(text)) {
      style = YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    } else if (text.find('\n') != std::string_view::npos) {
      style = YAML_LITERAL_SCALAR_STYLE;
    } else if (plain_reads_as_non_text(text)) {
      style = YAML_SINGLE_QUOTED_SCALAR_STYLE;
    }
    // The emitter itself falls back to a quoted style where the requested
    // one cannot hold the text.
    return scalar(text, style);
  }

  bool node(const Value& value) {
    yaml_event_t event;
    switch (value.kind()) {
      case Kind::Null: return scalar("null", YAML_PLAIN_SCALAR_STYLE);
      case Kind::Bool: return scalar(*value.as_bool() ? "true" : "false", YAML_PLAIN_SCALAR_STYLE);
      case Kind::Number: {
        std::string number;
        switch (*value.number_kind()) {
          case NumberKind::NonNegative: number = std::to_string(*value.as_u64()); break;
          case NumberKind::Negative: number = std::to_string(*value.as_i64()); break;
          case NumberKind::Float: {
            const double f = *value.as_double();
            number = std::isfinite(f) ? format_float(f) : "null";
            break;
          }
        }
        return scalar(number, YAML_PLAIN_SCALAR_STYLE);
      }
      case Kind::String: return text(*value.as_string());
      case Kind::Array: {
        const auto& array = *value.as_array();
        const auto style = array.empty() ? YAML_FLOW_SEQUENCE_STYLE : YAML_BLOCK_SEQUENCE_STYLE;
        if (!yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, style) ||
            !emit(event)) {
          return false;
        }
        for (const Value& item : array) {
          if (!node(item)) return false;
        }
        return yaml_sequence_end_event_initialize(&event) && emit(event);
      }
      case Kind::Object: {
        const auto& object = *value.as_object();
        const auto style = object.empty() ? YAML_FLOW_MAPPING_STYLE : YAML_BLOCK_MAPPING_STYLE;
        if (!yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, style) ||
            !emit(event)) {
          return false;
        }
        for (const auto& [name, member] : object) {
          if (!text(name) || !node(member)) return false;
        }
        return yaml_mapping_end_event_initialize(&event) && emit(event);
      }
    }
    return false;
  }

  yaml_emitter_t emitter_;
};

}  // namespace

bool plain_reads_as_non_text(std::string_view text) {
  if (text.empty()) return true;  // an empty plain value is null
  for (std::string_view word : kReservedWords) {
    if (text == word) return true;
  }
  // Numbers, dates and times start with a digit, or with a sign or a point
  // before one: quote them all rather than follow each version's grammar.
  std::string_view rest = text;
  if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    if (orv::ascii::equals_ignoring_case(rest, "inf") || orv::ascii::equals_ignoring_case(rest, "nan")) return true;
  }
  return !rest.empty() && is_digit(rest.front());
}

std::optional<std::string> write(const Value& value) {
  std::string out;
  {
    Emitter emitter(out);
    if (!emitter.document(value)) return std::nullopt;
  }
  // The emitter closes a document whose last text keeps its trailing line
  // breaks ("|+") with an end marker; the end of the text closes it as well,
  // and the script file carries no markers.
  constexpr std::string_view kEndMarker = "\n...\n";
  if (out.ends_with(kEndMarker)) out.resize(out.size() - kEndMarker.size() + 1);
  return out;
}

}  // namespace orv_script_protocol::yaml
