// Drag and drop as the application sets it up, through the tree and this
// backend onto the real shim, kept in step with a plain model. Zones in a
// column are drag sources, drop targets (by type or by an answer the
// application changes mid-drag), both or neither. Sources give payloads of
// one item or many, none, or ones no container holds. The user presses a
// zone and drags past the threshold, moves over zones and off them,
// releases, cancels with Escape or by switching to another window; zones are
// removed under the drag and by their own drop handlers; other programs drop
// files, text, named formats and malformed containers on the window. After
// every settled turn each zone has heard exactly the enters, leaves and
// drops the model expects (with the payload, operation, position and
// own-drag flag), every drag ends with one drop or none and no zone left
// hovering, and the pointer is free.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/spec/drag_payload.hpp"
#include "orv/spec/drop_target.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/ui/drag_drop.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/window_message.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_spec::DragPayload;
using orv_ui::Point;
using orv_ui::PointerPhase;
namespace test_control = orv_ui::test_control;

// A label that tells its node.
struct Zone {
  LabelPiece label;
  NodeId* out;
  // The id is written during the build through a raw pointer, so the NodeId it points at must stay
  // at the same address until then.
  NodeId build(orv_pieces::BuildCtx ctx) && { return *out = AnyPiece(std::move(label)).build(ctx); }
};

// Null bytes and empty bytes both read as an empty string, so the comparison can't tell them
// apart.
std::string text_of(const orv_spec::DragBytes& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}
// The heard and the expected lines both pass through this text. Data longer than 40 bytes shows
// only its size: a thousand x's become "text/plain=<1000 bytes>", so a change of content at the
// same length goes unnoticed.
std::string describe(const DragPayload& payload) {
  std::string out;
  for (const orv_spec::DragItem& item : payload.items) {
    out += "[";
    for (const orv_spec::DragRepresentation& r : item.representations) {
      const std::string data = text_of(r.data);
      out += fmt::format("{}={} ", r.type_name, data.size() > 40 ? fmt::format("<{} bytes>", data.size()) : data);
    }
    out += "]";
  }
  return out;
}
orv_spec::DragItem item_of(std::vector<std::pair<std::string, std::string>> representations) {
  orv_spec::DragItem item;
  for (auto& [type, data] : representations) item.representations.push_back({type, orv_spec::make_drag_bytes(data)});
  return item;
}

// How a zone takes part.
enum class Role { source, text_target, image_target, answer_target, source_and_text_target, plain };
bool is_source(Role r) { return r == Role::source || r == Role::source_and_text_target; }
// Written as an exclusion: a role added to the enum counts as a target unless it is named here.
bool is_target(Role r) { return r != Role::source && r != Role::plain; }

struct ZoneModel {
  Role role = Role::plain;
  NodeId node;
  bool removed = false;
  bool hovering = false;                    // the model's
  // Null for other roles. The accept callback holds the same pointer, so writing here changes the
  // live answer as well as the model's; 1 accepts, 0 and 2 refuse.
  std::shared_ptr<std::uint8_t> answer;    // what an answer target's accept callback says
};

// Each action first works out on the model what the zones should hear, then injects the input and
// settles. That order matters, as the model reads positions from live elements, which a drop
// handler may remove.
class DragDropModel {
 public:
  explicit DragDropModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    // The helpers reach the window and the elements through this pointer to a local, so they work
    // only while run is executing.
    pipeline_ = &pipeline;
    const Role roles[] = {Role::source, Role::text_target, Role::answer_target, Role::source_and_text_target,
                          Role::image_target, Role::source, Role::plain, Role::answer_target};
    // Sized once, before the loop: each Zone keeps a pointer to its entry's node, which a later
    // reallocation would leave dangling.
    zones_.resize(std::size(roles));
    orv_pieces::containers::Children children;
    for (std::size_t i = 0; i < zones_.size(); ++i) {
      zones_[i].role = roles[i];
      children.push_back(AnyPiece(Zone{LabelPiece(TextSource(fmt::format("zone number {}", i))), &zones_[i].node}));
    }
    pipeline.build(orv_pieces::containers::StackPiece{std::move(children)});
    // The handlers are attached by node id, which the build above has just filled in.
    for (std::size_t i = 0; i < zones_.size(); ++i) set_up(i);
    pipeline.settle();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  // n must not be zero, as it is the divisor.
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  orv_ui::Window& window() { return pipeline_->window(); }
  // Must format its line exactly as expect does, since check compares the two lists as strings.
  void heard(std::size_t zone, std::string what) { heard_.push_back(fmt::format("zone {} {}", zone, what)); }
  void expect(std::size_t zone, std::string what) { expected_.push_back(fmt::format("zone {} {}", zone, what)); }

