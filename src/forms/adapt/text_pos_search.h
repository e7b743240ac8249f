// Words of one page indexed by place and by text, for comparing two editions of a form: which word carries (nearly)
// a text, and which words lie nearest to a rectangle inside it, above it, to its left and to its right.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>

#include <array>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmora::TextPosSearch {

struct TextPosWord {
  static constexpr int kNoBox = -1;

  int left = kNoBox, top = kNoBox, right = kNoBox, bottom = kNoBox;  // of the letters other than blanks
  std::u16string text;                                               // every letter, blanks included
  int rank = 0;          // the word's place in its text class: 0 for the first, then 2, 3, ...
  int previousRank = 0;  // before TakeRanksFrom
  int allowedDistance = 0;
  LETTER firstLetter = {};

  int BaseLine() const { return firstLetter.baseLine; }
  void AddLetters(const LETTER* letters, int count);
};

// Edits that a word of `length` units may differ by.
int AllowedDistance(int length);
// Whether `word` reads as `text` within the word's own budget.
bool Matches(const TextPosWord& word, std::u16string_view text);

struct TextPosSegment {
  RECT rect = {0, 0, 0, 0};  // inclusive edges
  std::vector<TextPosWord*> leftEnds;
  std::vector<TextPosWord*> rightEnds;
};

enum TextPosDirection { In = 0, Up = 1, Left = 2, Right = 3, Anchor = 4, kDirectionCount = 5 };

struct TextPosNeighbours {
  static constexpr double kFar = std::numeric_limits<double>::max();

  RECT probe = {0, 0, 0, 0};
  std::array<const TextPosWord*, kDirectionCount> words = {};
  std::array<double, kDirectionCount> distances = {kFar, kFar, kFar, kFar, kFar};

  void Reset() {
    words.fill(nullptr);
    distances.fill(kFar);
  }
};

// Two resolutions and the factors between them.
struct ResolutionScale {
  SIZE from = {0, 0};
  SIZE to = {0, 0};
  double x = 1;
  double y = 1;
};

// Equivalent labels: "Total" reads as "Sum".
class TextPosSynonymGroups {
 public:
  static const TextPosSynonymGroups& Get();
  // The group of a text, or null.
  const std::vector<std::u16string>* GroupOf(const std::u16string& text) const;

 private:
  TextPosSynonymGroups();
  std::vector<std::vector<std::u16string>> groups_;
  std::map<std::u16string, size_t> index_;
};

class TextPosSearchEngine {
 public:
  TextPosSearchEngine() = default;
  TextPosSearchEngine(const TextPosSearchEngine&) = delete;
  TextPosSearchEngine& operator=(const TextPosSearchEngine&) = delete;
  virtual ~TextPosSearchEngine() = default;

  void Reset(int page_width, int page_height);
  void SetWords(const std::vector<TextPosWord>& page_words);
  TextPosWord* AddWord(const TextPosWord& word);
  // The pointer stays valid until Reset.
  TextPosWord* AddExtraWord(const TextPosWord& word);
  void BuildIndex();
  void BuildUniqueTextIndex();

  // Exact: the word whose long text is unique and equal to the query's. Otherwise the first word of the query's
  // rank that reads as the query or one of its synonyms.
  const TextPosWord* FindWord(const TextPosWord& query, bool exact);
  // The page word of the query's text class that covers the query's box, or a stored copy of the query when the
  // page has no word of its class.
  const TextPosWord* FindOrAddWord(const TextPosWord& query);
  // Each word takes the rank of the nearest word of its class in `other`.
  void TakeRanksFrom(const TextPosSearchEngine& other, const ResolutionScale& scale);
  void FindNeighbours(const RECT& probe, TextPosNeighbours& result) const;

  // The segment of a point, or -1 outside the page.
  int SegmentIndex(int x, int y) const;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const std::vector<TextPosWord>& Words() const { return words_; }

 private:
  struct TextClass {
    TextPosWord* key = nullptr;
    std::vector<TextPosWord*> members;
  };

  // The first class whose key the word is equivalent to, or null.
  const TextClass* FindClass(const TextPosWord& word) const;
  TextClass* FindClass(const TextPosWord& word);
  const TextPosSegment* SegmentAt(int column, int row) const;

  void SearchIn(const RECT& probe, int column, int row, TextPosNeighbours& result) const;
  void SearchUp(const RECT& probe, int column, int row, TextPosNeighbours& result) const;
  void SearchLeft(const RECT& probe, int column, int row, TextPosNeighbours& result) const;
  void SearchRight(const RECT& probe, int column, int row, TextPosNeighbours& result) const;

  int width_ = 0, height_ = 0;
  int columns_ = -1, rows_ = 0;
  std::vector<TextPosWord> words_;
  std::vector<TextPosSegment> segments_;
  std::list<TextPosWord> extraWords_;
  std::map<std::u16string, TextPosWord*> uniqueTexts_;
  std::set<std::u16string> duplicateTexts_;
  // In the order their first words came. A word joins the first class it is equivalent to: the equivalence of
  // near texts is not transitive, so no ordered tree could hold it.
  std::vector<TextClass> classes_;

  int segmentSize_ = 32;
  double inXMultiplier_ = 0.1;
  int inXCap_ = 20;
  double inYMultiplier_ = 0.1;
  int inYCap_ = 20;
  int upXLimit_ = 80;
  int leftYLimit_ = 120;
  int rightXLimit_ = 80;
  int rightYLimit_ = 60;
};

}  // namespace velmora::TextPosSearch
