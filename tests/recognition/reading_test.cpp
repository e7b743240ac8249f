// Whole pages through the exported calls, judged by what was drawn on them.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/library_state.h"
#include "core/settings/keys/recognition.h"
#include "core/tunables/by_name.h"
#include "engine/engine_choice.h"
#include "engine/worker.h"
#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/run/zone_run.h"
#include "recognition/skew_engines.h"
#include "spell/spell_settings.h"
#include "support/settings/collection.h"
#include "support/system.h"
#include "support/threads.h"
#include "tests/support/edit_distance.h"
#include "tests/support/environment_scope.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using ::testing::HasSubstr;

class Reading : public ::testing::Test {
 protected:
  static std::string Read(CPage& page) { return RecognizedWords(page); }

  // A page with one line in a user zone, which is read without zone location.
  static std::unique_ptr<CPage> LinePage(std::string_view text) {
    kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
    PagePainter painter(1200, 300);
    painter.Line(100, 160, text);
    auto page = PageOf(painter);
    AddUserZone(*page, {50, 80, 1150, 220}, ZT_FLOW);
    return page;
  }

  StartedLibrary library;
};

TEST_F(Reading, TwoColumnsAreReadInOrder) {
  const ColumnPage drawn(2, 300);
  const std::string truth = Squeezed(drawn.painter.Text());
  EXPECT_LE(EditDistance(Read(*PageOf(drawn.painter)), truth), truth.size() / 100);
}

// Prose set in `columns` character cells, each line but the last justified as a typewriter does it: the spaces that
// the line lacks are spread over its word gaps, the first gaps taking one more.
std::vector<std::string> JustifiedLines(std::string_view text, int columns) {
  std::vector<std::vector<std::string>> lines(1);
  int length = 0;
  for (std::istringstream words{std::string(text)}; !words.eof();) {
    std::string word;
    if (!(words >> word)) break;
    if (!lines.back().empty() && length + 1 + std::ssize(word) > columns) lines.emplace_back(), length = 0;
    length += (lines.back().empty() ? 0 : 1) + static_cast<int>(std::ssize(word));
    lines.back().push_back(word);
  }
  std::vector<std::string> set;
  for (size_t i = 0; i < lines.size(); ++i) {
    int letters = 0;
    for (const std::string& word : lines[i]) letters += static_cast<int>(word.size());
    const int gaps = static_cast<int>(lines[i].size()) - 1;
    const int spaces = i + 1 == lines.size() || gaps == 0 ? gaps : columns - letters;
    std::string line = lines[i].front();
    for (int gap = 0; gap < gaps; ++gap) {
      line += std::string(spaces / gaps + (gap < spaces % gaps ? 1 : 0), ' ') + lines[i][gap + 1];
    }
    set.push_back(line);
  }
  return set;
}

// On the grid of character cells, the widened spaces of justified lines may stand under each other from line to line
// as the gaps between the columns of a table do; the lines are still read as lines, not as the cells of a table. Two
// such columns a few cells apart are read one after the other, not joined across the gap between them.
TEST_F(Reading, JustifiedMonospacedLinesAreReadAcross) {
  static const char* kMinutes =
      "The committee met on Tuesday to review the annual budget of the museum. After a short discussion of the "
      "previous minutes, the treasurer reported that the income from tickets had grown by nine per cent, while the "
      "cost of heating and repairs to the roof had risen even faster. Several members asked whether the new wing";
  struct Case {
    const char* font;
    double points;
    int columns;  // of text, side by side, three character cells apart
    int words;    // of plain English after the minutes
  };
  const Case cases[] = {{"/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf", 14, 1, 0},
                        {"LiberationMono-Regular", 12, 1, 0},
                        {"/usr/share/fonts/truetype/freefont/FreeMono.ttf", 16, 2, 150}};
  for (const Case& drawn : cases) {
    const TextStyle style{.font = drawn.font, .points = drawn.points};
    const double cell = drawn.points * 300 / 72 * 0.6;
    const int width = static_cast<int>((drawn.columns == 1 ? 5.5 : 2.6) * 300 / cell);
    const int pitch = static_cast<int>(drawn.points * 300 / 72 * 1.25);
    const std::vector<std::string> lines =
        JustifiedLines(std::string(kMinutes) + (drawn.words ? " " + Prose(drawn.words) : ""), width);
    const size_t per_column = (lines.size() + drawn.columns - 1) / drawn.columns;
    PagePainter painter(2200, static_cast<int>(400 + per_column * pitch));
    std::string truth;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int left = 150 + static_cast<int>(i / per_column * (width + 3) * cell);
      painter.Line(left, 150 + static_cast<int>(i % per_column + 1) * pitch, lines[i], style);
      truth += (truth.empty() ? "" : " ") + Squeezed(lines[i]);
    }
    auto page = PageOf(painter);
    EXPECT_LE(EditDistance(Read(*page), truth), truth.size() / 100) << drawn.font;
    for (int zone = 0; zone < page->OCRZoneCount(); ++zone)
      EXPECT_NE(page->OCRZone(zone)->type, ZT_TABLE) << drawn.font;
  }
}

