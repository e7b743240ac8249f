// The text anchors of a new template: for each corner, two neighbouring words printed in black that are rare on the
// page and lie as near to the corner as possible. A word is rare when its letters seldom stand where they stand in
// it: the score of a word is the mean, over its letters, of how often that letter holds that place in a word.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/settings/keys/form_templates.h"
#include "forms/create/form_builder.h"
#include "forms/create/pdf_form_fields.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/anchors/anchor.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zonefile/anchor_xml.h"
#include "page/zones/zone.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr int kPositions = 16;  // places in a word beyond this count as the last
constexpr int kExcludedGrade = 35;
constexpr int kMostTrustedGrade = 9;     // a word with a letter less sure than this is not used
constexpr int kDarkestInk = 40;          // mean gray of the darkest of ink and background where both are black
constexpr double kDuplicateShare = 0.4;  // of two text blocks, or of two letters, that cover the same place
constexpr uint16_t kTurnedText = POS_DIR_MASK;
constexpr double kScoreScale = 1e10;
constexpr uint16_t kFirstPrintable = 33;
constexpr int kTwipsResolution = 1440;
constexpr int kMostOccurrencesElsewhere = 1;

int Grade(const LETTER& letter) { return Uncertainty(letter); }
bool EndsBlock(const LETTER& letter) { return HasLayout(letter, POS_PARA_END | POS_ZONE_END | POS_PAGE_END); }
RECT BoxOf(const LETTER& letter) { return Box(letter); }

bool Overlaps(const RECT& a, const RECT& b, double share) {
  const int64_t common = Area(Intersection(a, b));
  return common > 0 && (common >= share * Area(a) || common >= share * Area(b));
}

// The gray level of a pixel of an 8-bit or colour image.
int GrayAt(const CImage& image, int x, int y) {
  const uint32_t value = image.GetPixel(x, y);
  if (image.GetBitsPerPixel() >= 24)
    return static_cast<int>(((value & 0xFF) + (value >> 8 & 0xFF) + (value >> 16 & 0xFF)) / 3);
  return static_cast<int>(value & 0xFF);
}

// Whether a letter is printed in black: it has ink, and its ink is dark and darker than its background.
bool PrintedInBlack(const LETTER& letter, const CImage& bw, const CImage& current) {
  int64_t ink = 0, ink_count = 0, rest = 0, rest_count = 0;
  const RECT box = Intersection(BoxOf(letter), bw.Bounds());
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const bool black = bw.GetPixel(x, y) != 0;
      (black ? ink : rest) += GrayAt(current, x, y);
      ++(black ? ink_count : rest_count);
    }
  }
  if (ink_count == 0) return false;
  const int64_t ink_mean = ink / ink_count;
  const int64_t rest_mean = rest_count > 0 ? rest / rest_count : 255;
  // Anti-aliased black print has grey edges: only ink lighter than its background, and not black itself, is
  // taken for print in colour or for a show-through.
  return !(ink_mean > rest_mean && (ink_mean > kDarkestInk || rest_mean > kDarkestInk));
}

void MarkColouredLetters(std::vector<LETTER>& letters, CPage& page) {
  const CImage* current = page.GetImage(II_CURRENT);
  const CImage* bw = page.CreateImage(II_BW);
  if (!current || !bw || current->GetBitsPerPixel() == 1) return;
  const ImageReadLock reading_current(*current), reading_bw(*bw);
  if (!reading_current || !reading_bw) return;
  for (LETTER& letter : letters) {
    if (IsSpace(letter) || IsSuspect(letter) || Grade(letter) >= kExcludedGrade) continue;
    if (!PrintedInBlack(letter, *bw, *current)) SetUncertainty(letter, kExcludedGrade);
  }
}

// The blocks of the letters: runs closed by a paragraph, zone or page end.
struct Block {
  size_t first = 0, end = 0;
  RECT box = {0, 0, 0, 0};
};

