// The dictionary and check-handle calls of the spell interface.
#include <velmora/errors.h>

#include <memory>

#include "core/tunables/tunable.h"
#include "spell/check_handle.h"
#include "spell/registry.h"
#include "spell/spell_call.h"
#include "spell/user/user_dictionary.h"

namespace velmora {
namespace {

// Exposes the spell service's dictionaries and dictionary sets as C entry points. Apart from
// ChkIsEmptyDictSet, each call runs its body as a lambda inside SpellCall, which gets the call's
// name, a format string and the arguments for it. Dictionaries are held by the one Registry and
// are known to callers by HDICT pointers, while a check handle stores registry ids. Attaching or
// removing a dictionary by pointer therefore first translates it with IdOf, and enumerating a
// check handle translates ids back with At. File-based loads create a dictionary and add it to the
// registry before a check handle can attach it.
INT_THRESHOLD spell_AddInternationalDict("spell_AddInternationalDict", 0);

Registry* TheRegistry() { return Registry::Get(); }

// The registry, or CHK_NOMEMORY_ERR when the service is not started.
#define NEED_REGISTRY(registry)       \
  Registry* registry = TheRegistry(); \
  if (!registry) return CHK_NOMEMORY_ERR

// Turns a caller's handle into a user dictionary, or refuses it under the name of the public call.
// The output is null on each failure path, so callers need to test only the result.
RECERR UserDictionary(HDICT handle, const char* name, ChkUserDict** dictionary) {
  *dictionary = nullptr;
  // A null handle is reported as CHK_NOMEMORY_ERR; CHK_HANDLE_ERR is kept for a non-null pointer
  // that is not a live user dictionary.
  if (!handle) return Refuse(name, CHK_NOMEMORY_ERR);
  // This test has to come before the downcast: static_cast checks nothing at run time, so another
  // kind of dictionary would be treated as a ChkUserDict.
  if (!ChkUserDict::IsLiveUser(handle)) return Refuse(name, CHK_HANDLE_ERR);
  *dictionary = static_cast<ChkUserDict*>(ChkDict::From(handle));
  return REC_OK;
}

// Attaches a dictionary by handle: CHK_NOTFOUND_ERR for one that is not registered.
RECERR AttachDictionary(CHKSTRUCT& handle, HDICT dictionary) {
  // The macro declares `registry` and may return from the enclosing body. Inside a SpellCall
  // lambda that return leaves the lambda only, so the error becomes the result of the wrapped
  // call.
  NEED_REGISTRY(registry);
  const int64_t id = registry->IdOf(ChkDict::From(dictionary));
  // A dictionary that the registry does not hold cannot be attached: say so, rather than succeed with a handle that
  // lacks it (or with no handle at all).
  if (id < 0) return CHK_NOTFOUND_ERR;
  return handle.Attach(id);
}

// Decides whether a dictionary belongs to a language's set. Extension, independent and user
// dictionaries are not picked up through a matching language, because the kind must be
// kDictLanguage.
bool JoinsByLanguage(const ChkDict& dictionary, int32_t language) {
  // For a LANG_AUTO dictionary the tunable alone decides; neither its kind nor the requested
  // language matters. While the tunable is 0 such a dictionary is left out, even if the caller
  // asks for LANG_AUTO itself.
  if (dictionary.Language() == LANG_AUTO) return spell_AddInternationalDict != 0;
  return dictionary.Kind() == kDictLanguage && dictionary.Language() == language;
}

}  // namespace

extern "C" RECERR ChkLangHasDict(LANGUAGES language, int* has_dictionary) {
  return SpellCall(
      "ChkLangHasDict", "lang=%i, pbLangHasDict=%p",
      [&] {
        // NEED_REGISTRY is not used here: with no registry the answer is 0 and the call still
        // succeeds, so a caller cannot tell a stopped service from a language without a
        // dictionary.
        const Registry* registry = TheRegistry();
        const int has = registry && registry->LanguageHasDictionary(language) ? 1 : 0;
        if (has_dictionary) *has_dictionary = has;
        Trace(LogModule::kSpell, "LangHasDict=%i", has);
        return REC_OK;
      },
      language, has_dictionary);
}

extern "C" RECERR ChkGetFirstLangDict(DICTDESC* description, size_t* count) {
  return SpellCall(
      "ChkGetFirstLangDict", "lpDict=%p, pnDict%p",
      [&] {
        NEED_REGISTRY(registry);
        return registry->FirstLanguageDictionary(description, count);
      },
      description, count);
}

extern "C" RECERR ChkGetNextLangDict(DICTDESC* description) {
  return SpellCall(
      "ChkGetNextLangDict", "lpDict=%p",
      [&] {
        NEED_REGISTRY(registry);
        return registry->NextLanguageDictionary(description);
      },
      description);
}

extern "C" RECERR ChkGetFirstLangExtDict(DICTDESC* description, uint32_t* id, size_t* count) {
  return SpellCall(
      "ChkGetFirstLangExtDict", "lpDict=%p, pID=%p, pnDict=%p",
      [&] {
        NEED_REGISTRY(registry);
        return registry->FirstExtensionDictionary(description, id, count);
      },
      description, id, count);
}

extern "C" RECERR ChkGetNextLangExtDict(DICTDESC* description, uint32_t* id) {
  return SpellCall(
      "ChkGetNextLangExtDict", "lpDict=%p, pID=*p",
      [&] {
        NEED_REGISTRY(registry);
        return registry->NextExtensionDictionary(description, id);
      },
      description, id);
}

extern "C" RECERR ChkLoadUserDict(const char* file_name, HDICT* dictionary, const char* recommended_code_page) {
  return SpellCall(
      "ChkLoadUserDict", "strUDName=%s, pHd=%p, pRecommendedCodePage=%s",
      [&]() -> RECERR {
        if (!dictionary) return Refuse("ChkLoadUserDict", API_PARAMETER_ERR);
        *dictionary = nullptr;
        NEED_REGISTRY(registry);
        auto created = std::make_unique<ChkUserDict>();
        // Until the dictionary has been loaded only the unique_ptr owns it, so a failed load
        // destroys it, leaves the registry untouched and hands the caller a null handle.
        if (const RECERR result = created->LoadUserDictionary(file_name, recommended_code_page); Failed(result)) {
          return result;
        }
        *dictionary = created->Handle();
        const RECERR result = registry->Add(created.get());
        created.release();
        return result;
      },
      file_name, dictionary, recommended_code_page);
}

// Finds an already registered extension dictionary by its exact description; nothing is created or
// opened here. The handle returned is the `self` field of the matching descriptor, so the
// dictionary remains the registry's.
extern "C" RECERR ChkLoadLangExtDict(const char* name, HDICT* dictionary) {
  return SpellCall(
      "ChkLoadLangExtDict", "pLangExtName=%s, pHd=%p",
      [&]() -> RECERR {
        if (!dictionary) return Refuse("ChkLoadLangExtDict", API_PARAMETER_ERR);
        *dictionary = nullptr;
        NEED_REGISTRY(registry);
        DICTDESC descriptor{};
        // First and Next feed the same checks, so an empty list and an exhausted one both end at
        // CHK_NOMORE_WARN. With two dictionaries and no match, the third result ends the loop.
        for (RECERR result = registry->FirstExtensionDictionary(&descriptor, nullptr, nullptr);;
             result = registry->NextExtensionDictionary(&descriptor, nullptr)) {
          // Running out of entries means that the name is unknown, which is reported as a
          // parameter error instead of the enumeration's warning. A null name ends here too, since
          // it matches no entry.
          if (result == CHK_NOMORE_WARN) return API_PARAMETER_ERR;
          if (result != REC_OK) return result;
          if (name && std::strcmp(descriptor.description, name) == 0) {
            *dictionary = descriptor.self;
            return REC_OK;
          }
        }
      },
      name, dictionary);
}

// Unlike ChkLoadLangExtDict, which looks among registered dictionaries, this builds a new
// ChkCudDict from a file and then registers it.
extern "C" RECERR ChkLoadLangExtDictFile(const char* file_name, HDICT* dictionary) {
  return SpellCall(
      "ChkLoadLangExtDictFile", "pLangExtFileName=%s, pHd=%p",
      [&]() -> RECERR {
        if (!dictionary) return Refuse("ChkLoadLangExtDictFile", API_PARAMETER_ERR);
        *dictionary = nullptr;
        NEED_REGISTRY(registry);
        auto created = std::make_unique<ChkCudDict>();
        if (const RECERR result = created->LoadFile(file_name); Failed(result)) return result;
        *dictionary = created->Handle();
        const RECERR result = registry->Add(created.get());
        created.release();
        return result;
      },
      file_name, dictionary);
}

extern "C" RECERR ChkReleaseDict(HDICT handle) {
  return SpellCall(
      "ChkReleaseDict", "hd=%p",
      [&]() -> RECERR {
        ChkDict* dictionary = nullptr;
        // Validate is static and needs no registry instance, so a bad handle is reported as such
        // even when the service is not started.
        if (const RECERR result = Registry::Validate(handle, &dictionary); Failed(result)) {
          return Refuse("ChkReleaseDict", result);
        }
        NEED_REGISTRY(registry);
        // Independent dictionaries go back to the registry for release. Dictionaries of other
        // kinds are just unloaded through their virtual Unload, and this call does not take them
        // out of the registry.
        if (dictionary->Kind() == kDictIndependent) return registry->Release(dictionary);
        return dictionary->Unload();
      },
      handle);
}

extern "C" RECERR ChkGetDictDesc(HDICT handle, DICTDESC* description) {
  return SpellCall(
      "ChkGetDictDesc", "hd=%p, lpDict=%p",
      [&]() -> RECERR {
        ChkDict* dictionary = nullptr;
        // The handle is checked before the output pointer, so when both are bad the caller gets
        // the handle's error, not API_PARAMETER_ERR.
        if (const RECERR result = Registry::Validate(handle, &dictionary); Failed(result)) {
          return Refuse("ChkGetDictDesc", result);
        }
        if (!description) return Refuse("ChkGetDictDesc", API_PARAMETER_ERR);
        *description = dictionary->Descriptor();
        return REC_OK;
      },
      handle, description);
}

// The id here is a position in the registry, the same numbering that check handles store. It is
// not the value from ChkGetDictID, which is computed from language, kind and description.
extern "C" RECERR ChkGetDictDescByID(uint32_t id, DICTDESC* description) {
  return SpellCall(
      "ChkGetDictDescByID", "dictID=%u, lpDict=%p",
      [&]() -> RECERR {
        NEED_REGISTRY(registry);
        // Running past the end is the normal way to stop a walk over the ids: with three entries,
        // 0 to 2 are valid and 3 gives CHK_NOMORE_WARN. This is tested before the output pointer,
        // so a null description goes unnoticed for such an id.
        if (id >= registry->Count()) return CHK_NOMORE_WARN;
        if (!description) return Refuse("ChkGetDictDescByID", API_PARAMETER_ERR);
        // A position within the count may still have no dictionary. It yields a zeroed descriptor
        // with REC_OK, so that a walk over the ids can go on past it.
        const ChkDict* dictionary = registry->At(id);
        *description = dictionary ? dictionary->Descriptor() : DICTDESC{};
        return REC_OK;
      },
      id, description);
}

// Returns the dictionary ID stored in the object, not its registry position; the value must not be
// passed to ChkGetDictDescByID.
extern "C" RECERR ChkGetDictID(HDICT handle, uint32_t* id) {
  return SpellCall(
      "ChkGetDictID", "hd=%p, lpID=%p",
      [&]() -> RECERR {
        ChkDict* dictionary = nullptr;
        if (const RECERR result = Registry::Validate(handle, &dictionary); Failed(result)) {
          return Refuse("ChkGetDictID", result);
        }
        if (!id) return Refuse("ChkGetDictID", API_PARAMETER_ERR);
        *id = dictionary->Id();
        return REC_OK;
      },
      handle, id);
}

extern "C" RECERR ChkGetMDMD(LANGUAGES language, void** multi_dictionary) {
  return SpellCall(
      "ChkGetMDMD", "lang=%i, pIndex=%p",
      [&]() -> RECERR {
        if (!multi_dictionary) return Refuse("ChkGetMDMD", API_PARAMETER_ERR);
        *multi_dictionary = nullptr;
        // The output has been cleared by now, so a missing registry leaves null behind. Otherwise
        // the registry's answer is stored as it comes, and the call succeeds even if that answer
        // is null.
        NEED_REGISTRY(registry);
        *multi_dictionary = registry->MultiDictionary(language);
        return REC_OK;
      },
      language, multi_dictionary);
}

extern "C" RECERR ChkGetEquivalentUD(HDICT handle, HDICT* equivalent) {
  return SpellCall(
      "ChkGetEquivalentUD", "hUD=%p, pEquUD=%p",
      [&]() -> RECERR {
        // Clearing the output ahead of the handle check makes a refused handle leave null as well.
        // The pointer may itself be null here, and it is refused only after the handle has been
        // accepted.
        if (equivalent) *equivalent = nullptr;
        ChkUserDict* dictionary = nullptr;
        if (const RECERR result = UserDictionary(handle, "ChkGetEquivalentUD", &dictionary); Failed(result)) {
          return result;
        }
        if (!equivalent) return Refuse("ChkGetEquivalentUD", API_PARAMETER_ERR);
        NEED_REGISTRY(registry);
        for (size_t id = 0; id < registry->Count(); ++id) {
          ChkDict* candidate = registry->At(static_cast<int64_t>(id));
          // The kind must be known before the cast below: the registry also holds speller
          // dictionaries, which are not ChkUserDict objects.
          if (!candidate || !candidate->IsUserDictionary()) continue;
          // The lowest registry position wins when several dictionaries are equivalent. If none
          // is, the output stays null and the call still returns REC_OK, so callers must test the
          // handle as well as the result.
          if (static_cast<ChkUserDict*>(candidate)->EquivalentTo(*dictionary)) {
            *equivalent = candidate->Handle();
            break;
          }
        }
        Trace(LogModule::kSpell, "Return: %p", *equivalent);
        return REC_OK;
      },
      handle, equivalent);
}

extern "C" RECERR ChkIncUserDictRefCounter(HDICT handle) {
  return SpellCall(
      "ChkIncUserDictRefCounter", "hd=%p",
      [&]() -> RECERR {
        ChkUserDict* dictionary = nullptr;
        if (const RECERR result = UserDictionary(handle, "ChkIncUserDictRefCounter", &dictionary); Failed(result)) {
          return result;
        }
        Trace(LogModule::kSpell, "Reference counter: %u", dictionary->AddReference());
        return REC_OK;
      },
      handle);
}

// Takes the address of the handle because the last reference also clears the caller's variable.
// Other copies of that handle are not touched and must not be used afterwards.
extern "C" RECERR ChkDecUserDictRefCounter(HDICT* handle) {
  // The trace arguments are evaluated before the body runs, so the null test on `handle` in the
  // argument list is needed in addition to the one inside the lambda.
  return SpellCall(
      "ChkDecUserDictRefCounter", "phd=%p, *phd=%p",
      [&]() -> RECERR {
        if (!handle) return Refuse("ChkDecUserDictRefCounter", CHK_NOMEMORY_ERR);
        ChkUserDict* dictionary = nullptr;
        if (const RECERR result = UserDictionary(*handle, "ChkDecUserDictRefCounter", &dictionary); Failed(result)) {
          return result;
        }
        const int count = dictionary->DropReference();
        Trace(LogModule::kSpell, "Reference counter: %u", count);
        // Dropping from 2 to 1 leaves the dictionary and the caller's handle alone; dropping from
        // 1 to 0 releases the dictionary through the public call and sets the handle to null.
        if (count == 0) {
          ChkReleaseDict(*handle);
          *handle = nullptr;
        }
        return REC_OK;
      },
      handle, handle ? *handle : nullptr);
}

extern "C" RECERR ChkFreeUserDict(HDICT handle) {
  return SpellCall(
      "ChkDeleteDict", "hd=%p",
      [&]() -> RECERR {
        ChkUserDict* dictionary = nullptr;
        if (const RECERR result = UserDictionary(handle, "ChkDeleteDict", &dictionary); Failed(result)) return result;
        // This call does not drop a reference itself. While the counter is not zero it does
        // nothing and reports REC_OK, so success does not mean that the dictionary is gone.
        if (dictionary->References() == 0) return ChkReleaseDict(handle);
        return REC_OK;
      },
      handle);
}

// Builds a check handle from a list, all or nothing: the output is set only after the last
// dictionary is attached. A count of 0 gives a valid handle with no dictionaries.
extern "C" RECERR ChkAttachDicts(HDICT* dictionaries, size_t count, HCHK* handle) {
  return SpellCall(
      "ChkAttachDicts", "pHd=%p, nNumDictHandles=%i, pHc=%p",
      [&]() -> RECERR {
        if (!handle) return Refuse("ChkAttachDicts", API_PARAMETER_ERR);
        *handle = nullptr;
        auto created = std::make_unique<CHKSTRUCT>();
        for (size_t i = 0; i < count; ++i) {
          // An early return destroys the partly filled handle through the unique_ptr, and the
          // caller sees the null stored above.
          if (const RECERR result = AttachDictionary(*created, dictionaries[i]); Failed(result)) return result;
        }
        *handle = created.release();
        return REC_OK;
      },
      dictionaries, count, handle);
}

// Makes a second check handle over the same registered dictionaries. Only registry ids are carried
// over, so the dictionaries are shared and not duplicated, and the source's word and pair caches
// are not copied.
extern "C" RECERR ChkAttachDictSet(HCHK source, HCHK* handle) {
  return SpellCall(
      "ChkAttachDictSet", "hc=%p, pHc=%p",
      [&]() -> RECERR {
        if (!handle) return Refuse("ChkAttachDictSet", API_PARAMETER_ERR);
        *handle = nullptr;
        if (const RECERR result = GuardHandle(source, "ChkAttachDictSet"); Failed(result)) return result;
        auto created = std::make_unique<CHKSTRUCT>();
        for (size_t i = 0; i < source->count; ++i) {
          // `count` spans slots that may be vacant, marked by a negative id. Such an id names no
          // registry entry and must not reach Attach.
          if (source->slots[i].id < 0) continue;
          if (const RECERR result = created->Attach(source->slots[i].id); Failed(result)) return result;
        }
        *handle = created.release();
        return REC_OK;
      },
      source, handle);
}

// Extends the handle in `*handle`, or creates one if that is null. When an attach fails, a new
// handle is destroyed and `*handle` stays null, but an existing handle keeps the dictionaries
// added so far.
extern "C" RECERR ChkAddEnabledLangDicts(const int languages[LANG_SIZE], HCHK* handle) {
  return SpellCall(
      "ChkAddEnabledLangDicts", "langs=%p, pHc=%p",
      [&]() -> RECERR {
        if (!handle || !languages) return Refuse("ChkAddEnabledLangDicts", API_PARAMETER_ERR);
        NEED_REGISTRY(registry);
        std::unique_ptr<CHKSTRUCT> created;
        if (!*handle) {
          created = std::make_unique<CHKSTRUCT>();
        } else if (const RECERR result = GuardHandle(*handle, "ChkAddEnabledLangDicts"); Failed(result)) {
          return result;
        }
        CHKSTRUCT& target = created ? *created : **handle;
        for (size_t id = 0; id < registry->Count(); ++id) {
          const ChkDict* dictionary = registry->At(static_cast<int64_t>(id));
          if (!dictionary) break;
          const int32_t language = dictionary->Language();
          // A language dictionary joins only if its entry in `languages` is exactly 1; other
          // non-zero values do not count. The range test must stay ahead of the index, because the
          // language code may lie outside the array. LANG_AUTO dictionaries follow the tunable
          // instead of the array.
          const bool wanted = (language == LANG_AUTO && spell_AddInternationalDict != 0) ||
                              (dictionary->Kind() == kDictLanguage && language >= 0 && language < LANG_SIZE &&
                               languages[language] == 1);
          if (!wanted) continue;
          if (const RECERR result = target.Attach(static_cast<int64_t>(id)); Failed(result)) return result;
        }
        // Ownership passes to the caller only now that the whole registry has been walked; for a
        // handle that came in, `created` is empty and `*handle` is left as it was.
        if (created) *handle = created.release();
        return REC_OK;
      },
      languages, handle);
}

// Adds to an existing handle only and never creates one. A failed attach stops the walk without
// undoing earlier ones, so the handle may then hold part of the language's dictionaries.
extern "C" RECERR ChkAddLangDicts(HCHK handle, LANGUAGES language) {
  return SpellCall(
      "ChkAddLangDicts", "hc=%p, Lang=%i",
      [&]() -> RECERR {
        if (!CHKSTRUCT::IsValid(handle)) return Refuse("ChkAddLangDicts", CHK_HANDLE_ERR);
        NEED_REGISTRY(registry);
        for (size_t id = 0; id < registry->Count(); ++id) {
          const ChkDict* dictionary = registry->At(static_cast<int64_t>(id));
          if (!dictionary || !JoinsByLanguage(*dictionary, language)) continue;
          if (const RECERR result = handle->Attach(static_cast<int64_t>(id)); Failed(result)) return result;
        }
        return REC_OK;
      },
      handle, language);
}

extern "C" RECERR ChkAddDict(HCHK handle, HDICT dictionary) {
  return SpellCall(
      "ChkAddDict", "hc=%p, hd=%p",
      [&]() -> RECERR {
        if (!CHKSTRUCT::IsValid(handle)) return Refuse("ChkAddDict", CHK_HANDLE_ERR);
        return AttachDictionary(*handle, dictionary);
      },
      handle, dictionary);
}

extern "C" RECERR ChkConcatDictSet(HCHK target, HCHK source, const int* languages) {
  return SpellCall(
      "ChkConcatDictSet", "dst=%p, src=%p, langs=%p",
      [&]() -> RECERR {
        // Both handles are checked before Append runs, so a bad source leaves the target
        // unchanged. The language filter is handed on as received, null included.
        if (const RECERR result = GuardHandle(target, "ChkConcatDictSet"); Failed(result)) return result;
        if (const RECERR result = GuardHandle(source, "ChkConcatDictSet"); Failed(result)) return result;
        return target->Append(*source, languages);
      },
      target, source, languages);
}

extern "C" RECERR ChkReAttachDicts(HCHK handle, HDICT* dictionaries, size_t count) {
  return SpellCall(
      "ChkReAttachDicts", "hc=%p, pHd=%p, nNumDictHandles=%i",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkReAttachDicts"); Failed(result)) return result;
        handle->DetachAll();
        // Both caches are emptied along with the old set, so that nothing stored under the former
        // dictionaries can answer for the new ones.
        handle->word_cache.Clear();
        handle->pair_cache.Clear();
        for (size_t i = 0; i < count; ++i) {
          if (const RECERR result = AttachDictionary(*handle, dictionaries[i]); Failed(result)) {
            // A failed attach deletes the check handle itself, not just its contents, so after
            // such an error the caller's pointer is dangling and must not be used or freed again.
            // A refusal by GuardHandle above does not delete it.
            delete handle;
            return result;
          }
        }
        return REC_OK;
      },
      handle, dictionaries, count);
}

