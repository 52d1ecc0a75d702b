// The whole application on the native backend over the real shim, headless,
// in this process: launched on Tokyo's page, whose trip the autodrive saves,
// and read back once the script ran.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/travel/app.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/map_canvas.hpp"
#include "orv/travel/map_piece.hpp"
#include "orv/travel/texts.hpp"
#include "orv/ui/automation.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/utf16_offsets.hpp"
#include "orv/ui/window_message.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "platform/os/single_instance.hpp"
#include "headless_start.hpp"
#include "support/picture_compare.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using testing::element_called;
using testing::click;
using testing::click_id;
using testing::element_named;
using testing::main_window;

// What the running application showed once its autodrive script ran.
struct Seen {
  std::optional<std::string> saved_city;  // as the shim's label shows it
  std::optional<orv_ui::FlowDirection> departure_direction;  // the paragraph direction of the departure line
  std::vector<std::optional<orv_ui::FlowDirection>> form_directions;  // of kFormControls' elements, in order
  bool rtl = false;
  // Across the window, the centres of the navigation's pane and of its
  // content page.
  std::optional<double> sidebar, content;
};

namespace shim = orv_toolkit_xaml_sys::shim::testing;

const orv_ui::Element* native_element(NodeOps& tree, NodeId node) {
  const auto view = tree.native_view(node);
  return view ? shim::element_of(orv_toolkit_winui::element_of(*view)) : nullptr;
}

// The text the shim's element for the node `id` shows.
std::optional<std::string> native_text(NodeOps& tree, std::string_view id) {
  const auto node = tree.find_by_element_id(id);
  const orv_ui::Element* element = node ? native_element(tree, *node) : nullptr;
  return element ? std::optional(testing::plain(element->get_string(orv_ui::Prop::text))) : std::nullopt;
}

// The paragraph direction of the shim's element for the node `id`.
std::optional<orv_ui::FlowDirection> native_direction(NodeOps& tree, std::string_view id) {
  const auto node = tree.find_by_element_id(id);
  const orv_ui::Element* element = node ? native_element(tree, *node) : nullptr;
  return element ? std::optional(element->get_enum<orv_ui::FlowDirection>(orv_ui::Prop::flow_direction))
                 : std::nullopt;
}

// The shim's element for the node `id`, or for the first node below it
// that has one (an id may name a wrapper).
const orv_ui::Element* control_element(NodeOps& tree, std::string_view id) {
  const auto& nodes = dynamic_cast<orv_core::tree::Tree&>(tree);
  std::optional<NodeId> current = tree.find_by_element_id(id);
  while (current) {
    if (const orv_ui::Element* element = native_element(tree, *current)) return element;
    const auto* node = nodes.node(*current);
    current = node && !node->children.empty() ? std::optional(node->children.front()) : std::nullopt;
  }
  return nullptr;
}

// The paragraph direction of the control `id`.
std::optional<orv_ui::FlowDirection> control_direction(NodeOps& tree, std::string_view id) {
  const orv_ui::Element* element = control_element(tree, id);
  return element ? std::optional(element->get_enum<orv_ui::FlowDirection>(orv_ui::Prop::flow_direction))
                 : std::nullopt;
}

// Where in the shim's window the centre of an element lies; nothing while
// it is not placed in the window.
std::optional<double> centre_across(const orv_ui::Element* element) {
  if (!element || !element->window() || element->actual_size().width <= 0) return std::nullopt;
  const orv_ui::Size size = element->actual_size();
  return element->transform_to_window().apply({size.width / 2, size.height / 2}).x;
}

// The centres of the navigation's pane (the menu the sidebar shows in) and
// of the part holding its content pages: the navigation element's two shown
// children.
std::pair<std::optional<double>, std::optional<double>> pane_and_content(NodeOps& tree) {
  const auto nav = tree.find_by_element_id("city_sidebar");
  const auto* node = nav ? dynamic_cast<orv_core::tree::Tree&>(tree).node(*nav) : nullptr;
  if (!node || node->children.size() < 2) return {};
  const orv_ui::Element* navigation = native_element(tree, *nav);
  const orv_ui::Element* content = native_element(tree, node->children[1]);
  if (!navigation || !content) return {};
  const orv_ui::Element* holder = content;
  while (holder && holder->parent() != navigation) holder = holder->parent();
  std::optional<double> pane;
  for (const auto& child : navigation->children())
    if (child.get() != holder && child->actual_size().width > 0) pane = centre_across(child.get());
  return {pane, centre_across(holder)};
}

// The trip form's input controls, which read and move in the layout's direction.
constexpr std::string_view kFormControls[] = {"departure_date",  "stay_slider", "ticket_picker",
                                              "interest_picker", "round_trip_toggle", "trip_name"};

// Runs the program's start in `locale` on a fresh headless shim, deep-linked
// to `link` with the autodrive `script`, and calls `once_run` on the UI
// thread once the script ran; `once_run` quits the application, at once or
// later.
void run_linked_then(const char* locale, const char* link, const char* script, std::function<void()> once_run) {
  testing::run_headless_then({"native", locale, link, script}, std::move(once_run));
}

// The same deep-linked to Tokyo's page.
void run_tokyo_then(const char* locale, const char* script, std::function<void()> once_run) {
  run_linked_then(locale, "city-1", script, std::move(once_run));
}

void quit_app() {
  orv_core::shell::backend_call([](NodeOps& tree) { tree.quit(); });
}

// Runs the program at Tokyo with the autodrive `script` and answers what it
// showed before it quit.
Seen run_at_tokyo(const char* locale, const char* script) {
  Seen seen;
  run_tokyo_then(locale, script, [&] {
    orv_core::shell::backend_call([&](NodeOps& tree) {
      seen.saved_city = native_text(tree, "saved_city");
      seen.departure_direction = native_direction(tree, "saved_departure");
      for (std::string_view id : kFormControls) seen.form_directions.push_back(control_direction(tree, id));
      seen.rtl = orv_core::settings::layout_is_rtl();
      std::tie(seen.sidebar, seen.content) = pane_and_content(tree);
      tree.quit();
    });
  });
  return seen;
}

// Tokyo's trip saved: the saved trip's page is shown.
Seen run_saving_tokyo(const char* locale) { return run_at_tokyo(locale, "save_trip:press"); }

TEST(TravelOnTheNativeBackend, ADeepLinkedCitySavedShowsItsTripInTheStartingLanguage) {
  for (const auto& [locale, city, rtl] : {std::tuple{"en", "Tokyo", false}, std::tuple{"ja", "東京", false},
                                          std::tuple{"ar", "طوكيو", true}}) {
    SCOPED_TRACE(locale);
    testing::on_fresh_thread([&] {
      const Seen seen = run_saving_tokyo(locale);
      EXPECT_EQ(seen.saved_city, city);
      EXPECT_EQ(seen.rtl, rtl);
      // Right to left, the departure line is a right-to-left paragraph.
      EXPECT_EQ(seen.departure_direction,
                rtl ? orv_ui::FlowDirection::right_to_left : orv_ui::FlowDirection::left_to_right);
    });
  }
}

