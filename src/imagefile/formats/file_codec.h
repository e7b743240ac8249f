#pragma once

#include <velmora/codec.h>

#include "imagefile/image_file.h"

namespace velmora {

// Makes a codec read or write at the position of an image file.
inline void AttachFile(CIMF& file, CODEC_INFO& info) {
  info.context = &file;
  info.readProc = [](void* context, uint8_t* buffer, uint32_t size) {
    size_t done = 0;
    const RECERR result = static_cast<CIMF*>(context)->hFile.ReadSome(buffer, size, &done);
    return Failed(result) ? CODEC_IO_FAILED : static_cast<uint32_t>(done);
  };
  info.writeProc = [](void* context, const uint8_t* data, uint32_t size) {
    return Failed(static_cast<CIMF*>(context)->Write(data, size)) ? CODEC_IO_FAILED : size;
  };
}

}  // namespace velmora
