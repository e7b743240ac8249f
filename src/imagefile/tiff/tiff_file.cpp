// TIFF files.
#include "core/settings/keys/image_file.h"
#include "imagefile/format_classes.h"
#include "imagefile/tiff/line_reader.h"
#include "imagefile/tiff/page_writer.h"
#include "imaging/binarize/line_converter.h"
#include "page/page.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

using tiff::Refuse;

// Reads and writes TIFF pages. LoadImageHeader selects a page and fills directory_, page_ and
// jpeg_, on which the line, stream and copy methods rely until the next call. Writing goes through
// writer_, which lives from a header to the end of its page or the first failure. chain_ caches
// the page offsets and is emptied after each change to the file.
class CTIF final : public CIMF {
 public:
  CTIF() { nType = FT_TIFF; }

  RECERR PagesInImage(int* count) override {
    *count = 0;
    RETURN_IF_FAILED(chain_.Read(hFile));
    bSwapBytes = chain_.order == std::endian::big;
    *count = static_cast<int>(chain_.pages.size());
    // A chain that breaks off leaves the pages behind the break unknown: the file was cut short or damaged.
    return chain_.closed ? REC_OK : IMF_PARTIAL_WARN;
  }

  RECERR LoadImageHeader(int page, tagIMAGE* description) override {
    EndPage();
    // Cleared before anything can fail, so that after an error LoadImgLine does not decode with a
    // mix of the old and the new page.
    readable_ = false;
    nFormat = FF_TIFNO;
    nLinesRead = 0;
    RETURN_IF_FAILED(ReadDirectory(page));
    // Comes before Interpret, so a page that cannot be decoded still yields its metadata.
    if (description && (description->metadata || description->wants_metadata)) LoadMetadata(page, *description);
    RETURN_IF_FAILED(page_.Interpret(directory_, hFile.Size()));
    if (page_.format == FF_TIFJPGNEW) RETURN_IF_FAILED(jpeg_.Prepare(hFile, directory_, page_));
    TakeDescription();
    Describe(description);
    Seek(page_.offsets.front());
    // With an unknown compression the description has been filled in, but the lines stay
    // unreadable and the caller gets an error.
    readable_ = nFormat != FF_ASFILE;
    return readable_
               ? REC_OK
               : Refuse(IMF_NOTSUPPORTED_ERR, "Unknown TIFF compression (%i) is not supported!", page_.compression);
  }

  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    // The size demanded of the buffer is nWidth bytes when planes are delivered, and nInvertBytes
    // otherwise.
    if (!readable_ || size < (nPlanarFlag ? nWidth : nInvertBytes)) return IMF_READ_ERR;
    // Created at the first line, so a caller that wants only the header does not pay for a
    // decoder.
    if (!reader_) reader_ = std::make_unique<tiff::LineReader>(hFile, chain_.order, page_, jpeg_);
    const RECERR result = reader_->Read(line);
    if (Failed(result)) {
      // A failed line is handed over as zeros, never beyond the caller's buffer. Further lines of
      // the page are then refused until a header is loaded again.
      std::fill_n(line, std::min<size_t>(size, nInvertBytes), 0);
      readable_ = false;
    }
    return result;
  }

  // Only a page that is one JPEG stream, which any decoder shows as this file means it.
  RECERR LoadImgStream(int, Bytes* stream, COMPRESSED_IMG_INFO*) override {
    const bool plain_colours =
        page_.samples == 1 ? page_.photometric == tiff::kBlackIsZero : page_.photometric == tiff::kYCbCr;
    // The single segment must match the page exactly: a larger tile would show its padding when
    // decoded alone.
    const bool one_stream =
        page_.offsets.size() == 1 && page_.segment_width == nWidth && page_.segment_height == nHeight;
    if (!readable_ || nFormat != FF_TIFJPGNEW || jpeg_.IsRebuilt() || !one_stream || !plain_colours)
      return IMF_NOTSUPPORTED_ERR;
    return jpeg_.Stream(hFile, page_, 0, stream);
  }

  // The reader also holds the answer to LostData, which is false once the page has ended.
  void EndPage() override { reader_.reset(); }
  bool LostData() const override { return reader_ && reader_->LostData(); }

  RECERR WriteImHeader(tagIMAGE* description, bool append, IMF_FORMAT format) override {
    // Must be chosen before FF_TIFAUTO is replaced by the format from the settings.
    const IMF_FORMAT jpeg_format = format == FF_TIFAUTO ? FF_JPG : FF_JPG_GOOD;
    if (format == FF_TIFAUTO)
      format = (description->bits_per_pixel == 1 ? sts_ImfTIFBWFormat : sts_ImfTIFColorFormat).As<IMF_FORMAT>();
    RETURN_IF_FAILED(Checked(NewWriter().Begin(*description, append, format)));
    return Checked(writer_->StartCompression(description, jpeg_format));
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    // There is no writer before WriteImHeader, and none after a failure, so later lines of an
    // abandoned page end here.
    if (!writer_) return IMF_WRITE_ERR;
    nLinesWritten += count;
    return Checked(writer_->WriteLines(description, lines, count));
  }

  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT) override {
    return writer_ ? Finished(writer_->End(description)) : IMF_WRITE_ERR;
  }

  RECERR WriteImgStream(CPage* page, IMAGEINDEX ii, bool append, IMF_FORMAT) override {
    ByteSpan stream;
    COMPRESSED_IMG_INFO info = {};
    // Only a JPEG stream can be stored unchanged; a page that offers another kind has to be
    // written as lines.
    if (!page->GetDataStream(ii, &stream, &info, false) || info.Compression != SC_JPEG) return IMF_FILETYPE_ERR;
    tagIMAGE stored = {.size = info.Size, .resolution = info.DPI, .bits_per_pixel = info.BitsPerPixel};
    // A palette left from an earlier page would make DescribePage declare an 8-bit grey stream as
    // three-sample YCbCr.
    pPalette.clear();
    RETURN_IF_FAILED(Checked(NewWriter().Begin(stored, append, FF_TIFJPGNEW)));
    RETURN_IF_FAILED(Checked(writer_->WriteData(stream)));
    // No lines were counted, so End keeps the height taken from the stream's description.
    return Finished(writer_->End(&stored));
  }

  void AbandonPage() override {
    if (writer_) writer_->Abandon();
    writer_.reset();
  }

  RECERR AppendCopyOfPage(CIMF& source) override {
    const auto* from = dynamic_cast<const CTIF*>(&source);
    // The source must be a TIFF object with a page successfully loaded, since its current
    // directory_ and page_ are what gets copied. Rebuilt JPEG streams are refused because Copy
    // takes the segments as they are stored.
    if (!from || !from->readable_ || (from->nFormat == FF_TIFJPGNEW && from->jpeg_.IsRebuilt()))
      return IMF_NOTSUPPORTED_ERR;
    return Finished(NewWriter().Copy(from->hFile, from->chain_.order, from->directory_, from->page_));
  }

  RECERR InsertLastPage(int page) override { return Relinked(tiff::InsertLastPage(hFile, page)); }
  RECERR DeletePage(int page) override { return Relinked(tiff::DeletePage(hFile, page)); }

 private:
  RECERR ReadDirectory(int page) {
    // An index outside the cached list causes a new read, so emptying the list is enough to make
    // the next access see a changed file. A negative index skips this and is refused below.
    if (page >= std::ssize(chain_.pages)) RETURN_IF_FAILED(chain_.Read(hFile));
    if (page >= 0 && page < std::ssize(chain_.pages)) return directory_.Read(hFile, chain_.order, chain_.pages[page]);
    const int broken = static_cast<int>(chain_.pages.size());
    // A closed chain simply has no such page, while a broken one may have had it, hence the
    // different errors. Both messages name the first index that has no directory.
    return chain_.closed ? Refuse(IMF_FILETYPE_ERR, "Invalid the %i. IDF's offset (0)!", broken)
                         : Refuse(IMF_READ_ERR, "Can't read %i. IDF's offset!", broken);
  }

  void LoadMetadata(int page, tagIMAGE& description) {
    tiff::CollectMetadata(hFile, chain_.order, directory_, [&] {
      // The node is made inside the callback, so a page gets none unless CollectMetadata asks for
      // it.
      if (!description.metadata) description.metadata = GetPageMetaNode(page)->Handle();
      return CStsTreeNode::CheckHandle(description.metadata);
    });
  }

  void TakeDescription() {
    SetGeometry(page_.width, page_.height, page_.DeliveredBits());
    if (nBitsPerPixel == 1) nFileLineBytes = nLineBytes = PaddedBytes(static_cast<int>(nWidth), 1, 2);
    SetResolution(page_.resolution.cx, page_.resolution.cy);
    nFormat = page_.format;
    nPhotometric = page_.photometric;
    // Values below kLinesTopDown are raised to it.
    nOrientation = std::max(directory_.Number(tiff::kOrientation), kLinesTopDown);
    nPlanarFlag = tiff::DeliversPlanes(page_) ? unsigned{ConvFlag::kPlanesByImage} : 0;
    pPalette = page_.palette;
    const IfdEntry* text = directory_.Find(tiff::kImageDescription);
    // An entry of another type counts as no description, and the assignment also clears the text
    // of the page before.
    pFileDescription = text && text->type == FieldType::kAscii ? text->Text() : std::string();
  }

  tiff::PageWriter& NewWriter() {
    // An unfinished page is taken back first; otherwise the new writer would append behind its
    // remains.
    AbandonPage();
    writer_ = std::make_unique<tiff::PageWriter>(*this);
    return *writer_;
  }

  // A failure ends the page that is being written.
  RECERR Checked(RECERR result) {
    if (Failed(result)) AbandonPage();
    return result;
  }

  RECERR Finished(RECERR result) {
    // Has to run before the reset: after a failure the writer is still needed to cut the file
    // back. After a success it does nothing.
    Checked(result);
    writer_.reset();
    return Relinked(result);
  }

  RECERR Relinked(RECERR result) {
    // Only the offsets are dropped. The byte order stays, because the page that is loaded still
    // needs it for its lines or for being copied.
    chain_.pages.clear();
    nPages = -1;
    return result;
  }

  tiff::IfdChain chain_;
  tiff::Directory directory_;
  tiff::PageLayout page_;
  tiff::JpegStreams jpeg_;
  bool readable_ = false;
  std::unique_ptr<tiff::LineReader> reader_;
  std::unique_ptr<tiff::PageWriter> writer_;
};

}  // namespace

std::unique_ptr<CIMF> NewTiffFile() { return std::make_unique<CTIF>(); }

}  // namespace velmora
