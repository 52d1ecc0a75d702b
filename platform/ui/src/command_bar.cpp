/*
 * Keeps a row of content, primary commands and a "more" button within its width by moving primary
 * commands that do not fit into a menu. Inserting or removing a command edits its list, and
 * sync_panel then rebuilds the panel from the primary one. A change of the bar's size runs fit,
 * which collapses commands and records them in overflowed_. A click on the button builds a fresh
 * menu from that record and the secondary commands. overflowed_ holds bare pointers to elements
 * that primary_ keeps alive, so the two must change together.
 */
#include "orv/ui/command_bar.hpp"

#include <algorithm>

#include "builtin_texts.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {
namespace {

// What a click on the command does, for a command chosen from the menu.
void click(Element& element) {
  if (!element.get_bool(Prop::is_enabled)) return;
  // A handler may drop the last other reference to the element; this one keeps it alive until the
  // handlers return.
  Ref<Element> keep(&element);
  // The toggle flips before the handlers run, so they read the new state.
  if (element.kind() == Kind::toggle_button) element.set(Prop::is_checked, !element.get_bool(Prop::is_checked));
  EventArgs args{Event::click, &element, false, {}};
  element.invoke_handlers(args);
}

double natural_width(Element& e) {
  // Measured with nothing in the way: a collapsed command measures 0.
  Visibility was = e.get_enum<Visibility>(Prop::visibility);
  if (was == Visibility::collapsed) e.set(Prop::visibility, enum_value(Visibility::visible));
  // The huge size stands for unlimited room, so the result does not depend on the bar's present
  // width.
  measure(e, {1e9, 1e9});
  double width = e.layout().desired.width;
  if (was == Visibility::collapsed) e.set(Prop::visibility, enum_value(Visibility::collapsed));
  return width;
}

}  // namespace

// build takes weak_from_this, which is empty until a shared_ptr owns the bar, so it cannot run
// from the constructor.
std::shared_ptr<CommandBar> CommandBar::make() {
  std::shared_ptr<CommandBar> bar(new CommandBar);
  bar->build();
  return bar;
}

void CommandBar::build() {
  bar_ = Element::make(Kind::grid);
  bar_->set_column_definitions({GridLength::star(), GridLength::autosize(), GridLength::autosize()});
  bar_->set(Prop::background, ThemeKey{"ApplicationPageBackgroundThemeBrush"});
  bar_->set(Prop::min_height, 40.0);
  content_ = Element::make(Kind::stack_panel);
  content_->set(Prop::orientation, enum_value(Orientation::horizontal));
  content_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  primary_panel_ = Element::make(Kind::stack_panel);
  primary_panel_->set(Prop::orientation, enum_value(Orientation::horizontal));
  primary_panel_->set(Prop::grid_column, std::int64_t{1});
  primary_panel_->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  more_ = Element::make(Kind::button);
  more_->set(Prop::grid_column, std::int64_t{2});
  more_->set(Prop::visibility, enum_value(Visibility::collapsed));
  Ref<Element> dots = Element::make(Kind::text_block);
  dots->set(Prop::text, std::string("\u2026"));
  (void)more_->set_child(dots);
  set_builtin_name(*more_, BuiltinText::see_more);
  // The bar owns the elements that store these handlers; a strong reference here would form a
  // cycle and neither would be freed.
  std::weak_ptr<CommandBar> self = weak_from_this();
  more_->add_handler(Event::click, [self](Element& button, EventArgs&) {
    auto bar = self.lock();
    if (!bar) return;
    // A click while the menu is open closes it rather than building another.
    if (bar->menu_ && is_menu_flyout_open(*bar->menu_)) {
      close_menu_flyout(*bar->menu_);
      return;
    }
    show_menu_flyout_below(*bar->overflow_menu(), button);
  });
  // A new width decides anew what fits.
  bar_->add_handler(Event::size_changed, [self](Element& bar, EventArgs&) {
    if (auto b = self.lock()) b->fit(bar.actual_size().width);
  });
  (void)bar_->append_child(content_);
  (void)bar_->append_child(primary_panel_);
  (void)bar_->append_child(more_);
}

// Container 0 is the free content, which takes no part in overflow. An index past the end appends,
// and a command without an element is ignored.
void CommandBar::insert(int container, std::size_t index, Command command) {
  if (!command.element) return;
  if (container == 0) {
    (void)content_->insert_child(std::min(index, content_->children().size()), command.element);
    return;
  }
  std::vector<Command>& list = commands(container);
  list.insert(list.begin() + std::ptrdiff_t(std::min(index, list.size())), std::move(command));
  sync_panel();
}

bool CommandBar::remove(const Element& element) {
  if (content_->remove_child(element)) return true;
  for (std::vector<Command>* list : {&primary_, &secondary_}) {
    auto found = std::ranges::find_if(*list, [&](const Command& c) { return c.element.get() == &element; });
    if (found == list->end()) continue;
    list->erase(found);
    // Only the address is compared here. It has to go before sync_panel, which shows the button
    // while overflowed_ has entries.
    std::erase(overflowed_, &element);
    sync_panel();
    return true;
  }
  return false;
}

