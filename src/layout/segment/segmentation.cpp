#include "layout/segment/segmentation.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "image/components/segmentation.h"
#include "image/contour/kontur.h"
#include "image/image_rows.h"
#include "layout/segment/line_assembly.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {
namespace {

// How much of its box a rectangle may leave uncovered, in thousandths of each side squared: enough for a slight skew.
constexpr int kBoxSlackPerMille = 12;

bool IsSinglePixel(const RECT& box) { return Width(box) < 2 && Height(box) < 2; }

// A pinhole: white narrower and lower than a hundredth of an inch (up to 200 dpi, the single pixel that is never
// counted). Worn type, a pitted toner line and a fax line's lost bits leave a few in each letter; the fine screen of
// a picture leaves thousands in each patch of connected tone. Pinholes are taken for a picture's only when there are
// more of them to each component than the most pitted letter holds, so that pitted print at 300 dpi and more is not
// taken for a picture while a fine screen still is.
constexpr int kPinholesPerInch = 100;
constexpr int kPinholesOfPittedLetter = 16;

bool IsPinhole(const RECT& box, SIZE dpi) {
  return IsSinglePixel(box) || (kPinholesPerInch * Width(box) < dpi.cx && kPinholesPerInch * Height(box) < dpi.cy);
}

struct Intake {
  void Add(const RECT& box, char16_t code) {
    if (IsSinglePixel(box)) return;
    ++object_count;
    if (Width(box) >= kSmallestCharacter || Height(box) >= kSmallestCharacter) {
      chars.push_back({box, code});
    } else {
      ++speck_count;
      specks.push_back({box, code});
    }
  }

