/*
 * Stands in for a native UI backend in tests: it keeps a tree of fake views in memory, writes
 * calls down as text lines and answers queries from values the test sets. Views live in views_
 * under handles from next_handle_; a disposed view stays there, flagged, until forget_records
 * erases it, so late use shows up as a test failure. Time is simulated: posted calls, delayed
 * calls and frame callbacks wait in queues until the test runs run_posted, advance_ms, fire_frames
 * or run_until_quit. Native events go straight to the event sink if one is set, and otherwise into
 * events_, where image results and focus changes also wait for take_events.
 */
#include "orv/testing/fake_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <orv/spec/image/image_error.hpp>
#include <orv/spec/image/image_format.hpp>
#include <orv/toolkit_winui/capabilities.hpp>

#include "orv/core/menu/standard_menus.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/testing/describe_update.hpp"

namespace orv::testing {

using orv_core::AnyValue;
using orv_core::Cap;
using orv_core::Support;
namespace tree = orv_core::tree;

namespace {

// The WinUI backend's answers to capability questions.
// The WinUI backend's own answers; headless, so no system backdrop material.
std::array<Support, orv_core::kCapCount> winui_capabilities() {
  // Not initialised here; the loop below writes each slot from 0 to kCapCount - 1 before the table
  // is returned.
  std::array<Support, orv_core::kCapCount> table;
  for (int i = 0; i < orv_core::kCapCount; ++i)
    table[i] = orv_toolkit_winui::winui_capability(static_cast<Cap>(i), false);
  return table;
}

}  // namespace

// The table is only a starting point: a test can override single answers through set_capability.
FakeBackend::FakeBackend() : capabilities(winui_capabilities()) {}

// Handles count upwards and are not reused, so a handle kept after forget_records cannot come to
// mean a newer view. The context word is what report_native_event later passes on as the node.
NativeHandle FakeBackend::new_view(std::string kind, std::uint64_t context_word) {
  NativeHandle handle = next_handle_++;
  FakeView& v = views_[handle];
  v.kind = std::move(kind);
  v.context_word = context_word;
  return handle;
}

// A root belongs to no tree node, so its context word is kNoNodeWord. No call line is recorded,
// unlike create_view.
NativeHandle FakeBackend::make_root_view(std::string kind) {
  return new_view(std::move(kind), tree::kNoNodeWord);
}

// Read access for tests. Disposed views are returned without complaint, so a test can inspect them
// until forget_records; an unknown handle fails the test and yields an empty view instead of
// crashing.
const FakeView& FakeBackend::view(NativeHandle handle) const {
  static const FakeView missing;
  auto it = views_.find(handle);
  if (it == views_.end()) {
    ADD_FAILURE() << "no fake view " << handle;
    return missing;
  }
  return it->second;
}

// Lookup for backend calls that expect a view in use. It reports problems through ADD_FAILURE,
// which does not stop the test, so it must still return something writable: the real view if it
// was disposed, or a scratch one if the handle is unknown.
FakeView& FakeBackend::live_view(NativeHandle handle, std::string_view call) {
  auto it = views_.find(handle);
  if (it == views_.end()) {
    ADD_FAILURE() << call << ": no view " << handle;
    static FakeView scratch;
    // The scratch view is shared by all failed lookups, so it is cleared each time to keep writes
    // from an earlier bad call out of this one.
    scratch = {};
    return scratch;
  }
  if (it->second.disposed) ADD_FAILURE() << call << ": view " << handle << " was disposed";
  return it->second;
}

// Prints one line per view, parents before children, in child order. The empty string padded to
// depth * 2 makes the indent, so a view of kind "text" with handle 7 at depth 2 prints as four
// spaces and then text#7.
std::string FakeBackend::dump(NativeHandle root) const {
  std::string out;
  auto walk = [&](auto& self, NativeHandle handle, int depth) -> void {
    const FakeView& v = view(handle);
    out += fmt::format("{:{}}{}#{}\n", "", depth * 2, v.kind, handle);
    for (NativeHandle child : v.children) self(self, child, depth + 1);
  };
  walk(walk, root, 0);
  return out;
}

// Matches from the start of the line, so "set_focus" also picks up set_focused and set_focusable;
// add the opening bracket to get one call.
std::vector<std::string> FakeBackend::calls_of(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : calls_)
    if (line.starts_with(prefix)) out.push_back(line);
  return out;
}

