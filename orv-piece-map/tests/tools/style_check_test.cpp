#include <gtest/gtest.h>

#include <string>

#include "support/tool_run.hpp"

namespace {

using orv_piece_map::testing::ToolRun;

class StyleCheckTest : public orv_piece_map::testing::ToolTest {
 protected:
  ToolRun check(const std::string& document, const std::string& options = "") {
    const std::string path = write("style.json", document);
    return orv_piece_map::testing::run_tool(std::string(ORV_STYLE_CHECK) + " " + options + " " + path);
  }
};

TEST_F(StyleCheckTest, PrintsLayersWithResolvedProperties) {
  const ToolRun run = check(R"({"version": 8, "name": "Tiny",
      "sources": {"osm": {"type": "vector", "url": "https://example.test/osm.json"}},
      "layers": [
        {"id": "land", "type": "background", "paint": {"background-color": "red"}},
        {"id": "names", "type": "symbol", "source": "osm", "source-layer": "place", "minzoom": 4,
         "layout": {"text-field": "{name}", "text-size": {"stops": [[0, 10], [10, 20]]}}}
      ]})",
                        "--lang de --zoom 5");
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string_view expected_lines[] = {
      "name: Tiny\n",
      "source osm: vector url=https://example.test/osm.json\n",
      "layer land: background zoom=0..24\n",
      "  background-color = \"rgba(255,0,0,1)\"\n",
      "  background-opacity = 1 (default)\n",
      "layer names: symbol source=osm/place zoom=4..24\n",
      "  text-field = \"\" (data)\n",
      "  text-size = 15 (zoom)\n",
      "  text-font = [\"Open Sans Regular\",\"Arial Unicode MS Regular\"] (default)\n",
      "ok: 1 sources, 2 layers\n",
  };
  for (std::string_view line : expected_lines) EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

TEST_F(StyleCheckTest, PrintsTheErrorText) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"version": 7})", "style: invalid: style version must be 8\n"},
      {R"({"version": 8, "layers": [{"id": "l", "type": "line", "paint": {"line-width": "wide"}}]})",
       "style: invalid: layer l: line-width: invalid: expression: Expected number but found "
       "string instead.\n"},
  };
  for (const auto& [document, text] : cases) {
    const ToolRun run = check(document);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "orv-style-check: " + (dir_ / "style.json").string() + ": " + text);
  }
  const ToolRun broken = check("{\"version\": 8,");
  EXPECT_NE(broken.status, 0);
  EXPECT_TRUE(broken.out.starts_with("orv-style-check: " + (dir_ / "style.json").string() + ": style JSON: "))
      << broken.out;
}

}  // namespace
