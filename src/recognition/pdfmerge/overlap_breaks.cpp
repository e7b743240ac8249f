// Which of the boxless spaces that a PDF puts inside overlapping letters are real word breaks. Some producers draw
// every glyph wider than its advance, so the letters of a line overlap and the word breaks are spaces without a box
// inside the letter before them; a few of those spaces are no breaks at all. The gaps and word checks tell them
// apart.
#include <algorithm>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/parse_context.h"
#include "recognition/pdfmerge/word_tools.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_exp.h"
#include "vote/experts/spell_expert.h"

namespace velmora {
namespace {

// A letter further than this many character heights from the one before it starts a segment of its own.
constexpr int kSegmentReachHeights = 3;
constexpr size_t kNoSpace = static_cast<size_t>(-1);

bool IsBoxless(const LETTER& letter) { return IsSpace(letter) && letter.width == 0 && letter.height == 0; }
bool Overlap(const LETTER& a, const LETTER& b) { return std::min(Right(a), Right(b)) > std::max(a.left, b.left); }

// Letters [first, end) of the array that no candidate break cuts, spaces left out.
struct Segment {
  std::vector<size_t> letters;
  // The boxless space inside the segment's last letter that parts it from the next segment; kNoSpace for none.
  size_t space_after = kNoSpace;
};

enum class Verdict { kReal, kFalse };

// A word that the checks accepted, as a range of segments of its line.
struct AcceptedWord {
  size_t first = 0;
  size_t last = 0;
};

class OverlapBreakJudge {
 public:
  OverlapBreakJudge(const ParseContext& context, const Letters& letters)
      : context_(context), letters_(letters), speller_(context.check, true) {}

  OverlapBreaks Judge() {
    for (size_t first = 0; first < letters_.size();) {
      const size_t end = LineEnd(first);
      JudgeLine(Segments(first, end));
      first = end;
    }
    if (segment_tally_ >= 2 * word_tally_) return {};
    return std::move(breaks_);
  }

 private:
  // A line runs while its letters stay on one base line.
  size_t LineEnd(size_t first) const {
    const LETTER* base = nullptr;
    size_t i = first;
    for (; i < letters_.size(); ++i) {
      if (IsSpace(letters_[i])) continue;
      if (base && !SameBaseLine(*base, letters_[i])) break;
      base = &letters_[i];
    }
    return std::max(i, first + 1);
  }

  // Whether the boxless space at i lies between two overlapping letters of one base line: then it cuts nothing.
  bool PassedOver(size_t i, size_t first, size_t end) const {
    if (i == first || i + 1 >= end) return false;
    const LETTER& before = letters_[i - 1];
    const LETTER& after = letters_[i + 1];
    return !IsSpace(before) && !IsSpace(after) && SameBaseLine(before, after) && Overlap(before, after);
  }

  bool StartsSegment(const LETTER& previous, const LETTER& letter) const {
    if (EndsWord(previous) || context_.Ext(previous).runIndex != context_.Ext(letter).runIndex) return true;
    const int height = std::max<int>(previous.textSize, letter.textSize);
    return letter.left - previous.left > kSegmentReachHeights * height;
  }

  std::vector<Segment> Segments(size_t first, size_t end) const {
    std::vector<Segment> segments(1);
    const LETTER* previous = nullptr;
    for (size_t i = first; i < end; ++i) {
      const LETTER& letter = letters_[i];
      if (IsSpace(letter)) {
        if (IsBoxless(letter) && PassedOver(i, first, end)) continue;
        if (segments.back().letters.empty()) continue;
        const bool inside = IsBoxless(letter) && previous && SameBaseLine(*previous, letter) &&
                            previous->left < letter.left && letter.left <= Right(*previous);
        if (inside && segments.back().space_after == kNoSpace) segments.back().space_after = i;
        segments.emplace_back();
        continue;
      }
      if (previous && !segments.back().letters.empty() && StartsSegment(*previous, letter)) segments.emplace_back();
      segments.back().letters.push_back(i);
      previous = &letter;
    }
    std::erase_if(segments, [](const Segment& segment) { return segment.letters.empty(); });
    return segments;
  }

  std::u16string Text(const std::vector<Segment>& segments, size_t first, size_t last) const {
    std::u16string text;
    for (size_t s = first; s <= last; ++s) {
      for (const size_t i : segments[s].letters) text += letters_[i].code;
    }
    return text;
  }

