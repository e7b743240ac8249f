#include "karvo/incremental_update.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "support/error.h"
#include "support/format.h"
#include "support/log.h"
#include "support/zip.h"

namespace velmora::karvo {
namespace {

// A reader looks for the last cross-reference offset near the end of the file.
constexpr std::streamoff kTailBytes = 2048;
constexpr std::string_view kStartXref = "startxref";
// The keys through which a page list passes attributes on to its pages.
constexpr const char* kInheritedKeys[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};
// Fields of a cross-reference stream entry: the kind, then where the object is, then its generation or index.
constexpr int kKindBytes = 1, kLastFieldBytes = 2;
enum class EntryKind : uint8_t { kAtOffset = 1, kInObjectStream = 2 };

// Where an object of the update lies: at the offset `where` of the file, with the generation `index`, or as the
// `index`th object of the object stream numbered `where`.
struct XrefEntry {
  int number = 0;
  EntryKind kind = EntryKind::kAtOffset;
  long long where = 0;
  int index = 0;
};

int VersionNumber(const std::string& version) {
  int major = 0, minor = 0;
  const size_t point = version.find('.');
  if (point == std::string::npos) return 0;
  std::from_chars(version.data(), version.data() + point, major);
  std::from_chars(version.data() + point + 1, version.data() + version.size(), minor);
  return major * 10 + minor;
}

bool IsFlatPageList(QPDFObjectHandle pages) {
  if (!pages.isIndirect() || !pages.isDictionaryOfType("/Pages")) return false;
  for (const char* key : kInheritedKeys) {
    if (pages.hasKey(key)) return false;
  }
  QPDFObjectHandle kids = pages.getKey("/Kids");
  if (!kids.isArray()) return false;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle kid : kids.aitems()) {
    if (!kid.isIndirect() || !kid.isDictionaryOfType("/Page") || !seen.insert(kid.getObjGen()).second) return false;
    if (kid.getKey("/Parent").getObjGen() != pages.getObjGen()) return false;
  }
  QPDFObjectHandle count = pages.getKey("/Count");
  return count.isInteger() && count.getIntValue() == static_cast<long long>(seen.size());
}

// Where the file's last cross-reference section begins, and whether it is a stream; nothing when the end of the file
// names none.
struct LastSection {
  long long offset = -1;
  bool is_stream = false;
};

LastSection LastSectionOf(const std::string& path, std::uintmax_t size) {
  std::ifstream file(path, std::ios::binary);
  const std::streamoff tail = std::min<std::streamoff>(kTailBytes, static_cast<std::streamoff>(size));
  std::string end(static_cast<size_t>(tail), '\0');
  if (!file.seekg(static_cast<std::streamoff>(size) - tail) || !file.read(end.data(), tail)) return {};
  const size_t keyword = end.rfind(kStartXref);
  if (keyword == std::string::npos) return {};
  size_t at = keyword + kStartXref.size();
  while (at < end.size() && std::isspace(static_cast<unsigned char>(end[at]))) ++at;
  LastSection section;
  const auto [stop, error] = std::from_chars(end.data() + at, end.data() + end.size(), section.offset);
  if (error != std::errc() || stop == end.data() + at || section.offset < 0 ||
      static_cast<std::uintmax_t>(section.offset) >= size) {
    return {};
  }
  std::string start(4, '\0');
  if (!file.seekg(section.offset) || !file.read(start.data(), 4)) return {};
  section.is_stream = start != "xref";
  return section;
}

// The new objects that `from` reaches, `from` among them when it is new; the file's own objects are left unread.
void CollectNewObjects(QPDFObjectHandle from, int first_new, std::set<int>& found) {
  const auto is_new = [first_new](QPDFObjectHandle& object) { return object.getObjectID() >= first_new; };
  if (is_new(from)) found.insert(from.getObjectID());
  std::vector<QPDFObjectHandle> pending{from};
  while (!pending.empty()) {
    QPDFObjectHandle object = pending.back();
    pending.pop_back();
    QPDFObjectHandle container = object.isStream() ? object.getDict() : object;
    const auto visit = [&](QPDFObjectHandle item) {
      if (!item.isIndirect() || (is_new(item) && found.insert(item.getObjectID()).second)) pending.push_back(item);
    };
    if (container.isArray()) {
      for (QPDFObjectHandle item : container.aitems()) visit(item);
    } else if (container.isDictionary()) {
      for (auto& [key, value] : container.ditems()) visit(value);
    }
  }
}

std::string ObjectText(QPDFObjectHandle object, bool compress_streams) {
  std::string text = Format("%i %i obj\n", object.getObjectID(), object.getGeneration());
  if (!object.isStream()) return text + object.unparseResolved() + "\nendobj\n";
  QPDFObjectHandle dictionary = object.getDict().shallowCopy();
  const std::shared_ptr<Buffer> raw = object.getRawStreamData();
  std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  if (compress_streams && !dictionary.hasKey("/Filter")) {
    const Bytes packed = kRecStreamZip(ByteSpan(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    data.assign(packed.begin(), packed.end());
    dictionary.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    dictionary.removeKey("/DecodeParms");
  }
  dictionary.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  return text + dictionary.unparse() + "\nstream\n" + data + "\nendstream\nendobj\n";
}

// Runs of consecutive object numbers, as the cross-reference subsections name them.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& numbers) {
  std::vector<std::pair<int, int>> runs;
  for (const int number : numbers) {
    if (!runs.empty() && runs.back().first + runs.back().second == number) {
      ++runs.back().second;
    } else {
      runs.emplace_back(number, 1);
    }
  }
  return runs;
}

// The second part of the file identifier, which changes with every version of the file.
std::string VersionIdentifier(const std::string& update, std::uintmax_t position) {
  const auto bytes = reinterpret_cast<const Bytef*>(update.data());
  const uint32_t words[4] = {static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(update.size()))),
                             static_cast<uint32_t>(position), static_cast<uint32_t>(position >> 32),
                             static_cast<uint32_t>(std::time(nullptr))};
  std::string identifier;
  for (const uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) identifier += static_cast<char>(word >> shift & 0xFF);
  }
  return identifier;
}

