// The passes of the parse that give the PDF letters their zones, fold what the PDF draws twice, regroup the letters
// of each zone into ordered lines, and clean up rule lines, letters that a zone already carries, runs of spaces,
// strays and lines that lie on one another.
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "image/image.h"
#include "page/characters/letter_area.h"
#include "page/characters/letter_ink.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/letters/letter_lines.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/merge_records.h"
#include "recognition/pdfmerge/parse_context.h"
#include "support/text.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

int64_t Area(const LETTER& letter) { return int64_t{letter.width} * letter.height; }

int64_t OverlapArea(const LETTER& a, const LETTER& b) {
  const int64_t width = std::min(Right(a), Right(b)) - std::max(a.left, b.left);
  const int64_t height = std::min(Bottom(a), Bottom(b)) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// More than a quarter of the letter lies in the box.
bool MostlyIn(const LETTER& letter, const RECT& box) {
  const int64_t width = std::min<int64_t>(Right(letter), box.right) - std::max<int64_t>(letter.left, box.left);
  const int64_t height = std::min<int64_t>(Bottom(letter), box.bottom) - std::max<int64_t>(letter.top, box.top);
  return width > 0 && height > 0 && 4 * width * height > Area(letter);
}

bool SkippedForZoning(const LETTER& letter, const CZone& zone) {
  if (zone.type == ZT_GRAPHIC || zone.type == ZT_IGNORE || zone.type == ZT_LEFTTEXT || zone.type == ZT_RIGHTTEXT) {
    return true;
  }
  if (zone.type != ZT_TABLE || !zone.table) return false;
  return std::ranges::any_of(zone.table->Cells(), [&](const CTableCell& cell) {
    return (cell.type == ZT_LEFTTEXT || cell.type == ZT_RIGHTTEXT) && MostlyIn(letter, CellOnPage(zone, cell));
  });
}

constexpr uint16_t kLineAndWordEnd = POS_LINE_END | POS_WORD_END;

// A turned letter that a zone of its own turning holds is read with that zone, though its line runs on into an upright
// zone listed before it, as a label turned over the head row of a table does: the upright zone would read the rest
// of the label as a word of its own.
bool HeldByTurnedZone(const ParseContext& context, const LETTER& letter) {
  const uint16_t direction = letter.layout & POS_DIR_MASK;
  if (direction != POS_DIR_UPWARD && direction != POS_DIR_DOWNWARD) return false;
  const ZONETYPE own = direction == POS_DIR_UPWARD ? ZT_LEFTTEXT : ZT_RIGHTTEXT;
  for (int z = 0; z < context.zone_count; ++z) {
    const CZone& zone = context.Zone(z);
    if (zone.type == own && 2 * int64_t{LetterAreaInZone(letter, zone)} > Area(letter)) return true;
  }
  return false;
}

// Lines read the same way round. The lines turned a quarter are regrouped and joined in the frame in which they read
// across, where a turned header of a table lands among the upright rows beneath it: it shares no line with them.
bool SameTurn(const LETTER& a, const LETTER& b) {
  return (a.layout & POS_VERTICAL_MASK) == (b.layout & POS_VERTICAL_MASK);
}

bool ReadsTurned(const LETTER& letter) {
  const uint16_t direction = letter.layout & POS_DIR_MASK;
  return direction == POS_DIR_UPWARD || direction == POS_DIR_DOWNWARD;
}

// A line turned a quarter runs across the upright lines of the page, and where it stands beside them in the
// margin or between paragraphs it may reach from one upright zone into the next: a label turned beside its
// paragraph ("Margin note") was cut where the zones meet, and its two pieces were read apart, in the order of their
// zones. The letters of such a line that the zones hold go to the zone that holds most of them.
void KeepTurnedLinesWhole(const ParseContext& context, Letters& letters) {
  const int zones = context.zone_count;
  std::vector<int> counts(static_cast<size_t>(zones), 0);
  for (size_t first = 0; first < letters.size();) {
    if (!ReadsTurned(letters[first])) {
      ++first;
      continue;
    }
    size_t end = first + 1;
    while (end < letters.size() && !EndsLine(letters[end - 1]) && ReadsTurned(letters[end])) ++end;
    std::ranges::fill(counts, 0);
    for (size_t i = first; i < end; ++i) {
      if (letters[i].zone < zones && !IsSpace(letters[i])) ++counts[letters[i].zone];
    }
    const auto most = std::ranges::max_element(counts);
    const int count_zones = static_cast<int>(std::ranges::count_if(counts, [](int count) { return count > 0; }));
    if (count_zones > 1) {
      const auto zone = static_cast<uint16_t>(most - counts.begin());
      for (size_t i = first; i < end; ++i) {
        if (letters[i].zone < zones) letters[i].zone = zone;
      }
    }
    first = end;
  }
}

// The zone of a letter whose box reaches into several zones and lies in none for the most part: the one that holds
// most of its own ink. A drop capital's quotation mark, whose box is as tall as four lines of its paragraph, reaches
// from the heading above the paragraph down into the heading below it, while its ink stands beside the paragraph's
// first line ("“Neap tides were weaker", not "“Results"). None where the image shows none of its ink.
std::optional<int> ZoneOfOwnInk(const ParseContext& context, std::span<const LETTER> letters, size_t index) {
  const LETTER& letter = letters[index];
  const CImage* image = context.page.GetImage(II_OCR);
  if (!image || !image->HasPixels()) return std::nullopt;
  std::vector<int> reached;
  for (int z = 0; z < context.zone_count; ++z) {
    const uint32_t area = LetterAreaInZone(letter, context.Zone(z));
    if (area == 0 || SkippedForZoning(letter, context.Zone(z))) continue;
    if (2 * int64_t{area} > Area(letter)) return std::nullopt;
    reached.push_back(z);
  }
  if (reached.size() < 2) return std::nullopt;
  std::optional<int> best;
  int64_t most = 0;
  for (const int z : reached) {
    const int64_t ink = OwnInkInZone(*image, context.Zone(z), letters, index);
    if (ink > most) {
      best = z;
      most = ink;
    }
  }
  return best;
}

// Letters more than this many times as tall as the common letters of the layer are tried by their ink.
constexpr int kTallLetterRatio = 2;

}  // namespace

