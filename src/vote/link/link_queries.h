// What the link agent reads of a link expert, by its position in the vote's link-expert array.
#pragma once

#include <cstdint>

#include "vote/containers/vote_array.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_rect.h"

namespace velmora {

class CVoteRes;

// The working arrays of one side, for rebuilding its run: the objects in the order the rebuilt run takes them, the
// gap flags (one before the run, then one after each object), the 1-based merged box of each object (0 for its own)
// and the amount added to each object's base line.
struct LinkArrays {
  CVArray<int, int> objects{10};
  CVArray<uint32_t, uint32_t> gaps;
  CVArray<int, int> rectIndexes;
  CVArray<CVRect, const CVRect&> rects{2};
  CVArray<int, int> offsets;
};

// 0 when neither side is complicated (pieces joined, absorbed, emptied or out of order), 1 when only the second
// is, 2 when only the first is, -1 when both are; for 1 and 2 the arrays are filled from that side.
int CollectLinkArrays(const int* index, LinkArrays& arrays);
// The same arrays from a side (1 or 2), whatever its state.
void LinkExpArrays(const int* index, int side, LinkArrays& arrays);

int LinkExpWordDiffCount(const int* index);
// Which run's words are the better ones, by the shares of their dictionary words: 1 for A's, 2 for B's, 0 when
// undecided.
int VoteWordStats(const CVSpellExpert::CVChrStat& a, const CVSpellExpert::CVChrStat& b);
// The vote on word-difference record k: true with the winner's and the loser's runs, false when undecided (and then
// the first result counts as the winner).
bool LinkExpVoteWordDiff(const int* index, int k, const CVoteRes** winner, int* wFirst, int* wCount, int* lFirst,
                         int* lCount);

// The placeholders of a side, which stand for runs of the other result; j counts them from the last.
int LinkExpInsertCount(const int* index, int side);
bool LinkExpInsertPiece(const int* index, int side, int j, int* pos, int* count, int* sourceFirst, int* sourceCount,
                        uint16_t* code);
// The space pieces of a side, in order.
int LinkExpSpaceCount(const int* index, int side);
bool LinkExpSpacePiece(const int* index, int side, int j, int* first, int* count, int* sourceFirst, int* sourceCount);

}  // namespace velmora