extern "C" RECERR ChkRemoveDict(HCHK handle, HDICT dictionary) {
  return SpellCall(
      "ChkRemoveDict", "hc=%p, hd=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkRemoveDict"); Failed(result)) return result;
        NEED_REGISTRY(registry);
        const int64_t id = registry->IdOf(ChkDict::From(dictionary));
        // A dictionary that the registry does not know has no id to detach, so removing it counts
        // as done. Attaching the same dictionary would give CHK_NOTFOUND_ERR.
        if (id < 0) return REC_OK;
        return handle->Detach(id, ChkDict::From(dictionary));
      },
      handle, dictionary);
}

// Detaches the dictionaries of kind kDictExtension and leaves the other kinds attached. An error
// part-way does not put back those already detached.
extern "C" RECERR ChkRemoveAllVertDicts(HCHK handle) {
  return SpellCall(
      "ChkRemoveAllVertDicts", "hc=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkRemoveAllVertDicts"); Failed(result)) return result;
        for (size_t i = 0; i < handle->count; ++i) {
          const CheckSlot& slot = handle->slots[i];
          if (slot.id < 0) continue;
          ChkDict* dictionary = nullptr;
          if (Failed(handle->SlotDictionary(slot, &dictionary))) return CHK_NOMEMORY_ERR;
          // The pointer is tested for being live before Kind() reads from it; a slot whose
          // dictionary no longer exists ends the call with CHK_HANDLE_ERR.
          if (!ChkDict::IsLive(dictionary)) return CHK_HANDLE_ERR;
          if (dictionary->Kind() != kDictExtension) continue;
          if (const RECERR result = handle->Detach(slot.id, dictionary); Failed(result)) return result;
        }
        // Reaching the end of the slots is reported as CHK_NOMORE_WARN, whether or not something
        // was detached, so callers must not wait for REC_OK.
        return CHK_NOMORE_WARN;
      },
      handle);
}