// The trailer entries of the update: size, root, information, identifier and the section before.
QPDFObjectHandle UpdateTrailer(QPDF& document, int size, long long previous, const std::string& identifier) {
  QPDFObjectHandle old = document.getTrailer();
  QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
  trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
  trailer.replaceKey("/Root", old.getKey("/Root"));
  if (old.hasKey("/Info")) trailer.replaceKey("/Info", old.getKey("/Info"));
  QPDFObjectHandle first = old.getKey("/ID").isArray() ? old.getKey("/ID").getArrayItem(0) : QPDFObjectHandle();
  if (!first.isString()) first = QPDFObjectHandle::newString(identifier);
  trailer.replaceKey("/ID", QPDFObjectHandle::newArray({first, QPDFObjectHandle::newString(identifier)}));
  trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));
  return trailer;
}

std::vector<int> NumbersOf(const std::vector<XrefEntry>& entries) {
  std::vector<int> numbers;
  for (const XrefEntry& entry : entries) numbers.push_back(entry.number);
  return numbers;
}

std::string TableSection(const std::vector<XrefEntry>& entries, QPDFObjectHandle trailer) {
  std::string text = "xref\n";
  size_t next = 0;
  for (const auto& [first, count] : Runs(NumbersOf(entries))) {
    text += Format("%i %i\n", first, count);
    for (int i = 0; i < count; ++i, ++next)
      text += Format("%010lli %05i n\r\n", entries[next].where, entries[next].index);
  }
  return text + "trailer\n" + trailer.unparse() + "\n";
}

// What ends a revision: where a reader finds its last cross-reference section.
std::string EndOfRevision(long long section) { return Format("startxref\n%lli\n%%%%EOF\n", section); }

