// The calls that configure spell checking, name and edit user dictionaries, and list the dictionaries.
#include <velmora/errors.h>
#include <velmora/spelling.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/api_call.h"
#include "engine/spell_setup.h"
#include "spell/service.h"
#include "spell/spell.h"
#include "spell/spell_settings.h"
#include "support/critical_section.h"
#include "support/file.h"
#include "support/settings/collection.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Longer names are cut to these lengths, not refused, when the user dictionary is set.
constexpr size_t kFileNameLimit = 4095;
constexpr size_t kSectionNameLimit = 63;
constexpr const char* kListCodePage = "Windows ANSI";
// Bits 8 to 16: the flags that let an item be added without a word, see kRecAddItemUDU8.
constexpr uint32_t kPlaceholderBits = 0x1FF00;
// Room for one item, in UTF-16 units, when a list is added to the open dictionary.
constexpr size_t kItemUnits = 4096;

// The service's save style for the style of the interface.
int ServiceStyle(int style) {
  // A style that is not listed is not refused: it goes to the service as 0.
  switch (style) {
    case UD_SAVE_AS_LOADED: return 3;
    case UD_SAVE_LIST_8BIT: return 1;
    case UD_SAVE_LIST_UNICODE: return 2;
    default: return 0;
  }
}

// Runs an operation on the collection's open user dictionary.
template <class Operation>
RECERR OnMaintenance(Operation&& operation) {
  // Held until the operation has returned. Opening and closing take the same section, so the
  // dictionary cannot be released by another thread while it is in use here.
  const SectionLock section(Section::kCollections);
  // The session is the current one, not a parameter. It has to be known to exist before
  // CurrentSpellSession is asked for.
  if (!SessionData(RmGetSID())) return ApiCall::Unrecorded(API_NOTINIT_ERR);
  const HDICT dictionary = CurrentSpellSession().maintenance;
  // No dictionary is open before kRecOpenMaintenanceUD has succeeded and after
  // kRecCloseMaintenanceUD, so each editing call made then ends here.
  if (!dictionary) {
    ApiCall::Complain("Return 0x%x: no user dictionary is open", CHK_PARAMETER_ERR);
    return CHK_PARAMETER_ERR;
  }
  return operation(dictionary);
}

// The UTF-8 room for the text that a host's buffer of `units` UTF-16 units takes: a few bytes a unit, but no more than
// the longest name that these calls give could need, so that a host that overstates its buffer costs no memory.
constexpr size_t kUtf8BytesPerUnit = 4;
// With this limit the largest room is (65536 + 1) * 4 = 262148 bytes.
constexpr size_t kLongestNameUnits = size_t{1} << 16;

std::string Utf8Room(size_t units) {
  // A buffer of 64 units gets 65 * 4 = 260 bytes. Taking the smaller size before multiplying also
  // keeps a huge size from overflowing, and the added unit means that even a size of 0 gives a
  // buffer that is not empty. The zeros matter: a buffer nobody wrote to reads as an empty text.
  return std::string((std::min(units, kLongestNameUnits) + 1) * kUtf8BytesPerUnit, '\0');
}

// A host's buffer size as CopyText takes it; a size past the largest signed one is as good as that.
ptrdiff_t Units(size_t size) { return static_cast<ptrdiff_t>(std::min<size_t>(size, PTRDIFF_MAX)); }

// Lets a call that gives an 8-bit text serve a wide one: get fills a UTF-8 buffer, which is then
// converted into the host's.
template <class Get>
RECERR WideText(WCHAR* buffer, size_t size, Get get) {
  std::string text = Utf8Room(size);
  // A null buffer is passed on as null, so the 8-bit call sees the same request as the host made.
  const RECERR result = get(buffer ? text.data() : nullptr, text.size());
  // The string is as long as its room, so the view is taken from c_str() to end at the first zero;
  // otherwise the zeros behind the text would be converted too. After a failure the host's buffer
  // stays untouched.
  if (buffer && !Failed(result)) CopyText(buffer, Units(size), std::string_view(text.c_str()));
  return result;
}

// The languages that kRecGetNextSpellLanguage has given.
std::mutex spell_language_lock;
// One record for the whole process, guarded by the lock above: there is one walk, not one for each
// session, and starting it anew restarts it for everybody. The extra slots make room for numbers
// below zero, as slot = language + 3.
std::array<bool, LANG_SIZE + 4> languages_given{};

// Walks the dictionaries but gives each language once, however many dictionaries it has. A call
// goes on through the service's list until it meets a language not given since the walk began, so
// a call with first set has to come before the others. The service's own result ends the walk and
// is returned unchanged.
RECERR NextSpellLanguage(LANGUAGES* language, bool first) {
  const std::lock_guard lock(spell_language_lock);
  if (first) languages_given.fill(false);
  DICTDESC description{};
  RECERR result = first ? ChkGetFirstLangDict(&description, nullptr) : ChkGetNextLangDict(&description);
  for (; result == REC_OK; result = ChkGetNextLangDict(&description)) {
    if (description.kind != 1) continue;
    // Language -3 takes slot 0. Anything lower turns into a huge unsigned number, which the range
    // test below skips together with numbers that are too high.
    const size_t slot = static_cast<size_t>(description.language + 3);
    if (slot >= languages_given.size() || languages_given[slot]) continue;
    // Marked even if the host passed no output, so the walk moves on either way.
    languages_given[slot] = true;
    if (language) *language = static_cast<LANGUAGES>(description.language);
    ApiCall::Detail("lang=%i, dictype=%i", description.language, description.kind);
    return REC_OK;
  }
  return result;
}