// Starts an enumeration that ChkGetNextDict continues. The position is kept in the check handle,
// so two loops over the same handle would disturb each other.
extern "C" RECERR ChkGetFirstDict(HCHK handle, HDICT* dictionary, size_t* count) {
  return SpellCall(
      "ChkGetFirstDict", "hc=%p, pHd=%p, nDict=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkGetFirstDict"); Failed(result)) return result;
        int64_t id = -1;
        const RECERR result = handle->FirstId(&id, count);
        const Registry* registry = TheRegistry();
        // The id is looked up only after REC_OK, as it may otherwise still be -1. A REC_OK result
        // can come with a null dictionary if the registry is absent or has nothing at that id.
        ChkDict* found = result == REC_OK && registry ? registry->At(id) : nullptr;
        if (dictionary) *dictionary = found ? found->Handle() : nullptr;
        return result;
      },
      handle, dictionary, count);
}

extern "C" RECERR ChkGetNextDict(HCHK handle, HDICT* dictionary) {
  return SpellCall(
      "ChkGetNextDict", "hc=%p, pHd=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkGetNextDict"); Failed(result)) return result;
        int64_t id = -1;
        const RECERR result = handle->NextId(&id);
        const Registry* registry = TheRegistry();
        ChkDict* found = result == REC_OK && registry ? registry->At(id) : nullptr;
        if (dictionary) *dictionary = found ? found->Handle() : nullptr;
        return result;
      },
      handle, dictionary);
}

