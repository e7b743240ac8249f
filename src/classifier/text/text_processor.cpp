/*
 * Turns the letters of a page, or a given text, into a TextResult and passes its words through the
 * databases of meta words, n-grams and stop words. The meta-word pass comes first and can fail,
 * which ends the processing. The n-gram pass then rebuilds the word list, adding tokens and, in
 * normal processing, filtering the other words as it copies them. The test methods run the same
 * stages one after another and stop at the requested one. The methods that process documents are
 * const and keep their working state in the caller's TextResult or in local lists.
 */
#include "classifier/text/text_processor.h"

#include <velmora/letters.h>

#include "classifier/text/locales.h"
#include "classifier/text/lower_case.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora::DC {
namespace {

constexpr char16_t kSpace = u' ';
constexpr std::u16string_view kLineEnd = u"\r\n";

// A character as the classifier's words hold it: lower case, a right single quotation mark as an apostrophe, and a
// caret, which marks the n-gram tokens, as a full stop.
char16_t NormalisedCharacter(char16_t character, bool turkish) {
  // Replacing the caret keeps ordinary text from looking like an n-gram token: "^abc^" in a
  // document becomes ".abc.". One character gives exactly one code unit, which keeps text
  // positions aligned with letter indexes.
  switch (character) {
    case u'\u2019': return u'\'';
    case kNgramMark: return u'.';
    default: return LowerCodeUnit(character, turkish);
  }
}

// The last letter of a line ends a word even when it lacks the word-end flag, so words are not
// joined across lines.
bool EndsWord(const LETTER& letter) { return (letter.layout & (POS_WORD_END | POS_END_MASK)) != 0; }
bool EndsLine(const LETTER& letter) { return (letter.layout & POS_END_MASK) != 0; }
bool IsSpaceLetter(const LETTER& letter) { return letter.code == kSpace; }
LANGUAGES LanguageOf(const LETTER& letter) { return static_cast<LANGUAGES>(letter.language); }

std::u16string PlainTextOfLetters(std::span<const LETTER> letters) {
  std::u16string text;
  for (const LETTER& letter : letters) {
    // A space letter adds no character of its own, but its layout flags still count; blanks come
    // from the word-end flag. The letters a, b with a word end and c with a line end give "ab c"
    // and two CR LF pairs, the second being the one added after the loop.
    if (!IsSpaceLetter(letter)) text += static_cast<char16_t>(letter.code);
    if (letter.layout & POS_WORD_END) text += kSpace;
    if (EndsLine(letter)) text += kLineEnd;
  }
  text += kLineEnd;
  return text;
}

RECT BoxInTwips(const CPage& page, const RECT& pixels) {
  RECT twips{};
  if (Failed(page.TransOcr2Twips(pixels, twips))) return RECT{0, 0, 0, 0};
  return twips;
}

// Cuts the letters into words and appends them to the result.
void AddWordsOfLetters(const CPage& page, std::span<const LETTER> letters, TextResult& result) {
  // A word stops before a space letter or after a letter that ends a word, so words need no space
  // letter between them. The letters T, o with a word end, b, e give "to" with firstChar 0 and
  // "be" with firstChar 2.
  for (size_t i = 0; i < letters.size();) {
    if (IsSpaceLetter(letters[i])) {
      ++i;
      continue;
    }
    const LETTER& first = letters[i];
    // The first letter's language decides the word's language and the case rules for the whole
    // word, whereas TextResult::text is lower-cased by the language of each single letter.
    const bool turkish = UsesTurkishCase(LanguageOf(first));
    WordResult word;
    word.language = LanguageOf(first);
    word.firstChar = static_cast<int>(i);
    RECT box{first.left, first.top, first.left + first.width, first.top + first.height};
    for (; i < letters.size() && !IsSpaceLetter(letters[i]); ++i) {
      const LETTER& letter = letters[i];
      word.word += NormalisedCharacter(static_cast<char16_t>(letter.code), turkish);
      box = UniteBoxes(box, RECT{letter.left, letter.top, letter.left + letter.width, letter.top + letter.height});
      if (EndsWord(letter)) {
        // The break skips the loop's own increment, so the ending letter must be stepped over
        // here; otherwise it would begin the next word as well.
        ++i;
        break;
      }
    }
    word.rect = BoxInTwips(page, box);
    result.words.push_back(std::move(word));
  }
}

std::u16string WithCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit == u'\n') out += u'\r';
    out += unit;
  }
  return out;
}

std::u16string WordLines(const std::list<WordResult>& words) {
  std::u16string out;
  for (const WordResult& word : words) out.append(word.word).append(kLineEnd);
  return out;
}

}  // namespace

