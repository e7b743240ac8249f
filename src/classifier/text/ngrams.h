// Phrases of words that the classifier finds in a document's text, allowing a few recognition errors: the project's
// n-grams, which the text processing turns into tokens ("^value^"), and the key phrases of each class, which also say
// how a phrase weighs and where on the page it is expected.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "classifier/text/language_db.h"
#include "classifier/text/text_result.h"

namespace velmora::DC {

using WordList = std::list<std::u16string>;

struct Ngram {
  // Rebuilds phrase and maxDistance from the words and the current tunables; returns maxDistance.
  int32_t UpdatePhrase();

  // Equal values and equal words in order; the derived fields do not count.
  bool operator==(const Ngram& other) const { return value == other.value && words == other.words; }

  WordList words;
  std::u16string value;     // the token is "^" + value + "^"
  std::u16string phrase;    // the words joined by single blanks
  int32_t maxDistance = 0;  // the most edits at which the phrase still matches
};

// What a key phrase's weight says of it.
enum ClassNgramWeight : int32_t {
  kProhibitedPhrase = 0,  // a document that holds it cannot belong to the class
  kPlainPhrase = 1,
  kMandatoryPhrase = 4,  // one of the phrases of its group must be there
};

inline constexpr int32_t kNoGroup = -1;
inline constexpr int32_t kDefaultDrift = 720;  // half an inch, in twips

struct ClassNgram : Ngram {
  bool operator==(const ClassNgram& other) const {
    return Ngram::operator==(other) && weight == other.weight && bbox_left == other.bbox_left &&
           bbox_top == other.bbox_top && bbox_right == other.bbox_right && bbox_bottom == other.bbox_bottom &&
           drift_cx == other.drift_cx && drift_cy == other.drift_cy && groupId == other.groupId;
  }
  bool HasExpectedBox() const { return HasBox(RECT{bbox_left, bbox_top, bbox_right, bbox_bottom}); }

  int32_t weight = kPlainPhrase;
  int32_t bbox_left = -1, bbox_top = -1, bbox_right = -1, bbox_bottom = -1;  // twips of the page; all -1 for none
  int32_t drift_cx = kDefaultDrift, drift_cy = kDefaultDrift;                // how far it may lie outside the box
  int32_t groupId = kNoGroup;                                                // of a mandatory phrase
  int32_t groupIndex = -1;                                                   // derived: the group that holds the phrase
  int32_t groupPosition = -1;                                                // derived: its place in that group
};

// One language's key phrases of a class, sorted by value, with their groups: group 0 holds every phrase that is not
// mandatory, and one further group per groupId (ascending) holds the mandatory phrases of that id.
struct ClassNgrams {
  ClassNgrams() = default;
  ClassNgrams(const ClassNgrams& other) : ngrams(other.ngrams) { BuildGroups(); }
  ClassNgrams& operator=(const ClassNgrams& other) {
    if (this != &other) {
      ngrams = other.ngrams;
      BuildGroups();
    }
    return *this;
  }
  // A move takes the groups along: their pointers lead into the phrases' block, which moves with them. Building the
  // groups anew would take memory, which a move must not need.
  ClassNgrams(ClassNgrams&& other) noexcept
      : ngrams(std::move(other.ngrams)), groups(std::exchange(other.groups, {})) {}
  ClassNgrams& operator=(ClassNgrams&& other) noexcept {
    ngrams = std::move(other.ngrams);
    groups = std::exchange(other.groups, {});
    return *this;
  }

  bool operator==(const ClassNgrams& other) const { return ngrams == other.ngrams; }

  void BuildGroups();

  std::vector<ClassNgram> ngrams;
  std::vector<std::vector<ClassNgram*>> groups;
};

// Word lists word by word, each word by its code units, a proper prefix first: -1, 0 or 1.
int CompareWordLists(const WordList& a, const WordList& b);

// By first word, and among equal first words the longer phrase first, so that it is tried first.
struct NgramLess {
  bool operator()(const Ngram& a, const Ngram& b) const;
};

class NgramsDB : public LangDependentConfigDB<std::vector<Ngram>> {
 public:
  using LangDependentConfigDB::LangDependentConfigDB;

  static NgramsDB* CreateDefaultDB(ProjectFiles* project, const std::string& folder);

  // The first n-gram of the language that matches the text at `word`, or null. On a match `next` receives the first
  // word that it does not cover, which is `word` itself for a match of nothing.
  const Ngram* MatchPhrase(LANGUAGES language, const std::u16string& text, std::list<WordResult>::const_iterator word,
                           std::list<WordResult>::const_iterator end,
                           std::list<WordResult>::const_iterator* next) const;

  bool CheckData(LANGUAGES language, std::vector<Ngram>& ngrams) override;
  bool SortData(std::vector<Ngram>& ngrams) override;
  bool ConvertDataToXml(const std::vector<Ngram>& ngrams, std::u16string& xml) override;
  bool ConvertXmlToData(const std::u16string& xml, std::vector<Ngram>& ngrams) override;
};

class ClassNgramsDB : public LangDependentConfigDB<ClassNgrams> {
 public:
  using LangDependentConfigDB::LangDependentConfigDB;

  static ClassNgramsDB* CreateDefaultDB(ProjectFiles* project, const std::string& classFolder);

  // The key phrase whose value is the word, which may carry its "^" marks; null when there is none.
  const ClassNgram* LookupWord(LANGUAGES language, std::u16string_view word) const;

  bool SortData(ClassNgrams& data) override;
  bool ConvertDataToXml(const ClassNgrams& data, std::u16string& xml) override;
  bool ConvertXmlToData(const std::u16string& xml, ClassNgrams& data) override;
};

}  // namespace velmora::DC