// Gives one dictionary a call, with no filtering. Both outputs are optional, and at the end of the
// list or after an error they are left as they were.
RECERR VerticalDictionary(LANGUAGES* language, char* name, bool first) {
  DICTDESC description{};
  uint32_t id = 0;
  const RECERR result =
      first ? ChkGetFirstLangExtDict(&description, &id, nullptr) : ChkGetNextLangExtDict(&description, &id);
  if (result == CHK_NOMORE_WARN) ApiCall::Detail("No more vertical dictionary");
  if (result != REC_OK) return result;
  if (language) *language = static_cast<LANGUAGES>(description.language);
  if (name) {
    // The host's buffer must have REC_VERTICAL_NAME_SIZE bytes, since all of them are written.
    // Copying at most one byte less than that keeps the last zero, so a longer description is cut
    // and still terminated.
    std::memset(name, 0, REC_VERTICAL_NAME_SIZE);
    std::memcpy(name, description.description, strnlen(description.description, REC_VERTICAL_NAME_SIZE - 1));
  }
  ApiCall::Detail(first ? "lang=%i, dictype=%i, name=%s);" : "lang=%i, dictype=%i, name=%s", description.language,
                  description.kind, description.description);
  return REC_OK;
}

// The item walk of the collection's user dictionary, which the plain and the replacement-word calls share.
void TraceItem(const WCHAR* item, const int* attributes) {
  // The attributes are optional in the calls that come here; without them the trace shows 0.
  ApiCall::Detail("pUDItem=%S, itemattrib=%x", item, attributes ? *attributes : 0);
}

// Starts the walk over a section's items. NextItem gets only the dictionary and no position, so
// where the walk stands is kept behind the Chk calls, and this one has to come first.
RECERR FirstItem(const char* section, WCHAR* item, size_t size, int* attributes) {
  return OnMaintenance([&](HDICT dictionary) {
    const RECERR result = ChkGetFirstUDWord(dictionary, section, item, size, attributes, nullptr);
    // The item is read for the trace only after REC_OK; with another result the buffer need not
    // hold a terminated text.
    if (result == REC_OK) TraceItem(item, attributes);
    return result;
  });
}

RECERR NextItem(WCHAR* item, size_t size, int* attributes) {
  return OnMaintenance([&](HDICT dictionary) {
    const RECERR result = ChkGetNextUDWord(dictionary, item, size, attributes);
    if (result == REC_OK) TraceItem(item, attributes);
    return result;
  });
}

}  // namespace

// ---- What recognition checks ----

RECERR kRecSetSpellLanguage(int sid, LANGUAGES SpellLang) {
  return ApiCall(sid, "sid=%i, SpellLang=%i", sid, SpellLang).Run([&]() -> RECERR {
    // Tested before the setting is written, as there must be a session for the value to belong to.
    if (!SessionData(sid)) return ApiCall::Unrecorded(API_NOTINIT_ERR);
    // Stored without asking whether there is a dictionary for the language.
    sts_SpellLang = static_cast<int>(SpellLang);
    return REC_OK;
  });
}

// The first cast reads the setting as its integer, the second turns that into the enumeration.
RECERR kRecGetSpellLanguage(int sid, LANGUAGES* pSpellLang) {
  return ApiCall(sid, "sid=%i, pSpellLang=%p", sid, pSpellLang).Needs(pSpellLang).Run([&] {
    *pSpellLang = static_cast<LANGUAGES>(static_cast<int>(sts_SpellLang));
    ApiCall::Detail("SpellLang=%i", *pSpellLang);
  });
}

RECERR kRecSetSpell(int sid, INTBOOL bEnable) {
  // Any value but 0 switches it on; kRecGetSpell then gives back exactly 1.
  return ApiCall(sid, "sid=%i, bChksubsystem=%i", sid, bEnable).Run([&] { sts_SpellEnabled = bEnable != 0; });
}

RECERR kRecGetSpell(int sid, INTBOOL* pEnable) {
  return ApiCall(sid, "sid=%i, pEnable=%p", sid, pEnable).Needs(pEnable).Run([&] {
    *pEnable = sts_SpellEnabled ? 1 : 0;
    ApiCall::Detail("Enable=%i", *pEnable);
  });
}

RECERR kRecSetSpellCorrection(int sid, INTBOOL bCorrection) {
  return ApiCall(sid, "sid=%i, bCorrection=%i", sid, bCorrection).Run([&] {
    sts_SpellCorrectionEnabled = bCorrection != 0;
  });
}

