#include <velmora/characters.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "page/letters/letter_store.h"
#include "recognition/post/letter_flags.h"
#include "spell/spell.h"

namespace velmora {
namespace {

constexpr unsigned kRaisedInitial = STY_ENGINE_MARK_B;
constexpr int kInitialWithin = 5;  // letters from the start of its line
constexpr int kLongestInitial = 3;
constexpr int kGapOnOwnLine = 8, kGapOnOtherLines = 3;  // in letter heights
// A spanning initial stands at least this many halves of its line's letter height high: a drop capital of two lines,
// its top at the first line's base line and its foot on the second's, is less than twice as high as the letters.
constexpr int kTallInitialHalves = 3;
// A line above a drop capital opens the capital's word when the capital's top stands less than this many of its
// letter heights below it, within the white of one line's pitch.
constexpr int kLinesOverInitial = 2;

// The range of the values without their outliers.
std::pair<int, int> RobustRange(std::vector<int> values) {
  if (values.empty()) return {0, 0};
  std::ranges::sort(values);
  const size_t dropped = values.size() >= 16 ? values.size() / 10 : values.size() >= 7 ? 1 : 0;
  return {values[dropped], values[values.size() - 1 - dropped]};
}

// The letters that tell the height of a line's text: not the dots of a leader, as a table of contents sets between an
// entry and its page number. They outnumbered the entry's letters, the line seemed to be of letters no taller than a
// dot, and its first word was taken for an initial that towered over it and was joined to the next ("Salesand
// revenue"). A stop or two is a mark of the text, and a line of a leader alone is measured on its dots.
constexpr int kLeaderRun = 4;

std::vector<bool> MeasuringLetters(std::span<const LETTER> letters) {
  std::vector<bool> measures(letters.size());
  for (size_t i = 0; i < letters.size();) {
    size_t end = i;
    while (end < letters.size() && letters[end].code == u'.') ++end;
    const bool leader = end - i >= kLeaderRun;
    for (; i < end; ++i) measures[i] = !leader;
    if (i < letters.size()) measures[i] = !IsSpace(letters[i]), ++i;
  }
  if (std::ranges::none_of(measures, std::identity{})) {
    for (size_t i = 0; i < letters.size(); ++i) measures[i] = !IsSpace(letters[i]);
  }
  return measures;
}

struct Line {
  int first, end;
  int top, bottom, letter_height;

  Line(std::span<const LETTER> letters, int first, int end) : first(first), end(end) {
    std::vector<int> tops, bottoms, heights;
    letters = letters.subspan(first, end - first);
    const std::vector<bool> measures = MeasuringLetters(letters);
    for (size_t i = 0; i < letters.size(); ++i) {
      if (!measures[i]) continue;
      tops.push_back(letters[i].top);
      bottoms.push_back(Bottom(letters[i]));
    }
    top = RobustRange(std::move(tops)).first;
    bottom = RobustRange(std::move(bottoms)).second;
    for (size_t i = 0; i < letters.size(); ++i) {
      const LETTER& letter = letters[i];
      if (measures[i] && letter.top >= top && Bottom(letter) <= bottom) heights.push_back(letter.height);
    }
    letter_height = RobustRange(std::move(heights)).second;
  }
  int Middle() const { return (top + bottom) / 2; }
  bool IsDwarfedBy(const LETTER& letter) const { return letter_height > 0 && 2 * letter.height > 5 * letter_height; }
};

struct Initial {
  int first, end;
  int up = 0, down = 0;  // the further lines that it reaches
  unsigned style = STY_DROPCAP;
};

class ZoneInitials {
 public:
  ZoneInitials(std::vector<LETTER>& letters, HCHK check) : letters_(letters), check_(check) {}

