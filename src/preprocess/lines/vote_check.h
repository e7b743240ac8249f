#pragma once

#include <velmora/page.h>

namespace velmora {

class CImage;
class CPage;
class NewVote;

// Replaces the page's lines by the voted ones that source A found, or the gray image shows, over two thirds of their
// length. The ratios lead from the gray image to the lines' coordinates. With `need_both_sources`, no more than a small
// share of a line may stem from one source alone.
RECERR CheckMergedLines(const NewVote& vote, const CImage& gray, CPage& page, double ratio_x, double ratio_y,
                        bool need_both_sources);

// The end points multiplied and truncated.
RLINE ScaledLine(RLINE line, float ratio_x, float ratio_y);

}  // namespace velmora
