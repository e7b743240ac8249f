/*
 * Judges tokens by counting character classes and checking where their separators and digits
 * stand, with word lists for months, phone labels and web names. Numbers are tested in two steps:
 * the shape of the groups first, then the text just before the token, which can overrule the
 * shape. The digit-group test walks the other result's words over the same stretch and lets each
 * word vote, calling the number test and the agent for it. The web and mail tests need no context
 * and look only at the token or run itself.
 */
#include "vote/spellagent/token_tests.h"

#include <velmora/characters.h>

#include <algorithm>
#include <array>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

constexpr std::array<std::u16string_view, 26> kMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"July", u"Aug", u"Sept", u"Oct", u"Nov", u"Dec",
    u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN", u"JUL", u"JULY", u"AUG", u"SEPt", u"OCT", u"NOV", u"DEC"};

constexpr std::array<std::u16string_view, 17> kPhoneWords = {u"Tel",    u"TEL", u"tel", u"Fax",  u"FAX",   u"fax",
                                                             u"Tlx",    u"TLX", u"tlx", u"Call", u"Phone", u"Admin",
                                                             u"Facsim", u"TEL", u"FAX", u"TLX",  u"CALL"};

constexpr std::array<std::u16string_view, 43> kWebWords = {
    u"www", u"http", u"html", u"info", u"coop", u"htm", u"com", u"org", u"gov", u"net", u"edu",
    u"int", u"mil",  u"pro",  u"biz",  u"co",   u"cc",  u"ws",  u"uk",  u"us",  u"hu",  u"de",
    u"dk",  u"fr",   u"it",   u"es",   u"pt",   u"jp",  u"ru",  u"ro",  u"be",  u"gr",  u"no",
    u"mx",  u"nl",   u"pl",   u"tr",   u"tw",   u"at",  u"tv",  u"se",  u"asp", u"cgi"};

// Mail addresses name a domain: the web words without the leading www, http and html.
constexpr int kFirstDomainWord = 3;

// How many characters before a token are searched for a month or phone word.
constexpr int kContextLength = 16;
// Digit groups of thousands: a separator stands 4 characters after the one before it.
constexpr int kGroupStep = 4;
constexpr int kMaxSeparators = 16;
constexpr int kMaxWebToken = 126;
constexpr int kMaxWordEnds = 16;
// A run of more objects than this is long enough to be a spaced number rather than a year or a code.
constexpr int kLongDigitRun = 7;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool startsWithCentury(std::u16string_view s) { return s.starts_with(u"19") || s.starts_with(u"20"); }

// Finds a word anywhere in the text, also inside a longer one, and distinguishes case.
bool containsAny(std::u16string_view text, std::span<const std::u16string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::u16string_view w) { return text.find(w) != std::u16string_view::npos; });
}

struct Separator {
  int kind;  // 0 period, 1 comma
  int position;
};

// kRefused: the separators rule out a number whatever the context says.
enum class Shape { kNumber, kNotNumber, kRefused };

// The shape of the digit groups and separators, without looking at the context.
Shape numberShape(std::u16string_view token, const wc& census) {
  int n = static_cast<int>(token.size());
  std::vector<Separator> seps;
  bool periodSeen = false;
  for (int i = 0; i < n; ++i) {
    char16_t c = token[i];
    if (c == u',') {
      // The list stops at 16 separators, but the scan goes on, so the refusals below still see the
      // later ones.
      if (static_cast<int>(seps.size()) < kMaxSeparators) seps.push_back({1, i});
      // A comma after a period is accepted only as the last character: "1.5," goes on, "1.5,2" is
      // refused.
      if (periodSeen && i != n - 1) return Shape::kRefused;
      // "3,1998" is a list of a number and a year, not one number.
      if (i + 4 < n && startsWithCentury(token.substr(i + 1)) && isDigit(token[i + 3]) && isDigit(token[i + 4]))
        return Shape::kRefused;
    } else if (c == u'.') {
      if (static_cast<int>(seps.size()) < kMaxSeparators) seps.push_back({0, i});
      periodSeen = true;
    }
  }
  if (seps.empty()) return census.digits == n ? Shape::kNumber : Shape::kNotNumber;
  if (seps.size() == 1 && census.commas == 1) {
    int at = seps.front().position;
    // A single comma must close the token or have exactly three characters after it: in "1,234" it
    // stands at 1, which is 5 - 4, while "12,5" fails.
    return at == n - 1 || at == n - kGroupStep ? Shape::kNumber : Shape::kNotNumber;
  }
  // A closing separator belongs to the sentence, not the number. The census still counts it, so
  // from here on counted can be smaller than the sum of periods and commas.
  if (!seps.empty() && seps.back().position == n - 1) seps.pop_back();
  int counted = static_cast<int>(seps.size());
  auto stepsOfFour = [&]() {
    for (int k = 1; k < counted; ++k)
      if (seps[k].position - seps[k - 1].position != kGroupStep) return false;
    return true;
  };
  // Two periods must be four apart: "1.234.567" has them at 1 and 5 and falls through to a number,
  // "1.2.3" has them at 1 and 3 and is none.
  if (census.periods > 1) {
    if (counted == 2 && census.periods == 2 && seps[1].position - seps[0].position != kGroupStep &&
        seps[1].position != n - 1)
      return Shape::kNotNumber;
  } else if (census.commas >= 2) {
    // At most three separators, all four apart. "1,234,567.89" passes with separators at 1, 5 and
    // 9.
    return counted <= 3 && stepsOfFour() ? Shape::kNumber : Shape::kNotNumber;
  } else if (census.periods == 1 && counted == 2 && census.commas == 1) {
    if (!stepsOfFour()) return Shape::kNotNumber;
  }
  // Digits with one period: "12.5" is a number, while "12." is not, since its period may end a
  // sentence.
  if (census.periods == 1 && census.digits + 1 == n) {
    return token.back() == u'.' ? Shape::kNotNumber : Shape::kNumber;
  }
  return Shape::kNumber;
}

}  // namespace

