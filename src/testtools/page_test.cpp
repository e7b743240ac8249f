/*
 * Runs the test chosen by coretest_testing on the session's page, measures its phases and turns
 * the outcome into an exit code. RunPageTest clears the measurements, dispatches, reports the
 * times and frees the page; the OCR branch goes through RecognizeTestPage, which applies settings,
 * loads zones, preprocesses, applies forms, then zones, recognizes and exports. Steps communicate
 * through result codes, the tunables and the shared Session(), whose page handle an export clears.
 * Most settings go into collection 0, while steps that need differing ones work in a temporary
 * TestCollection. Later steps rely on the order: zones are in place before recognition, and
 * letters are read before the page is freed.
 */
#include "testtools/page_test.h"

#include <velmora/forms.h>
#include <velmora/geometry.h>
#include <velmora/handwriting.h>
#include <velmora/image_editing.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/languages.h>
#include <velmora/library.h>
#include <velmora/lines.h>
#include <velmora/output.h>
#include <velmora/page_images.h>
#include <velmora/page_source.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>
#include <velmora/spelling.h>
#include <velmora/tables.h>
#include <velmora/zone_calls.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/log_control.h"
#include "core/testing/info_values.h"
#include "core/testing/test_areas.h"
#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zonefile/zone_files.h"
#include "recognition/combined/combined_engines.h"
#include "support/diagnostics.h"
#include "support/file.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/system.h"
#include "testtools/export_document.h"
#include "testtools/named_settings.h"
#include "testtools/page_functions.h"
#include "testtools/test_image.h"
#include "testtools/test_setup.h"
#include "testtools/test_tunables.h"
#include "testtools/times_tree.h"
#include "testtools/unlv_reader.h"
#include "text/languages/language_table.h"

namespace velmora::testtools {

namespace {

// With this value of text_type, SetRecognitionSettings leaves the default filter as it is.
constexpr int kAllLanguagesSelected = 31;
constexpr int kLanguagesInherited = 0x0004C90F;
// A result code that WithoutFewAnchorsWarning turns into REC_OK, so that a page which fits no
// template still goes on to recognition.
constexpr int kNoTemplateMatched = 0x0004C712;
constexpr int kNewCollectionFromGlobal = 0;
constexpr int kNewCollectionFromDefaults = -1;
constexpr size_t kLanguagePrefixLength = 5;  // "LANG_"

constexpr char16_t kSpanishCharacters[] = u"¡¿ÁÉÍÑÓÚÜáéíñóúü";
constexpr char16_t kSchwaCharacters[] = u"Əə";
constexpr char16_t kSijCharacters[] = u"ЅІЈ";

enum class LineRemoval { kNone = 0, kWholePage = 1 };

CPage* PageOf(HPAGE handle) { return CPage::CheckHandle(handle); }

const WCHAR* Wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// The tunable is an array of fixed extent, so the text ends at the first NUL, or at the end of the
// array when it holds none.
std::u16string TunableCharacters(const ARRAY_THRESHOLD& tunable) {
  const std::span<const char16_t> characters = tunable.As<char16_t>();
  return std::u16string(characters.data(), std::find(characters.begin(), characters.end(), u'\0') - characters.begin());
}

// A settings collection of the test's own, deleted at the end of the scope; 0 stands for the global one.
class TestCollection {
 public:
  // `base` matters only with `fresh`; otherwise nothing is created and the object stands for
  // collection 0.
  explicit TestCollection(bool fresh, int base) : sid_(fresh ? kRecCreateSettingsCollection(base) : 0) {}
  ~TestCollection() {
    // Collection 0 is shared and must outlive this object, so only an id above 0 is deleted.
    if (sid_ > 0) kRecDeleteSettingsCollection(sid_);
  }
  // A copy would delete the same collection a second time.
  TestCollection(const TestCollection&) = delete;
  TestCollection& operator=(const TestCollection&) = delete;
  // A negative id from the creation call reads as 0 here, so the calls that follow work on the
  // global collection.
  int sid() const { return std::max(sid_, 0); }

