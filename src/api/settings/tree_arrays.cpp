// The exported calls that read and write array settings by handle.
#include "api/settings/tree_call.h"

using namespace velmora;

namespace {

// Through a reference, values come from the collection's chosen target and defaults from the first valid one, for
// double arrays as for integer arrays: values read elsewhere than they are written would not be the ones set.
template <class Element>
CArraySettingData<Element>& ValueArray(HSETTING handle) {
  return As<CArraySettingData<Element>>(ValueRecord(NodeOf(handle)));
}

// Takes no collection, which is why the calls that read defaults have no sid parameter.
template <class Element>
CArraySettingData<Element>& DefaultArray(HSETTING handle) {
  return As<CArraySettingData<Element>>(DefaultRecord(NodeOf(handle)));
}

// Returns the array it was given, so the check can be chained in front of the access it protects.
// It reports a bad index by throwing, so call it inside Run, where the frame turns the exception
// into the call's code.
template <class Array>
Array& WithIndex(Array& array, int index) {
  if (!array.HasIndex(index)) ThrowError(STS_RANGE_ERR);
  return array;
}

// Runs `work` on an array of either kind of element.
template <class Work>
void OnArray(CBaseSettingData& record, Work work) {
  // Anything that is not a double array is taken as an integer array. `work` is compiled for both
  // kinds, so it has to be generic, as the lambdas with an auto parameter are.
  if (record.GetType() == STS_DOUBLE_ARRAY) {
    work(As<CDoubleArraySettingData>(record));
  } else {
    work(As<CIntArraySettingData>(record));
  }
}

// Copies no elements: the caller gets the address the span points to, must not free it, and learns
// the length from kRecSettingGetSizeOfArray.
template <class Element>
void HandOut(std::span<const Element> values, const Element** output) {
  *output = values.data();
  TraceValues(values);
}

// Element is deduced from the caller's pointer, so the int and double calls need no explicit type.
// The output is cleared before the handle is resolved, and so does not keep an old pointer if that
// fails.
template <class Element>
RECERR GetArray(const char* function, int sid, HSETTING handle, const Element** values) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, the_value=%p", function}, sid, handle, values)
      .Needs(Cleared(values))
      .Run([&] { HandOut(ValueArray<Element>(handle).GetValue(), values); });
}

// Same path as GetArray, but through the default record and without a collection.
template <class Element>
RECERR GetDefaults(const char* function, HSETTING handle, const Element** values) {
  return ApiCall(CoreCallSite{"sett=%p, the_default=%p", function}, handle, values).Needs(Cleared(values)).Run([&] {
    HandOut(DefaultArray<Element>(handle).GetDefault(), values);
  });
}

// The index is checked before the subscript, because a span's operator[] does not check it. In an
// array of four, index 3 is the last that can be read.
template <class Element>
RECERR GetAt(const char* function, int sid, HSETTING handle, int index, Element* value) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, index=%i, the_value=%p", function}, sid, handle, index, value)
      .Needs(Cleared(value))
      .Run([&] {
        *value = WithIndex(ValueArray<Element>(handle), index).GetValue()[index];
        ApiCall::Detail(std::is_integral_v<Element> ? "the_value=%i" : "the_value=%f", *value);
      });
}

// Checks the index against the default array, the one it then reads.
template <class Element>
RECERR GetDefaultAt(const char* function, HSETTING handle, int index, Element* value) {
  return ApiCall(CoreCallSite{"sett=%p, index=%i, the_default=%p", function}, handle, index, value)
      .Needs(Cleared(value))
      .Run([&] {
        *value = WithIndex(DefaultArray<Element>(handle), index).GetDefault()[index];
        ApiCall::Detail(std::is_integral_v<Element> ? "the_default=%i" : "the_default=%f", *value);
      });
}

// Replaces the whole array. The caller passes no length, so `values` must point to at least as
// many elements as the setting holds.
template <class Element>
RECERR SetArray(const char* function, int sid, HSETTING handle, const Element* values) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, new_values=%p", function}, sid, handle, values)
      .Needs(values)
      .Run([&] {
        CArraySettingData<Element>& array = Writable(ValueArray<Element>(handle));
        // The count comes from the setting: if it holds five elements, five are read from the
        // caller's memory.
        const std::span<const Element> all(values, array.GetSize());
        // Logged before they are stored, so the log shows the requested values even if SetValue
        // does not accept them.
        TraceValues(all);
        array.SetValue(all);
      });
}