  void Flag() {
    for (size_t i = 1; i < letters_.size(); ++i) {
      if (EndsLine(letters_[i - 1]) && IsSpace(letters_[i])) ClearLayout(letters_[i], POS_LINE_END);
    }
    FindLines();
    for (int line = 0; line < std::ssize(lines_); ++line) {
      std::optional<Initial> initial = FindInitial(line);
      if (!initial) continue;
      if (MoveTextBelowLinesBeside(line, *initial)) {
        FindLines();
        initial = FindInitial(line);
        if (!initial) continue;
      }
      if (HangsBesideLineAbove(line, *initial)) {
        ++initial->up;
        initial->style = STY_DROPCAP;
      }
      Mark(lines_[line], *initial);
      JoinToWord(Attach(line, *initial));
      FindLines();
      line -= initial->up;
    }
  }

 private:
  void FindLines() {
    lines_.clear();
    for (int first = 0, i = 0; i < std::ssize(letters_); ++i) {
      if (EndsLine(letters_[i]) || i + 1 == std::ssize(letters_))
        first = lines_.emplace_back(letters_, first, i + 1).end;
    }
  }

  std::span<LETTER> LettersOf(const Initial& initial) const {
    return std::span(letters_).subspan(initial.first, initial.end - initial.first);
  }

  // Takes the letter into the initial if it reaches other lines.
  bool Extend(int line, Initial& initial) const {
    const LETTER& letter = letters_[initial.end];
    if (IsSpace(letter)) return false;
    // The letters after a tall capital that lie in a line of their own below the lines beside it, where its base
    // line stands, seem to reach the line that follows theirs and stands above them: they are no part of it.
    if (initial.end > initial.first && 2 * letter.height < letters_[initial.first].height) return false;
    int up = 0, down = 0;
    for (int i = line - 1; i >= 0 && letter.top < lines_[i].Middle() && Bottom(letter) >= lines_[i].top &&
                           StandsBeside(lines_[i], letter);
         --i)
      ++up;
    for (size_t i = line + 1; i < lines_.size() && lines_[i].bottom >= letter.top &&
                              Bottom(letter) > lines_[i].Middle() && !BeginsFarRightOf(lines_[i], letter);
         ++i)
      ++down;
    if (up + down == 0) return false;
    initial = {initial.first, initial.end + 1, std::max(initial.up, up), std::max(initial.down, down)};
    return true;
  }

  // Whether a line that a tall letter reaches begins beside it: right of the letter's middle, and no further from it
  // than the text beside a drop capital begins. A heading above the capital, which begins where the capital does, is
  // no line of its paragraph, though a text layer may give the capital a box as tall as its font, up into the
  // heading ("SResults"); nor is the line of a text box that the zone holds far right of it.
  bool StandsBeside(const Line& line, const LETTER& letter) const {
    return 2 * letters_[line.first].left > 2 * letter.left + letter.width && !BeginsFarRightOf(line, letter);
  }

  // Whether a line begins further right of a tall letter than the text beside a drop capital does: a line of the
  // next column, or of a text box, that the zone holds beside the capital's paragraph.
  bool BeginsFarRightOf(const Line& line, const LETTER& letter) const {
    return letters_[line.first].left > Right(letter) + kGapOnOtherLines * line.letter_height;
  }

  // A drop capital whose base line stands on its paragraph's second or third line may take that line's text along
  // into the line that it opens, since its top lies above the first line: "Twas written down" before "he gauges were
  // checked". The text beside the capital on its own line moves behind the lines that stand above that text beside
  // the capital, so that the capital comes right before the first of them. Says whether it moved.
  bool MoveTextBelowLinesBeside(int index, const Initial& initial) {
    const Line& own = lines_[index];
    const int text = initial.end < own.end && IsSpace(letters_[initial.end]) ? initial.end + 1 : initial.end;
    if (initial.style != STY_DROPCAP || text >= own.end || initial.down == 0) return false;
    const Line beside(letters_, text, own.end);
    const LETTER& capital = letters_[initial.first];
    int last = index;
    while (last < index + initial.down && lines_[last + 1].Middle() < beside.top &&
           StandsBeside(lines_[last + 1], capital))
      ++last;
    if (last == index) return false;
    const int end = lines_[last].end;
    const unsigned text_ends = letters_[own.end - 1].layout & POS_END_MASK;
    const unsigned last_ends = letters_[end - 1].layout & POS_END_MASK;
    std::rotate(letters_.begin() + text, letters_.begin() + own.end, letters_.begin() + end);
    LETTER& before_text = letters_[end - (own.end - text) - 1];
    ClearLayout(before_text, POS_END_MASK);
    SetLayout(before_text, text_ends);
    ClearLayout(letters_[end - 1], POS_END_MASK);
    SetLayout(letters_[end - 1], last_ends);
    return true;
  }