void AssignPdfZones(const ParseContext& context, Letters& letters) {
  const int common_height = CommonLetterHeight(letters);
  const int zones = context.zone_count;
  for (size_t i = 0; i < letters.size(); ++i) {
    LETTER& letter = letters[i];
    if (IsSpace(letter) && EndsLine(letter) && i > 0) {
      letter.zone = letters[i - 1].zone;
      continue;
    }
    if (HeldByTurnedZone(context, letter)) {
      letter.zone = static_cast<uint16_t>(zones);
      continue;
    }
    const auto area_in = [&](int z) { return LetterAreaInZone(letter, context.Zone(z)); };
    int candidate = zones;
    for (int z = 0; z < zones; ++z) {
      if (SkippedForZoning(letter, context.Zone(z))) continue;
      if (4 * int64_t{area_in(z)} > Area(letter)) {
        candidate = z;
        break;
      }
    }
    const int previous = i > 0 ? letters[i - 1].zone : zones;
    if (previous < zones && candidate < previous && 4 * int64_t{area_in(previous)} > Area(letter) &&
        area_in(candidate) <= area_in(previous)) {
      candidate = previous;
    }
    if (common_height > 0 && letter.height > kTallLetterRatio * common_height && !IsSpace(letter)) {
      candidate = ZoneOfOwnInk(context, letters, i).value_or(candidate);
    }
    letter.zone = static_cast<uint16_t>(candidate);
  }
  KeepTurnedLinesWhole(context, letters);
  // A line end that falls outside every zone goes back to the end of the zoned letters before it.
  for (size_t i = 1; i < letters.size(); ++i) {
    if (context.InZone(letters[i]) || !context.InZone(letters[i - 1])) continue;
    size_t end = i;
    while (end < letters.size() && !context.InZone(letters[end])) ++end;
    for (size_t k = i; k < end; ++k) {
      if (!IsSpace(letters[k]) || !EndsLine(letters[k])) continue;
      LETTER moved = letters[k];
      const LETTER& before = letters[i - 1];
      if (HasLayout(before, POS_VERTICAL_MASK)) {
        moved.top = LetterCoordinate(Bottom(before));
        moved.height = 0;
      } else {
        moved.left = LetterCoordinate(Right(before));
        moved.width = 0;
      }
      letters.erase(letters.begin() + static_cast<ptrdiff_t>(k));
      letters.insert(letters.begin() + static_cast<ptrdiff_t>(i), moved);
      break;
    }
    i = end;
  }
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    if (letters[i].zone != letters[i + 1].zone) SetLayout(letters[i], kLineAndWordEnd);
  }
}

namespace {

constexpr std::u16string_view kRuleDashes =
    u"_-.\uFF3F\u2026\u02D7\u05BE\u0640\u1173\u2212\u2015\uFF0D\u4E00\u30FC\u2010\u2011\u2012\u203E\u2043\u207B"
    u"\u208B\u3161\u3192\u4E00\uFE58\uFE63\uFF0D\uFF3F\u2013\u2014\u00AD\u00AF";

bool Meets(const LETTER& letter, const RECT& rect) {
  return letter.left <= rect.right && Right(letter) >= rect.left && letter.top <= rect.bottom &&
         Bottom(letter) >= rect.top;
}

// Dashes whose stroke lies between the base line and the height of small letters.
constexpr std::u16string_view kMidLineDashes = u"-\u00AD\u02D7\u2010\u2011\u2012\u2013\u2014\u2015\u2043\u2212\uFF0D";

// Whether a rule line runs through the dash itself. A text layer gives a letter the box of its whole line of type,
// from the top of the tallest letters to the bottom of the descenders, and in a table whose rows are set tight
// that box reaches the rules above and below the row; but the stroke of a dash such as "\u2014" lies above the
// base line, within the height of the text, and only a rule there is one that the dash is drawn over.
bool LiesOnRule(const LETTER& letter, const RECT& rule) {
  if (!Meets(letter, rule)) return false;
  const bool mid_line = IsIn(kMidLineDashes, letter.code);
  if (!mid_line || HasLayout(letter, POS_VERTICAL_MASK) || letter.textSize == 0 || letter.baseLine == 0) return true;
  return rule.top <= letter.baseLine && rule.bottom >= int{letter.baseLine} - letter.textSize;
}

constexpr char16_t kTatweel = 0x0640;

bool IsArabicScript(const LETTER& letter) {
  return letter.code != kTatweel && (classifyUni(letter.code) & kUniScriptMask) == kUniArabic;
}

// A tatweel that stretches a word: its run of tatweels touches an Arabic letter of the same line on either side.
// Its stroke is drawn as a bar that the page's line finder takes for a rule line, but it is part of the word and
// must not turn into a space that splits it.
bool StretchesWord(const Letters& letters, size_t i) {
  if (letters[i].code != kTatweel) return false;
  size_t first = i;
  while (first > 0 && letters[first - 1].code == kTatweel && !EndsLine(letters[first - 1])) --first;
  size_t last = i;
  while (last + 1 < letters.size() && letters[last + 1].code == kTatweel && !EndsLine(letters[last])) ++last;
  const bool joined_before = first > 0 && !EndsLine(letters[first - 1]) && IsArabicScript(letters[first - 1]);
  const bool joined_after = last + 1 < letters.size() && !EndsLine(letters[last]) && IsArabicScript(letters[last + 1]);
  return joined_before || joined_after;
}

// A dash that a run of its own on a rule leaves as it is: a dot or an underscore, or a letter of a word that draws a
// level stroke (the CJK "one", the kana length mark, the Hangul vowel "eu"). The page's line finder takes such a
// letter of a heading for a rule, and as a space the word would lose it.
bool StaysAlone(char16_t code) { return code == u'.' || code == u'_' || (classifyUni(code) & kUniLetter) != 0; }

// Whether the dash at `index` is the shaft of a longer sign that glyphs beside it complete without a gap, as a long
// arrow set from a minus and an arrow head ("\u2212\u2192") or a rule of dashes and angles.
bool IsShaftOfASign(const Letters& letters, size_t index) {
  const auto completes = [](const LETTER& letter) {
    const char16_t code = letter.code;
    return (code >= 0x2190 && code <= 0x21FF) || code == u'<' || code == u'>' || code == u'=' ||
           IsIn(kRuleDashes, code);
  };
  const auto joined = [](const LETTER& letter) { return !EndsLine(letter) && !HasLayout(letter, POS_WORD_END); };
  const bool before = index > 0 && joined(letters[index - 1]) && completes(letters[index - 1]);
  const bool after = index + 1 < letters.size() && joined(letters[index]) && completes(letters[index + 1]);
  return before || after;
}

// Whether a run of dashes is itself all of the rule line that the page's line finder found under it: a dash set
// between words ("mill \u2014 12") draws a bar that the finder takes for a short rule, and so does a blank of
// underscores typed after a label ("Office use only: ____"), but a rule that dashes stand on reaches well beyond
// them. A rule that ends within a character height of the run's own ends is the run, which is text that the page
// states. The shaft of a longer sign is left to the rule.
bool IsItsOwnRule(const Letters& letters, std::span<const size_t> run, const RECT& rule) {
  const LETTER& head = letters[run.front()];
  const LETTER& tail = letters[run.back()];
  if (run.size() == 1 && IsShaftOfASign(letters, run.front())) return false;
  const bool vertical = HasLayout(head, POS_VERTICAL_MASK);
  const int64_t reach = vertical ? int64_t{rule.bottom} - rule.top : int64_t{rule.right} - rule.left;
  const int64_t length = vertical ? int64_t{Bottom(tail)} - head.top : int64_t{Right(tail)} - head.left;
  const int64_t slack = std::max<int64_t>(head.textSize, vertical ? head.width : head.height);
  return reach <= length + slack;
}

}  // namespace

