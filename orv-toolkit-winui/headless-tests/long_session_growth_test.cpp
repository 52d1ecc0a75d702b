// A long session over the real shim: screens of every kind of piece built
// and thrown away, pages pushed and popped while the language changes,
// covers and dialogs opened and closed, a thousand times each. What is
// shown at the end is what was shown after the first few cycles, and so is
// what the session keeps: the element tree's and the reactive runtime's
// nodes and, within allocator noise, the heap.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/present/presentation.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/canvas/canvas.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/stepper.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/cover.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/png.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
// A route: city 0 is the root.
struct Hop {
  int city = 0;
  bool operator==(const Hop&) const = default;
};
}  // namespace orv_toolkit_winui::headless

// Within this test's range the two directions undo each other: Hop{3} becomes "city-3" and parses
// back to Hop{3}. A city of 10 or more still gets a path, but parse refuses it, since it takes
// exactly one digit. Widen parse before adding cities past 9.
template <>
struct orv_pieces::nav::NavRouteTraits<orv_toolkit_winui::headless::Hop> {
  static std::string path(const orv_toolkit_winui::headless::Hop& hop) { return fmt::format("city-{}", hop.city); }
  static std::optional<orv_toolkit_winui::headless::Hop> parse(std::string_view text) {
    // The length test comes first so that text[5] is in range when it is read. For "city-3" the
    // last character gives '3' - '0' = 3.
    if (text.size() == 6 && text.starts_with("city-") && text[5] >= '0' && text[5] <= '9')
      return orv_toolkit_winui::headless::Hop{text[5] - '0'};
    return std::nullopt;
  }
};

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
namespace inputs = orv_pieces::inputs;

// The key is the row's identity in the list and the text is what its label shows, so keys must be
// unique within one list.
struct Place {
  std::uint64_t key = 0;
  std::string text;
};
using PlaceList = orv_pieces::structure::List<Place, std::uint64_t>;

// What a long session could leave behind: nodes of the element tree, nodes
// of the reactive runtime, and the heap.
struct TableSizes {
  std::size_t tree_nodes = 0;
  std::size_t reactive_nodes = 0;
  // Bytes in allocated blocks, compared with a tolerance; the two node counts are compared
  // exactly.
  std::size_t heap = 0;
};
// Takes one snapshot of all three measures. Two snapshots can be compared only if the same things
// are on screen at both, so each caller brings its screen back to a fixed state first.
TableSizes table_sizes() {
  TableSizes s;
  // The shell hands out the abstract NodeOps, while the count is read from the concrete Tree. The
  // reference cast throws std::bad_cast if another implementation is installed, rather than
  // yielding a wrong number.
  s.tree_nodes = orv_core::shell::with_tree(
      [](orv_core::tree::NodeOps& t) { return dynamic_cast<orv_core::tree::Tree&>(t).node_count(); });
  s.reactive_nodes = orv_reactive::Runtime::current().node_count();
  // uordblks is the allocated total, not the process's footprint. Blocks that malloc maps
  // separately are reported in another field and do not show here.
  s.heap = mallinfo2().uordblks;
  return s;
}

// After a warm-up, cycle 100 and cycle 1,000 leave the same tables and a
// heap within what allocator noise explains (far below one node a cycle).
template <class Cycle>
void expect_no_growth(Cycle cycle) {
  // The result is dropped on purpose: whatever is created once, on first use, should exist before
  // the first snapshot. The three calls add up to 20 + 80 + 900 = 1,000 cycles, the total that the
  // counters in the tests below are checked against.
  cycle(20);
  const TableSizes at100 = cycle(80);
  const TableSizes at1000 = cycle(900);
  EXPECT_EQ(at1000.tree_nodes, at100.tree_nodes);
  EXPECT_EQ(at1000.reactive_nodes, at100.reactive_nodes);
  // 64 KiB over 900 cycles is about 72 bytes a cycle. Only growth fails; a heap that shrank
  // passes.
  EXPECT_LT(at1000.heap, at100.heap + 64 * 1024) << "from " << at100.heap;
}

