// The exported calls that read and write one setting by its key.
#include <velmora/settings.h>

#include <atomic>

#include "api/settings/tree_call.h"
#include "core/settings/keys/process.h"
#include "core/settings/substitute_page.h"
#include "support/memory.h"
#include "support/settings/collection.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Finds the node by key, takes its value record as the given Record type and stores the number
// through SetCheckedValue. The exported setters differ in the record type and in the log format,
// which must match Value: %d for int, %f for double.
template <class Record, class Value>
RECERR SetNumber(CoreCallSite site, int sid, const char* key, Value value) {
  return ApiCall(sid, site, sid, key, value).Needs(key).Run([&] {
    SetCheckedValue(Writable(As<Record>(ValueRecord(NodeOfKey(key)))), value);
  });
}

// Counterpart of SetNumber for reading. Cleared stands first in the condition, so the output is
// cleared even when the key is null; swapping the two would leave it untouched in that case.
template <class Record, class Value>
RECERR GetNumber(const char* function, int sid, const char* key, Value* value) {
  return ApiCall(sid, CoreCallSite{"sid=%i, setting=%s, value=%p", function}, sid, key, value)
      .Needs(Cleared(value) && key)
      .Run([&] {
        *value = As<Record>(ValueRecord(NodeOfKey(key))).GetValue();
        // The value goes to the log as int or double, and the format has to follow its type.
        ApiCall::Detail(std::is_integral_v<Value> ? "*value=%i" : "*value=%f", *value);
      });
}

// Gives the text to put in the log for a setting, with a mask in place of a secret one. The key is
// looked up only while logging is on; otherwise the text comes back as it is, so use the result
// for log arguments and nothing else.
const char* ShownFor(const char* key, const char* text) {
  return LogEnabled() && IsSecretKey(ViewOf(key)) ? kSecretMask : text;
}

// Reads the value as UTF-8 and converts it when the caller's buffer is of the wide type. The
// caller receives a copy of its own, not a pointer into the setting.
template <class Char>
RECERR GetText(int sid, const char* key, Char** value) {
  return ApiCall(sid, CoreCallSite{"sid=%i, setting=%s, value=%p", "kRecGetStringSetting"}, sid, key, value)
      .Needs(Cleared(value) && key)
      .Run([&] {
        const std::string text = AsText(ValueRecord(NodeOfKey(key))).GetValueAsString();
        if constexpr (std::is_same_v<Char, char>) {
          *value = TextForCaller(text);
        } else {
          *value = TextForCaller(ToUtf16(text));
        }
        // The precision limits the log to the first 99 bytes; the caller still gets the full text.
        ApiCall::Detail("*value=%.99s", ShownFor(key, text.c_str()));
        // The null test comes last, so the value is logged even when the copy could not be made.
        return *value ? REC_OK : MEM_NOMEMORY_ERR;
      });
}

}  // namespace

RECERR kRecSetIntSettingU8(int sid, const char* setting, int value) {
  return SetNumber<CIntSettingData>("sid=%i, setting=%s, value=%d", sid, setting, value);
}
RECERR kRecSetIntSettingA(int sid, const char* setting, int value) { return kRecSetIntSettingU8(sid, setting, value); }
RECERR kRecSetIntSettingW(int sid, const WCHAR* setting, int value) {
  return kRecSetIntSettingU8(sid, Utf8Str(setting), value);
}

// __func__ names this function, so a read through the A or W form is logged under the U8 name as
// well.
RECERR kRecGetIntSettingU8(int sid, const char* setting, int* value) {
  return GetNumber<CIntSettingData>(__func__, sid, setting, value);
}
RECERR kRecGetIntSettingA(int sid, const char* setting, int* value) { return kRecGetIntSettingU8(sid, setting, value); }
RECERR kRecGetIntSettingW(int sid, const WCHAR* setting, int* value) {
  return kRecGetIntSettingU8(sid, Utf8Str(setting), value);
}