std::vector<Block> BlocksOf(const std::vector<LETTER>& letters) {
  std::vector<Block> blocks;
  Block block;
  bool has_box = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (!IsSpace(letters[i])) {
      block.box = has_box ? BoundingBox(block.box, BoxOf(letters[i])) : BoxOf(letters[i]);
      has_box = true;
    }
    if (EndsBlock(letters[i]) || i + 1 == letters.size()) {
      block.end = i + 1;
      blocks.push_back(block);
      block = Block{i + 1, i + 1};
      has_box = false;
    }
  }
  return blocks;
}

// Letters of a later block that repeat letters of an earlier one lying over it: an engine read that text twice.
std::vector<bool> DuplicateLetters(const std::vector<LETTER>& letters) {
  std::vector<bool> duplicate(letters.size(), false);
  const std::vector<Block> blocks = BlocksOf(letters);
  for (size_t a = 0; a < blocks.size(); ++a) {
    for (size_t b = a + 1; b < blocks.size(); ++b) {
      if (!Overlaps(blocks[a].box, blocks[b].box, kDuplicateShare)) continue;
      for (size_t j = blocks[b].first; j < blocks[b].end; ++j) {
        if (IsSpace(letters[j])) continue;
        for (size_t i = blocks[a].first; i < blocks[a].end && !duplicate[j]; ++i)
          if (!duplicate[i] && !IsSpace(letters[i]) && Overlaps(BoxOf(letters[i]), BoxOf(letters[j]), kDuplicateShare))
            duplicate[j] = true;
      }
    }
  }
  return duplicate;
}

// A word is of no use as an anchor when it holds a digit, a doubtful letter, or a character three times running.
bool UnusableWord(const std::vector<LETTER>& letters, size_t first, size_t end) {
  for (size_t i = first; i < end; ++i) {
    const LETTER& letter = letters[i];
    if (IsSpace(letter)) continue;
    if (isdigit_uni(letter.code) || IsSuspect(letter) || Grade(letter) > kMostTrustedGrade) return true;
    if (i >= first + 2 && letters[i - 1].code == letter.code && letters[i - 2].code == letter.code) return true;
  }
  return false;
}

std::vector<LETTER> FilteredLetters(const std::vector<LETTER>& letters) {
  const std::vector<bool> duplicate = DuplicateLetters(letters);
  std::vector<LETTER> kept;
  for (size_t i = 0; i < letters.size(); ++i)
    if (!duplicate[i] && (letters[i].layout & kTurnedText) == 0) kept.push_back(letters[i]);
  std::vector<LETTER> words;
  size_t first = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (!EndsWord(kept[i]) && i + 1 != kept.size()) continue;
    if (!UnusableWord(kept, first, i + 1)) words.insert(words.end(), kept.begin() + first, kept.begin() + i + 1);
    first = i + 1;
  }
  return words;
}

// How often each letter or digit holds each place in a word.
class PositionStatistics {
 public:
  explicit PositionStatistics(const std::vector<LETTER>& letters) : table_(AlphaNumericTable::Get()) {
    counts_.assign(static_cast<size_t>(table_.AlphabetSize()) * (kPositions + 1), 0);
    int position = 1;
    for (const LETTER& letter : letters) {
      if (IsSpace(letter)) continue;
      if (const int rank = table_.Rank(letter.code); rank != 0) {
        ++Count(rank, 0);
        ++Count(rank, std::min(position, kPositions));
      }
      position = EndsWord(letter) ? 1 : position + 1;
    }
  }

  double Ratio(char16_t code, int position) const {
    const int rank = table_.Rank(code);
    const int occurrences = rank != 0 ? Count(rank, 0) : 0;
    return occurrences == 0 ? 0.0 : static_cast<double>(Count(rank, std::min(position, kPositions))) / occurrences;
  }

 private:
  int& Count(int rank, int position) { return counts_[static_cast<size_t>(rank) * (kPositions + 1) + position]; }
  int Count(int rank, int position) const { return counts_[static_cast<size_t>(rank) * (kPositions + 1) + position]; }

  const AlphaNumericTable& table_;
  std::vector<int> counts_;
};

struct Word {
  size_t first = 0, end = 0;  // letters, its last with the word end
  int letterCount = 0;
  RECT box = {0, 0, 0, 0};
  double score = 0;
  bool usable = true;
  std::u16string text;
};