void MergeRuleLineDashes(const ParseContext& context, Letters& letters) {
  // The rule line under each dash letter, or none.
  std::vector<int> rule(letters.size(), -1);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (!IsIn(kRuleDashes, letters[i].code) || StretchesWord(letters, i)) continue;
    for (size_t r = 0; r < context.horlines.size(); ++r) {
      if (LiesOnRule(letters[i], context.horlines[r])) {
        rule[i] = static_cast<int>(r);
        break;
      }
    }
  }
  for (size_t first = 0; first < letters.size(); ++first) {
    if (rule[first] < 0) continue;
    std::vector<size_t> run = {first};
    for (size_t k = first;;) {
      const LETTER& letter = letters[k];
      if (EndsLine(letter)) break;
      if (k + 1 < letters.size() && rule[k + 1] == rule[first]) {
        run.push_back(++k);
      } else if (k + 2 < letters.size() && IsSpace(letters[k + 1]) && !EndsLine(letters[k + 1]) &&
                 rule[k + 2] == rule[first]) {
        k += 2;
        run.push_back(k);
      } else {
        break;
      }
    }
    LETTER& head = letters[first];
    if ((run.size() == 1 && StaysAlone(head.code)) || IsItsOwnRule(letters, run, context.horlines[rule[first]])) {
      first = run.back();
      continue;
    }
    const LETTER& tail = letters[run.back()];
    head.code = CODE_SPACE;
    if (HasLayout(head, POS_VERTICAL_MASK)) {
      head.height = LetterCoordinate(int64_t{Bottom(tail)} - head.top);
    } else {
      head.width = LetterCoordinate(int64_t{Right(tail)} - head.left);
    }
    head.spaceCount = static_cast<uint16_t>(run.size());
    context.Ext(head).extFlags &= ~kExtSpaceAfter;
    for (size_t k = first + 1; k <= run.back(); ++k) {
      head.layout |= letters[k].layout;
      letters[k].zone = kRemovedLetter;
      rule[k] = -1;
    }
    first = run.back();
  }
}

namespace {

// A leader, as a table of contents or an index runs from a title to its page number, is a run of at least this many
// dots, each a word of its own.
constexpr size_t kLeastLeaderDots = 3;

// The letters of a line from `first` on that are not removed, up to and including its line end.
std::vector<size_t> LineLetters(const Letters& letters, size_t first) {
  std::vector<size_t> line;
  for (size_t i = first; i < letters.size(); ++i) {
    if (letters[i].zone != kRemovedLetter) line.push_back(i);
    if (EndsLine(letters[i])) break;
  }
  return line;
}

// Whether the letter ends a word of the text layer: a word end of its own, or a space after it.
bool PartedFromNext(const Letters& letters, const std::vector<size_t>& line, size_t at) {
  return EndsWord(letters[line[at]]) || (at + 1 < line.size() && IsSpace(letters[line[at + 1]]));
}

}  // namespace

void MarkLeaderWordEnds(const ParseContext& context, Letters& letters) {
  for (size_t first = 0; first < letters.size();) {
    const std::vector<size_t> line = LineLetters(letters, first);
    if (line.empty()) break;
    first = line.back() + 1;
    for (size_t start = 0; start < line.size();) {
      size_t end = start;
      while (end < line.size() && letters[line[end]].code == u'.' && PartedFromNext(letters, line, end)) {
        ++end;
        while (end < line.size() && IsSpace(letters[line[end]])) ++end;
      }
      const auto dots = static_cast<size_t>(std::count_if(line.begin() + static_cast<ptrdiff_t>(start),
                                                          line.begin() + static_cast<ptrdiff_t>(end),
                                                          [&](size_t i) { return !IsSpace(letters[i]); }));
      if (dots >= kLeastLeaderDots) {
        // The title's word end before the leader is as sure as those of the leader itself.
        const size_t from = start > 0 && PartedFromNext(letters, line, start - 1) ? start - 1 : start;
        for (size_t k = from; k < end; ++k) {
          LETTER& letter = letters[line[k]];
          if (!IsSpace(letter) && !EndsLine(letter)) context.Ext(letter).extFlags |= kExtLeaderWordEnd;
        }
      }
      start = end > start ? end : start + 1;
    }
  }
}

namespace {

// A PDF letter lies under a letter of the zone when that letter covers more than this share of it, in percent.
constexpr int kZoneLetterCover = 90;

// The letters that a zone carries of its own: the letters of its form page's store that belong to the zone and are
// tied to one of the form's text lines, such as the printed text that the form describes.
std::vector<LETTER> ZoneOwnLetters(const CZone& zone, int index) {
  std::vector<LETTER> own;
  const CXFFormPage* form = zone.formPage.get();
  if (!form || !form->letters || form->letter_zone != static_cast<uint32_t>(index)) return own;
  for (const LETTER& letter : *form->letters) {
    if (letter.zone != index) continue;
    const CXFFormObject* line = form->Object(letter.cellIndex);
    if (line && line->As<CXFTextLineObject>()) own.push_back(letter);
  }
  return own;
}

// The character that the PDF states, with a visible space glyph a space again.
char16_t StatedCode(const ParseContext& context, const LETTER& letter) {
  return context.Ext(letter).extFlags & kExtSpacePlaceholder ? char16_t{CODE_SPACE} : letter.code;
}

// Whether a PDF letter says what a letter of the zone says: the same text, or the same code.
bool SaysTheSame(const ParseContext& context, const LETTER& pdf, const CLetterCont& own_store, const LETTER& own) {
  if (StatedCode(context, pdf) == own.code) return true;
  const auto stated = context.parsed.Choices(pdf);
  const auto read = own_store.Choices(own);
  return !stated.empty() && !read.empty() && stated.front() == read.front();
}

}  // namespace

void DropZoneLetterDuplicates(const ParseContext& context, Letters& letters) {
  for (int z = 0; z < context.zone_count; ++z) {
    const CZone& zone = context.Zone(z);
    const std::vector<LETTER> own = ZoneOwnLetters(zone, z);
    for (const LETTER& letter : own) {
      LETTER* best = nullptr;
      int64_t best_overlap = 0;
      for (LETTER& pdf : letters) {
        if (pdf.zone != z || !SaysTheSame(context, pdf, *zone.formPage->letters, letter)) continue;
        const int64_t overlap = OverlapArea(pdf, letter);
        if (overlap > best_overlap) {
          best = &pdf;
          best_overlap = overlap;
        }
      }
      if (best && 100 * best_overlap > kZoneLetterCover * Area(*best)) {
        best->zone = static_cast<uint16_t>(context.zone_count);
      }
    }
  }
}

void MergeSpaceRuns(const ParseContext& context, Letters& letters) {
  constexpr int kColumnSpace = 1;
  for (size_t first = 0; first < letters.size();) {
    size_t end = first;
    while (end < letters.size() && !EndsLine(letters[end])) ++end;
    end = std::min(end + 1, letters.size());
    size_t i = first;
    for (; i < end && IsSpace(letters[i]); ++i) letters[i].zone = static_cast<uint16_t>(context.zone_count);
    for (; i < end; ++i) {
      LETTER& space = letters[i];
      if (!IsSpace(space) || !context.InZone(space)) continue;
      if ((space.uncertainty & kUncParseDropSpace) && !EndsLine(space)) {
        space.zone = static_cast<uint16_t>(context.zone_count);
        if (i > 0) context.Ext(letters[i - 1]).extFlags &= ~kExtSpaceAfter;
        continue;
      }
      if (DirectionCode(space) == kColumnSpace) continue;
      if (3 * space.textSize > 4 * space.height) {
        space.top = LetterCoordinate(int64_t{space.baseLine} - space.textSize);
        space.height = space.textSize;
      }
      space.spaceCount = static_cast<uint16_t>(BlankCount(space));
      size_t k = i + 1;
      const LETTER* last_folded = nullptr;
      for (; k < end; ++k) {
        LETTER& other = letters[k];
        if (!context.InZone(other)) continue;
        if (!IsSpace(other)) break;
        space.spaceCount = static_cast<uint16_t>(std::min(space.spaceCount + BlankCount(other), 0xFFFF));
        space.layout |= other.layout;
        other.zone = static_cast<uint16_t>(context.zone_count);
        context.Ext(space).extFlags &= ~kExtSpaceAfter;
        last_folded = &other;
      }
      if (last_folded) space.width = LetterCoordinate(std::max<int64_t>(0, int64_t{Right(*last_folded)} - space.left));
      i = k - 1;
    }
    first = end;
  }
}