  // A number, or a word of the dictionaries of the zone that holds its first letter.
  bool Accepted(const std::vector<Segment>& segments, size_t first, size_t last) {
    const std::u16string text = Text(segments, first, last);
    if (text.empty() || static_cast<int>(text.size()) > kMaxCheckedWord) return false;
    const wc census = chars_.MapWord(text);
    if (census.letters == 0) return census.digits == static_cast<int>(text.size());
    if (!context_.check) return false;
    int dictionary = 0;
    const LETTER& lead = letters_[segments[first].letters.front()];
    return speller_.Dictionaries().CheckWord(&dictionary, true, &context_.page, lead.zone, text.data(),
                                             static_cast<int>(text.size()), 0);
  }

  // The largest gap between neighbouring letters inside the segments: a boundary gap beyond it is a word break.
  int LargestInnerGap(const std::vector<Segment>& segments) const {
    int largest = 0;
    for (const Segment& segment : segments) {
      for (size_t k = 1; k < segment.letters.size(); ++k) {
        largest = std::max(largest, letters_[segment.letters[k]].left - Right(letters_[segment.letters[k - 1]]));
      }
    }
    return largest;
  }

  void JudgeLine(const std::vector<Segment>& segments) {
    segment_tally_ += static_cast<int>(segments.size());
    const int inner = LargestInnerGap(segments);
    std::vector<bool> single(segments.size());
    for (size_t s = 0; s < segments.size(); ++s) single[s] = Accepted(segments, s, s);
    std::vector<AcceptedWord> words;
    std::vector<std::pair<size_t, Verdict>> verdicts;
    for (size_t s = 0; s + 1 < segments.size(); ++s) {
      const size_t space = segments[s].space_after;
      if (space == kNoSpace) continue;
      const int gap = letters_[segments[s + 1].letters.front()].left - Right(letters_[segments[s].letters.back()]);
      if (gap > 0 && gap > inner) {
        verdicts.emplace_back(space, Verdict::kReal);
        continue;
      }
      if (single[s] && single[s + 1]) {
        words.push_back({s, s});
        words.push_back({s + 1, s + 1});
        verdicts.emplace_back(space, Verdict::kReal);
      } else if (Accepted(segments, s, s + 1)) {
        words.push_back({s, s + 1});
        verdicts.emplace_back(space, Verdict::kFalse);
      } else {
        verdicts.emplace_back(space, Verdict::kReal);  // nothing speaks against the PDF's own break
      }
    }
    // Two accepted words that share some segments but not all: neither is believed, and the PDF's breaks stand.
    std::vector<bool> set_aside(words.size(), false);
    for (size_t a = 0; a < words.size(); ++a) {
      for (size_t b = a + 1; b < words.size(); ++b) {
        const bool share = words[a].first <= words[b].last && words[b].first <= words[a].last;
        const bool nested = (words[a].first <= words[b].first && words[b].last <= words[a].last) ||
                            (words[b].first <= words[a].first && words[a].last <= words[b].last);
        if (share && !nested) set_aside[a] = set_aside[b] = true;
      }
    }
    // The tally keeps the segments that are words by themselves or parts of a believed word.
    std::vector<bool> counted = single;
    for (size_t w = 0; w < words.size(); ++w) {
      if (set_aside[w]) continue;
      for (size_t s = words[w].first; s <= words[w].last; ++s) counted[s] = true;
    }
    word_tally_ += static_cast<int>(std::ranges::count(counted, true));
    for (const auto& [space, verdict] : verdicts) {
      bool believed = verdict == Verdict::kFalse;
      for (size_t w = 0; w < words.size() && believed; ++w) {
        const bool joined_here = words[w].first != words[w].last && segments[words[w].first].space_after == space;
        believed = !(joined_here && set_aside[w]);
      }
      (believed ? breaks_.dropped : breaks_.kept).push_back(space);
    }
  }

  const ParseContext& context_;
  const Letters& letters_;
  CVSpellExpert speller_;
  CVChrExpert chars_;
  OverlapBreaks breaks_;
  int segment_tally_ = 0;
  int word_tally_ = 0;
};

}  // namespace

OverlapBreaks JudgeOverlapBreaks(const ParseContext& context, const Letters& letters) {
  return OverlapBreakJudge(context, letters).Judge();
}

}  // namespace velmora
