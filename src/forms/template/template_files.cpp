#include "forms/template/template_files.h"

#include <velmora/spell_check.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "core/settings/files.h"
#include "forms/template/form_template.h"
#include "image/image.h"
#include "image/image_error.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/zone.h"
#include "spell/service.h"
#include "support/critical_section.h"
#include "support/error.h"
#include "support/file.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/zip.h"

namespace velmora {
namespace {

// A template is a zone file: its coordinates are twips of a page that has no pixels, and that must never get any.
constexpr SIZE kTemplateImageSize = {2147483646, 2147483646};
constexpr std::string_view kTemplateExtension = ".zon";
constexpr std::string_view kSettingsExtension = ".sts";
constexpr std::string_view kDataRulesExtension = ".ud";
constexpr const char* kSettingsFileName = "/Settings.sts";
constexpr const char* kDataRulesFileName = "/DataRules.ud";
constexpr const char* kDataRulesCodePage = "Windows Ansi";
// In an archive, the settings and data rules lie at its top or in a folder whose name has this many characters.
constexpr size_t kSideFileFolderLength = 9;

std::u16string_view FileNamePart(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

// The number of an extension of digits only (an empty one is 0); nothing for another or one too large.
std::optional<int> NumericExtension(std::u16string_view name) {
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::nullopt;
  int64_t number = 0;
  for (const char16_t code : name.substr(dot + 1)) {
    if (code < u'0' || code > u'9') return std::nullopt;
    number = number * 10 + (code - u'0');
    if (number > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(number);
}

std::string_view WithoutLastExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t separator = name.find_last_of("/\\");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return name;
  return name.substr(0, dot);
}

bool HasExtension(std::string_view path, std::string_view extension) {
  return EqualsNoCase(ExtensionOf(path), extension);
}

bool HasAnyExtension(std::string_view path) { return !ExtensionOf(path).empty(); }

// ---- Saving ----

bool HasAnchorZone(const CPage& page) {
  for (int i = 0; i < page.UserZoneCount(); ++i)
    if (page.UserZone(i)->IsAnchorZone()) return true;
  return false;
}

// Every ignore zone but the drop-out colour zone gets the bitmap under it as its anchor, until an area cannot be cut.
void MakeBitmapAnchors(CPage& page) {
  const CImage* bw = page.CreateImage(II_BW);
  if (!bw) return;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_IGNORE || zone.Has(kZoneDropOutColor)) continue;
    auto bitmap = std::make_unique<CImage>();
    if (!bitmap->GetImageArea(bw, &zone.rect) && GetImgErrorCode() != REC_OK) return;
    page.SetUserZoneAnchorInfo(i, std::make_unique<CBitmapAnchor>(std::move(bitmap)));
  }
}

// ---- Loading ----

std::unique_ptr<CPage> MakeTemplatePage() {
  auto page = std::unique_ptr<CPage>(new CPage(false));
  auto image = std::make_unique<CImage>();
  if (!page || !image) return nullptr;
  page->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  const tagIMAGE description = {
      .size = kTemplateImageSize, .resolution = CFormTemplate::kDefaultResolution, .bits_per_pixel = 1};
  if (!image->Attach(description) || !page->Attach(II_ORIGINAL, std::move(image))) return nullptr;
  return page;
}

void LetterAnchorsToText(CPage& page) {
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone& zone = *page.UserZone(i);
    if (zone.type != ZT_IGNORE) continue;
    if (const auto* letters = dynamic_cast<const CLetterAnchor*>(zone.GetAnchorInfo()))
      page.SetUserZoneAnchorInfo(i, std::make_unique<CTextAnchor>(*letters));
  }
}

// ---- Libraries ----

using TemplateList = std::vector<CFormTemplate*>;

void FreeTemplates(TemplateList& list) {
  for (CFormTemplate* loaded : list) delete loaded;
  list.clear();
}

// A template loaded with a warning joins the list, and its warning is the result.
RECERR LoadInto(const std::string& path, const std::string& name, TemplateList& list) {
  CFormTemplate* loaded = nullptr;
  const RECERR result = LoadFormTemplate(path.c_str(), name.c_str(), true, &loaded);
  if (loaded != nullptr) list.push_back(loaded);
  return result;
}

// The first warning of the templates loaded so far, or a failure that ends the loading.
void KeepWorst(RECERR& kept, RECERR result) {
  if (Failed(result) || kept == REC_OK) kept = result;
}

// The collection's data rules become this dictionary; the one before is let go.
RECERR LoadDataRules(const std::string& path) {
  const SectionLock lock(Section::kCollections);
  HDICT rules = nullptr;
  const RECERR result = ChkLoadUserDict(path.c_str(), &rules, kDataRulesCodePage);
  if (Failed(result)) return result;
  SpellSession& session = CurrentSpellSession();
  if (session.dataRules) ChkDecUserDictRefCounter(&session.dataRules);
  ChkIncUserDictRefCounter(rules);
  session.dataRules = rules;
  return result;
}

// A settings or data-rules file of an archive lies at its top, or one folder down in a folder of the given length.
bool IsSideFilePlace(std::string_view member) {
  const size_t separator = member.find('/');
  if (separator == std::string_view::npos) return true;
  return separator == kSideFileFolderLength && member.find('/', separator + 1) == std::string_view::npos;
}

RECERR LoadArchive(const std::string& archive, bool load_settings, TemplateList& list) {
  if (!FileExists(archive)) return SetError(FILE_OPEN_ERR, archive);
  std::optional<std::string> settings;
  std::optional<std::string> data_rules;
  RECERR result = REC_OK;
  for (const std::string& member : ListZipMembers(archive)) {
    if (!HasAnyExtension(member)) continue;
    const std::string path = JoinPath(archive, member);
    if (HasExtension(member, kTemplateExtension)) {
      KeepWorst(result, LoadInto(path, member, list));
      if (Failed(result)) break;
    } else if (IsSideFilePlace(member) && HasExtension(member, kSettingsExtension)) {
      settings = path;
    } else if (IsSideFilePlace(member) && HasExtension(member, kDataRulesExtension)) {
      data_rules = path;
    }
  }
  // A template that failed to load fails the library, whatever the side files do.
  if (Failed(result)) return result;
  if (load_settings && settings) {
    if (const RECERR loaded = LoadSettingsFile(*settings); Failed(loaded)) return loaded;
  }
  if (!data_rules) return result;
  const RECERR loaded = LoadDataRules(*data_rules);
  return Failed(loaded) ? loaded : result;
}

std::vector<std::filesystem::directory_entry> SortedEntries(const std::string& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error); !error && entry != end(entry); entry.increment(error))
    entries.push_back(*entry);
  std::ranges::sort(entries, {}, [](const auto& entry) { return entry.path().filename().string(); });
  return entries;
}

