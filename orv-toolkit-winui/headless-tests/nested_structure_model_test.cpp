// Nested containers under change, built as the application builds them,
// through the tree and this backend onto the real shim, kept in step with a
// plain model: a column of boxes (stacks and a grid of equal cells), each
// starting with conditional content (a label and a field, or a label alone)
// and holding items (labels, buttons, fields, and groups without a view of
// their own) that come at a position, go, move to another box, and are
// hidden, shown, disabled and enabled, as are the boxes, by signals written
// in random batches; the application moves the focus and the user types.
// After every settled turn the shim's tree shows the model's kinds, order,
// texts, shown and enabled states and focus; every element that left it was
// let go, and no handler heard from a node that was gone.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/ref.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace containers = orv_pieces::containers;
namespace tree = orv_core::tree;
using orv_pieces::AnyPiece;
using orv_pieces::BuildCtx;
using orv_pieces::NodeId;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
using orv_ui::Kind;

// A piece that notes the node it built.
struct Noted {
  AnyPiece inner;
  NodeId* out;
  NodeId build(BuildCtx ctx) && { return *out = std::move(inner).build(ctx); }
};

template <class F>
auto on_tree(F f) {
  return orv_core::shell::backend_call([&](tree::NodeOps& t) { return f(t); });
}

// Every node a handler heard from was live when it heard; clicks are counted.
struct Hearing : tree::NodeHandler {
  NodeId node;
  int* from_gone;
  int* clicks;
  void handle(const tree::NativeEvent& event) override {
    *from_gone += !orv_core::shell::tree_contains(node);
    *clicks += event.kind == tree::event_kind::click;
  }
};

