#pragma once

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>

#include "api/batch/batch.h"

namespace velmora {

struct PAGESLOT {
  OwnedPage page;
  int file_index = 0;
  int page_index = 0;  // in its file
  // Among the page indexes that its load thread went through in this batch, loaded or not.
  int sequence = 0;
  RECERR code = REC_OK;
  enum class State { kLoaded, kBusy, kRecognized } state = State::kLoaded;

  int Position() const { return file_index << 16 | page_index; }
};

// Where the threads of a batch meet. Pages enter and leave it in input order, whichever thread is quicker.
class CPagePipe {
 public:
  CPagePipe(int capacity, int file_count, int loader_count)
      : capacity_(capacity), file_count_(file_count), loaders_(loader_count) {}

  // ---- For load threads. Each file that is taken must be ended.
  std::optional<int> TakeFile();
  // Waits for room, and for the earlier files to end. False once the pipe is stopped.
  bool Push(PAGESLOT slot);
  // Waits until the pipe has room for a page, so that no page is loaded only to wait, with its pixels, for a place.
  // False once the pipe is stopped.
  bool AwaitRoom();
  void EndFile(int index);
  void EndLoader();

  // ---- For recognition threads. Null when no more pages will come.
  PAGESLOT* Get();
  void SetRecognized(PAGESLOT& slot);

  // ---- For the exporter
  std::optional<PAGESLOT> Pop();
  // Ends every wait.
  void Stop();

 private:
  template <class Change>
  void Announce(Change change);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<PAGESLOT> slots_;
  const size_t capacity_;
  const int file_count_;
  int loaders_;
  int next_file_ = 0;
  int entering_file_ = 0;
  bool stopped_ = false;
};

}  // namespace velmora