  void set_up(std::size_t i) {
    ZoneModel& zone = zones_[i];
    if (is_source(zone.role)) {
      using Provide = std::function<std::optional<DragPayload>(double, double)>;
      // Logs the request even when it answers with no payload. The answer is whatever
      // next_payload_ holds at that moment, so start_drag sets it before pressing.
      DragPayloadProvider provider =
          std::make_shared<const Provide>([this, i](double x, double y) -> std::optional<DragPayload> {
            heard(i, fmt::format("asked at {:.1f},{:.1f}", x, y));
            return next_payload_;
          });
      orv_core::shell::with_tree(
          [&](NodeOps& t) { t.set_drag_source(zone.node, orv::AnyValue::of(std::move(provider))); });
    }
    if (!is_target(zone.role)) return;
    orv_spec::DropTarget target;
    // The accepted types are listed again in accepts; the two places must change together.
    if (zone.role == Role::image_target) target.accepted_types = {"image/png", "application/x-orv-test"};
    else if (zone.role != Role::answer_target) target.accepted_types = {"text/plain"};
    else {
      zone.answer = std::make_shared<std::uint8_t>(1);
      target.accept = std::make_shared<const std::function<std::uint8_t(const orv_spec::DragInfo&)>>(
          [answer = zone.answer](const orv_spec::DragInfo&) { return *answer; });
    }
    target.enter = std::make_shared<const std::function<void(const orv_spec::DragInfo&)>>(
        [this, i](const orv_spec::DragInfo& info) { heard(i, fmt::format("enter own {}", info.flags)); });
    target.leave = std::make_shared<const std::function<void()>>([this, i] { heard(i, "leave"); });
    target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(orv_spec::DropEvent)>>(
        [this, i](orv_spec::DropEvent event) -> std::uint8_t {
          // Logged before the removal below, so the drop is on record even when the zone takes
          // itself away.
          heard(i, fmt::format("drop {} op {} own {} at {:.1f},{:.1f}", describe(event.payload), event.operation,
                               event.flags, event.x, event.y));
          // As a zone that goes once it has what it waited for.
          if (remove_on_drop_) orv_core::shell::tree_remove(zones_[i].node);
          return 1;
        });
    orv_core::shell::with_tree([&](NodeOps& t) { t.set_drop_target(zone.node, target); });
  }

  // --- Where the zones are ---------------------------------------------------

