/* How images and PDF files are compressed: pairs of calls over the settings of the collection `sid`. A getter skips
   a null pointer. */
#ifndef VELMORA_IMAGE_COMPRESSION_H
#define VELMORA_IMAGE_COMPRESSION_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

typedef enum MRCSAVEFORMATS VELMORA_INT_ENUM {
  MRC_JPEG = 0,
  MRC_JPG2000 = 1,
  MRC_TIF_G4 = 2,
  MRC_JBIG2 = 3
} MRCSAVEFORMATS;

typedef enum COMPRESSION_TRADEOFF VELMORA_INT_ENUM {
  COMPRESSION_ADVANCED = 0,
  COMPRESSION_FAST = 1
} COMPRESSION_TRADEOFF;

/* Kernel.IMF.JPG.Quality; -1, here and in the other qualities, leaves the choice to the writer. */
RECERR kRecSetJPGQuality(int sid, int nQuality);
RECERR kRecGetJPGQuality(int sid, int* pnQuality);

/* Kernel.IMF.JPG.GrayQualityMult. */
RECERR kRecSetJPGGrayQualityMult(int sid, double nGrayQualityMult);
RECERR kRecGetJPGGrayQualityMult(int sid, double* pnGrayQualityMult);

/* Kernel.IMF.JPG.JPGCodingFlags. */
RECERR kRecSetJPGCodingFlags(int sid, int nJPGCodingFlags);
RECERR kRecGetJPGCodingFlags(int sid, int* pnJPGCodingFlags);

/* Kernel.IMF.JP2K.QualityModeIsSlopeThrBased. */
RECERR kRecSetJP2KQualityModeIsSlopeThrBased(int sid, INTBOOL bQualityModeIsSlopeThrBased);
RECERR kRecGetJP2KQualityModeIsSlopeThrBased(int sid, INTBOOL* pbQualityModeIsSlopeThrBased);

/* Kernel.IMF.JP2K.AlternativeCfg. */
RECERR kRecSetJP2KAlternativeCfg(int sid, INTBOOL bAlternativeCfg);
RECERR kRecGetJP2KAlternativeCfg(int sid, INTBOOL* pbAlternativeCfg);

/* Kernel.IMF.JP2K.ColorSlopeThrMin and Max. */
RECERR kRecSetJP2KColorSlopeThrMinMax(int sid, int nColorSlopeThrMin, int nColorSlopeThrMax);
RECERR kRecGetJP2KColorSlopeThrMinMax(int sid, int* pnColorSlopeThrMin, int* pnColorSlopeThrMax);

/* Kernel.IMF.JP2K.GraySlopeThrMin and Max. */
RECERR kRecSetJP2KGraySlopeThrMinMax(int sid, int nGraySlopeThrMin, int nGraySlopeThrMax);
RECERR kRecGetJP2KGraySlopeThrMinMax(int sid, int* pnGraySlopeThrMin, int* pnGraySlopeThrMax);

/* Kernel.IMF.WMP.Quality. */
RECERR kRecSetWMPQuality(int sid, int nQuality);
RECERR kRecGetWMPQuality(int sid, int* pnQuality);

/* The codings of MRC layers. A value that does not suit its layer is ignored. */
RECERR kRecSetMrcFormats(int sid, MRCSAVEFORMATS color, MRCSAVEFORMATS bw);
RECERR kRecGetMrcFormats(int sid, MRCSAVEFORMATS* pcolor, MRCSAVEFORMATS* pbw);

/* The JPEG qualities of the background and foreground layers. The getter gives their low 16 bits. */
RECERR kRecSetMRCJPGQualityNew(int sid, int nBGJQ, int nFGJQ);
RECERR kRecGetMRCJPGQualityNew(int sid, int* pnBGJQ, int* pnFGJQ);

/* The same for each of the three MRC formats of fixed quality. */
RECERR kRecSetMRCJPGQuality(int sid, int nBGMinJQ, int nFGMinJQ, int nBGGoodJQ, int nFGGoodJQ, int nBGMaxJQ,
                            int nFGMaxJQ);
RECERR kRecGetMRCJPGQuality(int sid, int* pnBGMinJQ, int* pnFGMinJQ, int* pnBGGoodJQ, int* pnFGGoodJQ, int* pnBGMaxJQ,
                            int* pnFGMaxJQ);

/* 0 to 5, else API_PARAMETER_ERR; 0 leaves the details to the other settings. */
RECERR kRecSetCompressionLevel(int sid, int CompressionLevel);
RECERR kRecGetCompressionLevel(int sid, int* pCompressionLevel);

/* API_PARAMETER_ERR for an unknown value. */
RECERR kRecSetCompressionTradeoff(int sid, COMPRESSION_TRADEOFF CompressionTradeoff);
RECERR kRecGetCompressionTradeoff(int sid, COMPRESSION_TRADEOFF* pCompressionTradeoff);

/* Kernel.IMF.PDF.Resolution. */
RECERR kRecSetPDFResolution(int sid, int nResolution);
RECERR kRecGetPDFResolution(int sid, int* pnResolution);

/* Kernel.IMF.PDF.UseTagInfo. */
RECERR kRecSetPdfTagInfo(int sid, INTBOOL bUseTagInfo);
RECERR kRecGetPdfTagInfo(int sid, INTBOOL* pbUseTagInfo);

/* Fills the MRC settings from a level, while Kernel.IMF.CompressionLevel is 0; else API_PARAMETER_ERR. */
RECERR kRecSetMRCCompressionSettingsFromLevel(int sid, int CompressionLevel, COMPRESSION_TRADEOFF CompressionTradeOff);

VELMORA_END_DECLS

#endif
