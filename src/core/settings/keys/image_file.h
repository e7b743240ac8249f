// The settings of image files and their compression.
#pragma once

#include "support/settings/setting.h"

namespace velmora {

extern CIntSetting sts_ImfDefaultDPI;                          // Kernel.Imf.DefaultDPI
extern CEnumSetting sts_ImfJPGResolution;                      // Kernel.Imf.JPG.Resolution
extern CEnumSetting sts_ImfJPGOrientation;                     // Kernel.Imf.JPG.Orientation
extern CBoolSetting sts_ImfMinimizeBitsPerPixelFromMemory;     // Kernel.Imf.MinimizeBitsPerPixel.FromMemory
extern CBoolSetting sts_ImfMinimizeBitsPerPixelFromFile;       // Kernel.Imf.MinimizeBitsPerPixel.FromFile
extern CBoolSetting sts_ImfSIMWritePBM;                        // Kernel.IMF.SIM.WritePBM
extern CIntSetting sts_ImfWMPQuality;                          // Kernel.IMF.WMP.Quality
extern CIntSetting sts_ImfJPGQuality;                          // Kernel.IMF.JPG.Quality
extern CDoubleSetting sts_ImfJPGGrayQualityMult;               // Kernel.IMF.JPG.GrayQualityMult
extern CIntSetting sts_ImfJPGJPGCodingFlags;                   // Kernel.IMF.JPG.JPGCodingFlags
extern CBoolSetting sts_ImfJP2KQualityModeIsSlopeThrBased;     // Kernel.IMF.JP2K.QualityModeIsSlopeThrBased
extern CBoolSetting sts_ImfJP2KAlternativeCfg;                 // Kernel.IMF.JP2K.AlternativeCfg
extern CIntSetting sts_ImfJP2KColorSlopeThrMin;                // Kernel.IMF.JP2K.ColorSlopeThrMin
extern CIntSetting sts_ImfJP2KColorSlopeThrMax;                // Kernel.IMF.JP2K.ColorSlopeThrMax
extern CIntSetting sts_ImfJP2KGraySlopeThrMin;                 // Kernel.IMF.JP2K.GraySlopeThrMin
extern CIntSetting sts_ImfJP2KGraySlopeThrMax;                 // Kernel.IMF.JP2K.GraySlopeThrMax
extern CBoolSetting sts_ImfJP2KUseTiles;                       // Kernel.IMF.JP2K.UseTiles
extern CBoolSetting sts_ImfJP2KNoColorWeights;                 // Kernel.IMF.JP2K.NoColorWeights
extern CIntSetting sts_nJBIG2LossyMode;                        // Kernel.IMF.JBIG2.LossyMode
extern CIntSetting sts_nJBIG2DefaultLosslessMode;              // Kernel.IMF.JBIG2.DefaultLosslessMode
extern CIntSetting sts_nJBIG2ForceLosslessMode;                // Kernel.IMF.JBIG2.ForceLosslessMode
extern CIntSetting sts_nJBIG2MaxCCNumLossy0;                   // Kernel.IMF.JBIG2.MaxCCNumLossy0
extern CIntSetting sts_nJBIG2MaxCCNumLossy1;                   // Kernel.IMF.JBIG2.MaxCCNumLossy1
extern CIntSetting sts_nJBIG2MaxCCNumLossless1;                // Kernel.IMF.JBIG2.MaxCCNumLossless1
extern CIntSetting sts_nJBIG2MaxCCNumLossless2;                // Kernel.IMF.JBIG2.MaxCCNumLossless2
extern CBoolSetting sts_bJBIG2GenRegEncIgnoreWhitePageMargin;  // Kernel.IMF.JBIG2.GenRegEnc.IgnoreWhitePageMargin
extern CIntSetting sts_ImfMAXEnabled;                          // Kernel.IMF.MAX.Enabled
extern CEnumSetting sts_CompressionTradeoff;                   // Kernel.IMF.CompressionTradeOff
extern CIntSetting sts_nCompressionLevel;                      // Kernel.IMF.CompressionLevel
extern CBoolSetting sts_DataStreamTryToLoad;                   // Kernel.IMF.DataStream.TryToLoad
extern CBoolSetting sts_DataStreamSave;                        // Kernel.IMF.DataStream.Save
extern CIntSetting sts_ImfDataStreamLoadForSerialization;      // Kernel.IMF.DataStream.LoadForSerialization
extern CEnumSetting sts_ImfTIFColorFormat;                     // Kernel.IMF.TIF.ColorFormat
extern CEnumSetting sts_ImfTIFBWFormat;                        // Kernel.IMF.TIF.BWFormat

}  // namespace velmora
