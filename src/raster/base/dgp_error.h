// The result codes of the raster library and of the coders built on it, their texts, and the one way a failure is
// reported: the operation that meets it calls the state's error hook, and every operation that passes the code on
// reports it again under its own name, so the hook sees a chain from the innermost place outwards.
#pragma once

#include <cstdint>
#include <source_location>

namespace velmora {

struct DgpState;

// Signed 32-bit result codes; 0 is success. Grouped in families by range, with one text table over all of them.
enum DgpCode : int32_t {
  kDgpOk = 0,
  kDgpNoMemory = 1,
  kDgpBadParameter = 2,
  kDgpBufferOverflow = 7,
  kDgpUnsupportedDepth = 8,
  kDgpInternalError = 12,
  kDgpCallbackFailed = 13,
  kDgpDecodeError = 15,
  kDgpOutOfBounds = 100,
  kDgpNoImageData = 101,
  kDgpCodingError = 107,  // "Error during de/compression": malformed coded data
  kDgpChannelsDiffer = 111,
  kDgpBadDimensions = 112,
  kDgpNullPointer = 118,
  kDgpExpectedNull = 120,
  kDgpNullIPWState = 121,
  kPixrBadByteOrder = 1000,
  kPixrBadDepth = 1001,
  kPixrBadChannels = 1002,
  kPixrNull = 1003,
  kPixrFrameRequired = 1004,
  kPixrNoResolution = 1005,
  kPixrBadColormap = 1006,
  kDgpReadError = 2000,
  kDgpWriteError = 2001,
  kDgpSeekError = 2002,
  kDgpBadFileLength = 2003,  // also: the input ended before the data did
  kDgpEarlyEnd = 2005,
  kDgpNotGroup4 = 2007,
  kStrelNoManager = 4001,
  kStrelBadId = 4003,
  kStrelNoElement = 4004,
  kDgpFileError = 10000,  // open failure, malformed or truncated file, write failure
  kDgpLayerError = 10002,
  kDgpAssertFailure = 10003,
  kDgpBadImageType = 10004,
  kDgpImageMemory = 10005,
  kDgpConsistencyFailure = 10006,
};

// The text of a code; never fails and never allocates.
const char* Dgp_GetErrorString(int32_t code);

// Receives every report. The message is a printf format: a report of outside text passes it as the argument of "%s".
using DgpErrorHook = void (*)(void* user, const char* source, const char* function, int32_t line, int32_t code,
                              const char* format, ...);

struct DgpErrState {
  void* user = nullptr;
  DgpErrorHook hook = nullptr;
};

// Reports `code` with its text through the state's hook (when it has one), from the source file and line of the
// caller, under `function`, and returns the code so that `return Dgp_Fail(state, "name()", code);` reads naturally.
int32_t Dgp_Fail(const DgpState* state, const char* function, int32_t code,
                 std::source_location where = std::source_location::current());
// The same with a message of the reporter's own, a format with its arguments.
int32_t Dgp_FailWith(const DgpState* state, const char* function, int32_t code, std::source_location where,
                     const char* format, ...) __attribute__((format(printf, 5, 6)));

// A broken contract of the library's own code (never reachable from input): reports the expression with code 10003
// and ends the process with exit status 1.
[[noreturn]] void Dgp_AssertFailed(const DgpState* state, const char* function, const char* expression,
                                   std::source_location where = std::source_location::current());
#define DGP_ASSERT(state, function, expression) \
  ((expression) ? static_cast<void>(0) : ::velmora::Dgp_AssertFailed((state), (function), #expression))
// The same where the report names the condition in words of its own, which logs and scripts look for.
#define DGP_ASSERT_SAYING(state, function, expression, text) \
  ((expression) ? static_cast<void>(0) : ::velmora::Dgp_AssertFailed((state), (function), (text)))

// The module name of a source path: its file name without folders and extension.
const char* Dgp_SourceName(const char* path, char (&buffer)[64]);

}  // namespace velmora