  std::optional<Initial> FindInitial(int index) const {
    const Line& line = lines_[index];
    if (HasStyle(letters_[line.first], STY_DROPCAP | kRaisedInitial)) return {};
    for (int first = line.first; first < std::min(line.end, line.first + kInitialWithin); ++first) {
      Initial initial = {first, first};
      while (initial.end < std::min(line.end, first + kLongestInitial) && Extend(index, initial)) {
      }
      if (initial.end > first) return ConfirmSpanning(index, initial);
    }
    return FindRaised(index);
  }

  std::optional<Initial> ConfirmSpanning(int index, Initial initial) const {
    const Line& line = lines_[index];
    const std::span<const LETTER> letters = LettersOf(initial);
    const int following = line.end - initial.end;
    bool confirmed = false;
    if (following > 1) {
      // Measured on the text after the initial: an initial of three letters on a short line, as "The" beside
      // "May.", would be a good share of the letters that measure the line, and as tall as the line found them.
      const int plain_height = std::min(line.letter_height, Line(letters_, initial.end, line.end).letter_height);
      const auto is_tall = [&](const LETTER& letter) { return 2 * letter.height >= kTallInitialHalves * plain_height; };
      // A sign alone is no initial however far it reaches: the bullet of a list item, whose box a text layer may give
      // the whole height of its font, would be joined to the item's first word. The quotation mark that opens a drop
      // capital, in whatever language's form, comes with a letter, or stands alone before it.
      confirmed = std::ranges::any_of(letters, is_tall) && LinesAdjoin(index, initial) &&
                  (HoldsALetterOrDigit(letters) || IsLoneQuote(letters));
    } else if (following == 1 && initial.up + initial.down > 1) {
      confirmed = LinesAdjoin(index, initial) && CanBeInitial(letters);
    } else if (following == 1 && initial.down == 1) {
      confirmed =
          std::ranges::any_of(letters, [&](const LETTER& letter) { return lines_[index + 1].IsDwarfedBy(letter); });
      initial.style = kRaisedInitial;
    }
    initial.first = line.first;
    return confirmed ? std::optional(initial) : std::nullopt;
  }

  // Whether the text of every line that the initial reaches begins right beside it.
  bool LinesAdjoin(int index, const Initial& initial) const {
    const int left = letters_[initial.first].left, right = Right(letters_[initial.end - 1]);
    for (int i = index - initial.up; i <= index + initial.down; ++i) {
      const Line& line = lines_[i];
      const int start = letters_[i == index ? initial.end : line.first].left;
      if (start > right + (i == index ? kGapOnOwnLine : kGapOnOtherLines) * line.letter_height) return false;
      if (i != index && start < left) return false;
    }
    return true;
  }

  // Where the text beside an initial begins: after it on its own line or, when the initial stands alone on a line
  // of its own, as a capital drawn before the text it opens does, at the start of the next line that it reaches.
  std::optional<int> TextBeside(int index, const Initial& initial) const {
    const int next = initial.end < lines_[index].end && IsSpace(letters_[initial.end]) ? initial.end + 1 : initial.end;
    if (next < lines_[index].end) return letters_[next].left;
    if (initial.down == 0) return std::nullopt;
    return letters_[lines_[index + 1].first].left;
  }

