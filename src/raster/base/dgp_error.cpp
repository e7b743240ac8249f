// The code texts and the reporting through the state's hook.
#include "raster/base/dgp_error.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "raster/base/dgp_state.h"

namespace velmora {
namespace {

// Turns result codes into English texts and delivers failure reports to the hook in the caller's
// state. A code is translated by testing it against constant tables, one per numeric range, with
// system error codes handled apart. Dgp_Fail looks up the text and hands it to Dgp_FailWith, which
// formats the message, shortens the source path and calls the hook; both return the code they were
// given. A failed assertion takes its own path to the hook or to stderr and then ends the process.
// No code here calls the state's allocator, so running out of memory can be reported too.
constexpr const char* kInvalidCode = "Invalid error code";

// One family: the codes first .. first + size - 1, each with its text.
template <size_t N>
struct Family {
  // A text's position is its code: texts[i] belongs to first + i. Inserting or removing an entry
  // in the middle shifts the text of every later code in the family, so new texts go at the end.
  int32_t first;
  // N is written out by hand for each table. A list longer than N does not compile; a shorter one
  // leaves null pointers at the end, which the lookup loop passes over like a code without text.
  std::array<const char*, N> texts;
};

// Codes 0 to 37. Some texts recur in later families, such as "Error during read" at 18 and again
// at 2000, so a text alone does not identify its code.
constexpr Family<38> kGeneral{0,
                              {"No error",
                               "Unable to allocate memory",
                               "Invalid parameter",
                               "Too few horizontal lines for skew detection",
                               "Couldn't find next point in fgsrot",
                               "Stucture element was too big to generate accelerated code",
                               "Function is not implemented",
                               "Buffer overflow",
                               "Operator does not support images with this number of bits/pixel",
                               "Angle parameter is larger in absolute value than operator can handle",
                               "No on pixels in this source word",
                               "Two objects should have been the same length",
                               "Internal error",
                               "Client's callback routine returned error",
                               "Yield procedure signaled abort",
                               "Error during decode",
                               "Image is too wide",
                               "Out of bounds error",
                               "Error during read",
                               "Error during write",
                               "Reading/scanning early end found",
                               "No image data found",
                               "Illegal type",
                               "Error during seek",
                               "Illegal version",
                               "Error during de/compression",
                               "Bad file length",
                               "Couldn't open data pipe",
                               "Bytes per line not a multiple of 4",
                               "Multiple image planes not supported",
                               "Type not supported",
                               "Desired number of tiles not supported",
                               "Desired de/compression type not supported",
                               "Desired frame size not supported",
                               "Desired number of channels not supported",
                               "Dimensions required to be equal",
                               "Depths required to be equal",
                               "Channels required to be equal"}};

// Codes 100 to 122. For example, kDgpNullPointer is 118, which is index 18, "Unexpected NULL
// pointer".
constexpr Family<23> kCommon{100,
                             {"Out of bounds error",
                              "No image data found",
                              "Illegal type",
                              "Illegal version",
                              "Bytes per line not a multiple of 4",
                              "Multiple image planes not supported",
                              "Type not supported",
                              "Error during de/compression",
                              "Desired de/compression type not supported",
                              "Desired frame size not supported",
                              "Desired number of channels not supported",
                              "Channels required to be equal",
                              "Image Dimensions are incorrect",
                              "Dimensions required to be equal",
                              "Regression test failed",
                              "Illegal reduction factor",
                              "Image dimensions not correct ratio",
                              "Desired expansion not supported",
                              "Unexpected NULL pointer",
                              "Fixed-length array is full",
                              "Expected NULL pointer",
                              "Pointer to pIPWState was NULL",
                              "Pointer to pIPState was NULL"}};

constexpr Family<7> kRaster{
    1000,
    {"PIXR: Incorrect byte order", "PIXR: Depth not supported", "PIXR: Wrong number of channels", "PIXR: NULL PIXR",
     "PIXR: Framed image required", "PIXR: Resolution not set", "PIXR: Invalid colormap"}};

constexpr Family<9> kFiles{
    2000,
    {"Error during read", "Error during write", "Error during seek", "Bad file length", "Couldn't open data pipe",
     "Reading/scanning early end found", "Desired number of tiles not supported", "File is not CCITT Group 4",
     "TIFF strip not filled"}};

// Codes 3000 to 3035. The entry at offset 0 speaks of an invalid code, as it also does at 4000 and
// 7000, so the specific errors of these families start at first + 1.
constexpr Family<36> kGlyphs{3000,
                             {"Tessik: Invalid error code",
                              "Tessik: Unable to find center of glyph",
                              "Tessik: Unable to find direction of glyph",
                              "Tessik: Not enough glyphs horizontally",
                              "Tessik: Not enough glyphs vertically",
                              "Tessik: Expected glyph not found",
                              "Tessik: Expected glyph rectangle not found",
                              "Tessik: Unable to read data file",
                              "Tessik: Data file corrupted",
                              "Tessik: Insufficient synchronization bits found",
                              "Tessik: Rotation angle too large",
                              "Tessik: CRC incorrect",
                              "Tessik: Decode failed",
                              "Tessik: Unable to find vertical synch",
                              "Tessik: Containing rectangle too small",
                              "Tessik: Image too small",
                              "Tessik: Image rotated 90 degrees",
                              "Tessik: Image rotated 180 degrees",
                              "Tessik: Image rotated 270 degrees",
                              "Tessik: Rectangle supplied not found",
                              "Tessik: Invalid layout handle",
                              "Tessik: Invalid region handle",
                              "Tessik: invalid ECC level",
                              "Tessik: Occlusion already specified",
                              "Tessik: Occlusion size too small",
                              "Tessik: Occlusion spans rectangle",
                              "Tessik: Required rectangle larger than given dimensions",
                              "Tessik: Desired alignment not supported",
                              "Tessik: Required rectangle too large",
                              "Tessik: Client allocation region handle too small",
                              "Tessik: Invalid byte count",
                              "Tessik: Invalid glyph size",
                              "Tessik: Too many occlusions",
                              "Tessik: Occlusion not found",
                              "Tessik: Multiple non-contiguous regions in glyph",
                              "Tessik: Illegal glyph block dimensions"}};

constexpr Family<5> kStrel{4000,
                           {"Strel: Invalid error code", "Strel: Mgr not initialized", "Strel: Not 2D seperable",
                            "Strel: Invalid ID", "Strel: ID not initialized"}};

constexpr Family<2> kSearch{5000, {"Nothing found", "Not enough points"}};
constexpr Family<1> kRects{6000, {"Invalid rectangle count"}};
constexpr Family<7> kReduction{7000,
                               {"Invalid error code", "Bad reduction factor", "Bad reduction", "Invalid resolution",
                                "Reduction not supported", "Wrong dimensions specified", "Too much data"}};

constexpr Family<16> kBase{
    10000,
    {"File not found", "Internal buffer overflow", "Error within Zevora", "Dgp assert failure", "Invalid command line",
     "Insufficient Memory", "Zadud! Internal consistency check failure", "ADT:  Null stack requested",
     "ADT:  Smaller stack requested", "DiduVorar:  x and y resolutions differ;  can't scale background.",
     "DiduVorar:  Call outside of initialization stage.", "DiduVorar:  Call outside of find text stage.",
     "Jpeg6b : Corrupt input data. ", "Jpeg6b : Out of Memory error. ", "Jpeg6b : Not a JPEG file at all.",
     "Jpeg6b : File IO Error. "}};

// Codes 11000 to 11023. The kInvalidCode entries hold the places of unassigned numbers, so that
// the later texts keep their offsets: 11012 must reach index 12, "Xif: Internal Error".
constexpr Family<24> kTiff{11000,
                           {"Xif: No error",
                            "Xif: Unable to allocate memory",
                            "Xif: Invalid parameter",
                            kInvalidCode,
                            kInvalidCode,
                            kInvalidCode,
                            "Xif: Unsupported feature",
                            "Xif: Buffer overflow",
                            kInvalidCode,
                            kInvalidCode,
                            kInvalidCode,
                            kInvalidCode,
                            "Xif: Internal Error",
                            kInvalidCode,
                            "Xif: Client requested abort",
                            kInvalidCode,
                            kInvalidCode,
                            kInvalidCode,
                            "Xif: 0-page TIFF",
                            "Xif: File does not comform to TIFF",
                            "Xif: File does not comform to XIFF",
                            "Xif: Function called out-of-sequence",
                            "Xif: File not opened in BINARY/READ/WRITE",
                            "Xif: File format/data is corrupted"}};

// Gives the family's text for a code, or null when the code lies outside the family, which lets
// the caller try one family after another.
template <size_t N>
const char* Lookup(const Family<N>& family, int32_t code) {
  // The subtraction is done in 64 bits, so no 32-bit code can overflow it, not even the most
  // negative one.
  const int64_t index = int64_t{code} - family.first;
  // Both ends are checked before the array is read. With kCommon, code 99 gives index -1 and code
  // 123 gives index 23, and both return null; 122 gives 22, the last text.
  return index >= 0 && index < int64_t{N} ? family.texts[index] : nullptr;
}

// Codes 12000 to 12999 carry an errno value as their offset from this base.
constexpr int32_t kSystemErrors = 12000;
constexpr int32_t kWin32Errors = 13000;
// Width of the two ranges that have no table; the end is exclusive. The highest table code is
// 11023, so neither range overlaps a table.
constexpr int32_t kFamilySpan = 1000;

// Size of the formatted message on the stack, including the terminating null.
constexpr size_t kMessageSize = 512;

}  // namespace

// The checks run from special values to ranges to tables, and every path ends in a text, so
// callers can use the result without a null check.
const char* Dgp_GetErrorString(int32_t code) {
  // Must come before the test for negative codes, which would otherwise give -1 the general text.
  if (code == -1) return "Undefined error";
  if (code < 0) return kInvalidCode;
  // 12002 becomes strerror(2). Unlike the string literals returned elsewhere, this text belongs to
  // the C library and a later strerror call may overwrite it, so use it at once or copy it.
  if (code >= kSystemErrors && code < kSystemErrors + kFamilySpan) return std::strerror(code - kSystemErrors);
  // The whole range shares one text. The offset does not appear in it, but a hook still receives
  // the full code beside the message.
  if (code >= kWin32Errors && code < kWin32Errors + kFamilySpan) return "Win32 error";
  // The families do not overlap, so at most one lookup gives a text and their order does not
  // matter. A new family must keep to an unused range, or the one listed first would win.
  for (const char* text : {Lookup(kGeneral, code), Lookup(kCommon, code), Lookup(kRaster, code), Lookup(kFiles, code),
                           Lookup(kGlyphs, code), Lookup(kStrel, code), Lookup(kSearch, code), Lookup(kRects, code),
                           Lookup(kReduction, code), Lookup(kBase, code), Lookup(kTiff, code)}) {
    if (text) return text;
  }
  // Reached by codes in the gaps between families, such as 50 or 1007, and by codes from 14000
  // upwards.
  return kInvalidCode;
}

// The result is the caller's buffer, so it lives only as long as that does.
// "src/raster/base/dgp_error.cpp" becomes "dgp_error".
const char* Dgp_SourceName(const char* path, char (&buffer)[64]) {
  std::string_view name(path);
  // Folders go first, because a dot in a folder name, as in "../base/x.cpp", would otherwise end
  // the name too early. Only '/' counts as a separator.
  if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // Cuts at the first dot, not the last: "a.b.cpp" gives "a".
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  // At most 63 characters are kept, which leaves room for the terminating null; longer names are
  // cut without notice.
  const size_t length = std::min(name.size(), sizeof buffer - 1);
  // The view may stop in the middle of the path, where there is no null, so the length is copied
  // explicitly and the null is added afterwards.
  std::memcpy(buffer, name.data(), length);
  buffer[length] = '\0';
  return buffer;
}

// `where` is passed on explicitly, so the report names the place that called Dgp_Fail and not this
// line. The text travels as an argument of "%s", so a percent sign in it is not read as a format.
int32_t Dgp_Fail(const DgpState* state, const char* function, int32_t code, std::source_location where) {
  return Dgp_FailWith(state, function, code, where, "%s", Dgp_GetErrorString(code));
}

int32_t Dgp_FailWith(const DgpState* state, const char* function, int32_t code, std::source_location where,
                     const char* format, ...) {
  // A null state, a state without errState and one without a hook are all accepted: nothing is
  // reported, but the code is still returned, so error handling does not depend on reporting.
  if (!state || !state->errState || !state->errState->hook) return code;
  char message[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a message at 511 characters and always terminates it.
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  char source[64];
  // The message is already formatted, so it goes out under "%s" and is not expanded a second time.
  // The source name and the message are local arrays; a hook that wants to keep them must copy
  // them.
  state->errState->hook(state->errState->user, Dgp_SourceName(where.file_name(), source), function,
                        static_cast<int32_t>(where.line()), code, "%s", message);
  return code;
}

// Calls the hook directly instead of through Dgp_FailWith, since it needs a fallback when there is
// no hook. A null state is allowed and leads to stderr.
void Dgp_AssertFailed(const DgpState* state, const char* function, const char* expression, std::source_location where) {
  char source[64];
  Dgp_SourceName(where.file_name(), source);
  if (state && state->errState && state->errState->hook) {
    state->errState->hook(state->errState->user, source, function, static_cast<int32_t>(where.line()),
                          kDgpAssertFailure, "(%s) assertion failed", expression);
  } else {
    std::fprintf(stderr, "Assert Failure, \"%s\", line %d, %s -- (%s)\n", source, static_cast<int>(where.line()),
                 function, expression);
  }
  // Reached after either report, even when the hook returns. std::exit runs atexit handlers and
  // static destructors but does not unwind the callers' local objects.
  std::exit(1);
}

}  // namespace velmora
