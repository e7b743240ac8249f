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
  // The bytes of the page's pixels as loaded, while it holds them; 0 once they are released, or when unknown.
  size_t pixels = 0;
  enum class State { kLoaded, kBusy, kRecognized } state = State::kLoaded;

  int Position() const { return file_index << 16 | page_index; }
};

// Where the threads of a batch meet. Pages enter and leave it in input order, whichever thread is quicker.
//
// The pipe bounds the pages in it by their number, and the pixels of those in work by as many pages as it holds of the
// size that the batch's pages have on average. A page's work takes memory in proportion to its pixels, so a batch that
// meets a run of pages larger than its others would otherwise hold them all at once, and peak higher than a batch of
// like pages: a long batch meets such runs more often. A batch of like pages is bounded by their number alone, and a
// batch of large pages keeps as many in work as one of small pages.
class CPagePipe {
 public:
  CPagePipe(int capacity, int file_count, int loader_count)
      : capacity_(capacity), file_count_(file_count), loaders_(loader_count) {}

  // ---- For load threads. Each file that is taken must be ended.
  std::optional<int> TakeFile();
  // Waits for room, and for the earlier files to end. False once the pipe is stopped.
  bool Push(PAGESLOT slot);
  // Waits until the pipe has room for a page of `pixels` bytes (0 when not known), so that no page is loaded only to
  // wait, with its pixels, for a place. False once the pipe is stopped.
  bool AwaitRoom(size_t pixels);
  void EndFile(int index);
  void EndLoader();

  // ---- For recognition threads. Null when no more pages will come.
  PAGESLOT* Get();
  // `pixels_released`: the page no longer holds its pixels, while it waits to be written.
  void SetRecognized(PAGESLOT& slot, bool pixels_released);

  // ---- For the exporter
  std::optional<PAGESLOT> Pop();
  // Ends every wait.
  void Stop();

 private:
  template <class Change>
  void Announce(Change change);
  bool HasRoomFor(size_t pixels) const;
  // Under the mutex.
  void TraceDepth(const char* event) const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<PAGESLOT> slots_;
  const size_t capacity_;
  const int file_count_;
  int loaders_;
  int next_file_ = 0;
  int entering_file_ = 0;
  // Of the pages that entered.
  size_t pixels_entered_ = 0;
  size_t pages_entered_ = 0;
  bool stopped_ = false;
};

}  // namespace velmora
