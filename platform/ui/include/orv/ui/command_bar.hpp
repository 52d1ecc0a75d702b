#pragma once
// A bar of commands: a content area on the left, the primary commands on
// the right, and a "…" button whose menu holds the secondary commands and
// the primary ones that do not fit. Primary commands leave the bar in
// ascending overflow order (1 first); those of order 0 go last, from the
// right. A command in the menu is chosen as if it had been clicked.

#include <memory>
#include <string>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

struct Command {
  Ref<Element> element;
  std::string label;      // its text in the "…" menu
  int overflow_order = 0;
};

class CommandBar : public std::enable_shared_from_this<CommandBar> {
 public:
  static std::shared_ptr<CommandBar> make();

  Element& element() const { return *bar_; }
  Element& content_panel() const { return *content_; }
  Element& more_button() const { return *more_; }

  // 0: content panel (elements only), 1: primary, 2: secondary.
  std::vector<Command>& commands(int container) { return container == 1 ? primary_ : secondary_; }
  void insert(int container, std::size_t index, Command command);
  // Takes the element out of whichever container holds it.
  bool remove(const Element& element);
  // The index of `element` among a container's commands, or -1.
  int index_of(int container, const Element& element) const;
  void set_overflow_order(const Element& element, int order);
  int overflow_order(const Element& element) const;

  // Moves primary commands into the menu until the rest fit `width`.
  void fit(double width);
  // Primary commands in the menu now, in overflow order.
  std::vector<Element*> overflowed() const;
  // The "…" menu as it is now (built when opened).
  Ref<Element> overflow_menu();

 private:
  CommandBar() = default;
  void build();
  void sync_panel();

  Ref<Element> bar_, content_, primary_panel_, more_;
  std::vector<Command> primary_, secondary_;
  std::vector<const Element*> overflowed_;
  Ref<Element> menu_;
};

}  // namespace orv_ui
