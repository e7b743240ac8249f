// The settings of direct output.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CEnumSetting sts_DTxtDirectTxtFormat;                // Kernel.DTxt.DirectTxtFormat
extern CBoolSetting sts_DTxtIncludeSinglePageBreak;         // Kernel.DTXT.IncludeSinglePageBreak
extern CBoolSetting sts_DTxtPDFLinearized;                  // Kernel.DTxt.PDF.Linearized
extern CBoolSetting sts_DTxtPDFEmbedFonts;                  // Kernel.DTxt.PDF.EmbedFonts
extern CIntSetting sts_DTxtPDFSplitMaxSize;                 // Kernel.DTxt.PDF.SplitMaxSize
extern CIntSetting sts_DTxtPDFSplitMaxPages;                // Kernel.DTxt.PDF.SplitMaxPages
extern CBoolSetting sts_DTxtPDFPDFA;                        // Kernel.DTxt.PDF.PDFA
extern CBoolSetting sts_DTxtPDFCompressContentStream;       // Kernel.DTxt.PDF.CompressContentStream
extern CEnumSetting sts_DTxtPdfBWFormat;                    // Kernel.DTxt.PDF.BWFormat
extern CEnumSetting sts_DTxtPdfColorFormat;                 // Kernel.DTxt.PDF.ColorFormat
extern CEnumSetting sts_DTxtPdfBWQuality;                   // Kernel.DTxt.PDF.BWQuality
extern CEnumSetting sts_DTxtPdfColorQuality;                // Kernel.DTxt.PDF.ColorQuality
extern CIntSetting sts_DTxtPdfBWMaxDPI;                     // Kernel.DTxt.PDF.BWMaxDPI
extern CIntSetting sts_DTxtPdfColorMaxDPI;                  // Kernel.DTxt.PDF.ColorMaxDPI
extern CEnumSetting sts_DTxtPdfUseMRC;                      // Kernel.DTxt.PDF.UseMRC
extern CDoubleSetting sts_DTxtPdfTxtUnitWidthMult;          // Kernel.DTxt.PDF.TxtUnitWidthMult
extern CEnumSetting sts_DTxtPDFViewerPreferencesDirection;  // Kernel.DTxt.PDF.ViewerPreferences.Direction

}  // namespace velmora