// The run's single-instance claim leaves no socket or lock in the runtime
// folder the tests share.
TEST(TravelOnTheNativeBackend, ARunLeavesNothingInTheSharedRuntimeFolder) {
  const auto shared = platform_os::instance_paths(testing::headless_app_id("native"));
  ASSERT_TRUE(shared) << shared.error();
  // Files under this id are an earlier process's that had this pid.
  std::filesystem::remove(shared->socket);
  std::filesystem::remove(shared->lock);
  testing::on_fresh_thread([] { EXPECT_EQ(run_saving_tokyo("en").saved_city, "Tokyo"); });
  EXPECT_FALSE(std::filesystem::exists(shared->socket)) << shared->socket;
  EXPECT_FALSE(std::filesystem::exists(shared->lock)) << shared->lock;
}

TEST(TravelOnTheNativeBackend, TheTripFormsControlsReadInTheLayoutDirection) {
  for (const auto& [locale, direction] : {std::pair{"en", orv_ui::FlowDirection::left_to_right},
                                          std::pair{"ar", orv_ui::FlowDirection::right_to_left}}) {
    SCOPED_TRACE(locale);
    Seen seen;
    // A script that names the field and does nothing to it: the form stays shown.
    testing::on_fresh_thread([&] { seen = run_at_tokyo(locale, "trip_name"); });
    // Right to left, a slider's minimum, a switch's track, the first segment
    // and a field's reading start are on the right.
    ASSERT_EQ(seen.form_directions.size(), std::size(kFormControls));
    for (std::size_t i = 0; i < seen.form_directions.size(); ++i)
      EXPECT_EQ(seen.form_directions[i], direction) << kFormControls[i];
  }
}

// What the script chose, as the controls show it: the interest menu's row,
// the checked class segment, the round-trip switch and the stay slider.
TEST(TravelOnTheNativeBackend, TheScriptsChoicesShowOnTheControls) {
  std::optional<std::int64_t> interest;
  std::vector<bool> classes;
  std::optional<bool> round_trip;
  std::optional<double> stay;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "interest_picker:select:2;ticket_picker:select:1;round_trip_toggle:toggle:false;"
                         "stay_slider:value:9", [&] {
      orv_core::shell::backend_call([&](NodeOps& tree) {
        using orv_ui::Prop;
        if (const orv_ui::Element* e = control_element(tree, "interest_picker")) interest = e->get_int(Prop::selected_index);
        if (const orv_ui::Element* e = control_element(tree, "ticket_picker"))
          for (const auto& segment : e->children()) classes.push_back(segment->get_bool(Prop::is_checked));
        if (const orv_ui::Element* e = control_element(tree, "round_trip_toggle")) round_trip = e->get_bool(Prop::is_checked);
        if (const orv_ui::Element* e = control_element(tree, "stay_slider")) stay = e->get_double(Prop::range_value);
        tree.quit();
      });
    });
  });
  EXPECT_EQ(interest, 2);
  EXPECT_EQ(classes, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(round_trip, false);
  EXPECT_EQ(stay, 9);
}

TEST(TravelOnTheNativeBackend, TheSidebarSitsOnTheReadingStartSide) {
  for (const auto& [locale, on_the_right] : {std::pair{"en", false}, std::pair{"ar", true}}) {
    SCOPED_TRACE(locale);
    Seen seen;
    testing::on_fresh_thread([&] { seen = run_saving_tokyo(locale); });
    ASSERT_TRUE(seen.sidebar && seen.content) << "the navigation's pane and content are placed";
    EXPECT_EQ(*seen.sidebar > *seen.content, on_the_right) << *seen.sidebar << " against " << *seen.content;
  }
}

}  // namespace
}  // namespace orv_travel

