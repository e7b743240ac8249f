// JBIG2 streams as the decoder reads them, segment by segment, to the end of the first page. The first byte chooses
// the organisation and whether arithmetic coding is allowed; the rest is the stream.
#include "codec/jbig2/page_decoder.h"
#include "core/settings/keys/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora::jbig2;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  DataSource source(velmora::ByteSpan(data + 1, size - 1));
  PageDecoder decoder;
  PageRequest request;
  request.sequential = (choice & 1) == 0;
  request.allow_arith = (choice & 2) == 0;
  request.max_width = static_cast<uint32_t>(int{velmora::sts_ImgMaxPixX});
  request.max_height = static_cast<uint32_t>(int{velmora::sts_ImgMaxPixY});
  (void)decoder.Decode(source, request);
  return 0;
}
