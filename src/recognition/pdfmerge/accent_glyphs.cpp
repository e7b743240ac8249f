// Accents that a PDF draws as glyphs of their own over their letters, as TeX does in the default encoding of its text
// fonts: the diaeresis of "Zürich" is a glyph of its own, kerned back over the "u". The text layer then reads "Z¨urich"
// where the page shows one letter; the accent and its letter become the one letter that Unicode composes of them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/parse_context.h"
#include "support/unicode.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

struct SpacingAccent {
  char16_t glyph;  // the text of the accent's glyph
  char16_t mark;   // the combining mark that it stands for
};

// The spacing accents of text fonts, with the ASCII circumflex and tilde that TeX's text fonts put in their place.
constexpr std::array<SpacingAccent, 14> kSpacingAccents = {{
    {u'\u00A8', u'\u0308'},  // diaeresis
    {u'\u00B4', u'\u0301'},  // acute
    {u'\u0060', u'\u0300'},  // grave
    {u'\u02C6', u'\u0302'},  // circumflex
    {u'^', u'\u0302'},
    {u'\u02DC', u'\u0303'},  // tilde
    {u'~', u'\u0303'},
    {u'\u00AF', u'\u0304'},  // macron
    {u'\u02D8', u'\u0306'},  // breve
    {u'\u02D9', u'\u0307'},  // dot above
    {u'\u02DA', u'\u030A'},  // ring
    {u'\u02DD', u'\u030B'},  // double acute
    {u'\u02C7', u'\u030C'},  // caron
    {u'\u00B8', u'\u0327'},  // cedilla
}};
constexpr char16_t kCombiningCedilla = u'\u0327';
constexpr char16_t kDotlessI = u'\u0131';
constexpr char16_t kDotlessJ = u'\u0237';

// Composing stops after this many accents on one letter; more are not a letter of any script.
constexpr int kMostAccentsOnALetter = 3;

std::optional<char16_t> CombiningMarkOf(char16_t glyph) {
  const auto* found = std::ranges::find(kSpacingAccents, glyph, &SpacingAccent::glyph);
  if (found == kSpacingAccents.end()) return std::nullopt;
  return found->mark;
}

// The letter that `mark` makes of `base`, when Unicode has it as one character. A dotless i or j is the form that
// carries an accent above in TeX's fonts: with one it is the accented i or j.
std::optional<char16_t> Composed(char16_t base, char16_t mark) {
  if (mark != kCombiningCedilla) {
    if (base == kDotlessI) base = u'i';
    if (base == kDotlessJ) base = u'j';
  }
  const std::u16string composed = compose_uni(std::u16string{base, mark});
  if (composed.size() != 1) return std::nullopt;
  return composed.front();
}

constexpr int kUpright = 0;
int OrientationOf(const LETTER& letter) { return (letter.layout & POS_VERTICAL_MASK) >> POS_DIR_SHIFT; }

// The letters that one glyph states, such as the two of a ligature, share their place in the content order.
bool SameGlyph(const ParseContext& context, const LETTER& a, const LETTER& b) {
  const uint32_t run = context.Ext(a).runIndex;
  return run != 0 && run == context.Ext(b).runIndex;
}

// A glyph that states the one letter at index `i` alone.
bool IsWholeGlyph(const ParseContext& context, std::span<const LETTER> letters, size_t i) {
  return !(i > 0 && SameGlyph(context, letters[i - 1], letters[i])) &&
         !(i + 1 < letters.size() && SameGlyph(context, letters[i], letters[i + 1]));
}

int HorizontalOverlap(const LETTER& a, const LETTER& b) {
  return std::min(Right(a), Right(b)) - std::max<int>(a.left, b.left);
}

// The accent is drawn over the letter, above or below it: most of the width of the narrower of the two lies over the
// other, and the accent stands no farther from the letter than the letter is tall. A narrow letter such as the
// dotless i of a sans-serif face can be narrower than its accent, which then reaches past it on both sides. The
// boxes of a text layer reach from the font's ascent to its descent, so that the accent's box covers its letter's
// rather than standing above it.
bool LiesOver(const LETTER& accent, const LETTER& letter) {
  const int apart = std::max(accent.top, letter.top) - std::min(Bottom(accent), Bottom(letter));
  const int narrower = std::min<int>(accent.width, letter.width);
  return narrower > 0 && 2 * HorizontalOverlap(accent, letter) > narrower && apart < letter.height;
}

// What the accent at index `accent` makes of its neighbour at index `letter`, when it lies over it.
std::optional<char16_t> AccentedNeighbour(const ParseContext& context, std::span<const LETTER> letters, size_t accent,
                                          size_t letter) {
  const LETTER& mark = letters[accent];
  const LETTER& base = letters[letter];
  const LETTER& first = letters[std::min(accent, letter)];
  if (IsSpace(base) || EndsLine(first) || OrientationOf(base) != kUpright || OrientationOf(mark) != kUpright) {
    return std::nullopt;
  }
  if ((context.Ext(base).extFlags & kExtSpacePlaceholder) || (classifyUni(base.code) & kUniLetter) == 0 ||
      !IsWholeGlyph(context, letters, letter) || !LiesOver(mark, base)) {
    return std::nullopt;
  }
  return Composed(base.code, *CombiningMarkOf(mark.code));
}