// The folders already walked, by the place they really stand: a link that leads back to one of them, or to a folder
// reached before by another way, is not walked again. Two links back would otherwise make the walk endless.
using WalkedFolders = std::set<std::filesystem::path>;

bool FirstVisit(const std::string& folder, WalkedFolders& walked) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(folder, error);
  return !error && walked.insert(real).second;
}

RECERR LoadTemplateFolder(const std::string& folder, size_t root_length, TemplateList& list, WalkedFolders& walked) {
  RECERR result = REC_OK;
  if (!FirstVisit(folder, walked)) return result;
  for (const auto& entry : SortedEntries(folder)) {
    const std::string path = entry.path().string();
    std::error_code error;
    if (entry.is_directory(error)) {
      KeepWorst(result, LoadTemplateFolder(path, root_length, list, walked));
    } else if (HasExtension(path, kTemplateExtension)) {
      KeepWorst(result, LoadInto(path, path.substr(root_length), list));
    }
    if (Failed(result)) return result;
  }
  return result;
}

// A side file's failure, else the templates' result: their warning stays unless the side file failed.
RECERR WithSideFile(RECERR templates, RECERR side_file) { return Failed(side_file) ? side_file : templates; }

RECERR LoadFolder(const std::string& folder, bool load_settings, TemplateList& list) {
  WalkedFolders walked;
  RECERR result = LoadTemplateFolder(folder, AsFolder(folder).size(), list, walked);
  if (load_settings && !Failed(result)) {
    const std::string settings = folder + kSettingsFileName;
    if (FileExists(settings)) result = WithSideFile(result, LoadSettingsFile(settings));
  }
  if (Failed(result)) return result;
  const std::string data_rules = folder + kDataRulesFileName;
  return FileExists(data_rules) ? WithSideFile(result, LoadDataRules(data_rules)) : result;
}

