#pragma once
// The event kinds the shell treats itself, under the names the shell gives
// them, and the payload records they carry (all from the one table of
// kinds in orv/core/tree/event_kinds.hpp).

#include <cstdint>

#include "orv/core/tree/event_kinds.hpp"

namespace orv_core::shell {

using orv_geometry::Point;
using tree::DragEvent;
using tree::GestureReport;
using tree::HoverEvent;
using tree::PanEvent;
using tree::PressEvent;
using tree::TextSelection;
using tree::TouchesEvent;
using tree::TouchRecord;
using RootResized = tree::SizeReport;

namespace event_kind {
namespace k = tree::event_kind;
inline constexpr std::uint8_t press_action = k::click;
inline constexpr std::uint8_t system_setting_8 = k::spare8;
inline constexpr std::uint8_t system_setting_9 = k::spare9;
inline constexpr std::uint8_t focus = k::focus_changed;
inline constexpr std::uint8_t tap = k::tap;
inline constexpr std::uint8_t long_press = k::long_press;
inline constexpr std::uint8_t double_tap = k::double_tap;
inline constexpr std::uint8_t press = k::press;
inline constexpr std::uint8_t touches = k::touches;
inline constexpr std::uint8_t gesture_report = k::gesture_velocity;
inline constexpr std::uint8_t primary_pointer = k::pointer_kind_changed;
inline constexpr std::uint8_t drag = k::drag;
inline constexpr std::uint8_t pan = k::pan;
inline constexpr std::uint8_t hover = k::hover;
inline constexpr std::uint8_t pinch = k::pinch;
inline constexpr std::uint8_t rotate = k::rotate;
inline constexpr std::uint8_t system_back = k::back_requested;
inline constexpr std::uint8_t key = k::key;
inline constexpr std::uint8_t root_resized = k::window_resized;
inline constexpr std::uint8_t open_url = k::navigate;
inline constexpr std::uint8_t presentation_response = k::present_response;
inline constexpr std::uint8_t image_decoded = k::image_decoded;
inline constexpr std::uint8_t image_exported = k::image_exported;
inline constexpr std::uint8_t bitmap_rendered = k::drawing_rendered;
inline constexpr std::uint8_t pdf_rendered = k::async_image_result;
inline constexpr std::uint8_t menu_action = k::menu_command;
inline constexpr std::uint8_t toolbar_event = k::toolbar_event;
inline constexpr std::uint8_t lifecycle = k::lifecycle;
}  // namespace event_kind

}  // namespace orv_core::shell