  std::vector<SEGCHAR> chars;
  std::vector<SEGCHAR> specks;  // too small to be characters, unless they stand in a leader
  int object_count = 0;         // specks included
  int speck_count = 0;          // counted, too small to be characters
};

// The dots of a halftone screen stand a few pixels apart over the whole patch of tone, thousands to the square inch
// even where the screen is coarse. Specks far sparser than that are the noise of a scan or a fax, or the dots of a
// dotted rule such as a form draws under its values: counted as a picture's, they turned whole pages of text into
// pictures that were never read.
constexpr int64_t kHalftoneSpecksPerSquareInch = 1000;

bool AreHalftoneDense(int specks, const RECT& area, SIZE dpi) {
  // In floating point: a host may state a resolution as large as an int holds.
  return static_cast<double>(specks) * dpi.cx * dpi.cy >=
         static_cast<double>(kHalftoneSpecksPerSquareInch) * static_cast<double>(Area(area));
}

// The dots of a leader, as a contents list or a price list runs them from an entry to its page or price, may be
// smaller than any character: four pixels at 300 dpi, three at 200. Dropped with the specks they leave a gap that cuts
// each row in two, and the rows into two columns. Small marks that stand in a row, alike
// in size, their bottoms on one pixel row and evenly spaced, are a leader; the specks of a scan or a fax stand at
// random and are rarely found so. Where specks are as dense as a halftone's dots, no row of them is a leader.
constexpr int kLeaderDots = 6;
constexpr int kSmallestLeaderDot = 2;        // pixels each way: a one-pixel row of dots is a dotted rule
constexpr int kLeaderDotSlack = 1;           // pixels of difference in size and height between dots of one leader
constexpr int kLeaderPitchSlackDivisor = 8;  // the spacing of a leader varies by an eighth at most
constexpr int kLeaderMarkDivisor = 23;       // an inch over this is the size of the largest leader dot

struct LeaderChain {
  std::vector<int> dots;  // marks, from left to right
  int pitch = 0;          // left edge to left edge, from the first two dots
};

bool CanBeLeaderDot(const RECT& box, SIZE dpi) {
  return Width(box) >= kSmallestLeaderDot && Height(box) >= kSmallestLeaderDot &&
         Width(box) * kLeaderMarkDivisor < dpi.cx && Height(box) * kLeaderMarkDivisor < dpi.cy;
}

bool ContinuesLeader(const LeaderChain& chain, const RECT& last, const RECT& box, SIZE dpi) {
  const int gap = box.left - last.right;
  if (gap <= 0 || gap > WidestLeaderGap(last, dpi)) return false;
  const int size_slack = kLeaderDotSlack + std::min(Height(last), Width(last)) / 5;
  if (std::abs(box.bottom - last.bottom) > size_slack || std::abs(Height(box) - Height(last)) > size_slack ||
      std::abs(Width(box) - Width(last)) > size_slack) {
    return false;
  }
  if (chain.dots.size() < 2) return true;
  const int slack = std::max(kLeaderDotSlack + 1, chain.pitch / kLeaderPitchSlackDivisor);
  return std::abs(box.left - last.left - chain.pitch) <= slack;
}

// Adds the specks that stand in a leader, alone or with dots large enough to be characters already, to the
// characters, marked as leader dots; the other specks are dropped. The dots large enough to be characters are marked
// too: left unmarked, a leader of them was cut out of its row as a run of small marks, and the entry, its dots and its
// number stood as three lines, which the table stage took for columns.
void TakeLeaderDots(Intake& intake, const RECT& area, SIZE dpi) {
  const std::vector<SEGCHAR> specks = std::move(intake.specks);
  intake.specks.clear();
  if (AreHalftoneDense(intake.speck_count, area, dpi)) return;
  struct Mark {
    RECT box;
    int speck = -1;      // else a character
    int character = -1;  // which keeps its place among the characters
  };
  std::vector<Mark> marks;
  for (int s = 0; s < static_cast<int>(specks.size()); ++s) {
    if (CanBeLeaderDot(specks[s].box, dpi)) marks.push_back({specks[s].box, s});
  }
  for (int c = 0; c < static_cast<int>(intake.chars.size()); ++c) {
    if (CanBeLeaderDot(intake.chars[c].box, dpi)) marks.push_back({.box = intake.chars[c].box, .character = c});
  }
  std::ranges::stable_sort(marks, {}, [](const Mark& m) { return m.box.left; });

  std::vector<LeaderChain> chains;
  // The chains that a mark further right may still continue, by the bottom edge of their last dot.
  std::map<int, std::vector<int>> open;
  for (int m = 0; m < static_cast<int>(marks.size()); ++m) {
    const RECT& box = marks[m].box;
    const int reach = kLeaderDotSlack + Height(box) / 5 + 1;
    int found = -1;
    for (auto row = open.lower_bound(box.bottom - reach); row != open.end() && row->first <= box.bottom + reach;) {
      std::erase_if(row->second, [&](int c) {
        const RECT& last = marks[chains[c].dots.back()].box;
        return last.right + WidestLeaderGap(last, dpi) < box.left;
      });
      for (const int c : row->second) {
        if (found < 0 && ContinuesLeader(chains[c], marks[chains[c].dots.back()].box, box, dpi)) found = c;
      }
      if (found >= 0) std::erase(row->second, found);
      row = row->second.empty() ? open.erase(row) : std::next(row);
      if (found >= 0) break;
    }
    if (found < 0) {
      found = static_cast<int>(chains.size());
      chains.push_back({.dots = {m}});
    } else {
      LeaderChain& chain = chains[found];
      if (chain.dots.size() == 1) chain.pitch = box.left - marks[chain.dots.front()].box.left;
      chain.dots.push_back(m);
    }
    open[box.bottom].push_back(found);
  }
  for (const LeaderChain& chain : chains) {
    if (static_cast<int>(chain.dots.size()) < kLeaderDots) continue;
    for (const int m : chain.dots) {
      const Mark& mark = marks[m];
      if (mark.character >= 0) {
        intake.chars[mark.character].leader_dot = true;
        continue;
      }
      SEGCHAR dot = specks[mark.speck];
      dot.leader_dot = true;
      intake.chars.push_back(dot);
    }
  }
}

// A small mark that the scan broke into pieces, as thresholding parts the arms of an asterisk at the thin middle
// where they cross, leaves specks beside a piece too low to start a line, or specks alone. A block of a few such marks
// would leave the page with them: a dinkus of three asterisks, set between two sections, is such a block. In a block
// of few objects, the specks that touch a character or lie a pixel from it are joined to it again, and where the block
// holds specks alone, those that touch each other. Many objects are words, a screen's dots or a scan's noise, and stay
// as they are.
constexpr int kMostObjectsToJoin = 64;
constexpr int kSpeckJoinGap = 1;  // pixels of white between the pieces of one mark
// A mark is about as wide as it is high; the pieces of a thin stroke of a drawing, which the scan broke as well, would
// join into a long one, or a flat one lower than any character.
constexpr int kMostMarkAspect = 3;

bool IsMarkShaped(const RECT& box) {
  return std::max(Width(box), Height(box)) <= kMostMarkAspect * std::min(Width(box), Height(box));
}

struct Piece {
  RECT box;
  bool speck;
};

// At 300 dpi and finer, the arms of a small asterisk that thresholding cut apart are as large as the smallest
// character, and a pixel or two of white may part them where they meet. A block that holds nothing larger than such
// pieces holds no letter: its pieces join each other as specks alone do, across that much white.
constexpr int kLargestPieceParts = 40;  // of an inch, either side
constexpr int kPieceGapParts = 100;     // of an inch: the white between the pieces of one mark

bool IsPieceOfMark(const RECT& box, SIZE dpi) {
  return kLargestPieceParts * Width(box) <= dpi.cx && kLargestPieceParts * Height(box) <= dpi.cy;
}

void JoinBrokenMarks(Intake& intake, SIZE dpi) {
  const bool pieces_alone = !intake.chars.empty() && std::ranges::all_of(intake.chars, [&](const SEGCHAR& c) {
    return IsPieceOfMark(c.box, dpi);
  });
  if ((intake.specks.empty() && !pieces_alone) || intake.object_count > kMostObjectsToJoin) return;
  // Specks join each other only where the block holds nothing else: beside characters, specks that touch are dust.
  const bool specks_alone = intake.chars.empty() || pieces_alone;
  const int gap = pieces_alone ? std::max(kSpeckJoinGap, dpi.cy / kPieceGapParts) : kSpeckJoinGap;
  std::vector<Piece> pieces;
  for (const SEGCHAR& c : intake.chars) pieces.push_back({c.box, pieces_alone});
  for (const SEGCHAR& speck : intake.specks) pieces.push_back({speck.box, true});
  for (bool joined = true; std::exchange(joined, false);) {
    for (size_t a = 0; a < pieces.size(); ++a) {
      for (size_t b = a + 1; b < pieces.size(); ++b) {
        const bool near = IsOverlapRects(Inflate(pieces[a].box, gap + 1, gap + 1), pieces[b].box);
        const bool two_specks = pieces[a].speck && pieces[b].speck;
        if (!near || (!pieces[a].speck && !pieces[b].speck) || (two_specks && !specks_alone)) continue;
        const RECT box = BoundingBox(pieces[a].box, pieces[b].box);
        if (!IsMarkShaped(box) || !IsMarkShaped(pieces[a].box) || !IsMarkShaped(pieces[b].box)) continue;
        if (!two_specks && std::min(Width(box), Height(box)) < kSmallestCharacter) continue;
        pieces[a] = {box, two_specks};
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(b));
        joined = true;
        b = a;
      }
    }
  }
  intake.chars.clear();
  intake.specks.clear();
  intake.speck_count = 0;
  for (const Piece& piece : pieces) {
    if (Width(piece.box) >= kSmallestCharacter || Height(piece.box) >= kSmallestCharacter) {
      intake.chars.push_back({piece.box, 0});
    } else {
      ++intake.speck_count;
      intake.specks.push_back({piece.box, 0});
    }
  }
}

