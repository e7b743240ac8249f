// The features of the word-based classifier kinds: the project's word list, a class's word statistics and a
// document's words, with their files, and the extractors that fill a document's words.
#pragma once

#include <velmora/languages.h>

#include "classifier/text/text_result.h"
#include "classifier/train/feature_framework.h"
#include "support/file.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::DC {

// One word of a project word list. A word may be a key-phrase token: '^', the phrase's value, '^', blanks allowed.
struct WordEntry {
  std::u16string word;
  bool used = false;           // the word is among the selected words of some class
  uint32_t classCount = 0;     // classes whose trained data hold the word; not stored
  uint32_t documentCount = 0;  // training documents that hold the word
};

// The project's word list of a word-based kind, sorted by word in code-unit order.
class DCMasterWords : public DCProjectFeature {
 public:
  void Clear() override;
  std::string GetFileSuffix() const override { return "masterwords.lst2"; }
  RECERR Load() override;
  RECERR Save() override;

  // The word's index, or -1.
  int FindWord(std::u16string_view word) const;
  // Reads the list from the text of a word-list file.
  RECERR Parse(std::u16string_view text);
  // The text of a word-list file: all words, or only the used ones.
  std::u16string Format(bool onlyUsed) const;

  uint32_t wordCount = 0;      // the count line of the file; the kinds keep it equal to the entries
  uint32_t documentsSeen = 0;  // training documents visited by the last training
  std::vector<WordEntry> entries;
};

// The map that drops a word list's unused words: entry i is the number of used words before word i when word i is
// used, else -1.
std::vector<int> MakeWordIndexMap(const DCMasterWords& list);
// Writes the list as a UTF-16 file at `path`: every word, or only the used ones.
RECERR WriteWordList(const DCMasterWords& list, const std::string& path, bool onlyUsed);

inline constexpr double kNoKeyPhrase = -1.0;

// One word of a class's word statistics.
struct ClassWordEntry {
  uint32_t occurrences = 0;  // in the class's training documents
  uint32_t documents = 0;    // the class's training documents that hold the word
  double weight = 0.0;       // the kind's score of the word
  double keyPhraseWeight = kNoKeyPhrase;
  double entryWeight = 0.0;
  const WordEntry* word = nullptr;  // in the project word list; null after loading
  uint32_t wordIndex = 0;
  bool selected = false;  // stored
  bool common = false;    // the word is shared by every class
};

// The trained words of one class.
class DCClassWords : public DCClassFeature {
 public:
  // Empties the totals; the entries stay, so training empties them itself.
  void Clear() override;
  std::string GetFileSuffix() const override { return "classwords.lst2"; }
  RECERR Load() override;
  RECERR Save() override;
  RECERR Remap(const std::string& path, const std::vector<int>& indexMap) override;

  // The text of the class word file; with a map, renumbered and without the dropped words. An index that the map
  // does not cover gives API_FILEFORMAT_ERR.
  RECERR Format(std::u16string* text, const std::vector<int>* indexMap) const;
  RECERR Parse(std::u16string_view text);
  // Whether the parsed text is a whole file rather than one cut short: its last line ends, and the entries hold every
  // occurrence that the head counts (key phrases count several times, so they may hold more). The lists of an
  // export keep only the words in use, so there the count cannot be checked.
  bool ReadsWhole(std::u16string_view text, bool exported) const;

  uint32_t documentTotal = 0;
  uint32_t occurrenceTotal = 0;
  std::vector<double> scratch;  // for the kinds' own use; not stored
  std::vector<ClassWordEntry> entries;
};

// One word of a document counted during training.
struct WordCount {
  int wordIndex = 0;
  uint32_t count = 0;
  uint32_t value = 0;
  std::u16string text;
};

// A document's words, in reading order, with the key-phrase tokens that the text processing found.
class DCTextFeature : public DCDocumentFeature {
 public:
  void Clear() override;
  std::string GetFileSuffix() const override { return "wlst"; }
  RECERR Load() override;
  RECERR Save() override;
  bool IsLanguageDependent() const override { return true; }

  std::u16string Format() const;
  // Appends what the text of a word file holds.
  void Parse(std::u16string_view text);

  std::u16string text;  // the document's text, for a text document
  std::list<std::u16string> words;
  std::list<WordResult> tokens;
  std::vector<WordCount> wordCounts;  // filled and emptied by the word kinds during training
  std::vector<int> presence;          // the kinds' own
  int counters[3] = {0, 0, 0};
};

// Fills a document's words through the project's text processor. One per project, of kind TextWords.
class DCTextFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::TextWords); }
  RECERR Extract(DCDocument* document, DCDocumentFeature* feature) override;
};

// The selector kind's extractor. Its kind is TextWords, so the selector works on the word feature that the word kinds
// extract, and it fills nothing itself.
class DCSelectorFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::TextWords); }
};

// Writing helpers for word files: UTF-16 little-endian with a byte-order mark.
RECERR WriteUtf16Bom(File& file);
RECERR WriteWideString(File& file, std::u16string_view text);

}  // namespace velmora::DC
