/*
 * Turns a case into a protocol step by building the JSON object for that step and passing it
 * through the protocol's own reader, so the reader decides what is valid. Each case kind has a
 * form overload that supplies the op, the members and a short summary, and form_of picks the
 * overload from the variant. declarations_to_steps adds the op and reads the object, while
 * case_summary takes the summary alone, so conversion errors and run failures name a case in the
 * same words.
 */
#include "orv/script/conformance/cases.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "orv/json/array.hpp"
#include "orv/json/object.hpp"
#include "orv/script_protocol/step_read.hpp"

namespace orv_script::conformance {
namespace {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;

// A case's step object before reading: its op, its members besides "op",
// and its summary.
struct Form {
  // A view, not a copy: the overloads below pass string literals, which outlive the Form. An op
  // built at run time would dangle.
  std::string_view op;
  Object members;
  std::string summary;
};

std::string with(std::string_view word, std::string_view field) { return fmt::format("{} {}", word, field); }

Value text(const std::string& t) { return Value(t); }
// NaN and the infinities become null, since JSON has no number for them.
Value number(double v) { return std::isfinite(v) ? Value(v) : Value(); }
Value point(const CasePoint& p) { return Value(Array{number(p.first), number(p.second)}); }
// In these overloads an unset optional becomes a null member, not an absent one, so the reader
// sees the key either way.
Value optional(const std::optional<std::string>& t) { return t ? text(*t) : Value(); }
Value optional(const std::optional<double>& v) { return v ? number(*v) : Value(); }
Value optional(const std::optional<bool>& b) { return b ? Value(*b) : Value(); }
Value optional(const std::optional<std::uint64_t>& i) { return i ? Value(*i) : Value(); }
Value optional(const std::optional<CasePoint>& p) { return p ? point(*p) : Value(); }
Value points(const std::vector<CasePoint>& list) {
  Array items;
  for (const CasePoint& p : list) items.push_back(point(p));
  return Value(std::move(items));
}
Value texts(const std::vector<std::string>& list) {
  Array items;
  for (const std::string& t : list) items.push_back(text(t));
  return Value(std::move(items));
}

// The id-only kinds share one shape: op, {id}, "<op> <id>".
Form by_id(std::string_view op, const std::string& id, Object members = {}) {
  // The id is written last and replaces an "id" already among the members. Op "tap" with id "ok"
  // gives the member id "ok" and the summary "tap ok".
  members.insert_or_assign("id", text(id));
  return {op, std::move(members), with(op, id)};
}

Form form(const ck::Tap& c) { return by_id("tap", c.id); }
Form form(const ck::Input& c) { return by_id("input", c.id, {{"text", text(c.text)}}); }
Form form(const ck::Toggle& c) { return by_id("toggle", c.id, {{"value", Value(c.value)}}); }
Form form(const ck::SetValue& c) { return by_id("set_value", c.id, {{"value", number(c.value)}}); }
Form form(const ck::Select& c) { return by_id("select", c.id, {{"index", Value(c.index)}}); }
Form form(const ck::Focus& c) { return by_id("focus", c.id); }
Form form(const ck::Submit& c) { return by_id("submit", c.id); }
Form form(const ck::Navigate& c) { return {"navigate", {{"route", text(c.route)}}, with("navigate", c.route)}; }
Form form(const ck::WaitIdle&) { return {"wait_idle", {}, "wait_idle"}; }
Form form(const ck::Pause& c) { return {"pause", {{"secs", number(c.secs)}}, "pause"}; }
Form form(const ck::Screenshot& c) {
  // The summary says "shot" while the op is "screenshot", so a failure reads "shot home: ..." for
  // a shot named "home".
  return {"screenshot", {{"name", text(c.name)}, {"in_process", Value(true)}}, with("shot", c.name)};
}
Form form(const ck::AssertText& c) { return by_id("assert_text", c.id, {{"text", text(c.text)}}); }
Form form(const ck::AssertVisible& c) { return by_id("assert_visible", c.id); }
Form form(const ck::AssertMissing& c) { return by_id("assert_missing", c.id); }
Form form(const ck::AssertHidden& c) { return by_id("assert_hidden", c.id); }
// Hover and HoverLeave share one op and one summary. The members tell them apart: "at", null when
// no point is given, against "leave".
Form form(const ck::Hover& c) { return by_id("hover", c.id, {{"at", optional(c.at)}}); }
Form form(const ck::HoverLeave& c) { return by_id("hover", c.id, {{"leave", Value(true)}}); }
Form form(const ck::Pan& c) { return by_id("pan", c.id, {{"by", point(c.by)}}); }
Form form(const ck::Pinch& c) { return by_id("pinch", c.id, {{"scale", number(c.scale)}}); }
Form form(const ck::Rotate& c) { return by_id("rotate", c.id, {{"rotation", number(c.rotation)}}); }
Form form(const ck::Drag& c) { return by_id("drag", c.id, {{"from", point(c.from)}, {"to", point(c.to)}}); }
// Same op and summary as a plain tap; only the "at" member differs.
Form form(const ck::TapAt& c) { return by_id("tap", c.id, {{"at", point(c.at)}}); }
// The id is optional here, so by_id does not fit. The id may be null and the summary names the key
// instead.
Form form(const ck::Key& c) { return {"key", {{"id", optional(c.id)}, {"key", text(c.key)}}, with("key", c.key)}; }
Form form(const ck::KeyPhase& c) {
  return {"key", {{"id", optional(c.id)}, {"key", text(c.key)}, {"phase", text(c.phase)}}, with("key", c.key)};
}
Form form(const ck::Press& c) { return by_id("press", c.id, {{"release", Value(c.release)}}); }
Form form(const ck::LongPress& c) { return by_id("long_press", c.id); }
Form form(const ck::DoubleTap& c) { return by_id("double_tap", c.id); }
Form form(const ck::Touches& c) {
  return by_id("touches", c.id, {{"points", points(c.points)}, {"phase", text(c.phase)}});
}
Form form(const ck::DragVelocity& c) {
  // A drag with one more member, the velocity; op and summary are those of Drag.
  return by_id("drag", c.id, {{"from", point(c.from)}, {"to", point(c.to)}, {"velocity", point(c.velocity)}});
}
Form form(const ck::Pointer& c) { return {"pointer", {{"kind", text(c.kind)}}, with("pointer", c.kind)}; }
// Text and file drops share the op "drop" and differ in their members; only the text form sends a
// phase.
Form form(const ck::DropText& c) { return by_id("drop", c.id, {{"text", text(c.text)}, {"phase", text(c.phase)}}); }
Form form(const ck::DropFiles& c) { return by_id("drop", c.id, {{"files", texts(c.files)}}); }
Form form(const ck::AssertAnnounced& c) {
  return {"assert_announced", {{"text", text(c.text)}}, with("assert_announced", c.text)};
}
// AssertNumber and AssertChecked both send assert_value, and the JSON type of "value", number or
// boolean, is what separates them. Keep the boolean out of number(), which would turn true into 1.
Form form(const ck::AssertNumber& c) { return by_id("assert_value", c.id, {{"value", number(c.value)}}); }
Form form(const ck::AssertChecked& c) { return by_id("assert_value", c.id, {{"value", Value(c.value)}}); }
Form form(const ck::AssertFocused& c) { return by_id("assert_focused", c.id, {{"focused", Value(c.focused)}}); }
Form form(const ck::AssertRoute& c) {
  return {"assert_route", {{"route", text(c.route)}}, with("assert_route", c.route)};
}
Form form(const ck::A11yAudit& c) { return {"a11y_audit", {{"id", optional(c.id)}}, "a11y_audit"}; }
Form form(const ck::AssertNative& c) {
  // Expectations that are not set go out as null. The follow-up to a text case for id "name" with
  // text "Ann" sends text "Ann" and null for number, checked, enabled and visible.
  return by_id("assert_native", c.id,
               {{"text", optional(c.text)}, {"number", optional(c.number)}, {"checked", optional(c.checked)},
                {"enabled", optional(c.enabled)}, {"visible", optional(c.visible)}});
}
Form form(const ck::AssertFrame& c) {
  return by_id("assert_frame", c.id,
               {{"width", optional(c.width)}, {"height", optional(c.height)}, {"x", optional(c.x)},
                {"y", optional(c.y)}, {"relative_to", optional(c.relative_to)},
                {"tolerance", optional(c.tolerance)}});
}
Form form(const ck::AssertDisplayed& c) {
  return by_id("assert_displayed", c.id,
               {{"opacity", optional(c.opacity)},
                {"tx", c.translation ? number(c.translation->first) : Value()},
                {"ty", c.translation ? number(c.translation->second) : Value()},
                {"width", optional(c.width)},
                {"height", optional(c.height)},
                {"background", c.background ? text(color_to_hex(*c.background)) : Value()},
                {"tolerance", optional(c.tolerance)}});
}
Form form(const ck::SamplePixel& c) {
  // The colour is already text here and is passed on as it stands, unlike the background above,
  // which goes through color_to_hex.
  return by_id("sample_pixel", c.id, {{"x", number(c.x)}, {"y", number(c.y)}, {"color", text(c.color)}});
}
Form form(const ck::AssertOpenedUrl& c) {
  return {"assert_opened_url", {{"url", text(c.url)}}, with("assert_opened_url", c.url)};
}
Form form(const ck::Activate& c) { return by_id("activate", c.id, {{"index", Value(c.index)}}); }
Form form(const ck::Reorder& c) { return by_id("reorder", c.id, {{"from", Value(c.from)}, {"to", Value(c.to)}}); }
Form form(const ck::DeleteRow& c) { return by_id("delete_row", c.id, {{"row", Value(c.row)}}); }
Form form(const ck::SwipeRow& c) {
  return by_id("swipe_row", c.id,
               {{"row", Value(c.row)},
                {"action", Value(c.action)},
                {"edge", Value(c.edge == SwipeEdge::Leading ? "leading" : "trailing")}});
}
Form form(const ck::ScrollTo& c) {
  Object members;
  // An empty edge leaves the member out altogether, where the optional helpers would send null.
  if (!c.edge.empty()) members.insert_or_assign("edge", text(c.edge));
  return by_id("scroll_to", c.id, std::move(members));
}
Form form(const ck::Expand& c) {
  return {"expand",
          {{"id", text(c.id)}, {"row", text(c.row)}, {"expanded", Value(c.expanded)}},
          fmt::format("expand {} {}", c.id, c.row)};
}
Form form(const ck::NavBack&) { return {"nav_back", {}, "nav_back"}; }
Form form(const ck::TreeMove& c) {
  return {"tree_move",
          {{"id", text(c.id)}, {"row", text(c.row)}, {"parent", optional(c.parent)}, {"index", optional(c.index)}},
          fmt::format("tree_move {} {}", c.id, c.row)};
}
Form form(const ck::ContextMenu& c) {
  return {"context_menu", {{"id", text(c.id)}, {"item", text(c.item)}}, fmt::format("context_menu {} {}", c.id, c.item)};
}
Form form(const ck::Menu& c) { return by_id("menu", c.id); }
Form form(const ck::ToolbarItem& c) { return {"toolbar", {{"item", text(c.item)}}, with("toolbar", c.item)}; }
Form form(const ck::ToolbarToggle& c) {
  return {"toolbar", {{"item", text(c.item)}, {"on", Value(c.on)}}, with("toolbar", c.item)};
}
Form form(const ck::SetDialogMode& c) {
  // The mode is sent by its protocol name and is left out of the summary, so failures for
  // different modes begin alike.
  return {"dialog_mode", {{"mode", Value(orv_script_protocol::dialog_mode_name(c.mode))}}, "dialog_mode"};
}
Form form(const ck::AssertPresented& c) { return {"assert_presented", {{"title", optional(c.title)}}, "assert_presented"}; }
Form form(const ck::Respond& c) {
  // A button takes precedence; without one the answer is to dismiss. Together with RespondText the
  // op has three shapes, told apart by which member is present.
  if (c.button) return {"respond", {{"button", Value(*c.button)}}, "respond"};
  return {"respond", {{"dismiss", Value(true)}}, "respond"};
}
Form form(const ck::RespondText& c) { return {"respond", {{"text", text(c.text)}}, "respond"}; }

Form form_of(const ConformanceCase& c) {
  // The visit needs an overload for every alternative of the variant, so a new case kind without a
  // form does not compile.
  return std::visit([](const auto& kind) { return form(kind); }, c);
}

}  // namespace

std::expected<orv_script_protocol::Step, std::string> declarations_to_steps(const ConformanceCase& c) {
  Form f = form_of(c);
  // The op joins the members only here, so no overload has to repeat it as a member.
  f.members.insert_or_assign("op", Value(f.op));
  auto step = orv_script_protocol::read_step_from_value(Value(std::move(f.members)));
  // Only the members were moved out above, so the summary is still intact. A rejected tap on "ok"
  // reads "tap ok: " and then the reader's message.
  if (!step) return std::unexpected(fmt::format("{}: {}", f.summary, step.error().message));
  return std::move(*step);
}

std::string case_summary(const ConformanceCase& c) { return form_of(c).summary; }

std::string color_to_hex(const Colour& colour) {
  // Each channel is clamped to 0..1 and scaled to 0..255: 0.5 gives 127.5, which rounds to 128, so
  // red 1, green 0.5, blue 0 is "#ff8000". A value of 1.2 ends as ff.
  const auto channel = [](double value) -> unsigned {
    // NaN has to be caught first, because it would pass through the clamps and converting it to an
    // integer is undefined.
    if (std::isnan(value)) return 0;
    const double scaled = std::round(std::clamp(value, 0.0, 1.0) * 255.0);  // half away from zero
    return static_cast<unsigned>(std::clamp(scaled, 0.0, 255.0));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", channel(colour.red), channel(colour.green), channel(colour.blue));
}

}  // namespace orv_script::conformance
