/*
 * Opens fonts from disk or from an archive and serves their bytes as fresh streams. File sources
 * reopen the file for each request and seek to the table, while memory sources copy the bytes once
 * and build streams over that copy. Table lookups go by tag, and a table can be requested until
 * removeTable drops its entry. A missing table gives a null stream, but a font that cannot be
 * opened throws.
 */
#include "font/sfnt/stream_sources.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "font/sfnt/font_exceptions.h"
#include "font/sfnt/memory_stream.h"
#include "support/log.h"
#include "support/zip.h"

namespace velmora::font {
namespace {

// Font-description archives name their members "zip:<archive>/<member>".
constexpr std::string_view kArchivePrefix = "zip:";

// Null both for a path that does not split into archive and member and for a member that cannot be
// read; OpenFontFile turns either into its exception.
std::unique_ptr<std::istream> OpenArchiveMember(const std::string& path) {
  const std::optional<ZipPath> zipped = SplitZipPath(path);
  if (!zipped) return nullptr;
  std::optional<Bytes> bytes = ReadZipMember(zipped->archive, zipped->member);
  if (!bytes) return nullptr;
  // The stream is given its own vector, since the bytes read here are gone when the function
  // returns.
  return std::make_unique<rdp::owned_imemorystream>(std::vector<char>(bytes->begin(), bytes->end()));
}

// Serves both table lists. The first match wins, so removing one of two entries with the same tag
// uncovers the second.
template <class List>
auto FindTag(List& tables, const std::string& tag) {
  return std::ranges::find_if(tables, [&](const auto& table) { return table.tag == tag; });
}

// The size of a seekable stream, measured from its start; the stream's position is kept.
std::optional<uint64_t> StreamSize(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here < 0) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  // Restored before the check, so the caller's position also comes back when the end could not be
  // found.
  in.seekg(here);
  if (end < 0 || in.fail()) return std::nullopt;
  return static_cast<uint64_t>(end);
}

}  // namespace

std::unique_ptr<std::istream> OpenFontFile(const std::string& fileName) {
  std::string path = fileName;
  if (path.starts_with(kArchivePrefix)) path.erase(0, kArchivePrefix.size());
  auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  // The disk comes first: an archive is tried only when no file opens under the whole path.
  if (!file->fail()) return file;
  if (std::unique_ptr<std::istream> member = OpenArchiveMember(path)) return member;
  throw CantOpenFontFileException();
}

std::unique_ptr<std::istream> FileInputStreamSource::createStream() {
  Trace(LogModule::kFont, "New file stream: %s", fileName_);
  return OpenFontFile(fileName_);
}

MemoryInputStreamSource::MemoryInputStreamSource(const char* data, size_t size) : bytes_(data, data + size) {}

MemoryInputStreamSource::MemoryInputStreamSource(std::istream& in) {
  // Run after each step, so that the first failure throws before its result is used.
  auto check = [&] {
    if (in.fail() || in.bad()) throw CantReadFromStreamException();
  };
  in.seekg(0, std::ios::end);
  check();
  const std::streampos end = in.tellg();
  check();
  if (end < 0) throw CantReadFromStreamException();
  // The copy starts at byte 0, wherever the caller had left the stream.
  in.seekg(0, std::ios::beg);
  check();
  bytes_.resize(static_cast<size_t>(end));
  in.read(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  check();
}

std::unique_ptr<std::istream> MemoryInputStreamSource::createStream() {
  Trace(LogModule::kFont, "New mem stream: %zu bytes", bytes_.size());
  return std::make_unique<rdp::basic_imemorystream<char>>(bytes_.data(), bytes_.data() + bytes_.size());
}

void TableFileInputStreamSource::swap(TableFileInputStreamSource& other) noexcept {
  fileName_.swap(other.fileName_);
  tables_.swap(other.tables_);
}

std::unique_ptr<std::istream> TableFileInputStreamSource::createTableStream(const std::string& tag) {
  const auto table = FindTag(tables_, tag);
  if (table == tables_.end()) return nullptr;
  Trace(LogModule::kFont, "New file table[%s] stream: %s [at %zx]", tag, fileName_, size_t{table->offset});
  // Each call opens the file anew, so streams of different tables do not disturb each other's
  // positions. The stream runs on past the table's end; the reader must stop after getTableLength
  // bytes.
  std::unique_ptr<std::istream> stream = OpenFontFile(fileName_);
  stream->seekg(table->offset);
  if (stream->fail() || stream->bad()) throw CantOpenFontFileException();
  return stream;
}

uint32_t TableFileInputStreamSource::getTableLength(const std::string& tag) {
  const auto table = FindTag(tables_, tag);
  // 0 is also the length of an empty table; only the null from createTableStream shows that a
  // table is missing.
  return table == tables_.end() ? 0 : table->length;
}

void TableFileInputStreamSource::removeTable(const std::string& tag) {
  if (const auto table = FindTag(tables_, tag); table != tables_.end()) tables_.erase(table);
}

void TableMemoryInputStreamSource::addTable(std::istream& font, const TableRecord& record) {
  // Listed before any check, so a table that lies outside the stream still has its claimed length
  // and an empty stream, not a null one.
  Entry& entry = tables_.emplace_back(Entry{record.tag, record.length, {}});
  // The directory may claim any length: copy only the part of the table that lies inside the stream. A reader that
  // asks for the whole length then finds the table cut short, as it would in the file.
  const std::optional<uint64_t> size = StreamSize(font);
  if (!size || record.offset >= *size) return;
  // In a stream of 1000 bytes, a table at 900 claiming 300 gets min(300, 100) = 100 bytes, while
  // its length stays 300. The test above keeps the subtraction from wrapping below zero.
  entry.bytes.resize(static_cast<size_t>(std::min<uint64_t>(record.length, *size - record.offset)));
  font.seekg(record.offset);
  if (!entry.bytes.empty()) font.read(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size()));
}

std::unique_ptr<std::istream> TableMemoryInputStreamSource::createTableStream(const std::string& tag) {
  const auto table = FindTag(tables_, tag);
  if (table == tables_.end()) return nullptr;
  Trace(LogModule::kFont, "New mem table[%s] stream: %zu bytes", tag, table->bytes.size());
  // Points into the entry's own bytes, which removeTable frees; swap moves the entries without
  // relocating them.
  const char* begin = table->bytes.data();
  return std::make_unique<rdp::basic_imemorystream<char>>(begin, begin + table->bytes.size());
}

uint32_t TableMemoryInputStreamSource::getTableLength(const std::string& tag) {
  const auto table = FindTag(tables_, tag);
  // The length the directory claimed, which can exceed the number of bytes held.
  return table == tables_.end() ? 0 : table->length;
}

void TableMemoryInputStreamSource::removeTable(const std::string& tag) {
  if (const auto table = FindTag(tables_, tag); table != tables_.end()) tables_.erase(table);
}

}  // namespace velmora::font
