// The drawing tool over tiles and styles written here: whole drawings,
// item by item, as the raster tile painter records them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/draw_fixtures.hpp"
#include "support/tool_run.hpp"

namespace {

using namespace orv_piece_map::testing;

class MapDrawTest : public ToolTest {
 protected:
  // Draws tile 0/0/0 made of `features` with a style of `layers`.
  ToolRun draw(const std::vector<FixtureFeature>& features, const std::string& layers,
               const std::string& options = "") {
    const Bytes tile = fixture_tile(features);
    const std::string tile_path = write("tile.mvt", {reinterpret_cast<const char*>(tile.data()), tile.size()});
    const std::string style_path = write("style.json", fixture_style(layers));
    return run_tool(std::string(ORV_MAP_DRAW) + " " + options + " " + style_path + " " + tile_path + " 0/0/0");
  }
};

const FixtureFeature kSquare{"area", 3, {{{100, 100}, {300, 100}, {300, 300}, {100, 300}}}};
const FixtureFeature kRoad{"road", 2, {{{10, 50}, {500, 50}, {500, 450}}}};

TEST_F(MapDrawTest, TheBackgroundPassSavesClipsFillsAndRestores) {
  const ToolRun run = draw({kSquare}, R"(
    {"id": "bg", "type": "background", "paint": {"background-color": "#ff0000", "background-opacity": 0.5}},
    {"id": "hidden", "type": "background", "layout": {"visibility": "none"}},
    {"id": "clear", "type": "background", "paint": {"background-opacity": 0}},
    {"id": "late", "type": "background", "minzoom": 1})");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "save\n"
            "clip rect 0 0 512 512\n"
            "fill rect 0 0 512 512 paint 1 0 0 0.5\n"
            "fill rect 0 0 512 512 paint 0 0 0 0\n"
            "restore\n");
}

TEST_F(MapDrawTest, AFillIsClippedToItsTileGrownByHalfAPixel) {
  const std::string layers = R"(
    {"id": "area", "type": "fill", "source": "s", "source-layer": "shapes",
     "paint": {"fill-color": "#00ff00", "fill-outline-color": "#0000ff", "fill-opacity": 0.5}})";
  EXPECT_EQ(draw({kSquare}, layers).out,
            "save\n"
            "clip rect 0 0 512 512\n"
            "save\n"
            "clip rect -0.5 -0.5 513 513\n"
            "fill path M 100,100 L 300,100 L 300,300 L 100,300 L 100,100 paint 0 1 0 0.5\n"
            "stroke path M 100,100 L 300,100 L 300,300 L 100,300 L 100,100 width 1 miter 10 cap 0 join 0"
            " paint 0 0 1 0.5\n"
            "restore\n"
            "restore\n");
  // Drawn as the top-left quarter of its child tile 1/0/0, the tile's square
  // is not its clip: the clip is the outline of the child's square. (The
  // tile's origin passes through the camera's longitude and latitude.)
  EXPECT_EQ(draw({kSquare}, layers, "--at 1/0/0").out,
            "save\n"
            "clip rect 0 0 512 512\n"
            "save\n"
            "clip path M -0.5,-0.5 L 512.5,-0.5 L 512.5,512.5 L -0.5,512.5 L -0.5,-0.5\n"
            "fill path M 200,200.00000000000006 L 600,200.00000000000006 L 600,600 L 200,600"
            " L 200,200.00000000000006 paint 0 1 0 0.5\n"
            "stroke path M 200,200.00000000000006 L 600,200.00000000000006 L 600,600 L 200,600"
            " L 200,200.00000000000006 width 1 miter 10 cap 0 join 0"
            " paint 0 0 1 0.5\n"
            "restore\n"
            "restore\n");
}

TEST_F(MapDrawTest, LinesCarryDashesCapsAndJoins) {
  const ToolRun run = draw({kRoad}, R"(
    {"id": "dashed", "type": "line", "source": "s", "source-layer": "shapes",
     "layout": {"line-cap": "round"}, "paint": {"line-width": 3, "line-dasharray": [2, 1]}},
    {"id": "solid", "type": "line", "source": "s", "source-layer": "shapes",
     "paint": {"line-width": 3, "line-dasharray": [0, 0]}},
    {"id": "thin-round", "type": "line", "source": "s", "source-layer": "shapes",
     "layout": {"line-join": "round"}, "paint": {"line-width": 2}},
    {"id": "round", "type": "line", "source": "s", "source-layer": "shapes",
     "layout": {"line-join": "round", "line-cap": "square"}, "paint": {"line-width": 2.5, "line-miter-limit": 0.5}},
    {"id": "patterned", "type": "line", "source": "s", "source-layer": "shapes",
     "paint": {"line-width": 2, "line-pattern": "p"}})",
                           R"(--sprite )" + write("sprite.json", R"({"p": {"x": 0, "y": 0, "width": 4, "height": 4}})"));
  const std::string path = "path M 10,50 L 500,50 L 500,450";
  const std::string clipped = "save\nclip rect -0.5 -0.5 513 513\n";
  EXPECT_EQ(run.out, "save\nclip rect 0 0 512 512\n" + clipped + "stroke " + path +
                         " width 3 miter 2 cap 1 join 0 dashes 6,3 paint 0 0 0 1\nrestore\n" + clipped +
                         "stroke " + path + " width 3 miter 2 cap 0 join 0 paint 0 0 0 1\nrestore\n" + clipped +
                         "stroke " + path + " width 2 miter 2 cap 0 join 2 paint 0 0 0 1\nrestore\n" + clipped +
                         "stroke " + path + " width 2.5 miter 1 cap 2 join 1 paint 0 0 0 1\nrestore\n" +
                         clipped + "restore\nrestore\n");
}

