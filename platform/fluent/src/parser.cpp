#include "orv/fluent/parser.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "orv/base/utf8.hpp"

namespace orv::fluent {
namespace {

// Thrown inside the parser only; the entry loop turns it into Junk.
struct Failure {
  std::string code;
  std::string message;
  std::size_t offset;
};

// Placeables inside variants inside placeables recurse; a hostile file must
// not be able to exhaust the stack.
constexpr int kMaxNesting = 64;

bool is_id_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_id_char(char c) { return is_id_start(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Lines that begin with one of these end a pattern even when indented: they
// start a variant, an attribute or close the enclosing placeable.
bool is_special_line_start(char c) { return c == '}' || c == '.' || c == '[' || c == '*'; }

class Parser {
 public:
  explicit Parser(std::string_view source) : src_(source) {}

  // Compiled together with its neighbours, g++ 12 inlines the construction
  // of a junk entry far enough to take the variant's other alternatives for
  // uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  Resource parse() {
    Resource resource;
    skip_blank_block();
    while (!at_end()) {
      std::size_t start = pos_;
      try {
        resource.body.push_back(entry());
      } catch (const Failure& failure) {
        skip_to_next_entry_start(start);
        resource.errors.push_back(
            {failure.code, failure.message, failure.offset, line_of(failure.offset)});
        resource.body.push_back(Junk{std::string(src_.substr(start, pos_ - start))});
      }
      skip_blank_block();
    }
    return resource;
  }
#pragma GCC diagnostic pop

 private:
  // --- cursor ---------------------------------------------------------------
  bool at_end() const { return pos_ >= src_.size(); }
  char cur() const { return at_end() ? '\0' : src_[pos_]; }
  char at(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  bool at_eol(std::size_t i) const { return i >= src_.size() || src_[i] == '\n'; }

  [[noreturn]] void fail(std::string code, std::string message) const {
    throw Failure{std::move(code), std::move(message), pos_};
  }
  void expect(char c) {
    if (cur() != c) fail("E0003", fmt::format("Expected token: \"{}\"", c));
    ++pos_;
  }
  // Errors come in source order, so counting on from the last one keeps a
  // file of many broken lines linear.
  std::size_t line_of(std::size_t offset) {
    offset = std::min(offset, src_.size());
    if (offset < counted_offset_) counted_offset_ = 0, counted_lines_ = 1;
    counted_lines_ += std::count(src_.begin() + counted_offset_, src_.begin() + offset, '\n');
    counted_offset_ = offset;
    return counted_lines_;
  }

  std::size_t skip_blank_inline() {
    std::size_t start = pos_;
    while (cur() == ' ') ++pos_;
    return pos_ - start;
  }
  // Spaces and line ends.
  void skip_blank() {
    while (cur() == ' ' || cur() == '\n') ++pos_;
  }
  // Whole lines that hold nothing but spaces; returns how many line ends passed.
  std::size_t skip_blank_block() {
    std::size_t lines = 0;
    for (;;) {
      std::size_t line_start = pos_;
      skip_blank_inline();
      if (cur() == '\n') {
        ++pos_;
        ++lines;
        continue;
      }
      if (at_end()) return lines;
      pos_ = line_start;
      return lines;
    }
  }
  // Where the blank lines from `i` end, without moving; counts their line ends.
  std::size_t peek_blank_block(std::size_t i, std::size_t& lines) const {
    lines = 0;
    for (;;) {
      std::size_t j = i;
      while (at(j) == ' ') ++j;
      if (j < src_.size() && src_[j] == '\n') {
        i = j + 1;
        ++lines;
        continue;
      }
      return j >= src_.size() ? j : i;
    }
  }
  void expect_line_end() {
    if (at_end()) return;
    if (cur() == '\n') {
      ++pos_;
      return;
    }
    fail("E0003", "Expected token: \"\u23CE\"");
  }

  void skip_to_next_entry_start(std::size_t junk_start) {
    // Resume from the line of the fault when that is past the entry's
    // start, so a broken entry is never read twice.
    std::size_t last_newline = src_.rfind('\n', pos_);
    if (last_newline != std::string_view::npos && last_newline > junk_start) pos_ = last_newline;
    while (!at_end()) {
      if (cur() != '\n') {
        ++pos_;
        continue;
      }
      ++pos_;
      char first = cur();
      if (is_id_start(first) || first == '-' || first == '#') break;
    }
  }

  // --- entries --------------------------------------------------------------
  Entry entry() {
    char c = cur();
    if (c == '#') return comment();
    if (c == '-') return term();
    if (is_id_start(c)) return message();
    fail("E0002", "Expected an entry start");
  }

  Comment comment() {
    Comment comment;
    std::string content;
    int level = -1;
    for (;;) {
      std::size_t line_start = pos_;
      int hashes = 0;
      while (cur() == '#' && hashes < 3) {
        ++pos_;
        ++hashes;
      }
      if (level == -1) level = hashes;
      if (hashes != level || hashes == 0) {
        pos_ = line_start;  // a comment of another level starts a new entry
        break;
      }
      if (cur() == ' ') {
        ++pos_;
        std::size_t end = src_.find('\n', pos_);
        if (end == std::string_view::npos) end = src_.size();
        content.append(src_.substr(pos_, end - pos_));
        pos_ = end;
      } else if (!at_eol(pos_)) {
        fail("E0003", "Expected token: \" \"");
      }
      // Adjacent lines of the same level are one comment.
      if (cur() == '\n' && at(pos_ + 1) == '#') {
        std::size_t next = pos_ + 1;
        int next_hashes = 0;
        while (at(next) == '#' && next_hashes < 3) ++next, ++next_hashes;
        if (next_hashes == level && (at(next) == ' ' || at_eol(next))) {
          ++pos_;
          content.push_back('\n');
          continue;
        }
      }
      break;
    }
    expect_line_end();
    comment.level = level;
    comment.content = std::move(content);
    return comment;
  }

  Message message() {
    Message message;
    message.id = identifier();
    skip_blank_inline();
    expect('=');
    message.value = maybe_pattern();
    message.attributes = attributes();
    if (!message.value && message.attributes.empty())
      fail("E0005", fmt::format("Expected message \"{}\" to have a value or attributes", message.id));
    expect_line_end();
    return message;
  }

  Term term() {
    Term term;
    expect('-');
    term.id = identifier();
    skip_blank_inline();
    expect('=');
    auto value = maybe_pattern();
    if (!value) fail("E0006", fmt::format("Expected term \"-{}\" to have a value", term.id));
    term.value = std::move(*value);
    term.attributes = attributes();
    expect_line_end();
    return term;
  }

  std::vector<Attribute> attributes() {
    std::vector<Attribute> result;
    for (;;) {
      // An attribute starts a later line (after optional blank lines), with
      // any indentation, at ".".
      std::size_t lines = 0;
      std::size_t j = peek_blank_block(pos_, lines);
      while (at(j) == ' ') ++j;
      if (lines == 0 || at(j) != '.') break;
      pos_ = j + 1;
      Attribute attribute;
      attribute.id = identifier();
      skip_blank_inline();
      expect('=');
      auto value = maybe_pattern();
      if (!value) fail("E0012", "Expected value");
      attribute.value = std::move(*value);
      result.push_back(std::move(attribute));
    }
    return result;
  }

  std::string identifier() {
    if (!is_id_start(cur())) fail("E0004", "Expected a character from range: \"a-zA-Z\"");
    std::size_t start = pos_++;
    while (is_id_char(cur())) ++pos_;
    return std::string(src_.substr(start, pos_ - start));
  }

  // --- patterns -------------------------------------------------------------
  // At `i`, just after a line end: does the next line continue the pattern?
  bool is_value_continuation(std::size_t i) const {
    std::size_t j = i;
    while (at(j) == ' ') ++j;
    if (at(j) == '{') return true;
    if (j == i) return false;
    return !at_eol(j) && !is_special_line_start(at(j));
  }

  std::optional<Pattern> maybe_pattern() {
    skip_blank_inline();
    if (!at_eol(pos_)) return pattern(false);
    std::size_t lines = 0;
    std::size_t next = peek_blank_block(pos_, lines);
    if (lines > 0 && is_value_continuation(next)) {
      pos_ = next;
      return pattern(true);
    }
    return std::nullopt;
  }

  // A pattern is collected as text, placeables and "indents" (line ends with
  // the next line's indentation); the indentation common to all lines is
  // removed afterwards, so the first line does not decide it alone.
  struct RawElement {
    enum class Kind { text, indent, placeable } kind;
    std::string text;
    std::unique_ptr<Expression> expression;
  };

  Pattern pattern(bool block) {
    std::vector<RawElement> raw;
    std::size_t common_indent = std::numeric_limits<std::size_t>::max();
    if (block) {
      std::size_t indent = skip_blank_inline();
      raw.push_back({RawElement::Kind::indent, std::string(indent, ' '), nullptr});
      common_indent = indent;
    }
    while (!at_end()) {
      char c = cur();
      if (c == '\n') {
        std::size_t lines = 0;
        std::size_t next = peek_blank_block(pos_, lines);
        if (!is_value_continuation(next)) break;
        pos_ = next;
        std::size_t indent = skip_blank_inline();
        common_indent = std::min(common_indent, indent);
        raw.push_back({RawElement::Kind::indent, std::string(lines, '\n') + std::string(indent, ' '),
                       nullptr});
        continue;
      }
      if (c == '{') {
        raw.push_back({RawElement::Kind::placeable, {}, placeable()});
        continue;
      }
      if (c == '}') fail("E0027", "Unbalanced closing brace in TextElement.");
      std::size_t start = pos_;
      while (!at_end() && cur() != '{' && cur() != '}' && cur() != '\n') ++pos_;
      raw.push_back({RawElement::Kind::text, std::string(src_.substr(start, pos_ - start)), nullptr});
    }
    return dedent(std::move(raw), common_indent);
  }

  static Pattern dedent(std::vector<RawElement> raw, std::size_t common_indent) {
    Pattern pattern;
    auto last_is_text = [&] {
      return !pattern.elements.empty() &&
             std::holds_alternative<std::string>(pattern.elements.back().content);
    };
    for (RawElement& element : raw) {
      if (element.kind == RawElement::Kind::placeable) {
        pattern.elements.emplace_back().content.emplace<1>(std::move(element.expression));
        continue;
      }
      if (element.kind == RawElement::Kind::indent) {
        element.text.resize(element.text.size() - std::min(common_indent, element.text.size()));
        if (element.text.empty()) continue;
      }
      if (last_is_text()) std::get<std::string>(pattern.elements.back().content) += element.text;
      else pattern.elements.emplace_back().content.emplace<0>(std::move(element.text));
    }
    if (last_is_text()) {
      auto& text = std::get<std::string>(pattern.elements.back().content);
      while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
      if (text.empty()) pattern.elements.pop_back();
    }
    return pattern;
  }

  // --- expressions ----------------------------------------------------------
  struct NestingGuard {
    explicit NestingGuard(Parser& parser) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) {
        --parser_.nesting_;
        parser_.fail("E0099", "Placeables are nested too deeply");
      }
    }
    ~NestingGuard() { --parser_.nesting_; }
    Parser& parser_;
  };

  std::unique_ptr<Expression> placeable() {
    NestingGuard guard(*this);
    expect('{');
    skip_blank();
    auto result = expression();
    skip_blank();
    expect('}');
    return result;
  }

  std::unique_ptr<Expression> expression() {
    std::size_t selector_start = pos_;
    auto selector = inline_expression();
    skip_blank();
    if (cur() == '-' && at(pos_ + 1) == '>') {
      check_selector(*selector, selector_start);
      pos_ += 2;
      skip_blank_inline();
      expect_line_end();
      SelectExpression select;
      select.selector = std::move(selector);
      select.variants = variants();
      return std::make_unique<Expression>(Expression{std::move(select)});
    }
    if (auto* term = std::get_if<TermReference>(&selector->kind); term && term->attribute)
      throw Failure{"E0019", "Attributes of terms cannot be used as placeables", selector_start};
    return selector;
  }

  void check_selector(const Expression& selector, std::size_t offset) const {
    if (auto* message = std::get_if<MessageReference>(&selector.kind)) {
      if (message->attribute)
        throw Failure{"E0018", "Attributes of messages cannot be used as selectors", offset};
      throw Failure{"E0016", "Message references cannot be used as selectors", offset};
    }
    if (auto* term = std::get_if<TermReference>(&selector.kind); term && !term->attribute)
      throw Failure{"E0017", "Terms cannot be used as selectors", offset};
    if (std::holds_alternative<NestedPlaceable>(selector.kind))
      throw Failure{"E0029", "Expected simple expression as selector", offset};
  }

  std::vector<Variant> variants() {
    std::vector<Variant> result;
    bool has_default = false;
    for (;;) {
      skip_blank();
      if (cur() != '[' && cur() != '*') break;
      Variant variant;
      if (cur() == '*') {
        if (has_default) fail("E0015", "Only one variant can be marked as default (*)");
        ++pos_;
        variant.is_default = has_default = true;
      }
      expect('[');
      skip_blank();
      if (is_digit(cur()) || cur() == '-') {
        variant.key = {VariantKey::Kind::number, number_literal().raw};
      } else {
        variant.key = {VariantKey::Kind::identifier, identifier()};
      }
      skip_blank();
      expect(']');
      auto value = maybe_pattern();
      if (!value) fail("E0012", "Expected value");
      variant.value = std::move(*value);
      result.push_back(std::move(variant));
    }
    if (result.empty()) fail("E0011", "Expected at least one variant after \"->\"");
    if (!has_default) fail("E0010", "Expected one of the variants to be marked as default (*)");
    return result;
  }

  std::unique_ptr<Expression> inline_expression() {
    char c = cur();
    auto make = [](auto kind) { return std::make_unique<Expression>(Expression{std::move(kind)}); };
    if (c == '{') return make(NestedPlaceable{placeable()});
    if (is_digit(c) || (c == '-' && is_digit(at(pos_ + 1)))) return make(number_literal());
    if (c == '"') return make(string_literal());
    if (c == '$') {
      ++pos_;
      return make(VariableReference{identifier()});
    }
    if (c == '-') {
      ++pos_;
      TermReference term;
      term.id = identifier();
      if (cur() == '.') {
        ++pos_;
        term.attribute = identifier();
      }
      std::size_t saved = pos_;
      skip_blank();
      if (cur() == '(') term.arguments = call_arguments();
      else pos_ = saved;
      return make(std::move(term));
    }
    if (is_id_start(c)) {
      std::size_t start = pos_;
      std::string id = identifier();
      std::size_t saved = pos_;
      skip_blank();
      if (cur() == '(') {
        bool upper = std::all_of(id.begin(), id.end(), [](char ch) {
          return (ch >= 'A' && ch <= 'Z') || is_digit(ch) || ch == '_' || ch == '-';
        });
        if (!upper) throw Failure{"E0008", "The callee has to be an upper-case identifier or a term", start};
        return make(FunctionReference{std::move(id), call_arguments()});
      }
      pos_ = saved;
      MessageReference message{std::move(id), std::nullopt};
      if (cur() == '.') {
        ++pos_;
        message.attribute = identifier();
      }
      return make(std::move(message));
    }
    fail("E0028", "Expected an inline expression");
  }

  CallArguments call_arguments() {
    NestingGuard guard(*this);
    CallArguments arguments;
    std::unordered_set<std::string> names;  // a set: a call may name thousands
    expect('(');
    for (;;) {
      skip_blank();
      if (cur() == ')') break;
      std::size_t start = pos_;
      auto argument = inline_expression();
      skip_blank();
      if (cur() == ':') {
        auto* name = std::get_if<MessageReference>(&argument->kind);
        if (!name || name->attribute)
          throw Failure{"E0009", "The argument name has to be a simple identifier", start};
        ++pos_;
        skip_blank();
        std::unique_ptr<Expression> value;
        if (cur() == '"') value = std::make_unique<Expression>(Expression{string_literal()});
        else if (is_digit(cur()) || (cur() == '-' && is_digit(at(pos_ + 1))))
          value = std::make_unique<Expression>(Expression{number_literal()});
        else fail("E0014", "Expected literal");
        if (!names.insert(name->id).second) throw Failure{"E0022", "Named arguments must be unique", start};
        arguments.named.push_back({std::move(name->id), std::move(value)});
      } else {
        if (!arguments.named.empty())
          throw Failure{"E0021", "Positional arguments must not follow named arguments", start};
        arguments.positional.push_back(std::move(*argument));
      }
      skip_blank();
      if (cur() == ',') {
        ++pos_;
        continue;
      }
      break;
    }
    expect(')');
    return arguments;
  }

  NumberLiteral number_literal() {
    std::size_t start = pos_;
    if (cur() == '-') ++pos_;
    if (!is_digit(cur())) fail("E0004", "Expected a character from range: \"0-9\"");
    while (is_digit(cur())) ++pos_;
    if (cur() == '.') {
      ++pos_;
      if (!is_digit(cur())) fail("E0004", "Expected a character from range: \"0-9\"");
      while (is_digit(cur())) ++pos_;
    }
    return {std::string(src_.substr(start, pos_ - start))};
  }

  StringLiteral string_literal() {
    expect('"');
    std::string value;
    for (;;) {
      if (at_eol(pos_)) fail("E0020", "Unterminated string expression");
      char c = cur();
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c != '\\') {
        value.push_back(c);
        ++pos_;
        continue;
      }
      ++pos_;
      char e = cur();
      if (e == '\\' || e == '"') {
        value.push_back(e);
        ++pos_;
      } else if (e == 'u' || e == 'U') {
        std::size_t digits = e == 'u' ? 4 : 6;
        ++pos_;
        std::uint32_t cp = 0;
        for (std::size_t i = 0; i < digits; ++i) {
          char h = at(pos_ + i);
          if (!is_hex(h))
            fail("E0026", fmt::format("Invalid Unicode escape sequence: \\{}{}{}", e, src_.substr(pos_, i),
                                      shown_char(pos_ + i)));
          cp = cp * 16 + (is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        pos_ += digits;
        // Surrogates and values past U+10FFFF cannot be encoded.
        orv::utf8::append(value, cp);
      } else {
        fail("E0025", fmt::format("Unknown escape sequence: \\{}", shown_char(pos_)));
      }
    }
    return {std::move(value)};
  }

  // The character at `i` as an error message shows it: the whole code point
  // (U+FFFD for a byte that begins none), nothing at a line end or the end.
  std::string shown_char(std::size_t i) const {
    if (at_eol(i)) return {};
    return orv::utf8::encode(orv::utf8::decode(src_, i));
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  std::size_t counted_offset_ = 0;
  std::size_t counted_lines_ = 1;
};

}  // namespace

Resource parse_resource(std::string_view source) {
  // Error offsets count the byte-order mark the source may begin with.
  const std::size_t mark = source.size() - orv::utf8::without_byte_order_mark(source).size();
  source.remove_prefix(mark);
  // Line ends are "\n" or "\r\n"; reading one form keeps every rule simple.
  // Where each dropped "\r" stood (as the offset of its "\n" in the read
  // text) lets errors name their offset in the source as given.
  std::string normalized;
  std::vector<std::size_t> dropped;
  if (source.find('\r') != std::string_view::npos) {
    normalized.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') {
        dropped.push_back(normalized.size());
        continue;
      }
      normalized.push_back(source[i]);
    }
    source = normalized;
  }
  Resource resource = Parser(source).parse();
  for (ParseError& error : resource.errors)
    error.offset += mark + static_cast<std::size_t>(std::upper_bound(dropped.begin(), dropped.end(), error.offset) -
                                                    dropped.begin());
  return resource;
}

}  // namespace orv::fluent