TEST_F(Reading, LettersMapBackIntoATurnedAndSkewedOriginal) {
  PagePainter painter(1500, 1100), boxes(1500, 1100);
  painter.Paragraph({150, 150, 1350, 950}, Prose(200));
  for (const DrawnWord& word : painter.Words()) boxes.Fill(word.box);
  const Picture truth = TurnedRight(Skewed(boxes.Pixels(), 3));
  CPage page;
  page.Attach(II_ORIGINAL, ToImage(TurnedRight(Skewed(painter.Pixels(), 3)), 8));
  ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);
  ASSERT_EQ(kRecRecognizeU8(0, &page, nullptr), REC_OK);

  LETTER* letters = nullptr;
  int count = 0, printed = 0, inside = 0;
  ASSERT_EQ(kRecGetLetters(&page, II_ORIGINAL, &letters, &count), REC_OK);
  for (const LETTER& letter : std::span(letters, count)) {
    const POINT centre = Center(Box(letter));
    printed += !IsSpace(letter);
    inside += !IsSpace(letter) && truth.Contains(centre.x, centre.y) && truth.At(centre.x, centre.y) < 128;
  }
  kRecFree(letters);
  EXPECT_GT(printed, 500);
  EXPECT_GE(inside, printed * 95 / 100);
}

// The test reading that orientation detection makes writes none of the images that a recognition dumps for diagnosis,
// and leaves the dump switch as it was.
TEST_F(Reading, ATestReadingDumpsNoEngineImage) {
  TempFolder folder;
  const auto files = [&] {
    return std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator());
  };
  constexpr char kDump[] = "save_tiff";
  const std::string pattern = "\"" + folder.Path("engine.tif") + "\"";
  ASSERT_TRUE(set_value(kDump, pattern.c_str()));
  const auto page = LinePage("The harbour opened in 1874.");
  const CZone zone = *page->UserZone(0);
  page->FreeUserZoneBuffer();
  page->InsertOCRZone(0, zone);
  std::vector<LETTER> letters;
  const LANGUAGES english[] = {LANG_ENG};
  EXPECT_EQ(SkewEngines().RecognizeTestPage(*page, english, letters), REC_OK);
  EXPECT_FALSE(letters.empty());
  EXPECT_EQ(files(), 0);
  EXPECT_EQ(get_value(kDump), pattern);
  Read(*LinePage("The harbour opened in 1874."));
  EXPECT_EQ(files(), 1) << "an ordinary recognition dumps its engine image";
  set_value(kDump, "");
}

// The test reading runs without the caller's user dictionary: a dictionary file that cannot be loaded fails an
// ordinary recognition, but neither the test reading nor the caller's choice of dictionary.
TEST_F(Reading, ATestReadingLeavesTheUserDictionaryOut) {
  TempFolder folder;
  const std::string missing = folder.Path("missing.ud");
  sts_UserDictionaryFileName = missing;
  const auto page = LinePage("The harbour opened in 1874.");
  const CZone zone = *page->UserZone(0);
  page->FreeUserZoneBuffer();
  page->InsertOCRZone(0, zone);
  std::vector<LETTER> letters;
  const LANGUAGES english[] = {LANG_ENG};
  EXPECT_EQ(SkewEngines().RecognizeTestPage(*page, english, letters), REC_OK);
  EXPECT_FALSE(letters.empty());
  EXPECT_EQ(sts_UserDictionaryFileName.Get(), missing);
  const auto ordinary = LinePage("The harbour opened in 1874.");
  EXPECT_TRUE(Failed(kRecRecognizeU8(0, ordinary.get(), nullptr))) << "the ordinary reading loads the dictionary";
  sts_UserDictionaryFileName = "";
}

TEST_F(Reading, EachEngineReadsAZone) {
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_PLIXFONT_ZEM, RM_PLIXFONT_ZLT}) {
    kRecSetDefaultRecognitionModule(0, engine);
    const auto page = LinePage("The harbour opened in 1874.");
    EXPECT_EQ(Read(*page), "The harbour opened in 1874.") << engine;
    ASSERT_FALSE(page->GetLetters().Empty());
    EXPECT_EQ(ModuleId(page->GetLetters()[0]), engine);

    char* text = nullptr;
    int length = 0;
    ASSERT_EQ(kRecGetOCRZoneTextU8(0, page.get(), -1, &text, &length), REC_OK);
    EXPECT_STREQ(text, "The harbour opened in 1874.\n");
    kRecFree(text);
  }
}

