#pragma once
// A strip of document tabs composed of the element kinds: a horizontal list
// whose rows are the tabs (a header text and a close button each), then an
// add button named "AddButton". A tap selects a tab; the close button asks
// for the tab's removal without removing it; a drag moves a tab and tells
// when it starts and ends.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

class TabView : public std::enable_shared_from_this<TabView> {
 public:
  static constexpr double kStripHeight = 48;

  struct Tab {
    Ref<Element> element;            // the tab's row
    std::optional<std::string> tag;  // the caller's key, when it gave one
    std::string header;
  };

  static std::shared_ptr<TabView> create();

  Element& root() const { return *root_; }
  Element& add_button() const { return *add_; }

  const std::vector<Tab>& tabs() const { return tabs_; }
  std::optional<std::size_t> index_of(const Element& tab) const;
  Element& insert_tab(std::size_t index, std::optional<std::string> tag, const std::string& header);
  void remove_tab(std::size_t index);
  void move_tab(std::size_t from, std::size_t to);
  void set_header(std::size_t index, const std::string& header);

  // -1 for none; an index that names no tab selects none.
  std::int64_t selected_index() const;
  void set_selected_index(std::int64_t index);

  void set_add_button_visible(bool visible);

  // A tab drag as the pointer makes it (a tab dragged onto another): the
  // tab moves to `to` on completion.
  void begin_drag(std::size_t index);
  void complete_drag(std::size_t to);
  bool dragging() const { return dragging_; }

  // What the close and add buttons do, for input and tests alike.
  void request_close(std::size_t index);
  void request_add();

  std::function<void(std::int64_t index)> on_selection_changed;
  std::function<void(const Tab& tab)> on_close_requested;
  std::function<void()> on_add_clicked;
  std::function<void(const Tab& tab)> on_drag_starting;
  // The tab is null when it left the strip during the drag.
  std::function<void(const Tab* tab)> on_drag_completed;

 private:
  TabView() = default;
  void build();
  void restore_selection(const Element* selected);
  void add_drag_handlers(Element& row);

  Ref<Element> root_, strip_, add_;
  std::vector<Tab> tabs_;
  // The row a drag started on, kept until the drag ends: a tab closed
  // meanwhile still hears that end, and is no longer found in the strip.
  Ref<Element> dragged_;
  bool dragging_ = false;
};

}  // namespace orv_ui
