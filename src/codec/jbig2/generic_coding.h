// The generic region procedure of JBIG2: a bitmap coded pixel by pixel with the MQ coder, each pixel in the context of
// a template of pixels coded before it, optionally with typical prediction of whole rows; and the generic refinement
// procedure, which codes a bitmap in the context of a reference bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/jbig2/bitmap.h"
#include "codec/jbig2/mq_coder.h"

namespace velmora::jbig2 {

inline constexpr int kGenericTemplates = 4;
inline constexpr int kAdaptivePixels = 4;  // of template 0; the other templates have one

struct GenericParams {
  uint8_t template_id = 0;
  // Wider than the stream's bytes: pattern dictionaries place the first pixel a whole pattern width away.
  std::array<int32_t, kAdaptivePixels> at_x = {};
  std::array<int32_t, kAdaptivePixels> at_y = {};
  bool typical_prediction = false;
};

// The number of contexts of a template; 1 for a template that does not exist.
size_t jb2GenRegNumContexts(int template_id);
int AdaptivePixelCount(int template_id);
// Whether every adaptive pixel in use lies before the coded pixel.
bool AdaptivePixelsValid(const GenericParams& params);

// `target` is all 0. A skipped pixel (1 in `skip`) stays 0 and is not decoded. `contexts` holds
// jb2GenRegNumContexts bytes and carries over from one bitmap to the next.
void jb2ArithDecodeImagePacked(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts,
                               MqDecoder& decoder, const Bitmap* skip = nullptr);
// The same with the fast decoding of interior rows turned off when `interior_allowed` is false: every pixel then takes
// the plain, checked path, which the tests compare with the fast one.
void DecodeGenericRows(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts, MqDecoder& decoder,
                       const Bitmap* skip, bool interior_allowed);
void jb2ArithEncodeImagePacked(const Bitmap& source, const GenericParams& params, std::span<uint8_t> contexts,
                               MqEncoder& encoder);

struct RefinementParams {
  uint8_t template_id = 0;
  std::array<int32_t, 2> at_x = {};  // the first in the target, the second in the reference
  std::array<int32_t, 2> at_y = {};
  bool typical_prediction = false;
};

size_t jb2GenRefRegNumContexts(int template_id);

// Pixel (x, y) of `target` corresponds to pixel (x - dx, y - dy) of `reference`.
void jb2ArithDecodeRefinementPacked(Bitmap& target, const Bitmap& reference, int32_t dx, int32_t dy,
                                    const RefinementParams& params, std::span<uint8_t> contexts, MqDecoder& decoder);

}  // namespace velmora::jbig2
