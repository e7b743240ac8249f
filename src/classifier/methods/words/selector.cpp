/*
 * Matches a document's words against the key phrases of each class, strikes classes out on that
 * evidence and gives the rest equal shares. The facade's Classify gathers the page size, the
 * extracted words and one SelectorClass per class, in the order of the class list, so the index
 * that SelectByKeyPhrases returns fits that list as well. Nothing is learned: the analyser and
 * classificator only return REC_OK, and the facade does the work itself. Phrase notes are gathered
 * for the document's own class during reclassification and are logged only if that class is ruled
 * out.
 */
#include "classifier/methods/words/selector.h"

#include "classifier/methods/boost/text_lines.h"
#include "classifier/methods/method_factories.h"
#include "classifier/methods/words/key_phrase_selection.h"
#include "classifier/project/project.h"
#include "classifier/text/ngrams.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/word_features.h"
#include "page/page.h"
#include "support/format.h"
#include "support/log.h"
#include "support/text.h"
#include "support/thread_state.h"

#include <algorithm>

namespace velmora::DC {
namespace {

// The selector's notes for the document's own class, when the project classifies it again.
constexpr char16_t kProhibitedNote[] = u"Prohibited phrase is found. Phrase ID = ";
constexpr char16_t kMissingNote[] = u"Mandatory phrase is not found. Phrase ID = ";
constexpr char16_t kPositionalMissingNote[] = u"Positional mandatory phrase is not found. Phrase ID =  ";
constexpr char16_t kMisplacedNote[] = u"Positional mandatory phrase's position is not fit. Phrase ID =  ";
constexpr char16_t kDroppedNote[] = u"Class is dropped out: ";
constexpr char kTraceName[] = "SelectorDocumentClassifier";

void TraceReturn(RECERR result) {
  Trace(LogModule::kClassifier, "[%i] %s Return 0x%x", RmGetSID4Log(), kTraceName, result);
}

// The marks of one phrase of a class's groups.
struct PhraseMarks {
  bool found = false;
  // Serves only the choice of note. The class is judged by `found` alone, so a phrase met once
  // inside its box and once outside it counts as found.
  bool misplaced = false;
};

// The drift widens the expected box on all four sides, clamped to the page: a left edge of 100
// with a drift of 30 becomes 70, one of 20 becomes 0. The word must lie wholly inside, edges
// included; overlapping is not enough. Box, drift and page size have to be in the same unit, which
// is why the caller converts the page to twips.
bool InsideWidenedBox(const ClassNgram& phrase, const RECT& word, SIZE page) {
  const RECT widened = {std::max(0, phrase.bbox_left - phrase.drift_cx), std::max(0, phrase.bbox_top - phrase.drift_cy),
                        std::min<int>(page.cx, phrase.bbox_right + phrase.drift_cx),
                        std::min<int>(page.cy, phrase.bbox_bottom + phrase.drift_cy)};
  const bool empty = word.left >= word.right || word.top >= word.bottom;
  return !empty && word.left >= widened.left && word.top >= widened.top && word.right <= widened.right &&
         word.bottom <= widened.bottom;
}

std::u16string Line(std::u16string_view note, std::u16string_view value) {
  return std::u16string(note).append(value).append(u"\n");
}

}  // namespace

// Looks through every language of a class, while SelectByKeyPhrases takes the groups from the
// first language alone. True therefore does not promise that a class can be scored; it only tells
// Classify that the selector has something to say.
bool HasRulingPhrases(const std::vector<SelectorClass>& classes) {
  for (const SelectorClass& candidate : classes) {
    if (!candidate.phrases) continue;
    for (LANGUAGES language : candidate.languages) {
      const ClassNgrams* data = candidate.phrases->GetData(language);
      if (!data) continue;
      for (const ClassNgram& phrase : data->ngrams) {
        if (phrase.weight == kMandatoryPhrase || phrase.weight == kProhibitedPhrase) return true;
      }
    }
  }
  return false;
}

SelectorOutcome SelectByKeyPhrases(const std::vector<SelectorClass>& classes, const std::list<WordResult>& words,
                                   const SelectorPage& page, int own, bool reclassifying,
                                   std::vector<ClassProb>& probs) {
  SelectorOutcome outcome;
  const size_t count = classes.size();
  if (probs.size() < count) probs.resize(count);
  std::vector<bool> withoutPhrases(count, false);
  size_t ruledOut = 0;
  size_t phraseless = 0;

  for (size_t i = 0; i < count; ++i) {
    const SelectorClass& candidate = classes[i];
    const ClassNgrams* first = candidate.phrases && !candidate.languages.empty()
                                   ? candidate.phrases->GetData(candidate.languages.front())
                                   : nullptr;
    // A class without phrases in its first language is set aside even if another language has
    // some. It is not ruled out and keeps its candidate flag, but it gets no share of the
    // probability.
    if (!first || first->ngrams.empty()) {
      ++phraseless;
      withoutPhrases[i] = true;
      continue;
    }
    std::vector<std::vector<PhraseMarks>> marks;
    // One mark per phrase, shaped like the first language's groups, so that marks[g][p] always
    // belongs to first->groups[g][p].
    for (const auto& group : first->groups) marks.emplace_back(group.size());
    const bool notesOn = static_cast<int>(i) == own && reclassifying;
    std::u16string notes;
    bool prohibited = false;

    for (const WordResult& word : words) {
      for (LANGUAGES language : candidate.languages) {
        const ClassNgram* phrase = candidate.phrases->LookupWord(language, word.word);
        if (!phrase) continue;
        if (phrase->weight == kProhibitedPhrase) {
          prohibited = true;
          if (notesOn) notes += Line(kProhibitedNote, phrase->value);
          // Goes on to the class's next language for the same word, so one word can add several
          // prohibited notes. The check after the language loop then ends the search through the
          // words.
          continue;
        }
        if (phrase->weight != kMandatoryPhrase) continue;
        // A phrase of another language may carry numbers that this table does not have: it marks nothing.
        if (phrase->groupIndex < 0 || static_cast<size_t>(phrase->groupIndex) >= marks.size() ||
            phrase->groupPosition < 0 ||
            static_cast<size_t>(phrase->groupPosition) >= marks[phrase->groupIndex].size()) {
          continue;
        }
        PhraseMarks& mark = marks[phrase->groupIndex][phrase->groupPosition];
        // Without an expected box, or in a text document, which has no page size, the phrase
        // counts wherever it stands. Otherwise a word without a box of its own marks nothing.
        if (!phrase->HasExpectedBox() || page.textDocument) {
          mark.found = true;
        } else if (HasBox(word.rect)) {
          if (InsideWidenedBox(*phrase, word.rect, page.size)) {
            mark.found = true;
          } else if (notesOn) {
            mark.misplaced = true;
          }
        }
      }
      if (prohibited) break;
    }

    bool out = false;
    // May be called twice for a class, once for a prohibited phrase and once for its mandatory
    // groups. The early return keeps `ruledOut` at one per class; counting twice would spoil the
    // number of classes that share below.
    auto ruleOut = [&] {
      if (out) return;
      out = true;
      probs[i].candidate = false;
      ++ruledOut;
      if (static_cast<int>(i) == own) {
        outcome.ownRuledOut = true;
        if (reclassifying) notes += Line(kDroppedNote, candidate.name);
      }
    };
    if (prohibited) ruleOut();

    // The mandatory groups are alternatives: one complete group is enough.
    bool anyComplete = false;
    // Group 0 is not among the alternatives, so the loop starts at 1 and a class needs at least
    // two groups before a missing phrase can rule it out.
    for (size_t g = 1; g < first->groups.size(); ++g) {
      const auto& group = first->groups[g];
      size_t found = 0;
      for (size_t p = 0; p < group.size(); ++p) {
        if (marks[g][p].found) {
          ++found;
        } else if (notesOn) {
          const ClassNgram& phrase = *group[p];
          // The order of the tests matters: a phrase without a box can only be missing, and one
          // with a box is reported as misplaced only if it was seen somewhere outside it.
          const char16_t* note = !phrase.HasExpectedBox() ? kMissingNote
                                 : marks[g][p].misplaced  ? kMisplacedNote
                                                          : kPositionalMissingNote;
          notes += Line(note, phrase.value);
        }
      }
      // With groups of 2 and 3 phrases, finding both of the first is enough, even if none of the
      // other three turns up. An empty group counts as complete.
      anyComplete = anyComplete || found >= group.size();
    }
    if (first->groups.size() >= 2 && !anyComplete) ruleOut();
    if (notesOn) outcome.notes += notes;
  }

  // No class is left to share, so `best` stays -1. Returning here also keeps `sharing` below from
  // being zero, which would make it a divisor of zero. The notes and ownRuledOut still reach the
  // caller.
  if (ruledOut == count || ruledOut + phraseless == count) {
    for (ClassProb& entry : probs) entry.prob = 0.0;
    return outcome;
  }
  // The shares are fractions of one, not percentages. Of five classes with one phraseless and two
  // ruled out, two share and each gets 100 / (2 * 100) = 0.5.
  const size_t sharing = count - phraseless - ruledOut;
  for (size_t i = 0; i < count; ++i) {
    probs[i].prob = probs[i].candidate && !withoutPhrases[i] ? 100.0 / (sharing * 100.0) : 0.0;
  }
  for (size_t i = 0; i < count; ++i) {
    // The shares are equal, so the strict comparison makes the first remaining class in list order
    // the best one.
    if (probs[i].prob > 0.0 && (outcome.best < 0 || probs[i].prob > probs[outcome.best].prob)) {
      outcome.best = static_cast<int>(i);
    }
  }
  return outcome;
}

// The facade.

DCSelectorDocumentClassifier::DCSelectorDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Selector, kAllDocuments, true, "SEL") {
  SetAnalyser(std::make_unique<DCSelectorAnalyser>());
  SetClassificator(std::make_unique<DCSelectorClassificator>());
  // There is no training that could set the flag later, so the selector counts as trained from the
  // start.
  SetTrainedFlag(true);
}