// Hands over the queue and leaves it empty, so each event is delivered once.
std::vector<orv_core::BackendEvent> FakeBackend::take_events() { return std::exchange(events_, {}); }

// For events that answer a request rather than come from a view: node_word keeps its default, and
// the request id travels in the payload.
void FakeBackend::queue_event(std::uint8_t kind, AnyValue payload) {
  orv_core::BackendEvent event;
  event.kind = kind;
  event.payload = std::move(payload);
  events_.push_back(std::move(event));
}

// Lets a test play the part of the native control. The node comes from the view's context word,
// not from the caller. Without a sink the event is queued for take_events, and extra is dropped
// because a queued event has no place for it here.
void FakeBackend::report_native_event(NativeHandle view, orv_core::tree::NativeEvent event,
                                      std::uint64_t extra) {
  const std::uint64_t node = live_view(view, "report_native_event").context_word;
  if (!event_sink_) {
    orv_core::BackendEvent queued;
    queued.kind = event.kind;
    queued.node_word = node;
    queued.payload = std::move(event.payload);
    events_.push_back(std::move(queued));
    return;
  }
  // A copy: the sink may replace itself while it runs.
  const std::shared_ptr<const orv_core::EventSink> sink = event_sink_;
  (*sink)(node, std::move(event), extra);
}

void FakeBackend::set_event_sink(orv_core::EventSink sink) {
  record("set_event_sink()");
  // An empty sink is stored as a null pointer, because report_native_event tests the pointer and
  // not the function inside it.
  auto shared = sink ? std::make_shared<const orv_core::EventSink>(std::move(sink)) : nullptr;
  // Destroying the old sink may run code that calls back into the backend; by then event_sink_
  // already holds the new value.
  auto replaced = std::exchange(event_sink_, std::move(shared));  // dropped after the store
}

// ---- the loop ----

std::size_t FakeBackend::run_posted() {
  // Counts calls posted while the queue is draining too, since the loop goes on until it finds the
  // queue empty. A call that keeps posting itself would therefore keep this from returning.
  std::size_t ran = 0;
  for (;;) {
    orv_core::PostedCall call;
    {
      // The lock covers just the queue access and is released before the call runs, so the call
      // can use post_main without deadlocking on posts_mutex_.
      std::lock_guard lock(posts_mutex_);
      if (posts_.empty()) return ran;
      call = std::move(posts_.front());
      posts_.pop_front();
    }
    call();
    ++ran;
  }
}

// Moves the fake clock forward and runs what falls due on the way. With the clock at 100 and ms at
// 50, a call due at 120 that posts another with a delay of 10 gets that one run at 130 in the same
// advance, while one due at 151 stays queued.
void FakeBackend::advance_ms(std::uint64_t ms) {
  std::uint64_t target = now_ms_ + ms;
  for (;;) {
    // The search starts afresh on each round because the call just run may have added entries. The
    // serial breaks ties, so calls due at the same time run in the order they were posted.
    auto next = std::min_element(delayed_.begin(), delayed_.end(), [](const Delayed& a, const Delayed& b) {
      return std::tie(a.due_ms, a.serial) < std::tie(b.due_ms, b.serial);
    });
    if (next == delayed_.end() || next->due_ms > target) break;
    // The clock is set to the call's own due time before it runs, so a delay it asks for is
    // measured from there and not from the target.
    now_ms_ = next->due_ms;
    // Moved out and erased before it runs: the call may use post_delayed, which changes delayed_
    // and could invalidate the iterator.
    orv_core::PostedCall call = std::move(next->call);
    delayed_.erase(next);
    call();
    // Work posted by the delayed call runs before the clock moves on to the next one, as it would
    // in a real loop.
    run_posted();
  }
  now_ms_ = target;
}

std::size_t FakeBackend::fire_frames(double frame_time) {
  // Taking the whole set first means a callback that requests another frame lands in the fresh
  // frames_ and waits for the next fire_frames, instead of running again in this one.
  auto due = std::exchange(frames_, {});
  for (auto& [id, callback] : due) callback(frame_time);
  return due.size();
}

// Drains posted calls, then jumps the clock to the next delayed call, without any real waiting. It
// ends on quit, or when nothing is left to run, so a test that never calls quit does not hang
// here. The quit flag is read between rounds: calls already queued behind the one that quits still
// run.
int FakeBackend::run_until_quit() {
  while (!quit_) {
    if (run_posted() > 0) continue;
    if (delayed_.empty()) break;
    // The due time alone is enough here, as advance_ms picks the order among calls that share it.
    auto next = std::min_element(delayed_.begin(), delayed_.end(),
                                 [](const Delayed& a, const Delayed& b) { return a.due_ms < b.due_ms; });
    advance_ms(next->due_ms - now_ms_);
  }
  return 0;
}

