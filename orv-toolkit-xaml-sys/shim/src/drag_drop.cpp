#include "drag_drop.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "control_names.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/hit_test.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_transfer::State;
using orv_ui::DragEvent;
using orv_ui::DragEventRef;
using orv_ui::Point;

// The registry's reference: destroying the element erases it, and that
// ends the state for every handler still holding it.
struct StateEntry {
  std::shared_ptr<State> state;
  StateEntry() = default;
  StateEntry(StateEntry&& other) noexcept : state(std::move(other.state)) {}
  StateEntry& operator=(StateEntry&& other) noexcept {
    end();
    state = std::move(other.state);
    return *this;
  }
  ~StateEntry() { end(); }
  void end() {
    if (state) state->alive = false;
  }
};

SideTable<StateEntry> states;

std::shared_ptr<State> state_of(ElementHandle* handle, Element& e) {
  StateEntry& entry = states[&e];
  if (!entry.state) entry.state = std::make_shared<State>();
  entry.state->element = handle;  // the backend's latest handle of it
  return entry.state;
}

DragEvent& drag_of(EventArgs& args) { return *std::get<DragEventRef>(args.payload); }
Point local(const Element& e, Point window_point) { return e.transform_to_window().inverse().apply(window_point); }

bool accepts(const State& s, Element& e, DragEvent& drag) {
  if (!s.alive || !s.accept || !(drag.allowed_operations & orv_ui::kOperationCopy) || !drag.data) return false;
  Point p = local(e, drag.position);
  std::string types = type_list(*drag.data);
  return s.accept(s.element, p.x, p.y, types.c_str(), is_own_drag(*drag.data));
}

void wire_source(Element& e, const std::shared_ptr<State>& s) {
  e.add_handler(Event::drag_starting, [s](Element& self, EventArgs& args) {
    DragEvent& drag = drag_of(args);
    if (!s->alive || !s->payload) {
      drag.cancel = true;
      return;
    }
    Point p = local(self, drag.position);
    uint64_t length = 0;
    uint8_t* bytes = s->payload(s->element, p.x, p.y, &length);
    if (!bytes) {
      drag.cancel = true;
      return;
    }
    orv_ui::Bytes copy(bytes, bytes + length);
    if (s->release) s->release(bytes, length);
    auto done = drag.take_deferral();
    auto filled = fill_package(*drag.data, copy);
    if (!filled) current_drag_identifier().clear();
    if (!filled || !s->alive) drag.cancel = true;
    done();
  });
  e.add_handler(Event::drop_completed, [](Element&, EventArgs&) { current_drag_identifier().clear(); });
}

void wire_target(Element& e, const std::shared_ptr<State>& s) {
  auto over = [s](Element& self, EventArgs& args) {
    DragEvent& drag = drag_of(args);
    bool yes = accepts(*s, self, drag);
    drag.accepted_operation = yes ? orv_ui::kOperationCopy : orv_ui::kOperationNone;
    if (yes) args.handled = true;
  };
  e.add_handler(Event::drag_enter, over);
  e.add_handler(Event::drag_over, over);
  e.add_handler(Event::drag_leave, [s](Element&, EventArgs&) {
    if (s->alive && s->leave) s->leave(s->element);
  });
  e.add_handler(Event::drop, [s](Element& self, EventArgs& args) {
    DragEvent& drag = drag_of(args);
    drag.accepted_operation = orv_ui::kOperationNone;
    if (!accepts(*s, self, drag)) return;
    args.handled = true;
    Point p = local(self, drag.position);
    auto done = drag.take_deferral();
    bool own = is_own_drag(*drag.data);
    auto payload = read_package(*drag.data);
    const bool readable = payload && payload->size() <= kMaxTransferBytes;
    if (readable && s->alive && s->bytes && s->bytes(s->element, p.x, p.y, payload->data(), payload->size(), own))
      drag.accepted_operation = orv_ui::kOperationCopy;
    // A drop ends the hover, and only the bytes callback tells the backend
    // so: a drop refused unread says it by the leave callback.
    if (!readable && s->alive && s->leave) s->leave(s->element);
    done();
  });
}

// --- Drags from other programs --------------------------------------------

struct OutsideDragState {
  std::shared_ptr<State> current;  // the target the drag is over
};
OutsideDragState outside;

struct OutsideTarget {
  std::shared_ptr<State> state;
  Point at;  // relative to the target
};

std::optional<OutsideTarget> target_under(orv_ui::Window& window, Point point) {
  for (Element* e : orv_ui::elements_at(window, point)) {
    StateEntry* entry = states.find(e);
    if (entry && entry->state && entry->state->alive && entry->state->accept) return OutsideTarget{entry->state, local(*e, point)};
  }
  return std::nullopt;
}

void leave_current() {
  if (auto current = std::exchange(outside.current, nullptr); current && current->alive && current->leave)
    current->leave(current->element);
}

bool outside_accepts(const OutsideTarget& t, const orv_ui::DataPackage& data) {
  std::string types = outside_type_list(data);
  return t.state->accept(t.state->element, t.at.x, t.at.y, types.c_str(), false);
}

