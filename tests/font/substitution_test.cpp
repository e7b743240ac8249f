#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "font/installed/font_table.h"
#include "font/select/font_match_request.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/select/font_substitution.h"
#include "font/sfnt/truetype_font.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/text.h"
#include "tests/font/sfnt_builder.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

TEST(FontNames, CleaningAndLookups) {
  EXPECT_EQ(nameStyleBits("Arial-BoldItalicMT"), 0x06);
  EXPECT_EQ(nameStyleBits("TimesNewRomanPS-BoldMT"), 0x04);
  EXPECT_EQ(nameStyleBits("ArialNarrow"), 0x10);
  EXPECT_EQ(nameStyleBits("NotoSerif-Regular"), 0x01);
  std::string out;
  EXPECT_EQ(dotsToSpaces("Times.New.Roman", out), 2);
  EXPECT_EQ(out, "Times New Roman");
  removeNameSeparators("A-B-C", out);
  EXPECT_EQ(out, "AB-C");
  struct Cut {
    const char* name;
    const char* cut;
    bool changed;
  };
  for (const Cut& c : {Cut{"Arial,Bold", "Arial", true}, Cut{"Arial-BoldMT", "Arial", true},
                       Cut{"T-Roman", "Roman", true}, Cut{"Arial", "Arial", false}}) {
    EXPECT_EQ(cutStyleSuffix(c.name, out), c.changed) << c.name;
    EXPECT_EQ(out, c.cut) << c.name;
  }
  stripSubsetTag("ABCDEF+", out);
  EXPECT_EQ(out, "ABCDEF+");
  stripSubsetTag("ABCDEF+X", out);
  EXPECT_EQ(out, "X");
  searchUsualFontName("HelveticaNeue-Bold", out);
  EXPECT_EQ(out, "Helvetica");
  searchStandardFontName("ABCDEF+Times-BoldItalic", out);
  EXPECT_EQ(out, "TimesNewRoman,BoldItalic");
  unsigned flags = 0;
  EXPECT_TRUE(getStandardFontFlags("Times-Bold", flags));
  EXPECT_EQ(flags, 0x05u);
  std::vector<unsigned short> widths;
  EXPECT_FALSE(getStandardFontWidths("Symbol", widths));
  ASSERT_TRUE(getStandardFontWidths("Times-Roman", widths));
  EXPECT_EQ(std::vector<unsigned short>(widths.begin() + 10, widths.begin() + 15),
            (std::vector<unsigned short>{722, 667, 667, 722, 611}));
  ASSERT_TRUE(getStandardFontWidths("Helvetica-Oblique", widths));
  EXPECT_EQ(widths[36], 556);
  EXPECT_FALSE(hasAsianFontWord("MS Mincho"));
  EXPECT_TRUE(hasAsianFontWord("ＭＳ 明朝"));
  std::string pgothic = "MS PGothic";
  EXPECT_TRUE(normalizeMsPGothicName(pgothic));
  EXPECT_EQ(pgothic, "MS-PGothic");

  int properties = 0;
  std::vector<uint16_t> mono(62, 600);
  detectMonospaceWidths(mono, properties);
  EXPECT_EQ(properties, 0x20);
  properties = 0;
  mono[20] = 500;
  detectMonospaceWidths(mono, properties);
  EXPECT_EQ(properties, 0);
}

TEST(FontNames, AsianNameLikeness) {
  const test::StartedLibrary library(INIT_CHARACTERS);  // the names are converted by the character-set service
  int likeness = 0, longest = 0;
  bool standard = false;
  asianNameLikeness("ＭＳ 明朝", "MS Mincho", likeness, longest, standard);
  EXPECT_EQ(likeness, 2);
  EXPECT_EQ(longest, 2);
  EXPECT_TRUE(standard);
  likeness = longest = 0;
  asianNameLikeness("\uFF72", "\u30A4", likeness, longest, standard);  // half-width and full-width katakana I
  EXPECT_EQ(likeness, 2);
  likeness = longest = 7;
  asianNameLikeness("", "", likeness, longest, standard);
  EXPECT_EQ(likeness, 7);
  // A name that is no UTF-8, or too long for the 128 units it is converted into, is compared as empty.
  for (const std::string& wanted : {std::string("MS\xFF Mincho"), "MS Mincho" + std::string(130, 'x')}) {
    likeness = longest = 0;
    asianNameLikeness("MS Mincho", wanted, likeness, longest, standard);
    EXPECT_EQ(likeness, 0) << wanted;
    EXPECT_EQ(longest, 0) << wanted;
  }
  likeness = longest = 0;
  asianNameLikeness("MS Mincho", "MS Mincho" + std::string(100, 'x'), likeness, longest, standard);
  EXPECT_EQ(likeness, 8);
}

