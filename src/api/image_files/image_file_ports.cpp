/*
 * Connects the image-file layer with the code that turns images into black and white, makes pages
 * and separates MRC layers. Three stateless adapters implement the port interfaces and forward
 * each request, and InstallImageFilePorts registers one instance of each.
 */
#include "api/image_files/image_file_ports.h"

#include "core/ports.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "imagefile/page_loading.h"
#include "imagefile/ports.h"
#include "imaging/binarize/threshold.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "preprocess/conversion.h"

namespace velmora {
namespace {

class Binarizing final : public BinarizerPort {
  RECERR Binarize(const CImage& source, ImagePtr* result) const override {
    return ImgConvert2BW(&source, CNV_AUTO, kNeutralBrightness, 0, RE_NO, result);
  }
};

class PageMaking final : public PageMakerPort {
  RECERR LoadPage(const std::string& path, HPAGE* page) const override {
    PagePtr loaded;
    // The handle is written on failure too, with whatever the loader left in the pointer.
    // Ownership passes to the caller.
    const RECERR result = ImgLoadFile(path, 0, &loaded);
    *page = loaded.release();
    return result;
  }

  RECERR CreateBlankPage(SIZE size, SIZE dpi, int bits_per_pixel, HPAGE* page) const override {
    PagePtr blank;
    const RECERR result = ImgNewPage(size, dpi, bits_per_pixel, &blank);
    *page = blank.release();
    return result;
  }
};

// The engine module separates a page into the layers of an MRC page.
class MrcSeparation final : public MrcLayerPort {
  RECERR SeparateLayers(CPage& page, const RECT* area, std::vector<PdfMrcLayer>* layers) const override {
    OZelto& zelto = ModuleStore().Zelto();
    // Has to live until the layers are fetched; it tests false if the module cannot be used.
    const ModuleUse use(zelto);
    if (!use) return API_MODULELOAD_ERR;
    MrcLayers separated;
    RETURN_IF_FAILED(zelto.GetMrcLayersNew(page, kAllMrcLayers, area, separated));
    // Reached only after success, so a failed separation leaves the caller's list as it was.
    layers->clear();
    for (MrcLayer& layer : separated) {
      layers->push_back({.picture = std::move(layer.picture),
                         .left = layer.left,
                         .top = layer.top,
                         .right = layer.right,
                         .bottom = layer.bottom,
                         .mask = std::move(layer.mask),
                         .colour = layer.color,
                         .kind = layer.kind});
    }
    return REC_OK;
  }
};

}  // namespace

void InstallImageFilePorts() {
  // The ports receive addresses, so the adapters are static and outlive this function.
  static constexpr MrcSeparation mrc_separation;
  InstallMrcLayerPort(&mrc_separation);
  static constexpr Binarizing binarizing;
  InstallBinarizerPort(&binarizing);
  static constexpr PageMaking page_making;
  InstallPageMakerPort(&page_making);
}

}  // namespace velmora
