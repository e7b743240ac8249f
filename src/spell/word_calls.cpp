// The word-check and suggestion calls of the spell interface.
#include <velmora/errors.h>

#include <string>

#include "spell/check_handle.h"
#include "spell/spell_call.h"
#include "spell/user/user_dictionary.h"

namespace velmora {
namespace {

// The guards of the word calls, in their order; `done` when the verdict is settled without a dictionary.
RECERR Guards(HCHK handle, const char16_t* word, int* verdict, const char* name, bool* done) {
  *done = false;
  // Both pointers are checked first because the next steps read the word and write the verdict. A
  // null word passed with a bad handle is therefore reported as API_PARAMETER_ERR, not as a handle
  // error.
  if (!word || !verdict) return Refuse(name, API_PARAMETER_ERR);
  // Settled before the handle is looked at, so such a word is rejected with REC_OK whatever the
  // handle is. Callers must test `done` as well as the result, or they would go on to use a handle
  // that was never checked.
  if (Unjudgeable(word)) {
    *verdict = kVerdictRejected;
    *done = true;
    return REC_OK;
  }
  return GuardHandle(handle, name);
}

// Checks a recognised token: its punctuation cut off, and with a full stop that followed it when that helps.
RECERR EngineCheck(HCHK handle, int32_t language, bool any_language, const char16_t* word, int* verdict,
                   HDICT* dictionary, int cut_internal, const char16_t* punctuation) {
  // Any nonzero flag is passed on as 1.
  TokenParts parts = CutToken(word, cut_internal ? 1 : 0, punctuation);
  // A token that is nothing but punctuation leaves an empty core. It counts as accepted, and no
  // dictionary is named for it because none was asked.
  if (parts.core.empty()) {
    if (dictionary) *dictionary = nullptr;
    *verdict = kVerdictAccepted;
    return REC_OK;
  }
  // Both branches write through the same `verdict` and `dictionary` pointers, so a second call
  // replaces the answer of the first. `language` is read only when `any_language` is false.
  const auto check = [&](const std::u16string& core) {
    return any_language ? handle->CheckWord(core.c_str(), verdict, dictionary)
                        : handle->CheckLanguageWord(language, core.c_str(), verdict, dictionary);
  };
  // A failure returns here, before `*verdict` is read below.
  if (const RECERR result = check(parts.core); Failed(result)) return result;
  // The second try is only for a core that was not accepted by itself. With "etc." cut to "etc"
  // and `full_stop` set, a poor verdict on "etc" leads to a check of "etc.", whose verdict is the
  // one returned. The size test is strict because one character is added: a core of
  // kMaxCheckedWord - 1 grows to exactly the limit, and a core already at the limit is not
  // retried.
  if (*verdict <= kVerdictUnjudged && parts.full_stop && parts.core.size() < kMaxCheckedWord) {
    parts.core.push_back(u'.');
    return check(parts.core);
  }
  return REC_OK;
}

}  // namespace

extern "C" RECERR ChkInclLang(HCHK handle, LANGUAGES language, int* included) {
  return SpellCall(
      "ChkInclLang", "hc=%p, lang=%i, pbIncl=%p",
      [&]() -> RECERR {
        // Here the handle comes before the output pointer, the reverse of the word calls, so a bad
        // handle with a null `included` gives the handle's error.
        if (const RECERR result = GuardHandle(handle, "ChkInclLang"); Failed(result)) return result;
        if (!included) return Refuse("ChkInclLang", API_PARAMETER_ERR);
        *included = handle->IncludesLanguage(language) ? 1 : 0;
        return REC_OK;
      },
      handle, language, included);
}

extern "C" RECERR ChkLangWord(HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict, HDICT* dictionary) {
  return SpellCall(
      "ChkLangWord", "hc=%p, lang=%i, pWord=%S, pSpRet=%p, pHd=%p",
      [&]() -> RECERR {
        // Cleared before the guards, so a refused call or a word settled without a dictionary
        // leaves null here and not the caller's old value.
        if (dictionary) *dictionary = nullptr;
        bool done = false;
        // When `done` is set the result is REC_OK and the verdict is already written, so both
        // cases return the same way.
        if (const RECERR result = Guards(handle, word, verdict, "ChkLangWord", &done); Failed(result) || done) {
          return result;
        }
        return handle->CheckLanguageWord(language, word, verdict, dictionary);
      },
      handle, language, word, verdict, dictionary);
}

extern "C" RECERR ChkWord(HCHK handle, const WCHAR* word, int* verdict, HDICT* dictionary) {
  return SpellCall(
      "ChkWord", "hc=%p, pWord=%S, pSpRet=%p, pHd=%p",
      [&]() -> RECERR {
        if (dictionary) *dictionary = nullptr;
        bool done = false;
        if (const RECERR result = Guards(handle, word, verdict, "ChkWord", &done); Failed(result) || done) {
          return result;
        }
        return handle->CheckWord(word, verdict, dictionary);
      },
      handle, word, verdict, dictionary);
}

extern "C" RECERR ChkEngineLangWord(HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict, HDICT* dictionary,
                                    int cut_internal_punctuation, const WCHAR* punctuation) {
  return SpellCall(
      "ChkEngineLangWord", "hc=%p, lang=%i, pWord=%S, pSpRet=%p, pHd=%p, bCutInternalPunct=%i, pPunctChars=%S",
      [&]() -> RECERR {
        if (dictionary) *dictionary = nullptr;
        bool done = false;
        if (const RECERR result = Guards(handle, word, verdict, "ChkEngineLangWord", &done); Failed(result) || done) {
          return result;
        }
        // The word goes in uncut: the guards have judged the whole token, and only then is its
        // punctuation removed.
        return EngineCheck(handle, language, false, word, verdict, dictionary, cut_internal_punctuation, punctuation);
      },
      handle, language, word, verdict, dictionary, cut_internal_punctuation, punctuation);
}

extern "C" RECERR ChkEngineWord(HCHK handle, const WCHAR* word, int* verdict, HDICT* dictionary,
                                int cut_internal_punctuation, const WCHAR* punctuation) {
  return SpellCall(
      "ChkEngineWord", "hc=%p, pWord=%S, pSpRet=%p, pHd=%p, bCutInternalPunct=%i, pPunctChars=%S",
      [&]() -> RECERR {
        if (dictionary) *dictionary = nullptr;
        bool done = false;
        if (const RECERR result = Guards(handle, word, verdict, "ChkEngineWord", &done); Failed(result) || done) {
          return result;
        }
        // LANG_NO only fills the parameter; with `any_language` true it is never read.
        return EngineCheck(handle, LANG_NO, true, word, verdict, dictionary, cut_internal_punctuation, punctuation);
      },
      handle, word, verdict, dictionary, cut_internal_punctuation, punctuation);
}

extern "C" RECERR ChkMatchingLangs(HCHK handle, const WCHAR* word, int cut_punctuation, int* languages) {
  return SpellCall(
      "ChkMatchingLangs", "hc=%p, pWord=%S, cutPunct=%i, matchingLangs=%p",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkMatchingLangs"); Failed(result)) return result;
        if (!word || !languages) return Refuse("ChkMatchingLangs", API_PARAMETER_ERR);
        return handle->MatchingLanguages(word, cut_punctuation, languages);
      },
      handle, word, cut_punctuation, languages);
}

