#pragma once
// What the window makes of raw pointer input beyond the routed pointer
// events: taps and double taps, holding, manipulations of elements that
// ask for them (translation, scale and rotation from one or two pointers,
// with velocities), the touch pan of scroll viewers, and drag sessions.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "orv/ui/drag_drop.hpp"
#include "orv/ui/element.hpp"

namespace orv_ui {

class Window;

// A press of the mouse's right button asks for a context menu: it neither
// taps nor clicks.
inline bool secondary_press(const PointerData& data) {
  return data.device == PointerDevice::mouse && (data.buttons & 2u) != 0;
}

class PointerGestures {
 public:
  explicit PointerGestures(Window& window) : window_(window) {}

  void pressed(Element* hit, const PointerData& data);
  void moved(Element* hit, const PointerData& data);
  // Raises tapped or double_tapped when the release ends a tap; answers
  // whether it did.
  bool released(Element* hit, const PointerData& data);
  void canceled(const PointerData& data);
  bool dragging() const { return drag_ != nullptr; }
  bool drags(std::uint32_t pointer_id) const;
  // Ends a drag in progress with nothing dropped (Escape, a lost window).
  void cancel_drag();

 private:
  struct Press {
    Weak<Element> target;
    Point origin;
    std::int64_t time_ns = 0;
    PointerDevice device = PointerDevice::mouse;
    bool beyond_slop = false;
    bool held = false;
    std::uint64_t generation = 0;
    bool secondary = false;  // the mouse's right button, which never taps
  };
  struct Tap {
    Weak<Element> target;
    Point at;
    std::int64_t time_ns = 0;
  };
  struct Manipulation {
    Weak<Element> element;  // the manipulated element, or the scroll viewer a touch pans
    bool pans_viewer = false;
    bool sideways = false;  // the axis a touch pan took when it started
    std::map<std::uint32_t, Point> pointers;
    bool started = false;
    bool completed = false;
    Point start;                   // centroid where it began
    Point base_centroid;           // of the current set of pointers
    Point translation_before;      // collected before the set last changed
    double base_distance = 0, base_angle = 0;
    double scale_before = 1, rotation_before = 0;
    Point last_centroid, velocity;
    double last_scale = 1;         // of the pinch a viewer that zooms follows
    std::int64_t last_ns = 0;
  };
  struct DragSession;

  void start_manipulation(Element* hit, const PointerData& data);
  void rebase(Manipulation& m);
  void move_manipulation(const PointerData& data);
  void end_manipulation(std::uint32_t pointer_id);
  ManipulationData state_of(const Manipulation& m) const;
  void raise_holding(std::uint32_t pointer_id, std::uint64_t generation);
  void start_drag(Element& source, const PointerData& data);
  void drag_moved(const PointerData& data, DragSession& session);
  Element* drop_target_at(Point position) const;
  void drag_released(const PointerData& data);
  std::int64_t now_ns() const;

  Window& window_;
  // Delayed work and deferred drags may outlive the window: they check this.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::map<std::uint32_t, Press> presses_;
  std::uint64_t generation_ = 0;
  Tap last_tap_;
  std::optional<Manipulation> manipulation_;
  std::shared_ptr<DragSession> drag_;
};

}  // namespace orv_ui
