// PDF files, mutated and truncated: each is opened, counted, and its first pages rendered, zoned, recognised with their
// text layers merged, and asked for their own streams. A PDF is opened by name only, so each input goes to a file of
// its own. The input chooses the resolution as a host does, by whether its length is odd: a low one for every page, or
// the page's own (that of the scan it draws, or one fine enough for its print), with a low default for pages that
// choose none. The next bit of its length chooses the road of a page with text: drawn, read by the engines and merged
// with its text layer, or loaded without pixels and read from its text layer alone, a scan's hidden words with it.
#include <unistd.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMostPages = 2;
constexpr int kLowResolution = 36;

// The page's own resolution where the host leaves it at 0, under the setting that names the default.
constexpr int kPagesOwnResolution = 0;
constexpr char kDefaultResolution[] = "Kernel.Imf.DefaultDPI";

// Loads a page with text without drawing it, and reads the hidden words of a scan's text layer.
constexpr char kTextAlone[] = "Kernel.IMF.PDF.LoadNULL";
constexpr char kHiddenText[] = "Kernel.OcrMgr.PDF.GetHiddenText";

void SetInt(const char* name, int value) {
  HSETTING setting = nullptr;
  INTBOOL found = 0;
  if (kRecSettingGetHandle(nullptr, name, &setting, &found) == REC_OK && found) kRecSettingSetInt(0, setting, value);
}

void ChooseResolution(size_t size) {
  const bool pages_own = size % 2 == 1;
  kRecSetPDFResolution(0, pages_own ? kPagesOwnResolution : kLowResolution);
  SetInt(kDefaultResolution, kLowResolution);
}

void ChooseRoad(size_t size) {
  const bool text_alone = size / 2 % 2 == 1;
  SetInt(kTextAlone, text_alone);
  SetInt(kHiddenText, text_alone);
}

class TemporaryFile {
 public:
  TemporaryFile(const uint8_t* data, size_t size) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder ? folder : "/tmp") + "/velmora-pdf-fuzz-XXXXXX";
    const int file = mkstemp(path_.data());
    if (file < 0) {
      path_.clear();
      return;
    }
    const bool written = write(file, data, size) == static_cast<ssize_t>(size);
    close(file);
    if (!written) std::remove(path_.c_str());
    if (!written) path_.clear();
  }
  ~TemporaryFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChooseResolution(size);
  ChooseRoad(size);
  const TemporaryFile input(data, size);
  if (input.Path().empty()) return 0;
  HIMGFILE file = nullptr;
  if (REC_FAILED(kRecOpenImgFileU8(input.Path().c_str(), &file, IMGF_READ, FF_ASFILE))) return 0;
  int pages = 0;
  if (kRecGetImgFilePageCount(file, &pages) != REC_OK) kRecSetPdfPasswordU8(file, "");
  kRecGetImgFilePageCount(file, &pages);
  for (int page_index = 0; page_index < std::min(pages, kMostPages); ++page_index) {
    HPAGE page = nullptr;
    if (!REC_FAILED(kRecLoadImg(0, file, &page, page_index))) {
      kRecLocateZones(0, page);
      kRecRecognizeU8(0, page, nullptr);
      kRecFreeImg(page);
    }
    // The page's own stream, which a scanned page hands out without drawing it, decoded as when pixels are needed.
    page = nullptr;
    if (!REC_FAILED(kRecLoadImgDataStream(0, file, &page, page_index))) {
      kRecDecompressImgDataStream(0, page);
      kRecFreeImg(page);
    }
  }
  int restrictions = 0;
  kRecGetPDFRestrictions(0, file, 0, &restrictions);
  kRecCloseImgFile(file);
  return 0;
}
