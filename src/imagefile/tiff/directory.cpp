/*
 * Reads and edits the chain of directories in a TIFF file. IfdChain::Read walks the links from the
 * header and notes where each directory lies and where the link to it is stored; Directory::Read
 * decodes the entries of one directory. DeletePage and InsertLastPage read the chain anew and
 * rewrite links through WriteLink, without moving page data. Damage behind the header mostly
 * shortens the result instead of failing the call: a broken chain keeps the pages found so far,
 * and a cut directory the entries before the cut.
 */
#include "imagefile/tiff/directory.h"

#include <unordered_set>

namespace velmora::tiff {
namespace {

template <class Number>
bool ReadNumber(const File& file, std::endian order, uint64_t offset, Number* number) {
  const Bytes bytes = ReadRange(file, offset, sizeof(Number));
  ByteReader reader(bytes, order);
  *number = reader.Read<Number>();
  return reader.Ok();
}

bool IsMetadataType(FieldType type) {
  using enum FieldType;
  return (type >= kByte && type <= kRational) || type == kSignedLong || type == kSignedRational;
}

// Add and LoadIDF call each other, but the kind only moves on: from image to photo and GPS, from
// these to Interoperability, which leads nowhere. Pointers that form a loop in the file therefore
// end after three levels.
struct MetadataCollector {
  void Add(const Directory& directory, ExifDirectory kind) const {
    for (const IfdEntry& entry : directory.entries) {
      const std::string key = IsMetadataType(entry.type) ? ExifKey(kind, entry.tag) : std::string();
      if (CStsTreeNode* target = key.empty() ? nullptr : node()) AddTagSetting(*target, key, entry);
    }
    if (kind == ExifDirectory::kImage) {
      LoadIDF(directory, kExifPointerTag, ExifDirectory::kPhoto);
      LoadIDF(directory, kGpsPointerTag, ExifDirectory::kGps);
    } else if (kind != ExifDirectory::kInteroperability) {
      LoadIDF(directory, kInteroperabilityPointerTag, ExifDirectory::kInteroperability);
    }
  }

  void LoadIDF(const Directory& parent, uint16_t pointer, ExifDirectory kind) const {
    constexpr size_t kMostEntries = 256;
    Directory directory;
    // A directory of more than 256 entries comes back empty but without a failure, so it adds
    // nothing.
    if (parent.Has(pointer) && !Failed(directory.Read(file, order, parent.Number(pointer), kMostEntries))) {
      Add(directory, kind);
    }
  }

