#pragma once
// The documents that steps return as response data (the identifier catalogue
// and the conformance report), the enumerations steps carry, and the display
// names of capabilities and size classes.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/script_protocol/forms.hpp"

namespace orv_script_protocol {

// One declared element-identifier family.
struct IdDeclaration {
  std::string family{};
  bool keyed = false;
  std::string package{};
  std::string version{};
  std::vector<std::string> locations{};
  friend bool operator==(const IdDeclaration&, const IdDeclaration&) = default;
};

struct IdCatalogDocument {
  std::uint32_t schema_version = 1;
  std::vector<IdDeclaration> declarations{};
};

struct TestRecord {
  std::string name{};
  std::string kind{};  // "gui" or "headless"
  std::string verdict = "pass";  // "pass", "fail" or "skip"
  std::optional<std::string> message{};
  std::optional<std::string> reason{};
  std::uint64_t ms = 0;
  std::vector<std::string> proves{};
  std::vector<std::string> shots{};
  std::vector<std::string> native_unread{};
};

struct TestShot {
  std::string test{};
  std::string name{};
  std::string png_base64{};
};

struct ConformanceReport {
  std::vector<TestRecord> tests{};
  std::vector<TestShot> shots{};
  // Capability display name → "N" (supported), "E" (with a note) or "-".
  std::map<std::string, std::string, std::less<>> caps{};
};

orv_json::Value id_declaration_to_json(const IdDeclaration& declaration);
// Entries in ascending byte order of family, whatever order they were given
// in, so the document does not depend on registration order.
orv_json::Value id_catalog_to_json(const IdCatalogDocument& catalog);
orv_json::Value test_record_to_json(const TestRecord& record);
orv_json::Value test_shot_to_json(const TestShot& shot);
orv_json::Value report_to_json(const ConformanceReport& report);

// Enumerated names: a string, or an object with one member naming the value
// whose value is null or {}.
std::expected<DialogMode, std::string> read_dialog_mode(const orv_json::Value& value);
std::expected<ScreenshotPolicy, std::string> read_screenshot_policy(const orv_json::Value& value);
std::string_view dialog_mode_name(DialogMode mode);
std::string_view screenshot_policy_name(ScreenshotPolicy policy);

// Capabilities are one-byte indices; 109 have names.
inline constexpr std::size_t kCapCount = 109;
std::optional<std::string_view> cap_display_name(std::uint8_t cap);
// All names in index order.
std::span<const std::string_view> cap_display_names();

enum class WidthClass : std::uint8_t { Compact, Medium, Expanded, Large, ExtraLarge };
enum class HeightClass : std::uint8_t { Compact, Medium, Expanded };
struct SizeClass {
  WidthClass width = WidthClass::Compact;
  HeightClass height = HeightClass::Compact;
  friend bool operator==(const SizeClass&, const SizeClass&) = default;
};

std::string_view display_name(WidthClass width);
std::string_view display_name(HeightClass height);
// "SizeClass { width: Medium, height: Expanded }".
std::string display_text(const SizeClass& size_class);
// "None", or "Some(SizeClass { ... })".
std::string display_text(const std::optional<SizeClass>& size_class);

}  // namespace orv_script_protocol
