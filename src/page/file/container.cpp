/*
 * Keeps a table with one slot for each kind of stream, filled from the file's directory on
 * opening, while the bytes stay in the file until Read fetches them. Put only changes the table
 * and leaves the new bytes waiting in memory. Commit brings in whatever is still only in the file,
 * lays all streams out anew in slot order and replaces the file in one step, after which the slots
 * point into the new file.
 */
#include "page/file/container.h"

#include "support/log.h"
#include "support/zip.h"

namespace velmora {
namespace {

constexpr uint32_t kMagic = 0x50414745;
constexpr uint32_t kVersion = 1;
// Higher than the number of known kinds, because entries of unknown kinds are skipped; the limit
// keeps a damaged count from sizing a huge vector.
constexpr uint32_t kMostListedStreams = 100;
constexpr size_t kAlignment = 32;

struct StreamKind {
  std::string_view tag;
  uint32_t code;  // older writers stored it in place of the tag

  uint32_t TagValue() const { return ByteReader(BytesOf(tag)).Read<uint32_t>(); }
};

// The position in this table is the PageStreamId, so the order has to match the enum; the
// assertion below compares only the number of entries.
constexpr StreamKind kKinds[] = {{"HEAD", 0x10},  {"PDFI", 0x30},  {"EXIF", 0x100}, {"Exif", 0x101}, {"STRM", 0x58},
                                 {"OPAL", 0xB0},  {"OIMG", 0x60},  {"BGLY", 0x50},  {"PPAL", 0xC0},  {"PIMG", 0x70},
                                 {"BPAL", 0xD0},  {"BIMG", 0x80},  {"HBWP", 0xD8},  {"HBWI", 0x88},  {"NMAP", 0x40},
                                 {"TPAL", 0xE0},  {"TIMG", 0x90},  {"RIMG", 0x98},  {"UZON", 0xA0},  {"Uzon", 0xA1},
                                 {"LINE", 0xF0},  {"OZON", 0xA8},  {"Ozon", 0xA9},  {"TXTR", 0x110}, {"FRAM", 0x130},
                                 {"LTRS", 0x120}, {"Ltrs", 0x121}, {"DCIn", 0x140}};
constexpr size_t kSlots = std::size(kKinds);
static_assert(kSlots == static_cast<size_t>(PageStreamId::kCount));

struct PAGEFILE_DIRENTRY {
  uint32_t tag, offset, length;
};

struct FileHeader {
  uint32_t magic = kMagic, version = kVersion, count = 0;
  std::array<PAGEFILE_DIRENTRY, kSlots> directory{};
};
// 12 bytes and 28 entries of 12 bytes each. The directory is written at full size however few
// entries are in use.
static_assert(sizeof(FileHeader) == 348);

PageStreamId PackedForm(PageStreamId plain) { return static_cast<PageStreamId>(static_cast<int>(plain) + 1); }

// Records with none stored, and palettes, whose other lengths are ignored: every other content has at least a byte.
bool MayBeEmpty(PageStreamId id) {
  switch (id) {
    case PageStreamId::kLines:
    case PageStreamId::kFrames:
    case PageStreamId::kTextRects:
    case PageStreamId::kOriginalPalette:
    case PageStreamId::kCurrentPalette:
    case PageStreamId::kBlackAndWhitePalette:
    case PageStreamId::kExtraPalette:
    case PageStreamId::kThumbnailPalette: return true;
    default: return false;
  }
}

}  // namespace

RECERR PageContainer::Open(const std::string& path, bool read_only) {
  path_ = path;
  RETURN_IF_FAILED(file_.Open(path, read_only ? OpenMode::kRead : OpenMode::kUpdate));
  return ReadDirectory();
}

// A file of that name keeps its content until the first save has written the new one whole; whether it can be
// replaced is tried by starting its replacement. Where there is none, the new one is there at once, empty.
RECERR PageContainer::Create(const std::string& path) {
  path_ = path;
  if (!FileExists(path)) return File().Open(path, OpenMode::kCreate);
  FileReplacement trial;
  return trial.Open(path);
}

RECERR PageContainer::ReadDirectory() {
  for (const uint32_t expected : {kMagic, kVersion}) {
    uint32_t word = 0;
    RETURN_IF_FAILED(file_.Read(&word, sizeof word));
    if (word != expected) return IMF_FILETYPE_ERR;
  }
  uint32_t count = 0;
  RETURN_IF_FAILED(file_.Read(&count, sizeof count));
  if (count == 0 || count > kMostListedStreams) return SetError(API_FILEFORMAT_ERR, path_);
  std::vector<PAGEFILE_DIRENTRY> entries(count);
  RETURN_IF_FAILED(file_.Read(entries.data(), BytesOf(entries).size()));

  size_t kept = 0;
  for (const PAGEFILE_DIRENTRY& entry : entries) {
    const auto kind = std::ranges::find_if(
        kKinds, [&](const StreamKind& known) { return entry.tag == known.TagValue() || entry.tag == known.code; });
    // An unknown kind gets no slot, so the next Commit does not carry it over.
    if (kind == std::end(kKinds)) continue;
    const auto id = static_cast<PageStreamId>(kind - kKinds);
    if (entry.length == 0 && MayBeEmpty(id)) continue;
    // Repeated entries count too, so a directory with more usable entries than there are kinds is
    // refused as damaged.
    if (++kept > kSlots) return SetError(API_FILEFORMAT_ERR, path_);
    // Where a stream lies is checked when it is read, so that a damaged part costs only that part.
    if (Content& content = streams_[kind - kKinds]; !Has(id)) {
      // The first entry of a kind wins; later ones are ignored.
      content = {.offset = entry.offset, .length = entry.length, .emptied = entry.length == 0};
    }
  }
  return REC_OK;
}

RECERR UnpackStream(ByteSpan packed, Bytes* plain) {
  return kRecStreamUnZip(packed, plain, MostUnpackedBytes(packed.size()));
}

RECERR PageContainer::Read(PageStreamId id, Bytes* bytes) {
  const Content& content = (*this)[id];
  *bytes = content.waiting ? *content.waiting : Bytes();
  if (content.emptied) return SetError(API_FILEFORMAT_ERR, path_);
  if (content.waiting || content.length == 0) return REC_OK;
  file_.Seek(content.offset);
  return file_.ReadBytes(content.length, bytes);
}

void PageContainer::Put(PageStreamId id, Bytes bytes) {
  // Lengths and offsets are 32 bits wide in the directory. This throws, unlike Read and Commit,
  // which return their errors.
  if (bytes.size() > UINT32_MAX) ThrowError(FILE_WRITE_ERR, path_);
  (*this)[id] = {0, static_cast<uint32_t>(bytes.size()), std::make_shared<const Bytes>(std::move(bytes))};
}

RECERR PageContainer::ReadEither(PageStreamId plain, Bytes* bytes) {
  // With neither form stored, the plain read gives empty bytes and success.
  if (Has(plain) || !Has(PackedForm(plain))) return Read(plain, bytes);
  Bytes packed;
  RETURN_IF_FAILED(Read(PackedForm(plain), &packed));
  return UnpackStream(packed, bytes);
}

void PageContainer::PutEither(PageStreamId plain, Bytes bytes, bool packed) {
  Put(PackedForm(plain), packed && !bytes.empty() ? kRecStreamZip(bytes) : Bytes());
  Put(plain, packed ? Bytes() : std::move(bytes));
}

RECERR PageContainer::Commit() {
  FileHeader header;
  ByteWriter image;
  image.Write(header);
  // The new places are collected apart from streams_, which keeps its waiting bytes until the new
  // file is written and open again.
  decltype(streams_) placed;
  size_t bytes_read = 0;
  for (size_t slot = 0; slot < kSlots; ++slot) {
    const auto id = static_cast<PageStreamId>(slot);
    if (!Has(id)) continue;
    if (!streams_[slot].waiting) {
      Bytes kept;
      // The file is about to be replaced, so its remaining streams have to be in memory first. One
      // that cannot be read ends the save here, with the old file untouched.
      RETURN_IF_FAILED(Read(id, &kept));
      bytes_read += kept.size();
      Put(id, std::move(kept));
    }
    placed[slot] = {static_cast<uint32_t>(image.Size()), streams_[slot].length};
    header.directory[header.count++] = {kKinds[slot].TagValue(), placed[slot].offset, placed[slot].length};
    image.WriteBytes(*streams_[slot].waiting);
    // Pads up to the next multiple of 32, and by nothing when already there. A first stream of 10
    // bytes starts at 348 and ends at 358, so 26 zeros put the next one at 384.
    image.WriteZeros((kAlignment - image.Size() % kAlignment) % kAlignment);
  }
  // Checked before anything is written, so offsets that were cut to 32 bits above never reach the
  // file.
  if (image.Size() > UINT32_MAX) return SetError(FILE_WRITE_ERR, path_);
  // The header went in first as a placeholder to take up its space; the directory is complete only
  // now.
  image.Patch(0, header);

  file_.Close();
  RETURN_IF_FAILED(ReplaceFile(path_, image.Data()));
  RETURN_IF_FAILED(file_.Open(path_, OpenMode::kUpdate));
  streams_ = placed;
  Log(LogModule::kKernel, LogLevel::kInfo, "SaveStreams: %d bytes read, %d bytes written\n", bytes_read, image.Size());
  return REC_OK;
}

}  // namespace velmora
