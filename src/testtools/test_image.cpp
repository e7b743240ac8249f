#include "testtools/test_image.h"

#include <velmora/code_pages.h>
#include <velmora/geometry.h>
#include <velmora/image_conversion.h>
#include <velmora/image_editing.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/library.h>
#include <velmora/page_images.h>
#include <velmora/pdf.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log_control.h"
#include "core/testing/info_values.h"
#include "core/tunables/dump_name.h"
#include "core/tunables/threshold_file.h"
#include "engine/wrappers/zelto.h"
#include "image/image.h"
#include "page/page.h"
#include "recognition/combined/combined_engines.h"
#include "support/diagnostics.h"
#include "support/file.h"
#include "support/format.h"
#include "support/system.h"
#include "support/text.h"
#include "testtools/named_settings.h"
#include "testtools/page_test.h"
#include "testtools/raw_bitmap.h"
#include "testtools/test_session.h"
#include "testtools/test_setup.h"
#include "testtools/test_tunables.h"
#include "text/characters/character_table.h"

namespace velmora::testtools {

namespace {

constexpr int kLanguageCount = LANG_SIZE;
constexpr int kEnglish = 0;
constexpr IMF_FORMAT kRawFileFormat = static_cast<IMF_FORMAT>(9);
constexpr IMF_FORMAT kMrcMemoryFormat = static_cast<IMF_FORMAT>(67);
constexpr CHR_CODE kNoCharacter = 0x7F7F;
constexpr int kCodesPerRow = 16;
constexpr size_t kCodePageNameLength = 32;
constexpr int kReadMode = 0;
constexpr int kWriteMode = 2;

struct LanguageGroup {
  const char* name;
  int value;
};
constexpr std::array<LanguageGroup, 3> kLanguageGroups = {{{"all", -1024}, {"all_latin", -1023}, {"all_asian", -1022}}};

// A step that failed, with its code; the image step reports it once.
struct StepFailure {
  RECERR code;
};

void Check(RECERR result) {
  if (Failed(result)) throw StepFailure{result};
}

void PrintWarning(RECERR result) {
  if (result == REC_OK || Failed(result)) return;
  const char* symbol = "";
  kRecGetErrorInfo(result, &symbol);
  std::printf("Warning \033[94m%#x %s\033[0m\n", static_cast<unsigned>(result), symbol ? symbol : "");
}

CPage* Current() { return CPage::CheckHandle(Session().page); }

void ReplaceCurrentPage(HPAGE fresh) {
  FreeCurrentPage();
  Session().page = fresh;
}

void RefreshInfo() { Check(kRecGetImgInfo(0, Session().page, II_CURRENT, &Session().info)); }

// ---- Languages and code page ----

void SetLanguagesFromTable() {
  const ARRAY_THRESHOLD* table = EnabledLanguages();
  if (!table) return;
  const std::span<const int> enabled = table->As<int>();
  int count = 0;
  for (int language = 0; language < kLanguageCount; ++language) count += enabled[language] != 0;
  // English alone is the library's default already.
  if (count == 1 && enabled[kEnglish]) return;
  LANG_ENA languages = {};
  for (int language = 0; language < kLanguageCount; ++language) languages[language] = enabled[language];
  if (Failed(kRecSetLanguages(0, languages))) FatalTestEvent("Disabled language specified\n");
}

void SetLanguagesFromList(std::string_view list) {
  if (Failed(kRecManageLanguages(0, SET_LANG, LANG_NO))) FatalTestEvent("SET_LANG + LANG_NO fails\n");
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string item(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (item.empty()) break;
    const bool remove = item.front() == '-';
    if (remove) item.erase(0, 1);
    int language = LANG_NO;
    bool found = false;
    for (const LanguageGroup& group : kLanguageGroups) {
      if (EqualsNoCase(item, group.name)) language = group.value, found = true;
    }
    if (!found) {
      LANGUAGES named = LANG_NO;
      if (Failed(kRecFindLanguageA(item.c_str(), &named))) FatalTestEvent(Format("Invalid language: %s\n", item));
      language = named;
    }
    if (Failed(kRecManageLanguages(0, remove ? REMOVE_LANG : ADD_LANG, static_cast<LANGUAGES>(language)))) {
      FatalTestEvent(Format("Disabled language: %s\n", item));
    }
  }
}

// Up to three UTF-16 units of one code of the current code page; empty when it maps to nothing.
std::u16string CodeCharacters(int code) {
  const unsigned char byte = static_cast<unsigned char>(code);
  size_t length = 1;
  WCHAR output[4] = {};
  if (Failed(kRecConvertCodePage2Unicode(0, &byte, &length, output))) return {};
  std::u16string text;
  for (int i = 0; i < 3 && output[i]; ++i) text.push_back(static_cast<char16_t>(output[i]));
  return text;
}

bool PrintsAsBlank(const std::u16string& text) {
  static constexpr std::u16string_view kControls = u"\x07\x08\x09\x0A\x0D";
  return text.empty() || (text.size() == 1 && IsIn(kControls, text[0]));
}

void PrintCodePageTable(int first_code) {
  std::string out = "   ";
  for (int column = 0; column < kCodesPerRow; ++column) out += Format("  _%x ", column);
  out += "\n";
  for (int row = first_code; row <= 0xFF; row += kCodesPerRow) {
    std::string values = "   ";
    out += Format("%02x:", row);
    for (int code = row; code < row + kCodesPerRow; ++code) {
      const std::u16string text = CodeCharacters(code);
      std::u16string shown = PrintsAsBlank(text) ? u" " : text;
      shown.resize(3, u' ');
      out += Format("  %C%C%C", shown[0], shown[1], shown[2]);
      values += text.empty() ? std::string("     ") : Format(" %04x", static_cast<unsigned>(text[0]));
    }
    out += "\n" + values + "\n";
  }
  std::fputs(out.c_str(), stdout);
}

void PrintCodePageMap() {
  std::string out;
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::u16string text = CodeCharacters(code);
    if (text.empty()) {
      out += Format("    %d: -", code);
    } else {
      out += Format("    %d: U%04x", code, static_cast<unsigned>(text[0]));
      const CHR_CODE internal = U2I(text[0]);
      const int low = internal & 0xFF;
      if (internal != kNoCharacter && low >= 0x21 && low <= 0x7E) {
        out += Format("    ; [%c%c]", static_cast<char>(internal >> 8), static_cast<char>(low));
      }
    }
    out += "\n";
  }
  std::fputs(out.c_str(), stdout);
}

const char* CodePageTypeName(CODEPAGE_TYPE type) {
  static constexpr std::array<const char*, 6> kNames = {"Specific", "DOS", "Windows", "Mac", "Internal", "Asian"};
  const int index = static_cast<int>(type) - 1;
  return index >= 0 && index < static_cast<int>(kNames.size()) ? kNames[index] : "Unknown";
}

void PrintAvailableCodePages() {
  std::fputs("Available CodePages:\n", stdout);
  char name[kCodePageNameLength] = "";
  for (RECERR more = kRecGetFirstCodePageU8(name, sizeof name); more == REC_OK;
       more = kRecGetNextCodePageU8(name, sizeof name)) {
    char description[kCodePageNameLength * 4] = "";
    CODEPAGE_TYPE type = CODEPAGE_TYPE_OTHER;
    kRecGetCodePageInfoU8(name, description, sizeof description, &type);
    int id = 0;
    CHR_CP_INFO row = {};
    if (ChrFindCodePage(name, &id) == REC_OK && ChrGetCPInfoStruc(id, &row) == REC_OK) id = row.windows_id;
    std::printf("  %-25s %-25s %-10s id=%d\n", name, description, CodePageTypeName(type), id);
  }
}

void SetCodePage() {
  if (character_set.empty()) return;
  if (kRecSetCodePageU8(0, character_set.c_str()) == REC_OK) {
    if (print_cp == 1) PrintCodePageTable(0x80);
    if (print_cp == -1) PrintCodePageTable(0x00);
    if (print_cp > 1) PrintCodePageMap();
    return;
  }
  if (print_cp) PrintAvailableCodePages();
  FatalTestEvent(Format("%s:%s", "CharacterSet", character_set.text()));
}

// ---- Loading ----

bool HasExtension(const std::string& path, std::string_view extension) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return EqualsNoCase(ext, extension) || std::filesystem::path(path).filename() == extension;
}