 private:
  int sid_;
};

// An empty path means that no text file is written through this route; Recognize then hands a null
// name to the recognition call.
struct TextOutput {
  std::string path;
};

// Writes into collection 0, so the values stay in force for later pages until something sets them
// again. The character switches exclude each other in the order tested: with both
// lang_plus_spanish and lang_plus_schwa on, only the Spanish characters are set, and lang_plus
// counts only when the three switches are off.
void SetRecognitionSettings() {
  if (text_type != kAllLanguagesSelected) kRecSetDefaultFilter(0, static_cast<CHR_FILTER>(text_type.Get()));
  // The temporary string lives until the end of the full expression, so the pointer is valid for
  // the call but must not be kept here.
  if (!filter_plus.empty()) kRecSetFilterPlus(0, Wide(TunableCharacters(filter_plus).c_str()));
  if (lang_plus_spanish) {
    kRecSetLanguagesPlus(0, Wide(kSpanishCharacters));
  } else if (lang_plus_schwa) {
    kRecSetLanguagesPlus(0, Wide(kSchwaCharacters));
  } else if (lang_plus_sij) {
    kRecSetLanguagesPlus(0, Wide(kSijCharacters));
  } else if (!lang_plus.empty()) {
    kRecSetLanguagesPlus(0, Wide(TunableCharacters(lang_plus).c_str()));
  }
  if (!user_dict.empty()) kRecSetUserDictionaryU8(0, user_dict.c_str(), nullptr);
}

// With do_3d_deskew_default the deskew runs under a fresh collection of default settings,
// otherwise under collection 0. An earlier result other than REC_OK skips the deskew and is
// returned unchanged.
RECERR Deskew3D(HPAGE page, RECERR result) {
  const TestCollection collection(do_3d_deskew_default != 0, kNewCollectionFromDefaults);
  if (result == REC_OK) result = kRec3DDeskewImg(collection.sid(), page);
  if (do_3d_deskew_default) {
    if (CPage* current = PageOf(page)) {
      // The black-and-white image is dropped and the page's preprocessing settings are set anew
      // with collection 0 current, so that the page doesn't go on with the temporary collection,
      // which is deleted on return. The collection that was current before is then put back.
      current->DropImage(II_BW);
      const int previous = kSetSID(0);
      current->SetPreprocSettings();
      kSetSID(previous);
    }
  }
  return result;
}

// One detection yields both the quarter-turn rotation and the remaining slope. The rotation is
// applied first, then the slope; a failed step ends the sequence and its code is returned.
RECERR Deskew(HPAGE page) {
  int slope = 0;
  IMG_ROTATE rotation = ROT_NO;
  RETURN_IF_FAILED(kRecDetectImgSkew(0, page, &slope, &rotation));
  RETURN_IF_FAILED(kRecRotateImg(0, page, rotation));
  return kRecDeskewImg(0, page, slope);
}

// ApplyForms and RecognizeTestPage go on only after exactly REC_OK, so without this mapping a page
// that matches no template would end the test before recognition.
RECERR WithoutFewAnchorsWarning(RECERR result) { return result == kNoTemplateMatched ? REC_OK : result; }

// A template made from the first page of a blank form's file, passed through a memory file as a saved one would be.
RECERR ApplyTemplateOfForm(HPAGE page, const char* form_file) {
  HPAGE form = nullptr;
  RECERR result = kRecLoadImgFU8(0, form_file, &form, 0);
  // A positive code is a warning: the form is loaded and the work goes on. The next call
  // overwrites the code, so the warning is printed here and doesn't reach the caller.
  if (result > 0) std::printf("Warning 0x%x loading %s\n", static_cast<unsigned>(result), form_file);
  if (Failed(result)) return result;
  constexpr const char* kMemoryTemplate = "*memfile";
  result = kRecCreateFormTemplate(0, form);
  if (result == REC_OK) result = kRecSaveFormTemplateU8(0, form, kMemoryTemplate);
  // Freed before the result is looked at, so the form's page goes away whether or not the template
  // could be made and saved.
  kRecFreeImg(form);
  if (result != REC_OK) return result;
  HFORMTEMPLATE created = nullptr;
  result = kRecLoadFormTemplateU8(0, &created, kMemoryTemplate);
  // The memory file is removed before the load result is checked, so a failed load doesn't leave
  // it behind for the next page.
  RemoveFile(kMemoryTemplate);
  if (result != REC_OK) return result;
  result = kRecApplyFormTemplate(0, page, created);
  kRecFreeFormTemplate(created);
  return WithoutFewAnchorsWarning(result);
}

// The best template of a library for the page, applied by the match that found it.
RECERR ApplyBestOfLibrary(HPAGE page, const char* library) {
  HFORMTEMPLATE* templates = nullptr;
  int count = 0;
  RETURN_IF_FAILED(kRecLoadFormTemplateLibraryU8(0, library, 1, &templates, &count));
  // The match `best` comes out of the search along with `collection`, so it is applied before the
  // collection is freed, and the templates go last. The frees run after a failed search or
  // application too.
  HFORMTMPLCOLLECTION collection = nullptr;
  HMATCHINGID best = nullptr;
  int confidence = 0, matches = 0;
  RECERR result =
      kRecFindFormTemplateU8(0, page, templates, count, nullptr, -1, -1, &collection, &best, &confidence, &matches);
  if (result == REC_OK) result = kRecApplyFormTemplateEx(0, page, best);
  if (collection) kRecFreeFormTemplateCollection(collection);
  kRecFreeFormTemplateArray(templates, count, true);
  return WithoutFewAnchorsWarning(result);
}

RECERR ApplyForms(HPAGE page, RECERR result) {
  // The first two sources ask for exactly REC_OK, so a mere warning from preprocessing or from the
  // template before skips them as well.
  if (result == REC_OK && !load_form.empty())
    result = WithoutFewAnchorsWarning(kRecApplyFormTemplateFileU8(0, page, load_form.c_str()));
  if (result == REC_OK && !load_pdfform.empty()) result = ApplyTemplateOfForm(page, load_pdfform.c_str());
  if (!load_formtemplatelibrary.empty()) result = ApplyBestOfLibrary(page, load_formtemplatelibrary.c_str());
  return result;
}

// do_line_removal 0 does nothing, 1 calls kRecLineRemoval and any other value calls
// kRecRemoveLines on the black-and-white image. A null area is passed in both cases.
RECERR RemoveLines(HPAGE page) {
  if (do_line_removal == 0) return REC_OK;
  const bool whole = do_line_removal == static_cast<int>(LineRemoval::kWholePage);
  const RECERR result = whole ? kRecLineRemoval(0, page, nullptr) : kRecRemoveLines(0, page, II_BW, nullptr);
  show_page(Format("%s done", whole ? "LineRemoval" : "RemoveLines").c_str(), PageOf(page), nullptr, 0);
  return result;
}

// A negative use_dtxt asks for a fresh text file. The old one is removed only while the first page
// isn't done, since later removals would delete the text of the pages before.
bool RemovesOldText(const TextOutput& text) { return !text.path.empty() && use_dtxt < 0 && !Session().first_page_done; }

RECERR ExportText(HPAGE page, const TextOutput& text) {
  const HPAGE pages[] = {page};
  return kRecConvert2DTXTExU8(0, pages, 1, II_CURRENT, text.path.c_str());
}

// The no_ocr path: zones are located here only when save_tndrgn names a region file. If the
// regions can't be saved, the file is removed before the fatal event, so no partial one stays
// behind.
RECERR ZoneOnly(HPAGE page, const TextOutput& text) {
  RECERR result = REC_OK;
  if (const std::string regions = TunableText("save_tndrgn"); !regions.empty()) {
    result = kRecLocateZones(0, page);
    const std::string path = DumpName(regions.c_str());
    if (CPage* current = PageOf(page); !current || !OCRZoneSaveRgn(*current, path, false)) {
      RemoveFile(path);
      FatalTestEvent(path);
    }
  }
  if (RemovesOldText(text)) RemoveFile(text.path);
  if (use_dtxt != 0) ExportText(page, text);
  return result;
}

RECERR InsertBoxUserZone(HPAGE page, const I2BOX& box) {
  ZONE zone = {};
  zone.rect = {box.left, box.top, box.right, box.bottom};
  zone.type = ZT_FLOW;
  return kRecInsertZone(page, II_BW, &zone, 0);
}

// Locates the zones and adds the time taken to `zoning`. With zoning_lang set, a collection copied
// from the global one gets that single language, so the languages used for recognition later stay
// unchanged; an unknown language name leaves the copy as it is.
RECERR LocateZones(HPAGE page, PhaseTime& zoning) {
  // Declared at function level because the collection must exist until the locating call has
  // returned; the optional stays empty when sid is 0.
  std::optional<TestCollection> own;
  int sid = 0;
  if (!zoning_lang.empty()) {
    own.emplace(true, kNewCollectionFromGlobal);
    sid = own->sid();
    LANGUAGES language = LANG_NO;
    if (kRecFindLanguageU8(zoning_lang.c_str(), &language) == REC_OK) {
      kRecManageLanguages(sid, SET_LANG, language);
    }
  }
  show_page("{", PageOf(page), nullptr, 0);
  // Image saving is switched off before the clock starts and on again after it is read, so the
  // switching isn't counted. The braces in the show_page texts mark the start and end of the
  // region.
  set_value("save_enable", "0");
  zoning.start = RecGetTime();
  RECERR result = REC_OK;
  // locate_zones_ex takes precedence over locate_handwriting, and both replace the ordinary call.
  // locate_handwriting 1 passes false for the third argument, any other nonzero value true.
  if (locate_zones_ex) {
    result = kRecLocateZonesEx(sid, page, static_cast<unsigned>(locate_zones_ex.Get()));
  } else if (locate_handwriting) {
    result = kRecLocateHandwriting(sid, page, locate_handwriting != 1, nullptr);
    show_page("LocateHandwriting done", PageOf(page), nullptr, 0);
  } else {
    result = kRecLocateZones(sid, page);
  }
  // Added rather than assigned, so several calls for one page sum up; RunPageTest starts each page
  // from zero.
  zoning.milliseconds += RecGetTime() - zoning.start;
  set_value("save_enable", "1");
  show_page("}?ZoneLocate region end", PageOf(page), nullptr, 0);
  return result;
}

RECERR Recognize(HPAGE page, const TextOutput& text, PhaseTime& export_time);

// `result` is that of the steps before, which a failure among them keeps.
RECERR ZoneAndRecognize(HPAGE page, const TextOutput& text, PhaseTime& zoning, PhaseTime& export_time, RECERR result) {
  // A box given for the test becomes a zone before the zones are counted. The count is then at
  // least 1 and automatic zoning is skipped, unless AdjustZones is on.
  if (const I2BOX& box = TestUserZone(); !box.is_empty()) {
    const RECERR inserted = InsertBoxUserZone(page, box);
    if (!Failed(result)) result = inserted;
  }
  int zones = 0;
  kRecGetZoneCount(page, &zones);
  const bool adjust = GetIntSetting("Kernel.Decomp.AdjustZones").value_or(0) != 0;
  // Zones that came from a file, a form template or stored letters are kept as they are unless
  // AdjustZones asks for another locating pass.
  if (zones == 0 || adjust) {
    if (window_fullpagezone == 0) {
      result = LocateZones(page, zoning);
    } else {
      result = InsertFullPageZone(page, ZT_FLOW);
    }
  }
  if (Failed(result)) return result;
  if (RemovesOldText(text)) RemoveFile(text.path);
  const int64_t start = RecGetTime();
  const int64_t exported_before = export_time.milliseconds;
  result = Recognize(page, text, export_time);
  // The export inside Recognize has its own time and is taken out here. If the call took 900 ms
  // and export_time grew from 0 to 200, the recognition time is 700.
  Session().recognition_time = RecGetTime() - start - (export_time.milliseconds - exported_before);
  return result;
}

// Three recognitions at a stronger, the same and a weaker brightness, then one that combines their letters.
RECERR RecognizeAtThreeBrightnesses(HPAGE page, const TextOutput& text) {
  // For a brightness of 50 and a difference of 10 the passes run at 60 (strong), 50 (medium) and
  // 40 (weak). The settings changed through sid live in a collection of this function's own and
  // vanish with it.
  const int difference = diff_brightness;
  const TestCollection collection(true, kNewCollectionFromGlobal);
  const int sid = collection.sid();
  const int previous = kSetSID(sid);
  int brightness = 0;
  kRecGetImgBrightness(sid, &brightness);
  // The located zones become user zones, so that the repeated preprocessing and recognition work
  // on the same zones in each pass.
  if (CPage* current = PageOf(page)) current->CopyOCRZonesToUserZones();
  // Rotation and deskew stay off in the passes: they would change the image geometry, and the
  // letter boxes of the three results have to line up for the combination.
  kRecSetImgRotation(sid, ROT_NO);
  kRecSetImgDeskew(sid, DSK_NO);
  // In force for the three passes and taken back below, before the combining recognition, which
  // has to run through to its end.
  set_value("stop_at_beginning_postproc", "1");
  struct Pass {
    int brightness;
    LETTERSTRENGTH strength;
    LETTER* letters = nullptr;
    int count = 0;
  };
  Pass passes[3] = {
      {brightness + difference, LTS_STRONG}, {brightness, LTS_MEDIUM}, {brightness - difference, LTS_WEAK}};
  RECERR result = REC_OK;
  // A failed pass doesn't stop the others, and the first failure is the one kept. Warnings are let
  // through, so `result` stays REC_OK unless some pass really failed.
  for (Pass& pass : passes) {
    RECERR step = kRecSetImgBrightness(sid, pass.brightness);
    if (step == REC_OK) step = PreprocessTestPage(sid, page);
    if (!Failed(step)) step = kRecRecognizeU8(sid, page, nullptr);
    if (!Failed(step)) step = kRecGetLetters(page, II_OCR, &pass.letters, &pass.count);
    if (Failed(step) && result == REC_OK) result = step;
  }
  set_value("save_txt3", nullptr);
  set_value("stop_at_beginning_postproc", "0");
  kRecSetDefaultRecognitionModule(sid, RM_PLIXFONT_ULTO3W);
  SetIntSetting("Kernel.OcrMgr.PreferAccurateEngine", 1, sid);
  if (result == REC_OK) {
    // The OCR zones of the last pass are dropped before the three letter sets are handed over
    // under their strengths; the recognition that follows combines them and writes the text file.
    if (CPage* current = PageOf(page)) current->FreeOCRZoneBuffer();
    for (const Pass& pass : passes) kRecSetLetters(pass.strength, page, II_OCR, pass.letters, pass.count);
    result = kRecRecognizeU8(sid, page, text.path.empty() ? nullptr : text.path.c_str());
  }
  // Runs after a failure too, because letters fetched by the successful passes still have to be
  // freed. A pass that failed has a null pointer and count 0, which gives an empty store.
  for (int i = 0; i < 3; ++i) {
    CLetterCont store;
    // The vector is a copy, so the array from kRecGetLetters remains this function's to free after
    // the dumps.
    store.Attach(std::vector<LETTER>(passes[i].letters, passes[i].letters + passes[i].count));
    if (!save_lcs_3brightness[i].empty()) OcrWriteLcs(&store, DumpName(save_lcs_3brightness[i].c_str()));
    if (!save_txt_3brightness[i].empty()) store.WriteText(DumpName(save_txt_3brightness[i].c_str()), false, false);
    kRecFree(passes[i].letters);
  }
  // The own collection is deleted as the function returns, so it must no longer be the current one
  // by then.
  kSetSID(previous);
  return result;
}

// diff_brightness comes before recognize_zones, and either replaces the plain recognition.
// Otherwise use_dtxt decides who writes the text: with 1 or -1 the recognition call does it, while
// 2 or -2 recognizes without a file and exports in a second call that counts as export time.
RECERR Recognize(HPAGE page, const TextOutput& text, PhaseTime& export_time) {
  const char* path = text.path.empty() ? nullptr : text.path.c_str();
  if (diff_brightness != 0) return RecognizeAtThreeBrightnesses(page, text);
  if (recognize_zones != 0) return RecognizeZonesOneByOne(path);
  constexpr int kSeparateExport = 2;
  if (std::abs(use_dtxt.Get()) < kSeparateExport) return kRecRecognizeU8(0, page, path);
  const RECERR result = kRecRecognizeU8(0, page, nullptr);
  if (Failed(result)) return result;
  export_time.start = RecGetTime();
  const RECERR exported = ExportText(page, text);
  export_time.milliseconds += RecGetTime() - export_time.start;
  // When the export succeeds, a warning from the recognition is still what the caller sees.
  return Failed(exported) ? exported : result;
}

// Sends the output name to one of three places: the returned path with use_dtxt, the save_text
// tunable for plain text, or save_output when an output format is given. In the last two cases the
// returned path stays empty.
TextOutput ChooseTextOutput(const std::string& output_name) {
  TextOutput text;
  if (output_name.empty()) return text;
  const TestSession& session = Session();
  const bool pattern = output_name.find('*') != std::string::npos;
  if (use_dtxt != 0) {
    text.path = DumpName(output_name.c_str());
    // A name with '*' may stand for a new file per page, so unless the session is appending, the
    // page counts as a first one and RemovesOldText applies again.
    if (!session.appending && pattern) Session().first_page_done = false;
  } else if (output_format.empty()) {
    // Without a pattern the name is set for the first page only; with one it is set again for each
    // page, unless the session is appending.
    if (!session.first_page_done || (!session.appending && pattern)) SetTunableText("save_text", output_name);
  } else {
    save_output = DumpName(output_name.c_str());
  }
  return text;
}

// Exports a stored document instead of the current page, hence the null page argument. The
// session's page handle is cleared whatever the result.
RECERR ExportStored(PhaseTime& export_time) {
  export_time.start = RecGetTime();
  const RECERR result = ExportViaQuorvantor(nullptr, load_logdoc.c_str(), save_logdoc.c_str(), output_format.c_str(),
                                            save_output.c_str());
  export_time.milliseconds += RecGetTime() - export_time.start;
  Session().page = nullptr;
  return result;
}

// A failure to make the searchable PDF prevents the export. The PDF is pdf_filename, or the loaded
// file itself when that is empty; without a loaded file name the step is skipped.
RECERR SearchableAndExport(HPAGE page, PhaseTime& export_time) {
  TestSession& session = Session();
  if (make_searchable && !session.file_name.empty()) {
    const std::string target = pdf_filename.empty() ? session.file_name : std::string(pdf_filename.text());
    const HPAGE pages[] = {page};
    const RECERR searchable = kRecMakePagesSearchableA(0, target.c_str(), page_number, pages, 1, II_ORIGINAL);
    if (Failed(searchable)) return searchable;
  }
  if (save_output.empty()) return REC_OK;
  export_time.start = RecGetTime();
  const RECERR result =
      ExportViaQuorvantor(page, nullptr, save_logdoc.c_str(), output_format.c_str(), save_output.c_str());
  export_time.milliseconds += RecGetTime() - export_time.start;
  // The handle is cleared even after a failed export, so RunPageTest doesn't ask this page for its
  // letters afterwards.
  session.page = nullptr;
  ReportTime(Info_ExportTime, export_time.milliseconds);
  return result;
}

// Runs before each test, so that a phase which the chosen test skips reads 0 rather than the time
// of the page before.
void ResetMeasurements() {
  for (INT_THRESHOLD* value : {&Info_DecompositionTime, &Info_RecognitionTime, &Info_ExportTime, &Info_RecPreprocTime,
                               &Info_RecBlockingTime, &Info_RecOrletTime, &Info_RecZeltoTime, &Info_RecTindralTime,
                               &Info_RecShapeTime, &Info_RecDotTime, &Info_RecTarnelTime}) {
    *value = 0;
  }
  Info_RecTimeParts = static_cast<const void*>(nullptr);
  SetTunableText("force_fail_engine", "");
}

// Only the OCR and page-parse tests fill in phase times; for the others zoning and export stay 0
// and the whole duration counts as recognition. A number outside PageTest reaches the fatal event.
RECERR RunChosenTest(const std::string& output_name, PhaseTime& zoning, PhaseTime& export_time) {
  switch (static_cast<PageTest>(coretest_testing.Get())) {
    case PageTest::kOcr: return RecognizeTestPage(output_name, zoning, export_time);
    case PageTest::kAutoRotation: return AutoRotationTest(output_name);
    case PageTest::kPageParse: return PageParseTest(output_name, zoning);
    case PageTest::kLanguageDetection: return LanguageDetectionTest(output_name);
    case PageTest::kImgInfo: return ImgInfoTest(output_name);
    case PageTest::kDeskew: return DeskewTest(output_name);
    case PageTest::kText: return TextFuncTest(output_name);
    case PageTest::kPat: return REC_OK;
  }
  FatalTestEvent("Invalid coretest_testing parameter\n");
}

// "scans/a.tif" gives "a.tif", and "a.tif p3" when page_number is 3; page 0 adds nothing.
std::string CsvFileName() {
  const std::string name = std::filesystem::path(Session().file_name).filename().string();
  return page_number != 0 ? Format("%s p%d", name, page_number.Get()) : name;
}

void FinishPage() {
  FreeCurrentPage();
  Info_memory_commit_end = 0;
  Info_memory_commit_diff = Info_memory_commit_end - Info_memory_commit_begin;
}

}  // namespace

// Translates the page_preprocess bits into settings of collection 0, and so must run before the
// page is preprocessed. Some bit values mean that the existing settings stay, and then nothing is
// written.
void ApplyPagePreprocessBits() {
  const int bits = page_preprocess;
  if (KeepsPreprocessSettings(bits)) return;
  // This bit is negative: despeckling is on unless it is set, whereas rotation is off unless its
  // bit is set.
  kRecSetImgDespeckleMode(0, !(bits & kNoDespeckle));
  kRecSetImgRotation(0, bits & kAutoRotate ? ROT_AUTO : ROT_NO);
  kRecSetImgDownsample(0, (bits & kDownsampleView) != 0);
  IMG_DESKEW deskew = DSK_AUTO;
  // When several deskew bits are set, kNoDeskew wins over kDeskew3D, which wins over
  // kAuto3DDeskew; with none of them the mode is DSK_AUTO.
  if (bits & kNoDeskew) {
    deskew = DSK_NO;
  } else if (bits & kDeskew3D) {
    deskew = DSK_3D;
  } else if (bits & kAuto3DDeskew) {
    deskew = DSK_AUTO3D;
  }
  kRecSetImgDeskew(0, deskew);
}

// Preprocesses under `sid`, which the three-brightness passes use with their own collection. The
// fast bit switches the tradeoff for this one call; the old value is read first and put back
// afterwards, whether the call succeeded or not.
RECERR PreprocessTestPage(int sid, HPAGE page) {
  const bool fast = page_preprocess & kFastPreproc;
  RMTRADEOFF tradeoff = TO_ACCURATE;
  if (fast) {
    kRecGetRMTradeoff(sid, &tradeoff);
    kRecSetRMTradeoff(sid, TO_FAST);
  }
  show_page("{", PageOf(page), nullptr, 0);
  set_value("save_enable", "0");
  const RECERR result = kRecPreprocessImg(sid, page);
  set_value("save_enable", "1");
  if (GetDetectedLanguagesText(sid, page)) {
    show_page(Format("}ASLD: %s", Statistics().languages).c_str(), PageOf(page), nullptr, 0);
  } else {
    show_page("}?ImgPreprocess region end", PageOf(page), nullptr, 0);
  }
  if (fast) kRecSetRMTradeoff(sid, tradeoff);
  return result;
}

// Returns false, leaving the statistics text untouched, when single language detection is off or
// can't be read. Otherwise it rebuilds the text from the page's languages, and a failed query
// still returns true with its code in the text.
bool GetDetectedLanguagesText(int sid, HPAGE page) {
  INTBOOL single = 0;
  if (kRecGetSingleLanguageDetection(sid, &single) != REC_OK || !single) return false;
  std::string& text = Statistics().languages;
  text.clear();
  LANG_ENA languages = {};
  const RECERR result = kRecGetPageLanguages(page, languages);
  if (result == kLanguagesInherited) {
    text += "?inh:";
  } else if (result != REC_OK) {
    text += Format("?%#x:", static_cast<unsigned>(result));
  }
  for (int language = 0; language < LANG_SIZE; ++language) {
    const LANGUAGE_INFO* row = languages[language] ? GetLanguageRow(language) : nullptr;
    // Cuts the prefix off, so "LANG_ENG" would add "ENG,". An id shorter than the prefix would
    // make substr throw.
    if (row && row->id) text += Format("%s,", std::string_view(row->id).substr(kLanguagePrefixLength));
  }
  // Removes the last separator: "ENG,GER," becomes "ENG,GER". With no language listed, the
  // character removed is the colon of the marker, so "?inh:" becomes "?inh".
  if (!text.empty()) text.pop_back();
  return true;
}

// load_dtk_zones takes precedence over the zone file of arg_z and needs a valid page. For arg_z
// the UNLV reader is tried first and the library's own zone loader second; a code other than
// REC_OK from the loader, even a warning, raises the fatal event.
RECERR LoadTestZones() {
  CPage* page = PageOf(Session().page);
  if (!load_dtk_zones.empty()) {
    if (!page) return SetError(PAGE_HANDLE_ERR);
    const RECERR result = UserZoneLoadZones(*page, load_dtk_zones.c_str());
    if (result == REC_OK) {
      // The template is named after the file without directory and extension: "forms/tax.zon"
      // gives "tax".
      page->SetTemplateName(std::filesystem::path(load_dtk_zones.text()).stem().string().c_str());
    }
    return result;
  }
  kSetSID(0);
  const std::string zone_file = DumpName(arg_z.c_str());
  if (read_UNLV_zones(zone_file.c_str(), Session().page)) return REC_OK;
  const RECERR loaded = kRecLoadZonesU8(Session().page, zone_file.c_str());
  if (loaded != REC_OK) FatalTestEvent("Invalid UNLV Zone file\n");
  return loaded;
}

// Two ways to recognize zone by zone. With recognize_zones 1 the page holds a single zone at a
// time; with other values the zones stay on the page and all but one are switched off for each
// run.
RECERR RecognizeZonesOneByOne(const char* text_path) {
  const HPAGE page = Session().page;
  RETURN_IF_FAILED(kRecCopyOCRZones(page));
  int count = 0;
  RETURN_IF_FAILED(kRecGetZoneCount(page, &count));
  if (recognize_zones == 1) {
    // Every zone is copied out first, because the loop below deletes the zones of the page before
    // each run.
    std::vector<ZONE> zones(count);
    for (int i = 0; i < count; ++i) RETURN_IF_FAILED(kRecGetZoneInfo(page, II_CURRENT, &zones[i], i));
    RECERR result = REC_OK;
    for (const ZONE& zone : zones) {
      // Types numbered above ZT_TABLE are passed over without a recognition.
      if (zone.type > ZT_TABLE) continue;
      kRecDeleteAllZones(page);
      RETURN_IF_FAILED(kRecInsertZone(page, II_CURRENT, &zone, 0));
      result = kRecRecognizeA(0, page, text_path);
      if (Failed(result)) return result;
      // The results of this zone are dropped, so that the next run starts on a page without
      // recognition data.
      result = kRecFreeRecognitionData(page);
      if (Failed(result)) return result;
    }
    return result;
  }
  constexpr int kAllZones = 2;
  RECERR result = REC_OK;
  for (int k = 0; k < count; ++k) {
    bool chosen = false;
    for (int j = 0; j < count; ++j) {
      ZONE zone = {};
      if (kRecGetZoneInfo(page, II_CURRENT, &zone, j) != REC_OK) continue;
      if (recognize_zones != kAllZones && zone.type == ZT_GRAPHIC) continue;
      // With three zones and k = 1, zone 1 gets FM_DEFAULT while 0 and 2 get FM_NO_OCR. Unless
      // recognize_zones is 2, graphic zones are neither changed nor chosen, so a k that names one
      // causes no run.
      zone.fm = j == k ? FM_DEFAULT : FM_NO_OCR;
      kRecUpdateZone(page, II_CURRENT, &zone, j);
      chosen = chosen || j == k;
    }
    if (chosen) result = kRecRecognizeA(0, page, text_path);
  }
  return result;
}

// Takes runs of consecutive letters with the same zone number and inserts the box around each run.
// Letters in zones 0, 0, 2 give a box at index 0, an empty zone at 1 and a box at 2. The zones
// that the page had before are deleted.
RECERR ZonesFromLetters(HPAGE page, std::span<const LETTER> letters) {
  kRecDeleteAllZones(page);
  int next_index = 0;
  auto insert = [&](const RECT& box, int index) {
    ZONE zone = {};
    zone.rect = box;
    RECERR result = REC_OK;
    if (IsEmpty(box)) {
      // The C interface refuses a zone without area; the page keeps one, so that the later zones keep their indexes.
      CPage* target = PageOf(page);
      result = target && target->InsertUserZone(index, zone) ? REC_OK : SetError(ZONE_RECT_ERR);
    } else {
      result = kRecInsertZone(page, II_BW, &zone, index);
    }
    if (Failed(result)) FatalTestEvent(Format("Zone insertion is failed (0x%08x)\n", static_cast<unsigned>(result)));
  };
  // No increment here: the inner loop always takes at least the letter that began the run, so `i`
  // moves on.
  for (size_t i = 0; i < letters.size();) {
    const int zone = letters[i].zone;
    RECT box = {letters[i].left, letters[i].top, letters[i].left + letters[i].width,
                letters[i].top + letters[i].height};
    for (; i < letters.size() && letters[i].zone == zone; ++i) {
      const LETTER& letter = letters[i];
      box.left = std::min<int>(box.left, letter.left);
      box.top = std::min<int>(box.top, letter.top);
      box.right = std::max<int>(box.right, letter.left + letter.width);
      box.bottom = std::max<int>(box.bottom, letter.top + letter.height);
    }
    // A letter of an earlier zone than the group before it joins the zones in the order it comes.
    for (; next_index < zone; ++next_index) insert(RECT{}, next_index);
    insert(box, next_index);
    // Never goes back. For runs in zones 0, 2, 1 the last one finds next_index at 3, is inserted
    // there, and next_index becomes 4.
    next_index = std::max(next_index, zone) + 1;
  }
  return REC_OK;
}

RECERR InsertFullPageZone(HPAGE page, ZONETYPE type) {
  IMG_INFO info = {};
  RETURN_IF_FAILED(kRecGetImgInfo(0, page, II_CURRENT, &info));
  ZONE zone = {};
  zone.rect = {0, 0, info.Size.cx, info.Size.cy};
  zone.type = type;
  return kRecInsertZone(page, II_CURRENT, &zone, 0);
}

// Before recognition a result other than REC_OK, a warning included, ends the test; after it only
// failures do, and a warning is passed on to the caller.
RECERR RecognizeTestPage(const std::string& output_name, PhaseTime& zoning, PhaseTime& export_time) {
  TestSession& session = Session();
  const TextOutput text = ChooseTextOutput(output_name);
  // A stored document needs no page, so this leaves before the page or any setting is touched. It
  // comes after ChooseTextOutput because that may set the save_output that the export uses.
  if (!load_logdoc.empty()) return ExportStored(export_time);
  const HPAGE page = session.page;
  ApplyPagePreprocessBits();
  SetRecognitionSettings();
  RECERR result = LoadTestZones();
  if (detect_blank_page) {
    INTBOOL blank = 0;
    kRecDetectBlankPage(0, page, &blank);
    show_page(Format("DetectBlankPage %d", blank).c_str(), PageOf(page), nullptr, 0);
  }
  if (do_3d_deskew) result = Deskew3D(page, result);
  if (do_deskew && result == REC_OK) result = Deskew(page);
  // The clock starts after the two explicit deskew steps, so preprocess_time covers the
  // preprocessing, a forced despeckle and the form templates, but not those.
  const int64_t preprocess_start = RecGetTime();
  if (!(page_preprocess & kDontRun) && result == REC_OK) result = PreprocessTestPage(0, page);
  if (CPage* current = PageOf(page)) preprocess_xheigh = current->GetXHeight();
  if (despeckle_force_method) {
    kRecForceDespeckleImgEx(0, page, II_BW, nullptr, static_cast<DESPECKLE_METHOD>(despeckle_force_method.Get()),
                            despeckle_force_level);
  }
  result = ApplyForms(page, result);
  session.preprocess_time = RecGetTime() - preprocess_start;
  ReportTime(Info_RecPreprocTime, session.preprocess_time);
  if (result != REC_OK) return result;
  RETURN_IF_FAILED(RemoveLines(page));
  if (no_ocr) return ZoneOnly(page, text);
  if (decomp_method) kRecSetDecompMethod(0, static_cast<DECOMP_METHOD>(decomp_method.Get()));
  if (!load_lcsfinal.empty()) {
    CLetterCont letters;
    result = OcrReadLcs(letters, std::string(load_lcsfinal.text()));
    if (result == REC_OK) {
      // Stored letters carry zone numbers, so the zones are built from them before the letters are
      // set as the final ones.
      const std::vector<LETTER> read = letters.Detach();
      ZonesFromLetters(page, read);
      kRecSetLetters(LTS_FINAL, page, II_BW, read.data(), static_cast<int>(read.size()));
    }
  }
  // Zero or more goes on to zoning and recognition. Below -1, a graphic zone over the full page is
  // inserted and zones are located without recognition. Exactly -1 does neither and goes straight
  // to the export.
  if (window_fullpagezone >= 0) {
    result = ZoneAndRecognize(page, text, zoning, export_time, result);
  } else if (window_fullpagezone < -1) {
    InsertFullPageZone(page, ZT_GRAPHIC);
    result = kRecLocateZones(0, page);
  }
  if (Failed(result)) return result;
  const RECERR exported = SearchableAndExport(page, export_time);
  return Failed(exported) ? exported : result;
}

// Once past the page check, each way out goes through FinishPage, including the rethrown
// exception.
int RunPageTest(void* /*context*/, const char* output_name) {
  TestSession& session = Session();
  // Tests numbered from kText upward run without a loaded page.
  if (!session.page && coretest_testing < static_cast<int>(PageTest::kText)) {
    ShellReport(kReportNoPage);
    return kNoPageLoaded;
  }
  // ChooseTextOutput may fill save_output later, during the test, so a given output format already
  // counts here. Loading the library before the clock starts keeps it out of the measured time.
  if (!save_output.empty() || (use_dtxt == 0 && !output_format.empty())) {
    if (const RECERR loaded = LoadExportLibrary(); loaded != REC_OK) {
      std::string text;
      FormatLastError(loaded, text, nullptr);
      ShellReport(kReportTestFailed, text.c_str());
      FinishPage();
      return kTestFailed;
    }
  }
  ResetMeasurements();
  page_time_limit = timeout;
  const int64_t start = RecGetTime();
  session.zoning = {};
  session.export_time = {};
  session.preprocess_time = 0;
  session.recognition_time = 0;
  RECERR result = REC_OK;
  // An exception must not leave the time limit in force or the page loaded, so both are cleared
  // before it travels on.
  try {
    result = RunChosenTest(output_name ? output_name : "", session.zoning, session.export_time);
  } catch (...) {
    page_time_limit = 0;
    FinishPage();
    throw;
  }
  const int64_t duration = RecGetTime() - start;
  const int64_t full_time = session.load_time + duration;
  session.total_test_time += full_time;
  ReportTime(Info_DecompositionTime, session.zoning.milliseconds);
  // What remains after zoning and export, so preprocessing is part of it: 1000 ms with 200 for
  // zoning and 100 for export reports 700. The CSV line uses session.recognition_time instead,
  // which the OCR test measures around Recognize.
  ReportTime(Info_RecognitionTime, duration - session.zoning.milliseconds - session.export_time.milliseconds);
  ReportTime(Info_ExportTime, session.export_time.milliseconds);
  sts_TiAll += RecGetTime4Stat() - session.statistics_clock;
  page_time_limit = 0;
  std::string error_text;
  if (result != REC_OK) {
    // The error text is made before the letter query, which is a further library call, and the
    // letters are counted before FinishPage frees the page.
    FormatLastError(result, error_text, nullptr);
    LETTER* letters = nullptr;
    int count = 0;
    if (session.page && kRecGetLetters(session.page, II_OCR, &letters, &count) == REC_OK && count > 0) {
      error_text += Format("\n(%d letters returned)", count);
    }
    kRecFree(letters);
  }
  FinishPage();
  StepTimesTree();
  if (print_csv_times) {
    // The columns are name, total including loading, load, preprocessing, zoning, recognition and
    // export, in milliseconds. Flushing makes each line available as soon as its page is done.
    std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\n", CsvFileName().c_str(), static_cast<int>(full_time),
                static_cast<int>(session.load_time), static_cast<int>(session.preprocess_time),
                static_cast<int>(session.zoning.milliseconds), static_cast<int>(session.recognition_time),
                static_cast<int>(session.export_time.milliseconds));
    std::fflush(stdout);
  }
  // A warning fails the test too, except when CSV times are printed; then only a real failure
  // does.
  if (Failed(result) || (result != REC_OK && !print_csv_times)) {
    ShellReport(kReportTestFailed, error_text.c_str());
    return kTestFailed;
  }
  global_log().logger("%s", "RunPageTest done");
  global_log().log_action(0, LOG_RECORD, nullptr);
  return kTestPassed;
}

}  // namespace velmora::testtools