  // Whether the line right above the topmost line that a drop capital reaches begins where the lines beside it do,
  // right of the capital, and stands right over the capital's top: a drop capital set lower than the first line of
  // its paragraph, which is indented for it all the same, opens that line's first word.
  // A capital that reaches no line but its own and towers over it, as a raised initial does, is such a drop capital
  // when the lines of its paragraph end above its base line. The capital's top may lie over the bottom of the line
  // above, as the box of a text layer's capital, as tall as its font, does, but not over that line's middle.
  bool HangsBesideLineAbove(int index, const Initial& initial) const {
    const int above = index - initial.up - 1;
    if (above < 0) return false;
    const std::optional<int> beside = TextBeside(index, initial);
    if (!beside) return false;
    const Line& line = lines_[above];
    const LETTER& capital = letters_[initial.first];
    const int start = letters_[line.first].left, gap = capital.top - line.bottom;
    return !StandsBesideEarlierInitial(above) && start > capital.left &&
           std::abs(start - *beside) <= line.letter_height && capital.top >= line.Middle() &&
           gap < kLinesOverInitial * line.letter_height;
  }

  // Whether a line is indented for a drop capital found above it: the last line beside the capital of the paragraph
  // before, which a capital that opens the next paragraph would otherwise take for the first line of its own.
  bool StandsBesideEarlierInitial(int index) const {
    for (int i = index; i >= 0; --i) {
      const LETTER& first = letters_[lines_[i].first];
      if (HasStyle(first, STY_DROPCAP)) return Bottom(first) >= lines_[index].top;
    }
    return false;
  }

  std::optional<Initial> FindRaised(int index) const {
    const Line& line = lines_[index];
    const LETTER& letter = letters_[line.first];
    if (!ChrUIsAlNum(letter.code) || (index > 0 && lines_[index - 1].Middle() >= letter.top)) return {};
    Initial initial = {.first = line.first, .end = line.first, .style = kRaisedInitial};
    const int limit = std::min(line.end, line.first + kInitialWithin);
    while (initial.end < limit && !IsSpace(letters_[initial.end]) && line.IsDwarfedBy(letters_[initial.end]))
      ++initial.end;
    return initial.end > initial.first && CanBeInitial(LettersOf(initial)) ? std::optional(initial) : std::nullopt;
  }

  static constexpr std::u16string_view kOpeningQuotes = u"'\"‘’‚“”„‹›";
  // The marks that open a quotation and close none, in whatever language's form: English, German and French.
  static constexpr std::u16string_view kOnlyOpeningQuotes = u"‘‚“„‹«";

  // An office suite sets the quotation mark that opens a paragraph as a drop capital of its own, before the
  // paragraph's first letter ("“Neap tides were weaker"). A mark that may close a quotation, or an apostrophe, is
  // no initial alone.
  static bool IsLoneQuote(std::span<const LETTER> letters) {
    return letters.size() == 1 && kOnlyOpeningQuotes.find(letters.front().code) != kOnlyOpeningQuotes.npos;
  }

  static bool CanBeInitial(std::span<const LETTER> letters) {
    if (letters.empty()) return false;
    const auto first_fits = [&](WCHAR code) {
      return ChrUIsAlNum(code) || kOpeningQuotes.find(code) != kOpeningQuotes.npos;
    };
    const auto last_fits = [](WCHAR code) { return ChrUIsAlNum(code) || code == '.'; };
    // An opening quotation mark may stand alone; otherwise the first letter must open the initial and the last close
    // it, so that a lone full stop or a closing mark is none.
    if (IsLoneQuote(letters)) return true;
    return first_fits(letters.front().code) && last_fits(letters.back().code) &&
           std::ranges::all_of(letters.subspan(1, letters.size() - std::min<size_t>(letters.size(), 2)),
                               [](const LETTER& letter) { return ChrUIsAlNum(letter.code); });
  }

  static bool HoldsALetterOrDigit(std::span<const LETTER> letters) {
    return std::ranges::any_of(letters, [](const LETTER& letter) { return ChrUIsAlNum(letter.code); });
  }