// A running head: its page number stands far from its title, and neither may be read into the gap.
TEST_F(Reading, WordsFarApartAreReadApart) {
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  PagePainter painter(1400, 300);
  painter.Line(100, 160, "9");
  painter.Line(460, 160, "THE CHILD OF THE MOAT");
  painter.Line(1240, 160, "37");
  auto page = PageOf(painter);
  AddUserZone(*page, {50, 80, 1350, 220}, ZT_FLOW);
  for (const RECOGNITIONMODULE engine : {RM_PLIXFONT_TND, RM_PLIXFONT_ZEM, RM_PLIXFONT_ZLT}) {
    kRecSetDefaultRecognitionModule(0, engine);
    EXPECT_EQ(Read(*page), "9 THE CHILD OF THE MOAT 37") << engine;
  }
}

TEST_F(Reading, TheCombinedEngineCanFirstTellPrintFromDotMatrix) {
  sts_OcrMgrDetectFillingMethod.Set(true);
  const auto page = LinePage("The harbour opened in 1874.");
  EXPECT_EQ(Read(*page), "The harbour opened in 1874.");
}

TEST_F(Reading, AFilterKeepsOtherCharactersOut) {
  const auto page = LinePage("Order 20471 of May");
  page->SetUserZoneFilter(0, FILTER_DIGIT);
  EXPECT_THAT(Read(*page), HasSubstr("20471"));
  for (const LETTER& letter : page->GetLetters()) EXPECT_FALSE(ChrUIsAlpha(letter.code));
}

TEST_F(Reading, TurnedZonesAreReadAndMappedBack) {
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  PagePainter painter(800, 800);
  painter.Line(100, 160, "Reading up and down");
  for (const auto& [quarters, type, zone] :
       {std::tuple{3, ZT_LEFTTEXT, RECT{80, 200, 220, 750}}, {1, ZT_RIGHTTEXT, RECT{580, 50, 720, 600}}}) {
    CPage page;
    page.Attach(II_ORIGINAL, ToImage(TurnedRight(painter.Pixels(), quarters)));
    AddUserZone(page, zone, type);
    EXPECT_EQ(Read(page), "Reading up and down");
    for (const LETTER& letter : page.GetLetters())
      EXPECT_TRUE(IsVertical(letter) && Contains(zone, Center(Box(letter))));
  }
}

// On the fast road a textual PDF page that is to keep its text layer gets it without an engine reading the page: its
// OCR image is its black-and-white image, and the text is the layer's, which here differs from the drawn one.
TEST_F(Reading, TheFastRoadTakesATextLayerWithoutReadingThePage) {
  struct Case {
    int mode;
    RMTRADEOFF trade_off, pdf_trade_off;
    bool read;
  };
  for (const Case& c :
       {Case{kPdfAlwaysGetText, TO_ACCURATE, TO_FAST, false}, Case{kPdfAlwaysGetText, TO_FAST, TO_BALANCED, false},
        Case{kPdfAlwaysGetText, TO_ACCURATE, TO_BALANCED, true}, Case{kPdfMostlyGetText, TO_ACCURATE, TO_FAST, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", trade-off " << c.trade_off << ", PDF "
                                    << c.pdf_trade_off);
    const ScopedSetting mode(sts_PdfRecMode, c.mode);
    const ScopedSetting trade_off(sts_ocrTradeoff, c.trade_off);
    const ScopedSetting pdf_trade_off(sts_PdfTradeoff, c.pdf_trade_off);
    const ScopedSetting keep(sts_OcrMgrImagesKeepOcrImage, true);
    const auto page = LinePage("Hello world");
    PagePainter drawn(1200, 300);
    drawn.Line(100, 160, "Hello world");
    CLetterCont layer;
    for (const DrawnWord& word : drawn.Words()) {
      for (size_t i = 0; i < word.text.size(); ++i) {
        LETTER letter = MakeLetter(word.text[i] == 'o' ? u'q' : static_cast<char16_t>(word.text[i]));
        SetBox(letter, word.letters[i]);
        if (i + 1 == word.text.size()) SetLayout(letter, POS_WORD_END);
        layer.AddLetter(letter);
      }
    }
    page->SetPdfInfo(createPDFINFO(layer));
    ASSERT_TRUE(page->Attach(II_BGLAYER, page->GetImage(II_CURRENT)->Copy()));
    ASSERT_TRUE(page->isTextualPdf());
    EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
    EXPECT_EQ(Read(*page), "Hellq wqrld");
    ASSERT_TRUE(page->GetImage(II_OCR));
    EXPECT_EQ(page->GetImage(II_OCR) != page->GetImage(II_BW), c.read);
  }
}

TEST_F(Reading, PagesWithoutTextWarn) {
  auto page = LinePage("Hidden");
  page->SetUserZoneFM(0, FM_NO_OCR);
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), NO_TXT_WARN);
  page = PageOf(PagePainter(600, 600));
  AddUserZone(*page, {0, 0, 600, 600}, ZT_IGNORE);
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), NO_TXT_WARN);
}

