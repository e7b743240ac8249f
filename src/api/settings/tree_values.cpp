// The exported calls that read and write single values by handle.
#include "api/settings/tree_call.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Overloads let GetValue and GetDefault trace a result without knowing its type. Numbers are
// written as they are; only texts need the handle, to find out whether they may be shown.
void TraceResult(HSETTING, const char* name, int value) { ApiCall::Detail("%s=%i", name, value); }
void TraceResult(HSETTING, const char* name, double value) { ApiCall::Detail("%s=%f", name, value); }
template <class Char>
void TraceResult(HSETTING handle, const char* name, const Char* value) {
  // Shown replaces a secret text by the mask, and the format cuts the rest at 99 characters. A new
  // trace of a setting's text has to go through Shown as well.
  ApiCall::Detail("%s=%.99s", name, Shown(handle, value));
}

// Record is the type that the host's call stands for, and As checks the setting's record against
// it. For texts the output is a pointer, so nothing is written into a buffer of the host. The
// helpers take no sid: the session is named to ApiCall only.
template <class Record, class Value>
RECERR GetValue(const char* function, int sid, HSETTING handle, Value* value) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, the_value=%p", function}, sid, handle, value)
      .Needs(Cleared(value))
      .Run([&] {
        *value = As<Record>(ValueRecord(NodeOf(handle))).GetValue();
        TraceResult(handle, "the_value", *value);
      });
}

// The counterpart of GetValue for defaults. It reads the default record, so it needs no session
// id.
template <class Record, class Value>
RECERR GetDefault(const char* function, HSETTING handle, Value* value) {
  return ApiCall(CoreCallSite{"sett=%p, the_default=%p", function}, handle, value).Needs(Cleared(value)).Run([&] {
    *value = As<Record>(DefaultRecord(NodeOf(handle))).GetDefault();
    TraceResult(handle, "the_default", *value);
  });
}

// A text of the setting's own width is stored unit for unit.
template <class Char>
RECERR SetText(const char* function, int sid, HSETTING handle, const Char* text) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, new_value=%.99s", function}, sid, handle, Shown(handle, text))
      .Run([&] {
        // The record must be a text and must be writable before anything is stored; both are
        // settled here for all three branches below.
        CBaseSettingData& record = Writable(AsText(ValueRecord(NodeOf(handle))));
        // Three cases: an 8-bit text is stored through SetValueAsString whatever the setting's
        // width, a wide text goes unchanged into a wide setting, and a wide text for an 8-bit
        // setting is converted to UTF-8 first.
        if constexpr (std::is_same_v<Char, char>) {
          record.SetValueAsString(ViewOf(text));
        } else if (record.GetType() == STS_USTRING) {
          As<CUStringSettingData>(record).SetValue(ViewOf(text));
        } else {
          record.SetValueAsString(ToUtf8(ViewOf(text)));
        }
      });
}

RECERR SetToDefault(const char* function, int sid, HSETTING handle, INTBOOL whole_subtree) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, whole_subtree=%i", function}, sid, handle, whole_subtree).Run([&] {
    // The subtree form asks the node and not a record, and finds it with NodeOrRoot; the single
    // form needs the record of exactly this node.
    if (whole_subtree) {
      NodeOrRoot(handle).SetSubtreeToDefault();
    } else {
      ValueRecord(NodeOf(handle)).SetToDefault();
    }
  });
}

}  // namespace

RECERR kRecSettingGetInt(int sid, HSETTING sett, int* the_value) {
  return GetValue<CIntSettingData>(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetIntDefault(HSETTING sett, int* the_default) {
  return GetDefault<CIntSettingData>(__func__, sett, the_default);
}

RECERR kRecSettingSetInt(int sid, HSETTING sett, int new_value) {
  // The steps run from the inside out: find the node, take its record, require an integer, require
  // that it may be written, and only then check and store the value. kRecSettingSetDouble follows
  // the same order.
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, new_value=%i"), sid, sett, new_value).Run([&] {
    SetCheckedValue(Writable(As<CIntSettingData>(ValueRecord(NodeOf(sett)))), new_value);
  });
}

RECERR kRecSettingGetDouble(int sid, HSETTING sett, double* the_value) {
  return GetValue<CDoubleSettingData>(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetDoubleDefault(HSETTING sett, double* the_default) {
  return GetDefault<CDoubleSettingData>(__func__, sett, the_default);
}

RECERR kRecSettingSetDouble(int sid, HSETTING sett, double new_value) {
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, new_value=%f"), sid, sett, new_value).Run([&] {
    SetCheckedValue(Writable(As<CDoubleSettingData>(ValueRecord(NodeOf(sett)))), new_value);
  });
}

