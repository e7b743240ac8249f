// The classifier's text processing: turns a recognised page, or a text with its language, into the words from which
// the word-based classifiers learn and with which they score. It lower-cases the characters, cuts the words, adds
// meta-word tokens for recognisable spans, adds a token after the words of every n-gram found, trims punctuation,
// drops short words and drops stop words.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "classifier/text/meta_words.h"
#include "classifier/text/ngrams.h"
#include "classifier/text/stop_words.h"
#include "classifier/text/text_result.h"
#include "classifier/text/word_filter.h"

namespace velmora {
class CPage;
}

namespace velmora::DC {

class DCTextProcessor {
 public:
  // `project` may be null: the processor then serves the built-in databases alone. `projectPath` is the project's
  // folder.
  DCTextProcessor(ProjectFiles* project, const std::string& projectPath);
  ~DCTextProcessor();
  DCTextProcessor(const DCTextProcessor&) = delete;
  DCTextProcessor& operator=(const DCTextProcessor&) = delete;

  // The letters of the page, and its plain text when asked.
  bool GetTextResultFromPage(const CPage& page, TextResult& result, std::u16string* plainText) const;
  // A text in its language, and the text with CR LF line ends when asked.
  bool GetTextResultFromText(const std::u16string& text, LANGUAGES language, TextResult& result,
                             std::u16string* plainText) const;

  bool FilterStopWords(std::list<WordResult>& words) const;

  // Adds a token after the words of every n-gram found, scanning runs of words of one language; with `filter` the
  // other words pass the word filter and the stop words. Both append to `tokens`.
  bool ProcessNgrams(TextResult& result, std::list<WordResult>& tokens, bool filter) const;
  bool ProcessNgramsInWordSequence(TextResult& result, std::list<WordResult>::const_iterator first,
                                   std::list<WordResult>::const_iterator end, std::list<WordResult>& newWords,
                                   std::list<WordResult>& tokens, bool filter) const;

  // The whole processing; false, with empty lists, when the meta-word pass fails.
  bool ProcessTextResult(TextResult& result, std::list<std::u16string>& words, std::list<WordResult>& tokens,
                         const CPage* page) const;
  bool ProcessPage(const CPage& page, std::list<std::u16string>& words, std::list<WordResult>& tokens) const;
  bool ProcessText(const std::u16string& text, LANGUAGES language, std::list<std::u16string>& words,
                   std::list<WordResult>& tokens) const;

  // The words of one stage, each followed by CR LF; the plain text for DCTPP_TEXT.
  bool TestProcessTextResult(TextResult& result, DCTextProcessorPhase phase, std::u16string& out,
                             const CPage* page) const;
  bool TestProcessPage(const CPage& page, DCTextProcessorPhase phase, std::u16string& out) const;
  bool TestProcessText(const std::u16string& text, LANGUAGES language, DCTextProcessorPhase phase,
                       std::u16string& out) const;

  // Writes the meta words that fail into the project log.
  void CheckMetaWordProblems() const;

  StopWordsDB& StopWords() const { return *stopWords_; }
  NgramsDB& Ngrams() const { return *ngrams_; }
  MetaWordsDB& MetaWords() const { return *metaWords_; }
  const std::string& Folder() const { return folder_; }

 private:
  bool KeepsWord(WordResult& word, LANGUAGES language, const WordFilterSettings& settings) const;

  ProjectFiles* project_;
  std::string folder_;
  std::unique_ptr<StopWordsDB> stopWords_;
  std::unique_ptr<NgramsDB> ngrams_;
  std::unique_ptr<MetaWordsDB> metaWords_;
};

// The text processor without a project, which serves the built-in databases; made on first use.
const DCTextProcessor& DefaultTextProcessor();

}  // namespace velmora::DC