void LoadImageFile(const std::string& path) {
  TestSession& session = Session();
  HIMGFILE file = nullptr;
  Check(kRecOpenImgFileU8(path.c_str(), &file, kReadMode, FF_ASFILE));
  const std::unique_ptr<void, void (*)(void*)> closer(
      file, [](void* handle) { kRecCloseImgFile(static_cast<HIMGFILE>(handle)); });
  if (!pdf_password.empty()) kRecSetPdfPasswordU8(file, pdf_password.c_str());
  Check(kRecGetImgFilePageInfo(0, file, page_number, &session.info, &session.format));
  const RECERR loaded = kRecLoadImg(0, file, &session.page, page_number);
  if (Failed(loaded)) {
    FreeCurrentPage();
    throw StepFailure{loaded};
  }
  PrintWarning(loaded);
}

IMG_INFO RawImageInfo() {
  const std::span<const int> size = raw_size.As<int>(), dpi = raw_dpi.As<int>();
  IMG_INFO info = {};
  info.Size = {size[0], size[1]};
  info.DPI = {dpi[0], dpi[1]};
  info.BitsPerPixel = static_cast<uint16_t>(raw_bpp.Get());
  int bytes = raw_bpl;
  if (bytes == 0) bytes = raw_bpp == 1 ? (size[0] + 7) / 8 : raw_bpp == 8 ? size[0] : 3 * size[0];
  info.BytesPerLine = static_cast<uint32_t>(bytes);
  return info;
}

