// A state of the packed-raster layer and framed 1-bit rasters drawn from pictures, for the raster tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/wrap/pixr.h"
#include "tests/support/page_painter.h"

namespace velmora::test {

// Collects the report lines of the layer.
struct Reports {
  static void Print(void* user, const char* text) { static_cast<Reports*>(user)->lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, Reports::Print, &reports_, 0, nullptr, nullptr, &state_),
              0);
  }
  void TearDown() override { EXPECT_EQ(IPWrap_DestroyState(&state_), 0); }

  // A framed 1-bit raster whose pixel (x, y) is black where the picture is darker than middle gray.
  PIXR* Framed(const Picture& picture) {
    PIXR* raster = nullptr;
    EXPECT_EQ(IPWrap_PixrCreate(state_, picture.width, picture.height, 1, 300, 300, 32, &raster), 0);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) < 128) SetBit(raster, x, y);
      }
    }
    return raster;
  }

  static uint32_t* Word(PIXR* raster, int x, int y) {
    uint8_t* row = raster->origin + (raster->frame + y) * raster->bytesPerLine;
    return reinterpret_cast<uint32_t*>(row) + (raster->frame + x) / 32;
  }
  static void SetBit(PIXR* raster, int x, int y) { *Word(raster, x, y) |= 0x80000000u >> ((raster->frame + x) % 32); }
  static bool Bit(PIXR* raster, int x, int y) { return (*Word(raster, x, y) >> (31 - (raster->frame + x) % 32)) & 1; }

  // The whole buffer, frame included, to compare two rasters of one geometry.
  static std::vector<uint8_t> Bytes(const PIXR* raster) {
    const size_t size = static_cast<size_t>(raster->bytesPerLine) * (raster->height + 2 * raster->frame);
    return {raster->origin, raster->origin + size};
  }

  IPWState* state_ = nullptr;
  Reports reports_;
};

}  // namespace velmora::test
