#pragma once
// A node's accessibility and identity properties, and how a patch merges
// into them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orv_spec {

// A text that is either owned or shared by reference count, so records that
// are copied often do not copy long labels.
class TextValue {
 public:
  TextValue() = default;
  TextValue(std::string owned) : value_(std::move(owned)) {}  // NOLINT: texts convert freely
  TextValue(const char* owned) : value_(std::string(owned)) {}  // NOLINT
  // Moves the text into the shared form; its bytes are not copied.
  static TextValue from_string(std::string text) {
    TextValue value;
    value.value_ = std::make_shared<const std::string>(std::move(text));
    return value;
  }

  bool is_shared() const { return value_.index() == 1; }
  std::string_view view() const {
    if (auto* owned = std::get_if<std::string>(&value_)) return *owned;
    return *std::get<std::shared_ptr<const std::string>>(value_);
  }
  friend bool operator==(const TextValue& a, const TextValue& b) { return a.view() == b.view(); }

 private:
  std::variant<std::string, std::shared_ptr<const std::string>> value_;
};

enum class AccessRole : std::uint8_t {
  None, Button, Toggle, Slider, TextInput, Heading, Image, Meter, Group, Tree, TreeItem, Tab, TabList,
};

inline constexpr std::uint8_t kTriStateUnset = 2;

struct NodeProps {
  std::optional<TextValue> label;
  std::optional<TextValue> hint;
  std::optional<TextValue> value;
  std::optional<TextValue> element_id;
  AccessRole role = AccessRole::None;
  std::uint8_t role_detail = 0;  // heading level for Heading; travels with the role
  std::uint8_t hidden_a = 0;     // either hidden flag hides the view from assistive technology
  std::uint8_t hidden_b = 0;
  std::uint8_t tri_state_a = kTriStateUnset;
  std::uint8_t tri_state_b = kTriStateUnset;

  // A patch that sets only the element identifier.
  static NodeProps element_id_patch(TextValue id) {
    NodeProps patch;
    patch.element_id = std::move(id);
    return patch;
  }

  // The heading level as assistive technology reads it: 1 to 9.
  std::uint8_t heading_level() const {
    return role_detail < 1 ? 1 : role_detail > 9 ? 9 : role_detail;
  }
  bool hidden() const { return hidden_a != 0 || hidden_b != 0; }

  // Absent texts, role None and unset tri-states in `patch` keep this node's
  // values; hidden flags only ever turn on.
  void merge(const NodeProps& patch);

  friend bool operator==(const NodeProps&, const NodeProps&) = default;
};

// A copy of `record` with its fourth number replaced by `fraction` clamped to
// 0..1; a NaN passes through as it is.
std::array<double, 5> set_fraction(std::array<double, 5> record, double fraction);

}  // namespace orv_spec
