/*
 * Scans a document's text for meta words, appends a token for each match, and converts the lists
 * of meta words to and from XML. ProcessMetaWords walks the text: it takes the list for the
 * language at the position, lets StartsWithThisMetaWord choose the longest match, and appends the
 * collected tokens only after the scan. CheckData lower-cases the patterns, and the constructor of
 * MetaWord compiles them. A meta word counts its own failures and is passed over once it has too
 * many.
 */
#include "classifier/text/meta_words.h"

#include "classifier/text/database_xml.h"
#include "classifier/text/lower_case.h"
#include "page/page.h"

namespace velmora::DC {
namespace {

constexpr char kPrefix[] = "metawords_";

enum MetaWordXmlId { kRootId = 0, kRecordId = 1, kPatternId = 2, kValueId = 3, kOtherId = -1 };
constexpr XML_READER::TOKEN_ID kXmlNames[] = {{"", kOtherId},          {"MetaWords", kRootId}, {"MetaWord", kRecordId},
                                              {"pattern", kPatternId}, {"value", kValueId},    {"*", kOtherId}};

constexpr char16_t kSpace = u' ';

// The meta words that every database of the languages with defaults starts from.
const std::vector<MetaWord>& DefaultMetaWords() {
  // The order matters where two patterns match equally far, because the earlier one wins:
  // "0123456789" fits both u"telfaxnum" and u"num" with ten characters and becomes the former.
  // Seventeen digits become u"num", as the other pattern ends at sixteen.
  static const std::vector<MetaWord> words = {
      {u"fax|facsimile", u"fax"},
      {u"tel|telephone|phone|mobil[e]", u"tel"},
      {u"\\S+@\\S+\\.([a-z]{2,})", u"email"},
      {u"[ 0-9()\\-/\\\\]{10,16}", u"telfaxnum"},
      {u"\\d+", u"num"},
      {u"(\\d+[,\\.])+", u"num"},
      {u"((january|february|march|april|may|june|july|augustus|september|october|november|december) \\d{1,2} "
       u"\\d{4,4})",
       u"date"},
  };
  return words;
}

MetaWordsDB::Defaults DefaultsList() {
  // The five languages share one list; the pointer stays good because the list is a static.
  const std::vector<MetaWord>* words = &DefaultMetaWords();
  return {{LANG_ENG, words}, {LANG_GER, words}, {LANG_FRE, words}, {LANG_SPA, words}, {LANG_HUN, words}};
}

// The union of the boxes of the characters [first, first + count) that have one.
RECT BoxOfCharacters(const TextResult& result, size_t first, size_t count) {
  RECT box = kNoBox;
  // The second bound lets a result without character data through; its box is then kNoBox.
  for (size_t i = first; i < first + count && i < result.chars.size(); ++i) {
    const CharInfo& c = result.chars[i];
    box = UniteBoxes(box, RECT{c.left, c.top, c.right, c.bottom});
  }
  return box;
}

// Converts a box from the page's OCR coordinates to twips; a missing box, or one that cannot be
// converted, comes back as it was.
RECT InTwips(const CPage& page, const RECT& box) {
  if (!HasBox(box)) return box;
  RECT twips = box;
  if (Failed(page.TransOcr2Twips(box, twips))) return box;
  return twips;
}

// Where the scan goes on after a position at which no meta word matched: just after the next space.
size_t AfterNextSpace(std::u16string_view text, size_t position) {
  const size_t space = text.find(kSpace, position);
  return space == std::u16string_view::npos ? text.size() : space + 1;
}

}  // namespace

MetaWord::MetaWord(std::u16string pattern, std::u16string value)
    : pattern(std::move(pattern)), value(std::move(value)) {
  Compile();
}

// A copy compiles the pattern again for itself. It takes over the failure count, so that a meta
// word that is no longer tried does not come back to life by being copied.
MetaWord::MetaWord(const MetaWord& other)
    : pattern(other.pattern), value(other.value), failures(other.failures.load(std::memory_order_relaxed)) {
  Compile();
}

// Takes over the compiled automaton instead of building it again. Being noexcept, it also lets a
// growing std::vector move its meta words, where it would otherwise copy and so compile each one.
MetaWord::MetaWord(MetaWord&& other) noexcept
    : pattern(std::move(other.pattern)),
      value(std::move(other.value)),
      expressionText(std::move(other.expressionText)),
      expression(std::move(other.expression)),
      valid(other.valid),
      failures(other.failures.load(std::memory_order_relaxed)) {}

MetaWord& MetaWord::operator=(const MetaWord& other) {
  if (this == &other) return *this;
  pattern = other.pattern;
  value = other.value;
  failures.store(other.failures.load(std::memory_order_relaxed), std::memory_order_relaxed);
  // Compile reads `pattern`, so it must come after the new text is in place.
  Compile();
  return *this;
}

MetaWord& MetaWord::operator=(MetaWord&& other) noexcept {
  pattern = std::move(other.pattern);
  value = std::move(other.value);
  expressionText = std::move(other.expressionText);
  expression = std::move(other.expression);
  valid = other.valid;
  failures.store(other.failures.load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

// Fails in two ways. Without memory for the text the meta word becomes invalid and is not tried at
// all; with a pattern that does not compile it stays valid with a null expression, and each
// attempt throws. IsUsable allows a count up to 3, so the fourth failure ends the attempts.
void MetaWord::Compile() {
  // Otherwise an assigned pattern that does not compile would go on matching with the automaton of
  // the old one.
  expression.reset();
  try {
    // The parentheses bind the anchor to every alternative: "^fax|facsimile" would also find
    // "facsimile" further on in the text.
    expressionText = u"^(" + pattern + u")";
    valid = true;
  } catch (const std::bad_alloc&) {
    valid = false;
    return;
  }
  try {
    expression = std::make_shared<const RegexAutomaton>(CompileRegex(expressionText, RegexSyntax{}));
  } catch (const RegexError&) {
    // Each attempt to match counts a failure, until the meta word is no longer tried.
  }
}

bool MetaWord::MatchAtStart(std::u16string_view text, size_t& length) const {
  if (!expression) throw RegexError{REE_INVALID_ARGUMENT, "the pattern does not compile"};
  const std::optional<std::vector<RegexSpan>> groups = RunRegex(*expression, text, nullptr);
  if (!groups || groups->empty()) return false;
  // Group 0 is the whole match; its length is in UTF-16 code units.
  length = (*groups)[0].end - (*groups)[0].start;
  return true;
}

MetaWordsDB* MetaWordsDB::CreateDefaultDB(ProjectFiles* project, const std::string& folder) {
  auto* db = new MetaWordsDB(project, DefaultsList(), kPrefix, folder);
  db->Reload();
  return db;
}

std::u16string LowerPattern(std::u16string_view pattern, LANGUAGES language) {
  const bool turkish = UsesTurkishCase(language);
  std::u16string lower;
  lower.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A backslash is copied together with the character after it, and the loop steps over both.
    // `\S+@ABC` becomes `\S+@abc`, and a lone backslash at the end is kept.
    lower += pattern[i] == u'\\' ? pattern[i] : LowerCodeUnit(pattern[i], turkish);
    if (pattern[i] == u'\\' && i + 1 < pattern.size()) lower += pattern[++i];
  }
  return lower;
}

bool MetaWordsDB::CheckData(LANGUAGES language, std::vector<MetaWord>& words) {
  for (MetaWord& word : words) {
    std::u16string lower = LowerPattern(word.pattern, language);
    // A new MetaWord is needed because the automaton belongs to the old text; it starts with no
    // failures. Patterns already in lower case keep their automaton and their count.
    if (lower != word.pattern) word = MetaWord(std::move(lower), word.value);
  }
  return true;
}

bool MetaWordsDB::ConvertDataToXml(const std::vector<MetaWord>& words, std::u16string& xml) {
  DatabaseXmlWriter writer(u"MetaWords");
  for (const MetaWord& word : words) {
    writer.StartRecord(u"MetaWord");
    writer.AddAttribute(u"pattern", word.pattern);
    writer.AddAttribute(u"value", word.value);
    writer.EndRecord();
  }
  xml = writer.Finish();
  return true;
}

bool MetaWordsDB::ConvertXmlToData(const std::u16string& xml, std::vector<MetaWord>& words) {
  words.clear();
  return ReadDatabaseXml(xml, kXmlNames, kRecordId, [&](const XML_READER::ELEMENT& element) {
    std::u16string pattern, value;
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      if (attribute.id == kPatternId) pattern = AttributeText(attribute);
      if (attribute.id == kValueId) value = AttributeText(attribute);
    }
    // The constructor compiles the pattern here. An attribute that is absent leaves an empty
    // string.
    words.emplace_back(std::move(pattern), std::move(value));
  });
}

const std::vector<MetaWord>* MetaWordsDB::GetDataWithDefault(LANGUAGES language) const {
  if (const auto* words = GetData(language)) return words;
  return GetData(LANG_ENG);
}

const MetaWord* MetaWordsDB::StartsWithThisMetaWord(std::u16string_view text, const std::vector<MetaWord>& words,
                                                    size_t& length) {
  const MetaWord* best = nullptr;
  length = 0;
  for (const MetaWord& word : words) {
    if (!word.IsUsable()) continue;
    size_t matched = 0;
    try {
      if (!word.MatchAtStart(text, matched)) continue;
    } catch (const RegexError&) {
      word.CountFailure();
      continue;
    }
    // A strict comparison keeps the first of equally long matches and refuses an empty one, so
    // that a meta word found always moves the scan forward.
    if (matched > length) {
      best = &word;
      length = matched;
    }
  }
  return best;
}

bool MetaWordsDB::ProcessMetaWords(TextResult& result, const CPage* page) const {
  if (result.text.empty() || result.words.empty()) return true;

  // Tokens are gathered first because `text` is a view into result.text, which appending could
  // reallocate, and because the scan must not run over its own tokens. It also leaves the result
  // unchanged if a later position has no list.
  std::vector<WordResult> tokens;
  const std::u16string_view text = result.text;
  for (size_t i = 0; i < text.size() && text[i] != u'\0';) {
    const LANGUAGES language = result.LanguageAt(i);
    const std::vector<MetaWord>* words = GetDataWithDefault(language);
    if (!words) return false;
    size_t length = 0;
    // The patterns are anchored to the start, so the text is cut at the position under test.
    const MetaWord* found = StartsWithThisMetaWord(text.substr(i), *words, length);
    if (!found) {
      // Matches are thus sought at word starts and directly behind a match, not inside other
      // words: in "no5 7" the scan goes from 0 to 4, and only the 7 gives a token.
      i = AfterNextSpace(text, i);
      continue;
    }
    RECT box = BoxOfCharacters(result, i, length);
    if (page) box = InTwips(*page, box);
    tokens.push_back({MetaWordToken(found->value), language, box, -1});
    i += length;
  }

  for (WordResult& token : tokens) {
    // One past the old end, as a space goes in between. "fax 12" has 6 characters, so "#fax#"
    // starts at 7; the text is then 12 long and "#num#" starts at 13.
    token.firstChar = static_cast<int>(result.text.size()) + 1;
    if (page && !result.chars.empty()) {
      const CharInfo info{token.rect.left, token.rect.top, token.rect.right, token.rect.bottom, token.language};
      // One entry for the space and one for each character of the token, 6 for "#fax#", so that an
      // index into the text still finds its entry in `chars`.
      result.chars.insert(result.chars.end(), token.word.size() + 1, info);
    }
    result.text.append(1, kSpace).append(token.word);
    result.words.push_back(std::move(token));
  }
  return true;
}

// Reports what earlier matching has counted: a pattern that does not compile but has not yet been
// tried often enough is still usable and gives no line.
void MetaWordsDB::CheckMetaWordProblems(ProjectFiles& project) const {
  for (const auto& [language, words] : AllData()) {
    for (const MetaWord& word : words) {
      if (!word.IsUsable()) project.AddLog(ProjectFiles::kMetaWordProblem, word.pattern);
    }
  }
}

}  // namespace velmora::DC
