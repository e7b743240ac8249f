#include "engines/reader/references.h"

#include <velmora/characters.h>

#include <algorithm>
#include <limits>

namespace velmora::reader {
namespace {

// The uncertainty grade of a letter that the recogniser nearly gave up on.
constexpr int kHopelessGrade = 50;
// Alternatives over the letters of a word that make it waver.
constexpr int kWaveringAlternatives = 3;

// The recogniser is sure of a letter when it considered no other at all, and a sure reading that another engine
// disputes nearly always has a letter with an alternative; the grade alone misses many of those. A letter that it
// nearly gave up on has a high grade whatever its alternatives.
bool IsDoubtful(std::span<const LETTER> line, const Words& word, Doubt doubt) {
  return std::ranges::any_of(line.subspan(word.first, word.last + 1 - word.first), [&](const LETTER& letter) {
    switch (doubt) {
      case Doubt::kSome: return Uncertainty(letter) >= kDoubtfulGrade || letter.cntChoices > 0;
      case Doubt::kGraded: return Uncertainty(letter) >= kDoubtfulGrade;
      case Doubt::kMuch: return Uncertainty(letter) >= kHopelessGrade;
    }
    return true;
  });
}

// Whether a letter that is no space has its middle within the columns of `box`.
bool StandsWithin(const LETTER& letter, const RECT& box) {
  const int middle = (letter.left + Right(letter)) / 2;
  return !IsSpace(letter) && middle >= box.left && middle < box.right;
}

// The letters of `line` whose middles lie within the columns of `box`.
std::u16string TextWithin(std::span<const LETTER> line, const RECT& box) {
  std::u16string text;
  for (const LETTER& letter : line) {
    if (StandsWithin(letter, box)) text += letter.code;
  }
  return text;
}

// The columns that stand for the word at `i` of a line's words: its own, and those of the white beside it up to the
// middle of the space before its neighbour, or all of the white before the line's first word and after its last.
// Where the other reading holds a letter there, as the l of "de l’Empire" that this one left out, the word reads
// otherwise, though its own letters read alike.
RECT ColumnsOfWord(std::span<const Words> words, size_t i) {
  RECT columns = words[i].box;
  if (i == 0) {
    columns.left = std::numeric_limits<decltype(columns.left)>::min();
  } else if (words[i - 1].box.right < columns.left) {
    columns.left = (words[i - 1].box.right + columns.left) / 2;
  }
  if (i + 1 == words.size()) {
    columns.right = std::numeric_limits<decltype(columns.right)>::max();
  } else if (columns.right < words[i + 1].box.left) {
    columns.right = (columns.right + words[i + 1].box.left) / 2;
  }
  return columns;
}

// Adds what one letter says to the evidence of its words; a space says nothing.
void Weigh(Evidence& evidence, const LETTER& letter) {
  if (IsSpace(letter)) return;
  evidence.highest_grade = std::max(evidence.highest_grade, Uncertainty(letter));
  evidence.alternatives += letter.cntChoices;
  ++evidence.letters;
}

}  // namespace

std::vector<Words> WordsOf(std::span<const LETTER> line) {
  std::vector<Words> words;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsSpace(line[i])) {
      in_word = false;
      continue;
    }
    if (!in_word) words.push_back({i, i, Box(line[i])});
    words.back().last = i;
    words.back().box = Union(words.back().box, Box(line[i]));
    in_word = !EndsWord(line[i]);
  }
  return words;
}

Reference::Reference(const CLetterCont& letters) : letters_(&letters) {
  RECT box{};
  for (int i = 0, first = 0; i < letters.Count(); ++i) {
    if (!IsSpace(letters[i]) && !HasStyle(letters[i], STY_DROPCAP)) box = Union(box, Box(letters[i]));
    if (!EndsLine(letters[i])) continue;
    lines_.push_back({letters.Letters().subspan(first, i + 1 - first), box});
    first = i + 1;
    box = {};
  }
}

