#include "pickers.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

enum Style : uint32_t { kDropDown = 0, kSegmented = 1 };  // any other: inline

struct PickerRecord {
  uint32_t style = kDropDown;
  uint64_t ctx = 0;
  OrvXamlIntCallback on_select = nullptr;
  bool enabled = true;
};

SideTable<PickerRecord> picker_records;

// Options are cut at line feeds; empty pieces are no options.
std::vector<std::string> split_options(const char* text) { return split_nonempty(text, '\n'); }

Ref<Element> option_block(const std::string& text) {
  Ref<Element> block = create_element(Kind::text_block);
  block->set(Prop::text, text);
  return block;
}

void append(Element& parent, const Ref<Element>& child) {
  if (auto added = parent.append_child(child); !added) fail(added.error());
}

Ref<Element> option_control(Kind kind, const std::string& option) {
  Ref<Element> control = create_element(kind);
  if (auto set = control->set_child(option_block(option)); !set) fail(set.error());
  return control;
}

void clear_children(Element& e) {
  while (!e.children().empty()) (void)e.remove_child_at(e.children().size() - 1);
}

void fill_drop_down(Element& combo, const std::vector<std::string>& options) {
  // Clearing the items clears the selection, as the platform's list does.
  combo.set(Prop::selected_index, int64_t{-1});
  clear_children(combo);
  for (const std::string& option : options) append(combo, option_control(Kind::combo_box_item, option));
}

// The segments keep exactly one checked: a click on the checked one puts it
// back, silently; a click on another unchecks the rest, then reports.
struct Segments {
  std::vector<Element*> buttons;  // owned by the panel, which outlives its handlers' calls
  bool busy = false;
};

void fill_segmented(Element& panel, const std::vector<std::string>& options, int32_t selected, uint64_t ctx,
                    OrvXamlIntCallback on_select) {
  clear_children(panel);
  auto segments = std::make_shared<Segments>();
  for (std::size_t i = 0; i < options.size(); ++i) {
    Ref<Element> button = option_control(Kind::toggle_button, options[i]);
    button->set(Prop::margin, orv_ui::Thickness::uniform(0));
    button->set(Prop::is_checked, int32_t(i) == selected);
    segments->buttons.push_back(button.get());
    append(panel, button);
  }
  for (std::size_t i = 0; i < segments->buttons.size(); ++i) {
    Element& button = *segments->buttons[i];
    button.add_handler(Event::checked, [segments, i, ctx, on_select](Element&, EventArgs&) {
      if (segments->busy) return;
      segments->busy = true;
      for (std::size_t j = 0; j < segments->buttons.size(); ++j)
        if (j != i) segments->buttons[j]->set(Prop::is_checked, false);
      segments->busy = false;
      if (on_select) on_select(ctx, int32_t(i));
    });
    button.add_handler(Event::unchecked, [segments](Element& self, EventArgs&) {
      if (segments->busy) return;
      segments->busy = true;
      self.set(Prop::is_checked, true);
      segments->busy = false;
    });
  }
}

void fill_inline(Element& panel, const std::vector<std::string>& options, int32_t selected, uint64_t ctx,
                 OrvXamlIntCallback on_select) {
  clear_children(panel);
  // Named after the context word, so two pickers never share a group.
  std::string group = std::to_string(ctx);
  for (std::size_t i = 0; i < options.size(); ++i) {
    Ref<Element> radio = option_control(Kind::radio_button, options[i]);
    radio->set(Prop::group_name, group);
    if (int32_t(i) == selected) radio->set(Prop::is_checked, true);
    radio->add_handler(Event::checked, [i, ctx, on_select](Element&, EventArgs&) {
      if (on_select) on_select(ctx, int32_t(i));
    });
    append(panel, radio);
  }
}

void set_children_enabled(Element& panel, bool enabled) {
  for (const auto& child : panel.children())
    if (child->has(orv_ui::kControl)) child->set(Prop::is_enabled, enabled);
}

int32_t clamp_index(int64_t index, std::size_t count) {
  return count == 0 ? 0 : int32_t(std::clamp<int64_t>(index, 0, int64_t(count) - 1));
}

Element* combo_of(ElementHandle* handle) { return element_of_kind(handle, Kind::combo_box); }

void combo_fill_items(Element& combo, const char* items) {
  // As for the picker's drop-down: a kept index would name a row of the new
  // items, and picking that row would then be no change to report.
  combo.set(Prop::selected_index, int64_t{-1});
  clear_children(combo);
  for (const std::string& item : split_options(items)) append(combo, option_block(item));
}

}  // namespace

const uint32_t* picker_style_of(ElementKey picker) {
  PickerRecord* record = picker_records.find(picker);
  return record ? &record->style : nullptr;
}

