/*
 * Covers, gestures, label fonts and image registration are driven here against the fake shim,
 * mostly through free functions that share the registers behind winui_state(). Shown covers are
 * kept there as a list of element and context pairs, the last one on top, which tests fill
 * directly or through cover_show. A layout places the listed covers through the shim and tells
 * their contexts the new size. Those events land in the fixture's delivered list unless a test
 * installs its own sink.
 */
#include "orv/toolkit_winui/registry_operations.hpp"

#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::SizeReport;

class RegistryOperations : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // The registers hold raw element pointers, so an entry left behind would make a later layout
  // place an element of a finished test.
  ~RegistryOperations() override {
    winui_state().covers.borrow_mut()->clear();
    winui_state().half_covers.borrow_mut()->clear();
    winui_state().gesture_kinds.borrow_mut()->clear();
  }
  ElementHandle* root = orv_xaml_container_new();
};

TEST_F(RegistryOperations, CoverLayoutTable) {
  struct Case {
    double height;
    bool half;
    std::int64_t top, shim_height;
    double height_used;
  };
  // A half cover gets half the height rounded down and starts where the rest ends: 601 gives
  // height 300 and top 301, and 1 gives height 0 at top 1. A full cover of 599.5 is placed with
  // 600, while its node is still told 599.5.
  const Case kCases[] = {{600, false, 0, 600, 600}, {600, true, 300, 300, 300},
                         {1, true, 1, 0, 0},        {601, true, 301, 300, 300},
                         {599.5, false, 0, 600, 599.5}};
  for (const Case& c : kCases) {
    ElementHandle* cover = orv_xaml_container_new();
    // Being a half cover is recorded apart from the list of shown covers, so it has to be noted
    // before the layout and cleared after the case.
    if (c.half) note_half_cover(cover);
    winui_state().covers.borrow_mut()->assign({{cover, 7}});
    delivered.clear();
    layout_covers(800, c.height);
    const orv::testing::FakeCall geometry = shim.last("orv_xaml_set_geometry");
    EXPECT_EQ(geometry.integer(2), c.top) << c.height;
    EXPECT_EQ(geometry.integer(3), 800);
    EXPECT_EQ(geometry.integer(4), c.shim_height) << c.height;
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(payload<SizeReport>(0).height, c.height_used);
    winui_state().half_covers.borrow_mut()->clear();
  }
}

// A cover presented again while it shows (other text, another background)
// is still one shown cover, now the top one: a resize tells it its size
// once, however often it was presented.
TEST_F(RegistryOperations, ACoverShownAgainIsPlacedOnceOnTopAndHiddenAtOnce) {
  ElementHandle* cover = orv_xaml_container_new();
  ElementHandle* other = orv_xaml_container_new();
  note_half_cover(cover);
  cover_show(root, cover, 7, std::nullopt, {800, 600});
  cover_show(root, other, 8, std::nullopt, {800, 600});
  cover_show(root, cover, 7, std::nullopt, {800, 600});
  cover_show(root, cover, 7, std::nullopt, {800, 600});
  // Showing a listed cover again moves its entry to the end: cover, other becomes other, cover.
  // The fourth call finds it on top already and changes nothing.
  EXPECT_EQ(*winui_state().covers.borrow(),
            (std::vector<std::pair<ElementHandle*, ContextWord>>{{other, 8}, {cover, 7}}));
  // Drops the calls and events of the four shows, so that the counts below belong to the layout
  // alone.
  shim.clear_log();
  delivered.clear();
  layout_covers(800, 600);
  EXPECT_EQ(shim.count("orv_xaml_set_geometry"), 2u);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].context, 7u);
  delivered.clear();
  cover_hide(cover, 7);
  EXPECT_EQ(winui_state().covers.borrow()->size(), 1u);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].event.kind, kind::cover_dismissed);
  theme_forget_all(cover);
  theme_forget_all(other);
}