TEST_F(Reading, ProtectedTextLosesCaseAndPlace) {
  const auto page = LinePage("Secret Words");
  page->SetPreprocFlags(Preproc::kTextProtected, Preproc::kTextProtected);
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.IMF.PDF.EnableExtract", 1), REC_OK);
  ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), TXT_PROTECTED_WARN);
  EXPECT_EQ(page->GetLetters()[0].code, 's');
  EXPECT_EQ(page->GetLetters()[0].width, 0);
}

// The words that a dictionary of the collection knows are marked on the page's letters; the others are not.
TEST_F(Reading, WordsOfTheUserDictionaryAreMarkedKnown) {
  const TempFolder folder;
  // A dictionary that is not there is refused, and recognition goes on without it.
  EXPECT_EQ(kRecSetUserDictionaryU8(0, folder.Path("missing.txt").c_str(), nullptr), FILE_NOTFOUND_ERR);
  ASSERT_EQ(Read(*LinePage("Zorblat")), "Zorblat");
  const std::string dictionary = folder.Write("user.txt", "Zorblat\r\n");
  ASSERT_EQ(kRecSetUserDictionaryU8(0, dictionary.c_str(), nullptr), REC_OK);
  const auto known_letters = [](const CPage& page) {
    std::string known, unknown;
    for (const LETTER& letter : page.GetLetters()) {
      if (letter.code == ' ' || letter.width == 0) continue;
      (letter.charInfo & CHARINFO_IN_DICTIONARY ? known : unknown) += static_cast<char>(letter.code);
    }
    return known + "|" + unknown;
  };
  const auto page = LinePage("Zorblat Qwvxkj");
  ASSERT_EQ(Read(*page), "Zorblat Qwvxkj");
  EXPECT_EQ(known_letters(*page), "Zorblat|Qwvxkj");

  // Without the full post-processing no word is checked.
  ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.OcrMgr.DisableFullPostProc", 1), REC_OK);
  const auto quick = LinePage("Zorblat Qwvxkj");
  ASSERT_EQ(Read(*quick), "Zorblat Qwvxkj");
  kRecSetIntSettingU8(0, "Kernel.OcrMgr.DisableFullPostProc", -1);
  kRecSetUserDictionaryU8(0, nullptr, nullptr);
  EXPECT_EQ(known_letters(*quick), "|ZorblatQwvxkj");
}

