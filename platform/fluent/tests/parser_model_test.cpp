// Random resources built from the FTL grammar, printed to text and read
// back: every entry must come out as the generator built it. Each generated
// piece carries its source text and a canonical form of what the reader
// must make of it (ids, patterns with their exact white space after
// dedenting, attributes, comments, junk spans), and the canonical form of
// the parsed resource is compared with it entry by entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/fluent/parser.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv::fluent::parser_model {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// --- canonical form of what was parsed ---------------------------------------

std::string canon(const Pattern& pattern);

std::string canon(const Expression& expression);

std::string canon(const CallArguments& arguments) {
  std::string out = "(";
  for (const Expression& positional : arguments.positional) out += canon(positional) + ",";
  for (const NamedArgument& named : arguments.named) out += named.name + ":" + canon(*named.value) + ",";
  return out + ")";
}

std::string canon(const Expression& expression) {
  return std::visit(
      Overloaded{
          [](const StringLiteral& s) { return "\"" + s.value + "\""; },
          [](const NumberLiteral& n) { return n.raw; },
          [](const VariableReference& v) { return "$" + v.id; },
          [](const MessageReference& m) { return m.id + (m.attribute ? "." + *m.attribute : ""); },
          [](const TermReference& t) {
            return "-" + t.id + (t.attribute ? "." + *t.attribute : "") + (t.arguments ? canon(*t.arguments) : "");
          },
          [](const FunctionReference& f) { return f.id + canon(f.arguments); },
          [](const SelectExpression& s) {
            std::string out = "SEL(" + canon(*s.selector) + ")";
            for (const Variant& v : s.variants)
              out += std::string(v.is_default ? "*" : "") + "[" + v.key.name + "]" + canon(v.value);
            return out;
          },
          [](const NestedPlaceable& p) { return "{" + canon(*p.expression) + "}"; },
      },
      expression.kind);
}

std::string canon(const Pattern& pattern) {
  std::string out = "<";
  for (const PatternElement& element : pattern.elements) {
    if (auto* text = std::get_if<std::string>(&element.content)) out += "T(" + *text + ")";
    else out += "P(" + canon(*std::get<std::unique_ptr<Expression>>(element.content)) + ")";
  }
  return out + ">";
}

std::string canon(const std::vector<Attribute>& attributes) {
  std::string out;
  for (const Attribute& attribute : attributes) out += " ." + attribute.id + "=" + canon(attribute.value);
  return out;
}

std::string canon(const Entry& entry) {
  return std::visit(Overloaded{
                        [](const Message& m) {
                          return "M " + m.id + "=" + (m.value ? canon(*m.value) : "none") + canon(m.attributes);
                        },
                        [](const Term& t) { return "T -" + t.id + "=" + canon(t.value) + canon(t.attributes); },
                        [](const Comment& c) { return fmt::format("C{} {}", c.level, c.content); },
                        [](const Junk& j) { return "J " + j.content; },
                    },
                    entry);
}

// --- the generator, with the model's expectation -------------------------------

struct Piece {
  std::string ftl;    // source text
  std::string canon;  // what the reader must make of it
};

