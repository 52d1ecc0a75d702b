// Style reloads, tile requests and the arrival of answers, interleaved at
// random on the simulation clock: whatever the order, no result of an
// earlier style is ever applied, and the count of pending tiles always
// equals the Pending slots.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;
using namespace std::chrono_literals;

// The generator fills all three integers with 0 to 99 whatever the kind, and run() reduces them by
// modulo to the range it needs, so no list of steps can be out of range.
struct Step {
  enum Kind { Reload, Request, Advance, Pause } kind;
  int a = 0, b = 0, c = 0;  // Request: source, zoom, tile index; Advance: milliseconds
};

// What is wrong with the view right now, or nothing.
std::string fault(const ViewHarness& h, const std::string& tag) {
  // `tag` is the style asked for last. The checks look for marks of the other style, so a map
  // still empty while it loads is no fault.
  const std::string other = tag == "a" ? "b" : "a";
  const auto in = h.view->inner.borrow();
  std::size_t pending = 0;
  for (const auto& [key, slot] : in->tiles) {
    pending += slot.state == TileSlot::State::Pending;
    // The state is tested first, so that `tile` is followed in Loaded slots only. The name of a
    // tile's first layer ends in the style it was made for.
    if (slot.state == TileSlot::State::Loaded && !slot.tile->layers().at(0).name.ends_with("-" + tag))
      return "a tile of style " + other + " in " + key.source + " " + key.tile.debug_text();
  }
  if (h.view->options.pending_tiles.get_untracked() != pending)
    return "pending_tiles " + std::to_string(h.view->options.pending_tiles.get_untracked()) + " with " +
           std::to_string(pending) + " Pending slots";
  if (in->style && !in->style->layers.at(1).source_layer->ends_with("-" + tag)) return "the style of " + other;
  if (h.map.attribution.get_untracked().find("Roads " + other) != std::string::npos)
    return "the credit of " + other + " in " + h.map.attribution.get_untracked();
  return {};
}

// Plays the steps on a view of its own and returns the first fault, or an empty string. Each run
// starts from the same state, so a shrunk list of steps can be replayed by itself.
std::string run(const std::vector<Step>& steps) {
  std::string failure;
  on_fresh_thread([&] {
    ViewHarness h;
    MapFiles::write_a_and_b(h.net);
    // Steps build the address from the tag, so style b needs a file under that name as well.
    h.net.write("style-b.json", MapFiles::style("b"));
    std::string tag = "a";
    h.load("https://map.test/style-a.json");
    const auto check = [&](std::size_t at) {
      if (failure.empty())
        if (std::string f = fault(h, tag); !f.empty()) failure = "after step " + std::to_string(at) + ": " + f;
    };
    for (std::size_t i = 0; i < steps.size() && failure.empty(); ++i) {
      const Step& s = steps[i];
      switch (s.kind) {
        case Step::Reload:
          // The tag turns before the load, so the check after this step already demands that
          // nothing of the old style is left.
          tag = tag == "a" ? "b" : "a";
          h.load("https://map.test/style-" + tag + ".json", s.a % 2 ? std::optional<std::string>("de") : std::nullopt);
          break;
        case Step::Request: {
          const auto z = static_cast<std::uint8_t>(s.b % 3);
          // With b = 50 and c = 37 the zoom is 2, the side 4 and the index 37 % 16 = 5, which is
          // the tile x 1, y 1.
          const std::uint32_t side = 1u << z, index = static_cast<std::uint32_t>(s.c) % (side * side);
          h.view->request_tile(s.a % 2 ? "roads" : "base", {z, index % side, index / side});
          break;
        }
        case Step::Advance:
          h.net.clock->advance(std::chrono::milliseconds(s.a % 60));
          // Runs on this thread what the advance posted to it; without this the answers would wait
          // for a later step.
          h.pieces.backend->run_posted();
          break;
        case Step::Pause:
          std::this_thread::sleep_for(1ms);  // pool threads finish decodes meanwhile
          h.pieces.backend->run_posted();
          break;
      }
      check(i);
    }
    if (!h.settle_tiles() && failure.empty()) failure = "tiles stayed Pending";
    // The index one past the last step marks a fault found after settling.
    check(steps.size());
    if (failure.empty() && h.view->options.pending_tiles.get_untracked() != 0) failure = "pending tiles left";
  });
  return failure;
}

RC_GTEST_PROP(MapInterleaving, NoStaleResultIsEverApplied, ()) {
  // Request is listed three times and Advance twice, so that out of seven draws about one is a
  // Reload and several tiles are usually under way when it comes.
  const auto steps = *rc::gen::container<std::vector<Step>>(rc::gen::construct<Step>(
      rc::gen::element(Step::Reload, Step::Request, Step::Request, Step::Request, Step::Advance, Step::Advance,
                       Step::Pause),
      rc::gen::inRange(0, 100), rc::gen::inRange(0, 100), rc::gen::inRange(0, 100)));
  // Comparing the text, not a flag, puts the fault itself into the report.
  RC_ASSERT(run(steps) == "");
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