// The page's words reach a user zone's check callback on the caller's thread, and the words it accepts are marked.
TEST_F(Reading, AZonesCheckCallbackJudgesItsWords) {
  struct Host {
    std::thread::id thread = std::this_thread::get_id();
    std::vector<std::u16string> words;
    bool on_callers_thread = true;
  } host;
  kRecSetPageDescription(0, LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  PagePainter painter(1200, 300);
  painter.Line(100, 160, "Quorvex Brindlemash");
  const auto page = PageOf(painter);
  CZone zone;
  zone.rect = {50, 80, 1150, 220};
  zone.type = ZT_FLOW;
  zone.chkfn = [](int user_zone, const WCHAR* word, CHECKWORDRETURNCODE* verdict, void* context) -> uint32_t {
    Host& self = *static_cast<Host*>(context);
    self.on_callers_thread &= std::this_thread::get_id() == self.thread && user_zone == 0;
    self.words.emplace_back(word);
    *verdict = std::u16string_view(word) == u"Quorvex" ? WORD_ACCEPTED : WORD_UNDECIDED;
    return REC_OK;
  };
  zone.cbData = &host;
  ASSERT_TRUE(page->InsertUserZone(0, zone));
  ASSERT_EQ(Read(*page), "Quorvex Brindlemash");

  EXPECT_TRUE(host.on_callers_thread);
  EXPECT_THAT(host.words, ::testing::Contains(u"Quorvex"));
  std::string known;
  for (const LETTER& letter : page->GetLetters()) {
    if (letter.code != ' ' && letter.charInfo & CHARINFO_IN_DICTIONARY) known += static_cast<char>(letter.code);
  }
  EXPECT_EQ(known, "Quorvex");
}

// A training file asks the engine module to fix the letters; ours cannot be trained, which the page's result says
// while its text stays as read.
TEST_F(Reading, ATrainingFileIsRefusedByTheEngineModule) {
  const TemporaryCollection trained;
  ASSERT_EQ(kRecSetStringSettingU8(trained.Sid(), "Kernel.OcrMgr.Training.FileName", "shapes.trn"), REC_OK);
  const auto page = LinePage("Trained text");
  EXPECT_EQ(kRecRecognizeU8(trained.Sid(), page.get(), nullptr), API_NOTSUPPORTED_ERR);
  EXPECT_FALSE(page->GetLetters().Empty());
  EXPECT_EQ(Read(*LinePage("Untrained text")), "Untrained text");
}

TEST_F(Reading, ProgressIsReportedOnTheCallersThreadAndCanAbort) {
  struct Host {
    std::thread::id thread = std::this_thread::get_id();
    int reports = 0;
    RECERR answer = REC_OK;
  } host;
  kRecSetCBProgMon(
      0,
      [](PROGRESSMONITOR*, void* context) {
        Host& self = *static_cast<Host*>(context);
        EXPECT_EQ(std::this_thread::get_id(), self.thread);
        return ++self.reports, self.answer;
      },
      &host);
  EXPECT_EQ(Read(*LinePage("Steady on")), "Steady on");
  EXPECT_GT(host.reports, 0);
  host.answer = API_USERABORT_ERR;
  EXPECT_EQ(kRecRecognizeU8(0, LinePage("Stop").get(), nullptr), API_USERABORT_ERR);
}

// Any answer but REC_OK stops the reading: a host that answers 1, or a warning, to stop is not read on as though it
// had said nothing. An error it answers comes back as it stands.
TEST_F(Reading, EveryAnswerButRecOkStopsTheReading) {
  struct Case {
    RECERR answer, result;
  };
  for (const Case& row :
       {Case{1, API_USERABORT_ERR}, Case{NO_TXT_WARN, API_USERABORT_ERR}, Case{API_FINISHED_ERR, API_USERABORT_ERR},
        Case{API_USERABORT_ERR, API_USERABORT_ERR}, Case{FILE_OPEN_ERR, FILE_OPEN_ERR}}) {
    RECERR answer = row.answer;
    kRecSetCBProgMon(
        0, [](PROGRESSMONITOR*, void* context) { return *static_cast<RECERR*>(context); }, &answer);
    const auto page = LinePage("Stop here");
    EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), row.result) << std::hex << row.answer;
    kRecSetCBProgMon(0, nullptr, nullptr);
  }
}

// The image dumps of the engines' input take a page for each page read, from the first page after they are set.
TEST_F(Reading, ImageDumpsAddAPageForEachPageRead) {
  const TempFolder folder;
  const std::string dump = folder.Path("engine_input.tif");
  ASSERT_TRUE(set_value("save_bintiff", ("\"" + dump + "\"").c_str()));
  for (const char* text : {"First page", "Second page"}) EXPECT_EQ(Read(*LinePage(text)), text);
  ASSERT_TRUE(set_value("save_bintiff", ""));
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(dump.c_str(), &file, IMGF_READ, FF_TIFG4), REC_OK);
  int pages = 0;
  EXPECT_EQ(kRecGetImgFilePageCount(file, &pages), REC_OK);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
}

TEST_F(Reading, SlowAndHungJobsTimeOutAndTheNextPageSucceeds) {
  const TemporaryCollection hurried;
  for (const char* key : {"Kernel.Timeout", "Kernel.Timeout.Hard", "Kernel.Timeout.Kill"})
    kRecSetIntSettingU8(hurried.Sid(), key, 200);
  CPage* page = new CPage;
  const auto slow = [] {
    PROGRESSMONITOR report{
        .ProcessId = PID_RECOGNITION1, .Percent = 1, .StepPercent = 0, .pFileName = nullptr, .iPage = 0};
    RECERR answer = REC_OK;
    while ((answer = ThreadProgress(&report, nullptr)) == REC_OK)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return answer;
  };
  SetError(ZONE_NOTFOUND_ERR);
  EXPECT_EQ(RunOcrJob(JobKind::kRecognition, *page, slow), API_TIMEOUT_ERR);
  EXPECT_EQ(LastError(), ZONE_NOTFOUND_ERR) << "the time-out is the job's answer; the call that ran it records it";

  const auto release = std::make_shared<Event>();
  EXPECT_EQ(RunOcrJob(JobKind::kRecognition, *page, [release] { return release->Wait(), REC_OK; }),
            API_HARDTIMEOUT_ERR);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
  release->Set();
  EXPECT_EQ(Read(*LinePage("Still working")), "Still working");
}

