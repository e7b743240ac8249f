// Which letters of one result stand for which letters of the other where two synchronised results differ: a letter
// read as two, two read as one, a word cut differently, a hyphenated word spread over two lines. A link expert is
// made once for one difference run of a merge view: it cuts the differing objects of both sides into pieces, runs of
// letters that belong together, and settles how the pieces of the two sides correspond.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vote/containers/vote_array.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_rect.h"

namespace velmora {

class CGetVSync;
class CVoteRes;
struct HASH;

// What link building made of a piece.
enum class PieceKind : int {
  kOpen = 0,
  kLinked = 1,
  kPartner = 2,  // stands for a piece on another line: the rest of a hyphenated word, or a piece cut to one line
  kGroup = 3,    // linked as a group
  kGivenUp = 4,
  kAbsorbed = 5,     // taken into a neighbour
  kSpace = 6,        // a space, or emptied
  kPlaceholder = 7,  // no objects of its own: stands opposite a run of the other result
};

// The gap flags before and after a piece.
inline constexpr uint32_t kGapSpace = 1;    // a space object or a wide gap
inline constexpr uint32_t kGapLineEnd = 2;  // a line ends there

// One run of objects of one side.
struct LINKPIECE {
  CVRect rect;
  int base = 0;  // mean base line of its objects
  int first = 0;
  int count = 0;        // 0 in a placeholder
  int sourceFirst = 0;  // of a placeholder: the run of the other result that it stands for
  int sourceCount = 0;
  uint32_t before = 0;  // PieceGap
  uint32_t after = 0;
  uint32_t diff = 0;  // differin_t bits of its objects
  PieceKind kind = PieceKind::kOpen;
};

using PieceArray = CVArray<LINKPIECE*, LINKPIECE*>;

// The mean top, bottom and base line of one line's objects.
struct LineRecord {
  uint32_t top = 0;
  uint32_t bottom = 0;
  uint32_t base = 0;
};

using LineRecords = CVArray<LineRecord>;

// A word-difference record: one word run of each side with its statistics.
struct LinkWordDiff {
  int firstA = 0;
  int countA = 0;
  int firstB = 0;
  int countB = 0;
  CVSpellExpert::CVChrStat statA;
  CVSpellExpert::CVChrStat statB;
};

class CLinkExp {
 public:
  // Cuts and links the difference run `diff` of the view. Throws voteerr when memory runs out.
  CLinkExp(CGetVSync* view, int diff);
  ~CLinkExp();
  CLinkExp(const CLinkExp&) = delete;
  CLinkExp& operator=(const CLinkExp&) = delete;

  CGetVSync* View() const { return view_; }
  int Diff() const { return diff_; }
  const CVoteRes* ResA() const { return resA_; }
  const CVoteRes* ResB() const { return resB_; }
  const HASH* Map(int side) const { return side == 1 ? mapA_ : mapB_; }
  const int* Targets(int side) const { return side == 1 ? targetsA_ : targetsB_; }
  const CVoteRes* Res(int side) const { return side == 1 ? resA_ : resB_; }
  int Start(int side) const { return side == 1 ? startA_ : startB_; }
  int End(int side) const { return side == 1 ? endA_ : endB_; }
  // Side 1 is the synchronisation's first result, side 2 its second.
  PieceArray& Pieces(int side) { return side == 1 ? piecesA_ : piecesB_; }
  const PieceArray& Pieces(int side) const { return side == 1 ? piecesA_ : piecesB_; }

  // The word-difference records, built on the first call.
  int GetWordDiffs();
  const LinkWordDiff& WordDiff(int k) const { return wordDiffs_[k]; }

  // The line of an object in the expert's own numbering, and whether two objects stand on one line.
  int LineOfObject(const CVoteRes* res, int object, int hint) const;
  bool OnSameLine(const CVoteRes* res, int hint, int objectA, int objectB) const;

  // Rebuilds the side's line copy from its pieces in their present order and gives the statistics of its lines, with
  // the line before and the line after the difference when they exist.
  void LineStats(int side, LineRecords& out);
  // The part of a line (in the expert's numbering) inside the clip box; false when that is empty.
  bool LinePart(CVRect& out, int side, const CVRect& clip, int line) const;
  // The position in the other side's list after which the material for `side`'s object o belongs (-1: before the
  // first piece). `placed` is the piece to be put there, `source` the piece of `side` that it stands for.
  int InsertPosition(const LINKPIECE& placed, const LINKPIECE& source, int side, int o) const;
  // Moves the block of listed pieces around position `at` to follow position `target`; gives its new first and last
  // positions.
  static void MovePieces(int* first, int* last, PieceArray& pieces, CVArray<int, int>& positions, int at, int target);

