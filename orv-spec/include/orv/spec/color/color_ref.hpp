#pragma once
// A colour as code above the backend writes it: a literal, a pair for light
// and dark appearance, or a palette role. It becomes a literal only when it
// is resolved against a palette at drawing time.

#include <cstddef>
#include <optional>
#include <variant>

#include "orv/spec/theme/palette.hpp"

namespace orv_spec {

struct LightDark {
  Rgba light;
  Rgba dark;
  friend bool operator==(const LightDark&, const LightDark&) = default;
};

struct RoleColor {
  ThemeRole role = ThemeRole::Accent;
  // Replaces the role's alpha; it does not multiply it.
  std::optional<double> alpha;
  friend bool operator==(const RoleColor&, const RoleColor&) = default;
};

class ColorRef {
 public:
  // The variant's index is the tag: 0 literal, 1 light/dark pair, 2 role.
  using Value = std::variant<Rgba, LightDark, RoleColor>;

  ColorRef() = default;
  ColorRef(Rgba color) : value_(color) {}
  ColorRef(LightDark pair) : value_(pair) {}
  ColorRef(RoleColor role) : value_(role) {}
  static ColorRef role(ThemeRole role, std::optional<double> alpha = std::nullopt) {
    return RoleColor{role, alpha};
  }

  const Value& value() const { return value_; }
  std::size_t tag() const { return value_.index(); }
  bool is_literal() const { return tag() == 0; }

  Rgba resolve(const ThemePalette& palette) const;
  // Resolved against this thread's current palette.
  Rgba resolve_current() const;
  // Different variants are unequal; components compare as doubles, so a NaN
  // component makes otherwise identical colours unequal.
  bool eq(const ColorRef& other) const { return value_ == other.value_; }
  friend bool operator==(const ColorRef& a, const ColorRef& b) { return a.eq(b); }

 private:
  Value value_;
};

}  // namespace orv_spec
