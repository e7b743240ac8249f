// Writing what has changed of a page into its page file.
#include <velmora/image_file_types.h>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/worker_pool.h"
#include "page/file/serializer.h"
#include "page/page_state.h"
#include "page/page_tunables.h"
#include "page/pdf/pdf_info.h"
#include "page/zonefile/zone_files.h"
#include "support/settings/settings_file.h"
#include "support/zip.h"

namespace velmora {
namespace {

// Whether two objects show the very same picture.
bool AreTwins(const CImage& a, const CImage& b) {
  // Images without a palette yield an empty span, so two of them compare as equal here.
  const auto palette = [](const CImage& image) {
    return ByteSpan(image.GetPaletteAddress(), image.IsPalette() ? IMG_PALETTE_BYTES : 0);
  };
  // Sharing a bitmap is not enough: two images may show it with another size, first row,
  // resolution or palette, and then one stream could not stand for both.
  return a.HasBitmap() && b.HasBitmap() && a.BitmapIsSharedWith(&b) && a.GetSize() == b.GetSize() &&
         a.Row(0) == b.Row(0) && a.GetResolution() == b.GetResolution() && std::ranges::equal(palette(a), palette(b));
}

// Holds the images against writers from the moment it looks at them until they are marked as saved.
class ImageSaver {
 public:
  // The calls go Prepare, Store, the container's Commit, then MarkSaved. Store relies on the jobs
  // and owners that Prepare has worked out.
  ImageSaver(CPage& page, CPageSer& serializer, IMAGEINDEX level)
      : page_(page), serializer_(serializer), level_(level) {}
  // Releases the read locks on every way out of a save, including a failure halfway through
  // Prepare, which is why `held` is recorded for each job.
  ~ImageSaver() {
    for (const Job& job : jobs_) {
      if (job.held) job.image->UnlockBitmapFor();
    }
  }

  // Changes nothing yet.
  RECERR Prepare() {
    // Planning runs one slot at a time from the lowest up, since OwnerOf looks at the finished
    // plans of the lower slots. Only the encoding is spread over threads, where each call writes
    // to its own job.
    for (size_t i = 0; i < jobs_.size(); ++i) RETURN_IF_FAILED(Plan(i));
    ParallelFor(jobs_.size(), kAllThreads, [&](int i) {
      Job& job = jobs_[i];
      if (job.way != Way::kEncode) return;
      job.result = EncodeImageStream(*job.image, job.lossless, serializer_.jpeg2000_quality, &job.coded);
    });
    // Results are looked at after all encoding is done. A single failure ends the save before the
    // container has been touched.
    for (const Job& job : jobs_) RETURN_IF_FAILED(job.result);
    return REC_OK;
  }

  // The header has to agree with the streams at any time, so it comes along.
  void Store() {
    PageContainer& container = serializer_.container;
    container.Put(PageStreamId::kHeader, WriteHeaderStream(page_, owners_));
    // Built anew below, because a stream may now lie under another slot. An image left for later
    // gets no entry, so a later save of its level encodes it.
    serializer_.homes.clear();
    for (size_t i = 0; i < jobs_.size(); ++i) {
      Job& job = jobs_[i];
      const StoredSlot& slot = kStoredSlots[i];
      // The slot keeps the stream it had until a save reaches its level.
      if (job.way == Way::kLater) continue;
      // `stored` was picked up in Plan, before any slot was overwritten. If two unchanged images
      // have swapped II_ORIGINAL and II_CURRENT, each slot thus gets the right stream; copying
      // from slot to slot here would lose one. For kNothing it is empty and clears the slot.
      container[slot.pixels] = job.stored;
      if (job.way == Way::kEncode) container.Put(slot.pixels, std::move(job.coded));
      if (!job.image) {
        if (slot.palette) container.Put(*slot.palette, {});
        continue;
      }
      const uint8_t* palette = job.image->GetPaletteAddress();
      // Written even when the pixels are shared or come from the data stream, as the palette
      // belongs to the slot's own image.
      if (slot.palette) container.Put(*slot.palette, palette ? Bytes(palette, palette + IMG_PALETTE_BYTES) : Bytes());
      // The home is the owner's stream. An image in II_BW that shares with II_ORIGINAL is found
      // under kOriginal next time.
      if (IsStored(*owners_[i])) serializer_.homes.emplace(job.image, owners_[i]->pixels);
    }
  }