// What fontconfig says of a font file: "weight spacing" and the covered characters.
std::string FcQuery(const std::string& file, int member, const char* format) {
  const test::ProgramResult result =
      test::RunProgram("fc-query -i " + std::to_string(member) + " --format '" + format + "' '" + file + "'");
  return result.Succeeded() ? result.output : std::string();
}

bool CoversAll(const std::string& charset, const std::u16string& text) {
  std::vector<std::pair<unsigned, unsigned>> ranges;
  std::istringstream words(charset);
  for (std::string word; words >> word;) {
    const size_t dash = word.find('-');
    const unsigned first = std::stoul(word.substr(0, dash), nullptr, 16);
    ranges.emplace_back(first, dash == std::string::npos ? first : std::stoul(word.substr(dash + 1), nullptr, 16));
  }
  return std::ranges::all_of(text, [&](char16_t c) {
    return std::ranges::any_of(ranges, [c](const auto& range) { return c >= range.first && c <= range.second; });
  });
}

struct Substituted {
  int result = 2;
  std::string family, file;
  int collection = -1, quality = -1;
};

class Substitution : public testing::Test {
 protected:
  void SetUp() override {
    if (!IsFolder("/usr/share/fonts")) GTEST_SKIP() << "no fonts";
    RmSetSandboxHomePath(home_.Path());
    if (!test::RunProgram("fc-query --version").Succeeded()) GTEST_SKIP() << "fontconfig is not installed";
  }

  // The table that these tests build, and its cache folder, are the process's: later tests and the processes they
  // start must find neither.
  void TearDown() override {
    TearDownFontList();
    RmSetSandboxHomePath("");
  }

  static Substituted Substitute(FontSpecification spec) {
    char family[256] = {}, file[1024] = {};
    spec.familyNameBuffer = family;
    spec.familyNameBufferSize = sizeof family;
    spec.fileNameBuffer = file;
    spec.fileNameBufferSize = sizeof file;
    Substituted out;
    out.result = substituteFont(&spec);
    out.family = family;
    out.file = file;
    out.collection = spec.collectionIndex;
    out.quality = spec.matchQuality;
    return out;
  }

  static FontSpecification Named(int type, const char* name) {
    FontSpecification spec{};
    spec.fontType = type;
    spec.baseFontName = name;
    spec.baseFontNameLength = static_cast<int>(std::strlen(name));
    return spec;
  }

  // Names are converted by the character-set service.
  const test::StartedLibrary library_{INIT_CHARACTERS};
  test::TempFolder home_;
};

TEST_F(Substitution, StandardFontsGetFontsOfTheirKind) {
  const Substituted bold = Substitute(Named(kType1, "Times-Bold"));
  ASSERT_EQ(bold.result, 0);
  const std::string bold_facts = FcQuery(bold.file, bold.collection, "%{weight}");
  EXPECT_GE(std::atoi(bold_facts.c_str()), 200) << bold.family;  // fontconfig's bold
  EXPECT_NE(bold.family.find("Serif"), std::string::npos) << bold.family;

  const Substituted courier = Substitute(Named(kType1, "Courier"));
  ASSERT_EQ(courier.result, 0);
  EXPECT_EQ(FcQuery(courier.file, courier.collection, "%{spacing}"), "100") << courier.family;  // monospaced

  FontSpecification type3 = Named(kType3, "T3Font");
  type3.descriptorFlags = 2;  // serif
  type3.weight = 700;
  const Substituted plain = Substitute(type3);
  EXPECT_EQ(plain.result, 0);
  EXPECT_EQ(Substitute(Named(3, "Unsupported")).result, 2);
}

// What fontconfig reads of a face: bold at its weight 180 (demibold) and above, italic or oblique at a slant above 0,
// monospaced at spacing 100.
struct Face {
  bool bold = false, slanted = false, monospaced = false;
  bool operator==(const Face&) const = default;
};

Face JudgeFace(const std::string& file, int member) {
  std::istringstream facts(FcQuery(file, member, "%{weight} %{slant} %{spacing:-0}"));
  int weight = 0, slant = 0, spacing = 0;
  facts >> weight >> slant >> spacing;
  constexpr int kBold = 180, kMonospaced = 100;
  return {weight >= kBold, slant > 0, spacing == kMonospaced};
}

