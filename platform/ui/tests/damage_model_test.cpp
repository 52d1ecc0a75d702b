// Random scenes changed at random, a few changes a frame: after each frame
// the window, repainted only where its damage says, must look as a full
// repaint of the same tree, up to a few levels of antialiasing rounding
// (the fixed cases in damage_test.cpp pin those exactly). On a difference
// the test names the seed, the first differing pixel, every change made so
// far and the tree.

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "orv/ui/resources.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_ui::damage_model {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

// Builds a random tree of elements in a window from one seed, changes it step by step and compares
// pictures. The constructor fills a canvas and paints it once; the test then loops over change(),
// settling and unlike_a_full_repaint(), which takes the frame as damage left it, paints the whole
// window and compares the two. Every random choice draws from one generator, so a seed stands for
// a whole run of scene and changes. The log grows with each change that took effect and is printed
// with tree() only on a difference. Each comparison ends on a full picture, from which the next
// frame starts.
struct Scene {
  explicit Scene(std::uint64_t seed) : random(seed), ui(Size{240, 180}) {
    root = make(Kind::canvas);
    root->set(Prop::background, solid(kWhite));
    for (int i = 0, n = pick(3, 7); i < n; ++i) (void)root->append_child(element(2));
    ui.window->set_content(root);
    // This first paint gives the later frames a picture to repaint in part; without it the first
    // round of changes would have no earlier frame to leave stale pixels from.
    ui.window->paint();
  }
  // turn() writes into the application's resources, which outlive the scene. Clearing them here
  // also covers the test's early return, and the next scene counts its keys from Turn0 again.
  ~Scene() { reset_application_resources(); }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random); }
  // One colour in five is half transparent, so what lies beneath shows through and must be redrawn
  // too. The low 24 bits of a draw are the colour: 0x123456 becomes 0x80123456 or 0xFF123456.
  Color colour() { return Color::argb(chance(0.2) ? 0x80000000u | (random() & 0xFFFFFF) : 0xFF000000u | (random() & 0xFFFFFF)); }
  // Points lie within the window's first size of 240 by 180; once change() has resized it smaller,
  // some of them fall outside.
  Point anywhere() { return {real(0, 239), real(0, 179)}; }

  // A figure of a start point and two to four lines. Coordinates run from -10 to 50 while a path's
  // box may be as small as 10 by 10, so the drawing often leaves its box on any side.
  GeometryRef wedge() {
    PathGeometry g;
    PathFigure f{{real(-10, 30), real(-10, 30)}, {}, true, true};
    for (int i = 0, n = pick(2, 4); i < n; ++i) f.segments.push_back(LineSegment{{real(-10, 50), real(-10, 40)}});
    g.figures.push_back(std::move(f));
    return std::make_shared<PathGeometry>(std::move(g));
  }

  BitmapRef picture() {
    Bitmap b = Bitmap::blank(8, 8);
    for (auto& byte : b.pixels) byte = std::uint8_t(random());
    // The random fill also wrote the fourth byte of each pixel; setting it to 255 afterwards
    // leaves the pixels opaque and different in colour only.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = b.pixel(x, y);
        p[3] = 255;
      }
    return std::make_shared<const Bitmap>(std::move(b));
  }

  // A transform given as the element's own matrix, through a style's setter
  // or as a theme resource: each must place the element alike.
  // Answers how, for the log.
  std::string turn(Element& e, const Matrix& m) {
    switch (pick(0, 2)) {
      case 0: e.set(Prop::render_transform, m); return "";
      case 1: e.set_style(std::make_shared<Style>(Style{{{Prop::render_transform, m}}, {}})); return " by a style";
      default: {
        // A new key for each call, so that setting this matrix does not also move an element that
        // took its transform from an earlier key.
        const std::string key = "Turn" + std::to_string(resources_made++);
        application_resources().set(key, m);
        e.set(Prop::render_transform, ThemeKey{key});
        return " by a resource";
      }
    }
  }

  // Each look is drawn on its own, so several can meet on one element, while about 42 in 100 get
  // none (0.8 * 0.8 * 0.85 * 0.85 * 0.9). Only what element() returns passes through here: labels,
  // rows and inner panels stay plain until change() picks them.
  void looks(Element& e) {
    if (chance(0.2)) (void)turn(e, Matrix::rotation(real(-30, 30)));
    if (chance(0.2)) e.set(Prop::opacity, real(0.2, 1));
    if (chance(0.15)) e.set(Prop::shadow, Shadow{});
    if (chance(0.15)) e.set(Prop::clip_to_bounds, true);
    if (chance(0.1)) e.set(Prop::z_index, std::int64_t(pick(-1, 2)));
  }

  // A label for a button or a list's row.
  Ref<Element> label() {
    Ref<Element> t = make(Kind::text_block);
    t->set(Prop::text, std::string(chance(0.5) ? "a label that runs long" : "go"));
    return t;
  }

  Ref<Element> element(int depth) {
    // Leaves first, then what holds other elements.
    const int what = pick(0, depth > 0 ? 12 : 8);
    Ref<Element> e;
    // Drawn for every kind, also where a case ignores some of them. Boxes may hang over the
    // window's edges: x from -10, and up to 200 + 80 = 280 on a window 240 wide.
    const double x = real(-10, 200), y = real(-10, 150), w = real(10, 80), h = real(10, 60);
    switch (what) {
      case 0:
        if (chance(0.25)) {
          // As large as its text: large accents on squeezed lines, whose ink
          // reaches far past the box.
          e = make(Kind::text_block);
          e->set(Prop::canvas_left, x), e->set(Prop::canvas_top, y);
          e->set(Prop::text, std::string("ÅÉÖ"));
          e->set(Prop::font_size, real(30, 70));
          e->set(Prop::line_height, real(4, 12));
          e->set(Prop::font_italic, chance(0.5));
        } else {
          e = box(Kind::text_block, x, y, w, h);
          e->set(Prop::text, std::string(chance(0.5) ? "a text that runs long" : "Porto"));
        }
        e->set(Prop::foreground, solid(colour()));
        break;
      case 1:
        e = box(Kind::path, x, y, w, h);
        e->set(Prop::data, wedge());
        // Fill and stroke are drawn apart, so about one path in eleven has neither and shows
        // nothing until a change gives it a stroke.
        if (chance(0.7)) e->set(Prop::fill, solid(colour()));
        if (chance(0.7)) e->set(Prop::stroke, solid(colour()));
        e->set(Prop::stroke_thickness, real(1, 8));
        e->set(Prop::stroke_line_join, enum_value(PenLineJoin(pick(0, 2))));
        break;
      case 2:
        e = box(Kind::image, x, y, w, h);
        e->set(Prop::source, picture());
        break;
      case 3:
        e = box(Kind::button, x, y, w, h);
        e->set(Prop::text, std::string("go"));
        e->set(Prop::is_tab_stop, true);
        break;
      case 4:
        e = box(Kind::rectangle, x, y, w, h);
        e->set(Prop::fill, solid(colour()));
        e->set(Prop::stroke, solid(colour()));
        e->set(Prop::stroke_thickness, real(0, 6));
        break;
      case 5:
        e = box(Kind::text_box, x, y, w, 32);
        e->set(Prop::text, std::string("typed"));
        e->set(Prop::is_tab_stop, true);
        break;
      case 6:
        e = box(Kind::button, x, y, w, h);
        (void)e->set_child(label());
        e->set(Prop::is_tab_stop, true);
        break;
      case 7:
        e = box(Kind::combo_box, x, y, w, 32);
        for (int i = 0, n = pick(1, 4); i < n; ++i) {
          Ref<Element> row = make(Kind::combo_box_item);
          (void)row->set_child(label());
          (void)e->append_child(row);
        }
        // Set after the rows are in, as the range comes from their number: with three rows the
        // index is -1, 0, 1 or 2.
        e->set(Prop::selected_index, std::int64_t(pick(-1, int(e->children().size()) - 1)));
        e->set(Prop::is_drop_down_open, chance(0.5));
        e->set(Prop::is_tab_stop, true);
        break;
      case 8:
        if (chance(0.3)) {
          e = box(Kind::calendar_view, x, y, real(150, 300), real(150, 300));
          break;
        }
        e = box(Kind::calendar_date_picker, x, y, real(100, 140), 32);
        if (chance(0.5)) e->set(Prop::date, std::int64_t(1775000000) + pick(0, 60) * 86400);
        e->set(Prop::is_calendar_open, chance(0.5));
        e->set(Prop::is_tab_stop, true);
        break;
      case 9:
      // Two of the thirteen numbers lead here, so borders with nested elements come up twice as
      // often as the other holders.
      case 10: {
        e = box(Kind::border, x, y, w, h);
        e->set(Prop::background, solid(colour()));
        e->set(Prop::corner_radius, CornerRadius::uniform(real(0, 12)));
        e->set(Prop::border_thickness, Thickness::uniform(real(0, 4)));
        e->set(Prop::border_brush, solid(colour()));
        Ref<Element> inside = make(Kind::canvas);
        for (int i = 0, n = pick(1, 3); i < n; ++i) (void)inside->append_child(element(depth - 1));
        (void)e->set_child(inside);
        break;
      }
      case 11: {
        e = box(Kind::scroll_viewer, x, y, w, h);
        Ref<Element> stack = make(Kind::stack_panel);
        // Six rows of 20 make 120, at least twice the viewer's height of 10 to 60, so there is
        // content out of view to scroll to. Every other row is a button.
        for (int i = 0; i < 6; ++i) {
          Ref<Element> row = make(i % 2 ? Kind::button : Kind::border);
          row->set(Prop::height, 20.0);
          row->set(Prop::background, solid(colour()));
          row->set(Prop::is_tab_stop, true);
          (void)stack->append_child(row);
        }
        (void)e->set_child(stack);
        break;
      }
      default: {
        // The popup's own box is empty; the size drawn above goes to the panel inside it, which is
        // what shows.
        e = box(Kind::popup, x, y, 0, 0);
        Ref<Element> panel = make(Kind::border);
        panel->set(Prop::width, w), panel->set(Prop::height, h);
        panel->set(Prop::background, solid(colour()));
        (void)panel->set_child(element(depth - 1));
        (void)e->set_child(panel);
        e->set(Prop::is_open, true);
        break;
      }
    }
    looks(*e);
    return e;
  }

  // Every element below the root, in tree order.
  std::vector<Ref<Element>> elements() {
    // Holds references, so an element that change() removes stays alive until the list goes. The
    // root is left out: it is never picked, and every element picked has a parent to ask.
    std::vector<Ref<Element>> all;
    // A std::function because the lambda calls itself. An element is pushed before its children,
    // so its number is its place in a walk from parent to child.
    std::function<void(Element&)> visit = [&](Element& e) {
      for (const auto& c : e.children()) {
        all.push_back(c);
        visit(*c);
      }
    };
    visit(*root);
    return all;
  }

  // One random change, described in `log`.
  void change() {
    // Listed anew for each change, as the one before may have added, removed or reordered
    // elements.
    auto all = elements();
    // Removals may have emptied the scene: then it grows anew.
    if (all.empty()) {
      (void)root->append_child(element(2));
      log += "  the empty root: child added\n";
      return;
    }
    Element& e = *all[std::size_t(pick(0, int(all.size()) - 1))];
    // The number is taken before the change and holds for the tree at that moment only. After an
    // addition, a removal or a reorder the same element may carry another number, also in the tree
    // printed at the end.
    const std::string who = std::string(kind_name(e.kind())) + "#" + std::to_string(index_of(e, all));
    auto note = [&](const std::string& what) { log += "  " + who + ": " + what + "\n"; };
    // Numbers 0 to 32 with 21 left to the default, which sets the text; a new case needs the upper
    // bound raised. Most properties are set whatever the element's kind, and where the kind makes
    // no use of one the two pictures must still agree.
    switch (pick(0, 32)) {
      // How a text lays out its glyphs: where their ink reaches moves with it.
      case 27: e.set(Prop::font_size, real(10, 70)), note("font size"); break;
      case 28: e.set(Prop::font_italic, !e.get_bool(Prop::font_italic)), note("italic"); break;
      case 29: e.set(Prop::text_alignment, enum_value(TextAlignment(pick(0, 3)))), note("text alignment"); break;
      case 30: e.set(Prop::flow_direction, enum_value(FlowDirection(pick(0, 1)))), note("flow direction"); break;
      case 31:
        e.set(Prop::text_wrapping, enum_value(chance(0.5) ? TextWrapping::wrap : TextWrapping::no_wrap));
        e.set(Prop::text_trimming, enum_value(chance(0.5) ? TextTrimming::character_ellipsis : TextTrimming::none));
        note("wrapping and trimming");
        break;
      case 32: e.set(Prop::padding, Thickness{real(0, 12), real(0, 12), real(0, 12), real(0, 12)}), note("padding"); break;
      case 22: e.set(Prop::stroke_thickness, real(0, 9)), note("stroke thickness"); break;
      case 23: e.set(Prop::radius_x, real(0, 12)), e.set(Prop::radius_y, real(0, 12)), note("radii"); break;
      case 24: e.set(Prop::clip_to_bounds, !e.get_bool(Prop::clip_to_bounds)), note("clip"); break;
      case 25:
        // An empty value takes the shadow away, so this case covers both a shadow appearing and
        // one that must be wiped from around the element.
        if (std::holds_alternative<Shadow>(e.get(Prop::shadow))) e.set(Prop::shadow, Value{});
        else e.set(Prop::shadow, Shadow{});
        note("shadow");
        break;
      case 26: note("stretched" + turn(e, Matrix::scaling(real(0.5, 2), real(0.5, 2)))); break;
      case 0: e.set(Prop::background, solid(colour())), note("background"); break;
      case 1: e.set(Prop::corner_radius, CornerRadius::uniform(real(0, 14))), note("corner radius"); break;
      case 2: e.set(Prop::border_thickness, Thickness::uniform(real(0, 5))), note("border thickness"); break;
      case 3: e.set(Prop::width, real(5, 90)), note("width"); break;
      case 4: e.set(Prop::canvas_left, real(-10, 200)), e.set(Prop::canvas_top, real(-10, 150)), note("moved"); break;
      case 5:
        // The comma keeps the note under the condition: a change that is not made is not logged.
        // The same holds for removing and scrolling below.
        if (e.parent()->kind() == Kind::canvas) (void)e.parent()->append_child(element(1)), note("child added beside");
        break;
      case 6:
        // Small trees of one or two elements are left alone, though removing a holder takes all it
        // holds along and can still empty the scene.
        if (all.size() > 2) (void)e.parent()->remove_child(e), note("removed");
        break;
      case 7: {  // to the front of its siblings
        Ref<Element> held(&e);
        // The parent is read before the removal, since the element is detached from it afterwards
        // and the insertion needs it.
        Element* parent = e.parent();
        if (parent->kind() != Kind::canvas && parent->kind() != Kind::stack_panel) break;
        (void)parent->remove_child(e);
        (void)parent->insert_child(0, held);
        note("moved to the back");
        break;
      }
      case 8: e.set(Prop::z_index, std::int64_t(pick(-1, 3))), note("z index"); break;
      case 9:
        e.set(Prop::visibility, enum_value(e.get_enum<Visibility>(Prop::visibility) == Visibility::collapsed ? Visibility::visible : Visibility::collapsed));
        note("visibility");
        break;
      case 10:
        if (e.kind() == Kind::scroll_viewer) (void)e.change_view(std::nullopt, real(0, 120)), note("scrolled");
        break;
      // Cases 11 to 14 act on the window; the element named in their log line was picked but plays
      // no part.
      case 11: {
        const Point at = anywhere();
        test_control::inject_pointer(*ui.window, PointerPhase::move, at);
        note("pointer to " + std::to_string(at.x) + "," + std::to_string(at.y));
        break;
      }
      case 12:
        test_control::inject_key(*ui.window, kKeyTab, true), test_control::inject_key(*ui.window, kKeyTab, false);
        note("Tab");
        break;
      // The new size may be smaller or larger than the first one of 240 by 180, so both lost and
      // newly shown areas come up.
      case 13: ui.window->resize({real(120, 260), real(90, 200)}), note("window resized"); break;
      case 14: {
        // At 1.25 and 1.5 edges on whole layout units can fall between device pixels, as x = 1
        // does at 1.25, which brings antialiased edges into the comparison.
        constexpr double scales[] = {1.0, 1.25, 1.5, 2.0};
        ui.window->set_scale(scales[pick(0, 3)]), note("scale");
        break;
      }
      case 15: e.set(Prop::stroke_line_join, enum_value(PenLineJoin(pick(0, 2)))), note("line join"); break;
      case 16: e.set(Prop::stroke, chance(0.3) ? BrushRef{} : solid(colour())), note("stroke"); break;
      case 17: e.set(Prop::opacity, real(0, 1)), note("opacity"); break;
      case 18: note("turned" + turn(e, Matrix::rotation(real(-40, 40)))); break;
      case 19:
        if (e.kind() == Kind::combo_box) e.set(Prop::is_drop_down_open, !e.get_bool(Prop::is_drop_down_open));
        else if (e.kind() == Kind::calendar_date_picker) e.set(Prop::is_calendar_open, !e.get_bool(Prop::is_calendar_open));
        else break;
        note("opened or closed");
        break;
      case 20:
        // Rows may have been removed since the box was made; with none left the range shrinks to
        // -1 alone and stays valid.
        if (e.kind() == Kind::combo_box) e.set(Prop::selected_index, std::int64_t(pick(-1, int(e.children().size()) - 1)));
        else if (e.kind() == Kind::calendar_date_picker) e.set(Prop::date, std::int64_t(1775000000) + pick(0, 60) * 86400);
        else break;
        note("chosen");
        break;
      default: e.set(Prop::text, std::string(chance(0.5) ? "other words, longer" : "ok")), note("text"); break;
    }
  }

  // The tree as painted: each element's kind, number, box in the window and
  // what bends or hides its drawing.
  std::string tree() {
    const auto all = elements();
    std::string out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Element& e = *all[i];
      int depth = 0;
      // Counts the holders between the element and the root: a child of the root has depth 0 and
      // is indented by two spaces, its own child by four. The walk ends only at the root, so it
      // needs an element of this tree.
      for (const Element* a = e.parent(); a != root.get(); a = a->parent()) ++depth;
      // The element's own origin taken through its transforms. For a turned element this is where
      // that corner lands, not the top left of the area it covers, and the size beside it is the
      // unturned one.
      const Point at = e.transform_to_window().apply({0, 0});
      const Size size = e.actual_size();
      out += std::string(2 * depth + 2, ' ') + std::string(kind_name(e.kind())) + "#" + std::to_string(i) + " at " +
             std::to_string(at.x) + "," + std::to_string(at.y) + " " + std::to_string(size.width) + "x" +
             std::to_string(size.height);
      Value t = e.get(Prop::render_transform);
      // The value is kept in a local because the matrix is reached through a pointer into it. An
      // identity matrix is not reported, as it moves nothing.
      if (auto* m = std::get_if<Matrix>(&t); m && !m->is_identity()) out += " turned";
      if (e.get_double(Prop::opacity) < 1) out += " opacity " + std::to_string(e.get_double(Prop::opacity));
      if (std::holds_alternative<Shadow>(e.get(Prop::shadow))) out += " shadow";
      if (e.get_bool(Prop::clip_to_bounds)) out += " clips";
      if (e.get_int(Prop::z_index)) out += " z " + std::to_string(e.get_int(Prop::z_index));
      if (e.get_enum<Visibility>(Prop::visibility) == Visibility::collapsed) out += " collapsed";
      if (e.get_bool(Prop::is_drop_down_open) || e.get_bool(Prop::is_calendar_open)) out += " open";
      out += "\n";
    }
    return out;
  }

  static std::size_t index_of(const Element& e, const std::vector<Ref<Element>>& all) {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].get() == &e) return i;
    return all.size();
  }

  // Whether two pixels differ by more than the antialiasing rounding a
  // clipped repaint may leave (left to the fixed cases): stale pixels do.
  static bool unlike(const std::uint8_t* a, const std::uint8_t* b) {
    for (int c = 0; c < 4; ++c)
      if (std::abs(int(a[c]) - int(b[c])) > kRounding) return true;
    return false;
  }
  // The largest difference let pass in any one of a pixel's four bytes: 100 against 102 is alike,
  // 100 against 103 is not. Raising it would also hide faint stale pixels.
  static constexpr int kRounding = 2;

  std::vector<std::uint8_t> pixels() const {
    cairo_surface_t* surface = ui.window->surface();
    // cairo may hold back drawing; the flush brings it into the memory read next. The bytes are
    // copied because the following paint writes over the same surface.
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return {data, data + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
  }

  // The first pixel where the frame differs from a full repaint; empty when
  // none does. Leaves the window fully repainted.
  std::string unlike_a_full_repaint() {
    // Painted only if something asks for it: a paint nobody asked for redraws everything and would
    // wipe out the stale pixels this looks for.
    if (ui.window->needs_render()) ui.window->paint();
    const auto partial = pixels();
    ui.window->paint();  // unasked: everything
    const auto full = pixels();
    // The loop below reads both copies at the same index, so it must not start when their lengths
    // differ.
    if (partial.size() != full.size()) return "the surface changed size";
    const int stride = cairo_image_surface_get_stride(ui.window->surface());
    // The bounds start inside out, so the first differing pixel sets all four of them.
    int count = 0, x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    std::string first;
    for (std::size_t i = 0; i < partial.size(); i += 4)
      if (unlike(&partial[i], &full[i])) {
        // From a byte's index to its pixel: with a stride of 960, index 1928 is row 1928 / 960 = 2
        // and column (1928 % 960) / 4 = 2.
        const int x = int(i % stride) / 4, y = int(i / stride);
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        // Rows are read from the top and each from the left, so the first one kept is the leftmost
        // of the topmost row that differs. The bytes lie blue first and are printed as red, green,
        // blue.
        if (count++ == 0)
        first = std::to_string(int(i % stride) / 4) + "," + std::to_string(int(i / stride)) + " (" +
                std::to_string(partial[i + 2]) + "," + std::to_string(partial[i + 1]) + "," +
                std::to_string(partial[i]) + " for " + std::to_string(full[i + 2]) + "," +
                std::to_string(full[i + 1]) + "," + std::to_string(full[i]) + ")";
      }
    if (!count) return {};
    // These are device pixels, hence the scale in the message: at 1.5, column 150 lies at layout x
    // 100.
    return std::to_string(count) + " device pixels differ within " + std::to_string(x1) + "," + std::to_string(y1) +
           ".." + std::to_string(x2) + "," + std::to_string(y2) + " at a scale of " +
           std::to_string(ui.window->scale()) + ", the first at " + first;
  }

  // Adding, dropping or reordering a draw anywhere shifts all that follow, and a seed noted
  // earlier then makes another scene.
  std::mt19937_64 random;
  int resources_made = 0;
  UiFixture ui;
  Ref<Element> root;
  std::string log;
};

TEST(DamageModel, APartialRepaintLooksAsAFullRepaintAfterEveryFrame) {
  orv::testing::for_each_model_seed(1, 200, [&](std::uint64_t seed) {
    Scene scene(seed);
    for (int frame = 0; frame < 12; ++frame) {
      scene.log += "frame " + std::to_string(frame) + "\n";
      // Up to three changes share one paint, so the regions they damage have to add up; with a
      // single change a frame that would go untested.
      for (int i = 0, n = scene.pick(1, 3); i < n; ++i) scene.change();
      scene.ui.settle();
      const std::string unlike = scene.unlike_a_full_repaint();
      if (!unlike.empty()) {
        ADD_FAILURE() << "seed " << seed << ": " << unlike << "\n" << scene.log << "the tree:\n" << scene.tree();
        // Leaves the function for this seed alone, destroying its scene. Later frames are skipped,
        // as the full repaint has already covered up the difference and the log would only grow.
        return;
      }
    }
  });
}

}  // namespace
}  // namespace orv_ui::damage_model