// Combines the shape with the 16 characters before the token. A refused shape is final; otherwise
// a month word decides first, then a phone word, and only without either does the shape itself
// count.
bool isNumberInContext(std::u16string_view token, const wc& census, int offset, std::u16string_view text) {
  int n = static_cast<int>(token.size());
  if (n < 1) return false;
  // A token of nothing but periods is accepted before the digit check, which would reject it.
  if (census.periods == n) return true;
  int known = census.digits + census.periods + census.dashes + census.commas + census.brackets + census.letters +
              census.currencies + census.percents;
  if (census.digits == 0 || known < n) return false;
  const Shape verdict = numberShape(token, census);
  if (verdict == Shape::kRefused) return false;
  bool shape = verdict == Shape::kNumber;
  // The window must lie wholly inside the text. A token with fewer than 16 characters before it is
  // therefore rejected, and an offset past the end never reaches substr, which would throw.
  if (offset < kContextLength || offset > static_cast<int>(text.size())) return false;
  std::u16string_view context = text.substr(offset - kContextLength, kContextLength);
  if (!containsAny(context, kMonths)) {
    if (!containsAny(context, kPhoneWords)) return shape;
    // After a phone word only digits within two brackets pass, such as "(020)": three digits plus
    // two is its length of 5.
    return census.brackets == 2 && census.digits + 2 == n;
  }
  // After a month, a short token is taken as a day, such as "5" or "12.", and a longer one must
  // begin with a year: "1998" passes, "2512" does not.
  if (n < 4) return census.digits + census.periods == n;
  return isDigit(token[2]) && isDigit(token[3]) && startsWithCentury(token);
}

namespace {

// Accepts a year of four digits with at most two extra characters, such as "1998s", "(1998" or
// "(1998)". The test on the second and third characters also lets another leading character stand
// before a year that starts with 20.
bool isYearToken(std::u16string_view t, const wc& census) {
  auto punct = [](char16_t c) { return ChrUIsPunct(c); };
  std::u16string_view body = t.starts_with(u"(") ? t.substr(1) : t;
  bool yearStart = startsWithCentury(body) || (t.size() >= 3 && t[1] == u'2' && t[2] == u'0');
  if (!yearStart || census.digits != 4) return false;
  switch (t.size()) {
    case 4: return true;
    case 5: return punct(t[4]) || t[4] == u's' || t[4] == u')' || t[0] == u'(';
    case 6: return punct(t[5]) && (t[4] == u's' || t[0] == u'(');
    default: return false;
  }
}

}  // namespace

