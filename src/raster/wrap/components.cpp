// Connected components of packed 1-bit rows, in one pass over the rows: the runs of each row are matched against the
// runs of the row above, components grow, merge and finish as the scan passes their last row.
#include "raster/wrap/components.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "raster/wrap/block_pool.h"

namespace velmora {
namespace {

constexpr uint32_t kRunsPerChunk = 256;
constexpr uint32_t kComponentsPerChunk = 128;

struct Component {
  Component* parent;  // the component this one was merged into, or null
  TcRun* runs;        // every run so far, in the order found
  TcRun* lastRun;
  int32_t minX;
  int32_t maxX;
  int32_t top;
  int32_t firstStart;  // the start of its first run, which lies in its top row
  int32_t lastRow;     // the latest row with a run of it
  int32_t runCount;
  int32_t pixelCount;
  int32_t finishKey;  // while finishing: the start of its rightmost run in its last row
};

struct RowRun {
  int32_t start;
  int32_t end;
  Component* component;
};

Component* Root(Component* component) {
  Component* root = component;
  while (root->parent) root = root->parent;
  while (component != root) {
    Component* next = component->parent;
    component->parent = root;
    component = next;
  }
  return root;
}

uint32_t LoadWord(const uint8_t* row, int32_t index) {
  uint32_t word;
  std::memcpy(&word, row + 4 * static_cast<size_t>(index), sizeof word);
  return word;
}

// The runs of set pixels of one row between two columns, both included.
void FindRowRuns(const uint8_t* row, int32_t first, int32_t last, std::vector<RowRun>& runs) {
  runs.clear();
  if (last < first) return;
  const int32_t lastWord = last / 32;
  int32_t runStart = -1;
  for (int32_t index = first / 32; index <= lastWord; ++index) {
    uint32_t word = LoadWord(row, index);
    const int32_t base = index * 32;
    if (index == first / 32) word &= ~0u >> (first % 32);
    if (index == lastWord && last % 32 != 31) word &= ~(~0u >> (last % 32 + 1));
    int32_t bit = 0;  // the next column of the word to look at, from its most significant bit
    while (bit < 32) {
      const uint32_t rest = word << bit;
      if (runStart < 0) {
        if (!rest) break;
        bit += std::countl_zero(rest);
        runStart = base + bit;
      } else {
        const uint32_t clear = ~rest & (~0u << bit);  // the bits shifted in at the bottom are not pixels
        if (!clear) break;
        bit += std::countl_zero(clear);
        runs.push_back({runStart, base + bit - 1, nullptr});
        runStart = -1;
      }
    }
  }
  if (runStart >= 0) runs.push_back({runStart, last, nullptr});
}

class Labeller {
 public:
  Labeller(IPWState* state, int32_t connectivity, int32_t minWidth, int32_t minHeight, void* context,
           ComponentFn callback)
      : state_(state),
        connectivity_(connectivity),
        minWidth_(minWidth),
        minHeight_(minHeight),
        context_(context),
        callback_(callback) {}

  ~Labeller() {
    IPWrap_PoolDestroy(state_, &runPool_);
    IPWrap_PoolDestroy(state_, &componentPool_);
  }

  int32_t Start() {
    if (const int32_t code = IPWrap_PoolCreate(state_, &runPool_, sizeof(TcRun), kRunsPerChunk, 0, nullptr, nullptr,
                                               IPWrap_StateAlloc, IPWrap_StateFree)) {
      return code;
    }
    return IPWrap_PoolCreate(state_, &componentPool_, sizeof(Component), kComponentsPerChunk, 0, nullptr, nullptr,
                             IPWrap_StateAlloc, IPWrap_StateFree);
  }

  // Matches the runs of row y against those of the row above, then finishes what row y did not continue.
  int32_t Step(int32_t y, std::vector<RowRun>& current) {
    size_t above = 0;
    for (RowRun& run : current) {
      while (above < previous_.size() && previous_[above].end < run.start - connectivity_) ++above;
      Component* joined = nullptr;
      for (size_t k = above; k < previous_.size() && previous_[k].start <= run.end + connectivity_; ++k) {
        Component* root = Root(previous_[k].component);
        if (!joined) {
          joined = root;
        } else if (root != joined) {
          joined = Merge(joined, root);
        }
      }
      if (!joined) {
        if (const int32_t code = NewComponent(y, run.start, &joined)) return code;
      }
      if (const int32_t code = AddRun(joined, y, run)) return code;
      run.component = joined;
    }
    if (const int32_t code = FinishUncontinued(y)) return code;
    previous_.swap(current);
    return kDgpOk;
  }

