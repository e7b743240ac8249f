// The classifier's feature files: the first byte picks the reader, the rest is the file. What reads is then used, so
// that a count or an index that a reader let through shows as a read outside the model.
#include <velmora/velmora.h>

#include <string>
#include <vector>

#include "classifier/methods/boost/super_feature.h"
#include "classifier/methods/words/two_gram.h"
#include "classifier/methods/words/winnow.h"
#include "classifier/train/word_features.h"
#include "support/text.h"

namespace {

using namespace velmora::DC;

// The enumerators' order decides which reader a first byte reaches: byte 9 gives 9 % 7 = 2,
// WordList. Inserting or reordering values sends saved inputs to other readers.
enum class Reader : uint8_t { SuperModels, OlderSuperModels, WordList, ClassWords, WinnowWeights, WordPairs, Words };
// Has to equal the number of enumerators above. A smaller value would leave the last readers
// unreached, a larger one would pick values that no case handles.
constexpr uint8_t kReaders = 7;

// Runs a parsed model with made-up scores, so that its own counts and indices drive the reads. The
// vectors are sized from the model's counts, and the upper limits keep a huge count in the file
// from becoming a huge allocation.
void UseModels(const DCSuperProjectFeature& feature) {
  const int classes = feature.combiner.classCount;
  // With at least as many features as classes, the quotient passed to Classify is never zero: 7
  // features for 3 classes pass 2.
  if (classes > 0 && classes < 64 && feature.combiner.feaNum >= classes && feature.combiner.feaNum < 4096) {
    std::vector<double> output(static_cast<size_t>(classes), 0.0);
    const KindPercentages percentages(static_cast<size_t>(feature.combiner.feaNum), 50);
    (void)feature.combiner.Classify(percentages, feature.combiner.feaNum / classes, output);
  }
  if (feature.ensemble.feaNum > 0 && feature.ensemble.feaNum < 4096 && feature.ensemble.classCount < 64) {
    std::vector<double> scores(static_cast<size_t>(feature.ensemble.classCount), 0.0);
    const KindPercentages percentages(static_cast<size_t>(feature.ensemble.feaNum), 50);
    (void)feature.ensemble.Classify(1.0, percentages, scores);
  }
  (void)feature.Format();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto reader = static_cast<Reader>(data[0] % kReaders);
  // The empty input has already returned, so size - 1 can't wrap. The one-byte input gives each
  // reader an empty file.
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string text = velmora::ToUtf16(bytes);
  switch (reader) {
    case Reader::SuperModels:
    case Reader::OlderSuperModels: {
      DCSuperProjectFeature feature;
      std::vector<int> kinds;
      // The two super-model readers share this case and differ only in the version number given to
      // Parse. A feature that failed to parse is not used.
      if (feature.Parse(bytes, reader == Reader::SuperModels ? 2 : 1, &kinds) == REC_OK) UseModels(feature);
      break;
    }
    case Reader::WordList: {
      DCMasterWords list;
      if (list.Parse(text) == REC_OK) {
        (void)list.FindWord(u"total");
        (void)MakeWordIndexMap(list);
        (void)list.Format(true);
      }
      break;
    }
    case Reader::ClassWords: {
      DCClassWords words;
      if (words.Parse(text) == REC_OK) {
        std::u16string out;
        const std::vector<int> map(16, 0);
        (void)words.Format(&out, &map);
      }
      break;
    }
    case Reader::WinnowWeights: {
      DCWinnowClass weights;
      if (weights.ParseWeights(text) == REC_OK) {
        const std::vector<int> map(16, 0);
        (void)weights.FormatWeights(&map);
      }
      break;
    }
    case Reader::WordPairs: {
      DC2Grams pairs(DocClassifier::Bayes, "class2gram.lst");
      if (pairs.Parse(bytes) == REC_OK) (void)FindFirstPair(pairs.pairs, 3);
      break;
    }
    case Reader::Words: {
      DCTextFeature words;
      // Unlike the other cases, no result is checked here: Format runs on whatever Parse left in
      // the feature.
      words.Parse(text);
      (void)words.Format();
      break;
    }
  }
  return 0;
}
