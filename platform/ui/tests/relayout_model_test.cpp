// Random small trees changed at random, one change a frame, in two windows:
// one lays out and repaints only what each change reaches, the other lays
// out and paints the whole window after the same change. Changes include
// children inserted, removed and moved anywhere, under popups and scroll
// viewers too. After every frame both must agree on every box, on the sizes
// reported and the elements loaded and unloaded (in order, handlers that lay
// out again among them) and on every pixel.
// On a difference the test names the seed (MODEL_FIRST_SEED=<seed>
// MODEL_SEEDS=1 runs it alone) and the changes made so far.

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::in_tree_order;
using testing_support::layouts_unlike;
using testing_support::make;
using testing_support::UiFixture;

// One window's tree, built and changed from a random stream that both
// windows share, so that their trees stay alike element for element.
struct Side {
  explicit Side(std::vector<std::string>& log) : ui(Size{260, 200}), news(&log) {}

  // Every element in tree order, so that an index names the same element
  // on both sides.
  std::vector<Element*> elements() const { return root ? in_tree_order(*root) : std::vector<Element*>{}; }
  Ref<Element> made(Kind kind) {
    Ref<Element> e = make(kind);
    const int id = next_id++;
    e->add_handler(Event::size_changed, [log = news, id](Element&, EventArgs& args) {
      const SizeData& size = std::get<SizeData>(args.payload);
      log->push_back(std::to_string(id) + ":" + std::to_string(size.current.width) + "x" +
                     std::to_string(size.current.height));
    });
    for (auto [event, name] : {std::pair{Event::loaded, " loaded"}, std::pair{Event::unloaded, " unloaded"}})
      e->add_handler(event, [log = news, id, name](Element&, EventArgs&) { log->push_back(std::to_string(id) + name); });
    return e;
  }
  std::vector<std::uint8_t> pixels() const {
    cairo_surface_t* surface = ui.window->surface();
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
  }

  UiFixture ui;
  Ref<Element> root;
  std::vector<std::string>* news;  // sizes reported, loaded and unloaded, in order
  int next_id = 0;
};

bool many_children(Kind k) { return k == Kind::stack_panel || k == Kind::grid || k == Kind::canvas; }
bool one_child(Kind k) { return k == Kind::border || k == Kind::scroll_viewer || k == Kind::popup; }

