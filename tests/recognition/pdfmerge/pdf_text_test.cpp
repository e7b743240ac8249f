// Born-digital PDF pages read through the exported calls: the text that comes out is judged against what pdftotext
// finds in the same file.
#include <velmora/batch.h>
#include <velmora/characters.h>
#include <velmora/image_files.h>
#include <velmora/languages.h>
#include <velmora/letters.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/settings/keys/output.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"
#include "image/image.h"
#include "imagefile/pdf/pdf_access.h"
#include "output/output.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/pdf_objects.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A page that a browser or an office suite prints and that is read end to end, recognition and merge, takes about
// 3 GB under the address sanitizer: beside the other sanitizer test processes such pages ran the machine out of
// memory. The other builds read them.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_MEMORY_IS_SANITIZED() GTEST_SKIP() << "about 3 GB under the address sanitizer"
#else
#define SKIP_WHERE_MEMORY_IS_SANITIZED()
#endif

// Two paragraphs of running text in a serif and a sans-serif face.
constexpr std::string_view kLetterPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Times-Roman findfont 12 scalefont setfont
72 760 moveto (The quarterly report describes how the northern office handled) show
72 745 moveto (its shipments during the winter, when several roads were closed) show
72 730 moveto (and the warehouse moved part of its stock to a second building.) show
/Helvetica findfont 11 scalefont setfont
72 700 moveto (Customers received their orders within four days on average,) show
72 686 moveto (while returns fell by nine percent compared with last year.) show
72 672 moveto (Questions about this summary go to the planning department.) show
showpage
)";

// Gives the small letters of every ToUnicode map of a file in qpdf's editable form each other's meaning: each
// letter's entry takes the meaning of the next small letter that the map holds.
constexpr std::string_view kPermuteToUnicode = R"(import re, sys
data = open(sys.argv[1], 'rb').read()
def permute(block):
    entry = re.compile(rb'<([0-9a-f]{2})><([0-9a-f]{2})><00(6[1-9a-f]|7[0-9a])>')
    found = entry.findall(block)
    meanings = [m[2] for m in found]
    rotated = meanings[1:] + meanings[:1]
    it = iter(rotated)
    return entry.sub(lambda m: b'<' + m.group(1) + b'><' + m.group(2) + b'><00' + next(it) + b'>', block)
parts = re.split(rb'(beginbfrange.*?endbfrange)', data, flags=re.S)
out = b''.join(permute(p) if p.startswith(b'beginbfrange') else p for p in parts)
open(sys.argv[2], 'wb').write(out)
)";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The words with a blank before and after each, so that a search finds whole words only.
std::string Joined(const std::vector<std::string>& words) {
  std::string text = " ";
  for (const std::string& word : words) text += word + " ";
  return text;
}

// The share of the judge's words that come out in the same order (a longest common subsequence of words).
double ShareInOrder(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  if (theirs.empty()) return 0;
  std::vector<int> previous(ours.size() + 1, 0);
  std::vector<int> current(ours.size() + 1, 0);
  for (const std::string& word : theirs) {
    for (size_t i = 0; i < ours.size(); ++i) {
      current[i + 1] = ours[i] == word ? previous[i] + 1 : std::max(current[i], previous[i + 1]);
    }
    std::swap(previous, current);
  }
  return static_cast<double>(previous.back()) / static_cast<double>(theirs.size());
}

std::string ScrambledWordsProgram();

class PdfText : public testing::Test {
 protected:
  std::string Shell(const std::string& command) const {
    const ProgramResult result = RunProgram("(" + command + ") 2>/dev/null", folder_.Path());
    EXPECT_TRUE(result.Succeeded()) << command;
    return result.output;
  }

  // Sets the PostScript page `source` with Ghostscript as NAME.pdf in the Liberation faces, rewrites its ToUnicode
  // maps with the editing program `edit` into edited.pdf, and gives the words that pdftotext reads in both, each laid
  // out as on the page: the truth first.
  std::pair<std::vector<std::string>, std::vector<std::string>> MapsEdited(const std::string& name,
                                                                           std::string_view source,
                                                                           std::string_view edit) {
    folder_.Write(name + ".ps", source);
    folder_.Write("edit.py", edit);
    Shell(
        "gs -q -dNOPAUSE -dBATCH -sFONTPATH=/usr/share/fonts/truetype/liberation -sDEVICE=pdfwrite "
        "-sOutputFile=" +
        name + ".pdf " + name + ".ps");
    Shell("qpdf --qdf --object-streams=disable " + name + ".pdf editable.pdf");
    Shell("python3 edit.py editable.pdf edited-qdf.pdf && fix-qdf edited-qdf.pdf > edited.pdf");
    return {Words(Shell("pdftotext -layout " + name + ".pdf -")), Words(Shell("pdftotext -layout edited.pdf -"))};
  }

  // Writes `source` as NAME.tex, sets it with pdflatex, and gives the words that pdftotext reads in NAME.pdf.
  std::vector<std::string> TexWords(const std::string& name, std::string_view source) {
    folder_.Write(name + ".tex", source);
    Shell("pdflatex -interaction=batchmode " + name + ".tex >/dev/null");
    return Words(Shell("pdftotext " + name + ".pdf -"));
  }

  // Adds `drawn` to the page of whole words placed in no order, sets it with ps2pdf as NAME.pdf, and gives the words
  // that pdftotext reads in it with `options`.
  std::vector<std::string> ScrambledPageWords(const std::string& name, const std::string& drawn,
                                              const std::string& options = "") {
    std::string program = ScrambledWordsProgram();
    program.insert(program.rfind("showpage"), drawn);
    folder_.Write(name + ".ps", program);
    Shell("ps2pdf " + name + ".ps " + name + ".pdf");
    return Words(Shell("pdftotext " + options + name + ".pdf -"));
  }

  // The text of the recognised page, a blank at every space and line end. With `searchable`, the page is also
  // written as a searchable PDF of that name.
  // With `text_only`, the loaded page keeps the description of its images but is read from its text layer alone.
  // With `onto_original`, the recognised text is laid onto the loaded file itself. `number` counts pages from 0.
  std::string Recognise(const std::string& pdf, const char* searchable = nullptr, bool text_only = false,
                        bool onto_original = false, int number = 0) {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImgFU8(0, folder_.Path(pdf).c_str(), &page, number), REC_OK);
    if (!page) return {};
    if (text_only) CPage::CheckHandle(page)->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
    if (preprocess_) {
      EXPECT_FALSE(Failed(kRecPreprocessImg(0, page)));
    }
    const RECERR recognised = kRecRecognizeU8(0, page, nullptr);
    EXPECT_FALSE(Failed(recognised)) << std::hex << recognised;
    if (searchable) {
      sts_DTxtDirectTxtFormat = DTXT_PDFIOT;
      EXPECT_FALSE(Failed(DoConvert2DTXT(&page, 1, II_CURRENT, folder_.Path(searchable).c_str())));
    }
    if (hocr_) {
      sts_DTxtDirectTxtFormat = DTXT_HOCR;
      EXPECT_FALSE(Failed(DoConvert2DTXT(&page, 1, II_CURRENT, folder_.Path(hocr_).c_str())));
    }
    if (onto_original) {
      const RECERR laid = DoMakePageSearchable(folder_.Path(pdf).c_str(), 0, &page, 1, II_CURRENT);
      EXPECT_FALSE(Failed(laid)) << std::hex << laid;
    }
    LETTER* letters = nullptr;
    int count = 0;
    std::u16string text;
    if (!Failed(kRecGetLetters(page, II_CURRENT, &letters, &count))) {
      for (int i = 0; i < count; ++i) {
        text += letters[i].code;
        if (letters[i].layout & POS_LINE_END) text += line_end_;
      }
      kRecFree(letters);
    }
    kRecFreeImg(page);
    return ToUtf8(text);
  }

  // Pages are read in this language alone from now on.
  static void ReadIn(LANGUAGES language) {
    LANG_ENA languages = {};
    languages[language] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  }

  // Prints NAME.html of the folder to NAME.pdf as a browser does: with its own head and foot lines unless `bare`.
  void PrintWithBrowser(const std::string& name, bool bare = false) const {
    // The browser refuses to start its sandbox for root.
    const std::string browser = std::string("chromium --headless --disable-gpu --no-first-run --disable-sync ") +
                                "--disable-background-networking --disable-component-update " +
                                (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir=" + folder_.Path("profile");
    Shell(browser + (bare ? " --no-pdf-header-footer" : "") + " --print-to-pdf=" + name + ".pdf file://" +
          folder_.Path(name + ".html"));
  }

  // Prints `html` with the browser, which draws its face as Type 3 fonts, to mapped.pdf, and strips the fonts' maps to
  // unmapped.pdf; sets `truth` to the words of the text layer of the file with its maps, as the judge reads them.
  void PrintByBrowserWithoutMaps(std::string_view html, std::vector<std::string>& truth);

  // Converts an office document of the folder to a PDF beside it.
  void ConvertWithOffice(const std::string& document) const {
    Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") + " --headless --convert-to pdf " +
          document + " >/dev/null");
  }

  // Sets a TeX page of ligatures that pdftotext cannot read and expects its words as `expected` says. Recognition
  // reads the apostrophe curly or straight; the words stand without it.
  void ExpectTexLigaturesRead(const std::string& name, std::string_view source,
                              const std::vector<std::string>& expected) {
    folder_.Write(name + ".tex", source);
    Shell("pdflatex -interaction=batchmode " + name + ".tex >/dev/null");
    ASSERT_LT(ShareInOrder(Words(Shell("pdftotext " + name + ".pdf -")), expected), 0.8)
        << "pdftotext reads the ligatures";
    std::vector<std::string> ours = Words(Recognise(name + ".pdf"));
    for (std::string& word : ours) {
      for (size_t at; (at = word.find("\u2019")) != std::string::npos;) word.replace(at, 3, "'");
    }
    EXPECT_EQ(ours, expected);
  }

  // The words that pdftotext reads in a PDF of the folder, without the marks it puts around right-to-left text.
  std::vector<std::string> JudgedWords(const std::string& pdf) const {
    std::string text = Shell("pdftotext " + pdf + " -");
    for (const std::string_view mark : {"\u202B", "\u202C"}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    }
    return Words(text);
  }

  // Reads a PDF of the folder and expects each of `symbols` in its text as often as pdftotext finds it there, at least
  // once. Returns the text read.
  std::string ExpectSymbolsAsJudged(const std::string& pdf, std::initializer_list<std::string_view> symbols) {
    const std::string theirs = Shell("pdftotext " + pdf + " -");
    const std::string ours = Recognise(pdf);
    const auto count = [](const std::string& text, std::string_view symbol) {
      int found = 0;
      for (size_t at = text.find(symbol); at != std::string::npos; at = text.find(symbol, at + 1)) ++found;
      return found;
    };
    for (const std::string_view symbol : symbols) {
      EXPECT_GT(count(theirs, symbol), 0) << symbol;
      EXPECT_EQ(count(ours, symbol), count(theirs, symbol)) << symbol << " in " << ours;
    }
    return ours;
  }

  // The page read from its text layer alone, and read from its pixels too, comes out as the given words.
  void ExpectWordsOnBothRoads(const std::string& pdf, const std::vector<std::string>& expected) {
    for (const bool without_pixels : {true, false}) {
      const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
      EXPECT_EQ(Words(Recognise(pdf)), expected) << (without_pixels ? "text layer alone" : "merged");
    }
  }

  // Sets `source` with xelatex as `name`.pdf, in which pdftotext finds the words of `text`, and reads it on both roads.
  void ExpectXelatexPageRead(const std::string& name, std::string_view source, const char* text) {
    folder_.Write(name + ".tex", source);
    Shell("xelatex -interaction=batchmode " + name + ".tex >/dev/null");
    const std::vector<std::string> truth = Words(text);
    ASSERT_EQ(Words(Shell("pdftotext " + name + ".pdf -")), truth);
    ExpectWordsOnBothRoads(name + ".pdf", truth);
  }

  // Prints a PostScript program to `name`.pdf with Ghostscript, and gives the words that pdftotext finds in it.
  std::vector<std::string> PrintPostScript(const std::string& name, std::string_view program) {
    folder_.Write(name + ".ps", program);
    Shell("ps2pdf " + name + ".ps " + name + ".pdf");
    return Words(Shell("pdftotext " + name + ".pdf -"));
  }

  // The browser's print of `html` gives on both roads the words that pdftotext finds in it, `word` among them.
  void ExpectBrowserPrintReadAsPdftotextReadsIt(const std::string& name, std::string_view html, const char* word) {
    folder_.Write(name + ".html", html);
    PrintWithBrowser(name, true);
    const std::vector<std::string> theirs = Words(Shell("pdftotext " + name + ".pdf -"));
    ASSERT_THAT(theirs, testing::Contains(word));
    ExpectWordsOnBothRoads(name + ".pdf", theirs);
  }

  StartedLibrary library_;
  // These tests judge what is read, not how fast: under the sanitizers on a busy machine a turned Arabic page takes
  // longer than the default time-out.
  const ScopedSetting<CIntSetting> no_time_out_{sts_Timeout, -1};
  TempFolder folder_;
  bool preprocess_ = false;     // the page is turned upright and cleaned before it is read
  const char* hocr_ = nullptr;  // the name of the hOCR document that the recognised page is also written to
  char16_t line_end_ = u' ';    // what the recognised text holds at the end of each line
};

// The texts of the words of an hOCR document.
std::vector<std::string> HocrWords(const std::string& document) {
  static constexpr std::string_view kWordStart = "class=\"ocrx_word\"";
  std::vector<std::string> words;
  for (size_t at = document.find(kWordStart); at != std::string::npos; at = document.find(kWordStart, at + 1)) {
    const size_t text = document.find('>', at) + 1;
    words.push_back(document.substr(text, document.find('<', text) - text));
  }
  return words;
}

TEST_F(PdfText, BornDigitalPageGivesTheTextThatPdftotextFinds) {
  folder_.Write("letter.ps", kLetterPage);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout letter.pdf -"));
  const std::vector<std::string> ours = Words(Recognise("letter.pdf", "searchable.pdf"));
  const double share = ShareInOrder(ours, theirs);
  EXPECT_GE(share, 0.995) << "ours: " << testing::PrintToString(ours);
  std::cout << "words in pdftotext order: " << share << "\n";
  RecordProperty("share_in_order", std::to_string(share));
  // The searchable PDF made from it holds its text once.
  const std::vector<std::string> written = Words(Shell("pdftotext -layout searchable.pdf -"));
  EXPECT_EQ(written.size(), theirs.size());
  EXPECT_GE(ShareInOrder(written, theirs), 0.995);
}

// No engine reads a page that is taken from its text layer: the text comes from the merge's parse alone.
TEST_F(PdfText, PageWithoutPixelsGivesItsTextLayerInReadingOrder) {
  folder_.Write("letter.ps", kLetterPage);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout letter.pdf -"));
  const std::vector<std::string> ours = Words(Recognise("letter.pdf", nullptr, true));
  const double share = ShareInOrder(ours, theirs);
  EXPECT_GE(share, 0.995) << "ours: " << testing::PrintToString(ours);
  EXPECT_EQ(ours.size(), theirs.size());
  std::cout << "words of the text layer in pdftotext order: " << share << "\n";
  RecordProperty("text_layer_share_in_order", std::to_string(share));
}

// A PDF that already carries its text, made searchable in place: every word of it is found once, not twice.
TEST_F(PdfText, SearchableOriginalKeepsItsTextOnce) {
  folder_.Write("letter.ps", kLetterPage);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout letter.pdf -"));
  Recognise("letter.pdf", nullptr, false, true);
  Shell("qpdf --check letter.pdf");
  const std::vector<std::string> written = Words(Shell("pdftotext -layout letter.pdf -"));
  std::string joined;
  for (const std::string& word : written) joined += word + " ";
  EXPECT_EQ(written.size(), theirs.size()) << joined;
  EXPECT_GE(ShareInOrder(written, theirs), 0.995);
}

// A drop capital as tall as three lines beside the first two. The searchable PDF gives every line of its text one
// size, by which readers tell its words apart: the drop capital's height ran the words of its line together.
constexpr std::string_view kDropCapitalPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Times-Bold findfont 40 scalefont setfont 72 720 moveto (M) show
/Times-Roman findfont 12 scalefont setfont
110 745 moveto (any years ago a small company began to print books) show
110 731 moveto (for the schools of the region, and its work spread far.) show
72 700 moveto (Its first catalogue listed forty titles in three languages.) show
showpage
)";

TEST_F(PdfText, SearchablePdfKeepsTheWordsBesideADropCapitalApart) {
  folder_.Write("drop.ps", kDropCapitalPage);
  Shell("ps2pdf drop.ps drop.pdf");
  const std::vector<std::string> ours = Words(Recognise("drop.pdf", "searchable.pdf"));
  ASSERT_EQ(ours.size(), 30U) << testing::PrintToString(ours);
  EXPECT_EQ(Words(Shell("pdftotext searchable.pdf -")), ours);
}

// A listing in a box and, beside it, a note of five lines of small type set solid: recognition reads each two lines
// of the note as one line of letters as tall as the listing's, so its letters cross the text layer's lines.
constexpr std::string_view kBoxedNotePage = R"(%!PS
<< /PageSize [842 595] >> setpagedevice
2 setlinewidth 40 200 moveto 760 0 rlineto 0 340 rlineto -760 0 rlineto closepath stroke
/Courier findfont 20 scalefont setfont
60 510 moveto (\\special{pdf:ann width 20bp height 20bp) show
80 486 moveto (<</Type /Annot /Subtype /Text) show
100 462 moveto (/Contents \(A text annotation...\)>>}) show
60 420 moveto (\\special{pdf:ann width 100bp height 100bp) show
80 396 moveto (<</Type /Annot /Subtype /FreeText) show
100 372 moveto (/Contents \(A free text annotation...\)>>}) show
60 348 moveto (\\vbox to 180bp{\\vss\\hbox{\\hss) show
80 324 moveto (\\special{pdf:ann width 360bp height 180bp) show
100 300 moveto (<</Subtype /Movie /Border [1 0 0] /T \(movie dummy\)) show
/Helvetica findfont 12 scalefont setfont
620 436 moveto (A free text) show
620 424 moveto (annotation) show
620 412 moveto (displays text) show
620 400 moveto (directly on the) show
620 388 moveto (page.) show
showpage
)";

// The note's font keeps its text: recognition misreading two of its lines as one says nothing against the font.
TEST_F(PdfText, ANoteOfSmallTypeBesideAListingKeepsItsText) {
  folder_.Write("note.ps", kBoxedNotePage);
  Shell("ps2pdf note.ps note.pdf");
  std::vector<std::string> theirs = Words(Shell("pdftotext note.pdf -"));
  ASSERT_THAT(theirs, testing::Contains("displays"));
  std::vector<std::string> ours = Words(Recognise("note.pdf"));
  std::ranges::sort(theirs);
  std::ranges::sort(ours);
  EXPECT_EQ(ours, theirs);
}

// Lines set as several PostScript programs space their words: letters spread by ashow, spaces widened by widthshow,
// words placed one by one, runs of spaces in a fixed-pitch face, and small print.
constexpr std::string_view kSpacedPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Times-Roman findfont 10 scalefont setfont
72 760 moveto (The official staff offered a difficult fluent reflection on the affluent fjord.) show
72 746 moveto (Prices: $12.50, 37%, \(note\) and [brackets] with a-b-c dashes.) show
/Helvetica findfont 7 scalefont setfont
72 730 moveto (Small print: terms and conditions apply to every shipment.) show
/Courier findfont 10 scalefont setfont
72 710 moveto (mono   spaced    text  with   gaps) show
/Times-Bold findfont 10 scalefont setfont
72 690 moveto (Word) show 100 690 moveto (spacing) show 140 690 moveto (by) show 155 690 moveto (moveto) show
/Times-Roman findfont 10 scalefont setfont
72 670 moveto 2 0 (Letterspaced words are spread wide here.) ashow
72 650 moveto 5 0 32 (Word spacing widened with widthshow.) widthshow
showpage
)";

// The same page as Ghostscript writes it for each PDF version, with its fonts left out or whole, and for the screen.
TEST_F(PdfText, GhostscriptPagesOfEveryVersionAndFontChoiceComeOut) {
  folder_.Write("spaced.ps", kSpacedPage);
  const std::pair<const char*, const char*> kWriters[] = {
      {"1.3", "-dCompatibilityLevel=1.3"},    {"1.5", "-dCompatibilityLevel=1.5"},
      {"2.0", "-dCompatibilityLevel=2.0"},    {"not-embedded", "-dEmbedAllFonts=false"},
      {"whole-fonts", "-dSubsetFonts=false"}, {"screen", "-dPDFSETTINGS=/screen"},
  };
  for (const auto& [name, options] : kWriters) {
    const std::string pdf = std::string(name) + ".pdf";
    Shell(std::string("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite ") + options + " -sOutputFile=" + pdf + " spaced.ps");
    const std::vector<std::string> theirs = Words(Shell("pdftotext -layout " + pdf + " -"));
    ASSERT_FALSE(theirs.empty()) << pdf;
    const std::vector<std::string> ours = Words(Recognise(pdf));
    EXPECT_EQ(ours.size(), theirs.size()) << pdf << ": " << testing::PrintToString(ours);
    EXPECT_GE(ShareInOrder(ours, theirs), 0.995) << pdf << ": " << testing::PrintToString(ours);
  }
}

// The written documents name each line's and word's font as pdffonts names it: the font's entry that the letters
// carry goes on with the font's record after its name, and the XML forms had written that record out with the name.
TEST_F(PdfText, XmlDocumentsNameTheTextLayersFontsByTheirNamesAlone) {
  folder_.Write("letter.ps", kLetterPage);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -dEmbedAllFonts=false -sOutputFile=letter.pdf letter.ps");
  std::vector<std::string> theirs = Words(Shell("pdffonts letter.pdf | tail -n +3 | cut -d' ' -f1"));
  std::ranges::sort(theirs);
  ASSERT_EQ(theirs, (std::vector<std::string>{"Helvetica", "Times-Roman"}));
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, folder_.Path("letter.pdf").c_str(), &page, 0), REC_OK);
  EXPECT_FALSE(Failed(kRecRecognizeU8(0, page, nullptr)));
  sts_DTxtDirectTxtFormat = DTXT_XMLCOORD;
  for (const auto& [schema, attribute] : {std::pair{1, "fontFace"}, std::pair{0, "ff"}}) {
    ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.DTxt.xml.XSD", schema), REC_OK);
    EXPECT_FALSE(Failed(DoConvert2DTXT(&page, 1, II_CURRENT, folder_.Path("page.xml").c_str())));
    const std::string names = Shell(std::string("iconv -f UTF-16 -t UTF-8 page.xml | grep -o ' ") + attribute +
                                    "=\"[^\"]*\"' | cut -d'\"' -f2 | sort -u");
    EXPECT_EQ(Words(names), theirs) << attribute << ": " << names;
  }
  kRecSetIntSettingU8(0, "Kernel.DTxt.xml.XSD", 1);
  sts_DTxtDirectTxtFormat = DTXT_TXTS;
  kRecFreeImg(page);
}

// A font of drawn glyphs that names only its letters, as a maker of symbol fonts may: the code 32 between the words
// draws nothing and stands for no character, and is the space all the same.
constexpr std::string_view kDrawnFontPage = R"(%!PS
8 dict begin /FontType 3 def /FontMatrix [.001 0 0 .001 0 0] def /FontBBox [0 0 1000 1000] def
/Encoding 256 array def 0 1 255 {Encoding exch /.notdef put} for Encoding 97 /a put Encoding 98 /b put
/CharProcs 3 dict def CharProcs begin /.notdef {} def
/a {0 0 moveto 500 0 lineto 500 500 lineto closepath fill} def /b {0 0 moveto 500 0 lineto 250 700 lineto closepath fill} def
end
/BuildGlyph {1000 0 0 0 1000 1000 setcachedevice exch /CharProcs get exch 2 copy known not {pop /.notdef} if get exec} def
/BuildChar {1 index /Encoding get exch get 1 index /BuildGlyph get exec} def
currentdict end /Drawn exch definefont pop
/Drawn findfont 20 scalefont setfont 72 700 moveto (abba baab ab) show
/Times-Roman findfont 12 scalefont setfont 72 660 moveto (Plain text under the drawn words.) show
showpage
)";

TEST_F(PdfText, TheUnnamedSpaceOfADrawnFontPartsItsWords) {
  const std::vector<std::string> theirs = PrintPostScript("drawn", kDrawnFontPage);
  ASSERT_THAT(theirs, testing::ElementsAre("abba", "baab", "ab", "Plain", "text", "under", "the", "drawn", "words."));
  ExpectWordsOnBothRoads("drawn.pdf", theirs);
}

// A typesetter that justifies by word spacing may draw a space inside a word and take its width back at once, as
// groff does after a kern: the page shows "three" and "measured", and so does pdftotext. Two such spaces in a row,
// each taken back, part no words either, as a maker of Persian text sets them where the letters of a word join. A
// space so taken back after white that already parts two words, as in the fourth line, still parts them. groff kerns
// a table's "Two" in Times and in Helvetica by a space that negative word and letter spacing take back until the "o"
// touches the "w", and "Toyota" and "AVA" so until the glyphs of the kerned pair overlap; the spaces of text set
// tight by letter spacing alone still part its words.
constexpr std::string_view kCancelledSpacePage = R"(%!PS
/Times-Roman findfont 12 scalefont setfont
72 700 moveto (Divers found ) show -2.9 0 32 (thr ee) widthshow ( broken piles near the north quay.) show
72 680 moveto (The depth was ) show -2.95 0 32 (measur ed) widthshow 1.5 0 32 ( twice in April, at low tide.) widthshow
72 660 moveto (Old men ) show -2.95 0 32 (mend  ed) widthshow ( the sails.) show
72 640 moveto (Three piles) show 9 0 rmoveto -2.9 0 32 ( leaned.) widthshow
/Times-Roman findfont 10 scalefont setfont
72 620 moveto (Week ) show -1 0 32 -0.8 0 (Tw o) awidthshow ( and ) show
/Helvetica findfont 10 scalefont setfont -0.48 0 32 -1.2 0 (Tw o) awidthshow
0 0 32 -0.5 0 ( tight set words stay apart.) awidthshow
72 600 moveto -0.68 0 32 -1.2 0 (To y) awidthshow (ota and ) show
/NewCenturySchlbk-Roman findfont 10 scalefont setfont -2.02 0 32 -0.75 0 (AV A) awidthshow
showpage
)";

TEST_F(PdfText, ASpaceWhoseWidthTheWordSpacingTakesBackPartsNoWords) {
  folder_.Write("cancelled.ps", kCancelledSpacePage);
  Shell("ps2pdf cancelled.ps cancelled.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext cancelled.pdf -"));
  ASSERT_THAT(theirs,
              testing::ElementsAre("Divers", "found", "three", "broken", "piles", "near", "the", "north", "quay.",
                                   "The", "depth", "was", "measured", "twice", "in", "April,", "at", "low", "tide.",
                                   "Old", "men", "mended", "the", "sails.", "Three", "piles", "leaned.", "Week", "Two",
                                   "and", "Two", "tight", "set", "words", "stay", "apart.", "Toyota", "and", "AVA"));
  ExpectWordsOnBothRoads("cancelled.pdf", theirs);
}

// groff's tables set a head as "Ke y" with word spacing that takes the space's width back; the glyph boxes, rounded
// outward to whole pixels, overlap by a pixel there, and the head came out as two words.
TEST_F(PdfText, AGroffTableKeepsTheWordsOfItsHeads) {
  folder_.Write("table.ms", ".TS\nbox;\nl l.\nKey\tValue\nA\t1\nB\t22\n.TE\n");
  Shell("groff -t -Tps table.ms > table.ps && ps2pdf table.ps table.pdf");
  ASSERT_THAT(Words(Shell("pdftotext table.pdf -")), testing::Contains("Key"));
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_THAT(Words(Recognise("table.pdf")), testing::IsSupersetOf({"Key", "Value", "22"}))
        << (without_pixels ? "text layer alone" : "merged");
  }
}

// Trade marks after the names they mark, in a font that the page encodes with a vector of its own: the text layer
// gives the sign, which came out as the letters "TM" that it is drawn with, run into the name.
constexpr std::string_view kTradeMarkPage = R"(%!PS
/Times-Roman findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall
/Encoding Encoding 256 array copy dup 153 /trademark put dup 169 /copyright put def
currentdict end /Marks exch definefont pop
/Marks findfont 14 scalefont setfont
72 700 moveto (Lanterns\231 light the marks of their makers \251 and their names on the page.) show
72 680 moveto (The Harbour\231 engine and the Meadow\231 reader stand beside them \251 too.) show
showpage
)";

TEST_F(PdfText, TradeMarkSignsKeepTheirSign) {
  const std::vector<std::string> theirs = PrintPostScript("marks", kTradeMarkPage);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"Lanterns\u2122", "Harbour\u2122", "\u00A9"}));
  ExpectWordsOnBothRoads("marks.pdf", theirs);
}

// Vulgar fractions after whole numbers: the text layer gives the fraction, which came out as digits about a solidus
// run into the number before it ("1½" as "11/2").
constexpr std::string_view kFractionPage = R"(%!PS
/Times-Roman findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall
/Encoding ISOLatin1Encoding def
currentdict end /Halves exch definefont pop
/Halves findfont 14 scalefont setfont
72 700 moveto (Stir in 1\275 cups of flour and \274 cup of sugar, then bake for \276 of an hour.) show
72 680 moveto (The shelf is 2\276 feet long and \275 foot deep; the screws are 1\274 inches.) show
showpage
)";

TEST_F(PdfText, VulgarFractionsKeepTheirCharacter) {
  const std::vector<std::string> theirs = PrintPostScript("fractions", kFractionPage);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"1\u00BD", "\u00BC", "2\u00BE"}));
  ExpectWordsOnBothRoads("fractions.pdf", theirs);
}

// Signs of arithmetic in a font that names itself for its symbols and places them with an encoding of its own: its
// minus stands where the Symbol font has a Greek capital, its plus where that font has a prime. The codes were once
// read through the Symbol font's table, and every sign came out as another.
constexpr std::string_view kOwnSymbolCodesPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Symbol findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall
/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for
Encoding 32 /space put Encoding 40 /parenleft put Encoding 41 /parenright put
0 1 9 { dup 48 add exch [/zero /one /two /three /four /five /six /seven /eight /nine] exch get Encoding 3 1 roll put } for
161 [/minus /plus /equal /multiply /notequal /lessequal /greaterequal /plusminus /divide /arrowright /infinity]
{ Encoding 2 index 3 -1 roll put 1 add } forall pop
currentdict end /MathSymbols exch definefont pop
/line { /y exch def 72 y moveto { dup type /stringtype eq { show } { findfont 13 scalefont setfont } ifelse } forall } def
[/Times-Roman (The balance after the transfer is ) /MathSymbols (3 \244 \(4 \242 2\) \243 18) /Times-Roman (.)] 760 line
[/Times-Roman (Each term is at most ) /MathSymbols (7 \241 2) /Times-Roman ( and never ) /MathSymbols (\245 0)
 /Times-Roman (, so the sum is ) /MathSymbols (\246 20) /Times-Roman (.)] 740 line
[/Times-Roman (The readings stay within ) /MathSymbols (\250 5) /Times-Roman ( of the mean, and ) /MathSymbols (9 \251 3 \243 3)
 /Times-Roman (.)] 720 line
[/Times-Roman (As the count grows it tends to ) /MathSymbols (\253) /Times-Roman (, and the ratio is ) /MathSymbols (\247 1)
 /Times-Roman (.)] 700 line
showpage
)";

TEST_F(PdfText, SignsOfAFontNamedForItsSymbolsKeepTheirMeaning) {
  const std::vector<std::string> theirs = PrintPostScript("signs", kOwnSymbolCodesPage);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"\u00D7", "\u2212", "\u2260", "\u2264", "\u00B1", "\u00F7", "\u221E,"}));
  ExpectWordsOnBothRoads("signs.pdf", theirs);
}

// A C listing printed by a2ps, whose Courier has an encoding of its own and no Unicode map, and whose spaces between
// words are set in Times: recognition reads the quoted space "' '" as one double quote over both quotes. That reading
// once changed the font's quote into a double quote everywhere, and stood as an extra letter between the two quotes.
constexpr std::string_view kQuotedSpaceListing = R"(/* quotes.c: counts the spaces of a file */
#include <stdio.h>
int main(void) {
    int c, spaces = 0;
    while ((c = getchar()) != EOF)
        if (c == ' ' || c == '\t') spaces++;
    printf("%d spaces\n", spaces);
    return 0;
}
)";

TEST_F(PdfText, AQuotedSpaceOfAListingKeepsItsQuotes) {
  folder_.Write("quotes.c", kQuotedSpaceListing);
  Shell("a2ps -q -o quotes.ps quotes.c 2>/dev/null && ps2pdf quotes.ps quotes.pdf");
  const std::string line = "if (c == \u2019 \u2019 || c == \u2019\\t\u2019) spaces++;";
  ASSERT_THAT(Shell("pdftotext quotes.pdf -"), testing::HasSubstr(line));
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_THAT(Recognise("quotes.pdf"), testing::HasSubstr(line)) << (without_pixels ? "text layer alone" : "merged");
  }
}

// A report with a footnote, a section of two columns, a ruled table of two columns and two rows, German, French,
// Greek and Russian words, and small print whose words recognition and the text layer both read whole, written by the
// office suite from its own document and again after a trip through its Word form, read page by page. The table's
// rules lie in the page's background layer: its rows were once read column by column. The merge once split
// "Afterwards" of the small print after its "Aft", where neither reading had a space.
constexpr std::string_view kReportOffice = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Sans" svg:font-family="'Liberation Sans'"/></office:font-face-decls>
<office:automatic-styles>
<style:style style:name="Sect1" style:family="section"><style:section-properties><style:columns fo:column-count="2"
 fo:column-gap="0.8cm"/></style:section-properties></style:style>
<style:style style:name="Small" style:family="paragraph"><style:text-properties fo:font-size="6pt" style:font-name="Sans"/>
</style:style>
<style:style style:name="Body" style:family="paragraph"><style:text-properties fo:font-size="11pt" style:font-name="Serif"/>
</style:style>
<style:style style:name="C1" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000"
 fo:padding="0.1cm"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:outline-level="1">Field Report on Efficient Offices</text:h>
<text:p text:style-name="Body">The official staff offered a difficult fluent reflection on the affluent fjord, and the
office's first floor was filled.<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>
<text:note-body><text:p>This footnote explains the figures in detail.</text:p></text:note-body></text:note> Afterwards
the shuffle of waffles continued.</text:p>
<text:section text:style-name="Sect1" text:name="S1">
<text:p text:style-name="Body">The river rose slowly during the night and by morning the lower fields were under water.
Farmers moved their cattle to the hills before noon, and the village waited for news from the valley.</text:p>
<text:p text:style-name="Body">In the town the council met to discuss the new bridge, which is expected to open next
spring if the weather allows the builders to work on it every day.</text:p>
</text:section>
<table:table table:name="Counts"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell table:style-name="C1"><text:p>Branch</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>Parcels</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="C1"><text:p>Quay</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>58</text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Small">Small print: terms and conditions apply to every shipment sent after the first of
March.</text:p>
<text:p text:style-name="Small">The official staff offered a difficult fluent reflection on the affluent fjord; the
office's first floor was filled and the flat roof fixed.</text:p>
<text:p text:style-name="Small">Afterwards the shuffle of waffles continued in the fifth office of the firm, with
fifty-five fluffy muffins.</text:p>
<text:p text:style-name="Body">Größe Übung straße für Äpfel; élève français à côté; Ελληνικά κείμενα εδώ; Русский текст
здесь.</text:p>
</office:text></office:body></office:document>
)";

// The report's section sets two short columns side by side above a footnote under the left one. Their producer writes
// them in reading order: the left column, the right one, then the footnote. pdftotext's own order reads such short
// columns line by line across the gutter, so the producer's order is the judge here. Whether the page is loaded at the
// resolution that its print asks for or coarser, the columns come out one after the other and the footnote after both.
TEST_F(PdfText, OfficeReportsComeOutWholeFromTheirOwnAndTheirWordForm) {
  folder_.Write("report.fodt", kReportOffice);
  const std::string office =
      "soffice -env:UserInstallation=file://" + folder_.Path("office") + " --headless --convert-to ";
  Shell(office + "pdf report.fodt >/dev/null && " + office + "docx report.fodt >/dev/null");
  Shell("mkdir word && " + office + "pdf --outdir word report.docx >/dev/null");
  constexpr int kChosenFromPrint = 0;
  for (const int dpi : {kChosenFromPrint, 300}) {
    const ScopedSetting<CIntSetting> resolution{sts_nPDFResolution, dpi};
    for (const std::string pdf : {"report.pdf", "word/report.pdf"}) {
      const int pages = std::stoi(Shell("pdfinfo " + pdf + " | sed -n 's/^Pages: *//p'"));
      for (int number = 0; number < pages; ++number) {
        const std::string range = " -f " + std::to_string(number + 1) + " -l " + std::to_string(number + 1) + " ";
        const std::string what = pdf + range + "at " + std::to_string(dpi) + " dpi";
        const std::vector<std::string> theirs = Words(Shell("pdftotext -raw" + range + pdf + " -"));
        ASSERT_FALSE(theirs.empty()) << what;
        const std::vector<std::string> ours = Words(Recognise(pdf, nullptr, false, false, number));
        EXPECT_EQ(ours.size(), theirs.size()) << what << testing::PrintToString(ours);
        EXPECT_GE(ShareInOrder(ours, theirs), 0.995) << what << testing::PrintToString(ours);
      }
    }
  }
}

// Business pages whose rules are drawn: their rules lie in the page's background layer, where the block scans never
// met them. A quote whose items stand under a rule below the heads "Item" and "Price" was read column by column,
// prices after the signature; a bank statement whose heads stand under an address and an account number, each in two
// columns, must keep its heads with the rows under them; a form whose fields are blanks drawn in one column must keep
// each label beside its filled-in value. Each page shows its strings in the order in which they are drawn, which is
// the judge; pdftotext checks that the page holds those words.
constexpr std::string_view kRuledPagesProlog = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 10 scalefont setfont
/t { moveto show } def
/r { /y exch def /x exch def dup stringwidth pop x exch sub y moveto show } def
/rule { 0.7 setlinewidth newpath moveto lineto stroke } def
)";

struct RuledPage {
  const char* name;
  std::string_view body;
};

constexpr RuledPage kRuledPages[] = {
    {"quote", R"(
(Harrow and Pike Carpentry) 72 720 t (18 Wheelwright Yard) 72 707 t (Dunmore DN3 8RR) 72 694 t
(We are pleased to quote for the supply and fitting of the items listed) 72 650 t
(below. Prices hold for sixty days from the date of this quote and) 72 637 t
(include delivery to the address above.) 72 624 t
(Item) 72 604 t (Price) 540 604 r 540 600 72 600 rule
(Cedar cladding boards) 72 584 t (2,140.00) 540 584 r
(Stainless fixings, boxed) 72 570 t (118.40) 540 570 r
(Breather membrane) 72 556 t (96.25) 540 556 r
(Labour, three days) 72 542 t (1,260.00) 540 542 r
540 532 380 532 rule (Total) 380 518 t (3,614.65) 540 518 r
(With kind regards,) 72 468 t (Imogen Harrow) 72 438 t
showpage
)"},
    {"statement", R"(
/Helvetica findfont 14 scalefont setfont (Quayside Savings Bank) 72 730 t
/Helvetica findfont 10 scalefont setfont
(Ms Orla Penhallow) 72 700 t (3 Gull Terrace, Tredannick) 72 687 t
(Sort code 30-92-41) 400 700 t (Account 55120873) 400 687 t
(Date) 72 663 t (Details) 140 663 t (Amount) 420 663 r (Balance) 540 663 r 540 659 72 659 rule
(02 Mar) 72 643 t (Opening balance) 140 643 t (880.12) 540 643 r
(06 Mar) 72 629 t (Card Hollyfield Bakery) 140 629 t (12.60) 420 629 r (867.52) 540 629 r
(11 Mar) 72 615 t (Transfer from Ansel Ward) 140 615 t (250.00) 420 615 r (1,117.52) 540 615 r
(19 Mar) 72 601 t (Standing order Rent) 140 601 t (640.00) 420 601 r (477.52) 540 601 r
540 591 72 591 rule
(Call us on the number overleaf if an entry looks wrong.) 72 561 t
showpage
)"},
    {"form", R"(
/Helvetica findfont 16 scalefont setfont (Application for a parking permit) 72 720 t
/Helvetica findfont 10 scalefont setfont
(Surname) 72 670 t (Ashcombe) 230 672 t 540 668 226 668 rule
(First names) 72 645 t (Delia Rose) 230 647 t 540 643 226 643 rule
(Address) 72 620 t (14 Orchard Row) 230 622 t 540 618 226 618 rule
(Town) 72 595 t (Kelbury) 230 597 t 540 593 226 593 rule
(Postcode) 72 570 t (KB7 2JT) 230 572 t 540 568 226 568 rule
(I declare that the information given above is correct.) 72 530 t
showpage
)"},
};

// The words of the strings that a page of the above draws, in the order drawn.
std::vector<std::string> DrawnWords(std::string_view body) {
  std::vector<std::string> words;
  for (size_t open = body.find('('); open != std::string_view::npos; open = body.find('(', open + 1)) {
    const size_t close = body.find(')', open);
    for (std::string& word : Words(std::string(body.substr(open + 1, close - open - 1)))) words.push_back(word);
  }
  return words;
}

TEST_F(PdfText, RuledBusinessPagesAreReadRowByRow) {
  for (const RuledPage& page : kRuledPages) {
    const std::string name = page.name;
    folder_.Write(name + ".ps", std::string(kRuledPagesProlog) + std::string(page.body));
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" + name + ".pdf " + name + ".ps");
    const std::vector<std::string> truth = DrawnWords(page.body);
    ASSERT_THAT(Words(Shell("pdftotext " + name + ".pdf -")), testing::UnorderedElementsAreArray(truth)) << name;
    const std::vector<std::string> ours = Words(Recognise(name + ".pdf"));
    EXPECT_EQ(ours.size(), truth.size()) << name << testing::PrintToString(ours);
    EXPECT_GE(ShareInOrder(ours, truth), 0.99) << name << testing::PrintToString(ours);
  }
}

// A table ruled all round in light gray, as office suites draw their borders, beside black text. Its rules are sought
// in the rendered page: binarized like a scan there, a rule that passes a cell of text was lost where the text set the
// threshold, so cells ran over two rows ("Summit canyon willow 3440 97.62 9953 781.98"). The cells must come out row
// by row, at each gray and rule width.
std::string LightlyRuledTable(std::span<const std::vector<std::string_view>> rows, double gray, double width) {
  constexpr int kLeft = 72, kTop = 700, kColumn = 115, kRow = 20;
  const int columns = static_cast<int>(rows.front().size()), bottom = kTop - kRow * static_cast<int>(rows.size());
  std::ostringstream page;
  page << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Times-Roman findfont 10 scalefont setfont\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      page << kLeft + 5 + kColumn * c << ' ' << kTop - kRow * static_cast<int>(r) - 14 << " moveto (" << rows[r][c]
           << ") show\n";
    }
  }
  page << gray << " setgray " << width << " setlinewidth\n";
  const auto rule = [&](int x1, int y1, int x2, int y2) {
    page << "newpath " << x1 << ' ' << y1 << " moveto " << x2 << ' ' << y2 << " lineto stroke\n";
  };
  for (int y = kTop; y >= bottom; y -= kRow) rule(kLeft, y, kLeft + kColumn * columns, y);
  for (int c = 0; c <= columns; ++c) rule(kLeft + kColumn * c, kTop, kLeft + kColumn * c, bottom);
  page << "showpage\n";
  return page.str();
}

TEST_F(PdfText, RowsOfATableRuledInLightGrayStayRows) {
  const std::vector<std::vector<std::string_view>> rows = {
      {"Item", "Region", "Count", "Price"},           {"Copper", "cobalt maple", "4180", "121.63"},
      {"Summit", "canyon willow", "3440", "97.62"},   {"River", "willow ember", "9953", "781.98"},
      {"River", "summit orchard", "3749", "606.13"},  {"Granite", "river river", "417", "666.69"},
      {"Harvest", "meadow summit", "8124", "567.29"}, {"Falcon", "meadow meadow", "7531", "976.37"},
      {"Violet", "harbor granite", "8206", "959.54"}, {"Willow", "ember silver", "6015", "562.89"}};
  std::string cells;
  for (const std::vector<std::string_view>& row : rows) {
    for (const std::string_view cell : row) cells += std::string(cell) + " ";
  }
  struct Rules {
    double gray, width;
  };
  for (const Rules rules : {Rules{0.5, 0.5}, Rules{0.6, 0.75}, Rules{0.7, 1.0}}) {
    folder_.Write("ruled.ps", LightlyRuledTable(rows, rules.gray, rules.width));
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=ruled.pdf ruled.ps");
    EXPECT_EQ(Joined(Words(Recognise("ruled.pdf"))), Joined(Words(cells)))
        << "gray " << rules.gray << ", width " << rules.width;
  }
}

// A footnote mark set close after a word's full stop, which recognition reads as a quote: the word that the office
// suite kerns by a hair before its last letter ("minut" "e.") once came out parted there.
// An office document in Liberation Serif with the given automatic styles and text.
// A sheet whose column heads are turned to read downward over a row of heads of its own: the turned labels end in
// that row's band, where the zone of the upright rows begins. Their ends were read there as words of their own
// ("Ma" and "ths" for "Maths"), and with the label read whole recognition's junk over those ends stood in the row
// ("Pupil z 8"). pdftotext, which writes every label whole, judges the letters.
constexpr std::string_view kTurnedHeadSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="turned" style:family="table-cell"><style:table-cell-properties style:rotation-angle="270"/><style:text-properties fo:font-size="7pt"/></style:style>
<style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="2cm"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Marks">
<table:table-row table:style-name="tall"><table:table-cell office:value-type="string"><text:p>Pupil</text:p></table:table-cell>
<table:table-cell table:style-name="turned" office:value-type="string"><text:p>Maths</text:p></table:table-cell>
<table:table-cell table:style-name="turned" office:value-type="string"><text:p>History</text:p></table:table-cell>
<table:table-cell table:style-name="turned" office:value-type="string"><text:p>Geography</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Ann</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="8"><text:p>8</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Bo</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="9"><text:p>9</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)";

// The characters of a text apart from its blanks, sorted: two readings with the same letters in any order and spacing.
std::string SortedCharacters(const std::string& text) {
  std::string letters;
  for (const std::string& word : Words(text)) letters += word;
  std::ranges::sort(letters);
  return letters;
}

TEST_F(PdfText, LabelsTurnedOverAHeadRowAreReadWhole) {
  folder_.Write("marks.fods", kTurnedHeadSheet);
  ConvertWithOffice("marks.fods");
  const std::string theirs = Shell("pdftotext marks.pdf -");
  const std::vector<std::string> labels = {"Maths", "History", "Geography"};
  for (const std::string& label : labels) ASSERT_THAT(Joined(Words(theirs)), testing::HasSubstr(" " + label + " "));
  for (const bool without_pixels : {true, false}) {
    SCOPED_TRACE(without_pixels ? "text layer alone" : "merged");
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::string ours = Recognise("marks.pdf");
    for (const std::string& label : labels) EXPECT_THAT(Joined(Words(ours)), testing::HasSubstr(" " + label + " "));
    EXPECT_EQ(SortedCharacters(ours), SortedCharacters(theirs)) << ours;
  }
}

// A drawing's note set at a tilt: the text layer stands its letters level on the line's axis, and recognition read the
// tilted glyphs as junk beside them ("ave"). pdftotext writes the note's letters in pieces, but the same letters.
constexpr std::string_view kTiltedNoteDrawing = R"fodg(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.graphics">
<office:body><office:drawing><draw:page draw:name="p1">
<draw:rect svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="2cm"><text:p>Start</text:p></draw:rect>
<draw:frame svg:x="2cm" svg:y="12cm" svg:width="8cm" svg:height="3cm" draw:transform="rotate (0.5236) translate (2cm 15cm)">
<draw:text-box><text:p>Tilted note</text:p></draw:text-box></draw:frame>
</draw:page></office:drawing></office:body></office:document>
)fodg";

TEST_F(PdfText, ANoteSetAtATiltIsReadOnce) {
  folder_.Write("tilted.fodg", kTiltedNoteDrawing);
  ConvertWithOffice("tilted.fodg");
  const std::string theirs = Shell("pdftotext tilted.pdf -");
  ASSERT_EQ(SortedCharacters(theirs), SortedCharacters("Start Tilted note"));
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::string ours = Recognise("tilted.pdf");
    EXPECT_EQ(SortedCharacters(ours), SortedCharacters(theirs))
        << (without_pixels ? "text layer alone" : "merged") << ours;
  }
}

// Blanks typed as underscores after a label draw their own short line, which the page's line finder takes for a
// rule: as dashes drawn over a rule they turned into spaces, and the form lost them.
constexpr std::string_view kTypedBlanksPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica findfont 11 scalefont setfont
72 760 moveto (Application for a library card) show
72 730 moveto (Surname: Hartley) show
72 710 moveto (Office use only: ____) show
72 690 moveto (Signature: __________ Date: ______) show
0.7 setlinewidth 72 660 moveto 400 660 lineto stroke
72 662 moveto (Approved ____________________________) show
showpage
)";

TEST_F(PdfText, UnderscoresThatDrawTheirOwnLineStayText) {
  folder_.Write("blanks.ps", kTypedBlanksPage);
  Shell("ps2pdf blanks.ps blanks.pdf");
  ASSERT_THAT(Shell("pdftotext blanks.pdf -"), testing::HasSubstr("Signature: __________ Date: ______"));
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_THAT(Joined(Words(Recognise("blanks.pdf"))),
                testing::HasSubstr(" Hartley Office use only: ____ Signature: __________ Date: ______ Approved "))
        << (without_pixels ? "text layer alone" : "merged");
  }
}

std::string OfficeDocument(std::string_view styles, std::string_view text) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Serif" svg:font-family="'Liberation Serif'"/></office:font-face-decls>
<office:automatic-styles>)") +
         std::string(styles) + "</office:automatic-styles>\n<office:body><office:text>\n" + std::string(text) +
         "</office:text></office:body></office:document>\n";
}

// The office suite draws the letters that a line's font lacks in a fallback font, after the rest of the line and
// each apart from the next: the Vietnamese letters of a Latin face, or every letter of a Greek line, whose spaces and
// stops the line's own font draws alone. The words that they complete, and the stops after them, stay in place on
// both roads, as pdftotext reads them.
TEST_F(PdfText, LettersOfAFallbackFontStayInTheirWords) {
  const std::pair<const char*, std::string_view> kLines[] = {
      {"C059", "Chi phí xây dựng ước tính khoảng năm mươi tỷ đồng, người dân gửi ý kiến đến ủy ban."},
      {"Caladea",
       "Η βόρεια αποβάθρα μετρήθηκε δύο φορές τον Απρίλιο, με άμπωτη και με πλημμυρίδα. Οι δύτες βρήκαν τρεις "
       "σπασμένους πασσάλους κοντά στη θέση επτά, και η λάσπη ανύψωσε τον πυθμένα."},
  };
  for (const auto& [face, text] : kLines) {
    SCOPED_TRACE(face);
    folder_.Write("fallback.fodt",
                  OfficeDocument(std::string(R"(<style:style style:name="Body" style:family="paragraph">
<style:text-properties fo:font-size="12pt" fo:font-family=")") +
                                     face + "\"/></style:style>\n",
                                 "<text:p text:style-name=\"Body\">" + std::string(text) + "</text:p>\n"));
    ConvertWithOffice("fallback.fodt");
    const std::vector<std::string> expected = Words(std::string(text));
    ASSERT_EQ(Words(Shell("pdftotext fallback.pdf -")), expected);
    ASSERT_THAT(Shell("pdffonts fallback.pdf"), testing::HasSubstr(face)) << "the line's own font is not used";
    ExpectWordsOnBothRoads("fallback.pdf", expected);
  }
}

const std::string kFootnoteOffice = OfficeDocument(
    R"(<style:style style:name="Body" style:family="paragraph"><style:text-properties fo:font-size="12pt" style:font-name="Serif"/>
</style:style>
)",
    R"(<text:p text:style-name="Body">Researchers measured the flow of water through 37 different filters and reported an average
throughput of 4.25 litres per minute.<text:note text:note-class="footnote"><text:note-citation>1</text:note-citation>
<text:note-body><text:p>Footnote number 1 explains the offline figures.</text:p></text:note-body></text:note></text:p>
)");

TEST_F(PdfText, WordsBeforeAFootnoteMarkStayWhole) {
  folder_.Write("notes.fodt", kFootnoteOffice);
  ConvertWithOffice("notes.fodt");
  const std::vector<std::string> theirs = Words(Shell("pdftotext notes.pdf -"));
  ASSERT_THAT(theirs, testing::Contains("minute.1"));
  ExpectWordsOnBothRoads("notes.pdf", theirs);
}

// A label that the office suite turns a quarter in a paragraph of its own, between upright paragraphs, stands
// across the place where the page's zones meet; it was cut there into "Margi" and "n note", read apart.
TEST_F(PdfText, ALabelTurnedBetweenParagraphsStaysWhole) {
  folder_.Write(
      "turned.fodt",
      OfficeDocument(
          R"(<style:style style:name="Body" style:family="paragraph"><style:text-properties fo:font-size="11pt" fo:font-family="Gentium"/>
</style:style><style:style style:name="Small" style:family="paragraph"><style:text-properties fo:font-size="6pt" fo:font-family="Gentium"/>
</style:style><style:style style:name="Turned" style:family="text"><style:text-properties style:text-rotation-angle="90" fo:font-size="9pt"/>
</style:style>
)",
          R"(<text:p text:style-name="Body">Readings from the third week were lost when the logbook fell into the harbour, so the
table gives the remaining weeks only.</text:p><text:p text:style-name="Body">Approved.</text:p>
<text:p text:style-name="Body">Pending</text:p><text:p text:style-name="Body">Signed</text:p>
<text:p text:style-name="Small">Printed for internal circulation only; figures may change before the final edition.</text:p>
<text:p text:style-name="Body"><text:span text:style-name="Turned">Margin note</text:span></text:p>
<text:p text:style-name="Body">Observer: Marlow</text:p><text:p text:style-name="Body">Station: Kestrel</text:p>
)"));
  ConvertWithOffice("turned.fodt");
  ASSERT_THAT(Words(Shell("pdftotext turned.pdf -")), testing::IsSupersetOf({"Margin", "note", "Observer:"}));
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::vector<std::string> words = Words(Recognise("turned.pdf"));
    EXPECT_THAT(words, testing::IsSupersetOf({"Margin", "note", "Observer:", "Marlow"}))
        << (without_pixels ? "text layer alone" : "merged");
    EXPECT_THAT(words, testing::Not(testing::Contains("n"))) << (without_pixels ? "text layer alone" : "merged");
  }
}

// TeX sets a footnote's number small and raised at the start of the note, with no gap before the note's first word:
// only its size and height part the two, as they do for pdftotext. The merged page read "1After" and "2Another".
constexpr std::string_view kTexFootnotes = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
The survey went out in spring\footnote{After the mark comes the text of the note.} and most answers came back
within a month\footnote{Another note, with words of its own.} of the first letter.
\end{document}
)";

// Notes that open with a word of one letter, too short for the word check to speak for the gap after the mark.
constexpr std::string_view kTexShortFootnotes = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
Some text.\footnote{A note.} More text follows here.\footnote{I think so.}
\end{document}
)";

TEST_F(PdfText, TexFootnoteMarksStandApartFromTheNotesFirstWord) {
  const std::vector<std::string> theirs = TexWords("notes", kTexFootnotes);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"1", "After", "2", "Another"}));
  ExpectWordsOnBothRoads("notes.pdf", theirs);
  const std::vector<std::string> short_notes = TexWords("short", kTexShortFootnotes);
  ASSERT_THAT(short_notes, testing::IsSupersetOf({"1", "A", "2", "I"}));
  ExpectWordsOnBothRoads("short.pdf", short_notes);
}

// A listing whose comments stand flush right, far from short lines of code, with its underscores drawn as rules: the
// image's zoning made a zone of each comment, read after the whole listing, while the text layer holds each comment on
// its line, as pdftotext's layout mode reads it.
constexpr std::string_view kTexListingComments = R"(\documentclass{article}
\usepackage[margin=0.75in]{geometry}
\pagestyle{empty}
\begin{document}
\ttfamily\obeylines\parindent=0pt
mode\_def epsonsq =\hfill\% Epson SQ 870 (360dpi)
\ \ mode\_param(proofing, 0)
\ \ mode\_param(pixels\_per\_inch, 360);
\ \ mode\_param(blacker, .7);
\ \ mode\_common\_setup ;
enddef ;
\% I could not quite get the diagonal to get as thin as the horizontal
\% lines, even pushing fillin up to 0.8. This printer tends to make
\% things lighter on lower resolutions so I compensate a little.
mode\_def epstypro =\hfill\% Epson Stylus Pro (360dpi)
\ \ mode\_param(pixels\_per\_inch, 360);
\ \ mode\_param(blacker, 0.2);
\ \ mode\_param(fillin, 0.8);
\ \ mode\_common\_setup ;
enddef ;
EpsonStylusPro := epstypro;
mode\_def epstyplo =\hfill\% Epson Stylus Pro (180dpi)
\ \ mode\_param(pixels\_per\_inch, 180);
\ \ mode\_param(blacker, .35);
\ \ mode\_common\_setup ;
enddef ;
\end{document}
)";

TEST_F(PdfText, ListingCommentsSetFlushRightAreReadOnTheirLines) {
  folder_.Write("listing.tex", kTexListingComments);
  Shell("pdflatex -interaction=batchmode listing.tex >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout listing.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"epsonsq", "SQ", "(180dpi)"}));
  ExpectWordsOnBothRoads("listing.pdf", theirs);
}

// Word ends that the text layer states and the page shows as a gap stand where the letters on either side differ in
// font or size: a raised footnote mark before the note's first word (the merged page read "*Requires"), typewriter
// words among roman ones, a quoted keyword before the next word; and a number stays whole.
constexpr std::string_view kTexWordEnds = R"(\documentclass{article}
\pagestyle{empty}
\renewcommand{\thefootnote}{\fnsymbol{footnote}}
\begin{document}
\section*{The \texttt{pdf:content} Special}
The \texttt{pdf:content} special is a 32-bit unsigned integer that stands apart from the text around
it.\footnote{Requires a reader that knows the special.} When the file omits `\texttt{\%\%BoundingBox:}' altogether,
you can determine one in another way, and the \texttt{pdf:bcolor} and \texttt{pdf:ecolor} specials colour it.
\end{document}
)";

TEST_F(PdfText, TextLayerWordEndsAcrossFontsAndNumbersStand) {
  const std::vector<std::string> theirs = TexWords("ends", kTexWordEnds);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"The", "pdf:content", "Special", "32-bit", "altogether,"}));
  ExpectWordsOnBothRoads("ends.pdf", theirs);
}

// A lone footnote mark is the only glyph of its font on the page. Small print has the page loaded at 600 dpi, where
// the font's box of an ordinary letter is as tall as large print at the default resolution: the mark's font was taken
// for large print whose few glyphs recognition reads better than the font's codes, and "appears.1" came out as
// "appears.!", "appears.2" as "appears.”".
constexpr std::string_view kTexLoneFootnote = R"(\documentclass[11pt]{article}
\pagestyle{empty}
\begin{document}
\setcounter{footnote}{NUMBER}
The following example shows some simple index commands and the index entries that they produce. The page
number refers to the page containing the text where the index command appears.\footnote{This is the
only note of the page, and it says no more than that.} Sometimes you want to put all such cross references in one
place, as the command of the preamble allows.
\end{document}
)";

// A landscape of sky, trees and a dark lake, for a page of photographs.
constexpr std::string_view kPhotograph = R"(%!PS
<< /PageSize [320 240] >> setpagedevice
0 1 239 { /y exch def y 240 div 0.3 mul 0.5 add 0.6 y 480 div sub 0.9 setrgbcolor 0 y 320 1 rectfill } for
0 1 40 { /k exch def k 7 mul 320 mod k 13 mul 120 mod 100 add moveto
  k 3 mod 0.1 mul 0.35 k 5 mod 0.05 mul 0.1 add setrgbcolor -12 -90 rlineto 24 0 rlineto closepath fill } for
0.05 0.15 0.1 setrgbcolor 0 0 320 70 rectfill
showpage
)";

// A page of photographs with a few short lines of text: one just above a picture, one just below it, a caption beside
// a picture, and the page number alone at the foot. The page holds too little text for its text layer to be read
// alone, and the image's zoning grew the pictures' zones over the lines next to them and took the page number for a
// speck: the merge lost all of those words.
constexpr std::string_view kTexPhotographs = R"(\documentclass{article}
\usepackage{graphicx}
\begin{document}
\noindent The previous page has been written as object three.\\
\includegraphics[width=\textwidth]{photo}\\
The last image has one page and two colours.\\
\includegraphics[width=0.5\textwidth]{photo}\\
\includegraphics[width=0.5\textwidth]{photo}\quad Figure two beside the picture.
\end{document}
)";

TEST_F(PdfText, ShortLinesBesidePhotographsAndThePageNumberAreKept) {
  folder_.Write("photo.ps", kPhotograph);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=png16m -r72 -sOutputFile=photo.png photo.ps");
  const std::vector<std::string> theirs = TexWords("photos", kTexPhotographs);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"previous", "colours.", "Figure", "1"}));
  EXPECT_THAT(Words(Recognise("photos.pdf")), testing::UnorderedElementsAreArray(theirs));
}

TEST_F(PdfText, ALoneFootnoteMarkKeepsTheFontsCode) {
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, false};
  for (const char* before : {"0", "1"}) {
    std::string source(kTexLoneFootnote);
    source.replace(source.find("NUMBER"), 6, before);
    folder_.Write("note.tex", source);
    Shell(
        "latex -interaction=batchmode note.tex >/dev/null && dvips -q note.dvi -o note.ps && ps2pdf note.ps note.pdf");
    const std::string marked = std::string("appears.") + std::to_string(std::stoi(before) + 1);
    ASSERT_THAT(Words(Shell("pdftotext note.pdf -")), testing::Contains(marked));
    EXPECT_THAT(Words(Recognise("note.pdf")), testing::Contains(marked));
  }
}

// A form of label and value pairs that pdflatex sets as a table of two columns, read as a table from the page's pixels;
// the small print over it has the page loaded at 600 dpi. Each line's word boxes reach down to where descenders end,
// while the table ends at the ink: the last row, without descenders, stuck out of it by more than the fixed margin,
// lost its own row and came out with the row above it ("Inspector: Berth: Maria Lindqvist East 14").
constexpr std::string_view kTexForm = R"(\documentclass[11pt]{article}
\pagestyle{empty}
\begin{document}
{\small Harbour Survey Quarterly}\par
\begin{tabular}{ll}
Name: & Oliver Brandt \\
Date: & 12 March 2026 \\
Account: & 40571 \\
Status: & Approved \\
Inspector: & Maria Lindqvist \\
Berth: & East 14 \\
\end{tabular}
\end{document}
)";

TEST_F(PdfText, TheLastRowOfATexFormKeepsARowOfItsOwn) {
  folder_.Write("form.tex", kTexForm);
  Shell("pdflatex -interaction=batchmode form.tex >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout form.pdf -"));
  ASSERT_THAT(theirs, testing::ElementsAre("Harbour", "Survey", "Quarterly", "Name:", "Oliver", "Brandt", "Date:", "12",
                                           "March", "2026", "Account:", "40571", "Status:", "Approved",
                                           "Inspector:", "Maria", "Lindqvist", "Berth:", "East", "14"));
  ExpectWordsOnBothRoads("form.pdf", theirs);
}

// The bullets of a list drawn from fonts that give them no character: the office suite's symbol font maps its bullet
// to a private code, and pdflatex's bitmap fonts name no Unicode at all. Recognition reads the dot as a star or a
// letter, which took the bullet's place on the merged page ("* First", "e First"); the dot is the bullet. The office
// list in 12 and 10 points is loaded at 450 and 600 dpi, where zoning in the image takes the bullets for specks apart
// from their lines: read as a column of their own, they all came before the first item.
TEST_F(PdfText, ListBulletsWithoutACharacterComeOutAsBullets) {
  const std::vector<std::string> items = {"First point of the list with some words",
                                          "Second point about the na\u00efve r\u00e9sum\u00e9",
                                          "Third point that ends the list"};
  std::string office_items, small_items, tex_items;
  for (const std::string& item : items) {
    office_items += "<text:list-item><text:p>" + item + "</text:p></text:list-item>";
    small_items += "<text:list-item><text:p text:style-name=\"Small\">" + item + "</text:p></text:list-item>";
    tex_items += "\\item " + item + "\n";
  }
  folder_.Write("office.fodt", OfficeDocument("", "<text:list>" + office_items + "</text:list>"));
  folder_.Write("small.fodt", OfficeDocument(R"(<style:style style:name="Small" style:family="paragraph">
<style:text-properties fo:font-size="10pt" style:font-name="Serif"/></style:style>)",
                                             "<text:list>" + small_items + "</text:list>"));
  ConvertWithOffice("office.fodt small.fodt");
  folder_.Write("tex.tex",
                "\\documentclass{article}\\usepackage[T1]{fontenc}\\usepackage[utf8]{inputenc}"
                "\\pagestyle{empty}\\begin{document}\\begin{itemize}" +
                    tex_items + "\\end{itemize}\\end{document}\n");
  Shell("pdflatex -interaction=batchmode tex.tex >/dev/null");
  // pdftotext gives the office bullet's private code, and the TeX bullet's slot in its font as a C1 control code;
  // laid out as on the page, it keeps each bullet before its item.
  for (const auto& [pdf, code] :
       {std::pair<std::string, std::string>{"office.pdf", "\uF095"}, {"small.pdf", "\uF095"}, {"tex.pdf", "\u0088"}}) {
    std::vector<std::string> theirs = Words(Shell("pdftotext -layout " + pdf + " -"));
    ASSERT_EQ(std::ranges::count(theirs, code), 3) << pdf << testing::PrintToString(theirs);
    std::ranges::replace(theirs, code, std::string("\u2022"));
    EXPECT_EQ(Words(Recognise(pdf)), theirs) << pdf;
  }
}

// Lists whose bullets come from a standard font that the file does not embed: the code stands for "•" in the font's
// encoding. The bullet is set larger than the list's text, so that its box reaches down into the next line, where the
// tops of that line's letters kept it from being seen as a dot, and the recogniser's "e" took the bullet's place.
constexpr std::string_view kBulletedListsReportlab = R"(import sys
from reportlab.platypus import SimpleDocTemplate, Paragraph, ListFlowable, ListItem
from reportlab.lib.styles import ParagraphStyle
body = ParagraphStyle("body", fontName="Helvetica", fontSize=8, leading=10)
story = []
for font in ("Helvetica", "Times-Roman"):
    story.append(Paragraph(sys.argv[1], body))
    story.append(ListFlowable([ListItem(Paragraph(item, body)) for item in sys.argv[2].split(",")],
                              bulletType="bullet", bulletFontName=font))
    story.append(Paragraph(sys.argv[3], body))
SimpleDocTemplate("lists.pdf").build(story)
)";

TEST_F(PdfText, ListBulletsOfAStandardFontKeepTheirCharacter) {
  const std::string before = "The list below names what the office checks before the winter comes.";
  const std::vector<std::string> items = {"Opening hours", "Reading rooms", "Children", "Archive and store"};
  const std::string after = "Drivers report each closed road to the office in the morning.";
  std::string list, expected;
  for (const std::string& item : items) {
    list += (list.empty() ? "" : ",") + item;
    expected += "\u2022 " + item + " ";
  }
  expected = before + " " + expected + after + " ";
  folder_.Write("draw_lists.py", kBulletedListsReportlab);
  Shell("/usr/bin/python3 draw_lists.py '" + before + "' '" + list + "' '" + after + "'");
  const std::string ours = ExpectSymbolsAsJudged("lists.pdf", {"\u2022"});
  EXPECT_EQ(Words(ours), Words(expected + expected));
}

// Three narrow columns set justified, their words spread farther apart than the gutter between the columns is wide.
// The first column is one paragraph whose last line is a single word, so that none of its lines shows the face's own
// word gap: measured from its stretched lines alone, the gutter looked no wider than a word gap, and every row was
// read on across all three columns.
constexpr std::string_view kStretchedColumns = R"(%!PS
/Times-Roman findfont 8 scalefont setfont
/width 161 def
/set { /s exch def moveto /n 0 def s { 32 eq { /n n 1 add def } if } forall
  width s stringwidth pop sub n div 0 32 s widthshow } def
/column { /lines exch def /x exch def /y 780 def
  lines 0 lines length 1 sub getinterval { x y 3 -1 roll set /y y 9.6 sub def } forall
  x y moveto lines lines length 1 sub get show } def
50 [(The river left the valley at) (dawn and ran past the mill where) (the miller kept his books in)
    (order for the winter market of) (the town below the old stone) (bridge.)] column
217 [(Every station on the line had a) (clock and a bench and a small) (garden where the porter grew)
     (beans in summer and read the) (paper to the passengers) (who waited there.)] column
384 [(Letters came twice a week from) (the coast with news of the) (harbour and the ships that)
     (waited there for the wind to) (turn before they could sail home) (again.)] column
showpage
)";

TEST_F(PdfText, JustifiedColumnsWiderSpacedThanTheirGuttersComeOutOneAfterTheOther) {
  folder_.Write("columns.ps", kStretchedColumns);
  Shell("ps2pdf columns.ps columns.pdf");
  ExpectWordsOnBothRoads(
      "columns.pdf",
      Words("The river left the valley at dawn and ran past the mill where the miller kept his books in order for the "
            "winter market of the town below the old stone bridge. Every station on the line had a clock and a bench "
            "and a small garden where the porter grew beans in summer and read the paper to the passengers who waited "
            "there. Letters came twice a week from the coast with news of the harbour and the ships that waited there "
            "for the wind to turn before they could sail home again."));
}

// Two columns of 10 point text under a heading, and under the left column only, in smaller print, a picture's caption
// and lower a footnote. Both are read after the right column, the caption first: moved one after the other behind
// the columns, the footnote had landed before the caption.
constexpr std::string_view kCaptionAndFootnote = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/line { moveto show } def
/Palatino-Bold findfont 18 scalefont setfont
(Harbour survey) 72 760 line
/Palatino-Roman findfont 10 scalefont setfont
0 1 5 { /i exch def (tides of the inner basin run slow) 72 720 i 13 mul sub line } for
0 1 5 { /i exch def (storms move the sand bars yearly) 308 720 i 13 mul sub line } for
0.6 setgray 72 520 215 90 rectfill 0 setgray
/Palatino-Roman findfont 9 scalefont setfont
(Figure two shows the depths) 72 506 line
/Palatino-Roman findfont 8 scalefont setfont
(1 Soundings at low water only) 72 90 line
showpage
)";

// A paragraph across the page in 12 point text over two columns of 10 point text, the left one in two paragraphs that
// reach lower than the right column. The left column's second paragraph is in the print of the column, smaller only
// than the paragraph across the page: it was taken for a footnote and read after the right column.
constexpr std::string_view kColumnGoesOnBelow = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/line { moveto show } def
/Bookman-Light findfont 12 scalefont setfont
0 1 2 { /i exch def (the survey began in spring once the ice had cleared from the channel) 72 760 i 16 mul sub line } for
/Bookman-Light findfont 10 scalefont setfont
0 1 4 { /i exch def (pilots took the launch out) 72 700 i 13 mul sub line } for
0 1 1 { /i exch def (divers found a silt bank) 72 620 i 13 mul sub line } for
0 1 3 { /i exch def (skippers report groundings) 308 700 i 13 mul sub line } for
showpage
)";

// The words of `line` repeated `times`.
std::string Repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += std::string(line) + " ";
  return text;
}

TEST_F(PdfText, SmallPrintUnderOneColumnIsReadAfterTheColumnsInItsOwnOrder) {
  struct Case {
    const char* name;
    std::string_view page;
    std::string words;
  };
  const Case cases[] = {
      {"notes", kCaptionAndFootnote,
       "Harbour survey " + Repeated("tides of the inner basin run slow", 6) +
           Repeated("storms move the sand bars yearly", 6) +
           "Figure two shows the depths 1 Soundings at low water only"},
      {"flow", kColumnGoesOnBelow,
       Repeated("the survey began in spring once the ice had cleared from the channel", 3) +
           Repeated("pilots took the launch out", 5) + Repeated("divers found a silt bank", 2) +
           Repeated("skippers report groundings", 4)},
  };
  for (const Case& drawn : cases) {
    const std::string name = drawn.name;
    folder_.Write(name + ".ps", drawn.page);
    Shell("ps2pdf " + name + ".ps " + name + ".pdf");
    SCOPED_TRACE(name);
    ExpectWordsOnBothRoads(name + ".pdf", Words(drawn.words));
  }
}

// A section of two short columns of an office page between two lines across it: the producer states no ascent for its
// font, whose letter boxes then stand taller than the lines of single-spaced text, so that the first line of the right
// column, higher on the page, touched the last line of the left one and ran on from it in the text layer. The text of
// the page is known, paragraph after paragraph.
// Two columns of an office page between paragraphs across the page: short ones with a wide gutter, and justified
// ones with a gutter narrower than twice the word gaps of their most stretched lines.
TEST_F(PdfText, OfficeColumnsComeOutOneAfterTheOther) {
  struct Case {
    const char* gap;
    const char* paragraph;
    std::vector<std::string> above, columns, below;
  };
  const std::vector<Case> cases = {
      {"1cm",
       "",
       {"The parish council publishes this short note on the state of the village green every spring."},
       {"The old oak near the pond was found to be hollow and will be made safe in June.",
        "New benches have been ordered for the path along the stream, and the broken gate by the school will be "
        "mended in May."},
       {"Anyone who would like to help with the planting of the new hedge should write to the clerk before the end "
        "of April."}},
      {"0.3cm",
       R"( fo:text-align="justify")",
       {"The annual report of the harbour board sets out what was done in the past year and what remains for the "
        "next one to do, over more than one line of text."},
       {"The river rose slowly during the night and by morning the lower fields were under water. Farmers moved "
        "their cattle to the hills before noon, and the road to the mill was closed until the evening.",
        "In the town the council met to discuss the new bridge, which is expected to open next spring if the "
        "weather allows the builders to work through the winter months without long breaks.",
        "The school library received a gift of four hundred books from a family that left the valley many years "
        "ago and now lives abroad."},
       {"This last paragraph runs across the whole width of the page, below both of the columns, and ends the "
        "article for today in a second line."}},
      // A gutter narrower than twice the gaps that justification spreads the words to.
      {"0.2cm",
       R"( fo:text-align="justify")",
       {"A short note on the year in the valley opens this page."},
       {"Shipping on the northern route was slow this winter because ice closed two of the ports for several weeks "
        "and the crews had to wait for the thaw before they could sail again with their cargo.",
        "The new warehouse near the station holds grain, timber and machine parts, and a rail siding now runs right "
        "up to its loading doors, so that the carts no longer block the road.",
        "Prices at the weekly market stayed steady, though eggs and butter cost a little more in the cold months than "
        "they did in autumn, when the farms had plenty to sell."},
       {"The end of the page comes here, in a paragraph set across the full width below the columns."}},
  };
  for (const Case& page : cases) {
    std::string text, truth;
    const auto add = [&](const std::vector<std::string>& paragraphs) {
      for (const std::string& paragraph : paragraphs) {
        text += R"(<text:p text:style-name="Body">)" + paragraph + "</text:p>\n";
        truth += paragraph + " ";
      }
    };
    add(page.above);
    text += R"(<text:section text:style-name="Columns" text:name="Columns">)";
    add(page.columns);
    text += "</text:section>\n";
    add(page.below);
    folder_.Write("columns.fodt",
                  OfficeDocument(std::string(R"(<style:style style:name="Columns" style:family="section">
<style:section-properties><style:columns fo:column-count="2" fo:column-gap=")") +
                                     page.gap + R"("/></style:section-properties></style:style>
<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties)" +
                                     page.paragraph + R"(/>
<style:text-properties fo:font-size="11pt" style:font-name="Serif"/></style:style>
)",
                                 text));
    ConvertWithOffice("columns.fodt");
    EXPECT_EQ(Words(Recognise("columns.pdf")), Words(truth)) << page.gap;
  }
}

// A line turned to read upward between two paragraphs, as pdflatex sets it: its words stand apart by their places
// alone, and recognition reads the turned letters across the page as stray marks.
TEST_F(PdfText, WordsOfALineTurnedUpwardKeepTheirSpaces) {
  for (const std::string phrase : {"Rotated words in the text", "Totals for the second year"}) {
    folder_.Write("turned.tex", R"(\documentclass{article}\usepackage{graphicx}\begin{document}
The committee reviewed the financial statements for the fiscal year and found that the office had spent less on
fuel than in the previous period.

\rotatebox{90}{)" + phrase + R"(}

Efficient workflows depend on reliable tools; the staff affirmed that the new scheduling software fulfilled most
of their requirements.
\end{document}
)");
    Shell("pdflatex -interaction=nonstopmode turned.tex >/dev/null");
    ASSERT_THAT(Shell("pdftotext turned.pdf -"), testing::HasSubstr(phrase));
    for (const bool without_pixels : {true, false}) {
      const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
      EXPECT_THAT(Recognise("turned.pdf"), testing::HasSubstr(phrase))
          << (without_pixels ? "text layer alone" : "merged");
    }
  }
}

// Mathematical symbols in running text, set by pdflatex in fonts whose Unicode maps name them: recognition knows no
// root, union or relation beyond ASCII and reads the nearest shape of its own ("d" for a root, "U" for a union), which
// once replaced the symbols of the text layer. Each comes out as often as pdftotext finds it.
TEST_F(PdfText, MathematicalSymbolsOfATexPageKeepTheTextLayersCodes) {
  folder_.Write("roots.tex", R"(\documentclass{article}\begin{document}
The numbers $\sqrt{2}$, $\sqrt{3}$ and $\sqrt{5}$ are irrational, while $\sqrt{4}$ is not.
For every $x \geq 1$ we have $\sqrt{x} \leq x$, and the sets $A \cup B$ and $A \cap B$ are defined as usual.
\end{document}
)");
  Shell("pdflatex -interaction=batchmode roots.tex >/dev/null");
  ExpectSymbolsAsJudged("roots.pdf", {"\u221A", "\u2264", "\u2265", "\u222A", "\u2229"});
}

// The floor and ceiling brackets of a TeX page beside maps and arrows, whose pieces the math font's codes name as
// digits and commas ("7\u2192" for a map): recognition reads the brackets as square ones or a floor's closing stem as
// "|", and in a symbol font that its other readings made doubtful these replaced the text layer's bracket ("\u230Ax|").
TEST_F(PdfText, FloorAndCeilingBracketsOfATexPageKeepTheTextLayersCodes) {
  for (const char* package : {"\\usepackage[T1]{fontenc}\\usepackage{charter}", "\\usepackage{mathptmx}"}) {
    folder_.Write("floors.tex", std::string("\\documentclass[12pt]{article}") + package + R"(\pagestyle{empty}
\begin{document}
The map $x \mapsto y$ sends each point to its image, and $f\colon a \mapsto b$ is another.
The floor $\lfloor x \rfloor$ and the ceiling $\lceil y \rceil$ of a number, with primes $f'$ and $g''$.
Long maps $u \longmapsto v$ are drawn wider, and hooks $p \hookrightarrow q$ too.
\end{document}
)");
    Shell("pdflatex -interaction=batchmode floors.tex >/dev/null");
    SCOPED_TRACE(package);
    ExpectSymbolsAsJudged("floors.pdf", {"\u230A", "\u230B", "\u2308", "\u2309"});
  }
}

// Arrows that TeX builds of pieces: the bar of a map (named "mapsto") before an arrow, a hook before or after one,
// and a minus sign that an arrow's shaft overlaps. pdftotext gives the bar as the digit of its code and the hook as a
// comma or a hyphen ("7\u2192", ",\u2192", "\u2190-"); recognition read the bar as "+", and a long arrow as a short
// one, which lost its minus sign. Each comes out as the one arrow it draws, the long ones apart from the short, in
// the Computer Modern, Times and Palatino math fonts.
TEST_F(PdfText, ArrowsThatTexBuildsOfPiecesComeOutAsOneArrow) {
  const std::vector<std::string> truth = Words(
      "The rule x \u21A6 y maps each point, u \u27FC v maps wider, and the hooks p \u21AA q and r \u21A9 s embed. "
      "Long arrows a \u27F6 b and c \u27F5 d lead on.");
  for (const char* package : {"", "\\usepackage{mathptmx}", "\\usepackage{pxfonts}"}) {
    folder_.Write("arrows.tex", std::string("\\documentclass[12pt]{article}") + package + R"(\pagestyle{empty}
\begin{document}
The rule $x \mapsto y$ maps each point, $u \longmapsto v$ maps wider, and the hooks $p \hookrightarrow q$ and
$r \hookleftarrow s$ embed.
Long arrows $a \longrightarrow b$ and $c \longleftarrow d$ lead on.
\end{document}
)");
    Shell("pdflatex -interaction=batchmode arrows.tex >/dev/null");
    ASSERT_THAT(Words(Shell("pdftotext arrows.pdf -")), testing::Contains("7\u2192")) << package;
    SCOPED_TRACE(package);
    ExpectWordsOnBothRoads("arrows.pdf", truth);
  }
}

// Check marks, a cross and a star of the dingbats font in a TeX page whose fonts carry no Unicode map: the embedded
// font names its glyphs as the dingbats font does ("a19" for the check mark), which pdftotext reads as their codes
// ("3"), and recognition as the nearest letters ("\u00A5" for the check mark, "W" for the heavy one).
TEST_F(PdfText, DingbatsOfAFontWithoutAUnicodeMapComeOutAsTheirCharacters) {
  const std::vector<std::string> theirs = TexWords("ding", R"(\pdfgentounicode=0
\documentclass{article}\usepackage{pifont}\pagestyle{empty}\begin{document}
\noindent Testing the first macro \ding{51}\\
Testing the second macro \ding{51} \ding{51} \ding{51}\\
Items to check: \ding{52} done, \ding{55} missing, \ding{72} starred.
\end{document}
)");
  ASSERT_THAT(theirs, testing::IsSupersetOf({"3", "4", "7", "H"}));
  ExpectWordsOnBothRoads("ding.pdf",
                         Words("Testing the first macro \u2713 Testing the second macro \u2713 \u2713 \u2713 "
                               "Items to check: \u2714 done, \u2717 missing, \u2605 starred."));
}

// A browser's price table in roubles, hryvnias and rupees: the page's face has none of the three signs, which the
// browser draws from a fallback font of a few glyphs. Recognition knows none of them and reads the nearest shape ("P"
// for the rouble, "%" for the rupee), which once replaced the signs of the text layer. Each comes out as often as
// pdftotext finds it.
TEST_F(PdfText, CurrencySignsOfABrowserPageKeepTheTextLayersCodes) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("prices.html",
                R"(<html><head><meta charset="utf-8"><style>body{font-family:'Liberation Sans';font-size:10pt}
td,th{border:1px solid #444;padding:2px 6px}</style></head><body>
<h2>Market prices</h2><table style="border-collapse:collapse">
<tr><th>Item</th><th>Moscow</th><th>Kyiv</th><th>Delhi</th></tr>
<tr><td>Bread</td><td>45 &#x20BD;</td><td>28 &#x20B4;</td><td>40 &#x20B9;</td></tr>
<tr><td>Milk</td><td>89 &#x20BD;</td><td>42 &#x20B4;</td><td>60 &#x20B9;</td></tr>
<tr><td>Cheese</td><td>320 &#x20BD;</td><td>210 &#x20B4;</td><td>450 &#x20B9;</td></tr></table>
<p>Prices are given for one loaf, one litre or one kilogram.</p></body></html>
)");
  PrintWithBrowser("prices", true);
  ExpectSymbolsAsJudged("prices.pdf", {"\u20BD", "\u20B4", "\u20B9"});
}

// A face that draws its "f" in other forms before some letters gives one text for several codes, as a face made by
// recognition from a scan does; taken for one, it made the page distrust the text layer of every font, and the
// Greek letters and signs of a mathematical font came out as what recognition saw in them ("oo" for the infinity).
TEST_F(PdfText, AlternatesOfALetterAreNoSignOfAFaceMadeByRecognition) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("alternates.html",
                R"(<html><head><meta charset="utf-8"><style>body{font-family:'Junicode Two Beta';font-size:11pt}
p{margin:2px 0} .m{font-family:'Latin Modern Math'}</style></head><body>
<p>The official staff offered fifty fluffy waffles to the efficient traffic officer at the fjord.</p>
<p>A difficult flight over the scaffold left the firefly and the coffee flask in the field.</p>
<p>Five final figures filled the fifth filter, and the suffix of the file flowed after it.</p>
<p>lantern <span class="m">&#x3B1;</span> meadow 31</p><p>orchard <span class="m">&#x3B2;</span> pebble 7</p>
<p>quarry <span class="m">&#x3B3;</span> ribbon 12</p><p>saddle <span class="m">&#x3C0;</span> tavern 45</p>
<p>upland <span class="m">&#x3A9;</span> vessel 8</p><p>willow <span class="m">&#x221E;</span> yarrow 66</p>
</body></html>
)");
  PrintWithBrowser("alternates", true);
  const std::vector<std::string> words = Words(Recognise("alternates.pdf"));
  for (const char* symbol : {"\u03B1", "\u03B2", "\u03B3", "\u03C0", "\u03A9", "\u221E"}) {
    EXPECT_NE(std::ranges::find(words, std::string(symbol)), words.end()) << symbol << " in " << Joined(words);
  }
  EXPECT_GE(ShareInOrder(words, Words(Shell("pdftotext alternates.pdf -"))), 0.98);
}

// A list whose bullets are katakana middle dots of a Japanese font, as a package's manual sets them
// before the names of Unicode blocks, on a page read in English: the dots came out as Latin middle dots, the plain
// form that the comparison with recognition gives them, where the font has many of them.
TEST_F(PdfText, KatakanaMiddleDotsOfAListKeepTheirCharacter) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  constexpr std::string_view kBlocks[] = {
      "Arabic",    "Armenian", "Balinese", "Bengali", "Bopomofo", "Braille",  "Buginese", "Buhid",    "Cherokee",
      "Coptic",    "Cypriot",  "Cyrillic", "Deseret", "Ethiopic", "Georgian", "Gothic",   "Greek",    "Gujarati",
      "Gurmukhi",  "Hangul",   "Hanunoo",  "Hebrew",  "Kannada",  "Khmer",    "Lao",      "Latin",    "Limbu",
      "Mongolian", "Myanmar",  "Ogham",    "Osmanya", "Runic",    "Shavian",  "Sinhala",  "Syriac",   "Tagalog",
      "Tagbanwa",  "Tamil",    "Telugu",   "Thaana",  "Thai",     "Tibetan",  "Tifinagh", "Ugaritic", "Vai"};
  std::string html = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"DejaVu Serif";font-size:10pt} .dot{font-family:"Noto Serif CJK JP"}</style></head>
<body><p>The blocks that the package names, one to a line:</p><div>)";
  for (const std::string_view block : kBlocks)
    html += "<span class=\"dot\">\u30FB</span> " + std::string(block) + "<br>";
  ExpectBrowserPrintReadAsPdftotextReadsIt("dots", html + "</div></body></html>", "\u30FB");
}

// Greek letters of a mathematics font in running text, on a page read in English: recognition knows no Greek letter
// and reads the nearest Latin shape ("e-TeX" for the epsilon of "ε-TeX", "ym" for "µm"), which once replaced the
// letters of the text layer. Each comes out as often as pdftotext finds it.
TEST_F(PdfText, GreekLettersOfATexPageReadInEnglishKeepTheTextLayersCodes) {
  folder_.Write("greek.tex", R"(\documentclass{article}\pagestyle{empty}\begin{document}
The extended engine $\varepsilon$-\TeX{} was written to add a few primitives, and its extensions are
now found in every modern engine. Since $\varepsilon$-\TeX{} keeps compatibility, a document written for
the old engine runs unchanged. The angle $\alpha$ is measured in degrees and the length in $\mu$m, and the
manual of $\varepsilon$-\TeX{} lists the new registers, where the $\varepsilon$-\TeX{} mode starts.
\end{document}
)");
  Shell("pdflatex -interaction=batchmode greek.tex >/dev/null");
  ExpectSymbolsAsJudged("greek.pdf", {"\u03B5-T", "\u03B1", "\u00B5m"});
}

// The angle brackets that TeX sets around the name of a syntax element, in a font whose Unicode map names them:
// recognition reads them as round brackets, which took their place on the merged page ("(object type spec)").
TEST_F(PdfText, AngleBracketsOfATexPageKeepTheTextLayersCodes) {
  const std::vector<std::string> theirs = TexWords("angles", R"(\documentclass{article}
\input glyphtounicode
\pdfgentounicode=1
\pagestyle{empty}
\begin{document}
The object is written as given when $\langle$object type spec$\rangle$ is not given, and
with contents $\langle$general text$\rangle$ and the attributes in $\langle$attr spec$\rangle$.
\end{document}
)");
  ASSERT_THAT(theirs, testing::IsSupersetOf({"\u27E8object", "spec\u27E9"}));
  ExpectWordsOnBothRoads("angles.pdf", theirs);
}

// The angle brackets of TeX's math fonts, embedded without a Unicode map by pdflatex or with one that leaves them out
// by Ghostscript: the fonts name them "angbracketleft" and "angbracketright", names that the Adobe lists do not hold,
// and pdftotext gives the letters of their codes ("ha, bi"); recognition read them as round brackets. Each comes out
// as the bracket it is, in the Computer Modern, Times and Palatino math fonts.
TEST_F(PdfText, AngleBracketsOfTexMathFontsComeOutAsAngleBrackets) {
  const std::string body = R"(\pagestyle{empty}\begin{document}
The pair $\langle a, b \rangle$ is written with angle brackets, and their mean $\langle E \rangle$ too.
\end{document}
)";
  const std::vector<std::string> truth =
      Words("The pair \u27E8a, b\u27E9 is written with angle brackets, and their mean \u27E8E\u27E9 too.");
  for (const char* package : {"", "\\usepackage{mathptmx}", "\\usepackage{pxfonts}"}) {
    const std::string source = "\\pdfgentounicode=0\n\\documentclass[12pt]{article}" + std::string(package) + body;
    folder_.Write("angles.tex", source);
    Shell("pdflatex -interaction=batchmode angles.tex >/dev/null");
    Shell(
        "latex -interaction=batchmode angles.tex >/dev/null && dvips -q angles.dvi -o angles.ps && "
        "ps2pdf angles.ps angles-gs.pdf");
    for (const char* pdf : {"angles.pdf", "angles-gs.pdf"}) {
      ASSERT_THAT(Words(Shell("pdftotext " + std::string(pdf) + " -")), testing::Contains("ha,")) << package << pdf;
      SCOPED_TRACE(std::string(package) + " " + pdf);
      ExpectWordsOnBothRoads(pdf, truth);
    }
  }
}

// A face with small capitals and superscripts of its own, whose map gives its small capitals as capitals: each such
// letter is a second code for the capital's text, as a face made by recognition from a scan would have, and the
// face was taken for one. Its letters then gave way to recognition's readings: "3d" for the superscript "3rd", and
// "Harbour Board" for what the page states as "HARBOUR BOARD".
TEST_F(PdfText, SmallCapitalsThatAFaceMapsToCapitalsKeepTheTextLayer) {
  ExpectXelatexPageRead(
      "capitals", R"(\documentclass[11pt]{article}
\usepackage{fontspec}
\setmainfont{Junicode Two Beta}
\pagestyle{empty}
\begin{document}
The survey began in the first week of March, when the tide tables allowed a full day of soundings along the outer
wall. Officials from the port office joined the crew on the second morning and affirmed that the old charts had
understated the silt by nearly half a metre. The dredged volume came to ten thousand cubic metres in the second season
and to twelve thousand in the 3\textsuperscript{rd} season, after the storms.

The work was led by Captain Ruth Alder of the \textsc{Harbour Board} and checked by two outside firms, with the
\textsc{Port Office} and the \textsc{Pilots}.
\end{document}
)",
      "The survey began in the first week of March, when the tide tables allowed a full day of soundings along the "
      "outer wall. Officials from the port office joined the crew on the second morning and affirmed that the old "
      "charts had understated the silt by nearly half a metre. The dredged volume came to ten thousand cubic metres "
      "in the second season and to twelve thousand in the 3rd season, after the storms. The work was led by Captain "
      "Ruth Alder of the HARBOUR BOARD and checked by two outside firms, with the PORT OFFICE and the PILOTS.");
}

// An office suite's page in EB Garamond with the face's own small capitals, which its map gives as the small letters
// that recognition reads them as, and ordinals raised as superscripts: the small capitals are second codes for texts
// of other codes, which made the face pass for one made by recognition, and the ordinals, read as signs, came out as
// "r*", "2™" and "3" for "1st", "2nd" and "3rd".
TEST_F(PdfText, SmallCapitalsAndSuperscriptsOfAnOfficePageKeepTheTextLayer) {
  folder_.Write("ordinals.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="F" svg:font-family="'EB Garamond'"/>
<style:font-face style:name="S" svg:font-family="'EB Garamond:smcp'"/></office:font-face-decls>
<office:styles><style:default-style style:family="paragraph"><style:text-properties style:font-name="F"
 fo:font-size="11pt"/></style:default-style></office:styles>
<office:automatic-styles>
<style:style style:name="Up" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>
<style:style style:name="Sc" style:family="text"><style:text-properties style:font-name="S"/></style:style>
</office:automatic-styles><office:body><office:text>
<text:p>The survey of the eastern shoal began in the first week of October, when the offshore wind had fallen.</text:p>
<text:p>The 1<text:span text:style-name="Up">st</text:span> transect and the 2<text:span text:style-name="Up">nd</text:span>
lay close to the fishing harbour; the 3<text:span text:style-name="Up">rd</text:span> crossed the shifting flats.</text:p>
<text:p>Officials of the <text:span text:style-name="Sc">Harbour Board</text:span> and the <text:span
 text:style-name="Sc">Pilots Guild</text:span> affirmed the figures, and the <text:span text:style-name="Sc">Coast
 Office</text:span> filed them.</text:p>
<text:p>Each depth was written in the log twice, and difficult readings were flagged for a second visit.</text:p>
</office:text></office:body></office:document>
)");
  ConvertWithOffice("ordinals.fodt");
  const std::vector<std::string> theirs = Words(Shell("pdftotext ordinals.pdf -"));
  for (const char* word : {"1st", "2nd", "3rd", "Harbour", "Office"}) ASSERT_THAT(theirs, testing::Contains(word));
  ExpectWordsOnBothRoads("ordinals.pdf", theirs);
}

// Ordinals that cairo raises with the face's own superscript letters, in a file whose fonts lost their Unicode maps:
// the raised letters state no character, and recognition misreads the small print, while the digit before them is
// stated. The digit stays: "3rd" came out "#c", as the raised letters took it along when they gave way to recognition.
TEST_F(PdfText, TheStatedDigitOfAnOrdinalWhoseRaisedLettersHaveNoMapStays) {
  // Around the ordinals, enough plain text that cairo sets it in a subset of its own, with an encoding that names its
  // letters, and the raised letters and ligatures in another.
  folder_.Write(
      "ordinals.markup",
      R"(The survey of the eastern shoal began in the first week of October, when the offshore wind had fallen.
The 1<span font_features="sups">st</span> transect and the 2<span font_features="sups">nd</span> lay close to the fishing harbour; the 3<span font_features="sups">rd</span> crossed the shifting flats.
Each depth was written in the log twice, and difficult readings were flagged for a second visit.
)");
  Shell(
      "pango-view --markup --font='EB Garamond 11' --width=900 --wrap=word --margin=60 -q --output=ordinals.pdf "
      "ordinals.markup && qpdf --qdf --object-streams=disable ordinals.pdf ordinals.qdf && "
      "sed 's#/ToUnicode [0-9]* 0 R##' ordinals.qdf > bare.qdf && fix-qdf bare.qdf > fixed.qdf && "
      "qpdf fixed.qdf bare.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext bare.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"transect", "harbour;"}));
  const std::vector<std::string> ours = Words(Recognise("bare.pdf"));
  for (const char* digit : {"1", "2", "3"}) {
    EXPECT_TRUE(std::ranges::any_of(ours, [&](const std::string& word) { return word.starts_with(digit); }))
        << digit << " in " << testing::PrintToString(ours);
  }
}

// Words of faces that xelatex slants by their matrix, set between upright words with the line's own spaces: the box
// of a slanted glyph reaches past its advance by the slant over its height, and the space after a slanted word was
// lost ("listthen", "macrois").
TEST_F(PdfText, WordsOfFacesSlantedByTheirMatrixKeepTheirSpaces) {
  ExpectXelatexPageRead(
      "slanted", R"(\documentclass[11pt]{article}
\usepackage{fontspec}
\setmainfont{DejaVu Serif}
\newfontfamily\slantmono[FakeSlant=0.25]{DejaVu Sans Mono}
\newfontfamily\slantsans[FakeSlant=0.3]{Liberation Sans}
\newfontfamily\slantserif[FakeSlant=0.2]{FreeSerif}
\pagestyle{empty}
\begin{document}
\noindent and {\slantmono code} is executed with {\slantsans list} then {\slantserif value} here.\\
the {\slantmono argument} of the {\slantsans macro} is {\slantserif given} twice.\\
{\small small {\slantmono words} set {\slantsans oblique} by {\slantserif matrix} alone.}\\
{\large large {\slantmono words} set {\slantsans oblique} by {\slantserif matrix} alone.}
\end{document}
)",
      "and code is executed with list then value here. the argument of the macro is given twice. small words "
      "set oblique by matrix alone. large words set oblique by matrix alone.");
}

// A word slanted by its matrix before an upright one, with spaces narrower than TeX's own: the head of the slanted
// word's last letter reaches over the space, the boxes of the two words touch, and the space was taken for no word's
// end ("theirspaces").
TEST_F(PdfText, ASlantedWordBeforeAnUprightOneKeepsTheSpaceBetweenThem) {
  ExpectXelatexPageRead(
      "leaning", R"(\documentclass[10pt]{article}
\usepackage{fontspec}
\setmainfont{Baskervald ADF Std}
\newfontfamily\slantcharter[FakeSlant=0.22]{Bitstream Charter}
\newfontfamily\slantbaskervald[FakeSlant=0.3]{Baskervald ADF Std}
\newfontfamily\slantberenis[FakeSlant=0.26]{Berenis ADF Pro}
\pagestyle{empty}\raggedright\parindent0pt\spaceskip=0.28em\relax
\begin{document}
a {\slantbaskervald quick} shade {\slantcharter covers} every {\slantberenis plain} stone.\par
the {\slantbaskervald oblique} letter {\slantcharter leans} into {\slantberenis its} right side.\par
{\large some {\slantbaskervald grey} words {\slantcharter lean} over {\slantbaskervald their} spaces.\par}
\end{document}
)",
      "a quick shade covers every plain stone. the oblique letter leans into its right side. some grey words lean "
      "over their spaces.");
}

// Words slanted steeply by their matrix before upright ones, in faces of other heights: the slanted word's box, and
// the head of its last letter, reach over the narrow space into the next word, and the space that both the text layer
// and recognition put there was lost where the text layer's letters took the place of recognition's ("acrossopen",
// "fieldswhere", "throughnarrow").
TEST_F(PdfText, SteeplySlantedWordsKeepTheSpacesAfterThem) {
  ExpectXelatexPageRead(
      "steep", R"(\documentclass[11pt]{article}
\usepackage{fontspec}
\setmainfont{Cardo}
\newfontfamily\slantcantarell[FakeSlant=0.4]{Cantarell}
\newfontfamily\slantaccanthis[FakeSlant=0.45]{Accanthis ADF Std}
\newfontfamily\slantdidot[FakeSlant=0.5]{GFS Didot}
\pagestyle{empty}\raggedright\parindent0pt\spaceskip=0.28em\relax
\begin{document}
cold {\slantcantarell winds} sweep {\slantaccanthis across} open {\slantdidot fields} where horses stand.\par
tired {\slantdidot horses} wait {\slantcantarell beside} wooden {\slantaccanthis fences} and streams.\par
{\large silver {\slantaccanthis streams} wind {\slantdidot through} narrow {\slantcantarell valleys} below.\par}
\end{document}
)",
      "cold winds sweep across open fields where horses stand. tired horses wait beside wooden fences and streams. "
      "silver streams wind through narrow valleys below.");
}

// Words slanted steeply by their matrix before upright ones with narrow spaces: the slanted word's last ascender
// leans over the gap past the next word's first letter, across both the text layer's box of that letter and
// recognition's ink of it. The space that the text layer states as a sure word end was lost, where recognition read
// the gap too ("bandpast") and where it took the two words for one ("toldabove", "kindover").
TEST_F(PdfText, ASpaceAfterALeaningAscenderStays) {
  struct Page {
    const char* name;
    const char* size;
    const char* main_face;
    const char* space;
    const char* body;
    const char* text;
  };
  const Page pages[] = {
      {"ascender", "11pt", "EB Garamond", "0.26em",
       R"({\slantgoudy shell} along {\slantgoudy band} past {\slantlinden stook} past {\slantgoudy hill} over\par
{\slantgaramond wild} behind {\slantgaramond fold} amid {\slantgaramond sand} from {\slantgoudy bold} above\par)",
       "shell along band past stook past hill over wild behind fold amid sand from bold above"},
      {"leaning", "10pt", "Goudy Bookletter 1911", "0.27em",
       R"({\slantgoudy shell} by {\slantgoudy sand} under {\slantlinden told} above {\slantgaramond mild} below\par
{\slantgoudy shell} under {\slantlinden held} over {\slantgoudy stook} along {\slantgoudy mild} amid\par
{\slantgoudy land} behind {\slantgoudy pearl} near {\slantlinden gold} along {\slantgoudy band} near\par
{\slantgaramond old} below {\slantlinden kind} over {\slantlinden steel} amid {\slantgoudy hold} amid\par)",
       "shell by sand under told above mild below shell under held over stook along mild amid land behind pearl "
       "near gold along band near old below kind over steel amid hold amid"},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    ExpectXelatexPageRead(page.name,
                          std::string(R"(\documentclass[)") + page.size + R"(]{article}
\usepackage{fontspec}
\setmainfont{)" + page.main_face +
                              R"(}
\newfontfamily\slantgoudy[FakeSlant=0.45]{Goudy Bookletter 1911}
\newfontfamily\slantlinden[FakeSlant=0.5]{Linden Hill}
\newfontfamily\slantgaramond[FakeSlant=0.42]{EB Garamond}
\pagestyle{empty}\raggedright\parindent0pt\spaceskip=)" +
                              page.space + R"(\relax
\begin{document}
)" + page.body + "\n\\end{document}\n",
                          page.text);
  }
}

// Words of a monospaced face that the text matrix of each word slants, each before an upright word. The box of a
// slanted letter holds its cell sheared, twice as wide as its ink: the code analysis took every letter of the face for
// one that recognition read at another size, found no letter on which the two readings agreed, and distrusted the
// whole face, so that recognition's misreadings stood ("hi 11") and its words ran together ("Landinto").
constexpr std::string_view kObliqueMonospacedWords = R"(import random
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont("Upright", "/usr/share/fonts/truetype/fonts-yrsa-rasa/Rasa-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Oblique", "/usr/share/fonts/truetype/arundina/ArundinaSansMono.ttf"))
slanted = "cold bold field gold hill kind land mild sand told wild".split()
upright = "above across along behind below beyond from into near over past under".split()
r = random.Random(4)
c = canvas.Canvas("oblique.pdf", pagesize=(612, 792))
for row in range(8):
    x, y = 72, 720 - 18 * row
    for pair in range(4):
        for word, face, slant in ((r.choice(slanted), "Oblique", 0.45), (r.choice(upright), "Upright", 0)):
            t = c.beginText()
            t.setFont(face, 11)
            t.setTextTransform(1, 0, slant, 1, x, y)
            t.textOut(word)
            c.drawText(t)
            x += pdfmetrics.stringWidth(word, face, 11) + 0.25 * 11
c.save()
)";

TEST_F(PdfText, AMonospacedFaceSlantedByItsMatrixIsTrusted) {
  folder_.Write("oblique.py", kObliqueMonospacedWords);
  Shell("/usr/bin/python3 oblique.py");
  const std::vector<std::string> theirs = JudgedWords("oblique.pdf");
  ASSERT_EQ(theirs.size(), 64u);
  ExpectWordsOnBothRoads("oblique.pdf", theirs);
}

// Steeply slanted words before upright ones with narrow spaces, in a monospaced face and a serif one, where the head of
// a slanted word's last letter leans over the space. The space that recognition read there starts where that ink
// ends, past the start of the next word, and was not taken for the space before it ("windfield"); where recognition
// ran the two words together, a piece of them that the dictionary knows said that no word ends inside it
// ("coldsilver").
TEST_F(PdfText, ASlantedWordRunIntoTheNextKeepsTheStatedSpace) {
  ExpectXelatexPageRead("steep", R"(\documentclass[12pt]{article}\usepackage{fontspec}\setmainfont{URW Bookman}
\newfontfamily\sla[FakeSlant=0.5]{TeX Gyre Pagella}
\newfontfamily\slb[FakeSlant=0.45]{Nimbus Mono PS}
\pagestyle{empty}\raggedright\spaceskip=0.27em\relax
\begin{document}\noindent {\slb fold} {\sla wild} {\slb bold} behind across {\slb kind} {\slb tired} {\sla band}\\
{\sla cold} {\slb held} {\slb kind} {\sla wind} {\sla field} {\slb wind} {\slb wild} over\\
{\slb sand} {\slb told} {\slb tired} {\slb told} past over {\sla sand} from\\
beyond along {\sla held} {\slb sand} {\slb fold} {\slb cold} silver {\slb bold}\\
{\slb hill} across {\slb hill} {\slb tired} {\sla land} from {\slb mild} {\slb silver}\\
\end{document}
)",
                        "fold wild bold behind across kind tired band cold held kind wind field wind wild over sand "
                        "told tired told past over sand from beyond along held sand fold cold silver bold hill across "
                        "hill tired land from mild silver");
}

// A face slanted steeply by its matrix for every other word of a page: the box of each of its letters leans back over
// the letter before it and forward over the one after, so that the text layer's letters, matched to recognition's by
// their boxes, seemed to disagree with it at every letter, and the whole face was dropped as having nothing to do with
// the page. The words that recognition misread or missed went with it ("silver", "distant", "ancient").
TEST_F(PdfText, AFaceSlantedByItsMatrixIsMatchedLetterByLetter) {
  ExpectXelatexPageRead(
      "sheared", R"(\documentclass[11pt]{article}
\usepackage{fontspec}
\setmainfont{EB Garamond}
\newfontfamily\slantlinden[FakeSlant=0.45]{Linden Hill}
\pagestyle{empty}\raggedright\parindent0pt
\begin{document}
{\slantlinden narrow} rivers {\slantlinden wooden} bridges {\slantlinden silver} waters {\slantlinden distant} hills\par
{\slantlinden quiet} meadows {\slantlinden golden} fields {\slantlinden winding} roads {\slantlinden shaded} lanes\par
{\slantlinden ancient} towers {\slantlinden hollow} trees {\slantlinden frozen} lakes {\slantlinden stony} paths\par
{\slantlinden misty} valleys {\slantlinden sleepy} towns {\slantlinden broken} walls {\slantlinden sunny} slopes\par
\end{document}
)",
      "narrow rivers wooden bridges silver waters distant hills quiet meadows golden fields winding roads shaded lanes "
      "ancient towers hollow trees frozen lakes stony paths misty valleys sleepy towns broken walls sunny slopes");
}

// Words of a face slanted by its matrix, each followed after a narrow space by an upright word, which recognition runs
// into the slanted word while reading every letter of both: the PDF's word end comes in only where its letters stand
// apart, and the box of the slanted word's last letter, leaning forward over the space, reaches past the first letter
// of the next word ("mildbehind", "wildunder").
TEST_F(PdfText, ASlantedWordReadIntoTheNextKeepsItsWordEnd) {
  ExpectXelatexPageRead(
      "leaning", R"(\documentclass[12pt]{article}
\usepackage{fontspec}
\setmainfont{Caladea}
\newfontfamily\slanted[FakeSlant=0.5]{Baskervald ADF Std}\let\sl\slanted
\pagestyle{empty}\parindent0pt\spaceskip=0.26em plus 0em minus 0em
\begin{document}
{\sl old} past {\sl field} into {\sl gold} amid {\sl bold} past\par
{\sl held} above {\sl sand} along {\sl old} near {\sl gold} along\par
{\sl gold} beyond {\sl field} near {\sl field} along {\sl mild} behind\par
{\sl held} amid {\sl bold} across {\sl cold} from {\sl held} from\par
{\sl gold} past {\sl mild} behind {\sl land} beyond {\sl told} across\par
{\sl band} under {\sl cold} across {\sl gold} near {\sl sand} amid\par
{\sl land} below {\sl kind} beyond {\sl hill} beyond {\sl band} along\par
{\sl land} past {\sl old} into {\sl held} from {\sl hold} behind\par
{\sl wind} along {\sl wild} behind {\sl fold} amid {\sl sand} from\par
{\sl wild} under {\sl gold} amid {\sl gold} under {\sl band} below\par
\end{document}
)",
      "old past field into gold amid bold past held above sand along old near gold along gold beyond field near field "
      "along mild behind held amid bold across cold from held from gold past mild behind land beyond told across "
      "band under cold across gold near sand amid land below kind beyond hill beyond band along land past old into "
      "held from hold behind wind along wild behind fold amid sand from wild under gold amid gold under band below");
}

// A form printed by a browser, its tick boxes and marks set as characters: recognition knows no ballot box, check mark
// or star and reads the nearest letters of its own ("O" or "C1" for a box), which once replaced them. Each comes out as
// often as pdftotext finds it.
TEST_F(PdfText, BoxesAndMarksOfAFormKeepTheTextLayersCodes) {
  folder_.Write("form.html", R"(<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><style>
body { font: 11pt 'Liberation Serif'; margin: 1in; }</style></head><body>
<p>Availability (tick all that apply)</p>
<p>&#x2610; Weekday mornings</p><p>&#x2610; Weekday evenings</p><p>&#x2611; Weekends</p>
<p>&#x2612; Driving licence held</p><p>&#x2610; First aid certificate</p>
<p>&#x2713; Reference checked &#x2605; Priority volunteer</p></body></html>)");
  PrintWithBrowser("form", true);
  const std::string ours = ExpectSymbolsAsJudged("form.pdf", {"\u2610", "\u2611", "\u2612", "\u2713", "\u2605"});
  EXPECT_EQ(Words(ours), JudgedWords("form.pdf"));
}

// A table of a font's glyphs, as a font's own documentation prints it: each row a code and a name in small
// monospaced type and the glyph in four faces of Latin Modern, whose subsets the file carries with Unicode maps.
// `draw` takes the file's name, the codes, and the columns' width and the places of the name, of the first glyph and
// of each further one, in points.
constexpr std::string_view kFontTableDrawing = R"(import cairo, unicodedata
def draw(pdf, codes, column_width, name_at, glyph_at, glyph_step):
    surface = cairo.PDFSurface(pdf, 595, 842)
    c = cairo.Context(surface)
    faces = [(cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL), (cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_NORMAL),
             (cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD), (cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)]
    for k, code in enumerate(codes):
        column, row = divmod(k, 32)
        left, y = 50 + column * column_width, 70 + row * 23
        c.select_font_face("Latin Modern Mono")
        c.set_font_size(8)
        c.move_to(left, y)
        c.show_text("%04X" % code)
        c.move_to(left + name_at, y)
        c.show_text(unicodedata.name(chr(code)).split()[-1].lower())
        for f, (slant, weight) in enumerate(faces):
            c.select_font_face("Latin Modern Roman", slant, weight)
            c.set_font_size(12)
            c.move_to(left + glyph_at + glyph_step * f, y)
            c.show_text(chr(code))
    surface.finish()
)";

// The font's rare glyphs, each once in each face, its name well apart. The recogniser misreads most such lone glyphs
// (an accented capital as its base letter, a dotted one as a digit), and one look at a glyph once replaced what the
// font's map says. Each glyph comes out as often as pdftotext finds it.
constexpr std::string_view kGlyphTable = R"(import subprocess
from fontTools.ttLib import TTFont
roman = subprocess.run(["fc-match", "-f", "%{file}", "Latin Modern Roman"], capture_output=True, text=True).stdout
held = TTFont(roman)["cmap"].getBestCmap()
codes = [code for code in list(range(0x0180, 0x0250)) + list(range(0x1E00, 0x1F00)) if code in held][:64]
draw("glyphs.pdf", codes, 270, 150, 30, 26)
)";

TEST_F(PdfText, RareGlyphsOfAFontTableKeepTheirUnicodeMapsText) {
  folder_.Write("glyphs.py", std::string(kFontTableDrawing) + std::string(kGlyphTable));
  Shell("/usr/bin/python3 glyphs.py");
  const std::vector<std::string> theirs = JudgedWords("glyphs.pdf");
  const std::string ours = Recognise("glyphs.pdf");
  // The glyphs are the judge's words of one character beyond ASCII, which it finds once in each face.
  const auto glyph = [](const std::string& word) {
    const std::u16string wide = ToUtf16(word);
    return wide.size() == 1 && wide[0] > 0x7F;
  };
  int glyphs = 0;
  for (const std::string& word : theirs) {
    if (!glyph(word)) continue;
    ++glyphs;
    int found = 0;
    for (size_t at = ours.find(word); at != std::string::npos; at = ours.find(word, at + 1)) ++found;
    EXPECT_EQ(found, 4) << word << " in " << ours;
  }
  EXPECT_GE(glyphs, 4 * 60);
}

// Lines of Polish set in a small-capitals face, whose text layer gives small letters where the recogniser reads
// capitals. The letters it reads as the capitals of their small letters take the capitals; those it misreads keep
// the small letters, and the merged page came out in mixed case ("ZAżÓłć"). Each word comes out as the judge reads
// it, or wholly in capitals.
constexpr std::string_view kSmallCapitalsPage = R"(import cairo
surface = cairo.PDFSurface("caps.pdf", 595, 842)
c = cairo.Context(surface)
lines = ["Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144",
         "Pchn\u0105\u0107 w t\u0119 \u0142\u00f3d\u017a je\u017ca", "Mi\u0119so \u0142\u0105ka"]
for row, text in enumerate(lines * 4):
    y = 80 + 24 * row
    c.select_font_face("Latin Modern Roman")
    c.set_font_size(12)
    c.move_to(60, y)
    c.show_text("Odczyt:")
    c.select_font_face("Latin Modern Roman Caps")
    c.move_to(120, y)
    c.show_text(text)
surface.finish()
)";

// The word in capitals.
std::u16string Capitals(std::u16string word) {
  for (size_t i = 0; i < word.size(); ++i) {
    WCHAR unit = word[i];
    if (!REC_FAILED(ChrUConv2Upper(&unit))) word[i] = unit;
  }
  return word;
}

TEST_F(PdfText, SmallCapitalsComeOutInOneCasePerWord) {
  folder_.Write("caps.py", kSmallCapitalsPage);
  Shell("/usr/bin/python3 caps.py");
  const std::vector<std::string> theirs = JudgedWords("caps.pdf");
  ASSERT_THAT(theirs, testing::Contains(ToUtf8(u"Za\u017C\u00F3\u0142\u0107")));
  const std::vector<std::string> ours = Words(Recognise("caps.pdf"));
  EXPECT_EQ(ours.size(), theirs.size()) << Joined(ours);
  for (const std::string& word : ours) {
    const std::u16string wide = ToUtf16(word);
    const bool as_judged = std::ranges::find(theirs, word) != theirs.end();
    const bool in_capitals = wide == Capitals(wide) &&
                             std::ranges::any_of(theirs, [&](const auto& t) { return Capitals(ToUtf16(t)) == wide; });
    EXPECT_TRUE(as_judged || in_capitals) << word << " in " << Joined(ours);
  }
}

// TeX's small-capitals face as the manuals of its programs set it, in the name "BibTeX" and an author's name, with no
// Unicode tables as older drivers wrote them: the text layer states the small letters of the glyphs that draw small
// capitals, and the merge wrote the recogniser's capitals in their place ("BIBTEX", "OREN PATASHNIK").
constexpr std::string_view kTexSmallCapitals = R"(\documentclass{article}\pagestyle{empty}
\def\BibTeX{{\rm B\kern-.05em{\sc i\kern-.025em b}\kern-.08em T\kern-.1667em\lower.7ex\hbox{E}\kern-.125emX}}
\begin{document}
\section*{Using \BibTeX}
This note tells how \BibTeX\ reads a database of references, and how \BibTeX\ writes the list that goes at the end
of the paper. The styles that come with \BibTeX\ are plain, unsrt, alpha and abbrv; a user may write a new one in
the language that \BibTeX\ understands. \textsc{Oren Patashnik} wrote the program, and the older versions of
\BibTeX\ are still found on many systems.
\end{document}
)";

TEST_F(PdfText, TexSmallCapitalsKeepTheSmallLettersOfTheTextLayer) {
  folder_.Write("caps.tex", kTexSmallCapitals);
  Shell("pdflatex -interaction=batchmode caps.tex >/dev/null && qpdf --qdf --object-streams=disable caps.pdf caps.qdf");
  Shell(
      "sed 's#/ToUnicode [0-9]* 0 R##' caps.qdf > bare.qdf && fix-qdf bare.qdf > fixed.qdf && qpdf fixed.qdf bare.pdf");
  const std::vector<std::string> theirs = JudgedWords("bare.pdf");
  ASSERT_THAT(theirs, testing::Contains("Patashnik"));
  ASSERT_EQ(std::ranges::count(theirs, "BibTEX"), 6);
  ExpectWordsOnBothRoads("bare.pdf", theirs);
}

// A syntax of TeX's manuals, its alternatives each on a line that opens with a bar, set close by latex and dvipdfmx:
// the bar's box reaches from the font's top to its bottom, over the bar of the next line, and the bar below was taken
// for a shadow of the one above and dropped.
constexpr std::string_view kSyntaxBars = R"(\documentclass{article}\pagestyle{empty}
\begin{document}
\noindent The new commands that read the state of the engine:\par
{\parindent=0pt\baselineskip=8pt\lineskiplimit=-10pt\obeylines
$\langle$internal integer$\rangle$ $\longrightarrow$ \texttt{\string\lastnodetype} $|$ \texttt{\string\currentgrouplevel}
$|$ \texttt{\string\currentiflevel} $|$ \texttt{\string\currentiftype} $|$ \texttt{\string\currentifbranch}
$|$ \texttt{\string\gluestretchorder} $|$ \texttt{\string\glueshrinkorder}
$|$ \texttt{\string\numexpr} $|$ \texttt{\string\dimexpr}
$|$ \texttt{\string\interlinepenalties} $|$ \texttt{\string\clubpenalties}
\par}
\end{document}
)";

TEST_F(PdfText, BarsOfASyntaxOnLinesSetCloseAreNoShadows) {
  folder_.Write("bars.tex", kSyntaxBars);
  Shell("latex -interaction=batchmode bars.tex >/dev/null && dvipdfmx -q bars.dvi");
  std::vector<std::string> theirs = JudgedWords("bars.pdf");
  ASSERT_EQ(std::ranges::count(theirs, "|"), 10);
  // pdftotext gives the long arrow as the two pieces that TeX builds it of.
  std::ranges::replace(theirs, std::string("\u2212\u2192"), std::string("\u27F6"));
  ExpectWordsOnBothRoads("bars.pdf", theirs);
}

// The font's signs and accented capitals, the glyph in the four faces a little over half an em apart and close to its
// code. The merged page ran a row's signs together ("(c)(c)(c)(c)", "(R)(R)"), as signs that stand alone belong to the
// word before them, and joined the code to the first glyph across the column's gap, as letters of another size do.
constexpr std::string_view kSignTable = R"(
codes = [ord(c) for c in "\u00A1\u00A2\u00A3\u00A7\u00A9\u00AB\u00AE\u00B0\u00B1\u00B6\u00BB\u00BF\u00D7"
         "\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00D2\u00D3\u00D9\u00DA\u00FD\u00FF"]
draw("signs.pdf", codes, 260, 100, 28, 16)
)";

TEST_F(PdfText, SignsAndGlyphsOfAFontTableStayWordsOfTheirOwn) {
  folder_.Write("signs.py", std::string(kFontTableDrawing) + std::string(kSignTable));
  Shell("/usr/bin/python3 signs.py");
  const std::vector<std::string> theirs = JudgedWords("signs.pdf");
  const std::vector<std::string> ours = Words(Recognise("signs.pdf"));
  int glyphs = 0;
  for (const std::string& word : theirs) {
    const std::u16string wide = ToUtf16(word);
    if (wide.size() != 1 || wide[0] <= 0x7F) continue;
    ++glyphs;
    EXPECT_EQ(std::ranges::count(ours, word), std::ranges::count(theirs, word)) << word << " in " << Joined(ours);
  }
  EXPECT_GE(glyphs, 4 * 25);
}

// A font table's row of signs in small print, through Ghostscript: sign after sign, each a word of its own a fifth of
// an em or so apart, as a font's test pages set them. A copyright or trade mark sign belongs to the word before it
// in running text, and the merged page ran the signs of a row together ("«™©®").
constexpr std::string_view kSignRows = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/rows [[/section /guillemotleft /trademark /copyright /registered /paragraph]
       [/Euro /cent /copyright /trademark /degree /sterling]
       [/plusminus /registered /trademark /copyright /section /guillemotright]] def
0 1 23 {
  /row exch def
  /Courier findfont 7 scalefont setfont 50 770 row 16 mul sub moveto (TS1/lmr/m/n/5:) show
  /Times-Roman findfont 5 scalefont setfont 150 770 row 16 mul sub moveto
  rows row 3 mod get { glyphshow 2.05 0 rmoveto } forall
} for
showpage
)";

TEST_F(PdfText, SignsOfAFontTableRowStayWordsOfTheirOwn) {
  folder_.Write("rows.ps", kSignRows);
  Shell("ps2pdf rows.ps rows.pdf");
  const std::vector<std::string> theirs = JudgedWords("rows.pdf");
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, false};
  const std::vector<std::string> ours = Words(Recognise("rows.pdf"));
  for (const char* sign : {"\u00A9", "\u2122", "\u00AE", "\u00B0"}) {
    ASSERT_GE(std::ranges::count(theirs, std::string(sign)), 8) << sign;
    EXPECT_EQ(std::ranges::count(ours, std::string(sign)), std::ranges::count(theirs, std::string(sign)))
        << sign << " in " << Joined(ours);
  }
}

// A table of a font's glyphs whose first rows hold the glyphs that its Unicode map leaves out, as a TeX driver leaves
// out the glyphs that name no character, and whose next rows hold its rare glyphs, each once in each face. The many
// glyphs without a character once made each face look like a font that numbers every drawn glyph anew, and the
// recogniser's misreadings of the rare glyphs replaced the map's characters. Each glyph comes out as often as
// pdftotext finds it.
constexpr std::string_view kUnnamedGlyphTable = R"(import cairo, re, subprocess
from fontTools.ttLib import TTFont
roman = subprocess.run(["fc-match", "-f", "%{file}", "Latin Modern Roman"], capture_output=True, text=True).stdout
font = TTFont(roman)
held = font["cmap"].getBestCmap()
named = set(held.values())
unnamed = [i for i, name in enumerate(font.getGlyphOrder()) if name not in named and not name.startswith(".")][:24]
signs = [s for s in "\u0141\u0142\u0150\u0151\u0170\u0171\u0110\u0111\u0126\u0127\u014A\u014B"
         "\u2190\u2191\u2192\u2193\u2212\u221E\u25E6\u212E" if ord(s) in held]
surface = cairo.PDFSurface("drawn.pdf", 595, 842)
c = cairo.Context(surface)
faces = [(cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL), (cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_NORMAL),
         (cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD), (cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)]
for f, (slant, weight) in enumerate(faces):
    c.select_font_face("Latin Modern Roman", slant, weight)
    c.set_font_size(12)
    c.show_glyphs([cairo.Glyph(g, 60 + 28 * f + 140 * (k % 4), 80 + 22 * (k // 4)) for k, g in enumerate(unnamed)])
    for k, sign in enumerate(signs):
        c.move_to(60 + 28 * f + 140 * (k % 4), 260 + 22 * (k // 4))
        c.show_text(sign)
surface.finish()
# The glyphs drawn without text leave the Unicode map instead of naming the replacement character.
subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "drawn.pdf", "edit.pdf"], check=True)
data = open("edit.pdf", "rb").read()
def kept(chars):
    entries = [e for e in re.findall(rb"<[0-9a-f]+> <[0-9a-f]+>\n", chars.group(1)) if not e.endswith(b"<fffd>\n")]
    return b"%d beginbfchar\n" % len(entries) + b"".join(entries) + b"endbfchar"
open("edit.pdf", "wb").write(re.sub(rb"\d+ beginbfchar\n(.*?)endbfchar", kept, data, flags=re.S))
subprocess.run("fix-qdf edit.pdf > table.pdf", shell=True, check=True)
)";

TEST_F(PdfText, RareGlyphsBesideGlyphsWithoutACharacterKeepTheirUnicodeMapsText) {
  folder_.Write("table.py", kUnnamedGlyphTable);
  Shell("/usr/bin/python3 table.py");
  const std::vector<std::string> theirs = JudgedWords("table.pdf");
  const std::string ours = Recognise("table.pdf");
  int glyphs = 0;
  for (const std::string& word : theirs) {
    ++glyphs;
    int found = 0;
    for (size_t at = ours.find(word); at != std::string::npos; at = ours.find(word, at + 1)) ++found;
    EXPECT_EQ(found, 4) << word << " in " << ours;
  }
  EXPECT_GE(glyphs, 4 * 16);
}

// Slides that name a program with a mathematical italic x, set by latex and dvipdfmx in large type: the italic font
// draws that one letter once or a few times, and the recogniser reads it as "z", or as "z" twice and "s" once, which
// replaced the letter that the font names.
constexpr std::string_view kTexSlides[] = {R"(\documentclass{article}\pagestyle{empty}\begin{document}\Huge
What is DVIPDFM$x$?

DVIPDFM$x$ is DVIPDFM + $x$.

The Story of DVIPDFM$x$
\end{document}
)",
                                           R"(\documentclass{article}\pagestyle{empty}\begin{document}\Huge
New Features of DVIPDFM$x$
\end{document}
)"};

TEST_F(PdfText, ALargeLetterOfAFontSeenAFewTimesKeepsItsCodeAgainstItsMisreadings) {
  for (const std::string_view slide : kTexSlides) {
    folder_.Write("slide.tex", slide);
    Shell("latex -interaction=batchmode slide.tex >/dev/null && dvipdfmx -q slide.dvi");
    const std::vector<std::string> theirs = JudgedWords("slide.pdf");
    ASSERT_THAT(Joined(theirs), testing::HasSubstr(" DVIPDFMx"));
    EXPECT_EQ(Words(Recognise("slide.pdf")), theirs);
  }
}

// A paper's running text that names the program as its title slides do, the name in small type and the italic "x"
// after it: the italic font draws that one glyph a dozen times, always read as "z", which took the place of the letter
// that the font names, however often the same picture was read the same way.
constexpr std::string_view kTexItalicNames = R"(\documentclass[twocolumn]{article}\pagestyle{empty}
\def\DM{{\small DVIPDFM}}\begin{document}
\DM($x$) manages various PDF effects by means of DVI specials. One of the main goals of \DM$x$, an extension
of \DM{} that grew out of the CJK support, was to provide as many features as pdf\TeX. \DM$x$ extended
the functionality of some special commands of \DM, and designed new commands. Furthermore, \DM$x$ has several
powerful features not available in \DM. The list of \DM$x$ had contained a few items, and \DM$x$ now supports
them all. Neither \DM{} nor \DM$x$ constructs an empty annotation, and \DM($x$) provides two commands.
\end{document}
)";

TEST_F(PdfText, AnItalicLetterThatTheRecogniserAlwaysMisreadsKeepsItsCode) {
  const auto names = [](const std::vector<std::string>& words) {
    std::vector<std::string> found;
    std::ranges::copy_if(words, std::back_inserter(found), [](const std::string& w) { return w.find("DVIPDFM") == 0; });
    return found;
  };
  const std::vector<std::string> theirs = names(TexWords("names", kTexItalicNames));
  ASSERT_EQ(std::ranges::count(theirs, "DVIPDFMx"), 5);
  EXPECT_EQ(names(Words(Recognise("names.pdf"))), theirs);
}

// Ordinals of a manual's running text set with a raised "th" in the small face that only they use: the recogniser
// reads the raised letters as stars, quotes or spaces, seldom the same way twice, and the code analysis took the
// commonest of those readings for the font's two letters ("it*"), where the text layer alone has "ith".
constexpr std::string_view kTexRaisedOrdinals = R"(\documentclass{article}\pagestyle{empty}\def\th{\textsuperscript{th}}
\begin{document}
For a positive value $n$ the $i$\th{} interline penalty value is used after line $i$ of the paragraph; the
$i$\th{} club penalty value is used after line $i$ of a partial paragraph; the $i$\th{} widow penalty value is
used after line $m-i$ of a paragraph, and the $n$\th{} club penalty value for $n > 0$ is repeated.
\end{document}
)";

TEST_F(PdfText, RaisedLettersThatTheRecogniserReadsEachTimeDifferentlyKeepTheirCodes) {
  const auto ordinals = [](const std::vector<std::string>& words) {
    std::vector<std::string> found;
    const auto ordinal = [](const std::string& w) { return w.size() == 3 && (w[0] == 'i' || w[0] == 'n'); };
    std::ranges::copy_if(words, std::back_inserter(found), ordinal);
    return found;
  };
  const std::vector<std::string> theirs = TexWords("ordinals", kTexRaisedOrdinals);
  ASSERT_EQ(std::ranges::count(theirs, "ith") + std::ranges::count(theirs, "nth"), 4);
  const std::vector<std::string> ours = Words(Recognise("ordinals.pdf"));
  EXPECT_EQ(ordinals(ours), ordinals(theirs)) << Joined(ours);
}

// The angle brackets that a package's manual sets around the names of its options, in a TeX page whose fonts carry
// no Unicode map: the text layer names each bracket by the letter of its code ("hoptionsi"), and recognition reads
// the bracket as a round one, now and then with a space before it. That is one sign read again and again, a bracket
// and not a glyph that recognition cannot read, and the letters of the codes do not come back around the names.
TEST_F(PdfText, BracketsOfAFontWithoutAUnicodeMapDoNotComeOutAsTheLettersOfTheirCodes) {
  const std::vector<std::string> theirs = TexWords("brackets", R"(\pdfgentounicode=0
\documentclass{article}\pagestyle{empty}\newcommand{\meta}[1]{$\langle$#1$\rangle$}\begin{document}
\noindent\verb|\RequirePackage[active,|\meta{options}\verb|]{preview}| loads the package, and
\verb|\input{|\meta{filename}\verb|}| reads a file. The \meta{driver} option chooses the driver, the
\meta{size} and the \meta{number} set the page, and a \meta{test} is given with the \meta{keyword} of its
\meta{behaviour} or with a \meta{binding command}.
\end{document}
)");
  ASSERT_THAT(theirs, testing::Contains("hdriveri"));
  const std::vector<std::string> ours = Words(Recognise("brackets.pdf"));
  for (const char* name : {"options", "filename", "driver", "size", "number", "test", "keyword", "behaviour"}) {
    EXPECT_FALSE(std::ranges::any_of(
        ours, [&](const std::string& w) { return w.find("h" + std::string(name)) != std::string::npos; }))
        << name << ": " << Joined(ours);
  }
}

// The entries of an index whose leaders, filled to the page's grid, are two or three dots long: the recogniser read
// two dots a little apart as one word, and the merge ran them together ("\PackageWarning .. 116") across the word
// end that the text layer states between them.
constexpr std::string_view kTexShortLeaders = R"(\documentclass{article}\pagestyle{empty}
\def\entry#1#2{\setbox0\hbox{#1\ #2}\hbox to \dimexpr\wd0+1.9em\relax{#1\leaders\hbox to .55em{\hss.\hss}\hfill\ #2}\par}
\begin{document}\parindent0pt
\entry{\texttt{\char`\\dabar@}}{70, 71, 73, 74}
\entry{cmex10 option}{3, 3, 3}
\entry{\texttt{\char`\\PackageWarning}}{116}
\entry{\texttt{\char`\\SetMathAlphabet}}{86}
\entry{\texttt{\char`\\trianglelefteq}}{127}
\entry{eufrak package}{1}
\entry{\texttt{\char`\\mathchardef}}{3, 4, 109}
\entry{\texttt{\char`\\leadsto}}{133}
\end{document}
)";

TEST_F(PdfText, TwoDotsOfAShortLeaderStayApart) {
  const std::vector<std::string> theirs = TexWords("leaders", kTexShortLeaders);
  ASSERT_GE(std::ranges::count(theirs, "."), 16);
  ASSERT_EQ(std::ranges::count(theirs, ".."), 0);
  EXPECT_EQ(Words(Recognise("leaders.pdf")), theirs);
}

// The name of a typesetting engine whose logo sets its first "E" reflected, as its manuals do, set by latex and
// dvipdfmx: the text layer dropped the mirrored glyph, and the name came out as "X TEX".
constexpr std::string_view kTexLogo = R"(\documentclass{article}\usepackage[dvipdfmx]{graphicx}\pagestyle{empty}
\newcommand{\XeTeX}{X\kern-.125em\lower.5ex\hbox{\reflectbox{E}}\kern-.1667em T\kern-.1667em\lower.5ex\hbox{E}\kern-.125em X}
\begin{document}
The \XeTeX\ engine reads Unicode text, and \XeTeX\ documents are written to PDF by a driver that
comes with \XeTeX\ itself. A page set with \XeTeX\ keeps the reflected letter of its name.
\end{document}
)";

TEST_F(PdfText, ALetterSetReflectedInALogoStaysInItsWord) {
  folder_.Write("logo.tex", kTexLogo);
  Shell("latex -interaction=batchmode logo.tex >/dev/null && dvipdfmx -q logo.dvi");
  std::vector<std::string> theirs = JudgedWords("logo.pdf");
  ASSERT_THAT(theirs, testing::Contains("XETEX"));
  // The judge keeps the ligature that the page draws; the merge writes its letters.
  std::ranges::replace(theirs, std::string("re\uFB02ected"), std::string("reflected"));
  ExpectWordsOnBothRoads("logo.pdf", theirs);
}

// A list whose items name their arguments between angle brackets, as a program's manual does, with the bullets and
// brackets in Latin Modern Math. The recogniser reads every bullet as "e" and every angle bracket as a round one, the
// same way each time, which once replaced the text layer's codes for the whole page.
constexpr std::string_view kBracketList = R"(import cairo
surface = cairo.PDFSurface("list.pdf", 595, 842)
c = cairo.Context(surface)
lines = [["Run the viewer with ", "<name>", " or ", "<keyword>", " as its argument."],
         ["Each ", "<value>", " of the list is read before ", "<pattern>", " and ", "<score>", "."],
         ["The search for ", "<file>", " goes on in every ", "<path>", " that the ", "<list>", " names."],
         ["A line ", "<number>", " stands beside the ", "<command>", " that it runs."]]
def show(text, face, x, y):
    c.select_font_face(face)
    c.set_font_size(12)
    c.move_to(x, y)
    c.show_text(text)
    return x + c.text_extents(text).x_advance
for row, line in enumerate(lines):
    y = 120 + 24 * row
    show("\u2022", "Latin Modern Math", 72, y)
    x = 90
    for piece in line:
        if piece.startswith("<"):
            x = show("\u27E8", "Latin Modern Math", x, y)
            x = show(piece[1:-1], "Latin Modern Roman", x, y)
            x = show("\u27E9", "Latin Modern Math", x, y)
        else:
            x = show(piece, "Latin Modern Roman", x, y)
surface.finish()
)";

TEST_F(PdfText, BulletsAndAngleBracketsOfAManualKeepTheTextLayersCodes) {
  folder_.Write("list.py", kBracketList);
  Shell("/usr/bin/python3 list.py");
  const std::string ours = ExpectSymbolsAsJudged("list.pdf", {"\u2022", "\u27E8", "\u27E9"});
  EXPECT_EQ(Words(ours), JudgedWords("list.pdf"));
}

// A page of TeX's own fonts in their T1 coding, which pdflatex embeds as bitmaps without a Unicode table: the text
// layer of a ligature or a quote is its glyph code, a control character that pdftotext drops. Recognition gives
// their letters, also where a word holds another difference, as the curly apostrophe of "office's".
constexpr std::string_view kTexPage = R"(\documentclass{article}
\usepackage[T1]{fontenc}
\begin{document}
The office's clerk checks that all fields are filled before the file is sent on.
``Official'' copies of the office's fine offers stay in the staff's fireproof files.
\end{document}
)";

TEST_F(PdfText, TexLigaturesAndQuotesWithoutUnicodeComeOutWhole) {
  ExpectTexLigaturesRead("page", kTexPage,
                         Words("The office's clerk checks that all fields are filled before the file is sent on. "
                               "\u201cOfficial\u201d copies of the office's fine offers stay in the staff's fireproof "
                               "files. 1"));
}

// The same fonts where the package that adds Unicode maps is loaded after the font coding: the sizes that the
// footnote brings in get a map, the text's own size none. The merge keeps the codes of a font without a map as they
// stand, but a control character names no letter of any font: the ligatures and dashes come from recognition, and
// the list's bullets, which recognition takes for letters, are bullets.
constexpr std::string_view kTexPageWithNote = R"(\documentclass{article}
\usepackage[T1]{fontenc}
\usepackage{cmap}
\begin{document}
The office's clerk checks that all fields are filled before the file is sent on.\footnote{Counts by the club.}
The meadows flower early --- the path along the bank is often wet --- and the weir floods.
\begin{itemize}\item water and a map \item a light coat\end{itemize}
\end{document}
)";

TEST_F(PdfText, TexLigaturesAndDashesOfAFontWithoutAMapBesideMappedOnesComeOutWhole) {
  ExpectTexLigaturesRead("note", kTexPageWithNote,
                         Words("The office's clerk checks that all fields are filled before the file is sent on.1 The "
                               "meadows flower early \u2014 the path along the bank is often wet \u2014 and the weir "
                               "floods. \u2022 water and a map \u2022 a light coat 1 Counts by the club. 1"));
  EXPECT_THAT(Shell("pdffonts note.pdf"), testing::HasSubstr(" no  yes")) << "some fonts have a Unicode map";
}

// A page set with TeX's bitmap fonts, which pdfTeX draws as Type 3 fonts whose glyphs are named by their codes alone,
// with no Unicode map, in the older encoding of TeX's text fonts and in the newer one. The two set the ligatures, the
// quotation marks and the dashes at different codes, and the fonts say nothing of which: pdftotext drops the codes
// below the space and gives the older encoding's dashes as braces. The ligatures' glyphs, as tall and as low as the
// "f" and wider, tell the encoding; "ø" and "Œ" of the older one stand at codes of the newer one's ligatures.
std::string BitmapFontPage(std::string_view encoding) {
  return std::string(R"(\pdfmapfile{}\documentclass{article}\usepackage[)") + std::string(encoding) +
         R"(]{fontenc}\pagestyle{empty}
\begin{document}
The first efficient office affirmed the figures of the flooded fields, and S\o ren read the \OE dipus file.

Pages 10--12 of the file---the old part---were found.
\end{document}
)";
}

TEST_F(PdfText, TexBitmapFontsOfEitherEncodingReadTheirLigaturesDashesAndLetters) {
  const std::vector<std::string> expected = Words(
      "The first efficient office affirmed the figures of the flooded fields, and S\u00f8ren read the "
      "\u0152dipus file. Pages 10\u201312 of the file\u2014the old part\u2014were found.");
  for (const char* encoding : {"OT1", "T1"}) {
    const std::string name = std::string("bitmap-") + encoding;
    folder_.Write(name + ".tex", BitmapFontPage(encoding));
    Shell("pdflatex -interaction=batchmode " + name + ".tex >/dev/null");
    ASSERT_THAT(Shell("pdffonts " + name + ".pdf"), testing::HasSubstr("Type 3")) << encoding;
    ASSERT_LT(ShareInOrder(Words(Shell("pdftotext " + name + ".pdf -")), expected), 0.8)
        << "pdftotext reads the codes in " << encoding;
    for (const bool without_pixels : {true, false}) {
      const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
      EXPECT_EQ(Words(Recognise(name + ".pdf")), expected)
          << encoding << (without_pixels ? ", text layer alone" : ", merged");
    }
  }
}

// A page of TeX's bitmap fonts without a ligature of f, whose quotation marks alone tell the encoding: the older one
// sets its opening mark at the backslash's code, and the newer one both marks at the codes of the older one's dotless
// "i" and "j". The text layer alone read "\Neap" and "~Neap". A bold face's marks, heavier, stand no more than their
// own height above the base line: its words read "\Wind"" and "~Wind~", and in the older encoding every mark of the
// page read so when merged. The single marks stand at the codes of the grave accent and the apostrophe.
TEST_F(PdfText, TexBitmapFontsWithoutLigaturesTellTheirEncodingByTheirQuotationMarks) {
  const std::vector<std::string> expected = Words(
      "The keeper wrote \u201cNeap tides were weaker\u201d in his log. \u201cWind\u201d from the "
      "\u2018south\u2019 rose.");
  for (const char* encoding : {"OT1", "T1"}) {
    const std::string name = std::string("quotes-") + encoding;
    folder_.Write(name + ".tex", std::string(R"(\pdfmapfile{}\documentclass{article}\usepackage[)") + encoding +
                                     R"(]{fontenc}\pagestyle{empty}
\begin{document}
The keeper wrote ``Neap tides were weaker'' in his log. \textbf{``Wind'' from the `south' rose.}
\end{document}
)");
    Shell("pdflatex -interaction=batchmode " + name + ".tex >/dev/null");
    ASSERT_THAT(Shell("pdffonts " + name + ".pdf"), testing::HasSubstr("Type 3")) << encoding;
    for (const bool without_pixels : {true, false}) {
      const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
      EXPECT_EQ(Words(Recognise(name + ".pdf")), expected)
          << encoding << (without_pixels ? ", text layer alone" : ", merged");
    }
  }
}

// TeX sets an accent as a glyph of its own over its letter in the default encoding of its text fonts; the diaeresis
// of its old text fonts is as wide as an "a", and over one the two glyphs share a box. Each accent becomes one letter
// with its own, as pdftotext reads them once its marks are composed: the accents stood beside their letters
// ("Z¨urich"), and "Zurich" once took the "a" of the other word along with its diaeresis. The dotless i that carries
// TeX's accents of i is composed as that i, also in the sans-serif face, whose dotless i is narrower than the accent
// over it ("qu´ıck").
constexpr std::string_view kTexAccents = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
Z\"urich and J\"urg met \"Arger and the \"a of the na\"\i ve caf\'e.
Cr\`eme br\^ul\'ee, se\~nor, \=a \u{g} \.z \r{a} \H{o} \v{s} \c{c} \c{C}.

{\sffamily A qu\'\i ck and na\"\i ve \'\i dolo.}
\end{document}
)";

// Standard input in Unicode canonical composition, a dotless i with an accent as the i with it.
constexpr std::string_view kComposeText = R"(import re, sys, unicodedata
text = re.sub('\u0131(?=[\u0300-\u036f])', 'i', sys.stdin.read())
sys.stdout.write(unicodedata.normalize('NFC', text))
)";

TEST_F(PdfText, TexAccentsDrawnOverTheirLettersComeOutAsAccentedLetters) {
  folder_.Write("accents.tex", kTexAccents);
  folder_.Write("compose.py", kComposeText);
  Shell("pdflatex -interaction=batchmode accents.tex >/dev/null");
  ASSERT_THAT(Words(Shell("pdftotext accents.pdf -")), testing::Contains("Zu\u0308rich")) << "pdftotext joins them";
  const std::vector<std::string> theirs = Words(Shell("pdftotext accents.pdf - | /usr/bin/python3 compose.py"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"na\u00efve", "qu\u00edck"}));
  ExpectWordsOnBothRoads("accents.pdf", theirs);
}

// Accents drawn as glyphs of their own, centred over their letters, before the letter or after it, raised over
// capitals, under the letter for the cedilla, and over the dotless i; an acute that stands alone and a grave that
// opens a quotation overlap no letter and stay as they are.
constexpr std::string_view kAccentGlyphs = R"(%!PS
/Times-Roman findfont 24 scalefont setfont
% rise (letter) (accent) first: the accent, then its letter; after: the letter, then its accent
/take { /accent exch def /letter exch def /rise exch def currentpoint /y exch def /x exch def } def
/centred { x letter stringwidth pop accent stringwidth pop sub 2 div add y rise add moveto accent show } def
/first { take centred x y moveto letter show } def
/after { take letter show currentpoint centred moveto } def
/word { ( ) show } def
72 700 moveto (Z) show 0 (u) (\310) first (rich) show word
(na) show 0 (\365) (\310) first (ve) show word
5 (A) (\310) first (rger) show word
(gar) show 0 (c) (\313) after (on) show word
(cr) show 0 (e) (\301) after (me) show word
(se) show 0 (n) (\304) first (or) show word
(Dvo) show 0 (r) (\317) first 0 (a) (\302) after (k) show word
72 660 moveto 5 (A) (\312) first (ngstr) show 0 (o) (\310) after (m) show word
(Erd) show 0 (o) (\315) first (s) show word
(\302) show word (\301quoted\047) show
showpage
)";

TEST_F(PdfText, AccentsDrawnApartFromTheirLettersJoinThem) {
  folder_.Write("accents.ps", kAccentGlyphs);
  Shell("ps2pdf accents.ps accents.pdf");
  ASSERT_THAT(Words(Shell("pdftotext accents.pdf -")), testing::Contains("\u00b4")) << "the accents are glyphs apart";
  ExpectWordsOnBothRoads("accents.pdf", Words("Z\u00fcrich na\u00efve \u00c4rger gar\u00e7on cr\u00e8me se\u00f1or "
                                              "Dvo\u0159\u00e1k \u00c5ngstr\u00f6m Erd\u0151s \u00b4 `quoted\u2019"));
}

// Chinese and Japanese text layers of the office suite, with their full-width commas and colons, read with English
// alone: recognition cannot read these scripts, and the text layer comes out as pdftotext finds it.
constexpr std::string_view kCjkOffice = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Cjk" svg:font-family="'Noto Sans CJK SC'"/></office:font-face-decls>
<office:automatic-styles><style:style style:name="P" style:family="paragraph"><style:text-properties
 style:font-name="Cjk" style:font-name-asian="Cjk" fo:font-size="14pt" style:font-size-asian="14pt"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="P">中华人民共和国是一个位于东亚的国家，首都是北京。</text:p>
<text:p text:style-name="P">会议时间：下午三点，地点：第二会议室。</text:p>
<text:p text:style-name="P">東京は日本の首都であり、多くの人が住んでいます。</text:p>
<text:p text:style-name="P">この書類に名前と住所を書いてください。</text:p>
</office:text></office:body></office:document>
)";

// A justified paragraph of TeX, whose words the text layer sets apart by their positions alone, without a space
// glyph between them; its spaces are squeezed to a fifth of an em, as a typesetter squeezes a tight line.
constexpr std::string_view kTexTightSpaces = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
\spaceskip=0.2em\relax \hyphenpenalty=10000
\noindent\parbox{2.5in}{The council met in the evening and agreed to send a letter to the governor. They asked for
stone and for masons, and they promised labour from every household in return.}
\end{document}
)";

// Read from the text layer alone, and merged with recognition, which runs "to send" together: the merge keeps the
// word end that the PDF states.
// A Russian text set with a font that has no "ё": the typesetter draws "е" and a combining diaeresis whose box
// reaches well past its letter, into the gap before the next word.
constexpr std::string_view kCombiningMarksTex = R"(\documentclass{article}
\usepackage{fontspec}
\setmainfont{Gentium}
\pagestyle{empty}
\begin{document}
Он пришёл ещё раз и сказал: всё равно, её нет.
\end{document}
)";

TEST_F(PdfText, WordsAfterALetterWithACombiningMarkStayApart) {
  folder_.Write("marks.tex", kCombiningMarksTex);
  folder_.Write("compose.py", kComposeText);
  Shell("xelatex -interaction=batchmode marks.tex >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext marks.pdf - | /usr/bin/python3 compose.py"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"ещё", "раз", "всё", "равно,"}));
  ReadIn(LANG_RUS);
  // The text layer keeps the letter and its mark as two characters, as the page draws them.
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    folder_.Write("ours.txt", Recognise("marks.pdf"));
    EXPECT_EQ(Words(Shell("/usr/bin/python3 compose.py < ours.txt")), theirs)
        << (without_pixels ? "text layer alone" : "merged");
  }
}

// Raised and lowered digits of a standard font: a footnote's number, powers of units, a formula's counts.
constexpr std::string_view kScriptDigitsReportlab = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas("scripts.pdf", pagesize=(595, 842))
c.setFont("Helvetica", 12)
c.drawString(72, 760, "The first note\u00b9 and the second\u00b2 stand in the text of this page.")
c.drawString(72, 740, "The hall covers 300 m\u00b2 and holds 900 m\u00b3 of air.")
c.save()
)";

TEST_F(PdfText, RaisedDigitsKeepTheirForm) {
  folder_.Write("scripts.py", kScriptDigitsReportlab);
  Shell("/usr/bin/python3 scripts.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext scripts.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"note\u00b9", "second\u00b2", "m\u00b2", "m\u00b3"}));
  ExpectWordsOnBothRoads("scripts.pdf", theirs);
}

TEST_F(PdfText, TexWordsSetApartByTheirPositionsAloneStayApart) {
  const std::vector<std::string> theirs = TexWords("tight", kTexTightSpaces);
  ASSERT_EQ(theirs.size(), 31u);
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_EQ(Words(Recognise("tight.pdf")), theirs) << (without_pixels ? "text layer alone" : "merged");
  }
}

// Lines of a table of contents as TeX sets them, a dot leader from each title to its page number: on a short title
// the leader's dots, each standing apart, are most of the line's gaps, which made the line look letter-spaced and
// ran the title's words together ("1Whyuseit?"). Recognition reads a leader as one word, and the large bold dots of a
// chapter's line as letters ("e e e"): on the merged page the last dots ran together ("..") and the bold ones came out
// as what recognition saw.
constexpr std::string_view kTexContentsLines = R"(\documentclass{article}
\pagestyle{empty}
\def\leader{\leaders\hbox{$\mkern4.5mu\hbox{.}\mkern4.5mu$}\hfill}
\begin{document}
\noindent\parbox{4.5in}{\noindent
{\large\bfseries 1 Introduction\leader 1}\par\noindent
1.1 Why use it?\leader 1\par\noindent
1.2 Installation\leader 2\par\noindent
{\large\bfseries 2 Utilities\leader 5}\par\noindent
2.1 Invoking the program\leader 7\par\noindent
2.2 Paper size and landscape orientation\leader 21\par\noindent
{\large\bfseries 3 Function reference\leader 8}}
\end{document}
)";

TEST_F(PdfText, TitlesBeforeADotLeaderKeepTheirSpaces) {
  const std::vector<std::string> theirs = TexWords("toc", kTexContentsLines);
  ASSERT_THAT(theirs, testing::IsSupersetOf({"Why", "use", "it?", "."}));
  ExpectWordsOnBothRoads("toc.pdf", theirs);
}

// An index set as a package's documentation sets it, two columns of command names in a monospaced face, each led to
// its page numbers by a leader of two dot fills joined in the middle. The recogniser misses a dot of many leaders and
// reads its neighbour for two, and the merged page gave the text layer's two dots that shared its box as one word
// (". . .. . 25"); a leader too short to be seen as one kept the two it closed on run together (". .. 27"). An ellipsis
// before a leader or in a line stays whole.
constexpr std::string_view kTexIndex = R"(\documentclass[twocolumn]{article}
\pagestyle{empty}
\usepackage[textwidth=3.6in]{geometry}
\def\leader{\unskip~\dotfill\penalty500\strut\nobreak\dotfill~\ignorespaces}
\def\entry#1#2{\par\noindent\hangindent2em\texttt{\textbackslash #1}\leader\ #2}
\begin{document}\small
\entry{amsnewcommand}{27}\entry{DeclareSymbolFont}{4, 7}\entry{frozeneverymath}{38}\entry{circlearrowright}{24}
\entry{DeclareMathAlphabet}{5}\entry{circlearrowleft}{25}\entry{varsupsetneqq}{152, 170}
\entry{DeclareTextSymbol}{4}\entry{divideontimes}{133}\entry{eqslantless}{61, 62}\entry{DeclareFontShape}{2, 3}
\entry{leftrightsquigarrow}{7}\entry{ntrianglerighteq}{160}\entry{rightrightarrows}{18}\entry{smallsetminus}{144}
\entry{twoheadrightarrow}{1}\entry{thickapprox}{105, 106}\entry{curvearrowright}{27}\entry{DeclareOption}{1, 2, 3}
\entry{downharpoonright}{41}\entry{upharpoonleft}{128}\entry{blacktriangleleft}{9}\entry{circledcirc}{139}
\entry{complement}{137}
\par\noindent install [option...] pkg...\leader\ 53
\par\noindent such as .../fonts/source and files... and\leader\ 8
\end{document}
)";

TEST_F(PdfText, IndexLeadersOfTwoDotFillsKeepTheirDotsApart) {
  const std::vector<std::string> theirs = TexWords("index", kTexIndex);
  ASSERT_GT(std::ranges::count(theirs, "."), 100);
  ASSERT_THAT(theirs, testing::Not(testing::Contains("..")));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"pkg...", "files...", ".../fonts/source"}));
  ExpectWordsOnBothRoads("index.pdf", theirs);
}

// A line of code set in a monospaced face, words of one letter each a space apart, a few in another face: most of
// its gaps part words, as in letter-spaced text, and the repair of letter spacing ran them together
// ("q1001xycm"). Their gaps are one advance wide, the space of the face, where letter spacing adds a share of an em.
TEST_F(PdfText, MonospacedWordsOfOneLetterKeepTheirSpaces) {
  const std::vector<std::string> theirs = TexWords("code", R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
\noindent A transformation is written as the operators

\noindent\texttt{q 1 0 0 1 x y cm~~10 w~~0 0 m~~50 50 l~~S~~Q}
\end{document}
)");
  ASSERT_THAT(theirs, testing::IsSupersetOf({"q", "1", "cm", "S", "Q"}));
  ExpectWordsOnBothRoads("code.pdf", theirs);
}

// The labels of a drawing's axis, single capitals of small type set at a fixed pitch several ems apart: every gap
// parts words, as in letter-spaced text, and the narrow "I" leaves a wider gap than the rest, so the repair of letter
// spacing took the row for two spread words ("ABCDEFGHI J"); on the merged page the dictionary's "ABC" then ran
// "C" and "D" together. Letter spacing moves letters apart by a share of an em, not by four.
TEST_F(PdfText, AxisLabelsSetEmsApartStayWordsOfTheirOwn) {
  const std::vector<std::string> theirs = TexWords("axis", R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
\noindent Panel\par\footnotesize\setlength{\unitlength}{1pt}
\begin{picture}(400,20)
\put(0,0){A}\put(40,0){B}\put(80,0){C}\put(120,0){D}\put(160,0){E}
\put(200,0){F}\put(240,0){G}\put(280,0){H}\put(320,0){I}\put(360,0){J}
\end{picture}
\end{document}
)");
  ASSERT_EQ(theirs, (std::vector<std::string>{"Panel", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
  ExpectWordsOnBothRoads("axis.pdf", theirs);
}

// The same lines merged with recognition, from TeX's own PDF and from its PostScript through Ghostscript: the
// recogniser runs the dots of a leader together and into the title before them ("Installation..............."),
// where the text layer sets each dot apart.
TEST_F(PdfText, DotLeadersMergedWithRecognitionKeepTheirDotsApart) {
  const std::vector<std::string> theirs = TexWords("toc", kTexContentsLines);
  Shell("latex -interaction=batchmode toc.tex >/dev/null && dvips -q toc.dvi -o toc.ps && ps2pdf toc.ps toc-gs.pdf");
  ASSERT_EQ(Words(Shell("pdftotext toc-gs.pdf -")), theirs);
  std::vector<std::string> titles;
  std::ranges::copy_if(theirs, std::back_inserter(titles), [](const std::string& word) { return word != "."; });
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, false};
  for (const char* pdf : {"toc.pdf", "toc-gs.pdf"}) {
    const std::vector<std::string> ours = Words(Recognise(pdf));
    EXPECT_GE(ShareInOrder(ours, titles), 0.999) << pdf << ": " << testing::PrintToString(ours);
    // No dot runs into a title or into another dot: a word holding one is a leader's dot or a section's number.
    for (const std::string& word : ours) {
      EXPECT_TRUE(word.find('.') == std::string::npos || std::ranges::count(theirs, word)) << pdf << ": " << word;
    }
    EXPECT_GE(std::ranges::count(ours, std::string(".")), std::ranges::count(theirs, std::string(".")) * 9 / 10) << pdf;
  }
}

// A longer table of contents whose leaders are of mathematics dots, as a manual's is set: recognition reads a dot
// pair of a leader as a letter ("teen", "eee"), and those letters, which the alignment left without a partner, came
// out among the dots that they misread. Inside a leader of the merged page stands nothing but its dots.
TEST_F(PdfText, DotLeadersReadAsLettersGiveNoLettersInsideTheLeader) {
  const std::string source = R"(\documentclass{article}\pagestyle{empty}
\def\leader{\leaders\hbox{$\mathsurround=0pt \mkern1.5mu . \mkern1.5mu$}\hfill}
\begin{document}
\noindent\parbox{6in}{\noindent
4 Building\leader 5\par\noindent
\hspace*{1em}4.1 Build iteration\leader 5\par\noindent
\hspace*{1em}4.2 Build in parallel\leader 5\par\noindent
\hspace*{1em}4.3 Build distribution\leader 5\par\noindent
\hspace*{1em}4.4 Build one package\leader 6\par\noindent
\hspace*{1em}4.5 Build one engine\leader 7\par\noindent
\hspace*{1em}4.6 Cross compilation\leader 8\par\noindent
\hspace*{2em}4.6.1 Cross configuring\leader 9\par\noindent
\hspace*{2em}4.6.2 Cross problems\leader 9\par\noindent
5 Installing\leader 11\par\noindent
\hspace*{1em}5.1 Installation directories\leader 11\par\noindent
\hspace*{1em}5.2 Linked scripts\leader 11\par\noindent
\hspace*{1em}5.3 Distro builds\leader 12\par\noindent
6 Layout and infrastructure\leader 14\par\noindent
\hspace*{1em}6.1 Build system tools\leader 14\par\noindent
\hspace*{1em}6.2 Top-level directories\leader 14\par\noindent
\hspace*{1em}6.3 Autoconf macros\leader 15\par\noindent
\hspace*{2em}6.3.1 General setup macros\leader 15\par\noindent
\hspace*{2em}6.3.2 Macros for programs\leader 16\par\noindent
\hspace*{2em}6.3.3 Macros for compilers\leader 16\par\noindent
\hspace*{2em}6.3.4 Macros for libraries\leader 16}
\end{document}
)";
  const std::vector<std::string> theirs = TexWords("leaders", source);
  ASSERT_GT(std::ranges::count(theirs, std::string(".")), 1000);
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, false};
  const std::vector<std::string> ours = Words(Recognise("leaders.pdf"));
  for (size_t i = 1; i + 1 < ours.size(); ++i) {
    EXPECT_FALSE(ours[i] != "." && ours[i - 1] == "." && ours[i + 1] == ".") << ours[i] << " inside a leader";
  }
}

// A TeX page of several kinds of text, whose first line begins with a drop capital that recognition misreads: the
// line is taken from the text layer as a whole, and the word check of a gap found "age" at the end of "village", a
// real word that is no reason to run "village prepared" together where both readings part them. Its tiny print is set
// in a font of its own.
constexpr std::string_view kTexDropCapital = R"(\documentclass[11pt]{article}
\usepackage[T1]{fontenc}
\begin{document}
{\fontsize{40}{40}\selectfont W}hen the long winter ended, the village prepared for the spring market, and every family
brought what it had made during the cold months to the square in front of the church.
The energy was $E = mc^2$ and the area $A = \pi r^2$, as the teacher wrote\footnote{The first footnote
gives the source of the formula.} on the board before the lesson ended\footnote{A second note at the foot.}.
\begin{itemize}
\item Apples from the northern orchards
\item Bread baked in the old stone oven
\item Cheese from the farm on the hill
\end{itemize}
\begin{enumerate}
\item Arrive before nine o'clock
\item Set up the table and the sign
\item Count the money at the end of the day
\end{enumerate}
{\tiny This tiny print at five points lists the rules of the market and the fees for each table.}

{\scriptsize Script size print at seven points gives the names of the people who organised it.}

\noindent\fbox{\parbox{0.4\textwidth}{Name:\hfill}}\quad\fbox{\parbox{0.4\textwidth}{Date of birth:\hfill}}
\end{document}
)";

TEST_F(PdfText, WordsBesideADropCapitalStayApart) {
  folder_.Write("drop.tex", kTexDropCapital);
  Shell("pdflatex -interaction=batchmode drop.tex >/dev/null");
  const std::vector<std::string> first_line = Words("When the long winter ended, the village prepared for the spring");
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::vector<std::string> ours = Words(Recognise("drop.pdf"));
    ASSERT_GE(ours.size(), first_line.size());
    EXPECT_EQ(std::vector(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(first_line.size())), first_line)
        << (without_pixels ? "text layer alone" : "merged");
    // TeX's bitmap fonts of one encoding, each without a name or a Unicode map, share what recognition reads of their
    // codes: the tiny print's "fi", whose code names no character, is read where the larger sizes show it.
    if (!without_pixels) {
      EXPECT_NE(std::ranges::find(ours, "five"), ours.end()) << testing::PrintToString(ours);
    }
  }
}

// An office suite's drop capitals of two and three lines, one of three letters, each under a heading. The text layer
// sets a capital on the line whose base line it shares, below the first line of its paragraph, and gives it the box of
// its font, which reaches up into the heading: the capital was read apart from its first line ("T he", "Teach",
// "Wmillimetre"), and a capital over 300 pixels high, whose box holds the heading's letters, was dropped as a frame
// ("ind from").
struct DropCapitalParagraph {
  int lines, letters;
  std::string_view heading, text;
};

constexpr DropCapitalParagraph kOfficeDropCapitals[] = {
    {2, 1, "Methods",
     "The gauges were checked every morning before the first boat left the quay, and each reading was written down "
     "twice by different observers."},
    {3, 1, "Results",
     "Wind from the southwest raised the water by a few centimetres on most afternoons, which the corrections below "
     "take into account. On calm days the two gauges agreed within a millimetre."},
    {3, 3, "Notes", "The long spell of easterly winds kept the water low through the whole of April and into May."},
};

std::string OfficeDropCapitals(std::string_view face) {
  std::string styles, body, words;
  for (size_t i = 0; i < std::size(kOfficeDropCapitals); ++i) {
    const DropCapitalParagraph& paragraph = kOfficeDropCapitals[i];
    const std::string name = "D" + std::to_string(i);
    styles += R"(<style:style style:name=")" + name + R"(" style:family="paragraph"><style:paragraph-properties )" +
              R"(fo:margin-top="0.3cm"><style:drop-cap style:lines=")" + std::to_string(paragraph.lines) +
              R"(" style:length=")" + std::to_string(paragraph.letters) +
              R"(" style:distance="0.1cm"/></style:paragraph-properties></style:style>)";
    body += R"(<text:p text:style-name="H">)" + std::string(paragraph.heading) +
            R"(</text:p><text:p text:style-name=")" + name + R"(">)" + std::string(paragraph.text) + "</text:p>";
  }
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="F" svg:font-family="')" +
         std::string(face) + R"('"/></office:font-face-decls>
<office:styles><style:default-style style:family="paragraph"><style:text-properties style:font-name="F"
 fo:font-size="11pt"/></style:default-style></office:styles>
<office:automatic-styles><style:style style:name="H" style:family="paragraph"><style:paragraph-properties
 fo:margin-top="0.4cm"/><style:text-properties fo:font-size="13pt" fo:font-weight="bold"/></style:style>)" +
         styles + R"(
<style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
 fo:margin="2cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PL"/></office:master-styles>
<office:body><office:text>)" +
         body + "</office:text></office:body></office:document>\n";
}

TEST_F(PdfText, AnOfficeSuitesDropCapitalsOnTheTextLayerAloneOpenTheirWords) {
  std::string source;
  for (const DropCapitalParagraph& paragraph : kOfficeDropCapitals) {
    source += std::string(paragraph.heading) + " " + std::string(paragraph.text) + " ";
  }
  const std::vector<std::string> expected = Words(source);
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, true};
  for (const char* face : {"DejaVu Serif", "Liberation Sans"}) {
    const std::string name = std::string(face) == "DejaVu Serif" ? "serif" : "sans";
    folder_.Write(name + ".fodt", OfficeDropCapitals(face));
    Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") + " --headless --convert-to pdf " + name +
          ".fodt >/dev/null");
    EXPECT_EQ(Words(Recognise(name + ".pdf")), expected) << face;
  }
}

// ReportLab's drop capitals of three lines beside paragraphs of two, the capital drawn before its lines: recognition
// reads the two lines as one, and the text layer's line end after the first line's last word was lost, which ran it
// into the next line's first word ("so thetable").
constexpr std::string_view kShortParagraphsBesideDropCapitals = R"(from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont("Body", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"))
pdfmetrics.registerFont(TTFont("Bold", "/usr/share/fonts/truetype/lato/Lato-Bold.ttf"))
c = canvas.Canvas("drop.pdf", pagesize=(595, 842))
y = 780
for head, capital, lines in (
        ("Section 3", "R", ["eadings from the third week were lost when the logbook fell into the harbour, so the",
                            "table gives the remaining weeks only, and the notes say why."]),
        ("Section 4", "O", ["n still evenings the bees returned early; in gusty weather they stayed near the hedge and",
                            "visited the clover instead."])):
    c.setFont("Bold", 13)
    c.drawString(50, y, head)
    y -= 22
    size = 14 * 2 + 11 * 0.75
    c.setFont("Bold", size)
    c.drawString(50, y - 28, capital)
    for line in lines:
        c.setFont("Body", 11)
        c.drawString(54 + c.stringWidth(capital, "Bold", size), y, line)
        y -= 14
    y -= 40
c.save()
)";

TEST_F(PdfText, TheLinesOfAParagraphBesideADropCapitalKeepTheirWordsApart) {
  folder_.Write("drop.py", kShortParagraphsBesideDropCapitals);
  Shell("/usr/bin/python3 drop.py");
  std::vector<std::string> source = Words(
      "Section 3 Readings from the third week were lost when the logbook fell into the harbour, so the table gives the "
      "remaining weeks only, and the notes say why. Section 4 On still evenings the bees returned early; in gusty "
      "weather they stayed near the hedge and visited the clover instead.");
  std::ranges::sort(source);
  // The text layer alone puts each capital on the line whose base line it shares, or on a line of its own.
  for (const bool without_pixels : {false, true}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    std::vector<std::string> ours = Words(Recognise("drop.pdf"));
    std::ranges::sort(ours);
    EXPECT_EQ(ours, source) << (without_pixels ? "text layer alone" : "merged");
  }
}

std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (const std::string& word : Words(text)) kept += word;
  return kept;
}

// Read in Chinese, the Japanese lines' kana are misread; the office suite's subset font numbers its glyphs, and those
// numbers are no text to put in their place.
TEST_F(PdfText, CjkTextLayersStayOnAPageReadInEnglishOrChinese) {
  folder_.Write("cjk.fodt", kCjkOffice);
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf cjk.fodt >/dev/null");
  const std::string theirs = WithoutBlanks(Shell("pdftotext cjk.pdf -"));
  ASSERT_NE(theirs.find("\uFF0C"), std::string::npos);
  EXPECT_EQ(WithoutBlanks(Recognise("cjk.pdf")), theirs);
  ReadIn(LANG_CHS);
  EXPECT_EQ(WithoutBlanks(Recognise("cjk.pdf")), theirs);
  ReadIn(LANG_ENG);
}

// Two Japanese sentences printed by a browser, each ending its line with an ideographic full stop. The stop's ink
// sits in the lower left corner of its box, beyond the zone cut around the ink of its line. The font maps the glyph
// of "day" to a radical of the same shape, and the browser states the ideograph in a marked span.
constexpr std::string_view kJapaneseStops = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Noto Serif CJK JP";font-size:14pt}</style></head><body>
<p>今日は公園へ散歩に出かけました。</p><p>桜の花がとても綺麗でした。</p></body></html>
)";

TEST_F(PdfText, FullStopsOfCjkLinesStayAtTheirLineEnds) {
  folder_.Write("stops.html", kJapaneseStops);
  PrintWithBrowser("stops", true);
  const std::vector<std::string> theirs = Words(Shell("pdftotext stops.pdf -"));
  const std::vector<std::string> lines = {
      "\u4ECA\u65E5\u306F\u516C\u5712\u3078\u6563\u6B69\u306B\u51FA\u304B\u3051\u307E\u3057\u305F\u3002",
      "\u685C\u306E\u82B1\u304C\u3068\u3066\u3082\u7DBA\u9E97\u3067\u3057\u305F\u3002"};
  ASSERT_EQ(theirs, lines);
  EXPECT_EQ(Words(Recognise("stops.pdf")), theirs);
  ReadIn(LANG_CHS);
  EXPECT_EQ(Words(Recognise("stops.pdf")), theirs);
  ReadIn(LANG_ENG);
}

// A Russian page whose caption the browser sets in a slanted face of its own: the recogniser reads the caption's
// letters as the Latin ones they look like, and the few it pairs with the text layer's codes are all the caption's
// font shows of itself. Those readings must not put Latin letters into the caption's Cyrillic words.
constexpr std::string_view kRussianCaption = R"(<!DOCTYPE html><html lang="ru"><head><meta charset="utf-8"><style>
body{font-family:Cantarell;font-size:10.5pt}figcaption{font-size:8.5pt;font-style:italic}
.pic{height:30mm;background:#9bc}</style></head><body>
<p>Средства областного совета пошли на укрытия, деревянный настил и печать этого отчёта. Добровольцы починили
каменную ограду у дороги, расчистили канавы и посадили триста ив.</p>
<figure><div class="pic"></div><figcaption>Рис. 1. Мельничный пруд в апреле.</figcaption></figure>
<p>Дорога по долине девять километров идёт вдоль реки, мимо мельницы и старого моста.</p>
</body></html>
)";

TEST_F(PdfText, ACaptionsCyrillicWordsTakeNoLatinLettersFromItsFewReadings) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("caption.html", kRussianCaption);
  PrintWithBrowser("caption", true);
  const std::vector<std::string> theirs = Words(Shell("pdftotext caption.pdf -"));
  ASSERT_THAT(theirs, testing::Contains("Мельничный"));
  ASSERT_THAT(Shell("pdffonts caption.pdf"), testing::HasSubstr("Type 3")) << "the browser's fonts are no longer drawn";
  for (const LANGUAGES language : {LANG_ENG, LANG_RUS}) {
    SCOPED_TRACE(language);
    ReadIn(language);
    EXPECT_EQ(Words(Recognise("caption.pdf")), theirs);
  }
  ReadIn(LANG_ENG);
}

// Headings whose letters draw a level stroke: the CJK "one" and the kana length mark. The image's line finder takes
// their strokes for rules, and a dash letter on a rule turned into a space.
constexpr std::string_view kLevelStrokes = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Noto Serif CJK JP"}</style></head><body><h1>第一章 ラーメン</h1><h2>統一</h2></body></html>
)";

TEST_F(PdfText, HeadingLettersThatDrawALevelStrokeStayLetters) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("strokes", kLevelStrokes, "\u7B2C\u4E00\u7AE0");
}

// Japanese lines printed by a browser and read in Japanese or Chinese. The recogniser reads their letters, but its box
// of a letter may cover two glyphs and each box after it the glyph after its own letter's: boxes alone would pair "no"
// with "de" and double letters of the text layer. Read in Chinese, the first line has a letter fewer than the text
// layer, and "sanpo" came out with its second ideograph twice, as the text layer and as the recogniser writes it.
constexpr std::string_view kJapaneseLines = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Noto Serif CJK JP";font-size:14pt;width:500px}</style></head><body>
<p>今日は天気が良いので、公園へ散歩に行きました。桜の花がとても綺麗でした。</p>
<p>毎朝六時に起きて、朝ご飯を食べてから会社へ行きます。</p></body></html>
)";

TEST_F(PdfText, JapaneseLinesKeepTheirLettersOnceReadInJapaneseOrChinese) {
  folder_.Write("lines.html", kJapaneseLines);
  PrintWithBrowser("lines", true);
  const std::string theirs = WithoutBlanks(Shell("pdftotext lines.pdf -"));
  ASSERT_NE(theirs.find("\u826F\u3044\u306E\u3067"), std::string::npos);  // "yoi no de"
  for (const LANGUAGES language : {LANG_JPN, LANG_CHS}) {
    ReadIn(language);
    EXPECT_EQ(WithoutBlanks(Recognise("lines.pdf")), theirs) << language;
  }
  ReadIn(LANG_ENG);
}

// A browser page of Japanese and Chinese paragraphs. The browser writes its glyphs in Type 3 fonts without names, a
// few glyphs each, whose codes start again in every font: taken for one font, the codes of "de" and "zai", "shi" and
// "guan" were one code, and the recognition of one replaced the other, in every language. A font of a single
// ideograph read once as another is no sample to correct it by.
constexpr std::string_view kJapaneseAndChinese = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Noto Serif CJK JP";font-size:14pt;width:520px}</style></head><body>
<p>今日は天気が良いので、公園へ散歩に行きました。桜の花がとても綺麗でした。</p>
<p>駅の前に新しい本屋ができたので、友達と一緒に行ってみました。</p>
<p>毎朝六時に起きて、朝ご飯を食べてから会社へ行きます。</p>
<p>この町には古いお寺がたくさんあり、観光客に人気があります。</p>
<p>我们明天早上八点在学校门口见面，然后一起去图书馆。</p>
<p>这本书的内容非常有意思，我已经看了三遍了。</p></body></html>
)";

TEST_F(PdfText, TheUnnamedFontsOfABrowserPageKeepTheirOwnCodes) {
  folder_.Write("both.html", kJapaneseAndChinese);
  PrintWithBrowser("both", true);
  const std::string theirs = WithoutBlanks(Shell("pdftotext both.pdf -"));
  ASSERT_NE(theirs.find("\u516B\u70B9\u5728"), std::string::npos);  // "ba dian zai"
  for (const LANGUAGES language : {LANG_ENG, LANG_JPN, LANG_CHS}) {
    ReadIn(language);
    EXPECT_EQ(WithoutBlanks(Recognise("both.pdf")), theirs) << language;
  }
  ReadIn(LANG_ENG);
}

// Japanese and Chinese lines with full-width brackets, question and exclamation marks and commas, printed by a
// browser. The recogniser reads the marks as words of their own, where the text layer has no space.
constexpr std::string_view kFullWidthMarks = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Noto Serif CJK JP";font-size:14pt;width:500px}</style></head><body>
<p>「こんにちは」と彼は言った。本当に？はい、そうです！</p>
<p>中文的句子，也有全角的标点。这是第二句。</p></body></html>
)";

TEST_F(PdfText, HocrWordsOfCjkLinesRunOnThroughFullWidthMarks) {
  folder_.Write("marks.html", kFullWidthMarks);
  PrintWithBrowser("marks", true);
  const std::vector<std::string> theirs = Words(Shell("pdftotext marks.pdf -"));
  ASSERT_EQ(theirs.size(), 2U);
  hocr_ = "marks.hocr";
  for (const LANGUAGES language : {LANG_JPN, LANG_CHS}) {
    ReadIn(language);
    Recognise("marks.pdf");
    EXPECT_EQ(HocrWords(folder_.Read("marks.hocr")), theirs) << language;
  }
  ReadIn(LANG_ENG);
}

// Pages of short pieces of text, as several producers write them: a heading, a lone word in the middle of the page,
// running heads and feet, table cells, the labels of a form. Each piece stands alone in the image, so each is a
// block of its own on the page.
constexpr std::string_view kScatteredPostScript = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica-Bold findfont 18 scalefont setfont
72 760 moveto (Annual Summary) show
/Times-Roman findfont 12 scalefont setfont
72 700 moveto (Revenue grew steadily this year.) show
300 500 moveto (Total) show
72 60 moveto (Page one of three) show
showpage
)";

constexpr std::string_view kScatteredReportlab = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas("word.pdf", pagesize=(595, 842))
c.setFont("Helvetica", 14)
c.drawString(200, 600, "Test")
c.save()
c = canvas.Canvas("form.pdf", pagesize=(595, 842))
c.setFont("Helvetica", 11)
y = 760
for label in ["Full name:", "Street address:", "City:", "Date of birth:", "Signature:"]:
    c.drawString(72, y, label)
    c.acroForm.textfield(name=label, x=200, y=y - 4, width=250, height=18, borderWidth=1)
    y -= 40
c.drawString(72, y, "Please return the form by mail.")
c.save()
)";

constexpr std::string_view kScatteredCairo = R"(import cairo
surface = cairo.PDFSurface("cairo.pdf", 595, 842)
c = cairo.Context(surface)
c.select_font_face("DejaVu Sans")
c.set_font_size(9)
c.move_to(72, 40)
c.show_text("Cairo Monthly Letter")
c.set_font_size(11)
c.move_to(72, 130)
c.show_text("The orchards on the eastern slope gave more apples than last year.")
rows = [["Crop", "Acres", "Yield"], ["Apples", "40", "high"], ["Pears", "12", "fair"]]
for r, row in enumerate(rows):
    for k, cell in enumerate(row):
        x, y = 72 + 120 * k, 200 + 24 * r
        c.rectangle(x, y, 120, 24)
        c.stroke()
        c.move_to(x + 6, y + 16)
        c.show_text(cell)
c.move_to(72, 400)
c.show_text("Done")
c.set_font_size(9)
c.move_to(500, 820)
c.show_text("Page 1")
surface.finish()
)";

constexpr std::string_view kScatteredOffice = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
 fo:margin="2cm"/>
<style:header-style><style:header-footer-properties fo:min-height="0.6cm"/></style:header-style>
<style:footer-style><style:header-footer-properties fo:min-height="0.6cm"/></style:footer-style></style:page-layout>
<style:style style:name="C1" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000"
 fo:padding="0.1cm"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">
<style:header><text:p>Quarterly Bulletin of the Northern Office</text:p></style:header>
<style:footer><text:p>Printed in January. Page <text:page-number>1</text:page-number></text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>
<text:h text:outline-level="1">Winter Shipments</text:h>
<text:p>The northern office handled its shipments during the winter, when several roads were closed.</text:p>
<table:table table:name="Tab"><table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell table:style-name="C1"><text:p>Depot</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>Orders</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>Returns</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="C1"><text:p>Harbor</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>1204</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>37</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="C1"><text:p>Valley</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>866</text:p></table:table-cell>
<table:table-cell table:style-name="C1"><text:p>12</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>More at <text:a xlink:type="simple" xlink:href="https://example.org/report">example.org/report</text:a> today.</text:p>
<text:p>Thanks</text:p>
</office:text></office:body></office:document>
)";

TEST_F(PdfText, ScatteredWordsOfEveryProducerComeOut) {
  folder_.Write("scattered.ps", kScatteredPostScript);
  folder_.Write("draw_reportlab.py", kScatteredReportlab);
  folder_.Write("draw_cairo.py", kScatteredCairo);
  folder_.Write("office.fodt", kScatteredOffice);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=scattered.pdf scattered.ps");
  Shell("/usr/bin/python3 draw_reportlab.py && /usr/bin/python3 draw_cairo.py");
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf office.fodt >/dev/null");
  for (const char* pdf : {"scattered.pdf", "word.pdf", "form.pdf", "cairo.pdf", "office.pdf"}) {
    const std::vector<std::string> theirs = Words(Shell(std::string("pdftotext -layout ") + pdf + " -"));
    ASSERT_FALSE(theirs.empty()) << pdf;
    const std::vector<std::string> ours = Words(Recognise(pdf));
    EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << pdf << ": " << testing::PrintToString(ours);
  }
}

// Web pages printed by a browser: short pieces (a navigation list of lone words, headings, a hyphenated word on a line
// of its own, a table of short cells, a footer, and the browser's own head and foot lines, the foot with the hyphens of
// the page's address), and an article set in two columns of short paragraphs above a paragraph that spans both, in a
// web font and a system font. The columns must be read one after the other, and no hyphen may become a space.
constexpr std::string_view kBrowserPieces =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Harbor Notes</title>
<style>body{font-family:"Liberation Sans",sans-serif;margin:40px} nav ul{list-style:none;padding:0}
td,th{border:1px solid #444;padding:4px 10px} table{border-collapse:collapse} footer{margin-top:60px;font-size:10px}</style>
</head><body><nav><ul><li>Home</li><li>News</li><li>Archive</li><li>Contact</li></ul></nav>
<h1>Harbor Notes</h1><h2>Tides</h2><p>Well-known</p><p>The spring tides came early this year and the pier was closed for two days.</p>
<h3>Boats</h3><table><tr><th>Name</th><th>Length</th><th>Port</th></tr><tr><td>Gull</td><td>12</td><td>North</td></tr>
<tr><td>Heron</td><td>9</td><td>South</td></tr></table><h2>Weather</h2><p>Fog</p>
<footer>Copyright 2024 Harbor Office. All rights reserved.</footer></body></html>
)";

constexpr std::string_view kBrowserColumns = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>@font-face{font-family:Served;src:url(file:///usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf)}
body{margin:40px} .cols{column-count:2;column-gap:40px;font-family:Served;font-size:13px}
.wide{font-family:"Liberation Serif",serif;font-size:14px}</style></head>
<body><h1 style="font-family:Served">Valley Gazette</h1><div class="cols">
<p>The river rose slowly during the night and by morning the lower fields were under water. Farmers moved their cattle
to the hills before noon.</p>
<p>In the town the council met to discuss the new bridge, which is expected to open next spring if the weather allows
the builders to work.</p>
<p>The school library received a gift of four hundred books from a family that left the valley many years ago.</p>
<p>A market will be held on Saturday in the square, with bread, cheese and honey from the nearby farms.</p></div>
<p class="wide">This last paragraph is set in a system font, plain and upright, across the whole width of the page.</p>
</body></html>
)";

TEST_F(PdfText, BrowserPagesComeOutWholeAndColumnByColumn) {
  folder_.Write("pieces.html", kBrowserPieces);
  folder_.Write("columns.html", kBrowserColumns);
  for (const char* name : {"pieces", "columns"}) PrintWithBrowser(name);
  // The judge's reading mode reads the columns one after the other; its layout mode keeps the table's rows.
  const std::pair<const char*, const char*> pages[] = {{"pieces.pdf", "-layout"}, {"columns.pdf", ""}};
  for (const auto& [pdf, mode] : pages) {
    const std::vector<std::string> theirs = Words(Shell(std::string("pdftotext ") + mode + " " + pdf + " -"));
    ASSERT_FALSE(theirs.empty()) << pdf;
    const std::vector<std::string> ours = Words(Recognise(pdf));
    EXPECT_EQ(ours.size(), theirs.size()) << pdf << ": " << testing::PrintToString(ours);
    EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << pdf << ": " << testing::PrintToString(ours);
  }
}

// Four narrow columns of justified prose a twelfth of an inch apart, printed by a browser onto a page without margins:
// each column comes out whole before the next, read from the text layer alone and read from the pixels too, where
// the gutters are no wider than the gaps between words. The judge reads each column's strip of
// the page on its own (96 dots an inch are the page's CSS pixels).
constexpr std::string_view kNarrowColumns = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
@page{margin:0} body{margin:8px;width:300px;font-family:"Liberation Serif";font-size:14px;line-height:1.2}
.cols{column-count:4;column-gap:8px;text-align:justify}</style></head><body><div class="cols">
<p>When the rain stopped at last, the valley was green as it had never been.</p>
<p>By noon the river had risen another hand's breadth. The miller moved his sacks to the upper floor and the baker lent
him two boys to help carry them.</p>
<p>Travellers from the north brought news that the bridge at the ford had been damaged. The carts that carried salt and
iron would have to take the long road through the hills, which added three days to every journey and doubled the price
of the goods.</p></div></body></html>
)";

TEST_F(PdfText, NarrowColumnsComeOutOneAfterTheOther) {
  folder_.Write("narrow.html", kNarrowColumns);
  PrintWithBrowser("narrow", true);
  constexpr int kMargin = 8, kColumnWidth = 69, kGutter = 8, kColumns = 4;  // CSS pixels
  std::vector<std::string> theirs;
  for (int column = 0; column < kColumns; ++column) {
    const int left = kMargin + column * (kColumnWidth + kGutter);
    const std::string strip = "pdftotext -r 96 -x " + std::to_string(left) + " -y 0 -W " +
                              std::to_string(kColumnWidth) + " -H 1056 narrow.pdf -";
    for (std::string& word : Words(Shell(strip))) theirs.push_back(std::move(word));
  }
  ASSERT_GT(theirs.size(), 80u);
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::vector<std::string> ours = Words(Recognise("narrow.pdf"));
    const char* road = without_pixels ? "text layer alone" : "merged";
    EXPECT_EQ(ours.size(), theirs.size()) << road << ": " << testing::PrintToString(ours);
    EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << road << ": " << testing::PrintToString(ours);
  }
}

// Two justified columns of short paragraphs, the same four over and over, so that the right column stands one line
// higher than the left: each paragraph ends its third line early, which left the profile of the columns so uneven
// that the pixels took them for a table of two columns, read row by row across the gutter. With a word more in each
// last line, the pixels ran the first paragraphs of both columns together into one zone, lower than the text layer's
// columns, which cut only the zones that hold them whole.
constexpr std::string_view kShortParagraphs = R"(<p>The harbour master counted the boats that came in before the storm
and wrote each of their names in the ledger by the door.</p><p>Two of the fishing crews stayed out past dark, and their
families waited on the quay with their lamps until the wind fell.</p><p>By morning the nets lay drying along the old
wall, and the children were sent out to gather all the floats that the tide had left.</p><p>The council agreed to
repair the breakwater before the winter came, though nobody in the town could say where the stone would be found.</p>
)";

TEST_F(PdfText, ColumnsOfShortParagraphsComeOutOneAfterTheOther) {
  constexpr int kTimes = 4;
  constexpr std::string_view kEnd = ".</p>";
  for (const std::string_view end : {kEnd, std::string_view(" again.</p>")}) {
    std::string paragraphs(kShortParagraphs);
    for (size_t at = paragraphs.find(kEnd); at != std::string::npos; at = paragraphs.find(kEnd, at + end.size())) {
      paragraphs.replace(at, kEnd.size(), end);
    }
    std::string html = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{font-family:"Liberation Serif";)"
                       R"(font-size:10pt;column-count:2;column-gap:2em;text-align:justify}</style></head><body>)";
    for (int i = 0; i < kTimes; ++i) html += paragraphs;
    ExpectBrowserPrintReadAsPdftotextReadsIt(end == kEnd ? "paragraphs" : "longer", html + "</body></html>", "harbour");
  }
}

// Two columns of ragged prose set on the same rows with a gutter far wider than a word space, lines across the page
// above and below them: the pixels take the columns for a table, or for one block, and read every row across the
// gutter. A left column that runs on far below the right one once lost its last lines to the lines across the page
// under it, read after the right column. The text of the page is known, column after column.
TEST_F(PdfText, ProseColumnsOnAlignedRowsComeOutOneAfterTheOther) {
  struct Case {
    int gutter;                                 // points
    int above, left, right, below;              // lines
    int gapAbove, gapBelow, gapUnderFirstLine;  // points of white added
  };
  const Case cases[] = {{18, 3, 12, 12, 1, 0, 0, 9}, {24, 2, 12, 7, 2, 0, 4, 3}, {12, 0, 9, 12, 4, 4, 0, 9},
                        {36, 3, 11, 12, 1, 0, 0, 0}, {18, 0, 12, 5, 3, 0, 0, 3}, {24, 3, 12, 6, 3, 4, 4, 9}};
  const std::vector<std::string> vocabulary = {"river",  "field", "cattle",  "bridge", "council", "spring",  "library",
                                               "market", "bread", "cheese",  "honey",  "valley",  "harbour", "board",
                                               "report", "water", "evening", "mill",   "road",    "town",    "family"};
  std::minstd_rand random(7);
  const auto line = [&](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += (i ? " " : "") + vocabulary[random() % vocabulary.size()];
    return text;
  };
  constexpr int kTop = 720, kLead = 13, kMargin = 72, kMeasure = 468, kShortWords = 4, kLongWords = 15;
  for (const Case& c : cases) {
    std::string program = "%!PS\n/Times-Roman findfont 11 scalefont setfont\n";
    std::string truth;
    const auto show = [&](int x, int y, const std::string& text) {
      program += std::to_string(x) + " " + std::to_string(y) + " moveto (" + text + ") show\n";
      truth += text + " ";
    };
    int y = kTop;
    for (int i = 0; i < c.above; ++i, y -= kLead) show(kMargin, y, line(kLongWords));
    y -= c.gapAbove;
    const int right_column = kMargin + (kMeasure - c.gutter) / 2 + c.gutter;
    for (int i = 0; i < c.left; ++i) show(kMargin, y - i * kLead, line(kShortWords + i % 3));
    for (int i = 0; i < c.right; ++i) show(right_column, y - i * kLead, line(kShortWords + (i + 1) % 3));
    y -= std::max(c.left, c.right) * kLead + c.gapBelow;
    for (int i = 0; i < c.below; ++i) {
      show(kMargin, y, line(kLongWords));
      y -= kLead + (i == 0 ? c.gapUnderFirstLine : 0);
    }
    folder_.Write("columns.ps", program + "showpage\n");
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=columns.pdf columns.ps");
    const std::vector<std::string> ours = Words(Recognise("columns.pdf"));
    EXPECT_GE(ShareInOrder(ours, Words(truth)), 0.99) << c.gutter << ": " << testing::PrintToString(ours);
  }
}

// Two justified columns whose break falls before the last line of a paragraph: the right column stands one line
// higher than the left, and its first line, short and alone above a paragraph gap, was once read first on the page.
constexpr std::string_view kLineAboveTheColumnBeside =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{font-family:"Liberation Sans";font-size:9pt;)"
    R"(column-count:2;column-gap:3em;text-align:justify}</style></head><body>
<p>Tide ledger past that and by lamps be families council counted town stone town had would past council wrote
stone quay master fell agreed say tide their wind each before had tide of in were.</p><p>Wrote would families
door before boats stone past door town though nets gather breakwater by fishing each old gather would be dark
along two gather nets found.</p><p>Be on sent lamps harbour lay were on fell boats breakwater until tide drying
repair stayed.</p><p>Their crews counted dark fishing drying their harbour tide were crews winter quay by agreed
nobody agreed repair and before nets each boats and of all two be stone two before past master by were had
names.</p><p>Sent wall all the would families in boats stayed stayed were winter though names and dark on would
say two tide names of nobody ledger though found wrote say left all.</p><p>On came dark came nobody their of
waited the master all winter wrote be dark be quay wall had dark the lay lay and wall council on lay and repair
floats wall drying gather lay of dark stone floats tide along.</p><p>Lay left had gather all breakwater dark
stone be and fell fishing before would fell repair their morning lay morning be fell morning agreed
lamps.</p><p>Lamps lamps be town lamps quay dark floats would of their had and crews breakwater that by master
past wind wrote each could town nets wrote ledger gather before old boats and by all storm.</p><p>Boats old on
lay gather wall before their sent winter fishing fishing until had two winter before each on and lay stayed were
dark of came.</p>
</body></html>
)";

TEST_F(PdfText, TheFirstLineOfAHigherColumnIsReadWithIt) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("higher", kLineAboveTheColumnBeside, "nobody");
}

// Three narrow Hebrew columns, a twelfth of an inch apart: read from the pixels, they come out as the text layer's
// road reads them, the right column first.
constexpr std::string_view kNarrowHebrewColumns =
    R"(<!DOCTYPE html><html lang="he" dir="rtl"><head><meta charset="utf-8">
<style>body{font-family:"DejaVu Sans";font-size:10pt} .c{column-count:3;column-gap:8px;text-align:justify}</style>
</head><body><div class="c">
<p>הערפל של הבוקר עלה לאט מעל הנהר וגילה את הטחנה הישנה ואת הגשר הצר שחצה את המים מתחת לכפר.</p>
<p>אחר הצהריים נחו המטיילים מתחת לעצי הערמון וספרו את הקילומטרים שעוד נותרו ביניהם ובין החוף.</p>
<p>בערב הודלקו המנורות בכל חלון וריח הלחם נישא מעל הגנים, והילדים רצו לאורך החומות.</p>
</div></body></html>
)";

TEST_F(PdfText, NarrowHebrewColumnsComeOutFromTheRight) {
  folder_.Write("hebrew.html", kNarrowHebrewColumns);
  PrintWithBrowser("hebrew", true);
  ReadIn(LANG_HEB);
  std::string layer;
  {
    const ScopedSetting<CBoolSetting> without_pixels{sts_ImfPDFLoadNULL, true};
    layer = Recognise("hebrew.pdf");
  }
  const std::string merged = Recognise("hebrew.pdf");
  ReadIn(LANG_ENG);
  ASSERT_GT(Words(layer).size(), 40u);
  // A recognised line that ran across the gutter took a column's last letter once more, and its line end parted
  // the word before that letter ("הנה ר").
  EXPECT_EQ(Words(merged), Words(layer)) << merged;
}

// The paragraphs of a page of Hebrew columns, in the order written.
std::vector<std::string> WordsOfParagraphs(std::string_view html) {
  std::string text;
  for (size_t at = html.find("<p>"); at != std::string_view::npos; at = html.find("<p>", at)) {
    at += 3;
    text += std::string(html.substr(at, html.find("</p>", at) - at)) + " ";
  }
  return Words(text);
}

// Read in English, the same columns came out from the left: the direction of the columns followed the languages of
// recognition alone, not the text that the page states.
TEST_F(PdfText, HebrewColumnsOfAPageReadInEnglishComeOutFromTheRight) {
  folder_.Write("hebrew.html", kNarrowHebrewColumns);
  PrintWithBrowser("hebrew", true);
  const std::vector<std::string> truth = WordsOfParagraphs(kNarrowHebrewColumns);
  ASSERT_EQ(truth.size(), 48u);
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_GE(ShareInOrder(Words(Recognise("hebrew.pdf")), truth), 0.98)
        << (without_pixels ? "text layer alone" : "merged");
  }
}

// A Hebrew line in a face whose letters recognition in English reads as Latin guesses. One guess, a "3" over the
// whole of "בית", was paired with none of its letters and stood in the text beside them.
constexpr std::string_view kHebrewLineInDavid = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p dir="rtl" style="font-family:'David CLM';font-size:11pt">התלמידים קוראים ספרים בספרייה כל יום אחרי בית הספר</p>
</body></html>
)";

TEST_F(PdfText, GuessesAtAScriptThatRecognitionCannotReadAddNothing) {
  folder_.Write("line.html", kHebrewLineInDavid);
  PrintWithBrowser("line", true);
  ExpectWordsOnBothRoads("line.pdf", Words("התלמידים קוראים ספרים בספרייה כל יום אחרי בית הספר"));
}

// English lines that end in a short Hebrew word, written by the office suite: the thin strokes of "וו" alone at a
// line's end were left out of the line's zone and read apart from it, after every other line of the page.
constexpr std::string_view kHebrewWordsAtLineEnds = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Sans" svg:font-family="'DejaVu Sans'"/></office:font-face-decls>
<office:automatic-styles><style:style style:name="Body" style:family="paragraph"><style:text-properties
 fo:font-size="12pt" style:font-name="Sans" style:font-name-complex="Sans"/></style:style></office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="Body">The word for peace is שלום</text:p>
<text:p text:style-name="Body">A short Hebrew word ends this line: וו</text:p>
<text:p text:style-name="Body">Another line closes with the word ו</text:p>
<text:p text:style-name="Body">Here the sentence ends with גן</text:p>
<text:p text:style-name="Body">The name of the town was יפו</text:p>
<text:p text:style-name="Body">He wrote the letter ו and left</text:p>
<text:p text:style-name="Body">Then came the word וי</text:p>
</office:text></office:body></office:document>
)";

TEST_F(PdfText, AHebrewWordAtALinesEndIsReadWithItsLine) {
  folder_.Write("lines.fodt", kHebrewWordsAtLineEnds);
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf lines.fodt >/dev/null");
  const std::vector<std::string> expected = Words(
      "The word for peace is שלום A short Hebrew word ends this line: וו Another line closes with the word ו Here "
      "the sentence ends with גן The name of the town was יפו He wrote the letter ו and left Then came the word וי");
  EXPECT_EQ(Words(Recognise("lines.pdf")), expected);
}

// Letter-spaced lines printed by a browser, whose letters part at every gap: words spread a third and more of an em
// come out whole, while lines of words of one letter or digit, and spread capitals that are words of their own, keep
// their words apart.
constexpr std::string_view kTrackedLines = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Liberation Sans";font-size:11pt} .wide{letter-spacing:0.35em}
.wider{letter-spacing:0.6em;font-family:"Liberation Serif"}</style></head><body>
<p class="wide">Letter spaced words of a heading line</p><p class="wider">Tracked wider in a serif face</p>
<p>Seats 1 2 3 4 5 6 7 8 and rows a b c d e are kept apart.</p><p>1 2 3 4 5 6 7 8 9</p>
<p class="wide">A B C D E F</p><p>Plain running text ends the page here.</p></body></html>
)";

TEST_F(PdfText, LetterSpacedWordsComeOutWhole) {
  folder_.Write("tracked.html", kTrackedLines);
  PrintWithBrowser("tracked", true);
  const std::vector<std::string> truth = Words(
      "Letter spaced words of a heading line Tracked wider in a serif face Seats 1 2 3 4 5 6 7 8 and rows a b c "
      "d e are kept apart. 1 2 3 4 5 6 7 8 9 A B C D E F Plain running text ends the page here.");
  ExpectWordsOnBothRoads("tracked.pdf", truth);
}

// Letters spread by a tenth of an em, as a browser spreads them for "letter-spacing: 0.1em" and a program that sets a
// point of character spacing in ten-point type: each gap within a word lies where rounding takes it just above or
// just below the gap that parts two words on a text layer, and the words came out cut at every other letter. Words
// set apart by their positions alone beside a line of code, whose spaces are the wide ones of a monospaced face, stay
// apart.
constexpr std::string_view kTenthOfAnEmSpacing = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Caladea";font-size:12pt} .spread{letter-spacing:0.1em}</style></head><body>
<p class="spread">tundra canopy anchor nectar marble cobweb</p>
<p class="spread" style="font-size:9pt">lantern figment harness pylon quartz ripple</p>
<p class="spread" style="font-family:Cantarell">sextant timber vortex wicket yeoman bistro</p>
</body></html>
)";

constexpr std::string_view kSpacedByCharacterSpacing = R"(from reportlab.pdfgen import canvas
from reportlab.pdfbase.pdfmetrics import stringWidth
page = canvas.Canvas("spacing.pdf")
page.setFont("Courier", 10)
page.drawString(60, 730, "set color rgb")
x = 60 + stringWidth("set color rgb", "Courier", 10) + 2.5
for word in ["R", "G", "B", "end"]:
    page.setFont("Times-Italic", 10)
    page.drawString(x, 730, word)
    x += stringWidth(word, "Times-Italic", 10) + 2.1
text = page.beginText(60, 760)
text.setFont("Times-Roman", 10)
text.setCharSpace(1)
text.textLine("dynamo easel fathom goblet heron igloo")
page.drawText(text)
page.save()
)";

TEST_F(PdfText, LettersSpreadByATenthOfAnEmStayWords) {
  folder_.Write("spread.html", kTenthOfAnEmSpacing);
  PrintWithBrowser("spread", true);
  ExpectWordsOnBothRoads("spread.pdf", Words("tundra canopy anchor nectar marble cobweb lantern figment harness pylon "
                                             "quartz ripple sextant timber vortex wicket yeoman bistro"));
  folder_.Write("spacing.py", kSpacedByCharacterSpacing);
  Shell("/usr/bin/python3 spacing.py");
  const std::vector<std::string> truth = Words("dynamo easel fathom goblet heron igloo set color rgb R G B end");
  ASSERT_EQ(Words(Shell("pdftotext spacing.pdf -")), truth);
  ExpectWordsOnBothRoads("spacing.pdf", truth);
}

// Text made bold by drawing each line twice, a point or so apart, as some writers of PDF make a bold face that the
// font lacks, and text given a grey shadow two points aside and above: the narrow glyphs ("l", "i", "t", "r") cover
// less of their copies than an overprint or a shadow must, and came out twice ("pylonl l", "timber t r", "tundrat wit
// cket") while the rest of their words folded; merged with recognition, which reads the shadowed image as junk, such
// words gave way to it ("funicka" for "tundra"). Letters set twice in a row in a line of code ("www", "...", "iii")
// stay, drawn twice over or once.
constexpr std::string_view kDrawnTwiceForBold = R"(from reportlab.pdfgen import canvas
page = canvas.Canvas("bold.pdf")
lines = [("Helvetica", 12, 1.0, "easel quartz vortex figment anchor dynamo"),
         ("Helvetica", 12, 1.0, "pylon dynamo easel harness timber tundra"),
         ("Times-Roman", 11, 0.8, "little lilies filled the tiny hill fields"),
         ("Courier", 10, 0.6, "see www.harbour.org ... iii 111 nnn"),
         ("Courier", 10, 0, "and www.ferry.net ... lll 777 ttt")]
for i, (face, size, offset, line) in enumerate(lines):
    page.setFont(face, size)
    page.drawString(60, 760 - 20 * i, line)
    if offset:
        page.drawString(60 + offset, 760 - 20 * i, line)
page.save()
page = canvas.Canvas("shadow.pdf")
for i, line in enumerate(["tundra wicket canopy sprocket yeoman dynamo", "sextant tundra bistro marble figment anchor"]):
    page.setFont("Helvetica", 12)
    page.setFillGray(0.7)
    page.drawString(62, 762 - 20 * i, line)
    page.setFillGray(0)
    page.drawString(60, 760 - 20 * i, line)
page.save()
)";

TEST_F(PdfText, TextDrawnTwiceForBoldComesOutOnce) {
  folder_.Write("bold.py", kDrawnTwiceForBold);
  Shell("/usr/bin/python3 bold.py");
  const std::vector<std::string> truth = Words(
      "easel quartz vortex figment anchor dynamo pylon dynamo easel harness timber tundra little lilies filled "
      "the tiny hill fields see www.harbour.org ... iii 111 nnn and www.ferry.net ... lll 777 ttt");
  ASSERT_EQ(Words(Shell("pdftotext bold.pdf -")), truth);
  ExpectWordsOnBothRoads("bold.pdf", truth);
  ExpectWordsOnBothRoads(
      "shadow.pdf", Words("tundra wicket canopy sprocket yeoman dynamo sextant tundra bistro marble figment anchor"));
}

// A page whose program places its letters one at a time in no reading order: every 149th letter of four lines, so
// that each step jumps between the first and the second half of the text. Each letter was a word and a line of its
// own on the text layer's road, and the merge with recognition took over those ends.
constexpr std::string_view kScrambledLetters = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Times-Roman findfont 11 scalefont setfont
/lines [(When the rain stopped at last, the valley was green as it had never been.)
        (By noon the river had risen another hand's breadth, and the miller moved)
        (his sacks to the upper floor while the baker lent him two boys to help.)
        (Travellers from the north brought news that the bridge had been damaged.)] def
/total 0 lines { length add } forall def
/place { /j exch def /l 0 def
  { lines l get length j gt { exit } if /j j lines l get length sub def /l l 1 add def } loop
  /s lines l get def
  72 s 0 j getinterval stringwidth pop add 760 l 14 mul sub moveto s j 1 getinterval show } def
0 1 total 1 sub { 149 mul total mod place } for
showpage
)";

TEST_F(PdfText, LettersPlacedInNoOrderComeOutAsTheirLines) {
  folder_.Write("scrambled.ps", kScrambledLetters);
  Shell("ps2pdf scrambled.ps scrambled.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext scrambled.pdf -"));
  ASSERT_EQ(theirs.size(), 55u) << testing::PrintToString(theirs);
  ExpectWordsOnBothRoads("scrambled.pdf", theirs);
}

// Whole words placed in no order, each word's letters in order: every 29th word of six lines in turn. The words
// came out in the order drawn on the text layer's road, a line each.
std::string ScrambledWordsProgram() {
  static constexpr std::string_view kLines[] = {"The morning fog lifted slowly from the river, revealing the old mill",
                                                "and the narrow bridge that crossed the water below the village.",
                                                "Farmers came down the lanes with their carts, and the market square",
                                                "filled with voices long before the church bell rang seven. In the",
                                                "afternoon the travellers rested under the chestnut trees, counting",
                                                "the miles that still lay between them and the coast at last."};
  // Courier of 10 points advances 6 points a letter.
  static constexpr double kAdvance = 6;
  struct Placed {
    double x;
    int y;
    std::string word;
  };
  std::vector<Placed> words;
  for (size_t line = 0; line < std::size(kLines); ++line) {
    std::istringstream stream{std::string(kLines[line])};
    size_t column = 0;
    for (std::string word; stream >> word;) {
      column = std::string_view(kLines[line]).find(word, column);
      words.push_back({72 + kAdvance * static_cast<double>(column), 760 - 14 * static_cast<int>(line), word});
      column += word.size();
    }
  }
  std::string program = "%!PS\n<< /PageSize [595 842] >> setpagedevice\n/Courier findfont 10 scalefont setfont\n";
  for (size_t k = 0; k < words.size(); ++k) {
    const Placed& word = words[k * 29 % words.size()];
    program += std::to_string(word.x) + " " + std::to_string(word.y) + " moveto (" + word.word + ") show\n";
  }
  return program + "showpage\n";
}

TEST_F(PdfText, WordsPlacedInNoOrderComeOutAsTheirLines) {
  folder_.Write("words.ps", ScrambledWordsProgram());
  Shell("ps2pdf words.ps words.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext words.pdf -"));
  ASSERT_EQ(theirs.size(), 68u) << testing::PrintToString(theirs);
  ExpectWordsOnBothRoads("words.pdf", theirs);
}

// On a page whose words are placed in no order, a large grey label stands behind a line of smaller text, its base
// line a little lower, as slides set their section names: the glyphs of the two were taken for one line and came out
// letter by letter in turn, "TPtheIC siz Se". A subscript as much smaller stands beside its line and stays in it.
TEST_F(PdfText, ALabelBehindASmallerLineOfAPageInNoOrderKeepsItsWordsApart) {
  std::vector<std::string> theirs = ScrambledPageWords(
      "label",
      "0.7 setgray /Helvetica-Bold findfont 36 scalefont setfont 21 392 moveto (TPIC Specials) show\n"
      "0 setgray /Helvetica findfont 24 scalefont setfont 45 400 moveto (the size of each page.) show\n"
      "/Times-Roman findfont 10 scalefont setfont 72 300 moveto (Rain is H) show /Times-Roman findfont 7 "
      "scalefont setfont 0 -1.5 rmoveto (2) show /Times-Roman findfont 10 scalefont setfont 0 1.5 rmoveto "
      "(O that falls.) show\n");
  ASSERT_THAT(theirs, testing::IsSupersetOf({"TPIC", "Specials", "size", "each", "page.", "H2O"}));
  const ScopedSetting<CBoolSetting> text_layer_alone{sts_ImfPDFLoadNULL, true};
  std::vector<std::string> ours = Words(Recognise("label.pdf"));
  std::ranges::sort(theirs);
  std::ranges::sort(ours);
  EXPECT_EQ(ours, theirs);
}

// On a page whose words are placed in no order, labels drawn over one another on one base line, as a chart's labels
// collide: laid out glyph by glyph from the left the two came out as one word of their letters in turn, "toitnallet"
// for "total" over "inlet". Each overlapping word keeps its letters and stays a word; a word that only touches the
// one before, and an accent drawn after its word, keep their places.
TEST_F(PdfText, WordsDrawnOverOneAnotherOnAPageInNoOrderStayWhole) {
  std::vector<std::string> theirs = ScrambledPageWords("over",
                                                       "300 200 moveto (total) show 313.5 200 moveto (inlet) show\n"
                                                       "100 200 moveto (flow) show 117 200 moveto (rate) show\n"
                                                       "72 150 moveto (cafe) show 90 150 moveto (\\302) show "
                                                       "160 150 moveto (bar) show 178 150 moveto (code) show\n",
                                                       "-raw ");
  ASSERT_THAT(theirs, testing::IsSupersetOf({"total", "inlet", "flow", "rate", "barcode", "cafe\u0301"}));
  const ScopedSetting<CBoolSetting> text_layer_alone{sts_ImfPDFLoadNULL, true};
  std::vector<std::string> ours = Words(Recognise("over.pdf"));
  // The accent comes out joined to its letter, where the judge leaves it combining.
  std::ranges::replace(theirs, std::string("cafe\u0301"), std::string("caf\u00e9"));
  std::ranges::sort(theirs);
  std::ranges::sort(ours);
  EXPECT_EQ(ours, theirs);
}

// A menu whose prices are numbers of one digit far right of their dishes, and a page number alone at the foot: each
// such number is a piece of ink too small for the image to tell from a speck.
constexpr std::string_view kLoneDigits = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Times-Bold findfont 20 scalefont setfont 230 700 moveto (Lunch Menu) show
/Courier findfont 11 scalefont setfont
150 640 moveto (Soup) show 420 640 moveto (4) show
150 618 moveto (Salad) show 420 618 moveto (6) show
150 596 moveto (Fish) show 420 596 moveto (12) show
150 574 moveto (Tea) show 420 574 moveto (1) show
/Helvetica findfont 8 scalefont setfont 300 40 moveto (3) show
showpage
)";

TEST_F(PdfText, LoneDigitsComeOut) {
  folder_.Write("menu.ps", kLoneDigits);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=menu.pdf menu.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout menu.pdf -"));
  ASSERT_EQ(theirs.size(), 11u);
  const std::vector<std::string> ours = Words(Recognise("menu.pdf"));
  EXPECT_EQ(ours.size(), theirs.size()) << testing::PrintToString(ours);
  EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << testing::PrintToString(ours);
}

// A ruled table whose header cells are set turned a quarter, printed by a browser: the engines misread the turned
// headers and lose the row cells to the text layer, which writes each row as one line; the words of every cell and
// every header come out apart on both roads.
constexpr std::string_view kTurnedHeaders = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
table{border-collapse:collapse;font-family:"Liberation Sans";font-size:10pt} td,th{border:1px solid #000;padding:3px 6px}
.up{writing-mode:vertical-rl;transform:rotate(180deg)}</style></head><body><table>
<tr><th rowspan="2">Depot</th><th colspan="3">Crates by month</th><th rowspan="2" class="up">All months</th></tr>
<tr><th class="up">March</th><th class="up">April</th><th class="up">May</th></tr>
<tr><td>Harbour</td><td>214</td><td>187</td><td>236</td><td>637</td></tr>
<tr><td>Mill</td><td>52</td><td>64</td><td>71</td><td>187</td></tr>
<tr><td>Quarry</td><td>309</td><td>295</td><td>318</td><td>922</td></tr>
<tr><td colspan="4">Every depot together</td><td>1746</td></tr></table></body></html>
)";

TEST_F(PdfText, TableCellsBesideTurnedHeadersComeOutApart) {
  folder_.Write("turned.html", kTurnedHeaders);
  PrintWithBrowser("turned", true);
  std::vector<std::string> theirs = Words(Shell("pdftotext -layout turned.pdf -"));
  ASSERT_EQ(theirs.size(), 28u) << testing::PrintToString(theirs);
  std::ranges::sort(theirs);
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    std::vector<std::string> ours = Words(Recognise("turned.pdf"));
    std::ranges::sort(ours);
    EXPECT_EQ(ours, theirs) << (without_pixels ? "text layer alone" : "merged");
  }
}

// Forms of labels with their values in boxes beside them, in the order that their producer writes them: all labels
// first, then each value in its box a little above its label. As filled form fields, whose appearances come after
// the page, in rows close together and in rows so far apart that the pixels show each row as a zone of its own; and
// drawn in a face whose body is half as tall again as its capitals.
constexpr std::string_view kFormsReportlab = R"(from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
rows = [("Surname", "Abernathy"), ("Parish", "Saint Brendan"), ("Trade", "Weaver of linen"),
        ("Lodging", "Mill Lane"), ("Sponsor", "Edwin Marsh")]
def page(name, font, size):
    c = canvas.Canvas(name, pagesize=(612, 792))
    c.setFont(font, size + 2)
    c.drawString(72, 730, "Register of the guild")
    c.setFont(font, size)
    for i, (label, value) in enumerate(rows):
        c.drawString(72, 680 - 36 * i, label + ":")
    return c
c = page("fields.pdf", "Helvetica", 12)
for i, (label, value) in enumerate(rows):
    c.acroForm.textfield(name=label, value=value, x=180, y=675 - 36 * i, width=280, height=22,
                         fontName="Helvetica", fontSize=12, borderWidth=1)
c.drawString(72, 470, "Entered in the book by the clerk.")
c.save()
pdfmetrics.registerFont(TTFont("Sans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"))
c = page("boxes.pdf", "Sans", 11)
c.drawString(72, 470, "Entered in the book by the clerk.")
for i, (label, value) in enumerate(rows):
    c.rect(180, 675 - 36 * i, 280, 20)
    c.drawString(184, 684 - 36 * i, value)
c.save()
c = canvas.Canvas("card.pdf", pagesize=(612, 792))
c.setFont("Helvetica", 12)
c.drawString(72, 740, "Application for a library card")
y = 690
for label, value in [("Name", "Margaret Hollis"), ("Street", "Seven Willow Lane"), ("Town", "Riverton"),
                     ("Occupation", "Carpenter and boatbuilder")]:
    c.drawString(72, y + 5, label + ":")
    c.acroForm.textfield(name=label, value=value, x=180, y=y, width=300, height=22, fontName="Helvetica",
                         fontSize=12, borderWidth=1)
    y -= 40
c.drawString(72, y + 5, "Member:")
c.acroForm.checkbox(name="member", x=180, y=y, checked=True, size=16)
c.drawString(72, y - 35, "Signed at the desk on the first of May")
c.save()
)";

// Such a form is read as the page shows it, each label with its value, from the text layer alone and with pixels.
TEST_F(PdfText, FormLabelsComeOutWithTheirValues) {
  folder_.Write("forms.py", kFormsReportlab);
  Shell("/usr/bin/python3 forms.py");
  const std::vector<std::string> register_words = Words(
      "Register of the guild Surname: Abernathy Parish: Saint Brendan Trade: Weaver of linen Lodging: Mill Lane "
      "Sponsor: Edwin Marsh Entered in the book by the clerk.");
  const std::vector<std::string> card_words = Words(
      "Application for a library card Name: Margaret Hollis Street: Seven Willow Lane Town: Riverton Occupation: "
      "Carpenter and boatbuilder Member: Signed at the desk on the first of May");
  const std::pair<const char*, const std::vector<std::string>&> forms[] = {
      {"fields.pdf", register_words}, {"boxes.pdf", register_words}, {"card.pdf", card_words}};
  for (const auto& [pdf, expected] : forms) {
    SCOPED_TRACE(pdf);
    ASSERT_EQ(Words(Shell(std::string("pdftotext ") + pdf + " -")), expected);
    ExpectWordsOnBothRoads(pdf, expected);
  }
}

// With Kernel.IMF.PDF.LoadNULL a page that carries text is loaded as a description of its size alone, and read from
// its text layer; a page without text is still drawn.
TEST_F(PdfText, PagesLoadedWithoutPixelsAreReadFromTheirTextLayer) {
  folder_.Write("letter.ps", kLetterPage);
  folder_.Write("blank.ps",
                "%!PS\n<< /PageSize [595 842] >> setpagedevice\n72 700 moveto 300 700 lineto stroke showpage\n");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=blank.pdf blank.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout letter.pdf -"));
  sts_ImfPDFLoadNULL = true;
  for (const auto& [pdf, described] : {std::pair("letter.pdf", true), std::pair("blank.pdf", false)}) {
    HPAGE page = nullptr;
    ASSERT_FALSE(Failed(kRecLoadImgFU8(0, folder_.Path(pdf).c_str(), &page, 0))) << pdf;
    const CPage& loaded = *CPage::CheckHandle(page);
    EXPECT_EQ(loaded.GetPreprocFlags(Preproc::kNoPixels) != 0, described) << pdf;
    EXPECT_EQ(loaded.GetImage(II_ORIGINAL)->HasPixels(), !described) << pdf;
    kRecFreeImg(page);
  }
  // Written as a searchable PDF, such a page has no picture to show and keeps its text.
  const std::vector<std::string> ours = Words(Recognise("letter.pdf", "searchable.pdf"));
  sts_ImfPDFLoadNULL = false;
  EXPECT_GE(ShareInOrder(ours, theirs), 0.995) << testing::PrintToString(ours);
  EXPECT_EQ(ours.size(), theirs.size());
  EXPECT_GE(ShareInOrder(Words(Shell("pdftotext -layout searchable.pdf -")), theirs), 0.995);
}

// The letter page drawn turned clockwise into a landscape page, its lines reading downward.
constexpr std::string_view kDrawnTurnedReportlab = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas("drawn.pdf", pagesize=(842, 595))
c.setFont("Helvetica", 12)
c.translate(100, 560)
c.rotate(-90)
for i, line in enumerate(["The quarterly report describes how the northern office handled",
                          "its shipments during the winter, when several roads were closed",
                          "and the warehouse moved part of its stock to a second building."]):
    c.drawString(0, -15 * i, line)
c.save()
)";

// A page shown turned a quarter either way is read in its order: as it is shown, from zones of turned text that its
// text layer gives, after preprocessing has set it upright, when its text layer must follow the image, and loaded
// without pixels, from its text layer alone.
TEST_F(PdfText, PagesShownTurnedAreReadInOrder) {
  folder_.Write("letter.ps", kLetterPage);
  folder_.Write("drawn.py", kDrawnTurnedReportlab);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  Shell("qpdf --rotate=+90 letter.pdf right.pdf && qpdf --rotate=+270 letter.pdf left.pdf");
  Shell("/usr/bin/python3 drawn.py");
  const std::vector<std::string> letter = Words(Shell("pdftotext -layout letter.pdf -"));
  const std::pair<bool, bool> ways[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& [preprocess, without_pixels] : ways) {
    preprocess_ = preprocess;
    sts_ImfPDFLoadNULL = without_pixels;
    for (const char* pdf : {"right.pdf", "left.pdf", "drawn.pdf"}) {
      const std::vector<std::string> theirs =
          pdf == std::string_view("drawn.pdf") ? Words(Shell("pdftotext -layout drawn.pdf -")) : letter;
      ASSERT_FALSE(theirs.empty());
      const std::vector<std::string> ours = Words(Recognise(pdf));
      EXPECT_GE(ShareInOrder(ours, theirs), 0.99)
          << pdf << (preprocess ? ", preprocessed" : "") << (without_pixels ? ", without pixels" : "") << ": "
          << testing::PrintToString(ours);
    }
  }
  sts_ImfPDFLoadNULL = false;
}

// Notes set a quarter turned in either margin of an upright page: the image shows no zone for them, the text layer
// does, also for a page that is loaded without pixels.
TEST_F(PdfText, MarginNotesTurnedAQuarterComeOut) {
  std::string page(kLetterPage);
  page.insert(page.find("showpage"),
              "gsave 40 400 translate 90 rotate 0 0 moveto (Sideways margin note reads upward) show grestore\n"
              "gsave 560 300 translate -90 rotate 0 0 moveto (Another note reads downward here) show grestore\n");
  folder_.Write("notes.ps", page);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=notes.pdf notes.ps");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout notes.pdf -"));
  // Drawn and read by the engines, or loaded without pixels and read from the text layer alone. The searchable PDF
  // runs the notes' hidden text up and down the page as they show, and holds their words.
  for (const bool without_pixels : {false, true}) {
    sts_ImfPDFLoadNULL = without_pixels;
    const std::string searchable = without_pixels ? "from-text.pdf" : "from-pixels.pdf";
    std::vector<std::string> ours = Words(Recognise("notes.pdf", searchable.c_str()));
    EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << without_pixels << ": " << testing::PrintToString(ours);
    EXPECT_EQ(ours.size(), theirs.size());
    std::vector<std::string> written = Words(Shell("pdftotext " + searchable + " -"));
    std::ranges::sort(ours);
    std::ranges::sort(written);
    EXPECT_EQ(written, ours) << without_pixels;
  }
  sts_ImfPDFLoadNULL = false;
}

// Name badges on a grid, and a label turned a quarter along the page's right edge beside their last row: the pixels
// give the badges and the label one zone, which would read the label across, a word or two to a line.
constexpr std::string_view kLabelBesideBadges = R"(<!doctype html><html><meta charset=utf-8><style>
@page{size:A4;margin:15mm} body{font-family:'DejaVu Serif';font-size:10.5pt}
.tags{display:grid;grid-template-columns:repeat(2,85mm);gap:6mm} .tag{border:2px solid #246;height:48mm;text-align:center}
.top{background:#246;color:#fff;padding:4px} .name{font-size:22pt;margin-top:8mm}
.turned{position:absolute;right:-20mm;top:150mm;transform:rotate(90deg);font-size:9pt}</style><body><div class=tags>
<div class=tag><div class=top>Safety</div><div class=name>Anna 1</div>Leeds</div>
<div class=tag><div class=top>Cleaning</div><div class=name>Anna 2</div>Leeds</div>
<div class=tag><div class=top>Safety</div><div class=name>Anna 3</div>Leeds</div>
<div class=tag><div class=top>Cleaning</div><div class=name>Anna 4</div>Leeds</div>
<div class=tag><div class=top>Safety</div><div class=name>Anna 5</div>Leeds</div>
<div class=tag><div class=top>Cleaning</div><div class=name>Anna 6</div>Leeds</div></div>
<p>The warranty covers defects of material and workmanship for a period of twenty-four months.</p>
<div class=turned>Keep the appliance away from children</div></body></html>
)";

TEST_F(PdfText, ALabelTurnedBesideABlockOfBadgesIsOneLine) {
  folder_.Write("badges.html", kLabelBesideBadges);
  PrintWithBrowser("badges", true);
  const std::string label = "Keep the appliance away from children";
  ASSERT_THAT(Shell("pdftotext badges.pdf -"), testing::HasSubstr(label + "\n"));
  line_end_ = u'\n';
  for (const bool without_pixels : {false, true}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    std::istringstream lines(Recognise("badges.pdf"));
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) read.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_THAT(read, testing::Contains(label)) << (without_pixels ? "text layer alone" : "merged");
  }
}

// A poster's heading tilted up from the level and a stamp tilted down, above upright lines. The glyphs of a tilted
// line were dropped, and both headings were lost; read from the layer at their tilt, a word's letters stair-step
// across the page's rows, which cut them into pieces ("Gett", "ing").
constexpr std::string_view kTiltedHeadings = R"(import cairo, math
surface = cairo.PDFSurface("tilted.pdf", 595, 842)
c = cairo.Context(surface)
c.select_font_face("DejaVu Sans")
c.set_font_size(11)
for row in range(12):
    c.move_to(60, 300 + 16 * row)
    c.show_text("Descale the heating unit every two months, or more often where the water is hard.")
for angle, x, y, size, text in ((12, 80, 160, 22, "Getting started safely"), (-18, 330, 200, 18, "Warranty void")):
    c.save()
    c.translate(x, y)
    c.rotate(-math.radians(angle))
    c.set_font_size(size)
    c.move_to(0, 0)
    c.show_text(text)
    c.restore()
surface.finish()
)";

TEST_F(PdfText, HeadingsSetAtATiltComeOutWhole) {
  folder_.Write("tilted.py", kTiltedHeadings);
  Shell("/usr/bin/python3 tilted.py");
  // In the order of the page's content the judge reads each tilted line whole, after the upright ones.
  const std::vector<std::string> theirs = Words(Shell("pdftotext -raw tilted.pdf -"));
  const std::vector<std::string> headings = {"Getting", "started", "safely", "Warranty", "void"};
  ASSERT_GE(theirs.size(), headings.size());
  ASSERT_TRUE(std::equal(headings.begin(), headings.end(), theirs.end() - static_cast<ptrdiff_t>(headings.size())));
  for (const bool without_pixels : {false, true}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::vector<std::string> ours = Words(Recognise("tilted.pdf"));
    EXPECT_THAT(ours, testing::IsSupersetOf(headings)) << (without_pixels ? "text layer alone" : "merged");
    const auto first = std::ranges::find(ours, headings.front());
    EXPECT_TRUE(ours.end() - first >= static_cast<ptrdiff_t>(headings.size()) &&
                std::equal(headings.begin(), headings.end(), first))
        << testing::PrintToString(ours);
  }
}

// A town map's labels: a paragraph of upright text, and street names set along their streets at steep tilts.
constexpr std::string_view kStreetNames = R"(import cairo, math
surface = cairo.PDFSurface("streets.pdf", 595, 842)
c = cairo.Context(surface)
c.select_font_face("DejaVu Sans")
c.set_font_size(11)
for row in range(6):
    c.move_to(60, 80 + 16 * row)
    c.show_text("The old town lies between the river and the hill, inside its walls.")
for angle, x, y, text in ((30, 80, 420, "Harbour Street"), (45, 300, 450, "Mill Lane"), (-35, 120, 560, "Station Avenue"),
                          (60, 420, 700, "River Road")):
    c.save()
    c.translate(x, y)
    c.rotate(-math.radians(angle))
    c.move_to(0, 0)
    c.show_text(text)
    c.restore()
surface.finish()
)";

TEST_F(PdfText, StreetNamesSetAtSteepTiltsComeOutWhole) {
  folder_.Write("streets.py", kStreetNames);
  Shell("/usr/bin/python3 streets.py");
  // In the order of the page's content the judge reads the labels after the upright lines: the less steep ones as
  // words, the steeper ones letter by letter. Either way their letters follow each other as the labels spell them.
  std::string spelt;
  for (const std::string& word : Words(Shell("pdftotext -raw streets.pdf -"))) spelt += word;
  ASSERT_TRUE(spelt.ends_with("walls.HarbourStreetMillLaneStationAvenueRiverRoad")) << spelt;
  const std::vector<std::string> ours = Words(Recognise("streets.pdf"));
  for (const std::string_view label : {"Harbour Street", "Mill Lane", "Station Avenue", "River Road"}) {
    EXPECT_NE(Joined(ours).find(" " + std::string(label) + " "), std::string::npos)
        << label << ": " << testing::PrintToString(ours);
  }
}

// A slide of the office suite's presentation program: a title, a list of points and a foot line, each a frame of its
// own. The list's bullets are glyphs of the suite's symbol font, which the judge gives as private-use codes and
// recognition as bullets; they are left out of the comparison.
constexpr std::string_view kSlide = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:page-layout style:name="PM"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm"/></style:page-layout>
<style:style style:name="gr" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"/></style:style>
<style:style style:name="T" style:family="paragraph"><style:text-properties fo:font-size="32pt" fo:font-weight="bold" fo:font-family="'Liberation Sans'" fo:color="#1a3c6e"/></style:style>
<style:style style:name="B" style:family="paragraph"><style:text-properties fo:font-size="18pt" fo:font-family="'Liberation Sans'"/></style:style>
<style:style style:name="F" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/><style:text-properties fo:font-size="10pt" fo:font-family="'Liberation Sans'" fo:color="#888888"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM"/></office:master-styles>
<office:body><office:presentation><draw:page draw:name="s" draw:master-page-name="Default">
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="0.8cm" svg:width="25cm" svg:height="2.4cm"><draw:text-box><text:p text:style-name="T">Getting started</text:p></draw:text-box></draw:frame>
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="4cm" svg:width="24cm" svg:height="10cm"><draw:text-box><text:list>
<text:list-item><text:p text:style-name="B">Before first use, rinse the water tank and fill it with fresh cold water.</text:p></text:list-item>
<text:list-item><text:p text:style-name="B">Press the round button for three seconds until the green light blinks.</text:p></text:list-item>
<text:list-item><text:p text:style-name="B">If the display shows an error code, switch the machine off for a minute.</text:p></text:list-item>
</text:list></draw:text-box></draw:frame>
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="14.6cm" svg:width="25cm" svg:height="0.8cm"><draw:text-box><text:p text:style-name="F">Coffee machine user guide 1/3</text:p></draw:text-box></draw:frame>
</draw:page></office:presentation></office:body></office:document>
)";

TEST_F(PdfText, SlidesOfTheOfficeSuiteGiveTheWordsThatPdftotextFinds) {
  folder_.Write("slide.fodp", kSlide);
  ConvertWithOffice("slide.fodp");
  const auto without_bullets = [](std::vector<std::string> words) {
    std::erase_if(words, [](const std::string& word) { return word == "\u2022" || word == "\uF095"; });
    return words;
  };
  const std::vector<std::string> theirs = without_bullets(JudgedWords("slide.pdf"));
  ASSERT_THAT(theirs, testing::Contains("blinks."));
  for (const bool without_pixels : {false, true}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    EXPECT_EQ(without_bullets(Words(Recognise("slide.pdf"))), theirs)
        << (without_pixels ? "text layer alone" : "merged");
  }
}

// A sheet of the office suite's spreadsheet whose rows are ruled and set tight, so that the box of each line of
// type reaches the rules above and below its row, some of its remarks a dash alone; and a Greek slide beside whose
// points a box of price lines sets an em dash between each item and its price, a dash that the page's line finder
// takes for a short rule. On the merged road every dash is kept.
constexpr std::string_view kDashSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="co" style:family="table-column"><style:table-column-properties style:column-width="4.5cm"/></style:style>
<style:style style:name="c" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000"/><style:text-properties fo:font-family="'Gentium'" fo:font-size="10pt"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Survey"><table:table-column table:style-name="co" table:number-columns-repeated="3"/>
<table:table-row><table:table-cell table:style-name="c" office:value-type="string"><text:p>Mill pond</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>dry — no water</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>seven visits</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="c" office:value-type="string"><text:p>Old bridge</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>—</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>nine visits</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="c" office:value-type="string"><text:p>Quarry</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>flooded — closed</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>two visits</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:style-name="c" office:value-type="string"><text:p>Reed beds</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>new hide</text:p></table:table-cell><table:table-cell table:style-name="c" office:value-type="string"><text:p>—</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)";

constexpr std::string_view kPriceSlide = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#eef3ea"/></style:style>
<style:style style:name="gr" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#dde6f2" draw:stroke="solid" svg:stroke-color="#335"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-size="32pt" fo:font-weight="bold" style:font-name="Liberation Serif" fo:font-family="'Liberation Serif'" fo:color="#1a3c6e"/></style:style>
<style:style style:name="P2" style:family="paragraph"><style:text-properties fo:font-size="18pt" fo:font-family="'Liberation Serif'" fo:color="#222222"/></style:style>
<style:style style:name="P3" style:family="paragraph"><style:paragraph-properties fo:text-align="justify"/><style:text-properties fo:font-size="14pt" fo:font-family="'Liberation Serif'" fo:color="#000000"/></style:style>
<style:style style:name="P4" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/><style:text-properties fo:font-size="10pt" fo:font-family="'Liberation Serif'" fo:color="#888888"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dp1"/></office:master-styles>
<office:body><office:presentation><draw:page draw:name="s2" draw:master-page-name="Default">
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="0.8cm" svg:width="25cm" svg:height="2.4cm"><draw:text-box><text:p text:style-name="P1">Καθαρισμός</text:p></draw:text-box></draw:frame>
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="4cm" svg:width="12.5cm" svg:height="10cm"><draw:text-box><text:list><text:list-item><text:p text:style-name='P2'>Αν η οθόνη δείχνει κωδικό σφάλματος, σβήστε τη συσκευή και αποσυνδέστε την για ένα λεπτό.</text:p></text:list-item><text:list-item><text:p text:style-name='P2'>Αφαιρείτε τα άλατα από τη μονάδα θέρμανσης κάθε δύο μήνες ή συχνότερα με σκληρό νερό.</text:p></text:list-item><text:list-item><text:p text:style-name='P2'>Η εγγύηση καλύπτει ελαττώματα υλικού και κατασκευής για περίοδο είκοσι τεσσάρων μηνών.</text:p></text:list-item></text:list></draw:text-box></draw:frame>
<draw:frame draw:style-name='gr2' svg:x='15cm' svg:y='4cm' svg:width='11cm' svg:height='7cm'><draw:text-box><text:p text:style-name='P3'>Ceramic grinder — 12</text:p><text:p text:style-name='P3'>Milk frother — 24</text:p><text:p text:style-name='P3'>Descaling tablets — 36</text:p><text:p text:style-name='P3'>Water filter — 48</text:p></draw:text-box></draw:frame>
<draw:frame draw:style-name="gr" svg:x="1.5cm" svg:y="14.6cm" svg:width="25cm" svg:height="0.8cm"><draw:text-box><text:p text:style-name="P4">Οδηγίες χρήσης καφετιέρας · 3/3</text:p></draw:text-box></draw:frame>
</draw:page></office:presentation></office:body></office:document>)";

TEST_F(PdfText, EmDashesOfRuledCellsAndPriceLinesAreKept) {
  folder_.Write("sheet.fods", kDashSheet);
  folder_.Write("prices.fodp", kPriceSlide);
  ConvertWithOffice("sheet.fods");
  ConvertWithOffice("prices.fodp");
  const auto dashes = [](const std::vector<std::string>& words) { return std::ranges::count(words, "\u2014"); };
  for (const std::string name : {"sheet", "prices"}) {
    const std::vector<std::string> theirs = JudgedWords(name + ".pdf");
    ASSERT_EQ(dashes(theirs), 4) << name;
    const std::vector<std::string> ours = Words(Recognise(name + ".pdf"));
    EXPECT_EQ(dashes(ours), dashes(theirs)) << name << testing::PrintToString(ours);
  }
}

// A page in a standard font whose ToUnicode map names each glyph's character, written by hand.
constexpr std::string_view kMappedPage = R"(
lines = ["The quarterly report describes how the northern office handled",
         "its shipments during the winter, when several roads were closed",
         "and the warehouse moved part of its stock to a second building."]
chars = sorted(set("".join(lines)))
cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Map def\n"
cmap += "1 begincodespacerange <00> <FF> endcodespacerange\n%d beginbfchar\n" % len(chars)
cmap += "".join("<%02X> <%04X>\n" % (ord(c), ord(c)) for c in chars)
cmap += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end\n"
content = "BT /F1 12 Tf 14 TL 72 760 Td\n" + "\n".join("(%s) '" % line for line in lines) + "\nET\n"
objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
           "/Contents 5 0 R >>",
           "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding /ToUnicode 6 0 R >>",
           "<< /Length %d >>\nstream\n%sendstream" % (len(content), content),
           "<< /Length %d >>\nstream\n%sendstream" % (len(cmap), cmap)]
out, offsets = "%PDF-1.4\n", []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += "%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(out)
out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("mapped.pdf", "w").write(out)
)";

// Sends every small letter of the ToUnicode maps in the QDF form of a file seven letters on.
constexpr std::string_view kPermuteMaps = R"(
import re
text = open("mapped.qdf", "rb").read().decode("latin-1")
def turned(pair):
    unit = int(pair.group(2), 16)
    if 0x61 <= unit <= 0x7A:
        unit = 0x61 + (unit - 0x61 + 7) % 26
    return "<%s> <%04X>" % (pair.group(1), unit)
open("permuted.qdf", "wb").write(re.sub(r"<([0-9A-F]{2})> <([0-9A-F]{4})>", turned, text).encode("latin-1"))
)";

// Ends a script that sets `objects`, the bodies of a file's objects from the catalogue on, and `name`: writes them as
// the file of that name.
constexpr std::string_view kWritePdfObjects = R"(
out = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(name, "wb").write(out)
)";

// A page whose marked spans state the text of their glyphs, as a browser states the ideograph of a glyph that its
// font maps to a radical: a "V" drawn for a "W", and a word drawn for a shorter one.
constexpr std::string_view kActualTextPage =
    R"(name = "spans.pdf"
content = (b"BT /F1 24 Tf 72 700 Td (Hello ) Tj /Span << /ActualText (W) >> BDC (V) Tj EMC (orld and ) Tj "
           b"/Span << /ActualText <FEFF0066006C006F0077> >> BDC (stream) Tj EMC ET")
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
           b"/Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
)";

TEST_F(PdfText, TheTextThatMarkedSpansStateComesOutOnBothRoads) {
  folder_.Write("make.py", std::string(kActualTextPage) + std::string(kWritePdfObjects));
  Shell("/usr/bin/python3 make.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext spans.pdf -"));
  ASSERT_EQ(theirs, Words("Hello World and flow"));
  EXPECT_EQ(Words(Recognise("spans.pdf")), theirs);
  const ScopedSetting<CBoolSetting> without_pixels{sts_ImfPDFLoadNULL, true};
  EXPECT_EQ(Words(Recognise("spans.pdf")), theirs);
}

// A page of vertical writing: five columns of Japanese in a font of two-byte codes that run down the page, read from
// the right. Each glyph's box had no width, and the page without pixels was refused as holding no text.
constexpr std::string_view kVerticalWritingPage =
    R"(name = "vertical.pdf"
columns = ["日本語の文章を縦に書く", "東京都の天気は晴れです", "私は毎朝七時に起きます",
           "図書館で本を読みました", "新しい電車が駅に着いた"]
letters = sorted(set("".join(columns)))
code = {letter: index + 1 for index, letter in enumerate(letters)}
shows = "".join("1 0 0 1 %d 740 Tm <%s> Tj " % (540 - 28 * i, "".join("%04X" % code[c] for c in column))
                for i, column in enumerate(columns))
content = ("BT /F1 16 Tf " + shows + "ET").encode()
cmap = ("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Columns def "
        "1 begincodespacerange <0000> <FFFF> endcodespacerange %d beginbfchar " % len(letters) +
        "".join("<%04X> <%04X> " % (code[c], ord(c)) for c in letters) +
        "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end").encode()
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
           b"/Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
           b"<< /Type /Font /Subtype /Type0 /BaseFont /Gothic /Encoding /Identity-V /DescendantFonts [6 0 R] "
           b"/ToUnicode 8 0 R >>",
           b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Gothic /CIDSystemInfo << /Registry (Adobe) "
           b"/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 /CIDToGIDMap /Identity >>",
           b"<< /Type /FontDescriptor /FontName /Gothic /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 "
           b"/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>",
           b"<< /Length %d >>\nstream\n" % len(cmap) + cmap + b"\nendstream"]
)";

// Goes between the vertical page and the writing of its objects: the page's font is the installed IPA Gothic, carried
// in the file with a map from the page's codes to the font's glyphs, and a line of Latin stands upside down below the
// columns.
constexpr std::string_view kEmbedGothicAndTurnALine = R"(
import zlib
from fontTools.ttLib import TTFont
path = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
font = TTFont(path)
glyphs = font.getBestCmap()
gids = bytearray(2 * (len(letters) + 1))
for c in letters:
    gids[2 * code[c]:2 * code[c] + 2] = font.getGlyphID(glyphs[ord(c)]).to_bytes(2, "big")
data = zlib.compress(open(path, "rb").read())
content += b" BT /F2 14 Tf -1 0 0 -1 420 380 Tm (The line turned upside down ends here.) Tj ET"
objects[2] = objects[2].replace(b"/F1 5 0 R", b"/F1 5 0 R /F2 11 0 R")
objects[3] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"
objects[5] = objects[5].replace(b"/CIDToGIDMap /Identity", b"/CIDToGIDMap 9 0 R")
objects[6] = objects[6].replace(b"/StemV 80", b"/StemV 80 /FontFile2 10 0 R")
objects += [b"<< /Length %d >>\nstream\n" % len(gids) + bytes(gids) + b"\nendstream",
            b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
)";

// Read from its text layer, in Japanese or in English, the page gives its columns from the right, each a line. Read
// from its pixels too in Japanese, it gives the same: the image's zones had the columns read as lines of one
// character from the left, and the recogniser's characters of a column had no place on the page, so that it read
// nothing there at all.
TEST_F(PdfText, ColumnsOfVerticalWritingComeOutFromTheRight) {
  folder_.Write("make.py", std::string(kVerticalWritingPage) + std::string(kWritePdfObjects));
  Shell("/usr/bin/python3 make.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext vertical.pdf -"));
  ASSERT_EQ(theirs.size(), 5U);
  ReadIn(LANG_JPN);
  ExpectWordsOnBothRoads("vertical.pdf", theirs);
  // The same columns in an embedded font, with a Latin line upside down below them.
  folder_.Write("make.py", std::string(kVerticalWritingPage) + std::string(kEmbedGothicAndTurnALine) +
                               std::string(kWritePdfObjects));
  Shell("/usr/bin/python3 make.py");
  const std::vector<std::string> with_latin = Words(Shell("pdftotext vertical.pdf -"));
  ASSERT_EQ(with_latin.size(), 12U);
  ExpectWordsOnBothRoads("vertical.pdf", with_latin);
  ReadIn(LANG_ENG);
  const ScopedSetting<CBoolSetting> without_pixels{sts_ImfPDFLoadNULL, true};
  EXPECT_EQ(Words(Recognise("vertical.pdf")), with_latin);
}

// A page of Japanese lines in a font of the Japanese character collection that the file names without carrying it, as
// office programs write it: the page is to be drawn in an installed font of that script. A stand-in chosen by its
// Latin widths drew an empty box for each character, and the page read in Japanese came out empty.
constexpr std::string_view kJapaneseCollectionPage = R"(name = "collection.pdf"
lines = ["日本語の文章を横に書く", "東京都の天気は晴れです", "私は毎朝七時に起きます"]
shows = "".join("1 0 0 1 72 %d Tm <%s> Tj " % (720 - 30 * i, "".join("%04X" % ord(c) for c in line))
                for i, line in enumerate(lines))
content = ("BT /F1 20 Tf " + shows + "ET").encode()
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
           b"/Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
           b"<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /UniJIS-UCS2-H "
           b"/DescendantFonts [6 0 R] >>",
           b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo << /Registry (Adobe) "
           b"/Ordering (Japan1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
           b"<< /Type /FontDescriptor /FontName /KozMinPro-Regular /Flags 6 /FontBBox [0 -120 1000 880] "
           b"/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>"]
)";

TEST_F(PdfText, JapaneseTextInAFontThatTheFileDoesNotCarryIsDrawnAndRead) {
  folder_.Write("make.py", std::string(kJapaneseCollectionPage) + std::string(kWritePdfObjects));
  Shell("/usr/bin/python3 make.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext collection.pdf -"));
  ASSERT_EQ(theirs.size(), 3U);
  ReadIn(LANG_JPN);
  ExpectWordsOnBothRoads("collection.pdf", theirs);
  ReadIn(LANG_ENG);
}

// Words of very different sizes on one line, each followed by a space of its own face: the space of a small word is
// narrow against the large word beside it, and the two ran into one ("frompaper"). A drop capital, lower than the rest
// of its word, stays with it.
constexpr std::string_view kWordsOfManySizes = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas("sizes.pdf", pagesize=(595, 842))
x = 72
for size, word in [(7, "from"), (30, "paper"), (8, "reeds"), (24, "under"), (6, "a"), (28, "bright")]:
    c.setFont("Helvetica", size)
    c.drawString(x, 700, word)
    x += c.stringWidth(word + " ", "Helvetica", size)
c.setFont("Helvetica", 12)
c.drawString(72, 640, "Plain running text of one size follows.")
c.setFont("Times-Bold", 36)
c.drawString(72, 560, "T")
c.setFont("Times-Roman", 12)
c.drawString(72 + c.stringWidth("T", "Times-Bold", 36) + 3, 584, "his drop capital opens a paragraph")
c.drawString(100, 570, "and stays with its word.")
c.save()
)";

TEST_F(PdfText, WordsOfVeryDifferentSizesStayApart) {
  folder_.Write("sizes.py", kWordsOfManySizes);
  Shell("/usr/bin/python3 sizes.py");
  ASSERT_THAT(Words(Shell("pdftotext sizes.pdf -")), testing::IsSupersetOf({"from", "paper", "a", "bright"}));
  ExpectWordsOnBothRoads("sizes.pdf", Words("from paper reeds under a bright Plain running text of one size follows. "
                                            "This drop capital opens a paragraph and stays with its word."));
}

// Lines in scripts that no engine reads, drawn by cairo one glyph to a character, between English lines: merged with
// recognition, letters of the Hindi words came out as the Latin shapes that the recogniser took them for ("शa्द").
constexpr std::string_view kUnreadScripts = R"(import cairo
surface = cairo.PDFSurface("scripts.pdf", 595, 842)
c = cairo.Context(surface)
lines = [("DejaVu Sans", "English words on the first line"), ("Noto Sans Devanagari", "हिन्दी शब्द यहाँ लिखे हैं"),
         ("Noto Sans Armenian", "Հայերեն բառեր այստեղ"), ("Noto Sans Georgian", "ქართული სიტყვები აქ"),
         ("DejaVu Sans", "English words on the last line")]
for row, (face, text) in enumerate(lines):
    c.select_font_face(face)
    c.set_font_size(14)
    c.move_to(72, 100 + 30 * row)
    c.show_text(text)
surface.finish()
)";

TEST_F(PdfText, LettersOfScriptsThatNoEngineReadsKeepTheTextLayersCodes) {
  folder_.Write("scripts.py", kUnreadScripts);
  Shell("/usr/bin/python3 scripts.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext scripts.pdf -"));
  ASSERT_THAT(theirs, testing::Contains("शब्द"));
  ExpectWordsOnBothRoads("scripts.pdf", theirs);
}

// Fields of a form line set apart by a double space or by a no-break space between two spaces: the browser draws
// every space as a glyph, and the merge took recognition's one space for a gap that the PDF does not part.
constexpr std::string_view kSpacedFields = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Liberation Sans";font-size:10pt}</style></head><body>
<p>Name: <b>Ada</b> &nbsp; Date: 12.03.2024 &nbsp; Ref. No. 4711</p>
<p style="white-space:pre">Town: Oslo  Zone: 4  Seat: 17</p>
<p>The morning fog lifted slowly from the river, revealing the old mill and the narrow bridge.</p></body></html>
)";

TEST_F(PdfText, FieldsThatSeveralSpacesPartStayApart) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("fields", kSpacedFields, "Zone:");
}

// Tracking that pulls the letters together makes the two letters of "ll" overlap, as much as a glyph and its shadow
// do: the second "l" of every such word went missing.
constexpr std::string_view kTightTracking = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Liberation Sans";font-size:11pt} .t{letter-spacing:-0.05em}</style></head><body>
<p class="t">Tight tracking pulls all small letters of this sentence closer, still well spelled.</p>
<p>Plain running text ends the page here.</p></body></html>
)";

TEST_F(PdfText, TightlyTrackedDoubleLettersStayDouble) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("tight", kTightTracking, "pulls");
}

// A face without an italic is slanted by the browser or the office suite through the text matrix: the box of a slanted
// "l" reaches over the next one, and the second "l" of every such word was taken for a shadow of the first.
constexpr std::string_view kSlantedByTheMatrix = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"NanumGothic";font-size:12pt} .i{font-style:italic}</style></head><body>
<p class="i">All small balls fill tall hollow bottles, and the little mill will roll full wheels.</p>
<p>Upright running text ends the page here.</p></body></html>
)";

// The face's body is a third taller than its size: the pens of "ll" stand a fifth of it apart.
constexpr std::string_view kSlantedByTheOfficeSuite = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>
<style:style style:name="I" style:family="paragraph"><style:text-properties fo:font-family="NanumGothic"
 fo:font-size="12pt" fo:font-style="italic"/></style:style></office:automatic-styles>
<office:body><office:text><text:p text:style-name="I">All small balls fill tall hollow bottles, and the little mill will
roll full wheels.</text:p><text:p>Upright running text ends the page here.</text:p></office:text></office:body>
</office:document>
)";

TEST_F(PdfText, DoubleLettersOfAFaceSlantedByTheBrowserStayDouble) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("slanted", kSlantedByTheMatrix, "hollow");
  folder_.Write("office.fodt", kSlantedByTheOfficeSuite);
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf office.fodt >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext office.pdf -"));
  ASSERT_THAT(theirs, testing::Contains("hollow"));
  ExpectWordsOnBothRoads("office.pdf", theirs);
}

// Fine print of one point and a half and of one point, from three producers. The pens of neighbours such as the "ll"
// of "will" lie a pixel apart, which once folded them into one letter as a glyph drawn twice. Lines of one point are
// too small for the image's zoning to tell from a picture, and for recognition to read more than a few specks of
// them: either once lost the whole page.
constexpr std::string_view kFinePrint = R"(import subprocess, sys, cairo
from reportlab.pdfgen import canvas
lines = ["The committee will meet all week to discuss the full account of the village hall.",
         "Three small boxes of apples and a barrel of cider were carried off the ferry.",
         "Bookkeeping errors happen; the letters need correcting soon.", "See", "Address: 11 Mill Street", "Off"]
size = float(sys.argv[1])
name = sys.argv[2]
at = [(72, 80 + size * 1.3 * k, t) for k, t in enumerate(lines)]
ps = ["%!PS", "/Times-Roman findfont %g scalefont setfont" % size]
ps += ["%g %g moveto (%s) show" % (x, 792 - y, t) for x, y, t in at] + ["showpage"]
open(name + "_gs.ps", "w").write("\n".join(ps) + "\n")
subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + name + "_gs.pdf",
                name + "_gs.ps"], check=True)
c = canvas.Canvas(name + "_rl.pdf", pagesize=(612, 792))
c.setFont("Helvetica", size)
for x, y, t in at: c.drawString(x, 792 - y, t)
c.save()
surface = cairo.PDFSurface(name + "_ca.pdf", 612, 792)
cr = cairo.Context(surface)
cr.select_font_face("DejaVu Sans")
cr.set_font_size(size)
for x, y, t in at:
    cr.move_to(x, y)
    cr.show_text(t)
surface.finish()
)";

TEST_F(PdfText, FinePrintComesOutWithItsDoubleLetters) {
  folder_.Write("fine.py", kFinePrint);
  Shell("/usr/bin/python3 fine.py 1.5 mid && /usr/bin/python3 fine.py 1 least");
  const std::vector<std::string> expected = Words(
      "The committee will meet all week to discuss the full account of the village hall. Three small boxes of "
      "apples and a barrel of cider were carried off the ferry. Bookkeeping errors happen; the letters need "
      "correcting soon. See Address: 11 Mill Street Off");
  for (const char* pdf : {"mid_gs.pdf", "mid_rl.pdf", "mid_ca.pdf", "least_gs.pdf", "least_rl.pdf", "least_ca.pdf"}) {
    ASSERT_EQ(Words(Shell(std::string("pdftotext ") + pdf + " -")), expected) << pdf;
    EXPECT_EQ(Words(Recognise(pdf)), expected) << pdf;
  }
}

// Two versions of one block of code, as a slide shows them side by side: the one is set a few columns along and a
// little lower than the other, under it or line by line beside it, so that now and then a letter of the one falls on
// the same letter of the other. Each such letter was taken for the shadow or the overprint of the other one and left
// its word, so that "\vbox" came out as "\vox".
constexpr std::string_view kTwoVersionsOfABlock = R"(import sys
from reportlab.pdfgen import canvas
lines = ["\\vbox to 100bp", "{\\vss", "\\special{pdf:image width 50bp", "bbox 225 500 325 600 (eye.pdf)}}"]
size = 14
c = canvas.Canvas(sys.argv[1], pagesize=(612, 792))
c.setFont("Courier", size)
def line(x, y, i): c.drawString(x, y - 20 * i, lines[i])
later = (72 + 10 * 0.6 * size, 697)
if sys.argv[2] == "covered":
    for i in range(len(lines)): line(*later, i)
    c.setFillColorRGB(1, 1, 1)
    c.rect(60, 600, 500, 130, stroke=0, fill=1)
    c.setFillColorRGB(0, 0, 0)
    for i in range(len(lines)): line(72, 700, i)
else:
    for i in range(len(lines)):
        line(*later, i)
        line(72, 700, i)
c.setFont("Helvetica", 12)
c.drawString(72, 500, "Plain running text ends the page here.")
c.save()
)";

TEST_F(PdfText, LettersOfTwoVersionsOfABlockThatFallOnEachOtherStayInTheirWords) {
  folder_.Write("versions.py", kTwoVersionsOfABlock);
  const ScopedSetting<CBoolSetting> text_layer_alone{sts_ImfPDFLoadNULL, true};
  for (const char* order : {"covered", "by-lines"}) {
    const std::string pdf = std::string(order) + ".pdf";
    Shell("/usr/bin/python3 versions.py " + pdf + " " + order);
    // In the order of the file's content, pdftotext gives each version whole.
    std::vector<std::string> theirs = Words(Shell("pdftotext -raw " + pdf + " -"));
    ASSERT_EQ(std::ranges::count(theirs, "\\vbox"), 2) << order;
    std::vector<std::string> ours = Words(Recognise(pdf));
    std::ranges::sort(theirs);
    std::ranges::sort(ours);
    EXPECT_EQ(ours, theirs) << order;
  }
}

// A browser draws a small capital as a smaller capital and states the small letter in a marked span: the
// recogniser sees capitals, which the merge took for the font's true reading of those codes.
constexpr std::string_view kSmallCapitals = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:"Liberation Sans";font-size:11pt} .sc{font-variant:small-caps}</style></head><body>
<p>Plain running text comes first on the page, and the names follow it.</p>
<p class="sc">Small Capitals Mark The Names Of Authors And Places Such As Vienna And Oslo</p>
<p>The thick fog had lifted by noon, and the old bridge held.</p></body></html>
)";

TEST_F(PdfText, SmallCapitalsOfABrowserPageKeepTheTextThatThePageStates) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("capitals", kSmallCapitals, "Authors");
}

// A larger monospaced face in a line of smaller text: the recogniser read its first word wholly in capitals from
// its size, and the merge took that word, and then its letters, for small capitals.
constexpr std::string_view kLargerMonospacedWords = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-size:11pt} .a{font-family:"DejaVu Serif";font-size:8pt} .b{font-family:"Liberation Mono";font-size:14pt}
</style></head><body><p>Plain <span class="a">small serif words</span> beside <span class="b">mono code</span> and
more heads.</p><p class="a">The morning fog lifted slowly from the river, revealing the old mill and the narrow
bridge that crossed the water below the village.</p><p class="b">x = 42; y = 7.5</p></body></html>
)";

TEST_F(PdfText, SmallLettersOfALargerMonospacedFaceKeepTheirCase) {
  ExpectBrowserPrintReadAsPdftotextReadsIt("mono", kLargerMonospacedWords, "mono");
}

TEST_F(PdfText, PermutedToUnicodeMapsAreCorrectedByTheMerge) {
  folder_.Write("make.py", kMappedPage);
  folder_.Write("permute.py", kPermuteMaps);
  Shell("python3 make.py && qpdf --qdf --object-streams=disable mapped.pdf mapped.qdf && python3 permute.py");
  Shell("fix-qdf permuted.qdf > fixed.qdf && qpdf fixed.qdf permuted.pdf && qpdf --check permuted.pdf");
  const std::vector<std::string> truth = Words(Shell("pdftotext -layout mapped.pdf -"));
  // The permuted file's text layer is wrong for the judge too.
  EXPECT_LT(ShareInOrder(Words(Shell("pdftotext -layout permuted.pdf -")), truth), 0.2);
  const double corrected = ShareInOrder(Words(Recognise("permuted.pdf")), truth);
  EXPECT_GE(corrected, 0.95);
  EXPECT_GE(ShareInOrder(Words(Recognise("mapped.pdf")), truth), 0.995);
  std::cout << "words right after the merge of the permuted file: " << corrected << "\n";
  RecordProperty("permuted_share_in_order", std::to_string(corrected));
}

// The same page in embedded TrueType faces whose ToUnicode maps were permuted: the text layer says nonsense for
// every small letter, and the merge must give the page's words back.
TEST_F(PdfText, PermutedToUnicodeMapsAreCorrectedFromRecognition) {
  std::string page(kLetterPage);
  page.replace(page.find("/Times-Roman"), 12, "/LiberationSerif");
  page.replace(page.find("/Helvetica"), 10, "/LiberationSans");
  const auto [truth, stated] = MapsEdited("faces", page, kPermuteToUnicode);
  ASSERT_LT(ShareInOrder(stated, truth), 0.5) << "the permutation must garble the text layer";
  const double share = ShareInOrder(Words(Recognise("edited.pdf")), truth);
  std::cout << "words right after permuting the ToUnicode maps: " << share << "\n";
  EXPECT_GE(share, 0.95);
}

// A page in one embedded face whose text is long enough for every small letter to stand in many words.
constexpr std::string_view kHarbourPage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/LiberationSerif findfont 12 scalefont setfont
72 760 moveto (The harbour master counted the boats that sailed past the lighthouse at dawn,) show
72 744 moveto (and the fishermen carried their catch along the quay to the market hall.) show
72 728 moveto (Traders bargained for salmon, cod and mackerel while the gulls watched above.) show
72 712 moveto (By noon the carts had taken most of the baskets to the towns along the coast,) show
72 696 moveto (and the sailors mended their nets on the warm stones of the old harbour wall.) show
72 680 moveto (Later the autumn storms came, and the boats stayed at anchor for many days.) show
showpage
)";

// Swaps what the ToUnicode maps of a file in qpdf's editable form say of two small letters, given by their codes in
// lower-case hex: the font draws the right glyphs, but with "a" and "o" swapped its text layer says "houled" for
// "hauled" wherever either letter stands.
std::string SwapTwoMeanings(const std::string& a, const std::string& b) {
  return "import re, sys\n"
         "data = open(sys.argv[1], 'rb').read()\n"
         "swap = {b'" +
         a + "': b'" + b + "', b'" + b + "': b'" + a +
         "'}\n"
         "entry = re.compile(rb'(<[0-9a-fA-F]{2}>\\s*(?:<[0-9a-fA-F]{2}>\\s*)?<00)(" +
         a + "|" + b +
         ")(>)', re.I)\n"
         "open(sys.argv[2], 'wb').write(entry.sub(lambda m: m.group(1) + swap[m.group(2).lower()] + m.group(3), "
         "data))\n";
}

// A font whose map names the wrong letter for two of its glyphs, while all its other letters agree with what
// recognition reads: the reading spells the page's words where the text layer does not, and takes their place. An
// "i" counts as a plain letter there, although the character table builds it of a dotless letter and a dot.
TEST_F(PdfText, TwoLettersSwappedInAToUnicodeMapAreCorrectedFromRecognition) {
  std::vector<std::string> page;
  for (const auto& [a, b] : {std::pair{"61", "6f"}, std::pair{"69", "6c"}}) {
    SCOPED_TRACE(std::string(a) + " and " + b);
    const auto [truth, stated] = MapsEdited("harbour", kHarbourPage, SwapTwoMeanings(a, b));
    ASSERT_LT(ShareInOrder(stated, truth), 0.85) << "the swap must garble the text layer";
    EXPECT_GE(ShareInOrder(Words(Recognise("edited.pdf")), truth), 0.95);
    page = truth;
  }
  EXPECT_GE(ShareInOrder(Words(Recognise("harbour.pdf")), page), 0.995);
}

// The harbour page set in a Type 3 font whose glyphs draw the letters of a standard face, each glyph named as
// `names` says of its letter: with honest names the text layer is the page's, with lying ones "c" stands for "e".
std::string Type3HarbourPage(const std::map<char, char>& names) {
  std::string page =
      "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
      "/T3 9 dict dup begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [-100 -250 1100 950] def\n"
      "/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for Encoding 32 /space put\n"
      "/CharProcs 60 dict def CharProcs begin /.notdef { } def /space { 250 0 setcharwidth } def\n";
  std::string encoding;
  for (const char letter : std::string_view("abcdefghijklmnopqrstuvwxyzTBL,.")) {
    const auto named = names.find(letter);
    const char name = named != names.end() ? named->second : letter;
    const std::string glyph = letter == ',' ? "comma" : letter == '.' ? "period" : std::string(1, name);
    page += "/" + glyph + " { /NimbusRoman-Regular findfont 1000 scalefont setfont (" + letter +
            ") stringwidth setcharwidth 0 0 moveto (" + letter + ") show } def\n";
    encoding += "Encoding " + std::to_string(static_cast<unsigned char>(letter)) + " /" + glyph + " put\n";
  }
  page += "end\n" + encoding +
          "/BuildGlyph { exch /CharProcs get exch 2 copy known not { pop /.notdef } if get exec } bind def\n"
          "/BuildChar { 1 index /Encoding get exch get 1 index /BuildGlyph get exec } bind def\n"
          "end /Drawn exch definefont pop /Drawn findfont 12 scalefont setfont\n";
  const std::string_view body = kHarbourPage.substr(kHarbourPage.find("72 760"));
  return page + std::string(body);
}

// A font whose glyphs are drawing procedures has no encoding of its own that says what they draw: the producer names
// them at will. Where its names lie, recognition corrects its letters as it does those of a lying Unicode map.
TEST_F(PdfText, LettersOfAType3FontWhoseGlyphNamesLieAreCorrectedFromRecognition) {
  const std::map<char, char> honest;
  const std::map<char, char> lying = {{'e', 'c'}, {'c', 'e'}, {'r', 't'}, {'t', 'r'}};
  folder_.Write("honest.ps", Type3HarbourPage(honest));
  folder_.Write("lying.ps", Type3HarbourPage(lying));
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=honest.pdf honest.ps");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=lying.pdf lying.ps");
  const std::vector<std::string> truth = Words(Shell("pdftotext honest.pdf -"));
  ASSERT_LT(ShareInOrder(Words(Shell("pdftotext lying.pdf -")), truth), 0.5) << "the names must garble the text layer";
  EXPECT_GE(ShareInOrder(Words(Recognise("lying.pdf")), truth), 0.95);
  EXPECT_GE(ShareInOrder(Words(Recognise("honest.pdf")), truth), 0.98);
}

// A page with two boxes shaded by a Type 3 font of dots, as a TeX shading font draws them, with words of a standard
// face printed on the dots. The shading font has no Unicode map, and its two glyphs are named `first` and `second`:
// names that spell nothing give the text layer control codes, and names of numbered glyphs give it digits.
std::string ShadedBoxesPage(std::string_view first, std::string_view second) {
  std::string page =
      "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
      "/Dots 9 dict dup begin /FontType 3 def /FontMatrix [0.001 0 0 0.001 0 0] def /FontBBox [0 -200 600 800] def\n"
      "/Encoding 256 array def 0 1 255 { Encoding exch /.notdef put } for\n";
  page += "Encoding 49 /" + std::string(first) + " put Encoding 50 /" + std::string(second) + " put\n";
  page += "/CharProcs 3 dict def CharProcs begin /.notdef { } def\n";
  for (const auto& [name, shift] : {std::pair{first, 25}, std::pair{second, 75}}) {
    page += "/" + std::string(name) + " { 0 1 5 { 100 mul " + std::to_string(shift) +
            " add 0 1 9 { 100 mul 175 sub 1 index exch 12 0 360 arc fill } for pop } for } def\n";
  }
  page += R"(end
/BuildGlyph { exch /CharProcs get exch 2 copy known not { pop /.notdef } if get 600 0 0 -200 600 800 setcachedevice
  exec } bind def
/BuildChar { 1 index /Encoding get exch get 1 index /BuildGlyph get exec } bind def
end /Dots exch definefont pop
/shade { /rows exch def /cols exch def /y exch def /x exch def /Dots 12 selectfont 0.6 setgray
  0 1 rows 1 sub { 12 mul y exch sub x exch moveto cols 2 idiv { (12) show } repeat } for 0 setgray } def
/C059-Roman 11 selectfont 72 720 moveto (A plain line above the shaded box, in a face of its own.) show
72 700 40 5 shade
/C059-Roman 11 selectfont 80 680 moveto (Every word inside the grey box stands on dots) show
80 668 moveto (that a font of drawn glyphs puts under them.) show
72 620 moveto (After the box the page goes on in plain print.) show
72 574 34 4 shade
/C059-Roman 10 selectfont 76 556 moveto (A single line of print on dots reads as it stands.) show
showpage
)";
  return page;
}

// The glyphs of a font that shades the ground under other fonts' letters are no text, whatever the text layer makes
// of their codes: the page gives its words alone, also where one line of them is all that the dots surround. (The
// lines that a picture's zone surrounded are zoned apart, and may be read after the lines below the picture.)
TEST_F(PdfText, GlyphsThatShadeTheGroundUnderLettersAreNoText) {
  const std::vector<std::string> truth = Words(
      "A plain line above the shaded box, in a face of its own. Every word inside the grey box stands on dots that a "
      "font of drawn glyphs puts under them. After the box the page goes on in plain print. A single line of print on "
      "dots reads as it stands.");
  for (const auto& [first, second] : {std::pair{"g1", "g2"}, std::pair{"g55", "g52"}}) {
    SCOPED_TRACE(first);
    folder_.Write("shaded.ps", ShadedBoxesPage(first, second));
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=shaded.pdf shaded.ps");
    ASSERT_GT(Words(Shell("pdftotext shaded.pdf -")).size(), truth.size() + 8) << "the dots must stand in the layer";
    std::vector<std::string> ours = Words(Recognise("shaded.pdf")), sorted_truth = truth;
    std::ranges::sort(ours);
    std::ranges::sort(sorted_truth);
    EXPECT_EQ(Joined(ours), Joined(sorted_truth));
  }
}

// Numbers in which the digits "3" and "8" stand many times each, in one embedded face.
constexpr std::string_view kInvoicePage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/LiberationSerif findfont 12 scalefont setfont
72 760 moveto (Invoice 3481 of 13 March 2018 lists 38 crates at 83.50 each, 3173.00 in all.) show
72 744 moveto (Order 8813 left the depot on 3 August with 318 boxes; 88 came back on 31 May.) show
72 728 moveto (Room 383 holds shelves 1 to 38; the key of shelf 33 hangs beside door 8.) show
72 712 moveto (The ledger for 1838 shows 3380 bales, 813 sacks and 38 barrels of oil.) show
showpage
)";

// A map that swaps two digits: numbers spell no words, but the font's codes are the characters it draws, and the
// code of each swapped glyph is the digit that recognition reads wherever it stands.
TEST_F(PdfText, TwoDigitsSwappedInAToUnicodeMapAreCorrectedFromRecognition) {
  const auto [truth, stated] = MapsEdited("invoice", kInvoicePage, SwapTwoMeanings("33", "38"));
  ASSERT_LT(ShareInOrder(stated, truth), 0.7) << "the swap must garble the text layer";
  EXPECT_GE(ShareInOrder(Words(Recognise("edited.pdf")), truth), 0.98);
  EXPECT_GE(ShareInOrder(Words(Recognise("invoice.pdf")), truth), 0.98);
}

// A table whose rows have a rule drawn through the middle of their text, as a list of struck entries: recognition
// reads the struck cells as junk, yet the text layer's font is right and its words are the page's.
constexpr std::string_view kStruckTablePage = R"(%!PS
<< /PageSize [595 842] >> setpagedevice
/Helvetica-Bold findfont 16 scalefont setfont 72 760 moveto (Stock) show
/Helvetica findfont 9 scalefont setfont
/cells [(bolt) (12.40) (3.75) (crane) (88.10) (6.20) (drift) (41.95) (0.85) (ember) (7.30) (19.60)
        (flask) (55.25) (2.40) (grain) (63.80) (14.15) (harbor) (9.45) (27.70) (index) (31.60) (8.05)
        (jetty) (74.35) (5.90) (kernel) (16.85) (42.30) (lumen) (28.40) (11.65) (mortar) (93.15) (4.50)] def
0 1 11 { /r exch def
  0 1 2 { /c exch def
    /x 72 c 110 mul add def /y 720 r 22 mul sub def
    x y 6 sub 110 22 rectstroke
    x 4 add y moveto cells r 3 mul c add get show
  } for
  0.6 setlinewidth 72 y 3 add moveto 402 y 3 add lineto stroke 1 setlinewidth
} for
72 430 moveto (Counted in May.) show
showpage
)";

TEST_F(PdfText, TheFontOfATableStruckThroughItsTextKeepsItsWords) {
  folder_.Write("struck.ps", kStruckTablePage);
  Shell("ps2pdf struck.ps struck.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext struck.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"bolt", "12.40", "mortar", "4.50", "Counted"}));
  EXPECT_EQ(Words(Recognise("struck.pdf")), theirs);
}

// A glossary of three unruled columns: Russian words, English ones and small figures. The pixels make a table of the
// first two columns but for the last row, and zone the figures and that row apart; the layer's one zone of all three
// columns, met with those pieces, once became a zone over the whole that read the table's rows a second time, and
// the Russian words of the text layer gave way to recognition's Latin reading of them.
constexpr std::string_view kMakeGlossary = R"(from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
pdfmetrics.registerFont(TTFont('Narrow', '/usr/share/fonts/truetype/paratype/PTN57F.ttf'))
pdfmetrics.registerFont(TTFont('NarrowBold', '/usr/share/fonts/truetype/paratype/PTN77F.ttf'))
c = canvas.Canvas('glossary.pdf')
c.setFont('NarrowBold', 18)
c.drawString(60, 782, 'Словарь')
rows = [('город', 'mortar', 46), ('вода', 'orbit', 10), ('книга', 'crane', 80), ('время', 'umber', 24),
        ('дорога', 'quarry', 1), ('окно', 'mortar', 21), ('море', 'pivot', 84), ('поле', 'lumen', 99),
        ('слово', 'nickel', 85), ('ветер', 'grain', 67)]
for k, (word, latin, number) in enumerate(rows):
    c.setFont('Narrow', 11)
    c.drawString(80, 742 - k * 20, word)
    c.drawString(260, 742 - k * 20, latin)
    c.setFont('Narrow', 9)
    c.drawString(420, 742 - k * 20, str(number))
c.save()
)";

TEST_F(PdfText, AGlossaryWhoseLastColumnThePixelsZoneApartIsReadOnce) {
  folder_.Write("glossary.py", kMakeGlossary);
  Shell("/usr/bin/python3 glossary.py");
  const std::vector<std::string> theirs = Words(Shell("pdftotext glossary.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"город", "mortar", "46", "ветер", "grain", "67"}));
  EXPECT_THAT(Words(Recognise("glossary.pdf")), testing::UnorderedElementsAreArray(theirs));
}

// A browser's glossary of English words beside Greek ones, read in English: recognition reads most Greek words as
// Latin letters, but nothing at all of "πόλη", which the merge then put in right after the English word of the cell
// before it ("brineπόλη"), though the text layer parts the two cells by a wide gap.
constexpr std::string_view kGreekGlossary =
    "<html><head><meta charset='utf-8'><style>body{font-family:'Junicode Two Beta';font-size:11pt} "
    "td{padding:2px 6px}</style></head><body><h2>Glossary</h2><table>"
    "<tr><td>flask</td><td>λόγος</td><td style='font-size:8pt'>40</td></tr>"
    "<tr><td>grain</td><td>νερό</td><td style='font-size:8pt'>96</td></tr>"
    "<tr><td>brine</td><td>πόλη</td><td style='font-size:8pt'>82</td></tr>"
    "<tr><td>pivot</td><td>ήλιος</td><td style='font-size:8pt'>78</td></tr>"
    "<tr><td>lumen</td><td>δρόμος</td><td style='font-size:8pt'>78</td></tr>"
    "<tr><td>kernel</td><td>φίλος</td><td style='font-size:8pt'>31</td></tr>"
    "<tr><td>index</td><td>χρόνος</td><td style='font-size:8pt'>35</td></tr>"
    "<tr><td>zenith</td><td>σπίτι</td><td style='font-size:8pt'>60</td></tr>"
    "<tr><td>umber</td><td>θάλασσα</td><td style='font-size:8pt'>9</td></tr>"
    "<tr><td>ember</td><td>βιβλίο</td><td style='font-size:8pt'>25</td></tr>"
    "</table></body></html>";

TEST_F(PdfText, AWordOfAnUnreadScriptThatRecognitionMissesStaysApartFromTheCellBefore) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("greek.html", kGreekGlossary);
  PrintWithBrowser("greek", true);
  const std::vector<std::string> theirs = Words(Shell("pdftotext greek.pdf -"));
  ASSERT_THAT(theirs, testing::IsSupersetOf({"brine", "πόλη", "82"}));
  EXPECT_THAT(Words(Recognise("greek.pdf")), testing::UnorderedElementsAreArray(theirs));
}

// An Arabic exam header set by XeTeX in a face whose Unicode map gives the presentation form of each shaped glyph,
// read in English: recognition reads the Arabic as Latin junk, each glyph differently at each place, and a letter
// whose code the analysis met at more places than it listed kept its presentation form amid the nominal letters of
// its word ("المﻌرفة"). pdftotext's words, put in compatibility form, judge.
constexpr std::string_view kArabicExamHeaderTex = R"(\documentclass[12pt]{article}
\usepackage{fontspec}
\usepackage{polyglossia}
\setmainlanguage{arabic}
\newfontfamily\arabicfont[Script=Arabic]{KacstBook}
\pagestyle{empty}
\begin{document}
ثانوية الدكتور أحمد عروة \hfill السنة الدراسية

المستوى سنة ثالثة تسيير واقتصاد \hfill المدة ساعتان

امتحان الفصل الأول في مادة الرياضيات

التمرين الأول نعتبر الدالة المعرفة على المجال المفتوح في السنة الأولى من الدراسة
\end{document}
)";
constexpr std::string_view kCompatibilityForm = R"(import sys, unicodedata
text = sys.stdin.read().replace('\u202b', '').replace('\u202c', '')
print(unicodedata.normalize('NFKC', text))
)";

TEST_F(PdfText, ArabicLettersOfAFaceThatMapsPresentationFormsComeOutNominal) {
  folder_.Write("exam.tex", kArabicExamHeaderTex);
  folder_.Write("compatible.py", kCompatibilityForm);
  Shell("xelatex -interaction=batchmode exam.tex >/dev/null");
  const std::string stated = Shell("pdftotext exam.pdf -");
  ASSERT_THAT(stated, testing::HasSubstr("\uFECC")) << "the text layer states presentation forms";
  const std::vector<std::string> theirs = Words(Shell("pdftotext exam.pdf - | /usr/bin/python3 compatible.py"));
  ASSERT_THAT(theirs, testing::Contains("\u0627\u0644\u0645\u0639\u0631\u0641\u0629"));
  EXPECT_THAT(Words(Recognise("exam.pdf")), testing::UnorderedElementsAreArray(theirs));
}

// Two lines of Arabic set by LibreOffice, with a lam-alef in three words and runs of tatweel: in one face a run is one
// glyph that states three tatweels, in the other each tatweel is a glyph of its own.
constexpr std::string_view kArabicLines[] = {"لا سلام الكتاب", "جمـــيل كـــبير لاعب"};
// A plain line of Arabic.
constexpr std::string_view kArabicGreeting[] = {"مرحبا بكم في المكتبة العامة"};

// Each line a paragraph of its own; with a line height, the lines are one paragraph at that height (in percent), close
// enough to stand in one zone.
std::string ArabicDocument(std::string_view face, std::span<const std::string_view> lines = kArabicLines,
                           int line_height = 0) {
  std::string paragraphs;
  if (line_height == 0) {
    for (std::string_view line : lines)
      paragraphs += "<text:p text:style-name=\"P1\">" + std::string(line) + "</text:p>\n";
  } else {
    paragraphs = "<text:p text:style-name=\"P1\">";
    for (std::string_view line : lines)
      paragraphs += std::string(line) + (&line == &lines.back() ? "" : "<text:line-break/>");
    paragraphs += "</text:p>\n";
  }
  const std::string height = line_height ? " fo:line-height=\"" + std::to_string(line_height) + "%\"" : "";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="F" svg:font-family=")" +
         std::string(face) + R"("/></office:font-face-decls>
<office:automatic-styles><style:style style:name="P1" style:family="paragraph">
<style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="end")" +
         height + R"(/>
<style:text-properties style:font-name-complex="F" style:font-size-complex="22pt"/></style:style>
</office:automatic-styles>
<office:body><office:text>
)" + paragraphs +
         "</office:text></office:body></office:document>\n";
}

// The words of the known lines in reading order: lines without Latin words or numbers show in the order in which
// they read, so that both orders give these.
std::vector<std::string> ExpectedArabic(std::span<const std::string_view> lines = kArabicLines) {
  std::string text;
  for (std::string_view line : lines) text += std::string(line) + " ";
  return Words(text);
}

// The text without the embedding marks with which a judge brackets right-to-left lines.
std::string WithoutEmbeddingMarks(std::string text) {
  for (const std::string_view mark : {"\u202B", "\u202C"}) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
  }
  return text;
}

TEST_F(PdfText, ArabicLinesWithLamAlefAndTatweelRunsComeOutInBothOrders) {
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  const std::pair<std::string_view, std::string> faces[] = {{"Amiri", "amiri"}, {"Noto Naskh Arabic", "naskh"}};
  for (const auto& [face, name] : faces) folder_.Write(name + ".fodt", ArabicDocument(face));
  // One start of the office suite for both documents, which is most of the time this takes; a profile of its own,
  // so that other runs of the suite do not hold it.
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf amiri.fodt naskh.fodt >/dev/null");
  for (const auto& [face, name] : faces) {
    const std::string pdf = name + ".pdf";
    // The judge reads the stored order from the file too.
    EXPECT_EQ(Words(WithoutEmbeddingMarks(Shell("pdftotext " + pdf + " -"))), ExpectedArabic()) << face;
    for (const bool display_order : {false, true}) {
      sts_UseDisplayOrder = display_order;
      EXPECT_EQ(Words(Recognise(pdf, nullptr, true)), ExpectedArabic())
          << face << (display_order ? ", shown order" : ", stored order");
    }
  }
}

// The same lines, and a greeting whose subset font has glyph codes that are control units, read from the image and
// merged with their text layer. The recognised letters come to the merge in logical order whichever order the page is
// given in; a long tatweel run is drawn as a bar that the page's line finder takes for a rule line, and it must still
// stretch its word, not split it at a space; a letter that recognition misreads keeps the text layer's letter, not
// its glyph code. Set close, the two lines stand in one zone, where the recogniser's letter boxes of the joined and
// stretched words stand a letter off the ink: a letter of a word that both read alike keeps its letter (not its
// neighbour's reading, nor a space) and its direction.
TEST_F(PdfText, ArabicLinesMergedWithRecognitionComeOutInBothOrders) {
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  struct Document {
    std::string name;
    std::string_view face;
    std::span<const std::string_view> lines;
    int line_height = 0;
  };
  const Document documents[] = {{"amiri", "Amiri", kArabicLines},
                                {"naskh", "Noto Naskh Arabic", kArabicLines},
                                {"greeting", "Amiri", kArabicGreeting},
                                {"amiri-close", "Amiri", kArabicLines, 95},
                                {"naskh-close", "Noto Naskh Arabic", kArabicLines, 90}};
  std::string names;
  for (const Document& document : documents) {
    folder_.Write(document.name + ".fodt", ArabicDocument(document.face, document.lines, document.line_height));
    names += " " + document.name + ".fodt";
  }
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") + " --headless --convert-to pdf" + names +
        " >/dev/null");
  for (const Document& document : documents) {
    for (const bool display_order : {false, true}) {
      sts_UseDisplayOrder = display_order;
      EXPECT_EQ(Words(Recognise(document.name + ".pdf")), ExpectedArabic(document.lines))
          << document.name << (display_order ? ", shown order" : ", stored order");
    }
  }
  // The same page drawn in gray, read without a text layer: the tatweel bar must stay in the image that the lines are
  // read from, or the stretched word falls apart into pieces with letters lost. The recogniser reads the word
  // unstretched.
  Shell("pdftoppm -png -gray -r 300 -singlefile naskh.pdf naskh");
  sts_UseDisplayOrder = false;
  std::vector<std::string> unstretched = ExpectedArabic();
  for (std::string& word : unstretched) {
    for (size_t at = word.find("\u0640"); at != std::string::npos; at = word.find("\u0640")) word.erase(at, 2);
  }
  EXPECT_EQ(Words(Recognise("naskh.png")), unstretched);
}

// A short line of Arabic that LibreOffice sets in a face and size of which the recogniser reads nothing upright once
// the page's pixels are made black and white, while it makes a stray letter of a turned window: the page stood turned
// on its side before it was read, and the merge took the readings of the turned image ("تىح ak دق رهش لبج سلج").
// The text layer tells how the page stands.
TEST_F(PdfText, ArabicLineThatTheReaderMakesNothingOfUprightIsReadUpright) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  LANG_ENA languages = {};
  languages[LANG_ARA] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  constexpr std::string_view kLine[] = {"جلس جبل شهر قديم حتى"};
  folder_.Write("line.fodt", ArabicDocument("KacstOne", kLine));
  ConvertWithOffice("line.fodt");
  ASSERT_THAT(Shell("pdffonts line.pdf"), testing::HasSubstr("KacstOne"));
  preprocess_ = true;
  EXPECT_EQ(Words(Recognise("line.pdf")), ExpectedArabic(kLine));
}

// An Arabic page set by LaTeX in the faces of its Arabic package, through dvips and Ghostscript, which give each font a
// Unicode map from its glyph names: a contents list with dot leaders, and bold headings. Recognition boxes a bold
// letter over the letters joined to it and the leader's dots a few at a time, so that the links of most of the bold
// font's letters cross and multiply although each was read right: the merge took the font for one that had nothing
// to do with the page and kept recognition's misreadings of the headings ("مقدم ةا ف يلحساب").
constexpr std::string_view kArabicContentsTex = R"(\documentclass[12pt]{article}
\usepackage[utf8]{inputenc}
\usepackage[LAE,LFE]{fontenc}
\usepackage[arabic]{babel}
\begin{document}
\tableofcontents
\section{مقدمة في الحساب}
هذا نص تجريبي عن الحساب والأعداد الحقيقية والدوال المتصلة على مجال مفتوح.
\subsection{تعريف الدالة العددية}
نقول إن الدالة معرفة على المجال إذا كان لكل عدد صورة وحيدة.
\subsection{اتصال دالة في نقطة}
تكون الدالة متصلة في النقطة إذا كانت نهايتها تساوي قيمتها.
\section{الاشتقاق وتطبيقاته}
ندرس في هذا الفصل العدد المشتق والمماس لمنحنى دالة.
\subsection{العمليات على الدوال المشتقة}
مشتقة مجموع دالتين هي مجموع مشتقتيهما.
\section{المعادلات التفاضلية البسيطة}
نحل معادلات من الرتبة الأولى والثانية بمعاملات ثابتة.
\section{رتابة دالة قابلة للاشتقاق}
إذا كانت المشتقة موجبة على المجال فإن الدالة تزايدية عليه.
\end{document}
)";

// How many times the words of `phrase` stand in `words` one after the other.
int TimesInOrder(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
  int times = 0;
  for (size_t at = 0; at + phrase.size() <= words.size(); ++at) {
    times += std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return times;
}

TEST_F(PdfText, BoldArabicHeadingsOfAContentsListKeepTheTextLayersWords) {
  LANG_ENA languages = {};
  languages[LANG_ARA] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  folder_.Write("contents.tex", kArabicContentsTex);
  Shell(
      "latex -interaction=batchmode contents.tex >/dev/null && latex -interaction=batchmode contents.tex >/dev/null && "
      "dvips -q contents.dvi -o contents.ps && ps2pdf contents.ps contents.pdf");
  ASSERT_THAT(Shell("pdffonts contents.pdf"), testing::HasSubstr("Bold"));
  const std::vector<std::string> ours = Words(Recognise("contents.pdf"));
  // Each section's heading stands in the contents list, and over its section for the two sections that the first
  // page holds.
  const std::pair<const char*, int> headings[] = {{"مقدمة في الحساب", 2},
                                                  {"الاشتقاق وتطبيقاته", 2},
                                                  {"المعادلات التفاضلية البسيطة", 1},
                                                  {"رتابة دالة قابلة للاشتقاق", 1}};
  for (const auto& [heading, times] : headings) EXPECT_EQ(TimesInOrder(ours, Words(heading)), times) << heading;
}

// Pango over cairo places each glyph of a number, and of a Latin word among right-to-left text, a hair after the
// last, where the recogniser may see a space ("0612 345678", "Ve rde", "N ovember"): the text layer's words stand
// whole, in Arabic lines and in Latin ones, as pdftotext reads them.
constexpr std::string_view kPangoLines = R"(import cairo, gi
gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo
lines = ["يسرنا أن ندعوكم إلى حفل افتتاح المعرض السنوي للفنون يوم الخميس ١٤ نوفمبر ٢٠٢٤ في قاعة النور بالطابق الثاني.",
         "يضم المعرض لوحات ورسوما، كما يقدم فريق Studio Verde عرضا قصيرا. نرجو تأكيد الحضور على الهاتف 0612345678 أو على البريد info@nour.org قبل الموعد.",
         "The gallery opens on Thursday 14 November 2024, and Studio Verde shows its work; call 0612345678 or write to info@nour.org."]
surface = cairo.PDFSurface("pango.pdf", 595, 842)
c = cairo.Context(surface)
y = 57
for text in lines:
    layout = PangoCairo.create_layout(c)
    layout.set_font_description(Pango.FontDescription("Harmattan 13"))
    layout.set_width(481 * Pango.SCALE)
    layout.set_wrap(Pango.WrapMode.WORD)
    layout.set_alignment(Pango.Alignment.RIGHT)
    layout.set_auto_dir(True)
    layout.set_text(text, -1)
    c.move_to(57, y)
    PangoCairo.show_layout(c, layout)
    y += layout.get_pixel_size()[1] + 8
surface.finish()
print("\n".join(lines))
)";

TEST_F(PdfText, NumbersAndLatinWordsThatPangoSpacesAHairApartStayWhole) {
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  folder_.Write("pango.py", kPangoLines);
  std::vector<std::string> truth = Words(Shell("/usr/bin/python3 pango.py"));
  ASSERT_THAT(Shell("pdffonts pango.pdf"), testing::HasSubstr("Harmattan"));
  const std::string theirs = Shell("pdftotext pango.pdf -");
  for (const char* word : {"١٤", "٢٠٢٤", "Verde", "November", "0612345678", "info@nour.org"}) {
    ASSERT_THAT(theirs, testing::HasSubstr(word));
  }
  std::vector<std::string> ours = Words(Recognise("pango.pdf"));
  std::ranges::sort(truth);
  std::ranges::sort(ours);
  EXPECT_EQ(ours, truth) << Joined(ours);
}

// Arabic words that end in ي, ن, ة and ى, some stretched by tatweel runs, and Hebrew words that end in final
// letters, set by LibreOffice. In this Arabic face the file gives some glyphs no character, which makes the text
// layer's letters of their font doubtful, and recognition sets the boxes of a word's last letters a letter off the
// ink, so that a last letter faces the gap after it: the doubtful letter stood in the text as the gap, and the word
// lost its last letter ("عرب" for "عربي"). A glyph without a character must not stand in a word as a U+0000 letter
// either ("الكبيرة").
TEST_F(PdfText, LastLettersOfRightToLeftWordsSurviveTheMergeWithRecognition) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  constexpr std::string_view kArabicWordEnds[] = {"بســـم الله الرحمـــن الرحيم",
                                                  "كتـــاب جميـــل في المكتبـــة الكبيرة",
                                                  "هذا نص عربي على مستشفى كبرى مع لا و لأن"};
  constexpr std::string_view kHebrewFinalLetters[] = {"שלום עליכם אמן", "הדרך אל הארץ ארוכה מאוד",
                                                      "כף יד אחת ועוד סיפור קצר"};
  struct Document {
    std::string name;
    std::string_view face;
    std::span<const std::string_view> lines;
    LANGUAGES language;
    std::vector<std::string> last_letters;  // words whose last letters the judge must find in the file
  };
  const Document documents[] = {
      {"arabic", "Amiri", kArabicWordEnds, LANG_ARA, {"الرحمـــن", "عربي", "المكتبـــة", "مستشفى", "لأن"}},
      {"hebrew", "Frank Ruehl CLM", kHebrewFinalLetters, LANG_HEB, {"שלום", "אמן", "הדרך", "הארץ", "כף"}}};
  for (const Document& document : documents) {
    folder_.Write(document.name + ".fodt", ArabicDocument(document.face, document.lines));
  }
  ConvertWithOffice("arabic.fodt hebrew.fodt");
  for (const Document& document : documents) {
    const std::string pdf = document.name + ".pdf";
    const std::vector<std::string> theirs = Words(WithoutEmbeddingMarks(Shell("pdftotext " + pdf + " -")));
    for (const std::string& word : document.last_letters) EXPECT_THAT(theirs, testing::Contains(word));
    ReadIn(document.language);
    EXPECT_EQ(Words(Recognise(pdf)), ExpectedArabic(document.lines)) << document.face;
  }
  ReadIn(LANG_ENG);
}

// Arabic lines of a web page printed by a browser, in a face whose text layer is right. Recognition sets the boxes of
// joined letters a letter off the ink, so that a PDF letter left without a partner meets only its neighbour's reading:
// the lam of "المدينة" faced the recognised meem beside it, and its code took that reading ("اممدينة").
TEST_F(PdfText, ArabicLettersKeepTheirTextWhereRecognitionReadsTheirNeighbours) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  constexpr std::string_view kLines[] = {"بســـم الله الرحمـــن الرحيم", "هذا نص عربي على مكتبـــة كبرى في المدينة",
                                         "كتـــاب جميـــل مستشفى الأمن والإيمان"};
  std::string body;
  for (const std::string_view line : kLines) {
    body += "<p dir=\"rtl\" style=\"font-family:'Amiri'; font-size:20pt\">" + std::string(line) + "</p>\n";
  }
  folder_.Write("page.html", "<html><head><meta charset=\"utf-8\"></head><body>\n" + body + "</body></html>\n");
  PrintWithBrowser("page", true);
  EXPECT_THAT(JudgedWords("page.pdf"), testing::Contains("المدينة"));
  ReadIn(LANG_ARA);
  EXPECT_EQ(Words(Recognise("page.pdf")), ExpectedArabic(kLines));
  ReadIn(LANG_ENG);
}

// Numbers in Arabic lines of a web page printed by a browser read from left to right, in Arabic-Indic digits as in
// European ones: marked right to left with the Arabic letters around them, "٢٠٢٤" came out as "٤٢٠٢".
TEST_F(PdfText, NumbersInArabicLinesKeepTheirDigitsInOrder) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  constexpr std::string_view kLines[] = {"وصلتني رسالتك في ٢٣ مارس ٢٠٢٤ وسررت كثيرا بأخبارك",
                                         "كلف المشروع نحو 450 ألف دينار ويعمل فيه ٣٥ موظفا",
                                         "ارتفعت الأسعار بنسبة ١٢٫٥ في المئة هذا العام"};
  std::string body;
  for (const std::string_view line : kLines) {
    body += "<p dir=\"rtl\" style=\"font-family:'KacstOffice'; font-size:18pt\">" + std::string(line) + "</p>\n";
  }
  folder_.Write("page.html", "<html><head><meta charset=\"utf-8\"></head><body>\n" + body + "</body></html>\n");
  PrintWithBrowser("page", true);
  // The judge brackets each number of a right-to-left line with embedding marks, which stand for the word's edges.
  std::string judged = Shell("pdftotext page.pdf -");
  for (const std::string_view mark : {"\u202A", "\u202B", "\u202C"}) {
    for (size_t at; (at = judged.find(mark)) != std::string::npos;) judged.replace(at, mark.size(), " ");
  }
  const std::vector<std::string> theirs = Words(judged);
  ReadIn(LANG_ARA);
  const std::vector<std::string> ours = Words(Recognise("page.pdf"));
  ReadIn(LANG_ENG);
  for (const char* number : {"٢٣", "٢٠٢٤", "450", "٣٥", "١٢٫٥"}) {
    EXPECT_THAT(theirs, testing::Contains(number));
    EXPECT_THAT(ours, testing::Contains(number)) << testing::PrintToString(ours);
  }
}

// A ruled table of Arabic that Pango sets right under a line of prose, which the layout takes into the zone of the
// prose: the Arabic reading, shown the rules of the grid in a zone of text, read them as bars, and with no letter of
// the text layer under them the bars stood in the merged rows ("390 415 | 340"). The rules that meet two rules across
// them are a grid, and are papered over wherever they stand.
constexpr std::string_view kRuledArabicTable = R"(import cairo, gi
gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo
surface = cairo.PDFSurface("table.pdf", 595, 842)
c = cairo.Context(surface)
def show(text, x, y, size, width):
    layout = PangoCairo.create_layout(c)
    layout.set_font_description(Pango.FontDescription(f"KacstBook {size}"))
    layout.set_width(int(width * Pango.SCALE))
    layout.set_alignment(Pango.Alignment.RIGHT)
    layout.set_auto_dir(True)
    layout.set_text(text, -1)
    c.move_to(x, y)
    PangoCairo.show_layout(c, layout)
    return layout.get_pixel_size()[1]
y = 57
y += show("جدول المبيعات الشهرية", 57, y, 19, 481) + 14
y += show("يبين الجدول التالي مبيعات المتجر في الربع الأول من السنة، موزعة على الأقسام الرئيسية.", 57, y, 13, 481) + 8
rows = [["القسم", "يناير", "فبراير", "مارس"], ["الكتب", "340", "415", "390"], ["الأقلام", "120", "98", "150"],
        ["الدفاتر", "275", "260", "310"], ["الحقائب", "64", "71", "88"]]
cell, pitch = 110, 30
left = 538 - cell * len(rows[0])
for r, row in enumerate(rows):
    for k, text in enumerate(row):
        show(text, 538 - cell * (k + 1) + 8, y + pitch * r + 5, 13, cell - 16)
c.set_line_width(0.8)
for r in range(len(rows) + 1):
    c.move_to(left, y + pitch * r)
    c.line_to(538, y + pitch * r)
for k in range(len(rows[0]) + 1):
    c.move_to(left + cell * k, y)
    c.line_to(left + cell * k, y + pitch * len(rows))
c.stroke()
y += pitch * len(rows) + 14
show("وتظهر الأرقام أن قسم الكتب باع أكثر من غيره في كل شهر، وأن الحقائب بقيت في آخر القائمة.", 57, y, 13, 481)
surface.finish()
)";

TEST_F(PdfText, RulesOfAnArabicTableInAZoneOfTextAreNoBars) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("draw.py", kRuledArabicTable);
  Shell("/usr/bin/python3 draw.py");
  preprocess_ = true;
  ReadIn(LANG_ARA);
  const std::string read = Recognise("table.pdf");
  ReadIn(LANG_ENG);
  EXPECT_EQ(read.find('|'), std::string::npos) << read;
  for (const char* number : {"340", "415", "150", "310", "64", "88"}) {
    EXPECT_THAT(Words(read), testing::Contains(number)) << read;
  }
}

// Office pages shown turned a quarter either way, upright again after preprocessing: the merge must find the text
// layer's letters where the turned page shows them, for a page of Latin text with a table and for a line of Arabic.
// The two pages are read by tests of their own, each well within the time a test may take under the sanitizers.
TEST_F(PdfText, OfficePagesShownTurnedAreMergedUprightAfterPreprocessing) {
  folder_.Write("office.fodt", kScatteredOffice);
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf office.fodt >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext -layout office.pdf -"));
  preprocess_ = true;
  for (const char* turn : {"+90", "+270"}) {
    Shell(std::string("qpdf --rotate=") + turn + " office.pdf turned.pdf");
    const std::vector<std::string> ours = Words(Recognise("turned.pdf"));
    EXPECT_GE(ShareInOrder(ours, theirs), 0.99) << turn << ": " << testing::PrintToString(ours);
  }
}

TEST_F(PdfText, AnArabicOfficeLineShownTurnedIsMergedUprightAfterPreprocessing) {
  folder_.Write("arabic.fodt", ArabicDocument("Amiri", kArabicGreeting));
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf arabic.fodt >/dev/null");
  preprocess_ = true;
  LANG_ENA languages = {};
  languages[LANG_ARA] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  sts_UseDisplayOrder = true;
  for (const char* turn : {"+90", "+270"}) {
    Shell(std::string("qpdf --rotate=") + turn + " arabic.pdf turned-arabic.pdf");
    EXPECT_EQ(Words(Recognise("turned-arabic.pdf")), ExpectedArabic(kArabicGreeting)) << turn;
  }
  languages[LANG_ARA] = 0;
  languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
}

// Hebrew paragraphs set by LibreOffice come out in the order in which they read, as pdftotext gives them, from the
// text layer alone, merged with recognition, and drawn without their text layer, in display order as in stored order:
// a line without Latin words or numbers shows as it reads. Left in the text layer's order from left to right, every
// word came out turned round, in the text and in the hidden text of a searchable PDF.
TEST_F(PdfText, HebrewParagraphsComeOutInReadingOrderOnEveryRoad) {
  constexpr std::string_view kHebrewLines[] = {"דוח המכירות של החברה לרבעון הראשון של השנה",
                                               "הטבלה שלהלן מציגה את המכירות בכל אחד מהסניפים",
                                               "הנתונים נאספו על ידי מחלקת הכספים בסוף החודש"};
  LANG_ENA languages = {};
  languages[LANG_HEB] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  // The document form of the Arabic lines suits any right-to-left script.
  folder_.Write("hebrew.fodt", ArabicDocument("DejaVu Sans", kHebrewLines));
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        " --headless --convert-to pdf hebrew.fodt >/dev/null");
  Shell("pdftoppm -png -gray -r 300 -singlefile hebrew.pdf hebrew");
  const std::vector<std::string> truth = ExpectedArabic(kHebrewLines);
  EXPECT_EQ(Words(WithoutEmbeddingMarks(Shell("pdftotext hebrew.pdf -"))), truth);
  for (const bool display_order : {true, false}) {
    sts_UseDisplayOrder = display_order;
    const std::string order = display_order ? "shown" : "stored";
    const std::string searchable = order + ".pdf";
    EXPECT_EQ(Words(Recognise("hebrew.pdf", nullptr, true)), truth) << "text layer alone, " << order;
    EXPECT_EQ(Words(Recognise("hebrew.pdf", searchable.c_str())), truth) << "merged, " << order;
    EXPECT_EQ(Words(WithoutEmbeddingMarks(Shell("pdftotext " + searchable + " -"))), truth) << "hidden text, " << order;
    EXPECT_EQ(Words(Recognise("hebrew.png")), truth) << "drawn, " << order;
  }
  languages[LANG_HEB] = 0;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
}

// A borderless table of Latin cells between Hebrew lines, set by LibreOffice and read with Hebrew and English
// enabled: every word of the text layer comes out, merged with recognition, whatever zones the cells fall into. The
// recogniser reads the rows as right-to-left lines of Latin words from the left, in runs that may follow one another
// from the right (the numbers, then the codes and names), and the merge sorts their letters by place: a space put
// right of each word, as in Hebrew, joined "Item" to "Code" and every code to its item, and the space between two
// runs, put at the right of the run that reads first, joined every price to its code.
TEST_F(PdfText, LatinTableCellsBesideHebrewLinesStayApart) {
  constexpr std::string_view kCells[][4] = {{"Item", "Code", "Price", "Stock"},
                                            {"Pencil", "P-10", "0.90", "450"},
                                            {"Notebook", "N-22", "3.40", "120"},
                                            {"Eraser", "E-05", "0.35", "900"},
                                            {"Stapler", "S-71", "12.50", "18"}};
  std::string rows;
  for (const auto& row : kCells) {
    rows += "<table:table-row>";
    for (const std::string_view cell : row) {
      rows += "<table:table-cell><text:p text:style-name=\"P2\">" + std::string(cell) + "</text:p></table:table-cell>";
    }
    rows += "</table:table-row>\n";
  }
  struct Layout {
    const char* face;
    const char* table_direction;  // of the columns, from the left or from the right
  };
  LANG_ENA languages = {};
  languages[LANG_HEB] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  sts_UseDisplayOrder = false;
  for (const Layout& layout : {Layout{"FreeSans", "lr-tb"}, Layout{"Liberation Sans", "rl-tb"}}) {
    folder_.Write("table.fodt", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="F" svg:font-family="')") +
                                    layout.face + R"('"/>
</office:font-face-decls>
<office:automatic-styles>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties style:writing-mode="rl-tb"
 fo:text-align="end"/><style:text-properties style:font-name="F" fo:font-size="11pt" style:font-name-complex="F"
 style:font-size-complex="11pt"/></style:style>
<style:style style:name="T1" style:family="table"><style:table-properties style:width="14cm" table:align="right"
 style:writing-mode=")" + layout.table_direction +
                                    R"("/></style:style>
<style:style style:name="P2" style:family="paragraph"><style:text-properties style:font-name="F" fo:font-size="11pt"/>
</style:style></office:automatic-styles>
<office:body><office:text>
<text:p text:style-name="P1">דוח המלאי של המחסן המרכזי לחודש מאי</text:p>
<text:p text:style-name="P1">בטבלה הבאה רשומים הפריטים שהגיעו השבוע למחסן</text:p>
<table:table table:name="t" table:style-name="T1"><table:table-column table:number-columns-repeated="4"/>
)" + rows + R"(</table:table>
<text:p text:style-name="P1">הספירה נעשתה על ידי צוות המחסן ביום חמישי</text:p>
</office:text></office:body></office:document>
)");
    Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
          " --headless --convert-to pdf table.fodt >/dev/null");
    std::string layer = WithoutEmbeddingMarks(Shell("pdftotext table.pdf -"));
    for (size_t at = layer.find("\u202A"); at != std::string::npos; at = layer.find("\u202A")) layer.erase(at, 3);
    std::vector<std::string> expected = Words(layer), read = Words(Recognise("table.pdf"));
    EXPECT_EQ(expected.size(), 42u) << layout.face;
    std::ranges::sort(expected);
    std::ranges::sort(read);
    EXPECT_EQ(read, expected) << layout.face;
  }
  sts_UseDisplayOrder = true;
  languages[LANG_HEB] = 0;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
}

// Hebrew and Arabic in the text layer of a page read in English alone: the text that a PDF states is what its author
// wrote, and comes out in reading order whatever languages recognition reads in, as pdftotext gives it. An English
// line with a Hebrew word in it keeps its words in their order.
TEST_F(PdfText, RightToLeftTextLayersComeOutInReadingOrderOnAPageReadInEnglish) {
  constexpr std::string_view kParagraphs[] = {
      "הספר החדש של Microsoft יצא בשנת 2021 ונמכר היטב.", "The word שלום means peace, and ספר means book.",
      "المكتبة الجديدة في وسط المدينة مفتوحة.", "Version 3.2 of the يومية report was sent."};
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{font-family:\"DejaVu Sans\";"
      "font-size:14pt;width:600px}</style></head><body>\n";
  std::string truth;
  for (const std::string_view paragraph : kParagraphs) {
    const bool latin = paragraph.front() == 'T' || paragraph.front() == 'V';
    page += std::string(latin ? "<p>" : "<p dir=\"rtl\">") + std::string(paragraph) + "</p>\n";
    truth += std::string(paragraph) + " ";
  }
  folder_.Write("mixed.html", page + "</body></html>");
  PrintWithBrowser("mixed", true);
  // pdftotext finds the same letters; it gives the runs of a line in an order of its own, marked for display.
  const auto letters_of = [](std::string text) {
    for (const std::string_view mark : {"\u202A", "\u202B", "\u202C"}) {
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
    }
    std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    std::ranges::sort(text);
    return text;
  };
  ASSERT_EQ(letters_of(Shell("pdftotext mixed.pdf -")), letters_of(truth));
  ReadIn(LANG_ENG);
  EXPECT_EQ(Words(Recognise("mixed.pdf", nullptr, true)), Words(truth)) << "text layer alone";
  // Merged, the English recogniser read an Arabic letter as "i", and the code analysis took that for its code.
  EXPECT_EQ(Words(Recognise("mixed.pdf")), Words(truth)) << "merged";
}

// Writes a one-page PDF: `python3 page.py NAME` makes NAME.pdf of the page of that name.
constexpr std::string_view kHandWrittenPages = R"(import sys, math
name = sys.argv[1]
def turned(degrees, scale, x, y, text):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return b"%f %f %f %f %d %d Tm (%s) Tj\n" % (scale * c, scale * s, -s, c, x, y, text)
# A Type 3 font that names its glyphs by their codes alone, as TeX's bitmap fonts do: no character is known for them.
type3 = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 0] "
         b"/CharProcs << /a28 6 0 R /a136 7 0 R >> /Encoding << /Type /Encoding /Differences [28 /a28 136 /a136] >> "
         b"/FirstChar 28 /LastChar 136 /Widths [500 " + b"0 " * 107 + b"500] /Resources << >> >>")
procs = [b"500 0 0 0 450 700 d1 50 0 400 700 re f", b"500 0 100 250 400 550 d1 100 250 300 300 re f"]
if name == "codes":
    content = (b"BT /H 14 Tf 72 700 Td (This tiny print at ) Tj /T 14 Tf <1c> Tj /H 14 Tf (ve points lists the rules.) Tj "
               b"ET\nBT /T 14 Tf 72 670 Td <88> Tj /H 14 Tf ( Apples from the northern orchards) Tj ET\n")
else:
    # Invisible words as a scanned page's recognition leaves them: each word scaled to its box, some lines slanted by a
    # fraction of a degree.
    content = (b"BT 3 Tr /H 14 Tf " + turned(0, 1, 72, 700, b"The first line lies level on the page") +
               turned(0.25, 2.0, 72, 670, b"widened words") + turned(0.25, 0.5, 72, 640, b"narrowed words") + b"ET\n")
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /H 5 0 R /T 8 0 R >> >> "
           b"/Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
objects += [b"<< /Length %d >>\nstream\n" % (len(p) + 1) + p + b"\nendstream" for p in procs] + [type3]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(name + ".pdf", "wb").write(out)
)";

// Glyph codes for which the PDF states no character come out of its text layer as control characters. They stand
// in the text as characters that could not be read, and merged with recognition as it reads them; never as control
// characters.
TEST_F(PdfText, GlyphCodesWithoutACharacterComeOutAsUnreadLetters) {
  folder_.Write("page.py", kHandWrittenPages);
  Shell("/usr/bin/python3 page.py codes");
  ASSERT_NE(Shell("pdftotext codes.pdf -").find('\x1c'), std::string::npos) << "pdftotext gives the code itself";
  const auto has_control = [](const std::string& text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < ' '; }) ||
           text.find("\u0088") != std::string::npos;
  };
  for (const bool without_pixels : {true, false}) {
    const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
    const std::string text = Recognise("codes.pdf");
    EXPECT_FALSE(has_control(text)) << text;
    const std::vector<std::string> words = Words(text);
    ASSERT_EQ(words.size(), 15u) << text;
    EXPECT_EQ(words[3], "at");
    EXPECT_THAT(words[4], testing::EndsWith("ve"));
    if (!without_pixels) continue;
    EXPECT_EQ(words[4], "\uFFFDve");
    EXPECT_EQ(words[9], "\uFFFD") << "the bullet";
  }
}

// A to-Unicode map that names halves of surrogate pairs on their own, or pairs in the wrong order, says nothing of
// those glyphs, which pdftotext gives as replacement characters: they are read from their ink, and the page comes out
// as the same page without the map reads.
TEST_F(PdfText, GlyphsThatTheMapNamesWithLoneSurrogatesAreReadFromTheirInk) {
  const auto page_of = [](const std::string& to_unicode) {
    const std::string content = "BT /F1 40 Tf 60 700 Td (Hello World) Tj 0 -60 Td (Safe text here) Tj ET";
    const std::string map =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Broken def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n3 beginbfchar\n" +
        to_unicode + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica" +
                             std::string(to_unicode.empty() ? "" : " /ToUnicode 6 0 R") + " >>";
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                  "/Contents 4 0 R >>",
                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream", font,
                  "<< /Length " + std::to_string(map.size()) + " >>\nstream\n" + map + "\nendstream"});
  };
  folder_.Write("plain.pdf", page_of(""));
  const std::vector<std::string> truth = Words(Shell("pdftotext plain.pdf -"));
  ASSERT_EQ(truth.size(), 5u);
  for (const std::string& to_unicode : {std::string("<48> <D800>\n<65> <DBFF>\n<6C> <DC00>\n"),
                                        std::string("<48> <DC00D800>\n<65> <DFFF>\n<6C> <D83D>\n")}) {
    folder_.Write("broken.pdf", page_of(to_unicode));
    ASSERT_NE(Shell("pdftotext broken.pdf -").find("\uFFFD"), std::string::npos) << to_unicode;
    EXPECT_EQ(Words(Recognise("broken.pdf")), truth) << to_unicode;
  }
}

// The hidden words of a scanned page are taken with the setting that asks for them; without it the page reports that
// it holds no text. Words scaled wider or narrower to fit their boxes, on lines slanted by a quarter of a degree, all
// come out: a line's direction does not depend on how its glyphs are scaled. So do they on the page shown turned a
// quarter either way, whose hidden lines then run up or down the page, in the order of the upright page.
TEST_F(PdfText, HiddenWordsOfAScannedPageComeOutWhateverTheirScaling) {
  folder_.Write("page.py", kHandWrittenPages);
  Shell("/usr/bin/python3 page.py hidden");
  Shell("qpdf --rotate=+90 hidden.pdf right.pdf && qpdf --rotate=+270 hidden.pdf left.pdf");
  const std::vector<std::string> theirs = Words(Shell("pdftotext hidden.pdf -"));
  ASSERT_EQ(theirs.size(), 12u);
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, true};
  HPAGE page = nullptr;
  ASSERT_FALSE(Failed(kRecLoadImgFU8(0, folder_.Path("hidden.pdf").c_str(), &page, 0)));
  EXPECT_EQ(kRecRecognizeU8(0, page, nullptr), NO_TXT_WARN) << "an empty page is no success";
  kRecFreeImg(page);
  const ScopedSetting<CBoolSetting> hidden{sts_OcrMgrPDFGetHiddenText, true};
  for (const char* pdf : {"hidden.pdf", "right.pdf", "left.pdf"}) {
    EXPECT_EQ(Words(Recognise(pdf)), theirs) << pdf;
  }
}

// A TeX page with a footnote and a page number, as a landscape page of a thesis or a report stands in its file: shown
// turned a quarter either way. Shown turned clockwise, its foot lies at the left, where a reading across the sheet
// starts; read from its text layer alone, or from the hidden text that a scanned page carries, its body still comes
// before its footnote and page number, as on the upright page.
constexpr std::string_view kTexFootnotePage = R"(\documentclass{article}
\begin{document}
\ifdefined\hidden\pdfliteral direct{3 Tr}\fi
The northern office reported its figures for the winter months in a short letter to the board, and the
southern office\footnote{The southern office opened in the spring.} sent its own report a week later. Both
offices asked for more staff before the summer, when the roads are open and the orders arrive every day.
\end{document}
)";

TEST_F(PdfText, PagesShownTurnedAQuarterAreReadInTheOrderOfTheUprightPage) {
  folder_.Write("page.tex", kTexFootnotePage);
  Shell("pdflatex -interaction=batchmode page.tex >/dev/null");
  Shell("pdflatex -interaction=batchmode -jobname=hidden '\\def\\hidden{}\\input{page.tex}' >/dev/null");
  const std::vector<std::string> theirs = Words(Shell("pdftotext page.pdf -"));
  ASSERT_EQ(theirs.size(), 57u);
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, true};
  ASSERT_TRUE(Recognise("hidden.pdf").empty()) << "the second page's text is hidden";
  for (const bool hidden : {false, true}) {
    const std::string name = hidden ? "hidden" : "page";
    Shell("qpdf --rotate=+90 " + name + ".pdf right.pdf && qpdf --rotate=+270 " + name + ".pdf left.pdf");
    const ScopedSetting<CBoolSetting> take_hidden{sts_OcrMgrPDFGetHiddenText, hidden};
    for (const char* pdf : {"right.pdf", "left.pdf"}) {
      const std::vector<std::string> ours = Words(Recognise(pdf));
      // The footnote's mark runs into its first word, as the text layer sets them.
      EXPECT_GE(ShareInOrder(ours, theirs), 0.95) << name << " " << pdf << testing::PrintToString(ours);
    }
  }
}

// Pages whose text stands upside down on the sheet: the letter page shown turned by half a turn, as a viewer's turn
// sets it; a scanned page's hidden words on a page shown so; a page whose words a drawing program set upside down by
// their own matrix, visible and invisible; and a TeX page shown so. Set upright before it is read, each comes out in
// the order that pdftotext reads, from its text layer alone and merged with recognition. Before, the text layer lost
// every glyph upside down: the page read from it alone came out empty, and without any complaint.
constexpr std::string_view kDrawnUpsideDown = R"(import sys
from reportlab.pdfgen import canvas
name, mode = sys.argv[1], int(sys.argv[2])
c = canvas.Canvas(name, pagesize=(595, 842))
c.translate(523, 200)
c.rotate(180)
text = c.beginText(0, 0)
text.setFont("Helvetica", 12)
text.setTextRenderMode(mode)
for line in ["The quarterly report describes how the northern office handled",
             "its shipments during the winter, when several roads were closed",
             "and the warehouse moved part of its stock to a second building."]:
    text.textLine(line)
c.drawText(text)
c.save()
)";

TEST_F(PdfText, PagesWhoseTextStandsUpsideDownAreReadInOrder) {
  folder_.Write("letter.ps", kLetterPage);
  folder_.Write("scan.py", kHandWrittenPages);
  folder_.Write("drawn.py", kDrawnUpsideDown);
  folder_.Write("page.tex", kTexFootnotePage);
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=letter.pdf letter.ps");
  Shell("/usr/bin/python3 scan.py hidden && pdflatex -interaction=batchmode page.tex >/dev/null");
  Shell("/usr/bin/python3 drawn.py drawn.pdf 0 && /usr/bin/python3 drawn.py drawn-hidden.pdf 3");
  for (const std::string name : {"letter", "hidden", "page"}) {
    Shell("qpdf --rotate=180 " + name + ".pdf " + name + "-down.pdf");
  }
  const std::pair<const char*, bool> kPages[] = {{"letter-down.pdf", false},
                                                 {"hidden-down.pdf", true},
                                                 {"drawn.pdf", false},
                                                 {"drawn-hidden.pdf", true},
                                                 {"page-down.pdf", false}};
  preprocess_ = true;
  for (const auto& [pdf, hidden] : kPages) {
    const std::vector<std::string> theirs = Words(Shell(std::string("pdftotext ") + pdf + " -"));
    ASSERT_GE(theirs.size(), 12u) << pdf;
    const ScopedSetting<CBoolSetting> take_hidden{sts_OcrMgrPDFGetHiddenText, hidden};
    for (const bool without_pixels : {true, false}) {
      // The merge takes a scan's hidden words only on the page read from its text layer.
      if (hidden && !without_pixels) continue;
      const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
      const std::vector<std::string> ours = Words(Recognise(pdf));
      // The footnote's mark runs into its first word, as the text layer sets them.
      EXPECT_GE(ShareInOrder(ours, theirs), 0.95)
          << pdf << (without_pixels ? ", text layer alone: " : ", merged: ") << testing::PrintToString(ours);
    }
  }
}

// Pages where some lines stand turned beside upright ones: a block turned by half a turn, a quarter either way, or the
// whole page on its head, with an upright heading or none, as reportlab and cairo draw them. Each line comes out as
// pdftotext reads it. Before, when most lines stood on their head the page was read turned and its upright heading
// came out backwards letter by letter, and a block on its head on a page read upright was lost.
constexpr std::string_view kTurnedBlocks = R"(import sys
lines = ["Quarterly figures improved across every region this year.",
         "Shipping costs fell by 12% after the new contract began.",
         "Customers praised faster delivery and clearer invoices."]
heading = "This heading stands upright above the turned lines."
places = {180: (540, 500), 90: (300, 200), 270: (300, 700)}
name, producer, angle, headings, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
if producer == "reportlab":
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(name, pagesize=(595, 842))
    c.setFont("Helvetica", 13)
    c.saveState()
    c.translate(*places[angle])
    c.rotate(angle)
    for i, line in enumerate(lines[:count]):
        c.drawString(0, -22 * i, line)
    c.restoreState()
    for i in range(headings):
        c.drawString(60, 780 - 20 * i, heading)
    c.save()
else:
    import cairo
    surface = cairo.PDFSurface(name, 595, 842)
    c = cairo.Context(surface)
    c.select_font_face("DejaVu Sans")
    c.set_font_size(13)
    x, y = places[angle]
    c.save()
    c.translate(x, 842 - y)
    c.rotate(-angle * 3.141592653589793 / 180)
    for i, line in enumerate(lines[:count]):
        c.move_to(0, 22 * i)
        c.show_text(line)
    c.restore()
    for i in range(headings):
        c.move_to(60, 62 + 20 * i)
        c.show_text(heading)
    surface.finish()
)";

TEST_F(PdfText, LinesTurnedBesideUprightOnesReadAsPdftotextReadsThem) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("turned.py", kTurnedBlocks);
  struct Page {
    int angle, headings, lines;
  };
  constexpr Page kPages[] = {{180, 1, 3}, {180, 3, 2}, {180, 0, 3}, {90, 1, 3}, {270, 1, 3}};
  preprocess_ = true;
  for (const char* producer : {"reportlab", "cairo"}) {
    for (const auto& [angle, headings, lines] : kPages) {
      const std::string shape = std::to_string(angle) + " " + std::to_string(headings) + " " + std::to_string(lines);
      const std::string pdf =
          std::string(producer) + "-" + std::to_string(angle) + "-" + std::to_string(headings) + ".pdf";
      Shell("/usr/bin/python3 turned.py " + pdf + " " + producer + " " + shape);
      const std::string theirs = Shell("pdftotext " + pdf + " -");
      ASSERT_GE(Words(theirs).size(), 16u) << pdf;
      for (const bool without_pixels : {true, false}) {
        const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
        const std::string ours = Joined(Words(Recognise(pdf)));
        // Every line word for word, whichever order the blocks take.
        std::istringstream lines(theirs);
        for (std::string line; std::getline(lines, line);) {
          if (Words(line).empty()) continue;
          EXPECT_NE(ours.find(Joined(Words(line))), std::string::npos)
              << pdf << (without_pixels ? ", text layer alone: " : ", merged: ") << ours;
        }
        EXPECT_EQ(Words(ours).size(), Words(theirs).size()) << pdf << ": " << ours;
      }
    }
  }
}

// A label turned a quarter right under a line of small print, at the margin where the line begins, as pdfTeX sets a
// rotated box after a paragraph: the two share a zone, and the label comes after the line above it, as it stands.
constexpr std::string_view kLabelUnderSmallPrint = R"(import sys
from reportlab.pdfgen import canvas
c = canvas.Canvas(sys.argv[1], pagesize=(595, 842))
c.setFont("Times-Roman", 11)
c.drawString(60, 560, "Readings from the third week were lost when the logbook fell into the harbour.")
c.setFont("Times-Roman", 6)
c.drawString(60, 546, "Printed for internal circulation only; figures may change before the final edition.")
c.saveState()
c.translate(68, 490)
c.rotate(90)
c.setFont("Times-Roman", 10)
c.drawString(0, 0, "Margin note")
c.restoreState()
c.save()
)";

TEST_F(PdfText, ALabelTurnedUnderALineComesAfterIt) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  folder_.Write("label.py", kLabelUnderSmallPrint);
  Shell("/usr/bin/python3 label.py label.pdf");
  const std::string ours = Joined(Words(Recognise("label.pdf")));
  const size_t printed = ours.find("Printed for internal"), label = ours.find("Margin note");
  ASSERT_NE(printed, std::string::npos) << ours;
  ASSERT_NE(label, std::string::npos) << ours;
  EXPECT_LT(printed, label) << ours;
}

// Rows of words drawn upside down, each word on its own and far from the next, with no space glyph between them: a
// few rows below upright lines, or so many that the page is read turned and the upright lines stand on their head.
constexpr std::string_view kWordsSetApartUpsideDown = R"(import sys
name, producer, upright, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
line = "Quarterly figures improved across every region this year."
words = ((0, "Invoice"), (150, "total"), (320, "amount"))
sentence = "Upside down words stand here on their heads."
# show() draws a text at a point measured from the foot of the page, upright or turned by half a turn about it.
if producer == "reportlab":
    from reportlab.pdfgen import canvas
    page = canvas.Canvas(name, pagesize=(595, 842))
    page.setFont("Helvetica", 13)
    def show(text, x, y, turned):
        page.saveState(); page.translate(x, y); page.rotate(180 if turned else 0)
        page.drawString(0, 0, text); page.restoreState()
    finish = page.save
else:
    import cairo
    surface = cairo.PDFSurface(name, 595, 842)
    page = cairo.Context(surface)
    page.select_font_face("DejaVu Sans"); page.set_font_size(13)
    def show(text, x, y, turned):
        page.save(); page.translate(x, 842 - y); page.rotate(3.141592653589793 if turned else 0)
        page.move_to(0, 0); page.show_text(text); page.restore()
    finish = surface.finish
for i in range(upright):
    show(line, 60, 780 - 20 * i, False)
for r in range(rows):
    for x, word in words:
        show(word, 540 - x, 300 + 20 * r, True)
show(sentence, 540, 300 + 20 * rows, True)
finish()
)";

// Words of a line upside down that stand far apart are words of their own, as pdftotext reads them, on a page read
// upright and on one read turned. Before, the gap between two such words was measured down the page, as in a
// column, so that the PDF's own word ends were dropped and no wide gap counted as a space: they came out as one word.
// The line-end space of such a line is a point on the line, as an upright line's is: it took a column's place below
// the line and kept its width, which the XML document wrote out.
TEST_F(PdfText, WordsOfALineUpsideDownStandApartAsDrawn) {
  folder_.Write("apart.py", kWordsSetApartUpsideDown);
  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_XMLCOORD), REC_OK);
  struct Page {
    int upright, rows;
  };
  constexpr Page kPages[] = {{10, 2}, {2, 10}};
  preprocess_ = true;
  for (const char* producer : {"reportlab", "cairo"}) {
    for (const auto& [upright, rows] : kPages) {
      const std::string pdf = std::string(producer) + "-" + std::to_string(rows) + ".pdf";
      Shell("/usr/bin/python3 apart.py " + pdf + " " + producer + " " + std::to_string(upright) + " " +
            std::to_string(rows));
      const std::vector<std::string> theirs = Words(Shell("pdftotext " + pdf + " -"));
      for (const char* word : {"Invoice", "total", "amount"}) {
        ASSERT_EQ(std::ranges::count(theirs, word), rows) << pdf << " " << word;
      }
      for (const bool without_pixels : {true, false}) {
        const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
        const std::vector<std::string> ours = Words(Recognise(pdf));
        const std::string road = pdf + (without_pixels ? ", text layer alone: " : ", merged: ");
        for (const char* word : {"Invoice", "total", "amount"}) {
          EXPECT_EQ(std::ranges::count(ours, word), rows) << road << word << " in " << Joined(ours);
        }
        EXPECT_EQ(ours.size(), theirs.size()) << road << Joined(ours);
      }
      // The file read whole into an XML document: every line ends in a space without a width.
      const std::string file = folder_.Path(pdf);
      const char* const files[] = {file.c_str(), nullptr};
      ASSERT_FALSE(
          Failed(kRecProcessPagesExU8(0, folder_.Path("apart.xml").c_str(), files, nullptr, nullptr, nullptr)));
      std::string xml = folder_.Read("apart.xml");  // in UTF-16, of which the tags need only the low bytes
      std::erase(xml, '\0');
      std::erase(xml, '\r');
      ASSERT_NE(xml.find("</ln>"), std::string::npos) << pdf;
      const size_t wide_end = xml.find("\"/>\n</ln>");
      EXPECT_EQ(wide_end, std::string::npos)
          << pdf << ": a line-end space with a width in " << xml.substr(xml.rfind("<ln", wide_end));
    }
  }
}

// A landscape page as TeX's landscape environment makes it, shown turned so that its body reads across: its page
// number stays at the foot of the sheet as drawn, and so reads down the page at its left. Read from its text layer
// alone, the page number's zone is the turned one, and the footnote's reads across, whatever order the zones take.
constexpr std::string_view kTexLandscapePage = R"(\documentclass{article}
\usepackage{lscape}
\begin{document}
\begin{landscape}
\pdfpageattr{/Rotate 90}
The regional offices reported their quarterly figures in a single table that runs across the long side of the
sheet. The northern office grew fastest\footnote{Growth is measured against the same quarter a year before.},
while the southern office held steady through the winter months.
\end{landscape}
\end{document}
)";

TEST_F(PdfText, ZonesOfALandscapePageKeepTheirKinds) {
  folder_.Write("landscape.tex", kTexLandscapePage);
  Shell("pdflatex -interaction=batchmode landscape.tex >/dev/null");
  const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, true};
  HPAGE handle = nullptr;
  ASSERT_FALSE(Failed(kRecLoadImgFU8(0, folder_.Path("landscape.pdf").c_str(), &handle, 0)));
  EXPECT_FALSE(Failed(kRecRecognizeU8(0, handle, nullptr)));
  const CPage& page = *CPage::CheckHandle(handle);
  std::vector<std::u16string> texts(page.OCRZoneCount());
  for (const LETTER& letter : page.GetLetters()) {
    if (letter.code != u' ' && letter.zone < texts.size()) texts[letter.zone] += letter.code;
  }
  ASSERT_EQ(std::ranges::count(texts, u"1"), 1) << "the page number";
  for (size_t zone = 0; zone < texts.size(); ++zone) {
    if (texts[zone].empty()) continue;
    EXPECT_EQ(page.OCRZone(static_cast<int>(zone))->type, texts[zone] == u"1" ? ZT_RIGHTTEXT : ZT_FLOW)
        << ToUtf8(texts[zone]);
  }
  kRecFreeImg(handle);
}

// Takes the browser's logical codes off the brackets of a file in qpdf's editable form, so that every bracket glyph
// states the code that its font's ToUnicode map gives its shape.
constexpr std::string_view kBracketShapeCodes = R"(import re, sys
data = open(sys.argv[1], 'rb').read()
span = re.compile(rb'/Span<</ActualText \((?:\\[()]|[\[\]])\) >> BDC\n(.*?\n)EMC\n', re.S)
open(sys.argv[2], 'wb').write(span.sub(lambda m: m.group(1), data))
)";

// The words of a text that hold a bracket.
std::vector<std::string> BracketedWords(const std::vector<std::string>& words) {
  std::vector<std::string> bracketed;
  std::ranges::copy_if(words, std::back_inserter(bracketed),
                       [](const std::string& word) { return word.find_first_of("()[]") != std::string::npos; });
  return bracketed;
}

// Lines of Hebrew and of Arabic with bracketed words, a number and a Latin word, written by the browser and by the
// office suite, which state the logical code of each bracket at its glyph's place; and the browser's file again with
// the bracket glyphs stating their shapes. Whichever codes a file holds, the brackets open before they close, read
// from the text layer alone and merged with recognition, and no Arabic letter comes out as a presentation form.
TEST_F(PdfText, BracketsOfRightToLeftLinesOpenBeforeTheyClose) {
  for (const char* fixture : {"rtl-brackets-browser.pdf", "rtl-brackets-office.pdf"}) {
    Shell("cp " + SourceFolder() + "tests/data/pdf/" + fixture + " .");
  }
  folder_.Write("shapes.py", kBracketShapeCodes);
  Shell("qpdf --qdf --object-streams=disable rtl-brackets-browser.pdf editable.pdf");
  Shell("python3 shapes.py editable.pdf edited.pdf && fix-qdf edited.pdf > rtl-brackets-shapes.pdf");
  ASSERT_THAT(Shell("pdftotext -bbox rtl-brackets-shapes.pdf -"), testing::HasSubstr("(םלוע)"));
  const std::vector<std::string> expected = {"(עולם)", "[חדשים]", "(مثال)", "[جديدا]"};
  for (const char* pdf : {"rtl-brackets-browser.pdf", "rtl-brackets-office.pdf", "rtl-brackets-shapes.pdf"}) {
    // The judge takes every code for a logical one: it reads the brackets of the edited file turned round.
    if (std::string_view(pdf) != "rtl-brackets-shapes.pdf") {
      EXPECT_EQ(BracketedWords(Words(Shell("pdftotext " + std::string(pdf) + " -"))), expected) << pdf;
    }
  }
  constexpr char16_t kFirstPresentationForm = 0xFB50, kLastPresentationForm = 0xFEFC;
  const auto presentation_form = [](char16_t code) {
    return code >= kFirstPresentationForm && code <= kLastPresentationForm;
  };
  for (const LANGUAGES language : {LANG_ARA, LANG_HEB, LANG_ENG}) {
    ReadIn(language);
    for (const bool display_order : {false, true}) {
      const ScopedSetting<CBoolSetting> order{sts_UseDisplayOrder, display_order};
      for (const char* pdf : {"rtl-brackets-browser.pdf", "rtl-brackets-office.pdf", "rtl-brackets-shapes.pdf"}) {
        for (const bool without_pixels : {true, false}) {
          SCOPED_TRACE(std::string(pdf) + (without_pixels ? ", text layer alone" : ", merged") +
                       (display_order ? ", shown order" : ", stored order") + ", language " + std::to_string(language));
          const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
          const std::u16string text = ToUtf16(Recognise(pdf));
          EXPECT_EQ(BracketedWords(Words(ToUtf8(text))), expected);
          EXPECT_EQ(std::ranges::count_if(text, presentation_form), 0) << ToUtf8(text);
        }
      }
    }
  }
}

// Hebrew lines with a Latin word joined to a Hebrew one by a maqaf, which the office suite draws as runs of their own
// that touch, and the browser as one line.
const std::string kMaqafLines = R"(<text:p text:style-name="P1">נסענו ב־Tel אביב היום</text:p>
<text:p text:style-name="P1">הגענו מ־Haifa לעיר</text:p>
)";

constexpr std::string_view kMaqafLinesInTheBrowser = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p dir="rtl" style="font-family:'Nachlieli CLM';font-size:20pt">נסענו ב־Tel אביב היום</p>
<p dir="rtl" style="font-family:'Nachlieli CLM';font-size:20pt">הגענו מ־Haifa לעיר</p>
</body></html>
)";

// Where the office suite's Hebrew and Latin runs touch, in one font or with a font of its own for the Latin words, the
// word stays whole, as it does in the browser's file of the same lines: read from the text layer alone and merged with
// recognition, in Hebrew, Arabic or English. Recognition in Arabic knows no Hebrew letter and reads Latin ones poorly:
// the Hebrew and the Latin words keep the text layer's letters.
TEST_F(PdfText, AMaqafJoinsALatinWordToAHebrewOne) {
  folder_.Write("office.fodt", OfficeDocument(R"(<style:style style:name="P1" style:family="paragraph">
<style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="end"/><style:text-properties fo:font-size="20pt"
 fo:font-family="'Frank Ruehl CLM'" style:font-family-complex="'Frank Ruehl CLM'"/></style:style>)",
                                              kMaqafLines));
  ConvertWithOffice("office.fodt");
  folder_.Write("latin.fodt", OfficeDocument(R"(<style:style style:name="P1" style:family="paragraph">
<style:paragraph-properties style:writing-mode="rl-tb" fo:text-align="end"/><style:text-properties fo:font-size="20pt"
 fo:font-family="'Liberation Serif'" style:font-family-complex="'Frank Ruehl CLM'"/></style:style>)",
                                             kMaqafLines));
  ConvertWithOffice("latin.fodt");
  folder_.Write("browser.html", kMaqafLinesInTheBrowser);
  PrintWithBrowser("browser", true);
  constexpr std::string_view kText = "נסענו ב־Tel אביב היום הגענו מ־Haifa לעיר";
  const std::vector<std::string> expected = Words(std::string(kText));
  // The judge puts spaces of its own at changes of direction and lines of the office suite's file out of order: it
  // only shows that each file holds these letters.
  const auto letters = [](std::string text) {
    for (const std::string_view drop : {" ", "\n", "\f", "\u202A", "\u202B", "\u202C"}) {
      for (size_t at; (at = text.find(drop)) != std::string::npos;) text.erase(at, drop.size());
    }
    std::ranges::sort(text);
    return text;
  };
  const std::string all_letters = letters(std::string(kText));
  for (const char* pdf : {"office.pdf", "latin.pdf", "browser.pdf"}) {
    ASSERT_EQ(letters(Shell("pdftotext " + std::string(pdf) + " -")), all_letters) << pdf;
  }
  const ScopedSetting<CBoolSetting> stored_order{sts_UseDisplayOrder, false};
  for (const LANGUAGES language : {LANG_HEB, LANG_ARA, LANG_ENG}) {
    ReadIn(language);
    for (const char* pdf : {"office.pdf", "latin.pdf", "browser.pdf"}) {
      for (const bool without_pixels : {true, false}) {
        SCOPED_TRACE(std::string(pdf) + (without_pixels ? ", text layer alone" : ", merged") + ", language " +
                     std::to_string(language));
        const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
        EXPECT_EQ(Words(Recognise(pdf)), expected);
      }
    }
  }
}

// A Hebrew line that ends in a bracket opened there and closed on the next line: the bracket alone at the line's left
// end reads right to left with the line, read from the text layer alone and merged with recognition.
TEST_F(PdfText, ABracketAloneAtALinesLeftEndReadsRightToLeft) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  constexpr std::string_view kHtml = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p dir="rtl" style="font-family:'Nachlieli CLM';font-size:20pt">הם אמרו לנו (<br>שלום לכם) ונסעו</p>
</body></html>
)";
  folder_.Write("lone.html", kHtml);
  PrintWithBrowser("lone", true);
  const std::vector<std::string> expected = JudgedWords("lone.pdf");
  ASSERT_THAT(expected, testing::Contains("("));
  const ScopedSetting<CBoolSetting> stored_order{sts_UseDisplayOrder, false};
  for (const LANGUAGES language : {LANG_HEB, LANG_ARA, LANG_ENG}) {
    SCOPED_TRACE("language " + std::to_string(language));
    ReadIn(language);
    ExpectWordsOnBothRoads("lone.pdf", expected);
  }
}

// A Hebrew line whose opening bracket is drawn as a path, so that only recognition sees it, written by the browser,
// which states the logical code of each bracket at its glyph's place: merged with recognition in Hebrew or Arabic, the
// drawn bracket opens as the text layer's one closes.
TEST_F(PdfText, ABracketThatOnlyRecognitionSeesOpensInRightToLeftText) {
  constexpr std::string_view kHtml = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<p dir="rtl" style="font-family:'Nachlieli CLM';font-size:20pt">שלום <svg width="10" height="30" viewBox="0 0 10 30"
 style="vertical-align:-6px"><path d="M2 2 Q10 15 2 28" stroke="black" stroke-width="2" fill="none"/></svg>עולם) היום</p>
</body></html>
)";
  folder_.Write("drawn.html", kHtml);
  PrintWithBrowser("drawn", true);
  ASSERT_EQ(JudgedWords("drawn.pdf"), (std::vector<std::string>{"שלום", "עולם)", "היום"}));
  const ScopedSetting<CBoolSetting> stored_order{sts_UseDisplayOrder, false};
  for (const LANGUAGES language : {LANG_HEB, LANG_ARA, LANG_ENG}) {
    SCOPED_TRACE("language " + std::to_string(language));
    ReadIn(language);
    {
      // Read from the text layer alone, the lone bracket is the one that the text layer states.
      const ScopedSetting<CBoolSetting> alone{sts_ImfPDFLoadNULL, true};
      EXPECT_EQ(Words(Recognise("drawn.pdf")), JudgedWords("drawn.pdf"));
    }
    if (language == LANG_ENG) continue;
    const ScopedSetting<CBoolSetting> merged{sts_ImfPDFLoadNULL, false};
    EXPECT_EQ(Words(Recognise("drawn.pdf")), (std::vector<std::string>{"שלום", "(עולם)", "היום"}));
  }
}

// Lines of prose, one of them with the formula H2O whose 2 is set small and lowered, drawn upright and turned by half
// a turn: a few turned lines below upright ones, or so many that the page is read turned.
constexpr std::string_view kIndexLettersUpsideDown = R"(import sys
name, producer, upright, turned = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
prose = "Water flows under the old stone bridge every spring morning."
before, after = "Clean water is H", "O and nothing more than that."
# show() draws pieces of text from a point measured from the foot of the page, each piece (text, size, rise) after the
# last, upright or turned by half a turn about that point.
if producer == "reportlab":
    from reportlab.pdfgen import canvas
    from reportlab.pdfbase.pdfmetrics import stringWidth
    page = canvas.Canvas(name, pagesize=(595, 842))
    def show(pieces, x, y, turned):
        page.saveState(); page.translate(x, y); page.rotate(180 if turned else 0)
        at = 0
        for text, size, rise in pieces:
            page.setFont("Helvetica", size); page.drawString(at, rise, text)
            at += stringWidth(text, "Helvetica", size)
        page.restoreState()
    finish = page.save
else:
    import cairo
    surface = cairo.PDFSurface(name, 595, 842)
    page = cairo.Context(surface)
    page.select_font_face("DejaVu Sans")
    def show(pieces, x, y, turned):
        page.save(); page.translate(x, 842 - y); page.rotate(3.141592653589793 if turned else 0)
        at = 0
        for text, size, rise in pieces:
            page.set_font_size(size); page.move_to(at, -rise); page.show_text(text)
            at += page.text_extents(text).x_advance
        page.restore()
    finish = surface.finish
formula = [(before, 14, 0), ("2", 9, -4), (after, 14, 0)]
for i in range(upright):
    show([(prose, 14, 0)] if i else formula, 60, 790 - 22 * i, False)
for i in range(turned):
    show([(prose, 14, 0)] if i else formula, 540, 300 + 22 * i, True)
finish()
)";

// The words of the page, each with the index marks of its letters: "v" for a lowered letter, "^" for a raised one and
// "." for one without, as in "H2O:.v.".
std::vector<std::string> MarkedWords(HPAGE page) {
  LETTER* letters = nullptr;
  int count = 0;
  std::vector<std::string> words;
  if (Failed(kRecGetLetters(page, II_CURRENT, &letters, &count))) return words;
  std::u16string word;
  std::string marks;
  for (int i = 0; i <= count; ++i) {
    const bool blank = i == count || letters[i].code == u' ';
    if (!blank) {
      word += letters[i].code;
      marks += letters[i].style & STY_SUBSCRIPT ? 'v' : letters[i].style & STY_SUPERSCRIPT ? '^' : '.';
    }
    if ((blank || i + 1 == count || letters[i].layout & (POS_LINE_END | POS_WORD_END)) && !word.empty()) {
      words.push_back(ToUtf8(word) + ":" + marks);
      word.clear();
      marks.clear();
    }
  }
  kRecFree(letters);
  return words;
}

// The marked words of the formula H2O.
std::vector<std::string> FormulaWords(const std::vector<std::string>& words) {
  std::vector<std::string> formulas;
  std::ranges::copy_if(words, std::back_inserter(formulas), [](const std::string& w) { return w.starts_with("H2O:"); });
  return formulas;
}

// Letters of a line upside down are judged against the line as it reads: its base line lies near the top of their
// boxes on the page. Before, every word of such a line lay below the page's base line of its boxes and came out
// marked lowered; now a turned line's words carry the marks of the same words on the upright line beside it, the
// small 2 of H2O drawn by reportlab lowered, and nothing else. The page with most lines turned is also read after it
// is turned upright by half a turn, so that its few upright lines stand on their heads.
TEST_F(PdfText, IndexLettersOfALineUpsideDownAreJudgedAsTheLineReads) {
  folder_.Write("index.py", kIndexLettersUpsideDown);
  struct Page {
    int upright, turned;
    bool preprocess;
  };
  constexpr Page kPages[] = {{6, 3, false}, {2, 8, false}, {2, 8, true}};
  for (const char* producer : {"reportlab", "cairo"}) {
    for (const auto& [upright, turned, preprocess] : kPages) {
      const std::string pdf = std::string(producer) + "-" + std::to_string(turned) + ".pdf";
      Shell("/usr/bin/python3 index.py " + pdf + " " + producer + " " + std::to_string(upright) + " " +
            std::to_string(turned));
      for (const bool without_pixels : {true, false}) {
        const ScopedSetting<CBoolSetting> load{sts_ImfPDFLoadNULL, without_pixels};
        HPAGE page = nullptr;
        ASSERT_EQ(kRecLoadImgFU8(0, folder_.Path(pdf).c_str(), &page, 0), REC_OK);
        if (preprocess) {
          EXPECT_FALSE(Failed(kRecPreprocessImg(0, page)));
        }
        EXPECT_FALSE(Failed(kRecRecognizeU8(0, page, nullptr)));
        const std::vector<std::string> words = MarkedWords(page);
        kRecFreeImg(page);
        const std::string road = pdf + (preprocess ? " turned upright" : "") +
                                 (without_pixels ? ", text layer alone: " : ", merged: ") + Joined(words);
        const std::vector<std::string> formulas = FormulaWords(words);
        ASSERT_EQ(formulas.size(), 2U) << road;
        EXPECT_EQ(formulas[0], formulas[1]) << road;
        if (std::string_view(producer) == "reportlab" && !without_pixels) {
          EXPECT_EQ(formulas[0], "H2O:.v.") << road;
        }
        for (const std::string& word : words) {
          if (!word.starts_with("H2O:")) {
            EXPECT_EQ(word.find_first_of("v^", word.find(':')), std::string::npos) << road;
          }
        }
      }
    }
  }
}

// A page set with xelatex, whose composite fonts number their glyphs in the Identity ordering, and then stripped of
// its ToUnicode maps: the text layer is made of glyph numbers, which fall by chance on letters of Greek, Cyrillic and
// other scripts that the page is not read in, so that the merge had kept those as letters the page states.
constexpr std::string_view kPageWithoutMaps = R"(\documentclass[12pt]{article}\usepackage{fontspec}
\setmainfont{Junicode Two Beta}\pagestyle{empty}\begin{document}
The survey began in the first week of March, when the tide tables allowed a full day of soundings along the outer
wall. Every reading was taken twice, and the crew wrote each depth in the log before the boat moved on to the next
buoy. Heavy weather by the way kept the survey vessel in harbour for two days.
\end{document}
)";

constexpr std::string_view kMapsRemoved = R"(import re, subprocess
subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "mapped.pdf", "edit.pdf"], check=True)
data = open("edit.pdf", "rb").read()
open("edit.pdf", "wb").write(re.sub(rb"/ToUnicode \d+ 0 R", b"", data))
subprocess.run("fix-qdf edit.pdf > unmapped.pdf", shell=True, check=True)
)";

void PdfText::PrintByBrowserWithoutMaps(std::string_view html, std::vector<std::string>& truth) {
  folder_.Write("mapped.html", html);
  folder_.Write("unmap.py", kMapsRemoved);
  PrintWithBrowser("mapped", true);
  ASSERT_THAT(Shell("pdffonts mapped.pdf"), testing::HasSubstr("Type 3")) << "the browser's fonts are no longer drawn";
  Shell("/usr/bin/python3 unmap.py");
  truth = Words(Shell("pdftotext -layout mapped.pdf -"));
}

TEST_F(PdfText, GlyphNumbersOfAFontWithoutAUnicodeMapTakeWhatRecognitionReads) {
  folder_.Write("mapped.tex", kPageWithoutMaps);
  folder_.Write("unmap.py", kMapsRemoved);
  Shell("xelatex -interaction=batchmode mapped.tex >/dev/null && /usr/bin/python3 unmap.py");
  const std::vector<std::string> truth = Words(Shell("pdftotext -layout mapped.pdf -"));
  ASSERT_GE(truth.size(), 60u);
  ASSERT_LT(ShareInOrder(Words(Shell("pdftotext -layout unmapped.pdf -")), truth), 0.2)
      << "the judge reads the map-less file's text layer too";
  const std::vector<std::string> ours = Words(Recognise("unmapped.pdf"));
  EXPECT_GE(ShareInOrder(ours, truth), 0.97);
  // A comma, whose box is not the recogniser's and which ends its word, reads as the comma all the same. The numbers
  // of the "p" of "depth" and "kept" fall on the combining acute, that of the "x" of "next" on a Greek letter, and
  // that of the ligature of "first" on a Cyrillic one: each is a glyph of its own, read as what it draws.
  for (const char* word : {"March,", "twice,", "depth", "kept", "next", "first"}) {
    EXPECT_THAT(ours, testing::Contains(std::string(word)));
  }
}

// The same page printed by a browser, which draws a face of PostScript outlines as Type 3 fonts of glyphs named "g"
// and their numbers. Without its maps the text layer gives each code's text as the reader makes it up from the code,
// "i@3hcnaq3w" for "The survey": the space's code falls on "h" and the numbers of "n" and "O" on "N" and "Q".
constexpr std::string_view kBrowserPageWithoutMaps = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body{font-family:'TeX Gyre Bonum';font-size:12pt;width:600px}</style></head><body>
<p>The survey began in the first week of October, when the tide tables allowed a full day of soundings along the
outer wall. Every reading was taken twice, and the crew wrote each depth in the log before the boat moved on to the
next buoy. Heavy weather kept the survey vessel in harbour for two days.</p></body></html>
)";

TEST_F(PdfText, ABrowsersType3GlyphNumbersWithoutMapsReadAsTheirWordsAndSpaces) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  std::vector<std::string> truth;
  ASSERT_NO_FATAL_FAILURE(PrintByBrowserWithoutMaps(kBrowserPageWithoutMaps, truth));
  ASSERT_GE(truth.size(), 50u);
  ASSERT_LT(ShareInOrder(Words(Shell("pdftotext -layout unmapped.pdf -")), truth), 0.2)
      << "the judge reads the map-less file's text layer too";
  const std::vector<std::string> ours = Words(Recognise("unmapped.pdf"));
  EXPECT_GE(ShareInOrder(ours, truth), 0.97);
  for (const char* word : {"October,", "soundings", "wall.", "twice,"}) {
    EXPECT_THAT(ours, testing::Contains(std::string(word)));
  }
}

// The same face in small print, its paragraphs ending in full stops, a table of decimals and a raised note number.
// The text layer's box of a glyph is its cell, as tall as the line, where the recogniser boxes the ink of a stop or a
// raised number alone: those codes took no reading, and kept the letters that their numbers fall on.
constexpr std::string_view kBrowserSmallPrintWithoutMaps = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>body{font-family:'TeX Gyre Bonum';font-size:10pt;width:480px} td{padding:0 6px}</style></head><body>
<p>The survey of the eastern shoal began in the first week of October, when the tide tables allowed a full day of
soundings along the breakwater.<sup>1</sup></p><p>The dredger had worked the shifting flats the year before.</p>
<p>Each depth was written in the log twice, and difficult readings were flagged for a second visit.</p>
<table><tr><td>Transect</td><td>Depth</td></tr><tr><td>A</td><td>14.2</td></tr><tr><td>B</td><td>11.6</td></tr>
</table><p style="font-size:8pt">1 Depths are given in metres below chart datum.</p></body></html>
)";

TEST_F(PdfText, StopsAndRaisedNumbersOfABrowsersType3GlyphNumbersReadAsPrinted) {
  SKIP_WHERE_MEMORY_IS_SANITIZED();
  std::vector<std::string> truth;
  ASSERT_NO_FATAL_FAILURE(PrintByBrowserWithoutMaps(kBrowserSmallPrintWithoutMaps, truth));
  ASSERT_GE(truth.size(), 50u);
  const std::vector<std::string> ours = Words(Recognise("unmapped.pdf"));
  EXPECT_GE(ShareInOrder(ours, truth), 0.97) << Joined(ours);
  for (const char* word : {"breakwater.1", "before.", "visit.", "14.2", "11.6", "datum."}) {
    EXPECT_THAT(ours, testing::Contains(std::string(word))) << Joined(ours);
  }
}

// A survey's page set by pdflatex in a Type 1 face, whose ToUnicode maps then name for every small letter the next
// one ("Tif tvswfz" for "The survey"). Recognition reads each glyph as what it draws, but a few of its readings agree
// with the map, where it misreads a letter or pairs it with its neighbour's reading, and each such agreement had kept
// the map's letter at every place of that glyph: "Masch", "tusvey", "ane" at 96 words of 222.
constexpr std::string_view kSurveyPage = R"(\documentclass[10pt,twocolumn]{article}
\usepackage[T1]{fontenc}\usepackage{tgpagella}\usepackage[a4paper,margin=2cm]{geometry}
\begin{document}\section*{Survey of the Western Harbour}
The survey began in the first week of March, when the tide tables allowed a full day of soundings along the outer wall. Officials from the port office joined the crew on the second morning and affirmed that the old charts had understated the silt by nearly half a metre.\footnote{Soundings were reduced to chart datum with the tide gauge at the lifeboat station.}

Depths were taken every fifteen metres along six transects. The deepest reading, 14.2 m, lay off the northern pier; the shallowest, 2.7 m, lay in the flooded basin behind the fish market.

The dredged volume came to 38 000 m\textsuperscript{3} in the 2\textsuperscript{nd} season and to 41 500 m\textsuperscript{3} in the 3\textsuperscript{rd}.

The work was led by Captain Ruth Alder of the \textsc{Harbour Board} and checked by two outside firms.

Readings 1 to 6 were repeated on 17 April at 06:40, and again on 2 May at 07:15.

\begin{tabular}{lrrr}
Transect & Length & Deepest & Mean \\
A & 420 & 14.2 & 8.1 \\
B & 385 & 11.6 & 6.4 \\
C & 510 & 9.8 & 5.2
\end{tabular}

\noindent North pier\\ Lifeboat slip\\ Fish market\\ Ferry ramp

A second campaign is planned for the autumn, after the storms, so that the effect of the winter swell on the flats beside the old quay can be measured before any further dredging is offered for tender.
\end{document})";

// Sends the target of every single-character entry of the maps in qpdf's editable form one small letter on.
constexpr std::string_view kShiftMaps = R"py(import re, subprocess
subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "survey.pdf", "edit.pdf"], check=True)
data = open("edit.pdf", "rb").read()
def shifted(entry):
    target = int(entry.group(2), 16)
    return entry.group(1) + b"<%04X>" % (target + 1 if 0x61 <= target <= 0x79 else target)
def entries(stream):
    if b"beginbf" not in stream.group(0):
        return stream.group(0)
    return re.sub(rb"(<[0-9A-Fa-f]+>\s*)<([0-9A-Fa-f]{4})>(?=\s*\n)", shifted, stream.group(0))
open("edit.pdf", "wb").write(re.sub(rb"stream\r?\n.*?endstream", entries, data, flags=re.S))
subprocess.run("fix-qdf edit.pdf > shifted.pdf", shell=True, check=True)
)py";

TEST_F(PdfText, AFewReadingsThatAgreeWithAShiftedMapLeaveItsLettersWrong) {
  folder_.Write("survey.tex", kSurveyPage);
  folder_.Write("shift.py", kShiftMaps);
  Shell("pdflatex -interaction=batchmode survey.tex >/dev/null && /usr/bin/python3 shift.py");
  const std::vector<std::string> truth = Words(Shell("pdftotext -layout survey.pdf -"));
  ASSERT_GE(truth.size(), 200u);
  ASSERT_LT(ShareInOrder(Words(Shell("pdftotext -layout shifted.pdf -")), truth), 0.4)
      << "the judge reads the shifted maps too";
  EXPECT_GE(ShareInOrder(Words(Recognise("shifted.pdf")), truth), 0.95);
}

// The survey as plain text, which an office suite sets in its monospaced face with one embedded TrueType font.
constexpr std::string_view kSurveyText =
    R"(The survey began in the first week of March, when the tide tables allowed a full day of soundings along the outer wall. Officials from the port office joined the crew on the second morning and affirmed that the old charts had understated the silt by nearly half a metre.

Depths were taken every fifteen metres along six transects. The deepest reading, 14.2 m, lay off the northern pier; the shallowest, 2.7 m, lay in the flooded basin behind the fish market.

The work was led by Captain Ruth Alder of the Harbour Board and checked by two outside firms. Readings 1 to 6 were repeated on 17 April at 06:40, and again on 2 May at 07:15.

A second campaign is planned for the autumn, after the storms, so that the effect of the winter swell on the flats beside the old quay can be measured before any further dredging is offered for tender.)";

// The office's page with its map shifted as above: the readings of "i", "v" and "x" are the look-alikes of the map's
// "j", "w" and "y", which had kept those letters ("jn", "tjde", "sjy") though only the readings make words.
TEST_F(PdfText, LookAlikesOfAShiftedMapsLettersTakeTheirReadingsWhereOnlyTheyMakeWords) {
  folder_.Write("survey.txt", kSurveyText);
  folder_.Write("shift.py", kShiftMaps);
  ConvertWithOffice("survey.txt");
  Shell("/usr/bin/python3 shift.py");
  const std::vector<std::string> truth = Words(Shell("pdftotext -layout survey.pdf -"));
  ASSERT_GE(truth.size(), 150u);
  ASSERT_LT(ShareInOrder(Words(Shell("pdftotext -layout shifted.pdf -")), truth), 0.4)
      << "the judge reads the shifted maps too";
  EXPECT_GE(ShareInOrder(Words(Recognise("shifted.pdf")), truth), 0.9);
}
}  // namespace
}  // namespace velmora::test