void PrintTo(const Face& face, std::ostream* out) {
  *out << (face.bold ? "bold" : "regular") << (face.slanted ? " slanted" : "") << (face.monospaced ? " mono" : "");
}

// Each font that a PDF names without carrying it, described as its font descriptor describes it, gets an installed face
// of its weight, slant and pitch, and of the family itself where that is installed.
TEST_F(Substitution, NamedPdfFontsGetFacesOfTheirWeightSlantAndPitch) {
  constexpr unsigned kFixed = 1, kSerif = 2, kNonSymbolic = 32, kItalic = 64;
  constexpr int kRegular = 400, kBold = 700;
  struct Described {
    const char* name;
    int type;
    unsigned flags;
    int weight;
    const char* family;  // the family that is installed under the name, or null
  };
  const Described fonts[] = {
      {"Times-Roman", kType1, kSerif, kRegular, nullptr},
      {"Times-Bold", kType1, kSerif, kBold, nullptr},
      {"Times-Italic", kType1, kSerif | kItalic, kRegular, nullptr},
      {"Times-BoldItalic", kType1, kSerif | kItalic, kBold, nullptr},
      {"Helvetica", kType1, 0, kRegular, nullptr},
      {"Helvetica-Bold", kType1, 0, kBold, nullptr},
      {"Helvetica-Oblique", kType1, kItalic, kRegular, nullptr},
      {"Helvetica-BoldOblique", kType1, kItalic, kBold, nullptr},
      {"Courier", kType1, kFixed | kSerif, kRegular, nullptr},
      {"Courier-Bold", kType1, kFixed | kSerif, kBold, nullptr},
      {"Courier-Oblique", kType1, kFixed | kSerif | kItalic, kRegular, nullptr},
      {"Courier-BoldOblique", kType1, kFixed | kSerif | kItalic, kBold, nullptr},
      {"Arial-BoldMT", kTrueType, 0, kBold, nullptr},
      {"TimesNewRomanPS-BoldItalicMT", kTrueType, kSerif | kItalic, kBold, nullptr},
      {"LiberationSerif-Bold", kTrueType, kSerif, kBold, "Liberation Serif"},
      {"LiberationSans-Italic", kTrueType, kItalic, kRegular, "Liberation Sans"},
      {"LiberationMono-Bold", kTrueType, kFixed, kBold, "Liberation Mono"},
      {"DejaVuSans-Bold", kTrueType, 0, kBold, "DejaVu Sans"},
  };
  for (const Described& named : fonts) {
    FontSpecification spec = Named(named.type, named.name);
    spec.descriptorFlags = named.flags | kNonSymbolic;
    spec.weight = named.weight;
    const Substituted found = Substitute(spec);
    ASSERT_EQ(found.result, 0) << named.name;
    const Face wanted{named.weight == kBold, (named.flags & kItalic) != 0, (named.flags & kFixed) != 0};
    EXPECT_EQ(JudgeFace(found.file, found.collection), wanted) << named.name << ": " << found.file;
    if (named.family) {
      EXPECT_EQ(FcQuery(found.file, found.collection, "%{family[0]}"), named.family) << named.name;
    }
  }
}

// Known by its name alone, an installed face is found as itself: also where two packages install the same face, which
// no family name narrows to one, and where the properties asked for miss its pitch.
TEST_F(Substitution, AnInstalledFaceIsFoundByItsName) {
  struct Known {
    const char* name;
    const char* face;  // fontconfig's family and PostScript name
  };
  for (const Known& known : {Known{"LiberationSerif-Bold", "Liberation Serif LiberationSerif-Bold"},
                             Known{"LiberationSerif,Bold", "Liberation Serif LiberationSerif-Bold"},
                             Known{"LiberationMono-Bold", "Liberation Mono LiberationMono-Bold"},
                             Known{"DejaVuSans-Bold", "DejaVu Sans DejaVuSans-Bold"}}) {
    std::string file;
    int member = -1;
    ASSERT_TRUE(FindInstalledFontFile(known.name, 0, file, member)) << known.name;
    EXPECT_EQ(FcQuery(file, member, "%{family[0]} %{postscriptname}"), known.face) << known.name << ": " << file;
  }
}

