// Reading by lines within a bound, on random streams: the lines are the
// stream split at '\n' (a last line without one still counts, an empty
// stream has none), and the first line longer than the bound ends the
// reading with its message instead of a line.

#include "orv/base/program_input.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"

namespace {

struct ModelLines {
  std::vector<std::string> lines;
  bool too_long = false;
};

ModelLines model_lines(const std::string& stream, std::size_t max_bytes) {
  ModelLines model;
  std::size_t start = 0;
  while (start < stream.size()) {
    const std::size_t end = std::min(stream.find('\n', start), stream.size());
    if (end - start > max_bytes) {
      model.too_long = true;
      break;
    }
    model.lines.push_back(stream.substr(start, end - start));
    start = end + 1;
  }
  return model;
}

TEST(ProgramInputModel, RandomStreamsSplitIntoLinesWithinTheBound) {
  orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::string stream;
    for (std::size_t n = rng() % 30; n > 0; --n) {
      const unsigned kind = rng() % 6;
      stream += kind == 0 ? '\n' : kind == 1 ? '\r' : kind == 2 ? '\0' : static_cast<char>('a' + rng() % 26);
    }
    const std::size_t max_bytes = rng() % 8;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(in);
    ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), in.get()), stream.size());
    std::rewind(in.get());

    const ModelLines model = model_lines(stream, max_bytes);
    std::vector<std::string> lines;
    std::string line;
    std::expected<bool, std::string> more;
    while ((more = orv::read_line(in.get(), line, max_bytes, "input")) && *more) lines.push_back(line);
    const std::string why = "seed " + std::to_string(seed) + " bound " + std::to_string(max_bytes);
    ASSERT_EQ(lines, model.lines) << why;
    ASSERT_EQ(!more, model.too_long) << why;
    if (!more) {
      ASSERT_EQ(more.error(), "input has a line longer than " + std::to_string(max_bytes) + " bytes") << why;
    } else {
      ASSERT_EQ(orv::read_line(in.get(), line, max_bytes, "input"), false) << why << ": the end stays the end";
    }
  });
}

}  // namespace
