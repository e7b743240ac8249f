#include "layout/pdfzones/pdf_blocks.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"

namespace velmora {
namespace {

// Letters whose bottom is the base line of the text, and the ones among them that reach the cap height.
constexpr std::string_view kBaselineCharacters = "!#%&.?0123456789ABCDEFGHIKLMNOPRSTUVWXYZabcdehiklmnorstuvwxz";
constexpr std::string_view kTallCharacters = "!#%&?0123456789ABCDEFGHIKLMNOPRSTUVWXYZbdhklt";
constexpr char16_t kFirstAscii = 0x20, kLastAscii = 0x7F;

// Below this many base-line letters a block's base line is the mean bottom of all its letters, and below that many
// tall letters its letter height is its own height.
constexpr int kFewestBaselineLetters = 4;
constexpr int kFewestTallLetters = 4;
// A row of one character repeated is a rule drawn with letters once it is longer than this.
constexpr int kLongestRealRow = 5;
// A block that covers this share of the previous one, by the Dice measure, is the same text drawn again.
constexpr double kSameTextCover = 0.8;
// A large initial is over half an inch high and more than eight times the letter after it.
constexpr int kInitialToLetter = 8;
constexpr int kInitialReach = 3;  // pixels by which the next letter may start right of the block's left
// A letter on the block's line shares more than 1 / kLeastCommonRows of its height with the block.
constexpr int kLeastCommonRows = 4;

// The header of a legal pleading's form: a block near the top of the page with the word "field".
constexpr int kPleadingHeaderTop = 300, kPleadingHeaderBottom = 600;  // pixels
constexpr size_t kPleadingHeaderShortest = 40, kPleadingHeaderLongest = 100;
constexpr char kNotLatin1 = '\xFF';

bool IsIn(std::string_view set, char16_t code) {
  return code < 0x80 && set.find(static_cast<char>(code)) != std::string_view::npos;
}

bool IsSpace(char16_t code) { return code == u' '; }

int RoundedMean(int64_t sum, int64_t count) { return static_cast<int>((sum + count / 2) / count); }

bool IsRepeatedRow(std::span<const LETTER> letters) {
  if (std::ssize(letters) <= kLongestRealRow) return false;
  size_t i = 0;
  while (i < letters.size() && IsSpace(letters[i].code)) ++i;
  if (i == letters.size()) return false;
  const char16_t repeated = letters[i].code;
  while (i < letters.size() && letters[i].code == repeated) ++i;
  while (i < letters.size() && IsSpace(letters[i].code)) ++i;
  return i == letters.size();
}

PdfBlock MakeRecord(std::span<const LETTER> letters, const RECT& box, int first, int end) {
  PdfBlock block{.box = box, .first = first, .end = end, .zone = letters[first].zone};
  int64_t all_sum = 0, all_count = 0, baseline_sum = 0, baseline_count = 0, height_sum = 0, tall_count = 0;
  for (const LETTER& letter : letters.subspan(first, end - first)) {
    if (letter.code < kFirstAscii || letter.code > kLastAscii) continue;
    all_sum += Bottom(letter);
    ++all_count;
    if (!IsIn(kBaselineCharacters, letter.code)) continue;
    baseline_sum += Bottom(letter);
    ++baseline_count;
    if (!IsIn(kTallCharacters, letter.code)) continue;
    height_sum += letter.height;
    ++tall_count;
  }
  if (baseline_count >= kFewestBaselineLetters) {
    block.baseline = RoundedMean(baseline_sum, baseline_count);
  } else if (all_count > 0) {
    block.baseline = RoundedMean(all_sum, all_count);
  }
  block.letterHeight = tall_count >= kFewestTallLetters ? RoundedMean(height_sum, tall_count) : Height(box);
  block.repeated = IsRepeatedRow(letters.subspan(first, end - first));
  return block;
}

// A drop capital stands at the start of the line whose base line it shares, and the box that a text layer gives it
// holds the whole height of its font: from its base line up past the top of the first line of its paragraph, into
// the heading above. Its ink goes no higher than the capitals of the text beside it, which begin below the top of
// that text's font, by the ascent over their height; a capital left as tall as its font parts its paragraph from
// its first line, and joins the heading to it.
constexpr int kLongestInitial = 3;  // letters
constexpr int kInitialToLine = 2;   // a capital at least this many times as high as the letters after it
constexpr int kFewestAfterInitial = 2;
constexpr int kBesideReach = 3;         // letter heights from the capital's right to the text beside it
constexpr int kAscentOverCapitals = 8;  // the least share of a line's letter height above its capitals

double DiceCover(const RECT& a, const RECT& b) {
  const int64_t common_width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t common_height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  if (common_width <= 0 || common_height <= 0) return 0;
  return 2.0 * static_cast<double>(common_width * common_height) / static_cast<double>(Area(a) + Area(b));
}

class BlockMaker {
 public:
  explicit BlockMaker(const PdfBlockContext& context) : context_(context), units_(context.units) {}