TEST_F(Substitution, AJapaneseCidFontGetsAFontThatCoversItsText) {
  const std::u16string text = u"日本語のテキスト";
  FontSpecification spec = Named(kCid0, "ABCDEF+KozMinPr6N-Regular");
  spec.registry2 = "Adobe";
  spec.registry2Length = 5;
  spec.ordering2 = "Japan1";
  spec.ordering2Length = 6;
  spec.usedCharacters = reinterpret_cast<const uint16_t*>(text.data());
  spec.usedCharacterCount = static_cast<int>(text.size());
  const Substituted japanese = Substitute(spec);
  ASSERT_EQ(japanese.result, 0);
  EXPECT_EQ(japanese.quality, kPropertiesFit);
  const std::string charset = FcQuery(japanese.file, japanese.collection, "%{charset}");
  ASSERT_FALSE(charset.empty()) << japanese.file;
  EXPECT_TRUE(CoversAll(charset, text)) << japanese.family;
}

// Whether an installed face is of the script family, as some handwriting faces of Korean are.
bool ScriptFaceInstalled() {
  const SF_FONT* table = nullptr;
  int count = 0;
  if (Failed(GetSysFontInfoTable(table, &count, kAllFonts))) return false;
  for (int i = 0; i < count; ++i) {
    if (table[i].font && (table[i].font->getWesternStyle().getStyle() & font::kWesternScriptFamily)) return true;
  }
  return false;
}

// How a substitute was found: an installed face by its exact PostScript name, or by the properties asked for when they
// name its pitch; a symbolic font gets a face that not all of its properties fit. Where no installed face is a script
// face, the search asked for one takes the face it selected, which is a single one for a standard name and one of
// several that differ in style for a name that several families share. A Type 3 font whose usual families are not
// installed falls back to the first installed face.
TEST_F(Substitution, TheMatchQualitySaysHowTheFaceWasFound) {
  constexpr unsigned kFixed = 1, kSymbolic = 4, kScript = 8, kNonSymbolic = 32;
  struct Case {
    const char* name;
    unsigned flags;
    int quality;
    const char* postscript;  // of the face, as fontconfig reads it; null: not judged
  };
  for (const Case& c :
       {Case{"DejaVuSansMono", kNonSymbolic, kExactPostScriptName, "DejaVuSansMono"},
        Case{"DejaVuSansMono", kFixed | kNonSymbolic, kPropertiesFit, "DejaVuSansMono"},
        Case{"LiberationSerif-Bold", kFixed | kNonSymbolic, kExactPostScriptName, "LiberationSerif-Bold"},
        Case{"Symbol", kSymbolic, kPropertiesNotAllFit, nullptr}, Case{"Helvetica", kScript, kSingleSelected, nullptr},
        Case{"DejaVu", kScript, kStyleMismatch, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.name << " flags " << c.flags);
    if ((c.flags & kScript) && ScriptFaceInstalled()) continue;  // what it finds then depends on the faces installed
    FontSpecification spec = Named(kTrueType, c.name);
    spec.descriptorFlags = c.flags;
    spec.weight = 400;
    const Substituted found = Substitute(spec);
    ASSERT_EQ(found.result, 0);
    EXPECT_EQ(found.quality, c.quality);
    if (c.postscript) {
      EXPECT_EQ(FcQuery(found.file, found.collection, "%{postscriptname}"), c.postscript);
    }
  }
  const Substituted type3 = Substitute(Named(kType3, "T3Font"));
  ASSERT_EQ(type3.result, 0);
  EXPECT_EQ(type3.quality, kNotMatched);
  EXPECT_FALSE(type3.file.empty());
}

TEST_F(Substitution, ABufferOfExactlyTheNameLengthReceivesNothing) {
  FontSpecification spec = Named(kTrueType, "DejaVuSans");
  char family[256] = {};
  spec.familyNameBuffer = family;
  spec.familyNameBufferSize = sizeof family;
  ASSERT_EQ(substituteFont(&spec), 0);
  const std::string name = family;
  ASSERT_FALSE(name.empty());
  char exact[256];
  std::memset(exact, 'q', sizeof exact);
  spec.familyNameBuffer = exact;
  spec.familyNameBufferSize = static_cast<int>(name.size());
  ASSERT_EQ(substituteFont(&spec), 0);
  EXPECT_EQ(exact[0], 'q');
  spec.familyNameBufferSize = static_cast<int>(name.size() + 1);
  ASSERT_EQ(substituteFont(&spec), 0);
  EXPECT_EQ(std::string(exact), name);
  std::string file;
  int member = -1;
  EXPECT_TRUE(FindInstalledFontFile("Helvetica-Bold", 0, file, member));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(member, 0);
}

// A name that only holds a usual family is found at the usual-name stage, which narrates its search in the font trace.
TEST_F(Substitution, TheUsualNameStageTracesItsSearch) {
  std::string file;
  int member = -1;
  if (!FindInstalledFontFile("FreeSans", 0, file, member)) GTEST_SKIP() << "FreeSans is not installed";
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  const Substituted found = Substitute(Named(kTrueType, "QQFreeSansZZ"));
  SetLogFile("");
  EXPECT_EQ(found.result, 0);
  const std::string log = folder.Read("log");
  size_t at = 0;
  for (const char* line : {"Find fonts by UsualName.", "-- start the search -- ", "-- found something -- ",
                           "-- selected ", "-- end of found something -- ", "-- end of usual names -- "}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << log;
    at = next;
  }
}

// The upright faces whose PostScript name holds the name once its first hyphen is gone, among those of the list, as
// fontconfig tells them.
std::set<std::string> UprightFacesNamed(const std::string& name, const FontList& fonts) {
  std::set<std::string> listed;
  for (int i = 0; i < fonts.getFontTableLength(); ++i) listed.insert(fonts.getFont(i)->font->getPostScriptName());
  const test::ProgramResult found = test::RunProgram("fc-list -f '%{postscriptname}|%{slant}\\n'");
  EXPECT_TRUE(found.Succeeded());
  std::set<std::string> faces;
  std::istringstream lines(found.output);
  for (std::string line; std::getline(lines, line);) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos || line.substr(bar + 1) != "0") continue;
    const std::string postscript = line.substr(0, bar);
    std::string shortened = postscript;
    if (const size_t hyphen = shortened.find('-'); hyphen != std::string::npos) shortened.erase(hyphen, 1);
    if (shortened.find(name) != std::string::npos && listed.contains(postscript)) faces.insert(postscript);
  }
  return faces;
}