 private:
  void FreePieces();
  void MakePieces();
  bool KeepsOrderMark(int side, const LINKPIECE& piece) const;
  static void MergeGroup(PieceArray& pieces, const CVArray<int, int>& group);
  void CutSide(int side, int first, int count, PieceArray& pieces);
  void PairPieces();
  bool PieceLinks(int side, const LINKPIECE* piece, const PieceArray& others, CVArray<int, int>& out) const;
  void CloseGroup(CVArray<int, int>& setA, CVArray<int, int>& setB) const;
  void BuildLinks();
  bool DropAccentPiece(int single_side, int single, const CVArray<int, int>& pair);
  bool ReachesNeighbourLine(int side, const LINKPIECE& piece) const;
  bool OneAgainstMany(int x_side, int p, int* best, CVArray<int, int>& set);
  LINKPIECE* MergeRun(int x_side, int single, CVArray<int, int>& set, int best, std::vector<LINKPIECE*>& group);
  bool WordPasses(int side, int object) const;
  void StackedPair(const std::vector<LINKPIECE*>& group);
  bool StandsApart(int side, const LINKPIECE& piece) const;
  bool IsLineStartWord(int side, const LINKPIECE& piece, int other_object) const;
  bool GroupWordsPass(int side, const CVArray<int, int>& set) const;
  bool LineStartWord(CVArray<int, int>& setA, CVArray<int, int>& setB);
  void DecidePair(const LINKPIECE& a, const LINKPIECE& b, const std::vector<LINKPIECE*>& group);
  std::vector<int> StrayPieces(int side) const;
  void MoveStrayPieces();
  bool SwapLineCrossers(CVArray<int, int>& listA, int at, CVArray<int, int>& listB, const int* startsA,
                        const int* startsAEnd, const int* startsB, const int* startsBEnd);
  bool InEarlierLine(int side, const LINKPIECE& group_first, const CVRect& united, const int* starts,
                     const int* startsEnd) const;
  int LastPieceHolding(int side, int object) const;
  bool LineOrderBroken(int side, const LINKPIECE& piece) const;
  bool OutOfLineOrder(int side, const LINKPIECE& piece) const;
  bool PairAnchored(const LINKPIECE& a, const LINKPIECE& b) const;
  void PlaceForWord(int word_side, LINKPIECE* word, LINKPIECE* paired, std::vector<LINKPIECE*> word_group,
                    std::unique_ptr<LINKPIECE> placeholder);
  static bool CutToLine(PieceArray& xs, const CVArray<int, int>& set_x, PieceArray& ys, const CVArray<int, int>& set_y);
  void DropOversizePieces(int side, CVArray<int, int>& set);
  void MarkLineBreaks(int side);
  int NearestLinked(int side, int before) const;
  int FirstTargetFrom(int side, int object) const;
  bool HasTargets(int side, int object) const;
  std::pair<int, int> LackingRun(int x_side, const LINKPIECE& best) const;
  bool FollowsSameLink(int side, int object, int other_object) const;
  void MarkOuterGaps(int side);
  static void SortSpacePieces(PieceArray& pieces);
  CVRect LineRect(int side, int line) const;

  CGetVSync* view_;
  int diff_;
  const HASH* mapA_ = nullptr;
  const HASH* mapB_ = nullptr;
  const int* targetsA_ = nullptr;
  const int* targetsB_ = nullptr;
  const CVoteRes* resA_ = nullptr;
  const CVoteRes* resB_ = nullptr;
  int startA_ = 0, endA_ = -1, startB_ = 0, endB_ = -1;
  int firstLineA_ = 0, lastLineA_ = 0, firstLineB_ = 0, lastLineB_ = 0;
  int lineFirstA_ = 0, lineLastA_ = 0, lineFirstB_ = 0, lineLastB_ = 0;
  CVArray<CVRect, const CVRect&> linesA_;
  CVArray<CVRect, const CVRect&> linesB_;
  PieceArray piecesA_{kPieceGrowStep};
  PieceArray piecesB_{kPieceGrowStep};
  CVArray<LinkWordDiff> wordDiffs_{kWordDiffGrowStep};
  // The line statistics of both sides, made afresh at the start of every linking pass.
  LineRecords recordsA_;
  LineRecords recordsB_;

  static constexpr int kPieceGrowStep = 256;
  static constexpr int kWordDiffGrowStep = 19;
};

// The link experts of one vote, sorted by view and difference. It owns them.
class CLinkExpArray : public CSSVArray<CLinkExp*, CLinkExp*, const CLinkExp&> {
 public:
  CLinkExpArray() : CSSVArray(kGrowStep) {}
  ~CLinkExpArray() override { RemoveAll(); }
  CLinkExpArray(const CLinkExpArray&) = delete;
  CLinkExpArray& operator=(const CLinkExpArray&) = delete;

  int Compare(const CLinkExp& a, const CLinkExp& b) const override;
  const CLinkExp& GetCompare(CLinkExp* const& element) const override { return *element; }

  // Destroys every link expert, the last first.
  void RemoveAll();

 private:
  static constexpr int kGrowStep = 2;
};

// The link expert of (view, diff), made and appended when there is none; *index gets its position (-1 while it is
// being made, so a failure leaves -1).
void FindLinkExpert(int* index, CGetVSync* view, int diff);
CLinkExp* GetLinkExpert(const int* index);

}  // namespace velmora
