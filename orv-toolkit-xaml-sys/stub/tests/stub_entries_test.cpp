// The stub has no platform, so every entry takes its failure path: these tests
// pin what a caller sees then.

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "call_sites.hpp"
#include "orv_xaml.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

struct NumberCase {
  const char* entry;
  double (*call)();
  double failure;
};

const NumberCase kNumberResults[] = {
    {"orv_xaml_baseline", [] { return orv_xaml_baseline(nullptr, 20.0); }, -1.0},
    {"orv_winui_list_pinned_header",
     [] {
       ElementHandle* host = nullptr;
       double width = 5;
       return double(orv_winui_list_pinned_header(nullptr, &host, &width));
     },
     -1.0},
    {"orv_xaml_system_text_scale", [] { return orv_xaml_system_text_scale(); }, 1.0},
    {"orv_xaml_reduce_motion", [] { return double(orv_xaml_reduce_motion()); }, 0.0},
    {"orv_xaml_measure_text",
     [] {
       OrvXamlTextMetrics metrics{};
       return double(orv_xaml_measure_text("", 14.0, 400, 0, "Hi", &metrics));
     },
     1.0},
    {"orv_xaml_canvas_bitmap",
     [] { return double(orv_xaml_canvas_bitmap(1, nullptr, 0, nullptr, 8, 8, 1.0)); }, 1.0},
    {"orv_xaml_claim_instance", [] { return double(orv_xaml_claim_instance("app")); }, 1.0},
    {"orv_xaml_snapshot_window",
     [] { return double(orv_xaml_snapshot_window(nullptr, "/nonexistent/x.png")); }, 9.0},
    {"orv_xaml_snapshot_window2",
     [] { return double(orv_xaml_snapshot_window2(nullptr, "/nonexistent/x.png")); }, 9.0},
    {"orv_xaml_snapshot_size",
     [] {
       double size[2] = {0, 0};
       return double(orv_xaml_snapshot_size(nullptr, size));
     },
     9.0},
    {"orv_xaml_label_text_size", [] { return orv_xaml_label_text_size(nullptr, "abc"); }, 0.0},
    {"orv_xaml_theme_color",
     [] {
       uint32_t color = 7;
       return double(orv_xaml_theme_color("SystemAccentColor", 0, &color));
     },
     0.0},
    {"orv_xaml_popover",
     [] { return double(orv_xaml_popover(nullptr, nullptr, 1, 1, 0, nullptr)); }, 0.0},
    {"orv_xaml_monitors", [] { return double(orv_xaml_monitors(nullptr, 0)); }, 0.0},
    {"orv_xaml_post", [] { return double(orv_xaml_post([](void*) {}, nullptr)); }, 0.0},
};

TEST(StubEntries, ResultsAreTheFailureValues) {
  CaptureStderr();
  for (const auto& c : kNumberResults) EXPECT_EQ(c.call(), c.failure) << c.entry;
  GetCapturedStderr();
}

