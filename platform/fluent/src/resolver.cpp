#include "resolver.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace orv::fluent {
namespace {

// Each placeable written counts, nested ones included, and so does each
// reference resolved to a value (a function's argument, a selector) and each
// variable or call passed to a function after its first, so a few messages
// that reference each other many times cannot expand into gigabytes of text,
// of argument copies or of errors.
constexpr int kMaxPlaceables = 100;

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The text shown in place of an expression that could not be resolved.
std::string fallback_text(const Expression& expression) {
  return std::visit(
      Overloaded{
          [](const VariableReference& v) { return fmt::format("{{${}}}", v.id); },
          [](const MessageReference& m) {
            return m.attribute ? fmt::format("{{{}.{}}}", m.id, *m.attribute) : fmt::format("{{{}}}", m.id);
          },
          [](const TermReference& t) {
            return t.attribute ? fmt::format("{{-{}.{}}}", t.id, *t.attribute) : fmt::format("{{-{}}}", t.id);
          },
          [](const FunctionReference& f) { return fmt::format("{{{}()}}", f.id); },
          [](const auto&) { return std::string("{???}"); },
      },
      expression.kind);
}

// Variables and function results come from outside the catalogue and may
// be of either direction; they are isolated so that they cannot reorder the
// text around them. Literals, references and selects are the translator's
// own words, already in the message's direction.
bool is_outside_value(const Expression& expression) {
  if (auto* nested = std::get_if<NestedPlaceable>(&expression.kind)) return is_outside_value(*nested->expression);
  return std::holds_alternative<VariableReference>(expression.kind) ||
         std::holds_alternative<FunctionReference>(expression.kind);
}

class Resolver {
 public:
  Resolver(const Bundle& bundle, const FluentArgs* args, std::vector<FluentError>& errors)
      : bundle_(bundle), args_(args), errors_(errors) {}

  void write_pattern(std::string& out, const Pattern& pattern) {
    if (std::find(travelled_.begin(), travelled_.end(), &pattern) != travelled_.end()) {
      errors_.push_back({FluentError::Kind::cyclic, "Cyclic reference"});
      out += "{???}";
      return;
    }
    travelled_.push_back(&pattern);
    bool isolate = bundle_.use_isolating() && pattern.elements.size() > 1;
    for (const PatternElement& element : pattern.elements) {
      if (dirty_) break;
      if (auto* text = std::get_if<std::string>(&element.content)) {
        out += *text;
        continue;
      }
      if (!count_placeable()) break;
      const Expression& expression = *std::get<std::unique_ptr<Expression>>(element.content);
      bool wrap = isolate && is_outside_value(expression);
      if (wrap) out += kFirstStrongIsolate;
      write_expression(out, expression);
      if (wrap) out += kPopDirectionalIsolate;
    }
    travelled_.pop_back();
  }

 private:
  void write_expression(std::string& out, const Expression& expression) {
    if (auto* select = std::get_if<SelectExpression>(&expression.kind)) {
      write_pattern(out, choose_variant(*select));
    } else if (auto* message = std::get_if<MessageReference>(&expression.kind)) {
      if (const Pattern* pattern = message_pattern(*message)) write_pattern(out, *pattern);
      else out += fallback_text(expression);
    } else if (auto* term = std::get_if<TermReference>(&expression.kind)) {
      write_term(out, *term, expression);
    } else if (auto* nested = std::get_if<NestedPlaceable>(&expression.kind)) {
      write_expression(out, *nested->expression);
    } else {
      FluentValue value = resolve(expression);
      if (value.is_error() || value.is_none()) out += fallback_text(expression);
      else out += bundle_.format_value(value);
    }
  }

  // False once the expansion limit is reached: the formatting then stops.
  bool count_placeable() {
    if (dirty_) return false;
    if (++placeables_ > kMaxPlaceables) {
      dirty_ = true;
      errors_.push_back({FluentError::Kind::too_many_placeables,
                         fmt::format("Too many placeables expanded: {}, max allowed is {}",
                                     placeables_, kMaxPlaceables)});
      return false;
    }
    return true;
  }

  const Pattern* message_pattern(const MessageReference& reference) {
    const Message* message = bundle_.get_message(reference.id);
    if (!message) {
      errors_.push_back({FluentError::Kind::reference, fmt::format("Unknown message: {}", reference.id)});
      return nullptr;
    }
    if (reference.attribute) {
      for (const Attribute& attribute : message->attributes)
        if (attribute.id == *reference.attribute) return &attribute.value;
      errors_.push_back({FluentError::Kind::reference,
                         fmt::format("Unknown attribute: {}.{}", reference.id, *reference.attribute)});
      return nullptr;
    }
    if (!message->value) {
      errors_.push_back({FluentError::Kind::no_value, fmt::format("No value: {}", reference.id)});
      return nullptr;
    }
    return &*message->value;
  }

  const Pattern* term_pattern(const TermReference& reference) {
    const Term* term = bundle_.get_term(reference.id);
    if (!term) {
      errors_.push_back({FluentError::Kind::reference, fmt::format("Unknown term: -{}", reference.id)});
      return nullptr;
    }
    if (!reference.attribute) return &term->value;
    for (const Attribute& attribute : term->attributes)
      if (attribute.id == *reference.attribute) return &attribute.value;
    errors_.push_back({FluentError::Kind::reference,
                       fmt::format("Unknown attribute: -{}.{}", reference.id, *reference.attribute)});
    return nullptr;
  }