namespace orv_travel {
namespace {

void press(orv_ui::Window& window, std::uint32_t key, std::uint32_t modifiers = 0) {
  window.dispatch(orv_ui::KeyInput{true, {key, false, modifiers}});
  window.dispatch(orv_ui::KeyInput{false, {key, false, modifiers}});
  window.update_layout();
}

struct Stop {
  std::string id, name;
  friend bool operator==(const Stop&, const Stop&) = default;
};

Stop focused_stop(const orv_ui::Window& window) {
  if (!window.focused()) return {"(nothing)", ""};
  const orv_ui::AutomationPeer peer = orv_ui::automation_peer(*window.focused());
  return {peer.automation_id, testing::plain(peer.name)};
}

// The desktop resizes the window far below its minimum and far beyond any
// screen, and moves it to a denser display and back: the minimum holds, and
// once back the window looks as it did, in either direction.
TEST(TravelOnTheNativeBackend, ResizedAndRescaledToExtremesAndBackTheWindowLooksAsBefore) {
  using Type = orv_ui::WindowMessage::Type;
  const auto resized = [](double width, double height) { return orv_ui::WindowMessage{Type::resized, {width, height}}; };
  const auto rescaled = [](double scale) {
    orv_ui::WindowMessage message{Type::scale_changed, {}};
    message.scale = scale;
    return message;
  };
  const struct {
    orv_ui::WindowMessage message;
    int width, height;  // the picture afterwards, in device pixels
  } steps[] = {
      {resized(1, 1), 320, 400},          {resized(100, 100), 320, 400},   {resized(16384, 860), 16384, 860},
      {resized(1040, 16384), 1040, 16384}, {resized(1040, 860), 1040, 860}, {rescaled(1.5), 1560, 1290},
      {resized(1, 1), 480, 600},          {resized(1040, 860), 1560, 1290}, {rescaled(1), 1040, 860},
  };
  for (const char* locale : {"en", "ar"}) {
    SCOPED_TRACE(locale);
    std::optional<orv_ui::Bitmap> before, after;
    std::vector<std::pair<int, int>> sizes;
    testing::on_fresh_thread([&] {
      run_tokyo_then(locale, "trip_name", [&] {
        orv_ui::Window& window = main_window();
        before = window.snapshot();
        for (const auto& step : steps) {
          window.handle_message(step.message);
          window.update_layout();
          const orv_ui::Bitmap picture = window.snapshot();
          sizes.emplace_back(picture.width, picture.height);
        }
        after = window.snapshot();
        quit_app();
      });
    });
    ASSERT_EQ(sizes.size(), std::size(steps));
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_EQ(sizes[i], std::pair(steps[i].width, steps[i].height)) << "after step " << i;
    ASSERT_TRUE(before && after);
    EXPECT_EQ(testing::differing_share(*after, *before, 16), 0);
  }
}

// The saved trip's page, pushed by the save, resized through a compact
// height, a compact width and a wide window and back looks as it did. The
// first picture waits for the turn on which the page hears its host's size:
// until then it is laid out at the width the navigation gives it by itself.
TEST(TravelOnTheNativeBackend, TheSavedTripResizedThroughEverySizeClassAndBackLooksAsBefore) {
  using Type = orv_ui::WindowMessage::Type;
  std::optional<std::string> city;
  std::optional<orv_ui::Bitmap> before, after;
  testing::on_fresh_thread([&] {
    run_linked_then("en", "city-21", "save_trip:press", [&] {
      orv_toolkit_winui::post_call([&] {
        orv_ui::Window& window = main_window();
        orv_core::shell::backend_call([&](NodeOps& tree) { city = native_text(tree, "saved_city"); });
        before = window.snapshot();
        constexpr std::pair<double, double> kSizes[] = {{700, 600}, {480, 860}, {1600, 1000}, {1040, 860}};
        for (const auto& [width, height] : kSizes) {
          window.handle_message(orv_ui::WindowMessage{Type::resized, {width, height}});
          window.update_layout();
          (void)window.snapshot();
        }
        after = window.snapshot();
        quit_app();
      });
    });
  });
  EXPECT_EQ(city, "Taipei");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(std::pair(after->width, after->height), std::pair(before->width, before->height));
  EXPECT_EQ(testing::differing_share(*after, *before, 16), 0);
}

// Where in the shim's window an element starts and ends across; nothing
// while it is not placed in the window.
std::optional<std::pair<double, double>> extent_across(const orv_ui::Element* element) {
  if (!element || !element->window() || element->actual_size().width <= 0) return std::nullopt;
  const auto to_window = element->transform_to_window();
  const double start = to_window.apply({0, 0}).x;
  const double end = to_window.apply({element->actual_size().width, 0}).x;
  return std::pair(std::min(start, end), std::max(start, end));
}

// A window narrowed to where a form row's label and a wide control (the
// travellers' buttons, the class segments) no longer fit side by side: the
// control goes under its label rather than past the window's edge, in
// every language, the longest labels of a form included.
TEST(TravelOnTheNativeBackend, ANarrowedWindowKeepsEveryPartOfTheTripScreenInside) {
  using Type = orv_ui::WindowMessage::Type;
  for (const char* locale : {"de", "fr", "ja", "ar"}) {
    for (const double width : {640.0, 760.0}) {
      SCOPED_TRACE(std::string(locale) + " at " + std::to_string(int(width)));
      std::vector<std::string> outside;
      std::size_t parts = 0;
      testing::on_fresh_thread([&] {
        run_tokyo_then(locale, "trip_name", [&] {
          orv_ui::Window& window = main_window();
          window.handle_message(orv_ui::WindowMessage{Type::resized, {width, 600}});
          window.update_layout();
          orv_core::shell::backend_call([&](NodeOps& tree) {
            std::function<void(const orv_ui::Element&)> walk = [&](const orv_ui::Element& e) {
              if (const auto extent = extent_across(&e)) {
                ++parts;
                if (extent->first < -0.5 || extent->second > width + 0.5)
                  outside.push_back(testing::plain(e.get_string(orv_ui::Prop::text)) + " from " +
                                    std::to_string(extent->first) + " to " + std::to_string(extent->second));
              }
              for (const auto& child : e.children()) walk(*child);
            };
            if (const orv_ui::Element* screen = control_element(tree, "travel_screen")) walk(*screen);
          });
          quit_app();
        });
      });
      EXPECT_GT(parts, 20u) << "the screen was shown";
      EXPECT_EQ(outside, std::vector<std::string>{});
    }
  }
}

// Whether a text element shows all of its text: on one line it has the
// width for, or wrapped onto the lines its height holds.
bool shows_whole(const orv_ui::Element& text) {
  const orv_ui::Size size = text.actual_size();
  if (text.text_layout(std::numeric_limits<double>::infinity()).size().width <= size.width + 0.5) return true;
  return text.get_enum<orv_ui::TextWrapping>(orv_ui::Prop::text_wrapping) == orv_ui::TextWrapping::wrap &&
         text.text_layout(size.width).size().height <= size.height + 0.5;
}

// In a window of a common width the headings and sentences of the
// settings, the saved trip, the trip form (long city names and taglines)
// and the world map's failure are read to their end, in the languages that
// spell them longest.
TEST(TravelOnTheNativeBackend, AtACommonWidthEverySentenceIsShownWhole) {
  using Type = orv_ui::WindowMessage::Type;
  for (const char* locale : {"en", "de", "fr", "ar"}) {
    for (const auto& [link, script] : {std::pair{"settings", "language_picker"}, std::pair{"city-5", "save_trip:press"},
                                       std::pair{"discover", "map_world"}, std::pair{"city-21", "trip_name"},
                                       std::pair{"city-26", "trip_name"}}) {
      SCOPED_TRACE(std::string(locale) + " " + link);
      std::vector<std::string> cut;
      std::size_t texts = 0;
      testing::on_fresh_thread([&] {
        // Started without the map view, the world map says it is unavailable.
        run_linked_then(locale, link, script, [&] {
          orv_ui::Window& window = main_window();
          window.handle_message(orv_ui::WindowMessage{Type::resized, {640, 860}});
          window.update_layout();
          std::function<void(const orv_ui::Element&)> walk = [&](const orv_ui::Element& e) {
            const std::string text = e.kind() == orv_ui::Kind::text_block ? e.get_string(orv_ui::Prop::text) : "";
            if (!text.empty() && e.window() && e.actual_size().width > 0) {
              ++texts;
              if (!shows_whole(e)) cut.push_back(testing::plain(text));
            }
            for (const auto& child : e.children()) walk(*child);
          };
          walk(*window.content());
          quit_app();
        });
      });
      EXPECT_GT(texts, 3u) << "the screen was shown";
      EXPECT_EQ(cut, std::vector<std::string>{});
    }
  }
}

// The saved trip's rows are read to their end: a long name the user gave
// the trip at a common width, and every detail in a narrow window.
TEST(TravelOnTheNativeBackend, TheSavedTripsRowsAreShownWhole) {
  using Type = orv_ui::WindowMessage::Type;
  constexpr std::string_view kRows[] = {"saved_city",      "saved_name",   "saved_departure", "saved_return",
                                        "saved_stay",      "saved_travelers", "saved_interest", "saved_ticket",
                                        "saved_trip_type"};
  const char* script =
      "trip_name:text:Our whole family's long summer journey to see the grandparents by the sea, with every cousin and aunt along;save_trip:press";
  for (const char* locale : {"en", "de", "fr", "ar"}) {
    for (const double width : {400.0, 1040.0}) {
      SCOPED_TRACE(std::string(locale) + " at " + std::to_string(int(width)));
      std::vector<std::string> cut;
      std::size_t rows = 0;
      testing::on_fresh_thread([&] {
        run_tokyo_then(locale, script, [&] {
          orv_ui::Window& window = main_window();
          window.handle_message(orv_ui::WindowMessage{Type::resized, {width, 860}});
          window.update_layout();
          orv_core::shell::backend_call([&](NodeOps& tree) {
            for (std::string_view id : kRows) {
              const orv_ui::Element* text = control_element(tree, id);
              if (!text || text->actual_size().width <= 0) continue;
              ++rows;
              if (!shows_whole(*text)) cut.push_back(testing::plain(text->get_string(orv_ui::Prop::text)));
            }
          });
          quit_app();
        });
      });
      EXPECT_EQ(rows, std::size(kRows)) << "the saved trip was shown";
      EXPECT_EQ(cut, std::vector<std::string>{});
    }
  }
}

// A trip named in the other direction than the language's reads as typed on
// the saved trip: a Latin name in Arabic keeps its closing mark at its right
// end, an Arabic name in English at its left end.
TEST(TravelOnTheNativeBackend, ATripNamedInTheOtherDirectionReadsAsTyped) {
  for (const auto& [locale, name, mark_on_the_right] :
       {std::tuple{"ar", "Trip to Paris (2027)!", true},
        std::tuple{"en", "\u0631\u062D\u0644\u0629 \u0625\u0644\u0649 \u0637\u0648\u0643\u064A\u0648 2027!", false}}) {
    SCOPED_TRACE(locale);
    const std::string script = std::string("trip_name:text:") + name + ";save_trip:press";
    std::optional<double> mark, width;
    testing::on_fresh_thread([&] {
      run_tokyo_then(locale, script.c_str(), [&] {
        main_window().update_layout();
        orv_core::shell::backend_call([&](NodeOps& tree) {
          const orv_ui::Element* text = control_element(tree, "saved_name");
          if (!text || text->get_string(orv_ui::Prop::text) != name) return;
          const orv_ui::TextLayout& layout = text->text_layout(text->actual_size().width);
          const std::vector<orv_ui::Rect> boxes =
              layout.range_boxes(orv_ui::byte_to_utf16_offset(name, std::string_view(name).size()) - 1, 1);
          if (boxes.size() != 1) return;
          mark = mark_on_the_right ? boxes.front().right() : boxes.front().x;
          width = layout.size().width;
        });
        quit_app();
      });
    });
    ASSERT_TRUE(mark && width) << "the saved trip showed its name";
    EXPECT_NEAR(*mark, mark_on_the_right ? *width : 0.0, 0.5);
  }
}

TEST(TravelOnTheNativeBackend, TabVisitsTheSidebarOnceThenTheTripFormInReadingOrder) {
  // The pane's toggle and the selected city's row, then the form in reading
  // order (the same logical order right to left), then round again.
  const std::vector<std::string> ids = {"", "", "save_trip", "departure_date", "stay_slider",
                                        "stepper_decrement:travelers_stepper", "travelers_stepper",
                                        "stepper_increment:travelers_stepper", "", "", "", "interest_picker",
                                        "round_trip_toggle", "trip_name", ""};
  for (const auto& [locale, toggle, city, economy] :
       {std::tuple{"en", "Close Navigation", "Tokyo", "Economy"},
        std::tuple{"ar", "إغلاق التنقل", "طوكيو", "السياحية"}}) {
    SCOPED_TRACE(locale);
    std::vector<Stop> stops;
    testing::on_fresh_thread([&] {
      run_tokyo_then(locale, "trip_name", [&] {
        // The first stop took the focus as the window showed.
        stops.push_back(focused_stop(main_window()));
        while (stops.size() < ids.size()) {
          press(main_window(), orv_ui::kKeyTab);
          stops.push_back(focused_stop(main_window()));
        }
        quit_app();
      });
    });
    ASSERT_EQ(stops.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(stops[i].id, ids[i]) << "stop " << i;
    EXPECT_EQ(stops[0].name, toggle) << "in the language the application shows";
    EXPECT_EQ(stops[1].name, city) << "the sidebar is one stop, at the selected city";
    EXPECT_EQ(stops[8].name, economy) << "a segment is named by its label";
    EXPECT_EQ(stops.back(), stops.front()) << "Tab wraps";
  }
}

// Every other screen: the pane's toggle, the sidebar at the screen's row,
// then the screen's controls in reading order, and round again.
TEST(TravelOnTheNativeBackend, TabCyclesTheOtherScreensInReadingOrder) {
  struct Case {
    const char* link;
    const char* script;
    const char* row;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"discover", "map_world", "Discover", {"open_trip", "open_settings", "map_world", "map_zoom_in", "map_zoom_out"}},
      {"settings", "theme_toggle", "Settings", {"language_picker", "theme_toggle"}},
      {"city-1", "save_trip:press", "My trip", {"edit_trip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    std::vector<Stop> stops;
    testing::on_fresh_thread([&] {
      run_linked_then("en", c.link, c.script, [&] {
        orv_ui::Window& window = main_window();
        window.update_layout();
        orv_ui::Element* toggle = element_called(*window.content(), "Close Navigation");
        ASSERT_TRUE(toggle && window.focus(*toggle, orv_ui::FocusState::keyboard));
        stops.push_back(focused_stop(window));
        for (std::size_t i = 0; i < c.ids.size() + 2; ++i) {
          press(window, orv_ui::kKeyTab);
          stops.push_back(focused_stop(window));
        }
        quit_app();
      });
    });
    std::vector<std::string> ids = {"", ""};
    ids.insert(ids.end(), c.ids.begin(), c.ids.end());
    ids.push_back("");
    ASSERT_EQ(stops.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(stops[i].id, ids[i]) << "stop " << i;
    EXPECT_EQ(stops[1].name, c.row) << "the sidebar is one stop, at the screen's row";
    EXPECT_EQ(stops.back(), stops.front()) << "Tab wraps";
  }
}

// The shown rows under `e`, as a screen reader calls them.
void collect_row_names(const orv_ui::Element& e, std::vector<std::string>& names) {
  if (e.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::collapsed) return;
  if (e.kind() == orv_ui::Kind::list_view_item && e.is_enabled_in_tree())
    names.push_back(testing::plain(orv_ui::automation_peer(e).name));
  for (const auto& child : e.children()) collect_row_names(*child, names);
}

// The sidebar's toggle closes it to its icons, giving the page the width,
// and the rows still answer their names; pressed again it looks as before.
TEST(TravelOnTheNativeBackend, TheSidebarToggleClosesThePaneToItsIconsAndOpensIt) {
  for (const auto& [locale, close, open] : {std::tuple{"en", "Close Navigation", "Open Navigation"},
                                            std::tuple{"ar", "إغلاق التنقل", "فتح التنقل"}}) {
    SCOPED_TRACE(locale);
    std::optional<orv_ui::Bitmap> before, closed, reopened;
    std::vector<double> page_widths;
    std::vector<std::vector<std::string>> row_names;
    testing::on_fresh_thread([&] {
      run_tokyo_then(locale, "trip_name", [&] {
        orv_ui::Window& window = main_window();
        window.update_layout();
        const orv_ui::Element* pane = nullptr;
        const orv_ui::Element* page = nullptr;
        orv_core::shell::backend_call([&](NodeOps& tree) {
          const auto nav = tree.find_by_element_id("city_sidebar");
          const orv_ui::Element* navigation = nav ? native_element(tree, *nav) : nullptr;
          if (!navigation || navigation->children().size() < 2) return;
          pane = navigation->children()[0].get();
          page = navigation->children()[1].get();
        });
        ASSERT_TRUE(pane && page);
        const auto look = [&] {
          page_widths.push_back(page->actual_size().width);
          row_names.emplace_back();
          collect_row_names(*pane, row_names.back());
          return window.snapshot();
        };
        before = look();
        for (const char* name : {close, open}) {
          orv_ui::Element* toggle = element_called(*window.content(), name);
          ASSERT_TRUE(toggle) << name;
          click(window, *toggle);
          (closed ? reopened : closed) = look();
        }
        quit_app();
      });
    });
    ASSERT_TRUE(before && closed && reopened);
    ASSERT_EQ(page_widths.size(), 3u);
    EXPECT_GT(page_widths[1], page_widths[0] + 100) << "the page takes the width the labels leave";
    EXPECT_EQ(page_widths[2], page_widths[0]);
    ASSERT_FALSE(row_names[0].empty());
    for (const std::string& name : row_names[0]) EXPECT_FALSE(name.empty());
    EXPECT_EQ(row_names[1], row_names[0]) << "rows showing only their icons keep their names";
    EXPECT_EQ(row_names[2], row_names[0]);
    EXPECT_GT(testing::differing_share(*closed, *before, 16), 0);
    EXPECT_EQ(testing::differing_share(*reopened, *before, 16), 0);
  }
}

// What the window shows of the navigation: the sidebar row selected, the
// pages its content holds, the control with the focus and the route.
struct NavSeen {
  std::string row;
  std::size_t pages = 0;
  std::string focus;
  std::string route;
  friend bool operator==(const NavSeen&, const NavSeen&) = default;
};

void PrintTo(const NavSeen& s, std::ostream* out) {
  *out << "row '" << s.row << "', " << s.pages << " pages, focus on '" << s.focus << "', route '" << s.route << "'";
}

const orv_ui::Element* first_of_kind(const orv_ui::Element& e, orv_ui::Kind kind) {
  if (e.kind() == kind) return &e;
  for (const auto& child : e.children())
    if (const orv_ui::Element* found = first_of_kind(*child, kind)) return found;
  return nullptr;
}

NavSeen nav_seen(orv_ui::Window& window) {
  window.update_layout();
  NavSeen seen;
  orv_core::shell::backend_call([&](NodeOps& tree) {
    const auto nav = tree.find_by_element_id("city_sidebar");
    const auto* node = nav ? dynamic_cast<orv_core::tree::Tree&>(tree).node(*nav) : nullptr;
    const orv_ui::Element* navigation = nav ? native_element(tree, *nav) : nullptr;
    if (!node || !navigation) return;
    if (const orv_ui::Element* menu = first_of_kind(*navigation, orv_ui::Kind::list_view)) {
      const std::int64_t at = menu->get_int(orv_ui::Prop::selected_index);
      if (at >= 0 && static_cast<std::size_t>(at) < menu->children().size())
        seen.row = testing::plain(orv_ui::automation_peer(*menu->children()[static_cast<std::size_t>(at)]).name);
    }
    if (node->children.size() > 1)
      if (const orv_ui::Element* page = native_element(tree, node->children.back()); page && page->parent())
        seen.pages = page->parent()->children().size();
  });
  if (window.focused()) seen.focus = testing::plain(orv_ui::automation_peer(*window.focused()).name);
  seen.route = orv_core::nav::current_route_path().value_or("(none)");
  return seen;
}

// Runs `then` once the loop has gone round `passes` times: work posted
// before (a link's routing, the effects it wakes) has run by then.
void after_passes(int passes, std::function<void()> then) {
  if (passes == 0) return then();
  orv_core::shell::main_poster_call(
      [passes, then = std::move(then)]() mutable { after_passes(passes - 1, std::move(then)); });
}

void click_row(orv_ui::Window& window, std::string_view name) {
  orv_ui::Element* row = element_called(*window.content(), name);
  ASSERT_TRUE(row) << name;
  click(window, *row);
}

// Rows clicked one after another, a link arriving as a row is clicked, the
// keyboard in the sidebar: each time the last request shows, on one page,
// under its own row.
TEST(TravelOnTheNativeBackend, QuickAndMixedNavigationEndsOnTheLastRequestUnderItsRow) {
  std::vector<NavSeen> seen;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&seen] {
      orv_ui::Window& window = main_window();
      window.update_layout();
      // Three rows in one go, before the application's turn.
      for (const char* name : {"Paris", "London", "Rome"}) click_row(window, name);
      after_passes(10, [&seen, &window] {
        seen.push_back(nav_seen(window));
        // A link that arrives as a row is clicked opens after the click.
        orv_core::urls::post_open_url("travel://settings");
        click_row(window, "Tokyo");
        after_passes(10, [&seen, &window] {
          seen.push_back(nav_seen(window));
          // From the selected row, the one above chosen with the keyboard.
          orv_ui::Element* row = element_called(*window.content(), "Settings");
          const bool focused = row && window.focus(*row, orv_ui::FocusState::keyboard);
          EXPECT_TRUE(focused);
          press(window, orv_ui::kKeyUp);
          press(window, orv_ui::kKeyEnter);
          after_passes(10, [&seen, &window] {
            seen.push_back(nav_seen(window));
            quit_app();
          });
        });
      });
    });
  });
  ASSERT_EQ(seen.size(), 3u);
  // Where a click leaves the focus is the platform's; not asked here.
  seen[0].focus = seen[1].focus = "";
  EXPECT_EQ(seen, (std::vector<NavSeen>{{"Rome", 1, "", "city-4"},
                                        {"Settings", 1, "", "settings"},
                                        {"My trip", 1, "My trip", "trip"}}));
}

// A link that arrives while the trip name has the focus, or is being typed,
// opens its page once the loop has run the posted work, with no other event
// to wake it; the scheme is the application's in any case. The name typed is
// still there when a second link opens the city again.
TEST(TravelOnTheNativeBackend, ALinkOpensItsPageWhileTheTripNameIsEdited) {
  struct Case {
    const char* what;
    const char* url;
    std::function<void()> edit;
    std::string name;  // what the name field holds back on the city's page
  };
  const auto typing = [] {
    click_id("trip_name");
    main_window().dispatch(orv_ui::TextInput{"Spring"});  // the link arrives in the same turn
  };
  const std::vector<Case> cases{
      {"nothing focused", "travel://settings", [] {}, ""},
      {"the name field focused", "travel://settings", [] { click_id("trip_name"); }, ""},
      {"a name typed, the caret inside it", "travel://settings", testing::type_into_trip_name, "Spring in Kyoto"},
      {"a name being typed", "travel://settings", typing, "Spring"},
      {"the scheme in capitals", "TRAVEL://settings", typing, "Spring"},
      {"the scheme in mixed case", "Travel://settings", testing::type_into_trip_name, "Spring in Kyoto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<NavSeen> opened;
    std::optional<std::string> route_back, name_back;
    testing::on_fresh_thread([&] {
      run_tokyo_then("en", "trip_name", [&] {
        c.edit();
        orv_core::urls::post_open_url(c.url);
        after_passes(10, [&] {
          opened = nav_seen(main_window());
          orv_core::urls::post_open_url("travel://city-1");
          after_passes(10, [&] {
            route_back = nav_seen(main_window()).route;
            name_back = testing::kept_state().trip_name;
            quit_app();
          });
        });
      });
    });
    ASSERT_TRUE(opened);
    // Where the page that came in puts the focus is not asked here.
    opened->focus = "";
    EXPECT_EQ(*opened, (NavSeen{"Settings", 1, "", "settings"}));
    EXPECT_EQ(route_back, "city-1");
    EXPECT_EQ(name_back, c.name);
  }
}

// The travellers field steps on the vertical arrows, held or pressed, and
// what was typed counts first.
TEST(TravelOnTheNativeBackend, TheArrowKeysStepTheTravellers) {
  std::vector<std::string> shown;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      orv_ui::Window& window = main_window();
      orv_ui::Element* field = element_named(*window.content(), "travelers_stepper");
      ASSERT_TRUE(field && window.focus(*field, orv_ui::FocusState::keyboard));
      const auto text = [&] { return testing::plain(field->get_string(orv_ui::Prop::text)); };
      for (std::uint32_t key : {orv_ui::kKeyUp, orv_ui::kKeyUp, orv_ui::kKeyDown}) {
        press(window, key);
        shown.push_back(text());
      }
      press(window, 'A', orv_ui::kModControl);  // typing replaces the number
      window.dispatch(orv_ui::TextInput{"6"});
      press(window, orv_ui::kKeyDown);
      shown.push_back(text());
      for (int i = 0; i < 5; ++i) press(window, orv_ui::kKeyUp);
      shown.push_back(text());
      quit_app();
    });
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "4", "3", "5", "8"})) << "from 2, stopping at 8";
}

