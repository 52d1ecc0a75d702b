/* Opens the main window through the C interface and checks the loop's
 * promises as a C caller sees them: the content size, work posted before and
 * during start-up, many threads posting at once, and quitting.
 * With --window-only it only opens the window and quits (for real drivers). */
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>

#include "orv_xaml.h"

enum { kThreads = 8, kPostsPerThread = 100000, kEarlyPosts = 50 };

static unsigned char* runs;         /* how often each post ran */
static int next_index[kThreads];    /* per thread, the index expected next */
static int order_faults;
static int early_order[kEarlyPosts];
static int early_count;
static atomic_int window_returned;  /* set once orv_xaml_window_new returned */
static int ran_before_publication;
static atomic_int refused;           /* posts answered 0 while a window existed */
static int failures;

#define CHECK(cond, ...)                  \
  do {                                    \
    if (!(cond)) {                        \
      fprintf(stderr, "FAILED: " __VA_ARGS__); \
      fputc('\n', stderr);                \
      ++failures;                         \
    }                                     \
  } while (0)

static void note_early(void* data) {
  if (!atomic_load(&window_returned)) ++ran_before_publication;
  early_order[early_count++] = (int)(intptr_t)data;
}

static void note_startup(void* data) {
  (void)data;
  if (!atomic_load(&window_returned)) ++ran_before_publication;
}

static void note_run(void* data) {
  unsigned char* slot = data;
  ptrdiff_t index = slot - runs;
  int thread = (int)(index / kPostsPerThread);
  int i = (int)(index % kPostsPerThread);
  if (next_index[thread] != i) ++order_faults;
  next_index[thread] = i + 1;
  ++*slot;
}

/* Posts while the main thread is inside orv_xaml_window_new. */
static int post_during_startup(void* unused) {
  (void)unused;
  for (int i = 0; i < 2000 && !atomic_load(&window_returned); ++i)
    if (!orv_xaml_post(note_startup, NULL)) atomic_fetch_add(&refused, 1);
  return 0;
}

static int post_many(void* arg) {
  int thread = (int)(intptr_t)arg;
  for (int i = 0; i < kPostsPerThread; ++i)
    if (!orv_xaml_post(note_run, &runs[thread * kPostsPerThread + i])) atomic_fetch_add(&refused, 1);
  return 0;
}

static int post_then_quit(void* arg) {
  thrd_t* posters = arg;
  for (int t = 0; t < kThreads; ++t) thrd_join(posters[t], NULL);
  orv_xaml_post_quit();
  return 0;
}

static void quit_now(void* unused) {
  (void)unused;
  orv_xaml_post_quit();
}

/* On a real display: the window keeps its size once the desktop has had
 * its say (a resize from the display would change the content size). */
static int window_only(void) {
  OrvHostWindow* window = orv_xaml_window_new("Orv Travel", 1040, 860, 320, 400, NULL);
  if (!window) return 1;
  CHECK(orv_xaml_post_delayed(300, quit_now, NULL) == 1, "delayed quit refused");
  orv_xaml_run(window);
  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  CHECK(width == 1040 && height == 860, "content %gx%g", width, height);
  orv_xaml_destroy_main_window();
  return failures ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--window-only") == 0) return window_only();

  for (int i = 0; i < kEarlyPosts; ++i)
    CHECK(orv_xaml_post(note_early, (void*)(intptr_t)i) == 1, "early post %d refused", i);

  thrd_t startup_poster;
  thrd_create(&startup_poster, post_during_startup, NULL);
  OrvHostWindow* window = orv_xaml_window_new("Orv Travel", 1040, 860, 320, 400, NULL);
  atomic_store(&window_returned, 1);
  thrd_join(startup_poster, NULL);
  if (!window) {
    fprintf(stderr, "FAILED: no main window\n");
    return 1;
  }

  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  CHECK(width == 1040 && height == 860, "content %gx%g, not 1040x860", width, height);

  runs = calloc((size_t)kThreads * kPostsPerThread, 1);
  thrd_t posters[kThreads];
  for (int t = 0; t < kThreads; ++t) thrd_create(&posters[t], post_many, (void*)(intptr_t)t);
  thrd_t quitter;
  thrd_create(&quitter, post_then_quit, posters);

  orv_xaml_run(window);
  thrd_join(quitter, NULL);

  CHECK(atomic_load(&refused) == 0, "%d posts refused", atomic_load(&refused));
  CHECK(ran_before_publication == 0, "%d posts ran before the window was published",
        ran_before_publication);
  CHECK(early_count == kEarlyPosts, "%d of %d early posts ran", early_count, kEarlyPosts);
  for (int i = 0; i < early_count; ++i)
    CHECK(early_order[i] == i, "early post %d ran as %d", early_order[i], i);
  long missing = 0, repeated = 0;
  for (long i = 0; i < (long)kThreads * kPostsPerThread; ++i) {
    if (runs[i] == 0) ++missing;
    if (runs[i] > 1) ++repeated;
  }
  CHECK(missing == 0 && repeated == 0, "%ld posts never ran, %ld ran twice", missing, repeated);
  CHECK(order_faults == 0, "%d posts ran out of their thread's order", order_faults);

  orv_xaml_destroy_main_window();
  CHECK(orv_xaml_post(note_early, NULL) == 0, "a post after the main window went was accepted");
  free(runs);
  if (!failures) printf("main window and loop: all checks passed\n");
  return failures ? 1 : 0;
}
