/*
 * Checks two fixed mappings and one set of defaults: the number and text baseline that a node name
 * gives, the values app_config_default() starts with, and the kind and type read from a backdrop
 * byte. The tests share no state, and their order does not matter.
 */
#include "orv/spec/app_config.hpp"
#include "orv/spec/node_kind.hpp"

#include <gtest/gtest.h>

namespace orv_spec {
namespace {

struct KindCase {
  std::string_view name;
  int number;
  bool baseline;
};

// The built-in names take 0 to 24 without a gap, and any other name gives 255 with a baseline.
// Names match exactly, so a capital letter, a trailing space or a missing last letter is enough to
// get 255.
constexpr KindCase kKinds[] = {
    {"orv.container", 0, false},      {"orv.label", 1, true},         {"orv.button", 2, true},
    {"orv.toggle", 3, false},         {"orv.slider", 4, false},       {"orv.text_field", 5, true},
    {"orv.text_area", 6, true},       {"orv.picker", 7, true},        {"orv.divider", 8, false},
    {"orv.scroll", 9, false},         {"orv.image", 10, false},       {"orv.progress", 11, false},
    {"orv.canvas", 12, false},        {"orv.nav", 13, false},         {"orv.nav_page", 14, false},
    {"orv.nav_menu", 15, false},      {"orv.list", 16, false},        {"orv.list_cell", 17, false},
    {"orv.tree", 18, true},           {"orv.cover", 19, false},       {"orv.inspector", 20, false},
    {"orv.inspector_pane", 21, false}, {"orv.split", 22, false},      {"orv.split_pane", 23, false},
    {"orv.list_item", 24, true},
    // Not built-in: rendered by a renderer or a placeholder, assumed to carry text.
    {"orv.piece.datepicker", 255, true}, {"orv.piece.stepper", 255, true},
    {"Orv.list", 255, true},             {"orv.List", 255, true},
    {"orv.list ", 255, true},            {"", 255, true},
    {"orv.", 255, true},                 {"orv.containe", 255, true},
};

TEST(NodeKind, NumbersAndBaselinesOfEveryName) {
  for (const auto& [name, number, baseline] : kKinds) {
    // The quotes in the message make the empty name and the trailing space visible.
    EXPECT_EQ(piece_kind_from_name(name), number) << '"' << name << '"';
    EXPECT_EQ(kind_has_text_baseline(name), baseline) << '"' << name << '"';
  }
}

TEST(AppConfig, DefaultIsAnUntitledOrvWindow) {
  const AppConfig config = app_config_default();
  EXPECT_EQ(config.title, "Orv");
  EXPECT_EQ(config.window_size, (WindowSize{480, 640}));
  EXPECT_FALSE(config.locales);
  EXPECT_FALSE(config.min_size);
  EXPECT_FALSE(config.version);
  EXPECT_FALSE(config.window_title);
  EXPECT_FALSE(config.title_callback);
  EXPECT_EQ(config.size_mode.mode, 0);
  EXPECT_EQ(config.chrome_flag, 1);
  EXPECT_EQ(config.resizable, 1);
  EXPECT_EQ(config.frame_mode, 0);
  // The same byte 3 that backdrop_choice() turns into {0, 0}.
  EXPECT_EQ(config.backdrop, 3);
}

TEST(AppConfig, BackdropByteMapsToKindAndType) {
  EXPECT_EQ(backdrop_choice(3), (BackdropChoice{0, 0}));
  EXPECT_EQ(backdrop_choice(4), (BackdropChoice{1, 0}));
  // Bytes 3 and 4 select kinds 0 and 1 with type 0. Here the kind is 2 and the byte itself becomes
  // the type, so 2 gives {2, 2}.
  EXPECT_EQ(backdrop_choice(0), (BackdropChoice{2, 0}));
  EXPECT_EQ(backdrop_choice(2), (BackdropChoice{2, 2}));
}

}  // namespace
}  // namespace orv_spec