// A count typed into the travellers field and not yet committed is what a
// click on the save button saves: the click takes the focus from the field
// before the button acts.
TEST(TravelOnTheNativeBackend, ATypedTravellerCountIsSavedByAClickOnSave) {
  std::optional<std::string> saved;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      orv_ui::Window& window = main_window();
      click_id("travelers_stepper");
      press(window, 'A', orv_ui::kModControl);
      window.dispatch(orv_ui::TextInput{"6"});
      click_id("save_trip");
      orv_core::shell::app_post_delayed(200, [&] {
        orv_core::shell::backend_call([&](NodeOps& tree) { saved = native_text(tree, "saved_travelers"); });
        quit_app();
      });
    });
  });
  EXPECT_EQ(saved, "Travelers: 6");
}

TEST(TravelOnTheNativeBackend, SavingWithTheKeyboardLeavesTheFocusOnTheSavedTrip) {
  Stop after;
  orv_ui::FocusState state = orv_ui::FocusState::unfocused;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      orv_ui::Window& window = main_window();
      orv_ui::Element* save = element_named(*window.content(), "save_trip");
      ASSERT_TRUE(save && window.focus(*save, orv_ui::FocusState::keyboard));
      press(window, orv_ui::kKeyEnter);
      // The saved trip's page replaces the form on a later turn.
      orv_core::shell::app_post_delayed(200, [&] {
        main_window().update_layout();
        after = focused_stop(main_window());
        state = main_window().focus_state();
        quit_app();
      });
    });
  });
  EXPECT_EQ(after.id, "edit_trip") << "the page that came in takes the focus the form's button had";
  EXPECT_EQ(state, orv_ui::FocusState::keyboard);
}

