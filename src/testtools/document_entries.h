// The entries of the higher-level document library quorvantor.dll, which collects pages into documents and converts
// them into output files. The test tools resolve them by name; the module defines them.
#pragma once

#include <velmora/settings_tree.h>
#include <velmora/types.h>

namespace velmora::testtools {

using HDOC = struct QuorvantorDocument*;

extern "C" {
using RecInitPlusA_t = RECERR (*)(const char* company, const char* product);
using RecQuitPlus_t = RECERR (*)();
using RecCreateDocA_t = RECERR (*)(int sid, const char* path, HDOC* document, int folder_mode);
using RecDeleteDocA_t = RECERR (*)(const char* path);
using RecInsertPage_t = RECERR (*)(int sid, HDOC document, HPAGE page, int index);
using RecSetOutputFormatA_t = RECERR (*)(int sid, const char* format);
using RecConvert2DocA_t = RECERR (*)(int sid, HDOC document, const char* output);
using RecDeletePage_t = RECERR (*)(int sid, HDOC document, int index);
using RecUpdatePage_t = RECERR (*)(int sid, HDOC document, int index, HPAGE page);
using RecCloseDoc_t = RECERR (*)(int sid, HDOC document);
using RecSaveDocA_t = RECERR (*)(int sid, HDOC document, const char* path);
using RecOpenDocA_t = RECERR (*)(int sid, const char* path, HDOC* document);
using RecSetOutputLevel_t = RECERR (*)(int sid, int level);
using RecGetOutputSettingsHandle_t = RECERR (*)(int sid, HSETTING* handle);
}

// The module's file name.
inline constexpr char kDocumentLibrary[] = "quorvantor.dll";
// The output format of a document for which none is chosen.
inline constexpr char kTextConverter[] = "Converters.Text.Text";

}  // namespace velmora::testtools
