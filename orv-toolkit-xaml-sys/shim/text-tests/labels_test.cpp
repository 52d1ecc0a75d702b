// Labels: runs, links, highlights, selection reports, lines, read-back and
// text measurement.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "labels.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/ui/text_layout.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Prop;

// One call of the link handler. The link is copied into a string, so the record does not depend on
// the handler's pointer afterwards, and the defaulted comparison lets whole vectors be compared.
struct LinkCall {
  uint64_t ctx;
  std::string link;
  friend bool operator==(const LinkCall&, const LinkCall&) = default;
};
// Global because the handler is a lambda without captures and has no other place to write to.
std::vector<LinkCall> link_calls;

class Labels : public TextWindowTest {
 protected:
  // Clearing the calls keeps those of one test out of the next.
  void SetUp() override {
    TextWindowTest::SetUp();
    link_calls.clear();
  }
  // Adds an empty label, 300 by 24, to the root. The test that asked for it destroys it.
  ElementHandle* placed_label(double x, double y) {
    ElementHandle* label = orv_xaml_label_new("", 0);
    orv_xaml_set_geometry(label, int32_t(x), int32_t(y), 300, 24);
    orv_xaml_add_child(root, label);
    return label;
  }
  // A label at (x, y) showing `before` then a link run "site" to `target`.
  ElementHandle* linked_label(double x, double y, uint64_t ctx, const char* target) {
    // The context arrives with the clearing of the runs, so it is set before any link is added.
    // click_link relies on the plain run being exactly "Go to ".
    ElementHandle* label = placed_label(x, y);
    orv_xaml_label_runs_clear(label, ctx);
    orv_xaml_label_runs_add(label, "Go to ", 0, 0, 0, 0, nullptr);
    orv_xaml_label_runs_add(label, "site", kRunUnderline, 0, 0, 0, target);
    return label;
  }
  // A label at 14 points, and the width of a wide text in a font source;
  // the serif face draws it wider than the sans one.
  ElementHandle* sized_label() {
    ElementHandle* label = placed_label(10, 10);
    orv_xaml_label_set_font(label, 14, 0, 0, 0);
    return label;
  }
  // Leaves the label in the given font source, so each call must name the one it wants measured.
  // Eight wide letters make a change of face show clearly in the width.
  static double width_in(ElementHandle* label, const std::string& source) {
    orv_xaml_label_set_font_family(label, source.c_str());
    return orv_xaml_label_text_size(label, "WWWWWWWW");
  }
  void click_link(ElementHandle* label, double x, double y) {
    // Measures the plain run in the label's own font and goes 8 further, which lands inside
    // "site"; 10 down is within the label's height of 24. The x and y passed must be those the
    // label was placed at.
    double before = orv_xaml_label_text_size(label, "Go to ");
    orv_ui::test_control::click_at(window(), {x + before + 8, y + 10});
    settle();
  }
};

TEST_F(Labels, EachLinkCallsTheHandlerWithItsOwnLabelsContext) {
  ElementHandle* first = linked_label(10, 10, 11, "https://one.example");
  ElementHandle* second = linked_label(10, 60, 22, "https://two.example");
  settle();
  // The link run is what makes the label take pointer input; a plain label does not.
  EXPECT_TRUE(element_of(first)->get_bool(Prop::is_hit_test_visible));
  click_link(first, 10, 10);  // no handler yet: nothing
  EXPECT_TRUE(link_calls.empty());
  // One handler serves all labels, so only the context tells them apart. It also reaches labels
  // whose links were added before it was set.
  orv_xaml_label_link_handler([](uint64_t ctx, const char* link) { link_calls.push_back({ctx, link}); });
  // The second label is clicked first, so the expected order differs from the order of creation.
  click_link(second, 10, 60);
  click_link(first, 10, 10);
  // The plain run is no link.
  orv_ui::test_control::click_at(window(), {14, 20});
  settle();
  EXPECT_EQ(link_calls, (std::vector<LinkCall>{{22, "https://two.example"}, {11, "https://one.example"}}));
  // The handler is not tied to a label and would outlast this test, so it is taken away again.
  orv_xaml_label_link_handler(nullptr);
  orv_xaml_destroy_element(first);
  orv_xaml_destroy_element(second);
}