struct Model {
  explicit Model(std::uint64_t seed) : part(part_news), whole(whole_news) {
    for (Side* side : {&part, &whole}) {
      random.seed(seed);
      side->root = side->made(Kind::grid);
      side->root->set(Prop::background, solid(kWhite));
      side->root->set_column_definitions({GridLength::autosize(), GridLength::star(), GridLength::pixels(60)});
      side->root->set_row_definitions({GridLength::autosize(), GridLength::star()});
      for (int i = 0, n = pick(3, 6); i < n; ++i) {
        Ref<Element> child = element(*side, 3);
        child->set(Prop::grid_row, std::int64_t(pick(0, 1)));
        child->set(Prop::grid_column, std::int64_t(pick(0, 2)));
        (void)side->root->append_child(child);
      }
      side->ui.window->set_content(side->root);
      side->ui.window->paint();
    }
    part_news.clear();
    whole_news.clear();
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  double real(double lo, double hi) { return std::round(std::uniform_real_distribution<double>(lo, hi)(random)); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }
  // Clears the size now and then, else sets it up to `most`.
  std::string resize(Element& e, Prop size, const std::string& name, double most) {
    if (chance(0.3)) {
      e.clear(size);
      return name + " cleared";
    }
    e.set(size, real(10, most));
    return name;
  }
  Color colour() { return Color::argb(0xFF000000u | (random() & 0xFFFFFF)); }
  std::string words() {
    static const char* const kWords[] = {"a", "trip", "to the sea", "Lisbon", "w", "longer words than that"};
    std::string out = kWords[pick(0, 5)];
    for (int i = 0, n = pick(0, 2); i < n; ++i) out += std::string(" ") + kWords[pick(0, 5)];
    return out;
  }

  Ref<Element> leaf(Side& side) {
    Ref<Element> e;
    switch (pick(0, 3)) {
      case 0:
      case 1:
        e = side.made(Kind::text_block);
        e->set(Prop::text, words());
        if (chance(0.3)) e->set(Prop::text_wrapping, enum_value(TextWrapping::wrap));
        // A handler that lays out again while the news of a pass goes out;
        // the margin it sets leaves the width on the same side of its
        // thresholds, so that the layout settles (one that never did would
        // stop after as many rounds as the window allows per paint).
        if (chance(0.2))
          e->add_handler(Event::size_changed, [](Element& self, EventArgs& args) {
            const double width = std::get<SizeData>(args.payload).current.width;
            if (width > 40) self.set(Prop::margin, Thickness::uniform(3));
            if (width < 30) self.set(Prop::margin, Thickness::uniform(0));
          });
        break;
      case 2:
        e = side.made(Kind::button);
        e->set(Prop::text, words());
        break;
      default:
        e = side.made(Kind::combo_box);
        for (int i = 0, n = pick(1, 3); i < n; ++i) {
          Ref<Element> row = side.made(Kind::combo_box_item);
          Ref<Element> text = side.made(Kind::text_block);
          text->set(Prop::text, words());
          (void)row->set_child(text);
          (void)e->append_child(row);
        }
        e->set(Prop::selected_index, std::int64_t(pick(-1, int(e->children().size()) - 1)));
        break;
    }
    return e;
  }

  Ref<Element> element(Side& side, int depth) {
    if (depth == 0 || chance(0.3)) return leaf(side);
    static const Kind kPanels[] = {Kind::stack_panel, Kind::grid,   Kind::canvas,
                                   Kind::scroll_viewer, Kind::border, Kind::popup};
    Ref<Element> e = side.made(kPanels[pick(0, 5)]);
    if (chance(0.5)) e->set(Prop::background, solid(colour()));
    if (chance(0.2)) e->set(Prop::visibility, enum_value(Visibility::collapsed));
    if (e->kind() == Kind::stack_panel) {
      if (chance(0.4)) e->set(Prop::orientation, enum_value(Orientation::horizontal));
      e->set(Prop::spacing, real(0, 6));
    }
    if (e->kind() == Kind::grid) {
      e->set_column_definitions({GridLength::autosize(), GridLength::star()});
      e->set_row_definitions({GridLength::autosize(), GridLength::pixels(real(10, 40))});
    }
    if (e->kind() == Kind::scroll_viewer) e->set(Prop::height, real(30, 90));
    if (e->kind() == Kind::popup) {
      e->set(Prop::is_open, chance(0.7));
      e->set(Prop::horizontal_offset, real(0, 60));
      e->set(Prop::vertical_offset, real(0, 60));
    }
    if (e->kind() == Kind::border) {
      e->set(Prop::padding, Thickness::uniform(real(0, 6)));
      e->set(Prop::border_thickness, Thickness::uniform(real(0, 3)));
      e->set(Prop::border_brush, solid(colour()));
    }
    if (one_child(e->kind())) {
      (void)e->set_child(element(side, depth - 1));
    } else {
      for (int i = 0, n = pick(1, 4); i < n; ++i) {
        Ref<Element> child = element(side, depth - 1);
        place_in_parent(*child);
        (void)e->append_child(child);
      }
    }
    return e;
  }

  void place_in_parent(Element& e) {
    e.set(Prop::grid_row, std::int64_t(pick(0, 1)));
    e.set(Prop::grid_column, std::int64_t(pick(0, 1)));
    e.set(Prop::canvas_left, real(0, 80));
    e.set(Prop::canvas_top, real(0, 60));
  }

  // One change, made alike on both sides; its name for the log.
  std::string change(Side& side) {
    const std::vector<Element*> all = side.elements();
    const std::size_t at = std::size_t(pick(0, int(all.size()) - 1));
    Element& e = *all[at];
    const std::string where = " on " + std::to_string(at);
    switch (pick(0, 31)) {
      case 0:
        if (e.kind() != Kind::text_block && e.kind() != Kind::button) return "nothing";
        e.set(Prop::text, words());
        return "text" + where;
      case 1: e.set(Prop::font_size, real(8, 24)); return "font size" + where;
      case 2: e.set(Prop::margin, Thickness::uniform(real(0, 8))); return "margin" + where;
      case 3: return resize(e, Prop::width, "width", 120) + where;
      case 4: return resize(e, Prop::height, "height", 90) + where;
      case 5: {
        const bool hide = e.get_enum<Visibility>(Prop::visibility) == Visibility::visible;
        e.set(Prop::visibility, enum_value(hide ? Visibility::collapsed : Visibility::visible));
        return std::string(hide ? "collapsed" : "shown") + where;
      }
      case 6: e.set(Prop::background, solid(colour())); return "background" + where;
      case 7:
        e.set(Prop::grid_row, std::int64_t(pick(0, 1)));
        e.set(Prop::grid_column, std::int64_t(pick(0, 2)));
        return "grid cell" + where;
      case 8:
        e.set(Prop::canvas_left, real(0, 100));
        e.set(Prop::canvas_top, real(0, 80));
        return "canvas place" + where;
      case 9: {
        // A single child replaces the one there, as a popup's content does.
        if (!many_children(e.kind()) && !one_child(e.kind())) return "nothing";
        Ref<Element> added = element(side, pick(0, 2));
        place_in_parent(*added);
        const std::size_t index = std::size_t(pick(0, int(e.children().size())));
        (void)(one_child(e.kind()) ? e.set_child(added) : e.insert_child(index, added));
        return "child added at " + std::to_string(index) + where;
      }
      case 10:
        if (!e.parent()) return "nothing";
        (void)e.parent()->remove_child(e);
        return "removed" + where;
      case 11: {
        if (!e.parent()) return "nothing";
        const std::size_t to = std::size_t(pick(0, int(all.size()) - 1));
        Element& target = *all[to];
        for (const Element* a = &target; a; a = a->parent())
          if (a == &e) return "nothing";
        if (!(many_children(target.kind()) || (one_child(target.kind()) && !target.child()))) return "nothing";
        const Ref<Element> moving(&e);
        (void)e.parent()->remove_child(e);
        const std::size_t index = std::size_t(pick(0, int(target.children().size())));
        (void)(one_child(target.kind()) ? target.set_child(moving) : target.insert_child(index, moving));
        return "moved" + where + " into " + std::to_string(to) + " at " + std::to_string(index);
      }
      case 12: {
        const Size size{real(120, 320), real(100, 240)};
        side.ui.window->resize(size);
        return "window resized";
      }
      case 13:
        if (e.kind() != Kind::border) return "nothing";
        e.set(Prop::padding, Thickness::uniform(real(0, 10)));
        return "padding" + where;
      case 14: {
        const bool rtl = e.get_enum<FlowDirection>(Prop::flow_direction) == FlowDirection::left_to_right;
        e.set(Prop::flow_direction, enum_value(rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right));
        return "flow direction" + where;
      }
      case 15: e.set(Prop::opacity, real(0, 10) / 10); return "opacity" + where;
      case 16: e.set(Prop::render_transform, Matrix::translation(real(-20, 20), real(-20, 20))); return "moved by a transform" + where;
      case 17: e.set(Prop::clip_to_bounds, chance(0.5)); return "clip" + where;
      case 18: e.set(Prop::shadow, Shadow{}); return "shadow" + where;
      case 19: e.set(Prop::horizontal_alignment, enum_value(HorizontalAlignment(pick(0, 3)))); return "alignment" + where;
      case 20:
        if (e.kind() != Kind::stack_panel) return "nothing";
        e.set(Prop::orientation, enum_value(Orientation(pick(0, 1))));
        e.set(Prop::spacing, real(0, 8));
        return "orientation" + where;
      case 21:
        if (e.kind() != Kind::grid) return "nothing";
        e.set_column_definitions({GridLength::pixels(real(10, 60)), GridLength::autosize(), GridLength::star()});
        return "columns" + where;
      case 22:
        if (e.kind() != Kind::scroll_viewer) return "nothing";
        (void)e.change_view(real(0, 40), real(0, 60));
        return "scrolled" + where;
      case 23: e.set(Prop::requested_theme, enum_value(Theme(pick(0, 2)))); return "theme" + where;
      case 24:
        if (e.kind() != Kind::combo_box) return "nothing";
        e.set(Prop::is_drop_down_open, chance(0.5));
        return "list open" + where;
      case 25: {
        SystemSettings settings;
        settings.text_scale = real(10, 20) / 10;
        test_control::set_system_settings(settings);
        return "text scale";
      }
      case 26: e.set(Prop::max_width, real(20, 200)); return "max width" + where;
      case 27: e.set(Prop::z_index, std::int64_t(pick(-2, 2))); return "z index" + where;
      case 28: {
        // Several at once, and children given more children before they
        // are first laid out.
        if (!many_children(e.kind())) return "nothing";
        std::vector<Ref<Element>> added;
        for (int i = 0, n = pick(1, 3); i < n; ++i) {
          added.push_back(element(side, 1));
          place_in_parent(*added.back());
        }
        const std::size_t index = std::size_t(pick(0, int(e.children().size())));
        (void)e.insert_children(index, added);
        for (const Ref<Element>& a : added)
          if (many_children(a->kind())) (void)a->append_child(leaf(side));
        return "children added at " + std::to_string(index) + where;
      }
      case 29: {
        if (e.children().empty()) return "nothing";
        const std::size_t first = std::size_t(pick(0, int(e.children().size()) - 1));
        const std::size_t count = std::size_t(pick(1, int(e.children().size() - first)));
        (void)e.remove_children(first, count);
        return std::to_string(count) + " children removed from " + std::to_string(first) + where;
      }
      case 30: {
        // What leaves and comes back before the next pass never left.
        if (!e.parent()) return "nothing";
        Element& parent = *e.parent();
        const Ref<Element> held(&e);
        const std::size_t index = std::size_t(std::ranges::find(parent.children(), held) - parent.children().begin());
        (void)parent.remove_child_at(index);
        if (chance(0.5)) e.set(Prop::margin, Thickness::uniform(real(0, 8)));
        (void)(one_child(parent.kind()) ? parent.set_child(held) : parent.insert_child(index, held));
        return "taken out and back" + where;
      }
      default:
        if (e.kind() != Kind::popup) return "nothing";
        e.set(Prop::is_open, !e.get_bool(Prop::is_open));
        e.set(Prop::vertical_offset, real(0, 80));
        return "popup toggled" + where;
    }
  }

  // Where the two sides' layouts differ, element by element.
  std::string unlike() const {
    if (!part.root || !whole.root) return part.root == whole.root ? "" : "tree sizes";
    return layouts_unlike(*part.root, *whole.root);
  }

  void run(int steps) {
    std::string done;
    for (int step = 0; step < steps; ++step) {
      const std::mt19937_64 at = random;
      const std::string name = change(part);
      random = at;
      (void)change(whole);
      done += " | " + name;
      // The loops paint what asks for it, the whole window on the whole
      // side; a paint nobody asked for would repaint the whole window and
      // hide what a repaint of a region missed.
      whole.ui.window->invalidate_layout();
      part.ui.loop->run_pending();
      whole.ui.loop->run_pending();
      for (Side* side : {&part, &whole})
        if (side->ui.window->needs_render()) {
          if (side == &whole) side->ui.window->invalidate_layout();
          side->ui.window->paint();
        }
      ASSERT_EQ(unlike(), "") << done;
      ASSERT_EQ(part_news, whole_news) << done;
      ASSERT_TRUE(part.pixels() == whole.pixels()) << done;
      part_news.clear();
      whole_news.clear();
    }
  }

  std::mt19937_64 random;
  std::vector<std::string> part_news, whole_news;
  Side part, whole;
};

// MODEL_SEEDS runs more seeds than the suite's.
TEST(RelayoutModel, RandomChangesLayOutAndPaintAsAWholeRelayoutWould) {
  orv::testing::for_each_model_seed(1, 100, [](std::uint64_t seed) { Model(seed).run(40); });
}

}  // namespace
}  // namespace orv_ui