  void Mark(const Line& line, const Initial& initial) {
    const LETTER tallest = *std::ranges::max_element(LettersOf(initial), {}, &LETTER::height);
    for (LETTER& letter : LettersOf(initial)) {
      SetStyle(letter, STY_SUBSCRIPT | STY_SUPERSCRIPT, false);
      SetStyle(letter, initial.style);
      letter.textSize = tallest.height;
      letter.baseLine = LetterCoordinate(Bottom(tallest));
      letter.fontSize = 0;
    }
    // The engine may have given the initial's size and weight to its whole word.
    const auto first = letters_.begin() + initial.end, end = letters_.begin() + line.end;
    const auto plain =
        std::find_if(first, end, [&](const LETTER& letter) { return letter.textSize < 2 * line.letter_height; });
    for (auto letter = first; plain != end && letter != plain; ++letter) {
      letter->textSize = plain->textSize;
      letter->style = (letter->style & ~STY_WEIGHT_MASK) | (plain->style & STY_WEIGHT_MASK);
    }
  }

  // Makes the initial the start of the topmost line that it reaches, and returns its new place.
  Initial Attach(int line, const Initial& initial) {
    constexpr int kNarrowestSpace = 3;
    const bool has_space = initial.end < lines_[line].end && IsSpace(letters_[initial.end]);
    const int end = initial.end + has_space, target = lines_[line - initial.up].first;
    LETTER& last = letters_[end - 1];
    if (initial.up > 0) {
      // What ended with the initial now ends with the line before it.
      SetLayout(letters_[initial.first - 1], last.layout & POS_END_MASK);
      ClearLayout(last, POS_END_MASK);
      std::rotate(letters_.begin() + target, letters_.begin() + initial.first, letters_.begin() + end);
    } else if (has_space && end < std::ssize(letters_) && EndsLine(last)) {
      ClearLayout(last, POS_LINE_END | POS_PARA_END);
      last.width = LetterCoordinate(std::max(kNarrowestSpace, letters_[end].left - Right(letters_[end - 2])));
    }
    return {target, target + initial.end - initial.first};
  }

  // Whether the word that starts at `first` opens with a capital and goes on in small letters: a word of its own,
  // which no initial begins ("I Know", and the tall icon before a box's text that recognition reads as a letter:
  // "LLorem" came out for the flame beside "Lorem ipsum"). The rest of a word that an initial opens goes on in small
  // letters or, set in capitals, in capitals alone.
  bool OpensTitleCaseWord(int first) const {
    const int second = first + 1;
    if (second >= std::ssize(letters_) || EndsWord(letters_[first]) || EndsLine(letters_[first])) return false;
    return ChrUIsUpper(letters_[first].code) && ChrUIsLower(letters_[second].code);
  }

  // Whether a PDF's text layer writes the space after the initial: a drop capital that opens its word is drawn
  // with no space before the rest of the word however far from it, and one that the layer parts from the next word,
  // as an office suite does the "A" of "A gauge was set", is a word of its own.
  static bool IsTextLayerSpace(const LETTER& initial, const LETTER& space) {
    return (initial.charInfo & CHARINFO_FROM_PDF) && (space.charInfo & CHARINFO_FROM_PDF);
  }

  bool Knows(const std::u16string& word) const {
    int verdict = kVerdictNotFound;
    return !Failed(ChkEngineWord(check_, word.c_str(), &verdict, nullptr, 0, nullptr)) && verdict >= kVerdictAccepted;
  }

