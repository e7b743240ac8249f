// Reading the parts of a page from its page file when they are first needed.
#include "page/file/serializer.h"
#include "page/page_state.h"
#include "page/pdf/pdf_info.h"
#include "page/zonefile/zone_files.h"
#include "support/memory_file.h"
#include "support/scope_exit.h"
#include "support/settings/settings_file.h"
#include "support/zip.h"

namespace velmora {
namespace {

using Use = FunctionRef<RECERR(ByteSpan stream)>;

// Saving writes these three streams with PutEither, so they have to be fetched with ReadEither. An
// id that changes sides in saving has to change here as well.
bool HasTwoForms(PageStreamId id) {
  return id == PageStreamId::kUserZones || id == PageStreamId::kOcrZones || id == PageStreamId::kExif;
}

RECERR ReadAndUse(CPageSer& serializer, PageStreamId id, Use use) {
  Bytes stream;
  {
    // The file lock covers only the read. `use` runs on the bytes in `stream` after the lock is
    // released, while the callers here still hold the page's lock.
    const auto file_lock = serializer.LockFile();
    PageContainer& container = serializer.container;
    RETURN_IF_FAILED(HasTwoForms(id) ? container.ReadEither(id, &stream) : container.Read(id, &stream));
  }
  // An empty stream counts as nothing stored, so a `use` may rely on at least one byte.
  return stream.empty() ? REC_OK : use(stream);
}

// `use` is not called for a stream that does not exist. A part that cannot be read is kept for the call on the page to
// report, since most of its readers only count or look.
RECERR WithStream(CPage& page, PageStreamId id, Use use) {
  PageState& state = page.State();
  const RECERR result = ReadAndUse(*state.file.serializer, id, use);
  // Only the first failure is kept. A later one is still returned but does not replace it.
  if (Failed(result) && !Failed(state.parts.unreadable)) state.parts.unreadable = result;
  return result;
}

// A part is tried once. Loading is no change of the page, although it goes through the page's setters.
RECERR LoadPart(CPage& page, uint32_t part, PageStreamId id, Use use) {
  const PageLock lock(page);
  PageState& state = page.State();
  // Nothing is read unless GetLoaded gives a non-zero value for the part and the page has an open
  // file; otherwise the call succeeds and leaves the part as it is.
  if (!page.GetLoaded(part) || !page.IsOpened()) return REC_OK;
  // Cleared before the read, not after it, so that a call for the same part from inside `use`
  // finds the bit gone and does not start the load again. A failed read leaves it cleared too.
  state.parts.not_loaded.Clear(part);
  // Takes the values before `use` runs and puts them back on success and failure alike.
  const ScopeExit restore([&state, changed = state.parts.changed.Get(), flags = state.page_flags.Get(),
                           last_zone_id = state.last_zone_id.load()] {
    // kPage is left out of the mask, so a loader whose setters may raise it has to put it back
    // itself, as ReadZones does.
    state.parts.changed.Set(Changed::kAll & ~Changed::kPage, changed);
    state.page_flags.Assign(flags);
    state.last_zone_id = last_zone_id;
  });
  return WithStream(page, id, use);
}

template <class Record>
RECERR LoadRecords(CPage& page, uint32_t part, PageStreamId id, std::vector<Record>& records) {
  return LoadPart(page, part, id, [&](ByteSpan stream) -> RECERR {
    // Records that the page already holds win over those in the file. The division drops an
    // incomplete record at the end: 50 bytes with records of 16 bytes give 3 records, and the last
    // 2 bytes are ignored.
    if (records.empty()) records = ByteReader(stream).ReadArray<Record>(stream.size() / sizeof(Record));
    return REC_OK;
  });
}

// For the readers that take a file name.
RECERR ReadByName(ByteSpan bytes, FunctionRef<RECERR(const std::string& path)> read) {
  const MemFileName name;
  NameMemoryFile(name.Path(), MakeViewStorage(bytes));
  return read(name.Path());
}

RECERR ReadZones(CPage& page, ZoneList list, ByteSpan xml) {
  // Kept and put back here because the restore in LoadPart does not cover kPage. Without it,
  // reading zones could mark the page as changed.
  const uint32_t page_changed = page.GetChanged(Changed::kPage);
  const RECERR result = ReadByName(xml, [&](const auto& path) { return LoadZonesFromXML(page, path, list, true); });
  page.SetChanged(Changed::kPage, page_changed);
  return result;
}

RECERR LoadImage(CPageSer& serializer, const CImage& description, IMAGEINDEX ii, ImagePtr* image) {
  // An index without an entry in kStoredSlots has no stream to read, hence the parameter error.
  const auto slot = std::ranges::find(kStoredSlots, ii, &StoredSlot::index);
  if (slot == kStoredSlots.end()) return API_PARAMETER_ERR;
  Bytes stream;
  {
    const auto file_lock = serializer.LockFile();
    // The image's recorded home comes before the stream of its slot, since the pixels may lie
    // under another slot after a move or a share. For example, an image now in II_CURRENT with
    // home kOriginal is read from kOriginal.
    const auto home = serializer.homes.find(&description);
    RETURN_IF_FAILED(serializer.container.Read(home == serializer.homes.end() ? slot->pixels : home->second, &stream));
  }
  return DecodeImageStream(stream, description, image);
}

}  // namespace

RECERR CPage::LoadUserZones() {
  return LoadPart(*this, NotLoaded::kUserZones, PageStreamId::kUserZones, [&](ByteSpan xml) -> RECERR {
    if (!state_->parts.user_zones.empty()) return REC_OK;
    // Raised only while the XML is being read. The scope exit lowers it on failure as well.
    state_->file.loading_user_zones = true;
    const ScopeExit done([&] { state_->file.loading_user_zones = false; });
    return ReadZones(*this, ZoneList::kUser, xml);
  });
}

RECERR CPage::LoadOCRZones() {
  return LoadPart(*this, NotLoaded::kOcrZones, PageStreamId::kOcrZones, [&](ByteSpan xml) -> RECERR {
    return state_->parts.ocr_zones.empty() ? ReadZones(*this, ZoneList::kOcr, xml) : REC_OK;
  });
}

RECERR CPage::LoadLines() { return LoadRecords(*this, NotLoaded::kLines, PageStreamId::kLines, state_->parts.lines); }

RECERR CPage::LoadFrames() {
  return LoadRecords(*this, NotLoaded::kFrames, PageStreamId::kFrames, state_->parts.frames);
}

RECERR CPage::LoadTxtRects() {
  return LoadRecords(*this, NotLoaded::kTextRects, PageStreamId::kTextRects, state_->parts.text_rects);
}

RECERR CPage::LoadExifInfo() {
  return LoadPart(*this, NotLoaded::kExif, PageStreamId::kExif, [&](ByteSpan text) -> RECERR {
    const auto root = std::make_shared<CStsTreeNode>();
    // The tree is built apart from the page, so text that fails to parse leaves `exif` untouched,
    // and a tree that the page already has is not replaced.
    RETURN_IF_FAILED(LoadSubtreeFromText(*root, std::string(text.begin(), text.end()), state_->file.path));
    if (!state_->parts.exif) state_->parts.exif = {root, root->Handle()};
    return REC_OK;
  });
}

RECERR CPage::LoadDataStream() {
  return LoadPart(*this, NotLoaded::kDataStream, PageStreamId::kDataStream, [&](ByteSpan stream) -> RECERR {
    // The first byte is the format code that SaveDataStream puts in front of the data, so it is
    // skipped. ReadAndUse passes no empty stream, which makes `begin() + 1` valid.
    if (!state_->stream.bytes) state_->stream.bytes = std::make_shared<const Bytes>(stream.begin() + 1, stream.end());
    return REC_OK;
  });
}

RECERR CPage::LoadDCInfo() {
  return LoadPart(*this, NotLoaded::kClassification, PageStreamId::kClassification, [&](ByteSpan packed) -> RECERR {
    Bytes xml;
    // The reverse of the zip step in SaveClassification; the reader needs the plain XML.
    RETURN_IF_FAILED(UnpackStream(packed, &xml));
    return ReadByName(xml, [&](const std::string& path) { return LoadDCRes(*this, path.c_str()); });
  });
}

RECERR CPage::LoadPdfInfo() {
  const PageLock lock(*this);
  PagePdf& pdf = state_->pdf;
  // This loader does not go through LoadPart: `pdf.info` itself tells whether the work is done.
  if (pdf.info || !isPdfInfo()) return REC_OK;
  return WithStream(*this, PageStreamId::kPdfInfo, [&](ByteSpan stream) -> RECERR {
    File file = File::OverBytes(stream);
    const RECERR result = velmora::LoadPdfInfo(file, &pdf.info);
    // After a success the information in memory is what counts, and the next save writes it. After
    // a failure the flag stays set, which makes SavePdf leave the stored stream alone instead of
    // replacing it.
    pdf.in_page_file = Failed(result);
    return Failed(result) ? SetError(result, "LoadPdfInfo") : result;
  });
}

// Without the page's lock, whose holder may be waiting for the image.
std::unique_ptr<CImage> CPage::Load(const CImage* description, IMAGEINDEX ii) {
  // The copy shares ownership, so the container and the homes outlive the read even if the page
  // lets go of its serializer in the meantime.
  const std::shared_ptr<CPageSer> serializer = state_->file.serializer;
  ImagePtr image;
  const RECERR result = serializer ? LoadImage(*serializer, *description, ii, &image) : API_PARAMETER_ERR;
  if (Failed(result)) SetError(result);
  return image;
}

// Everything is tried; the first failure is returned.
RECERR CPage::LoadAll() {
  const PageLock lock(*this);
  RECERR first_failure = REC_OK;
  const auto note = [&](RECERR result) {
    if (Failed(result) && !Failed(first_failure)) first_failure = result;
  };
  // Goes before the images, because one for which ComesFromDataStream holds has no pixel stream of
  // its own.
  note(LoadDataStream());
  for (const StoredSlot& slot : kStoredSlots) {
    const CImage* image = state_->images[slot.index];
    if (!image || image->HasPixels() || GetPreprocFlags(Preproc::kNoPixels)) continue;
    // The read lock is taken only for its effect of fetching the pixels, and is released at the
    // end of the condition.
    if (!ImageReadLock(*image)) note(GetImgErrorCode());
  }
  for (const auto load : {&CPage::LoadPdfInfo, &CPage::LoadExifInfo, &CPage::LoadUserZones, &CPage::LoadOCRZones,
                          &CPage::LoadLines, &CPage::LoadTxtRects, &CPage::LoadFrames, &CPage::LoadDCInfo}) {
    note((this->*load)());
  }
  return first_failure;
}

}  // namespace velmora