// A worker given up on still holds the page: the caller's next lock waits until the worker, let go by `release`, ends.
void ExpectThePageWaitsForItsWorker(CPage* page, const std::shared_ptr<Event>& release,
                                    const std::shared_ptr<std::atomic<bool>>& ended, const char* worker) {
  EXPECT_NE(page->GetTid(), 0u) << "the page was left to the caller while " << worker << " goes on";
  const std::jthread releaser([release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release->Set();
  });
  ASSERT_TRUE(page->Lock());
  EXPECT_TRUE(*ended);
  EXPECT_EQ(page->Unlock(), 0);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// A worker that is given up on while it still works keeps the page locked to itself: the caller's next call on the
// page waits for the worker's end instead of working beside it on the same images.
TEST_F(Reading, AWorkerGivenUpOnKeepsThePageUntilItEnds) {
  const TemporaryCollection hurried;
  ASSERT_EQ(kRecSetIntSettingU8(hurried.Sid(), "Kernel.Timeout", 0), REC_OK);
  ASSERT_EQ(kRecSetIntSettingU8(hurried.Sid(), "Kernel.Timeout.Hard", 500), REC_OK);
  ASSERT_EQ(kRecSetIntSettingU8(hurried.Sid(), "Kernel.Timeout.Kill", 0), REC_OK);
  CPage* page = new CPage;
  const auto release = std::make_shared<Event>();
  const auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    const PageLock held(*page);
    EXPECT_EQ(RunOcrJob(JobKind::kPreprocessing, *page,
                        [release, ended] {
                          release->Wait();
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          *ended = true;
                          return REC_OK;
                        }),
              API_HARDTIMEOUT_ERR);
    EXPECT_NE(page->GetTid(), CurrentThreadId());
  }
  ExpectThePageWaitsForItsWorker(page, release, ended, "its worker");
}

// A job that its worker hands on to another, as recognition does with zone location, is given up on from within: the
// second worker, which still works, keeps the page locked to itself after both callers have let go.
TEST_F(Reading, ANestedWorkerGivenUpOnKeepsThePageUntilItEnds) {
  const TemporaryCollection patient;
  ASSERT_EQ(kRecSetIntSettingU8(patient.Sid(), "Kernel.Timeout", 0), REC_OK);
  ASSERT_EQ(kRecSetIntSettingU8(patient.Sid(), "Kernel.Timeout.Hard", 5000), REC_OK);
  ASSERT_EQ(kRecSetIntSettingU8(patient.Sid(), "Kernel.Timeout.Kill", 0), REC_OK);
  const TemporaryCollection hurried;
  ASSERT_EQ(kRecSetIntSettingU8(hurried.Sid(), "Kernel.Timeout.Hard", 50), REC_OK);
  CPage* page = new CPage;
  const auto release = std::make_shared<Event>();
  const auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    const ScopedCollection outer(patient.Sid());
    const PageLock held(*page);
    EXPECT_EQ(RunOcrJob(JobKind::kRecognition, *page,
                        [page, release, ended, inner = hurried.Sid()] {
                          const ScopedCollection hurry(inner);
                          return RunOcrJob(JobKind::kZoneLocation, *page, [release, ended] {
                            release->Wait();
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                            *ended = true;
                            return REC_OK;
                          });
                        }),
              API_HARDTIMEOUT_ERR);
  }
  ExpectThePageWaitsForItsWorker(page, release, ended, "the second worker");
}

