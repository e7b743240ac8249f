// Linearising and splitting PDF files through the optimiser module pdlin.dll.
#pragma once

#include <string>

#include "imagefile/render/optimiser_interface.h"
#include "support/error.h"

namespace velmora {

// IMF_OPERATION_ERR when the module fails.
RECERR PDFLinA(const char* input, const char* output, const char* third);
// Files of at most `split_size` bytes and `split_pages` pages; 0 sets no limit.
RECERR PDFSplitA(const char* input, const char* output, const char* third, int split_size, int split_pages);
void QuitLinDll();

// The block handed to the module with each job: the interface tag and the file calls that it may use.
PDFOPT_CALLBACKS OptimiserCallbacks();

// What the produced files say of their maker: "MagicComment:", the job's letters and the library's version.
std::string ProducerMark(const char* job);

}  // namespace velmora