namespace {

// ---- Duplicate glyphs ----

// The letters that one glyph stands for, such as a run of tatweels drawn as one stroke, share its box and its place
// in the content: they are the glyph's text, not a second drawing of it.
bool OfOneGlyph(const ParseContext& context, const LETTER& a, const LETTER& b) {
  const uint32_t run = context.Ext(a).runIndex;
  return run != 0 && run == context.Ext(b).runIndex;
}

// Whether two letters could be one glyph drawn twice.
bool SameGlyph(const ParseContext& context, const LETTER& a, const LETTER& b) {
  if (OfOneGlyph(context, a, b)) return false;
  if (a.code != b.code || (a.layout & POS_VERTICAL_MASK) != (b.layout & POS_VERTICAL_MASK) ||
      std::abs(a.textSize - b.textSize) > 1) {
    return false;
  }
  const auto first = context.parsed.Choices(a);
  const auto second = context.parsed.Choices(b);
  return first.empty() == second.empty() && (first.empty() || first[0] == second[0]);
}

bool Within(int a, int b, int percent) { return 100 * std::abs(a - b) <= percent * std::max(a, b); }

// Two pairs of a glyph and its copy lie apart the same way when their offsets agree within this many pixels, or within
// this share of the glyphs' height where that is more: a shadow moves every glyph of its run by one offset, rounded
// to the pixel. The offsets are compared either way round, as either letter of a pair may be the one that goes.
constexpr int kLeastOffsetTolerance = 2;
constexpr int kOffsetToleranceShare = 8;
bool SameOffset(const LETTER& glyph, const LETTER& copy, const LETTER& other_glyph, const LETTER& other_copy) {
  const int tolerance =
      std::max(kLeastOffsetTolerance, std::min<int>(glyph.height, other_glyph.height) / kOffsetToleranceShare);
  const int dx = copy.left - glyph.left, dy = copy.top - glyph.top;
  const int other_dx = other_copy.left - other_glyph.left, other_dy = other_copy.top - other_glyph.top;
  const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
  return (near(dx, other_dx) && near(dy, other_dy)) || (near(dx, -other_dx) && near(dy, -other_dy));
}

// The share of the smaller box that an overprint covers, in percent.
int OverprintShare(char16_t code) {
  if (code == u'-' || code == 0x00AD) return 45;
  return code == u'.' ? 55 : 75;
}

enum class Overprint { kNone, kByOverlap, kByOrigin };

// Pens this many pixels apart, or nearer, draw one glyph twice...
constexpr int kSameOrigin = 1;
// ...when they are also nearer than this share of the glyph's advance: the rounded pens of neighbours in type of a
// point or two ("ll" of "will") lie one pixel apart too, while a glyph drawn twice is drawn at one place whatever its
// size.
constexpr int kOverprintAdvanceShare = 4;

bool PensAtOnePlace(const LETTER& a, const LETTER& b, int apart) {
  const int advance = IsVertical(a) ? std::min(a.height, b.height) : std::min(a.width, b.width);
  return apart <= kSameOrigin && kOverprintAdvanceShare * apart < advance;
}

Overprint FindOverprint(const ParseContext& context, const LETTER& earlier, const LETTER& later) {
  if (!SameGlyph(context, earlier, later)) return Overprint::kNone;
  constexpr int kSizeTolerance = 10;
  const bool sizes =
      Within(earlier.height, later.height, kSizeTolerance) && Within(earlier.width, later.width, kSizeTolerance);
  const int64_t smaller = std::min(Area(earlier), Area(later));
  if (sizes && smaller > 0 && 100 * OverlapArea(earlier, later) > OverprintShare(later.code) * smaller) {
    return Overprint::kByOverlap;
  }
  const uint32_t a = context.Ext(earlier).origin;
  const uint32_t b = context.Ext(later).origin;
  if (a == 0 || b == 0) return Overprint::kNone;
  const int apart = std::max(std::abs(int(a >> 16) - int(b >> 16)), std::abs(int(a & 0xFFFF) - int(b & 0xFFFF)));
  return PensAtOnePlace(earlier, later, apart) ? Overprint::kByOrigin : Overprint::kNone;
}

// The later letter takes the earlier one's place, with both boxes and both ends.
void FoldOverprint(const ParseContext& context, LETTER& kept, const LETTER& later, Overprint how) {
  const LETTER earlier = kept;
  kept = later;
  const RECT a = Box(earlier);
  const RECT b = Box(later);
  SetBox(kept,
         {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)});
  kept.layout |= earlier.layout & kLineAndWordEnd;
  LETTEREXT& ext = context.Ext(kept);
  ext.extFlags |= kExtOverprintFolded;
  const bool shifted_across =
      earlier.top == later.top && earlier.height == later.height && std::abs(earlier.left - later.left) < 3;
  const bool shifted_down =
      earlier.left == later.left && earlier.width == later.width && std::abs(earlier.top - later.top) < 2;
  if (shifted_across || shifted_down) ext.extFlags |= kExtBoldFromOverprint;
  if (how == Overprint::kByOverlap) kept.style = static_cast<uint16_t>((kept.style & ~STY_WEIGHT_MASK) | STY_BOLD);
}

// The letters of a zone looked back over for an overprint.
constexpr size_t kOverprintWindow = 64;

// Whether two boxes lie so near one another that they are one glyph drawn twice whatever its neighbours do.
bool AtOnePlace(const LETTER& a, const LETTER& b) {
  return std::abs(a.left - b.left) <= kLeastOffsetTolerance && std::abs(a.top - b.top) <= kLeastOffsetTolerance;
}

// Whether the letter at `at` of a zone's letters, which lies over `under`, the same glyph a few pixels off, is drawn
// twice with its word: text made bold by drawing it twice, or set twice in two colours, draws every glyph of its words
// twice, each by one offset, so that a neighbour of the letter in its word lies over a copy of its own too. Where a
// block of text shows over a covered copy of itself set a few columns along, as a slide shows two versions of one
// code side by side, a letter of the one copy now and then falls on the same letter of the other, while its
// neighbours fall on other letters: folding the two lost the letter from its word. A letter alone in its word has no
// neighbour to tell, and is folded by its overlap alone.
// Whether `copy` is the glyph of `glyph` drawn again over it, of its size, a little off: as text made bold by drawing
// it twice a point or so apart, or given a shadow a little aside and above, draws its narrow glyphs, as "l", "i" or
// "t", which cover less of their copies than an overprint must. The same letter set twice in a row ("www", "...")
// stands a whole advance on along its line, and a glyph's box is as wide as its advance: a copy on the same line lies
// less than half the width aside, one shifted across the line too less than the whole width.
bool OverlappingCopy(const ParseContext& context, const LETTER& glyph, const LETTER& copy) {
  constexpr int kSizeTolerance = 10;
  const int aside = std::abs(glyph.left - copy.left), across = std::abs(glyph.top - copy.top);
  const int width = std::min(glyph.width, copy.width), height = std::min(glyph.height, copy.height);
  const bool near = (across == 0 ? 2 * aside < width : aside < width) && 2 * across < height;
  return near && SameGlyph(context, glyph, copy) && Within(glyph.height, copy.height, kSizeTolerance) &&
         Within(glyph.width, copy.width, kSizeTolerance);
}

