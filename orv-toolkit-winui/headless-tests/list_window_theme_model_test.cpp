// Lists in windows with themes of their own over the real shim, kept in
// step with a plain model: a list in the main window and one in a second
// window, their rows' texts and swipe actions coloured by theme role, by a
// light and dark pair or literally, while the application gives either
// window a light or dark theme of its own or lets it follow again, switches
// its own theme, inserts, removes, shuffles and recolours rows, and the user
// scrolls or presses rows of either list. After every settled turn each
// realised cell's text
// and each of its swipe actions shows its colour resolved against the
// palette of the theme in force in the list's window: its own, else the
// application's.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "list_cells.hpp"
#include "list_records.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace windows = orv_core::windows;
namespace xaml = orv_toolkit_xaml_sys::shim;
using orv_geometry::Rgba;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::ColorSource;
using orv_pieces::sources::TextSource;
using orv_pieces::structure::RowSwipeAction;
using orv_reactive::Signal;
using orv_spec::ColorRef;

// A colour by number: 0 literal, 1 a light and dark pair, then the roles.
constexpr int kColorCodes = 2 + int(orv_spec::kThemeRoleCount);
ColorRef color_of(int code) {
  if (code == 0) return ColorRef(Rgba{0.2, 0.4, 0.6, 1});
  if (code == 1) return ColorRef(orv_spec::LightDark{Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 1}});
  return ColorRef::role(static_cast<orv_spec::ThemeRole>(code - 2));
}

struct ThemedRow {
  std::uint64_t key = 0;
  int text = 0;
  std::optional<int> tint;  // of its swipe actions; none: the platform's
};
using ThemedList = orv_pieces::structure::List<ThemedRow, std::uint64_t>;

struct ListWindow {
  tree::NodeId root;
  orv_ui::Window* native = nullptr;
  std::optional<bool> own;  // dark; none: follows the application
  tree::NodeId list;
  std::vector<ThemedRow> rows;
  std::optional<Signal<std::vector<ThemedRow>>> signal;
};

