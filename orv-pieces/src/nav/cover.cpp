#include "orv/pieces/nav/cover.hpp"

#include <cmath>
#include <utility>

#include "orv/base/scope_guard.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/backend/capability.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/shield/shield.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/containers/card_overlay.hpp"
#include "orv/pieces/containers/content_slot.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
namespace layout = orv_core::layout;
using orv_reactive::Scope;

namespace {

struct CoverSize {
  bool known = false;
  double width = 0;
  double height = 0;
};

// Every child over the size the backend last reported; nothing before.
class CoverLayout final : public layout::NodeLayout {
 public:
  explicit CoverLayout(std::shared_ptr<const CoverSize> size) : size_(std::move(size)) {}
  layout::Size measure(layout::LayoutCx&, std::span<const NodeId>, layout::Proposal) const override { return {0, 0}; }
  void place(layout::LayoutCx& cx, std::span<const NodeId> children, layout::Rect) const override {
    if (!size_->known) return;
    for (NodeId child : children) {
      cx.measure_child(child, {size_->width, size_->height});
      cx.place_child(child, {0, 0, size_->width, size_->height});
    }
  }

 private:
  std::shared_ptr<const CoverSize> size_;
};

// What the cover's effects, handler and router share.
struct CoverState {
  NodeId node;
  Scope build_scope;
  std::optional<containers::ContentSlot> content;  // the presented text's pieces, under the node
  std::optional<std::string> shown;
  bool hide_requested = false;
  // The backend was told Show and no Hide since; content that faulted may
  // have left it showing with nothing of its own.
  bool on_screen = false;
  std::shared_ptr<std::uint64_t> sequence = std::make_shared<std::uint64_t>(0);
  std::uint64_t depth = 0;  // its own, from the enclosing cover
  bool fallback = false;    // a sheet the backend cannot show as one
  NodeId window;
};

// Then what the update raised or put off runs, before the effect goes on.
void send_cover(NodeId node, tree::CoverUpdate update) {
  shell::node_update_props(node, tree::AnyValue::of(std::move(update)));
}

// A sheet the backend cannot show itself is drawn inside a transparent
// cover, unless the window is too short for one.
bool wide_sheet(const CoverState& s) {
  if (!s.fallback) return false;
  const auto size = orv_core::ambient::window_size_class_untracked(s.window);
  return !size || size->height != orv_core::ambient::HeightClass::Compact;
}

void show(CoverState& s, const CoverPiece& piece, const std::string& text) {
  // Nothing counts as shown until the new content stands: content that
  // faults is built again when its text is presented again.
  s.content->clear();
  s.shown.reset();
  s.hide_requested = false;
  *s.sequence = pieces_nav_state().presentation_counter++;

  const bool sheet = wide_sheet(s);
  std::optional<orv_spec::ColorRef> background;
  try {
    const std::optional<NodeId> window_before = orv_core::ambient::build_window();
    orv_core::ambient::set_build_window(s.node);
    const orv::ScopeExit restore_window([&] { orv_core::ambient::set_build_window(window_before); });
    s.content->replace([&]() -> std::optional<AnyPiece> {
      Scope::current().provide_context(CoverContext{s.sequence, s.depth + 1});
      AnyPiece built = piece.content ? piece.content(text) : AnyPiece();
      if (sheet) {
        std::function<void()> dismiss;
        if (piece.sheet_dismiss)
          dismiss = [presented = piece.presented] {
            if (!orv_core::shield::shield_active()) presented.set(std::nullopt);
          };
        built = containers::CardOverlayPiece{std::move(built), std::move(dismiss), false};
      }
      return built;
    });
    s.shown = text;
    if (sheet) background = orv_spec::ColorRef(orv_spec::Rgba{0, 0, 0, 0});
    else if (piece.background) background = piece.background(text);
  } catch (...) {
    // Off screen, what faulted half-built could never be seen, nor go with a
    // hide: it goes now, and its text is built afresh when presented again.
    if (!s.on_screen) {
      s.shown.reset();
      try {
        s.content->clear();
      } catch (...) {  // the first fault is the one to report
      }
    }
    throw;
  }
  send_cover(s.node, {tree::CoverUpdate::Show{std::uint8_t(orv_core::shield::shield_active()), background}});
  s.on_screen = true;
  shell::tree_layout_now();
}

void present(CoverState& s, const CoverPiece& piece, const std::optional<std::string>& now) {
  if (!now) {
    *s.sequence = 0;
    if (s.on_screen) {
      s.on_screen = false;
      s.hide_requested = true;
      send_cover(s.node, {tree::CoverUpdate::Hide{}});
    }
    return;
  }
  if (s.shown == now && !s.hide_requested) return;
  show(s, piece, *now);
}

void register_cover_router(const std::shared_ptr<CoverState>& s, Presented presented) {
  orv_core::nav::Router router;
  router.open = [presented](std::string_view segment) {
    presented.set(std::string(segment));
    return true;
  };
  // A cover shows one segment: it takes one below its root, and leaves the
  // next of the same link to the router below it, which taking it would
  // replace and lose.
  router.push = [presented, open = router.open](std::string_view segment) {
    const std::optional<std::string> shown = presented.get_untracked();
    return (!shown || shown->empty()) && open(segment);
  };
  router.back = [presented](bool) {
    if (!presented.get_untracked()) return false;
    presented.set(std::nullopt);
    return true;
  };
  router.current_segment = [presented] { return presented.get_untracked().value_or(""); };
  router.path = [presented]() -> std::vector<std::string> {
    auto text = presented.get_untracked();
    return text ? std::vector<std::string>{std::move(*text)} : std::vector<std::string>{};
  };
  router.priority = [sequence = s->sequence] { return *sequence; };
  router.enabled = [conditions = nav_conditions_snapshot()] { return all_enabled(conditions); };
  router.depth = s->depth + pieces_nav_state().contexts.size();
  const orv_core::nav::NavEntryId id = orv_core::nav::register_router(std::move(router));
  Scope::current().on_cleanup([id] { orv_core::nav::unregister_nav_entry(id); });
}

}  // namespace

