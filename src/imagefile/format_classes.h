// The format classes, as detection and opening see them. Each function is defined beside its class.
#pragma once

#include <memory>

#include "support/bytes.h"

namespace velmora {

class CIMF;

std::unique_ptr<CIMF> NewTiffFile();
std::unique_ptr<CIMF> NewPcxFile();
std::unique_ptr<CIMF> NewDcxFile();
std::unique_ptr<CIMF> NewJpegFile();
std::unique_ptr<CIMF> NewJpeg2000File();
std::unique_ptr<CIMF> NewNistFile();
std::unique_ptr<CIMF> NewBmpFile();
std::unique_ptr<CIMF> NewGifFile();
std::unique_ptr<CIMF> NewPngFile();
std::unique_ptr<CIMF> NewSimFile();
std::unique_ptr<CIMF> NewStoredPageFile();
std::unique_ptr<CIMF> NewJbig2File();

// Whether a file that begins with `head` is of the format. The other signatures are in detection.cpp.
bool IsBMP(ByteSpan head);
bool IsGIF(ByteSpan head);
bool IsNIST(ByteSpan head);
bool IsSIM(ByteSpan head, uint64_t file_size);

}  // namespace velmora