// The language list browsed with the arrows switches nothing until Enter:
// Escape leaves the language as it was, and the picker keeps the focus
// through the switch.
TEST(TravelOnTheNativeBackend, TheLanguageListIsBrowsedWithTheArrowsAndChosenWithEnter) {
  std::vector<std::string> locales;
  Stop after;
  testing::on_fresh_thread([&] {
    run_linked_then("en", "settings", "theme_toggle", [&] {
      orv_ui::Window& window = main_window();
      orv_ui::Element* picker = element_named(*window.content(), "language_picker");
      ASSERT_TRUE(picker && window.focus(*picker, orv_ui::FocusState::keyboard));
      const auto locale = [] { return orv_localization::current_locale_signal().get_untracked(); };
      for (std::uint32_t key : {orv_ui::kKeySpace, orv_ui::kKeyDown, orv_ui::kKeyDown, orv_ui::kKeyEscape})
        press(window, key);
      locales.push_back(locale());
      for (std::uint32_t key : {orv_ui::kKeySpace, orv_ui::kKeyDown}) press(window, key);
      locales.push_back(locale());
      press(window, orv_ui::kKeyEnter);
      orv_core::shell::app_post_delayed(100, [&, locale] {
        locales.push_back(locale());
        after = focused_stop(main_window());
        quit_app();
      });
    });
  });
  EXPECT_EQ(locales, (std::vector<std::string>{"en-US", "en-US", "fr"}));
  EXPECT_EQ(after, (Stop{"language_picker", "Langue"})) << "relabelled in place, still focused";
}

