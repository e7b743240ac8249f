// Regular expressions: the first line of the input is the pattern, the rest the text that it is matched against and
// whose groups are replaced.
#include <velmora/velmora.h>

#include <string>

#include "support/text.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
char16_t FoldCase(char16_t character) { return character >= u'A' && character <= u'Z' ? character + 32 : character; }

// A host must hand the expression engine its callbacks before the first pattern.
const bool started = [] {
  const REE_CALLBACKS callbacks{.callback1 = [] {}, .callback2 = [] {}, .fold = FoldCase};
  return RE_Init(&callbacks) == REE_OK;
}();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!started) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::u16string pattern_text = velmora::ToUtf16(input.substr(0, line_end));
  const std::u16string text = line_end == std::string::npos ? u"" : velmora::ToUtf16(input.substr(line_end + 1));
  // Options change from input to input, so that case folding and whole-text matching are searched too.
  RE_SetOptions(size % 4);
  const REE_HPATTERN pattern = RE_NewPattern(pattern_text.c_str());
  if (!pattern) return 0;
  if (RE_Match(pattern, text.c_str()) == REE_MATCH) RE_FreeReplacement(RE_Replace(pattern, u"<\\1|\\2>"));
  RE_DeletePattern(pattern);
  return 0;
}
