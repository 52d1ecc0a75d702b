#pragma once
// A window's layout pass. A whole pass measures and arranges every element
// again; otherwise only what is due is laid out, each element in the space
// and slot it had last, and a size that changes takes the parent along.

#include <cstdint>
#include <functional>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

struct LayoutPass {
  bool whole = false;
  std::uint64_t whole_passes = 0;  // the window's, this one included
  // Told of each element whose layout state the pass is about to change
  // (measuring or arranging it again), before anything of it changes.
  std::function<void(Element&)> changing;
  std::vector<Element*> measured;  // measured again, so due to be arranged
};

// Makes `pass` the one measure and arrange take part in while it lives. A
// measure outside any pass (of a size alone) schedules the next one to lay
// the element out again in its place.
class RunningLayoutPass {
 public:
  explicit RunningLayoutPass(LayoutPass& pass);
  ~RunningLayoutPass();
  RunningLayoutPass(const RunningLayoutPass&) = delete;
  RunningLayoutPass& operator=(const RunningLayoutPass&) = delete;

 private:
  LayoutPass* outer_;
};

// Lays out, within the running pass, what is due among `scheduled` (each in
// the tree under `root`, which fills `size`) and what measuring them makes
// due, going up from each only as far as sizes change. What lies within a
// collapsed element is left due all the way down from it, for when it shows.
void lay_out_scheduled(Element& root, Size size, std::vector<Weak<Element>>& scheduled, LayoutPass& pass);

// Whether a change of `prop` on an element changes how its parent lays it
// out, beyond its size: its place in a canvas or a grid, or whether a
// stack counts it.
bool lays_out_parent(Prop prop);

}  // namespace orv_ui
