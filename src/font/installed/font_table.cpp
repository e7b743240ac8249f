/*
 * Builds and owns the single table of installed fonts and answers lookups in it. The FontUtil
 * constructor scans for files, then fills the table from the cache or, failing that, from the
 * fonts themselves. The free functions reach it through GetFontUtil, which creates it under a lock
 * on first use; after that the entries are read without locking. Font files occupy the front of
 * the table, so a position found with either filter is also a valid index into the whole.
 */
#include "font/installed/font_table.h"

#include <memory>
#include <mutex>

#include "core/log_scope.h"
#include "font/installed/cache_location.h"
#include "font/installed/font_cache.h"
#include "font/installed/font_scan.h"
#include "font/sfnt/truetype_font.h"
#include "support/text.h"

namespace velmora {
namespace {

// Built by the first user under the lock and then only read; it outlives the library's shut-down, since its fonts
// are those of the machine.
struct FontListHolder {
  // Guards the creation and destruction of `instance`, not the entries that callers read through
  // it.
  std::mutex lock;
  std::unique_ptr<FontUtil> instance;
};

FontListHolder& Holder() {
  static FontListHolder holder;
  return holder;
}

}  // namespace

FontUtil::FontUtil() {
  RecLogScope scope(LogModule::kFont, "FontUtil::FontUtil");
  font::SetFontCacheDeleter(&DeleteFontCache);
  ClearFontTable();
  sysFontCount = 0;
  // CollectFontDescriptions sets the suffix only if descriptions are taken; without this reset,
  // the suffix of an earlier table would remain.
  SetFontListSuffix("");
  FontFileSet files;
  FontNameSet names;
  if (LoadSystemFontsValue() & kScanFontFolders) GetFontFolders(files, names);
  if (LoadSystemFontsValue() & kTakeDescriptions) CollectFontDescriptions(files, names);
  // Has to precede the cache check, which compares the cache with exactly this set of files.
  FilterFontFiles(files);
  if (CheckFontListFile(*this, files)) {
    scope.Trace("CheckFontListFile OK -> return");
    return;
  }
  scope.Trace("CheckFontListFile Failed -> CreateFontShortInfo");
  // The result is ignored: it tells whether the cache was written, and the table is filled in
  // either case.
  CreateFontShortInfo(*this, files);
}

FontUtil::~FontUtil() {
  ClearFontTable();
  sysFontCount = 0;
  FreeFontTable();
}

void FontUtil::ClearFontTable() {
  for (SF_FONT& entry : fonts_) {
    // The entries hold plain pointers, so clearing the vector alone would leak the fonts.
    delete std::exchange(entry.font, nullptr);
    entry.index = -1;
    entry.name.clear();
  }
  fonts_.clear();
}

void FontUtil::FreeFontTable() {
  ClearFontTable();
  fonts_.shrink_to_fit();
}

RECERR FontUtil::GetSysFontInfoTable(const SF_FONT*& table, int* count, int filter) const {
  // With 10 entries, 8 of them from font files, kAllFonts sees 10 and any other filter the first
  // 8. `count` must not be null here; the free function of the same name passes a local and so
  // accepts a null one.
  const size_t size = filter == kAllFonts ? fonts_.size() : sysFontCount;
  *count = static_cast<int>(size);
  if (size > 0) {
    table = fonts_.data();
    return REC_OK;
  }
  table = nullptr;
  LogError(LogModule::kApi, "No system fonts");
  return IMF_MISSINGFONT_ERR;
}

RECERR FontUtil::GetFontClass(int index, const font::TrueTypeFont** font) const {
  if (index >= 0 && static_cast<size_t>(index) < fonts_.size()) {
    *font = fonts_[index].font;
    return REC_OK;
  }
  LogError(LogModule::kApi, "Wrong fontIndex=%d/%d", index, fonts_.size());
  return IMF_MISSINGFONT_ERR;
}

FontUtil& GetFontUtil() {
  FontListHolder& holder = Holder();
  const std::lock_guard guard(holder.lock);
  // If the constructor throws, `instance` stays empty and the next call tries again.
  if (!holder.instance) holder.instance = std::make_unique<FontUtil>();
  return *holder.instance;
}

void TearDownFontList() {
  FontListHolder& holder = Holder();
  const std::lock_guard guard(holder.lock);
  holder.instance.reset();
  SetFontListSuffix("");
}

RECERR GetSysFontInfoTable(const SF_FONT*& table, int* count, int filter) {
  RecLogScope scope(LogModule::kFont, "GetSysFontInfoTable", "table_filter=%d", filter);
  FontUtil* fonts = nullptr;
  try {
    fonts = &GetFontUtil();
  } catch (...) {
    // On this path neither `table` nor `count` is written, so callers should initialise both.
    scope.SetResult(API_NOTAVAILABLE_ERR);
    return SetError(API_NOTAVAILABLE_ERR, "installed fonts");
  }
  int found = 0;
  const RECERR result = fonts->GetSysFontInfoTable(table, &found, filter);
  if (count) *count = found;
  scope.Trace("itemCount=%d", found);
  scope.SetResult(result);
  // Success is recorded too, so that the thread's latest code says where the table came from.
  return SetError(result, Failed(result) ? "no system fonts" : "");
}

RECERR GetFontClass(int index, const font::TrueTypeFont** font) {
  const RECERR result = GetFontUtil().GetFontClass(index, font);
  return SetError(result, Failed(result) ? "font index" : "");
}

int FindFontIndexByFullName(const std::string& name, int filter) {
  const SF_FONT* table = nullptr;
  int count = 0;
  if (Failed(GetSysFontInfoTable(table, &count, filter)) || count < 1) return -1;
  for (int i = 0; i < count; ++i) {
    // Entries without a usable font stay in the table and must be skipped before the font is
    // touched. The comparison is exact, including case.
    if (table[i].font && table[i].index >= 0 && table[i].font->getFullName() == name) return i;
  }
  return -1;
}

int FindFontByName(const char* name) {
  std::string_view wanted = ViewOf(name);
  // A leading "@" is the Windows mark for the vertical variant of a font: "@MS Gothic" is looked
  // up as "MS Gothic".
  if (wanted.starts_with('@')) wanted.remove_prefix(1);
  return FindFontIndexByFullName(std::string(wanted), kFontFilesOnly);
}

int GetFontPath(int index, char* buffer, unsigned long size) {
  const SF_FONT* table = nullptr;
  int count = 0;
  if (Failed(GetSysFontInfoTable(table, &count, kFontFilesOnly))) return -1;
  if (index < 0 || index >= count || !table[index].font || table[index].index < 0 || !buffer) return -1;
  const std::string& path = table[index].font->getFileName();
  // The terminating zero needs a byte too: a path of 20 characters requires a size of at least 21.
  // A path that does not fit is refused, not shortened, and the buffer is left untouched.
  if (path.size() >= size) return -1;
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = '\0';
  const unsigned member = table[index].font->getFontIndexInTTC();
  return member == font::kPlainFontIndex || static_cast<int>(member) < 0 ? 0 : static_cast<int>(member);
}

}  // namespace velmora