// How well each face of the list serves Japanese, from the OS/2 ranges as fontTools reads them: a face with the
// Japanese code page and with kanji, hiragana and katakana scores 3, or 1 when it has another CJK code page as well;
// any other face 0.
std::vector<int> JapaneseScores(const FontList& fonts, const test::TempFolder& folder) {
  constexpr unsigned kJapanese = 1u << 17, kSimplified = 1u << 18, kWansung = 1u << 19, kTraditional = 1u << 20,
                     kJohab = 1u << 21;
  constexpr unsigned kHiragana = 1u << (49 - 32), kKatakana = 1u << (50 - 32), kKanji = 1u << (59 - 32);
  std::string faces;
  for (int i = 0; i < fonts.getFontTableLength(); ++i) {
    const font::TrueTypeFont& face = *fonts.getFont(i)->font;
    const bool collection = face.getFileName().ends_with(".ttc") || face.getFileName().ends_with(".TTC");
    faces += face.getFileName() + " " + std::to_string(collection ? CollectionIndexOf(face) : -1) + "\n";
  }
  const test::ProgramResult read = test::RunProgram(
      "/usr/bin/python3 " + test::SourceFolder() + "tests/font/cjk_ranges.py < '" + folder.Write("faces", faces) + "'");
  EXPECT_TRUE(read.Succeeded());
  std::vector<int> scores;
  std::istringstream lines(read.output);
  for (std::string pages, ranges; lines >> pages >> ranges;) {
    if (pages == "-") {
      scores.push_back(-1);
      continue;
    }
    const unsigned code_pages = static_cast<unsigned>(std::stoul(pages)),
                   unicode = static_cast<unsigned>(std::stoul(ranges));
    const bool serves =
        (code_pages & kJapanese) && (unicode & kHiragana) && (unicode & kKatakana) && (unicode & kKanji);
    const bool others = code_pages & (kSimplified | kWansung | kTraditional | kJohab);
    scores.push_back(serves ? (others ? 1 : 3) : 0);
  }
  return scores;
}