// posts_ is guarded by a mutex; delayed_, frames_ and events_ are used without one in this code,
// so those belong to the thread that drives the backend.
void FakeBackend::post_main(orv_core::PostedCall call) {
  std::lock_guard lock(posts_mutex_);
  posts_.push_back(std::move(call));
}

void FakeBackend::post_delayed(std::uint64_t delay_ms, orv_core::PostedCall call) {
  delayed_.push_back({now_ms_ + delay_ms, delayed_serial_++, std::move(call)});
}

void FakeBackend::quit() {
  record("quit()");
  quit_ = true;
}

// ---- views ----

NativeHandle FakeBackend::create_view(std::string_view kind, const AnyValue&, std::uint64_t context_word) {
  NativeHandle handle = new_view(std::string(kind), context_word);
  record(fmt::format("create_view({}) -> {}", kind, handle));
  return handle;
}

// The child must have no parent, so moving a view takes a detach_native first. A position equal to
// the child count appends.
void FakeBackend::attach_native(NativeHandle parent, NativeHandle child, std::size_t position) {
  record(fmt::format("attach_native({}, {}, {})", parent, child, position));
  FakeView& p = live_view(parent, "attach_native");
  FakeView& c = live_view(child, "attach_native");
  if (c.parent) {
    ADD_FAILURE() << "attach_native: view " << child << " already has parent " << *c.parent;
    return;
  }
  if (position > p.children.size()) {
    ADD_FAILURE() << "attach_native: position " << position << " beyond " << p.children.size();
    // After reporting the failure the child is appended, which keeps the insert within range:
    // position 5 among 3 children becomes 3.
    position = p.children.size();
  }
  p.children.insert(p.children.begin() + static_cast<std::ptrdiff_t>(position), child);
  c.parent = parent;
}

// Both sides of the link are undone, the parent's list and the child's parent, so that a later
// attach_native accepts the child again.
void FakeBackend::detach_native(NativeHandle parent, NativeHandle child) {
  record(fmt::format("detach_native({}, {})", parent, child));
  FakeView& p = live_view(parent, "detach_native");
  FakeView& c = live_view(child, "detach_native");
  auto it = std::find(p.children.begin(), p.children.end(), child);
  if (it == p.children.end()) {
    ADD_FAILURE() << "detach_native: view " << child << " is not a child of " << parent;
    return;
  }
  p.children.erase(it);
  c.parent.reset();
}

void FakeBackend::dispose_view(NativeHandle handle) {
  record(fmt::format("dispose_view({})", handle));
  FakeView& v = live_view(handle, "dispose_view");
  // The view is flagged and kept, so a later call through live_view reports it as disposed rather
  // than unknown. Its handle goes into disposed_order_, which forget_records works through.
  v.disposed = true;
  disposed_order_.push_back(handle);
}

// Starts a new recording phase in a long test. Live views and their settings stay; for disposed
// ones the view and whatever is filed under its handle are dropped. A new map keyed by view handle
// needs its own erase in this loop.
void FakeBackend::forget_records() {
  calls_.clear();
  updates_.clear();
  list_updates.clear();
  for (const NativeHandle handle : disposed_order_) {
    views_.erase(handle);
    canvas_items.erase(handle);
    list_drivers.erase(handle);
    tree_drivers.erase(handle);
    window_frames.erase(handle);
    visual_states.erase(handle);
    accessibility_answers.erase(handle);
    context_menus.erase(handle);
    std::erase_if(gestures_, [&](const auto& gesture) { return gesture.first == handle; });
  }
  disposed_order_.clear();
  // Keyed by image id, not by view handle, so these are kept or dropped according to whether the
  // image still has a record.
  std::erase_if(rendered_items, [&](const auto& entry) { return !images_.contains(entry.first); });
}

void FakeBackend::run_release_hook(std::string_view kind, NativeHandle handle) {
  record(fmt::format("run_release_hook({}, {})", kind, handle));
}

