// A navigation piece over a few destinations, some of them a group's
// changing members, built as the application builds one, through the tree
// and this backend onto the real shim's navigation view, as a split, a
// stack, tabs and a rail, kept in step with a plain model: the user picks
// sidebar rows (scrolling the top bar of tabs to a row out of its sight)
// and presses back, the application pushes and pops routes on its path
// (routes with no destination too), changes the group and its language
// (the titles are computed), URLs are routed and opened, the router is
// asked to go back. After every settled turn the shim shows the model's
// page under its title with its row selected, the rows name the
// destinations and run as the mode lays them out (down the side, across
// the top, a column of icons), pages are built only when the model builds
// them, and the path and the route table's current path are the model's.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "orv/core/nav/route_table.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {

// A route: home or city N; cities 1 to 3 are destinations, any other
// city parses but has none.
struct Spot {
  int city = 0;  // 0: home
  bool operator==(const Spot&) const = default;
};

}  // namespace orv_toolkit_winui::headless

template <>
struct orv_pieces::nav::NavRouteTraits<orv_toolkit_winui::headless::Spot> {
  static std::string path(const orv_toolkit_winui::headless::Spot& s) {
    return s.city == 0 ? "home" : fmt::format("city-{}", s.city);
  }
  static std::optional<orv_toolkit_winui::headless::Spot> parse(std::string_view text) {
    if (text == "home") return orv_toolkit_winui::headless::Spot{};
    if (text.size() == 6 && text.starts_with("city-") && text[5] >= '1' && text[5] <= '9')
      return orv_toolkit_winui::headless::Spot{text[5] - '0'};
    return std::nullopt;
  }
};

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::nav::NavPiece;
using orv_pieces::nav::NavRouteTraits;
using orv_reactive::Signal;
using Traits = NavRouteTraits<Spot>;

// The titles in the language: 0 English, 1 French.
std::string title_of(std::string_view key, int language) {
  if (key == "home") return language == 0 ? "Home" : "Accueil";
  return fmt::format("{} {}", language == 0 ? "City" : "Ville", key.substr(5));
}

enum class Variant { Split, Stack, Tabs, Rail };

// What the navigation view shows.
struct Shown {
  std::optional<std::size_t> row;  // the selected row
  std::string rows;                // the rows' titles, joined by '|'
  std::string arrangement;         // of the rows: "down", "across" or "icons"
  std::string page;                // the texts of the page on screen
  std::string header;
  bool back = false;  // the back button shows and takes presses
  int builds = 0;     // the pages built so far
  std::string path;   // the application's path, keys joined by '/'
  std::string route;  // the route table's current path
  friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& s, std::ostream* out) {
  *out << fmt::format(
      "{{row {}, rows '{}' {}, page '{}', header '{}', back {}, {} built, "
      "path '{}', route '{}'}}",
      s.row ? std::to_string(*s.row) : "none", s.rows, s.arrangement, s.page, s.header, s.back, s.builds, s.path, s.route);
}

const orv_ui::Element* find_kind(const orv_ui::Element& at, orv_ui::Kind kind, bool with_children) {
  if (at.kind() == kind && (!with_children || !at.children().empty())) return &at;
  for (const auto& child : at.children())
    if (const orv_ui::Element* found = find_kind(*child, kind, with_children)) return found;
  return nullptr;
}

bool visible(const orv_ui::Element& e) {
  return e.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::visible;
}
// Visible with everything around it.
bool on_screen(const orv_ui::Element& e) {
  for (const orv_ui::Element* at = &e; at != nullptr; at = at->parent())
    if (!visible(*at)) return false;
  return true;
}

// How the menu shows its rows: down a column under their labels, across in
// one line, or down a column of icons only.
std::string arrangement_of(const orv_ui::Element& menu) {
  bool across = true, labels = true;
  const orv_ui::Element* before = nullptr;
  for (const auto& row : menu.children()) {
    const auto at = [](const orv_ui::Element& e) { return e.transform_to_window().apply({0, 0}); };
    if (before) across = across && at(*row).y == at(*before).y && at(*row).x > at(*before).x;
    const orv_ui::Element* label = find_kind(*row, orv_ui::Kind::text_block, false);
    labels = labels && label && on_screen(*label);
    before = row.get();
  }
  return across ? "across" : labels ? "down" : "icons";
}