  void MarkSaved() const {
    for (size_t i = 0; i < jobs_.size(); ++i) {
      // `held` is tested first because the owner of an empty slot is null. An image whose owner
      // was put off stays marked as changed.
      if (!jobs_[i].held || JobOf(*owners_[i]).way == Way::kLater) continue;
      jobs_[i].image->SetChanged(false);
      jobs_[i].image->SetPaletteChanged(false);
    }
  }

 private:
  enum class Way {
    kNothing,  // empty, shared with a lower slot, or to be had from the data stream
    kKeep,     // its stream is there already, perhaps under another slot
    kEncode,
    kLater,  // beyond the level of this save
  };

  struct Job {
    CImage* image = nullptr;
    bool held = false;
    Way way = Way::kNothing;
    bool lossless = false;
    // What the slot is to hold when nothing is encoded; left empty, it removes the slot's old
    // stream.
    PageContainer::Content stored;
    Bytes coded;
    RECERR result = REC_OK;
  };

  // The index comes from the address, so `slot` has to be an element of kStoredSlots itself and
  // not a copy. `kStoredSlots[2]` gives job 2.
  const Job& JobOf(const StoredSlot& slot) const { return jobs_[&slot - kStoredSlots.data()]; }
  bool IsStored(const StoredSlot& slot) const {
    return JobOf(slot).way == Way::kKeep || JobOf(slot).way == Way::kEncode;
  }

  const StoredSlot* OwnerOf(size_t i) const {
    const Job& job = jobs_[i];
    // The noise map takes no part in sharing and always owns its stream.
    for (size_t lower = 0; lower < i && kStoredSlots[i].index != II_NOISEMAP; ++lower) {
      const Job& other = jobs_[lower];
      // The same object hands on the owner already found, so chains end at the lowest slot. With
      // one image in II_ORIGINAL, II_CURRENT and II_BW, all three have II_ORIGINAL as owner.
      if (other.image == job.image) return owners_[lower];
      // A different object counts only if both are locked and the lower slot really gets a stream;
      // otherwise there would be nothing to share.
      if (job.held && other.held && IsStored(kStoredSlots[lower]) && AreTwins(*other.image, *job.image)) {
        return &kStoredSlots[lower];
      }
    }
    return &kStoredSlots[i];
  }

  bool MustBeLossless(IMAGEINDEX ii) const {
    // Tested first, so a thumbnail may be stored with loss even on a page with a background layer,
    // which forces the other slots to be lossless.
    if (ii == II_THUMBNAIL) return false;
    if (ii == II_NOISEMAP || page_.State().images[II_BGLAYER]) return true;
    return ii == II_ORIGINAL && (sts_ImgSerializationOriginalLossless || page_.IsScreenCapture());
  }

  RECERR Plan(size_t i) {
    const StoredSlot& slot = kStoredSlots[i];
    Job& job = jobs_[i];
    job.image = page_.State().images[slot.index];
    if (!job.image) return REC_OK;
    const bool wanted = slot.level <= level_;
    // The lock is also tried for images beyond the level, since they may share with a lower slot.
    // Failing to get it matters only for an image that this save has to write.
    job.held = job.image->TryLockForRead();
    if (wanted && !job.held) return SetError(API_INTERNAL_ERR, "image in use");
    owners_[i] = OwnerOf(i);
    // Nothing to store for a shared image or one that the data stream can give back; the job stays
    // kNothing.
    if (owners_[i] != &slot || ComesFromDataStream(page_, *job.image)) return REC_OK;

    // An unchanged image with a known stream is kept at whatever level the save runs, without
    // decoding or encoding it again.
    if (const auto home = serializer_.homes.find(job.image);
        home != serializer_.homes.end() && !job.image->IsChanged()) {
      job.way = Way::kKeep;
      job.stored = serializer_.container[home->second];
      return REC_OK;
    }
    job.way = wanted ? Way::kEncode : Way::kLater;
    if (!wanted) return REC_OK;
    if (job.image->TryLockBitmapForRead()) job.image->UnlockBitmapFor();  // fetches the pixels
    if (!job.image->HasPixels()) return SetError(API_PARAMETER_ERR, "image without pixels");
    // Images of one bit per pixel are never flagged, as the choice concerns only deeper ones.
    job.lossless = job.image->GetBitsPerPixel() > 1 && MustBeLossless(slot.index);
    return REC_OK;
  }