// One line of a pattern: its indentation, the blank lines before it and its
// elements as the model sees them.
struct Line {
  std::size_t indent = 0;
  std::size_t blank_lines_before = 0;
  std::string ftl;
  std::vector<std::pair<bool, std::string>> elements;  // (is text, text or expression canon)
};

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  std::string spaces(unsigned most) { return std::string(pick(most + 1), ' '); }

  std::string identifier(bool upper = false) {
    static const char kStart[] = "abcxyzABCXYZ";
    static const char kRest[] = "abz09_-XY";
    std::string id(1, kStart[pick(sizeof kStart - 1)]);
    if (upper) id[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(id[0])));
    for (unsigned n = pick(5); n > 0; --n) {
      char c = kRest[pick(sizeof kRest - 1)];
      id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return id;
  }

  // White space inside a placeable may span lines.
  std::string blank() {
    static const char* const kBlanks[] = {"", "", " ", "  ", "\n", "\n   ", " \n\n "};
    return kBlanks[pick(std::size(kBlanks))];
  }

  // Text of a pattern line: never "{", "}" or a line end; `first` text of a
  // continuation line neither begins with a space (that is indentation) nor
  // with a character that begins a variant or an attribute.
  std::string text(bool line_start, bool inline_first) {
    static const char* const kChars[] = {"a", "Z", "7", " ", " ", ".", "*", "[", "]", "#", "-", "=",
                                         "\t", "\u00E9", "\u0627", "\"", "\\", "$", ">", "\U0001F600"};
    std::string out;
    for (unsigned n = 1 + pick(6); n > 0; --n) {
      std::string c = kChars[pick(std::size(kChars))];
      if (out.empty() && line_start) {
        while (c == " " || (!inline_first && (c == "." || c == "*" || c == "[")))
          c = kChars[pick(std::size(kChars))];
      }
      out += c;
    }
    return out;
  }

  Piece string_literal() {
    static const char* const kPlain[] = {"a", " ", "{", "}", "\u00E9", "#", "[", "\t"};
    Piece p{"\"", "\""};
    for (unsigned n = pick(5); n > 0; --n) {
      switch (pick(6)) {
        case 0: p.ftl += "\\\\", p.canon += "\\"; break;
        case 1: p.ftl += "\\\"", p.canon += "\""; break;
        case 2: p.ftl += "\\u00e9", p.canon += "\u00E9"; break;
        case 3: p.ftl += "\\U01F600", p.canon += "\U0001F600"; break;
        default: {
          std::string c = kPlain[pick(std::size(kPlain))];
          p.ftl += c, p.canon += c;
        }
      }
    }
    p.ftl += "\"", p.canon += "\"";
    return p;
  }

  std::string number_literal() {
    std::string raw = chance(30) ? "-" : "";
    raw += std::to_string(pick(1000));
    if (chance(40)) raw += "." + std::string(1 + pick(3), '0' + static_cast<char>(pick(10)));
    return raw;
  }

  Piece literal() {
    if (chance(50)) return string_literal();
    std::string raw = number_literal();
    return {raw, raw};
  }

  Piece call_arguments() {
    Piece p{blank() + "(" + blank(), "("};
    unsigned positional = pick(3), named = pick(3);
    std::vector<std::string> names;
    for (unsigned i = 0; i < positional + named; ++i) {
      if (i > 0) p.ftl += blank() + "," + blank();
      if (i < positional) {
        Piece argument = inline_expression(false);
        p.ftl += argument.ftl, p.canon += argument.canon + ",";
      } else {
        std::string name = identifier() + std::to_string(i);  // unique in the call
        Piece value = literal();
        p.ftl += name + blank() + ":" + blank() + value.ftl;
        p.canon += name + ":" + value.canon + ",";
      }
    }
    if (positional + named > 0 && chance(20)) p.ftl += blank() + ",";  // a trailing comma is allowed
    p.ftl += blank() + ")", p.canon += ")";
    return p;
  }

  // `selector`: only what may stand before "->" (no message, no term
  // value, no placeable); a term's attribute stands nowhere else.
  Piece inline_expression(bool selector) {
    enum Kind { literal_kind, variable, function, term_attribute, message, term, nested };
    static const Kind kSelectors[] = {literal_kind, variable, function, term_attribute};
    static const Kind kArguments[] = {literal_kind, variable, function, message, term, nested};
    if (depth_ > 3) return literal();
    ++depth_;
    const Kind kind = selector ? kSelectors[pick(std::size(kSelectors))] : kArguments[pick(std::size(kArguments))];
    Piece p;
    switch (kind) {
      case literal_kind: p = literal(); break;
      case variable: {
        std::string id = identifier();
        p = {"$" + id, "$" + id};
        break;
      }
      case function: {
        std::string id = identifier(true);
        Piece arguments = call_arguments();
        p = {id + arguments.ftl, id + arguments.canon};
        break;
      }
      case term_attribute:
      case term: {
        std::string id = identifier();
        p = {"-" + id, "-" + id};
        if (kind == term_attribute) {
          std::string attribute = identifier();
          p.ftl += "." + attribute, p.canon += "." + attribute;
        }
        if (chance(40)) {
          Piece arguments = call_arguments();
          p.ftl += arguments.ftl, p.canon += arguments.canon;
        }
        break;
      }
      case message: {
        std::string id = identifier();
        p = {id, id};
        if (chance(40)) {
          std::string attribute = identifier();
          p.ftl += "." + attribute, p.canon += "." + attribute;
        }
        break;
      }
      case nested: {
        Piece inner = expression(false);
        p = {"{" + blank() + inner.ftl + blank() + "}", "{" + inner.canon + "}"};
      }
    }
    --depth_;
    return p;
  }

  Piece expression(bool allow_select) {
    if (!allow_select || depth_ > 2 || !chance(25)) return inline_expression(false);
    ++depth_;
    Piece selector = inline_expression(true);
    // An identifier may end in "-": a blank keeps it from taking the arrow's.
    Piece p{selector.ftl + " " + blank() + "->" + spaces(2) + "\n", "SEL(" + selector.canon + ")"};
    unsigned count = 1 + pick(3), default_at = pick(count);
    for (unsigned i = 0; i < count; ++i) {
      p.ftl += std::string(pick(2), '\n') + spaces(4);
      std::string key = chance(50) ? identifier() : number_literal();
      std::string mark = i == default_at ? "*" : "";
      p.ftl += mark + "[" + spaces(1) + key + spaces(1) + "]" + spaces(2);
      Piece value = pattern(true);
      p.ftl += value.ftl + "\n";
      p.canon += mark + "[" + key + "]" + value.canon;
    }
    p.ftl += std::string(pick(2), '\n') + spaces(4);
    --depth_;
    return p;
  }

  Piece placeable() {
    Piece inner = expression(true);
    bool select = inner.canon.starts_with("SEL(");
    // A select's closing brace already stands on a line of its own.
    return {"{" + blank() + inner.ftl + (select ? "" : blank()) + "}", inner.canon};
  }

  // The text after "=" (or a variant's "]"): inline or as a block on the
  // following lines. The model dedents by the smallest indentation of the
  // lines that begin on a new line and trims the end.
  Piece pattern(bool allow_block) {
    const bool block = allow_block && chance(35);
    std::vector<Line> lines(1 + pick(3));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Line& line = lines[i];
      const bool inline_first = i == 0 && !block;
      line.blank_lines_before = i == 0 ? (block ? pick(2) : 0) : pick(3) == 0 ? 1 + pick(2) : 0;
      bool starts_with_placeable = false;
      for (unsigned n = 1 + pick(3); n > 0; --n) {
        const bool at_start = line.elements.empty();
        if (depth_ < 3 && chance(35)) {
          ++depth_;
          Piece p = placeable();
          --depth_;
          if (at_start) starts_with_placeable = true;
          line.ftl += p.ftl;
          line.elements.push_back({false, p.canon});
        } else {
          std::string t = text(at_start, inline_first);
          line.ftl += t;
          line.elements.push_back({true, t});
        }
      }
      // A line that begins with a placeable continues the pattern even at
      // column one.
      line.indent = starts_with_placeable && chance(30) ? 0 : 1 + pick(6);
    }
    std::size_t common = std::string::npos;
    for (std::size_t i = block ? 0 : 1; i < lines.size(); ++i) common = std::min(common, lines[i].indent);

    Piece p;
    std::vector<std::pair<bool, std::string>> elements;
    auto add_text = [&](const std::string& t) {
      if (t.empty()) return;
      if (!elements.empty() && elements.back().first) elements.back().second += t;
      else elements.push_back({true, t});
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      const bool inline_first = i == 0 && !block;
      if (!inline_first) {
        // Blanks at the end of a line are text of that line; after "=" or
        // "]" they are no part of the pattern.
        std::string trailing = spaces(2);
        if (i > 0) add_text(trailing);
        p.ftl += trailing + "\n";
        for (std::size_t b = 0; b < line.blank_lines_before; ++b) p.ftl += spaces(3) + "\n";
        p.ftl += std::string(line.indent, ' ');
        add_text(std::string(i == 0 ? 0 : 1 + line.blank_lines_before, '\n') + std::string(line.indent - common, ' '));
      }
      p.ftl += line.ftl;
      for (const auto& element : line.elements) {
        if (element.first) add_text(element.second);
        else elements.push_back(element);
      }
    }
    return finish(p, elements);
  }

  Piece finish(Piece p, std::vector<std::pair<bool, std::string>> elements) {
    if (!elements.empty() && elements.back().first) {
      std::string& t = elements.back().second;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
      if (t.empty()) elements.pop_back();
    }
    p.canon = "<";
    for (const auto& [is_text, value] : elements) p.canon += (is_text ? "T(" : "P(") + value + ")";
    p.canon += ">";
    return p;
  }

  Piece attributes(unsigned least) {
    Piece p;
    for (unsigned n = least + pick(3); n > 0; --n) {
      std::string id = identifier();
      p.ftl += "\n" + std::string(pick(2), '\n') + spaces(4) + "." + id + spaces(1) + "=" + spaces(1);
      Piece value = pattern(true);
      p.ftl += value.ftl;
      p.canon += " ." + id + "=" + value.canon;
    }
    return p;
  }

  Piece message() {
    std::string id = identifier();
    Piece p{id + spaces(1) + "=" + spaces(1), "M " + id + "="};
    if (chance(85)) {
      Piece value = pattern(true);
      p.ftl += value.ftl, p.canon += value.canon;
    } else {
      p.canon += "none";
    }
    Piece attrs = attributes(p.canon.ends_with("none") ? 1 : 0);
    p.ftl += attrs.ftl, p.canon += attrs.canon;
    return p;
  }

  Piece term() {
    std::string id = identifier();
    Piece p{"-" + id + spaces(1) + "=" + spaces(1), "T -" + id + "="};
    Piece value = pattern(true);
    Piece attrs = attributes(0);
    p.ftl += value.ftl + attrs.ftl, p.canon += value.canon + attrs.canon;
    return p;
  }

  Piece comment(int level) {
    static const char* const kContent[] = {"", "note", " two  spaces", "{ $x }", "# hash", "key = value"};
    Piece p{"", fmt::format("C{} ", level)};
    for (unsigned n = 1 + pick(3), i = 0; i < n; ++i) {
      std::string content = kContent[pick(std::size(kContent))];
      if (i > 0) p.ftl += "\n", p.canon += "\n";
      p.ftl += std::string(level, '#') + (content.empty() && chance(50) ? "" : " " + content);
      p.canon += content;
    }
    return p;
  }

  // Broken entries, each read up to the next line that can begin an entry.
  Piece junk() {
    static const char* const kBroken[] = {
        "!bad = x",        "#bad comment",        "####",
        "key = { $x",      "key = }",             "key = { \"open",
        "key =",           "-term =",             "key = { $n ->\n   [one] One\n}",
        "key =\n    value\n    .attr",          "key = { F(x: 1, x: 2) }",
        "key = { lower(1) }", "key = { -t.attr }", "key = { $x -> *[a] A }",
        "-t = { $x ->\n  *[a] A\n  *[b] B\n}", "key = { \"\\q\" }",
    };
    // Lines that cannot begin an entry and mend none of the above.
    static const char* const kMore[] = {"!more", "~ x = y", "0 = zero", "@@", "[x] = {"};
    std::string text = kBroken[pick(std::size(kBroken))];
    for (unsigned n = pick(3); n > 0; --n) text += std::string("\n") + kMore[pick(std::size(kMore))];
    return {text, "J " + text};
  }

 private:
  std::mt19937_64 rng_;
  int depth_ = 0;
};