TEST_F(Labels, PlainLabelsTakeNoPointerInputAndWrapFlagsAreRemembered) {
  ElementHandle* plain = orv_xaml_label_new("One line", 0);
  ElementHandle* wrapping = orv_xaml_label_new("Many lines", 1);
  EXPECT_FALSE(element_of(plain)->get_bool(Prop::is_hit_test_visible));
  // Without the wrap flag the label is held to a single line.
  EXPECT_EQ(element_of(plain)->get_int(Prop::max_lines), 1);
  EXPECT_EQ(orv_xaml_label_wraps(plain), 0);
  EXPECT_EQ(orv_xaml_label_wraps(wrapping), 1);
  EXPECT_EQ(orv_xaml_label_wraps(root), 1);  // no label
  // Selecting text needs the pointer, so this turns hit testing on even without a link.
  orv_xaml_label_set_selectable(plain, 1);
  EXPECT_TRUE(element_of(plain)->get_bool(Prop::is_hit_test_visible));
  orv_xaml_destroy_element(plain);
  orv_xaml_destroy_element(wrapping);
}

TEST_F(Labels, HighlightsCountPlainRunsAndGoWithTheText) {
  ElementHandle* label = placed_label(10, 10);
  orv_xaml_label_runs_clear(label, 1);
  orv_xaml_label_runs_add(label, "ab", 0, 0, 0, 0, nullptr);
  orv_xaml_label_runs_add(label, "cd", 0, 0, 0, 0, "x");
  // The text is 5 bytes of UTF-8 but 2 UTF-16 units, so a length counted in bytes would show up
  // below.
  orv_xaml_label_runs_add(label, "é€", kRunHighlight, 0, 0xFFFFFF00, 0, nullptr);
  auto marks = element_of(label)->highlighters();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].start, 2u);   // the link's "cd" is not counted
  EXPECT_EQ(marks[0].length, 2u);  // UTF-16 units
  EXPECT_EQ(marks[0].background, orv_ui::Color::argb(0xFFFFFF00));
  // Reading back joins all runs, the link's "cd" included, although highlight positions skip it.
  char* text = orv_xaml_label_text(label);
  EXPECT_STREQ(text, "abcdé€");
  orv_xaml_c_string_free(text);
  // New text takes the old highlight ranges with it.
  orv_xaml_label_set_text(label, "fresh");
  EXPECT_TRUE(element_of(label)->highlighters().empty());
  // A second highlight is made so that clearing the runs, and not only setting a text, is shown to
  // remove it.
  orv_xaml_label_runs_add(label, "x", kRunHighlight, 0, 0xFFFFFF00, 0, nullptr);
  orv_xaml_label_runs_clear(label, 2);
  EXPECT_TRUE(element_of(label)->highlighters().empty());
  EXPECT_TRUE(element_of(label)->runs().empty());
  orv_xaml_destroy_element(label);
}

TEST_F(Labels, RunStylesAndRelativeSizes) {
  ElementHandle* label = placed_label(10, 10);
  orv_xaml_label_set_font(label, 14, 0, 0, 0);
  // The relative size is in thousandths of the label's size: 1500 of 14 points is 21. Both 1000
  // and 0 leave the run without a size of its own.
  struct Case {
    uint32_t style;
    int32_t relative;
    double want_size;  // 0: the label's
  } cases[] = {{kRunBold | kRunItalic, 1500, 21}, {kRunMonospace | kRunStrikethrough, 1000, 0}, {kRunSmallCaps, 0, 0}};
  // Each run is given a red colour but no style bit that asks for it, which the last foreground
  // check depends on.
  for (const Case& c : cases) orv_xaml_label_runs_add(label, "r", c.style, 0xFFFF0000, 0, c.relative, nullptr);
  auto runs = element_of(label)->runs();
  // Stops here on a wrong count, since the lines below index the runs directly.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font_size, 21);
  EXPECT_TRUE(*runs[0].bold && *runs[0].italic);
  EXPECT_FALSE(runs[1].font_size);
  EXPECT_EQ(runs[1].font_family, "Consolas, Courier New, monospace");
  EXPECT_TRUE(runs[1].strikethrough);
  EXPECT_EQ(runs[2].typography, orv_ui::kSmallCaps);
  EXPECT_FALSE(runs[2].foreground);  // colour 1 needs its bit
  orv_xaml_destroy_element(label);
}