bool HasOnlySearchableAnchors(const CFormTemplate& loaded) {
  return std::ranges::all_of(loaded.anchorZones, [](const CZone* zone) {
    const ANCHOR_CONTENT content = zone->GetAnchorInfo()->GetType();
    return content == AC_TEXT || content == AC_BARCODE || content == AC_LETTERS;
  });
}

}  // namespace

RECERR SaveFormTemplate(CPage& page, const char* path) {
  if (!HasAnchorZone(page)) MakeBitmapAnchors(page);
  return UserZoneSaveZones(page, path);
}

RECERR LoadFormTemplate(const char* path, const char* name, bool letters_to_text, CFormTemplate** loaded) {
  *loaded = nullptr;
  std::unique_ptr<CPage> page = MakeTemplatePage();
  if (!page) return SetError(MEM_NOMEMORY_ERR);
  // A warning, such as a zone clipped to the page, comes back with the template that it describes.
  const RECERR zones = UserZoneLoadZones(*page, path);
  if (Failed(zones)) return zones;
  if (letters_to_text) LetterAnchorsToText(*page);
  auto made = std::make_unique<CFormTemplate>();
  if (const RECERR result = made->Init(page.get()); result != REC_OK) return result;
  const std::string_view given = name ? std::string_view(name) : FileNameOf(path);
  made->name = ToUtf16(WithoutLastExtension(given));
  *loaded = made.release();
  return zones;
}

RECERR LoadFormTemplateLibrary(const char* path, bool load_settings, std::vector<CFormTemplate*>* loaded) {
  loaded->clear();
  if (!path) return SetError(API_PARAMETER_ERR, "pTmplLib");
  const SectionLock lock(Section::kTemplateLibraries);
  TemplateList list;
  RECERR result = REC_OK;
  try {
    if (IsFolder(path)) {
      result = LoadFolder(path, load_settings, list);
    } else if (FileExists(path)) {
      result = LoadArchive(path, load_settings, list);
    } else {
      result = SetError(FILE_NOTFOUND_ERR, path);
    }
  } catch (const std::bad_alloc&) {
    FreeTemplates(list);
    return SetError(API_INTERNAL_ERR);
  }
  if (result == FILE_NOMORE_WARN) result = REC_OK;
  if (list.empty() && !Failed(result)) result = API_FILEFORMAT_ERR;
  if (!Failed(result) && !std::ranges::all_of(list, [](const auto* entry) { return HasOnlySearchableAnchors(*entry); }))
    result = IMG_ANCHORCONTENT_ERR;
  if (Failed(result)) {
    FreeTemplates(list);
    return SetError(result, path);
  }
  *loaded = std::move(list);
  // A warning of a template, such as a zone clipped to the page, comes back with the library.
  return result == REC_OK ? REC_OK : SetError(result, path);
}

TemplateNameParts SplitTemplateName(std::u16string_view name) {
  const std::optional<int> page = NumericExtension(name);
  if (!page) return {std::u16string(FileNamePart(name)), 0};
  std::u16string_view form = name.substr(0, name.rfind(u'.'));
  const size_t separator = form.find_last_of(u"/\\");
  if (separator != std::u16string_view::npos && separator >= 1) form = form.substr(0, separator);
  return {std::u16string(FileNamePart(form)), *page};
}

int TemplatePageNumber(std::u16string_view name) { return NumericExtension(name).value_or(-1); }

}  // namespace velmora
