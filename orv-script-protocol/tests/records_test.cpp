/*
 * Pins the text the protocol's records turn into: JSON for the catalogue, test records and report,
 * and display text for size classes and enumerations. Records are built in place, converted and
 * mostly compared as compact JSON, so the order of members and the presence of empty ones count as
 * well. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/records.hpp"

namespace orv_script_protocol {
namespace {

std::string json(const orv_json::Value& value) { return *orv_json::to_json(value); }

TEST(Records, CatalogueIsSortedByFamilyWithMembersByName) {
  EXPECT_EQ(json(id_catalog_to_json({})), R"({"declarations":[],"schema_version":1})");
  // Given in reverse: Save must come out before trip_row, because upper-case letters sort before
  // lower-case ones by byte.
  const IdCatalogDocument catalog{
      1,
      {{"trip_row", true, "travel", "1.0", {"a.cpp:3"}}, {"Save", false, "travel", "1.0", {}}}};
  EXPECT_EQ(json(id_catalog_to_json(catalog)),
            R"({"declarations":[{"family":"Save","keyed":false,"locations":[],"package":"travel","version":"1.0"},)"
            R"({"family":"trip_row","keyed":true,"locations":["a.cpp:3"],"package":"travel","version":"1.0"}],"schema_version":1})");
}

TEST(Records, TestRecordLeavesOutEmptyOptionalMembers) {
  TestRecord record{.name = "t", .kind = "gui"};
  EXPECT_EQ(json(test_record_to_json(record)),
            R"({"kind":"gui","ms":0,"name":"t","proves":[],"shots":[],"verdict":"pass"})");
  // reason and native_unread appear only once filled, while proves and shots are written as []
  // even when empty.
  record.reason = "Cap::Snapshot is Unsupported on this toolkit";
  record.verdict = "skip";
  record.native_unread = {"x opacity"};
  EXPECT_EQ(json(test_record_to_json(record)),
            R"({"kind":"gui","ms":0,"name":"t","native_unread":["x opacity"],"proves":[],)"
            R"("reason":"Cap::Snapshot is Unsupported on this toolkit","shots":[],"verdict":"skip"})");
}

TEST(Records, ReportHoldsEveryCapabilityInNameOrder) {
  ConformanceReport report;
  // A map drops a repeated name, so the size of 109 below also shows that the names all differ;
  // their indexes run from 0 to 108, and 109 gives nothing.
  for (std::string_view name : cap_display_names()) report.caps.emplace(name, "N");
  report.shots.push_back({"t", "s", "AAA="});
  const auto value = report_to_json(report);
  const auto& caps = *value.find("caps")->as_object();
  EXPECT_EQ(caps.size(), 109u);
  EXPECT_EQ(caps.begin()->first, "Animation");
  EXPECT_EQ(caps.rbegin()->first, "WindowTabbing");
  EXPECT_EQ(json(*value.find("shots")), R"([{"name":"s","png_base64":"AAA=","test":"t"}])");
  EXPECT_EQ(cap_display_name(33), "Snapshot");
  EXPECT_EQ(cap_display_name(108), "NavLargeTitle");
  EXPECT_EQ(cap_display_name(109), std::nullopt);
}

TEST(Records, SizeClassDisplayText) {
  EXPECT_EQ(display_text(SizeClass{WidthClass::Large, HeightClass::Compact}),
            "SizeClass { width: Large, height: Compact }");
  EXPECT_EQ(display_text(std::optional<SizeClass>()), "None");
  EXPECT_EQ(display_text(std::optional(SizeClass{WidthClass::Medium, HeightClass::Expanded})),
            "Some(SizeClass { width: Medium, height: Expanded })");
}

TEST(Records, EnumerationsReadFromEitherFormAndKeepTheirNames) {
  // The object form takes the name as its one key; a plain text must match in case, so Native is
  // refused.
  EXPECT_EQ(read_screenshot_policy(*orv_json::parse(R"({"never":{}})")), ScreenshotPolicy::Never);
  EXPECT_EQ(read_dialog_mode(*orv_json::parse(R"("Native")")).error(),
            "unknown variant `Native`, expected `native` or `scripted`");
  EXPECT_EQ(screenshot_policy_name(ScreenshotPolicy::OnFailure), "on-failure");
}

}  // namespace
}  // namespace orv_script_protocol
