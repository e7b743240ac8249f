/*
 * Decides from an object's text, its height and its place in the line whether it is a drop
 * capital, a small closing mark or a bullet. The height tests compare an object with its neighbour
 * or with its own capital height, so they do not depend on the scan's resolution. The functions
 * keep no state and change nothing in the result; where a needed neighbour does not exist, the
 * answer is false.
 */
#include "vote/spellagent/symbol_tests.h"

#include <velmora/characters.h>

#include <cstdlib>

#include "vote/spellagent/review_tables.h"

namespace velmora {

using namespace spellagent;

namespace {

// A drop capital is more than two and a half times as tall as the letters beside it, but not thirteen times.
constexpr double kDropCapitalMinRatio = 2.5;
constexpr int kDropCapitalMaxRatio = 13;

bool isOpeningQuote(char16_t c) { return c == u'"' || c == u'\'' || c == u'`' || c == u'\u201E' || c == u'\u201C'; }

// The second look back lets one object, such as an opening quote, stand between the line end and
// the initial.
bool startsLine(const CVoteRes& res, int pos) {
  return pos == 0 || endsLine(res, pos - 1) || (pos >= 2 && endsLine(res, pos - 2));
}

}  // namespace

bool isDropCapital(const CVoteRes* res, int pos) {
  if (!res || pos < 0 || pos + 1 >= count(*res)) return false;
  const CVoteRes& r = *res;
  int n = count(r);
  if (!startsLine(r, pos)) return false;
  int initial = pos;
  char16_t c = firstChar(r, pos);
  if (!isLetterOrDigit(c)) {
    // After an opening quote only a letter can be the initial; a quoted digit is refused.
    if (!isOpeningQuote(c) || pos + 2 >= n || !ChrUIsAlpha(firstChar(r, pos + 1))) return false;
    initial = pos + 1;
    c = firstChar(r, initial);
  }
  // Index of an object that must still exist, so an initial close to the end of the result is
  // refused.
  int needed = initial + 3;
  if (ChrUIsDigit(c) && initial + 2 < n && ChrUIsDigit(firstChar(r, initial + 1))) {
    // Two digits of one height are one initial number: its second digit is the one to measure.
    if (std::abs(height(r, initial) - height(r, initial + 1)) < height(r, initial) / 5) {
      needed = initial + 4;
      ++initial;
    }
  }
  if (needed >= n) return false;
  int follower = initial + 1;
  char16_t f = firstChar(r, follower);
  // A stop or comma after the initial is stepped over, because its small height would make almost
  // any initial look huge.
  if (f == u'.' || f == u',') f = firstChar(r, ++follower);
  if (!inside(r, follower) || !isLetterOrDigit(f)) return false;
  int h = height(r, initial);
  int g = height(r, follower);
  // Both bounds are exclusive: beside a letter 20 high the initial must be above 50 and below 260.
  // A follower of height 0 fails the upper bound, so a missing box gives no drop capital.
  return h > kDropCapitalMinRatio * g && kDropCapitalMaxRatio * g > h;
}

bool hasSmallTrailingMark(const CVoteRes& res, const CVChrExpert& chr, int wordStart, std::u16string_view text,
                          const wc& census) {
  int len = static_cast<int>(text.size());
  auto holder = [&](size_t index) { return res.GetObjFromString(static_cast<int>(index), wordStart); };
  if (census.marks > 0) {
    size_t at = text.find_first_of(u"\u00A9\u00AE");
    if (at != std::u16string_view::npos && static_cast<int>(at) + 2 >= len) {
      int o = holder(at);
      // With a capital height of 40, the sign must be lower than 30 to count as small.
      if (inside(res, o) && 3 * capitalHeight(res, o) / 4 > height(res, o)) return true;
    }
  }
  if (census.degrees > 0) {
    size_t at = text.find(u'\u00B0');
    if (at != std::u16string_view::npos && static_cast<int>(at) + 3 >= len && at > 0) {
      // The unit may lie in the next word, so the text behind the sign is taken from the whole
      // pool and not from this word: both "20°C" and "20° C" are found.
      int offset = textOffset(res, wordStart) + static_cast<int>(at) + 1;
      std::u16string_view after(pool(res) + offset, static_cast<size_t>(std::max(0, poolLength(res) - offset)));
      auto scale = [](char16_t s) { return s == u'C' || s == u'F' || s == u'K'; };
      bool unit = (!after.empty() && scale(after[0])) || (after.size() > 1 && after[0] == u' ' && scale(after[1]));
      int o = holder(at);
      // A small degree sign after a letter settles nothing: a trade mark may still follow.
      if (unit && inside(res, o) && 2 * capitalHeight(res, o) / 3 > height(res, o) && chr.IsDigit(text[at - 1])) {
        return true;
      }
    }
  }
  if (census.tmPairs > 0) {
    size_t p = 0;
    while (p < text.size() && text[p] != u'T' && !(p + 1 < text.size() && text[p + 1] == u'M')) ++p;
    if (p < text.size() && static_cast<int>(p) + 3 >= len) {
      int o = holder(p);
      if (inside(res, o) && o + 1 < count(res)) {
        auto small = [&](int i) { return height(res, i) < 3 * capitalHeight(res, i) / 4; };
        // Both letters must be small; a capital T before a small M is no trade mark.
        if (small(o) && small(o + 1)) return true;
      }
    }
  }
  return false;
}

bool isBulletWord(const CVoteRes& res, int i, std::u16string_view text) {
  switch (text.size()) {
    case 1: return isBulletSign(text[0]);
    case 2:
      if ((isBulletSign(text[0]) && text[1] == u' ') || (text[0] == u' ' && isBulletSign(text[1]))) return true;
      // A letter o is a bullet only at a line start, as elsewhere it may be an ordinary word or a
      // zero.
      return (text[0] == u'o' || text[0] == u'O') && text[1] == u' ' && (i == 0 || endsLine(res, i - 1));
    case 3: return text[0] == u' ' && isBulletSign(text[1]) && text[2] == u' ';
    default: return false;
  }
}

}  // namespace velmora