ElementHandle* picker_new(uint32_t style, const char* options_text, int32_t selected, uint64_t ctx,
                          OrvXamlIntCallback on_select) {
  std::vector<std::string> options = split_options(options_text);
  Ref<Element> picker;
  if (style == kDropDown) {
    picker = create_element(Kind::combo_box);
    fill_drop_down(*picker, options);
    if (selected >= 0 && std::size_t(selected) < options.size()) picker->set(Prop::selected_index, int64_t{selected});
    picker->add_handler(Event::selection_changed, [ctx, on_select](Element& self, EventArgs&) {
      if (on_select) on_select(ctx, int32_t(self.get_int(Prop::selected_index)));
    });
  } else {
    picker = create_element(Kind::stack_panel);
    bool segmented = style == kSegmented;
    picker->set(Prop::orientation, orv_ui::enum_value(segmented ? orv_ui::Orientation::horizontal
                                                                : orv_ui::Orientation::vertical));
    if (segmented) fill_segmented(*picker, options, selected, ctx, on_select);
    else fill_inline(*picker, options, selected, ctx, on_select);
  }
  picker_records[picker.get()] = PickerRecord{style, ctx, on_select, true};
  return new_handle(std::move(picker));
}

void picker_set_options(ElementHandle* handle, const char* options_text) {
  Element* picker = element_of(handle);
  PickerRecord* record = picker ? picker_records.find(picker) : nullptr;
  if (!record) return;
  std::vector<std::string> options = split_options(options_text);
  if (record->style == kDropDown) {
    int64_t remembered = picker->get_int(Prop::selected_index);
    fill_drop_down(*picker, options);
    if (!options.empty()) picker->set(Prop::selected_index, int64_t{clamp_index(remembered, options.size())});
    else picker->set(Prop::selected_index, int64_t{-1});
    return;
  }
  int64_t checked = 0;
  std::optional<std::size_t> focused_at;
  orv_ui::Window* window = picker->window();
  auto children = picker->children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i]->get_bool(Prop::is_checked)) checked = int64_t(i);
    if (window && window->focused() == children[i].get()) focused_at = i;
  }
  const orv_ui::FocusState focus_state = window ? window->focus_state() : orv_ui::FocusState::unfocused;
  int32_t selected = clamp_index(checked, options.size());
  if (record->style == kSegmented) fill_segmented(*picker, options, selected, record->ctx, record->on_select);
  else fill_inline(*picker, options, selected, record->ctx, record->on_select);
  if (!record->enabled) set_children_enabled(*picker, false);
  // New options replace the old one for one (a language change relabels
  // them): the focus stays on the option it was on, not on the first.
  if (focused_at && !options.empty())
    (void)window->focus(*picker->children()[std::size_t(clamp_index(int64_t(*focused_at), options.size()))],
                        focus_state);
}

void picker_set_selected(ElementHandle* handle, int32_t index) {
  Element* picker = element_of(handle);
  if (!picker || index < 0 || std::size_t(index) >= picker->children().size()) return;
  if (picker->kind() == Kind::combo_box) {
    if (picker->get_int(Prop::selected_index) != index) picker->set(Prop::selected_index, int64_t{index});
  } else if (picker->kind() == Kind::stack_panel) {
    picker->children()[std::size_t(index)]->set(Prop::is_checked, true);
  }
}

void picker_set_enabled(ElementHandle* handle, int32_t enabled) {
  Element* picker = element_of(handle);
  if (!picker) return;
  if (PickerRecord* record = picker_records.find(picker)) record->enabled = enabled != 0;
  if (picker->kind() == Kind::combo_box) picker->set(Prop::is_enabled, enabled != 0);
  else if (picker->has(orv_ui::kPanel)) set_children_enabled(*picker, enabled != 0);
}

ElementHandle* combo_new(const char* items, const char* text, const char* placeholder, uint64_t ctx,
                         OrvXamlTextCallback on_change) {
  Ref<Element> combo = create_element(Kind::combo_box);
  combo->set(Prop::is_editable, true);
  combo->set(Prop::placeholder_text, text_or_empty(placeholder));
  combo_fill_items(*combo, items);
  if (text && *text) combo->set(Prop::text, std::string(text));
  combo->add_handler(Event::selection_changed, [ctx, on_change](Element& self, EventArgs&) {
    int64_t index = self.get_int(Prop::selected_index);
    auto children = self.children();
    if (index < 0 || std::size_t(index) >= children.size()) return;  // cleared: not a text item
    std::string item = children[std::size_t(index)]->get_string(Prop::text);
    self.set(Prop::text, item);
    if (on_change) on_change(ctx, item.c_str());
  });
  // Enter submits the typed text; leaving the box reports it too.
  combo->add_handler(Event::text_submitted, [ctx, on_change](Element& self, EventArgs&) {
    if (on_change) on_change(ctx, self.get_string(Prop::text).c_str());
  });
  combo->add_handler(Event::lost_focus, [ctx, on_change](Element& self, EventArgs& args) {
    if (args.original_source == &self && on_change) on_change(ctx, self.get_string(Prop::text).c_str());
  });
  return new_handle(std::move(combo));
}

void combo_set_items(ElementHandle* handle, const char* items) {
  Element* combo = combo_of(handle);
  if (!combo) return;
  std::string text = combo->get_string(Prop::text);
  combo_fill_items(*combo, items);
  if (combo->get_string(Prop::text) != text) combo->set(Prop::text, text);
}

void combo_set_text(ElementHandle* handle, const char* text) {
  Element* combo = combo_of(handle);
  if (combo && combo->get_string(Prop::text) != text_or_empty(text)) combo->set(Prop::text, text_or_empty(text));
}

}  // namespace orv_toolkit_xaml_sys::shim
