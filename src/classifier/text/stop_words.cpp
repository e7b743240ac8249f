/*
 * Keeps a sorted word list per language and answers by binary search whether a word is on it. The
 * built-in lists serve as defaults, and a list can be turned into XML records and back. A lookup
 * compares code units exactly, so a list must be lower-cased first and sorted afterwards before it
 * is searched.
 */
#include "classifier/text/stop_words.h"

#include <algorithm>

#include "classifier/text/database_xml.h"
#include "classifier/text/lower_case.h"

namespace velmora::DC {
namespace {

#include "classifier/text/stop_word_lists.inc"

constexpr char kPrefix[] = "stopwords_";

enum StopWordXmlId { kRootId = 0, kRecordId = 1, kValueId = 2, kOtherId = -1 };
constexpr XML_READER::TOKEN_ID kXmlNames[] = {
    {"", kOtherId}, {"StopWords", kRootId}, {"StopWord", kRecordId}, {"value", kValueId}, {"*", kOtherId}};

template <size_t kCount>
StopWords ListOf(const std::u16string_view (&words)[kCount]) {
  return StopWords(std::begin(words), std::end(words));
}

StopWordsDB::Defaults DefaultsList() {
  // The lists are built once, on the first call, and stay in place until the program ends, because
  // the returned defaults hold pointers to them.
  static const StopWords english = ListOf(kLangEngStopWords);
  static const StopWords german = ListOf(kLangGerStopWords);
  static const StopWords french = ListOf(kLangFreStopWords);
  static const StopWords spanish = ListOf(kLangSpaStopWords);
  static const StopWords hungarian = ListOf(kLangHunStopWords);
  return {{LANG_ENG, &english}, {LANG_GER, &german}, {LANG_FRE, &french}, {LANG_SPA, &spanish}, {LANG_HUN, &hungarian}};
}

}  // namespace

StopWordsDB* StopWordsDB::CreateDefaultDB(ProjectFiles* project, const std::string& folder) {
  auto* db = new StopWordsDB(project, DefaultsList(), kPrefix, folder);
  db->Reload();
  return db;
}

bool StopWordsDB::IsStopWord(LANGUAGES language, std::u16string_view word) const {
  const StopWords* words = GetData(language);
  if (!words) return false;
  // Finds the first entry not less than the word, which is the word itself or proof of its
  // absence. This needs the code-unit order that SortData makes, and a word already in lower case.
  const auto found = std::lower_bound(words->begin(), words->end(), word,
                                      [](const std::u16string& held, std::u16string_view w) { return held < w; });
  return found != words->end() && *found == word;
}

// Must come before sorting, since it can change the order: "Zebra" sorts before "apple", but
// "zebra" after it.
bool StopWordsDB::CheckData(LANGUAGES language, StopWords& words) {
  for (std::u16string& word : words) LowerInPlace(word, language);
  return true;
}

bool StopWordsDB::SortData(StopWords& words) {
  std::sort(words.begin(), words.end());
  return true;
}

bool StopWordsDB::ConvertDataToXml(const StopWords& words, std::u16string& xml) {
  DatabaseXmlWriter writer(u"StopWords");
  for (const std::u16string& word : words) {
    writer.StartRecord(u"StopWord");
    writer.AddAttribute(u"value", word);
    writer.EndRecord();
  }
  xml = writer.Finish();
  return true;
}

// Replaces what the list held. Records keep their order in the XML, so the result still needs
// sorting; a record without a value gives an empty word.
bool StopWordsDB::ConvertXmlToData(const std::u16string& xml, StopWords& words) {
  words.clear();
  return ReadDatabaseXml(xml, kXmlNames, kRecordId, [&](const XML_READER::ELEMENT& element) {
    std::u16string word;
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      if (attribute.id == kValueId) word = AttributeText(attribute);
    }
    words.push_back(std::move(word));
  });
}

}  // namespace velmora::DC