RECERR kRecGetSpellCorrection(int sid, INTBOOL* pCorrection) {
  return ApiCall(sid, "sid=%i, pCorrection=%p", sid, pCorrection).Needs(pCorrection).Run([&] {
    *pCorrection = sts_SpellCorrectionEnabled ? 1 : 0;
    ApiCall::Detail("Correction=%i", *pCorrection);
  });
}

// Sets the file and section of the user dictionary, and marks the session for a reload only when
// something really changes, so a host may repeat the call for each page at no cost. A null or
// empty file name switches the dictionary off.
RECERR kRecSetUserDictionaryU8(int sid, const char* pFilename, const char* pDefaultSection) {
  return ApiCall(sid, "sid=%i, pFilename=%s, pDefaultSection=%s", sid, pFilename, pDefaultSection).Run([&]() -> RECERR {
    // Covers the settings and the reload mark together, so that no call under this section sees
    // one without the other.
    const SectionLock section(Section::kCollections);
    if (!SessionData(sid)) return ApiCall::Unrecorded(API_NOTINIT_ERR);
    SpellSession& session = CurrentSpellSession();
    // Null and empty mean the same from here on. The comparisons below use the cut texts, which
    // are also what is stored, so an overlong name given twice counts as unchanged.
    const std::string file = pFilename ? std::string(pFilename).substr(0, kFileNameLimit) : "";
    const std::string wanted = pDefaultSection ? std::string(pDefaultSection).substr(0, kSectionNameLimit) : "";
    if (file.empty()) {
      // The mark is set before the name is cleared, because this test needs the old one. If there
      // was no dictionary there is nothing to reload. The section passed along is ignored.
      if (!sts_UserDictionaryFileName.is_empty()) session.reload = true;
      sts_UserDictionaryFileName = "";
      sts_UserDictionaryDefSection = "";
      return REC_OK;
    }
    // Recognition would fail on every page with a dictionary that it cannot read.
    if (!FileExists(file)) return SetError(FILE_NOTFOUND_ERR, file);
    // A new file is stored with its section in one go, even if the section is the same as before.
    if (file != sts_UserDictionaryFileName.Get()) {
      sts_UserDictionaryFileName = file;
      sts_UserDictionaryDefSection = wanted;
      session.reload = true;
      return REC_OK;
    }
    // The same file with another section: this alone also calls for a reload.
    if (wanted != sts_UserDictionaryDefSection.Get()) {
      sts_UserDictionaryDefSection = wanted;
      session.reload = true;
    }
    return REC_OK;
  });
}

// The calls ending in A pass their texts on unchanged to the U8 ones.
RECERR kRecSetUserDictionaryA(int sid, const char* pFilename, const char* pDefaultSection) {
  return kRecSetUserDictionaryU8(sid, pFilename, pDefaultSection);
}

RECERR kRecSetUserDictionaryW(int sid, const WCHAR* pFilename, const WCHAR* pDefaultSection) {
  return kRecSetUserDictionaryU8(sid, Utf8Str(pFilename), Utf8Str(pDefaultSection));
}

// Either text can be left out by a null buffer or a size of 0; the other one is still given.
RECERR kRecGetUserDictionaryU8(int sid, char* pFilename, size_t iSize1, char* pDefaultSection, size_t iSize2) {
  return ApiCall(sid, "sid=%i, pFilename=%p, iSize1=%i, pDefaultSection=%p, iSize2=%i", sid, pFilename, iSize1,
                 pDefaultSection, iSize2)
      .Run([&] {
        if (pFilename && iSize1) CopyText(pFilename, Units(iSize1), sts_UserDictionaryFileName.Get());
        if (pDefaultSection && iSize2) {
          CopyText(pDefaultSection, Units(iSize2), sts_UserDictionaryDefSection.Get());
        }
        ApiCall::Detail("pFilename=%s, pDefaultSection=%s", sts_UserDictionaryFileName.Get(),
                        sts_UserDictionaryDefSection.Get());
      });
}

RECERR kRecGetUserDictionaryA(int sid, char* pFilename, size_t iSize1, char* pDefaultSection, size_t iSize2) {
  return kRecGetUserDictionaryU8(sid, pFilename, iSize1, pDefaultSection, iSize2);
}

// Fetches both texts as UTF-8 and converts them. Utf8Room is never empty, so the inner call fills
// both buffers, and what the host left out is dropped only afterwards.
RECERR kRecGetUserDictionaryW(int sid, WCHAR* pFilename, size_t iSize1, WCHAR* pDefaultSection, size_t iSize2) {
  std::string file = Utf8Room(iSize1), section = Utf8Room(iSize2);
  const RECERR result = kRecGetUserDictionaryU8(sid, file.data(), file.size(), section.data(), section.size());
  // Nothing has been written to the host's buffers up to here, so they stay as they were after a
  // failure.
  if (Failed(result)) return result;
  // Taken from c_str() to end at the text's own zero and not at the end of the room.
  if (pFilename && iSize1) CopyText(pFilename, Units(iSize1), std::string_view(file.c_str()));
  if (pDefaultSection && iSize2) {
    CopyText(pDefaultSection, Units(iSize2), std::string_view(section.c_str()));
  }
  return result;
}

