#include <chrono>
#include <array>
#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numbers>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/spec/image/image_error.hpp"
#include "orv/spec/node_kind.hpp"
#include "orv/toolkit_winui/anim_record.hpp"
#include "orv/toolkit_winui/capabilities.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/input_controls.hpp"
#include "orv/toolkit_winui/label_text.hpp"
#include "orv/toolkit_winui/native_children.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/toolkit_winui/navigation_hosting.hpp"
#include "orv/toolkit_winui/record_conversions.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// The node operations that map straight onto the shim: frames, scrolling,
// accessibility, system queries and requests, and the per-view settings.

namespace orv_toolkit_winui {
namespace {

constexpr std::uint8_t kHeadingRole = 5;
// Widths closer than this to the last fitted one do not fit a label again.
constexpr double kRefitThreshold = 0.25;

std::int32_t rounded(double value) { return to_shim_int(std::round(value)); }

std::string owned_text(char* text) {
  std::string copy = from_shim_text(text);
  std::free(text);
  return copy;
}

}  // namespace

void WinuiBackend::set_view_frame(orv_core::NativeHandle view, orv_core::layout::Rect frame,
                                  const orv_core::Animation& animation) {
  ElementHandle* element = element_of(view);
  if (winui_state().hosted_pages.borrow("hosted pages already borrowed")->contains(element)) {
    // A page a navigation element hosts directly fills its content area.
    orv_xaml_set_geometry(element, 0, 0, rounded(frame.width), 60);
    return;
  }
  if (is_native_list(element)) set_list_frame(element, frame.width, frame.height);
  if (animation) {
    const OwnedAnim anim = build_orv_anim(animation);
    // The same whole numbers as a frame set at once: an animation never
    // carries a value the shim's range or a not-a-number would garble.
    orv_xaml_set_geometry_animated(element, rounded(frame.x), rounded(frame.y), rounded(frame.width),
                                   rounded(frame.height), anim.get());
  } else {
    orv_xaml_set_geometry(element, rounded(frame.x), rounded(frame.y), rounded(frame.width),
                          rounded(frame.height));
  }
  std::optional<double> fitted;
  {
    const auto fits = winui_state().fit_texts.borrow("fit texts already borrowed");
    if (const auto it = fits->find(element); it != fits->end()) fitted = it->second.fitted_width;
  }
  if (fitted && std::abs(*fitted - frame.width) > kRefitThreshold) fit_label_text(element, frame.width);
}

void WinuiBackend::scroll_to(orv_core::NativeHandle view, orv_core::layout::Rect rect, bool animated) {
  orv_xaml_scroll_to(element_of(view), rect.x, rect.y, rect.width, rect.height, animated ? 1 : 0);
}

void WinuiBackend::set_accessibility(orv_core::NativeHandle view, const orv_spec::NodeProps& props) {
  ElementHandle* element = element_of(view);
  auto text = [](const std::optional<orv_spec::TextValue>& value) {
    return to_shim_text(value ? value->view() : std::string_view());
  };
  if (props.element_id) {
    const std::string id = text(props.element_id);
    orv_xaml_set_name(element, id.c_str());
  }
  const std::string label = text(props.label), hint = text(props.hint), value = text(props.value);
  const auto role = static_cast<std::uint32_t>(props.role);
  const std::int32_t level = role == kHeadingRole ? props.role_detail : 0;
  const std::int32_t state = props.hidden_a != 0 ? 1 : props.hidden_b;
  orv_xaml_semantics(element, label.c_str(), hint.c_str(), value.c_str(), role, level, state);
}

orv_core::AccessibilityDescription WinuiBackend::read_accessibility(orv_core::NativeHandle view) {
  OrvXamlSemantics record{};
  record.checked = record.enabled = record.visible = -1;
  orv_xaml_query_semantics(element_of(view), &record);
  orv_core::AccessibilityDescription description;
  // The texts are the shim's to free, whether or not they are used.
  std::string name = owned_text(record.name), status = owned_text(record.status);
  std::string shown = owned_text(record.text);
  std::string automation_id = owned_text(record.automation_id);
  if (record.valid == 0) return description;
  description.role = record.role >= 1 && record.role <= 12 ? static_cast<std::uint8_t>(record.role) : 0;
  if (description.role == kHeadingRole)
    description.level = static_cast<std::uint8_t>(std::clamp(record.heading_level, 1, 9));
  description.described = true;
  if (!automation_id.empty()) description.identifier = std::move(automation_id);
  description.text = std::move(shown);
  description.name = std::move(name);
  // The accessibility value is what the node declared, which the shim keeps
  // as the item status; the shown text is a different thing. The record
  // carries no help text.
  description.value = std::move(status);
  if (record.has_value != 0) description.number = record.value;
  if (record.has_bounds != 0) description.bounds = orv_core::layout::Rect{record.x, record.y, record.width, record.height};
  // -1: the control does not say.
  auto state = [](std::int32_t flag) { return flag < 0 ? std::nullopt : std::optional<bool>(flag != 0); };
  description.checked = state(record.checked);
  description.enabled = state(record.enabled);
  description.visible = state(record.visible);
  return description;
}

// The shim writes the groups it could read and says which by bits.
orv_core::NativeVisualState WinuiBackend::query_view(orv_core::NativeHandle view) {
  OrvXamlElementState record{};
  const std::int32_t parts = orv_xaml_query_element(element_of(view), &record);
  orv_core::NativeVisualState state;
  if (parts & 1) state.opacity = record.opacity;
  if (parts & 2) state.offset = std::pair{record.translate_x, record.translate_y};
  if (parts & 4) state.bounds = orv_core::layout::Rect{record.x, record.y, record.width, record.height};
  if (parts & 8) state.background = std::array{record.red, record.green, record.blue, record.alpha};
  return state;
}

bool WinuiBackend::is_idle() {
  if (lists_busy(std::chrono::steady_clock::now())) return false;
  return std::ranges::none_of(list_elements(), [](Element list) { return orv_winui_list_settling(list) != 0; });
}

void WinuiBackend::announce(std::string_view text, bool assertive) {
  const std::string message = to_shim_text(text);
  orv_xaml_announce(message.c_str(), assertive ? 1 : 0);
}

std::vector<orv_core::Monitor> WinuiBackend::monitors() {
  const std::int32_t count = orv_xaml_monitors(nullptr, 0);
  if (count < 1) return {};
  std::vector<OrvXamlMonitor> records(static_cast<std::size_t>(count));
  for (OrvXamlMonitor& record : records) record.scale = 1.0;
  const std::int32_t filled = std::clamp(orv_xaml_monitors(records.data(), count), 0, count);
  std::vector<orv_core::Monitor> monitors;
  for (std::int32_t i = 0; i < filled; ++i) {
    const OrvMonitor m = read_monitor(records[static_cast<std::size_t>(i)]);
    monitors.push_back({{m.x, m.y, m.width, m.height},
                        {m.work_x, m.work_y, m.work_width, m.work_height},
                        m.scale});
  }
  return monitors;
}

void WinuiBackend::open_url(std::string_view url) {
  const std::string text = to_shim_text(url);
  orv_xaml_open_url(text.c_str());
}

orv_core::Support WinuiBackend::capability(orv_core::Cap cap) {
  const bool later = cap == orv_core::Cap::WindowMaterial && orv_xaml_later_os_build() != 0;
  return winui_capability(cap, later);
}

void WinuiBackend::set_tooltip(orv_core::NativeHandle view, std::string_view text) {
  const std::string tip = to_shim_text(text);
  orv_xaml_set_tooltip(element_of(view), tip.c_str());
}

bool WinuiBackend::show_popover(orv_core::NativeHandle anchor, orv_core::NativeHandle content,
                                double width, double height, orv_core::tree::NodeId content_node) {
  const bool shown = orv_xaml_popover(element_of(anchor), element_of(content), width, height,
                                      content_node.to_word(), on_popover_dismissed) != 0;
  // Built apart, the content now shows in its anchor's window.
  if (shown) match_window_theme(element_of(content), true);
  return shown;
}

void WinuiBackend::close_popover(orv_core::NativeHandle content) {
  orv_xaml_close_popover(element_of(content));
}

void WinuiBackend::show_toast(orv_core::NativeHandle view, std::string_view text) {
  const std::string message = to_shim_text(text);
  orv_xaml_toast(element_of(view), message.c_str());
  orv_xaml_announce(message.c_str(), 0);
}

void WinuiBackend::enable_gesture(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                                  std::uint8_t kind) {
  // The shim's gesture code by gesture kind: tap, long press, double tap,
  // press, touches, drag, hover, pinch, rotate, pan.
  // A pan (the wheel) scrolls a canvas along both axes; elsewhere it takes
  // only the horizontal wheel and leaves the vertical one to the scroll
  // view around it.
  constexpr std::array<std::int32_t, 10> kShimCodes{0, 1, 8, 9, 10, 2, 3, 4, 7, 6};
  constexpr std::uint8_t kPan = 9;
  constexpr std::int32_t kCanvasPan = 5;
  if (kind >= kShimCodes.size()) return;
  ElementHandle* element = element_of(view);
  const bool canvas = kind == kPan && winui_state().canvases.borrow("canvases already borrowed")->contains(element);
  enable_gesture_native(element, node.to_word(), canvas ? kCanvasPan : kShimCodes[kind]);
}

void WinuiBackend::set_focused(orv_core::NativeHandle view, orv_core::tree::NodeId, bool focused) {
  orv_xaml_control_focus(element_of(view), focused ? 1 : 0);
}

void WinuiBackend::set_focusable(orv_core::NativeHandle view, orv_core::tree::NodeId node,
                                 bool focusable) {
  if (!focusable) return;
  orv_xaml_set_focusable(element_of(view), node.to_word(), handles_keys, wants_text, on_key, on_focus);
}

void WinuiBackend::set_opacity(orv_core::NativeHandle view, double opacity,
                               const orv_core::Animation& animation) {
  const OwnedAnim anim = build_orv_anim(animation);
  orv_xaml_set_opacity(element_of(view), opacity, anim.get());
}

void WinuiBackend::set_transform(orv_core::NativeHandle view, const orv_geometry::Transform& transform,
                                 double, double, const orv_core::Animation& animation) {
  // The shim composes translation, scale and a rotation in degrees; the
  // affine matrix is taken apart into those (no shear survives).
  const double scale_x = std::hypot(transform.a, transform.b);
  const double scale_y = scale_x > 0 ? (transform.a * transform.d - transform.b * transform.c) / scale_x : 0;
  const double degrees = std::atan2(transform.b, transform.a) * 180 / std::numbers::pi;
  const OwnedAnim anim = build_orv_anim(animation);
  orv_xaml_set_transform(element_of(view), transform.e, transform.f, scale_x, scale_y, degrees, anim.get());
}

orv_core::Rebuild WinuiBackend::set_selectable(orv_core::NativeHandle view, bool selectable) {
  orv_xaml_label_set_selectable(element_of(view), selectable ? 1 : 0);
  return {};
}

void WinuiBackend::set_visible(orv_core::NativeHandle view, bool visible) {
  orv_xaml_set_visible(element_of(view), visible ? 1 : 0);
}

void WinuiBackend::set_enabled(orv_core::NativeHandle view, orv_core::tree::NodeId, bool enabled) {
  ElementHandle* element = element_of(view);
  if (is_text_field(element)) return set_field_enabled(element, enabled);
  orv_xaml_set_enabled(element, enabled ? 1 : 0);
}

void WinuiBackend::resize_view(orv_core::NativeHandle view, double width, double height) {
  orv_xaml_resize(element_of(view), width, height);
}

double WinuiBackend::text_scale() {
  const double scale = orv_xaml_system_text_scale();
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

bool WinuiBackend::reduce_motion() { return orv_xaml_reduce_motion() != 0; }

std::uint8_t WinuiBackend::primary_pointer() {
  // Touch and pen keep their kinds; anything else is a mouse.
  const std::int32_t kind = orv_xaml_primary_pointer();
  return kind == 0 ? 0 : kind == 2 ? 2 : 1;
}

void WinuiBackend::set_color_scheme(std::uint8_t scheme) {
  // 0 light, 1 dark, 2 the system's; the shim takes 0 system, 1 light, 2 dark.
  orv_xaml_set_appearance(scheme == 0 ? 1u : scheme == 1 ? 2u : 0u);
  winui_reapply_theme();
}

void WinuiBackend::set_app_badge(const orv_core::AppBadge& badge) {
  using Badge = orv_core::AppBadge;
  if (std::holds_alternative<Badge::Clear>(badge.value)) {
    orv_xaml_set_alert_badge(0, 0);
  } else if (const auto* count = std::get_if<Badge::Count>(&badge.value)) {
    orv_xaml_set_alert_badge(1, static_cast<std::int32_t>(std::min<std::uint32_t>(count->count, INT32_MAX)));
  } else if (std::holds_alternative<Badge::Dot>(badge.value)) {
    orv_xaml_set_alert_badge(2, 0);
  }  // text badges have no native form here
}

void WinuiBackend::set_window_drag_region(orv_core::NativeHandle view, bool is_region) {
  set_drag_region_native(element_of(view), is_region);
}

std::optional<double> WinuiBackend::native_baseline(orv_core::NativeHandle view, std::string_view kind,
                                                    double height) {
  // Every kind that is not built in may show text: a renderer's control, or
  // the placeholder label of a kind nothing draws.
  if (!orv_spec::kind_has_text_baseline(kind)) return std::nullopt;
  const double baseline = orv_xaml_baseline(element_of(view), height);
  if (baseline >= 0) return baseline;
  return std::nullopt;
}

namespace {

// A scroll view's children live in its content element.
ElementHandle* child_container(ElementHandle* parent) {
  const auto contents = winui_state().scroll_contents.borrow("scroll contents already borrowed");
  const auto it = contents->find(parent);
  return it == contents->end() ? parent : it->second;
}

}  // namespace

namespace {

std::optional<ContextWord> cover_context(ElementHandle* element) {
  const auto covers = winui_state().cover_nodes.borrow("cover nodes already borrowed");
  const auto it = covers->find(element);
  if (it == covers->end()) return std::nullopt;
  return it->second;
}

}  // namespace

void WinuiBackend::attach_native(orv_core::NativeHandle parent, orv_core::NativeHandle child,
                                 std::size_t position) {
  ElementHandle* element = element_of(child);
  if (const std::optional<ContextWord> cover = cover_context(element)) {
    // A cover is shown over the window, never inside its parent; its node
    // hears the size it already has.
    double width = 0, height = 0;
    orv_xaml_width_height(element, &width, &height);
    if (width > 0 && height > 0 && *cover != 0)
      emit_native_event(*cover, native_event(orv_core::tree::event_kind::resized,
                                             orv_core::tree::SizeReport{width, height}));
    return;
  }
  if (!attach_hosted(element_of(parent), element, position))
    add_native_child(child_container(element_of(parent)), element, position);
  // Built apart, it may now show in a window with a theme of its own.
  match_window_theme(element, true);
}

void WinuiBackend::detach_native(orv_core::NativeHandle parent, orv_core::NativeHandle child) {
  if (cover_context(element_of(child))) return;  // it never went into the parent
  if (detach_hosted(element_of(parent), element_of(child))) return;
  remove_native_child(child_container(element_of(parent)), element_of(child));
}

std::optional<orv_core::layout::Size> WinuiBackend::main_window_content_size() {
  if (main_window == nullptr) return std::nullopt;
  double size[2] = {0, 0};
  if (orv_xaml_snapshot_size(main_window, size) != 0) return std::nullopt;
  if (!(size[0] > 0) || !(size[1] > 0)) return std::nullopt;
  return orv_core::layout::Size{size[0], size[1]};
}

void WinuiBackend::set_hit_slop(orv_core::NativeHandle view, orv_core::tree::NodeId,
                                orv_core::EdgeInsets insets) {
  // Leading and trailing become left and right by the layout direction.
  const bool rtl = orv_core::settings::layout_is_rtl();
  const double left = rtl ? insets.trailing : insets.leading;
  const double right = rtl ? insets.leading : insets.trailing;
  orv_xaml_set_hit_slop(element_of(view), left, insets.top, right, insets.bottom);
}

void WinuiBackend::set_content_size(orv_core::NativeHandle view, double width, double height) {
  ElementHandle* content = nullptr;
  {
    const auto contents = winui_state().scroll_contents.borrow("scroll contents already borrowed");
    if (const auto it = contents->find(element_of(view)); it != contents->end()) content = it->second;
  }
  if (content != nullptr) orv_xaml_scroll_set_content_size(content, rounded(width), rounded(height));
}

// The tree passes the provider boxed; a box of another kind makes no source.
void WinuiBackend::set_drag_source(orv_core::NativeHandle view, const orv_core::AnyValue& provider) {
  if (const auto* given = provider.get_if<DragPayloadProvider>(); given && *given)
    drag_source_note(element_of(view), *given);
}

void WinuiBackend::set_drop_target(orv_core::NativeHandle view, const orv_spec::DropTarget& target) {
  drop_target_note(element_of(view), target);
}

void WinuiBackend::set_drag_axis(orv_core::NativeHandle view, orv_core::tree::NodeId, std::uint8_t axis) {
  // The tree counts 0 horizontal, 1 vertical, 2 free; the shim 0 both,
  // 1 horizontal, 2 vertical.
  orv_xaml_set_drag_axis(element_of(view), axis == 0 ? 1 : axis == 1 ? 2 : 0);
}

void WinuiBackend::set_flow_direction(orv_core::NativeHandle view, std::string_view kind,
                                      bool right_to_left) {
  ElementHandle* element = element_of(view);
  if (kind == "orv.label") {
    std::uint8_t alignment = 0;
    {
      const auto alignments = winui_state().label_alignment.borrow("label alignment already borrowed");
      if (const auto it = alignments->find(element); it != alignments->end() && it->second != 255)
        alignment = it->second;
    }
    orv_xaml_label_set_direction(element, right_to_left ? 1 : 0, alignment);
  } else if (kind != "orv.nav" && kind != "orv.list" && kind != "orv.scroll" && kind != "orv.nav_page" &&
             kind != "orv.container") {
    orv_xaml_set_flow_direction(element, right_to_left ? 1 : 0);
  }
}

void WinuiBackend::set_keep_running(bool keep) { orv_xaml_set_keep_running(keep ? 1 : 0); }

void WinuiBackend::set_app_progress(orv_core::AppProgressKind kind, double value) {
  // No progress and an indeterminate one carry no value.
  const auto state = static_cast<int32_t>(kind);
  orv_xaml_set_app_progress(state, state <= 1 ? 0 : value);
}

void WinuiBackend::image_decode(std::uint64_t request_id, std::uint64_t image_id,
                                std::vector<std::uint8_t> bytes) {
  namespace kind = orv_core::tree::event_kind;
  if (const auto info = register_image(image_id, bytes)) {
    emit_native_event(kNoNode, native_event(kind::image_decoded, std::pair{request_id, *info}));
  } else {
    emit_native_event(kNoNode, native_event(kind::image_decoded,
                                            std::pair{request_id, orv_spec::ImageError::NotDecodable}));
  }
}

std::optional<orv_core::ImageInfo> WinuiBackend::image_record(std::uint64_t image_id) {
  return image_info(image_id);
}

void WinuiBackend::release_image(std::uint64_t image_id) { forget_image(image_id); }

}  // namespace orv_toolkit_winui
