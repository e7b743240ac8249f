// The selector's decision by key phrases: a prohibited phrase in the document rules its class out, and so does a class
// whose every group of mandatory phrases misses one; the classes left share the probability.
#pragma once

#include <velmora/types.h>

#include "classifier/text/text_result.h"
#include "classifier/train/kinds.h"

#include <list>
#include <string>
#include <vector>

namespace velmora::DC {

class ClassNgramsDB;

struct SelectorClass {
  const ClassNgramsDB* phrases = nullptr;  // null for a class without key phrases
  std::vector<LANGUAGES> languages;        // the class's languages in order; the first one's phrases count
  std::u16string name;
};

struct SelectorPage {
  SIZE size = {0, 0};  // twips; none for a text document
  bool textDocument = false;
};

struct SelectorOutcome {
  int best = -1;
  bool ownRuledOut = false;
  std::u16string notes;  // on the document's own class, each ended by a line feed
};

// True when some class has a mandatory or a prohibited phrase in one of its languages.
bool HasRulingPhrases(const std::vector<SelectorClass>& classes);

// Sets each class's prob and clears the candidate flag of the classes ruled out; `own` is the index of the
// document's own class, or -1.
SelectorOutcome SelectByKeyPhrases(const std::vector<SelectorClass>& classes, const std::list<WordResult>& words,
                                   const SelectorPage& page, int own, bool reclassifying,
                                   std::vector<ClassProb>& probs);

}  // namespace velmora::DC