// Needs no element type from the caller: OnArray finds it from the record, so one call serves both
// kinds of array.
RECERR SetToDefaultAt(const char* function, int sid, HSETTING handle, int index) {
  return ApiCall(sid, CoreCallSite{"sid=%i, sett=%p, index=%i", function}, sid, handle, index).Run([&] {
    // Writable is applied before the index is looked at, so a setting that may not be written is
    // reported ahead of a bad index.
    OnArray(Writable(ValueRecord(NodeOf(handle))), [&](auto& array) { WithIndex(array, index).SetToDefaultAt(index); });
  });
}

}  // namespace

// Asks the default record, as the call names no collection. The lambda writes the size straight to
// the caller's variable, which Cleared has already reset.
RECERR kRecSettingGetSizeOfArray(HSETTING sett, int* the_size) {
  return ApiCall(CoreCallSite("sett=%p, the_size=%p"), sett, the_size).Needs(Cleared(the_size)).Run([&] {
    OnArray(DefaultRecord(NodeOf(sett)), [&](const auto& array) { *the_size = array.GetSize(); });
    ApiCall::Detail("the_size=%i", *the_size);
  });
}

// __func__ is passed down so that the log names the exported call and not the shared template.
RECERR kRecSettingGetIntArray(int sid, HSETTING sett, const int** the_value) {
  return GetArray(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetIntArrayDefault(HSETTING sett, const int** the_default) {
  return GetDefaults(__func__, sett, the_default);
}

RECERR kRecSettingGetIntArrayAt(int sid, HSETTING sett, int index, int* the_value) {
  return GetAt(__func__, sid, sett, index, the_value);
}

RECERR kRecSettingGetIntArrayDefaultAt(HSETTING sett, int index, int* the_default) {
  return GetDefaultAt(__func__, sett, index, the_default);
}

// new_values must hold as many elements as kRecSettingGetSizeOfArray reports for this setting.
RECERR kRecSettingSetIntArray(int sid, HSETTING sett, const int* new_values) {
  return SetArray(__func__, sid, sett, new_values);
}

// Changes one element and leaves the others. The element type has to be spelled out here, since no
// pointer argument is there to deduce it from.
RECERR kRecSettingSetIntArrayAt(int sid, HSETTING sett, int index, int new_value) {
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, index=%i, new_value=%i"), sid, sett, index, new_value).Run([&] {
    WithIndex(Writable(ValueArray<int>(sett)), index).SetValAt(index, new_value);
  });
}

RECERR kRecSettingGetDoubleArray(int sid, HSETTING sett, const double** the_value) {
  return GetArray(__func__, sid, sett, the_value);
}

RECERR kRecSettingGetDoubleArrayDefault(HSETTING sett, const double** the_default) {
  return GetDefaults(__func__, sett, the_default);
}

RECERR kRecSettingGetDoubleArrayAt(int sid, HSETTING sett, int index, double* the_value) {
  return GetAt(__func__, sid, sett, index, the_value);
}

RECERR kRecSettingGetDoubleArrayDefaultAt(HSETTING sett, int index, double* the_default) {
  return GetDefaultAt(__func__, sett, index, the_default);
}

// Follows the same length rule as the integer form: the setting decides how many doubles are read.
RECERR kRecSettingSetDoubleArray(int sid, HSETTING sett, const double* new_values) {
  return SetArray(__func__, sid, sett, new_values);
}

// Twin of the integer form; the log format uses %f because the value is passed as a double.
RECERR kRecSettingSetDoubleArrayAt(int sid, HSETTING sett, int index, double new_value) {
  return ApiCall(sid, CoreCallSite("sid=%i, sett=%p, index=%i, new_value=%f"), sid, sett, index, new_value).Run([&] {
    WithIndex(Writable(ValueArray<double>(sett)), index).SetValAt(index, new_value);
  });
}

// Resets a single element, in an integer or a double array alike.
RECERR kRecSettingSetArrayToDefaultAt(int sid, HSETTING sett, int index) {
  return SetToDefaultAt(__func__, sid, sett, index);
}

// Does the same work as kRecSettingSetArrayToDefaultAt; the two differ only in the name that
// appears in the log.
RECERR kRecSettingSetArrayToDefaultAtPlusC(int sid, HSETTING sett, int index) {
  return SetToDefaultAt(__func__, sid, sett, index);
}
