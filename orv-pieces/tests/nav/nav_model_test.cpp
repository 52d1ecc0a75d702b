// A split navigation under random use, kept in step with a plain model of
// its route: the application writes its path (home, a destination, a route
// that names none, several writes in one turn), links are routed, and the
// user picks menu rows, also ones that do not exist. After every step the
// path is the model's, the page on screen is the current destination's (a
// route naming none keeps the page and clears the row), and the menu
// selects the current destination's row.

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::nav {

// Route i, written "r<i>"; routes 0 to 3 have destinations.
struct NumberedRoute {
  int index = 0;
  bool operator==(const NumberedRoute&) const = default;
};

template <>
struct NavRouteTraits<NumberedRoute> {
  static std::string path(const NumberedRoute& r) { return fmt::format("r{}", r.index); }
  static std::optional<NumberedRoute> parse(std::string_view text) {
    if (!text.starts_with("r")) return std::nullopt;
    int index = 0;
    const auto digits = text.substr(1);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return NumberedRoute{index};
  }
};

namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::PieceHarness;
using Routes = std::vector<NumberedRoute>;

constexpr int kDestinations = 4;
constexpr int kStray = 9;  // a route with no destination

std::string title_of(int index) { return index == 0 ? "Home" : fmt::format("Page {}", index); }

class NavModel {
 public:
  explicit NavModel(std::uint64_t seed) : random_(seed) {
    NavPiece<NumberedRoute> piece("Model", path_);
    for (int i = 0; i < kDestinations; ++i) {
      NavDestination d;
      d.title = sources::TextSource(std::string_view(title_of(i)));
      piece = std::move(piece).destination(NumberedRoute{i}, std::move(d));
    }
    nav_ = h_.build(std::move(piece).style(NavStyle::Sidebar).sidebar_width(300));
    menu_ = *shell::tree_find_element({"nav_menu"});
    selection_ = h_.props_of<tree::NavMenuItems>(menu_).selected;
    EXPECT_EQ(selection_, std::optional<std::uint32_t>(0));
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(steps, [&] { step(); history_ += log_ + "; "; }, [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  int random_route() { return pick(5) == 0 ? kStray : int(pick(kDestinations)); }

  // The route the path leads to: the last one, or home.
  void follow(const Routes& path) {
    path_model_ = path;
    const int current = path.empty() ? 0 : path.back().index;
    if (current >= kDestinations) {
      row_ = std::nullopt;  // the page on screen stays
      return;
    }
    row_ = current;
    shown_ = title_of(current);
  }

  void step() {
    switch (pick(5)) {
      case 0: {
        Routes path;
        if (pick(4) != 0) path.push_back({random_route()});
        log_ = path.empty() ? "write home" : fmt::format("write r{}", path.back().index);
        follow(path);
        PieceHarness::write(path_, path);
        return;
      }
      case 1: {
        // Several writes in one turn: only the last counts.
        Routes a{{random_route()}}, b;
        if (pick(2)) b.push_back({random_route()});
        log_ = fmt::format("write r{} then {} in one turn", a.back().index,
                           b.empty() ? "home" : fmt::format("r{}", b.back().index));
        follow(b);
        orv_reactive::batch([&] {
          path_.set(a);
          path_.set(b);
        });
        return;
      }
      case 2: {
        const int route = random_route();
        log_ = fmt::format("route r{}", route);
        bool known = false;
        orv_reactive::batch([&] { known = orv_core::nav::route_url(fmt::format("r{}", route)); });
        // A link to the current route changes nothing; another leads there,
        // home as the default row does.
        const int current = path_model_.empty() ? 0 : path_model_.back().index;
        if (known && route != current) follow(route == 0 ? Routes{} : Routes{{route}});
        return;
      }
      default: {
        const std::int64_t row = std::int64_t(pick(kDestinations + 2)) - 1;
        log_ = fmt::format("pick row {}", row);
        // The default row empties the path.
        if (row >= 0 && row < kDestinations) follow(row == 0 ? Routes{} : Routes{{int(row)}});
        PieceHarness::send(menu_, event_kind::selected, tree::AnyValue::of(row));
        return;
      }
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("after {}", history_));
    const auto updates = h_.updates_of<tree::NavMenuUpdate>(menu_);
    for (std::size_t i = seen_; i < updates.size(); ++i)
      if (const auto* selection = std::get_if<tree::NavMenuUpdate::Selection>(&updates[i].change))
        selection_ = selection->index ? std::optional<std::uint32_t>(std::uint32_t(*selection->index)) : std::nullopt;
    seen_ = updates.size();
    EXPECT_EQ(path_.get_untracked(), path_model_);
    std::vector<NodeId> pages;
    for (NodeId child : h_.children(nav_))
      if (h_.kind(child) == "orv.nav_page") pages.push_back(child);
    ASSERT_EQ(pages.size(), 2u) << "the sidebar and one page";
    EXPECT_EQ(h_.props_of<tree::NavPageProps>(pages.back()).title, shown_) << "the page on screen";
    EXPECT_EQ(selection_, row_ ? std::optional<std::uint32_t>(std::uint32_t(*row_)) : std::nullopt) << "the menu's row";
  }

  std::mt19937_64 random_;
  PieceHarness h_;
  Signal<Routes> path_ = Signal<Routes>::create({});
  NodeId nav_, menu_;
  Routes path_model_;
  std::string shown_ = title_of(0);
  std::optional<int> row_ = 0;
  std::optional<std::uint32_t> selection_;
  std::string log_;
  std::string history_;
  std::size_t seen_ = 0;
};

TEST(NavModel, PageAndRowFollowTheRoute) {
  orv_pieces::testing::for_each_model_seed(200, [](std::uint64_t seed) { NavModel(seed).run(50); });
}

}  // namespace
}  // namespace orv_pieces::nav
