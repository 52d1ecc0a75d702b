/*
 * Turns a native event into one line of text: the name of its kind, then its payload's fields in
 * parentheses. The payload is type-erased, so payload() tries the types it knows one after another
 * and formats the first that matches. describe_event() puts the two together and leaves the
 * parentheses out when the payload gives no text.
 */
#include "orv/testing/describe_event.hpp"

#include <fmt/format.h>

#include "orv/core/tree/event_kinds.hpp"

namespace orv::testing {
namespace {

namespace tree = orv_core::tree;
using orv_geometry::Point;

std::string point(Point p) { return fmt::format("{}, {}", p.x, p.y); }

// The quotes keep an empty string, shown as "", apart from an absent one, shown as a bare none.
std::string event_text(const std::optional<std::string>& s) { return s ? fmt::format("\"{}\"", *s) : "none"; }

// An empty result means there is nothing to show, while "?" stands for a payload whose type has no
// branch here. Fields print without names, so their order in each format string is what a reader
// of the text relies on.
std::string payload(const tree::NativeEvent& event) {
  const tree::AnyValue& v = event.payload;
  if (!v.has_value()) return "";
  if (auto* p = v.get_if<Point>()) return point(*p);
  if (auto* p = v.get_if<tree::PressEvent>()) return fmt::format("{}; {}", point(p->position), p->pressed);
  if (auto* p = v.get_if<tree::DragEvent>())
    return fmt::format("{}; {}; {}", point(p->position), point(p->translation), p->phase);
  if (auto* p = v.get_if<tree::PinchEvent>()) return fmt::format("{}; {}; {}", p->scale, point(p->position), p->phase);
  if (auto* p = v.get_if<tree::RotateEvent>()) return fmt::format("{}; {}; {}", p->angle, point(p->position), p->phase);
  if (auto* p = v.get_if<tree::PanEvent>())
    return fmt::format("{}; {}; {}", point(p->increment), point(p->position), p->phase);
  if (auto* p = v.get_if<tree::HoverEvent>()) return fmt::format("{}; {}", point(p->position), p->phase);
  if (auto* p = v.get_if<tree::GestureReport>()) return fmt::format("{}; {}", p->gesture_kind, point(p->value));
  if (auto* p = v.get_if<tree::TouchesEvent>()) {
    std::string out;
    // Touches are joined by a single space: out is still empty at the first record, so only later
    // ones get the separator. A list without touches gives an empty text.
    for (const tree::TouchRecord& t : *p)
      out += fmt::format("{}[{}; {}; {}; {}]", out.empty() ? "" : " ", point(t.position), t.identifier, t.force,
                         t.phase);
    return out;
  }
  if (auto* p = v.get_if<tree::KeyEvent>())
    return fmt::format("{}; {}; {}; {}", event_text(p->characters), p->key, p->phase, p->modifiers);
  if (auto* p = v.get_if<tree::RowExpansion>()) return fmt::format("{}; {}", p->row, p->expanded);
  if (auto* p = v.get_if<std::string>()) return event_text(*p);
  if (auto* p = v.get_if<double>()) return fmt::format("{}", *p);
  if (auto* p = v.get_if<bool>()) return fmt::format("{}", *p);
  if (auto* p = v.get_if<std::uint8_t>()) return fmt::format("{}", *p);
  if (auto* p = v.get_if<std::int64_t>()) return fmt::format("{}", *p);
  if (auto* p = v.get_if<std::uint64_t>()) return fmt::format("{}", *p);
  return "?";
}

}  // namespace

std::string describe_event(const tree::NativeEvent& event) {
  std::string out(tree::event_kind_name(event.kind));
  if (std::string fields = payload(event); !fields.empty()) out += "(" + fields + ")";
  return out;
}

}  // namespace orv::testing
