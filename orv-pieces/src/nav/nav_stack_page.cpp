/*
 * Builds a page's content and, when the page has a gate, pushes a second page for as long as the
 * gate is current. With a host context the content goes into that navigation; without one the
 * build makes its own navigation node, page and back handler. Both ways end in nav_page_register,
 * which needs the navigation node to exist because it sends updates to it. Its effect and its
 * cleanup share one slot for the gate page, so whichever empties the slot takes the page down, and
 * the other finds nothing to do.
 */
#include "orv/pieces/nav/nav_stack_page.hpp"

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/nav/nav_layout.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/nav/nav_toolbar.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "send_nav.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace core = orv_core::toolbar;
using orv_reactive::Scope;
using Update = tree::NavUpdate;

namespace {

// A missing gate signal and a signal that holds a null gate both count as not current.
bool gate_current(const std::optional<GateSignal>& gate) {
  if (!gate) return false;
  const SharedGate g = gate_of(*gate);
  return g && g->current();
}

// The page shown while the gate is current, with the scope its content
// lives in and whether it put a placeholder on the pending list.
struct GatePage {
  Scope scope;
  NodeId node;
  bool pending = false;
};

// The scope is disposed first, while the node its content was built under still exists. The caller
// has already emptied the shared slot and hands over its own copy.
void remove_gate_page(GatePage page, const NavContext& context, std::uint64_t& suppressed) {
  page.scope.dispose();
  // Each count stands for one close that needs no PopPage. With a count of 1 this removal sends
  // nothing and leaves 0, and the next removal sends PopPage again.
  if (suppressed > 0)
    --suppressed;  // the native side closed it already
  else {
    send_nav(context.nav, {Update::PopPage{}});
    shell::after_backend_call();
  }
  // Only the page's own entry goes: one it never pushed is another page's
  // back action.
  if (page.pending && !context.pending->empty()) context.pending->pop_back();
  context.layout->page_sizes.erase(page.node);
  shell::tree_remove_and_layout(page.node);
}

}  // namespace

// Items show only while the enclosing trigger, if there is one, and the page itself both agree.
// The page agrees until its gate is current. The enclosing trigger is asked first, and while it
// says no the gate is not read.
core::Showing page_toolbar_trigger(std::optional<GateSignal> gate, core::Showing enclosing) {
  auto own = [gate = std::move(gate)] {
    if (!gate) return true;
    const SharedGate g = gate->get();
    return !g || !g->current();
  };
  if (!enclosing) return std::make_shared<const std::function<bool()>>(std::move(own));
  return std::make_shared<const std::function<bool()>>(
      [enclosing = std::move(enclosing), own = std::move(own)] { return (*enclosing)() && own(); });
}

