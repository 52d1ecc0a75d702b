#include "orv/json/writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "utf8_sequence.hpp"

namespace orv_json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the text of a finite float into `buffer` (32 bytes are enough for
// any double) and returns its end.
char* format_float_into(double f, char* buffer) {
  const double magnitude = std::fabs(f);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
  const auto format = fixed ? std::chars_format::fixed : std::chars_format::scientific;
  char* end = std::to_chars(buffer, buffer + 30, f, format).ptr;
  if (fixed && std::find(buffer, end, '.') == end) {
    *end++ = '.';
    *end++ = '0';
  }
  return end;
}

// Bytes that need a look: the quotation mark, the backslash and the control
// characters are escaped; the lead of a multi-byte sequence is checked.
constexpr bool needs_attention(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
}

}  // namespace

void Writer::separate() {
  if (after_item_) out_ += ',';
}

Writer& Writer::open(char bracket) {
  separate();
  out_ += bracket;
  after_item_ = false;
  return *this;
}

Writer& Writer::close(char bracket) {
  out_ += bracket;
  after_item_ = true;
  return *this;
}

Writer& Writer::begin_object() { return open('{'); }
Writer& Writer::end_object() { return close('}'); }
Writer& Writer::begin_array() { return open('['); }
Writer& Writer::end_array() { return close(']'); }

Writer& Writer::key(std::string_view name) {
  separate();
  append_string(name);
  out_ += ':';
  after_item_ = false;
  return *this;
}

Writer& Writer::null() {
  separate();
  out_ += "null";
  after_item_ = true;
  return *this;
}

Writer& Writer::boolean(bool b) {
  separate();
  out_ += b ? "true" : "false";
  after_item_ = true;
  return *this;
}

template <typename Integer>
Writer& Writer::integer(Integer n) {
  separate();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  out_.append(buffer, end);
  after_item_ = true;
  return *this;
}

Writer& Writer::number(std::uint64_t n) { return integer(n); }
Writer& Writer::number(std::int64_t n) { return integer(n); }

Writer& Writer::number(double f) {
  if (!std::isfinite(f)) return null();
  separate();
  char buffer[32];
  out_.append(buffer, format_float_into(f, buffer));
  after_item_ = true;
  return *this;
}

Writer& Writer::number_text(std::string_view text) {
  separate();
  out_ += text;
  after_item_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  separate();
  append_string(text);
  after_item_ = true;
  return *this;
}

void Writer::append_string(std::string_view text) {
  out_ += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needs_attention(c)) continue;
    if (c >= 0x80) {
      const std::size_t length = detail::utf8_sequence_length(text, i);
      if (length == 0) ok_ = false;
      i += length == 0 ? 0 : length - 1;
      continue;
    }
    out_.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\f': out_ += "\\f"; break;
      case '\r': out_ += "\\r"; break;
      default:
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
    }
  }
  out_.append(text.data() + run_start, text.size() - run_start);
  out_ += '"';
}

Writer& Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::Null: return null();
    case Kind::Bool: return boolean(*v.as_bool());
    case Kind::Number:
      switch (*v.number_kind()) {
        case NumberKind::NonNegative: return number(*v.as_u64());
        case NumberKind::Negative: return number(*v.as_i64());
        case NumberKind::Float: return number(*v.as_double());
      }
      break;
    case Kind::String: return string(*v.as_string());
    case Kind::Array:
      begin_array();
      for (const Value& item : *v.as_array()) value(item);
      return end_array();
    case Kind::Object:
      begin_object();
      for (const auto& [name, member] : *v.as_object()) key(name).value(member);
      return end_object();
  }
  return *this;
}

std::expected<void, Error> write(const Value& value, std::string& out) {
  Writer writer(out);
  writer.value(value);
  if (!writer.ok()) return std::unexpected(Error{"string is not valid UTF-8"});
  return {};
}

std::expected<std::string, Error> to_json(const Value& value) {
  std::string out;
  if (auto ok = write(value, out); !ok) return std::unexpected(std::move(ok.error()));
  return out;
}

std::string format_float(double f) {
  char buffer[32];
  return std::string(buffer, format_float_into(f, buffer));
}

}  // namespace orv_json