  // A term sees only the arguments its reference passes, never the
  // caller's: terms are the translator's vocabulary, not the program's. An
  // argument the reference leaves out is simply none there, no error: a
  // term selecting on it falls to its default variant.
  void write_term(std::string& out, const TermReference& reference, const Expression& expression) {
    const Pattern* pattern = term_pattern(reference);
    if (!pattern) {
      out += fallback_text(expression);
      return;
    }
    FluentArgs local;
    if (reference.arguments)
      for (const NamedArgument& named : reference.arguments->named) local.set(named.name, resolve(*named.value));
    const FluentArgs* saved = args_;
    const bool saved_inside = inside_term_;
    args_ = &local;
    inside_term_ = true;
    write_pattern(out, *pattern);
    args_ = saved;
    inside_term_ = saved_inside;
  }

  // An exact key ([0], [male]) wins over a plural category ([one]) wherever
  // it stands: otherwise a [0] after [one] could never be chosen in French.
  const Pattern& choose_variant(const SelectExpression& select) {
    FluentValue selector = resolve(*select.selector);
    const Variant* fallback = nullptr;
    const Variant* by_category = nullptr;
    std::string category;
    for (const Variant& variant : select.variants) {
      if (variant.is_default) fallback = &variant;
      if (matches_exactly(selector, variant.key)) return variant.value;
      if (!by_category && matches_category(selector, variant.key, category)) by_category = &variant;
    }
    return (by_category ? by_category : fallback)->value;
  }

  static bool matches_exactly(const FluentValue& selector, const VariantKey& key) {
    if (const std::string* text = selector.as_string())
      return key.kind == VariantKey::Kind::identifier && *text == key.name;
    const FluentNumber* number = selector.as_number();
    if (!number || key.kind != VariantKey::Kind::number) return false;
    auto literal = FluentNumber::from_literal(key.name);
    return literal && literal->value == number->value;
  }

  bool matches_category(const FluentValue& selector, const VariantKey& key, std::string& category) {
    const FluentNumber* number = selector.as_number();
    if (!number || key.kind != VariantKey::Kind::identifier) return false;
    if (category.empty()) category = bundle_.plural_category(*number);
    return category == key.name;
  }

  // The value of an expression, for selectors and function arguments.
  FluentValue resolve(const Expression& expression) {
    return std::visit(
        Overloaded{
            [](const StringLiteral& s) { return FluentValue(s.value); },
            [](const NumberLiteral& n) {
              auto number = FluentNumber::from_literal(n.raw);
              return number ? FluentValue(*number) : FluentValue::error();
            },
            [&](const VariableReference& v) {
              if (args_)
                if (const FluentValue* value = args_->get(v.id)) return *value;
              if (inside_term_) return FluentValue();
              errors_.push_back({FluentError::Kind::reference, fmt::format("Unknown variable: ${}", v.id)});
              return FluentValue::error();
            },
            [&](const FunctionReference& f) { return call(f); },
            [&](const NestedPlaceable& p) { return resolve(*p.expression); },
            [&](const auto&) {
              // References and selects resolve to the text they write. Each
              // counts as an expansion: a call may pass the same long message
              // thousands of times, and every argument holds its own copy.
              if (!count_placeable()) return FluentValue::error();
              std::string text;
              write_expression(text, expression);
              return FluentValue(std::move(text));
            },
        },
        expression.kind);
  }

  FluentValue call(const FunctionReference& reference) {
    const Function* function = bundle_.get_function(reference.id);
    if (!function) {
      errors_.push_back({FluentError::Kind::reference, fmt::format("Unknown function: {}()", reference.id)});
      return FluentValue::error();
    }
    std::vector<FluentValue> positional;
    positional.reserve(reference.arguments.positional.size());
    // Every argument holds its own copy of its value (and may report its own
    // error): a call that passes one long variable thousands of times must
    // count each copy. The first comes with the call, counted where it is
    // written, so that a placeable such as NUMBER($n) counts once, as $n
    // does. Literals are the source's own text and references count
    // themselves.
    const std::vector<Expression>& arguments = reference.arguments.positional;
    for (std::size_t i = 0; i < arguments.size(); ++i)
      positional.push_back(i == 0 || !is_outside_value(arguments[i]) || count_placeable() ? resolve(arguments[i])
                                                                                          : FluentValue::error());
    FluentArgs named;
    for (const NamedArgument& argument : reference.arguments.named) named.set(argument.name, resolve(*argument.value));
    return (*function)(positional, named);
  }

  const Bundle& bundle_;
  const FluentArgs* args_;
  bool inside_term_ = false;  // args_ are a term reference's own arguments
  std::vector<FluentError>& errors_;
  std::vector<const Pattern*> travelled_;
  int placeables_ = 0;
  bool dirty_ = false;
};

}  // namespace

std::string resolve_pattern(const Bundle& bundle, const Pattern& pattern, const FluentArgs* args,
                            std::vector<FluentError>& errors) {
  // A pattern of one text element is the common case: no resolver needed.
  if (pattern.elements.size() == 1)
    if (auto* text = std::get_if<std::string>(&pattern.elements.front().content)) return *text;
  std::string out;
  Resolver(bundle, args, errors).write_pattern(out, pattern);
  return out;
}

}  // namespace orv::fluent