// Tests a word against a dictionary file without a session: the file is loaded for this one call
// and released again. The dictionary open for editing plays no part, so changes not yet saved to
// the file are not seen.
RECERR kRecTestWordUDU8(const char* pFilename, const char* pDefaultSection, const WCHAR* pWord, int* pEditDist) {
  return ApiCall("pFilename=%s, pDefaultSection=%s, pWord=%S, pEditDist=%p", pFilename, pDefaultSection, pWord,
                 pEditDist)
      .Needs(pEditDist)
      .Run([&]() -> RECERR {
        HDICT dictionary = nullptr;
        if (const RECERR result = ChkLoadUserDict(pFilename, &dictionary, kListCodePage); Failed(result)) {
          return result;
        }
        // The result is kept and not returned at once, because the dictionary has to be released
        // whether or not the test worked. A null word is tested as an empty one.
        const RECERR result = ChkWordDirectUD(dictionary, pDefaultSection, pWord ? pWord : u"", pEditDist);
        ChkReleaseDict(dictionary);
        ApiCall::Detail("Result of test: %d\n", *pEditDist);
        return result;
      });
}

RECERR kRecTestWordUDA(const char* pFilename, const char* pDefaultSection, const WCHAR* pWord, int* pEditDist) {
  return kRecTestWordUDU8(pFilename, pDefaultSection, pWord, pEditDist);
}

RECERR kRecTestWordUDW(const WCHAR* pFilename, const WCHAR* pDefaultSection, const WCHAR* pWord, int* pEditDist) {
  return kRecTestWordUDU8(Utf8Str(pFilename), Utf8Str(pDefaultSection), pWord, pEditDist);
}

// ---- Editing ----

RECERR kRecOpenMaintenanceUD(int sid) {
  // Opens for editing the file that kRecSetUserDictionaryU8 stored, so that call has to come
  // first. The dictionary belongs to the session until it is closed or another is opened.
  return ApiCall(sid, "sid=%i", sid).Run([&]() -> RECERR {
    const SectionLock section(Section::kCollections);
    if (!SessionData(sid)) return ApiCall::Unrecorded(API_NOTINIT_ERR);
    SpellSession& session = CurrentSpellSession();
    HDICT opened = nullptr;
    const std::string file = sts_UserDictionaryFileName.Get();
    // Loading comes before the old dictionary is released: if it fails, the one that was open
    // stays open and usable.
    if (const RECERR result = ChkLoadUserDict(file.c_str(), &opened, kListCodePage); Failed(result)) return result;
    // The dictionary open before is given up for the new one.
    if (session.maintenance) ChkReleaseDict(session.maintenance);
    session.maintenance = opened;
    return REC_OK;
  });
}

RECERR kRecCloseMaintenanceUD(int sid) {
  return ApiCall(sid, "sid=%i", sid).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // The handle is forgotten whatever the release returns, so that no later call can use it;
      // such a call is answered with CHK_PARAMETER_ERR. No save is made here: a host that wants to
      // keep its changes calls kRecSaveUDU8 before.
      const RECERR result = ChkReleaseDict(dictionary);
      CurrentSpellSession().maintenance = nullptr;
      return result;
    });
  });
}

RECERR kRecSaveUDU8(int sid, const char* pFilename, int saveStyle) {
  return ApiCall(sid, "sid=%i, pFilename=%s, saveStyle=%i", sid, pFilename, saveStyle).Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      // No file name means nothing to write, which is a success, though only if a dictionary is
      // open, as OnMaintenance has checked that already.
      if (!pFilename) return REC_OK;
      const RECERR result = ChkSaveUD(dictionary, pFilename, ServiceStyle(saveStyle), kListCodePage);
      // Saving over the file that is set as the user dictionary marks the session for a reload, so
      // that the saved changes are picked up. The names are compared as text.
      if (!Failed(result) && sts_UserDictionaryFileName.Get() == pFilename) CurrentSpellSession().reload = true;
      return result;
    });
  });
}

RECERR kRecSaveUDA(int sid, const char* pFilename, int saveStyle) { return kRecSaveUDU8(sid, pFilename, saveStyle); }

RECERR kRecSaveUDW(int sid, const WCHAR* pFilename, int saveStyle) {
  return kRecSaveUDU8(sid, Utf8Str(pFilename), saveStyle);
}

RECERR kRecGetUDState(int sid, INTBOOL* pChanged) {
  return ApiCall(sid, "sid=%i, pChanged=%p", sid, pChanged).Needs(pChanged).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // Starts at 0 and is handed out after a failure too, so the host must look at the result
      // before it trusts the answer.
      int changed = 0;
      const RECERR result = ChkIsUDChanged(dictionary, &changed);
      *pChanged = changed;
      ApiCall::Detail("Changed=%i", changed);
      return result;
    });
  });
}

