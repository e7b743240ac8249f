// The exported calls that store and read the settings of compression.
#include <velmora/image_compression.h>
#include <velmora/image_files.h>

#include "core/api_call.h"
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/mrc.h"
#include "core/settings/keys/pdf.h"
#include "imagefile/pdf/mrc_layers.h"

using namespace velmora;

namespace {

// Stores a setting in the host's variable and traces it. A null pointer is skipped without an
// error, so a host may ask for just one value of a pair. The value is converted to the host's type
// first, and the converted value is what the trace shows: a true setting read into an INTBOOL
// gives 1.
template <class Result, class Value>
void Give(Result* result, Value value, PlacedFormat detail) {
  if (!result) return;
  *result = static_cast<Result>(value);
  ApiCall::Detail(detail, *result);
}

// Keeps the low 16 bits as an unsigned number, so the result lies between 0 and 65535: 80 stays
// 80, 65616 (65536 + 80) also gives 80, and -1 gives 65535.
uint16_t LowWord(const CIntSetting& setting) { return static_cast<uint16_t>(setting.Get()); }

// Both ends belong to the range: 0 and 5 pass, -1 and 6 do not.
bool IsLevel(int level) { return level >= 0 && level <= 5; }

}  // namespace

// Writes the same setting as ImfSetJPGQuality. The value is handed to the setting as given; this
// call makes no range check of its own.
RECERR kRecSetJPGQuality(int sid, int nQuality) {
  return ApiCall(sid, "sid=%i, nQuality=%i", sid, nQuality).Run([&] { sts_ImfJPGQuality = nQuality; });
}

// With a null pointer nothing is stored or traced, and the body still ends normally; the same
// holds for the other getters here that go through Give.
RECERR kRecGetJPGQuality(int sid, int* pnQuality) {
  return ApiCall(sid, "sid=%i, pnQuality=%p", sid, pnQuality).Run([&] {
    Give(pnQuality, sts_ImfJPGQuality.Get(), "nQuality=%i");
  });
}

RECERR kRecSetJPGGrayQualityMult(int sid, double nGrayQualityMult) {
  // The multiplier is a double, so the trace needs %f; %i with a double argument would be
  // undefined in a printf-style format.
  return ApiCall(sid, "sid=%i, nGrayQualityMult=%f", sid, nGrayQualityMult).Run([&] {
    sts_ImfJPGGrayQualityMult = nGrayQualityMult;
  });
}

RECERR kRecGetJPGGrayQualityMult(int sid, double* pnGrayQualityMult) {
  return ApiCall(sid, "sid=%i, pnGrayQualityMult=%p", sid, pnGrayQualityMult).Run([&] {
    Give(pnGrayQualityMult, sts_ImfJPGGrayQualityMult.Get(), "nGrayQualityMult=%f");
  });
}

// The flags are stored as one whole value that replaces the former one; to change a single bit,
// read them first and write the combination back.
RECERR kRecSetJPGCodingFlags(int sid, int nJPGCodingFlags) {
  return ApiCall(sid, "sid=%i, nJPGCodingFlags=0x%X", sid, nJPGCodingFlags).Run([&] {
    sts_ImfJPGJPGCodingFlags = nJPGCodingFlags;
  });
}

RECERR kRecGetJPGCodingFlags(int sid, int* pnJPGCodingFlags) {
  return ApiCall(sid, "sid=%i, pnJPGCodingFlags=%p", sid, pnJPGCodingFlags).Run([&] {
    Give(pnJPGCodingFlags, sts_ImfJPGJPGCodingFlags.Get(), "nJPGCodingFlags=0x%X");
  });
}

RECERR kRecSetJP2KQualityModeIsSlopeThrBased(int sid, INTBOOL bQualityModeIsSlopeThrBased) {
  return ApiCall(sid, "sid=%i, bQualityModeIsSlopeThrBased=%i", sid, bQualityModeIsSlopeThrBased).Run([&] {
    // Any nonzero INTBOOL counts as true, so 5 is stored as true and reads back as 1.
    sts_ImfJP2KQualityModeIsSlopeThrBased = bQualityModeIsSlopeThrBased != 0;
  });
}

RECERR kRecGetJP2KQualityModeIsSlopeThrBased(int sid, INTBOOL* pbQualityModeIsSlopeThrBased) {
  // The second string in the braces is a name for the call that differs from the function's own:
  // it lacks the word Mode. Take care when matching that name to the function.
  return ApiCall(sid, {"sid=%i, pbQualityModeIsSlopeThrBased=%p", "kRecGetJP2KQualityIsSlopeThrBased"}, sid,
                 pbQualityModeIsSlopeThrBased)
      .Run([&] {
        Give(pbQualityModeIsSlopeThrBased, sts_ImfJP2KQualityModeIsSlopeThrBased.Get(),
             "bQualityModeIsSlopeThrBased=%i");
      });
}