// The combination that the present engines allow is chosen even when its own entry reads missing: reading the page
// then says which module is missing, rather than read it with one engine alone.
TEST_F(Reading, TheEngineFollowsTheModulesThatArePresent) {
  // The engines present, and the settings that prefer the accurate or the fastest engine.
  const struct {
    bool tindral, zem, zelto, combined, accurate, fastest;
    RECOGNITIONMODULE expected;
  } cases[] = {{true, true, true, true, true, false, RM_PLIXFONT_ULTO3W},
               {true, false, true, true, true, false, RM_PLIXFONT_ULTO2W},
               {true, true, false, true, true, false, RM_PLIXFONT_ZEM},
               {true, false, false, true, true, false, RM_PLIXFONT_TND},
               {false, true, true, true, true, false, RM_PLIXFONT_ZLT},
               {false, false, false, true, true, false, RM_SIZE},
               {true, true, true, false, true, false, RM_PLIXFONT_ULTO3W},
               {true, true, true, true, false, false, RM_PLIXFONT_ULTO2W},
               {true, false, true, true, false, false, RM_PLIXFONT_ULTO2W},
               {true, true, true, true, true, true, RM_PLIXFONT_TND},
               {true, true, false, true, true, true, RM_PLIXFONT_ZEM}};
  const auto page = LinePage("Anyone");
  for (const auto& c : cases) {
    ModulesInfo()[INFO_ULTO2W].Version = ModulesInfo()[INFO_ULTO3W].Version = c.combined;
    ModulesInfo()[INFO_TND].Version = c.tindral;
    ModulesInfo()[INFO_ZEM].Version = c.zem;
    ModulesInfo()[INFO_WYST].Version = c.zelto;
    sts_PreferAccurateEngine = c.accurate;
    sts_PreferFastEngine = c.fastest;
    sts_EmbeddedEngine = c.fastest;
    EXPECT_EQ(OcrGetZoneEngine(*page, *page->UserZone(0)), c.expected)
        << c.tindral << c.zem << c.zelto << c.combined << c.accurate << c.fastest;
  }
  sts_PreferAccurateEngine = true;
  sts_PreferFastEngine = false;
  sts_EmbeddedEngine = false;
  ModulesInfo()[INFO_ULTO2W].Version = ModulesInfo()[INFO_ULTO3W].Version = 1;
  ModulesInfo()[INFO_TND].Version = 0;
  page->SetUserZoneRM(0, RM_PLIXFONT_TND);
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), API_MODULEMISSING_ERR);
}

TEST_F(Reading, LanguagesAreManaged) {
  EXPECT_EQ(kRecManageLanguages(0, SET_LANG, LANG_FRE), REC_OK);
  EXPECT_EQ(kRecManageLanguages(0, IS_LANG_ENABLED, LANG_ENG), CHR_LANGUAGEDISABLED_WARN);
  EXPECT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_ALL_LATIN), REC_OK);
  EXPECT_EQ(kRecManageLanguages(0, IS_LANG_ENABLED, LANG_GER), REC_OK);
  EXPECT_EQ(kRecManageLanguages(0, ADD_LANG, LANG_JPN), REC_OK) << "the Asian module reads Japanese";
  EXPECT_EQ(kRecManageLanguages(0, ADD_LANG, static_cast<LANGUAGES>(200)), API_PARAMETER_ERR);

  LANGUAGE_DESCRIPTION german;
  ASSERT_EQ(kRecGetLanguageInfo(LANG_GER, &german), REC_OK);
  EXPECT_STREQ(german.Name_BCP_47, "de-DE");
  LANG_ENA found = {};
  EXPECT_EQ(kRecFindLanguages(&german, found), REC_OK);
  EXPECT_TRUE(found[LANG_GER]);
}

// A text that overfills its field runs on into the next, which then names nothing of its own.
template <size_t kSize>
void Fill(char (&field)[kSize], std::string_view text) {
  std::memcpy(field, text.data(), std::min(text.size(), kSize));
}

TEST_F(Reading, LanguagesAreFoundByTextsThatOverfillTheirFields) {
  struct Case {
    const char* what;
    void (*edit)(LANGUAGE_DESCRIPTION&);
    LANGUAGES found;  // LANG_NO: none
  };
  const Case cases[] = {
      {"all ended", [](LANGUAGE_DESCRIPTION& d) { Fill(d.Name_BCP_47, "de-DE"); }, LANG_GER},
      {"a long English name hides the tag",
       [](LANGUAGE_DESCRIPTION& d) {
         Fill(d.EnglishName, "Serbian (Cyrillic)");
         Fill(d.Name_BCP_47, "de-DE");
       },
       LANG_NO},
      {"a long tag hides the internal id",
       [](LANGUAGE_DESCRIPTION& d) {
         Fill(d.Name_BCP_47, "sr-Cyrl-RSx");
         Fill(d.Name_Internal, "ENG");
       },
       LANG_SRB},
      {"a long short code hides the bibliographic code",
       [](LANGUAGE_DESCRIPTION& d) {
         Fill(d.Name_BCP_47, "fr-FR");
         Fill(d.Name_ISO_639_1, "frx");
         Fill(d.Name_ISO_639_2B, "ger");
       },
       LANG_FRE},
  };
  for (const Case& c : cases) {
    LANGUAGE_DESCRIPTION description = {};
    c.edit(description);
    LANG_ENA found = {};
    EXPECT_EQ(kRecFindLanguages(&description, found), REC_OK) << c.what;
    std::vector<int> marked;
    for (int i = 0; i < LANG_SIZE; ++i) {
      if (found[i]) marked.push_back(i);
    }
    EXPECT_EQ(marked, c.found == LANG_NO ? std::vector<int>{} : std::vector<int>{c.found}) << c.what;
  }
}