// Must run with the page's owning scope current: the gate page's scope is created under it, and
// the final cleanup is attached to it.
void nav_page_register(const NavStackPage& page, const NavContext& context,
                       std::shared_ptr<std::uint64_t> suppressed) {
  const Scope owner = Scope::current();
  auto shown = std::make_shared<std::optional<GatePage>>();

  if (page.gate) {
    orv_reactive::Effect::create([page, context, owner, shown, suppressed, last = std::optional<bool>()]() mutable {
      const bool current = gate_current(page.gate);
      // An empty optional equals neither true nor false, so the first run gets past this test even
      // when the gate is not current. Later runs stop here unless the answer has flipped.
      if (last == current) return;
      last = current;
      // Building the page reads titles, items and whatever the content reads. Untracked, those
      // reads do not make the effect run again; only the gate check above does.
      orv_reactive::untrack([&] {
        if (current && !*shown) {
          const std::string title = page.page_title ? page.page_title->get_untracked() : page.title;
          const bool member = page.shared && page.shared->items.contains_key(page.route);
          const NodeId node = nav_page_node_new({context.nav}, {title, member, 0}, context.layout);
          if (page.placeholder) context.pending->push_back(page.placeholder);
          // The scope hangs on the page's owner, not on the scope current in this run, and ends
          // through the removal, the catch below or the cleanup.
          const Scope child = orv_reactive::with_scope(owner, [] { return Scope::new_child(); });
          try {
            orv_reactive::with_scope(child, [&] {
              AnyPiece content = page.shared ? nav_page_for_route(*page.shared, page.route) : page.content();
              with_nav_context(context, [&] { std::move(content).build({node}); });
            });
          } catch (...) {
            // Content that faults leaves no page and no back action behind.
            child.dispose();
            if (page.placeholder && !context.pending->empty()) context.pending->pop_back();
            context.layout->page_sizes.erase(node);
            shell::tree_remove_and_layout(node);
            last.reset();  // the next change of the gate tries again
            throw;
          }
          // Sent only once the content has been built, which is why the catch above has no PopPage
          // to send.
          send_nav(context.nav, {Update::ShowPage{title, member}});
          shell::tree_layout_now();
          *shown = GatePage{child, node, page.placeholder != nullptr};
        } else if (!current && *shown) {
          // The slot is emptied before the removal starts, so nothing that runs during it can find
          // the same page and remove it twice.
          remove_gate_page(*std::exchange(*shown, std::nullopt), context, *suppressed);
        }
      });
    });
  }

  // The title follows the gate and the title sources.
  const auto title_now = [page] {
    // The gate's title wins only while the gate is current; otherwise the page's title signal is
    // used, then its fixed title.
    if (page.gate_title && gate_current(page.gate)) return page.gate_title->get();
    return page.page_title ? page.page_title->get() : page.title;
  };
  bind_effect<std::string>(title_now, [nav = context.nav](const std::string& title) {
    send_nav(nav, {Update::Title{title}});
    shell::after_backend_call();
  }, orv_reactive::untrack(title_now));

  // Outside every navigation context the page registers a router of its own, whose only power is
  // to answer a blocking gate. It has no path and refuses each push.
  if (nav_context_absent()) {
    orv_core::nav::Router router;
    // An empty segment with a blocking gate answers 0 and reports the link as handled. A segment
    // such as "a", or a gate that does not block, returns false.
    router.open = [gate = page.gate](std::string_view segment) {
      if (!segment.empty() || !gate) return false;
      const SharedGate g = gate_of(*gate);
      if (!g || !g->blocks()) return false;
      g->answer(0);
      return true;
    };
    router.back = [gate = page.gate](bool) {
      if (!gate) return false;
      const SharedGate g = gate_of(*gate);
      if (!g || !g->blocks()) return false;
      g->answer(0);
      return true;
    };
    router.current_segment = [] { return std::string(); };
    router.push = [](std::string_view) { return false; };
    router.path = [] { return std::vector<std::string>(); };
    router.priority = [] { return std::uint64_t{0}; };
    // The conditions are captured at registration, but evaluated anew on each call.
    router.enabled = [conditions = nav_conditions_snapshot()] { return all_enabled(conditions); };
    router.depth = pieces_nav_state().contexts.size();
    const auto id = orv_core::nav::register_router(std::move(router));
    owner.on_cleanup([id] { orv_core::nav::unregister_nav_entry(id); });
  }

  owner.on_cleanup([shown, context, suppressed] {
    if (!*shown) return;
    GatePage gate_page = *std::exchange(*shown, std::nullopt);
    // If the navigation node has already left the tree there is nothing to pop or lay out, so only
    // the scope is ended.
    if (shell::tree_contains(context.nav))
      remove_gate_page(gate_page, context, *suppressed);
    else
      gate_page.scope.dispose();
  });
}

NodeId NavStackPage::build(BuildCtx ctx) && {
  // The content's toolbar items belong to whoever owns the enclosing scope.
  const core::Showing trigger = page_toolbar_trigger(gate, core::toolbar_scope_showing());
  if (context) {
    const NodeId owner = core::toolbar_scope_node().second;
    NodeId node;
    with_nav_context(*context, [&] { node = toolbar_scoped_build(owner, kToolbarHosted, content, ctx, trigger); });
    nav_page_register(*this, *context);
    return node;
  }
  // No navigation hosts the page: it makes its own, in stack mode.
  auto layout = std::make_shared<NavLayoutState>();
  // The mode is set here for the layout and again in the props for the native node; the two must
  // agree.
  layout->mode = NavMode::Stack;
  tree::NavProps props;
  props.title = title;
  props.sidebar_visible = 0;
  props.mode = std::uint8_t(NavMode::Stack);
  const NodeId nav = build_native_node_with_layout(ctx, "orv.nav", tree::AnyValue::of(std::move(props)),
                                                   std::make_shared<NavLayout>(layout, false, 300));
  const NavContext own{nav, layout, std::make_shared<PendingList>(), std::make_shared<bool>(false),
                       std::make_shared<std::uint64_t>(0), 2};
  const NodeId page = nav_page_node_new({nav}, {title, 0, 2}, layout);
  with_nav_context(own, [&] { toolbar_scoped_build(page, kToolbarHosted, content, {page}, trigger); });
  if (!toolbar.empty()) toolbar::toolbar_install(page, toolbar);
  // The handler shares the pending list with the context given to nav_page_register, so a
  // placeholder pushed later by the gate is found here. An empty list ignores the back request.
  bind_node_handler(nav, [pending = own.pending](const NativeEvent& event) {
    if (event.kind == event_kind::back_requested) {
      if (pending->empty()) return;
      const auto* value = event.payload_as<std::uint8_t>();
      // This copy of the pointer keeps the action alive while it runs, even if it takes its own
      // entry off the list.
      const std::shared_ptr<const PendingAction> action = pending->back();
      (*action)(value ? *value : 0);
    } else if (event.kind == event_kind::navigate) {
      if (const auto* url = event.payload_as<std::string>()) orv_core::nav::route_url(*url);
    }
  });
  shell::after_backend_call();
  nav_page_register(*this, own);
  return nav;
}

}  // namespace orv_pieces::nav