Word ReadWord(const std::vector<LETTER>& letters, size_t first, const PositionStatistics& statistics) {
  Word word;
  word.first = first;
  double sum = 0;
  size_t i = first;
  for (; i < letters.size(); ++i) {
    const LETTER& letter = letters[i];
    if (!IsSpace(letter)) {
      const RECT box = BoxOf(letter);
      if (word.letterCount > 0) {
        const LETTER& before = letters[i - 1];
        // The letters of a word go from left to right, each overlapping its neighbour in height.
        if (letter.left <= before.left || box.top >= before.top + before.height || box.bottom <= before.top)
          word.usable = false;
      }
      word.box = word.letterCount == 0 ? box : BoundingBox(word.box, box);
      ++word.letterCount;
      sum += statistics.Ratio(letter.code, word.letterCount);
      word.text += letter.code;
    }
    if (EndsWord(letter)) break;
  }
  word.end = std::min(i + 1, letters.size());
  word.score = word.letterCount > 0 ? sum / word.letterCount : 0;
  if (word.letterCount == 0) word.usable = false;
  return word;
}

std::u16string PageText(const std::vector<LETTER>& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) {
    text += letter.code;
    if (EndsWord(letter)) text += u' ';
  }
  return text;
}

bool IsWhite(char16_t unit) { return isspace_uni(unit); }

// How often the pair stands in the page text: the first word anywhere, then white space, the second word and white
// space or the end.
int Occurrences(const std::u16string& page_text, const std::u16string& first, const std::u16string& second) {
  int count = 0;
  for (size_t at = page_text.find(first); at != std::u16string::npos; at = page_text.find(first, at + 1)) {
    size_t next = at + first.size();
    if (next >= page_text.size() || !IsWhite(page_text[next])) continue;
    while (next < page_text.size() && IsWhite(page_text[next])) ++next;
    if (page_text.compare(next, second.size(), second) != 0) continue;
    const size_t after = next + second.size();
    if (after == page_text.size() || IsWhite(page_text[after])) ++count;
  }
  return count;
}

uint64_t Weighted(double score, int64_t dx, int64_t dy) {
  const double value = score * static_cast<double>(dx * dx + dy * dy);
  return value >= 1.8e19 ? CFormBuilder::kFar - 1 : static_cast<uint64_t>(value);
}

std::vector<LETTER> CompactLetters(const std::vector<LETTER>& letters) {
  std::vector<LETTER> kept;
  for (const LETTER& letter : letters) {
    if (letter.code >= kFirstPrintable) {
      kept.push_back(letter);
    } else if (!kept.empty() && kept.back().code >= kFirstPrintable) {
      LETTER space = letter;
      space.code = u' ';
      kept.push_back(space);
    }
  }
  return kept;
}

}  // namespace