class ListWindowThemeModel {
 public:
  explicit ListWindowThemeModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    app_dark_ = system_dark_ = orv_core::settings::system_theme().is_dark;
    const PiecePipeline::SecondWindow second = pipeline.open_second_window(300, 240);
    wins_[0].root = pipeline.root();
    wins_[0].native = &pipeline.window();
    wins_[1].root = second.root;
    wins_[1].native = second.native;
    // Either window may take its theme before its list is built.
    for (std::size_t w = 0; w < 2; ++w)
      if (chance(40)) set_own_theme(w, some_theme());
    build_list(0, pipeline.scope());
    build_list(1, second.scope);
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    windows::close_window_now(second.root);
    pipeline.settle();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }
  void note(const std::string& what) { done_ += what + "; "; }
  std::optional<bool> some_theme() { return chance(30) ? std::nullopt : std::optional<bool>(chance(50)); }
  ThemedRow some_row() {
    return {next_key_++, int(pick(kColorCodes)), chance(20) ? std::nullopt : std::optional<int>(int(pick(kColorCodes)))};
  }
  static std::string name(std::optional<bool> dark) { return !dark ? "follow" : *dark ? "dark" : "light"; }

  // The other window lays out as the shell's loop would lay it out.
  void settle() {
    pipeline_->settle();
    wins_[1].native->update_layout();
    pipeline_->settle();
  }

  void build_list(std::size_t w, orv_reactive::Scope scope) {
    ListWindow& win = wins_[w];
    for (int i = 0; i < 30; ++i) win.rows.push_back(some_row());
    win.signal = Signal<std::vector<ThemedRow>>::create(win.rows);
    ThemedList list([items = *win.signal] { return items.get(); }, [](const ThemedRow& row) { return row.key; },
                    [](const ThemedList::RowState& row) -> AnyPiece {
                      return LabelPiece(TextSource::computed([item = row.item] {
                               return fmt::format("Stop {}", item.get().key);
                             }))
                          .color(ColorSource::computed([item = row.item] { return color_of(item.get().text); }));
                    });
    const auto provider = [&win](int side) {
      return [&win, side](std::uint64_t row) {
        std::vector<RowSwipeAction> out;
        if (row >= win.rows.size()) return out;
        RowSwipeAction action;
        action.look.title = side ? "Skip" : "Pin";
        if (win.rows[row].tint) action.look.tint = color_of(*win.rows[row].tint);
        action.handler = [] {};
        out.push_back(std::move(action));
        return out;
      };
    };
    list.leading_swipe = provider(0);
    list.trailing_swipe = provider(1);
    win.list = orv_reactive::with_scope(scope, [&] { return AnyPiece(std::move(list)).build({win.root}); });
    shell::tree_layout_now();
    settle();
  }

  void set_own_theme(std::size_t w, std::optional<bool> dark) {
    note(fmt::format("window {} {}", w, name(dark)));
    wins_[w].own = dark;
    shell::backend_call([&](tree::NodeOps& t) {
      t.apply_window_spec(wins_[w].root,
                          tree::AnyValue::of(windows::WindowChange(windows::AppearanceChange{dark})));
    });
  }

  void change_rows(std::size_t w) {
    std::vector<ThemedRow>& rows = wins_[w].rows;
    const auto at = [&](std::size_t i) { return rows.begin() + std::ptrdiff_t(i); };
    switch (pick(4)) {
      case 0:
        note(fmt::format("insert in {}", w));
        for (int n = int(1 + pick(3)); n > 0; --n) rows.insert(at(pick(rows.size() + 1)), some_row());
        break;
      case 1:
        note(fmt::format("remove in {}", w));
        if (rows.size() > 1) rows.erase(at(pick(rows.size())));
        break;
      case 2:
        note(fmt::format("shuffle {}", w));
        std::ranges::shuffle(rows, random_);
        break;
      default:
        // Recoloured under the same key: the cell is kept, its colours change.
        note(fmt::format("recolour in {}", w));
        for (ThemedRow& row : rows)
          if (chance(30)) {
            row.text = int(pick(kColorCodes));
            row.tint = chance(20) ? std::nullopt : std::optional<int>(int(pick(kColorCodes)));
            recoloured_.push_back(row.key);
          }
        break;
    }
    orv_reactive::batch([&] { wins_[w].signal->set(rows); });
  }

  // The user presses the cells showing rows recoloured since they were
  // realised: a press builds a cell's actions again before a swipe or its
  // menu shows them, which is where the user sees their new colours.
  void press_recoloured(std::size_t w) {
    xaml::WinuiList& list = *xaml::list_of(pipeline_->handle(wins_[w].list));
    for (const auto& cell : list.cells) {
      if (cell->row < 0 || cell->header_kind || std::size_t(cell->row) >= wins_[w].rows.size()) continue;
      if (std::ranges::find(recoloured_, wins_[w].rows[std::size_t(cell->row)].key) == recoloured_.end()) continue;
      if (list.handle && list.on_prepare_cell) list.on_prepare_cell(list.handle, cell->handle.get(), cell->row);
    }
    recoloured_.clear();
  }

  void step() {
    const std::size_t w = pick(2);
    const int roll = int(pick(100));
    if (roll < 20) {
      set_own_theme(w, some_theme());
    } else if (roll < 32) {
      const std::optional<bool> scheme = some_theme();
      note(fmt::format("application {}", name(scheme)));
      app_dark_ = scheme.value_or(system_dark_);
      orv_core::settings::set_color_scheme(scheme);
    } else if (roll < 60) {
      change_rows(w);
      shell::tree_layout_now();
      settle();
      press_recoloured(w);
    } else {
      note(fmt::format("wheel {}", w));
      orv_ui::test_control::inject_wheel(*wins_[w].native, {150, 120}, double(int(pick(9)) - 4) * 120);
    }
    shell::tree_layout_now();
    settle();
  }

  void check(const std::string& when) {
    for (std::size_t w = 0; w < 2; ++w) {
      const ListWindow& win = wins_[w];
      const bool dark = win.own.value_or(app_dark_);
      const orv_spec::ThemePalette palette = system_palette(dark);
      const xaml::WinuiList* list = xaml::list_of(pipeline_->handle(win.list));
      ASSERT_NE(list, nullptr) << when << ": the list of window " << w;
      std::size_t bound = 0;
      for (const auto& cell : list->cells) {
        if (cell->row < 0 || cell->header_kind) continue;
        ASSERT_LT(std::size_t(cell->row), win.rows.size()) << when << ": a cell past the rows of window " << w;
        ++bound;
        const ThemedRow& row = win.rows[std::size_t(cell->row)];
        const std::string where =
            fmt::format("{}: row {} (key {}, colours {} {}) in window {} ({}) after {}", when, cell->row, row.key,
                        row.text, row.tint.value_or(-1), w, dark ? "dark" : "light", done_);
        const orv_ui::Element* text = text_of(cell->root());
        ASSERT_NE(text, nullptr) << where;
        ASSERT_EQ(texts_under(*text), fmt::format("Stop {}", row.key)) << where;
        EXPECT_EQ(text->get_color(orv_ui::Prop::foreground).to_argb(), pack_argb(color_of(row.text).resolve(palette)))
            << "text of " << where;
        const std::optional<std::uint32_t> tint =
            row.tint ? std::optional(pack_argb(color_of(*row.tint).resolve(palette))) : std::nullopt;
        for (const auto* side : {&cell->actions.leading, &cell->actions.trailing}) {
          ASSERT_EQ(side->size(), 1u) << where;
          const std::optional<orv_ui::Color>& drawn = side->front().background;
          EXPECT_EQ(drawn ? std::optional(drawn->to_argb()) : std::nullopt, tint)
              << (side == &cell->actions.leading ? "leading" : "trailing") << " action of " << where;
        }
        if (::testing::Test::HasFailure()) return;
      }
      ASSERT_GT(bound, 0u) << when << ": no cells in window " << w;
    }
  }

  // The row's own text, not its swipe items' titles.
  static const orv_ui::Element* text_of(const orv_ui::Element& e) {
    if (e.kind() == orv_ui::Kind::text_block && texts_under(e).starts_with("Stop ")) return &e;
    for (const auto& child : e.children())
      if (const orv_ui::Element* found = text_of(*child)) return found;
    return nullptr;
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  std::array<ListWindow, 2> wins_;
  std::uint64_t next_key_ = 1;
  std::vector<std::uint64_t> recoloured_;
  bool system_dark_ = false;
  bool app_dark_ = false;
  std::string done_;
};

TEST(ListWindowThemeModel, EveryCellColourShowsTheThemeInForceInItsWindow) {
  for_each_model_seed(20, [](std::uint64_t seed) { ListWindowThemeModel(seed).run(50); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