class NestedStructureModel {
 public:
  explicit NestedStructureModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    containers::Children boxes;
    for (std::size_t i = 0; i < kBoxes; ++i) boxes.push_back(make_box(i));
    containers::StackPiece column;
    column.spacing = 2;
    column.items = std::move(boxes);
    column_ = pipeline.build(std::move(column));
    // The application's modifiers: effects that hide and disable each box.
    orv_reactive::with_scope(pipeline.scope(), [&] {
      for (const Box& box : boxes_) {
        orv_reactive::Effect::create([node = box.node, visible = box.visible] {
          const bool v = visible.get();
          on_tree([&](tree::NodeOps& t) { t.set_visible(node, v); });
        });
        orv_reactive::Effect::create([node = box.node, enabled = box.enabled] {
          const bool e = enabled.get();
          on_tree([&](tree::NodeOps& t) { t.set_enabled(node, e); });
        });
      }
    });
    for (int i = 0; i < 6; ++i) orv_reactive::batch([&] { insert_item(); });
    pipeline.settle();
    focus_ = focus_of(pipeline.window().focused());  // the window gives its first control the focus
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    for (Item& item : items_) item.scope.dispose();
  }

 private:
  static constexpr std::size_t kBoxes = 3;
  enum class What { label, button, field, group };

  struct Box {
    NodeId node;
    Signal<bool> show, visible, enabled;
    Signal<std::string> text;  // the conditional field's
    bool shown = true, is_visible = true, is_enabled = true;
    std::vector<std::size_t> items;  // indices into items_, in order
  };
  struct Item {
    What what;
    int number;
    NodeId node, control;  // the focusable control: the item, or a group's field
    orv_reactive::Scope scope;
    Signal<bool> visible, enabled;
    Signal<std::size_t> box;
    bool is_visible = true, is_enabled = true, live = true;
    std::size_t in_box = 0;
    std::string typed;
  };
  // Who holds the focus, as the model has it.
  struct Focus {
    enum { none, item, box_field, other } at = none;
    std::size_t index = 0;
    const orv_ui::Element* element = nullptr;  // for any other
    bool operator==(const Focus&) const = default;
  };

  AnyPiece make_box(std::size_t i) {
    Box& box = boxes_[i];
    box.show = Signal<bool>::create(true);
    box.visible = Signal<bool>::create(true);
    box.enabled = Signal<bool>::create(true);
    box.text = Signal<std::string>::create("");
    auto branch = [i, text = box.text]() -> AnyPiece {
      containers::StackPiece both;
      both.items = containers::children(orv_pieces::leaves::LabelPiece(TextSource(fmt::format("a{}", i))),
                                        orv_pieces::inputs::TextFieldPiece(text));
      return both;
    };
    containers::Children items = containers::children(
        containers::ShowPiece::when([show = box.show] { return show.get(); }, branch).otherwise([i]() -> AnyPiece {
          return orv_pieces::leaves::LabelPiece(TextSource(fmt::format("b{}", i)));
        }));
    NodeId* out = &box.node;
    if (i == 1) {
      containers::RowPiece grid;
      grid.overflow = 2;
      grid.items = std::move(items);
      return Noted{std::move(grid), out};
    }
    containers::StackPiece stack;
    stack.items = std::move(items);
    return Noted{std::move(stack), out};
  }

  NodeId leaf(tree::NodeOps& t, std::string_view kind, tree::AnyValue props, bool native = true) {
    return t.create_node(kind, std::move(props), orv_core::layout::native_leaf_layout(), {}, native, false,
                         orv_reactive::Scope::current());
  }
  void hear(NodeId node) {
    auto handler = std::make_shared<Hearing>();
    handler->node = node;
    handler->from_gone = &from_gone_;
    handler->clicks = &clicks_;
    orv_core::shell::tree_add_handler(node, handler);
  }

  // A new item at a random place in a random box, with the effects that
  // place, hide and disable it.
  void insert_item() {
    const std::size_t index = items_.size();
    Item item;
    item.what = What(pick(4));
    item.number = next_number_++;
    item.in_box = pick(kBoxes);
    item.scope = orv_reactive::with_scope(pipeline_->scope(), [] { return orv_reactive::Scope::new_child(); });
    on_tree([&](tree::NodeOps& t) {
      switch (item.what) {
        case What::label: {
          tree::LabelProps props;
          props.text = fmt::format("L{}", item.number);
          item.node = leaf(t, "orv.label", tree::AnyValue::of(props));
          break;
        }
        case What::button: {
          tree::ButtonProps props;
          props.title = fmt::format("K{}", item.number);
          item.node = item.control = leaf(t, "orv.button", tree::AnyValue::of(props));
          break;
        }
        case What::field:
          item.node = item.control = leaf(t, "orv.text_field", tree::AnyValue::of(tree::TextFieldProps{}));
          break;
        case What::group: {
          item.node = t.create_node("orv.layout", tree::AnyValue(), orv_core::layout::first_child_layout(), {},
                                    false, false, orv_reactive::Scope::current());
          tree::LabelProps props;
          props.text = fmt::format("G{}", item.number);
          const NodeId label = leaf(t, "orv.label", tree::AnyValue::of(props));
          item.control = leaf(t, "orv.text_field", tree::AnyValue::of(tree::TextFieldProps{}));
          t.append_child(item.node, label);
          t.append_child(item.node, item.control);
          break;
        }
      }
      std::vector<std::size_t>& in = boxes_[item.in_box].items;
      const std::size_t at = pick(in.size() + 1);
      // The box's first child is its conditional content.
      t.insert_child(boxes_[item.in_box].node, item.node, 1 + at);
      in.insert(in.begin() + std::ptrdiff_t(at), index);
      note("item {} ({}) into box {} at {}", item.number, int(item.what), item.in_box, at);
    });
    if (item.what != What::label) hear(item.control);
    orv_reactive::with_scope(item.scope, [&] {
      item.visible = Signal<bool>::create(true);
      item.enabled = Signal<bool>::create(true);
      item.box = Signal<std::size_t>::create(item.in_box);
      orv_reactive::Effect::create([this, node = item.node, visible = item.visible] {
        const bool v = visible.get();
        on_tree([&](tree::NodeOps& t) { t.set_visible(node, v); });
      });
      orv_reactive::Effect::create([this, node = item.node, enabled = item.enabled] {
        const bool e = enabled.get();
        on_tree([&](tree::NodeOps& t) { t.set_enabled(node, e); });
      });
      orv_reactive::Effect::create([this, node = item.node, box = item.box] {
        const std::size_t b = box.get();
        on_tree([&](tree::NodeOps& t) { t.move_node(node, boxes_[b].node); });
      });
    });
    items_.push_back(std::move(item));
  }

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  std::vector<std::size_t> live_items() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].live) out.push_back(i);
    return out;
  }

  // One change of the application's, into the batch of the turn.
  void change() {
    const std::vector<std::size_t> live = live_items();
    Box& box = boxes_[pick(kBoxes)];
    Item* item = live.empty() ? nullptr : &items_[live[pick(live.size())]];
    switch (pick(8)) {
      case 0:
        note("box {} shows {}", &box - boxes_.data(), !box.shown ? "both" : "one");
        box.shown = !box.shown;
        box.show.set(box.shown);
        break;
      case 1:
        note("box {} {}", &box - boxes_.data(), box.is_visible ? "hidden" : "shown");
        box.is_visible = !box.is_visible;
        box.visible.set(box.is_visible);
        break;
      case 2:
        note("box {} {}", &box - boxes_.data(), box.is_enabled ? "disabled" : "enabled");
        box.is_enabled = !box.is_enabled;
        box.enabled.set(box.is_enabled);
        break;
      case 3:
        if (!item) break;
        note("item {} {}", item->number, item->is_visible ? "hidden" : "shown");
        item->is_visible = !item->is_visible;
        item->visible.set(item->is_visible);
        break;
      case 4:
        if (!item) break;
        note("item {} {}", item->number, item->is_enabled ? "disabled" : "enabled");
        item->is_enabled = !item->is_enabled;
        item->enabled.set(item->is_enabled);
        break;
      case 5:  // to the end of another box, or of its own (no change), as
               // its effect runs at the batch's end: one a batch, so that
               // the order they run in does not matter
        if (!item || moving_) break;
        moving_ = {std::size_t(item - items_.data()), pick(kBoxes)};
        note("item {} to box {}", item->number, moving_->second);
        item->box.set(moving_->second);
        break;
      case 6:
        if (live.size() < 14) insert_item();
        break;
      default:
        if (!item) break;
        note("item {} removed", item->number);
        item->live = false;
        std::erase(boxes_[item->in_box].items, std::size_t(item - items_.data()));
        item->scope.dispose();
        orv_core::shell::tree_remove(item->node);
        break;
    }
  }

  // The element of a field the model knows, and the model's focus for an element.
  orv_ui::Element* field_element(const Focus& f) const {
    if (f.at == Focus::item) return pipeline_->element(items_[f.index].control);
    if (f.at == Focus::box_field && boxes_[f.index].shown) return box_field(f.index);
    return const_cast<orv_ui::Element*>(f.element);
  }
  orv_ui::Element* box_field(std::size_t i) const {
    orv_ui::Element* found = nullptr;
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::text_box && !found) found = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    if (orv_ui::Element* e = pipeline_->element(boxes_[i].node); e && !e->children().empty())
      walk(walk, *e->children().front());
    return found;
  }
  Focus focus_of(const orv_ui::Element* e) const {
    if (e == nullptr) return {};
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].live && items_[i].what != What::label && pipeline_->element(items_[i].control) == e)
        return {Focus::item, i};
    for (std::size_t i = 0; i < kBoxes; ++i)
      if (boxes_[i].shown && box_field(i) == e) return {Focus::box_field, i};
    return {Focus::other, 0, e};
  }
  // What may hold the focus: a control in the window that is shown and enabled.
  bool can_hold(const Focus& f) const {
    if (f.at == Focus::item) {
      const Item& item = items_[f.index];
      return item.live && item.is_visible && item.is_enabled && boxes_[item.in_box].is_visible &&
             boxes_[item.in_box].is_enabled;
    }
    if (f.at == Focus::box_field) {
      const Box& box = boxes_[f.index];
      return box.shown && box.is_visible && box.is_enabled;
    }
    return f.at == Focus::none ||
           (f.element->window() && f.element->is_shown_in_tree() && f.element->is_enabled_in_tree());
  }
  std::string* typed_into(const Focus& f) {
    if (!can_hold(f)) return nullptr;
    if (f.at == Focus::item) return items_[f.index].what == What::button ? nullptr : &items_[f.index].typed;
    if (f.at == Focus::box_field) return &box_texts_[f.index];
    return nullptr;
  }

  template <class... A>
  void note(fmt::format_string<A...> f, A&&... a) {
    turn_ += fmt::format(f, std::forward<A>(a)...) + "; ";
  }

  void step() {
    turn_.clear();
    const int changes = 1 + int(pick(3));
    orv_reactive::batch([&] {
      for (int i = 0; i < changes; ++i) change();
    });
    if (const auto moved = std::exchange(moving_, std::nullopt); moved && items_[moved->first].live) {
      Item& item = items_[moved->first];
      if (moved->second != item.in_box) {
        std::erase(boxes_[item.in_box].items, moved->first);
        boxes_[moved->second].items.push_back(moved->first);
        item.in_box = moved->second;
      }
    }
    pipeline_->settle();
    // The focus the model held may have had to move on: the shim picks the
    // next control, which must be one that can hold it, or none when no
    // control can.
    if (!can_hold(focus_)) {
      focus_ = focus_of(pipeline_->window().focused());
      EXPECT_TRUE(can_hold(focus_)) << "the focus stayed on a control that cannot hold it, after " << turn_;
    }
    switch (pick(6)) {
      case 0: {  // the application moves the focus to a control
        std::vector<Focus> fields;
        for (std::size_t i : live_items())
          if (items_[i].what != What::label) fields.push_back({Focus::item, i});
        for (std::size_t i = 0; i < kBoxes; ++i)
          if (boxes_[i].shown) fields.push_back({Focus::box_field, i});
        if (fields.empty()) break;
        const Focus to = fields[pick(fields.size())];
        if (to.at == Focus::item) {
          on_tree([&](tree::NodeOps& t) { t.set_focused(items_[to.index].control, true); });
        } else if (orv_ui::Element* e = box_field(to.index)) {
          pipeline_->window().focus(*e, orv_ui::FocusState::programmatic);
        }
        note("focus to {} {}", to.at == Focus::item ? "item" : "box",
             to.at == Focus::item ? items_[to.index].number : int(to.index));
        if (can_hold(to)) focus_ = to;
        break;
      }
      case 1:  // the user types
        note("typed");
        orv_ui::test_control::inject_text(pipeline_->window(), "t");
        if (std::string* typed = typed_into(focus_)) *typed += "t";
        break;
      case 2:  // the user presses Enter: the focused button, if any, is clicked
        note("enter");
        pipeline_->key(orv_ui::kKeyEnter);
        if (focus_.at == Focus::item && items_[focus_.index].what == What::button && can_hold(focus_))
          ++expected_clicks_;
        break;
      case 3: {  // the user presses Tab: the focus goes to a control that can hold it
        note("tab");
        pipeline_->key(orv_ui::kKeyTab);
        focus_ = focus_of(pipeline_->window().focused());
        EXPECT_TRUE(can_hold(focus_)) << "Tab took the focus to a control that cannot hold it";
        break;
      }
      default:
        break;
    }
  }

  // The model's picture of the shim's tree: kinds and texts, '-' after a
  // leaf not shown, 'x' after a control not enabled.
  std::string expected() const {
    std::string out = "[";
    for (std::size_t i = 0; i < kBoxes; ++i) {
      const Box& box = boxes_[i];
      const auto mark = [&](std::string text, bool shown, bool enabled, bool control) {
        return text + (shown ? "" : "-") + (control && !enabled ? "!" : "");
      };
      if (i) out += ',';
      out += '[';
      const bool bv = box.is_visible, be = box.is_enabled;
      out += box.shown ? fmt::format("[{},{}]", mark(fmt::format("T:a{}", i), bv, be, false),
                                     mark("F:" + box_texts_[i], bv, be, true))
                       : mark(fmt::format("T:b{}", i), bv, be, false);
      for (std::size_t index : box.items) {
        const Item& item = items_[index];
        const bool v = bv && item.is_visible, e = be && item.is_enabled;
        out += ',';
        switch (item.what) {
          case What::label: out += mark(fmt::format("T:L{}", item.number), v, e, false); break;
          case What::button: out += mark(fmt::format("B:K{}", item.number), v, e, true); break;
          case What::field: out += mark("F:" + item.typed, v, e, true); break;
          case What::group:
            out += mark(fmt::format("T:G{}", item.number), v, e, false) + ',' + mark("F:" + item.typed, v, e, true);
            break;
        }
      }
      out += ']';
    }
    return out + ']';
  }

  static std::string shown(const orv_ui::Element& e) {
    const auto mark = [&](std::string text, bool control) {
      return text + (e.is_shown_in_tree() ? "" : "-") + (control && !e.is_enabled_in_tree() ? "!" : "");
    };
    switch (e.kind()) {
      case Kind::text_block: return mark("T:" + e.get_string(orv_ui::Prop::text), false);
      case Kind::text_box: return mark("F:" + e.get_string(orv_ui::Prop::text), true);
      case Kind::button: return mark("B:" + texts_under(e), true);
      default: {
        std::string out = "[";
        for (std::size_t i = 0; i < e.children().size(); ++i) out += (i ? "," : "") + shown(*e.children()[i]);
        return out + ']';
      }
    }
  }

  void check(const std::string& when) {
    const orv_ui::Element* focused = pipeline_->window().focused();
    SCOPED_TRACE(fmt::format("seed {}, {}: {} focus on {}", seed_, when, turn_, focused ? shown(*focused) : "none"));
    const orv_ui::Element* column = pipeline_->element(column_);
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(shown(*column), expected());
    EXPECT_TRUE(focus_of(pipeline_->window().focused()) == focus_) << "the focus moved";
    EXPECT_EQ(pipeline_->window().focused(), field_element(focus_));
    for (std::size_t i = 0; i < kBoxes; ++i)
      EXPECT_EQ(boxes_[i].text.get_untracked(), box_texts_[i]) << "box " << i << "'s field wrote another text";
    EXPECT_EQ(from_gone_, 0) << "a handler heard from a node that was gone";
    EXPECT_EQ(clicks_, expected_clicks_) << "buttons clicked";
    // Every element that left the window was let go.
    std::vector<orv_ui::Weak<orv_ui::Element>> now;
    const auto walk = [&](const auto& self, const orv_ui::Element& at) -> void {
      now.emplace_back(&at);
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *column);
    for (const orv_ui::Weak<orv_ui::Element>& seen : seen_)
      if (orv_ui::Ref<orv_ui::Element> held = seen.lock(); held && held->window() == nullptr)
        ADD_FAILURE() << "an element that left the window is still held: " << shown(*held);
    seen_ = std::move(now);
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  NodeId column_;
  std::array<Box, kBoxes> boxes_;
  std::array<std::string, kBoxes> box_texts_;
  std::vector<Item> items_;
  int next_number_ = 1;
  Focus focus_;
  std::optional<std::pair<std::size_t, std::size_t>> moving_;  // an item and the box it goes to
  int from_gone_ = 0;
  int clicks_ = 0, expected_clicks_ = 0;
  std::string turn_;  // what the turn did
  std::vector<orv_ui::Weak<orv_ui::Element>> seen_;
};

TEST(NestedStructureModel, TheShimShowsTheModelsTreeAfterEachBatchOfChanges) {
  for_each_model_seed(40, [&](std::uint64_t seed) { NestedStructureModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