// The letter's glyph code followed by the accent's: the code string by which the composed letter is known to the
// analysis of the page's codes, the same wherever the font draws this letter with this accent.
void JoinGlyphCodes(const ParseContext& context, LETTER& letter, const LETTER& accent) {
  const std::vector<std::u16string_view> own = context.parsed.Choices(letter);
  const std::vector<std::u16string_view> accents = context.parsed.Choices(accent);
  std::u16string joined(own.empty() ? u"" : own.front());
  if (!accents.empty()) joined += accents.front();
  if (joined.empty()) return;
  letter.choiceOffset = 0;
  letter.cntChoices = 0;
  context.parsed.AddChoice(letter, joined);
}

// The word end between the pair and its neighbour outside it was measured from the accent's edge. Where that edge
// lies inside the letter, as that of a narrow accent centred over a wide letter does, the gap that the letter leaves
// is narrower, and the word end goes when that gap is no word gap: no wider than a tenth of the em, which the text
// size (the height above the base line) is about seven tenths of.
constexpr int kLeastWordGapPerMilleOfTextSize = 140;

void JudgeOuterWordEnd(const ParseContext& context, LETTER& before, const LETTER& after, int measured_gap) {
  if (!EndsWord(before) || EndsLine(before) || IsSpace(before) || IsSpace(after) || before.zone == kRemovedLetter ||
      after.zone == kRemovedLetter) {
    return;
  }
  const int gap = after.left - Right(before);
  const int height = std::max(before.textSize, after.textSize);
  if (gap >= measured_gap || int64_t{1000} * gap > int64_t{kLeastWordGapPerMilleOfTextSize} * height) return;
  ClearLayout(before, POS_WORD_END);
  context.Ext(before).extFlags &= ~kExtSpaceAfter;
}

// The letter takes the accent's place in the content order as well as its own: the ends of words and lines and the
// space marks after the pair are those of its second glyph.
void ComposeInto(const ParseContext& context, Letters& letters, size_t letter_at, size_t accent_at, char16_t composed) {
  constexpr uint16_t kEnds = POS_LINE_END | POS_WORD_END | POS_PARA_END | POS_ZONE_END;
  LETTER& letter = letters[letter_at];
  const LETTER& accent = letters[accent_at];
  LETTEREXT& ext = context.Ext(letter);
  const LETTEREXT& accent_ext = context.Ext(accent);
  if (accent_at > letter_at) {
    letter.layout = static_cast<uint16_t>((letter.layout & ~kEnds) | (accent.layout & kEnds));
    ext.extFlags = (ext.extFlags & ~kExtSpaceAfter) | (accent_ext.extFlags & kExtSpaceAfter);
    if (accent_at + 1 < letters.size()) {
      JudgeOuterWordEnd(context, letter, letters[accent_at + 1], letters[accent_at + 1].left - Right(accent));
    }
  } else if (accent_at > 0) {
    JudgeOuterWordEnd(context, letters[accent_at - 1], letter, accent.left - Right(letters[accent_at - 1]));
  }
  ext.extFlags |= accent_ext.extFlags & kExtStatedText;
  JoinGlyphCodes(context, letter, accent);
  letter.code = composed;
}

// One sweep over the letters; true when an accent joined its letter.
bool ComposeOnce(const ParseContext& context, Letters& letters) {
  bool composed_any = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    const LETTER& accent = letters[i];
    if (!CombiningMarkOf(accent.code) || accent.zone == kRemovedLetter || !IsWholeGlyph(context, letters, i)) continue;
    // The letter after the accent first, as TeX draws it; the one before when it lies more fully under the accent.
    const bool has_next = i + 1 < letters.size() && letters[i + 1].zone != kRemovedLetter;
    const bool has_previous = i > 0 && letters[i - 1].zone != kRemovedLetter;
    const std::optional<char16_t> next = has_next ? AccentedNeighbour(context, letters, i, i + 1) : std::nullopt;
    const std::optional<char16_t> previous =
        has_previous ? AccentedNeighbour(context, letters, i, i - 1) : std::nullopt;
    if (!next && !previous) continue;
    const bool take_previous =
        previous && (!next || HorizontalOverlap(accent, letters[i - 1]) > HorizontalOverlap(accent, letters[i + 1]));
    ComposeInto(context, letters, take_previous ? i - 1 : i + 1, i, take_previous ? *previous : *next);
    letters[i].zone = kRemovedLetter;
    composed_any = true;
  }
  std::erase_if(letters, [](const LETTER& letter) { return letter.zone == kRemovedLetter; });
  return composed_any;
}

}  // namespace

void ComposeAccentGlyphs(const ParseContext& context, Letters& letters) {
  for (int sweep = 0; sweep < kMostAccentsOnALetter && ComposeOnce(context, letters); ++sweep) {
  }
}

}  // namespace velmora