TEST_F(Substitution, TheAsianSelectorScoresEachFaceForItsLanguage) {
  const SystemFontList fonts(kFontFilesOnly);
  const test::TempFolder folder;
  const std::vector<int> judged = JapaneseScores(fonts, folder);
  ASSERT_EQ(static_cast<int>(judged.size()), fonts.getFontTableLength());
  AsianFontSelector asian(fonts);
  asian.selectLanguage(kAsianJapanese);
  int serving = 0;
  for (int i = 0; i < asian.size(); ++i) {
    if (judged[i] < 0) continue;
    EXPECT_EQ(asian.value(i), judged[i]) << fonts.getFont(i)->font->getFileName();
    serving += judged[i] > 0;
  }
  if (serving == 0) GTEST_SKIP() << "no Japanese face is installed";
}

// A list of given font files, each a usable entry.
class GivenFonts : public FontList {
 public:
  explicit GivenFonts(const std::vector<std::string>& files) {
    for (const std::string& file : files)
      fonts_.push_back(std::make_unique<font::TrueTypeFont>(file, font::kPlainFontIndex, true));
    for (size_t i = 0; i < files.size(); ++i) entries_.push_back({static_cast<int>(i), files[i], fonts_[i].get()});
  }
  int getFontTableLength() const override { return static_cast<int>(entries_.size()); }
  const SF_FONT* getFont(int position) const override { return &entries_[position]; }
  int findFont(const std::string& /*name*/) const override { return -1; }

 private:
  std::vector<std::unique_ptr<font::TrueTypeFont>> fonts_;
  std::vector<SF_FONT> entries_;
};

// A selector that takes every font of its list into the race.
class EverySelected : public WesternFontSelector {
 public:
  using WesternFontSelector::WesternFontSelector;
  void SelectAll() { selection_.assign(selection_.size(), kSelected); }
};

// Two faces of the same widths tie on the best width: the earlier one wins, unless only it is a symbol font. The
// symbol face is a copy of a text face whose PANOSE family is made Latin Symbol by fontTools.
TEST_F(Substitution, ATieOnTheBestWidthGoesToTheEarlierFaceUnlessOnlyItIsASymbolFont) {
  const std::string text_face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!FileExists(text_face)) GTEST_SKIP() << "DejaVu Sans is not installed";
  const test::TempFolder folder;
  const std::string symbol_face = folder.Path("symbol.ttf");
  ASSERT_TRUE(test::RunProgram("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" + text_face +
                               "'); f['OS/2'].panose.bFamilyType = 5; f.save('" + symbol_face + "')\"")
                  .Succeeded());
  const std::vector<unsigned short> widths(256, 600);
  struct Case {
    std::vector<std::string> files;
    int winner;
  };
  for (const Case& c :
       {Case{{symbol_face, text_face}, 1}, Case{{text_face, symbol_face}, 0}, Case{{text_face, text_face}, 0}}) {
    SCOPED_TRACE(c.files.front() + " first");
    const GivenFonts fonts(c.files);
    EverySelected selector(fonts);
    selector.SelectAll();
    EXPECT_EQ(selector.selectTheBestMean(1000, widths), c.winner);
  }
}

// Faces that say they are bold or regular and whose file may be gone by the time a step asks whether they are valid.
class FacesOfTwoStyles : public FontList {
 public:
  struct Face {
    bool bold, gone;
  };
  explicit FacesOfTwoStyles(const std::vector<Face>& faces) {
    for (size_t i = 0; i < faces.size(); ++i) {
      const std::string path = folder_.Write("face" + std::to_string(i) + ".ttf", Bytes(faces[i].bold));
      fonts_.push_back(std::make_unique<font::TrueTypeFont>(path, font::kPlainFontIndex, false));
      entries_.push_back({static_cast<int>(i), path, fonts_.back().get()});
      if (faces[i].gone) RemoveFile(path);
    }
  }
  int getFontTableLength() const override { return static_cast<int>(entries_.size()); }
  const SF_FONT* getFont(int position) const override { return &entries_[position]; }
  int findFont(const std::string& /*name*/) const override { return -1; }

 private:
  static std::string Bytes(bool bold) {
    constexpr uint16_t kBoldSelection = 0x0020, kRegularSelection = 0x0040;
    test::BigEndian os2;
    os2.U16(0).Zeros(60).U16(bold ? kBoldSelection : kRegularSelection).Zeros(22);
    return test::BuildFont({{"head", test::HeadTable(1000, false)},
                            {"hhea", test::HheaTable(600, 1)},
                            {"maxp", test::MaxpTable(1)},
                            {"OS/2", os2.Bytes()}});
  }
  const test::TempFolder folder_;
  std::vector<std::unique_ptr<font::TrueTypeFont>> fonts_;
  std::vector<SF_FONT> entries_;
};