  PdfBlockList Run() {
    const std::span<const LETTER> letters = context_.letters;
    const int count = static_cast<int>(letters.size());
    int first = 0;
    while (IsSpace(letters[first].code)) ++first;
    StartBlock(first);
    const LETTER* previous = &letters[first];
    RECT last_seen = Box(letters[first]);

    for (int k = first + 1; k < count; ++k) {
      const LETTER& letter = letters[k];
      if (IsSpace(letter.code) || Box(letter) == last_seen) continue;
      last_seen = Box(letter);
      const std::optional<RECT> box = OnPage(last_seen);
      if (!box) continue;

      if (letter.zone != letters[k - 1].zone) {
        CloseAsRecord(k);
        StartBlock(k);
      } else if (ContinuesLine(*box, *previous)) {
        block_ = BoundingBox(block_, *box);
        GrowLineAfterInitial(*box);
      } else if (IsAbsorbed(*box)) {
        block_ = {block_.left, std::min(block_.top, box->top), std::max(block_.right, box->right),
                  std::max(block_.bottom, box->bottom)};
      } else {
        Close(k);
        StartBlock(k);
      }
      previous = &letter;
    }
    CloseAsRecord(count);
    return std::move(blocks_);
  }

 private:
  // The part of a letter's box on the page: a glyph that starts on the page and runs past its edge shows there, and
  // its letter is read with its line. A letter wholly beyond the edge shows nowhere and is passed over.
  std::optional<RECT> OnPage(const RECT& box) const {
    if (box.left >= context_.pageSize.cx || box.top >= context_.pageSize.cy) return std::nullopt;
    return RECT{box.left, box.top, std::min(box.right, context_.pageSize.cx),
                std::min(box.bottom, context_.pageSize.cy)};
  }

  void StartBlock(int first) {
    block_ = OnPage(Box(context_.letters[first])).value_or(Box(context_.letters[first]));
    block_first_ = first;
    line_after_initial_.reset();
  }

  // Whether a letter is small beside the block's first, which then opens the block as a drop capital does.
  bool IsDwarfedByFirst(const RECT& box) const {
    return kInitialToLine * Height(box) <= context_.letters[block_first_].height;
  }

  void GrowLineAfterInitial(const RECT& box) {
    if (!IsDwarfedByFirst(box)) return;
    line_after_initial_ = line_after_initial_ ? BoundingBox(*line_after_initial_, box) : box;
  }

  void CloseAsRecord(int end) {
    blocks_.push_back(MakeRecord(context_.letters, block_, block_first_, end));
    last_closed_ = &blocks_.back();
  }

  // The same text drawn twice joins the block before it.
  void Close(int end) {
    if (last_closed_ && DiceCover(block_, last_closed_->box) >= kSameTextCover) {
      last_closed_->box = BoundingBox(last_closed_->box, block_);
      last_closed_->end = end;
      return;
    }
    CloseAsRecord(end);
  }

  // A letter continues the block's line when it stands right of the block's left and shares its rows: more than a
  // quarter of the height of the shorter of the two. A letter box that reaches from the lowest to the highest point of
  // its font, which a producer that states no ascent leaves, stands taller than a line of single-spaced text, and the
  // lines above and below dip into it: the first line of the next column, higher on the page, would otherwise run on
  // from the last line of this one.
  //
  // A drop capital that opens the block reaches over the lines above its own, and the text of another frame that
  // stands beside those lines, further right, would join the capital's line too: once its line has begun, the
  // letters after the capital share the rows of that line.
  bool OnTheLine(const RECT& box) const {
    const auto shares_rows = [&](const RECT& with) {
      return OverlapHeight(box, with) > std::min(Height(box), Height(with)) / kLeastCommonRows;
    };
    if (!(block_.left < box.left && shares_rows(block_))) return false;
    return !line_after_initial_ || !IsDwarfedByFirst(box) || shares_rows(*line_after_initial_);
  }

  bool ContinuesLine(const RECT& box, const LETTER& previous) const {
    if (!OnTheLine(box)) return false;
    if (PdfRuleParts(context_.lines, block_, box)) return false;
    if (IsTallLetterUnderTheBlockBefore(box)) return false;
    return !FollowsLargeInitial(box, previous);
  }

  // A letter twice the block's height that would reach up into the block closed before, above and left of it.
  bool IsTallLetterUnderTheBlockBefore(const RECT& box) const {
    if (!(block_.top > box.top && 2 * Height(block_) <= Height(box) && last_closed_)) return false;
    const RECT& before = last_closed_->box;
    return before.bottom < block_.top && before.right < box.left && IsOverlapRects(before, BoundingBox(block_, box));
  }