void LoadRawBitmap(const std::string& path) {
  TestSession& session = Session();
  session.info = RawImageInfo();
  session.format = kRawFileFormat;
  if (page_number != 0) Check(SetError(IMF_PAGENUMBER_ERR, path));
  const RECERR loaded = LoadRawImage(path, session.info, &session.page);
  Check(loaded);
}

// ---- Manipulations ----

SIZE TargetResolution(const ARRAY_THRESHOLD& tunable) {
  const std::span<const int> values = tunable.As<int>();
  return {values[0], values[1] ? values[1] : values[0]};
}

SIZE ScaledSize(SIZE target) {
  const IMG_INFO& info = Session().info;
  return {static_cast<int>(static_cast<int64_t>(target.cx) * info.Size.cx / std::max(1, info.DPI.cx)),
          static_cast<int>(static_cast<int64_t>(target.cy) * info.Size.cy / std::max(1, info.DPI.cy))};
}

void ChangeResolution() {
  const SIZE target = TargetResolution(change_resolution);
  const IMG_INFO info = Session().info;
  SIZE size = ScaledSize(target);
  if (target.cx < info.DPI.cx) {
    // A smaller page is resampled into a new one, which averages rather than drops pixels.
    CPage* page = Current();
    const CImage* image = page ? page->GetImage(II_CURRENT) : nullptr;
    auto resampled = std::make_unique<CImage>();
    if (!image || !resampled->GetImageArea(image, nullptr, &size, STRETCH_OR)) Check(SetError(IMG_SIZE_ERR));
    resampled->SetResolution(target);
    auto fresh = std::make_unique<CPage>();
    fresh->Attach(II_CURRENT, std::move(resampled));
    ReplaceCurrentPage(fresh.release());
  } else {
    const double matrix[9] = {static_cast<double>(target.cx) / info.DPI.cx,
                              0,
                              0,
                              0,
                              static_cast<double>(target.cy) / info.DPI.cy,
                              0,
                              0,
                              0,
                              1};
    Check(kRecTransformImgByMatrix(0, Session().page, &size, matrix));
    Check(kRecSetImgResolution(Session().page, target));
  }
  RefreshInfo();
}

void TransformInto(const RECT* area, const SIZE* size) {
  HPAGE fresh = nullptr;
  Check(kRecTransformImg(0, Session().page, II_CURRENT, area, size, Session().info.BitsPerPixel, &fresh));
  ReplaceCurrentPage(fresh);
  RefreshInfo();
}

void SaveInto(const std::string& path, IMF_FORMAT format, bool append) {
  HIMGFILE file = nullptr;
  Check(kRecOpenImgFileU8(path.c_str(), &file, kWriteMode, format));
  const RECERR saved = kRecSaveImg(0, file, format, Session().page, II_CURRENT, append);
  const RECERR closed = kRecCloseImgFile(file);
  Check(saved);
  Check(closed);
}

