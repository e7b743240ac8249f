// The process-wide table of installed fonts: every TrueType file and collection member found in the font folders,
// then the fonts of the description archives in the data folder. It is built once, on first use, from the font-list
// cache when that still matches the files, and lives until the process ends.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/error.h"

namespace velmora {

namespace font {
class TrueTypeFont;
}

// One entry. Callers index the array that GetSysFontInfoTable hands out.
struct SF_FONT {
  int index = -1;                      // the entry's own position, or -1 when its file is no usable font
  std::string name;                    // the font file, or a description entry beginning "zip:"
  font::TrueTypeFont* font = nullptr;  // owned by the table; null whenever index is -1
};

// Which part of the table a lookup sees.
enum FontTableFilter : int {
  kFontFilesOnly = 1,  // any value but kAllFonts
  kAllFonts = 3,
};

class FontUtil {
 public:
  // Scans the folders and fills the table from the cache or from the files.
  FontUtil();
  ~FontUtil();
  FontUtil(const FontUtil&) = delete;
  FontUtil& operator=(const FontUtil&) = delete;

  RECERR GetSysFontInfoTable(const SF_FONT*& table, int* count, int filter) const;
  RECERR GetFontClass(int index, const font::TrueTypeFont** font) const;

  // For the cache reader and writer.
  std::vector<SF_FONT>& Fonts() { return fonts_; }
  uint32_t sysFontCount = 0;  // the leading entries that come from font files

  void ClearFontTable();
  void FreeFontTable();

  // Builds the table by opening every file and, while `write` holds and `out` is given, writes its entries; the
  // final state of `write`.
  bool WriteFontCache(std::ostream* out, const std::set<std::string>& files, bool write);

 private:
  std::vector<SF_FONT> fonts_;
};

// The table, built on the first call. Throws what building it throws.
FontUtil& GetFontUtil();
// Destroys the table, as the end of the process does, so that the next user builds it anew from the folders and the
// cache of that moment. Nothing may still hold an entry or a font of it.
void TearDownFontList();

// 0, IMF_MISSINGFONT_ERR for no fonts (with a null table), API_NOTAVAILABLE_ERR when the table cannot be built.
RECERR GetSysFontInfoTable(const SF_FONT*& table, int* count, int filter);
// IMF_MISSINGFONT_ERR for an index outside the whole table; a font that could not be read gives null.
RECERR GetFontClass(int index, const font::TrueTypeFont** font);
// The position of the first usable entry whose full name equals `name` exactly, or -1.
int FindFontIndexByFullName(const std::string& name, int filter);
// The same among the font files, after one leading "@".
int FindFontByName(const char* name);
// Copies the file of a font-file entry into `buffer`; the member index in its collection (0 for a plain file), or -1.
int GetFontPath(int index, char* buffer, unsigned long size);

}  // namespace velmora