  bool FollowsLargeInitial(const RECT& box, const LETTER& previous) const {
    return box.left < block_.left + kInitialReach && box.right < previous.left + previous.width / 2 &&
           previous.height > units_.y2 && kInitialToLetter * Height(box) < previous.height;
  }

  // Dots, accents and small signs beside a block belong to it.
  bool IsAbsorbed(const RECT& box) const {
    const int width = Width(box), height = Height(box);
    const bool mark_beside = box.bottom > block_.top - units_.y15 && block_.bottom > box.top &&
                             box.left < block_.right + units_.x10 && block_.left < box.left && width <= units_.x30 &&
                             height <= units_.y30;
    const bool tiny_block = Width(block_) <= units_.x30 && Height(block_) <= units_.y30 &&
                            box.top - units_.y15 < block_.bottom && block_.left < box.left &&
                            box.left < block_.right + units_.x10 && box.bottom > block_.top;
    const bool small_to_the_right = block_.left < box.left && width < units_.x10 && height < units_.y30 &&
                                    box.left < block_.right + units_.x120 && box.top < block_.bottom + units_.y15 &&
                                    box.bottom > block_.top;
    return mark_beside || tiny_block || small_to_the_right;
  }

  const PdfBlockContext& context_;
  const PdfUnits& units_;
  PdfBlockList blocks_;
  PdfBlock* last_closed_ = nullptr;
  RECT block_{};
  int block_first_ = 0;
  std::optional<RECT> line_after_initial_;  // the letters after a drop capital that opens the block
};

void DropRepeatedRowsOnRules(PdfBlockList& blocks, const PdfRuleLines& lines) {
  std::erase_if(blocks, [&](const PdfBlock& block) {
    if (!block.repeated) return false;
    return std::ranges::any_of(lines.HorizontalBetween(block.box.top, block.box.bottom), [&](const RLINE* line) {
      return line->x1 < block.box.right && line->x2 > block.box.left;
    });
  });
}

// A block without Latin letters, such as a piece of CJK text, joins the block after it on its line. Blocks are
// joined in pairs: the walk goes on after the pair, and what is still apart is left to the zones.
void JoinLineNeighbours(PdfBlockList& blocks, const PdfRuleLines& lines) {
  for (auto a = blocks.begin(); a != blocks.end();) {
    const auto next = std::next(a);
    if (next == blocks.end()) return;
    const RECT& left = a->box;
    const RECT& right = next->box;
    const bool joins = left.right < right.left && right.top < left.bottom && left.top < right.bottom &&
                       !PdfRuleParts(lines, left, right) && (a->baseline < 0 || next->baseline < 0) &&
                       a->zone == next->zone;
    if (joins) {
      a->box = BoundingBox(left, right);
      blocks.erase(next);
    }
    a = std::next(a);
  }
}

// Fits the box of each block that a drop capital opens to the text beside the capital.
class InitialFitter {
 public:
  InitialFitter(std::span<const LETTER> letters, PdfBlockList& blocks) : letters_(letters), blocks_(blocks) {}

  void Run() {
    for (PdfBlock& block : blocks_) {
      const std::optional<Initial> initial = InitialOf(block);
      if (!initial) continue;
      const std::optional<int> top = TopOfTextBeside(block, *initial);
      if (!top || *top <= block.box.top) continue;
      const int bottom = BottomOfInk(block, *initial);
      // Only a capital whose font reaches into other text, above or below the text beside it, is fitted: the lines
      // of a capital that reaches no further keep the rows that they share with it.
      const auto reached = [&](const PdfBlock& other) {
        return &other != &block && !Beside(other, block, initial->box) && IsOverlapRects(other.box, initial->box) &&
               (other.box.top < *top || other.box.bottom > bottom);
      };
      if (std::ranges::none_of(blocks_, reached)) continue;
      block.initial = initial->box;
      block.box.top = *top;
      block.box.bottom = bottom;
    }
  }

 private:
  struct Initial {
    RECT box;
    int end;  // the first letter after it
  };