// Keeps an update in up to three forms: a line in the call log, an entry in updates_ with its
// animation, and, for list updates, a typed copy that FakeNativeList::apply can replay.
void FakeBackend::update_view(NativeHandle handle, std::string_view kind, const AnyValue& update,
                              const orv_core::Animation& animation) {
  live_view(handle, "update_view");
  std::string text = describe_update(update);
  record(fmt::format("update_view({}, {}, {})", handle, kind, text));
  // The text is moved here, so the record call that also needs it has to come first.
  updates_.push_back({handle, std::string(kind), std::move(text), animation});
  if (auto* list_update = update.get_if<orv_core::list::ListUpdate>())
    list_updates.emplace_back(handle, *list_update);
}

// A second configuration for the same view replaces the earlier driver.
void FakeBackend::configure_list(NativeHandle view, orv_core::list::ListDriver driver) {
  record(fmt::format("configure_list({})", view));
  list_drivers.insert_or_assign(view, std::move(driver));
}

void FakeBackend::configure_tree(NativeHandle view, orv_core::list::TreeDriver driver) {
  record(fmt::format("configure_tree({})", view));
  tree_drivers.insert_or_assign(view, std::move(driver));
}

// The answer comes from handles_list_scroll, so a test chooses whether the backend claims to have
// handled the request.
bool FakeBackend::scroll_list(NativeHandle view, const orv_core::list::ListScrollRequest& request) {
  record(fmt::format("scroll_list({}, {}, {}, {}, {})", view, request.has_row,
                     request.display_index, request.animated, request.alignment));
  return handles_list_scroll;
}

void FakeBackend::set_drag_source(NativeHandle view, const AnyValue&) {
  record(fmt::format("set_drag_source({})", view));
}

void FakeBackend::set_drop_target(NativeHandle view, const orv_spec::DropTarget&) {
  record(fmt::format("set_drop_target({})", view));
}

void FakeBackend::set_context_menu_provider(
    NativeHandle view, orv_core::tree::NodeId node,
    const std::shared_ptr<const std::function<orv_core::menu::MenuItems()>>&) {
  record(fmt::format("set_context_menu_provider({}, {})", view, node.to_word()));
}

void FakeBackend::set_drag_axis(NativeHandle view, orv_core::tree::NodeId node, std::uint8_t axis) {
  record(fmt::format("set_drag_axis({}, {}, {})", view, node.to_word(), axis));
}

void FakeBackend::set_flow_direction(NativeHandle view, std::string_view kind, bool right_to_left) {
  record(fmt::format("set_flow_direction({}, {}, {})", view, kind, right_to_left));
}

void FakeBackend::close_popover(NativeHandle content) {
  record(fmt::format("close_popover({})", content));
}

// Checks that both views are in use but links neither to the other, so the content does not appear
// under the anchor in dump.
bool FakeBackend::show_popover(NativeHandle anchor, NativeHandle content, double width,
                               double height, tree::NodeId content_node) {
  live_view(anchor, "show_popover");
  live_view(content, "show_popover");
  record(fmt::format("show_popover({}, {}, {}, {}, {})", anchor, content, width, height,
                     content_node.to_word()));
  return show_popover_answer;
}

void FakeBackend::set_menu_bar(const orv_core::menu::MenuItems& items) {
  record(fmt::format("set_menu_bar({} items)", items.size()));
  menu_bar = orv_core::menu::assemble_menu_bar(3, items);
}

// Setting the menu again replaces the stored items for the view. The node goes into the log line
// and is not stored.
void FakeBackend::set_context_menu(NativeHandle view, tree::NodeId node,
                                   const orv_core::menu::MenuItems& items) {
  live_view(view, "set_context_menu");
  record(fmt::format("set_context_menu({}, {}, {} items)", view, node.to_word(), items.size()));
  context_menus[view] = items;
}

std::uint32_t FakeBackend::set_toolbar_items(NativeHandle view, const AnyValue&) {
  record(fmt::format("set_toolbar_items({})", view));
  return toolbar_items_answer;
}

void FakeBackend::set_toolbar(NativeHandle view, const AnyValue&) {
  record(fmt::format("set_toolbar({})", view));
}

// Starts from the answer the test filed for this handle, or an empty one, then blanks the parts
// named in withheld. The changes are made on a copy, so the filed answer comes back whole once the
// name is removed from withheld.
orv_core::AccessibilityDescription FakeBackend::read_accessibility(NativeHandle handle) {
  auto it = accessibility_answers.find(handle);
  orv_core::AccessibilityDescription answer =
      it == accessibility_answers.end() ? orv_core::AccessibilityDescription{} : it->second;
  // Generic in the part because the fields have different optional types.
  auto withhold = [&](std::string_view name, auto& part) {
    if (withheld.contains(name)) part.reset();
  };
  withhold("identifier", answer.identifier);
  withhold("text", answer.text);
  withhold("number", answer.number);
  withhold("bounds", answer.bounds);
  withhold("checked", answer.checked);
  withhold("enabled", answer.enabled);
  withhold("visible", answer.visible);
  return answer;
}