// Depth first, the element itself before its children, and the first exact match wins; a label
// that merely contains the text is passed over. The pointer is borrowed from the element tree, and
// null means no match.
orv_ui::Element* find_text(orv_ui::Element& at, const std::string& text) {
  if (at.kind() == orv_ui::Kind::text_block && at.get_string(orv_ui::Prop::text) == text) return &at;
  for (const auto& child : at.children())
    if (orv_ui::Element* found = find_text(*child, text)) return found;
  return nullptr;
}

// A picture of its own each cycle, so each cycle decodes afresh.
orv_pieces::leaves::ImageBytes picture(std::uint64_t cycle) {
  // Widths run from 2 to 6: cycle 7 gives 2 + 7 % 5 = 4, a picture of 4 by 3.
  orv_ui::Bitmap bitmap = orv_ui::Bitmap::blank(2 + int(cycle % 5), 3);
  return std::make_shared<const std::vector<std::uint8_t>>(orv_ui::encode_png(bitmap).value());
}

// The signals, options, places and picture are made anew on each call, so a discarded screen that
// stayed alive would raise the node counts or the heap with every cycle.
AnyPiece every_kind_screen(std::uint64_t cycle) {
  auto name = Signal<std::string>::create("Ana");
  auto on = Signal<bool>::create(false);
  auto level = Signal<double>::create(1);
  auto city = Signal<std::string>::create("Porto");
  auto count = Signal<double>::create(2);
  std::vector<inputs::PickerOption<std::string>> options;
  // Each name serves as both value and label. The initial city, "Porto", is among them, so the
  // picker starts with a valid choice.
  for (const char* c : {"Porto", "Faro", "Braga"}) options.push_back({c, TextSource(c)});
  inputs::StepperPiece stepper;
  stepper.value = count;
  stepper.minimum = 0;
  stepper.maximum = 9;
  stepper.step = 1;
  std::vector<Place> places;
  for (std::uint64_t k = 1; k <= 8; ++k) places.push_back({k, fmt::format("stop {}", k)});
  // The list closure owns a copy of the places, because the local vector is gone by the time the
  // list asks for its rows.
  PlaceList list([places] { return places; }, [](const Place& place) { return place.key; },
                 [](const PlaceList::RowState& row) -> AnyPiece {
                   // The label keeps the row's item and reads it inside the computation, not once
                   // while the row is built, so its text can follow the item.
                   return LabelPiece(TextSource::computed([place = row.item] { return place.get().text; }));
                 });
  orv_pieces::containers::StackPiece form;
  // The ids rotate through "menu-0" to "menu-3", so a rebuilt button has a different id from the
  // one before it. The nested menu and the empty tap, click and draw closures are there to be
  // allocated and released, not to be run.
  form.items = orv_pieces::containers::children(
      orv_pieces::dress(ButtonPiece(TextSource("menu")))
          .id(fmt::format("menu-{}", cycle % 4))
          .on_tap([] {})
          .opacity(0.5)
          .context_menu_fn([] {
            orv_core::menu::MenuItems items;
            items.push_back(orv_core::menu::MenuItem::submenu("More", {orv_core::menu::MenuItem::separator()}));
            return items;
          }),
      LabelPiece(TextSource(fmt::format("cycle {}", cycle))), ButtonPiece(TextSource("Go")).on_click([] {}),
      inputs::TextFieldPiece(name), inputs::TogglePiece{on}, inputs::SliderPiece{level, 0, 10, 1.0},
      inputs::PickerPiece<std::string>(std::move(options), city), std::move(stepper),
      orv_pieces::canvas::CanvasPiece{[](orv_pieces::canvas::DrawList&, double, double) {}},
      orv_pieces::leaves::ImagePiece{.source = orv_pieces::leaves::ImageSource::bytes(picture(cycle))},
      orv_pieces::dress(std::move(list)).size(std::nullopt, 120.0));
  return AnyPiece(std::move(form));
}

