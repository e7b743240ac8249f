#include "api/batch/error_list.h"

#include <deque>
#include <mutex>
#include <string>

#include "core/api_call.h"
#include "support/settings/setting.h"
#include "support/text.h"

namespace velmora {
namespace {

CBoolSetting sts_ProcessPagesErrormode("Kernel.Global.sts_ProcessPagesErrormode", 0, true);

struct Entry {
  std::u16string file;
  RPPERRORS record;
};

std::mutex list_mutex;
std::deque<Entry> entries;

// The failures of a document's converter, which outweigh those of its pages.
bool IsDocumentError(RECERR code) { return code >= DOC_FIRST_ERR && code <= DOC_LAST_ERR; }

}  // namespace

void ClearRPPErrors() {
  const std::lock_guard lock(list_mutex);
  entries.clear();
}

void AddRPPError(std::string_view file, RECERR code, int page) {
  if (code == REC_OK) return;
  const std::lock_guard lock(list_mutex);
  Entry& entry = entries.emplace_back(Entry{ToUtf16(file), {code, page + 1, nullptr, nullptr}});
  entry.record.file = entry.file.c_str();
  if (entries.size() > 1) entries[entries.size() - 2].record.next = &entry.record;
}

RECERR CombineErrors(RECERR result, int pages) {
  const std::lock_guard lock(list_mutex);
  if (entries.empty()) return result;
  int errors = 0;
  RECERR first_error = REC_OK;
  for (const auto& [file, record] : entries) {
    Trace(LogModule::kBatch, "err:%d. %d %S", record.page, record.code, file);
    if (IsDocumentError(record.code)) return record.code;
    if (Failed(record.code) && errors++ == 0) first_error = record.code;
  }
  if (sts_ProcessPagesErrormode && pages > 0 && errors >= pages) return first_error;
  if (Failed(result)) return result;
  return errors ? API_ERRORSHAPPENED_WARN : API_WARNINGSHAPPENED_WARN;
}

}  // namespace velmora

RECERR kRecGetRPPErrorList(RPPERRORS** rppErrs) {
  using namespace velmora;
  return ApiCall("*rppErrss=%p", rppErrs).Needs(rppErrs).Run([&] {
    const std::lock_guard lock(list_mutex);
    *rppErrs = entries.empty() ? nullptr : &entries.front().record;
  });
}