// A cross-reference stream, numbered `number` and placed at `position`, which lists itself too.
std::string StreamSection(std::vector<XrefEntry> entries, QPDFObjectHandle trailer, int number, long long position) {
  entries.push_back({.number = number, .where = position});
  int where_bytes = 1;
  while (where_bytes < 8 && (position >> (8 * where_bytes)) != 0) ++where_bytes;
  std::vector<uint8_t> fields;
  for (const XrefEntry& entry : entries) {
    fields.push_back(static_cast<uint8_t>(entry.kind));
    for (int i = where_bytes - 1; i >= 0; --i) fields.push_back(static_cast<uint8_t>(entry.where >> (8 * i)));
    for (int i = kLastFieldBytes - 1; i >= 0; --i) fields.push_back(static_cast<uint8_t>(entry.index >> (8 * i)));
  }
  std::vector<QPDFObjectHandle> index;
  for (const auto& [first, count] : Runs(NumbersOf(entries))) {
    index.push_back(QPDFObjectHandle::newInteger(first));
    index.push_back(QPDFObjectHandle::newInteger(count));
  }
  const Bytes packed = kRecStreamZip(fields);
  trailer.replaceKey("/Type", QPDFObjectHandle::newName("/XRef"));
  trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(number + 1));
  trailer.replaceKey("/Index", QPDFObjectHandle::newArray(index));
  trailer.replaceKey("/W", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(kKindBytes),
                                                       QPDFObjectHandle::newInteger(where_bytes),
                                                       QPDFObjectHandle::newInteger(kLastFieldBytes)}));
  trailer.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
  trailer.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(packed.size())));
  return Format("%i 0 obj\n", number) + trailer.unparse() + "\nstream\n" + std::string(packed.begin(), packed.end()) +
         "\nendstream\nendobj\n";
}

// The objects that are no streams, compressed together into one object stream numbered `number`.
std::string ObjectStream(std::vector<QPDFObjectHandle>& objects, int number) {
  std::string numbers, bodies;
  for (QPDFObjectHandle& object : objects) {
    numbers += Format("%i %i ", object.getObjectID(), bodies.size());
    bodies += object.unparseResolved() + "\n";
  }
  const std::string plain = numbers + bodies;
  const Bytes packed = kRecStreamZip(ByteSpan(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
  return Format("%i 0 obj\n<< /Type /ObjStm /N %i /First %i /Filter /FlateDecode /Length %i >>\nstream\n", number,
                objects.size(), numbers.size(), packed.size()) +
         std::string(packed.begin(), packed.end()) + "\nendstream\nendobj\n";
}

// Writes `length` bytes at `offset` in one call, which writes them all or, at a limit of the file's size, a part or
// nothing; a second call would meet the limit and might end the process before the part could be taken back.
bool WriteOnce(int descriptor, std::string_view bytes, std::uintmax_t offset) {
  ssize_t written = -1;
  do {
    written = pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(bytes.size());
}

bool WriteAll(int descriptor, std::string_view bytes, std::uintmax_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
    offset += static_cast<std::uintmax_t>(written);
  }
  return true;
}

// Appends the revision `body` + `end` to the file of `size` bytes so that, whenever the writing stops, the file reads
// as its last complete revision. The place of `end` first takes the end of the file's own revision, `old_end`: a reader
// that finds it there reads past the body, which is written next, as bytes of no object. Then `end` takes its place.
// Both are padded to one length with line ends. A failure that the process sees takes the file back to its size.
RECERR WriteRevision(const std::string& path, std::uintmax_t size, std::string_view body, std::string_view end,
                     std::string_view old_end) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return SetErrorEx(FILE_WRITE_ERR, errno, path);
  const std::uintmax_t end_offset = size + body.size();
  const size_t length = std::max(end.size(), old_end.size());
  const auto padded = [length](std::string_view text) { return std::string(length - text.size(), '\n') += text; };
  const bool whole = WriteOnce(descriptor, padded(old_end), end_offset) && WriteAll(descriptor, body, size) &&
                     WriteOnce(descriptor, padded(end), end_offset);
  const int reason = errno;
  if (!whole && ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
    Trace(LogModule::kImageFile, "The cut update of %s stays after its last complete revision", path.c_str());
  }
  close(descriptor);
  return whole ? REC_OK : SetErrorEx(FILE_WRITE_ERR, reason, path);
}

}  // namespace