RECERR kRecSetDoubleSettingU8(int sid, const char* setting, double value) {
  return SetNumber<CDoubleSettingData>("sid=%i, setting=%s, value=%f", sid, setting, value);
}
RECERR kRecSetDoubleSettingA(int sid, const char* setting, double value) {
  return kRecSetDoubleSettingU8(sid, setting, value);
}
RECERR kRecSetDoubleSettingW(int sid, const WCHAR* setting, double value) {
  return kRecSetDoubleSettingU8(sid, Utf8Str(setting), value);
}

RECERR kRecGetDoubleSettingU8(int sid, const char* setting, double* value) {
  return GetNumber<CDoubleSettingData>(__func__, sid, setting, value);
}
RECERR kRecGetDoubleSettingA(int sid, const char* setting, double* value) {
  return kRecGetDoubleSettingU8(sid, setting, value);
}
RECERR kRecGetDoubleSettingW(int sid, const WCHAR* setting, double* value) {
  return kRecGetDoubleSettingU8(sid, Utf8Str(setting), value);
}

// The value is masked while the call's arguments are being built, because those arguments are what
// the log shows. SetValueAsString gets the real text. Only the key is required by Needs.
RECERR kRecSetStringSettingU8(int sid, const char* setting, const char* value) {
  return ApiCall(sid, CoreCallSite("sid=%i, setting=%s, value=%.99s"), sid, setting, ShownFor(setting, value))
      .Needs(setting)
      .Run([&] { Writable(AsText(ValueRecord(NodeOfKey(setting)))).SetValueAsString(ViewOf(value)); });
}
RECERR kRecSetStringSettingA(int sid, const char* setting, const char* value) {
  return kRecSetStringSettingU8(sid, setting, value);
}
// Both converted strings are temporaries that live until the end of the full expression, which
// covers the whole nested call.
RECERR kRecSetStringSettingW(int sid, const WCHAR* setting, const WCHAR* value) {
  return kRecSetStringSettingU8(sid, Utf8Str(setting), Utf8Str(value));
}

RECERR kRecGetStringSettingU8(int sid, const char* setting, char** value) { return GetText(sid, setting, value); }
RECERR kRecGetStringSettingA(int sid, const char* setting, char** value) { return GetText(sid, setting, value); }
// The wide buffer type selects the UTF-16 branch of GetText; the key is still passed as UTF-8.
RECERR kRecGetStringSettingW(int sid, const WCHAR* setting, WCHAR** value) {
  return GetText(sid, Utf8Str(setting), value);
}

// Starts at the root, so the reset reaches the whole tree and not one key.
RECERR kRecSetDefaults(int sid) {
  return ApiCall(sid, CoreCallSite("sid=%i"), sid).Run([] { StsManRoot().SetSubtreeToDefault(); });
}

// The first call wins for the life of the process. exchange returns the old flag: a first call
// with 2 sees false and stores 2, a later one with 3 sees true and changes nothing. Being atomic,
// the flag lets just one of several simultaneous callers write.
void kRecSetConfiguration(int configuration) {
  static std::atomic<bool> configured{false};
  if (!configured.exchange(true)) sts_QVConfiguration = configuration;
}

int kRecGetConfiguration(void) { return sts_QVConfiguration; }

// Checks the collection itself, as there is no ApiCall here to do it.
RECERR kRecGetSubsPage(int sid, HPAGE* phPage, RECERR err) {
  // No frame: handing `err` back must not replace the record of the failed load.
  if (!SessionValid(sid)) return SetError(API_COLLECTION_ERR);
  // Takes the place of the frame's exception handling: nothing may be thrown out of an exported
  // call. The collection is selected inside the block, so a throw from that step becomes a code
  // too.
  try {
    const ScopedCollection collection(sid);
    return GetSubstitutePage(phPage, err);
  } catch (...) {
    return CodeOfCurrentException();
  }
}