// The steps that ask for a face of a given style answer as if every selected face had been asked whether it is
// valid; a face that is not valid is switched off when it is asked, and only the faces whose answer counts are.
TEST(WesternFontSelector, StyleStepsAskOnlyTheFacesWhoseValidityCounts) {
  using Face = FacesOfTwoStyles::Face;
  const Face bold{true, false}, gone_bold{true, true}, regular{false, false}, gone_regular{false, true};
  const std::vector<std::vector<Face>> lists = {
      {},
      {gone_bold},
      {bold, gone_bold},
      {gone_bold, regular, gone_regular, bold},
      {regular, bold},
      {gone_regular, bold},
      {bold, gone_regular, regular},
      {gone_regular, gone_bold, bold, regular},
  };
  for (size_t l = 0; l < lists.size(); ++l) {
    SCOPED_TRACE("list " + std::to_string(l));
    const FacesOfTwoStyles fonts(lists[l]);
    // The answers of asking every face in order.
    int first_valid_bold = -1;
    bool any_valid_bold = false, any_valid_other = false;
    for (size_t i = 0; i < lists[l].size(); ++i) {
      if (lists[l][i].gone) continue;
      if (lists[l][i].bold && first_valid_bold < 0) first_valid_bold = static_cast<int>(i);
      (lists[l][i].bold ? any_valid_bold : any_valid_other) = true;
    }
    EverySelected chooser(fonts);
    chooser.SelectAll();
    const int bold_word = static_cast<int>(kWesternBold);
    EXPECT_EQ(chooser.selectOneSelected_properties(bold_word), first_valid_bold);
    for (int i = 0; i < first_valid_bold; ++i) {
      // Faces before the one found: a bold one was asked and is gone; a regular one was not asked at all.
      EXPECT_EQ(chooser.value(i), lists[l][i].bold ? WesternFontSelector::kOff : WesternFontSelector::kSelected) << i;
    }
    EverySelected checker(fonts);
    checker.SelectAll();
    EXPECT_EQ(checker.check_properties_in_selected(bold_word, -1), any_valid_bold && !any_valid_other);
  }
}