  orv_ui::Rect rect_of(std::size_t i) {
    // Read afresh at each call and not cached, because removing a zone can move the others.
    // Callers pass zones that are still in the tree.
    const orv_ui::Element* e = pipeline_->element(zones_[i].node);
    const orv_ui::Size size = e->actual_size();
    const Point at = e->transform_to_window().apply({0, 0});
    return {at.x, at.y, size.width, size.height};
  }
  Point local(std::size_t i, Point p) {
    const orv_ui::Rect r = rect_of(i);
    return {p.x - r.x, p.y - r.y};
  }
  std::optional<std::size_t> zone_at(Point p) {
    for (std::size_t i = 0; i < zones_.size(); ++i) {
      if (zones_[i].removed) continue;
      const orv_ui::Rect r = rect_of(i);
      // The right and bottom edges are left out, so a point on a shared border belongs to one
      // zone: with zones at y 0 to 20 and 20 to 40, y = 20 hits the second.
      if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) return i;
    }
    return std::nullopt;
  }
  std::optional<std::size_t> target_at(Point p) {
    auto z = zone_at(p);
    // A plain or source-only zone gives the same result as empty space: no target.
    return z && is_target(zones_[*z].role) ? z : std::nullopt;
  }
  std::size_t any_zone() {
    // The list is never empty, since both ways of removing a zone need more than three alive
    // beforehand.
    std::vector<std::size_t> alive;
    for (std::size_t i = 0; i < zones_.size(); ++i)
      if (!zones_[i].removed) alive.push_back(i);
    return alive[pick(alive.size())];
  }
  Point inside(std::size_t i) {
    const orv_ui::Rect r = rect_of(i);
    // Keeps about 3 units from either side. A width of 100 gives offsets 3 to 96; the lower bound
    // of 1 keeps pick from dividing by zero on a very narrow zone.
    return {r.x + 3 + double(pick(std::size_t(std::max(1.0, r.width - 6)))), r.y + r.height / 2};
  }

  // --- The model of a target ---------------------------------------------------

  bool accepts(std::size_t i, const std::vector<std::string>& offered) {
    const ZoneModel& zone = zones_[i];
    if (zone.role == Role::answer_target) return *zone.answer == 1;  // the native side offers copying only
    const std::vector<std::string> wanted = zone.role == Role::image_target
                                                ? std::vector<std::string>{"image/png", "application/x-orv-test"}
                                                : std::vector<std::string>{"text/plain"};
    // One match is enough: an image target takes an offer of text/plain and image/png.
    return std::ranges::any_of(wanted, [&](const std::string& w) { return std::ranges::count(offered, w) > 0; });
  }
  // A drag hovering: enter on arrival, leave when it turns unacceptable.
  bool over(std::size_t i, const std::vector<std::string>& offered, int own) {
    ZoneModel& zone = zones_[i];
    if (zone.removed) return false;
    // Only a change of state is expected to be heard. A zone already hovering that still accepts
    // gets no second enter, and one that refused before and refuses again gets no leave.
    const bool yes = accepts(i, offered);
    if (yes && !zone.hovering) expect(i, fmt::format("enter own {}", own));
    if (!yes && zone.hovering) expect(i, "leave");
    zone.hovering = yes;
    return yes;
  }
  void leave(std::size_t i) {
    // Clearing the flag in the same step makes a second call silent. A removed zone keeps its
    // flag, which check ignores.
    if (!zones_[i].removed && std::exchange(zones_[i].hovering, false)) expect(i, "leave");
  }
  // The drop handler runs, then the hover ends.
  void dropped(std::size_t i, const DragPayload& payload, Point at, int own) {
    // Asked again with the payload's own types, which may differ from those offered during the
    // hover: an outside package can offer text beside a container whose payload then replaces that
    // text.
    if (accepts(i, payload.type_names())) {
      expect(i, fmt::format("drop {} op 1 own {} at {:.1f},{:.1f}", describe(payload), own, local(i, at).x,
                            local(i, at).y));
      // Must come before the zone is marked removed, because leave expects nothing of a removed
      // zone, while a zone that removes itself in its drop handler still hears its hover end.
      leave(i);
      zones_[i].removed = remove_on_drop_;
      return;
    }
    leave(i);
  }

  // --- In-app drags ------------------------------------------------------------

  struct Drag {
    DragPayload payload;
    std::vector<std::string> offered;  // the first item's types: what the platform's package lists
    // The zone last found under the pointer, whether or not it accepts. It may since have been
    // removed.
    std::optional<std::size_t> target;
    // True once a further move has come over the same target after the one that reached it;
    // release asks the target again when it is false.
    bool heard_over = false;
    bool answer = false;
  };

  void inject(PointerPhase phase, Point p) {
    test_control::inject_pointer(window(), phase, p);
    pipeline_->settle();
  }

  void moved_to(Point p) {
    // Kept up to date without a drag too, since release injects its event at this point.
    pointer_ = p;
    if (!drag_) return;
    const auto target = target_at(p);
    if (target != drag_->target) {
      // The old zone's leave is expected before the new zone's enter, and check compares the order
      // too.
      if (drag_->target) leave(*drag_->target);
      drag_->target = target;
      drag_->heard_over = false;
      drag_->answer = target && over(*target, drag_->offered, 1);
    } else if (target) {
      // Asking again at each move is how a changed answer shows: if it went from 1 to 0 since the
      // last move, this one expects a leave.
      drag_->answer = over(*target, drag_->offered, 1);
      drag_->heard_over = true;
    }
  }

  // A payload a source may give: fine ones, none and ones no container holds.
  std::optional<DragPayload> random_payload() {
    switch (pick(10)) {
      case 0: return std::nullopt;
      case 8:
      case 9: {  // as many items as a container holds, and one more
        DragPayload many;
        // The extra one is drawn anew at each pass but matters only when n reaches the limit: a 0
        // stops there and a 1 adds one more item. The result holds the limit or the limit plus
        // one.
        for (std::uint32_t n = 0; n < orv_spec::kDragItemLimit + (pick(2) ? 1 : 0); ++n)
          many.items.push_back(item_of({{n % 2 ? "text/plain" : "application/x-orv-test", fmt::format("{}", n)}}));
        return many;
      }
      case 1: return DragPayload{{item_of({{"text/plain", "a text"}})}};
      case 2: return DragPayload{{item_of({{"image/png", "png bytes"}, {"text/plain", "alt"}})}};
      case 3:
        // Only the first item's types are offered, so a text target refuses this payload although
        // its second item is text.
        return DragPayload{{item_of({{"application/x-orv-test", "custom"}}), item_of({{"text/plain", "second"}})}};
      case 4: return DragPayload{{item_of({{"text/x-other", "other"}})}};
      case 5: return DragPayload{{item_of({{"not a type", "x"}})}};  // cannot be encoded
      case 6: return DragPayload{};                                  // no item: cannot be encoded
      default: return DragPayload{{item_of({{"text/plain", std::string(1000, 'x')}, {"image/png", ""}})}};
    }
  }

  void start_drag() {
    std::size_t i = any_zone();
    // Up to three more draws favour a source, yet a press on another zone stays possible and tests
    // that no drag starts.
    for (int tries = 0; tries < 3 && !is_source(zones_[i].role); ++tries) i = any_zone();
    const Point press = inside(i);
    // Steps 6 to the right, or to the left when that would pass the zone's edge, so the move stays
    // in the pressed zone. The model counts on 6 being past the drag threshold.
    const Point beyond{press.x + 6 < rect_of(i).x + rect_of(i).width ? press.x + 6 : press.x - 6, press.y};
    next_payload_ = random_payload();
    down_ = true;
    pointer_ = press;
    inject(PointerPhase::down, press);
    // A source that gives nothing, or something that can't be encoded, is still asked, but no drag
    // follows; the button stays down and later moves expect nothing.
    const bool encodable = next_payload_ && orv_spec::encode_drag_payload(*next_payload_);
    // The source is asked at the point that passed the threshold, not at the press: a press at
    // local 50,10 expects 56,10.
    const Point asked = local(i, beyond);
    if (is_source(zones_[i].role)) expect(i, fmt::format("asked at {:.1f},{:.1f}", asked.x, asked.y));
    if (is_source(zones_[i].role) && encodable) {
      drag_ = Drag{*next_payload_};
      for (const auto& r : next_payload_->items.front().representations) drag_->offered.push_back(r.type_name);
      note(fmt::format("drag from {} with {}", i, describe(*next_payload_)));
    } else {
      note(fmt::format("press on {} (no drag)", i));
    }
    // This first move can already enter a target, namely the source itself when it also takes
    // text.
    moved_to(beyond);
    inject(PointerPhase::move, beyond);
  }

  void release() {
    note("release");
    if (drag_) {
      Drag& d = *drag_;
      // What lies under the pointer now decides: zones may have moved under it.
      if (target_at(pointer_) != d.target) moved_to(pointer_);
      // If the pointer has not moved again since it reached the target, the release asks once
      // more, so an answer changed from 0 to 1 in between leads to an enter and a drop.
      if (d.target && !d.heard_over) d.answer = over(*d.target, d.offered, 1);
      // A refusal at the last repeated move stands, even if the answer has since become 1. After
      // an acceptance the target is asked again: an answer now 0 gives a leave and no drop.
      if (d.target && !d.answer) leave(*d.target);
      else if (d.target && over(*d.target, d.offered, 1)) dropped(*d.target, d.payload, pointer_, 1);
      // d refers into drag_, so it must not be used past this point.
      drag_.reset();
    }
    down_ = false;
    inject(PointerPhase::up, pointer_);
  }

  void cancel(bool by_escape) {
    note(by_escape ? "escape" : "window deactivated");
    // down_ stays true, because the button is still held: later turns may move and release with no
    // drag, and no zone should hear of it.
    if (drag_ && drag_->target) leave(*drag_->target);
    drag_.reset();
    if (by_escape) {
      test_control::inject_key(window(), orv_ui::kKeyEscape, true);
      test_control::inject_key(window(), orv_ui::kKeyEscape, false);
    } else {
      // Activated again at once, so the following turns run in an active window.
      window().handle_message({orv_ui::WindowMessage::Type::deactivated});
      window().handle_message({orv_ui::WindowMessage::Type::activated});
    }
    pipeline_->settle();
  }

  // --- Drops from other programs -------------------------------------------------

  void outside_drop() {
    auto package = std::make_shared<orv_ui::DataPackage>();
    std::vector<std::pair<std::string, std::string>> expected;  // the one item delivered
    bool container = false;
    std::optional<DragPayload> own;
    // Zero stands twice, so two in five packages carry no files.
    const std::size_t files = std::vector<std::size_t>{0, 0, 1, 3, 40}[pick(5)];
    if (files > 0) {
      std::vector<std::string> paths;
      std::string lines;
      for (std::size_t f = 0; f < files; ++f) {
        paths.push_back(fmt::format("/tmp/dropped/f{}.txt", f));
        // The list expected stops at 32 files: with 40 in the package, f0 to f31 are delivered.
        if (f < 32) lines += fmt::format("file:///tmp/dropped/f{}.txt\r\n", f);
      }
      package->set_storage_items(paths);
      expected.emplace_back("text/uri-list", lines);
    }
    switch (pick(4)) {
      case 0: break;
      case 1: package->set_text("dropped text"), expected.emplace_back("text/plain", "dropped text"); break;
      // The explicit length of 8 keeps the embedded zero and the text after it; the delivered text
      // is expected to end at the zero.
      case 2: package->set_text(std::string("cut\0here", 8)), expected.emplace_back("text/plain", "cut"); break;
      default: package->set_text(""), expected.emplace_back("text/plain", ""); break;
    }
    switch (pick(5)) {
      case 0:
        package->set_data("application/x-orv-test", {'c', 'u'});
        expected.emplace_back("application/x-orv-test", "cu");
        break;
      case 1: {  // the in-app format from another program: taken as it is, when it is a container
        own = DragPayload{{item_of({{"image/png", "theirs"}}), item_of({{"text/plain", "more"}})}};
        package->set_data("application/vnd.orv.transfer", *orv_spec::encode_drag_payload(*own));
        container = true;
        break;
      }
      case 2: {  // a malformed container
        std::vector<std::uint8_t> bytes(orv_spec::kDragMagic.begin(), orv_spec::kDragMagic.end());
        bytes.insert(bytes.end(), {1, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0});
        package->set_data("application/vnd.orv.transfer", bytes);
        // own stays empty while container is set, which tells the code below that the drop brings
        // no payload.
        container = true;
        break;
      }
      default: break;
    }
    std::vector<std::string> offered;
    if (package->storage_items()) offered.push_back("text/uri-list");
    if (package->text()) offered.push_back("text/plain");
    // Format names without a slash are left out of what the zones are offered.
    for (const std::string& name : package->available_formats())
      if (name.find('/') != std::string::npos) offered.push_back(name);

    const Point at = pick(6) == 0 ? Point{PiecePipeline::kWidth - 2, PiecePipeline::kHeight - 2} : inside(any_zone());
    note(fmt::format("outside drop at {:.0f},{:.0f}: {}{}", at.x, at.y, fmt::join(offered, " "),
                     container && !own ? " (malformed)" : ""));
    if (const auto target = target_at(at); target && over(*target, offered, 0)) {
      std::optional<DragPayload> payload;
      // A container replaces the package's other contents: files and text set above are offered
      // during the hover but not delivered.
      if (container) payload = own;
      else if (!expected.empty()) payload = DragPayload{{item_of(expected)}};
      if (payload) dropped(*target, *payload, at, 0);
      else leave(*target);  // nothing came: the hover still ends
    }
    // Comes after the model's part, as the drop handler may remove the zone whose position was
    // needed there.
    test_control::inject_outside_drop(window(), at, package);
    pipeline_->settle();
  }

  // --- The turns -------------------------------------------------------------------

  std::size_t alive_zones() const {
    return std::size_t(std::ranges::count_if(zones_, [](const ZoneModel& z) { return !z.removed; }));
  }
  void remove_zone() {
    // Leaves at least three zones, so any_zone has something to pick.
    if (alive_zones() <= 3) return;
    const std::size_t i = any_zone();
    note(fmt::format("remove {}", i));
    orv_core::shell::tree_remove(zones_[i].node);
    // drag_ is left alone even when its source or target goes: the model expects the drag to carry
    // on, and target_at no longer finds this zone.
    zones_[i].removed = true;  // hears nothing more, whatever it was doing
    pipeline_->settle();
  }

  void step() {
    // Drawn anew each turn, so it applies to a drop made in this same turn. The count keeps a
    // self-removing zone from taking the column below three.
    remove_on_drop_ = pick(10) == 0 && alive_zones() > 3;
    const std::size_t what = pick(20);
    if (!down_) {
      if (what < 10) start_drag();
      else if (what < 15) outside_drop();
      else if (what < 17) change_answers();
      else if (what == 17) remove_zone();
      else moves();
      return;
    }
    if (what < 7) moves();
    else if (what < 11) release();
    else if (what < 13) cancel(true);
    else if (what < 14) cancel(false);
    else if (what < 17) change_answers();
    else if (what < 18) remove_zone();
    else moves();
  }
  void moves() {
    const Point p = pick(5) == 0 ? Point{PiecePipeline::kWidth - 2, PiecePipeline::kHeight - 2 - double(pick(3))}
                                 : inside(any_zone());
    note(fmt::format("move to {:.0f},{:.0f}", p.x, p.y));
    moved_to(p);
    // With the button up, no event is injected; only the model's pointer moves.
    if (down_) inject(PointerPhase::move, p);
    else pointer_ = p;
  }
  void change_answers() {
    // Draws 0, 1 or 2, and no input follows, so nothing is expected until the next move, release
    // or outside drop asks.
    for (ZoneModel& z : zones_)
      if (z.answer) *z.answer = std::uint8_t(pick(3));
    note("answers changed");
  }
  void note(const std::string& what) {
    done_ += what + "; ";
    // Keeps the last 1500 characters, so a failure shows the most recent actions.
    if (done_.size() > 1500) done_.erase(0, done_.size() - 1500);
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{} after {}", when, done_));
    // Compares content and order. Both lists are then emptied, so one turn's mismatch does not
    // repeat in the next.
    EXPECT_EQ(heard_, expected_);
    heard_.clear();
    expected_.clear();
    // With every enter and leave heard as the model says, none is left
    // hovering once the drag is over.
    if (!drag_) {
      for (std::size_t i = 0; i < zones_.size(); ++i)
        EXPECT_FALSE(zones_[i].hovering && !zones_[i].removed) << "zone " << i << " left hovering";
    }
    if (!down_) {
      // Checked whenever the button is up, so a capture left behind by a finished or cancelled
      // drag shows here.
      EXPECT_EQ(window().pointer_capture(1), nullptr);
    }
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  std::vector<ZoneModel> zones_;
  std::optional<DragPayload> next_payload_;
  bool remove_on_drop_ = false;  // this turn's drop handlers remove their zone
  // Empty while the button is down if the press made no drag or the drag was cancelled; down_
  // alone does not mean a drag is under way.
  std::optional<Drag> drag_;
  bool down_ = false;
  Point pointer_{};
  std::vector<std::string> heard_, expected_;
  std::string done_;
};

TEST(DragDropModel, EnterLeaveAndDropAsTheModelSays) {
  // Each seed gets a fresh model and pipeline for 120 turns. All choices come from that seed's
  // generator, so the same seed repeats the same choices while the layout is the same.
  for_each_model_seed(100, [](std::uint64_t seed) { DragDropModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
