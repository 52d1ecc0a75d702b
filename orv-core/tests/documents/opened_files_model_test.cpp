// Random command lines, read by a plain model of the argument grammar and of
// the split into links and paths, against what the shell takes from them.
// The alphabet mixes the three options, flag-like words, links, file URLs,
// drive paths and names of a file, a folder, a link and nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "orv/core/documents/opened_files.hpp"
#include "orv/core/urls/deep_links.hpp"  // split_launch_arguments
#include "orv/core/urls/open_urls.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::documents {
namespace {

namespace fs = std::filesystem;

// A folder of its own, as the working directory, holding the names.
struct Fixture {
  Fixture() : before(fs::current_path()), folder(fs::temp_directory_path() / "orv-opened-files-model") {
    fs::remove_all(folder);
    fs::create_directory(folder);
    fs::current_path(folder);
    std::ofstream("model-file.txt") << "x";
    fs::create_directory("model-dir");
    fs::create_symlink("model-file.txt", "model-link.txt");
    absolute_file = (folder / "model-file.txt").string();
  }
  ~Fixture() {
    fs::current_path(before);
    fs::remove_all(folder);
  }
  fs::path before, folder;
  std::string absolute_file;
};

// The grammar as written: look-ahead of one, "--orv-open-files" takes the rest.
ArgumentList model_grammar(const ArgumentList& args, const std::set<std::string>& regular_files) {
  ArgumentList out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--orv-open-url" || a == "--orv-open-file") {
      if (i + 1 < args.size()) out.push_back(args[++i]);
    } else if (a == "--orv-open-files") {
      out.insert(out.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (!a.starts_with('-') && (a.find("://") != std::string::npos || regular_files.contains(a))) {
      out.push_back(a);
    }
  }
  return out;
}

bool model_is_link(const std::string& s) {
  const std::size_t colon = s.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    const bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '+' || c == '-' || c == '.';
    if (!scheme_char) return false;
  }
  // An absolute path cannot get this far: it begins with a separator, or
  // has its colon at index 1.
  return !(s.size() > 4 && s.starts_with("file:"));
}

TEST(OpenedFilesModel, RandomCommandLinesSplitAsTheGrammarSays) {
  orv_core::testing::on_fresh_thread([] {
    // An earlier test in this process may have installed the process-wide
    // deep-link hook, which posts; give it a loop to post to.
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    Fixture fixture;
    const std::vector<std::string> alphabet = {
        "--orv-open-url", "--orv-open-file", "--orv-open-files", "--orv-open-files:", "--ORV-OPEN-URL", "--",
        "-", "-x", "-x://y", "", " ", "model-file.txt", "./model-file.txt", fixture.absolute_file, "model-dir",
        "model-link.txt", "missing.txt", "travel://trip/3", "https://host/x", "file:///tmp/a://b", "file:x",
        "FILE:///x", "file:", "C:\\a.txt", "C:rel", "c:/x", "ab:cd", "a:b", ":x", "1a:b", "a+b.c-d:x",
        "x y://z", "/abs:x", "\\\\server\\share:x", "mailto:someone@example.org", "ünï://x", "a\tb://c"};
    std::vector<std::string> links;
    urls::add_url_handler([&](std::string_view url) {
      links.emplace_back(url);
      return true;
    });
    urls::drain_open_urls();
    links.clear();
    const std::set<std::string> regular_files = {"model-file.txt", "./model-file.txt", fixture.absolute_file};

    orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
      std::mt19937 random(seed);
      ArgumentList args(random() % 9);
      for (std::string& a : args) a = alphabet[random() % alphabet.size()];

      const ArgumentList taken = apply_open_args_grammar(args);
      ASSERT_EQ(taken, model_grammar(args, regular_files)) << "seed " << seed;

      ArgumentList want_paths;
      std::vector<std::string> want_links;
      for (const std::string& s : taken) {
        if (s.empty()) continue;
        (model_is_link(s) ? want_links : want_paths).push_back(s);
      }
      links.clear();
      const ArgumentList paths = urls::split_launch_arguments(taken);
      urls::drain_open_urls();
      ASSERT_EQ(paths, want_paths) << "seed " << seed;
      ASSERT_EQ(links, want_links) << "seed " << seed;
    });
  });
}

}  // namespace
}  // namespace orv_core::documents