// In the narrowest window the language picker is squeezed to a sliver: its
// open list still lists every name whole, reaching past the picker's
// trailing side (into the window, as the picker sits near its far edge),
// and a click there chooses.
TEST(TravelOnTheNativeBackend, AtTheNarrowestWidthTheLanguageListStillListsAndTakesWholeNames) {
  struct Case {
    const char* locale;
    bool past_the_right;  // where the list reaches out of the picker's box
  };
  for (const Case& c : {Case{"en", false}, Case{"ar", true}}) {
    SCOPED_TRACE(c.locale);
    std::string locale;
    testing::on_fresh_thread([&] {
      run_linked_then(c.locale, "settings", "theme_toggle", [&] {
        orv_ui::Window& window = main_window();
        window.handle_message(orv_ui::WindowMessage{orv_ui::WindowMessage::Type::resized, {320, 400}});
        window.update_layout();
        orv_ui::Element* picker = element_named(*window.content(), "language_picker");
        ASSERT_TRUE(picker);
        click(window, *picker);
        const orv_ui::Size size = picker->actual_size();
        const orv_ui::Point beside =
            picker->transform_to_window().apply({c.past_the_right ? size.width + 4 : -4, size.height});
        // The third row, Deutsch, rows being 32 high.
        for (const orv_ui::PointerPhase phase : {orv_ui::PointerPhase::down, orv_ui::PointerPhase::up}) {
          orv_ui::PointerInput input{phase, {}};
          input.data.position = {beside.x, beside.y + 32 * 2.5};
          input.data.buttons = phase == orv_ui::PointerPhase::down ? 1 : 0;
          window.dispatch(input);
        }
        orv_core::shell::app_post_delayed(100, [&] {
          locale = orv_localization::current_locale_signal().get_untracked();
          quit_app();
        });
      });
    });
    EXPECT_EQ(locale, "de");
  }
}

// What the trip form's flyouts showed after a round of keys: whether the
// flyout was open, the control's value and where the focus was.
struct FlyoutSeen {
  bool open = false;
  std::int64_t value = 0;
  std::string focus;
  friend bool operator==(const FlyoutSeen&, const FlyoutSeen&) = default;
};

void PrintTo(const FlyoutSeen& s, std::ostream* out) {
  *out << (s.open ? "open" : "closed") << ", value " << s.value << ", focus on '" << s.focus << "'";
}

