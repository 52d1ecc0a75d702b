// A row's menu stays open while the row's data changes under the same key:
// the menu offers what the row offered when it opened, and choosing from it
// must never run what the row offers at that place now.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "list_cells.hpp"
#include "list_records.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_pieces::structure::RowSwipeAction;
using orv_reactive::Signal;
namespace xaml = orv_toolkit_xaml_sys::shim;

struct Message {
  std::uint64_t key = 0;
  bool read = false;
};
using Inbox = orv_pieces::structure::List<Message, std::uint64_t>;

// An inbox whose rows offer "Mark read" or "Mark unread" by their state.
class InboxList {
 public:
  InboxList() {
    messages_ = Signal<std::vector<Message>>::create({{1}, {2}, {3}});
    Inbox list([m = messages_] { return m.get(); }, [](const Message& m) { return m.key; },
               [](const Inbox::RowState& row) -> AnyPiece {
                 return LabelPiece(TextSource::computed([item = row.item] { return fmt::format("{}", item.get().key); }));
               });
    list.leading_swipe = [this](std::uint64_t row) {
      std::vector<RowSwipeAction> out;
      const std::vector<Message> now = messages_.get_untracked();
      if (row >= now.size()) return out;
      RowSwipeAction action;
      action.look.title = now[row].read ? "Mark unread" : "Mark read";
      action.handler = [this, title = action.look.title, key = now[row].key] {
        heard.push_back(fmt::format("{} {}", title, key));
      };
      out.push_back(std::move(action));
      return out;
    };
    node_ = pipeline.build(std::move(list));
  }

  void mark_read(std::size_t row) { change([&](std::vector<Message>& m) { m[row].read = true; }); }
  // The list's view changed (as on a resize), so the list refreshes.
  void view_changed() {
    on_list_viewport(pipeline.handle(node_));
    pipeline.settle();
  }

  // Opens the menu of the row shown first and answers its titles.
  std::vector<std::string> open_menu() {
    cell_ = shown_cells(*xaml::list_of(pipeline.handle(node_))).front();
    orv_ui::test_control::right_click_at(pipeline.window(), centre_of(*cell_));
    pipeline.settle();
    std::vector<std::string> titles;
    if (!cell_->menu_flyout || !orv_ui::is_menu_flyout_open(*cell_->menu_flyout)) return titles;
    for (const orv_ui::MenuRow& row : orv_ui::menu_rows(*cell_->menu_flyout)) titles.push_back(row.entry->text);
    return titles;
  }
  bool choose(std::size_t row) {
    const bool chosen = orv_ui::choose_menu_row(*cell_->menu_flyout, row);
    pipeline.settle();
    return chosen;
  }

  PiecePipeline pipeline;
  std::vector<std::string> heard;

 private:
  template <class Edit>
  void change(Edit edit) {
    std::vector<Message> m = messages_.get_untracked();
    edit(m);
    messages_.set(std::move(m));
  }

  Signal<std::vector<Message>> messages_;
  orv_core::tree::NodeId node_;
  std::shared_ptr<xaml::WinuiListCell> cell_;
};

TEST(ListActionMenu, AMenuOpenWhileItsRowChangesRunsNothingStale) {
  struct Case {
    const char* name;
    bool settle;        // the list catches up before the choice
    bool view_changed;  // and refreshes
  } cases[] = {
      {"chosen at once", false, false},
      {"chosen after the list settled", true, false},
      {"chosen after the list refreshed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread([&] {
      InboxList inbox;
      ASSERT_EQ(inbox.open_menu(), std::vector<std::string>{"Mark read"});
      inbox.mark_read(0);
      if (c.settle) inbox.pipeline.settle();
      if (c.view_changed) inbox.view_changed();
      ASSERT_TRUE(inbox.choose(0)) << "the menu closed";
      EXPECT_EQ(inbox.heard, std::vector<std::string>{}) << "ran an action the menu did not show";
      // Opened again, the menu offers what the row offers now, and runs it.
      ASSERT_EQ(inbox.open_menu(), std::vector<std::string>{"Mark unread"});
      EXPECT_TRUE(inbox.choose(0));
      EXPECT_EQ(inbox.heard, std::vector<std::string>{"Mark unread 1"});
    }).join();
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
