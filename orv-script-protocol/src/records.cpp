/*
 * Turns ID catalogues, test records and conformance reports into JSON values, and maps
 * enumerations to and from their names. The larger documents are built from the smaller
 * converters, so a record looks the same alone and inside a report. Reading a mode or policy goes
 * through read_enumeration, which gives a position in a name table that the caller casts to its
 * enum.
 */
#include "orv/script_protocol/records.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "messages.hpp"

namespace orv_script_protocol {
namespace {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;

// The order here must match the enumerators' values: reading casts a position in the table to the
// enum, and the name functions index the table with the enum's value. The same holds for the
// tables below.
constexpr std::array<std::string_view, 2> kDialogModes{"native", "scripted"};
constexpr std::array<std::string_view, 3> kScreenshotPolicies{"never", "on-failure", "always"};

Value texts(const std::vector<std::string>& items) {
  Array array;
  array.reserve(items.size());
  for (const auto& item : items) array.emplace_back(item);
  return array;
}

// The index of the named value among `names`.
std::expected<std::size_t, std::string> read_enumeration(const Value& value,
                                                         std::span<const std::string_view> names) {
  // A name may come as text, "always", or as the one key of an object, {"always": null}. `given`
  // is a view of text held by `value`, so nothing is copied.
  std::optional<std::string_view> given;
  if (const orv_json::String* text = value.as_string()) given = *text;
  const Value* payload = nullptr;
  if (const Object* object = value.as_object()) {
    // Turns away the empty object as well, which is what makes begin() below valid to read.
    if (object->size() != 1) {
      return std::unexpected(messages::invalid_value(value, "map with a single key"));
    }
    given = object->begin()->first.view();
    payload = &object->begin()->second;
  }
  if (!given) return std::unexpected(messages::invalid_type(value, "string or map"));
  const auto found = std::find(names.begin(), names.end(), *given);
  // For a table of two names the message reads "expected `native` or `scripted`"; for three it
  // lists them after "one of".
  if (found == names.end()) return std::unexpected(messages::unknown_variant(*given, names));
  // The name is looked up before its payload: a unit value carries nothing.
  if (payload && !payload->is_null() &&
      !(payload->is_object() && payload->as_object()->empty())) {
    return std::unexpected(messages::invalid_type(*payload, "unit"));
  }
  return static_cast<std::size_t>(found - names.begin());
}

}  // namespace

Value id_declaration_to_json(const IdDeclaration& declaration) {
  return Object{{"family", declaration.family},
                {"keyed", declaration.keyed},
                {"package", declaration.package},
                {"version", declaration.version},
                {"locations", texts(declaration.locations)}};
}

Value id_catalog_to_json(const IdCatalogDocument& catalog) {
  // Sorting pointers leaves the catalogue as it is and copies no declarations. The pointers stay
  // good because the catalogue is not changed before they are used.
  std::vector<const IdDeclaration*> sorted;
  for (const auto& declaration : catalog.declarations) sorted.push_back(&declaration);
  // Stable, so declarations that share a family keep their given order and the same catalogue
  // gives the same output.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto* a, const auto* b) { return a->family < b->family; });
  Array declarations;
  for (const auto* declaration : sorted) declarations.push_back(id_declaration_to_json(*declaration));
  return Object{{"schema_version", catalog.schema_version},
                {"declarations", std::move(declarations)}};
}

Value test_record_to_json(const TestRecord& record) {
  Object object{{"name", record.name},
                {"kind", record.kind},
                {"verdict", record.verdict},
                {"ms", record.ms},
                {"proves", texts(record.proves)},
                {"shots", texts(record.shots)}};
  // These members are left out when they have nothing to say, not written as null. An empty
  // `proves` or `shots`, by contrast, is still written as an empty array.
  if (record.message) object.emplace("message", *record.message);
  if (record.reason) object.emplace("reason", *record.reason);
  if (!record.native_unread.empty()) object.emplace("native_unread", texts(record.native_unread));
  return object;
}

Value test_shot_to_json(const TestShot& shot) {
  return Object{{"test", shot.test}, {"name", shot.name}, {"png_base64", shot.png_base64}};
}

Value report_to_json(const ConformanceReport& report) {
  Array tests;
  for (const auto& record : report.tests) tests.push_back(test_record_to_json(record));
  Array shots;
  for (const auto& shot : report.shots) shots.push_back(test_shot_to_json(shot));
  Object caps;
  for (const auto& [name, support] : report.caps) caps.emplace(name, support);
  return Object{{"tests", std::move(tests)}, {"shots", std::move(shots)}, {"caps", std::move(caps)}};
}

std::expected<DialogMode, std::string> read_dialog_mode(const Value& value) {
  auto index = read_enumeration(value, kDialogModes);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<DialogMode>(*index);
}

std::expected<ScreenshotPolicy, std::string> read_screenshot_policy(const Value& value) {
  // "on-failure" is found at position 1, so it becomes the enumerator whose value is 1.
  auto index = read_enumeration(value, kScreenshotPolicies);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<ScreenshotPolicy>(*index);
}

std::string_view dialog_mode_name(DialogMode mode) {
  return kDialogModes[static_cast<std::size_t>(mode)];
}

std::string_view screenshot_policy_name(ScreenshotPolicy policy) {
  return kScreenshotPolicies[static_cast<std::size_t>(policy)];
}

std::string_view display_name(WidthClass width) {
  constexpr std::array<std::string_view, 5> kNames{"Compact", "Medium", "Expanded", "Large",
                                                   "ExtraLarge"};
  // The lookup has no range check, so `width` must be one of the five enumerators, numbered from 0
  // in this order.
  return kNames[static_cast<std::size_t>(width)];
}

std::string_view display_name(HeightClass height) {
  constexpr std::array<std::string_view, 3> kNames{"Compact", "Medium", "Expanded"};
  return kNames[static_cast<std::size_t>(height)];
}

// Doubled braces are fmt's way to write literal ones: the result looks like "SizeClass { width:
// Compact, height: Medium }".
std::string display_text(const SizeClass& size_class) {
  return fmt::format("SizeClass {{ width: {}, height: {} }}", display_name(size_class.width),
                     display_name(size_class.height));
}

// Wraps the text above as "Some(...)", or gives "None" when there is no size class.
std::string display_text(const std::optional<SizeClass>& size_class) {
  return size_class ? fmt::format("Some({})", display_text(*size_class)) : "None";
}

}  // namespace orv_script_protocol