// The text layer where the segmented image shows it: the layer keeps the place of each letter on the page as it was
// loaded, while the image may have been turned upright or cut since.
std::span<const LETTER> TextLayerOf(const CImage& image, CLetterCont& mapped) {
  const CPage* page = image.GetParentPage();
  if (!page || !page->isTextualPdf()) return {};
  return page->TransOr2Ocr_PDFINFO_LETTERS(&mapped, *page->GetPdfLetters())->Letters();
}

// A text layer's letter box spans its font's whole height, above and below the ink that an area was cut around:
// a letter belongs to the area that holds its middle.
void TakeLetters(std::span<const LETTER> letters, const RECT& area, Intake& intake) {
  for (const LETTER& letter : letters) {
    const RECT box = RectOfSize({letter.width, letter.height}, {letter.left, letter.top});
    if (Contains(area, Center(box))) intake.Add(box, letter.code);
  }
}

RECERR TakeObjects(const CImage& image, const RECT& area, Intake& intake) {
  return ImgResult(ImageSegmentation(&image, &area, [&](const ImageObject& object) {
    intake.Add(object.box, 0);
    return true;
  }));
}

// The area of a white region that is a rectangle inside `area`, else 0.
int WhiteBoxArea(const CImage& image, const RECT& area, const ImageObject& region) {
  const SIZE dpi = image.GetResolution();
  const int64_t width = Width(region.box), height = Height(region.box);
  if (width <= dpi.cx / 5 || height <= dpi.cy / 10 || !Contains(Inflate(area, -1, -1), region.box)) return 0;
  POINT centre;
  const int enclosed = Kontur0ts(RowsOf(image), region.start.x, region.start.y, area, centre.x, centre.y);
  const int64_t slack = width * width * kBoxSlackPerMille / 1000 + height * height * kBoxSlackPerMille / 1000;
  return width * height - enclosed < slack && enclosed < Area(area) * 3 / 4 ? enclosed : 0;
}

