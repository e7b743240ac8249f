// The property set and image compressions that a PDF document gets from the settings, and the fonts it may use.
#include <gmock/gmock.h>
#include <velmora/image_compression.h>
#include <velmora/settings.h>

#include "output/pdf/pdf_document.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// The defaults are what the "defaults" case gives with no setting changed, so a case names only
// the fields in which its outcome differs. A change of a default here changes what every case that
// leaves the field out expects.
struct Expected {
  int bilevel = Karvo::kJbig2Lossy;
  int colour = Karvo::kJpeg2000Min;
  int mrc_mode = -1;
  int version = 6;
  int pdfa_kind = 0;
  int pdfua_kind = 0;
  bool jpeg2000 = true;
  bool linearized = false;
};

struct Case {
  const char* name;
  int format;
  std::vector<std::pair<const char*, int>> settings;
  Expected expected;
};

// Holds one set of properties for a whole test. The library is declared first, so it runs before
// the properties and compressions are built and is destroyed after them.
class PdfProperties : public testing::Test {
 protected:
  // A refused key fails the test, but the assertion returns only from this function, so the rest
  // of the test body still runs.
  static void Set(const char* key, int value) { ASSERT_EQ(kRecSetIntSettingU8(0, key, value), REC_OK) << key; }

  // The properties are not reset between calls, so a second call works on what the first one left.
  // Without compressions a null pointer goes in place of the array of three.
  void Fill(int format, bool with_compressions = true) {
    DTXT_PDF_SetProperties(format, properties_, with_compressions ? compressions_.data() : nullptr);
  }

  test::StartedLibrary library_{INIT_IMAGES};
  Karvo::CProperties properties_;
  std::array<Karvo::CImageCompression, 3> compressions_;
};