struct Model {
  std::string ftl;
  std::vector<std::string> entries;
  // The lines each junk entry spans: its error must name one of them.
  std::vector<std::pair<std::size_t, std::size_t>> junk_lines;
};

Model random_resource(unsigned seed) {
  Generator g(seed);
  Model model;
  int last_comment_level = 0;
  for (unsigned n = 1 + g.pick(6); n > 0; --n) {
    Piece entry;
    int comment_level = 0;
    switch (g.pick(10)) {
      case 0: case 1: case 2: case 3: entry = g.message(); break;
      case 4: case 5: entry = g.term(); break;
      case 6: case 7: comment_level = 1 + static_cast<int>(g.pick(3)), entry = g.comment(comment_level); break;
      default: entry = g.junk();
    }
    // Comment lines of one level with nothing between them are one comment.
    if (comment_level != 0 && comment_level == last_comment_level) model.ftl += "\n";
    last_comment_level = comment_level;
    const std::size_t first_line = 1 + std::count(model.ftl.begin(), model.ftl.end(), '\n');
    model.ftl += entry.ftl;
    std::string blank_lines;
    if (n > 1 || g.chance(80)) blank_lines += "\n";
    for (unsigned b = n > 1 ? g.pick(3) : 0; b > 0; --b) blank_lines += g.spaces(2) + "\n";
    if (!blank_lines.empty() && blank_lines != "\n") last_comment_level = 0;
    model.ftl += blank_lines;
    if (entry.canon.starts_with("J ")) {
      entry.canon += blank_lines;  // junk runs on to the next entry's start
      const std::size_t last_line = first_line + std::count(entry.ftl.begin(), entry.ftl.end(), '\n') +
                                    std::count(blank_lines.begin(), blank_lines.end(), '\n');
      // Junk that cannot begin an entry belongs to the junk before it.
      if (entry.ftl[0] == '!' && !model.entries.empty() && model.entries.back().starts_with("J ")) {
        model.entries.back() += entry.ftl + blank_lines;
        model.junk_lines.back().second = last_line;
        continue;
      }
      model.junk_lines.push_back({first_line, last_line});
    }
    model.entries.push_back(entry.canon);
  }
  return model;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(FtlParserModel, RandomResourcesReadBackEntryByEntry) {
  orv::testing::for_each_model_seed(1, 4000, [&](std::uint64_t seed) {
    Model model = random_resource(seed);
    std::string source = model.ftl;
    if (seed % 3 == 0) source = crlf(source);
    if (seed % 7 == 0) source = "\xEF\xBB\xBF" + source;
    Resource resource = parse_resource(source);
    std::vector<std::string> read;
    for (const Entry& entry : resource.body) read.push_back(canon(entry));
    std::string errors;
    for (const ParseError& e : resource.errors) errors += fmt::format("{} line {}: {}\n", e.code, e.line, e.message);
    ASSERT_EQ(read, model.entries) << "seed " << seed << "\n" << errors << model.ftl;
    ASSERT_EQ(resource.errors.size(), model.junk_lines.size()) << "seed " << seed << "\n" << model.ftl;
    for (std::size_t i = 0; i < model.junk_lines.size(); ++i) {
      EXPECT_GE(resource.errors[i].line, model.junk_lines[i].first) << "seed " << seed << "\n" << model.ftl;
      // A fault found at the next entry's first character names its line.
      EXPECT_LE(resource.errors[i].line, model.junk_lines[i].second) << "seed " << seed << "\n" << model.ftl;
      ASSERT_LE(resource.errors[i].offset, source.size());
    }
  });
}

}  // namespace
}  // namespace orv::fluent::parser_model
