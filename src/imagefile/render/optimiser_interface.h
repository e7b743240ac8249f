// What the library hands the PDF optimiser module pdlin.dll for one job.
#pragma once

#include <cstdint>

#include "imagefile/render/vorn_interface.h"

namespace velmora {

inline constexpr uint32_t kOptimiserInterfaceTag = 0x50444C4E;

struct PDFOPT_CALLBACKS {
  void* reserved[8];
  uint32_t tag;
  VornReadProc read;
  VornWriteProc write;
  VornSeekProc lseek;
  VornTellProc tell;
  VornLengthProc filelength;
  VornOpenProc open;
  VornCloseProc close;
};

extern "C" {
// Options: "Linearize", or "SplitSize:<bytes>" and "SplitPages:<pages>"; each job also hands its producer mark.
using SavePDFOptEntry = int (*)(const PDFOPT_CALLBACKS* callbacks, const char* input, const char* output,
                                const char* third, int count, const char* const* options);
}

}  // namespace velmora