RECERR kRecSetJP2KAlternativeCfg(int sid, INTBOOL bAlternativeCfg) {
  return ApiCall(sid, "sid=%i, bAlternativeCfg=%i", sid, bAlternativeCfg).Run([&] {
    // Compared with zero so that the setting holds a plain bool, whatever nonzero number the host
    // uses for true.
    sts_ImfJP2KAlternativeCfg = bAlternativeCfg != 0;
  });
}

RECERR kRecGetJP2KAlternativeCfg(int sid, INTBOOL* pbAlternativeCfg) {
  return ApiCall(sid, "sid=%i, pbAlternativeCfg=%p", sid, pbAlternativeCfg).Run([&] {
    Give(pbAlternativeCfg, sts_ImfJP2KAlternativeCfg.Get(), "bAlternativeCfg=%i");
  });
}

// Sets both bounds in one call. They are stored one after the other, each as given, and are not
// compared with each other here.
RECERR kRecSetJP2KColorSlopeThrMinMax(int sid, int nColorSlopeThrMin, int nColorSlopeThrMax) {
  return ApiCall(sid, "sid=%i, nColorSlopeThrMin=%i, nColorSlopeThrMax=%i", sid, nColorSlopeThrMin, nColorSlopeThrMax)
      .Run([&] {
        sts_ImfJP2KColorSlopeThrMin = nColorSlopeThrMin;
        sts_ImfJP2KColorSlopeThrMax = nColorSlopeThrMax;
      });
}

RECERR kRecGetJP2KColorSlopeThrMinMax(int sid, int* pnColorSlopeThrMin, int* pnColorSlopeThrMax) {
  return ApiCall(sid, "sid=%i, pnColorSlopeThrMin=%p, pnColorSlopeThrMax=%p", sid, pnColorSlopeThrMin,
                 pnColorSlopeThrMax)
      .Run([&] {
        // Each pointer is tested separately, so a host that passes null for the minimum still gets
        // the maximum.
        Give(pnColorSlopeThrMin, sts_ImfJP2KColorSlopeThrMin.Get(), "nColorSlopeThrMin=%i");
        Give(pnColorSlopeThrMax, sts_ImfJP2KColorSlopeThrMax.Get(), "nColorSlopeThrMax=%i");
      });
}

// The gray bounds have settings of their own; changing them leaves the colour bounds alone.
RECERR kRecSetJP2KGraySlopeThrMinMax(int sid, int nGraySlopeThrMin, int nGraySlopeThrMax) {
  return ApiCall(sid, "sid=%i, nGraySlopeThrMin=%i, nGraySlopeThrMax=%i", sid, nGraySlopeThrMin, nGraySlopeThrMax)
      .Run([&] {
        sts_ImfJP2KGraySlopeThrMin = nGraySlopeThrMin;
        sts_ImfJP2KGraySlopeThrMax = nGraySlopeThrMax;
      });
}

RECERR kRecGetJP2KGraySlopeThrMinMax(int sid, int* pnGraySlopeThrMin, int* pnGraySlopeThrMax) {
  return ApiCall(sid, "sid=%i, pnGraySlopeThrMin=%p, pnGraySlopeThrMax=%p", sid, pnGraySlopeThrMin, pnGraySlopeThrMax)
      .Run([&] {
        Give(pnGraySlopeThrMin, sts_ImfJP2KGraySlopeThrMin.Get(), "nGraySlopeThrMin=%i");
        Give(pnGraySlopeThrMax, sts_ImfJP2KGraySlopeThrMax.Get(), "nGraySlopeThrMax=%i");
      });
}

// Independent of the JPEG quality, although both calls name their argument nQuality.
RECERR kRecSetWMPQuality(int sid, int nQuality) {
  return ApiCall(sid, "sid=%i, nQuality=%i", sid, nQuality).Run([&] { sts_ImfWMPQuality = nQuality; });
}

RECERR kRecGetWMPQuality(int sid, int* pnQuality) {
  return ApiCall(sid, "sid=%i, pnQuality=%p", sid, pnQuality).Run([&] {
    Give(pnQuality, sts_ImfWMPQuality.Get(), "nQuality=%i");
  });
}

RECERR kRecSetMrcFormats(int sid, MRCSAVEFORMATS color, MRCSAVEFORMATS bw) {
  return ApiCall(sid, "sid=%i, color=%i, bw=%i", sid, color, bw).Run([&] {
    // Each format is taken only if it suits its layer, and an unsuitable one is passed over
    // without an error while the other still counts. With color=MRC_JBIG2 and bw=MRC_JBIG2, the
    // colour format stays as it was and the black-and-white format becomes JBIG2. A host can read
    // the formats back to learn what was taken.
    if (color == MRC_JPEG || color == MRC_JPG2000) sts_MRCColorFormat = color;
    if (bw == MRC_TIF_G4 || bw == MRC_JBIG2) sts_MRCBWFormat = bw;
  });
}