TEST_F(MapDrawTest, APatternOfMoreThan256CellsIsNotDrawn) {
  // Cells of 10 × 10 px (20 sheet pixels at ratio 2), aligned to the canvas.
  const std::string sprite =
      "--sprite " + write("sprite.json", R"({"p": {"x": 8, "y": 4, "width": 20, "height": 20, "pixelRatio": 2}})");
  const std::string layers = R"({"id": "p", "type": "fill", "source": "s", "source-layer": "shapes",
                                 "paint": {"fill-pattern": "p", "fill-opacity": 2}})";
  const auto lines_of = [](const std::string& out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(out.substr(start, end - start));
    return lines;
  };
  // 145 px wide from x = 5: columns ⌈14.5⌉ + 1 = 16, rows 16.
  const FixtureFeature fits{"area", 3, {{{5, 5}, {150, 5}, {150, 150}, {5, 150}}}};
  const auto drawn = lines_of(draw({fits}, layers, sprite).out);
  ASSERT_EQ(drawn.size(), 4u + 3u + 16u * 16u + 2u);
  EXPECT_EQ(drawn[4], "save");
  EXPECT_EQ(drawn[5], "clip path M 5,5 L 150,5 L 150,150 L 5,150 L 5,5");
  EXPECT_EQ(drawn[6], "image 1 from 8 4 20 20 to 0 0 10 10 opacity 1");
  EXPECT_EQ(drawn[7], "image 1 from 8 4 20 20 to 10 0 10 10 opacity 1");
  EXPECT_EQ(drawn[6 + 16], "image 1 from 8 4 20 20 to 0 10 10 10 opacity 1");
  EXPECT_EQ(drawn[6 + 16 * 16 - 1], "image 1 from 8 4 20 20 to 150 150 10 10 opacity 1");
  EXPECT_EQ(drawn[6 + 16 * 16], "restore");
  // 155 px wide: 17 columns, 272 cells.
  const FixtureFeature wide{"area", 3, {{{5, 5}, {160, 5}, {160, 150}, {5, 150}}}};
  const std::string nothing = "save\nclip rect 0 0 512 512\nsave\nclip rect -0.5 -0.5 513 513\nrestore\nrestore\n";
  EXPECT_EQ(draw({wide}, layers, sprite).out, nothing);
  // Cells of a ten-thousandth of a pixel: counted before any is drawn.
  const std::string tiny =
      "--sprite " + write("tiny.json", R"({"p": {"x": 0, "y": 0, "width": 0.0001, "height": 0.0001}})");
  EXPECT_EQ(draw({fits}, layers, tiny).out, nothing);
}

TEST_F(MapDrawTest, MarkerPinsDrawTheirLabelOverFourHalos) {
  const std::string markers = write("markers.json", R"([
    {"lon": 0, "lat": 0, "title": "Kyoto", "subtitle": "Japan", "color": [1, 0, 0, 1]},
    {"lon": 0, "lat": 0, "title": "", "subtitle": "", "color": [0, 0, 1, 1]}])");
  const ToolRun run = draw({}, "", "--markers " + markers);
  EXPECT_EQ(run.status, 0);
  const std::string tail = "polygon 249.7,243.4 262.3,243.4 256,256";
  const std::string text = R"(text "Kyoto\nJapan" at )";
  const std::string font = " size 13 weight 6 italic false align 0,1 color ";
  const std::string pin = "fill " + tail + " paint 1 1 1 1\n" +
                          "stroke " + tail + " width 3 miter 10 cap 0 join 0 paint 1 1 1 1\n";
  EXPECT_EQ(run.out, "save\nclip rect 0 0 512 512\nrestore\n" + pin + "fill " + tail + " paint 1 0 0 1\n" +
                         "fill ellipse 245.5 227.5 21 21 paint 1 1 1 1\n"
                         "fill ellipse 247 229 18 18 paint 1 0 0 1\n"
                         "fill ellipse 253 235 6 6 paint 1 1 1 1\n" +
                         text + "270,237" + font + "1 1 1 1\n" + text + "272,237" + font + "1 1 1 1\n" + text +
                         "270,239" + font + "1 1 1 1\n" + text + "272,239" + font + "1 1 1 1\n" + text +
                         "271,238" + font + "0.1 0.1 0.1 1\n" + pin + "fill " + tail + " paint 0 0 1 1\n" +
                         "fill ellipse 245.5 227.5 21 21 paint 1 1 1 1\n"
                         "fill ellipse 247 229 18 18 paint 0 0 1 1\n"
                         "fill ellipse 253 235 6 6 paint 1 1 1 1\n");
}

TEST_F(MapDrawTest, BadArgumentsAreRefused) {
  struct Case {
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {"--at 1/2/0", "orv-map-draw: tile outside its zoom level\n"},
      {"--at 1/x/0", "orv-map-draw: bad tile column\n"},
      {"--at 23/0/0", "orv-map-draw: tile zoom above 22\n"},
      {"--at 1-0-0", "orv-map-draw: tile id is not Z/X/Y\n"},
      {"--zoom nan", "orv-map-draw: bad zoom nan\n"},
  };
  // A usage error: the fault named on the first line, the usage after it.
  for (const Case& c : cases) {
    const ToolRun run = draw({kSquare}, "", c.options);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << c.options;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.message) << c.options;
    EXPECT_NE(run.out.find("usage: orv-map-draw"), std::string::npos) << c.options;
  }
}

}  // namespace