// The main window hands what other programs drop on it to the target
// under the point.
void receive_outside_drops() {
  OrvHostWindow* main = host().main_record.get();
  if (!main || !main->window || main->window->on_outside_drop) return;
  orv_ui::Window* window = main->window;
  window->on_outside_drop = [window](const orv_ui::OutsideDropInput& drop) {
    outside_drag(*window, OutsideDrag::drop, drop.position, drop.data.get());
  };
}

}  // namespace

void drag_source(ElementHandle* element, OrvXamlDragPayloadCallback payload, OrvXamlDragReleaseCallback release) {
  Element* e = element_of(element);
  if (!e) return;
  auto s = state_of(element, *e);
  s->payload = payload;
  s->release = release;
  make_hit_testable(*e);
  e->set(orv_ui::Prop::can_drag, true);
  // Later calls only replace the callbacks: wired twice, every drag would
  // start twice.
  if (!std::exchange(s->source_wired, true)) wire_source(*e, s);
}

void drop_target(ElementHandle* element, OrvXamlDropAcceptCallback accept, OrvXamlDropBytesCallback bytes,
                 OrvXamlElementCallback leave) {
  Element* e = element_of(element);
  if (!e) return;
  auto s = state_of(element, *e);
  s->accept = accept;
  s->bytes = bytes;
  s->leave = leave;
  receive_outside_drops();
  make_hit_testable(*e);
  e->set(orv_ui::Prop::allow_drop, true);
  // Later calls only replace the callbacks: wired twice, every drop would
  // arrive twice.
  if (!std::exchange(s->target_wired, true)) wire_target(*e, s);
}

std::string outside_type_list(const orv_ui::DataPackage& data) {
  std::string list;
  if (data.storage_items()) list += "text/uri-list\n";
  if (data.text()) list += "text/plain\n";
  for (const std::string& name : data.available_formats())
    if (name.find('/') != name.npos && name.size() <= kMaxTypeName) list += name + "\n";
  return list;
}

orv_ui::Bytes read_outside_data(const orv_ui::DataPackage& data) {
  if (const orv_ui::Bytes* own = data.data(kTransferFormat); own && own->size() > 7 && own->size() <= kMaxTransferBytes)
    return *own;
  std::vector<Representation> collected;
  if (const auto& files = data.storage_items()) {
    std::string lines;
    for (std::size_t i = 0; i < files->size() && i < kMaxRepresentations; ++i) lines += file_uri_line((*files)[i]);
    if (!lines.empty()) collected.push_back({std::string(kUriList), orv_ui::Bytes(lines.begin(), lines.end())});
  }
  // A text past the limit is not read, as no other block is; the rest still
  // comes. Text is UTF-8 up to its first NUL, as the platform converts it.
  if (const auto& text = data.text(); text && text->size() <= kMaxTransferBytes) {
    std::string converted = orv::utf8::sanitize(std::string_view(text->c_str()));
    if (converted.size() <= kMaxTransferBytes)
      collected.push_back({std::string(kPlainText), orv_ui::Bytes(converted.begin(), converted.end())});
  }
  uint64_t total = 0;
  for (const std::string& name : data.available_formats()) {
    if (collected.size() >= kMaxRepresentations) break;
    if (name == kTransferFormat || name.find('/') == name.npos || name.size() > kMaxTypeName) continue;
    if (std::any_of(collected.begin(), collected.end(), [&](const Representation& r) { return r.name == name; })) continue;
    const orv_ui::Bytes* bytes = data.data(name);
    if (!bytes || bytes->size() > kMaxTransferBytes || total + bytes->size() > kMaxTransferBytes) continue;
    total += bytes->size();
    collected.push_back({name, *bytes});
  }
  return encode_payload(collected);
}

void outside_drag(orv_ui::Window& window, OutsideDrag phase, Point point, const orv_ui::DataPackage* data) {
  if (phase == OutsideDrag::leave || !data) return leave_current();
  auto target = target_under(window, point);
  if (phase == OutsideDrag::over) {
    if (outside.current && (!target || target->state != outside.current)) leave_current();
    if (!target) return;
    outside.current = target->state;
    (void)outside_accepts(*target, *data);
    return;
  }
  // A drop reaches only a target that accepts it.
  bool accepted = false, given = false;
  if (target && target->state->bytes && outside_accepts(*target, *data)) {
    accepted = true;
    orv_ui::Bytes payload = read_outside_data(*data);
    bool empty = payload == encode_payload({});
    given = !empty && payload.size() <= kMaxTransferBytes && target->state->alive;
    if (given)
      target->state->bytes(target->state->element, target->at.x, target->at.y, payload.data(), payload.size(), false);
  }
  // The hover ends where the last move left it, whichever target took the
  // drop. Only the bytes callback tells a target that a drop ended its
  // hover: one that accepted a drop with nothing readable for it is told by
  // the leave callback, as an in-app drop refused unread is.
  if (accepted && !given && target->state != outside.current && target->state->alive && target->state->leave)
    target->state->leave(target->state->element);
  leave_current();
}

void reset_transfer() {
  outside = {};
  states.clear();
  current_drag_identifier().clear();
}

}  // namespace orv_toolkit_xaml_sys::shim
