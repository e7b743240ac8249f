#include "imagefile/line_routines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora {
namespace {

using Shade = std::array<float, 3>;

// What a press prints with solid inks; bit 0 of the index is cyan, bit 1 magenta and bit 2 yellow.
constexpr Shade kOverprints[8] = {{255, 255, 255}, {0, 173, 236}, {235, 33, 138}, {46, 49, 146},
                                  {255, 240, 18},  {0, 166, 81},  {237, 28, 36},  {54, 54, 57}};
constexpr Shade kSolidBlack = {43, 39, 40};
// How far a half tint of the three colours, and one of black, lie from the blend of the solids.
constexpr Shade kColourTintShift = {5.2f, 1.7f, 1.6f};
constexpr Shade kBlackTintShift = {-0.6f, 2.4f, 4.9f};

float Blend(float from, float to, float share) { return from + (to - from) * share; }

// 1 for a half tint, 0 for no ink and for solid ink.
float Tint(float ink) { return 4 * ink * (1 - ink); }

void PrintPixel(const uint8_t* inks, uint8_t* rgb) {
  const float cyan = inks[0] / 255.f, magenta = inks[1] / 255.f, yellow = inks[2] / 255.f, black = inks[3] / 255.f;
  const float bare = (1 - cyan) * (1 - magenta) * (1 - yellow);
  for (int channel = 0; channel < 3; ++channel) {
    const auto with_cyan = [&](int i) { return Blend(kOverprints[i][channel], kOverprints[i + 1][channel], cyan); };
    const auto with_magenta = [&](int i) { return Blend(with_cyan(i), with_cyan(i + 2), magenta); };
    const float colour = Blend(with_magenta(0), with_magenta(4), yellow) +
                         kColourTintShift[channel] * Tint(cyan) * Tint(magenta) * Tint(yellow);
    const float value =
        Blend(colour, kSolidBlack[channel] * bare, black) + kBlackTintShift[channel] * Tint(black) * bare;
    rgb[channel] = static_cast<uint8_t>(std::clamp(value + 0.5f, 0.f, 255.f));
  }
}

}  // namespace

void InvertBuffer(uint8_t* line, size_t size) {
  for (size_t i = 0; i < size; ++i) line[i] = static_cast<uint8_t>(~line[i]);
}

// Pages repeat their colours in long runs, so the last one is remembered.
void CmykToRgb(const uint8_t* source, uint8_t* target, size_t size) {
  uint8_t inks[4] = {}, rgb[3] = {255, 255, 255};
  for (; size >= 4; size -= 4, source += 4, target += 3) {
    if (std::memcmp(source, inks, 4) != 0) {
      std::memcpy(inks, source, 4);
      PrintPixel(inks, rgb);
    }
    std::memcpy(target, rgb, 3);
  }
}

void Rgb32ToRgb24(const uint8_t* source, uint8_t* target, size_t size) {
  for (size_t i = 0; i < size / 4; ++i) std::memmove(target + 3 * i, source + 4 * i, 3);
}

void Gray16ToGray8(const uint8_t* source, uint8_t* target, size_t size) {
  for (size_t i = 0; i < size / 2; ++i) target[i] = source[2 * i];
}

// The widening routines run backwards, so that they work in place too.
void Nibbles4To8(const uint8_t* source, uint8_t* target, size_t size) {
  for (size_t i = size; i-- > 0;) {
    const uint8_t pair = source[i];
    target[2 * i] = pair & 0xF0;
    target[2 * i + 1] = static_cast<uint8_t>(pair << 4);
  }
}

void Index8ToRgb24(const uint8_t* source, uint8_t* target, size_t size, const uint8_t* palette) {
  for (size_t i = size; i-- > 0;) {
    const uint8_t index = source[i];
    for (int channel = 0; channel < 3; ++channel) {
      target[3 * i + channel] = palette ? palette[3 * index + channel] : index;
    }
  }
}

}  // namespace velmora
