// Settings files (docs/settings.md). All work on the values of the calling thread's collection.
#pragma once

#include "support/error.h"
#include "support/settings/tree.h"

namespace velmora {

// The entries of a file that are not settings.
enum class ForeignEntry { kPreload = 0, kTunable = 1 };
using ForeignEntryCallback = void (*)(ForeignEntry kind, const std::string& name, const std::string& value);

// The first and the last line of every file that this library writes; a file that begins with the first and lacks
// the last was cut short.
inline constexpr std::string_view kSettingsFileStart = "# Velmora settings\n";
inline constexpr std::string_view kSettingsFileEnd = "# end of settings\n";

// Keys are looked up below `root`, which `to_defaults` first returns to its defaults once the whole text has been
// read. A malformed line (API_SYNTAX_ERR) and a file cut short (FILE_EOF_ERR) apply nothing and change nothing; a value
// that does not fit (STS_RANGE_ERR, the lines before it stay applied) is recorded with `origin` and the line's
// number. The warnings are API_SETTINGS_WARN for keys that were passed over and STS_NOTHINGLOADED_WARN for a text
// without entries.
RECERR LoadSubtreeFromText(CStsTreeNode& root, std::string_view text, std::string_view origin,
                           ForeignEntryCallback callback = nullptr, bool to_defaults = false);
RECERR LoadSubtree(CStsTreeNode& root, const std::string& path, ForeignEntryCallback callback = nullptr);

// The changed values of a subtree, or all, under their keys from the tree's root. Settings that the library does not
// declare itself are written with their declarations, so a tree of metadata loads into an empty root.
std::string SubtreeText(CStsTreeNode& subtree, bool save_all);
RECERR SaveSubtree(CStsTreeNode& subtree, const std::string& path, bool save_all, bool append);

// The word for a type in declarations and dumps.
std::string_view TypeWord(STSTYPES type);

// A text in double quotes, with escapes.
std::string Quoted(std::string_view text);

}  // namespace velmora
