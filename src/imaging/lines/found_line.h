// Rule lines inside a search, which sees every line as horizontal: x runs along its scan lines and y across them.
#pragma once

#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

// A straight stretch in the frame of a search.
struct Stretch {
  int Length() const { return end.x - start.x; }
  int AcrossAt(int along) const { return YOnLine(start, end, along); }
  // The same, with the rise truncated.
  int CoarseAcrossAt(int along) const;

  POINT start = {};
  POINT end = {};
};

// An unbroken piece of a line.
struct LineSection : Stretch {
  COLORREF colour = REC_NO_COLOR;
};

struct FoundLine : Stretch {
  enum : unsigned {
    kStartTapers = 1,
    kEndTapers = 2,
    kStartOnCrossing = 4,  // it lies on a line of the other direction
    kEndOnCrossing = 8,
    kStartJoined = 16,  // ink leads from it round a corner to such a line
    kEndJoined = 32,
  };

  int thickness = 1;
  unsigned flags = 0;
  COLORREF colour = REC_NO_COLOR;
  std::vector<LineSection> sections;
};

// The result of one search.
struct FoundLines {
  std::vector<FoundLine> lines;
  bool vertical = false;
  SIZE dpi = {};  // along and across
  bool no_merge = false;
};

// From the frame of a search to the image, and back.
constexpr POINT InImage(POINT point, bool vertical) { return vertical ? POINT{point.y, point.x} : point; }

std::vector<RECLINE> LinesToRecLines(const FoundLines& found);

// The weighted mean of colours, channel by channel.
class ColourMean {
 public:
  void Add(COLORREF colour, int weight = 1);
  COLORREF Get(COLORREF without_samples) const;

 private:
  static constexpr int kChannels = 3;
  int64_t sums_[kChannels] = {};
  int64_t weight_ = 0;
};

}  // namespace velmora