bool isDigitGroupContext(CVAgentSpell& agent, const Side& side, const CVoteRes& x, int first, int n, int position,
                         int& mappedEnd) {
  // The side is found by address, so x must be the agent's own result object; a copy of A would be
  // treated as B.
  bool xIsA = &x == agent.resultA();
  const CVoteRes* yPtr = xIsA ? agent.resultB() : agent.resultA();
  if (!yPtr || n < 1) return false;
  const CVoteRes& y = *yPtr;
  const Side& ySide = xIsA ? agent.sideBA() : agent.sideAB();
  CVChrExpert chr;
  std::u16string_view xText = runText(x, first, first + n);
  wc xCensus;
  chr.MapWord(xText.data(), static_cast<int>(xText.size()), &xCensus);
  bool year = isYearToken(xText, xCensus);

  int end = first + n < count(x) ? mappedPosition(side, first + n) : count(y);
  // Set before the words are judged, so it is valid after a false answer too, except when the
  // other result is absent or n is below 1.
  mappedEnd = end - position;

  std::vector<int> wordEnds;
  int words = 0, digits = 0, characters = 0, balance = 0, separators = 0, separatorAt = -1;
  for (int p = position; p < end && p < count(y);) {
    int wEnd = p;
    int wStart = wordSP(y, p, &wEnd);
    // Without progress the loop would never end.
    if (wEnd <= p) break;
    if (wEnd - wStart == 1 && isLoneSpace(y, wStart)) {
      p = wEnd;
      continue;
    }
    if (static_cast<int>(wordEnds.size()) < kMaxWordEnds) wordEnds.push_back(wEnd);
    std::u16string_view t = runText(y, wStart, wEnd);
    wc census;
    chr.MapWord(t.data(), static_cast<int>(t.size()), &census);
    int here = census.periods + census.commas;
    if (separators + here == 1 && here == 1) {
      size_t lead = t.find_first_of(u".,");
      // Holds only while a single separator has been seen. The index counts the characters of the
      // words read so far, without the lone spaces skipped above.
      separatorAt = characters + static_cast<int>(lead);
    }
    separators += here;
    if (t.size() >= 4 && census.digits >= 2) {
      int next = 0;
      int offset = textOffset(y, wStart);
      // The agent's own check comes first, and the number test runs only if that one fails. The
      // value left in next is not used.
      bool good = agent.CheckDigitWord(y, ySide, wStart, wEnd - wStart, &next) ||
                  isNumberInContext(t, census, offset, std::u16string_view(pool(y), poolLength(y)));
      balance += good ? 1 : 0;
    } else if (census.digits < 2) {
      // Words with fewer than two digits vote against. A word of two or three characters with at
      // least two digits, such as "345", does not vote.
      --balance;
    }
    ++words;
    digits += census.digits;
    characters += static_cast<int>(t.size());
    p = wEnd;
  }
  bool evenGroups = wordEnds.size() >= 2;
  // With one object per character, "12 345 678" has word ends at 2, 6 and 10, each a group of
  // three and a space after the last. The first group may have any length.
  for (size_t k = 1; k < wordEnds.size(); ++k) evenGroups = evenGroups && wordEnds[k] - wordEnds[k - 1] == kGroupStep;
  // Both readings must hold the same number of separators, and a year is left out because its
  // digits form no thousands.
  if (evenGroups && !year && xCensus.periods + xCensus.commas == separators) {
    if (separators == 0 && digits == characters) return true;
    if (separators == 1 && digits == characters - 1 && separatorAt == wordEnds.back() - position + kGroupStep)
      return true;
  }
  // Uneven groups can still pass on the votes, but only for a run of at least eight objects that
  // the other result reads as several words.
  return words > 1 && balance > 0 && n > kLongDigitRun;
}

bool isWebOrPathToken(std::u16string_view token, const wc& census) {
  if (token.size() > kMaxWebToken) return false;
  int webPieces = 0;
  size_t start = 0;
  // The bound includes the token's size so that an empty piece after a closing separator is
  // handled like the others; the next start then lies past the end and stops the loop.
  while (start <= token.size()) {
    size_t stop = token.find_first_of(u"./", start);
    if (stop == std::u16string_view::npos) stop = token.size();
    std::u16string_view piece = token.substr(start, stop - start);
    if (!piece.empty() && std::find(kWebWords.begin(), kWebWords.end(), piece) != kWebWords.end()) ++webPieces;
    start = stop + 1;
  }
  if (webPieces >= 2) return true;
  if (webPieces == 1 && token.find_first_of(u"@/") != std::u16string_view::npos) return true;
  int n = static_cast<int>(token.size());
  int allowed = census.digits + census.letters + census.dashes + census.underscores + census.colons + census.periods +
                census.backslashes;
  if (allowed != n) return false;
  if (n >= 4 && ChrUIsAlpha(token[0]) && token[1] == u':' && token[2] == u'\\') return true;
  return n >= 3 && token[1] == u'\\' && token[2] == u'\\';
}

// Drops spaces and @ signs before searching, so a domain torn apart, as in "c om", is still found.
// The positions are appended without clearing the vector, and they are filled in even when the
// answer is false.
bool hasMailAddress(int first, int n, const CVoteRes& res, std::vector<unsigned>& spaces) {
  std::u16string_view text = runText(res, first, first + n);
  std::u16string collected;
  bool at = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'@')
      at = true;
    else if (c == u' ')
      spaces.push_back(static_cast<unsigned>(i));
    else
      collected.push_back(c);
  }
  if (!at) return false;
  auto domains = std::span(kWebWords).subspan(kFirstDomainWord);
  return containsAny(collected, domains);
}

}  // namespace velmora