RECERR kRecSettingGetString(int sid, HSETTING sett, const char** the_value) {
  return GetValue<CStringSettingData>(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetStringDefault(HSETTING sett, const char** the_default) {
  return GetDefault<CStringSettingData>(__func__, sett, the_default);
}

RECERR kRecSettingSetString(int sid, HSETTING sett, const char* new_value) {
  return SetText(__func__, sid, sett, new_value);
}

RECERR kRecSettingGetUString(int sid, HSETTING sett, const WCHAR** the_value) {
  return GetValue<CUStringSettingData>(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetUStringDefault(HSETTING sett, const WCHAR** the_default) {
  return GetDefault<CUStringSettingData>(__func__, sett, the_default);
}

RECERR kRecSettingSetUString(int sid, HSETTING sett, const WCHAR* new_value) {
  return SetText(__func__, sid, sett, new_value);
}

// Reads a text setting of either width. the_value is untyped, so is_wide is what tells the host
// how to read it: WCHAR units when true, char when false. Hence both outputs are required.
RECERR kRecSettingGetVString(int sid, HSETTING sett, const void** the_value, bool* is_wide) {
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, the_value=%p"), sid, sett, the_value)
      .Needs(Cleared(the_value))
      .Needs(Cleared(is_wide))
      .Run([&] {
        // Generic because the two branches pass different pointer types. The trace has to see the
        // typed pointer; the host's void pointer no longer tells the width.
        const auto hand_out = [&](const auto* text) {
          *the_value = text;
          TraceResult(sett, "the_value", text);
        };
        CBaseSettingData& record = AsText(ValueRecord(NodeOf(sett)));
        *is_wide = record.GetType() == STS_USTRING;
        if (*is_wide) {
          hand_out(As<CUStringSettingData>(record).GetValue());
        } else {
          hand_out(As<CStringSettingData>(record).GetValue());
        }
      });
}

// buffer_size is both input and output: on entry the room in the_value, on return the bytes that
// the text needs with its terminator. A host can pass a null the_value to learn the size, then
// call again.
RECERR kRecSettingGetSymbolic(int sid, HSETTING sett, char* the_value, unsigned* buffer_size) {
  // Read before the null check in Needs, because the trace wants the room as it was passed and the
  // value is overwritten later.
  const unsigned room = buffer_size ? *buffer_size : 0;
  // This empties the text by its first character, and only when there is room for one: with a size
  // of 0 not even that byte may be written.
  if (room > 0) Cleared(the_value);
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, the_value=%p, buffer_size=%u"), sid, sett,
                 static_cast<void*>(the_value), room)
      .Needs(buffer_size)
      .Run([&] {
        const std::string text = ValueRecord(NodeOf(sett)).GetValueAsString();
        *buffer_size = static_cast<unsigned>(text.size()) + 1;
        // The needed size is stored before this test, so a host whose buffer is too small learns
        // the right one. For "abc" with room for 3, the call fails and buffer_size becomes 4.
        if (the_value && room < *buffer_size) return SetError(STS_RANGE_ERR);
        if (the_value) CopyText(the_value, room, text);
        // For a size query an empty text is traced, as there is no buffer to read.
        ApiCall::Detail("the_value=%.100hs, buffer_size=%u", Shown(sett, the_value ? the_value : ""), *buffer_size);
        return REC_OK;
      });
}

RECERR kRecSettingSetSymbolic(int sid, HSETTING sett, const char* new_value) {
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, new_value=%.99s"), sid, sett, Shown(sett, new_value)).Run([&] {
    SetSymbolic(NodeOf(sett), new_value);
  });
}

RECERR kRecSettingIsDefault(int sid, HSETTING node, INTBOOL* is_default) {
  // Asks OwnRecord, where the calls that read values ask ValueRecord.
  return ApiCall(sid, CoreCallSite("sid=%i, node=%p, is_default=%p"), sid, node, is_default).Needs(is_default).Run([&] {
    *is_default = OwnRecord(NodeOf(node)).IsDefault();
    ApiCall::Detail("is_default=%i", *is_default);
  });
}

RECERR kRecSettingSetToDefault(int sid, HSETTING sett, INTBOOL whole_subtree) {
  return SetToDefault(__func__, sid, sett, whole_subtree);
}

RECERR kRecSettingSetToDefaultPlusC(int sid, HSETTING sett, INTBOOL whole_subtree) {
  return SetToDefault(__func__, sid, sett, whole_subtree);
}