// Returns whether the image changed.
bool Manipulate() {
  TestSession& session = Session();
  bool changed = false;
  if (page_preprocess & kCameraImage) kRecSetImgFlags(session.page, IMG_FLAGS_CAMERAIMAGE, 1);
  if (pre_rotate) {
    Check(kRecRotateImg(0, session.page, static_cast<IMG_ROTATE>(pre_rotate.Get())));
    changed = true;
  }
  RefreshInfo();
  if (pre_invert) {
    Check(kRecInvertImgArea(0, session.page, nullptr));
    changed = true;
  }
  if (force_resolution.As<int>()[0]) {
    Check(kRecSetImgResolution(session.page, TargetResolution(force_resolution)));
    RefreshInfo();
    changed = true;
  }
  if (change_resolution.As<int>()[0]) {
    ChangeResolution();
    changed = true;
  }
  if (increase_resolution.As<int>()[0]) {
    const SIZE size = ScaledSize(TargetResolution(increase_resolution));
    TransformInto(nullptr, &size);
    changed = true;
  }
  if (enhance_whiteboard) {
    Check(kRecEnhanceWhiteboardImg(session.page));
    changed = true;
  }
  if (const std::span<const int> cut = cut_image_area.As<int>(); cut[2] != 0) {
    const RECT area = {cut[0], cut[1], cut[2], cut[3]};
    TransformInto(&area, nullptr);
    changed = true;
  }
  if (!save_png.empty()) SaveInto(DumpName(save_png.c_str()), FF_PNG, recompress_append != 0);
  if (!save_raw.empty()) Check(SaveRawImage(DumpName(save_raw.c_str()), session.page));
  return changed;
}

// ---- Recompression ----

int BinarizationMethodOf(int value) { return value >= 0 && value <= 3 ? value : 0; }

void ConvertDepth() {
  TestSession& session = Session();
  if (recompress_bps == 0 || recompress_bps == session.info.BitsPerPixel) return;
  HPAGE fresh = nullptr;
  RECERR result = REC_OK;
  if (recompress_bps == 1) {
    result = kRecConvertImg2BW(
        0, session.page,
        static_cast<IMG_CONVERSION>(GetIntSetting("Kernel.Img.Binarization.SecondaryMode").value_or(0)),
        GetIntSetting("Kernel.Img.Binarization.Brightness").value_or(50),
        GetIntSetting("Kernel.Img.Binarization.Threshold").value_or(128),
        static_cast<IMG_RESENH>(GetIntSetting("Kernel.Img.ResolutionEnhancement").value_or(0)), &fresh);
  } else {
    result = kRecTransformImg(0, session.page, II_CURRENT, nullptr, nullptr, recompress_bps, &fresh);
  }
  if (result == REC_OK && fresh) ReplaceCurrentPage(fresh);
}

void RecompressThroughMemoryLayers() {
  const int64_t start = RecGetTime();
  CPage* page = Current();
  Bytes layers;
  if (!page) Check(SetError(PAGE_HANDLE_ERR));
  Check(OcrZeltoGetMrcMemLayers(*page, layers));
  Check(OcrZeltoLoadMrcMemLayers(layers, *page));
  save_file_time = static_cast<int>(RecGetTime() - start);
  Info_file_size = static_cast<int>(layers.size());
  if (!recompress_filename.empty()) {
    SaveInto(DumpName(recompress_filename.c_str()), FF_TIFNO, recompress_append != 0);
  }
  RefreshInfo();
}

void RecompressThroughFile(const std::string& target, bool temporary) {
  TestSession& session = Session();
  if (mrc_letter) {
    Check(PreprocessTestPage(0, session.page));
    Check(kRecRecognizeU8(0, session.page, nullptr));
  } else if (mrc_preprocess) {
    Check(PreprocessTestPage(0, session.page));
  }
  const int64_t start = RecGetTime();
  SaveInto(target, static_cast<IMF_FORMAT>(recompress_format.Get()), recompress_append || session.appending);
  save_file_time = static_cast<int>(RecGetTime() - start);
  std::error_code failure;
  Info_file_size = static_cast<int>(std::filesystem::file_size(target, failure));
  if (coretest_testing != static_cast<int>(PageTest::kImgInfo)) {
    FreeCurrentPage();
    const RECERR loaded = kRecLoadImgFU8(0, target.c_str(), &session.page, page_number);
    Check(loaded);
    PrintWarning(loaded);
    RefreshInfo();
  }
  if (temporary) RemoveFile(target);
}