// The neighbours of the letter at `at` within its word.
std::vector<size_t> WordNeighbours(const Letters& letters, size_t at) {
  const LETTER& letter = letters[at];
  const auto in_word = [&](size_t neighbour, const LETTER& first_of_pair) {
    return letters[neighbour].zone == letter.zone && !IsSpace(letters[neighbour]) && !EndsWord(first_of_pair);
  };
  std::vector<size_t> neighbours;
  if (at > 0 && in_word(at - 1, letters[at - 1])) neighbours.push_back(at - 1);
  if (at + 1 < letters.size() && in_word(at + 1, letter)) neighbours.push_back(at + 1);
  return neighbours;
}

// Whether a neighbour of the letter at `at` in its word lies over a copy of itself by the offset at which the letter
// lies over `under`.
bool NeighbourDrawnTwiceAlike(const ParseContext& context, const Letters& letters, size_t at, const LETTER& under,
                              std::span<const size_t> neighbours) {
  const LETTER& letter = letters[at];
  for (const size_t neighbour : neighbours) {
    const size_t from = neighbour > kOverprintWindow ? neighbour - kOverprintWindow : 0;
    const size_t to = std::min(letters.size(), neighbour + kOverprintWindow + 1);
    for (size_t other = from; other < to; ++other) {
      if (other == neighbour || other == at || letters[other].zone != letter.zone) continue;
      const bool drawn_twice = FindOverprint(context, letters[other], letters[neighbour]) != Overprint::kNone ||
                               OverlappingCopy(context, letters[other], letters[neighbour]);
      if (drawn_twice && SameOffset(letter, under, letters[neighbour], letters[other])) {
        return true;
      }
    }
  }
  return false;
}

bool OverprintedWithItsWord(const ParseContext& context, const Letters& letters, size_t at, const LETTER& under) {
  if (AtOnePlace(letters[at], under)) return true;
  const std::vector<size_t> neighbours = WordNeighbours(letters, at);
  return neighbours.empty() || NeighbourDrawnTwiceAlike(context, letters, at, under, neighbours);
}

// Text made bold by drawing it twice a point or so apart: a narrow glyph covers less of its copy than an overprint
// must, while the wider glyphs of its word fold, and left unfolded each such glyph came out twice ("pylonl l"). A copy
// that lies over it by the offset by which a neighbour in its word lies over its own copy is folded too.
bool OverprintedNarrowGlyph(const ParseContext& context, const Letters& letters, size_t at, const LETTER& under) {
  if (!OverlappingCopy(context, under, letters[at])) return false;
  const std::vector<size_t> neighbours = WordNeighbours(letters, at);
  return !neighbours.empty() && NeighbourDrawnTwiceAlike(context, letters, at, under, neighbours);
}

// ---- Lines of a zone ----

using ZoneLine = LetterLine;

int TopOf(const LETTER& letter) {
  return letter.textSize == 0 ? letter.top : std::max(0, letter.baseLine - letter.textSize);
}

lineparms ParamsOf(const Letters& letters, const ZoneLine& line) {
  uint32_t top = UINT32_MAX;
  uint64_t bases = 0;
  for (size_t k = line.first; k < line.end; ++k) {
    top = std::min<uint32_t>(top, static_cast<uint32_t>(TopOf(letters[k])));
    bases += letters[k].baseLine;
  }
  const auto count = static_cast<uint32_t>(line.end - line.first);
  return {top, static_cast<uint32_t>(bases / count), letters.data() + line.first, letters.data() + line.end};
}

// Whether `letter` starts a new line after `previous`, given the extent [top, bottom) of the line so far.
bool StartsNewLine(const LETTER& previous, const LETTER& letter, int top, int bottom) {
  const int extent = bottom - top;
  if (letter.baseLine != previous.baseLine) {
    int raised_top = letter.top;
    if (3 * letter.height < extent) raised_top -= extent / 2;
    const bool below = raised_top > previous.baseLine + 1;
    const bool above = letter.baseLine + 1 < previous.top;
    const int shared = std::min(bottom, Bottom(letter)) - std::max(top, int{letter.top});
    if ((below || above) && 24 * shared <= 7 * std::min(extent, int{letter.height})) return true;
  }
  const int gap = letter.left - Right(previous);
  const int size = std::max({previous.height, letter.height, previous.textSize, letter.textSize});
  if (gap <= 3 * size) return false;
  if (!IsSpace(previous) && !IsSpace(letter)) return EndsWord(previous) && !EndsLine(previous);
  return !(EndsLine(previous) && !EndsWord(previous));
}

std::vector<ZoneLine> CutLines(Letters& taken) {
  std::vector<ZoneLine> lines;
  size_t first = 0;
  int top = 0;
  int bottom = 0;
  for (size_t i = 0; i < taken.size(); ++i) {
    if (i == first) {
      top = taken[i].top;
      bottom = Bottom(taken[i]);
      continue;
    }
    if (EndsLine(taken[i - 1]) || StartsNewLine(taken[i - 1], taken[i], top, bottom)) {
      SetLayout(taken[i - 1], POS_LINE_END);
      lines.push_back({first, i});
      first = i;
      top = taken[i].top;
      bottom = Bottom(taken[i]);
    } else {
      top = std::min(top, int{taken[i].top});
      bottom = std::max(bottom, Bottom(taken[i]));
    }
  }
  if (first < taken.size()) lines.push_back({first, taken.size()});
  return lines;
}

// Puts the letters of a joined line in order of their left edges; with sure spaces a PDF word moves as a whole.
void OrderJoinedLine(const ParseContext& context, std::span<LETTER> line) {
  if (std::ranges::is_sorted(line, {}, &LETTER::left)) return;
  if (!context.mode.Has(SURE_SPC)) {
    std::ranges::stable_sort(line, {}, &LETTER::left);
    return;
  }
  std::vector<std::pair<size_t, size_t>> words;
  for (size_t i = 0; i < line.size();) {
    size_t end = i + 1;
    while (end < line.size() && !(context.Ext(line[end - 1]).extFlags & kExtSpaceAfter) && !IsSpace(line[end]) &&
           !IsSpace(line[end - 1])) {
      ++end;
    }
    words.emplace_back(i, end);
    i = end;
  }
  std::ranges::stable_sort(words, {}, [&](const auto& word) { return line[word.first].left; });
  Letters ordered;
  ordered.reserve(line.size());
  for (const auto& [first, end] : words) ordered.insert(ordered.end(), line.begin() + first, line.begin() + end);
  std::ranges::copy(ordered, line.begin());
}

// The top of a line on the page. The lines of a zone are cut and sorted in the frame in which its turned lines read
// across, where a line turned a quarter has its left for its top.
int64_t PageTopOf(const ParseContext& context, const lineparms& line) {
  if (!ReadsTurned(*line.first)) return line.top;
  Letters page_frame(line.first, line.end);
  UnrotateVerticalLetters(context, page_frame);
  return std::ranges::min(page_frame, {}, &LETTER::top).top;
}