bool CFormBuilder::SelectTextAnchors(bool from_pdf) {
  std::vector<LETTER> source;
  if (from_pdf) {
    if (!page_->isTextualPdf()) return false;
    // The values filled into the form's fields are what changes from copy to copy: they make no anchors.
    source = PdfLettersWithoutFieldValues(*page_);
  } else {
    source.assign(page_->GetLetters().Letters().begin(), page_->GetLetters().Letters().end());
  }
  MarkColouredLetters(source, *page_);
  const std::vector<LETTER> letters = FilteredLetters(source);
  if (letters.empty()) return true;
  const PositionStatistics statistics(letters);
  const std::u16string page_text = PageText(letters);
  const int w = imageSize_.cx, h = imageSize_.cy;

  for (const bool unique : {true, false}) {
    corners_ = {};
    bool any = false;
    size_t i = 0;
    std::optional<Word> first;
    while (i < letters.size()) {
      // A run of spaces with a doubtful letter in it ends the search along this line.
      bool doubtful_gap = false;
      while (i < letters.size() && IsSpace(letters[i])) doubtful_gap |= IsSuspect(letters[i++]);
      if (i >= letters.size()) break;
      if (doubtful_gap) first.reset();
      Word second = ReadWord(letters, i, statistics);
      i = second.end;
      if (!first) {
        first = std::move(second);
        continue;
      }
      const Word& w1 = *first;
      const Word& w2 = second;
      const bool long_enough = (w1.letterCount >= minCharNum_ && w2.letterCount >= minCharNum_) ||
                               w1.letterCount + w2.letterCount >= pairLenEnough_;
      const int gap = w2.box.left - w1.box.right;
      const bool near = w1.box.right < w2.box.left && (gap < Width(w1.box) || gap < Width(w2.box));
      const bool rare = !unique || Occurrences(page_text, w1.text, w2.text) - 1 <= kMostOccurrencesElsewhere;
      if (w1.usable && w2.usable && long_enough && near && rare) {
        const RECT box = BoundingBox(w1.box, w2.box);
        const double score = (w1.score + w2.score) * kScoreScale;
        const std::array<uint64_t, kFormCorners> distances = {
            Weighted(score, box.left, box.top), Weighted(score, w - box.right, box.top),
            Weighted(score, box.left, h - box.bottom), Weighted(score, w - box.right, h - box.bottom)};
        const auto take = [&](int corner) {
          CornerChoice& choice = corners_[corner];
          choice.rect = box;
          choice.distance = distances[corner];
          choice.found = true;
          choice.firstLetter = static_cast<int>(w1.first);
          choice.letterCount = static_cast<int>(w2.end - w1.first);
        };
        if (!any) {
          for (int corner = 0; corner < kFormCorners; ++corner) take(corner);
          any = true;
        } else {
          std::vector<int> overlapped;
          for (int corner = 0; corner < kFormCorners; ++corner)
            if (corners_[corner].found && Area(Intersection(corners_[corner].rect, box)) > 0)
              overlapped.push_back(corner);
          if (overlapped.empty()) {
            int best = -1;
            for (int corner = 0; corner < kFormCorners; ++corner)
              if (distances[corner] < corners_[corner].distance && (best < 0 || distances[corner] < distances[best]))
                best = corner;
            if (best >= 0) take(best);
          } else if (overlapped.size() == 1 && distances[overlapped[0]] < corners_[overlapped[0]].distance) {
            take(overlapped[0]);
          }
        }
      }
      first = std::move(second);
    }
    SettleSharedRects();
    int held = 0;
    for (const CornerChoice& choice : corners_) held += choice.found && choice.letterCount > 0;
    if (held == kFormCorners) break;
  }

  for (CornerChoice& choice : corners_) {
    if (!choice.found) continue;
    choice.letters.assign(letters.begin() + choice.firstLetter,
                          letters.begin() + choice.firstLetter + choice.letterCount);
  }
  const bool as_text = sts_FormAnchorSelCreateTextAnchors || LetterAnchorsBecomeText();
  for (const CornerChoice& choice : corners_) {
    if (!choice.found) continue;
    std::vector<LETTER> kept = CompactLetters(choice.letters);
    // A blank at the end would stretch the anchor's zone past its last letter, where the word found on a filled page
    // never reaches, and so shift the anchor's point.
    while (!kept.empty() && kept.back().code == u' ') kept.pop_back();
    if (kept.size() < 2) continue;
    CZone zone;
    zone.type = ZT_IGNORE;
    zone.rect = choice.rect;
    zone.rect.right = kept.back().left + kept.back().width;
    auto letter_anchor = std::make_unique<CLetterAnchor>(std::move(kept));
    if (as_text) {
      auto text_anchor = std::make_unique<CTextAnchor>(*letter_anchor);
      text_anchor->SetResolution({kTwipsResolution, kTwipsResolution});
      text_anchor->SetDrift({kTwipsResolution, kTwipsResolution}, {kTwipsResolution, kTwipsResolution});
      zone.AttachAnchorInfo(std::move(text_anchor));
    } else {
      zone.AttachAnchorInfo(std::move(letter_anchor));
    }
    if (!page_->InsertUserZone(page_->UserZoneCount(), zone)) return false;
  }
  return true;
}

}  // namespace velmora