  int32_t callbackResult() const { return callbackResult_; }

 private:
  int32_t NewComponent(int32_t y, int32_t start, Component** out) {
    if (const int32_t code = PoolTake(state_, componentPool_, out)) return code;
    **out = Component{nullptr, nullptr, nullptr, start, start, y, start, y, 0, 0, 0};
    return kDgpOk;
  }

  int32_t AddRun(Component* component, int32_t y, const RowRun& run) {
    TcRun* record = nullptr;
    if (const int32_t code = PoolTake(state_, runPool_, &record)) return code;
    *record = TcRun{nullptr, static_cast<int16_t>(run.start), static_cast<int16_t>(run.end), static_cast<uint64_t>(y)};
    if (component->lastRun) {
      component->lastRun->next = record;
    } else {
      component->runs = record;
    }
    component->lastRun = record;
    component->minX = std::min(component->minX, run.start);
    component->maxX = std::max(component->maxX, run.end);
    component->lastRow = y;
    ++component->runCount;
    component->pixelCount += run.end - run.start + 1;
    return kDgpOk;
  }

  // The component with the smaller top row survives; on equal top rows the one that starts further left.
  static Component* Merge(Component* a, Component* b) {
    const bool aSurvives = a->top < b->top || (a->top == b->top && a->firstStart <= b->firstStart);
    Component* survivor = aSurvives ? a : b;
    Component* merged = aSurvives ? b : a;
    survivor->minX = std::min(survivor->minX, merged->minX);
    survivor->maxX = std::max(survivor->maxX, merged->maxX);
    survivor->lastRow = std::max(survivor->lastRow, merged->lastRow);
    survivor->runCount += merged->runCount;
    survivor->pixelCount += merged->pixelCount;
    if (merged->runs) {
      if (survivor->lastRun) {
        survivor->lastRun->next = merged->runs;
      } else {
        survivor->runs = merged->runs;
      }
      survivor->lastRun = merged->lastRun;
    }
    merged->runs = merged->lastRun = nullptr;
    merged->parent = survivor;
    return survivor;
  }

  // Components of the row above that row y did not continue are finished, reported left to right by the start of
  // their rightmost run in that row.
  int32_t FinishUncontinued(int32_t y) {
    finished_.clear();
    for (const RowRun& run : previous_) {
      Component* root = Root(run.component);
      if (root->lastRow == y) continue;
      if (root->finishKey == 0) finished_.push_back(root);
      root->finishKey = run.start + 1;  // the last write is the rightmost run; 0 marks "not yet listed"
    }
    std::sort(finished_.begin(), finished_.end(),
              [](const Component* a, const Component* b) { return a->finishKey < b->finishKey; });
    for (Component* component : finished_) {
      if (const int32_t code = Report(*component)) return code;
      for (TcRun* run = component->runs; run;) {
        TcRun* next = run->next;
        PoolGive(state_, runPool_, run);
        run = next;
      }
      PoolGive(state_, componentPool_, component);
    }
    return kDgpOk;
  }

  // Hands a finished component to the callback with its runs from the bottom row up, right to left in a row.
  int32_t Report(Component& component) {
    const int32_t width = component.maxX - component.minX + 1;
    const int32_t height = component.lastRow - component.top + 1;
    if (width < minWidth_ || height < minHeight_) return kDgpOk;
    order_.clear();
    for (TcRun* run = component.runs; run; run = run->next) order_.push_back(run);
    std::sort(order_.begin(), order_.end(), [](const TcRun* a, const TcRun* b) {
      return a->rowTag != b->rowTag ? a->rowTag > b->rowTag : a->start > b->start;
    });
    for (size_t i = 0; i + 1 < order_.size(); ++i) order_[i]->next = order_[i + 1];
    order_.back()->next = nullptr;
    component.runs = order_.front();
    const int32_t answer = callback_(state_, context_, component.minX, component.top, width, height,
                                     component.pixelCount, component.runCount, component.runs);
    if (answer) {
      callbackResult_ = answer;
      return kDgpCallbackFailed;
    }
    return kDgpOk;
  }

