/*
 * Builds the list of code pages at start and answers lookups by id, name or Windows number from
 * it. StartCodePages appends the built-in pages first, so that their position is their id, then
 * the loaded ones, and only then fills the listing order and creates the two settings, which need
 * the complete list. AppendCodePage gives each page its id and its table from bytes to characters.
 * Lookups read the list without a lock. StopCodePages releases settings and pages, after which the
 * active page reads as UTF-8.
 */
#include "text/code_pages/code_page_table.h"

#include <velmora/errors.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "support/paths.h"
#include "support/settings/tree.h"
#include "support/text.h"
#include "support/zip.h"
#include "text/code_pages/cjk_code_page.h"
#include "text/code_pages/set_file.h"
#include "text/outputs.h"

static_assert(sizeof(CHR_CP_INFO) == 120);

namespace velmora {
namespace {

struct BuiltInPage {
  const char* name;
  const char* description;
  CODEPAGE_TYPE kind;
  uint32_t windows_id = 0;
  uint32_t gdi_charset = CHR_NO_GDI_CHARSET;
  const char* script_suffix = "";
};

// The position is the page's id, so it has to agree with the CODEPAGE_ constants and, for the
// one-byte pages, with the columns of cp_bytes. An entry put in the middle would shift the later
// pages onto the wrong data.
constexpr BuiltInPage kBuiltInPages[] = {
    {"Code Page 437", "DOS Latin US    ", CODEPAGE_TYPE_DOS, 437},
    {"Roman 8", "For HP printers ", CODEPAGE_TYPE_OTHER},
    {"Windows ANSI", "Code Page 1252  ", CODEPAGE_TYPE_WINDOWS, 1252, 0},
    {"Greek-ELOT", "DOS Greek       ", CODEPAGE_TYPE_DOS},
    {"Greek-MEMOTEK", "DOS Greek       ", CODEPAGE_TYPE_DOS},
    {"Windows Greek", "Code Page 1253  ", CODEPAGE_TYPE_WINDOWS, 1253, 161, "Greek"},
    {"Windows Eastern", "Code Page 1250  ", CODEPAGE_TYPE_WINDOWS, 1250, 238, "CE"},
    {"Windows Turkish", "Code Page 1254  ", CODEPAGE_TYPE_WINDOWS, 1254, 162, "Tur"},
    {"Windows Baltic", "Code Page 1257  ", CODEPAGE_TYPE_WINDOWS, 1257, 186, "Baltic"},
    {"Windows Cyrillic", "Code Page 1251  ", CODEPAGE_TYPE_WINDOWS, 1251, 204, "Cyr"},
    {"Inso Latin 2", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"Inso Greek 7", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"Inso Cyrillic 5", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"Bit7 for RTF", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"Macintosh", "MAC Western     ", CODEPAGE_TYPE_MAC, 10000, 0},
    {"Mac INSO Latin 2", "MAC CE          ", CODEPAGE_TYPE_MAC, 0, 238},
    {"Mac Central EU", "PT 202          ", CODEPAGE_TYPE_MAC, 10029, 238},
    {"Mac Primus CEu", "MAC CE          ", CODEPAGE_TYPE_MAC, 0, 238},
    {"Unicode", "multilingual    ", CODEPAGE_TYPE_UNICODE, 1200},
    {"WordPerfect", "multilingual    ", CODEPAGE_TYPE_UNICODE},
    {"Hyper", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"Mirdo-Vossel", "Special CodePage", CODEPAGE_TYPE_SPECIAL},
    {"WordPerfect Old", "multilingual    ", CODEPAGE_TYPE_UNICODE},
    {"WordPerfect No", "multilingual    ", CODEPAGE_TYPE_UNICODE},
    {"UTF-8", "multilingual    ", CODEPAGE_TYPE_UNICODE, 65001},
};

// The built-in pages whose values have 16 bits, from CODEPAGE_UNICODE on.
struct WideForm {
  uint8_t max_bytes;
  uint8_t eos_length;
  uint8_t lead_byte = 0;
};
// Indexed by id minus CODEPAGE_UNICODE, so it needs an entry for each built-in page from there to
// the last, in the same order. WordPerfect comes second and gets {4, 1, 0xF0}: at most four bytes,
// a terminator of one byte, and 0xF0 around its long form.
constexpr WideForm kWideForms[] = {{2, 2}, {4, 1, 0xF0}, {2, 2}, {2, 2}, {4, 1, 0xC0}, {2, 2}, {3, 1}};

// CODEPAGE_TYPE_SPECIAL is absent, so pages of that kind are not listed, though they can be found
// by id or name.
constexpr CODEPAGE_TYPE kEnumerationOrder[] = {CODEPAGE_TYPE_WINDOWS, CODEPAGE_TYPE_DOS, CODEPAGE_TYPE_MAC,
                                               CODEPAGE_TYPE_UNICODE, CODEPAGE_TYPE_CJK, CODEPAGE_TYPE_OTHER};
constexpr int kEmptySlot = -1;
constexpr const char* kAutoName = "Auto";
constexpr const char* kActiveKey = "Kernel.Chr.CodePage";
constexpr const char* kDefaultKey = "Kernel.Chr.CodePage.Default";

// Never destroyed, as a host may stop the library from a destructor of its own.
std::deque<CodePage>& pages = *new std::deque<CodePage>;
// Their names are known only once the pages are, so the two settings live from start to stop.
CIntSettingData* active_page = nullptr;
CIntSettingData* default_page = nullptr;
thread_local int enumeration_cursor = 0;

// A one-byte page reads the column of cp_bytes that has its own id. UTF-8 shares the Unicode
// values, because its bytes are computed and not looked up.
uint16_t ValueIn(int id, const CHR_CHAR_INFO& row) {
  switch (id) {
    case CODEPAGE_UNICODE:
    case CODEPAGE_UTF8: return row.unicode;
    case CODEPAGE_WORDPERFECT:
    case CODEPAGE_WORDPERFECT_OLD:
    case CODEPAGE_WORDPERFECT_NO: return row.wp_code;
    case CODEPAGE_HYPER: return static_cast<uint16_t>(row.hyper_code);
    case CODEPAGE_MIRDO_VOSSEL: return row.mv_code;
    default: return row.cp_bytes[id];
  }
}

void AppendBuiltInPage(int id) {
  const BuiltInPage& built_in = kBuiltInPages[id];
  CodePage page(built_in.name, built_in.description, built_in.kind, built_in.windows_id);
  page.info.gdi_charset = built_in.gdi_charset;
  CopyText(page.info.script_suffix, CHR_CP_NAME_SIZE, built_in.script_suffix);
  std::ranges::transform(CharacterRows(), page.map.value.begin(), [&](const auto& row) { return ValueIn(id, row); });
  if (id >= CODEPAGE_UNICODE) {
    const WideForm& form = kWideForms[id - CODEPAGE_UNICODE];
    page.map.unit_size = 2;
    page.map.max_bytes = form.max_bytes;
    page.map.eos_length = form.eos_length;
    page.map.lead_byte = form.lead_byte;
  }
  AppendCodePage(page);
}

// A byte that also serves as a look-alike reads as the character with the smallest Unicode value.
void FillByteToRow(CHR_CP_MAP& map) {
  map.byte_to_row.fill(kNoCharacter);
  if (map.unit_size != 1) return;
  map.byte_to_row[0] = 0;
  // Values index byte_to_row, so on a one-byte page they must stay below 256. A character the page
  // lacks has the value 0 and competes for byte 0; row 0, set as owner above, keeps that byte
  // unless the other's Unicode value is smaller.
  for (int index = kCharacterCount - 1; index > 0; --index) {
    uint16_t& owner = map.byte_to_row[map.value[index]];
    if (owner == kNoCharacter || CharacterAt(index).unicode < CharacterAt(owner).unicode)
      owner = static_cast<uint16_t>(index);
  }
}

// `start` holds the file's first bytes, as far as the window of its header.
void ChrAddCJKCodepage(const std::string& path, std::string_view start) {
  auto converter = std::make_shared<const CJKCodepage>(path);
  CJKCodepage::Header header;
  if (!converter->ReadHeader(start, header)) return;
  CodePage page(header.name, header.description, CODEPAGE_TYPE_CJK, header.ms_id);
  page.map.converter = std::move(converter);
  // Zero marks a page without values: FillByteToRow leaves its byte table empty, and ChrGetCPInfo
  // reports 0 as its longest character. The terminator length keeps the default of 1.
  page.map.unit_size = page.map.max_bytes = 0;
  AppendCodePage(page);
}

void ChrLoadCJKArchive() {
  const SavedError saved;  // the archive is optional
  const std::string archive = RmGetDataPath() + "recogn.cjkz";
  // Each header is read through the one opening of the archive.
  for (const auto& [member, start] : ReadZipMemberStarts(archive, CJKCodepage::kHeaderWindowBytes)) {
    ChrAddCJKCodepage(JoinPath(archive, member),
                      std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
  }
}

// The slot in a page does not describe that page: page n holds the id of the nth page to be
// listed. Windows pages come first, so pages[0] gets 2, Windows ANSI, and pages[1] gets 5, Windows
// Greek. A page has one kind and so fills at most one slot, which keeps the iterator within the
// list. Slots left over stay kEmptySlot and end the listing.
void FillEnumerationSlots() {
  auto slot = pages.begin();
  for (const CODEPAGE_TYPE kind : kEnumerationOrder) {
    for (const CodePage& page : pages) {
      if (page.info.kind == kind) (slot++)->info.enumeration_slot = page.map.id;
    }
  }
  enumeration_cursor = 0;
}

// Null when the host has taken the key for a setting of another type.
CIntSettingData* AddPageSetting(const char* key, int default_id, std::span<const NamedValue> names) {
  auto record = std::make_unique<CIntSettingData>(0, default_id, STS_ENUM, CEnumType(names));
  return dynamic_cast<CIntSettingData*>(StsManRoot().AddChildNode(key, std::move(record))->GetSetting());
}

void DeleteSetting(CIntSettingData*& setting) {
  if (!setting) return;
  // The variable becomes null before the node is deleted, so the getters fall back to their
  // defaults and do not follow a dangling pointer.
  CStsTreeNode* node = std::exchange(setting, nullptr)->GetContainingNode();
  node->GetParentNode()->DeleteChildNode(node);
}

// Blanks have to go before the search, or "Code Page" would not contain the long form. "Code Page
// 1252  " becomes "codepage1252" and then "cp1252", the same as "CP-1252". The search may resume
// at the replacement, since "cp" cannot begin another "codepage".
std::string ComparableName(std::string_view name) {
  constexpr std::string_view kLongForm = "codepage";
  std::string key = ToAsciiLower(name);
  std::erase_if(key, [](char c) { return c == ' ' || c == '-' || c == '_'; });
  for (size_t at = key.find(kLongForm); at != std::string::npos; at = key.find(kLongForm, at)) {
    key.replace(at, kLongForm.size(), "cp");
  }
  return key;
}

}  // namespace

CodePage::CodePage(std::string_view name, std::string_view description, CODEPAGE_TYPE kind, uint32_t windows_id) {
  CopyText(info.name, CHR_CP_NAME_SIZE, name);
  CopyText(info.description, CHR_CP_NAME_SIZE, description);
  info.kind = kind;
  info.gdi_charset = CHR_NO_GDI_CHARSET;
  info.windows_id = windows_id;
  info.enumeration_slot = kEmptySlot;
}

void AppendCodePage(const CodePage& page) {
  // The links must point into the stored copy and not into the argument. A deque leaves its
  // elements in place when it grows at the end, so these pointers, and those from ChrGetCPMap,
  // last until StopCodePages.
  CodePage& added = pages.emplace_back(page);
  added.info.map = &added.map;
  added.map.row = &added.info;
  added.map.id = CodePageCount() - 1;
  FillByteToRow(added.map);
}

RECERR StartCodePages() {
  for (int id = 0; id < std::ssize(kBuiltInPages); ++id) AppendBuiltInPage(id);
  ChrLoadCharacterSets();
  ChrLoadCJKArchive();
  FillEnumerationSlots();

  std::vector<NamedValue> names;
  for (const CodePage& page : pages) names.push_back({page.info.name, page.map.id});
  default_page = AddPageSetting(kDefaultKey, CODEPAGE_UTF8, names);
  // Added after the default setting is made, so "Auto" is offered for the active page only. It
  // stands for the default, which therefore has to be a real page.
  names.push_back({kAutoName, CODEPAGE_AUTO});
  active_page = AddPageSetting(kActiveKey, CODEPAGE_AUTO, names);
  return default_page && active_page ? REC_OK : SetError(API_INTERNAL_ERR, kActiveKey);
}

void StopCodePages() {
  DeleteSetting(default_page);
  DeleteSetting(active_page);
  pages.clear();
}

int CodePageCount() { return static_cast<int>(pages.size()); }

const CHR_CP_MAP* ChrGetCPMap(int id) { return id >= 0 && id < CodePageCount() ? &pages[id].map : nullptr; }

bool ChrMatchCodePageName(std::string_view a, std::string_view b) { return ComparableName(a) == ComparableName(b); }

}  // namespace velmora

using namespace velmora;

int ChrGetDefaultCP() { return default_page ? default_page->GetValue() : CODEPAGE_UTF8; }

bool ChrActCPIsAuto() { return !active_page || active_page->GetValue() == CODEPAGE_AUTO; }

// ChrActCPIsAuto is also true when the setting is null, so active_page needs no test of its own
// here.
int ChrGetActCP() { return ChrActCPIsAuto() ? ChrGetDefaultCP() : active_page->GetValue(); }

RECERR ChrSetActCP(int id) {
  if (!active_page || (id != CODEPAGE_AUTO && !ChrGetCPMap(id))) return API_PARAMETER_ERR;
  active_page->SetValue(id);
  return REC_OK;
}

RECERR ChrFindCodePage(const char* name, int* id) {
  // CODEPAGE_AUTO is the answer for an empty name or "Auto", but also stays in place when nothing
  // matches; only the result tells the two apart.
  Store(id, CODEPAGE_AUTO);
  if (ViewOf(name).empty() || ChrMatchCodePageName(name, kAutoName)) return REC_OK;
  // All names are tried before the first description, so a description cannot hide another page's
  // name. Among equal texts the lowest id wins: "DOS Greek" describes pages 3 and 4, and the
  // search reaches 3, Greek-ELOT, first.
  for (const auto field : {&CHR_CP_INFO::name, &CHR_CP_INFO::description}) {
    for (const CodePage& page : pages) {
      if (!ChrMatchCodePageName(name, page.info.*field)) continue;
      Store(id, page.map.id);
      return REC_OK;
    }
  }
  return CHR_RANGE_ERR;
}

// The row handed out lies in the table itself and is valid until StopCodePages. When no page has
// the number, neither output is written, unlike in ChrFindCodePage.
RECERR ChrFindCodePageByMSID(uint32_t windows_id, int* id, const CHR_CP_INFO** row) {
  // The appended pages come first, so that a *.set file can replace a built-in one.
  for (int step = 0; step < CodePageCount(); ++step) {
    const CodePage& page = pages[(CODEPAGE_WORDPERFECT_OLD + step) % CodePageCount()];
    if (page.info.windows_id != windows_id) continue;
    Store(id, page.map.id);
    Store(row, &page.info);
    return REC_OK;
  }
  return CHR_RANGE_ERR;
}

RECERR ChrGetCPInfo(int id, char* name, size_t name_capacity, char* description, size_t description_capacity,
                    CODEPAGE_TYPE* kind, size_t* max_bytes, size_t* eos_length) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  if (!map) return API_PARAMETER_ERR;
  if (name) CopyText(name, static_cast<ptrdiff_t>(name_capacity), map->row->name);
  if (description) CopyText(description, static_cast<ptrdiff_t>(description_capacity), map->row->description);
  Store(kind, map->row->kind);
  Store(max_bytes, map->max_bytes);
  Store(eos_length, map->eos_length);
  return REC_OK;
}