// Works like read_accessibility and shares its withheld set, but with other names: "translation"
// hides offset and "frame" hides bounds here, while "bounds" hides the accessibility bounds.
orv_core::NativeVisualState FakeBackend::query_view(NativeHandle handle) {
  auto it = visual_states.find(handle);
  orv_core::NativeVisualState answer = it == visual_states.end() ? orv_core::NativeVisualState{} : it->second;
  if (withheld.contains("opacity")) answer.opacity.reset();
  if (withheld.contains("translation")) answer.offset.reset();
  if (withheld.contains("frame")) answer.bounds.reset();
  if (withheld.contains("background")) answer.background.reset();
  return answer;
}

// Returns whether the flyout was open and marks it closed, so a second call returns false unless
// the test opens it again.
bool FakeBackend::dismiss_toolbar_flyout() {
  record("dismiss_toolbar_flyout()");
  return std::exchange(toolbar_flyout_open, false);
}

// ---- per-view settings ----

void FakeBackend::set_accessibility(NativeHandle handle, const orv_spec::NodeProps& props) {
  live_view(handle, "set_accessibility").accessibility = props;
  record(fmt::format("set_accessibility({})", handle));
}

void FakeBackend::set_tooltip(NativeHandle handle, std::string_view text) {
  live_view(handle, "set_tooltip").tooltip = std::string(text);
  record(fmt::format("set_tooltip({}, \"{}\")", handle, text));
}

// Moves no focus between views. If reports_focus is set, it queues the focus_changed event a
// native control would send, with payload 1 for focused and 0 for not. The log line has the node's
// index, the event its full word.
void FakeBackend::set_focused(NativeHandle handle, tree::NodeId node, bool focused) {
  record(fmt::format("set_focused({}, {}, {})", handle, node.index, focused));
  if (!reports_focus) return;
  orv_core::BackendEvent event;
  event.kind = orv_core::tree::event_kind::focus_changed;
  event.node_word = node.to_word();
  event.payload = AnyValue::of(std::uint8_t{focused});
  events_.push_back(std::move(event));
}

void FakeBackend::set_focusable(NativeHandle handle, tree::NodeId node, bool focusable) {
  record(fmt::format("set_focusable({}, {}, {})", handle, node.index, focusable));
}

// Imitates a native control that has to be recreated to change a setting. The new view takes over
// kind, context word, children and place in the parent; other fields, such as opacity or frame,
// start at their defaults. The caller must go on with the returned handle.
orv_core::Rebuild FakeBackend::rebuild(NativeHandle old_handle) {
  // A copy, because the old entry is still needed as it was while the new view is filled in and
  // the old one is emptied.
  FakeView old = live_view(old_handle, "rebuild");
  NativeHandle fresh = new_view(old.kind, old.context_word);
  FakeView& replacement = views_[fresh];
  replacement.children = old.children;
  for (NativeHandle child : replacement.children) views_[child].parent = fresh;
  if (old.parent) {
    auto& siblings = views_[*old.parent].children;
    // Replaced in place, so sibling order holds: with children 4, 5, 6, rebuilding 5 as 9 gives 4,
    // 9, 6.
    std::replace(siblings.begin(), siblings.end(), old_handle, fresh);
    replacement.parent = old.parent;
  }
  FakeView& retired = views_[old_handle];
  // The children now belong to the new view, so the retired one must not list them as well.
  retired.children.clear();
  retired.parent.reset();
  retired.disposed = true;
  return {true, fresh};
}

orv_core::Rebuild FakeBackend::set_selectable(NativeHandle handle, bool selectable) {
  record(fmt::format("set_selectable({}, {})", handle, selectable));
  // The flag works once: exchange clears it, so the next call returns the same handle with false
  // unless the test sets it again.
  if (!std::exchange(rebuild_selectable, false)) return {false, handle};
  return rebuild(handle);
}

orv_core::Rebuild FakeBackend::set_secure(NativeHandle handle, const orv_core::TextEntryOptions&) {
  record(fmt::format("set_secure({})", handle));
  // One-shot, in the same way as rebuild_selectable.
  if (!std::exchange(rebuild_secure, false)) return {false, handle};
  return rebuild(handle);
}