TEST(PdfPropertySet, ChoosesTheCompressionsAndConformanceOfEachFormat) {
  // The settings of a case may pull against each other, and the expected values show which wins:
  // PDF/A with Compatibility 10 ends at version 4 and not linearized, although its Linearized
  // setting is 1.
  const Case cases[] = {
      {"defaults", DTXT_PDFIOT, {}, {}},
      {"image-file levels", DTXT_IOTPDF, {}, {.bilevel = Karvo::kJbig2Lossless, .colour = 13}},
      {"fast level",
       DTXT_IOTPDF,
       {{"Kernel.IMF.CompressionTradeOff", COMPRESSION_FAST}},
       {.bilevel = Karvo::kG4, .colour = 5, .jpeg2000 = false}},
      {"mrc of level 0 in jpeg",
       DTXT_IOTPDF_MRC,
       {{"Kernel.IMF.CompressionLevel", 0}, {"Kernel.IMF.PDF.ColorFormat", 0}},
       {.bilevel = Karvo::kJbig2Lossless, .colour = Karvo::kJpegLossless, .mrc_mode = 3, .jpeg2000 = false}},
      {"lossless jbig2 and good jpeg",
       DTXT_PDFIOT,
       {{"Kernel.DTxt.PDF.BWQuality", 2}, {"Kernel.DTxt.PDF.ColorFormat", 0}, {"Kernel.DTxt.PDF.ColorQuality", 1}},
       {.bilevel = Karvo::kJbig2Lossless, .colour = 1, .jpeg2000 = false}},
      {"g4 and mrc",
       DTXT_PDFIOT,
       {{"Kernel.DTxt.PDF.BWFormat", 2}, {"Kernel.DTxt.PDF.UseMRC", 2}},
       {.bilevel = Karvo::kG4, .mrc_mode = 1}},
      {"pdf/a over pdf 1.7",
       DTXT_PDFIOT,
       {{"Kernel.DTxt.PDF.PDFA", 1}, {"Kernel.Imf.PDF.Compatibility", 10}, {"Kernel.DTxt.PDF.Linearized", 1}},
       {.colour = Karvo::kJpegMin, .version = 4, .pdfa_kind = 1, .jpeg2000 = false}},
      {"pdf/ua",
       DTXT_PDFIOT,
       {{"Kernel.Imf.PDF.Compatibility", 19}, {"Kernel.IMF.PDF.Linearized", 1}},
       {.version = 7, .pdfua_kind = 1, .linearized = true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case starts a library of its own, which ends with the loop body. The expected values
    // count on no setting coming over from the case before: "pdf/ua" expects the default colour
    // compression right after a PDF/A case.
    const test::StartedLibrary library(INIT_IMAGES);
    for (const auto& [key, value] : test.settings) ASSERT_EQ(kRecSetIntSettingU8(0, key, value), REC_OK) << key;
    Karvo::CProperties properties;
    std::array<Karvo::CImageCompression, 3> compressions;
    DTXT_PDF_SetProperties(test.format, properties, compressions.data());
    const Expected& expected = test.expected;
    EXPECT_EQ(compressions[0].Code(), expected.bilevel);
    EXPECT_EQ(compressions[1].Code(), expected.colour);
    EXPECT_EQ(compressions[2].Code(), Karvo::kOtherImages);
    // Reading a parameter moves on to the next one, so the order of these two lines matters:
    // together they prove that Flate is the single parameter.
    EXPECT_EQ(compressions[2].NextParameter(), Karvo::CCompression::kFlate);
    EXPECT_EQ(compressions[2].NextParameter(), Karvo::CCompression::kEnd);
    EXPECT_EQ(properties.GetMRCMode(), expected.mrc_mode);
    EXPECT_EQ(properties.GetVersion(), expected.version);
    EXPECT_EQ(properties.GetPdfAKind(), expected.pdfa_kind);
    EXPECT_EQ(properties.GetPdfUAKind(), expected.pdfua_kind);
    EXPECT_EQ(properties.GetUseJPEG2000(), expected.jpeg2000);
    EXPECT_EQ(properties.GetLinearized(), expected.linearized);
    EXPECT_FALSE(properties.IsEncrypted());
  }
}

// Filling the properties also writes to the settings: the quality of 80 set before the call reads
// as -1 after it.
TEST_F(PdfProperties, LevelsOfTheImageFileFormatsLeaveTheJpegQualityToThem) {
  Set("Kernel.IMF.JPG.Quality", 80);
  Fill(DTXT_IOTPDF);
  int quality = 0;
  ASSERT_EQ(kRecGetIntSettingU8(0, "Kernel.IMF.JPG.Quality", &quality), REC_OK);
  EXPECT_EQ(quality, -1);
}

// The size is set only among the image-file settings, so its 5 is taken. The page count is set in
// both places, 9 and 2, and the document's own 2 wins.
TEST_F(PdfProperties, TakeTheSplitLimitsOfTheImageFilesOnlyWhenTheirOwnAreUnset) {
  Set("Kernel.IMF.PDF.SplitMaxSize", 5);
  Set("Kernel.IMF.PDF.SplitMaxPages", 9);
  Set("Kernel.DTxt.PDF.SplitMaxPages", 2);
  Fill(DTXT_PDFIOT);
  EXPECT_EQ(properties_.GetSplitMaxSize(), 5);
  EXPECT_EQ(properties_.GetSplitMaxPages(), 2);
}

// A mode outside the known ones falls back to a default instead of failing: display mode 7 becomes
// 0 and the mode after full screen goes from 4 to 1, while page layout 3 is kept.
TEST_F(PdfProperties, KeepOnlyKnownViewerModes) {
  Set("Kernel.Imf.PDF.Open.DisplayMode", 7);
  Set("Kernel.Imf.PDF.Open.FullScreenAfterMode", 4);
  Set("Kernel.Imf.PDF.Open.PageLayout", 3);
  Fill(DTXT_PDFIOT);
  EXPECT_EQ(properties_.GetOpenDisplayMode(), 0);
  EXPECT_EQ(properties_.GetOpenFullScreenAfterMode(), 1);
  EXPECT_EQ(properties_.GetOpenPageLayout(), 3);
}

TEST_F(PdfProperties, ForSizeWriteCoordinatesWithAtMostTwoDecimals) {
  Set("Kernel.Imf.PDF.Compatibility", 0);
  // Two decimals are an upper limit, not a fixed value: 4 is cut to 2, but 1 stays 1. The
  // precision is set anew before each call because the properties still hold the result of the
  // last one.
  for (const auto& [precision, kept] : {std::pair{4, 2}, {1, 1}}) {
    properties_.SetRealPrecision(precision);
    Fill(DTXT_PDFIOT);
    EXPECT_EQ(properties_.GetRealPrecision(), kept) << precision;
  }
}

// With format 0 and no compressions, the split size of 7 and the MRC setting of 3 leave no trace
// in the properties.
TEST_F(PdfProperties, MakingPagesSearchableSetsNoImageProperty) {
  Set("Kernel.DTxt.PDF.SplitMaxSize", 7);
  Set("Kernel.DTxt.PDF.UseMRC", 3);
  Fill(0, false);
  EXPECT_EQ(properties_.GetSplitMaxSize(), 0);
  EXPECT_EQ(properties_.GetMRCMode(), -1);
  EXPECT_EQ(properties_.GetVersion(), 6);
}

TEST_F(PdfProperties, NameTheUsableFontsOfTheListWithoutTheBlanksAroundThem) {
  struct FontCase {
    const char* list;
    std::vector<std::string> fonts;
    bool empty_item;
  };
  // Commas part the list, and spaces, tabs and line breaks go only from the ends of a name, so the
  // two blanks inside "DejaVu  Sans" stay. An empty item adds no font but turns on switch 0; a
  // lone comma therefore gives no fonts and the switch on.
  const FontCase cases[] = {{" Liberation Serif ,\tDejaVu  Sans\n", {"Liberation Serif", "DejaVu  Sans"}, false},
                            {"Gentium,,Caladea", {"Gentium", "Caladea"}, true},
                            {",", {}, true}};
  for (const FontCase& test : cases) {
    ASSERT_EQ(kRecSetStringSettingU8(0, "Kernel.Imf.PDF.Font.UsableFonts", test.list), REC_OK);
    // A new file for each list keeps the fonts of one case out of the next.
    DTXT_PDF_FILE file;
    SetPdfLanguageAndFonts(file, {});
    EXPECT_EQ(file.properties.GetUsableFonts(), test.fonts) << test.list;
    EXPECT_EQ(file.properties.GetFontSwitch(0), test.empty_item) << test.list;
    EXPECT_FALSE(file.properties.GetFontSwitch(1)) << test.list;
  }
}

TEST_F(PdfProperties, NameTheDefaultFontsWhenNeitherTheSettingsNorThePagesNameAny) {
  for (const bool embed : {false, true}) {
    // The flag goes in as 0 or 1. With embedding on, each end of the default list carries a
    // prefix, as in "Japan1:MS Mincho".
    Set("Kernel.Imf.PDF.Font.EmbedSubstitution", embed);
    DTXT_PDF_FILE file;
    SetPdfLanguageAndFonts(file, {});
    const std::vector<std::string>& fonts = file.properties.GetUsableFonts();
    // This has to stop the test on a wrong count, since taking the front or back of an empty
    // vector is undefined.
    ASSERT_EQ(fonts.size(), 6U);
    EXPECT_EQ(fonts.front(), embed ? "Japan1:MS Mincho" : "MS Mincho");
    EXPECT_EQ(fonts.back(), embed ? "Korea1:Malgun Gothic" : "Malgun Gothic");
    EXPECT_EQ(file.properties.GetLanguage(), LANG_ENG);
  }
}

}  // namespace
}  // namespace velmora