// Noto Serif stands for a font the application ships beside its
// executable: the project's configuration leaves it out, so only the
// packaged source can find it.
TEST_F(Labels, APackagedFontSourceDrawsInTheFontBesideTheExecutable) {
  // Once added the family stays for the process: a process of its own, where it is still new.
  auto body = [&] {
    namespace fs = std::filesystem;
    const fs::path shipped = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
    // The test needs this font installed. A failed assertion returns from the lambda, so nothing
    // is copied.
    ASSERT_TRUE(fs::is_regular_file(shipped));
    // The link resolves to the running test binary, so the folder is beside it whatever the
    // working directory is.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "fonts";
    // The process id keeps runs that share the folder from overwriting or removing each other's
    // file.
    const std::string name = "labels-test-" + std::to_string(::getpid()) + ".ttf";
    fs::create_directories(folder);
    fs::copy_file(shipped, folder / name, fs::copy_options::overwrite_existing);

    ElementHandle* label = sized_label();
    const double sans = width_in(label, "DejaVu Sans");
    // An unknown family falls back to the sans face and measures the same. A different width would
    // mean that the serif was already available, and the checks below would prove nothing.
    ASSERT_EQ(width_in(label, "Noto Serif"), sans) << "the family must be new to the configuration";
    // The part before # names the file and the part after it the family inside that file.
    const double packaged = width_in(label, "ms-appx:///fonts/" + name + "#Noto Serif");
    EXPECT_NE(packaged, sans);
    EXPECT_EQ(width_in(label, "Noto Serif"), packaged) << "the family is known from then on";
    orv_xaml_destroy_element(label);
    // The folder stays: another run of this suite may have made it too and
    // be about to copy its own font in.
    fs::remove(folder / name);
  };
  orv::testing::in_fresh_process(body);
}

// The backend names a font it found in the font root by its file name
// alone; the same file draws here, and a name cannot leave the root.
TEST_F(Labels, APackagedFontSourceFindsItsFileInTheFontRoot) {
  auto body = [&] {
    namespace fs = std::filesystem;
    const fs::path shipped = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
    ASSERT_TRUE(fs::is_regular_file(shipped));
    const orv::testing::TempFolder dir("orv-shim-font-root");
    fs::create_directories(dir / "fonts");
    // The file is renamed, so it can only be found by its name in the root, while the family still
    // comes from the part after #.
    fs::copy_file(shipped, dir / "fonts" / "Serif.ttf");
    // A real font just outside the root: if a source did reach it, the width would change and the
    // check would fail.
    fs::copy_file(shipped, dir / "outside.ttf");
    orv::testing::ScopedEnv env;
    // Set before the label asks for its first font source.
    env.set("ORV_FONT_ROOT", (dir / "fonts").string());

    ElementHandle* label = sized_label();
    const double sans = width_in(label, "DejaVu Sans");
    ASSERT_EQ(width_in(label, "Noto Serif"), sans) << "the family must be new to the configuration";
    // Two ways out of the root: stepping up with "..", and an absolute path, which would replace
    // the root if the two were joined as std::filesystem paths.
    const std::string escaping[] = {"ms-appx:///fonts/../outside.ttf#Noto Serif",
                                    "ms-appx:///fonts/" + (dir / "outside.ttf").string() + "#Noto Serif"};
    // These come before the valid source. Once the family has been added it stays known to the
    // process, and a refused source naming it could then draw in the serif face as well.
    for (const std::string& source : escaping) EXPECT_EQ(width_in(label, source), sans) << source;
    EXPECT_NE(width_in(label, "ms-appx:///fonts/Serif.ttf#Noto Serif"), sans);
    orv_xaml_destroy_element(label);
  };
  orv::testing::in_fresh_process(body);
}

// Global for the same reason as link_calls, but not cleared by the fixture: a test that uses it
// clears it first.
std::vector<std::pair<uint32_t, uint32_t>> text_selections;

TEST_F(Labels, AFontSourceWithAFileNamesItsFamily) {
  ElementHandle* label = placed_label(10, 10);
  const std::pair<const char*, const char*> cases[] = {
      {"ms-appx:///fonts/DejaVuSans.ttf#DejaVu Sans", "DejaVu Sans"},
      {"file:///opt/fonts/a%23b.ttf#Noto Sans", "Noto Sans"},
      {"DejaVu Sans", "DejaVu Sans"},
      {"Sans #2", "Sans #2"},
  };
  // Only a source that names a file is cut at #. "Sans #2" has no file part and stays whole, and
  // the %23 inside a file name is not taken for the separator.
  for (const auto& [source, family] : cases) {
    orv_xaml_label_set_font_family(label, source);
    EXPECT_EQ(element_of(label)->get_string(Prop::font_family), family) << source;
  }
  orv_xaml_destroy_element(label);
}