// Starts the walk over the sections of the open dictionary; kRecGetNextSectionUDU8 goes on with
// it. The service's result is passed through and tells the host when to stop.
RECERR kRecGetFirstSectionUDU8(int sid, char* pSection, size_t buflen) {
  return ApiCall(sid, "sid=%i, pSection=%p, buflen=%Iu", sid, pSection, buflen).Run([&] {
    return OnMaintenance([&](HDICT dictionary) { return ChkGetFirstUDSection(dictionary, pSection, buflen, nullptr); });
  });
}

RECERR kRecGetFirstSectionUDA(int sid, char* pSection, size_t buflen) {
  return kRecGetFirstSectionUDU8(sid, pSection, buflen);
}

// The buffer length counts UTF-16 units here and bytes in the 8-bit call; WideText makes up for
// the difference.
RECERR kRecGetFirstSectionUDW(int sid, WCHAR* pSection, size_t buflen) {
  return WideText(pSection, buflen, [&](char* text, size_t size) { return kRecGetFirstSectionUDU8(sid, text, size); });
}

RECERR kRecGetNextSectionUDU8(int sid, char* pSection, size_t buflen) {
  return ApiCall(sid, "sid=%i, pSection=%p, buflen=%Iu", sid, pSection, buflen).Run([&] {
    return OnMaintenance([&](HDICT dictionary) { return ChkGetNextUDSection(dictionary, pSection, buflen); });
  });
}

RECERR kRecGetNextSectionUDA(int sid, char* pSection, size_t buflen) {
  return kRecGetNextSectionUDU8(sid, pSection, buflen);
}

RECERR kRecGetNextSectionUDW(int sid, WCHAR* pSection, size_t buflen) {
  return WideText(pSection, buflen, [&](char* text, size_t size) { return kRecGetNextSectionUDU8(sid, text, size); });
}

RECERR kRecCreateEmptySectionU8(int sid, const char* pSectName) {
  return ApiCall(sid, "sid=%i, pSectName=%s", sid, pSectName).Run([&] {
    return OnMaintenance([&](HDICT dictionary) { return ChkCreateUDSection(dictionary, pSectName); });
  });
}

RECERR kRecCreateEmptySectionA(int sid, const char* pSectName) { return kRecCreateEmptySectionU8(sid, pSectName); }

RECERR kRecCreateEmptySectionW(int sid, const WCHAR* pSectName) {
  return kRecCreateEmptySectionU8(sid, Utf8Str(pSectName));
}

RECERR kRecDeleteSectionUDU8(int sid, const char* section) {
  return ApiCall(sid, "sid=%i, section=%s", sid, section).Run([&] {
    return OnMaintenance([&](HDICT dictionary) { return ChkDeleteUDSection(dictionary, section); });
  });
}

RECERR kRecDeleteSectionUDA(int sid, const char* section) { return kRecDeleteSectionUDU8(sid, section); }

RECERR kRecDeleteSectionUDW(int sid, const WCHAR* section) { return kRecDeleteSectionUDU8(sid, Utf8Str(section)); }

RECERR kRecSetSectionAttributesUD(int sid, const char* section, int sectattrib) {
  return ApiCall(sid, "sid=%i, section=%s, sectattrib=%x", sid, section, sectattrib).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // The attributes are a set of bits: the cast keeps the pattern, also when the host's int is
      // negative.
      return ChkSetSectionAttributes(dictionary, section, static_cast<uint32_t>(sectattrib));
    });
  });
}

RECERR kRecGetSectionAttributesUD(int sid, const char* section, int* psectattrib) {
  return ApiCall(sid, "sid=%i, section=%s, psectattrib=%p", sid, section, psectattrib).Needs(psectattrib).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // Set to 0 beforehand, because the value is handed out whatever the result is.
      uint32_t attributes = 0;
      const RECERR result = ChkGetSectionAttributes(dictionary, section, &attributes);
      *psectattrib = static_cast<int>(attributes);
      ApiCall::Detail("sectattrib=%i", *psectattrib);
      return result;
    });
  });
}

RECERR kRecGetSectionCount(int sid, int* pSectCount) {
  return ApiCall(sid, "sid=%i, pSectCount=%p", sid, pSectCount).Needs(pSectCount).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // The service counts in 64 bits, the interface in an int, hence the narrowing below.
      uint64_t count = 0;
      const RECERR result = ChkGetSectNum(dictionary, &count);
      *pSectCount = static_cast<int>(count);
      ApiCall::Detail("SectCount=%i", *pSectCount);
      return result;
    });
  });
}

RECERR kRecGetSectionU8(int sid, int nSectIndex, char* pSectName, size_t buflen) {
  return ApiCall(sid, "sid=%i, nSectIndex=%i, pSectName=%p, buflen=%i", sid, nSectIndex, pSectName, buflen).Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      // Has to be tested before the cast, which would turn -1 into the largest 64-bit index.
      // Indexes that are too high are left to the service.
      if (nSectIndex < 0) return CHK_NOSECTION_ERR;
      return ChkGetSect(dictionary, static_cast<uint64_t>(nSectIndex), pSectName, buflen);
    });
  });
}