RECERR DCSelectorDocumentClassifier::SetProject(DCProject* project) {
  SetExtractor(project ? project->GetTextFeatureExtractor() : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

RECERR DCSelectorDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes,
                                              DCClass*& best, std::vector<ClassProb>& probs) {
  // The trace opens with the document and closes with the result only once the document's words are at hand.
  Trace(LogModule::kClassifier, "[%i]>%s(Document=%s);", RmGetSID4Log(), kTraceName, document->GetPath());
  best = nullptr;
  SelectorPage page;
  page.textDocument = document->GetType() == DocType::Text;
  if (!page.textDocument) {
    CPage* loaded = document->LoadPage();
    if (!loaded) return LastError();
    IMG_INFO info{};
    loaded->GetOriginalImgInfo(&info);
    // A page whose size has no twips widens nothing: its positional phrases are not found.
    if (Failed(loaded->TransOcr2Twips(info.Size, page.size))) page.size = {0, 0};
    // The page was needed only for its size, which has been copied into `page` by now.
    document->FreePage();
  }
  const bool reclassifying = document->IsBeingReclassified();
  (void)document->LoadFeatures(Extractor::TextWords);
  const RECERR extracted = ExtractDocument(document);
  RETURN_IF_FAILED(extracted);

  std::vector<SelectorClass> candidates;
  int own = -1;
  for (DCClass* owner : classes) {
    SelectorClass& candidate = candidates.emplace_back();
    candidate.phrases = owner->GetClassNgrams();
    for (LANGUAGES language = LANG_UD; owner->GetNextLanguage(language, &language);) {
      candidate.languages.push_back(language);
    }
    candidate.name = owner->Name();
    // The index is taken right after the class is appended. It stays -1 if the document's class is
    // not in the list, and then no notes are gathered.
    if (owner == document->GetClass()) own = static_cast<int>(candidates.size() - 1);
  }
  if (probs.size() < classes.size()) probs.resize(classes.size());
  // Without a mandatory or prohibited phrase in any class the selector abstains: every entry is
  // marked not applicable and invalid, which differs from a probability of zero, and the call
  // still succeeds with `best` null.
  if (!HasRulingPhrases(candidates)) {
    for (ClassProb& entry : probs) {
      entry.status = ClassProbStatus::NotApplicable;
      entry.valid = false;
    }
    TraceReturn(extracted);
    return REC_OK;
  }
  const auto* words = dynamic_cast<const DCTextFeature*>(document->GetDocumentFeature(Extractor::TextWords));
  if (!words) {
    Trace(LogModule::kClassifier, "There were no text feature");
    if (reclassifying) document->AddLog(u"No text feature\n");
    TraceReturn(NO_TXT_WARN);
    return NO_TXT_WARN;
  }
  const SelectorOutcome outcome = SelectByKeyPhrases(candidates, words->tokens, page, own, reclassifying, probs);
  if (outcome.best >= 0) best = classes[outcome.best];
  if (!document->GetPath().empty()) (void)document->SaveFeatures();
  // The notes are dropped if the document's own class survives, even when some of its phrases were
  // missing, as happens when another of its groups was complete.
  if (outcome.ownRuledOut && reclassifying) document->AddLog(outcome.notes);
  TraceReturn(extracted);
  return extracted;
}

// The selector's document feature file.

RECERR DCSelectorDocumentFeature::Save() {
  const std::string path = GetFileName();
  std::string text;
  for (const Entry& entry : entries) {
    text += Format("%ls %d %d %d %d %d\n", entry.token, entry.values[0], entry.values[1], entry.values[2],
                   entry.values[3], entry.values[4]);
  }
  const RECERR result = WriteFeatureText(GetProject(), path, ToUtf16(text));
  return Failed(result) ? SetError(result, path) : REC_OK;
}

RECERR DCSelectorDocumentFeature::Load() {
  const std::string path = GetFileName();
  std::u16string text;
  if (const RECERR opened = ReadFeatureText(GetProject(), path, text); Failed(opened)) return SetError(opened, path);
  const std::string narrow = ToUtf8(text);
  LineReader lines(narrow);
  std::string line;
  while (lines.Next(line)) {
    Entry& entry = entries.emplace_back();
    // A line without a blank is all token. The position is then the line's length, which leaves
    // `rest` empty and not out of range.
    const size_t blank = std::min(line.find(' '), line.size());
    entry.token = ToUtf16(line.substr(0, blank));
    std::string_view rest = std::string_view(line).substr(blank);
    for (int& value : entry.values) {
      // A line with fewer than five readable numbers is accepted; the values not reached keep
      // their default of -1.
      const std::optional<std::vector<int>> number = ReadInts(rest, 1);
      if (!number) break;
      value = number->front();
      // Steps over the leading blanks and the number just read: " 5 7" becomes " 7", and after the
      // last number `rest` is empty.
      const size_t next = rest.find_first_not_of(' ');
      const size_t end = next == std::string_view::npos ? rest.size() : rest.find(' ', next);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
  }
  return REC_OK;
}

// The objects that the project makes.

std::unique_ptr<DCBaseDocumentClassifier> CreateSelectorDocumentClassifier() {
  return std::make_unique<DCSelectorDocumentClassifier>();
}
std::unique_ptr<DCDocumentFeature> CreateSelectorDocumentFeature() {
  return std::make_unique<DCSelectorDocumentFeature>();
}

}  // namespace velmora::DC
