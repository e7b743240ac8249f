// The stop words of each language: the words that the text processing drops before the word-based classifiers count
// a document's words. Built-in lists serve English, German, French, Spanish and Hungarian.
#pragma once

#include <string>
#include <vector>

#include "classifier/text/language_db.h"

namespace velmora::DC {

using StopWords = std::vector<std::u16string>;

class StopWordsDB : public LangDependentConfigDB<StopWords> {
 public:
  using LangDependentConfigDB::LangDependentConfigDB;

  static StopWordsDB* CreateDefaultDB(ProjectFiles* project, const std::string& folder);

  // Whether the language's list holds the word, code unit by code unit; false for a language without a list.
  bool IsStopWord(LANGUAGES language, std::u16string_view word) const;

  bool CheckData(LANGUAGES language, StopWords& words) override;
  bool SortData(StopWords& words) override;
  bool ConvertDataToXml(const StopWords& words, std::u16string& xml) override;
  bool ConvertXmlToData(const std::u16string& xml, StopWords& words) override;
};

}  // namespace velmora::DC