void Recompress() {
  std::string target = DumpName(recompress_filename.c_str());
  const bool temporary = target.empty();
  if (temporary) {
    char path[4096] = "";
    Check(kRecGetTmpFileNameU8(nullptr, "~b", "", path, sizeof path));
    target = path;
  }
  std::optional<SettingChange> no_enhancement;
  if (mrc_noresol == 1) {
    no_enhancement.emplace("Kernel.Img.ResolutionEnhancement", 0);
    if (CPage* page = Current()) page->SetPreprocSettings();
  }
  ConvertDepth();
  {
    const SettingChange method("Kernel.Img.Binarization.SecondaryMode.AutoMethod",
                               BinarizationMethodOf(recompress_save_bin_method));
    if (recompress_format == kMrcMemoryFormat) {
      RecompressThroughMemoryLayers();
    } else {
      RecompressThroughFile(target, temporary);
    }
  }
}

void LogCompletion() {
  global_log().logger("%s", "LoadTestImage done");
  global_log().log_action(0, LOG_RECORD, nullptr);
}

int ReportFailure(RECERR code, const std::string& file_name) {
  LogUserVisible(Format("LoadTestImage failed: %s", file_name));
  std::string text;
  FormatLastError(code, text, file_name.c_str());
  ShellReport(kReportImageFailed, text.c_str());
  return kImageFailed;
}

void LoadAndPrepare(const std::string& file_name) {
  TestSession& session = Session();
  const int64_t load_start = RecGetTime();
  if (!KeepsPreprocessSettings(page_preprocess)) kRecSetImgDespeckleMode(0, !(page_preprocess & kNoDespeckle));
  if (HasExtension(file_name, ".imgm")) {
    const char* arguments[] = {file_name.c_str(), nullptr};
    read_configs(1, arguments);
  }
  if (raw_size.As<int>()[0] == 0) {
    LoadImageFile(file_name);
  } else {
    LoadRawBitmap(file_name);
  }
  CPage* page = Current();
  show_page("Image loaded", page, nullptr, 0);
  session.kept_path = page && page->GetPathName() ? page->GetPathName() : "";
  session.kept_page = page ? page->GetPage() : 0;
  bool changed = Manipulate();
  if (recompress_format != 0) {
    Recompress();
    changed = true;
  }
  session.load_time = RecGetTime() - load_start;
  ReportTime(Info_ScanningTime, session.load_time);
  if (changed) {
    if (CPage* current = Current()) {
      current->SetPathName(session.kept_path.empty() ? nullptr : session.kept_path.c_str(), session.kept_page);
      show_page("Image changed", current, nullptr, 0);
    }
  }
}

}  // namespace

const char* DumpName(const char* pattern) {
  static thread_local std::string name;
  name = ExpandDebugFileName(pattern ? pattern : "", Session().file_name, page_number);
  return name.c_str();
}

int LoadTestImage(void* /*context*/, const char* file_name) {
  TestSession& session = Session();
  const bool has_file = file_name && *file_name;
  if (has_file) {
    FreeCurrentPage();
    Info_memory_commit_begin = 0;
  }
  page_clock_start = ProcessorClock();
  global_log().clear_log();
  make_langs_thr();
  if (arg_l.empty()) {
    SetLanguagesFromTable();
  } else {
    SetLanguagesFromList(arg_l.text());
  }
  SetCodePage();
  session.statistics_clock = RecGetTime4Stat();
  if (!has_file) {
    LogCompletion();
    return kImageLoaded;
  }
  FreeCurrentPage();
  session.file_name = file_name;
  if (HasExtension(session.file_name, ".pat")) coretest_testing = static_cast<int>(PageTest::kPat);
  if (coretest_testing > static_cast<int>(PageTest::kDeskew)) {
    LogCompletion();
    return kImageLoaded;
  }
  try {
    LoadAndPrepare(session.file_name);
  } catch (const StepFailure& failure) {
    return ReportFailure(failure.code, session.file_name);
  }
  LogCompletion();
  return kImageLoaded;
}

}  // namespace velmora::testtools
