// Navigation elements over the recording shim, kept in step with a plain
// model while the tree pushes, pops and removes pages (page nodes and
// plain children), sets the content page, retitles the top page, selects
// and reorders pages, and replaces the whole navigation (its pages removed
// before it or after), and the native side presses back, reports the
// pages' sizes, picks menu rows and runs the posted page-size steps, in
// any order. The application's handlers react to what reaches them: back
// pops the top page, a picked row selects its page, and any of them may
// remove a page or the navigation on the spot. After every step: a stack
// shows only its top page, under that page's title, with a back button
// from the second page on; tabs and rails show the selected page only;
// sizes reach exactly the pages hosted when they are reported; no event
// names a page or navigation removed before it, no call reaches a
// released handle; at the end every handle made is released and the
// registries are empty.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::AnyValue;
using orv_core::tree::NavUpdate;
using orv_core::tree::NodeId;

constexpr double kPagesWidth = 500;
constexpr double kPagesHeight = 400;

class NavigationHostingModel {
 public:
  explicit NavigationHostingModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    set_event_sink([this](ContextWord context, orv_core::tree::NativeEvent event) { heard(context, event); });
    shim_.on("orv_xaml_width_height", [](orv::testing::FakeCall& call) {
      *call.pointer<double>(1) = kPagesWidth;
      *call.pointer<double>(2) = kPagesHeight;
    });
    watch_.on_call = [this](const orv::testing::FakeCall& call) {
      if (call.entry == "orv_xaml_nav_set_header") headers_[call.element] = call.text(1).value_or("");
      if (call.entry == "orv_xaml_nav_set_back") backs_[call.element] = call.integer(1) != 0;
    };
    make_nav();
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      step_ = {};
      SCOPED_TRACE(::testing::Message() << "during step " << i);
      const std::string what = step();
      check(fmt::format("{} at step {}", what, i));
    }
    finish();
  }

 private:
  struct Page {
    ElementHandle* element = nullptr;
    ContextWord node = 0;  // 0: a plain child, no page node
    std::string title;
  };
  struct Nav {
    ElementHandle* element = nullptr;
    ContextWord node = 0;
    std::uint8_t mode = 0;
    std::string root_title;
    std::vector<Page> pages;  // stacked, bottom first
    std::optional<Page> content;
    std::uint64_t selected = 0;
    // A stack shows its top page, or the current page since the tree last
    // named one, until the stack changes again.
    bool shows_current = false;
    ElementHandle* menu = nullptr;  // the menu node's placeholder
    ContextWord menu_node = 0;
    bool stack() const { return mode == 1; }
    bool tabbed() const { return mode > 1; }
  };
  enum class Reaction { none, pop_a_page, remove_a_page, replace_the_nav };
  struct Heard {
    std::map<ContextWord, int> sizes;
    std::vector<ContextWord> backs;
    std::vector<std::pair<ContextWord, std::int64_t>> picks;
    std::uint8_t react_on = 0xFF;
    Reaction reaction = Reaction::none;
    // The native side reports the pages' size to each page it had when the
    // report began; the shell drops what reaches a node removed meanwhile.
    bool reporting_sizes = false;
    std::vector<ContextWord> removed;
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }
  ContextWord fresh_node() { return NodeId{1, next_index_++}.to_word(); }

  // ---- the tree's side
  void make_nav() {
    Nav nav;
    nav.mode = std::uint8_t(pick(4));
    nav.node = fresh_node();
    nav.root_title = fmt::format("root {}", nav.node & 0xFFFFFFFF);
    orv_core::tree::NavProps props{.title = nav.root_title, .mode = nav.mode};
    call_([&] { nav.element = element_of(backend_.create_view("orv.nav", AnyValue::of(props), nav.node)); });
    if (!nav.stack() && !chance(4)) {
      orv_core::tree::NavMenuItems items;
      for (int i = 0; i < 4; ++i) items.titles.push_back(fmt::format("row {}", i));
      if (!chance(3)) items.selected = std::uint32_t(pick(4));
      nav.selected = items.selected.value_or(0);
      nav.menu_node = fresh_node();
      call_([&] { nav.menu = element_of(backend_.create_view("orv.nav_menu", AnyValue::of(items), nav.menu_node)); });
    }
    nav_ = std::move(nav);
  }

  void note_removed(ContextWord node) {
    if (node == 0) return;
    removed_.push_back(node);
    step_.removed.push_back(node);
  }

  // The navigation goes with its menu; its pages before it, after it, or
  // only detached by its going.
  void remove_nav() {
    if (!nav_) return;
    Nav nav = std::move(*nav_);
    nav_.reset();
    note_removed(nav.node);
    note_removed(nav.menu_node);
    std::vector<Page> pages = nav.pages;
    if (nav.content) pages.push_back(*nav.content);
    for (const Page& page : pages)
      note_removed(page.node);
    const bool pages_first = chance(2);
    call_([&] {
      if (pages_first)
        for (const Page& page : pages) backend_.forget_view(page.element);
      if (nav.menu != nullptr) backend_.forget_view(nav.menu);
      backend_.forget_view(nav.element);
      if (!pages_first)
        for (const Page& page : pages) backend_.forget_view(page.element);
    });
  }

  void push_page() {
    Page page;
    const bool plain = chance(5);
    page.node = plain ? 0 : fresh_node();
    call_([&] {
      page.element = plain ? orv_xaml_container_new()
                           : element_of(backend_.create_view("orv.nav_page", AnyValue(), page.node));
    });
    Nav& nav = *nav_;
    const bool as_content = !nav.stack() && !nav.content && chance(2);
    const std::size_t index = as_content ? 0 : nav.pages.size() + (nav.stack() ? 0 : 1);
    if (as_content) {
      nav.content = page;
    } else {
      page.title = nav.stack() && nav.pages.empty() ? nav.root_title : std::string();
      nav.pages.push_back(page);
      if (page.node != 0) posted_.emplace_back(nav.node, page.node);
    }
    if (!as_content) nav.shows_current = false;
    call_([&] { backend_.attach_native(handle_of(nav.element), handle_of(page.element), index); });
  }

  // Detaches a stacked page (the top one by default) and removes it.
  void remove_page(std::optional<std::size_t> at = std::nullopt) {
    Nav& nav = *nav_;
    if (nav.pages.empty()) return;
    const std::size_t i = at.value_or(nav.pages.size() - 1);
    const Page page = nav.pages[i];
    nav.pages.erase(nav.pages.begin() + std::ptrdiff_t(i));
    nav.shows_current = false;
    note_removed(page.node);
    ElementHandle* element = nav.element;
    call_([&] {
      backend_.detach_native(handle_of(element), handle_of(page.element));
      backend_.forget_view(page.element);
    });
  }

  void remove_content() {
    Nav& nav = *nav_;
    if (!nav.content) return;
    const Page page = *nav.content;
    nav.content.reset();
    note_removed(page.node);
    call_([&] {
      backend_.detach_native(handle_of(nav.element), handle_of(page.element));
      backend_.forget_view(page.element);
    });
  }

  void update(NavUpdate change) {
    call_([&] { backend_.update_view(handle_of(nav_->element), "orv.nav", AnyValue::of(std::move(change)), std::nullopt); });
  }

  void retitle() {
    Nav& nav = *nav_;
    const std::string title = fmt::format("title {}", pick(100));
    if (!nav.pages.empty()) nav.pages.back().title = title;
    update(chance(2) ? NavUpdate{NavUpdate::Title{title}} : NavUpdate{NavUpdate::ShowPage{title, 0}});
  }

  void select(std::uint64_t index) {
    nav_->selected = index;
    nav_->shows_current = true;
    update({NavUpdate::CurrentPage{index}});
  }

  void reorder() {
    Nav& nav = *nav_;
    std::vector<std::uint64_t> order(nav.pages.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random_);
    std::vector<Page> reordered;
    for (const std::uint64_t i : order) reordered.push_back(nav.pages[i]);
    if (chance(3)) order.push_back(order.size() + pick(3));  // past the end: skipped
    nav.pages = std::move(reordered);
    nav.shows_current = false;
    update({NavUpdate::PageOrder{order}});
  }

  // ---- what reaches the application
  bool hosted(ContextWord node) const {
    if (!nav_ || node == 0) return false;
    if (nav_->content && nav_->content->node == node) return true;
    return std::ranges::find(nav_->pages, node, &Page::node) != nav_->pages.end();
  }

  void heard(ContextWord context, const orv_core::tree::NativeEvent& event) {
    if (event.kind == kind::resized && step_.reporting_sizes &&
        std::ranges::find(step_.removed, context) != step_.removed.end()) {
      ++step_.sizes[context];
      return;
    }
    EXPECT_EQ(std::ranges::find(removed_, context), removed_.end())
        << "event " << int(event.kind) << " for a removed node " << context;
    if (event.kind == kind::resized) {
      EXPECT_TRUE(hosted(context)) << "a size for a page not hosted";
      ++step_.sizes[context];
    } else if (event.kind == kind::back_requested) {
      step_.backs.push_back(context);
    } else if (event.kind == kind::selected) {
      if (const auto* index = event.payload_as<std::int64_t>()) step_.picks.emplace_back(context, *index);
    }
    call_.deliver(context, event.kind);
  }

  void handle(ContextWord context, std::uint8_t event_kind) {
    if (event_kind == kind::back_requested && nav_ && context == nav_->node && nav_->pages.size() > 1) {
      remove_page();
    } else if (event_kind == kind::selected && nav_ && context == nav_->menu_node && !step_.picks.empty()) {
      const std::int64_t row = step_.picks.back().second;
      if (row >= 0) select(std::uint64_t(row));
    }
    if (event_kind == step_.react_on) react();
  }

  void react() {
    const Reaction reaction = std::exchange(step_.reaction, Reaction::none);
    if (!nav_) return;
    switch (reaction) {
      case Reaction::none: return;
      case Reaction::pop_a_page: remove_page(); return;
      case Reaction::remove_a_page:
        if (!nav_->pages.empty()) remove_page(pick(nav_->pages.size()));
        return;
      case Reaction::replace_the_nav:
        remove_nav();
        make_nav();
        return;
    }
  }

  // ---- the steps
  std::string step() {
    if (chance(3)) {
      constexpr std::uint8_t kinds[] = {kind::resized, kind::back_requested, kind::selected};
      step_.react_on = kinds[pick(std::size(kinds))];
      step_.reaction = static_cast<Reaction>(1 + pick(chance(4) ? 3 : 2));
    }
    if (!nav_) {
      make_nav();
      return "make a navigation";
    }
    Nav& nav = *nav_;
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
        if (nav.pages.size() >= 6) return "no more pages";
        push_page();
        return "push a page";
      case 3: remove_page(); return "pop a page";
      case 4:
        if (nav.pages.empty()) return "remove no page";
        remove_page(pick(nav.pages.size()));
        return "remove a page";
      case 5: remove_content(); return "remove the content";
      case 6: retitle(); return "retitle the top page";
      case 7: select(pick(nav.pages.size() + 2)); return "select a page";
      case 8: reorder(); return "reorder the pages";
      case 9: {
        const ContextWord node = nav.node;
        on_nav_back(node);
        EXPECT_EQ(step_.backs, std::vector<ContextWord>{node});
        return "press back";
      }
      case 10: {
        const std::int32_t which = chance(2) ? 1 : 0;
        std::vector<ContextWord> expected;
        if (which == 1) {
          if (nav.content && nav.content->node != 0) expected.push_back(nav.content->node);
        } else {
          for (const Page& page : nav.pages)
            if (page.node != 0) expected.push_back(page.node);
        }
        step_.reporting_sizes = true;
        on_nav_content_resized(nav.node, which, 320, 240);
        step_.reporting_sizes = false;
        // Each told once, unless a page told before it removed it first.
        for (const ContextWord node : expected) {
          const int told = step_.sizes.contains(node) ? step_.sizes.at(node) : 0;
          if (hosted(node)) {
            EXPECT_EQ(told, 1) << "page " << node;
          } else {
            EXPECT_LE(told, 1) << "page " << node;
          }
        }
        return which == 1 ? "report the content's size" : "report the pages' size";
      }
      case 11: {
        if (nav.menu_node == 0) return "no menu to pick from";
        const std::int32_t row = std::int32_t(pick(5)) - 1;
        const ContextWord menu = nav.menu_node;
        on_nav_selected(nav.node, row);
        EXPECT_EQ(step_.picks, (std::vector<std::pair<ContextWord, std::int64_t>>{{menu, row}}));
        return "pick a menu row";
      }
      case 12:
      case 13: {
        // Each page still hosted by the navigation that posted its size
        // hears it.
        std::map<ContextWord, int> expected;
        for (const auto& [nav_node, page] : posted_)
          if (nav_ && nav_->node == nav_node && std::ranges::find(nav_->pages, page, &Page::node) != nav_->pages.end())
            ++expected[page];
        posted_.clear();
        const bool reacts = step_.reaction != Reaction::none;
        shim_.run_posted();
        if (!reacts) {
          EXPECT_EQ(step_.sizes, expected);
        }
        return "run the posted work";
      }
      case 14:
        remove_nav();
        make_nav();
        return "replace the navigation";
      default:
        return "nothing";
    }
  }

  void check(const std::string& where) {
    SCOPED_TRACE(where);
    watch_.catch_up();
    EXPECT_EQ(watch_.misuses(), std::vector<std::string>{});
    if (!nav_) return;
    const Nav& nav = *nav_;
    if (nav.stack()) {
      const std::size_t shown =
          nav.shows_current ? std::min<std::uint64_t>(nav.selected, nav.pages.size() - 1) : nav.pages.size() - 1;
      for (std::size_t i = 0; i < nav.pages.size(); ++i)
        EXPECT_EQ(watch_.visible(nav.pages[i].element), std::optional(i == shown)) << "page " << i;
      if (!nav.pages.empty()) {
        EXPECT_EQ(headers_[nav.element], nav.pages.back().title);
        EXPECT_EQ(backs_[nav.element], nav.pages.size() > 1);
      }
    } else if (nav.tabbed() && !nav.pages.empty()) {
      const std::size_t shown = std::min<std::uint64_t>(nav.selected, nav.pages.size() - 1);
      for (std::size_t i = 0; i < nav.pages.size(); ++i)
        EXPECT_EQ(watch_.visible(nav.pages[i].element), std::optional(i == shown)) << "page " << i;
    }
  }

  void finish() {
    remove_nav();
    shim_.run_posted();
    set_event_sink(std::nullopt);
    check("at the end");
    EXPECT_EQ(shim_.live_handles(), std::vector<ElementHandle*>{});
    EXPECT_EQ(testing::filled_registries(), std::vector<std::string>{});
  }

  orv::testing::LogCapture quiet_;
  orv::testing::FakeShim shim_;
  testing::ShimWatch watch_{shim_};
  WinuiBackend backend_{{}};
  std::mt19937_64 random_;
  std::optional<Nav> nav_;
  std::vector<ContextWord> removed_;
  std::vector<std::pair<ContextWord, ContextWord>> posted_;  // (navigation, page) size steps
  std::map<ElementHandle*, std::string> headers_;
  std::map<ElementHandle*, bool> backs_;
  Heard step_;
  testing::TreeCalls call_{[this](ContextWord context, std::uint8_t event_kind) { handle(context, event_kind); }};
  std::uint32_t next_index_ = 1;
};

TEST(NavigationHostingModel, PagesFollowTheModel) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    NavigationHostingModel(seed).run(300);
  });
}

}  // namespace
}  // namespace orv_toolkit_winui