int CommandBar::index_of(int container, const Element& element) const {
  if (container == 0) {
    auto kids = content_->children();
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == &element) return int(i);
    return -1;
  }
  const std::vector<Command>& list = container == 1 ? primary_ : secondary_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].element.get() == &element) return int(i);
  return -1;
}

// Applies to primary commands alone and only stores the value; fit reads it when it next runs.
void CommandBar::set_overflow_order(const Element& element, int order) {
  for (Command& c : primary_)
    if (c.element.get() == &element) c.overflow_order = order;
}

int CommandBar::overflow_order(const Element& element) const {
  for (const Command& c : primary_)
    if (c.element.get() == &element) return c.overflow_order;
  return 0;
}

// The panel shows the primary commands, in order; the secondary ones live
// only in the menu.
void CommandBar::sync_panel() {
  while (!primary_panel_->children().empty()) (void)primary_panel_->remove_child_at(0);
  for (const Command& c : primary_) {
    // A command still placed under another parent is taken out of there before it joins the panel.
    if (c.element->parent()) c.element->parent()->remove_child(*c.element);
    (void)primary_panel_->append_child(c.element);
  }
  bool more = !secondary_.empty() || !overflowed_.empty();
  more_->set(Prop::visibility, enum_value(more ? Visibility::visible : Visibility::collapsed));
}

// Starts from everything visible, so commands come back when the bar grows. With width 300,
// content 50, three unordered commands of 100 and a button of 40, 350 is too wide and the
// rightmost leaves; then 50 + 200 + 40 = 290 fits and the loop stops.
void CommandBar::fit(double width) {
  overflowed_.clear();
  for (const Command& c : primary_) c.element->set(Prop::visibility, enum_value(Visibility::visible));
  double used = 0;
  for (const Ref<Element>& e : content_->children()) used += natural_width(*e);
  std::vector<double> widths;
  double total = 0;
  for (const Command& c : primary_) total += widths.emplace_back(natural_width(*c.element));
  // The order commands leave in: ascending order values, then order 0
  // from the right.
  std::vector<std::size_t> leaving(primary_.size());
  for (std::size_t i = 0; i < leaving.size(); ++i) leaving[i] = i;
  // Orders 0, 2, 0, 1 give the leaving sequence 3, 1, 2, 0 by index. Equal positive orders leave
  // from the left, as the sort is stable.
  std::ranges::stable_sort(leaving, [&](std::size_t a, std::size_t b) {
    int oa = primary_[a].overflow_order, ob = primary_[b].overflow_order;
    if ((oa > 0) != (ob > 0)) return oa > 0;
    return oa > 0 ? oa < ob : a > b;
  });
  double more_width = natural_width(*more_);
  for (std::size_t i : leaving) {
    // The button takes room only once it has something to show: from the start with secondary
    // commands, otherwise after the first command has left.
    bool need_more = !secondary_.empty() || !overflowed_.empty();
    if (used + total + (need_more ? more_width : 0) <= width) break;
    primary_[i].element->set(Prop::visibility, enum_value(Visibility::collapsed));
    overflowed_.push_back(primary_[i].element.get());
    total -= widths[i];
  }
  bool more = !secondary_.empty() || !overflowed_.empty();
  more_->set(Prop::visibility, enum_value(more ? Visibility::visible : Visibility::collapsed));
}

// Listed in the order the commands left, which need not be their order in the bar.
std::vector<Element*> CommandBar::overflowed() const {
  std::vector<Element*> out;
  for (const Element* e : overflowed_) out.push_back(const_cast<Element*>(e));
  return out;
}

Ref<Element> CommandBar::overflow_menu() {
  std::vector<MenuEntry> entries;
  auto entry_of = [](const Command& c) {
    MenuEntry e;
    e.type = c.element->kind() == Kind::toggle_button ? MenuEntry::Type::toggle : MenuEntry::Type::item;
    e.text = c.label;
    // A container is as usable as the control it holds.
    const Element* held = c.element->kind() == Kind::content_control ? c.element->child() : nullptr;
    e.enabled = held ? held->is_enabled_in_tree() : c.element->get_bool(Prop::is_enabled);
    e.checked = c.element->get_bool(Prop::is_checked);
    // The entry holds its own reference to the element, so it can still be invoked after the
    // command is removed from the bar.
    e.on_invoke = [target = c.element](Element&) { click(*target); };
    return e;
  };
  // Overflowed primary commands keep the bar's order.
  for (const Command& c : primary_)
    if (std::ranges::find(overflowed_, c.element.get()) != overflowed_.end()) entries.push_back(entry_of(c));
  // A separator appears only between two groups that both have entries.
  if (!entries.empty() && !secondary_.empty()) {
    MenuEntry separator;
    separator.type = MenuEntry::Type::separator;
    entries.push_back(std::move(separator));
  }
  for (const Command& c : secondary_) entries.push_back(entry_of(c));
  // The former menu is closed before menu_ is replaced, since the button's handler can only find
  // and close the one held there.
  if (menu_) close_menu_flyout(*menu_);
  menu_ = make_menu_flyout(std::move(entries));
  return menu_;
}

}  // namespace orv_ui
