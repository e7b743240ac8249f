/*
 * Widens each line into a ring of four rows and sends out old and new lines in page order, the new
 * ones made from rows still in the ring. Flush must follow the last line, as rows from the third
 * on wait for the one below them.
 */
#include "imaging/binarize/line_enlarger.h"

#include "image/kernels/resolution.h"

namespace velmora {

LineEnlarger::LineEnlarger(int source_width, Enlargement step, unsigned filter)
    : source_width_(source_width),
      width_(Enlarged(source_width, step)),
      doubles_(step == Enlargement::kDouble),
      filter_(filter),
      between_(width_) {
  history_.fill(between_);
}

// Doubling puts a new line above every line but the first; the smaller step above every odd one.
bool LineEnlarger::PutLine(const uint8_t* line, Sink sink) {
  const int y = lines_received_++;
  (doubles_ ? ResFilterLine8 : ResFilterLine8B)(Widened(y), line, source_width_, filter_);
  if (y == 0) return sink(Widened(0));
  if (y == 1) return sink(MeanAbove(1)) && sink(Widened(1));
  if (y == 2) return true;
  // When y is 3, row 2 is due and the filter reads rows 0 to 3, just what the ring holds.
  const int due = y - 1;
  if ((doubles_ || due % 2 == 1) && !sink(FilteredAbove(due))) return false;
  return sink(Widened(due));
}

bool LineEnlarger::Flush(Sink sink) {
  const int last = lines_received_ - 1;
  if (last >= 2) {
    if ((doubles_ || last % 2 == 1) && !sink(MeanAbove(last))) return false;
    if (!sink(Widened(last))) return false;
  }
  // Doubling repeats the last row: 4 lines give 1 + 2 + 0 + 2 and 3 more here, 8 in all.
  return last < 0 || !doubles_ || sink(Widened(last));
}

// The result shares between_ with FilteredAbove, so the sink must use it before the next call.
const uint8_t* LineEnlarger::MeanAbove(int y) {
  AverageLines(Widened(y - 1), between_.data(), Widened(y), width_);
  return between_.data();
}

const uint8_t* LineEnlarger::FilteredAbove(int y) {
  const auto filter = doubles_ ? ResFilter4RowsB : ResFilter4RowsA;
  filter(Widened(y - 2), Widened(y - 1), between_.data(), Widened(y), Widened(y + 1), width_, filter_);
  return between_.data();
}

}  // namespace velmora
