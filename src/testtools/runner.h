// The regression page runner: the batch form of the test shell. A host calls dtk_init_pages once per run,
// dtk_run_onepage for each image file, dtk_finish_pages at the end of each file set and dtk_quit_pages or
// dtk_quit_and_exit at the end.
#pragma once

#include <velmora/test_tools.h>

#include "testtools/test_session.h"

namespace velmora::testtools {

// Which pages of a file the runner takes.
struct PageRange {
  int first = 0;
  int last = 0;
  bool quiet = true;
};
// For _page_number `requested` in a file of `count` pages (-1 when it cannot be opened): a page number alone, 9999 for
// the last page, and -n for the pages from n − 1 to the end.
PageRange ChoosePages(int requested, int count);

void RunnerLogCallback(int code, LOG_ACTION action, const char* message);

}  // namespace velmora::testtools
