// The classifier's per-language database files: a text that reads as meta words, stop words, n-grams or key phrases
// must write back to a text that reads as the same data, and the read data must serve a document's text processing.
#include <cstdlib>

#include "classifier/text/meta_words.h"
#include "classifier/text/ngrams.h"
#include "classifier/text/stop_words.h"
#include "support/text.h"

namespace {

using namespace velmora;

std::u16string TextOf(const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::u16string text;
    for (size_t i = 2; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    return text;
  }
  return ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

// Reads the text, stores what it holds, and checks that the written form reads back to the stored data.
template <class Database, class Data>
const Data* RoundTrip(Database& database, const std::u16string& text) {
  Data data{};
  if (!database.ConvertXmlToData(text, data) || !database.SetData(LANG_ENG, data)) return nullptr;
  const Data* held = database.GetData(LANG_ENG);
  std::u16string written;
  Data again{};
  if (!database.ConvertDataToXml(*held, written) || !database.ConvertXmlToData(written, again)) std::abort();
  if (!database.SetData(LANG_ENG, again) || database.GetData(LANG_ENG) != held) std::abort();
  return held;
}

DC::TextResult SampleText() {
  DC::TextResult result;
  result.text = u"invoice total 12,5 a@b.com march 5 2021";
  for (size_t start = 0; start < result.text.size();) {
    const size_t end = std::min(result.text.find(u' ', start), result.text.size());
    result.words.push_back({result.text.substr(start, end - start), LANG_ENG, DC::kNoBox, static_cast<int>(start)});
    start = end + 1;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = TextOf(data, size);

  DC::MetaWordsDB meta(nullptr, {}, "metawords_", "");
  if (RoundTrip<DC::MetaWordsDB, std::vector<DC::MetaWord>>(meta, text)) {
    DC::TextResult result = SampleText();
    meta.ProcessMetaWords(result, nullptr);
  }

  DC::StopWordsDB stop(nullptr, {}, "stopwords_", "");
  if (const auto* words = RoundTrip<DC::StopWordsDB, DC::StopWords>(stop, text); words && !words->empty())
    stop.IsStopWord(LANG_ENG, words->front());

  DC::NgramsDB ngrams(nullptr, {}, "ngrams_", "");
  if (RoundTrip<DC::NgramsDB, std::vector<DC::Ngram>>(ngrams, text)) {
    const DC::TextResult result = SampleText();
    for (auto word = result.words.cbegin(); word != result.words.cend(); ++word) {
      auto next = result.words.cend();
      ngrams.MatchPhrase(LANG_ENG, result.text, word, result.words.cend(), &next);
    }
  }

  DC::ClassNgramsDB phrases(nullptr, {}, "classngrams_", "");
  if (const auto* held = RoundTrip<DC::ClassNgramsDB, DC::ClassNgrams>(phrases, text)) {
    for (const DC::ClassNgram& phrase : held->ngrams) phrases.LookupWord(LANG_ENG, DC::NgramToken(phrase.value));
  }
  return 0;
}
