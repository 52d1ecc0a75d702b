#pragma once
// The syntax tree of an FTL resource. Strings are owned and already
// unescaped; patterns are already dedented, so the resolver only walks them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv::fluent {

struct Expression;

struct PatternElement {
  // Text, or a placeable's expression.
  std::variant<std::string, std::unique_ptr<Expression>> content;
};

struct Pattern {
  std::vector<PatternElement> elements;
};

struct StringLiteral {
  std::string value;
};

struct NumberLiteral {
  std::string raw;  // "-1.50": the digits after the point set the shown precision
};

struct VariableReference {
  std::string id;
};

struct MessageReference {
  std::string id;
  std::optional<std::string> attribute;
};

struct NamedArgument {
  std::string name;
  std::unique_ptr<Expression> value;  // a string or number literal
};

struct CallArguments {
  std::vector<Expression> positional;
  std::vector<NamedArgument> named;
};

struct TermReference {
  std::string id;
  std::optional<std::string> attribute;
  std::optional<CallArguments> arguments;
};

struct FunctionReference {
  std::string id;
  CallArguments arguments;
};

struct VariantKey {
  enum class Kind { identifier, number } kind;
  std::string name;  // identifier name or number literal text
};

struct Variant {
  VariantKey key;
  Pattern value;
  bool is_default = false;
};

struct SelectExpression {
  std::unique_ptr<Expression> selector;
  std::vector<Variant> variants;  // exactly one is the default
};

// A placeable nested directly inside another: { { $x } }.
struct NestedPlaceable {
  std::unique_ptr<Expression> expression;
};

struct Expression {
  std::variant<StringLiteral, NumberLiteral, VariableReference, MessageReference,
               TermReference, FunctionReference, SelectExpression, NestedPlaceable>
      kind;
};

struct Attribute {
  std::string id;
  Pattern value;
};

struct Message {
  std::string id;
  std::optional<Pattern> value;
  std::vector<Attribute> attributes;
};

struct Term {
  std::string id;  // without the leading "-"
  Pattern value;
  std::vector<Attribute> attributes;
};

struct Comment {
  int level = 1;  // 1 "#", 2 "##" (group), 3 "###" (resource)
  std::string content;
};

struct Junk {
  std::string content;
};

using Entry = std::variant<Message, Term, Comment, Junk>;

struct ParseError {
  std::string code;     // "E0003"
  std::string message;  // "Expected token: \"=\""
  std::size_t offset = 0;  // byte offset of the fault in the source
  std::size_t line = 0;    // 1-based line of the fault
};

struct Resource {
  std::vector<Entry> body;
  std::vector<ParseError> errors;  // one per junk entry
};

}  // namespace orv::fluent