std::optional<CoverContext> enclosing_cover() {
  const auto found = Scope::current().use_context<CoverContext>();
  return found ? std::optional(*found) : std::nullopt;
}

NodeId CoverPiece::build(BuildCtx ctx) && {
  auto s = std::make_shared<CoverState>();
  s->fallback = sheet && !half_height &&
                backend_capability_by_ref(orv_core::Cap::CoverSheet) == orv_core::Support::Unsupported;
  s->window = orv_core::toolbar::current_window();
  auto size = std::make_shared<CoverSize>();
  s->node = build_native_node_with_layout(ctx, "orv.cover",
                                          tree::AnyValue::of(tree::CoverProps{sheet, half_height, dismissable, sheet_dismiss}),
                                          std::make_shared<CoverLayout>(size));
  s->build_scope = Scope::current();
  s->content.emplace(s->node, s->build_scope);
  if (const auto outer = enclosing_cover()) s->depth = outer->depth;

  auto piece = std::make_shared<const CoverPiece>(std::move(*this));
  orv_reactive::Effect::create([s, piece, last = std::optional<std::optional<std::string>>()]() mutable {
    std::optional<std::string> now = piece->presented.get();
    if (last == now) return;
    last = now;  // first, so a presentation that faults is tried again next time
    orv_reactive::untrack([&] { present(*s, *piece, now); });
  });
  orv_reactive::Effect::create([s, last = std::optional<bool>()]() mutable {
    const bool up = orv_core::shield::shield_active();
    if (last && *last != up && s->shown && !s->hide_requested)
      orv_reactive::untrack([&] { send_cover(s->node, {tree::CoverUpdate::Shield{std::uint8_t(up)}}); });
    last = up;
  });

  bind_node_handler(s->node, [s, size, presented = piece->presented](const NativeEvent& event) {
    if (event.kind == event_kind::cover_dismissed) {
      if (!s->hide_requested) return;
      s->hide_requested = false;
      s->shown.reset();
      s->content->clear();
    } else if (event.kind == event_kind::back_requested) {
      if (!orv_core::shield::shield_active() && presented.get_untracked()) presented.set(std::nullopt);
    } else if (event.kind == event_kind::resized) {
      const auto* report = event.payload_as<tree::SizeReport>();
      if (!report) return;
      if (size->known && size->width == report->width && size->height == report->height) return;
      *size = {true, report->width, report->height};
      shell::tree_invalidate_layout(s->node);
      shell::tree_layout_now();
    }
  });
  shell::after_backend_call();

  if (piece->routed && nav_context_absent()) register_cover_router(s, piece->presented);
  return s->node;
}

AnyPiece cover_piece_for(Presented presented, std::function<AnyPiece(const std::string&)> content) {
  CoverPiece cover;
  cover.presented = std::move(presented);
  cover.content = std::move(content);
  return cover;
}

}  // namespace orv_pieces::nav