  // The tall letters that open the block, when the block goes on in letters of its line's own height that begin right
  // of them and below their top, or holds nothing else: a capital that a browser floats beside its lines is a block
  // of its own.
  std::optional<Initial> InitialOf(const PdfBlock& block) const {
    const std::span<const LETTER> letters = letters_.subspan(block.first, block.end - block.first);
    if (letters.empty() || IsSpace(letters.front().code)) return std::nullopt;
    size_t rest = 1;
    while (rest < letters.size() && rest < kLongestInitial && !IsSpace(letters[rest].code) &&
           letters[rest].height == letters.front().height) {
      ++rest;
    }
    RECT box = Box(letters.front());
    for (const LETTER& letter : letters.subspan(0, rest)) box = BoundingBox(box, Box(letter));
    if (std::ranges::all_of(letters.subspan(rest), [](const LETTER& l) { return IsSpace(l.code); })) {
      return Initial{box, block.end};
    }
    std::vector<int> heights;
    for (const LETTER& letter : letters.subspan(rest)) {
      if (!IsSpace(letter.code)) heights.push_back(letter.height);
    }
    if (std::ssize(heights) < kFewestAfterInitial) return std::nullopt;
    const auto middle = heights.begin() + std::ssize(heights) / 2;
    std::ranges::nth_element(heights, middle);
    if (*middle <= 0 || letters.front().height < kInitialToLine * *middle) return std::nullopt;
    const auto after = std::ranges::find_if(letters.subspan(rest), [](const LETTER& l) { return !IsSpace(l.code); });
    if (after->left < box.right - Width(box) / 2 || after->top <= box.top) return std::nullopt;
    return Initial{box, block.first + static_cast<int>(rest)};
  }

  // Whether a block is a line of smaller letters that begins right of the capital within its height.
  static bool Beside(const PdfBlock& other, const PdfBlock& own, const RECT& capital) {
    const RECT& box = other.box;
    return other.zone == own.zone && kInitialToLine * other.letterHeight <= Height(capital) &&
           box.left >= capital.right - Width(capital) / 2 &&
           box.left <= capital.right + kBesideReach * other.letterHeight && box.top >= capital.top &&
           box.top < capital.bottom && box.bottom <= capital.bottom;
  }

  // Where the capital's ink begins: a little below the top of the highest text beside it, its own line after it or a
  // line of smaller letters that begins right of it within its height. None when the capital reaches above no such
  // text.
  std::optional<int> TopOfTextBeside(const PdfBlock& own, const Initial& initial) const {
    const RECT& capital = initial.box;
    int top = capital.bottom, height = own.letterHeight;
    for (int i = initial.end; i < own.end; ++i) {
      if (!IsSpace(letters_[i].code)) top = std::min<int>(top, letters_[i].top);
    }
    for (const PdfBlock& other : blocks_) {
      if (&other != &own && Beside(other, own, capital) && other.box.top < top) {
        top = other.box.top;
        height = other.letterHeight;
      }
    }
    if (top >= capital.bottom) return std::nullopt;
    return std::min<int>(top + std::max(1, height / kAscentOverCapitals), capital.bottom - 1);
  }

  // The capital stands on its base line, and the descent of its font below reaches into the line under the
  // capital's own, which the letters after it on their line do not.
  int BottomOfInk(const PdfBlock& own, const Initial& initial) const {
    int bottom = 0;
    for (int i = own.first; i < initial.end; ++i) {
      const LETTER& letter = letters_[i];
      bottom = std::max<int>(
          bottom, letter.baseLine > letter.top && letter.baseLine < Bottom(letter) ? letter.baseLine : Bottom(letter));
    }
    for (int i = initial.end; i < own.end; ++i) {
      if (!IsSpace(letters_[i].code)) bottom = std::max<int>(bottom, Bottom(letters_[i]));
    }
    return std::min(bottom, own.box.bottom);
  }

  std::span<const LETTER> letters_;
  PdfBlockList& blocks_;
};

std::string Latin1Text(std::span<const LETTER> letters) {
  std::string text;
  for (const LETTER& letter : letters) {
    const bool latin1 = letter.code >= kFirstAscii && letter.code <= 0xFF;
    text.push_back(latin1 ? static_cast<char>(letter.code) : kNotLatin1);
  }
  return text;
}

void DropPleadingHeader(PdfBlockList& blocks, std::span<const LETTER> letters) {
  const auto top = std::ranges::min_element(blocks, {}, [](const PdfBlock& block) { return block.box.top; });
  if (top == blocks.end() || top->box.top > kPleadingHeaderTop || top->box.bottom > kPleadingHeaderBottom) return;
  std::string text = Latin1Text(letters.subspan(top->first, top->end - top->first));
  if (text.size() < kPleadingHeaderShortest || text.size() > kPleadingHeaderLongest) return;
  std::ranges::transform(text, text.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (text.find("field") != std::string::npos) blocks.erase(top);
}

}  // namespace

PdfBlockList MakePdfBlocks(const PdfBlockContext& context) { return BlockMaker(context).Run(); }

void CleanPdfBlocks(const PdfBlockContext& context, PdfBlockList& blocks, bool extras) {
  if (extras && !context.lines.Horizontal().empty()) DropRepeatedRowsOnRules(blocks, context.lines);
  JoinLineNeighbours(blocks, context.lines);
  InitialFitter(context.letters, blocks).Run();
  if (extras && sts_LegalPleading) DropPleadingHeader(blocks, context.letters);
}

}  // namespace velmora
