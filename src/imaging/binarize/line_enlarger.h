#pragma once

#include <array>
#include <vector>

#include "imaging/binarize/enlargement.h"
#include "support/function_ref.h"

namespace velmora {

// Doubles gray lines as they stream by, or enlarges them by one and a half. A new line is filtered from the four around
// it, so the output lags two lines behind.
class LineEnlarger {
 public:
  // False ends the conversion.
  using Sink = FunctionRef<bool(const uint8_t* line)>;

  LineEnlarger(int source_width, Enlargement step, unsigned filter);

  bool PutLine(const uint8_t* line, Sink sink);
  bool Flush(Sink sink);

 private:
  uint8_t* Widened(int y) { return history_[y % history_.size()].data(); }
  const uint8_t* MeanAbove(int y);
  const uint8_t* FilteredAbove(int y);

  int source_width_;
  int width_;
  bool doubles_;
  unsigned filter_;
  std::array<std::vector<uint8_t>, 4> history_;
  std::vector<uint8_t> between_;
  int lines_received_ = 0;
};

}  // namespace velmora
