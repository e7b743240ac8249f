/*
 * Keeps the table of installed fonts in a binary cache, so that a later process can restore it
 * without opening every font. CheckFontListFile accepts the cache only if the dates and size of
 * each font file and the list of entries still match; otherwise it leaves the table empty, and
 * CreateFontShortInfo can open the fonts afresh and write a new cache. The file holds a header,
 * one FileInfo for each font file in the order of the set, and then the font entries. No field is
 * labelled, so the reading and writing functions must change together.
 */
#include "font/installed/font_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

#include "core/log_scope.h"
#include "font/installed/cache_location.h"
#include "font/installed/font_table.h"
#include "font/sfnt/memory_stream.h"
#include "font/sfnt/truetype_font.h"
#include "support/file.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora {
namespace font {

// Keeps the UTC parts just as gmtime_r gives them, with years since 1900 and months from 0: March
// 2024 is year 124, month 2. If the time cannot be converted, the fields keep their initial
// values.
Date::Date(int64_t seconds_since_epoch) {
  const std::time_t time = static_cast<std::time_t>(seconds_since_epoch);
  std::tm parts{};
  if (!gmtime_r(&time, &parts)) return;
  year = static_cast<uint16_t>(parts.tm_year);
  month = static_cast<uint8_t>(parts.tm_mon);
  day = static_cast<uint8_t>(parts.tm_mday);
  hour = static_cast<uint8_t>(parts.tm_hour);
  minute = static_cast<uint8_t>(parts.tm_min);
  second = static_cast<uint8_t>(parts.tm_sec);
}

// Seven bytes, two for the year and one for each other part, in the order in which deserialize
// reads them.
void Date::serialize(std::ostream& out) const {
  WriteValue(out, year);
  for (const uint8_t part : {month, day, hour, minute, second}) WriteValue(out, part);
}

void Date::deserialize(std::istream& in) {
  year = ReadValue<uint16_t>(in);
  for (uint8_t* part : {&month, &day, &hour, &minute, &second}) *part = ReadValue<uint8_t>(in);
}

// A file that stat cannot reach raises no error; the members keep their initial values.
FileInfo::FileInfo(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return;
  // The status time moves with a change of permissions too, so such a change makes the cache stale
  // even if the font's content is the same.
  changed = Date(status.st_ctime);
  modified = Date(status.st_mtime);
  size = static_cast<uint64_t>(status.st_size);
}

void FileInfo::serialize(std::ostream& out) const {
  changed.serialize(out);
  modified.serialize(out);
  WriteValue(out, size);
}

void FileInfo::deserialize(std::istream& in) {
  changed.deserialize(in);
  modified.deserialize(in);
  size = ReadValue<uint64_t>(in);
}

}  // namespace font

