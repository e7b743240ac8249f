#include <velmora/barcodes.h>

#include <algorithm>
#include <string>

#include "core/api_call.h"
#include "core/settings/keys/barcode.h"
#include "page/zones/bar_types.h"
#include "support/text.h"

using namespace velmora;

namespace {

// A set is refused when any of its values is other than 0 and 1.
bool IsWellFormed(const BAR_ENA& set) {
  return std::ranges::all_of(set, [](int value) { return value == 0 || value == 1; });
}

void LogSet(const char* title, const BAR_ENA* set) {
  if (!set) return;
  std::string line = title;
  int count = 0;
  for (int type = 0; type < BAR_SIZE; ++type) {
    if ((*set)[type] != 1) continue;
    line += " " + std::to_string(type) + "=" + BarTypeId(type);
    ++count;
  }
  ApiCall::Detail("%d %s", count, line);
}

RECERR CheckBarTypes(const BAR_ENA* input, BAR_ENA* output, const BAR_ENA* previous) {
  if (!input || !IsWellFormed(*input) || (previous && !IsWellFormed(*previous))) return SetError(API_PARAMETER_ERR);
  LogSet("BarEna:In:", input);
  if (const BarTypeSet given = ToBarTypeSet(*input); given & BarTypesUnreadByDefaultModule()) {
    BAR_ENA readable;
    FromBarTypeSet(given & ~BarTypesUnreadByDefaultModule(), readable);
    LogSet("BarEna:Supp:", &readable);
  }
  BarTypeSet corrected = 0;
  const BarTypeSet before = previous ? ToBarTypeSet(*previous) : 0;
  const RECERR result =
      CheckBarTypeSet(ToBarTypeSet(*input), output ? &corrected : nullptr, previous ? &before : nullptr);
  if (output) FromBarTypeSet(corrected, *output);
  if (result != REC_OK) LogSet("BarEna:Out:", output);
  return result;
}

}  // namespace

RECERR kRecSetBarTypes(int sid, const BAR_ENA* pBarEna) {
  return ApiCall(sid, "sid=%i, pBarEna=%p", sid, pBarEna).Needs(pBarEna).Run([&] {
    sts_droxBarTypes.Set(*pBarEna);
    LogSet("BarEna:", pBarEna);
    return kRecCheckBarTypes(sid, pBarEna, nullptr, nullptr);
  });
}

RECERR kRecCheckBarTypes(int sid, const BAR_ENA* pBarEnaIn, BAR_ENA* pBarEnaOut, const BAR_ENA* pBarEnaPrev) {
  return ApiCall(sid, "sid=%i, pBarEnaIn=%p, pBarEnaOut=%p, pBarEnaPrev=%p", sid, pBarEnaIn, pBarEnaOut, pBarEnaPrev)
      .Run([&] { return CheckBarTypes(pBarEnaIn, pBarEnaOut, pBarEnaPrev); });
}

RECERR kRecGetBarTypes(int sid, BAR_ENA* pBarEna) {
  return ApiCall(sid, "sid=%i, pBarEna=%p", sid, pBarEna).Needs(pBarEna).Run([&] {
    std::ranges::fill(*pBarEna, 0);
    const std::span<const int> values = sts_droxBarTypes.Values();
    std::copy_n(values.begin(), std::min<size_t>(values.size(), BAR_SIZE), *pBarEna);
  });
}

RECERR kRecGetAutoBarTypes(int sid, BAR_ENA* pBarEna) {
  return ApiCall(sid, "sid=%i, pBarEna=%p", sid, pBarEna).Needs(pBarEna).Run([&] {
    FromBarTypeSet(AutoBarTypes(), *pBarEna);
  });
}

RECERR kRecGetBarInfo(BAR_TYPE BarCodeType, BAR_INFO* pBarInfo) {
  return ApiCall("BarCodeType=%i, pBarInfo=%p", BarCodeType, pBarInfo).Needs(pBarInfo).Run([&] {
    pBarInfo->flags = BarTypeFlags(BarCodeType);
    CopyText(pBarInfo->id, sizeof pBarInfo->id, BarTypeId(BarCodeType));
    CopyText(pBarInfo->name, sizeof pBarInfo->name, BarTypeName(BarCodeType));
    ApiCall::Detail("BarFlags=%i, BarId=%s", pBarInfo->flags, pBarInfo->id);
  });
}

RECERR kRecGetBarTypeName(BAR_TYPE BarCodeType, const char** pBarname) {
  return ApiCall("BarCodeType=%i, pBarname=%p", BarCodeType, pBarname).Needs(pBarname).Run([&] {
    *pBarname = BarTypeName(BarCodeType);
    ApiCall::Detail("Barname=%s", *pBarname);
  });
}