  // Whether an initial of letters is a word of its own before the word beside it, as the "A" of "A gauge was set" or
  // the "The" that an office suite sets as a drop capital of three letters: a capital that opens its word is drawn at
  // the same distance from the rest, and a text layer may hold no space after either, so only the dictionaries tell
  // the two apart. They must know both words and not their join ("A" and "gauge" but not "Agauge"); a word that an
  // initial opens reads whole ("Gauges", "On").
  bool IsWordBeforeWord(std::span<const LETTER> initial, int rest) const {
    if (!check_ || initial.empty() || !std::ranges::all_of(initial, ChrUIsAlpha, &LETTER::code)) return false;
    std::u16string alone, next;
    for (const LETTER& letter : initial) alone.push_back(letter.code);
    for (int i = rest; i < std::ssize(letters_) && !IsSpace(letters_[i]); ++i) {
      next.push_back(letters_[i].code);
      if (EndsWord(letters_[i]) || EndsLine(letters_[i])) break;
    }
    return !next.empty() && Knows(alone) && Knows(next) && !Knows(alone + next);
  }

  // Puts a space between the initial and the letters right after it, which a text layer gave no space, as a browser
  // draws the "A" of "A gauge was set" set as a drop capital.
  void PartFromNextWord(const Initial& initial) {
    LETTER& last = letters_[initial.end - 1];
    const LETTER& next = letters_[initial.end];
    LETTER space = next;
    space.code = u' ';
    space.left = LetterCoordinate(Right(last));
    space.width = LetterCoordinate(std::max(1, next.left - Right(last)));
    ClearLayout(space, POS_END_MASK);
    space.charInfo &= ~CHARINFO_FROM_PDF;
    SetLayout(last, POS_WORD_END);
    letters_.insert(letters_.begin() + initial.end, space);
  }

  // Numbers, list labels such as "A." and a letter before a word of its own stay words of their own.
  void JoinToWord(const Initial& initial) {
    const std::span<LETTER> letters = LettersOf(initial);
    const auto count = [&](bool (*test)(WCHAR)) { return std::ranges::count_if(letters, test, &LETTER::code); };
    const auto marks = count(ChrUIsPunct);
    const auto digits = count(ChrUIsDigit);
    const bool is_number = digits > 0 && marks <= 1 && digits + marks == std::ssize(letters);
    // A label's mark closes it; a quotation mark before the letter opens the word that the initial begins.
    const bool is_label = letters.size() == 2 && marks == 1 && count(ChrUIsAlpha) == 1 && ChrUIsAlpha(letters[0].code);
    if (is_number || is_label || initial.end == std::ssize(letters_)) return;
    if (!IsSpace(letters_[initial.end])) {
      if (IsWordBeforeWord(letters, initial.end)) PartFromNextWord(initial);
      return;
    }
    if (EndsLine(letters_[initial.end])) return;
    // A quotation mark set as an initial of its own opens the word beside it, whatever the word.
    if (!IsLoneQuote(letters) &&
        (OpensTitleCaseWord(initial.end + 1) || IsTextLayerSpace(letters.back(), letters_[initial.end]) ||
         IsWordBeforeWord(letters, initial.end + 1))) {
      return;
    }
    ClearLayout(letters.back(), POS_WORD_END);
    letters_.erase(letters_.begin() + initial.end);
  }

  std::vector<LETTER>& letters_;
  HCHK check_;
  std::vector<Line> lines_;
};

}  // namespace

void FlagDropCapLetters(CLetterCont& letters, HCHK check, TurnedZones turned) {
  const auto stands_turned = [&](std::span<const LETTER> zone) {
    return turned == TurnedZones::kLeave &&
           std::ranges::any_of(zone, [](const LETTER& letter) { return (letter.layout & POS_VERTICAL_MASK) != 0; });
  };
  std::vector<LETTER> result;
  result.reserve(letters.Letters().size());
  for (auto first = letters.begin(); first != letters.end();) {
    const auto end =
        std::find_if(first, letters.end(), [&](const LETTER& letter) { return letter.zone != first->zone; });
    std::vector<LETTER> zone(first, end);
    // The lines of a table lie side by side, so each would seem to reach the next.
    if (!IsBarcodeOrMark(*first) && !IsInTable(*first) && !stands_turned(zone)) ZoneInitials(zone, check).Flag();
    result.insert(result.end(), zone.begin(), zone.end());
    first = end;
  }
  letters.Attach(std::move(result));
}

}  // namespace velmora