void FakeBackend::set_cursor(NativeHandle handle, const orv_core::CursorValue&) {
  record(fmt::format("set_cursor({})", handle));
}

void FakeBackend::set_window_drag_region(NativeHandle handle, bool is_region) {
  record(fmt::format("set_window_drag_region({}, {})", handle, is_region));
}

void FakeBackend::set_hit_slop(NativeHandle handle, tree::NodeId node, orv_core::EdgeInsets e) {
  record(fmt::format("set_hit_slop({}, {}, {} {} {} {})", handle, node.index, e.top, e.leading,
                     e.bottom, e.trailing));
}

void FakeBackend::set_opacity(NativeHandle handle, double opacity, const orv_core::Animation& animation) {
  live_view(handle, "set_opacity").opacity = opacity;
  record(fmt::format("set_opacity({}, {}, {})", handle, opacity, animation ? "animated" : "still"));
}

void FakeBackend::set_transform(NativeHandle handle, const orv_geometry::Transform&, double width,
                                double height, const orv_core::Animation& animation) {
  record(fmt::format("set_transform({}, {}, {}, {})", handle, width, height,
                     animation ? "animated" : "still"));
}

void FakeBackend::set_visible(NativeHandle handle, bool visible) {
  live_view(handle, "set_visible").visible = visible;
  record(fmt::format("set_visible({}, {})", handle, visible));
}

void FakeBackend::set_enabled(NativeHandle handle, tree::NodeId node, bool enabled) {
  live_view(handle, "set_enabled").enabled = enabled;
  record(fmt::format("set_enabled({}, {}, {})", handle, node.index, enabled));
}

void FakeBackend::set_canvas_commands(NativeHandle handle, const std::vector<orv_spec::DrawItem>& items,
                                      double width, double height) {
  record(fmt::format("set_canvas_commands({}, {} items, {}, {})", handle, items.size(), width, height));
  canvas_items[handle] = items;
}

// The callback waits under its own id until fire_frames takes it, and each id is used once.
orv_core::FrameRequest FakeBackend::request_frame(NativeHandle handle, orv_core::FrameCallback callback) {
  std::uint64_t id = next_frame_id_++;
  frames_.emplace(id, std::move(callback));
  record(fmt::format("request_frame({}) -> {}", handle, id));
  // The request can outlive the backend, so the function holds a weak pointer to lifetime_ and
  // touches frames_ only while that is still alive.
  return orv_core::FrameRequest([this, id, alive = std::weak_ptr<char>(lifetime_)] {
    if (alive.lock()) frames_.erase(id);
  });
}

void FakeBackend::show_toast(NativeHandle handle, std::string_view text) {
  record(fmt::format("show_toast({}, \"{}\")", handle, text));
}

// A repeated call for the same view and kind leaves no line in the log, so tests counting these
// lines see one per pair.
void FakeBackend::enable_gesture(NativeHandle handle, tree::NodeId node, std::uint8_t kind) {
  // Like the native recogniser set: a kind is enabled once per view.
  if (!gestures_.insert({handle, kind}).second) return;
  record(fmt::format("enable_gesture({}, {}, {})", handle, node.index, kind));
}

void FakeBackend::announce(std::string_view text, bool assertive) {
  record(fmt::format("announce(\"{}\", {})", text, assertive));
}

// ---- geometry ----

orv_core::layout::Size FakeBackend::native_size(NativeHandle, std::string_view kind,
                                                orv_core::layout::Proposal proposal) {
  // A list takes the size it is offered, with 0 for an open side: a proposal of width 300 and no
  // height gives 300 by 0. Other kinds get the size the test set, or an empty one.
  if (kind == "orv.list") return {proposal.width.value_or(0), proposal.height.value_or(0)};
  auto it = native_sizes.find(kind);
  return it == native_sizes.end() ? orv_core::layout::Size{} : it->second;
}

std::optional<double> FakeBackend::native_baseline(NativeHandle, std::string_view kind, double) {
  auto it = native_baselines.find(kind);
  return it == native_baselines.end() ? std::nullopt : std::optional<double>(it->second);
}

// Stores the final frame at once, even with an animation; the log line tells the two apart as
// animated or still.
void FakeBackend::set_view_frame(NativeHandle handle, orv_core::layout::Rect frame,
                                 const orv_core::Animation& animation) {
  live_view(handle, "set_view_frame").frame = frame;
  record(fmt::format("set_view_frame({}, {} {} {} {}, {})", handle, frame.x, frame.y, frame.width,
                     frame.height, animation ? "animated" : "still"));
}

