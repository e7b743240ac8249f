#include "recognition/lexorin/word_checks.h"

#include <velmora/characters.h>

#include <algorithm>
#include <optional>

#include "page/characters/page_characters.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr char16_t kStraightQuote = u'"';
constexpr char16_t kLeftQuote = u'\u201C';
constexpr char16_t kRightQuote = u'\u201D';
constexpr char16_t kLowQuote = u'\u201E';
constexpr char16_t kNumero = u'\u2116';
constexpr char16_t kOrdinal = u'\u00BA';
constexpr char16_t kCyrillicI = u'\u0418';

// One word of a run: [first, end), and where its characters start after the space that leads it.
struct RunWord {
  int first;
  int begin;
  int end;
  int Length() const { return end - begin; }
};

class WordChecks {
 public:
  WordChecks(const LexorinWord& run, LexorinEditList& edits) : run_(run), edits_(edits) {}

  void Run() {
    for (int position = 0; position < run_.Count();) {
      const int first = LexorinNextWord(run_, position);
      RunWord word{first, first, position};
      while (word.begin < word.end && Code(word.begin) == u' ') ++word.begin;
      if (word.Length() > 0) words_.push_back(word);
    }
    for (size_t k = 0; k < words_.size(); ++k) CheckWord(k);
  }

 private:
  char16_t Code(int index) const { return run_.text[index]; }
  const LETTER& Letter(int index) const { return run_.letters[index]; }
  std::u16string_view Text(const RunWord& word) const {
    return std::u16string_view(run_.text).substr(word.first, word.end - word.first);
  }
  void Replace(int index, char16_t code) {
    if (Code(index) != code) LexorinAddCharEdit(edits_, index, 1, std::u16string_view(&code, 1), Letter(index));
  }

  void CheckWord(size_t k) {
    const RunWord& word = words_[k];
    const LexorinStats stats = LexorinCharStats(Text(word));
    const int length = word.end - word.first;
    CheckQuotes(k);
    const std::u16string_view text = Text(word);
    if (stats[kStatOrdinals] > 0 || (length >= 3 && (text.starts_with(u" Na") || text.starts_with(u" Ns")))) {
      CheckNumero(word);
    }
    // Digits, full stops and one kind of group mark, with one other character such as a currency sign.
    const int apostrophes = stats[kStatApostrophes];
    const int commas = stats[kStatCommas];
    const int numeric = stats[kStatDigits] + stats[kStatFullStops] + apostrophes + commas;
    if ((apostrophes == 0 || commas == 0) && length - 1 == numeric) CheckGroupMarks(word);
  }

  // ---- Quotation marks ----

  struct Opening {
    char16_t closing;  // the form that closes it
    bool low_pair;     // two commas that stand for one low quotation mark
  };

  std::optional<Opening> OpeningOf(const RunWord& word) const {
    const char16_t first = Code(word.begin);
    if (first == kStraightQuote) return Opening{kRightQuote, false};
    if (first == kLowQuote || first == kLeftQuote) return Opening{kStraightQuote, false};
    if (word.Length() >= 3 && first == u',' && Code(word.begin + 1) == u',') return Opening{kStraightQuote, true};
    return std::nullopt;
  }

  // The index of the closing mark at the word's end, or -1.
  int ClosingIn(const RunWord& word, char16_t closing) const {
    const int last = word.end - 1;
    if (Code(last) == closing && last > word.begin) return last;
    if (word.Length() >= 3 && ChrUIsPunct(Code(last)) && Code(last - 1) == closing) return last - 1;
    return -1;
  }

  bool Opens(const RunWord& word) const {
    const char16_t first = Code(word.begin);
    return first == kStraightQuote || first == kLowQuote || first == kLeftQuote;
  }
  int Closes(const RunWord& word) const {
    const int straight = ClosingIn(word, kStraightQuote);
    return straight >= 0 ? straight : ClosingIn(word, kRightQuote);
  }

  void CloseQuote(const RunWord& word, const Opening& opening, int closing) {
    Replace(closing, kRightQuote);
    if (opening.low_pair) {
      LexorinAddCharEdit(edits_, word.begin, 2, std::u16string_view(&kLowQuote, 1), Letter(word.begin));
    }
  }