TEST_F(Labels, SelectionReportsNewRangesOnlyWithStartBeforeEnd) {
  text_selections.clear();
  ElementHandle* label = placed_label(10, 10);
  orv_xaml_label_set_text(label, "Selectable text");
  orv_xaml_label_report_selection(label, 3, [](uint64_t ctx, uint32_t start, uint32_t end) {
    EXPECT_EQ(ctx, 3u);
    text_selections.push_back({start, end});
  });
  Element* e = element_of(label);
  // Of the four calls two are reported: (2, 6) once, then (9, 4) put in order as (4, 9). The last
  // call gives that same range and stays silent.
  e->select_text(2, 6);
  e->select_text(2, 6);  // the same range: no report
  e->select_text(9, 4);  // made from right to left
  e->select_text(4, 9);  // the same range the other way round
  EXPECT_EQ(text_selections, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 6}, {4, 9}}));
  // A drag across a selectable label selects what it passes.
  orv_xaml_label_set_selectable(label, 1);
  settle();
  // The label starts at 10, so this is the right edge of "Selectable", ten characters in.
  double end = 10 + orv_xaml_label_text_size(label, "Selectable");
  // One unit inside the label, before the middle of the first letter, so the selection starts at
  // 0.
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::down, {11, 18});
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::move, {end, 18});
  orv_ui::test_control::inject_pointer(window(), orv_ui::PointerPhase::up, {end, 18});
  settle();
  ASSERT_FALSE(text_selections.empty());
  // Only the last report is compared, since a drag may report ranges on its way.
  EXPECT_EQ(text_selections.back(), (std::pair<uint32_t, uint32_t>{0, 10}));
  orv_xaml_destroy_element(label);
}

