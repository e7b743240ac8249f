/*
 * Gathers a batch's troubles in one mutex-guarded list and condenses them into a single result
 * code. AddRPPError links the records into a chain as they arrive, and CombineErrors weighs them
 * at the batch's end. kRecGetRPPErrorList hands out the chain itself, not a copy, so its pointers
 * hold until ClearRPPErrors runs.
 */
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
// A deque, because appending leaves earlier elements where they are, and the records point at each
// other and into their entries' text.
std::deque<Entry> entries;

// The failures of a document's converter, which outweigh those of its pages.
bool IsDocumentError(RECERR code) { return code >= DOC_FIRST_ERR && code <= DOC_LAST_ERR; }

const char* SymbolOf(RECERR code) {
  const ErrorSymbol* symbol = FindErrSym(code);
  return symbol ? symbol->name : "";
}

}  // namespace

void ClearRPPErrors() {
  const std::lock_guard lock(list_mutex);
  entries.clear();
}

void AddRPPError(std::string_view file, RECERR code, int page) {
  if (code == REC_OK) return;
  const std::lock_guard lock(list_mutex);
  // The text pointer is set after the insertion, since moving a short string can move its
  // characters.
  Entry& entry = entries.emplace_back(Entry{ToUtf16(file), {code, page + 1, nullptr, nullptr}});
  entry.record.file = entry.file.c_str();
  if (entries.size() > 1) entries[entries.size() - 2].record.next = &entry.record;
}

RECERR CombineErrors(RECERR result, int pages) {
  const std::lock_guard lock(list_mutex);
  if (entries.empty()) return result;
  Trace(LogModule::kBatch, "CombineErrors(%d, %p)", result, static_cast<const void*>(&entries.front().record));
  int errors = 0;
  RECERR first_error = REC_OK, document_error = REC_OK;
  for (const auto& [file, record] : entries) {
    Trace(LogModule::kBatch, "err:%d. %d/%s %S", record.page, record.code, SymbolOf(record.code), file);
    if (IsDocumentError(record.code) && document_error == REC_OK) document_error = record.code;
    if (Failed(record.code) && errors++ == 0) first_error = record.code;
  }
  RECERR combined = Failed(result) ? result : errors ? API_ERRORSHAPPENED_WARN : API_WARNINGSHAPPENED_WARN;
  // With 3 pages, 3 failures give the first failure's code, while 2 give API_ERRORSHAPPENED_WARN
  // if `result` itself did not fail.
  if (sts_ProcessPagesErrormode && pages > 0 && errors >= pages) combined = first_error;
  // Placed last, so that it overrides even a failed `result`.
  if (document_error != REC_OK) combined = document_error;
  Trace(LogModule::kBatch, "Combined: %d/%s", combined, SymbolOf(combined));
  return combined;
}

}  // namespace velmora

RECERR kRecGetRPPErrorList(RPPERRORS** rppErrs) {
  using namespace velmora;
  return ApiCall("*rppErrss=%p", rppErrs).Needs(rppErrs).Run([&] {
    const std::lock_guard lock(list_mutex);
    *rppErrs = entries.empty() ? nullptr : &entries.front().record;
  });
}