// The departure calendar and the interest list, each opened from the
// keyboard: the arrows browse without choosing, Enter chooses and closes,
// Escape closes and keeps the value, Tab closes and moves on; the focus
// stays on the control until Tab takes it.
TEST(TravelOnTheNativeBackend, TheFormsCalendarAndListAreUsedWithTheKeyboard) {
  using orv_ui::Prop;
  struct Case {
    const char* id;
    Prop open, value;
    std::int64_t step;  // how the value moves for the one arrow pressed
    std::uint32_t arrow;
    const char* next;  // where Tab goes from the control
  };
  constexpr std::int64_t kDay = 24 * 60 * 60;
  const Case cases[] = {
      {"departure_date", Prop::is_calendar_open, Prop::date, kDay, orv_ui::kKeyRight, "stay_slider"},
      {"interest_picker", Prop::is_drop_down_open, Prop::selected_index, 1, orv_ui::kKeyDown, "round_trip_toggle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::int64_t start = 0;
    std::vector<FlyoutSeen> seen;
    testing::on_fresh_thread([&] {
      run_tokyo_then("en", "trip_name", [&] {
        orv_ui::Window& window = main_window();
        orv_ui::Element* control = element_named(*window.content(), c.id);
        ASSERT_TRUE(control && window.focus(*control, orv_ui::FocusState::keyboard));
        start = control->get_int(c.value);
        const auto look = [&] {
          seen.push_back({control->get_bool(c.open), control->get_int(c.value) - start, focused_stop(window).id});
        };
        for (const std::vector<std::uint32_t>& keys :
             std::vector<std::vector<std::uint32_t>>{{orv_ui::kKeySpace, c.arrow},
                                                     {orv_ui::kKeyEscape},
                                                     {orv_ui::kKeyEnter, c.arrow, orv_ui::kKeyEnter},
                                                     {orv_ui::kKeyEscape},
                                                     {orv_ui::kKeySpace, orv_ui::kKeyTab}}) {
          for (std::uint32_t key : keys) press(window, key);
          look();
        }
        quit_app();
      });
    });
    EXPECT_EQ(seen, (std::vector<FlyoutSeen>{{true, 0, c.id},
                                             {false, 0, c.id},
                                             {false, c.step, c.id},
                                             {false, c.step, c.id},
                                             {false, c.step, c.next}}));
  }
}

// A button that opens another page, pressed from the keyboard: the page
// that comes in takes the focus, on its first control, and the ring shows.
TEST(TravelOnTheNativeBackend, APageOpenedFromTheKeyboardTakesTheFocusOnItsFirstControl) {
  struct Case {
    const char* link;
    const char* script;
    const char* button;
    const char* route;
    const char* first;
  };
  const Case cases[] = {
      {"city-1", "save_trip:press", "edit_trip", "city-1", "save_trip"},
      {"discover", "map_world", "open_settings", "settings", "language_picker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::string route;
    Stop after;
    orv_ui::FocusState state = orv_ui::FocusState::unfocused;
    testing::on_fresh_thread([&] {
      run_linked_then("en", c.link, c.script, [&] {
        orv_ui::Window& window = main_window();
        orv_ui::Element* button = element_named(*window.content(), c.button);
        ASSERT_TRUE(button && window.focus(*button, orv_ui::FocusState::keyboard));
        press(window, orv_ui::kKeyEnter);
        orv_core::shell::app_post_delayed(200, [&] {
          main_window().update_layout();
          route = orv_core::nav::current_route_path().value_or("(none)");
          after = focused_stop(main_window());
          state = main_window().focus_state();
          quit_app();
        });
      });
    });
    EXPECT_EQ(route, c.route);
    EXPECT_EQ(after.id, c.first);
    EXPECT_EQ(state, orv_ui::FocusState::keyboard);
  }
}

// The pane closed to its icons from the keyboard: Tab still reaches the
// menu at the selected city, the arrows move along its rows and Enter opens
// the one reached, whose row keeps the focus.
TEST(TravelOnTheNativeBackend, ThePaneClosedToItsIconsIsStillUsedWithTheKeyboard) {
  std::vector<Stop> stops;
  std::string route;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      orv_ui::Window& window = main_window();
      window.update_layout();
      orv_ui::Element* toggle = element_called(*window.content(), "Close Navigation");
      ASSERT_TRUE(toggle && window.focus(*toggle, orv_ui::FocusState::keyboard));
      press(window, orv_ui::kKeyEnter);
      after_passes(10, [&] {
        orv_ui::Window& window = main_window();
        stops.push_back(focused_stop(window));
        press(window, orv_ui::kKeyTab);
        stops.push_back(focused_stop(window));
        press(window, orv_ui::kKeyDown);
        press(window, orv_ui::kKeyDown);
        press(window, orv_ui::kKeyEnter);
        after_passes(10, [&] {
          route = orv_core::nav::current_route_path().value_or("(none)");
          stops.push_back(focused_stop(main_window()));
          quit_app();
        });
      });
    });
  });
  EXPECT_EQ(stops, (std::vector<Stop>{{"", "Open Navigation"}, {"", "Tokyo"}, {"", "London"}}));
  EXPECT_EQ(route, "city-3");
}

// The kinds a user reaches with the keyboard or a pointer, which a screen
// reader must be able to name.
bool reachable(orv_ui::Kind kind) {
  using orv_ui::Kind;
  switch (kind) {
    case Kind::button:
    case Kind::toggle_button:
    case Kind::check_box:
    case Kind::radio_button:
    case Kind::toggle_switch:
    case Kind::slider:
    case Kind::text_box:
    case Kind::password_box:
    case Kind::combo_box:
    case Kind::auto_suggest_box:
    case Kind::calendar_date_picker:
    case Kind::time_picker:
    case Kind::list_view_item: return true;
    default: return false;
  }
}

// The shown controls under `e` that have no accessible name, by kind and
// automation id.
void collect_unnamed(const orv_ui::Element& e, std::vector<std::string>& unnamed) {
  if (e.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::collapsed) return;
  if (reachable(e.kind())) {
    const orv_ui::AutomationPeer peer = orv_ui::automation_peer(e);
    if (!peer.raw_view && testing::plain(peer.name).empty())
      unnamed.push_back(std::string(orv_ui::kind_name(e.kind())) + " \"" + peer.automation_id + "\"");
  }
  for (const auto& child : e.children()) collect_unnamed(*child, unnamed);
}

// What each control named by an element id is called, as a screen reader
// hears it.
std::optional<std::string> accessible_name(NodeOps& tree, std::string_view id) {
  const orv_ui::Element* element = control_element(tree, id);
  return element ? std::optional(testing::plain(orv_ui::automation_peer(*element).name)) : std::nullopt;
}

std::string resolved(std::string_view message_id) { return testing::plain(message(message_id).resolve()); }

struct NamedScreen {
  const char* link;
  const char* script;
  // Element id, and the message it is called by.
  std::vector<std::pair<const char*, const char*>> names;
};

