/*
 * Holds recognised words to the dictionary section of their zone: a word that the zone does not
 * accept is rewritten to a similar section word or marked as doubtful. MatchSections turns the
 * zones into checks, indexed by zone number, and walks the letters word by word.
 * ReplaceByNearestWord scores the candidates by alignment, lets Rewritten build the new letters
 * and reports the new length, by which the walk goes on. A separate pass then rejects characters
 * outside the zone's character set.
 */
#include "recognition/post/strict.h"

#include <velmora/characters.h>

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "engine/spell_settings.h"
#include "geometry/rect.h"
#include "page/characters/page_characters.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "text/align_strings.h"

namespace velmora {
namespace {

// In ZONE.chk_ctrl.
constexpr uint32_t kCheckSection = 0x1;
constexpr uint32_t kCheckBesideVerticalDictionaries = 0x8;
constexpr uint32_t kDefaultCharacterSet = 1;

// The section is a view that owns no text, so the zones must stay in place while their checks are
// in use.
struct ZoneCheck {
  bool checked = false;
  std::string_view section;
  std::vector<SectionWord> words;  // only these may appear; none when the zone is not strict
};

// A zone with a check function but no section is still checked; its word list stays empty, so a
// refused word can only be marked, not rewritten.
ZoneCheck CheckOf(const CZone& zone) {
  ZoneCheck check;
  if (sts_SpellLang != LANG_NO && !(zone.chk_ctrl & kCheckSection)) return check;
  if (HasVerticalDictionaries() && !(zone.chk_ctrl & kCheckBesideVerticalDictionaries)) return check;
  check.section = ViewOfField(zone.chk_sect);
  check.checked = !check.section.empty() || zone.chkfn;
  if (check.checked && !zone.chkfn) check.words = UserSectionWords(check.section);
  // Only the last entry is looked at. If it is a pattern, the list is emptied, and refused words
  // are marked instead of being forced to a listed word.
  if (!check.words.empty() && check.words.back().is_pattern) check.words.clear();
  return check;
}

std::u16string TextOf(std::span<const LETTER> letters) {
  std::u16string text;
  for (const LETTER& letter : letters) text += letter.code;
  return text;
}

// Works character by character and so keeps the length, which lets alignment codes made from
// upper-case text index the original text.
std::u16string UpperCase(std::u16string text) {
  for (char16_t& character : text) ChrUConv2Upper(&character);
  return text;
}

// Equal characters over all characters read plus those that only the candidate has. "c1ub" against
// "club" gives 3/4; "cat" against "cart" gives 3/(3+1), also 0.75.
double Similarity(const Alignment& codes) {
  const auto matches = std::ranges::count(codes.a, kEditEqual);
  const auto compared = std::ssize(codes.a) + std::ranges::count(codes.b, kEditInserted);
  return static_cast<double>(matches) / static_cast<double>(compared);
}

// The stretches that differ, a lone match between two of them included.
void MarkDifferences(std::string& codes) {
  std::ranges::replace(codes, kEditInserted, kEditSubstituted);
  for (size_t i = 1; i + 1 < codes.size(); ++i) {
    if (codes[i - 1] == kEditSubstituted && codes[i + 1] == kEditSubstituted) codes[i] = kEditSubstituted;
  }
}

// The copy keeps the pattern's other properties, but not its choices and suggestions, which belong
// to the character that was replaced.
LETTER Replacement(LETTER pattern, const RECT& box, char16_t code) {
  SetBox(pattern, box);
  pattern.code = code;
  pattern.uncertainty = pattern.cntChoices = pattern.cntSuggestions = 0;
  pattern.choiceOffset = pattern.suggestionOffset = 0;
  return pattern;
}

// Yields one letter for each character of the target. Matching letters are kept as read, including
// their case; in a differing stretch, each new letter gets the box around all letters read there.
// For "c1ub" and "club", c, u and b stay, and l takes the box of the 1.
std::vector<LETTER> Rewritten(std::span<const LETTER> word, std::u16string_view target, Alignment codes) {
  MarkDifferences(codes.a);
  MarkDifferences(codes.b);
  std::vector<LETTER> result;
  for (size_t a = 0, b = 0; a < word.size() || b < target.size();) {
    const size_t end_a = std::min(codes.a.find(kEditEqual, a), word.size());
    const size_t end_b = std::min(codes.b.find(kEditEqual, b), target.size());
    if (end_a == a && end_b == b) {
      const bool paired = a < word.size() && b < target.size();
      if (paired) result.push_back(word[a]);
      if (!paired && b < target.size()) result.push_back(Replacement(word.back(), Box(word.back()), target[b]));
      a += a < word.size();
      b += b < target.size();
      continue;
    }
    // Letters that the reading lacks altogether get no width.
    const LETTER& pattern = word[std::min(a, word.size() - 1)];
    RECT box = {pattern.left, pattern.top, pattern.left, Bottom(pattern)};
    for (; a < end_a; ++a) box = BoundingBox(box, Box(word[a]));
    for (; b < end_b; ++b) result.push_back(Replacement(pattern, box, target[b]));
  }
  // Kept letters and copied patterns may carry end flags into the middle of the word, so they are
  // all cleared, and the new last letter takes over the layout of the old one.
  for (LETTER& letter : result) ClearLayout(letter, POS_END_MASK | POS_WORD_END);
  result.back().layout = word.back().layout;
  return result;
}

// Raises the uncertainty to at least 100: 40 becomes 100, while 120 stays.
void MarkSuspicious(std::span<LETTER> word) {
  constexpr int kDoubtful = 100;
  for (LETTER& letter : word) {
    SetUncertainty(letter, std::max(Uncertainty(letter), kDoubtful));
    SetSuspect(letter, true);
  }
}

void MatchSections(CPage& page) {
  std::vector<ZoneCheck> checks;
  for (const auto& zone : page.OCRZones()) checks.push_back(CheckOf(*zone));

  CLetterCont& letters = page.GetLetters();
  // The count is read anew on each round, because a replacement can lengthen or shorten the word
  // and the container with it.
  for (int first = 0, count = 1; first < letters.Count(); first += count) {
    count = 1;
    // A letter that itself ends a word here is a one-letter word, which is left unchecked.
    if (IsSpace(letters[first]) || EndsWord(letters[first]) || letters[first].zone >= checks.size()) continue;
    while (first + count < letters.Count() && !EndsWord(letters[first + count - 1])) ++count;
    const std::span<LETTER> word = letters.Letters().subspan(first, count);
    const ZoneCheck& check = checks[word[0].zone];
    const auto in_section = [&](const LETTER& l) {
      return l.zone < checks.size() && checks[l.zone].section == check.section;
    };
    // A word may run across zones if they share the section; otherwise it stays as read.
    if (!check.checked || !std::ranges::all_of(word, in_section)) continue;
    if (ZoneAcceptsWord(page, word[0].zone, TextOf(word))) continue;
    // A successful replacement deletes the letters that `word` views, so the span may be used
    // afterwards only when the call returned false.
    if (!ReplaceByNearestWord(letters, first, count, check.words, sts_OcrMgrStrictPrecision)) MarkSuspicious(word);
  }
}

void RejectDisabledCharacters(CPage& page) {
  for (LETTER& letter : page.GetLetters()) {
    const CZone* zone = page.OCRZone(letter.zone);
    // Masks 0 and 1 set no restriction.
    if (!zone || zone->charSetMask <= kDefaultCharacterSet || IsSpace(letter)) continue;
    if (zone->charSetMask & ChrPageUIsEnabledInSet(page, letter.code)) continue;
    letter.code = CODE_REJECTED;
    letter.uncertainty = UNC_REJECTED;
  }
}

}  // namespace

bool ReplaceByNearestWord(CLetterCont& letters, int first, int& count, std::span<const SectionWord> words,
                          double precision) {
  const std::span<const LETTER> word = letters.Letters().subspan(first, count);
  const std::u16string read = UpperCase(TextOf(word));
  const SectionWord* nearest = nullptr;
  Alignment codes;
  // The score must be strictly greater, so with a precision of 0 or less a candidate without a
  // single match still loses. Among equal scores the first candidate wins.
  double best = std::max(precision, 0.0);
  for (const SectionWord& candidate : words) {
    if (candidate.is_pattern) continue;
    Alignment alignment = AlignStrings(read, UpperCase(candidate.text), {.separators = u""});
    if (const double score = Similarity(alignment); score > best) {
      best = score;
      nearest = &candidate;
      codes = std::move(alignment);
    }
  }
  // A score of 1 means that the word differs at most in case; it counts as found and its letters
  // stay untouched.
  if (!nearest || best == 1) return nearest != nullptr;

  // Must be built before the deletion, since `word` views the letters in the container.
  const std::vector<LETTER> rewritten = Rewritten(word, nearest->text, std::move(codes));
  letters.DeleteLetters(first, count);
  count = 0;
  for (const LETTER& letter : rewritten) letters.InsertLetter(first + count++, letter);
  return true;
}

// The character sets are enforced even when strict matching is off, and after it, so that letters
// it has put in are tested too.
void DoStrict(CPage& page) {
  if (!sts_OcrMgrDisableStrict && sts_SpellEnabled && HasUserDictionary()) MatchSections(page);
  RejectDisabledCharacters(page);
}

}  // namespace velmora