// A node hears its cover's new size on the spot, and what it does then may
// hide or remove a cover the layout has not reached yet.
TEST_F(RegistryOperations, ACoverGoneDuringTheLayoutIsNotPlaced) {
  struct Case {
    const char* name;
    bool shown_twice;  // the first cover is listed twice and removes itself
    bool destroy;      // removed with its node, else only hidden
  };
  const Case kCases[] = {{"another cover removed", false, true},
                         {"another cover hidden", false, false},
                         {"a cover listed twice removes itself", true, true}};
  for (const Case& c : kCases) {
    WinuiBackend backend{{}};
    ElementHandle* first = orv_xaml_container_new();
    ElementHandle* second = orv_xaml_container_new();
    // In the third case the cover that goes is the one being told its size; in the others it is
    // the one still waiting for its turn.
    ElementHandle* gone = c.shown_twice ? first : second;
    cover_show(root, first, 7, std::nullopt, {800, 600});
    cover_show(root, gone, c.shown_twice ? 7 : 8, std::nullopt, {800, 600});
    bool done = false;
    // Installed after the covers are shown, so an event from cover_show cannot trigger the removal
    // early.
    set_event_sink([&](ContextWord context, orv_core::tree::NativeEvent event) {
      // The order of the tests matters: done is set only by a resize for context 7, and from then
      // on the sink returns at once, so the cover is removed a single time even if the removal
      // sends further events.
      if (context != 7 || event.kind != kind::resized || std::exchange(done, true)) return;
      if (c.destroy) {
        backend.forget_view(gone);
      } else {
        cover_hide(gone, 8);
      }
    });
    shim.clear_log();
    layout_covers(1024, 768);
    // Only the first cover was placed (the shim fails a call on a released element).
    ASSERT_EQ(shim.count("orv_xaml_set_geometry"), 1u) << c.name;
    EXPECT_EQ(shim.last("orv_xaml_set_geometry").element, first) << c.name;
    // The sink above refers to locals of this pass, so it must be replaced before they go out of
    // scope; this one records into delivered again.
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) {
      delivered.push_back({context, std::move(event)});
    });
    // The destroy cases have already released one of the two elements, and it must not be
    // forgotten a second time.
    for (ElementHandle* cover : {first, second})
      if (!shim.destroyed(cover)) backend.forget_view(cover);
  }
}

TEST_F(RegistryOperations, MainWindowResizeLaysOutTheCovers) {
  ElementHandle* cover = orv_xaml_container_new();
  winui_state().covers.borrow_mut()->assign({{cover, 7}});
  on_main_resized(800, 600);  // the shim reports no content size: the stored one
  EXPECT_EQ(shim.last("orv_xaml_set_geometry").integer(4), 600);
  // One resize gives two events, the window's own first and then the size report for the cover's
  // context.
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].event.kind, kind::window_resized);
  EXPECT_EQ(delivered[1].context, 7u);
}

TEST_F(RegistryOperations, GesturesAreEnabledOncePerElement) {
  ElementHandle* element = orv_xaml_container_new();
  enable_gesture_native(element, 3, 5);
  enable_gesture_native(element, 3, 5);
  enable_gesture_native(element, 3, 6);
  // The element and both numbers together decide what counts as a repeat: 3, 5 is enabled once
  // although asked for twice, and 3, 6 is a second gesture.
  EXPECT_EQ(shim.count("orv_xaml_enable_gesture"), 2u);
  EXPECT_EQ(gesture_kinds_of(element).size(), 2u);
}

TEST_F(RegistryOperations, AMissingFontFamilyIsLoggedOnce) {
  orv::testing::LogCapture log;
  // Each family is logged once for the life of the process: one no earlier
  // run of this test asked for.
  static int runs = 0;
  const std::string family = "Surely Not A Family " + std::to_string(++runs);
  ElementHandle* label = orv_xaml_label_new("a", 0);
  apply_label_font_family(label, family);
  apply_label_font_family(label, family);
  EXPECT_EQ(log.messages("orv_toolkit_winui").size(), 1u);
  // With no font file found the shim is not called at all, so the label keeps the font it had.
  EXPECT_EQ(shim.count("orv_xaml_label_set_font_family"), 0u);
}

TEST_F(RegistryOperations, AFoundFontFamilyIsAPackagedFontSource) {
  namespace fs = std::filesystem;
  const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(font)) GTEST_SKIP() << "no DejaVu Sans on this machine";
  const orv::testing::TempFolder dir("orv-winui-fonts");
  fs::copy_file(font, dir / "DejaVuSans.ttf");
  orv::testing::ScopedEnv env;
  env.set("ORV_FONT_ROOT", dir.path().string());
  ElementHandle* label = orv_xaml_label_new("a", 0);
  apply_label_font_family(label, "dejavu sans");  // the family matches whatever its case
  ASSERT_EQ(shim.count("orv_xaml_label_set_font_family"), 1u);
  // The file name comes from the disk, but the part after # keeps the spelling the caller used.
  EXPECT_EQ(shim.last("orv_xaml_label_set_font_family").text(1), "ms-appx:///fonts/DejaVuSans.ttf#dejavu sans");
}

TEST_F(RegistryOperations, ImagesAreRecordedOnlyWhenTheShimTakesThem) {
  // A 1x1 PNG header is enough for the size.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                         'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 3, 8, 6, 0, 0, 0};
  // The IHDR bytes give width 2 and height 3, and colour type 6 is RGB with alpha, hence
  // has_alpha.
  const auto info = register_image(5, png);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->pixel_width, 2u);
  EXPECT_TRUE(info->has_alpha);
  EXPECT_EQ(image_info(5), info);
  // An answer of 0 means the shim refused the image. Key 6 is then unregistered and gets no
  // record, so image_info does not report an image that cannot be drawn.
  shim.answer("orv_xaml_image_register", 0);
  EXPECT_FALSE(register_image(6, png));
  EXPECT_EQ(shim.last("orv_xaml_image_unregister").integer(0), 6);
  EXPECT_FALSE(image_info(6));
}

}  // namespace
}  // namespace orv_toolkit_winui
