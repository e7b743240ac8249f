/*
 * Runs tests on the page or file of the current Session(), steered by tunables, and writes their
 * results as text for comparison. The tests set up the engine, call it or a helper, and mostly
 * print through OpenOutput. AutoRotationTest and DeskewTest preprocess a fresh duplicate in each
 * round, so that one round does not affect the next, while PageParseTest and LanguageDetectionTest
 * work on the session's page itself. Some results arrive in tunables such as
 * Info_rotation_detected_lang, which are read after the engine call has returned.
 */
#include "testtools/page_functions.h"

#include <velmora/barcodes.h>
#include <velmora/geometry.h>
#include <velmora/image_editing.h>
#include <velmora/image_pixels.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/testing/info_values.h"
#include "core/tools/debug_window.h"
#include "core/tunables/by_name.h"
#include "page/page.h"
#include "page/ports.h"
#include "support/bidi_page.h"
#include "support/format.h"
#include "support/system.h"
#include "support/text.h"
#include "support/wide_lines.h"
#include "testtools/named_settings.h"
#include "testtools/page_test.h"
#include "testtools/test_tunables.h"
#include "testtools/unlv_reader.h"

namespace velmora::testtools {

namespace {

constexpr std::array<const char*, 4> kOrientations = {"UP", "RIGHT", "DOWN", "LEFT"};
// Indexed by Info_rotation_detected_dir. AUTO comes first, so RIGHT is 2 here but 1 in
// kOrientations; the two tables cannot share an index.
constexpr std::array<const char*, 5> kDetectedDirections = {"AUTO", "UP", "RIGHT", "DOWN", "LEFT"};
constexpr int kNoLanguage = -1;
// A result code that LanguageDetectionTest treats as success.
constexpr int kLanguagesInherited = 0x0004C90F;
constexpr int kBarcodeModule = 4;
constexpr int kDeskewAngles = 10;        // degrees each side of level
// This many failures or more leave too few values for a median: 17 of 21 are rejected, while 16
// still leave five.
constexpr int kMostFailedMeasures = 17;  // of the 21 angles
// The largest median residual that still counts as good, in thousandths of slope.
constexpr int kGoodResidual = 270;
constexpr char16_t kByteOrderMark = 0xFEFF;

// The values are those of the tunable coretest_text_func, so their numbering must stay.
enum class TextTest { kBiDi = 0, kInvBiDi = 1, kBarTypes = 2 };
// Selected by coretest_langdetect_testfunc, which makes the order of the names part of the test's
// interface.
enum class LanguageStep { kDetectLanguage = 0, kPreprocess, kLocateZones, kRecognize };

using FilePointer = std::unique_ptr<FILE, int (*)(FILE*)>;

// Lets a FilePointer hold standard output without closing it when the test ends.
int NoClose(FILE*) { return 0; }

// Standard output for "-" or no name; a file that cannot be made ends the run.
FilePointer OpenOutput(const std::string& name) {
  if (name.empty() || name == "-") return FilePointer(stdout, NoClose);
  // Binary mode keeps the bytes as written, which the UTF-16 output of BidiTest depends on.
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) FatalTestEvent(name);
  return FilePointer(file, std::fclose);
}

// Null when the handle does not check out; each caller tests for it.
CPage* PageOf(HPAGE handle) { return CPage::CheckHandle(handle); }

int TunableInt(const char* name) { return get_int_value(name); }

void SetViewSettings() {
  if (KeepsPreprocessSettings(page_preprocess)) return;
  // The two bits work in opposite senses: kNoDespeckle switches its step off, kDownsampleView
  // switches its step on.
  kRecSetImgDespeckleMode(0, !(page_preprocess & kNoDespeckle));
  kRecSetImgDownsample(0, (page_preprocess & kDownsampleView) != 0);
}

std::string LanguageName(int language) {
  LANGUAGE_DESCRIPTION description = {};
  if (kRecGetLanguageInfo(static_cast<LANGUAGES>(language), &description) != REC_OK) return "?";
  return description.EnglishName;
}

std::string LanguageNames(int language, int second) {
  std::string text = Format("%s ", LanguageName(language));
  if (second != kNoLanguage) text += Format("%s ", LanguageName(second));
  if (TunableInt("Info_rotation_detected_inherited") > 0) text += "INHERITED";
  return text + "\n";
}

// The quarter turns, clockwise, between two rotations of a page: what preprocessing did to it.
int TurnBetween(IMG_ROTATE before, IMG_ROTATE after) {
  constexpr int kMirrorBit = 0x80, kQuarters = 4;
  // The mirror bit is masked off first, so that only the quarter turns are compared.
  const int from = (before & ~kMirrorBit) - ROT_NO, to = (after & ~kMirrorBit) - ROT_NO;
  // The remainder of a negative difference is negative in C++, so 4 is added before the second
  // remainder. From 3 to 0 gives -3, then 1, a turn to the right.
  return ((to - from) % kQuarters + kQuarters) % kQuarters;
}

std::string AutoRotationLine(const char* source, HPAGE copy, IMG_ROTATE before) {
  std::string line;
  const int language = TunableInt("Info_rotation_detected_lang");
  const int second = TunableInt("Info_rotation_detected_lang2");
  if (autorotate_return_lang) {
    line += langdetect_enumlangname ? LanguageNames(language, second)
                                    : Format("%s_language, ", LanguageGroupName(language, second));
  }
  CPage* page = PageOf(copy);
  // The page keeps the sum of all its turns, the test's own among them; the turn that preprocessing found is the
  // difference.
  const char* detected = OrientationName(page ? TurnBetween(before, page->GetRotation()) : -1);
  // A detected direction of 0 is AUTO, so no direction was found, and the computed turn would
  // wrongly read as a result.
  if (autorotate_return_lang && TunableInt("Info_rotation_detected_dir") == 0) detected = "UNKNOWN";
  line += Format("BeforePreproc_%s_AfterPreproc_%s", source, detected);
  if (autorotate_return_skew && page) line += Format(" slope=%d", page->GetSlope());
  return line + "\n";
}

// Prints a node as "name = value" and then its children, depth first. A node with neither a value
// nor children is marked as empty, and one without a readable name ends its branch.
void DumpNode(FILE* stream, HSETTING node) {
  const char* name = nullptr;
  if (kRecSettingGetName(node, &name) != REC_OK || !name) {
    std::fputs("[bad node]\n", stream);
    return;
  }
  INTBOOL has_setting = 0;
  kRecSettingHasSetting(node, &has_setting);
  if (has_setting) {
    std::string value(31, '\0');
    unsigned size = static_cast<unsigned>(value.size());
    // On a range error the call returns the size it needs, and the text is fetched again: if 80
    // comes back for the 31 bytes, the buffer grows to 80. Requiring a larger size keeps the loop
    // from repeating without progress.
    while (kRecSettingGetSymbolic(0, node, value.data(), &size) == STS_RANGE_ERR && size > value.size()) {
      value.resize(size);
      size = static_cast<unsigned>(value.size());
    }
    // Cuts off the unused zero bytes behind the text.
    value.resize(std::strlen(value.c_str()));
    std::fprintf(stream, "%s = %s\n", name, value.c_str());
  }
  HSETTING child = nullptr;
  bool has_children = false;
  // A null child asks for the first one; after that, each child leads to its next sibling.
  while (kRecSettingGetNextChild(node, child, &child) == REC_OK && child) {
    has_children = true;
    DumpNode(stream, child);
  }
  if (!has_setting && !has_children) std::fprintf(stream, "%s [empty node]\n", name);
}

// ---- Deskew ----

struct DeskewMeasure {
  int angle;
  int detected;
  int residual;
};

// Tilts a copy of the page by a known angle, lets preprocessing find the tilt, and records how far
// the two are from cancelling out. An angle of 1 degree gives slope 17; if -15 is detected, the
// residual is 2.
RECERR MeasureDeskew(HPAGE page, int angle, DeskewMeasure& measure) {
  constexpr double kPi = 3.14159265;
  constexpr double kSlopeUnits = 1000.0;
  const int slope = static_cast<int>(std::tan(angle * kPi / 180.0) * kSlopeUnits);
  HPAGE copy = nullptr;
  RETURN_IF_FAILED(kRecDuplicateImg(0, page, &copy));
  // Frees the copy on every return below.
  const std::unique_ptr<RECPAGESTRUCT, RECERR (*)(HPAGE)> owned(copy, kRecFreeImg);
  RETURN_IF_FAILED(kRecDeskewImg(0, copy, slope));
  CPage* turned = PageOf(copy);
  if (!turned) return SetError(PAGE_HANDLE_ERR);
  // Takes the test's own turn out of the page's slope record, so that the value read after
  // preprocessing reflects what preprocessing found.
  turned->AdjustSlope(-slope);
  turned->SetActSlope(0);
  SetIntSetting("Kernel.Img.Deskew.Test", 1);
  RETURN_IF_FAILED(kRecPreprocessImg(0, copy));
  constexpr int kMeasured = 2;
  // The setting goes in as 1; a value of 2 or more afterwards means that no angle was measured. A
  // setting that cannot be read counts as 0, hence as measured.
  const bool measured = GetIntSetting("Kernel.Img.Deskew.Test").value_or(0) < kMeasured;
  measure.angle = angle;
  measure.detected = measured ? turned->GetSlope() : kNoMeasurement;
  measure.residual = measured ? slope + measure.detected : slope;
  return REC_OK;
}

// ---- Text tests ----

RECERR BidiTest(const std::string& output_name, bool inverse) {
  file_buffer input;
  RETURN_IF_FAILED(input.open(Session().file_name));
  if (output_name.empty()) {
    // Without an output file the lines would go to a text window of the debug display, which makes none.
    constexpr int kWindowLeft = 50, kWindowTop = 40, kWindowSide = 1000;
    MANWIN* window =
        MANWIN::create_text_window(Session().file_name.c_str(), kWindowLeft, kWindowTop, kWindowSide, kWindowSide, 0);
    if (!window) return SetError(API_NOTSUPPORTED_ERR, "text window");
    float row = 0;
    for (std::u16string line; input.wgetline(line); ++row) window->wtext(0, row, BidiLine(line, inverse));
    return REC_OK;
  }
  FilePointer output = OpenOutput(output_name);
  // Marks the byte order for readers, since the lines below are written as UTF-16 units in the
  // machine's own order.
  std::fwrite(&kByteOrderMark, sizeof kByteOrderMark, 1, output.get());
  for (std::u16string line; input.wgetline(line);) {
    const std::u16string ordered = BidiLine(line, inverse);
    std::fwrite(ordered.data(), sizeof(char16_t), ordered.size(), output.get());
  }
  return REC_OK;
}

// The output name doubles as the list of options. One of "def", "auto" or neither picks the
// starting set, with "def" winning over "auto", and the later words then take types out of it.
void StartingBarTypes(const std::string& name, BAR_ENA& types) {
  if (name.find("def") != std::string::npos) {
    kRecGetBarTypes(0, &types);
  } else if (name.find("auto") != std::string::npos) {
    kRecGetAutoBarTypes(0, &types);
  } else {
    std::fill(std::begin(types), std::end(types), 1);
  }
  auto remove = [&](std::initializer_list<BAR_TYPE> removed) {
    for (const BAR_TYPE type : removed) types[type] = 0;
  };
  if (name.find("depr") != std::string::npos) remove({BAR_4STATE, BAR_4STATE_DK1});
  // A name with "alldepr" also contains "depr", so both groups are removed.
  if (name.find("alldepr") != std::string::npos) {
    remove({BAR_EAN_SUPPL, BAR_ITF_CDT, BAR_C39_CDT, BAR_C128_CDT, BAR_CB_NO_SST});
  }
  if (name.find("noplanet") != std::string::npos) remove({BAR_PLANET});
  if (name.find("nopostnet") != std::string::npos) remove({BAR_POSTNET});
}

// Starts from a set of bar code types and drops those that the engine does not accept until the
// check succeeds. With A, B and C enabled and only A and C accepted, it prints B and tries again
// with A and C. The output goes to standard output, because the name serves for the options.
RECERR BarTypesTest(const std::string& output_name) {
  BAR_ENA types = {};
  StartingBarTypes(output_name, types);
  SetIntSetting("Kernel.OcrMgr.DefaultRecognitionModule", kBarcodeModule);
  for (;;) {
    BAR_ENA accepted = {};
    const RECERR checked = kRecCheckBarTypes(0, &types, &accepted, nullptr);
    BAR_ENA refused = {};
    bool any = false;
    for (int type = 0; type < BAR_SIZE; ++type) {
      refused[type] = types[type] && !accepted[type];
      any = any || refused[type];
    }
    std::printf("%s\n", PrintBarTypes("Enabled:", refused).c_str());
    if (checked == REC_OK) {
      std::fputs("FINISHED\n", stdout);
      break;
    }
    // The check failed without refusing a type, so another round would test the same set forever.
    // Every other round removes at least one type, which bounds the loop.
    if (!any) {
      std::printf("OOPS, cannot process set of %s\n", PrintBarTypes("types:", types).c_str());
      break;
    }
    for (int type = 0; type < BAR_SIZE; ++type) types[type] = types[type] && !refused[type];
  }
  std::fflush(stdout);
  return REC_OK;
}

}  // namespace