RECERR kRecGetMrcFormats(int sid, MRCSAVEFORMATS* pcolor, MRCSAVEFORMATS* pbw) {
  return ApiCall(sid, "sid=%i, pcolor=%p pbw=%p", sid, pcolor, pbw).Run([&] {
    Give(pcolor, sts_MRCColorFormat.Get(), "color=%i");
    Give(pbw, sts_MRCBWFormat.Get(), "bw=%i");
  });
}

RECERR kRecSetMRCJPGQualityNew(int sid, int nBGJQ, int nFGJQ) {
  // The name in the braces is that of the six-value call below; the argument list tells the two
  // apart.
  return ApiCall(sid, {"sid=%i, nBGJQ=%i, nFGJQ=%i,", "kRecSetMRCJPGQuality"}, sid, nBGJQ, nFGJQ).Run([&] {
    // These two settings are separate from the six that kRecSetMRCJPGQuality writes, so neither
    // call changes what the other stored.
    sts_nMRCJPGQualityBG = nBGJQ;
    sts_nMRCJPGQualityFG = nFGJQ;
  });
}

RECERR kRecGetMRCJPGQualityNew(int sid, int* pnBGJQ, int* pnFGJQ) {
  return ApiCall(sid, {"sid=%i, pnBGJQ=%p, pnFGJQ=%p", "kRecGetMRCJPGQuality"}, sid, pnBGJQ, pnFGJQ).Run([&] {
    // The getter cuts the value to its low 16 bits, whereas the setter stores the full int; the
    // two agree for values from 0 to 65535.
    Give(pnBGJQ, LowWord(sts_nMRCJPGQualityBG), "nBGMinJQ=%i");
    Give(pnFGJQ, LowWord(sts_nMRCJPGQualityFG), "nFGMinJQ=%i");
  });
}

// Three pairs of background and foreground quality. The parameters run by level and not by layer,
// so the background and foreground values alternate; check the order when editing a caller.
RECERR kRecSetMRCJPGQuality(int sid, int nBGMinJQ, int nFGMinJQ, int nBGGoodJQ, int nFGGoodJQ, int nBGMaxJQ,
                            int nFGMaxJQ) {
  return ApiCall(sid, "sid=%i, nBGMinJQ=%i, nFGMinJQ=%i, nBGGoodJQ=%i, nFGGoodJQ=%i, nBGMaxJQ=%i, nFGMaxJQ=%i", sid,
                 nBGMinJQ, nFGMinJQ, nBGGoodJQ, nFGGoodJQ, nBGMaxJQ, nFGMaxJQ)
      .Run([&] {
        sts_ImfPDFMRCJPGQualityBGMin = nBGMinJQ;
        sts_ImfPDFMRCJPGQualityFGMin = nFGMinJQ;
        sts_ImfPDFMRCJPGQualityBGGood = nBGGoodJQ;
        sts_ImfPDFMRCJPGQualityFGGood = nFGGoodJQ;
        sts_ImfPDFMRCJPGQualityBGMax = nBGMaxJQ;
        sts_ImfPDFMRCJPGQualityFGMax = nFGMaxJQ;
      });
}

RECERR kRecGetMRCJPGQuality(int sid, int* pnBGMinJQ, int* pnFGMinJQ, int* pnBGGoodJQ, int* pnFGGoodJQ, int* pnBGMaxJQ,
                            int* pnFGMaxJQ) {
  return ApiCall(sid, "sid=%i, pnBGMinJQ=%p, pnFGMinJQ=%p, pnBGGoodJQ=%p, pnFGGoodJQ=%p, pnBGMaxJQ=%p, pnFGMaxJQ=%p",
                 sid, pnBGMinJQ, pnFGMinJQ, pnBGGoodJQ, pnFGGoodJQ, pnBGMaxJQ, pnFGMaxJQ)
      .Run([&] {
        // All six go through LowWord, as in the two-value getter, and each pointer may be null on
        // its own.
        Give(pnBGMinJQ, LowWord(sts_ImfPDFMRCJPGQualityBGMin), "nBGMinJQ=%i");
        Give(pnFGMinJQ, LowWord(sts_ImfPDFMRCJPGQualityFGMin), "nFGMinJQ=%i");
        Give(pnBGGoodJQ, LowWord(sts_ImfPDFMRCJPGQualityBGGood), "nBGGoodJQ=%i");
        Give(pnFGGoodJQ, LowWord(sts_ImfPDFMRCJPGQualityFGGood), "nFGGoodJQ=%i");
        Give(pnBGMaxJQ, LowWord(sts_ImfPDFMRCJPGQualityBGMax), "nBGMaxJQ=%i");
        Give(pnFGMaxJQ, LowWord(sts_ImfPDFMRCJPGQualityFGMax), "nFGMaxJQ=%i");
      });
}

