// The settings of reading and writing PDF files.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_imfLoadPdfFlags;                              // Kernel.Imf.PDF.LoadFlags
extern CIntSetting sts_ImfPDFTextOnly;                               // Kernel.Imf.PDF.TextOnly
extern CIntSetting sts_ImfPDFRenderingMode;                          // Kernel.Imf.PDF.RenderingMode
extern CIntSetting sts_ImfPDFFontRendering;                          // Kernel.Imf.PDF.Font.Rendering
extern CIntSetting sts_ImfPDFBitmapResample;                         // Kernel.Imf.PDF.Bitmap.Resample
extern CIntSetting sts_nPDFColorDepth;                               // Kernel.IMF.PDF.ColorDepth
extern CIntSetting sts_nPDFResolution;                               // Kernel.IMF.PDF.Resolution
extern CBoolSetting sts_ImfPDFUseTagInfo;                            // Kernel.IMF.PDF.UseTagInfo
extern CBoolSetting sts_bPDFLoadOriginalDPI;                         // Kernel.IMF.PDF.LoadOriginalDPI
extern CIntSetting sts_ImfPDFFontLifeTime;                           // Kernel.IMF.PDF.Font.LifeTime
extern CEnumSetting sts_PDFColorFormat;                              // Kernel.IMF.PDF.ColorFormat
extern CEnumSetting sts_PDFBWFormat;                                 // Kernel.IMF.PDF.BWFormat
extern CBoolSetting sts_VantorConvertersPDFUseGlobalCompressionCfg;  // Vantor.Converters.PDF.UseGlobalCompressionCfg
extern CBoolSetting sts_ImfPDFEnableExtract;                         // Kernel.IMF.PDF.EnableExtract
extern CBoolSetting sts_ImfPDFLinearized;                            // Kernel.IMF.PDF.Linearized
extern CBoolSetting sts_ImfPDFPasswordWarning;                       // Kernel.IMF.PDF.PasswordWarning
extern CIntSetting sts_ImfPDFSplitMaxSize;                           // Kernel.IMF.PDF.SplitMaxSize
extern CIntSetting sts_ImfPDFSplitMaxPages;                          // Kernel.IMF.PDF.SplitMaxPages
extern CEnumSetting sts_PDFMarkedText;                               // Kernel.IMF.PDF.MarkedText
extern CBoolSetting sts_PDFTagPDFUARegularTableRows;                 // Kernel.IMF.PDF.Tag.PDFUA.RegularTableRows
extern CBoolSetting sts_ImfPDFPDFA;                                  // Kernel.Imf.PDF.PDFA
extern CUStringSetting sts_ImfPDFCreator;                            // Kernel.Imf.PDF.Creator
extern CUStringSetting sts_ImfPDFProducer;                           // Kernel.Imf.PDF.Producer
extern CUStringSetting sts_ImfPDFAuthor;                             // Kernel.Imf.PDF.Author
extern CUStringSetting sts_ImfPDFTitle;                              // Kernel.Imf.PDF.Title
extern CUStringSetting sts_ImfPDFSubject;                            // Kernel.Imf.PDF.Subject
extern CUStringSetting sts_ImfPDFKeywords;                           // Kernel.Imf.PDF.Keywords
extern CBoolSetting sts_pdfAddFlateToJPEG;                           // Kernel.Imf.PDF.AddFlateToJPEG
extern CBoolSetting sts_pdfEnableObjStm;                             // Kernel.Imf.PDF.EnableCompressedXref
extern CIntSetting sts_pdfNumOfObjInStm;                             // Kernel.Imf.PDF.MaxNumberOfObjsToObjStm
extern CStringSetting sts_ImfPDFFontUsableFonts;                     // Kernel.Imf.PDF.Font.UsableFonts
extern CBoolSetting sts_pdfUsePanicFontCase;                         // Kernel.Imf.PDF.Font.UsePanicFontCase
extern CBoolSetting sts_ImfPDFFontEmbedSubstitution;                 // Kernel.Imf.PDF.Font.EmbedSubstitution
extern CUStringSetting sts_pdfDefaultImageAltTextPattern;            // Kernel.Imf.PDF.DefaultImageAltTextPattern
extern CStringSetting sts_ImfPDFFontExceptionList;                   // Kernel.Imf.PDF.Font.ExceptionList
extern CBoolSetting sts_PDFIOTRetainFontStyle;                       // Kernel.IMF.PDF.Font.IOTRetainFontStyle
extern CBoolSetting sts_ImfPDFEnableBWImageAsMask;                   // Kernel.Imf.PDF.EnableBWImageAsMask
extern CBoolSetting sts_ImfPDFEnableMetaData;                        // Kernel.Imf.PDF.EnableMetaData
extern CBoolSetting sts_pdfEnableFontMetaDataForPDFA;                // Kernel.Imf.PDF.EnableFontMetaDataForPDFA
extern CUStringSetting sts_pdfCustomMetaData;                        // Kernel.Imf.PDF.CustomMetaData
extern CUStringSetting sts_ImfPDFCustomDocumentProperties;           // Kernel.Imf.PDF.CustomDocumentProperties
extern CEnumSetting sts_pdfCompatibility;                            // Kernel.Imf.PDF.Compatibility
extern CBoolSetting sts_pdfKeepVersion;                              // Kernel.Imf.PDF.KeepVersion
extern CBoolSetting sts_ImfPDFCompressContentStream;                 // Kernel.Imf.PDF.CompressContentStream
extern CEnumSetting sts_ImfPDFOpenDisplayMode;                       // Kernel.Imf.PDF.Open.DisplayMode
extern CEnumSetting sts_ImfPDFOpenFullScreenAfterMode;               // Kernel.Imf.PDF.Open.FullScreenAfterMode
extern CEnumSetting sts_ImfPDFOpenPageLayout;                        // Kernel.Imf.PDF.Open.PageLayout

}  // namespace velmora