TEST(TravelOnTheNativeBackend, EveryControlOnEachScreenIsNamedAsTheApplicationCallsIt) {
  const NamedScreen screens[] = {
      {"city-1",
       "trip_name",
       {{"save_trip", "save_trip"},
        {"departure_date", "departure"},
        {"stay_slider", "stay"},
        {"travelers_stepper", "travelers"},
        {"ticket_picker", "ticket_class"},
        {"interest_picker", "interests"},
        {"round_trip_toggle", "round_trip"},
        {"trip_name", "trip_name"}}},
      {"city-1", "save_trip:press", {{"edit_trip", "edit_trip"}}},
      {"discover",
       "map_world",
       {{"map_world", "map_world"}, {"map_zoom_in", "map_zoom_in"}, {"map_zoom_out", "map_zoom_out"},
        {"destination_map", "map_heading"}}},
      {"settings", "theme_toggle", {{"language_picker", "language"}}},
  };
  for (const char* locale : {"en", "fr", "de", "ja", "ko", "zh-CN", "ar"}) {
    for (const NamedScreen& screen : screens) {
      SCOPED_TRACE(std::string(locale) + " " + screen.link + " " + screen.script);
      std::vector<std::string> unnamed;
      std::vector<std::tuple<std::string, std::optional<std::string>, std::string>> names;
      std::optional<std::string> city_map, tokyo;
      std::vector<std::string> audit;
      std::optional<int> title_level;
      testing::on_fresh_thread([&] {
        run_linked_then(locale, screen.link, screen.script, [&] {
          orv_core::shell::backend_call([&](NodeOps& tree) {
            main_window().update_layout();
            collect_unnamed(*main_window().content(), unnamed);
            for (const auto& [id, message_id] : screen.names)
              names.emplace_back(id, accessible_name(tree, id), resolved(message_id));
            city_map = accessible_name(tree, "city_map");
            for (const auto& record : tree.accessibility_snapshot()) {
              const auto& native = record.description;
              if (!native.described || native.visible == false) continue;
              if (native.identifier != record.element_id) audit.push_back(record.element_id + ": identifier");
              if (record.props.label && native.name != record.props.label->view())
                audit.push_back(record.element_id + ": label " + native.name);
              if (record.props.value && native.value != record.props.value->view())
                audit.push_back(record.element_id + ": value " + native.value);
              if (record.props.role != orv_spec::AccessRole::None && native.role != 0 &&
                  static_cast<std::uint8_t>(record.props.role) != native.role)
                audit.push_back(record.element_id + ": role " + std::to_string(native.role));
            }
            tokyo = testing::plain(city_name_key(1).resolve());
            if (const orv_ui::Element* title = control_element(tree, "trip_title"))
              title_level = orv_ui::automation_peer(*title).heading_level;
            tree.quit();
          });
        });
      });
      EXPECT_EQ(unnamed, std::vector<std::string>{}) << "shown controls without an accessible name";
      EXPECT_EQ(audit, std::vector<std::string>{}) << "declared against native accessibility";
      for (const auto& [id, name, expected] : names) EXPECT_EQ(name, expected) << id;
      if (std::string_view(screen.script) == "trip_name") {
        EXPECT_TRUE(city_map && tokyo && city_map->find(*tokyo) != std::string::npos)
            << "the city map is named after its city: " << city_map.value_or("(no map)");
        EXPECT_EQ(title_level, 1) << "the city's name is the page's first heading";
      }
    }
  }
}

// A language switch renames the form's controls in place, as it relabels
// their rows, and names the city on its map in the new language.
TEST(TravelOnTheNativeBackend, ALanguageSwitchRenamesTheControls) {
  std::vector<std::optional<std::string>> names;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      const auto read = [&] {
        orv_core::shell::backend_call([&](NodeOps& tree) {
          for (const char* id : {"stay_slider", "trip_name", "round_trip_toggle", "city_map"})
            names.push_back(accessible_name(tree, id));
        });
      };
      read();
      orv_reactive::batch([] { orv_localization::current_locale_signal().set("fr"); });
      orv_core::shell::app_post_delayed(50, [read] {
        read();
        orv_reactive::batch([] { orv_localization::current_locale_signal().set("de"); });
        orv_core::shell::app_post_delayed(50, [read] {
          read();
          quit_app();
        });
      });
    });
  });
  EXPECT_EQ(names, (std::vector<std::optional<std::string>>{
                       "Stay", "Trip name", "Round-trip", "Map of Tokyo", "Séjour", "Nom du voyage", "Aller-retour",
                       "Carte de Tokyo", "Aufenthalt", "Name der Reise", "Hin und zurück", "Karte von Tokio"}));
}

// A language switch relabels the class segments by giving the picker new
// ones: the keyboard stays on the class it was on, in the new language.
TEST(TravelOnTheNativeBackend, ALanguageSwitchKeepsTheKeyboardOnTheClassItWasOn) {
  Stop after;
  orv_ui::FocusState state = orv_ui::FocusState::unfocused;
  testing::on_fresh_thread([&] {
    run_tokyo_then("en", "trip_name", [&] {
      orv_ui::Window& window = main_window();
      orv_ui::Element* classes = element_named(*window.content(), "ticket_picker");
      ASSERT_TRUE(classes && classes->children().size() == 3);
      ASSERT_TRUE(window.focus(*classes->children()[1], orv_ui::FocusState::keyboard));
      orv_reactive::batch([] { orv_localization::current_locale_signal().set("fr"); });
      orv_core::shell::app_post_delayed(50, [&] {
        main_window().update_layout();
        after = focused_stop(main_window());
        state = main_window().focus_state();
        quit_app();
      });
    });
  });
  EXPECT_EQ(after.name, "Affaires");
  EXPECT_EQ(state, orv_ui::FocusState::keyboard);
}

// Runs `then` once the main window shows an element named `id`, looking
// every 50 ms until `deadline`. A deadline rather than a count of looks: the
// test loop may run delayed calls early, and a loaded machine loads the map
// late.
void once_shown(std::string_view id, std::chrono::steady_clock::time_point deadline, std::function<void()> then) {
  if (std::chrono::steady_clock::now() >= deadline || element_named(*main_window().content(), id)) return then();
  orv_core::shell::app_post_delayed(
      50, [id, deadline, then = std::move(then)]() mutable { once_shown(id, deadline, std::move(then)); });
}

// With the map view, each screen's map is a stop of its own after the
// controls above it, and a screen reader calls it by the label the
// application gives it.
TEST(TravelOnTheNativeBackend, TabReachesEachMapUnderItsName) {
  struct Case {
    const char* link;
    const char* before;  // the control before the map
    const char* ready;   // shown once the map is ready
    std::function<std::string()> name;
  };
  const Case cases[] = {
      {"city-1", "trip_name", "city_map_ready",
       [] { return testing::plain(message("city_map_label").arg_text("city", city_name_key(1).resolve()).resolve()); }},
      {"discover", "map_zoom_out", "map_ready", [] { return resolved("map_heading"); }},
  };
  ASSERT_TRUE(install_map_canvas(ORV_TRAVEL_WORLD_MAP));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Stop map;
    std::string expected;
    bool ready = false;
    testing::on_fresh_thread([&] {
      run_linked_then("en", c.link, c.before, [&] {
        once_shown(c.ready, std::chrono::steady_clock::now() + std::chrono::seconds(20), [&] {
          orv_ui::Window& window = main_window();
          ready = element_named(*window.content(), c.ready) != nullptr;
          orv_ui::Element* before = element_named(*window.content(), c.before);
          ASSERT_TRUE(before && window.focus(*before, orv_ui::FocusState::keyboard));
          press(window, orv_ui::kKeyTab);
          map = focused_stop(window);
          expected = c.name();
          quit_app();
        });
      });
    });
    EXPECT_TRUE(ready) << "the map showed";
    EXPECT_EQ(map.name, expected);
  }
  set_map_view_factory({});
}

}  // namespace
}  // namespace orv_travel