// A line turned a quarter among the upright lines of its zone, as a label turned under the last line of a paragraph,
// comes before the first upright line that begins lower on the page than it does: sorted by its left, it came before
// the lines above it. The turned lines keep their order among themselves, and so do the upright ones.
void PlaceTurnedLinesByTheirTop(const ParseContext& context, std::vector<lineparms>& lines) {
  const auto turned = [](const lineparms& line) { return ReadsTurned(*line.first); };
  if (std::ranges::all_of(lines, turned) || std::ranges::none_of(lines, turned)) return;
  std::vector<lineparms> upright, placed;
  std::vector<std::pair<int64_t, lineparms>> waiting;
  for (const lineparms& line : lines) {
    if (turned(line)) {
      waiting.emplace_back(PageTopOf(context, line), line);
    } else {
      upright.push_back(line);
    }
  }
  size_t next = 0;
  for (const lineparms& line : upright) {
    while (next < waiting.size() && waiting[next].first < line.top) placed.push_back(waiting[next++].second);
    placed.push_back(line);
  }
  for (; next < waiting.size(); ++next) placed.push_back(waiting[next].second);
  lines = std::move(placed);
}

void RegroupZone(const ParseContext& context, const Letters& letters, int zone, Letters& out) {
  Letters taken;
  for (size_t at = 0; at < letters.size(); ++at) {
    const LETTER& letter = letters[at];
    if (letter.zone != zone) {
      if (!taken.empty() && letter.zone != kRemovedLetter) taken.back().layout |= letter.layout & kLineAndWordEnd;
      continue;
    }
    bool folded = false;
    for (size_t back = 0; back < std::min(taken.size(), kOverprintWindow) && !folded; ++back) {
      LETTER& earlier = taken[taken.size() - 1 - back];
      const Overprint how = FindOverprint(context, earlier, letter);
      if (how == Overprint::kByOrigin ||
          (how == Overprint::kByOverlap && OverprintedWithItsWord(context, letters, at, earlier))) {
        FoldOverprint(context, earlier, letter, how);
        folded = true;
      } else if (how == Overprint::kNone && OverprintedNarrowGlyph(context, letters, at, earlier)) {
        FoldOverprint(context, earlier, letter, Overprint::kByOverlap);
        folded = true;
      }
    }
    if (!folded) taken.push_back(letter);
  }
  if (taken.empty()) return;
  // A zone of vertical text has its columns in reading order already; read as lines across, its columns would be
  // laid side by side and read a row at a time.
  if (context.vertical && context.Zone(zone).type == ZT_VERTTEXT) {
    SetLayout(taken.back(), POS_LINE_END);
    out.insert(out.end(), taken.begin(), taken.end());
    return;
  }
  const std::vector<ZoneLine> lines = CutLines(taken);
  std::vector<lineparms> params;
  params.reserve(lines.size());
  for (const ZoneLine& line : lines) params.push_back(ParamsOf(taken, line));
  szonelines order(params);
  QuickSortAll(order);
  if (context.vertical) PlaceTurnedLinesByTheirTop(context, params);
  // Join neighbours that lie on one another, then write the lines out.
  for (size_t k = 0; k < params.size();) {
    size_t last = k;
    while (last + 1 < params.size()) {
      const lineparms& earlier = params[last];
      const lineparms& later = params[last + 1];
      const LETTER& end_letter = earlier.end[-1];
      const bool lies_on =
          SameTurn(*earlier.first, *later.first) && earlier.bottom > later.top &&
          (std::abs(int(earlier.bottom) - int(later.bottom)) <= 1 || Right(*later.first) > end_letter.left);
      if (!lies_on) break;
      ++last;
    }
    const size_t start = out.size();
    for (size_t j = k; j <= last; ++j) {
      if (j > k) {
        LETTER& end_letter = out.back();
        const LETTER& next = *params[j].first;
        ClearLayout(end_letter, POS_LINE_END);
        const int gap = next.left - Right(end_letter);
        if (!IsSpace(end_letter) && 2 * gap > std::min(end_letter.textSize, next.textSize)) {
          SetLayout(end_letter, POS_WORD_END);
          context.Ext(end_letter).extFlags |= kExtSureSpace;
        } else if (IsSpace(end_letter)) {
          end_letter.width = static_cast<uint16_t>(gap >= 3 ? gap : 3);
        }
      }
      out.insert(out.end(), params[j].first, params[j].end);
    }
    if (last > k) OrderJoinedLine(context, std::span(out).subspan(start));
    SetLayout(out.back(), POS_LINE_END);
    k = last + 1;
  }
}

}  // namespace

void RegroupPdfZones(const ParseContext& context, Letters& letters) {
  Letters out;
  out.reserve(letters.size());
  for (int zone = 0; zone < context.zone_count; ++zone) RegroupZone(context, letters, zone, out);
  letters = std::move(out);
}

void ClipPdfLettersToImage(const ParseContext& context, Letters& letters) {
  const CImage* image = context.page.GetImage(II_OCR);
  if (!image) return;
  const int width = image->Width();
  const int height = image->Height();
  for (LETTER& letter : letters) {
    if (Right(letter) > width) letter.width = LetterCoordinate(std::max(0, width - letter.left));
    if (Bottom(letter) > height) letter.height = LetterCoordinate(std::max(0, height - letter.top));
  }
}

namespace {

// Takes out a space that ends a line right after another line end.
void DropRepeatedLineEnds(Letters& letters) {
  Letters kept;
  kept.reserve(letters.size());
  for (const LETTER& letter : letters) {
    if (IsSpace(letter) && EndsLine(letter) && !kept.empty() && EndsLine(kept.back())) continue;
    kept.push_back(letter);
  }
  letters = std::move(kept);
}

}  // namespace

void DropUnzonedPdfLetters(const ParseContext& context, Letters& letters) {
  for (LETTER& letter : letters) {
    if (!context.InZone(letter)) continue;
    const FILLINGMETHOD method = context.Zone(letter.zone).fm;
    if (method == FM_BARCODE || method == FM_BARCODE2D) letter.zone = static_cast<uint16_t>(context.zone_count);
  }
  DropRemovedLetters(context, letters, true);
  DropRepeatedLineEnds(letters);
}