void FakeBackend::resize_view(NativeHandle handle, double width, double height) {
  record(fmt::format("resize_view({}, {}, {})", handle, width, height));
}

void FakeBackend::set_content_size(NativeHandle handle, double width, double height) {
  record(fmt::format("set_content_size({}, {}, {})", handle, width, height));
}

void FakeBackend::scroll_to(NativeHandle handle, orv_core::layout::Rect rect, bool animated) {
  record(fmt::format("scroll_to({}, {} {} {} {}, {})", handle, rect.x, rect.y, rect.width,
                     rect.height, animated ? "animated" : "still"));
}

// ---- windows ----

std::expected<NativeHandle, std::string> FakeBackend::open_window(tree::NodeId root,
                                                                  const orv_core::WindowSpec& spec,
                                                                  bool without_menu_bar) {
  record(fmt::format("open_window({}, \"{}\", {}, {}, {})", root.index, spec.title, spec.width,
                     spec.height, without_menu_bar));
  // The call is recorded before this check, so a refused attempt still shows in the log, but no
  // view is made for it.
  if (open_window_failure) return std::unexpected(*open_window_failure);
  return new_view("window", root.to_word());
}

void FakeBackend::request_window_close(NativeHandle handle) {
  record(fmt::format("request_window_close({})", handle));
}
void FakeBackend::raise_window(NativeHandle handle) { record(fmt::format("raise_window({})", handle)); }
void FakeBackend::set_window_title(NativeHandle handle, std::string_view title) {
  record(fmt::format("set_window_title({}, \"{}\")", handle, title));
}
void FakeBackend::apply_window_update(NativeHandle handle, const orv_core::WindowUpdate& update) {
  record(fmt::format("apply_window_update({}, {})", handle, describe_update(update)));
}
// Answers from window_frames, which the test fills; frames given to set_view_frame do not show up
// here.
std::optional<orv_core::layout::Rect> FakeBackend::window_frame(NativeHandle handle) {
  auto it = window_frames.find(handle);
  return it == window_frames.end() ? std::nullopt : std::optional(it->second);
}
std::optional<orv_core::layout::Size> FakeBackend::main_window_content_size() {
  return content_size_answer;
}
orv_core::PngResult FakeBackend::snapshot_view() {
  record("snapshot_view()");
  if (snapshot_failure) return std::unexpected(*snapshot_failure);
  return snapshot_bytes;
}
orv_core::PngResult FakeBackend::snapshot_window(NativeHandle handle) {
  record(fmt::format("snapshot_window({})", handle));
  if (snapshot_failure) return std::unexpected(*snapshot_failure);
  return snapshot_bytes;
}

// ---- system appearance and host services ----

bool FakeBackend::is_dark_mode() { return dark_mode; }
// A role past the end of system_colors gives a default colour instead of reading out of range.
orv_geometry::Rgba FakeBackend::system_color(std::uint8_t role) {
  return role < system_colors.size() ? system_colors[role] : orv_geometry::Rgba{};
}
bool FakeBackend::reduce_motion() { return reduce_motion_answer; }
void FakeBackend::set_color_scheme(std::uint8_t scheme) {
  record(fmt::format("set_color_scheme({})", scheme));
}
double FakeBackend::text_scale() { return text_scale_answer; }
std::uint8_t FakeBackend::primary_pointer() { return primary_pointer_answer; }
// A value outside the table counts as Unsupported, whereas set_capability uses at() and throws for
// one.
Support FakeBackend::capability(Cap cap) {
  auto index = static_cast<std::size_t>(cap);
  return index < capabilities.size() ? capabilities[index] : Support::Unsupported;
}
void FakeBackend::set_capability(Cap cap, Support support) {
  capabilities.at(static_cast<std::size_t>(cap)) = support;
}
std::vector<std::string> FakeBackend::font_families() { return font_family_list; }
std::optional<orv_spec::TextMetrics> FakeBackend::measure_text(std::string_view text, double width,
                                                               const orv_core::TextStyle&) {
  return text_measurer ? text_measurer(text, width) : std::nullopt;
}
std::vector<orv_core::Monitor> FakeBackend::monitors() { return monitor_list; }
bool FakeBackend::is_idle() { return idle; }
// Logs which alternative the badge holds, not its content.
void FakeBackend::set_app_badge(const orv_core::AppBadge& badge) {
  record(fmt::format("set_app_badge({})", badge.value.index()));
}
void FakeBackend::set_app_progress(orv_core::AppProgressKind kind, double value) {
  record(fmt::format("set_app_progress({}, {})", static_cast<int>(kind), value));
}
void FakeBackend::set_status_items(const orv_core::StatusItems&) { record("set_status_items()"); }
void FakeBackend::set_keep_running(bool keep) { record(fmt::format("set_keep_running({})", keep)); }
void FakeBackend::set_jump_list(const orv_core::LauncherShortcutItems&) { record("set_jump_list()"); }
void FakeBackend::present(std::uint64_t presentation_id, const orv_core::PresentationRequest&) {
  record(fmt::format("present({})", presentation_id));
}
void FakeBackend::dismiss_presented(orv_core::PresentationHandle handle) {
  record(fmt::format("dismiss_presented({})", handle));
}
void FakeBackend::open_url(std::string_view url) { record(fmt::format("open_url({})", url)); }
void FakeBackend::share(const orv_core::ShareItems&, std::optional<NativeHandle> anchor) {
  record(anchor ? fmt::format("share({})", *anchor) : std::string("share(none)"));
}

