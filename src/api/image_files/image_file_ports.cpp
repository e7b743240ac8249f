#include "api/image_files/image_file_ports.h"

#include "core/ports.h"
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

}  // namespace

void InstallImageFilePorts() {
  static constexpr Binarizing binarizing;
  InstallBinarizerPort(&binarizing);
  static constexpr PageMaking page_making;
  InstallPageMakerPort(&page_making);
}

}  // namespace velmora
