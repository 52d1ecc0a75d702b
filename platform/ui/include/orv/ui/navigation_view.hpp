#pragma once
// A navigation view composed of the element kinds: a pane holding a toggle
// button, a pane header, custom pane content and a menu of items under
// optional section headers; beside it (or below, in the top mode) a header
// row with a back button and the content. The menu is a list view, so a tap
// selects an item and headers, being disabled rows, are never selected.
// Calls that take the caller's elements fail as inserting them would (an
// element that already has a parent).

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

enum class PaneDisplayMode { left, left_compact, left_minimal, top };

class NavigationView : public std::enable_shared_from_this<NavigationView> {
 public:
  static constexpr double kCompactPaneLength = 48;
  static constexpr double kDefaultOpenPaneLength = 320;

  struct Entry {
    Ref<Element> element;  // the list row
    bool header = false;
  };

  static std::shared_ptr<NavigationView> create();

  Element& root() const { return *root_; }

  // The content fills the area beside (or below) the pane.
  std::expected<void, UiError> set_content(Ref<Element> content);
  Element* content() const { return content_.get(); }

  // The header is either a plain text, shown in the header style, or an
  // element the caller owns; header_element() is null for a text header.
  void set_header_text(const std::string& text);
  std::expected<void, UiError> set_header_element(Ref<Element> header);
  Element* header_element() const { return header_element_.get(); }
  std::string header_text() const { return header_text_; }

  std::expected<void, UiError> set_pane_header(Ref<Element> header);  // null removes it
  Element* pane_header() const;
  std::expected<void, UiError> set_pane_custom_content(Ref<Element> content);  // null removes it
  Element* pane_custom_content() const;

  void set_back_visible(bool visible);
  bool back_visible() const { return back_visible_; }
  void set_back_enabled(bool enabled);
  bool back_enabled() const { return back_enabled_; }

  // Right to left the pane is on the right, the content on the left.
  void set_flow_direction(FlowDirection direction);
  void set_pane_display_mode(PaneDisplayMode mode);
  PaneDisplayMode pane_display_mode() const { return mode_; }
  void set_pane_toggle_visible(bool visible);
  bool pane_toggle_visible() const { return toggle_visible_; }
  void set_pane_open(bool open);
  bool pane_open() const { return pane_open_; }
  void set_open_pane_length(double length);
  double open_pane_length() const { return open_pane_length_; }

  // Menu entries in order. An item's content is a text or an element; its
  // icon, when given, sits before it (and alone in the compact pane).
  void clear_menu();
  Element& add_header(const std::string& text);
  std::expected<Element*, UiError> add_item(Ref<Element> content, Ref<Element> icon);
  const std::vector<Entry>& entries() const { return entries_; }
  // The header entry's text block, to show or collapse it.
  void set_header_entry_visible(std::size_t position, bool visible);

  // The selected item's row, or null; selecting raises on_selection_changed.
  Element* selected_item() const;
  void set_selected_item(const Element* row);

  std::function<void(Element* selected)> on_selection_changed;
  std::function<void()> on_back_requested;

  // What a back-button press does, for input and tests alike.
  void request_back();
  Element& back_button() const { return *back_; }
  Element& menu() const { return *menu_; }
  Element& pane() const { return *pane_; }

 private:
  NavigationView() = default;
  void build();
  void relayout();

  Ref<Element> root_, pane_, pane_parts_, toggle_, pane_header_host_, pane_content_host_, menu_scroller_, menu_;
  Ref<Element> content_host_, header_row_, back_, header_host_, content_;
  Ref<Element> header_element_;
  std::string header_text_;
  std::vector<Entry> entries_;
  PaneDisplayMode mode_ = PaneDisplayMode::left;
  double open_pane_length_ = kDefaultOpenPaneLength;
  bool toggle_visible_ = true, pane_open_ = true, back_visible_ = true, back_enabled_ = false;
};

}  // namespace orv_ui
