// The pages of one multi-page PDF loaded ahead of the batch's load thread by helpers, each with a handle of the file
// of its own, so that the pages are rendered side by side while the readers work, rather than one after another by
// the one thread that a file has. The load thread takes them in their order.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/batch/batch.h"
#include "support/threads.h"

namespace velmora {

class PagesAhead {
 public:
  struct Loaded {
    RECERR code = REC_OK;
    OwnedPage page;
  };

  // Loads pages `first` to `count` - 1 with `helpers` threads, at most `window` pages ahead of the one taken last.
  PagesAhead(const std::string& path, int count, int helpers, int window, int first);
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

  // Page `index`, taken in order; none when no helper could load it, for the caller to load itself.
  std::optional<Loaded> Take(int index);

 private:
  void Help();

  const std::string path_;
  const int count_, window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, Loaded> loaded_;
  int next_to_load_ = 0;
  int taken_ = 0;
  int working_ = 0;
  bool stopped_ = false;
  std::vector<Thread> helpers_;
};

// Whether a file is a PDF of more than one page, whose pages are worth loading ahead.
bool LoadsAhead(const std::string& path, int count);

}  // namespace velmora
