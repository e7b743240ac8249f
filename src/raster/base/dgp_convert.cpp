// Conversions between the pixel types of images: the table of which pairs are promotions, the rule of each pair,
// and the entry points that route packed images through binary ones.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "raster/base/dgp_image.h"

namespace velmora {
namespace {

constexpr int kTagCount = 10;
constexpr uint8_t kWhite = 255;  // what a white binary pixel becomes in an inked gray type

// Which conversions lose nothing that the target can hold, by source and target tag.
constexpr bool kPromotion[kTagCount][kTagCount] = {
    {},
    {false, false, true, true, true, false, true, false, true, true},       // gray
    {false, false, false, false, true, false, false, false, false, true},   // float
    {false, false, false, false, false, false, false, false, false, true},  // RGB
    {},                                                                     // double
    {false, true, true, true, true, false, true, false, true, true},        // binary
    {false, false, false, false, true, false, false, false, false, false},  // int
    {},
    {false, false, true, false, true, false, true, false, false, true},  // short
    {},                                                                  // float RGB
};

bool Convertible(uint16_t tag) { return tag >= kDgpGray && tag <= kDgpFloatRGB && tag != kDgpOpaque8; }

// One source pixel, as the rules see it.
struct Sample {
  bool real = false;  // a float or double source: truncated to integers, tested against 0.0
  bool colour = false;
  bool binary = false;
  double value = 0;
  double rgb[3] = {};
};

template <class T>
T Read(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
void Write(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

Sample ReadSample(uint16_t tag, const uint8_t* at) {
  Sample sample;
  switch (tag) {
    case kDgpGray: sample.value = at[0]; break;
    case kDgpFloat: sample.value = Read<float>(at), sample.real = true; break;
    case kDgpRGB:
      sample.colour = true;
      for (int i = 0; i < 3; ++i) sample.rgb[i] = at[i];
      break;
    case kDgpDouble: sample.value = Read<double>(at), sample.real = true; break;
    case kDgpBinary: sample.value = static_cast<int8_t>(at[0]), sample.binary = true; break;
    case kDgpInt: sample.value = Read<int32_t>(at); break;
    case kDgpShort: sample.value = Read<int16_t>(at); break;
    case kDgpFloatRGB:
      sample.colour = sample.real = true;
      for (int i = 0; i < 3; ++i) sample.rgb[i] = Read<float>(at + 4 * i);
      break;
    default: break;
  }
  return sample;
}

// Truncation toward zero; values beyond the 64-bit range saturate and NaN becomes 0.
int64_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;
  return static_cast<int64_t>(std::fmax(std::fmin(value, kLimit), -kLimit));
}

double Luma(const Sample& sample) { return 0.299 * sample.rgb[0] + 0.587 * sample.rgb[1] + 0.114 * sample.rgb[2]; }

bool IsZero(const Sample& sample) {
  if (sample.colour) return sample.rgb[0] == 0 && sample.rgb[1] == 0 && sample.rgb[2] == 0;
  return sample.value == 0;
}

// The scalar of a sample for a scalar target: colours by their luma, binary pixels as ink.
double Scalar(const Sample& sample) {
  if (sample.colour) return Luma(sample);
  if (sample.binary) return sample.value != 0 ? 0 : kWhite;
  return sample.value;
}

void WriteSample(uint16_t from, uint16_t to, const Sample& sample, uint8_t* at) {
  switch (to) {
    case kDgpGray: at[0] = static_cast<uint8_t>(Truncate(Scalar(sample))); break;
    case kDgpFloat: Write(at, static_cast<float>(sample.binary ? sample.value : Scalar(sample))); break;
    case kDgpDouble: Write(at, sample.binary ? sample.value : Scalar(sample)); break;
    case kDgpInt: Write(at, static_cast<int32_t>(Truncate(Scalar(sample)))); break;
    case kDgpShort: Write(at, static_cast<int16_t>(Truncate(Scalar(sample)))); break;
    case kDgpBinary:
      // Real sources mark what is not 0.0 (NaN included); all others mark what is 0.
      at[0] = sample.real && !sample.colour ? !(sample.value == 0) : IsZero(sample);
      break;
    case kDgpRGB:
      for (int i = 0; i < 3; ++i) {
        at[i] = static_cast<uint8_t>(Truncate(sample.colour ? sample.rgb[i] : Scalar(sample)));
      }
      break;
    case kDgpFloatRGB:
      for (int i = 0; i < 3; ++i) {
        double value = sample.colour ? sample.rgb[i] : Scalar(sample);
        // Doubles and ints give their low 8 bits, as gray would.
        if (from == kDgpDouble || from == kDgpInt) value = static_cast<uint8_t>(Truncate(value));
        Write(at + 4 * i, static_cast<float>(value));
      }
      break;
    default: break;
  }
}

DgpImage* ConvertPixels(const DgpImage* source, uint16_t to) {
  DGP_ASSERT_SAYING(nullptr, " funcname ", source != nullptr, "im != (void *)NULL");
  DgpImage* target = nullptr;
  if (DgpImage_newOffset(source->state, to | kDgpNoClear, source->width, source->height, source->xOffset,
                         source->yOffset, &target)) {
    return nullptr;
  }
  const int32_t fromSize = DgpImage_bytesPerPixel(source->tag);
  const int32_t toSize = DgpImage_bytesPerPixel(to);
  for (int32_t i = 0; i < source->height; ++i) {
    for (int32_t x = 0; x < source->width; ++x) {
      WriteSample(source->tag, to, ReadSample(source->tag, source->rows[i] + x * fromSize),
                  target->rows[i] + x * toSize);
    }
  }
  return target;
}

// Converts between unpacked tags by the table's rule.
int32_t ConvertUnpacked(const DgpImage* image, uint16_t to, DgpImage** out, const char* function) {
  if (!Convertible(image->tag) || !Convertible(to)) return Dgp_Fail(image->state, function, kDgpNullPointer);
  DgpImage* converted = ConvertPixels(image, to);
  if (!converted) return Dgp_Fail(image->state, function, kDgpImageMemory);
  *out = converted;
  return kDgpOk;
}

// Through a binary image on the way to or from the packed form.
int32_t ThroughBinary(const DgpImage* image, uint16_t to, DgpImage** out, const char* function) {
  DgpState* state = image->state;
  if (image->tag == kDgpPacked) {
    DgpImage* binary = packedToBinary(image);
    if (!binary) return Dgp_Fail(state, function, kDgpNullPointer);
    if (to == kDgpBinary) {
      *out = binary;
      return kDgpOk;
    }
    const int32_t code = DgpImage_pConvert_(binary, to, out);
    DgpImage_free(binary);
    return code ? Dgp_Fail(state, function, code) : kDgpOk;
  }
  if (image->tag == kDgpBinary) {
    *out = binaryToPacked(image);
    return *out ? kDgpOk : Dgp_Fail(state, function, kDgpImageMemory);
  }
  DgpImage* binary = nullptr;
  if (const int32_t code = DgpImage_pConvert_(image, kDgpBinary, &binary)) return Dgp_Fail(state, function, code);
  *out = binaryToPacked(binary);
  DgpImage_free(binary);
  return *out ? kDgpOk : Dgp_Fail(state, function, kDgpImageMemory);
}

}  // namespace

bool DgpImage_isPromotion(uint16_t from, uint16_t to) {
  return from < kTagCount && to < kTagCount && kPromotion[from][to];
}

int32_t DgpImage_pPromote_(const DgpImage* image, uint16_t tag, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_pPromote_";
  if (image->tag != kDgpPacked && tag != kDgpPacked) {
    if (!DgpImage_isPromotion(image->tag, tag)) {
      Dgp_FailWith(image->state, "DgpImage_convert ", kDgpConsistencyFailure, std::source_location::current(), "%s",
                   "non-promotion request made to imPromote()");
      std::exit(1);
    }
    return ConvertUnpacked(image, tag, out, kFunction);
  }
  return ThroughBinary(image, tag, out, kFunction);
}

int32_t DgpImage_pDemote_(const DgpImage* image, uint16_t tag, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_pDemote_";
  if (image->tag != kDgpPacked && tag != kDgpPacked) return ConvertUnpacked(image, tag, out, kFunction);
  return ThroughBinary(image, tag, out, kFunction);
}

int32_t DgpImage_pConvert_(const DgpImage* image, uint16_t tag, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_pConvert_";
  int32_t code;
  const uint16_t from = image->tag;
  if (from == tag) {
    code = DgpImage_dup_(image, false, out);
  } else if (from == kDgpPacked || tag == kDgpPacked) {
    code = (from == kDgpBinary || tag == kDgpBinary) ? DgpImage_pPromote_(image, tag, out)
                                                     : DgpImage_pDemote_(image, tag, out);
  } else {
    code = DgpImage_isPromotion(from, tag) ? DgpImage_pPromote_(image, tag, out) : DgpImage_pDemote_(image, tag, out);
  }
  return code ? Dgp_Fail(image->state, kFunction, code) : kDgpOk;
}

}  // namespace velmora