TEST(StubEntries, ConstructorsAndWindowsAnswerNull) {
  CaptureStderr();
  EXPECT_EQ(orv_xaml_label_new("Hi", 0), nullptr);
  EXPECT_EQ(orv_spinner_xaml_new(1, 1), nullptr);
  EXPECT_EQ(orv_xaml_tree_new(1, 36, 16, 1, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(orv_xaml_field_set_secure(nullptr, 1, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(orv_xaml_window_new("Orv", 640, 480, 0, 0, nullptr), nullptr);
  EXPECT_EQ(orv_xaml_window_new2("Two", 640, 480, 2, 0, nullptr), nullptr);
  GetCapturedStderr();
}

TEST(StubEntries, TextResultsAreFreeableEmptyTextsNeverNull) {
  for (char* text : {orv_xaml_label_text(nullptr), orv_xaml_font_families()}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    orv_xaml_c_string_free(text);
  }
}

TEST(StubEntries, PromisedOutputsAreZeroedEvenWhenTheCallerPresetThem) {
  double w = 5, h = 5;
  orv_xaml_measure(nullptr, 100, 100, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  w = h = 5;
  orv_xaml_width_height(nullptr, &w, &h);
  EXPECT_EQ(w + h, 0);
  w = h = 5;
  orv_xaml_disclosure_measure(nullptr, -1, &w, &h);
  EXPECT_EQ(w + h, 0);
  double extent = 5, offset = 5, viewport = 5;
  orv_winui_list_metrics(nullptr, &extent, &offset, &viewport);
  EXPECT_EQ(extent + offset + viewport, 0);
  int32_t length = 5;
  EXPECT_EQ(orv_xaml_encode_image(1, 8, 8, &length), nullptr);
  EXPECT_EQ(length, 0);
  // Null outputs are allowed.
  orv_xaml_measure(nullptr, 100, 100, nullptr, nullptr);
}

TEST(StubEntries, OutputsThatArePromisedNothingAreLeftAlone) {
  uint32_t color = 0x12345678;
  orv_xaml_theme_color("SystemAccentColor", 1, &color);
  EXPECT_EQ(color, 0x12345678u);
  double width = 3;
  orv_xaml_tree_is_realized(nullptr, 7, &width);
  EXPECT_EQ(width, 3);
}

struct ReportCase {
  const char* entry;
  void (*call)();
  const char* line;
};

const ReportCase kReports[] = {
    {"orv_xaml_window_new", [] { orv_xaml_window_new("Orv", 640, 480, 0, 0, nullptr); },
     "orv-toolkit-winui: XAML Islands init failed: hr=0x80004001 no native platform in this "
     "build\n"},
    {"orv_xaml_window_new2", [] { orv_xaml_window_new2("Two", 640, 480, 2, 0, nullptr); },
     "orv-toolkit-winui: secondary window init failed\n"},
    {"orv_xaml_canvas_bitmap", [] { orv_xaml_canvas_bitmap(1, nullptr, 0, nullptr, 8, 8, 1); },
     "orv-toolkit-winui: bitmap render failed: no native platform in this build\n"},
    {"orv_xaml_canvas_update", [] { orv_xaml_canvas_update(nullptr, nullptr, 0, nullptr); },
     "orv-toolkit-winui: canvas update failed: no native platform in this build\n"},
    {"orv_xaml_snapshot_window", [] { orv_xaml_snapshot_window(nullptr, "/x.png"); },
     "orv-toolkit-winui: capture threw hr=0x80004001 no native platform in this build\n"},
    // Every other entry fails silently.
    {"orv_xaml_set_visible", [] { orv_xaml_set_visible(nullptr, 1); }, ""},
    {"orv_xaml_snapshot_window2", [] { orv_xaml_snapshot_window2(nullptr, "/x.png"); }, ""},
    {"orv_xaml_measure_text",
     [] {
       OrvXamlTextMetrics m{};
       orv_xaml_measure_text("", 12, 400, 0, "a", &m);
     },
     ""},
};

TEST(StubEntries, FailingEntriesPrintExactlyTheirOwnReportLine) {
  for (const auto& c : kReports) {
    CaptureStderr();
    c.call();
    EXPECT_EQ(GetCapturedStderr(), c.line) << c.entry;
  }
}

struct Answer {
  uint64_t request;
  int32_t outcome, value;
  std::string text;
};
std::vector<Answer> answers;
void record_answer(uint64_t request, int32_t outcome, int32_t value, const char* text) {
  answers.push_back({request, outcome, value, text ? text : "<null>"});
}

TEST(StubEntries, EveryPresentationAnswersNoAnswerSoNoCallerWaitsForever) {
  answers.clear();
  orv_xaml_set_present_handler(record_answer);
  orv_xaml_present_dialog(1, "Delete?", "", "OK\x1F" "Delete", "0,1", nullptr);
  orv_xaml_present_prompt(2, "Name", "", "", "", "OK", "Cancel", nullptr);
  orv_xaml_present_file_open(3, "Open", "Images|png", 1, nullptr);
  orv_xaml_present_file_save(4, "Save", "a.txt", "", nullptr);
  orv_xaml_present_folder_open(5, "Folder", nullptr);
  ASSERT_EQ(answers.size(), 5u);
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].request, i + 1);
    EXPECT_EQ(answers[i].outcome, 0);
    EXPECT_EQ(answers[i].value, 0);
    EXPECT_EQ(answers[i].text, "");
  }
  orv_xaml_set_present_handler(nullptr);
  orv_xaml_present_folder_open(6, "Folder", nullptr);  // no handler: nothing to answer
  EXPECT_EQ(answers.size(), 5u);
}

TEST(StubEntries, TheBackendsCallSitesRunAgainstTheStub) {
  CaptureStderr();
  orv_toolkit_xaml_sys::call_sites::call_every_entry(nullptr, nullptr);
  EXPECT_EQ(orv_call_sites_from_c(), 0.0);
  GetCapturedStderr();
}

}  // namespace