RECERR MeasureClutter(const CImage& image, const RECT& area, const LineTable& table, const Intake& intake,
                      Segmentation& result) {
  const SIZE dpi = image.GetResolution();
  if (Width(area) < dpi.cx || Height(area) < dpi.cy || table.LineCount() == 0) return REC_OK;
  int holes = 0, pinholes = 0;
  const auto count_region = [&](const ImageObject& region) {
    if (const int box_area = WhiteBoxArea(image, area, region)) {
      ++result.box_count;
      result.box_area += box_area;
    } else if (IsPinhole(region.box, dpi)) {
      pinholes += !IsSinglePixel(region.box);
    } else {
      ++holes;
    }
    return true;
  };
  if (!ImageSegmentation0(&image, &area, count_region)) return GetImgErrorCode();

  int chars_in_lines = 0;
  for (const SEGLINE& line : table.Lines()) chars_in_lines += line.Count();
  const int object_count = intake.object_count;
  if (pinholes > kPinholesOfPittedLetter * object_count) holes += pinholes;
  if (holes > 2 * object_count) result.clutter += holes / object_count;
  const int loose_objects =
      AreHalftoneDense(intake.speck_count, area, dpi) ? object_count : object_count - intake.speck_count;
  if (loose_objects > 2 * table.CharCount()) result.clutter += loose_objects / chars_in_lines;
  return REC_OK;
}

int BodyHeight(const LineTable& table, const SEGLINE& line) {
  const int initial_right = table.CharBox(line.chars.front()).right;
  RECT body = kInvertedRect;
  for (const int c : line.chars) {
    if (table.CharBox(c).left > initial_right) body = BoundingBox(body, table.CharBox(c));
  }
  return body == kInvertedRect ? 0 : Height(body);
}

void Pack(const LineTable& table, bool with_characters, Segmentation& result) {
  for (const SEGLINE& line : table.Lines()) {
    if (!line.valid) continue;
    result.segments.push_back({.rect = line.box, .body_height = BodyHeight(table, line)});
    if (!with_characters) continue;
    result.lines.push_back({line.box, static_cast<int>(result.chars.size()), line.Count()});
    for (const int c : line.chars) result.chars.push_back({table.CharBox(c), table.Char(c).code});
  }
}

RECERR Segment(const CImage& image, const RECT* rect, const SegmentOptions& options, Segmentation& result) {
  const ImageReadLock reading(image);
  if (!reading) return GetImgErrorCode();
  const RECT area = rect ? *rect : image.Bounds();

  Intake intake;
  CLetterCont mapped;
  const std::span<const LETTER> letters = TextLayerOf(image, mapped);
  if (letters.empty()) {
    RETURN_IF_FAILED(TakeObjects(image, area, intake));
    JoinBrokenMarks(intake, image.GetResolution());
    TakeLeaderDots(intake, area, image.GetResolution());
  } else {
    TakeLetters(letters, area, intake);
  }
  std::ranges::stable_sort(intake.chars, {}, [](const SEGCHAR& c) { return std::tuple(c.box.bottom, c.box.top); });

  LineTable table(std::move(intake.chars), image.GetSize(), image.GetResolution());
  const AssemblyOptions assembly = {.exclude_border_objects = options.exclude_border_objects,
                                    .letter_shaped_seeds = options.exclude_border_objects && letters.empty()};
  RETURN_IF_FAILED(SegmentTextLines(table, image, area, assembly, result.fixed_pitch));
  if (options.measure_clutter) RETURN_IF_FAILED(MeasureClutter(image, area, table, intake, result));
  Pack(table, options.with_characters, result);
  return REC_OK;
}

}  // namespace

RECERR DecompSegment(const CImage& image, const RECT* rect, const SegmentOptions& options, Segmentation& result) {
  result = {};
  try {
    Segmentation found;
    RETURN_IF_FAILED(Segment(image, rect, options, found));
    result = std::move(found);
    return REC_OK;
  } catch (const std::bad_alloc&) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
}

}  // namespace velmora
