#include "core/settings/keys/image_file.h"

namespace velmora {

CIntSetting sts_ImfDefaultDPI("Kernel.Imf.DefaultDPI", 0, 300);
CEnumSetting sts_ImfJPGResolution("Kernel.Imf.JPG.Resolution", 0, 0,
                                  {{"JPG_RES_USEDEFAULTDPI", 0}, {"JPG_RES_USEEXIF", 1}});
CEnumSetting sts_ImfJPGOrientation("Kernel.Imf.JPG.Orientation", 0, 1,
                                   {{"JPG_ORIENTATION_IGNOREEXIF", 0}, {"JPG_ORIENTATION_USEEXIF", 1}});
CBoolSetting sts_ImfMinimizeBitsPerPixelFromMemory("Kernel.Imf.MinimizeBitsPerPixel.FromMemory", 0, false);
CBoolSetting sts_ImfMinimizeBitsPerPixelFromFile("Kernel.Imf.MinimizeBitsPerPixel.FromFile", 0, true);
CBoolSetting sts_ImfSIMWritePBM("Kernel.IMF.SIM.WritePBM", 0, true);
CIntSetting sts_ImfWMPQuality("Kernel.IMF.WMP.Quality", 0, -1);
CIntSetting sts_ImfJPGQuality("Kernel.IMF.JPG.Quality", 0, -1);
CDoubleSetting sts_ImfJPGGrayQualityMult("Kernel.IMF.JPG.GrayQualityMult", 0, -1.0);
CIntSetting sts_ImfJPGJPGCodingFlags("Kernel.IMF.JPG.JPGCodingFlags", 0, 0);
CBoolSetting sts_ImfJP2KQualityModeIsSlopeThrBased("Kernel.IMF.JP2K.QualityModeIsSlopeThrBased", STS_HIDDEN, true);
CBoolSetting sts_ImfJP2KAlternativeCfg("Kernel.IMF.JP2K.AlternativeCfg", STS_HIDDEN, true);
CIntSetting sts_ImfJP2KColorSlopeThrMin("Kernel.IMF.JP2K.ColorSlopeThrMin", STS_HIDDEN, 65535);
CIntSetting sts_ImfJP2KColorSlopeThrMax("Kernel.IMF.JP2K.ColorSlopeThrMax", STS_HIDDEN, 65535);
CIntSetting sts_ImfJP2KGraySlopeThrMin("Kernel.IMF.JP2K.GraySlopeThrMin", STS_HIDDEN, 50500);
CIntSetting sts_ImfJP2KGraySlopeThrMax("Kernel.IMF.JP2K.GraySlopeThrMax", STS_HIDDEN, 52000);
CBoolSetting sts_ImfJP2KUseTiles("Kernel.IMF.JP2K.UseTiles", 0, false);
CBoolSetting sts_ImfJP2KNoColorWeights("Kernel.IMF.JP2K.NoColorWeights", 0, false);
CIntSetting sts_nJBIG2LossyMode("Kernel.IMF.JBIG2.LossyMode", 0, -1);
CIntSetting sts_nJBIG2DefaultLosslessMode("Kernel.IMF.JBIG2.DefaultLosslessMode", 0, 1);
CIntSetting sts_nJBIG2ForceLosslessMode("Kernel.IMF.JBIG2.ForceLosslessMode", 0, -1);
CIntSetting sts_nJBIG2MaxCCNumLossy0("Kernel.IMF.JBIG2.MaxCCNumLossy0", 0, 32768);
CIntSetting sts_nJBIG2MaxCCNumLossy1("Kernel.IMF.JBIG2.MaxCCNumLossy1", 0, 32768);
CIntSetting sts_nJBIG2MaxCCNumLossless1("Kernel.IMF.JBIG2.MaxCCNumLossless1", 0, 32768);
CIntSetting sts_nJBIG2MaxCCNumLossless2("Kernel.IMF.JBIG2.MaxCCNumLossless2", 0, 32768);
CBoolSetting sts_bJBIG2GenRegEncIgnoreWhitePageMargin("Kernel.IMF.JBIG2.GenRegEnc.IgnoreWhitePageMargin", 0, true);
CIntSetting sts_ImfMAXEnabled("Kernel.IMF.MAX.Enabled", STS_HIDDEN, 1);
CEnumSetting sts_CompressionTradeoff("Kernel.IMF.CompressionTradeOff", 0, 0,
                                     {{"COMPRESSION_FAST", 1}, {"COMPRESSION_ADVANCED", 0}});
CIntSetting sts_nCompressionLevel("Kernel.IMF.CompressionLevel", 0, 3);
CBoolSetting sts_DataStreamTryToLoad("Kernel.IMF.DataStream.TryToLoad", 0, false);
CBoolSetting sts_DataStreamSave("Kernel.IMF.DataStream.Save", 0, true);
CIntSetting sts_ImfDataStreamLoadForSerialization("Kernel.IMF.DataStream.LoadForSerialization", STS_HIDDEN, 1);
CEnumSetting sts_ImfTIFColorFormat("Kernel.IMF.TIF.ColorFormat", 0, 6, {{"Uncompressed", 0}, {"LZW", 6}, {"JPG", 31}});
CEnumSetting sts_ImfTIFBWFormat("Kernel.IMF.TIF.BWFormat", 0, 5,
                                {{"Uncompressed", 0},
                                 {"Packbits", 1},
                                 {"Group 3 Modified", 2},
                                 {"Standard G3 1D", 3},
                                 {"Standard G3 2D", 4},
                                 {"Standard G4", 5},
                                 {"LZW", 6}});

}  // namespace velmora
