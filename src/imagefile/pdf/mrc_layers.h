// The levels of MRC compression, which set the layer settings of a collection, and the writer of a PDF page as one
// picture or as MRC layers: a background picture, foreground pictures and the masks that show them.
#pragma once

#include <velmora/image_compression.h>
#include <velmora/image_file_types.h>

#include <array>

#include "imagefile/pdf/karvo_interface.h"

namespace velmora {

class CPage;

inline constexpr int kMrcLevels = 6;
inline constexpr int kMrcLevelFields = 14;
using MrcLevelTable = std::array<std::array<int, kMrcLevelFields>, kMrcLevels>;

// How SetMRCLevelsSettings applies a level.
enum SETTINGMRC : int { kMrcLevelDefaults = 0, kMrcLevelFillUnset = 1, kMrcLevelAll = 2 };

// The table of a trade-off; a caller may change it for the whole process.
MrcLevelTable* GetMRCLevelTable(int trade_off);
// A level outside 0 to 5 reads nothing and changes no setting.
void SetMRCLevelsSettings(int level, int mode, const MrcLevelTable* table);
// API_PARAMETER_ERR for a level above 5, and while Kernel.IMF.CompressionLevel is not 0.
RECERR SetMRCSettingsfromLevel(int level, COMPRESSION_TRADEOFF trade_off);
RECERR SetMRCSettingsfromLevelInside(int level, COMPRESSION_TRADEOFF trade_off, int mode);
// The image compression code of a compression level; 0 for a level above 5.
int SetJPGQuality(int level, bool jpeg2000);

// Writes the page's current image into the page that the generator is writing, in the collection `sid`.
RECERR SaveMRCLayers(int sid, const char* name, CPage* page, const RECT* area, IMF_FORMAT format,
                     const Karvo::CPDF_Rectangle& rect, Karvo::CPDFGen* generator);

}  // namespace velmora
