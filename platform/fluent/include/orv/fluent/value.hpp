#pragma once
// Values that flow through formatting: arguments, literal and function
// results, and what a placeable finally writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace orv::fluent {

class Memo;
class FluentArgs;

enum class NumberStyle { decimal, currency, percent };
enum class CurrencyDisplay { symbol, code, name };
enum class PluralType { cardinal, ordinal };

struct NumberOptions {
  NumberStyle style = NumberStyle::decimal;
  std::optional<std::string> currency;
  CurrencyDisplay currency_display = CurrencyDisplay::symbol;
  bool use_grouping = true;
  PluralType type = PluralType::cardinal;
  std::optional<int> minimum_integer_digits;
  std::optional<int> minimum_fraction_digits;
  std::optional<int> maximum_fraction_digits;
  std::optional<int> minimum_significant_digits;
  std::optional<int> maximum_significant_digits;

  // Reads the standard number options ("style", "useGrouping",
  // "minimumFractionDigits", ...) from named arguments; unknown names and
  // values of the wrong kind are ignored.
  void merge(const FluentArgs& named);
  bool operator==(const NumberOptions&) const = default;
};

struct FluentNumber {
  double value = 0;
  NumberOptions options;

  // A number literal's text; its fraction digits become the minimum shown.
  static std::optional<FluentNumber> from_literal(std::string_view raw);
  // Shortest round-trip decimal, padded to the minimum fraction digits.
  std::string default_text() const;
  bool operator==(const FluentNumber&) const = default;
};

// A value type the formatter does not know (dates, for instance).
class CustomValue {
 public:
  virtual ~CustomValue() = default;
  // Text with the bundle's memo of formatter objects.
  virtual std::string format(Memo& memo) const = 0;
  // Text when no bundle is at hand.
  virtual std::string format_plain() const = 0;
  virtual bool equals(const CustomValue& other) const = 0;
  virtual std::string debug_text() const = 0;
};

class FluentValue {
 public:
  struct None {
    bool operator==(const None&) const = default;
  };
  struct Error {
    bool operator==(const Error&) const = default;
  };

  FluentValue() : kind_(None{}) {}
  FluentValue(std::string text) : kind_(std::move(text)) {}
  FluentValue(const char* text) : kind_(std::string(text)) {}
  FluentValue(FluentNumber number) : kind_(number) {}
  FluentValue(double number) : kind_(FluentNumber{number, {}}) {}
  FluentValue(std::shared_ptr<const CustomValue> custom) : kind_(std::move(custom)) {}
  static FluentValue error() {
    FluentValue value;
    value.kind_ = Error{};
    return value;
  }

  bool is_error() const { return std::holds_alternative<Error>(kind_); }
  bool is_none() const { return std::holds_alternative<None>(kind_); }
  const std::string* as_string() const { return std::get_if<std::string>(&kind_); }
  const FluentNumber* as_number() const { return std::get_if<FluentNumber>(&kind_); }
  FluentNumber* as_number() { return std::get_if<FluentNumber>(&kind_); }
  const CustomValue* as_custom() const {
    auto* p = std::get_if<std::shared_ptr<const CustomValue>>(&kind_);
    return p ? p->get() : nullptr;
  }

  friend bool operator==(const FluentValue& a, const FluentValue& b);

 private:
  std::variant<None, Error, std::string, FluentNumber, std::shared_ptr<const CustomValue>> kind_;
};

// Named arguments in the order given; setting a name again replaces its value.
class FluentArgs {
 public:
  void set(std::string name, FluentValue value);
  const FluentValue* get(std::string_view name) const;
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  // Past this many entries names are also looked up through index_, so
  // that a call with thousands of named arguments stays linear.
  static constexpr std::size_t kIndexedFrom = 16;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::size_t find(std::string_view name) const;

  std::vector<std::pair<std::string, FluentValue>> entries_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace orv::fluent