DCTextProcessor::DCTextProcessor(ProjectFiles* project, const std::string& projectPath) : project_(project) {
  // Without a project the folder stays empty, whatever path was passed.
  if (project_) {
    folder_ = projectPath;
    // The closing slash lets a file name be appended directly to the folder.
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
  }
  stopWords_.reset(StopWordsDB::CreateDefaultDB(project_, folder_));
  ngrams_.reset(NgramsDB::CreateDefaultDB(project_, folder_));
  metaWords_.reset(MetaWordsDB::CreateDefaultDB(project_, folder_));
  RecomputeWordFilterSettings();
}

// Releases the databases in the order of their creation; implicit destruction of the members would
// go the other way round.
DCTextProcessor::~DCTextProcessor() {
  stopWords_.reset();
  ngrams_.reset();
  metaWords_.reset();
}

bool DCTextProcessor::GetTextResultFromPage(const CPage& page, TextResult& result, std::u16string* plainText) const {
  // The results are emptied before the early return, so a page without letters succeeds with an
  // empty result and keeps nothing from an earlier call.
  result.text.clear();
  result.chars.clear();
  result.words.clear();
  if (plainText) plainText->clear();

  int count = 0;
  const LETTER* array = page.GetLetters().GetText(&count);
  if (!array || count <= 0) return true;
  const std::span<const LETTER> letters(array, static_cast<size_t>(count));

  if (plainText) *plainText = PlainTextOfLetters(letters);
  result.text.reserve(letters.size());
  result.chars.reserve(letters.size());
  // Space letters get an entry too. Index i therefore means the same letter in text, in chars and
  // in the firstChar that AddWordsOfLetters sets from the letter index.
  for (const LETTER& letter : letters) {
    result.text += NormalisedCharacter(static_cast<char16_t>(letter.code), UsesTurkishCase(LanguageOf(letter)));
    result.chars.push_back(
        {letter.left, letter.top, letter.left + letter.width, letter.top + letter.height, letter.language});
  }
  AddWordsOfLetters(page, letters, result);
  return true;
}