// Returns a plain truth value, not an error code: an invalid handle counts as empty and gives 1.
// UsedSlots is asked because `count` may include vacant slots.
extern "C" int ChkIsEmptyDictSet(HCHK handle) {
  if (!CHKSTRUCT::IsValid(handle)) return 1;
  return handle->UsedSlots() == 0 ? 1 : 0;
}

// Drops the cached words and pairs but leaves the attached dictionaries in place, unlike
// ChkReAttachDicts, which clears the caches while replacing the set.
extern "C" RECERR ChkClearCache(HCHK handle) {
  return SpellCall(
      "ChkClearCache", "hc=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkClearCache"); Failed(result)) return result;
        handle->word_cache.Clear();
        handle->pair_cache.Clear();
        return REC_OK;
      },
      handle);
}

extern "C" RECERR ChkFreeCheckHandle(HCHK handle) {
  return SpellCall(
      "ChkFreeCheckHandle", "hc=%p",
      [&]() -> RECERR {
        // The guard must pass before the delete. Afterwards the caller's pointer is dangling, and
        // since it is passed by value this call cannot set it to null.
        if (const RECERR result = GuardHandle(handle, "ChkFreeCheckHandle"); Failed(result)) return result;
        delete handle;
        return REC_OK;
      },
      handle);
}

}  // namespace velmora
