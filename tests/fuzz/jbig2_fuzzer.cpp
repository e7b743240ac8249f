// JBIG2 streams as the decoder reads them, segment by segment, to the end of the first page. The first byte chooses
// the organisation and whether arithmetic coding is allowed; the rest is the stream.
#include <algorithm>
#include <cstdint>

#include "codec/jbig2/page_decoder.h"
#include "core/settings/keys/image.h"

namespace {

constexpr uint32_t kLargestFuzzedSide = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::jbig2;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  DataSource source(velmora::ByteSpan(data + 1, size - 1));
  PageDecoder decoder;
  PageRequest request;
  request.sequential = (choice & 1) == 0;
  request.allow_arith = (choice & 2) == 0;
  // A page as large as the settings allow takes a fraction of a second to draw, but twenty and more under the fuzzing
  // build's instrumentation on a busy machine, where it would count as a hang: the fuzzed pages stay smaller, and the
  // limits themselves are the same code whatever their values.
  request.max_width = std::min(static_cast<uint32_t>(int{velmora::sts_ImgMaxPixX}), kLargestFuzzedSide);
  request.max_height = std::min(static_cast<uint32_t>(int{velmora::sts_ImgMaxPixY}), kLargestFuzzedSide);
  (void)decoder.Decode(source, request);
  return 0;
}