RECERR kRecGetSectionA(int sid, int nSectIndex, char* pSectName, size_t buflen) {
  return kRecGetSectionU8(sid, nSectIndex, pSectName, buflen);
}

RECERR kRecGetSectionW(int sid, int nSectIndex, WCHAR* pSectName, size_t buflen) {
  return WideText(pSectName, buflen,
                  [&](char* text, size_t size) { return kRecGetSectionU8(sid, nSectIndex, text, size); });
}

RECERR kRecGetSectionIndexU8(int sid, const char* pSection, int* pIndex) {
  return ApiCall(sid, "sid=%i, pSection=%s, pIndex=%p", sid, pSection, pIndex).Needs(pIndex).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      // After a failure the host may still find 0 in pIndex, which is also the index of a first
      // section. Only the result tells the two apart.
      uint32_t index = 0;
      const RECERR result = ChkGetSectionIndex(dictionary, pSection, &index);
      *pIndex = static_cast<int>(index);
      ApiCall::Detail("Index=%i", *pIndex);
      return result;
    });
  });
}

RECERR kRecGetSectionIndexA(int sid, const char* pSection, int* pIndex) {
  return kRecGetSectionIndexU8(sid, pSection, pIndex);
}

RECERR kRecGetSectionIndexW(int sid, const WCHAR* pSection, int* pIndex) {
  return kRecGetSectionIndexU8(sid, Utf8Str(pSection), pIndex);
}

RECERR kRecGetSectionContentU8(int sid, const char* section, WCHAR** pString, int* pAttrib) {
  return ApiCall(sid, "sid=%i, section=%s, pString=%p, pAttrib=%p", sid, section, pString, pAttrib)
      .Needs(pString && pAttrib)
      .Run([&] {
        return OnMaintenance([&](HDICT dictionary) {
          uint32_t attributes = 0;
          const RECERR result = ChkGetSectionContent(dictionary, section, pString, &attributes);
          *pAttrib = static_cast<int>(attributes);
          ApiCall::Detail("Union of attribs=%i", *pAttrib);
          return result;
        });
      });
}

RECERR kRecGetSectionContentA(int sid, const char* section, WCHAR** pString, int* pAttrib) {
  return kRecGetSectionContentU8(sid, section, pString, pAttrib);
}

RECERR kRecGetSectionContentW(int sid, const WCHAR* section, WCHAR** pString, int* pAttrib) {
  return kRecGetSectionContentU8(sid, Utf8Str(section), pString, pAttrib);
}

RECERR kRecGetFirstItemUDU8(int sid, const char* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib) {
  return ApiCall(sid, "sid=%i, pSection=%s, pUDitem=%p, buflen=%Iu, pitemattrib=%p", sid, pSection, pUDitem, buflen,
                 pitemattrib)
      .Run([&] { return FirstItem(pSection, pUDitem, buflen, pitemattrib); });
}

RECERR kRecGetFirstItemUDA(int sid, const char* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib) {
  return kRecGetFirstItemUDU8(sid, pSection, pUDitem, buflen, pitemattrib);
}

// Only the section's name needs converting: items are wide in all three forms of this call.
RECERR kRecGetFirstItemUDW(int sid, const WCHAR* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib) {
  return kRecGetFirstItemUDU8(sid, Utf8Str(pSection), pUDitem, buflen, pitemattrib);
}

// Takes no section: it goes on in the one with which the walk was started, so it has to follow a
// call for the first item.
RECERR kRecGetNextItemUD(int sid, WCHAR* pUDitem, size_t buflen, int* pitemattrib) {
  return ApiCall(sid, "sid=%i, pUDitem=%p, buflen=%Iu, pitemattrib=%p", sid, pUDitem, buflen, pitemattrib).Run([&] {
    return NextItem(pUDitem, buflen, pitemattrib);
  });
}

// The item buffers are traced by their address: the call is about to write them, and what they hold before is
// nothing a reader could use, nor need it end within the buffer.
RECERR kRecGetFirstItemUDRep(int sid, const char* section, WCHAR* pWord, size_t len, int* pFlag, WCHAR* pRepWord,
                             size_t rlen) {
  return ApiCall(sid, "sid=%i, section=%s, pWord=%p, len=%Iu, pFlag=%p, pRepWord=%p, rlen=%Iu", sid, section, pWord,
                 len, pFlag, pRepWord, rlen)
      .Run([&] {
        // Done before the walk, which does not get this buffer, so that the host finds a
        // terminated text in it whatever the result. With a length of 0 not even one unit may be
        // written.
        if (pRepWord && rlen) pRepWord[0] = 0;
        return FirstItem(section, pWord, len, pFlag);
      });
}

RECERR kRecGetNextItemUDRep(int sid, WCHAR* pWord, size_t len, int* pFlag, WCHAR* pRepWord, size_t rlen) {
  return ApiCall(sid, "sid=%i, pWord=%p, len=%Iu, pFlag=%p, pRepWord=%p, rlen=%Iu", sid, pWord, len, pFlag, pRepWord,
                 rlen)
      .Run([&] {
        if (pRepWord && rlen) pRepWord[0] = 0;
        return NextItem(pWord, len, pFlag);
      });
}