extern "C" RECERR ChkSuggestFirst(HCHK handle, const WCHAR* word, WCHAR* suggestion, uint64_t size) {
  return SpellCall(
      "ChkSuggestFirst", "hc=%p, pWord=%S, pSuggWord=%p, iBufSize=%i",
      [&]() -> RECERR {
        // Emptied before any check, so a refusal or the length warning below leaves an empty
        // string in the buffer. A null buffer or a size of 0 is left alone.
        if (suggestion && size) suggestion[0] = 0;
        if (!word) return Refuse("ChkSuggestFirst", API_PARAMETER_ERR);
        // The null test above must come first, since the view walks the word to its terminator. A
        // word of exactly kMaxCheckedWord characters still goes on; one more gets the "no more"
        // warning, even before the handle is checked.
        if (std::u16string_view(word).size() > kMaxCheckedWord) return CHK_NOMORE_WARN;
        if (const RECERR result = GuardHandle(handle, "ChkSuggestFirst"); Failed(result)) return result;
        return handle->SuggestFirst(word, suggestion, static_cast<size_t>(size));
      },
      handle, word, suggestion, size);
}

extern "C" RECERR ChkSuggestNext(HCHK handle, WCHAR* suggestion, uint64_t size) {
  return SpellCall(
      "ChkSuggestNext", "hc=%p, pSuggWord=%p, iBufSize=%i",
      [&]() -> RECERR {
        if (const RECERR result = GuardHandle(handle, "ChkSuggestNext"); Failed(result)) return result;
        // No word is passed, so whatever the search continues from has to be held by the handle.
        return handle->SuggestNext(suggestion, static_cast<size_t>(size));
      },
      handle, suggestion, size);
}

extern "C" RECERR ChkWordDirectUD(HDICT handle, const char* section, const WCHAR* word, int* edit_distance) {
  return SpellCall(
      "ChkWordDirectUD", "hd=%p, section=%s, pWord=%S, pEditDist=%p",
      [&]() -> RECERR {
        // The distance has two values only: -1 is set at once and stays on each failure and for a
        // missing word, and 0 means the word was found.
        if (!edit_distance) return Refuse("ChkWordDirectUD", API_PARAMETER_ERR);
        *edit_distance = -1;
        if (!handle) return Refuse("ChkWordDirectUD", CHK_NOMEMORY_ERR);
        // This must precede the cast below, which is unchecked and relies on the handle being a
        // live user dictionary. A null handle has its own error code above.
        if (!ChkUserDict::IsLiveUser(handle)) return Refuse("ChkWordDirectUD", CHK_HANDLE_ERR);
        auto* dictionary = static_cast<ChkUserDict*>(ChkDict::From(handle));
        int verdict = 0;
        // A null word is looked up as an empty one, while `section` is handed on as it came, null
        // included.
        if (const RECERR result = dictionary->CheckInSection(section, word ? word : u"", &verdict); Failed(result)) {
          return result;
        }
        if (verdict >= kVerdictAccepted) {
          *edit_distance = 0;
          return REC_OK;
        }
        // A word that is not in the section is reported as a warning through the result, and the
        // verdict itself is not passed to the caller.
        return CHK_WORDMISSING_WARN;
      },
      handle, section, word, edit_distance);
}

}  // namespace velmora