// Every kind of piece built and thrown away.
TEST(LongSession, ThrowingAScreenAwayLeavesNothingBehind) {
  std::thread([] {
    PiecePipeline pipeline;
    auto shown = Signal<bool>::create(true);
    std::uint64_t cycle = 0;
    // The builder captures cycle by reference, so each time the screen is shown again it is built
    // with the current number.
    pipeline.build(orv_pieces::containers::ShowPiece::when(
        [shown] { return shown.get(); }, [&] { return every_kind_screen(cycle); }));
    // Guards against an empty pass: if the list had built no rows, throwing the screen away would
    // prove little.
    const std::string on_screen = texts_under(*pipeline.window().content());
    EXPECT_NE(on_screen.find("stop 1"), std::string::npos) << on_screen;
    expect_no_growth([&](int cycles) {
      for (int i = 0; i < cycles; ++i) {
        ++cycle;
        shown.set(false);
        // Hiding gets a settled turn of its own. Without it, false followed by true could be seen
        // as no change, and nothing would be torn down.
        pipeline.settle();
        shown.set(true);
        pipeline.settle();
      }
      // The snapshot is taken with the screen hidden, so it counts only what discarded screens
      // left behind and not the current one, whose picture and texts vary by cycle. The screen is
      // then shown again so that the next batch starts as this one did.
      shown.set(false);
      pipeline.settle();
      const TableSizes sizes = table_sizes();
      shown.set(true);
      pipeline.settle();
      return sizes;
    });
  }).join();
}

// Pages pushed and popped, in a stack and in a split view, while the
// language of their titles changes.
TEST(LongSession, NavigatingForwardAndBackLeavesNothingBehind) {
  for (const auto mode : {orv_pieces::nav::NavMode::Stack, orv_pieces::nav::NavMode::Split})
    std::thread([mode] {
      // Set inside the thread because gtest keeps its trace stack per thread; a trace set in the
      // outer loop would not label failures raised here.
      SCOPED_TRACE(fmt::format("mode {}", int(mode)));
      PiecePipeline pipeline;
      auto path = Signal<std::vector<Hop>>::create({});
      auto language = Signal<int>::create(0);
      const auto titled = [language](int city) {
        orv_pieces::nav::NavDestination d;
        // The title reads the language when computed, so one destination serves both: city 2 is
        // "city 2" at 0 and "cidade 2" at 1.
        d.title = TextSource::computed(
            [language, city] { return fmt::format("{} {}", language.get() ? "cidade" : "city", city); });
        return d;
      };
      auto piece = orv_pieces::nav::NavPiece<Hop>(TextSource(std::string_view("Places")), path)
                       .screen([language](const Hop& hop) -> AnyPiece {
                         return LabelPiece(TextSource::computed(
                             [language, hop] { return fmt::format("page {} {}", hop.city, language.get()); }));
                       })
                       .root_route([](const std::vector<Hop>&) { return std::optional(Hop{0}); })
                       .mode(mode);
      // destination consumes the piece and hands it back, hence the move and the assignment.
      // Cities 0 to 3 cover the root and every hop made below.
      for (int c = 0; c < 4; ++c) piece = std::move(piece).destination(Hop{c}, titled(c));
      pipeline.build(std::move(piece));
      std::uint64_t cycle = 0;
      expect_no_growth([&](int cycles) {
        for (int i = 0; i < cycles; ++i) {
          ++cycle;
          // The two cities always differ and lie between 1 and 3: cycle 1 visits 2 then 3, cycle 2
          // visits 3 then 1, cycle 3 visits 1 then 2.
          const int first = int(cycle % 3) + 1, second = int((cycle + 1) % 3) + 1;
          path.set({Hop{first}});
          pipeline.settle();
          path.set({Hop{first}, Hop{second}});
          pipeline.settle();
          // Changes while two pages are pushed, so covered pages and titles are updated too. Odd
          // cycles set 1 and even ones 0; as the batches end at cycles 20, 100 and 1,000, each
          // snapshot sees language 0.
          language.set(int(cycle % 2));
          pipeline.settle();
          // Drops both pages in one step, so the snapshot is taken with only the root left.
          path.set({});
          pipeline.settle();
        }
        return table_sizes();
      });
    }).join();
}