namespace {

constexpr uint16_t kFirstMagic = 0x1206;
constexpr uint16_t kSecondMagic = 0x0216;
constexpr size_t kDateField = 16;
// The count follows the two magic numbers and the file count, of two bytes each: 2 + 2 + 2 = 6.
constexpr std::streamoff kEntryCountOffset = 6;
constexpr size_t kReservedEntries = 512;
// The member index of a file that is not opened as a member of a collection.
constexpr int64_t kPlainFileMember = -1;
// The index and the name length of an entry.
constexpr uint64_t kSmallestEntry = 8;
// Goes to the log scope; the caller of CheckFontListFile sees only false.
constexpr RECERR kAbsorbedFailure = API_INTERNAL_ERR;

struct CacheHeader {
  uint16_t file_count = 0;
  uint16_t entry_count = 0;
};

void WriteCacheHeader(std::ostream& out, size_t file_count) {
  font::WriteValue(out, kFirstMagic);
  font::WriteValue(out, kSecondMagic);
  font::WriteValue(out, static_cast<uint16_t>(file_count));
  // Holds the place of the entry count, which is known only after the fonts have been opened;
  // PatchCacheEntryCount fills it in.
  font::WriteValue(out, uint16_t{0});
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  std::array<char, kDateField> date{};
  const std::string text = Format("%.2d/%.2d/%.4d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
  // A date such as 05/03/2024 takes 10 of the 16 bytes. Stopping at 15 leaves at least one zero at
  // the end.
  std::memcpy(date.data(), text.data(), std::min(text.size(), kDateField - 1));
  out.write(date.data(), date.size());
  font::CheckWritten(out);
}

// A file too short for the header and one with other magic numbers both give nullopt. On success
// the stream stands 24 bytes in, at the first FileInfo; the date is read only to get past it.
std::optional<CacheHeader> ReadCacheHeader(std::istream& in) {
  try {
    const uint16_t first = font::ReadValue<uint16_t>(in);
    const uint16_t second = font::ReadValue<uint16_t>(in);
    CacheHeader header;
    header.file_count = font::ReadValue<uint16_t>(in);
    header.entry_count = font::ReadValue<uint16_t>(in);
    std::array<char, kDateField> date{};
    in.read(date.data(), date.size());
    font::CheckRead(in);
    if (first != kFirstMagic || second != kSecondMagic) return std::nullopt;
    return header;
  } catch (const font::DeserializationException&) {
    return std::nullopt;
  }
}

bool WriteFileInfos(std::ostream& out, const FontFileSet& files) {
  try {
    for (const std::string& path : files) font::FileInfo(path).serialize(out);
    return out.good();
  } catch (...) {
    return false;
  }
}

// The stored infos carry no paths and are matched by their position in the set, so the file counts
// must have been compared first. A stream that ends early throws, which CheckFontListFile catches.
bool CheckFileInfos(const RecLogScope& scope, std::istream& in, const FontFileSet& files) {
  for (const std::string& path : files) {
    font::FileInfo stored;
    stored.deserialize(in);
    scope.Trace("| size=%llu", stored.size);
    if (!(stored == font::FileInfo(path))) {
      scope.Trace("Mismatch");
      return false;
    }
  }
  return true;
}

void WriteCacheString(std::ostream& out, const std::string& text) { font::WriteText(out, text); }

// The length is checked against what the stream still holds before anything is allocated.
std::string ReadCacheString(std::istream& in) { return font::ReadText(in); }

// An entry whose font did not open consists of index -1 and the path, with no font data behind it.
// ReadFontCache relies on the index to know whether font data follows.
bool WriteFontEntry(std::ostream& out, const SF_FONT& entry) {
  try {
    font::WriteValue(out, static_cast<int32_t>(entry.index));
    WriteCacheString(out, entry.name);
    if (entry.font) entry.font->writeCache(out);
    return out.good();
  } catch (...) {
    return false;
  }
}

// Has to come after the last entry, since it moves the write position into the header and leaves
// it there.
bool PatchCacheEntryCount(std::ostream& out, size_t entries) {
  out.seekp(kEntryCountOffset);
  try {
    font::WriteValue(out, static_cast<uint16_t>(entries));
  } catch (const font::SerializationException&) {
    return false;
  }
  // Flushed before the test, so that a failure to write buffered data shows in the result.
  out.flush();
  return out.good();
}

// The new entry starts out as one without a font, and WriteFontCache completes it if the font
// opens. The reference holds only until the next append, when the vector may move. In the file
// part sysFontCount follows the table's size, so it also counts entries without a font.
SF_FONT& AppendFontEntry(FontUtil& fonts, const std::string& path, bool in_file_part) {
  std::vector<SF_FONT>& table = fonts.Fonts();
  table.push_back({.index = -1, .name = path, .font = nullptr});
  if (in_file_part) fonts.sysFontCount = static_cast<uint32_t>(table.size());
  return table.back();
}

// The entries hold their fonts as plain pointers, so a table that is given up has to delete them
// here.
void ReleaseEntries(std::vector<SF_FONT>& entries) {
  for (SF_FONT& entry : entries) delete std::exchange(entry.font, nullptr);
  entries.clear();
}

// A cache that someone else can change would be trusted input to every later process.
bool IsOwnFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  // Mode 0644 passes and 0664 does not.
  return status.st_uid == geteuid() && !(status.st_mode & (S_IWGRP | S_IWOTH));
}

bool HasExtensionNoCase(std::string_view path, std::string_view extension) {
  return EqualsNoCase(ExtensionOf(path), extension);
}

}  // namespace