TEST_F(Substitution, SelectorStepsOverTheInstalledFonts) {
  const SystemFontList fonts(kFontFilesOnly);
  ASSERT_GT(fonts.getFontTableLength(), 0);
  const int dejavu = fonts.findFont("DEJAVU SANS");
  ASSERT_GE(dejavu, 0);
  WesternFontSelector selector(fonts);
  // Upright faces agree with a request that is not italic; of them, those of the DejaVu Sans families stay.
  selector.selectCorrectProperties(0, false, kWesternItalic);
  const int selected = selector.unselectIfPSNameDoesntContains("DejaVuSans");
  std::set<std::string> chosen;
  for (int i = 0; i < selector.size(); ++i) {
    if (selector.value(i) == WesternFontSelector::kSelected) chosen.insert(fonts.getFont(i)->font->getPostScriptName());
  }
  EXPECT_FALSE(chosen.empty());
  EXPECT_EQ(chosen, UprightFacesNamed("DejaVuSans", fonts));
  EXPECT_EQ(selected, static_cast<int>(chosen.size()));
  WesternFontSelector copy(selector);
  EXPECT_EQ(copy.copyFrom(selector), selected);
  WesternFontSelector other(copy);
  other.clearFontSelection();
  EXPECT_EQ(other.synchronize(copy), selected);
  const SystemFontList elsewhere(kFontFilesOnly);
  WesternFontSelector foreign(elsewhere);
  EXPECT_THROW(foreign = selector, IncompatibleFontSelectorsException);
  EXPECT_GE(selector.selectTheBestName("DejaVuSans", selected), 0);

  AsianFontSelector asian(fonts);
  asian.selectLanguage(kAsianJapanese);
  asian.selectSimilarStyle(0);
  const int best = asian.selectBestValue();
  ASSERT_GE(best, 0);
  EXPECT_TRUE(fonts.getFont(best)->font->getCodePageRanges().hasJapaneseCodePage());
  EXPECT_TRUE(asian.checkFontForCharacterSet(best, {}));
  EXPECT_EQ(CodePointsOf({0xD83D, 0xDE00, 0xDC00, u'a'}), (std::vector<char32_t>{0x1F600, u'a'}));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

class Description final : public FontDescriptionSource {
 public:
  Description(std::u16string postscript, uint32_t code_pages)
      : postscript_(std::move(postscript)), pages_(code_pages) {}
  void getName(char* buffer, int, int, int) override { buffer[0] = 0; }
  void getNameW(char16_t* buffer, int capacity, int nameId, int) override {
    const std::u16string name = nameId == 6 ? postscript_ : u"";
    std::copy_n(name.c_str(), std::min<size_t>(name.size() + 1, capacity), buffer);
  }
  unsigned short getStyleBits() override { return 0x0020; }
  void getPanose(uint8_t* ten) override { std::fill_n(ten, 10, 0); }
  void getCodePageRanges(uint32_t* two) override { two[0] = pages_, two[1] = 0; }
  void getLatinWidths(uint16_t* widths) override { std::fill_n(widths, 62, 0); }

 private:
  std::u16string postscript_;
  uint32_t pages_;
};

// Names given in one of the two forms only: wide when `wide` is set, else as Windows ANSI bytes.
class NameOnly final : public FontDescriptionSource {
 public:
  NameOnly(std::u16string wide, std::string narrow) : wide_(std::move(wide)), narrow_(std::move(narrow)) {}
  void getName(char* buffer, int capacity, int, int) override {
    std::copy_n(narrow_.c_str(), std::min<size_t>(narrow_.size() + 1, capacity), buffer);
  }
  void getNameW(char16_t* buffer, int capacity, int, int) override {
    std::copy_n(wide_.c_str(), std::min<size_t>(wide_.size() + 1, capacity), buffer);
  }
  unsigned short getStyleBits() override { return 0; }
  void getPanose(uint8_t* ten) override { std::fill_n(ten, 10, 0); }
  void getCodePageRanges(uint32_t* two) override { two[0] = two[1] = 0; }
  void getLatinWidths(uint16_t* widths) override { std::fill_n(widths, 62, 0); }

 private:
  std::u16string wide_;
  std::string narrow_;
};

TEST(FontMatchRequest, NamesComeInEitherFormAndAsAtMost128BytesOfUtf8) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const std::u16string ideographs(60, u'\u660E');
  const struct {
    std::u16string wide;
    std::string narrow, utf8;
  } cases[] = {
      {u"", "Caf\xE9 \x80uro", "Caf\u00E9 \u20ACuro"},
      {u"Wide\u00E9", "Narrow", "Wide\u00E9"},
      {u"", "", ""},
      {ideographs, "", std::string(42 * 3, ' ')},
  };
  for (const auto& c : cases) {
    NameOnly source(c.wide, c.narrow);
    const std::string name = FontMatchRequest(&source).GetLocalizedName(4, 1033);
    if (c.wide == ideographs) {
      EXPECT_EQ(name.size(), c.utf8.size());
      EXPECT_EQ(ToUtf16(name), ideographs.substr(0, 42));
    } else {
      EXPECT_EQ(name, c.utf8) << c.narrow;
    }
  }
}

TEST_F(Substitution, MatchRequestsTakeTheWesternOrTheAsianPath) {
  Description latin(u"DejaVuSans-Bold", 0x00000001);
  FontMatchRequest western(&latin);
  bool is_western = false;
  unsigned properties = 0;
  const int chosen = western.SelectFont(is_western, properties);
  EXPECT_TRUE(is_western);
  ASSERT_GE(chosen, 0);
  const SystemFontList fonts(kFontFilesOnly);
  EXPECT_EQ(fonts.getFont(chosen)->font->getPostScriptName(), "DejaVuSans-Bold")
      << fonts.getFont(chosen)->font->getPostScriptName() << " " << western.postScriptName;

  // Two installed copies of one face are both found by the PostScript name, and neither by the family name.
  Description liberation(u"LiberationSerif-Bold", 0x00000001);
  FontMatchRequest twice(&liberation);
  const int copy = twice.SelectFont(is_western, properties);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(fonts.getFont(copy)->font->getPostScriptName(), "LiberationSerif-Bold");

  Description japanese(u"", 0x00020001);
  FontMatchRequest asian(&japanese);
  const int cjk = asian.SelectFont(is_western, properties);
  EXPECT_FALSE(is_western);
  EXPECT_EQ(asian.language, kAsianJapanese);
  ASSERT_GE(cjk, 0);
  EXPECT_TRUE(fonts.getFont(cjk)->font->getCodePageRanges().hasJapaneseCodePage());
}

}  // namespace
}  // namespace velmora
