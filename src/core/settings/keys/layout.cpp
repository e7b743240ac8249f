#include "core/settings/keys/layout.h"

#include <cstdint>

namespace velmora {

CEnumSetting sts_DecompMethod("Kernel.Decomp.Method", 0, 0,
                              {{"DCM_AUTO", 0}, {"DCM_LEGACY", 1}, {"DCM_STANDARD", 2}, {"DCM_FAST", 3}});
CBoolSetting sts_DecompEnableStdMethodForTpl("Kernel.Decomp.EnableStdMethodForTpl", 0, true);
CBoolSetting sts_DecompForceSingleColumn("Kernel.Decomp.ForceSingleColumn", 0, false);
CBoolSetting sts_DecompTableNGSplitters("Kernel.Decomp.Table.NGSplitters", STS_HIDDEN, true);
CEnumSetting sts_DecompTableFlags("Kernel.Decomp.Table.DetectFlags", STS_HIDDEN, 0,
                                  {{"DETECT_GRIDDED_FORM", 1},
                                   {"FORCE_TABLE_WITHOUT_BORDER_LINE", 2},
                                   {"REMOVE_SMALL_VERTICAL_LINES", 4},
                                   {"RECOGNIZE_CELL_BY_CELL", 8},
                                   {"FORCE_LINE", 16},
                                   {"FORCE_NOISY_TABLE", 32}});
CEnumSetting sts_DecompLineDetection("Kernel.Decomp.LineDetection", STS_HIDDEN, 0,
                                     {{"USE_DESPECKLED_IMAGE", 1}, {"APPLY_HPFILT", 2}, {"APPLY_DILATATION", 4}});
CEnumSetting sts_DecompFlags("Kernel.Decomp.Flags", STS_HIDDEN, 0,
                             {{"DECOMP_PP_NOCSEL", 1},
                              {"DECOMP_PP_NOTITLE", 2},
                              {"DECOMP_PP_NOCOLORPARSE", 4},
                              {"DECOMP_PP_NOOCRTYPEDETECTION", 8},
                              {"DECOMP_PP_NOVERTTEXT", 16}});
CIntSetting sts_DecompLineDetectionEnhanceGrayImage("Kernel.Decomp.LineDetection.EnhanceGrayImage", 0, 1);
CIntSetting sts_DecompHintMaxLineCount("Kernel.Decomp.Hint.MaxLineCount", 0, 0);
CIntSetting sts_DecompMinCharCount("Kernel.Decomp.Hint.MinCharCount", 0, 0);
CBoolSetting sts_DecompRecognizeStrikethroughText("Kernel.Decomp.RecognizeStrikethroughText", 0, true);
CEnumSetting sts_DecompPageDesc("Kernel.Decomp.PageDesc", STS_BITS, 0,
                                {{"LZ_COLUMN_NO", 1},
                                 {"LZ_COLUMN_ONE", 2},
                                 {"LZ_COLUMN_AUTO", 4},
                                 {"LZ_COLUMN_FIND", 8},
                                 {"LZ_TABLE_NO", 256},
                                 {"LZ_TABLE_ONE", 512},
                                 {"LZ_TABLE_AUTO", 1024},
                                 {"LZ_GRAPHICS_NO", 65536},
                                 {"LZ_GRAPHICS_ONE", 131072},
                                 {"LZ_GRAPHICS_AUTO", 262144},
                                 {"LZ_FORM", 16777216},
                                 {"LZ_FREEFORM", 33554432},
                                 {"LZ_DO_NOT_USE_TAGINFO", 268435456},
                                 {"LZ_DO_NOT_CALL_CPPARSE", 536870912},
                                 {"LZ_DO_NOT_FIND_MACHINE_ZONES", INT32_MIN}});
CUStringSetting sts_DecompExtraZonesOnPages("Kernel.Decomp.ExtraZonesOnPages", STS_HIDDEN);
CBoolSetting sts_DecompEnableNonGrid("Kernel.Decomp.EnableNonGrid", 0, true);
CBoolSetting sts_DecompFindBarZones("Kernel.Decomp.FindBarZones", STS_HIDDEN, false);
CBoolSetting sts_DecompFindSignatureZones("Kernel.Decomp.FindSignatureZones", STS_HIDDEN, false);
CBoolSetting sts_DecompFindCheckboxes("Kernel.Decomp.FindCheckboxes", STS_HIDDEN, false);
CIntSetting sts_DecompFindCheckboxesMinSizeX("Kernel.Decomp.FindCheckboxes.MinSize.X", STS_HIDDEN, 140);
CIntSetting sts_DecompFindCheckboxesMaxSizeX("Kernel.Decomp.FindCheckboxes.MaxSize.X", STS_HIDDEN, 240);
CIntSetting sts_DecompFindCheckboxesMinSizeY("Kernel.Decomp.FindCheckboxes.MinSize.Y", STS_HIDDEN, 80);
CIntSetting sts_DecompFindCheckboxesMaxSizeY("Kernel.Decomp.FindCheckboxes.MaxSize.Y", STS_HIDDEN, 240);
CBoolSetting sts_DecompAdjustZones("Kernel.Decomp.AdjustZones", STS_HIDDEN, false);
CBoolSetting sts_DecompCreateZoneGroups("Kernel.Decomp.CreateZoneGroups", 0, true);
CBoolSetting sts_DecompNoiseReductionForMICRZones("Kernel.Decomp.NoiseReductionForMICRZones", 0, true);
CBoolSetting sts_DecompFindRotatedText("Kernel.Decomp.FindRotatedText", 0, true);
CBoolSetting sts_DecompFindMICRZones("Kernel.Decomp.FindMICRZones", STS_HIDDEN, false);
CIntSetting sts_DecompFindMICRZonesCharNumberMIN("Kernel.Decomp.FindMICRZones.CharNumberMIN", STS_HIDDEN, 25);
CIntSetting sts_DecompFindMICRZonesCharsAverageErrorMAX("Kernel.Decomp.FindMICRZones.CharsAverageErrorMAX", STS_HIDDEN,
                                                        75);
CIntSetting sts_DecompFindMICRZonesSpecCharsMIN("Kernel.Decomp.FindMICRZones.SpecCharsMIN", STS_HIDDEN, 4);
CBoolSetting sts_LegalPleading("Kernel.LegalPleading", 0, false);
CIntSetting sts_SaveZoneCellInfo("Kernel.SaveZoneCellInfo", 0, 0);

}  // namespace velmora
