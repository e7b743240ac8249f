// One search for the rule lines of one direction.
#pragma once

#include "geometry/rect.h"
#include "image/bitmap/turned_line_reader.h"
#include "imaging/lines/found_line.h"
#include "imaging/lines/line_search.h"

namespace velmora {

// The image to search, and what its page adds to that.
struct LineSource {
  const CImage* image = nullptr;
  const CImage* colour_image = nullptr;
  float scale = 1;          // from the colour image and the caller's rectangle to `image`
  bool text_layer = false;  // the page was rendered, so that no line is broken by chance
  bool inverted = false;
  int join_tolerance = kUsualJoinTolerance;
};

class LineSearchContext {
 public:
  // Locks the images until the context's end. Run may then be called on a worker.
  RECERR Start(const LineSource& source, const RECT* rect, const LineRequest& request);
  // The lines as they were tracked, not yet merged.
  FoundLines Run();

  // Whether the pixel at a point in the frame of the search is black; none outside the image is.
  bool IsBlack(POINT point) const;

  LineSource source;  // its colour image is null unless it can be read
  LineRequest request;
  bool relaxed = false;  // the request's minimum length was negative; here it never is
  int retain_colour = 0;
  int sensitivity = 0;

  // In the frame of the search.
  RECT area = {};
  SIZE image_size = {};
  SIZE dpi = {};

 private:
  ImageLock colour_lock_;
  std::unique_ptr<TurnedLineReader> reader_;  // null for an empty area
};

// A whole search: tracks, merges and converts.
RECERR SearchLinesInImage(const LineSource& source, const RECT* rect, const LineRequest& request,
                          std::vector<RECLINE>& lines);

// Both directions side by side; each set is then corrected by the other.
RECERR SearchLinePair(const LineSource& source, const RECT* rect, const LineRequest& horizontal_request,
                      const LineRequest& vertical_request, std::vector<RECLINE>& horizontal,
                      std::vector<RECLINE>& vertical);

}  // namespace velmora