// Builds the entries in a local vector and hands them over only when all of them match, so the
// caller's table is unchanged after false or an exception. False means that the cache does not fit
// the present files; an exception means that its bytes do not make sense.
bool ReadFontCache(FontUtil& fonts, std::istream& in, const FontFileSet& files) {
  const RecLogScope scope(LogModule::kFont, "ReadFontCache");
  const std::optional<CacheHeader> header = ReadCacheHeader(in);
  if (!header) {
    scope.Trace("Incompatible cache");
    return false;
  }
  scope.Trace("Cached files: %d", header->file_count);
  if (header->file_count != files.size()) {
    scope.Trace("Incompatible cache");
    return false;
  }
  scope.Trace("Cached entries: %zd", header->entry_count);
  if (!CheckFileInfos(scope, in, files)) return false;
  // Tested before the vector is sized by a number from the file: 100 entries need at least 800
  // bytes, so with 500 left the count must be wrong.
  if (header->entry_count * kSmallestEntry > font::BytesLeft(in)) throw font::DeserializationException();

  std::vector<SF_FONT> entries(header->entry_count);
  bool in_file_part = true;
  uint32_t file_entries = 0;
  size_t repeats = 0;
  try {
    for (size_t i = 0; i < entries.size(); ++i) {
      SF_FONT& entry = entries[i];
      entry.index = font::ReadValue<int32_t>(in);
      entry.name = ReadCacheString(in);
      scope.Trace("|Entry %zd: %s", i, entry.name);
      if (entry.name.starts_with(kDescriptionPrefix)) in_file_part = false;
      // The members of a collection share one path and stand next to each other, so comparing with
      // the entry before is enough to count them.
      if (i > 0 && entry.name == entries[i - 1].name) ++repeats;
      if (!files.contains(entry.name)) {
        scope.Trace("Not found");
        ReleaseEntries(entries);
        return false;
      }
      if (entry.index != -1) {
        // The entry's own position, or the table would hand out a font under another index.
        if (entry.index != static_cast<int>(i)) throw font::DeserializationException();
        // Owned by the local pointer while readCache may still throw; once released into the
        // entry, it falls to ReleaseEntries.
        auto restored = std::make_unique<font::TrueTypeFont>();
        restored->readCache(in);
        entry.font = restored.release();
      } else {
        scope.Trace("|  NULL FONT IN CACHE!!!!!!!!!!");
      }
      if (in_file_part) file_entries = static_cast<uint32_t>(i + 1);
    }
  } catch (...) {
    ReleaseEntries(entries);
    throw;
  }
  // Every file must have at least one entry. Three files, one of them a collection of four fonts,
  // give 6 entries with 3 repeats, and 6 - 3 = 3 matches; a file without an entry would make the
  // number too small.
  if (files.size() != entries.size() - repeats) {
    ReleaseEntries(entries);
    return false;
  }
  scope.Trace("All entries match.");
  fonts.Fonts() = std::move(entries);
  fonts.sysFontCount = file_entries;
  return true;
}

// Lets no exception out: a missing, foreign or damaged cache ends as false with an empty table.
bool CheckFontListFile(FontUtil& fonts, const FontFileSet& files) {
  RecLogScope scope(LogModule::kFont, "CheckFontListFile");
  fonts.ClearFontTable();
  fonts.sysFontCount = 0;
  const std::string path = CreateFontListFullPath();
  scope.Trace("Reading %s", path);
  // Read whole and parsed in memory: each stored text is checked against what the stream still holds, which on a
  // file stream costs a seek that throws its buffer away.
  std::string content;
  if (!IsOwnFile(path) || Failed(ReadWholeFile(path, &content))) {
    scope.Trace("CheckFontListFile failed");
    scope.SetResult(kAbsorbedFailure);
    return false;
  }
  rdp::basic_imemorystream<char> in(content.data(), content.data() + content.size());
  try {
    if (ReadFontCache(fonts, in, files)) {
      scope.Trace("Checking succeeded: collected fonts: %i all / %i sys; collected font files: %i",
                  fonts.Fonts().size(), fonts.sysFontCount, files.size());
      return true;
    }
    scope.Trace("CheckFontListFile failed");
  } catch (const font::DeserializationException&) {
    scope.Trace("Checking failed: Deserialization exception.");
  } catch (...) {
    scope.Trace("Checking failed: Unknown exception thrown.");
  }
  fonts.ClearFontTable();
  fonts.sysFontCount = 0;
  scope.SetResult(kAbsorbedFailure);
  return false;
}