// ---- images ----

void FakeBackend::image_decode(std::uint64_t request_id, std::uint64_t image_id,
                               std::vector<std::uint8_t> bytes) {
  record(fmt::format("image_decode({}, {}, {} bytes)", request_id, image_id, bytes.size()));
  auto size = orv_spec::checked_image_size(bytes);
  if (!size) {
    // A failed decode also removes an earlier record under this id, so image_record then returns
    // nothing.
    images_.erase(image_id);
    queue_event(39, AnyValue::of(std::pair{request_id, orv_spec::ImageError::NotDecodable}));
    return;
  }
  auto format = orv_spec::image_format(bytes);
  // Alpha is judged by format alone: JPEG and BMP count as opaque, any other format as having
  // alpha, whatever the pixels hold.
  bool alpha = format != orv_spec::ImageFormat::Jpeg && format != orv_spec::ImageFormat::Bmp;
  orv_core::ImageInfo info{size->width, size->height, 1.0, static_cast<std::uint8_t>(format), alpha};
  images_[image_id] = info;
  queue_event(39, AnyValue::of(std::pair{request_id, info}));
}

std::optional<orv_core::ImageInfo> FakeBackend::image_record(std::uint64_t image_id) {
  auto it = images_.find(image_id);
  return it == images_.end() ? std::nullopt : std::optional(it->second);
}

// The image must have a record, from a decode or a drawing. The bytes sent back are
// snapshot_bytes, the same ones the snapshot calls return, and not an encoding of that image.
void FakeBackend::export_image(std::uint64_t request_id, std::uint64_t image_id,
                               const orv_core::ExportOptions&) {
  record(fmt::format("export_image({}, {})", request_id, image_id));
  if (!images_.contains(image_id)) {
    queue_event(40, AnyValue::of(std::pair{request_id, orv_spec::ImageError::CannotEncode}));
    return;
  }
  queue_event(40, AnyValue::of(std::pair{request_id, snapshot_bytes}));
}

std::vector<std::uint8_t> FakeBackend::export_formats() { return {0}; }

void FakeBackend::release_image(std::uint64_t image_id) {
  record(fmt::format("release_image({})", image_id));
  images_.erase(image_id);
}

void FakeBackend::render_drawing(std::uint64_t request_id, std::uint64_t image_id,
                                 std::vector<orv_spec::DrawItem> items, double width,
                                 double height, double scale) {
  record(fmt::format("render_drawing({}, {}, {} items)", request_id, image_id, items.size()));
  // Stored before the failure check, so a test can look at the items of a drawing that was made to
  // fail.
  rendered_items[image_id] = std::move(items);
  if (render_failure) {
    queue_event(41, AnyValue::of(std::pair{request_id, *render_failure}));
    return;
  }
  // The record holds pixel dimensions, while width and height come in unscaled; the scale is kept
  // beside them.
  auto pixels = orv_spec::pixel_size_for_scale(width, height, scale);
  orv_core::ImageInfo info{pixels.width, pixels.height, scale, 255, true};
  images_[image_id] = info;
  queue_event(41, AnyValue::of(std::pair{request_id, info}));
}

}  // namespace orv::testing
