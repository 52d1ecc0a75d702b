/*
 * Checks how command-line arguments become opened files and links. One table drives the argument
 * grammar alone; the other tests post arguments into the queues and watch where they come out.
 * Posted arguments are split: links go to the URL handlers, paths wait as batches for the
 * opened-files handler. The handler tests run on a fresh thread with a UI loop to post to, and the
 * last one checks that both queues still work after static objects are destroyed.
 */
#include "orv/core/documents/opened_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "orv/core/urls/open_urls.hpp"
#include "orv/testing/fresh_process.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::documents {
namespace {

using orv_core::testing::on_fresh_thread;

// A real file, and the relative name it is known by from the working directory.
struct ExistingFile {
  ExistingFile() {
    // The path is absolute, so the destructor removes the right file, while name() resolves only
    // from this working directory. The temporary stream closes at the end of the statement below,
    // so the file is complete before a test looks for it.
    path = std::filesystem::current_path() / "orv-opened-files-probe.txt";
    std::ofstream(path) << "x";
  }
  ~ExistingFile() { std::filesystem::remove(path); }
  std::string name() const { return path.filename().string(); }
  std::filesystem::path path;
};

TEST(OpenedFilesGrammar, Table) {
  ExistingFile file;
  // In the fifth row "anything" is taken unchecked as the option's value, while the bare
  // "missing.txt" and "" after it are dropped because they name no file. In the second row the
  // same missing name is kept, since everything after "--orv-open-files" is taken as it stands.
  const std::pair<ArgumentList, ArgumentList> cases[] = {
      {{file.name(), "--bogus", "travel://trip/3"}, {file.name(), "travel://trip/3"}},
      {{"--orv-open-files", "--looks-like-option", "missing.txt"}, {"--looks-like-option", "missing.txt"}},
      {{"--orv-open-url"}, {}},
      {{"--orv-open-url", "C:\\Trips\\a.txt"}, {"C:\\Trips\\a.txt"}},
      {{"--orv-open-file", "anything", "missing.txt", ""}, {"anything"}},
      {{"/"}, {}},  // a directory is not a file
      {{"-x://y"}, {}},
  };
  for (const auto& [arguments, expected] : cases) EXPECT_EQ(apply_open_args_grammar(arguments), expected);
}

TEST(OpenedFiles, CollectingTwiceGivesNothingTheSecondTime) {
  // The first call empties whatever this process had collected, so the result does not depend on
  // earlier tests.
  collect_open_args();
  EXPECT_TRUE(collect_open_args().empty());
}

TEST(OpenedFiles, PathsWaitForAHandlerAndLinksGoToTheUrlQueue) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    std::vector<std::string> urls;
    urls::add_url_handler([&](std::string_view url) {
      urls.emplace_back(url);
      return true;
    });
    // A "://" is not enough to make a link: the file URL stays with the paths and keeps its place
    // between them.
    post_opened_files({"notes.txt", "travel://trip/3", "file:///tmp/a://b", "C:\\x.txt"});
    post_opened_files({"second.txt"});
    loop.run_until_idle();
    EXPECT_EQ(urls, std::vector<std::string>{"travel://trip/3"});
    EXPECT_EQ(pending_opened_files().size(), 2u) << "no handler: nothing delivered, nothing lost";

    std::vector<ArgumentList> delivered;
    set_opened_files_handler([&](const ArgumentList& batch) { delivered.push_back(batch); });
    // Setting a handler hands over the waiting batches at once, one call per post and in posting
    // order, without another turn of the loop.
    EXPECT_EQ(delivered, (std::vector<ArgumentList>{{"notes.txt", "file:///tmp/a://b", "C:\\x.txt"},
                                                    {"second.txt"}}));
    set_opened_files_handler(nullptr);
  });
}

TEST(OpenedFiles, ForwardedArgumentsRaiseAWindowAfterQueueing) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    std::vector<std::string> order;
    set_opened_files_handler([&](const ArgumentList& batch) { order.push_back(batch[0]); });
    // The handler is already set here, yet the raise callback is recorded before the batch reaches
    // it.
    handle_forwarded_args({"--orv-open-file", "forwarded.txt"}, [&] { order.push_back("raised"); });
    loop.run_until_idle();
    EXPECT_EQ(order, (std::vector<std::string>{"raised", "forwarded.txt"}));
    set_opened_files_handler(nullptr);
  });
}

// Another thread may post while exit destroys static objects (a forwarded
// command line, an automation step): both queues still take the post, and
// what they held before is still there.
TEST(OpenedFiles, FilesAndLinksPostedWhileExitDestroysStaticsAreKept) {
  orv::testing::check_after_static_destruction(
      [] { post_opened_files({"first.txt", "travel://first"}); },
      [] {
        post_opened_files({"late.txt", "travel://late"});
        std::vector<std::string> urls;
        std::thread([&] {
          urls::add_url_handler([&](std::string_view url) {
            urls.emplace_back(url);
            return true;
          });
          // Draining delivers the links on this thread, and the join ends it before the list is
          // read below.
          urls::drain_open_urls();
        }).join();
        const bool files_kept =
            pending_opened_files() == std::vector<ArgumentList>{{"first.txt"}, {"late.txt"}};
        const bool links_kept = urls == std::vector<std::string>{"travel://first", "travel://late"};
        return files_kept && links_kept ? 0 : 1;
      });
}

}  // namespace
}  // namespace orv_core::documents
