// The feature files of the image classifier kinds: run histograms and ink matrices of a document, and the class files
// built from them. Any text reads without harm, and what reads as a class file writes back to a text that reads as
// the same classes.
#include <cstdlib>

#include "classifier/methods/image/ink_matrix.h"
#include "classifier/methods/image/run_histograms.h"
#include "support/text.h"

namespace {

using namespace velmora;

std::vector<std::u16string> LinesOf(const uint8_t* data, size_t size) {
  std::u16string text;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    for (size_t i = 2; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  } else {
    text = ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  }
  std::vector<std::u16string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(u'\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::u16string> lines = LinesOf(data, size);

  DC::RunFeatureVector runs{};
  DC::ReadRunFeatureLines(lines, runs);
  DC::RunStatistics mean{};
  double spread = 0;
  (void)DC::ReadRunClassLines(lines, mean, spread);

  DC::InkFeature ink;
  (void)DC::ReadInkFeatureLines(lines, ink);
  if (DC::InkMatrixDistance(ink.matrix, ink.matrix) < 0) std::abort();
  if (!(DC::RunFeatureDistance(runs, runs) <= 1)) std::abort();
  std::vector<DC::InkTemplate> templates;
  int training = 0;
  if (DC::ReadInkClassLines(lines, templates, training)) {
    const std::string written = DC::InkClassText(templates, training);
    std::vector<DC::InkTemplate> again;
    int trainingAgain = 0;
    if (!DC::ReadInkClassLines(LinesOf(reinterpret_cast<const uint8_t*>(written.data()), written.size()), again,
                               trainingAgain) ||
        again.size() != templates.size() || trainingAgain != training)
      std::abort();
    for (size_t i = 0; i < templates.size(); ++i)
      if (!(again[i].geometry == templates[i].geometry)) std::abort();
  }
  (void)DC::InkFeatureText(ink);
  (void)DC::RunFeatureText(runs);
  return 0;
}
