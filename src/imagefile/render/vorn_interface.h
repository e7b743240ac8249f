// What the library and the rendering module vorndll1.dll hand each other. The module renders one page of a PDF or XPS
// file per job into a page sink, reports the glyphs that it draws, and asks the library for font substitutes. Its
// callbacks carry no context: each loaded copy of the module serves one job at a time with its own block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The receiver of the rendered lines. The module sets the geometry before WriteHeader; each call answers 1 to go on
// and 0 after a failure.
class TIFF_PROXY {
 public:
  virtual int WriteHeader() = 0;
  virtual int WriteLines(uint8_t* line) = 0;
  virtual int WriteEnd() = 0;
  virtual ~TIFF_PROXY() = default;

  uint32_t height = 0;
  int32_t width = 0;
  uint32_t module_words[3] = {};
  uint8_t bitsPerSample = 0;
  uint8_t samplesPerPixel = 0;
};

// One drawn glyph, in pixels of the rendered page with y growing downwards.
struct VORN_CHAR {
  double a, b, c, d;        // the glyph's text matrix: a and d scale, b and c turn and shear
  double originX, originY;  // the pen position; originY is the base line
  double left, top, right, bottom;
  const char* font;  // the font's text, valid during the call
  uint16_t count;    // the UTF-16 units that follow; kVornAlternativeFollows: one more unit follows them
  uint16_t units[14];
  uint16_t glyph;  // the glyph's code in its font
  uint8_t tail[8];
};
static_assert(sizeof(VORN_CHAR) == 128);

inline constexpr uint16_t kVornAlternativeFollows = 0x8000;
inline constexpr uint16_t kVornUnitCountMask = 0x7FFF;
inline constexpr int kVornMaxUnits = 14;

// A record that begins with these 16 bytes is no glyph: the module sends it to keep a place.
inline constexpr uint8_t kVornSkipMarker[16] = {0x56, 0x4F, 0x52, 0x4E, 0x2D, 0x53, 0x4B, 0x49,
                                                0x50, 0x2D, 0x4D, 0x41, 0x52, 0x4B, 0x00, 0xFF};

// The word by which library and module know that they speak of the same block.
inline constexpr uint32_t kVornInterfaceTag = 0x564F524E;

extern "C" {
using VornMessageProc = void (*)(int kind, const char* text, int length);
using VornIdleProc = void (*)();
using VornIdleQueryProc = int (*)();  // nonzero: the job is to stop
using VornColourDepthProc = int (*)(int proposed);
using VornFontSubstProc = int (*)(const char* psname, char* subfile, double* x_scale, double* y_scale);
using VornCharacterProc = void (*)(const VORN_CHAR* glyph);
using VornReadProc = long (*)(int file, void* buffer, size_t size);
using VornWriteProc = long (*)(int file, const void* data, size_t size);
using VornSeekProc = long (*)(int file, long offset, int origin);
using VornTellProc = long (*)(int file);
using VornLengthProc = long (*)(int file);
using VornOpenProc = int (*)(const char* path, int flags, int mode);
using VornCloseProc = int (*)(int file);
using VornSetXrefProc = void (*)(void* cache);
using VornGetXrefProc = void* (*)();
}

inline constexpr size_t kVornSubstituteFileBytes = 3072;

struct VORN_CALLBACKS {
  void* context;
  int* pageCount;  // where a page-count job stores its answer; null in a render job
  TIFF_PROXY* sink;
  VornMessageProc message;
  VornIdleProc idle;
  VornIdleQueryProc idleQuery;
  VornColourDepthProc colourDepth;
  VornFontSubstProc fontSubst;
  VornCharacterProc character;  // null when the page goes into another image file
  uint32_t tag;
  VornReadProc read;
  VornWriteProc write;
  VornSeekProc lseek;
  VornTellProc tell;
  VornLengthProc filelength;
  VornOpenProc open;
  VornCloseProc close;
  VornSetXrefProc setXref;  // the module's cache of one document, kept by the document between jobs
  VornGetXrefProc getXref;
};

// What Vorn_DLL_Do answers when the idle query told it to stop.
inline constexpr int kVornStopped = 7;

// The message kinds that the library logs.
inline constexpr int kVornMessageInfo = 0, kVornMessageWarning = 1;

extern "C" {
using VornInitEntry = int (*)(const VORN_CALLBACKS* callbacks);
using VornPassargEntry = void (*)(const char* argument);
using VornDoEntry = int (*)();
using VornQuitEntry = void (*)();
using VornFreeEntry = void (*)();
}

}  // namespace velmora
