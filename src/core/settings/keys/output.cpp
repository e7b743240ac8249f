#include "core/settings/keys/output.h"

#include "core/settings/enum_types.h"

namespace velmora {

CEnumSetting sts_DTxtDirectTxtFormat("Kernel.DTxt.DirectTxtFormat", 0, 0,
                                     {{"DTXT_TXTS", 0},
                                      {"DTXT_TXTCSV", 1},
                                      {"DTXT_TXTF", 2},
                                      {"DTXT_PDFIOT", 3},
                                      {"DTXT_XMLCOORD", 4},
                                      {"DTXT_BINARY", 5},
                                      {"DTXT_IOTPDF", 6},
                                      {"DTXT_IOTPDF_MRC", 7}});
CBoolSetting sts_DTxtIncludeSinglePageBreak("Kernel.DTXT.IncludeSinglePageBreak", 0, false);
CBoolSetting sts_DTxtPDFLinearized("Kernel.DTxt.PDF.Linearized", 0, false);
CBoolSetting sts_DTxtPDFEmbedFonts("Kernel.DTxt.PDF.EmbedFonts", 0, false);
CIntSetting sts_DTxtPDFSplitMaxSize("Kernel.DTxt.PDF.SplitMaxSize", 0, 0);
CIntSetting sts_DTxtPDFSplitMaxPages("Kernel.DTxt.PDF.SplitMaxPages", 0, 0);
CBoolSetting sts_DTxtPDFPDFA("Kernel.DTxt.PDF.PDFA", 0, false);
CBoolSetting sts_DTxtPDFCompressContentStream("Kernel.DTxt.PDF.CompressContentStream", 0, true);
CEnumSetting sts_DTxtPdfBWFormat("Kernel.DTxt.PDF.BWFormat", 0, 3, et_PdfBWFormat);
CEnumSetting sts_DTxtPdfColorFormat("Kernel.DTxt.PDF.ColorFormat", 0, 1, et_PdfColorFormat);
CEnumSetting sts_DTxtPdfBWQuality("Kernel.DTxt.PDF.BWQuality", 0, 0, {{"min", 0}, {"lossless", 2}});
CEnumSetting sts_DTxtPdfColorQuality("Kernel.DTxt.PDF.ColorQuality", 0, 0, {{"min", 0}, {"good", 1}, {"lossless", 2}});
CIntSetting sts_DTxtPdfBWMaxDPI("Kernel.DTxt.PDF.BWMaxDPI", 0, 0);
CIntSetting sts_DTxtPdfColorMaxDPI("Kernel.DTxt.PDF.ColorMaxDPI", 0, 0);
CEnumSetting sts_DTxtPdfUseMRC("Kernel.DTxt.PDF.UseMRC", 0, 0, {{"no", 0}, {"min", 1}, {"good", 2}, {"lossless", 3}});
CDoubleSetting sts_DTxtPdfTxtUnitWidthMult("Kernel.DTxt.PDF.TxtUnitWidthMult", 0, -1.0);
CEnumSetting sts_DTxtPDFViewerPreferencesDirection("Kernel.DTxt.PDF.ViewerPreferences.Direction", STS_HIDDEN, 0,
                                                   {{"PDF_VPDIR_DO_NOT_CARE", 0},
                                                    {"PDF_VPDIR_L2R", 1},
                                                    {"PDF_VPDIR_R2L", 2}});

}  // namespace velmora