// The navigation view's parts: its root holds the pane and the content
// host, which holds the header row (back button, header) over the pages.
struct ViewParts {
  const orv_ui::Element* menu;
  const orv_ui::Element* back;
  const orv_ui::Element* header;
  const orv_ui::Element* pages;
};

ViewParts parts_of(const orv_ui::Element& nav) {
  const orv_ui::Element& content_host = *nav.children()[1];
  const orv_ui::Element& header_row = *content_host.children()[0];
  // The menu's rows are in the pane, or in a list on the sidebar page.
  return {find_kind(nav, orv_ui::Kind::list_view, true), header_row.children()[0].get(), header_row.children()[1].get(),
          content_host.children()[1].get()};
}

class NavPieceModel {
 public:
  NavPieceModel(std::uint64_t seed, Variant variant) : random_(seed), seed_(seed), variant_(variant) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    path_ = Signal<std::vector<Spot>>::create({});
    members_ = Signal<std::vector<int>>::create({2, 3});
    language_ = Signal<int>::create(0);
    auto piece =
        NavPiece<Spot>(orv_pieces::sources::TextSource(std::string_view("Places")), path_)
            .screen([built = built_](const Spot& s) -> orv_pieces::AnyPiece {
              ++*built;
              return orv_pieces::leaves::LabelPiece(
                  orv_pieces::sources::TextSource(std::string_view("page " + Traits::path(s))));
            })
            .root_route([](const std::vector<Spot>&) { return std::optional(Spot{}); })
            .style(variant_ == Variant::Tabs ? orv_pieces::nav::NavStyle::Tabs : orv_pieces::nav::NavStyle::Sidebar);
    const auto titled = [language = language_](std::string key) {
      orv_pieces::nav::NavDestination d;
      d.title = orv_pieces::sources::TextSource::computed([language, key] { return title_of(key, language.get()); });
      return d;
    };
    piece = std::move(piece).destination(Spot{0}, titled("home")).destination(Spot{1}, titled("city-1"));
    piece = std::move(piece).group([members = members_, titled] {
      std::vector<std::pair<Spot, orv_pieces::nav::NavDestination>> out;
      for (const int city : members.get()) out.emplace_back(Spot{city}, titled(Traits::path(Spot{city})));
      return out;
    });
    routes_ = {"home", "city-1", "city-2", "city-3"};
    if (variant_ == Variant::Stack) piece = std::move(piece).mode(orv_pieces::nav::NavMode::Stack);
    if (variant_ == Variant::Rail) piece = std::move(piece).mode(orv_pieces::nav::NavMode::Rail);
    node_ = pipeline.build(std::move(piece));
    open("home");
    pipeline.run_turns(
        turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  // Tabs and a rail keep their pages, showing one at a time.
  bool one_page_shown() const { return variant_ == Variant::Tabs || variant_ == Variant::Rail; }
  std::string current() const { return path_keys_.empty() ? "home" : path_keys_.back(); }

  // Any key: a destination's mostly, else one with none, or no route.
  std::string some_key() {
    switch (random_() % 8) {
      case 0: return "city-9";
      case 1: return "nowhere";
      case 2: return "home";
      default: return fmt::format("city-{}", 1 + pick(3));
    }
  }

  std::optional<std::size_t> position_of(std::string_view key) const {
    const auto it = std::ranges::find(routes_, key);
    return it == routes_.end() ? std::nullopt : std::optional(std::size_t(it - routes_.begin()));
  }

  // The piece follows its path: the current route's page opens.
  void open(const std::string& key) {
    const std::optional<std::size_t> at = position_of(key);
    if (!at && shown_ != key) {  // no destination: the selection clears, the page stays
      cleared_ = true;
      return;
    }
    cleared_ = false;
    if (shown_ == key) return;
    shown_ = key;
    // A split or stack builds the page anew; tabs and a rail keep each one built.
    if (!one_page_shown() || std::ranges::find(tabs_, key) == tabs_.end()) ++builds_;
    if (std::ranges::find(tabs_, key) == tabs_.end()) tabs_.push_back(key);
    // A page shown names the header; a tab or rail page only once one has named it.
    if (!one_page_shown() || header_named_) header_ = title_of(key, language_now_);
  }

  // A group's members give their pages no title of their own: the header
  // keeps the title a member's page opened with.
  static bool member(std::string_view key) { return key == "city-2" || key == "city-3"; }

  void set_path(std::vector<std::string> keys) {
    path_keys_ = std::move(keys);
    std::vector<Spot> spots;
    for (const std::string& key : path_keys_) spots.push_back(*Traits::parse(key));
    orv_reactive::batch([&] { path_.set(spots); });
    open(current());
  }
  // What making a destination the only route of the path does.
  std::vector<std::string> only(const std::string& key) {
    return key == "home" ? std::vector<std::string>{} : std::vector{key};
  }

  // A destination the route table opened: it becomes the only route of the
  // path, unless its page is on screen as the current route already.
  void opened(const std::string& key) {
    if (shown_ == key && current() == key) return;
    path_keys_ = only(key);
    open(current());
  }

  // Routing a URL: the empty one names the root destination; of two
  // segments the first is the navigation's, the second waits for a router
  // that no page here registers. A first one that is the current route is
  // taken as it is.
  void route(const std::string& segment, const std::string& tail) {
    const std::string key = segment.empty() ? "home" : segment;
    const std::string url = tail.empty() ? segment : segment + "/" + tail;
    bool accepted = false;
    orv_reactive::batch([&] { accepted = orv_core::nav::route_url(url); });
    const bool shows = !tail.empty() && segment == current();
    EXPECT_EQ(accepted, shows || position_of(key).has_value()) << "routing '" << url << "'";
    if (!shows && accepted) opened(key);
  }

  void step() {
    switch (random_() % 11) {
      case 0:
      case 1: return tap_a_row();
      case 2:
        if (random_() % 6 == 0) return route("", "");
        return route(some_key(), random_() % 3 == 0 ? some_key() : "");
      case 3: {  // opened from outside, unless it is the current route
        const std::string key = some_key();
        orv_reactive::batch([&] { orv_core::nav::open_url(key); });
        if (key != current() && position_of(key)) opened(key);
        return;
      }
      case 4: {  // the application pushes a route with a page
        std::string key = some_key();
        if (key == "nowhere") key = "city-9";
        std::vector<std::string> keys = path_keys_;
        keys.push_back(key);
        return set_path(std::move(keys));
      }
      case 5:  // the application pops its last route
        if (!path_keys_.empty()) set_path({path_keys_.begin(), path_keys_.end() - 1});
        return;
      case 6: return set_path({});
      case 7: {  // the back button: no destination page has a step back
        const orv_ui::Element& back = *parts_of(*pipeline_->element(node_)).back;
        pipeline_->pass_time();
        if (on_screen(back)) pipeline_->tap(back);
        return;
      }
      case 8: {
        bool went = true;
        orv_reactive::batch([&] { went = orv_core::nav::nav_back(); });
        EXPECT_FALSE(went) << "the router went back";
        return;
      }
      case 9: return change_group();
      default: {  // the language changes: every title with it
        language_now_ = 1 - language_now_;
        orv_reactive::batch([&] { language_.set(language_now_); });
        // The page on screen follows with its header; from then on every
        // tab shown names it too.
        if (!shown_ || member(*shown_)) return;
        header_ = title_of(*shown_, language_now_);
        header_named_ = true;
        return;
      }
    }
  }

  // The group's members change: a page whose destination went gives way
  // to the first destination's (tabs drop it); a path that named it names
  // the page shown instead.
  void change_group() {
    static const std::vector<std::vector<int>> kMembers{{}, {2}, {3}, {2, 3}, {3, 2}};
    const std::vector<int>& members = kMembers[pick(kMembers.size())];
    orv_reactive::batch([&] { members_.set(members); });
    routes_ = {"home", "city-1"};
    for (const int city : members) routes_.push_back(fmt::format("city-{}", city));
    std::erase_if(tabs_, [&](const std::string& key) { return !position_of(key); });
    if (shown_ && !position_of(*shown_)) {
      if (current() == *shown_) path_keys_ = only(routes_.front());
      shown_.reset();
      open(routes_.front());
    }
  }

  void tap_a_row() {
    pipeline_->pass_time();
    const std::size_t i = pick(routes_.size());
    const orv_ui::Element& menu = *parts_of(*pipeline_->element(node_)).menu;
    // In a stack the menu is on the sidebar page, under the destination's.
    if (!on_screen(menu)) return;
    const orv_ui::Element& row = *menu.children()[i];
    bring_into_sight(row);
    if (!pipeline_->tap(row)) return;
    if (expected().row == i) return;  // the selection does not change
    path_keys_ = only(routes_[i]);
    open(current());
  }

  // Across the top, the rows the bar has no room for are scrolled to.
  void bring_into_sight(const orv_ui::Element& row) {
    const orv_ui::Element* bar = row.parent()->parent();
    if (bar->kind() != orv_ui::Kind::scroll_viewer ||
        bar->get_enum<orv_ui::ScrollMode>(orv_ui::Prop::horizontal_scroll_mode) != orv_ui::ScrollMode::enabled)
      return;
    const auto span = [](const orv_ui::Element& e) {
      const double left = e.transform_to_window().apply({0, 0}).x;
      return std::pair(left, left + e.actual_size().width);
    };
    const auto [bar_left, bar_right] = span(*bar);
    const double middle = bar->transform_to_window().apply({0, bar->actual_size().height / 2}).y;
    for (int wheel = 0; wheel < 20; ++wheel) {
      const auto [left, right] = span(row);
      const double centre = (left + right) / 2;
      if (centre > bar_left && centre < std::min(bar_right, PiecePipeline::kWidth)) return;
      orv_ui::test_control::inject_wheel(pipeline_->window(), {bar_left + 1, middle}, centre > bar_left ? 120 : -120,
                                         true);
      pipeline_->pass_time();
    }
  }

  Shown expected() const {
    Shown s;
    if (shown_ && !cleared_) s.row = position_of(*shown_);
    for (const std::string& key : routes_) s.rows += (s.rows.empty() ? "" : "|") + title_of(key, language_now_);
    // Tabs run across the top, a rail is a column of icons.
    if (variant_ != Variant::Stack)
      s.arrangement = variant_ == Variant::Tabs ? "across" : variant_ == Variant::Rail ? "icons" : "down";
    s.page = shown_ ? "page " + *shown_ : "";
    s.header = header_;
    s.back = variant_ == Variant::Stack;
    s.builds = builds_;
    for (const std::string& key : path_keys_) s.path += (s.path.empty() ? "" : "/") + key;
    s.route = current();
    return s;
  }

  Shown shown() const {
    const orv_ui::Element& nav = *pipeline_->element(node_);
    const ViewParts parts = parts_of(nav);
    Shown s;
    const std::int64_t row = parts.menu ? parts.menu->get_int(orv_ui::Prop::selected_index) : -1;
    if (row >= 0) s.row = std::size_t(row);
    if (parts.menu)
      for (const auto& r : parts.menu->children()) s.rows += (s.rows.empty() ? "" : "|") + texts_under(*r);
    // A stack's menu is on its sidebar page, out of sight under other pages.
    if (parts.menu && variant_ != Variant::Stack) s.arrangement = arrangement_of(*parts.menu);
    for (const auto& page : parts.pages->children()) {
      const std::string texts = texts_under(*page);
      if (visible(*page) && texts.starts_with("page ")) s.page += (s.page.empty() ? "" : "+") + texts;
    }
    s.header = texts_under(*parts.header);
    s.back = visible(*parts.back) && parts.back->get_bool(orv_ui::Prop::is_enabled);
    s.builds = *built_;
    for (const Spot& spot : path_.get_untracked()) s.path += (s.path.empty() ? "" : "/") + Traits::path(spot);
    s.route = orv_core::nav::current_route_path().value_or("");
    return s;
  }

  void check(const std::string& when) {
    static constexpr std::array<const char*, 4> kNames{"split", "stack", "tabs", "rail"};
    SCOPED_TRACE(fmt::format("seed {}, {}, {}", seed_, kNames[std::size_t(variant_)], when));
    ASSERT_NE(pipeline_->element(node_), nullptr);
    EXPECT_EQ(shown(), expected());
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  Variant variant_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId node_;
  Signal<std::vector<Spot>> path_;
  Signal<std::vector<int>> members_;
  Signal<int> language_;
  int language_now_ = 0;
  std::string header_;
  bool header_named_ = false;  // tabs and rail: a page title has named the header
  std::vector<std::string> routes_;  // the destinations' keys, in order
  std::vector<std::string> path_keys_;
  std::optional<std::string> shown_;
  bool cleared_ = false;           // the shown page's row is not selected
  std::vector<std::string> tabs_;  // the pages built, in tabs
  int builds_ = 0;
  std::shared_ptr<int> built_ = std::make_shared<int>(0);
};

TEST(NavPieceModel, TheNavigationViewShowsTheModelsPageAndRowAfterEachChange) {
  for (const Variant variant : {Variant::Split, Variant::Stack, Variant::Tabs, Variant::Rail})
    for_each_model_seed(30, [&](std::uint64_t seed) { NavPieceModel(seed, variant).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