  const File& file;
  std::endian order;
  FunctionRef<CStsTreeNode*()> node;
};

}  // namespace

Bytes ReadRange(const File& file, uint64_t offset, uint64_t size) {
  const uint64_t file_size = file.Size();
  // Subtracting avoids the overflow that offset + size could have. In a file of 100 bytes, 20
  // bytes at offset 90 give 10, and at offset 100 none; a failed read gives none either.
  Bytes bytes(offset < file_size ? std::min(size, file_size - offset) : 0);
  size_t done = 0;
  if (!bytes.empty() && Failed(file.AtOffset(offset).ReadSome(bytes.data(), bytes.size(), &done))) done = 0;
  bytes.resize(done);
  return bytes;
}

RECERR WriteAt(const File& file, uint64_t offset, ByteSpan bytes) {
  return Failed(file.AtOffset(offset).Write(bytes)) ? IMF_WRITE_ERR : REC_OK;
}

RECERR IfdChain::Read(const File& file) {
  constexpr uint16_t kIntel = 0x4949;
  constexpr uint16_t kMotorola = 0x4D4D;
  *this = {};
  uint16_t word = 0;
  // The order is not known yet, but both valid words consist of two equal bytes and read the same
  // either way.
  if (!ReadNumber(file, order, 0, &word)) return Refuse(IMF_READ_ERR, "Can't read the byte order word!");
  if (word != kIntel && word != kMotorola) return Refuse(IMF_FILETYPE_ERR, "Invalid byte order word: %x!", word);
  if (word == kMotorola) order = std::endian::big;
  if (!ReadNumber(file, order, 2, &word)) return Refuse(IMF_READ_ERR, "Can't read identifier word!");
  if (word != kIdentifier) return Refuse(IMF_FILETYPE_ERR, "Invalid identifier word: %x!", word);

  // The first link lies behind the two words just checked. links stays one longer than pages; its
  // last element is the field that a further page would be hooked to.
  links = {4};
  std::unordered_set<uint32_t> met;
  for (uint32_t offset = 0; ReadNumber(file, order, links.back(), &offset);) {
    closed = offset == 0;
    uint16_t entries = 0;
    // An offset met before is a loop. It ends the walk with closed still false, as an unreadable
    // directory does.
    if (closed || !met.insert(offset).second || !ReadNumber(file, order, offset, &entries)) break;
    pages.push_back(offset);
    // The next link follows the count and the entries: a directory at 8 with 10 entries of 12
    // bytes has it at 8 + 2 + 120 = 130.
    links.push_back(offset + sizeof entries + entries * IfdEntry::kSize);
  }
  return REC_OK;
}

RECERR IfdChain::WriteLink(const File& file, size_t index, uint32_t offset) const {
  ByteWriter field(order);
  field.Write(offset);
  if (Failed(WriteAt(file, links[index], field.Data())))
    return Refuse(IMF_WRITE_ERR, "Can't write next IFD offset (%u)!", offset);
  return REC_OK;
}

RECERR Directory::Read(const File& file, std::endian order, uint32_t offset, size_t most_entries) {
  entries.clear();
  uint16_t count = 0;
  if (!ReadNumber(file, order, offset, &count)) return Refuse(IMF_READ_ERR, "Can't read count of tags at %u!", offset);
  if (count > most_entries) return Refuse(REC_OK, "Too many tags (%i) in IDF at %u!", count, offset);
  const Bytes table = ReadRange(file, offset + sizeof count, count * IfdEntry::kSize);
  ByteReader reader(table, order);
  // Entries may share their values, but thousands of them cannot each claim the whole file.
  const uint64_t file_size = file.Size();
  // In a file of 1000 bytes the entries share 4000: four that claim 900 each leave 400, so a fifth
  // is kept without values.
  uint64_t allowance = 4 * file_size;
  while (reader.Holds(IfdEntry::kSize)) {
    IfdEntry entry(reader);
    const uint64_t size = entry.ValueBytes();
    if (size > std::min(file_size, allowance)) {
      // The count is damaged: the entry is kept without values, and the entries behind it still describe the page.
      Trace(LogModule::kImageFile, "The %i. entry claims more values than the file holds!",
            static_cast<int>(entries.size()));
      entries.push_back(std::move(entry));
      continue;
    }
    allowance -= size;
    if (entry.HasValuesAtOffset()) {
      Bytes values = ReadRange(file, entry.offset, size);
      values.resize(size);
      entry.DecodeValues(values, order);
    } else {
      // The reader stands behind the entry, whose last bytes hold the values themselves when they
      // are short enough.
      entry.DecodeValues(ByteSpan(table).subspan(reader.Position() - IfdEntry::kInlineBytes, size), order);
    }
    entries.push_back(std::move(entry));
  }
  return entries.size() == count ? REC_OK : Refuse(REC_OK, "Can't read %i. entry!", static_cast<int>(entries.size()));
}

// The pointer leads into entries, so another Read makes it invalid. Of duplicate tags the first is
// found.
const IfdEntry* Directory::Find(uint16_t tag) const {
  const auto found = std::ranges::find(entries, tag, &IfdEntry::tag);
  return found == entries.end() ? nullptr : &*found;
}

std::span<const uint32_t> Directory::Numbers(uint16_t tag) const {
  const IfdEntry* entry = Find(tag);
  return entry ? entry->numbers : std::span<const uint32_t>();
}

uint32_t Directory::Number(uint16_t tag, uint32_t fallback) const { return Has(tag) ? Numbers(tag).front() : fallback; }

double Directory::Real(uint16_t tag) const {
  const IfdEntry* entry = Find(tag);
  return entry && !entry->reals.empty() ? entry->reals.front() : 0;
}

void CollectMetadata(const File& file, std::endian order, const Directory& page, FunctionRef<CStsTreeNode*()> node) {
  MetadataCollector{file, order, node}.Add(page, ExifDirectory::kImage);
}

RECERR DeletePage(const File& file, int page) {
  IfdChain chain;
  RETURN_IF_FAILED(chain.Read(file));
  const int count = static_cast<int>(chain.pages.size());
  if (page == -1) page = count - 1;
  if (page < 0 || page >= count) return Refuse(IMF_PAGENUMBER_ERR, "No next IFD!");
  // The link to the page takes over the offset of the page behind it. With three pages, taking out
  // page 1 writes pages[2] into links[1]; taking out the last writes 0.
  return chain.WriteLink(file, page, page + 1 < count ? chain.pages[page + 1] : 0);
}

RECERR InsertLastPage(const File& file, int page) {
  IfdChain chain;
  RETURN_IF_FAILED(chain.Read(file));
  if (!chain.closed) return Refuse(IMF_READ_ERR, "Can't read next IFD's offset!");
  const int last = static_cast<int>(chain.pages.size()) - 1;
  // The last page moves in front of the given one. With A B C D and page 1, the writes below end
  // the chain at C, link D to B and then A to D, which gives A D B C.
  if (page < 0 || page >= last) return REC_OK;
  // In this order a failure between the writes loses at most the page that is being moved, and never leaves a loop.
  RETURN_IF_FAILED(chain.WriteLink(file, last, 0));
  RETURN_IF_FAILED(chain.WriteLink(file, last + 1, chain.pages[page]));
  return chain.WriteLink(file, page, chain.pages[last]);
}

}  // namespace velmora::tiff