// A cover presented and closed with Escape, then a dialog asked on a task
// and closed the same way.
TEST(LongSession, CoversAndDialogsOpenedAndClosedLeaveNothingBehind) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_xaml_set_present_handler(on_present_result);
    orv_core::present::install_present_answers();
    auto presented = orv_pieces::nav::Presented::create(std::nullopt);
    orv_pieces::nav::CoverPiece cover;
    cover.presented = presented;
    cover.dismissable = 1;
    cover.content = [](const std::string& text) -> AnyPiece {
      return orv_pieces::containers::StackPiece{orv_pieces::containers::children(
          LabelPiece(TextSource("cover " + text)), ButtonPiece(TextSource("in")))};
    };
    pipeline.build(orv_pieces::containers::StackPiece{
        orv_pieces::containers::children(ButtonPiece(TextSource("behind")), std::move(cover))});
    // Kept outside the cycle function so that they add up over all three batches.
    int covers_shown = 0, answers = 0;
    const auto escape = [&] { pipeline.key(orv_ui::kKeyEscape); };
    expect_no_growth([&](int cycles) {
      for (int i = 0; i < cycles; ++i) {
        // The index restarts with each batch and the texts repeat, but Escape empties the signal
        // in between, so each set is a real change from nothing to a text.
        const std::string text = fmt::format("c{}", i % 3);
        presented.set(text);
        pipeline.settle();
        if (find_text(*pipeline.window().content(), "cover " + text)) ++covers_shown;
        escape();
        orv_spec::DialogRequest dialog;
        dialog.title = "Question";
        dialog.buttons.push_back({"Yes", 0});
        dialog.buttons.push_back({"No", 1});
        // The future starts empty and is filled on the first poll, so the dialog is requested once
        // however often the task is woken. The closure owns the request, which therefore outlives
        // this loop body's locals. Any answer counts, whichever button it stands for.
        orv_core::shell::spawn_task([&answers, future = std::optional<orv_core::present::PresentFuture>(),
                                     request = orv_spec::PresentRequest{std::move(dialog)}](
                                        const orv_async::Waker& waker) mutable -> orv_core::shell::TaskPoll {
          if (!future) future = orv_core::present::present(request);
          if (future->poll(waker).is_pending()) return orv_async::pending;
          ++answers;
          return orv_core::shell::done;
        });
        // Lets the task's first poll put the dialog up; an Escape sent earlier would find nothing
        // to close.
        pipeline.settle();
        escape();
      }
      return table_sizes();
    });
    EXPECT_EQ(covers_shown, 1000);
    EXPECT_EQ(answers, 1000);
    // Shows that Escape cleared the application's own signal and did not just take the cover off
    // the screen.
    EXPECT_FALSE(presented.get_untracked().has_value());
  }).join();
}

// A second window opened with a button in it and closed again, by the
// application and by the user's close button in turn.
TEST(LongSession, WindowsOpenedAndClosedLeaveNothingBehind) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    // The main window takes one entry in the registry, which is why one id, not zero, is expected
    // after each batch.
    orv_core::windows::register_main_window(pipeline.root(), pipeline.scope());
    int clicks = 0;
    std::uint64_t cycle = 0;
    expect_no_growth([&](int cycles) {
      for (int i = 0; i < cycles; ++i) {
        ++cycle;
        const PiecePipeline::SecondWindow opened = pipeline.open_second_window();
        // Building under the new window's scope ties the button's reactive nodes to that window
        // instead of the main one.
        orv_reactive::with_scope(opened.scope, [&] {
          return AnyPiece(ButtonPiece(TextSource(fmt::format("w{}", cycle))).on_click([&clicks] { ++clicks; }))
              .build({opened.root});
        });
        // The label needs a layout before its size and position can be used to aim the click.
        pipeline.settle();
        // The window works while open: its button takes a click.
        if (orv_ui::Element* label = find_text(*opened.native->content(), fmt::format("w{}", cycle))) {
          const orv_ui::Size size = label->actual_size();
          // Aims at the label's centre, moved into window coordinates: a label of 40 by 20 is
          // clicked at its own (20, 10).
          orv_ui::test_control::click_at(*opened.native,
                                         label->transform_to_window().apply({size.width / 2, size.height / 2}));
          pipeline.settle();
        }
        // Over 1,000 cycles each way of closing is taken 500 times. The handles in opened are not
        // used after this point.
        if (cycle % 2 == 0) {
          orv_core::windows::close_window_now(opened.root);
        } else {
          opened.native->loop().user_close(*opened.native);
        }
        pipeline.settle();
      }
      EXPECT_EQ(orv_core::windows::window_ids().size(), 1u);
      EXPECT_EQ(pipeline.backend().windows.size(), 0u);
      return table_sizes();
    });
    // Also covers a label that was not found: that cycle skips its click and the total falls
    // short.
    EXPECT_EQ(clicks, 1000);
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
