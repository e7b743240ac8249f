// The settings of page decomposition and zones.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CEnumSetting sts_DecompMethod;                            // Kernel.Decomp.Method
extern CBoolSetting sts_DecompEnableStdMethodForTpl;             // Kernel.Decomp.EnableStdMethodForTpl
extern CBoolSetting sts_DecompForceSingleColumn;                 // Kernel.Decomp.ForceSingleColumn
extern CBoolSetting sts_DecompTableNGSplitters;                  // Kernel.Decomp.Table.NGSplitters
extern CEnumSetting sts_DecompTableFlags;                        // Kernel.Decomp.Table.DetectFlags
extern CEnumSetting sts_DecompLineDetection;                     // Kernel.Decomp.LineDetection
extern CEnumSetting sts_DecompFlags;                             // Kernel.Decomp.Flags
extern CIntSetting sts_DecompLineDetectionEnhanceGrayImage;      // Kernel.Decomp.LineDetection.EnhanceGrayImage
extern CIntSetting sts_DecompHintMaxLineCount;                   // Kernel.Decomp.Hint.MaxLineCount
extern CIntSetting sts_DecompMinCharCount;                       // Kernel.Decomp.Hint.MinCharCount
extern CBoolSetting sts_DecompRecognizeStrikethroughText;        // Kernel.Decomp.RecognizeStrikethroughText
extern CEnumSetting sts_DecompPageDesc;                          // Kernel.Decomp.PageDesc
extern CUStringSetting sts_DecompExtraZonesOnPages;              // Kernel.Decomp.ExtraZonesOnPages
extern CBoolSetting sts_DecompEnableNonGrid;                     // Kernel.Decomp.EnableNonGrid
extern CBoolSetting sts_DecompFindBarZones;                      // Kernel.Decomp.FindBarZones
extern CBoolSetting sts_DecompFindSignatureZones;                // Kernel.Decomp.FindSignatureZones
extern CBoolSetting sts_DecompFindCheckboxes;                    // Kernel.Decomp.FindCheckboxes
extern CIntSetting sts_DecompFindCheckboxesMinSizeX;             // Kernel.Decomp.FindCheckboxes.MinSize.X
extern CIntSetting sts_DecompFindCheckboxesMaxSizeX;             // Kernel.Decomp.FindCheckboxes.MaxSize.X
extern CIntSetting sts_DecompFindCheckboxesMinSizeY;             // Kernel.Decomp.FindCheckboxes.MinSize.Y
extern CIntSetting sts_DecompFindCheckboxesMaxSizeY;             // Kernel.Decomp.FindCheckboxes.MaxSize.Y
extern CBoolSetting sts_DecompAdjustZones;                       // Kernel.Decomp.AdjustZones
extern CBoolSetting sts_DecompCreateZoneGroups;                  // Kernel.Decomp.CreateZoneGroups
extern CBoolSetting sts_DecompNoiseReductionForMICRZones;        // Kernel.Decomp.NoiseReductionForMICRZones
extern CBoolSetting sts_DecompFindRotatedText;                   // Kernel.Decomp.FindRotatedText
extern CBoolSetting sts_DecompFindMICRZones;                     // Kernel.Decomp.FindMICRZones
extern CIntSetting sts_DecompFindMICRZonesCharNumberMIN;         // Kernel.Decomp.FindMICRZones.CharNumberMIN
extern CIntSetting sts_DecompFindMICRZonesCharsAverageErrorMAX;  // Kernel.Decomp.FindMICRZones.CharsAverageErrorMAX
extern CIntSetting sts_DecompFindMICRZonesSpecCharsMIN;          // Kernel.Decomp.FindMICRZones.SpecCharsMIN
extern CBoolSetting sts_LegalPleading;                           // Kernel.LegalPleading
extern CIntSetting sts_SaveZoneCellInfo;                         // Kernel.SaveZoneCellInfo

}  // namespace velmora