RECERR kRecGetItemCount(int sid, int nSectIndex, int* pItemCount) {
  return ApiCall(sid, "sid=%i, nSectIndex=%i, pItemCount=%p", sid, nSectIndex, pItemCount).Needs(pItemCount).Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      uint64_t count = 0;
      // A negative index is answered without asking the service, and the count handed out is then
      // 0.
      const RECERR result =
          nSectIndex < 0 ? CHK_NOSECTION_ERR : ChkGetSectWordNum(dictionary, static_cast<uint64_t>(nSectIndex), &count);
      *pItemCount = static_cast<int>(count);
      ApiCall::Detail("ItemCount=%i", *pItemCount);
      return result;
    });
  });
}

RECERR kRecGetSectItem(int sid, int nSectIndex, int nItemIndex, WCHAR* pItem, size_t iBufSize, int* pAttrib) {
  // The trace carries the name kRecGetSectWord for this call, so look for that name in a log.
  return ApiCall(sid, {"sid=%i, nSectIndex=%i, nItemIndex=%i, pItem=%p, iBufSize=%i", "kRecGetSectWord"}, sid,
                 nSectIndex, nItemIndex, pItem, iBufSize)
      .Run([&] {
        return OnMaintenance([&](HDICT dictionary) -> RECERR {
          // The two indexes fail differently: a negative section is an error, a negative item only
          // the warning that there are no more items. With both negative the section decides.
          if (nSectIndex < 0) return CHK_NOSECTION_ERR;
          if (nItemIndex < 0) return CHK_NOMORE_WARN;
          const RECERR result = ChkGetSectWord(dictionary, static_cast<uint64_t>(nSectIndex),
                                               static_cast<uint64_t>(nItemIndex), pItem, iBufSize, pAttrib, nullptr, 0);
          // The text is read only after REC_OK, when the service has filled the buffer.
          if (result == REC_OK) ApiCall::Detail("Item=%S", pItem);
          return result;
        });
      });
}

RECERR kRecGetLastInsertPos(int sid, int nSectIndex, int* pPos) {
  return ApiCall(sid, "sid=%i, nSectIndex=%i, pPos=%p", sid, nSectIndex, pPos).Needs(pPos).Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      uint32_t position = 0;
      // As with the item count, a negative index does not reach the service, and the position
      // handed out is then 0.
      const RECERR result = nSectIndex < 0
                                ? CHK_NOSECTION_ERR
                                : ChkGetSectLatestInsertPos(dictionary, static_cast<uint64_t>(nSectIndex), &position);
      *pPos = static_cast<int>(position);
      ApiCall::Detail("Pos=%i", *pPos);
      return result;
    });
  });
}

RECERR kRecAddItemUDU8(int sid, const char* section, const WCHAR* pWord, int flag) {
  return ApiCall(sid, "sid=%i, section=%s, pWord=%S, flag=%x", sid, section, pWord, flag).Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      const auto flags = static_cast<uint32_t>(flag);
      // An item may lack its word only if it has flags and all of them lie in kPlaceholderBits.
      // With an empty word, 0x100 is accepted, while 0 has no flag and 0x101 has a bit outside the
      // mask, so both give CHK_EMPTYWORD_ERR.
      if ((!pWord || !*pWord) && (flags == 0 || (flags & ~kPlaceholderBits) != 0)) return CHK_EMPTYWORD_ERR;
      // An item without a word is stored under the text ".", so the service never gets an empty
      // one from here.
      return ChkAddUDWord(dictionary, section, pWord && *pWord ? pWord : u".", flags);
    });
  });
}

RECERR kRecAddItemUDA(int sid, const char* section, const WCHAR* pWord, int flag) {
  return kRecAddItemUDU8(sid, section, pWord, flag);
}

RECERR kRecAddItemUDW(int sid, const WCHAR* section, const WCHAR* pWord, int flag) {
  return kRecAddItemUDU8(sid, Utf8Str(section), pWord, flag);
}

RECERR kRecAddItemUDRep(int sid, const char* section, const WCHAR* pWord, int flag, const WCHAR* pRepWord) {
  return ApiCall(sid, {"sid=%i, section=%s, pWord=%S, flag=%x, pRepWord=%S", "RecAddItemUDRep"}, sid, section, pWord,
                 flag, pRepWord)
      .Run([&] {
        return OnMaintenance(
            [&](HDICT dictionary) { return ChkAddUDWord(dictionary, section, pWord, static_cast<uint32_t>(flag)); });
      });
}

RECERR kRecDeleteItemUDU8(int sid, const char* section, const WCHAR* pWord, int itemattrib) {
  return ApiCall(sid, "sid=%i, section=%s, pWord=%S, itemattrib=%x", sid, section, pWord, itemattrib).Run([&] {
    return OnMaintenance([&](HDICT dictionary) {
      return ChkDeleteUDWord(dictionary, section, pWord, static_cast<uint32_t>(itemattrib));
    });
  });
}