TEST_F(Labels, LinesColourAndSpacing) {
  ElementHandle* label = placed_label(10, 10);
  Element* e = element_of(label);
  // A line count of 0 means no limit. Spacing is given as a fraction of the font size and stored
  // in thousandths, so 0.05 becomes 50. The line factor 1.5 applies to the size of 14 that the
  // label has without set_font, giving 21.
  orv_xaml_label_set_lines(label, 1, 0, 0.05, 1.5);
  EXPECT_EQ(e->get_int(Prop::max_lines), 0);
  EXPECT_EQ(e->get_enum<orv_ui::TextTrimming>(Prop::text_trimming), orv_ui::TextTrimming::none);
  EXPECT_EQ(e->get_double(Prop::character_spacing), 50);
  EXPECT_EQ(e->get_double(Prop::line_height), 21);
  // With the factor of 1.5 remembered, size 20 gives a line height of 30 without another call to
  // set_lines.
  orv_xaml_label_set_font(label, 20, 700, 1, 1);
  EXPECT_EQ(e->get_double(Prop::line_height), 30);  // the factor follows the size
  EXPECT_EQ(e->get_int(Prop::typography), orv_ui::kTabularNumerals);
  // A spacing that is not a number counts as 0, and a factor of 0 removes the local line height
  // instead of storing a zero.
  orv_xaml_label_set_lines(label, 1, 3, std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(e->get_int(Prop::max_lines), 3);
  EXPECT_EQ(e->get_double(Prop::character_spacing), 0);
  EXPECT_FALSE(e->has_local(Prop::line_height));
  orv_xaml_label_set_color(label, 0xFFFF0000);
  EXPECT_EQ(e->get_color(Prop::foreground), orv_ui::Color::argb(0xFFFF0000));
  // A colour with zero alpha means no colour: the local value goes and the label returns to its
  // default.
  orv_xaml_label_set_color(label, 0x00FF0000);
  EXPECT_FALSE(e->has_local(Prop::foreground));
  orv_xaml_label_set_secondary(label);
  EXPECT_EQ(e->get_color(Prop::foreground), orv_ui::Color::argb(0x9E000000));
  orv_xaml_destroy_element(label);
}

TEST_F(Labels, AlignmentCodesJustifyLabelsButNotTextBoxes) {
  using orv_ui::TextAlignment;
  ElementHandle* label = placed_label(10, 10);
  ElementHandle* field = orv_xaml_text_field_new("", "", 0, nullptr);
  // Code 3 differs between the two controls, and the unknown code 9 falls back to left. The order
  // matters: 3 comes after 2, so the field must really move from right to left and cannot pass by
  // keeping its old value.
  struct Case {
    int32_t code;
    TextAlignment label, field;
  } cases[] = {{1, TextAlignment::center, TextAlignment::center},
               {2, TextAlignment::right, TextAlignment::right},
               {3, TextAlignment::justify, TextAlignment::left},
               {0, TextAlignment::left, TextAlignment::left},
               {9, TextAlignment::left, TextAlignment::left}};
  for (const Case& c : cases) {
    orv_xaml_label_set_alignment(label, c.code);
    orv_xaml_label_set_alignment(field, c.code);
    EXPECT_EQ(element_of(label)->get_enum<TextAlignment>(Prop::text_alignment), c.label) << c.code;
    EXPECT_EQ(element_of(field)->get_enum<TextAlignment>(Prop::text_alignment), c.field) << c.code;
  }
  orv_xaml_destroy_element(label);
  orv_xaml_destroy_element(field);
}

TEST_F(Labels, MeasureTextRefusesSizesThatAreNoSizes) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double size : {0.0, -3.0, nan, inf}) {
    // Filled with sevens so that a refused call can be seen to leave the width untouched.
    OrvXamlTextMetrics m{7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(orv_xaml_measure_text("Segoe UI", size, 400, 0, "Hello", &m), 1) << size;
    EXPECT_EQ(m.width, 7) << size;
  }
  OrvXamlTextMetrics plain{}, named{};
  // Weight 0 stands for the normal weight here, as the equal width at 400 shows.
  ASSERT_EQ(orv_xaml_measure_text("", 14, 0, 0, "Hello", &plain), 0);
  ASSERT_EQ(orv_xaml_measure_text("Segoe UI", 14, 400, 0, "Hello", &named), 0);
  EXPECT_EQ(plain.width, named.width);  // an empty family is the system font
  EXPECT_GT(plain.width, 20);
  EXPECT_GT(plain.baseline, 0);
  EXPECT_GT(plain.cap_height, 5);
  EXPECT_LT(plain.cap_height, plain.baseline);
  OrvXamlTextMetrics huge{};
  // Clamped to what the font engine can size, and harmless to later text.
  EXPECT_EQ(orv_xaml_measure_text("Segoe UI", 1e300, 400, 0, "Hi", &huge), 0);
  EXPECT_GT(huge.width, 0);
  OrvXamlTextMetrics empty{};
  // Null is accepted for both the family and the text; a null text measures as an empty one.
  ASSERT_EQ(orv_xaml_measure_text(nullptr, 14, 0, 0, nullptr, &empty), 0);
  EXPECT_EQ(empty.width, 0);
}

// Bytes that are not UTF-8 take a replacement character each; the text
// around them is measured whole, as a label shows it.
TEST_F(Labels, TextThatIsNotUtf8MeasuresAsWithReplacementCharacters) {
  // The first case has a byte that UTF-8 never uses, the second two bytes of a three-byte
  // character, which give two replacements, and the third a lead byte at the end of the text. The
  // literals are split so that the hex escape does not swallow the "de" that follows.
  struct Case {
    const char* given;
    const char* repaired;
  } cases[] = {{"Tour \xFF" "de France", "Tour \uFFFD" "de France"},
               {"Tour \xE2\x82" "de France", "Tour \uFFFD\uFFFD" "de France"},
               {"Tour de France\xC3", "Tour de France\uFFFD"}};
  ElementHandle* label = placed_label(10, 10);
  for (const Case& c : cases) {
    OrvXamlTextMetrics given{}, repaired{};
    ASSERT_EQ(orv_xaml_measure_text("Segoe UI", 14, 400, 0, c.given, &given), 0) << c.repaired;
    ASSERT_EQ(orv_xaml_measure_text("Segoe UI", 14, 400, 0, c.repaired, &repaired), 0) << c.repaired;
    EXPECT_EQ(given.width, repaired.width) << c.repaired;
    // Wider than the words alone, so the text was not cut off at the bad byte.
    EXPECT_GT(given.width, orv_xaml_label_text_size(label, "Tour de France")) << c.repaired;
    EXPECT_EQ(orv_xaml_label_text_size(label, c.given), orv_xaml_label_text_size(label, c.repaired)) << c.repaired;
  }
  orv_xaml_destroy_element(label);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