bool DCTextProcessor::GetTextResultFromText(const std::u16string& text, LANGUAGES language, TextResult& result,
                                            std::u16string* plainText) const {
  result.text.clear();
  result.chars.clear();
  result.words.clear();
  if (plainText) *plainText = WithCrLf(text);
  if (text.empty()) return true;

  const bool turkish = UsesTurkishCase(language);
  for (const char16_t unit : text) {
    if (unit == u'\n' || unit == kSpace) {
      // A run of blanks and line feeds becomes one blank, and a leading run disappears: blank,
      // "A", blank, line feed, blank, "b" becomes "a b". A blank at the end of the text can
      // remain.
      if (!result.text.empty() && result.text.back() != kSpace) result.text += kSpace;
      continue;
    }
    result.text += NormalisedCharacter(unit, turkish);
  }
  // With chars left empty, LanguageAt falls back to this language for every index.
  result.language = language;

  const std::u16string& normalised = result.text;
  for (size_t i = 0; i < normalised.size();) {
    if (IsSpaceIn(language, normalised[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < normalised.size() && !IsSpaceIn(language, normalised[i])) ++i;
    // The start counts in the normalised text, not in the given one: in the example above "b" gets
    // firstChar 2, though it stood at index 5.
    result.words.push_back({normalised.substr(start, i - start), language, kNoBox, static_cast<int>(start)});
  }
  return true;
}

bool DCTextProcessor::FilterStopWords(std::list<WordResult>& words) const {
  words.remove_if([&](const WordResult& word) { return stopWords_->IsStopWord(word.language, word.word); });
  return true;
}

bool DCTextProcessor::KeepsWord(WordResult& word, LANGUAGES language, const WordFilterSettings& settings) const {
  // The word filter must run first, because it may trim the word in place, and the stop-word
  // lookup has to see the trimmed form.
  return FilterWord(word, settings) && !stopWords_->IsStopWord(language, word.word);
}

bool DCTextProcessor::ProcessNgramsInWordSequence(TextResult& result, std::list<WordResult>::const_iterator first,
                                                  std::list<WordResult>::const_iterator end,
                                                  std::list<WordResult>& newWords, std::list<WordResult>& tokens,
                                                  bool filter) const {
  if (first == end) return true;
  const LANGUAGES language = first->language;
  // One set of settings is held for the whole scan, so all words of the run are filtered alike.
  const std::shared_ptr<const WordFilterSettings> settings = CurrentWordFilterSettings();
  const auto copy_word = [&](const WordResult& word) {
    // The filter may change the word, so it works on a copy; phrases are matched against the
    // unchanged list. A phrase "date of birth" is therefore still found when "of" is a stop word,
    // and then yields "date", "birth" and the token.
    WordResult kept = word;
    if (!filter || KeepsWord(kept, language, *settings)) newWords.push_back(std::move(kept));
  };

  for (auto cursor = first; cursor != end;) {
    auto match_end = end;
    const Ngram* ngram = ngrams_->MatchPhrase(language, result.text, cursor, end, &match_end);
    if (!ngram) {
      copy_word(*cursor);
      ++cursor;
      continue;
    }
    // A match of nothing still covers the word at the cursor, so that the scan moves on.
    if (match_end == cursor) ++match_end;
    WordResult token{NgramToken(ngram->value), language, kNoBox, -1};
    for (auto covered = cursor; covered != match_end; ++covered) {
      // Covered words count towards the token's box even if the filter drops them. Starting from
      // kNoBox, the first real box is taken as it is, and for a given text the token stays without
      // one.
      token.rect = UniteBoxes(token.rect, covered->rect);
      copy_word(*covered);
    }
    // Copied before the next line moves the token away.
    tokens.push_back(token);
    newWords.push_back(std::move(token));
    // The scan goes on after the match, so tokens never share a word and a covered word cannot
    // begin another phrase.
    cursor = match_end;
  }
  return true;
}

bool DCTextProcessor::ProcessNgrams(TextResult& result, std::list<WordResult>& tokens, bool filter) const {
  std::list<WordResult> newWords;
  // Words in English, English, German, English make three runs, each searched with the n-grams of
  // its own language.
  for (auto run = result.words.cbegin(); run != result.words.cend();) {
    const auto run_end =
        std::find_if(run, result.words.cend(), [&](const WordResult& word) { return word.language != run->language; });
    // The phrase is matched against the whole text, but its token covers no word past the run.
    ProcessNgramsInWordSequence(result, run, run_end, newWords, tokens, filter);
    run = run_end;
  }
  // Replaced only after the loop, because the run iterators point into the old list.
  result.words = std::move(newWords);
  return true;
}

bool DCTextProcessor::ProcessTextResult(TextResult& result, std::list<std::u16string>& words,
                                        std::list<WordResult>& tokens, const CPage* page) const {
  if (!metaWords_->ProcessMetaWords(result, page)) return false;
  ProcessNgrams(result, tokens, true);
  // This list includes the n-gram tokens, since they also stand among the result's words; `tokens`
  // holds them alone. Both lists are appended to, so the callers clear them first.
  for (const WordResult& word : result.words) words.push_back(word.word);
  return true;
}

bool DCTextProcessor::ProcessPage(const CPage& page, std::list<std::u16string>& words,
                                  std::list<WordResult>& tokens) const {
  words.clear();
  tokens.clear();
  TextResult result;
  GetTextResultFromPage(page, result, nullptr);
  if (ProcessTextResult(result, words, tokens, &page)) return true;
  words.clear();
  tokens.clear();
  return false;
}

bool DCTextProcessor::ProcessText(const std::u16string& text, LANGUAGES language, std::list<std::u16string>& words,
                                  std::list<WordResult>& tokens) const {
  words.clear();
  tokens.clear();
  TextResult result;
  GetTextResultFromText(text, language, result, nullptr);
  if (ProcessTextResult(result, words, tokens, nullptr)) return true;
  words.clear();
  tokens.clear();
  return false;
}

bool DCTextProcessor::TestProcessTextResult(TextResult& result, DCTextProcessorPhase phase, std::u16string& out,
                                            const CPage* page) const {
  // Leaves `out` as it is: the caller must already have put the plain text there, as
  // TestProcessPage and TestProcessText do.
  if (phase == DCTPP_TEXT) return true;
  out.clear();
  if (!metaWords_->ProcessMetaWords(result, page)) return false;
  if (phase != DCTPP_METAWORDS) {
    std::list<WordResult> scratch;
    // Unfiltered, so that the n-gram stage can be shown by itself; the two filters follow as
    // separate passes over the whole list.
    ProcessNgrams(result, scratch, false);
    if (phase != DCTPP_NGRAMS) {
      FilterWords(result.words);
      if (phase != DCTPP_FILTERED) FilterStopWords(result.words);
    }
  }
  out = WordLines(result.words);
  return true;
}

bool DCTextProcessor::TestProcessPage(const CPage& page, DCTextProcessorPhase phase, std::u16string& out) const {
  TextResult result;
  GetTextResultFromPage(page, result, &out);
  return TestProcessTextResult(result, phase, out, &page);
}

bool DCTextProcessor::TestProcessText(const std::u16string& text, LANGUAGES language, DCTextProcessorPhase phase,
                                      std::u16string& out) const {
  TextResult result;
  GetTextResultFromText(text, language, result, &out);
  return TestProcessTextResult(result, phase, out, nullptr);
}

void DCTextProcessor::CheckMetaWordProblems() const {
  // Without a project there is no log to write to, so nothing is checked.
  if (project_) metaWords_->CheckMetaWordProblems(*project_);
}

const DCTextProcessor& DefaultTextProcessor() {
  static const DCTextProcessor processor(nullptr, std::string());
  return processor;
}

}  // namespace velmora::DC