const char* OrientationName(int index) {
  // The range check also covers -1, which AutoRotationLine passes when there is no page.
  return index >= 0 && index < static_cast<int>(kOrientations.size()) ? kOrientations[index] : "UNKNOWN";
}

const char* LanguageGroupName(int language, int second_language) {
  constexpr int kChineseSimplified = 120, kChineseTraditional = 121;
  // The pair counts in either order and must be tested before the switch, which looks at the first
  // language only.
  if ((language == kChineseSimplified && second_language == kChineseTraditional) ||
      (language == kChineseTraditional && second_language == kChineseSimplified)) {
    return "Chinese(Any)";
  }
  // The spellings are those that regression files compare against.
  switch (language) {
    case -2: return "Latin";
    case 15: return "Greeek";
    case 36: return "Cyrillic";
    case 119: return "Japanese";
    case 120: return "Chinese(S)";
    case 121: return "Chinese(Tr)";
    case 122: return "Korean";
    case 124: return "Aarabic";
    case 125: return "Heeeebrew";
    case 127: return "Chinese(Any)";
    case -1022: return "AllAsianAllAsian";
    default: break;
  }
  constexpr int kLastLatinLanguage = 29;
  // Greek, 15, lies within this range but was already handled above. A language of -1, for none,
  // gives "No".
  return language >= 0 && language <= kLastLatinLanguage ? "Latin" : "No";
}

