// The exported codec calls. They run once for each line of an image, so they have an exception barrier but no trace.
#include "codec/codec.h"

#include <memory>

#include "core/tools/live_handles.h"
#include "support/error.h"

using namespace velmora;

namespace {

// Handles are looked up among the codecs that are open before they are read, so that a freed or foreign one is
// refused without touching its memory.
template <class Codec>
RECERR Open(CODEC_INFO* info, void** handle) try {
  if (!info || !handle) return API_PARAMETER_ERR;
  *handle = nullptr;
  auto codec = std::make_unique<Codec>();
  RETURN_IF_FAILED(codec->Init(*info));
  LiveHandles<Codec>::Add(codec.get());
  *handle = codec.release();
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

template <class Codec>
Codec* Find(void** handle) {
  return handle ? LiveHandles<Codec>::Find(*handle) : nullptr;
}

// The codec of a live handle, which is cleared; null for any other.
template <class Codec>
std::unique_ptr<Codec> Take(void** handle) {
  Codec* codec = Find<Codec>(handle);
  if (!codec) return nullptr;
  LiveHandles<Codec>::Remove(codec);
  *handle = nullptr;
  return std::unique_ptr<Codec>(codec);
}

// A step that destroys the codec releases the handle too.
template <class Codec, class Step>
RECERR Use(void** handle, Step step) try {
  Codec* const found = Find<Codec>(handle);
  if (!found) return API_PARAMETER_ERR;
  Codec& codec = *found;
  const bool was_open = codec.IsOpen();
  const RECERR result = step(codec);
  if (was_open && !codec.IsOpen()) Take<Codec>(handle);
  return result;
} catch (...) {
  Take<Codec>(handle);
  return IMF_CODEC_ERR;
}

}  // namespace

RECERR decompress_init(CODEC_INFO* pInfo, void** pHandle) { return Open<Decompressor>(pInfo, pHandle); }

RECERR decompress_get_data(void** pHandle, uint8_t* pTarget, uint32_t count, uint32_t* pDone) {
  if (!pTarget) return API_PARAMETER_ERR;
  return Use<Decompressor>(pHandle, [&](Decompressor& codec) { return codec.GetData(pTarget, count, pDone); });
}

RECERR decompress_reinit(void** pHandle) {
  return Use<Decompressor>(pHandle, [](Decompressor& codec) {
    codec.Reinit();
    return REC_OK;
  });
}

RECERR decompress_end(void** pHandle) {
  if (!pHandle || !*pHandle) return REC_OK;
  const auto codec = Take<Decompressor>(pHandle);
  if (!codec) return API_PARAMETER_ERR;
  return codec->IsOpen() ? REC_OK : IMF_CODEC_ERR;
}

RECERR compress_init(CODEC_INFO* pInfo, void** pHandle) { return Open<Compressor>(pInfo, pHandle); }

RECERR compress_put_data(void** pHandle, const uint8_t* pSource, uint32_t count, uint32_t* pDone) {
  if (!pSource) return API_PARAMETER_ERR;
  return Use<Compressor>(pHandle, [&](Compressor& codec) { return codec.PutData(pSource, count, pDone); });
}

RECERR compress_end(void** pHandle, uint32_t* pDone) {
  return Use<Compressor>(pHandle, [&](Compressor& codec) { return codec.End(pDone); });
}

RECERR decompress_image(COMP_IMAGEINFO* pImage, CODEC_INFO* pInfo) try {
  return pImage && pImage->pixels && pInfo ? DecompressImage(*pImage, *pInfo) : API_PARAMETER_ERR;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR compress_image(COMP_IMAGEINFO* pImage, CODEC_INFO* pInfo, uint32_t* pSize) try {
  return pImage && pImage->pixels && pInfo ? CompressImage(*pImage, *pInfo, pSize) : API_PARAMETER_ERR;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR compress_stream(uint8_t*, uint32_t, uint32_t*, CODEC_INFO*) { return REC_OK; }
RECERR decompress_stream(uint8_t*, uint32_t, uint32_t*, CODEC_INFO*) { return REC_OK; }
