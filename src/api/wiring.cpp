#include "api/wiring.h"

#include "api/images/preprocessing_ports.h"
#include "core/ports.h"
#include "engine/module_store.h"
#include "imagefile/loading.h"
#include "page/ports.h"
#include "recognition/skew_engines.h"

namespace velmora {
namespace {

class StreamDecoding final : public StreamDecoderPort {
  RECERR DecodeImageFile(const char* path, ImagePtr& image) const override { return LoadImageFile(path, 0, &image); }
};

class ModulePreloading final : public ModulePreloadPort {
  RECERR Preload(KRECMODULES module) const override { return OcrPreloadModule(module) ? REC_OK : API_MODULELOAD_ERR; }
};

}  // namespace

void InstallPorts() {
  static constexpr StreamDecoding stream_decoding;
  InstalledPagePorts().stream_decoder = &stream_decoding;
  static constexpr SkewEngines skew_engines;
  InstalledSkewEngines() = &skew_engines;
  static constexpr ModulePreloading module_preloading;
  InstallModulePreloadPort(&module_preloading);
  InstallPreprocessingPorts();
}

}  // namespace velmora