// Fills the font table and writes each entry as it goes. With a null stream or write false it
// still opens and collects the fonts, so the process has its table even when no cache can be
// written. The result speaks only of the writing, not of the fonts found.
bool FontUtil::WriteFontCache(std::ostream* out, const FontFileSet& files, bool write) {
  RecLogScope scope(LogModule::kFont, "FontUtil::WriteFontCache", "write=%d", write);
  bool in_file_part = true;
  for (const std::string& path : files) {
    scope.Trace("|Font file: %s", path);
    const bool collection = HasExtensionNoCase(path, ".ttc");
    if (path.starts_with(kDescriptionPrefix)) {
      in_file_part = false;
    } else if (!in_file_part) {
      scope.Trace("Ooops! Font file is too late: %s", path);
      // sysFontCount marks off the front of the table, so a font file that comes after an archive
      // has no place in it, and collecting ends.
      break;
    }
    // A plain file is opened once as such; should it hold a collection after all, its members follow.
    int64_t member = collection ? 0 : kPlainFileMember;
    // A collection starts with room for member 0 only, and the first member that opens sets the
    // real limit: with 3 members the loop runs through 0, 1 and 2. If member 0 does not open, the
    // limit stays at 1 and the file gets a single entry without a font.
    int64_t limit = collection ? 1 : 0;
    for (; member < limit; ++member) {
      SF_FONT& entry = AppendFontEntry(*this, path, in_file_part);
      std::unique_ptr<font::TrueTypeFont> opened;
      try {
        opened = std::make_unique<font::TrueTypeFont>(
            path, member == kPlainFileMember ? font::kPlainFontIndex : static_cast<unsigned>(member), false);
        const unsigned members = opened->getNumberOfFontsInTTC();
        // Index and font are set together, after the last call that may throw, so index -1 goes
        // with a null font.
        entry.index = static_cast<int>(Fonts().size() - 1);
        entry.font = opened.release();
        limit = members;
      } catch (...) {
        scope.Trace("|  Ivalid font!");
        if (opened) {
          scope.Trace("|    Deleted.");
          // The font opened but could not tell its number of members, so no further member is
          // tried.
          limit = 0;
        }
      }
      // Written without a font too, because ReadFontCache expects each file to have an entry.
      // After a failed write the flag stays false, and the remaining fonts are only collected.
      if (write && out) write = WriteFontEntry(*out, Fonts().back());
    }
  }
  scope.SetResult(write ? 1 : 0);
  return write;
}

// Builds the table in either case and returns whether the cache was written; false does not mean
// that the table is empty.
bool CreateFontShortInfo(FontUtil& fonts, const FontFileSet& files) {
  RecLogScope scope(LogModule::kFont, "CreateFontShortInfo");
  fonts.ClearFontTable();
  if (fonts.Fonts().capacity() < kReservedEntries) fonts.Fonts().reserve(kReservedEntries);
  fonts.sysFontCount = 0;

  const std::string path = CreateFontListFullPath();
  scope.Trace("Deleting %s", path);
  (void)RemoveFile(path);
  // Written beside itself and renamed, so that no process reads a cache that is still being written.
  const std::string temporary = path + ".new";
  scope.Trace("Creating %s", path);
  (void)MakeFolder(std::string(FolderOf(path)));
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  // The mode is set before any content goes in. A umask that permits group writing could otherwise
  // leave the file at 0664, which IsOwnFile refuses.
  bool write = out.good() && chmod(temporary.c_str(), S_IRUSR | S_IWUSR) == 0;
  if (write) {
    try {
      WriteCacheHeader(out, files.size());
      write = WriteFileInfos(out, files);
    } catch (...) {
      write = false;
    }
  }
  write = fonts.WriteFontCache(write ? &out : nullptr, files, write);
  if (write) write = PatchCacheEntryCount(out, fonts.Fonts().size());
  // Closed before the stream is tested, since closing writes out the last buffered data and can
  // fail itself. The former cache was removed at the start, so after a failure here none is left.
  out.close();
  write = write && !out.fail() && !Failed(RenameFile(temporary, path));
  if (!write) (void)RemoveFile(temporary);
  scope.Trace("collected fonts: %i all / %i sys; collected font files: %i", fonts.Fonts().size(), fonts.sysFontCount,
              files.size());
  scope.SetResult(write ? 1 : 0);
  return write;
}

}  // namespace velmora