  void CheckQuotes(size_t k) {
    const RunWord& word = words_[k];
    const std::optional<Opening> opening = OpeningOf(word);
    if (!opening) return;
    const bool straight = Code(word.begin) == kStraightQuote;
    if (const int closing = ClosingIn(word, opening->closing); closing >= 0) {
      if (straight) {
        Replace(word.begin, kLeftQuote);
      } else {
        CloseQuote(word, *opening, closing);
      }
      return;
    }
    int level = 0;
    for (size_t later = k + 1; later < words_.size(); ++later) {
      const RunWord& other = words_[later];
      if (Opens(other)) ++level;
      const int closing = Closes(other);
      if (closing < 0) continue;
      if (level > 0) {
        --level;
        continue;
      }
      if (straight) {
        if (Code(closing) == kRightQuote) Replace(word.begin, kLeftQuote);
      } else {
        CloseQuote(word, *opening, closing);
      }
      return;
    }
  }

  // ---- The numero sign: "N" with a raised "o" ----

  bool IsRaisedO(int index) const {
    if (Code(index) == kOrdinal) return true;
    if ((Code(index) != u's' && Code(index) != u'a') || run_.store == nullptr) return false;
    const std::vector<std::u16string_view> choices = run_.store->Choices(Letter(index));
    return !choices.empty() && choices.front() == std::u16string_view(&kOrdinal, 1);
  }

  bool ZoneHasNumero(const RunWord& word) const {
    const CZone* zone = run_.page->OCRZone(Letter(word.first).zone);
    return zone != nullptr && zone->charSetMask != 0 &&
           (zone->charSetMask & ChrPageUIsEnabledInSet(*run_.page, kNumero)) != 0;
  }

  void CheckNumero(const RunWord& word) {
    if (word.first == 0 || run_.page == nullptr) return;
    for (int i = word.first + 1; i < word.end; ++i) {
      const LETTER& n = Letter(i - 1);
      const LETTER& o = Letter(i);
      if ((n.code != u'N' && n.code != kCyrillicI) || !IsRaisedO(i)) continue;
      if (n.zone != o.zone || EndsLine(n)) continue;
      if (!ZoneHasNumero(word)) return;
      LETTER numero = n;
      SetBox(numero, {n.left, n.top, Right(o), n.top + std::max(n.height, o.height)});
      numero.layout |= o.layout;
      numero.charInfo |= o.charInfo;
      LexorinAddCharEdit(edits_, i - 1, 2, std::u16string_view(&kNumero, 1), numero);
      ++i;
    }
  }

  // ---- Group marks of long numbers, such as 1'234'567.89 ----

  void CheckGroupMarks(const RunWord& word) {
    constexpr int kMostMarks = 6;
    constexpr int kGroupStep = 4;  // three digits between two marks
    std::vector<int> marks;
    int comma_votes = 0;
    int apostrophe_votes = 0;
    for (int i = word.first; i < word.end - 1 && static_cast<int>(marks.size()) < kMostMarks; ++i) {
      const LETTER& letter = Letter(i);
      const bool lowered = HasStyle(letter, STY_SUBSCRIPT);
      const bool punctuation = letter.code == u'\'' || letter.code == u',' || letter.code == u'.';
      // A lowered "1" looks like a comma, a raised sign like an apostrophe: both are marks that vote.
      const bool look_alike = (letter.code == u'1' && lowered) || HasStyle(letter, STY_SUPERSCRIPT);
      if (!punctuation && !look_alike) continue;
      if (!marks.empty() && i - marks.back() != kGroupStep) return;
      marks.push_back(i);
      if (look_alike) ++(lowered ? comma_votes : apostrophe_votes);
    }
    if (marks.size() < 2) return;
    const auto count_of = [&](char16_t c) {
      return static_cast<int>(std::ranges::count_if(marks, [&](int i) { return Code(i) == c; }));
    };
    const int stops = count_of(u'.');
    const int commas = count_of(u',');
    const int apostrophes = count_of(u'\'');
    const int total = static_cast<int>(marks.size());
    if (stops == total || commas == total || apostrophes == total || Code(marks.back()) != u'.') return;
    if (stops == 1 && (commas == total - 1 || apostrophes == total - 1)) return;
    const char16_t group = comma_votes + commas < apostrophe_votes + apostrophes ? u'\'' : u',';
    for (size_t m = 0; m + 1 < marks.size(); ++m) Replace(marks[m], group);
  }

  const LexorinWord& run_;
  LexorinEditList& edits_;
  std::vector<RunWord> words_;
};

}  // namespace

void LexorinCheckRun(const LexorinWord& run, LexorinEditList& edits, bool asian_page) {
  if (asian_page) return;
  WordChecks(run, edits).Run();
}

}  // namespace velmora