namespace {

// The share of the smaller box that a shadow covers, in percent.
int ShadowShare(char16_t code) {
  switch (code) {
    case u'f': return 50;
    case u'i':
    case u'l':
    case u'|':
    case u'I': return 20;
    case u'-': return 15;
    case u'.': return 18;
    default: return 40;
  }
}

// Of two overlapping copies of one glyph, the one that goes.
LETTER& ShadowOf(const ParseContext& context, LETTER& a, LETTER& b) {
  if (context.Ext(a).extFlags & kExtShadow) return a;
  if (context.Ext(b).extFlags & kExtShadow) return b;
  constexpr int kSizeTolerance = 25;
  if (!Within(static_cast<int>(Area(a)), static_cast<int>(Area(b)), kSizeTolerance)) return Area(a) < Area(b) ? a : b;
  // A shadow is drawn offset down and to the right of its glyph.
  return a.left + a.top > b.left + b.top ? a : b;
}

// A pen moved on by this share of its letters' extent across their line, or more, has gone on to the next letter: a
// shadow lies only a little off its glyph.
constexpr int kPenStepShareOfLine = 8;

// Whether the pens of two glyphs lie a letter's step apart. The boxes of slanted glyphs (an italic that the PDF makes
// by its matrix, as browsers and office suites draw a face that has none) reach over their neighbours by the slant,
// so that the boxes of "ll" lie half on one another while their pens stand a letter's width apart.
bool PensStepApart(const ParseContext& context, const LETTER& a, const LETTER& b) {
  const LETTEREXT& first = context.Ext(a);
  const LETTEREXT& second = context.Ext(b);
  if (first.origin == 0 || second.origin == 0) return false;
  const int across = IsVertical(a) ? std::min(a.width, b.width) : std::min(a.height, b.height);
  const int64_t step = across / kPenStepShareOfLine;
  const int64_t dx = first.Origin().x - second.Origin().x;
  const int64_t dy = first.Origin().y - second.Origin().y;
  return step > 0 && dx * dx + dy * dy >= step * step;
}

// Two glyphs drawn one right after the other on one base line, the second set well along from the first, are
// neighbours in a word however tightly it is set, as the two letters of "ll" with narrow tracking are: a shadow is a
// second drawing of its glyph, a little off its place.
bool DrawnInTurn(const ParseContext& context, const LETTER& a, const LETTER& b) {
  const uint32_t first = context.Ext(a).runIndex;
  const uint32_t second = context.Ext(b).runIndex;
  if (first == 0 || second == 0 || a.baseLine != b.baseLine) return false;
  const bool next = first + 1 == second || second + 1 == first;
  return next && (2 * std::abs(a.left - b.left) >= std::min(a.width, b.width) || PensStepApart(context, a, b));
}

// Whether two glyphs stand on base lines half their text's height apart or more, on lines of their own: a shadow lies
// only a little off its glyph, while a tall glyph of a font whose boxes reach far above and below, as TeX's bar of a
// syntax's alternatives, overlaps the same glyph of the next line.
bool OnLinesApart(const LETTER& a, const LETTER& b) {
  if (IsVertical(a) != IsVertical(b)) return false;
  const int size = std::max(a.textSize, b.textSize);
  return size > 0 && 2 * std::abs(a.baseLine - b.baseLine) >= size;
}

bool IsShadowPair(const ParseContext& context, const LETTER& a, const LETTER& b) {
  if (IsSpace(a) || IsSpace(b) || !SameGlyph(context, a, b) || DrawnInTurn(context, a, b) || OnLinesApart(a, b)) {
    return false;
  }
  const int64_t smaller = std::min(Area(a), Area(b));
  return smaller > 0 && 100 * OverlapArea(a, b) > ShadowShare(b.code) * smaller;
}

// How far in the letters' order the copy of a neighbour may stand from the copy of a letter: a run and its shadow
// stand in lines of their own, or, where one line took both, letter by letter beside each other.
constexpr size_t kCopyReach = 3;

// The letters of the word of `at` right beside it in its line, none, one or two.
std::vector<size_t> WordNeighbours(const Letters& letters, const ZoneLine& line, size_t at) {
  std::vector<size_t> neighbours;
  if (at > line.first && !IsSpace(letters[at - 1]) && !EndsWord(letters[at - 1])) neighbours.push_back(at - 1);
  if (at + 1 < line.end && !IsSpace(letters[at + 1]) && !EndsWord(letters[at])) neighbours.push_back(at + 1);
  return neighbours;
}

// Whether a letter that lies on a copy of itself lies there with its word: a shadow is a second drawing of a run of
// text, and a neighbour of the letter then lies on a copy of its own, moved as the letter is. Where a block of text
// shows over a copy of itself set a few columns along, as a slide shows two versions of one code side by side, a
// letter of the one copy now and then falls on the same letter of the other while its neighbours fall on other
// letters: it is a letter of its word, and taking it for a shadow broke the word. A letter alone in its word has no
// neighbour to tell, and is judged by its own overlap.
bool LiesOnCopyWithItsWord(const ParseContext& context, const Letters& letters, const ZoneLine& line, size_t letter,
                           size_t copy) {
  const std::vector<size_t> neighbours = WordNeighbours(letters, line, letter);
  if (neighbours.empty()) return true;
  const size_t from = copy > kCopyReach ? copy - kCopyReach : 0;
  const size_t to = std::min(letters.size(), copy + kCopyReach + 1);
  for (const size_t neighbour : neighbours) {
    if (neighbour == copy) continue;
    for (size_t other = from; other < to; ++other) {
      if (other == copy || other == letter || other == neighbour) continue;
      if (IsShadowPair(context, letters[other], letters[neighbour]) &&
          SameOffset(letters[letter], letters[copy], letters[neighbour], letters[other])) {
        return true;
      }
    }
  }
  return false;
}

// The letters whose boxes overlap a letter's box, found through a grid of square cells laid over the letters: a
// shadow lies on its glyph, and a page of thousands of lines, each of a letter or two, would otherwise have every
// letter compared with the letters of every line whose box meets its line's.
class OverlapGrid {
 public:
  explicit OverlapGrid(const Letters& letters) : letters_(letters) {
    std::vector<int> sizes;
    int right = 0, bottom = 0;
    for (const LETTER& letter : letters) {
      if (Area(letter) == 0) continue;
      sizes.push_back(std::max(letter.width, letter.height));
      right = std::max(right, Right(letter));
      bottom = std::max(bottom, Bottom(letter));
    }
    if (sizes.empty()) return;
    std::ranges::nth_element(sizes, sizes.begin() + sizes.size() / 2);
    cell_ = std::max(kLeastCell, sizes[sizes.size() / 2]);
    // Scattered letters on a large page would make the grid mostly empty cells: coarser cells keep it in proportion
    // to the letters.
    const size_t most_cells = kCellsPerLetter * sizes.size() + kLeastCells;
    while (size_t(right / cell_ + 1) * size_t(bottom / cell_ + 1) > most_cells) cell_ *= 2;
    columns_ = right / cell_ + 1;
    rows_ = bottom / cell_ + 1;
    cells_.resize(size_t(columns_) * rows_);
    for (size_t i = 0; i < letters.size(); ++i) {
      const LETTER& letter = letters[i];
      if (Area(letter) == 0) continue;
      const Span span = SpanOf(letter);
      if (span.Cells() > kMostCellsOfALetter) {
        wide_.push_back(i);
        continue;
      }
      for (int row = span.top; row <= span.bottom; ++row) {
        for (int column = span.left; column <= span.right; ++column) cells_[Cell(column, row)].push_back(i);
      }
    }
  }

  // The letters before `at` whose boxes overlap its box, in their order.
  void EarlierOverlapping(size_t at, std::vector<size_t>& found) const {
    found.clear();
    const LETTER& letter = letters_[at];
    if (Area(letter) == 0 || cells_.empty()) return;
    const auto take = [&](size_t k) {
      if (k < at && OverlapArea(letters_[k], letter) > 0) found.push_back(k);
    };
    const Span span = SpanOf(letter);
    for (int row = span.top; row <= span.bottom; ++row) {
      for (int column = span.left; column <= span.right; ++column) {
        for (const size_t k : cells_[Cell(column, row)]) take(k);
      }
    }
    for (const size_t k : wide_) take(k);
    std::ranges::sort(found);
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }

 private:
  // Cells no smaller than this many pixels, as tiny type would otherwise put a large letter in many of them...
  static constexpr int kLeastCell = 8;
  // ...and at most this many per letter, past a floor for pages of few letters.
  static constexpr size_t kCellsPerLetter = 4;
  static constexpr size_t kLeastCells = 4096;
  // A letter that covers more cells than this, such as a rule drawn as a glyph, is looked at by every query.
  static constexpr int kMostCellsOfALetter = 16;

