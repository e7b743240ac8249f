// The word filter of the classifier's text processing: trims punctuation from the ends of a word and drops words that
// are too short to tell documents apart.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "classifier/text/text_result.h"

namespace velmora::DC {

struct WordFilterSettings {
  bool isAlnumBased = true;   // letters and digits make a word, else everything outside the trim set
  int minWordLength = 3;      // shorter words are dropped
  std::u16string exceptions;  // further word characters when isAlnumBased

  // From the tunables and, in the calling thread's settings collection, the setting of the exceptions.
  static WordFilterSettings FromCurrentValues();
};

// The settings that every text processor's filter reads: those of the most recent construction of a text processor.
std::shared_ptr<const WordFilterSettings> CurrentWordFilterSettings();
// Computes them anew and publishes them whole, so that a running filter sees either the old or the new ones.
void RecomputeWordFilterSettings();

// The punctuation that the filter trims from word ends when it is not alphanumeric.
bool IsTrimCharacter(char16_t character);

// Trims the word in place and tells whether it survives.
bool FilterWord(WordResult& word);
bool FilterWord(WordResult& word, const WordFilterSettings& settings);
void FilterWords(std::list<WordResult>& words);

}  // namespace velmora::DC