RECERR ChrGetActCPInfo(char* name, size_t name_capacity, char* description, size_t description_capacity,
                       CODEPAGE_TYPE* kind, size_t* max_bytes, size_t* eos_length) {
  return ChrGetCPInfo(ChrGetActCP(), name, name_capacity, description, description_capacity, kind, max_bytes,
                      eos_length);
}

RECERR ChrGetCPInfoStruc(int id, CHR_CP_INFO* row) {
  if (!ChrGetCPMap(id)) return API_PARAMETER_ERR;
  Store(row, pages[id].info);
  return REC_OK;
}

RECERR ChrGetfirstSet(char* name, size_t capacity, INTBOOL* is_unicode) {
  // One before the first slot, because ChrGetnextSet advances before it reads.
  enumeration_cursor = -1;
  return ChrGetnextSet(name, capacity, is_unicode);
}

RECERR ChrGetnextSet(char* name, size_t capacity, INTBOOL* is_unicode) {
  // The cursor stops at the page count, so calls after the end keep giving CHR_NOMORE_WARN and an
  // empty name. The slot read next holds an id, not a position in the listing.
  if (enumeration_cursor < CodePageCount()) ++enumeration_cursor;
  const int id = enumeration_cursor < CodePageCount() ? pages[enumeration_cursor].info.enumeration_slot : kEmptySlot;
  if (name) CopyText(name, static_cast<ptrdiff_t>(capacity), id == kEmptySlot ? "" : pages[id].info.name);
  Store(is_unicode, id != kEmptySlot && pages[id].info.kind == CODEPAGE_TYPE_UNICODE);
  return id == kEmptySlot ? CHR_NOMORE_WARN : REC_OK;
}

size_t ChrGetEOSLength(int id) { return ChrGetCPMap(id) ? pages[id].map.eos_length : 0; }

size_t ChrGetActEOSLength() { return ChrGetEOSLength(ChrGetActCP()); }