// Without the Asian module a set with Japanese loses it, keeps English and is refused.
TEST_F(Reading, LanguageSetsAreCheckedAgainstTheirModules) {
  ASSERT_EQ(ModulesInfo()[INFO_ASN].InitError, REC_OK);
  EXPECT_TRUE(IsLangSetValid(LANG_JPN));
  ModulesInfo()[INFO_ASN].InitError = API_MODULEMISSING_ERR;
  LANG_ENA languages = {}, readable = {};
  languages[LANG_ENG] = languages[LANG_JPN] = 1;
  EXPECT_FALSE(IsLangSetValid(languages, readable));
  EXPECT_TRUE(readable[LANG_ENG]);
  EXPECT_FALSE(readable[LANG_JPN]);
  EXPECT_TRUE(IsLangSetValid(LANG_ENG));
  EXPECT_FALSE(IsLangSetValid(LANG_JPN));
  ASSERT_EQ(kRecManageLanguages(0, SET_LANG, LANG_FRE), REC_OK);
  EXPECT_TRUE(IsLangSetValid(nullptr, nullptr)) << "the collection's languages";

  std::vector<RECOGNITIONMODULE> engines;
  for (RECOGNITIONMODULE engine = OcrGetFirstEngine(FM_PLIXFONT); engine != RM_SIZE; engine = OcrGetNextEngine())
    engines.push_back(engine);
  EXPECT_FALSE(engines.empty());
  EXPECT_THAT(engines, testing::ElementsAreArray(EnginesFor(FM_PLIXFONT)));
  EXPECT_EQ(OcrGetNextEngine(), RM_SIZE);
}

TEST_F(Reading, BadHandlesAndIndexesAreRefused) {
  const auto page = LinePage("x");
  RECPAGESTRUCT foreign;
  const HPAGE handle = &foreign;
  LANG_ENA languages;
  EXPECT_EQ(kRecConvert2DTXTU8(0, &handle, 1, "."), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecConvert2DTXTExU8(0, &handle, 1, II_CURRENT, "."), PAGE_HANDLE_ERR);
  // A page that has no image in the slot that a format with coordinates is asked to take them from.
  page->DropImage(II_OCR);
  const HPAGE unread = page.get();
  ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_HOCR), REC_OK);
  EXPECT_EQ(kRecConvert2DTXTExU8(0, &unread, 1, II_OCR, "."), IMG_NOIMAGE_ERR);
  kRecSetDTXTFormat(0, DTXT_TXTS);
  EXPECT_EQ(kRecGetPageLanguages(handle, languages), PAGE_HANDLE_ERR);
  EXPECT_EQ(kRecGetPageLanguages(nullptr, languages), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetEngineSpecZoneParams(0, page.get(), 1, "a", 1), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetEngineSpecZoneParams(0, page.get(), 0, "a", -1), API_PARAMETER_ERR);
}

// The post-processing may ask for the page to be read once more; a host that has asked to finish does not get the
// engines run again, whatever else the reading gave.
TEST(ReadingAgain, OnlyWhenAskedAndTheHostHasNotAskedToFinish) {
  struct Case {
    bool restart;
    RECERR result;
    bool again;
  };
  for (const Case& c : {Case{true, REC_OK, true}, Case{true, NO_TXT_WARN, true}, Case{true, API_FINISHED_ERR, false},
                        Case{false, REC_OK, false}, Case{false, API_FINISHED_ERR, false}}) {
    EXPECT_EQ(ReadsAgain(c.restart, c.result), c.again) << c.restart << " 0x" << std::hex << c.result;
  }
}

}  // namespace

TEST_F(Reading, ALanguageWithoutRecogniserDataNamesItsPackage) {
  const TempFolder no_data;
  const EnvironmentScope data("TESSDATA_PREFIX", no_data.Path());
  ASSERT_EQ(kRecManageLanguages(0, SET_LANG, LANG_CZH), REC_OK);
  const auto page = LinePage("Prilis zlutoucky kun");
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), API_MODULEMISSING_ERR);
  char package[64] = {};
  EXPECT_EQ(kRecGetLastErrorU8(nullptr, package, sizeof package), API_MODULEMISSING_ERR);
  EXPECT_STREQ(package, "tesseract-ocr-ces");
  EXPECT_TRUE(page->GetLetters().Empty());
}

}  // namespace velmora::test