RECERR kRecSetCompressionLevel(int sid, int CompressionLevel) {
  // The level must lie between 0 and 5. A stored level other than 0 also fails the condition of
  // kRecSetMRCCompressionSettingsFromLevel below.
  return ApiCall(sid, "sid=%i, CompressionLevel=%i", sid, CompressionLevel).Needs(IsLevel(CompressionLevel)).Run([&] {
    sts_nCompressionLevel = CompressionLevel;
  });
}

RECERR kRecGetCompressionLevel(int sid, int* pCompressionLevel) {
  return ApiCall(sid, "sid=%i, pCompressionLevel=%p", sid, pCompressionLevel).Run([&] {
    Give(pCompressionLevel, sts_nCompressionLevel.Get(), "pCompressionLevel=%i");
  });
}

// Only the two named values meet the condition; a further tradeoff would have to be added here
// before hosts could set it.
RECERR kRecSetCompressionTradeoff(int sid, COMPRESSION_TRADEOFF CompressionTradeoff) {
  return ApiCall(sid, "sid=%i, CompressionTradeoff=%i", sid, CompressionTradeoff)
      .Needs(CompressionTradeoff == COMPRESSION_ADVANCED || CompressionTradeoff == COMPRESSION_FAST)
      .Run([&] { sts_CompressionTradeoff = CompressionTradeoff; });
}

RECERR kRecGetCompressionTradeoff(int sid, COMPRESSION_TRADEOFF* pCompressionTradeoff) {
  return ApiCall(sid, {"sid=%i, pCompressionTradeoff=%p", "kGecGetCompressionTradeoff"}, sid, pCompressionTradeoff)
      .Run([&] { Give(pCompressionTradeoff, sts_CompressionTradeoff.Get(), "pCompressionTradeoff=%i"); });
}

RECERR kRecSetPDFResolution(int sid, int nResolution) {
  // Stored as given, with no check of the number at this point.
  return ApiCall(sid, "sid=%i, nResolution=%i", sid, nResolution).Run([&] { sts_nPDFResolution = nResolution; });
}

RECERR kRecGetPDFResolution(int sid, int* pnResolution) {
  return ApiCall(sid, "sid=%i, pnResolution=%p", sid, pnResolution).Run([&] {
    Give(pnResolution, sts_nPDFResolution.Get(), "nResolution=%i");
  });
}

RECERR kRecSetPdfTagInfo(int sid, INTBOOL bUseTagInfo) {
  // Reduced to true or false, so the getter returns 0 or 1 and not the host's own number.
  return ApiCall(sid, "sid=%i, bUseTagInfo=%i", sid, bUseTagInfo).Run([&] { sts_ImfPDFUseTagInfo = bUseTagInfo != 0; });
}

RECERR kRecGetPdfTagInfo(int sid, INTBOOL* pbUseTagInfo) {
  return ApiCall(sid, "sid=%i, pbUseTagInfo=%p", sid, pbUseTagInfo).Run([&] {
    Give(pbUseTagInfo, sts_ImfPDFUseTagInfo.Get(), "bUseTagInfo=%i");
  });
}

RECERR kRecSetImfLoadFlags(int sid, int fFlag) {
  // Replaces the whole set of flags; nothing is merged with the former value.
  return ApiCall(sid, "sid=%i, fFlag=%i", sid, fFlag).Run([&] { sts_imfLoadPdfFlags = fFlag; });
}

RECERR kRecGetImfLoadFlags(int sid, int* pfFlag) {
  return ApiCall(sid, "sid=%i, pfFlag=%p", sid, pfFlag).Run([&] {
    Give(pfFlag, sts_imfLoadPdfFlags.Get(), "fFlag=%i");
  });
}

// Derives the MRC settings from a level given as an argument, without storing that level. The
// condition asks for a valid level and for a stored level of 0. After kRecSetCompressionLevel(sid,
// 3), a call with level 2 fails it; once the stored level is 0 again, the same call meets it. The
// body returns the code of SetMRCSettingsfromLevel, so a failure there reaches the host.
RECERR kRecSetMRCCompressionSettingsFromLevel(int sid, int CompressionLevel, COMPRESSION_TRADEOFF CompressionTradeOff) {
  return ApiCall(sid, "sid=%i, CompressionLevel=%i, CompressionTradeOff=%i", sid, CompressionLevel, CompressionTradeOff)
      .Needs(IsLevel(CompressionLevel) && sts_nCompressionLevel == 0)
      .Run([&] { return SetMRCSettingsfromLevel(CompressionLevel, CompressionTradeOff); });
}