RECERR kRecDeleteItemUDA(int sid, const char* section, const WCHAR* pWord, int itemattrib) {
  return kRecDeleteItemUDU8(sid, section, pWord, itemattrib);
}

RECERR kRecDeleteItemUDW(int sid, const WCHAR* section, const WCHAR* pWord, int itemattrib) {
  return kRecDeleteItemUDU8(sid, Utf8Str(section), pWord, itemattrib);
}

// Adds the items of a dictionary file to the open dictionary. The file is loaded as a second
// dictionary of its own, read section by section, and released at the end; the file itself is not
// changed. Adding goes on after a failure, so an error code can mean that part of the list was
// added.
RECERR kRecAddListUDU8(int sid, const char* pFileName, const char* section) {
  return ApiCall(sid, "sid=%i, pFileName=%s, section=%s", sid, pFileName, section ? section : "(NULL)").Run([&] {
    return OnMaintenance([&](HDICT dictionary) -> RECERR {
      HDICT list = nullptr;
      // Nothing has been loaded in this case, so there is nothing to release.
      if (const RECERR result = ChkLoadUserDict(pFileName, &list, kListCodePage); Failed(result)) return result;
      RECERR first_failure = REC_OK;
      char name[256];
      // The names of the sections are collected first, so that the walk over items does not run in
      // the middle of the walk over sections on the same handle.
      std::vector<std::string> names;
      for (RECERR result = ChkGetFirstUDSection(list, name, sizeof name, nullptr); result == REC_OK;
           result = ChkGetNextUDSection(list, name, sizeof name)) {
        names.emplace_back(name);
      }
      // One buffer serves all items. Each is read up to its first zero, so what a longer item left
      // behind does no harm.
      std::u16string item(kItemUnits, u'\0');
      for (const std::string& from : names) {
        // A section given by the host takes in all items. Without one, each item goes to the
        // section of the same name as in the file: an item from "names" is added to "names".
        const char* into = section && *section ? section : from.c_str();
        int flags = 0;
        // The walk ends at the first result that is not REC_OK, whether it is the end of the
        // section or something else; only failures to add are kept for the host.
        for (RECERR result = ChkGetFirstUDWord(list, from.c_str(), item.data(), item.size(), &flags, nullptr);
             result == REC_OK; result = ChkGetNextUDWord(list, item.data(), item.size(), &flags)) {
          const RECERR added = ChkAddUDWord(dictionary, into, item.c_str(), static_cast<uint32_t>(flags));
          // What can be added is added; the first failure is reported.
          if (Failed(added) && first_failure == REC_OK) first_failure = added;
        }
      }
      // Has to be reached on each way out after the load, so a return added to the loops above
      // must release the list as well.
      ChkReleaseDict(list);
      return first_failure;
    });
  });
}

RECERR kRecAddListUDA(int sid, const char* pFileName, const char* section) {
  return kRecAddListUDU8(sid, pFileName, section);
}

RECERR kRecAddListUDW(int sid, const WCHAR* pFileName, const WCHAR* section) {
  return kRecAddListUDU8(sid, Utf8Str(pFileName), Utf8Str(section));
}

// ---- Dictionaries ----

RECERR kRecGetFirstSpellLanguage(LANGUAGES* pLang) {
  // Forgets which languages were given and begins again. The walk is shared by the whole process,
  // so two threads that list at the same time share out the languages between them.
  return ApiCall("pLang=%p", pLang).Run([&] { return NextSpellLanguage(pLang, true); });
}

RECERR kRecGetNextSpellLanguage(LANGUAGES* pLang) {
  return ApiCall("pLang=%p", pLang).Run([&] { return NextSpellLanguage(pLang, false); });
}

// There is no length parameter: a name that is not null must have room for REC_VERTICAL_NAME_SIZE
// bytes. kRecGetNextVerticalDict asks the same of its caller.
RECERR kRecGetFirstVerticalDict(LANGUAGES* pLang, char* name) {
  return ApiCall("pLang=%p, name=%p", pLang, name).Run([&] { return VerticalDictionary(pLang, name, true); });
}

RECERR kRecGetNextVerticalDict(LANGUAGES* pLang, char* name) {
  return ApiCall("pLang=%p, name=%p", pLang, name).Run([&] { return VerticalDictionary(pLang, name, false); });
}

RECERR kRecSetVerticalDictionaries(int sid, const char* name, int nNames) {
  return ApiCall(sid, "sid=%i, name=%p, nNames=%i", sid, name, nNames).Run([&] {
    return SetVerticalDicts(sid, name, nNames);
  });
}

RECERR kRecGetVerticalDictionaries(int sid, char* name, int nBuffers, int* pnNames) {
  return ApiCall(sid, "sid=%i, name=%p, nBuffers=%i, pnNames=%p", sid, name, nBuffers, pnNames).Needs(pnNames).Run([&] {
    return GetVerticalDicts(sid, name, nBuffers, pnNames);
  });
}