  IPWState* state_;
  int32_t connectivity_;
  int32_t minWidth_;
  int32_t minHeight_;
  void* context_;
  ComponentFn callback_;
  IPWrap_BlockPool* runPool_ = nullptr;
  IPWrap_BlockPool* componentPool_ = nullptr;
  std::vector<RowRun> previous_;
  std::vector<Component*> finished_;
  std::vector<TcRun*> order_;
  int32_t callbackResult_ = 0;
};

}  // namespace

int32_t IPWrap_ExtractComponents(IPWState* state, const uint8_t* buffer, int32_t bytesPerLine, int32_t x0, int32_t y0,
                                 int32_t width, int32_t height, int32_t minWidth, int32_t minHeight,
                                 int32_t connectivity, void* context, ComponentFn callback,
                                 int32_t* callbackResultOut) {
  if (connectivity < kFourConnected || connectivity > kEightConnected || !callback) return kDgpBadParameter;
  if (x0 < 0 || y0 < 0 || (width > 0 && int64_t{x0} + width > kMaxComponentColumns)) return kDgpBadParameter;
  if (height < 0) return kDgpOk;
  Labeller labeller(state, connectivity, minWidth, minHeight, context, callback);
  if (const int32_t code = labeller.Start()) return code;
  std::vector<RowRun> current;
  const int32_t lastColumn = x0 + std::max(width, 0) - 1;
  for (int32_t y = y0; y <= y0 + height; ++y) {
    if (y < y0 + height) {
      FindRowRuns(buffer + static_cast<ptrdiff_t>(y) * bytesPerLine, x0, lastColumn, current);
    } else {
      current.clear();
    }
    if (const int32_t code = labeller.Step(y, current)) {
      if (code == kDgpCallbackFailed && callbackResultOut) *callbackResultOut = labeller.callbackResult();
      return code;
    }
  }
  return kDgpOk;
}

int32_t IPWrap_ExtractRowRuns(IPWState* state, const uint8_t* row, int32_t lastColumn, int32_t firstColumn,
                              TcRun* runList, IPWrap_BlockPool* pool) {
  if (!runList || !pool) return kDgpBadParameter;
  std::vector<RowRun> runs;
  FindRowRuns(row, firstColumn, lastColumn, runs);
  TcRun* at = runList;
  const auto next = [&](int16_t start, int16_t end) -> int32_t {
    if (!at->next) {
      TcRun* fresh = nullptr;
      if (const int32_t code = PoolTake(state, pool, &fresh)) return code;
      *fresh = TcRun{};
      at->next = fresh;
    }
    at = at->next;
    at->start = start;
    at->end = end;
    return kDgpOk;
  };
  for (const RowRun& run : runs) {
    if (const int32_t code = next(static_cast<int16_t>(run.start), static_cast<int16_t>(run.end))) return code;
  }
  return next(kRunListEnd, kRunListEnd);
}

int32_t IPWrap_CountBits(IPWState*, const uint8_t* buffer, int32_t x0, int32_t y0, int32_t width, int32_t height,
                         int32_t depth, int32_t bytesPerLine, int64_t* countOut) {
  *countOut = 0;
  if (width <= 0 || height <= 0) return kDgpOk;
  const int64_t firstBit = int64_t{depth} * x0;
  const int64_t lastBit = int64_t{depth} * (int64_t{x0} + width) - 1;
  const int64_t firstWord = firstBit / 32;
  const int64_t lastWord = lastBit / 32;
  const uint32_t firstMask = ~0u >> (firstBit % 32);
  const uint32_t lastMask = ~0u << (31 - lastBit % 32);
  int64_t count = 0;
  for (int32_t y = y0; y < y0 + height; ++y) {
    const uint8_t* row = buffer + static_cast<ptrdiff_t>(y) * bytesPerLine;
    for (int64_t index = firstWord; index <= lastWord; ++index) {
      uint32_t word = LoadWord(row, static_cast<int32_t>(index));
      if (index == firstWord) word &= firstMask;
      if (index == lastWord) word &= lastMask;
      count += std::popcount(word);
    }
  }
  *countOut = count;
  return kDgpOk;
}

}  // namespace velmora
