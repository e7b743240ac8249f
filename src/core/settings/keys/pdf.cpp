#include "core/settings/keys/pdf.h"

#include "core/settings/enum_types.h"

namespace velmora {

CIntSetting sts_imfLoadPdfFlags("Kernel.Imf.PDF.LoadFlags", 0, 0x224016);
CIntSetting sts_ImfPDFTextOnly("Kernel.Imf.PDF.TextOnly", STS_HIDDEN, 0);
CIntSetting sts_ImfPDFRenderingMode("Kernel.Imf.PDF.RenderingMode", STS_HIDDEN, 0);
CIntSetting sts_ImfPDFFontRendering("Kernel.Imf.PDF.Font.Rendering", 0, 3);
CIntSetting sts_ImfPDFBitmapResample("Kernel.Imf.PDF.Bitmap.Resample", 0, 1);
CIntSetting sts_nPDFColorDepth("Kernel.IMF.PDF.ColorDepth", STS_HIDDEN, 0);
CIntSetting sts_nPDFResolution("Kernel.IMF.PDF.Resolution", 0, 0);
CBoolSetting sts_ImfPDFUseTagInfo("Kernel.IMF.PDF.UseTagInfo", STS_HIDDEN, false);
CBoolSetting sts_bPDFLoadOriginalDPI("Kernel.IMF.PDF.LoadOriginalDPI", 0, false);
CIntSetting sts_ImfPDFFontLifeTime("Kernel.IMF.PDF.Font.LifeTime", 0, 3);
CEnumSetting sts_PDFColorFormat("Kernel.IMF.PDF.ColorFormat", 0, 1, et_PdfColorFormat);
CEnumSetting sts_PDFBWFormat("Kernel.IMF.PDF.BWFormat", 0, 3, et_PdfBWFormat);
CBoolSetting sts_VantorConvertersPDFUseGlobalCompressionCfg("Vantor.Converters.PDF.UseGlobalCompressionCfg", 0, false);
CBoolSetting sts_ImfPDFEnableExtract("Kernel.IMF.PDF.EnableExtract", 0, false);
CBoolSetting sts_ImfPDFLinearized("Kernel.IMF.PDF.Linearized", 0, false);
CBoolSetting sts_ImfPDFPasswordWarning("Kernel.IMF.PDF.PasswordWarning", 0, true);
CIntSetting sts_ImfPDFSplitMaxSize("Kernel.IMF.PDF.SplitMaxSize", 0, 0);
CIntSetting sts_ImfPDFSplitMaxPages("Kernel.IMF.PDF.SplitMaxPages", 0, 0);
CEnumSetting sts_PDFMarkedText("Kernel.IMF.PDF.MarkedText", STS_HIDDEN, 0,
                               {{"PDF_MARKEDTEXT_USE_OCRPAGEINFO", 1}, {"PDF_MARKEDTEXT_USE_OCR_Q", 2}});
CBoolSetting sts_PDFTagPDFUARegularTableRows("Kernel.IMF.PDF.Tag.PDFUA.RegularTableRows", STS_HIDDEN, true);
CBoolSetting sts_ImfPDFPDFA("Kernel.Imf.PDF.PDFA", 0, false);
CUStringSetting sts_ImfPDFCreator("Kernel.Imf.PDF.Creator", 0);
CUStringSetting sts_ImfPDFProducer("Kernel.Imf.PDF.Producer", 0);
CUStringSetting sts_ImfPDFAuthor("Kernel.Imf.PDF.Author", 0);
CUStringSetting sts_ImfPDFTitle("Kernel.Imf.PDF.Title", 0);
CUStringSetting sts_ImfPDFSubject("Kernel.Imf.PDF.Subject", 0);
CUStringSetting sts_ImfPDFKeywords("Kernel.Imf.PDF.Keywords", 0);
CBoolSetting sts_pdfAddFlateToJPEG("Kernel.Imf.PDF.AddFlateToJPEG", 0, true);
CBoolSetting sts_pdfEnableObjStm("Kernel.Imf.PDF.EnableCompressedXref", STS_HIDDEN, true);
CIntSetting sts_pdfNumOfObjInStm("Kernel.Imf.PDF.MaxNumberOfObjsToObjStm", STS_HIDDEN, 200);
CStringSetting sts_ImfPDFFontUsableFonts("Kernel.Imf.PDF.Font.UsableFonts", 0);
CBoolSetting sts_pdfUsePanicFontCase("Kernel.Imf.PDF.Font.UsePanicFontCase", STS_HIDDEN, true);
CBoolSetting sts_ImfPDFFontEmbedSubstitution("Kernel.Imf.PDF.Font.EmbedSubstitution", STS_HIDDEN, false);
CUStringSetting sts_pdfDefaultImageAltTextPattern("Kernel.Imf.PDF.DefaultImageAltTextPattern", 0,
                                                  u"image $I - page $P");
CStringSetting sts_ImfPDFFontExceptionList("Kernel.Imf.PDF.Font.ExceptionList", STS_HIDDEN | STS_RESOURCE);
CBoolSetting sts_PDFIOTRetainFontStyle("Kernel.IMF.PDF.Font.IOTRetainFontStyle", 0, false);
CBoolSetting sts_ImfPDFEnableBWImageAsMask("Kernel.Imf.PDF.EnableBWImageAsMask", 0, false);
CBoolSetting sts_ImfPDFEnableMetaData("Kernel.Imf.PDF.EnableMetaData", 0, false);
CBoolSetting sts_pdfEnableFontMetaDataForPDFA("Kernel.Imf.PDF.EnableFontMetaDataForPDFA", 0, false);
CUStringSetting sts_pdfCustomMetaData("Kernel.Imf.PDF.CustomMetaData", 0);
CUStringSetting sts_ImfPDFCustomDocumentProperties("Kernel.Imf.PDF.CustomDocumentProperties", 0);
CEnumSetting sts_pdfCompatibility("Kernel.Imf.PDF.Compatibility", 0, 9,
                                  {{"IMF_PDF_FORCESIZE", 0}, {"IMF_PDF_FORCEQUALITY", 1},
                                   {"IMF_PDF10", 7},         {"IMF_PDF11", 6},
                                   {"IMF_PDF12", 5},         {"IMF_PDF13", 4},
                                   {"IMF_PDF14", 3},         {"IMF_PDFA", 8},
                                   {"IMF_PDF15", 2},         {"IMF_PDF16", 9},
                                   {"IMF_PDF17", 10},        {"IMF_PDFA2B", 11},
                                   {"IMF_PDFA2U", 12},       {"IMF_PDFA1A", 13},
                                   {"IMF_PDFA2A", 14},       {"IMF_PDFA3B", 15},
                                   {"IMF_PDFA3U", 16},       {"IMF_PDFA3A", 17},
                                   {"IMF_PDF20", 18},        {"IMF_PDFUA1", 19},
                                   {"IMF_PDFUA2", 20},       {"IMF_PDFA4", 21},
                                   {"IMF_PDFA4E", 22},       {"IMF_PDFA4F", 23}});
CBoolSetting sts_pdfKeepVersion("Kernel.Imf.PDF.KeepVersion", 0, false);
CBoolSetting sts_ImfPDFCompressContentStream("Kernel.Imf.PDF.CompressContentStream", 0, true);
CEnumSetting sts_ImfPDFOpenDisplayMode("Kernel.Imf.PDF.Open.DisplayMode", 0, 0,
                                       {{"PDF_ODM_DONOT_CHANGE", 0},
                                        {"PDF_ODM_NONE", 1},
                                        {"PDF_ODM_OUTLINE", 2},
                                        {"PDF_ODM_THUMBNAIL", 3},
                                        {"PDF_ODM_FULL_SCREEN", 4},
                                        {"PDF_ODM_VISIBLE_OC", 5},
                                        {"PDF_ODM_ATTACHMENTS", 6}});
CEnumSetting sts_ImfPDFOpenFullScreenAfterMode(
    "Kernel.Imf.PDF.Open.FullScreenAfterMode", 0, 1,
    {{"PDF_ODM_NONE", 1}, {"PDF_ODM_OUTLINE", 2}, {"PDF_ODM_THUMBNAIL", 3}, {"PDF_ODM_VISIBLE_OC", 5}});
CEnumSetting sts_ImfPDFOpenPageLayout("Kernel.Imf.PDF.Open.PageLayout", 0, 0,
                                      {{"PDF_OPGL_DONOT_CHANGE", 0},
                                       {"PDF_OPGL_SINGLEPAGE", 1},
                                       {"PDF_OPGL_ONECOLUMN", 2},
                                       {"PDF_OPGL_TWOCOLUMNLEFT", 3},
                                       {"PDF_OPGL_TWOCOLUMNRIGHT", 4},
                                       {"PDF_OPGL_TWOPAGELEFT", 5},
                                       {"PDF_OPGL_TWOPAGERIGHT", 6}});

}  // namespace velmora
