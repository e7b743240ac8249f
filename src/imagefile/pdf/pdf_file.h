// CPDF: an open PDF or XPS file. Its pages are rendered through the rendering module into page images, and what the
// file holds beside them (text, bitmaps, fields, passwords) comes from the PDF module. Written pages go to the PDF
// module as pictures of a document that the first page opens.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "image/bitmap/line_runs.h"
#include "image/bitmap/turned_line_reader.h"
#include "imagefile/image_file.h"
#include "imagefile/pdf/karvo_interface.h"
#include "imagefile/pdf/protected_text.h"
#include "page/letters/letter_store.h"

namespace velmora {

class CPage;

class CPDF : public CIMF {
 public:
  explicit CPDF(IMF_TYPE type);
  ~CPDF() override;

  // 0 for a PDF file; IMF_FILETYPE_ERR when it is none.
  static RECERR IsPDF(const char* path);
  static RECERR IsPDF(const uint8_t* buffer, int length);

  RECERR PreSetting(int page) override;
  RECERR PagesInImage(int* count) override;
  RECERR LoadImageHeader(int page, tagIMAGE* description) override;
  RECERR LoadImgLine(uint8_t* line, size_t size) override;
  // The compressed bytes of a page that is one JPEG image, as the file holds them.
  RECERR LoadImgStream(int page, Bytes* stream, COMPRESSED_IMG_INFO* info) override;
  RECERR BitmapStmInfo(int page, KarvoImageStream* stream, COMPRESSED_IMG_INFO* info);

  RECERR WriteImHeader(tagIMAGE* description, bool append, IMF_FORMAT format) override;
  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT format) override;
  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT format) override;
  RECERR WriteImgStream(CPage* page, IMAGEINDEX ii, bool append, IMF_FORMAT format) override;

  // The page whose letters and image a line-written image belongs to.
  void SetParentPage(CPage* page, IMAGEINDEX ii) { parent_page_ = page, parent_image_ = ii; }
  // The part of the page that the MRC writer works on; null for all of it.
  void nsW32_SetRect(const RECT* rect) { output_rect_ = rect; }
  // Writes the source, or its rectangle, without copying its pixels.
  RECERR MapFullImg(const CImage* source, const RECT* rect, bool append, IMF_FORMAT format);

  RECERR GetPageSize(SIZE* size, SIZE* resolution, int page);
  RECERR SetExif(CStsTreeNode** node, int page);
  bool IsXps() const { return nType == FT_XPS; }

  void reset_vornletter();
  void reset_vornimgs();
  // A part of the rendering was taken, or its lines read: the next load renders its page afresh.
  void ForgetRendering() { rendered_.reset(); }

  // A 24-bit picture of a map of object numbers, one per pixel in rows of size.cx: numbers of each range get
  // colours of their own, all others black. An empty size gives an image without pixels.
  static RECERR MapToHimg(const uint32_t* map, SIZE size, ImagePtr* out, SIZE first_range, SIZE second_range);
  // x folded into 0 to n - 1 so that it runs up and down again: 0, 1, ..., n - 1, n - 1, ..., 0, 0, 1, ...
  static int mod1(int x, int n);

  // ---- Reading state, shared with the rendering bridge and the page information

  KarvoDocument* karvo_document = nullptr;
  ProtectedText password;
  bool tagged = false;
  bool image_only = false;  // no glyph was found while rendering
  uint32_t password_status = 0;
  uint32_t restrictions = 0;
  bool unicode_passwords = false;
  bool status_read = false;
  bool page_count_known = false;
  bool password_given = false;

  // What the renderer measured of the glyphs, parallel arrays.
  std::vector<RECT> character_boxes;
  std::vector<int32_t> character_ordinals;
  std::vector<SIZE> glyph_origins;
  CLetterCont letters;

  ImagePtr page_image;
  ImagePtr map_image;
  RECT load_rect = {-1, 0, 0, 0};  // left -1: the whole page
  std::mutex document_lock;
  void* xref_cache = nullptr;  // the rendering module's cache of this document

  // Direct conversion: while active, a rendered page goes line by line into `output`, in the format given for its
  // depth, instead of into the page image.
  struct ConversionTarget {
    bool active = false;
    CIMF* output = nullptr;
    IMF_FORMAT bilevel = FF_TIFG4, gray = FF_TIFLZW, colour = FF_TIFLZW;
    IMF_FORMAT chosen = FF_TIFG4;  // for a depth that has no format of its own, the one chosen before
    bool append = false;
    uint32_t lines_written = 0;
    tagIMAGE header{};
  };
  ConversionTarget conversion;

  // ---- Writing state

  bool append = false;
  Karvo::APDFDocument* document_instance = nullptr;
  bool first_page = true;

 private:
  RECERR StartDocument(int* precision, IMF_FORMAT format, bool line_written, RECERR* latest_warning);
  // Whether the whole page, drawn at the resolution of the load, would be wider or higher than a page may be.
  bool TooLargeToDraw(int page) const;
  void CloseReadingDocument();

  // The page whose rendering the handle holds whole, and what it was drawn from. Describing a page renders it, and the
  // load that usually follows takes that rendering when nothing that is drawn has changed since.
  struct RenderedPage {
    int page = -1;
    std::vector<std::string> inputs;
  };
  bool HoldsRendering(int page, const std::vector<std::string>& inputs) const {
    return rendered_ && !conversion.active && rendered_->page == page && rendered_->inputs == inputs && page_image;
  }
  RECERR RenderPage(int page);

  std::optional<RenderedPage> rendered_;
  std::unique_ptr<TurnedLineReader> reader_;
  CPage* parent_page_ = nullptr;
  IMAGEINDEX parent_image_ = static_cast<IMAGEINDEX>(-1);
  const RECT* output_rect_ = nullptr;
  ImagePtr write_image_;
  std::unique_ptr<LineWriteRun> write_run_;
  bool image_mapped_ = false;
};

// The handle as a PDF file, or null.
CPDF* AsPdf(CIMF* file);

std::unique_ptr<CIMF> NewPdfFile(IMF_TYPE type);

}  // namespace velmora