  CPage& page_;
  CPageSer& serializer_;
  const IMAGEINDEX level_;
  // Runs parallel to kStoredSlots: the same index means the same slot here and in `owners_`.
  std::array<Job, kStoredSlots.size()> jobs_;
  SlotOwners owners_{};
};

// ---- The other parts. Each gives the bytes of its stream, or none when there is nothing to store. ----

Bytes CopyOf(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

// For the writers that take a file name.
RECERR WrittenBy(FunctionRef<RECERR(const std::string& path)> write, Bytes* bytes) {
  const MemFileName name;
  RETURN_IF_FAILED(write(name.Path()));
  return ReadWholeFile(name.Path(), bytes);
}

RECERR SaveZones(const CPage& page, ZoneList list, PageContainer& container) {
  const bool user = list == ZoneList::kUser;
  Bytes xml;
  // User zones are also written when there are only zone attributes and no zone. With neither,
  // `xml` stays empty and the old stream is replaced by nothing.
  if (user ? page.UserZoneCount() > 0 || !page.GetZoneAttributes().empty() : page.OCRZoneCount() > 0) {
    const ZoneXmlOptions options = {.ocr_props = !user, .zone_ids = true};
    RETURN_IF_FAILED(WrittenBy([&](const auto& path) { return SaveZonesToXML(page, path, list, options); }, &xml));
  }
  container.PutEither(user ? PageStreamId::kUserZones : PageStreamId::kOcrZones, std::move(xml),
                      page_save_compressdata != 0);
  return REC_OK;
}

void SaveExif(const CPage& page, PageContainer& container) {
  CStsTreeNode* tree = page.ExifHandle() ? CStsTreeNode::CheckHandle(page.ExifHandle()) : nullptr;
  container.PutEither(PageStreamId::kExif, tree ? CopyOf(BytesOf(SubtreeText(*tree, true))) : Bytes(),
                      page_save_compressdata != 0);
}

RECERR SaveClassification(const CPage& page, PageContainer& container) {
  Bytes xml;
  if (page.GetDCProject()) {
    RETURN_IF_FAILED(WrittenBy([&](const auto& path) { return SaveDCRes(page, path.c_str()); }, &xml));
    // LoadDCInfo unpacks this stream unconditionally, so it has to be zipped whatever
    // page_save_compressdata says.
    xml = kRecStreamZip(xml);
  }
  container.Put(PageStreamId::kClassification, std::move(xml));
  return REC_OK;
}

RECERR SavePdf(const PagePdf& pdf, PageContainer& container) {
  // The information is still in the file and has not been read, so its stream stays as it is.
  // Going on would replace it with the result of writing null.
  if (!pdf.info && pdf.in_page_file) return REC_OK;
  File file = File::InMemory();
  RETURN_IF_FAILED(SavePdfInfo(file, pdf.info.get()));
  Bytes bytes;
  // Writing leaves the position at the end, and the read below has to start from the beginning.
  file.Seek(0);
  RETURN_IF_FAILED(file.ReadBytes(file.Size(), &bytes));
  container.Put(PageStreamId::kPdfInfo, std::move(bytes));
  return REC_OK;
}

RECERR SaveDataStream(CPage& page, PageContainer& container) {
  // Indexed by the stream's compression, so the order matters: kind 2 writes FF_TIFG32, while a
  // kind of 6 or more writes FF_TIFNO.
  constexpr IMF_FORMAT kFormats[] = {FF_TIFHU, FF_TIFG31, FF_TIFG32, FF_TIFG4, FF_JPG_LOSSLESS, FF_JPG2K_LOSSLESS};
  const PageDataStream& stream = page.State().stream;
  // A stream not yet read from the file leaves `bytes` null, and the Put below would then wipe out
  // the stored one. `stream` is a reference and sees what this call loads.
  RETURN_IF_FAILED(page.LoadDataStream());
  ByteWriter bytes;
  if (const auto kind = static_cast<size_t>(stream.compression.load()); kind != SC_NONE && stream.bytes) {
    bytes.Write(static_cast<uint8_t>(kind < std::size(kFormats) ? kFormats[kind] : FF_TIFNO));
    bytes.WriteBytes(*stream.bytes);
  }
  container.Put(PageStreamId::kDataStream, bytes.Release());
  return REC_OK;
}

RECERR SaveParts(CPage& page, uint32_t parts, PageContainer& container) {
  // Not tied to a bit in `parts`; SavePdf decides for itself.
  RETURN_IF_FAILED(SavePdf(page.State().pdf, container));
  if (parts & Changed::kUserZones) RETURN_IF_FAILED(SaveZones(page, ZoneList::kUser, container));
  if (parts & Changed::kOcrZones) RETURN_IF_FAILED(SaveZones(page, ZoneList::kOcr, container));
  if (parts & Changed::kLines) container.Put(PageStreamId::kLines, CopyOf(BytesOf(page.Lines())));
  if (parts & Changed::kExif) SaveExif(page, container);
  if (parts & Changed::kTextRects) container.Put(PageStreamId::kTextRects, CopyOf(BytesOf(page.GetTxtRects())));
  if (parts & Changed::kDataStream) RETURN_IF_FAILED(SaveDataStream(page, container));
  if (parts & Changed::kFrames) container.Put(PageStreamId::kFrames, CopyOf(BytesOf(page.Frames())));
  return parts & Changed::kClassification ? SaveClassification(page, container) : REC_OK;
}

}  // namespace

bool ComesFromDataStream(const CPage& page, const CImage& image) {
  const PageState& state = page.State();
  // Without a compressed source stream, no image can be had from it.
  if (state.stream.compression == SC_NONE) return false;
  // The original always qualifies. The current image does so only while it is unedited and its
  // transformation goes no further than quarter turns.
  return &image == state.images[II_ORIGINAL] ||
         (&image == state.images[II_CURRENT] && !page.GetDataStreamFlag(StreamFlag::kCurrentImageEdited) &&
          page.GetTransfromInfo() <= TrInfo::kQuarterTurns);
}

RECERR CPage::Save(IMAGEINDEX level) {
  const PageLock lock(*this);
  if (!IsOpened() || state_->file.read_only) return SetError(API_PARAMETER_ERR);
  const bool with_letters = GetSFlags(SerializationFlag::kLetters);
  uint32_t parts =
      GetChanged(GetSFlags(SerializationFlag::kFrames) ? Changed::kAll : Changed::kAll & ~Changed::kFrames);
  if (parts == 0 && !with_letters) return REC_OK;
  // A save below II_SIZE is a partial one: of these parts it writes the data stream from
  // II_ORIGINAL on, and none below that.
  if (level < II_SIZE) parts &= level >= II_ORIGINAL ? uint32_t{Changed::kDataStream} : 0;

  CPageSer& serializer = *state_->file.serializer;
  const auto file_lock = serializer.LockFile();
  // Declared after the file lock, so the image locks are released before it.
  ImageSaver images(*this, serializer, level);
  // The step with the costly encoding comes first, so that an image in use or one that fails to
  // encode stops the save before any stream is replaced.
  RETURN_IF_FAILED(images.Prepare());
  RETURN_IF_FAILED(SaveParts(*this, parts, serializer.container));
  if (with_letters && level >= II_SIZE) {
    serializer.container.PutEither(PageStreamId::kLetters, GetLetters().Empty() ? Bytes() : GetLetters().Serialize(),
                                   true);
  }
  // Comes after the parts, so a part that cannot be written leaves the image streams and the homes
  // as they were.
  images.Store();
  RETURN_IF_FAILED(serializer.container.Commit());
  // Only a successful commit may drop the marks; otherwise the next save would pass over data that
  // never reached the file.
  images.MarkSaved();
  // Clears just the bits written. After a partial save, changed zones are still marked for the
  // next full one.
  state_->parts.changed.Clear(parts);
  return REC_OK;
}

}  // namespace velmora