  struct Span {
    int left, top, right, bottom;  // cells, inclusive
    int Cells() const { return (right - left + 1) * (bottom - top + 1); }
  };
  Span SpanOf(const LETTER& letter) const {
    return {letter.left / cell_, letter.top / cell_, (Right(letter) - 1) / cell_, (Bottom(letter) - 1) / cell_};
  }
  size_t Cell(int column, int row) const { return size_t(row) * columns_ + column; }

  const Letters& letters_;
  int cell_ = kLeastCell;
  int columns_ = 0, rows_ = 0;
  std::vector<std::vector<size_t>> cells_;
  std::vector<size_t> wide_;
};

}  // namespace

void RemoveShadowText(const ParseContext& context, Letters& letters) {
  const std::vector<ZoneLine> lines = LinesOfLetters(letters);
  const OverlapGrid grid(letters);
  std::vector<size_t> overlapping;
  for (size_t l = 0; l < lines.size(); ++l) {
    for (size_t i = lines[l].first; i < lines[l].end; ++i) {
      if (letters[i].zone == kRemovedLetter) continue;
      // Only a letter whose box overlaps this one's can be its glyph or its shadow: those of its own line first, then
      // those of the earlier lines in their order.
      grid.EarlierOverlapping(i, overlapping);
      const auto own_line = std::ranges::lower_bound(overlapping, lines[l].first);
      std::rotate(overlapping.begin(), own_line, overlapping.end());
      for (const size_t k : overlapping) {
        if (letters[i].zone == kRemovedLetter) break;
        if (letters[k].zone == kRemovedLetter || !IsShadowPair(context, letters[k], letters[i])) continue;
        if (!LiesOnCopyWithItsWord(context, letters, lines[l], i, k)) continue;
        ShadowOf(context, letters[k], letters[i]).zone = kRemovedLetter;
      }
    }
  }
  for (size_t k = 0; k < letters.size(); ++k) {
    if (letters[k].zone != kRemovedLetter || !EndsLine(letters[k])) continue;
    // A removed line end passes to the letter before it.
    for (size_t before = k; before > 0; --before) {
      if (letters[before - 1].zone == kRemovedLetter) continue;
      letters[before - 1].layout |= letters[k].layout & kLineAndWordEnd;
      break;
    }
  }
  DropRemovedLetters(context, letters, false);
  DropRepeatedLineEnds(letters);
}

void JoinPdfLines(const ParseContext&, Letters& letters) {
  for (size_t run = 0; run < letters.size();) {
    size_t run_end = run;
    while (run_end < letters.size() && letters[run_end].zone == letters[run].zone) ++run_end;
    const std::vector<ZoneLine> lines = LinesOfLetters(letters, run, run_end);
    // A zone of one line has nothing to join, and its line ends stay as they are.
    if (lines.size() < 2) {
      run = run_end;
      continue;
    }
    for (size_t l = 1; l < lines.size(); ++l) {
      const lineparms previous = ParamsOf(letters, lines[l - 1]);
      const lineparms line = ParamsOf(letters, lines[l]);
      LETTER& last = letters[lines[l - 1].end - 1];
      const LETTER& first = letters[lines[l].first];
      if (SameTurn(last, first) && line.top < previous.bottom && Right(first) > last.left) {
        ClearLayout(last, POS_LINE_END);
        if (IsSpace(last) && last.width == 0 && last.left < first.left) {
          last.width = LetterCoordinate(int64_t{first.left} - last.left);
        }
      }
    }
    for (size_t k = run; k < run_end; ++k) {
      if (IsSpace(letters[k]) && EndsLine(letters[k])) {
        letters[k].width = 0;
        letters[k].spaceCount = 0;
      }
    }
    run = run_end;
  }
}

namespace {

// ---- Vertical text ----

// The letters of one vertical area sorted into columns from right to left, each read from top to bottom; letters of
// one column at one place become one letter that carries the others as alternatives.
class ColumnOrder : public issdata<LETTER, LETTER> {
 public:
  using issdata::issdata;
  int compare(const LETTER& a, const LETTER& b) const override {
    const bool same_column = std::min(Right(a), Right(b)) > std::max(a.left, b.left);
    if (!same_column) return Right(b) - Right(a);
    return a.top - b.top;
  }
  LETTER key_of(const LETTER& element) const override { return element; }
};

bool IsCjkLetter(const LETTER& letter) { return (classifyUni(letter.code) & kUniCjk) != 0; }

void OrderColumns(const ParseContext& context, Letters& area) {
  ColumnOrder order(area);
  QuickSortAll(order);
  Letters joined;
  for (LETTER& letter : area) {
    if (!joined.empty() && Box(joined.back()).left == letter.left && joined.back().top == letter.top &&
        joined.back().width == letter.width && joined.back().height == letter.height && !IsSpace(letter)) {
      const char16_t code[] = {letter.code};
      context.parsed.insertAltern(CLetterCont::Alternatives::kChoices, joined.back(), 255, {code, 1});
      continue;
    }
    joined.push_back(letter);
  }
  for (size_t k = 0; k + 1 < joined.size(); ++k) {
    const bool next_column =
        std::min(Right(joined[k]), Right(joined[k + 1])) <= std::max(joined[k].left, joined[k + 1].left);
    if (next_column) {
      SetLayout(joined[k], kLineAndWordEnd);
    } else if (IsCjkLetter(joined[k]) && IsCjkLetter(joined[k + 1])) {
      // A text layer gives each glyph of vertical writing as a line of its own; the column is one line, and CJK
      // characters stand without spaces.
      ClearLayout(joined[k], kLineAndWordEnd);
    }
  }
  if (!joined.empty()) SetLayout(joined.back(), POS_LINE_END);
  area = std::move(joined);
}

// The vertical cell of a table zone that holds the letter, or the cell count.
int CellOf(const CZone& zone, const LETTER& letter) {
  const auto cells = zone.table->Cells();
  for (size_t c = 0; c < cells.size(); ++c) {
    if (MostlyIn(letter, CellOnPage(zone, cells[c]))) return static_cast<int>(c);
  }
  return static_cast<int>(cells.size());
}

}  // namespace

void RegroupVerticalText(const ParseContext& context, Letters& letters) {
  Letters out;
  out.reserve(letters.size());
  std::vector<bool> done(letters.size(), false);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (done[i]) continue;
    const LETTER& letter = letters[i];
    if (!context.InZone(letter)) {
      out.push_back(letter);
      continue;
    }
    const CZone& zone = context.Zone(letter.zone);
    const bool table = zone.type == ZT_TABLE && zone.table;
    if (zone.type != ZT_VERTTEXT && !table) {
      out.push_back(letter);
      continue;
    }
    // The whole area of the letter's zone, or of its cell, in one go.
    const int cell = table ? CellOf(zone, letter) : -1;
    const bool vertical_cell = table && cell < zone.table->GetCellNumber() &&
                               zone.table->Cells()[static_cast<size_t>(cell)].type == ZT_VERTTEXT;
    if (table && !vertical_cell) {
      out.push_back(letter);
      continue;
    }
    Letters area;
    for (size_t k = i; k < letters.size(); ++k) {
      if (done[k] || letters[k].zone != letter.zone || (table && CellOf(zone, letters[k]) != cell)) continue;
      area.push_back(letters[k]);
      area.back().cellIndex = static_cast<uint16_t>(std::max(cell, 0));
      done[k] = true;
    }
    OrderColumns(context, area);
    out.insert(out.end(), area.begin(), area.end());
  }
  letters = std::move(out);
}

}  // namespace velmora