// Takes the name from the comma-separated list behind "enum:", where an entry's position is its
// format number. With "enum:A,B,,D=7", 1 gives B, 2 is empty and goes to the fallback names, and
// the walk ends at D=7, because an explicit value breaks the link between position and number.
std::string FormatName(int format) {
  std::string_view names(kRecompressFormatNames);
  names.remove_prefix(std::string_view("enum:").size());
  for (int position = 0; !names.empty(); ++position) {
    const size_t comma = names.find(',');
    const std::string_view entry = names.substr(0, comma);
    if (entry.find('=') != std::string_view::npos) break;
    if (position == format) {
      if (!entry.empty()) return std::string(entry);
      break;
    }
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  switch (format) {
    case 146: return "?_NIST_NO";
    case 147: return "?_NIST_G4";
    case 148: return "?_NIST_G3";
    default: return "?";
  }
}

void DumpSettingNode(FILE* stream, HSETTING node) { DumpNode(stream, node); }

std::string PrintBarTypes(const char* label, const BAR_ENA& types) {
  int count = 0;
  std::string names;
  for (int type = 0; type < BAR_SIZE; ++type) {
    if (!types[type]) continue;
    ++count;
    BAR_INFO info = {};
    kRecGetBarInfo(static_cast<BAR_TYPE>(type), &info);
    names += Format(" %s", info.name);
  }
  // The count comes before the label, as in "2 Enabled: X Y".
  return Format("%d %s%s", count, label, names);
}

std::u16string BidiLine(std::u16string_view line, bool inverse) {
  constexpr int kAutomaticDirection = 2;
  bidi_page bidi;
  bidi.set_line(line, kAutomaticDirection);
  std::u16string ordered;
  // A line that cannot be reordered comes back empty.
  if (!bidi.convert_ordering(!inverse)) return ordered;
  for (const bidi_page::Run& run : bidi.runs()) {
    // A run's direction mark, when there is one, goes in front of its text.
    if (run.mark) ordered.push_back(run.mark);
    ordered += run.text;
  }
  return ordered;
}

DeskewAverage AverageResidual(std::vector<int> residuals) {
  // Descending order puts the failed measures first, which relies on kNoMeasurement being larger
  // than any real residual. They can then be skipped by count.
  std::sort(residuals.begin(), residuals.end(), std::greater<>());
  const auto failed = std::count(residuals.begin(), residuals.end(), kNoMeasurement);
  if (failed >= kMostFailedMeasures) return {};
  const std::vector<int> measured(residuals.begin() + failed, residuals.end());
  const size_t count = measured.size();
  // An even count takes the mean of the middle two: 300, 200, 100 and 50 give 150. The limit on
  // failures leaves at least five of DeskewTest's 21 values here.
  const int median = count % 2 ? measured[count / 2] : (measured[count / 2 - 1] + measured[count / 2]) / 2;
  if (median > kGoodResidual) return {};
  return {median, true};
}

// Tests the page in all four orientations. Each round preprocesses a copy and then turns the
// session's page a quarter to the right, so the label always matches the page, and the fourth turn
// brings it back to where it began.
RECERR AutoRotationTest(const std::string& output_name) {
  SetViewSettings();
  FilePointer output = OpenOutput(output_name);
  const HPAGE page = Session().page;
  RECERR result = REC_OK;
  for (const char* source : kOrientations) {
    HPAGE copy = nullptr;
    if (kRecDuplicateImg(0, page, &copy) == REC_OK) {
      const CPage* duplicate = PageOf(copy);
      // Read before preprocessing, because AutoRotationLine needs the difference between the two
      // rotations.
      const IMG_ROTATE before = duplicate ? duplicate->GetRotation() : ROT_NO;
      if (PreprocessTestPage(0, copy) == REC_OK)
        std::fputs(AutoRotationLine(source, copy, before).c_str(), output.get());
    }
    // A copy whose preprocessing failed prints no line but must still be freed.
    if (copy) kRecFreeImg(copy);
    // Only a failed turn stops the test, since the later labels would no longer fit the page.
    result = kRecRotateImg(0, page, ROT_RIGHT);
    if (result != REC_OK) break;
  }
  return result;
}

RECERR PageParseTest(const std::string& output_name, PhaseTime& zoning) {
  const HPAGE page = Session().page;
  ApplyPagePreprocessBits();
  kRecSetDefaultFilter(0, static_cast<CHR_FILTER>(text_type.Get()));
  LoadTestZones();
  RECERR result = REC_OK;
  // With kDontRun the page goes to zoning without preprocessing, and no time is recorded for it.
  if (!(page_preprocess & kDontRun)) {
    const int64_t start = RecGetTime();
    result = PreprocessTestPage(0, page);
    Session().preprocess_time = RecGetTime() - start;
    ReportTime(Info_RecPreprocTime, Session().preprocess_time);
  }
  // Only a module that registered this tunable receives the name; otherwise nothing happens.
  if (!output_name.empty()) set_value("save_outline_tree", Format("--%s", output_name).c_str());
  if (result != REC_OK) return result;
  // Runs one zoning pass. Method 0 keeps the decomposition method already set. Times add up over
  // the passes, so 120 ms and 80 ms give 200 ms, while `zoning.start` holds the start of the
  // latest pass.
  auto locate = [&](int method) {
    if (method) kRecSetDecompMethod(0, static_cast<DECOMP_METHOD>(method));
    zoning.start = RecGetTime();
    const RECERR located = kRecLocateZones(0, page);
    zoning.milliseconds += RecGetTime() - zoning.start;
    return located;
  };
  result = locate(decomp_method);
  // The second pass runs on the same page, and its result replaces that of the first.
  if (decomp_method2) result = locate(decomp_method2);
  return result;
}

RECERR LanguageDetectionTest(const std::string& output_name) {
  const HPAGE page = Session().page;
  CPage* target = PageOf(page);
  if (!target) return SetError(PAGE_HANDLE_ERR);
  LoadTestZones();
  if (window_fullpagezone) InsertFullPageZone(page, ZT_FLOW);
  // ROT_AUTO, also assumed when the setting cannot be read, leaves the page unturned.
  if (const int rotation = GetIntSetting("Kernel.Img.Rotation").value_or(ROT_AUTO); rotation != ROT_AUTO) {
    if (kRecRotateImg(0, page, static_cast<IMG_ROTATE>(rotation)) != REC_OK) return SetError(IMG_RECT_ERR);
  }
  int language = kNoLanguage, second = kNoLanguage;
  RECERR result = REC_OK;
  // Each step enters the engine at a different depth, from the detector alone to full recognition,
  // and the languages are reported the same way afterwards.
  switch (static_cast<LanguageStep>(coretest_langdetect_testfunc.Get())) {
    case LanguageStep::kDetectLanguage: {
      target->ChrStrucInit();
      const LanguageDetectionPort* detector = InstalledPagePorts().language_detection;
      // The detector is an installed port and may be absent; the test then ends without opening
      // its output.
      if (!detector) return ServiceNotConnected("language detection");
      LanguageDetectionPort::Result detected;
      result = detector->DetectPageLanguage(*target, detected);
      language = detected.first;
      second = detected.second;
      break;
    }
    case LanguageStep::kPreprocess: result = kRecPreprocessImg(0, page); break;
    case LanguageStep::kLocateZones: result = kRecLocateZones(0, page); break;
    case LanguageStep::kRecognize: result = kRecRecognizeU8(0, page, nullptr); break;
    default: result = SetError(API_PARAMETER_ERR); break;
  }
  // After success the reported languages come from the info tunables. Otherwise the values from
  // above stand, which are kNoLanguage unless the detector was called directly.
  if (result == REC_OK || result == kLanguagesInherited) {
    language = TunableInt("Info_rotation_detected_lang");
    second = TunableInt("Info_rotation_detected_lang2");
    result = REC_OK;
  }
  // The line is written after a failed step as well, and the step's code is still returned.
  FilePointer output = OpenOutput(output_name);
  if (langdetect_enumlangname) {
    std::fputs(LanguageNames(language, second).c_str(), output.get());
  } else {
    const int direction = TunableInt("Info_rotation_detected_dir");
    const bool known = direction >= 0 && direction < static_cast<int>(kDetectedDirections.size());
    std::fprintf(output.get(), "%s, %s\n", LanguageGroupName(language, second),
                 known ? kDetectedDirections[direction] : "UNKNOWN");
  }
  return result;
}

RECERR ImgInfoTest(const std::string& output_name) {
  const TestSession& session = Session();
  const IMG_INFO& info = session.info;
  FilePointer output = OpenOutput(output_name);
  const std::string name = FormatName(session.format);
  std::fprintf(output.get(), "File: %s\nFormat: %d FF_%.*s\nSize: %d x %d\nResolution: %d x %d\nBPP: %d %s\nBPL: %d\n",
               session.file_name.c_str(), static_cast<int>(session.format), static_cast<int>(name.size()), name.c_str(),
               info.Size.cx, info.Size.cy, info.DPI.cx, info.DPI.cy, info.BitsPerPixel,
               info.IsPalette ? "paletta" : "non-paletta", static_cast<int>(info.BytesPerLine));
  // The Exif data is itself a settings tree, so the same dump serves for it and for the metadata.
  if (info.ExifHandle) {
    std::fputs("\nExtra info:\n", output.get());
    DumpSettingNode(output.get(), reinterpret_cast<HSETTING>(info.ExifHandle));
  }
  HSETTING metadata = nullptr;
  const RECERR result = kRecGetImgMetaData(session.page, &metadata);
  if (result == REC_OK && metadata) {
    std::fputs("\nMetadata:\n", output.get());
    DumpSettingNode(output.get(), metadata);
  }
  // The image facts are already written by now; the code returned is that of the metadata call
  // alone.
  return result;
}

RECERR DeskewTest(const std::string& output_name) {
  SetViewSettings();
  std::vector<DeskewMeasure> measures;
  for (int angle = -kDeskewAngles; angle <= kDeskewAngles; ++angle) {
    DeskewMeasure measure = {};
    // An error in any angle ends the test before the output is opened, unlike a missing
    // measurement, which is kept as a row.
    RETURN_IF_FAILED(MeasureDeskew(Session().page, angle, measure));
    measures.push_back(measure);
  }
  std::vector<int> residuals;
  for (const DeskewMeasure& measure : measures) {
    // Failed angles must enter as kNoMeasurement, because AverageResidual recognises them by that
    // value and their stored residual is just the applied slope.
    residuals.push_back(measure.detected == kNoMeasurement ? kNoMeasurement : measure.residual);
  }
  const DeskewAverage average = AverageResidual(residuals);
  FilePointer output = OpenOutput(output_name);
  std::fputs("angle,detected slope-angle,different beetwen avarage_skew-act_skew \n", output.get());
  std::fprintf(output.get(), "%2.2f\n", static_cast<double>(average.average));
  double deviations = 0;
  for (const DeskewMeasure& measure : measures) {
    // Rows without a measurement take part here as well, with the applied slope as their residual.
    const int deviation = measure.residual - average.average;
    deviations += std::abs(deviation);
    std::fprintf(output.get(), "%d,%d,%d,%d\n", measure.angle, measure.detected, measure.residual, deviation);
  }
  std::fprintf(output.get(), "%2.2f\n", deviations);
  // Publishes the summary in tunables besides the file: the sum of the absolute deviations, the
  // verdict and the median.
  deskew_diff_aver = static_cast<int>(deviations);
  deskew_diff_good = average.good ? 1 : 0;
  deskew_aver_slope = average.average;
  return REC_OK;
}

RECERR TextFuncTest(const std::string& output_name) {
  switch (static_cast<TextTest>(coretest_text_func.Get())) {
    case TextTest::kBiDi: return BidiTest(output_name, false);
    case TextTest::kInvBiDi: return BidiTest(output_name, true);
    case TextTest::kBarTypes: return BarTypesTest(output_name);
  }
  // Reached when the tunable holds a value outside the enumeration.
  return SetError(API_PARAMETER_ERR);
}

}  // namespace velmora::testtools