bool Reference::Holds(int zone) const {
  return std::ranges::any_of(lines_, [&](const Line& line) { return line.letters.front().zone == zone; });
}

// Lines may lie nearly on top of each other, as the names and words of a map do, and more than one of the engine's
// lines may share most of its place with a line: that line is the one whose place differs least from its own, where
// the share of the two places together that both cover is the largest.
std::span<const LETTER> Reference::Find(int zone, const TextLine& line) const {
  std::span<const LETTER> found;
  int64_t best_shared = 0, best_covered = 1;
  for (const Line& candidate : lines_) {
    const int64_t shared = Area(Intersection(candidate.box, line.box));
    const bool same_place = 2 * shared > Area(line.box) && 2 * shared > Area(candidate.box);
    if (!same_place || candidate.letters.front().zone != zone) continue;
    const int64_t covered = Area(line.box) + Area(candidate.box) - shared;
    if (shared * best_covered > best_shared * covered) {
      found = candidate.letters;
      best_shared = shared, best_covered = covered;
    }
  }
  return found;
}

std::vector<Words> DoubtfulWords(std::span<const LETTER> line, Doubt doubt) {
  std::vector<Words> words = WordsOf(line);
  std::erase_if(words, [&](const Words& word) { return !IsDoubtful(line, word, doubt); });
  return words;
}

bool Wavers(std::span<const LETTER> line, const Words& word) {
  int alternatives = 0;
  for (const LETTER& letter : line.subspan(word.first, word.last + 1 - word.first)) alternatives += letter.cntChoices;
  return alternatives >= kWaveringAlternatives;
}

bool NearlyGivenUp(std::span<const LETTER> line, const Words& word) { return IsDoubtful(line, word, Doubt::kMuch); }

bool GradedUnsure(std::span<const LETTER> line, const Words& word) { return IsDoubtful(line, word, Doubt::kGraded); }

bool Considers(std::span<const LETTER> line, const Words& word) {
  return std::ranges::any_of(line.subspan(word.first, word.last + 1 - word.first),
                             [](const LETTER& letter) { return letter.cntChoices > 0; });
}

std::vector<std::u16string_view> PartsBetweenDashes(std::u16string_view word) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= word.size(); ++i) {
    if (i < word.size() && !ChrUIsDash(word[i])) continue;
    if (i > start) parts.push_back(word.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

std::u16string TextOf(std::span<const LETTER> line, const Words& word) {
  std::u16string text;
  for (const LETTER& letter : line.subspan(word.first, word.last + 1 - word.first)) text += letter.code;
  return text;
}

std::vector<Words> WordsReadOtherwise(std::span<const LETTER> first, std::span<const LETTER> second) {
  std::vector<Words> words = WordsOf(first);
  std::vector<Words> otherwise;
  for (size_t i = 0; i < words.size(); ++i) {
    const RECT columns = ColumnsOfWord(words, i);
    if (TextWithin(first, columns) != TextWithin(second, columns)) otherwise.push_back(words[i]);
  }
  return otherwise;
}

std::vector<Words> DisputedWords(std::span<const LETTER> first, std::span<const LETTER> second, Doubt doubt) {
  std::vector<Words> words = WordsReadOtherwise(first, second);
  std::erase_if(words, [&](const Words& word) { return !IsDoubtful(first, word, doubt); });
  return words;
}

Evidence EvidenceOf(std::span<const LETTER> line, const Words& words) {
  Evidence evidence;
  for (const LETTER& letter : line.subspan(words.first, words.last + 1 - words.first)) Weigh(evidence, letter);
  return evidence;
}

Evidence EvidenceWithin(std::span<const LETTER> line, const RECT& box) {
  Evidence evidence;
  for (const LETTER& letter : line) {
    if (StandsWithin(letter, box)) Weigh(evidence, letter);
  }
  return evidence;
}

}  // namespace velmora::reader
