// Finding a line in another engine's letters, and the words in it that are worth reading again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engines/reader/lines.h"
#include "page/letters/letter_store.h"

namespace velmora::reader {

// The uncertainty grade from which the recogniser is not quite sure of a letter. A sure word scores below 10 and
// nonsense above 70.
constexpr int kDoubtfulGrade = 25;

class Reference {
 public:
  explicit Reference(const CLetterCont& letters);

  const CLetterCont& Store() const { return *letters_; }

  // The letters that the engine read for a line of a zone; none when it has no such line.
  std::span<const LETTER> Find(int zone, const TextLine& line) const;

  // Whether the engine kept any letters in a zone.
  bool Holds(int zone) const;

 private:
  struct Line {
    std::span<const LETTER> letters;
    RECT box;
  };
  const CLetterCont* letters_;
  std::vector<Line> lines_;
};

// Letters `first` to `last` of a reference's line, which stand for one word, and their ink.
struct Words {
  size_t first = 0;
  size_t last = 0;
  RECT box{};
};

// The words of a reference's line, the runs of letters between its spaces, from left to right.
std::vector<Words> WordsOf(std::span<const LETTER> line);

// How sure a reference must be of a word to keep it without another reading.
enum class Doubt {
  kSome,    // any letter that is not quite sure, or for which the recogniser considered another
  kGraded,  // any letter that is not quite sure, whatever the recogniser considered beside it
  kMuch,    // only letters that the recogniser nearly gave up on
};

// The words of which the reference is not sure.
std::vector<Words> DoubtfulWords(std::span<const LETTER> line, Doubt doubt);

// Whether the recogniser weighed several other characters over the letters of a word. Such a word is often misread
// even where what was read is a word of the language.
bool Wavers(std::span<const LETTER> line, const Words& word);

// Whether the recogniser nearly gave up on a letter of a word.
bool NearlyGivenUp(std::span<const LETTER> line, const Words& word);

// Whether the recogniser graded a letter of a word not quite sure.
bool GradedUnsure(std::span<const LETTER> line, const Words& word);

// Whether the recogniser considered another character for any letter of a word.
bool Considers(std::span<const LETTER> line, const Words& word);

// The runs of a word's characters between its dashes, leaving out empty ones: "word" alone for a word without any.
std::vector<std::u16string_view> PartsBetweenDashes(std::u16string_view word);

// The characters of a word, as the dictionary takes them.
std::u16string TextOf(std::span<const LETTER> line, const Words& word);

// The words of `first` that `second` reads otherwise, over their own columns and the white beside them halfway to
// their neighbours (all of it before a line's first word and after its last).
std::vector<Words> WordsReadOtherwise(std::span<const LETTER> first, std::span<const LETTER> second);

// The words of `first` that `second` reads otherwise, where `first` has at least `doubt` about them.
std::vector<Words> DisputedWords(std::span<const LETTER> first, std::span<const LETTER> second, Doubt doubt);

// What a line's letters say of its words `first` to `last`: the highest uncertainty grade among them, the other
// characters that the recogniser considered for them, and their letters.
struct Evidence {
  int highest_grade = 0;
  int alternatives = 0;
  int letters = 0;
};
Evidence EvidenceOf(std::span<const LETTER> line, const Words& words);

// The same of the letters of `line` whose middles lie within the columns of `box`.
Evidence EvidenceWithin(std::span<const LETTER> line, const RECT& box);

}  // namespace velmora::reader