bool CanTakeUpdate(QPDF& document, const std::string& version) {
  if (document.isEncrypted() || document.isLinearized() || document.anyWarnings()) return false;
  if (VersionNumber(document.getPDFVersion()) < VersionNumber(version)) return false;
  return IsFlatPageList(document.getRoot().getKey("/Pages")) && !document.anyWarnings();
}

AppendPoint AppendPointOf(QPDF& document) { return {static_cast<int>(document.getObjectCount()) + 1}; }

RECERR AppendUpdate(QPDF& document, const std::string& path, AppendPoint point, bool compress_streams) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(path, failed);
  if (failed) return SetError(FILE_WRITE_ERR, path);
  const LastSection last = LastSectionOf(path, size);
  if (last.offset < 0) return SetError(FILE_FORMAT_ERR, path);

  QPDFObjectHandle pages = document.getRoot().getKey("/Pages");
  QPDFObjectHandle information = document.getTrailer().getKey("/Info");
  std::set<int> created;
  CollectNewObjects(pages, point.first_new_object, created);
  if (information.isIndirect()) CollectNewObjects(information, point.first_new_object, created);

  std::vector<QPDFObjectHandle> written{pages};
  if (information.isIndirect() && information.getObjectID() < point.first_new_object) written.push_back(information);
  for (const int number : created) written.push_back(document.getObjectByID(number, 0));
  std::sort(written.begin(), written.end(),
            [](QPDFObjectHandle& a, QPDFObjectHandle& b) { return a.getObjectID() < b.getObjectID(); });

  int next_number = std::max(static_cast<int>(document.getTrailer().getKey("/Size").getIntValueAsInt()),
                             written.back().getObjectID() + 1);
  // A file whose cross-references are streams takes the update's objects that are no streams packed into one, as its
  // own are; the stream and the cross-references take the next free numbers.
  const bool pack = last.is_stream;
  // A file that does not end its last line gets an end of line before the update.
  std::string update = "\n";
  std::vector<XrefEntry> entries;
  std::vector<QPDFObjectHandle> packed;
  for (QPDFObjectHandle& object : written) {
    if (pack && !object.isStream() && object.getGeneration() == 0) {
      packed.push_back(object);
      continue;
    }
    entries.push_back({.number = object.getObjectID(),
                       .where = static_cast<long long>(size + update.size()),
                       .index = object.getGeneration()});
    update += ObjectText(object, compress_streams);
  }
  if (!packed.empty()) {
    const int stream_number = next_number++;
    for (size_t i = 0; i < packed.size(); ++i) {
      entries.push_back({.number = packed[i].getObjectID(),
                         .kind = EntryKind::kInObjectStream,
                         .where = stream_number,
                         .index = static_cast<int>(i)});
    }
    entries.push_back({.number = stream_number, .where = static_cast<long long>(size + update.size())});
    update += ObjectStream(packed, stream_number);
  }
  std::sort(entries.begin(), entries.end(), [](const XrefEntry& a, const XrefEntry& b) { return a.number < b.number; });
  const QPDFObjectHandle trailer = UpdateTrailer(document, next_number, last.offset, VersionIdentifier(update, size));
  const auto position = static_cast<long long>(size + update.size());
  update += pack ? StreamSection(entries, trailer, next_number, position) : TableSection(entries, trailer);
  return WriteRevision(path, size, update, EndOfRevision(position), EndOfRevision(last.offset));
}

}  // namespace velmora::karvo
