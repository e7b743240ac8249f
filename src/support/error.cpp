#include "support/error.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "support/log.h"
#include "support/paths.h"

namespace velmora {
namespace {

constexpr ErrorSymbol kSymbols[] = {
#include "support/result_codes.inc"
};

// The list of a thread that never asks for it must not grow without end.
constexpr size_t kMaxListBytes = 16 * 1024;
constexpr size_t kMaxListedTextBytes = 1024;

thread_local std::string section_subject;

void AppendAttribute(std::string& xml, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  xml += Format(" %s=\"", name);
  for (const char c : Format("%.*s", kMaxListedTextBytes, value)) {
    if (c == '<' || c == '&' || c == '"') {
      xml += Format("&#%d;", c);
    } else {
      xml += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
    }
  }
  xml += '"';
}

void ListLastError(ErrorRecord& record) {
  std::string& xml = record.xml;
  if (xml.size() > kMaxListBytes) xml.erase(0, xml.find('\n', xml.size() / 2) + 1);
  if (!xml.empty()) xml += '\n';
  xml += Format("<error code=\"0x%08X\"", record.last);
  if (const ErrorSymbol* symbol = FindErrSym(record.last)) AppendAttribute(xml, "name", symbol->name);
  if (record.extended) AppendAttribute(xml, "ext", Format("%d", record.extended));
  AppendAttribute(xml, "info", record.info);
  AppendAttribute(xml, "context", section_subject);
  AppendAttribute(xml, "source", Format("%s:%d", FileNameOf(record.place.file), record.place.line));
  xml += "/>";
}

}  // namespace

ErrorRecord& ThreadError() {
  thread_local ErrorRecord record;
  return record;
}

RECERR SetErrorEx(RECERR code, int extended, std::string_view info, SourcePlace place) {
  ErrorRecord& record = ThreadError();
  // A caller that passes on the failure it was just given records its code again without knowing the name or value
  // behind it; the first record keeps them, so that the host still learns, say, which package is missing. A record
  // left by an earlier exported call is not the one passed on: its name would mislead.
  const bool passed_on = Failed(code) && code == record.last && code == record.latest && extended == 0 &&
                         info.empty() && record.serial != record.call_start;
  record.latest = code;
  if (code == REC_OK) return code;
  record.last = code;
  if (!passed_on) {
    record.extended = extended;
    record.info = std::string(info);
    record.place = place;
  }
  ++record.serial;
  ListLastError(record);
  Log(LogModule::kApi, Failed(code) ? LogLevel::kError : LogLevel::kWarning, {"0x%x %s", place}, code, record.info);
  return code;
}

RECERR SetError(RECERR code, std::string_view info, SourcePlace place) { return SetErrorEx(code, 0, info, place); }

void ThrowError(RECERR code, std::string_view info, SourcePlace place) { throw SetError(code, info, place); }

RECERR NotAvailable(std::string_view feature, SourcePlace place) {
  return SetError(API_NOTAVAILABLE_ERR, feature, place);
}

RECERR ServiceNotConnected(std::string_view service, SourcePlace place) {
  return SetError(API_INTERNAL_ERR, std::string(service) + " is not connected", place);
}

void ResetErrors() {
  ErrorRecord& record = ThreadError();
  record = {.serial = record.serial};
}

RECERR CodeOfCurrentException(SourcePlace place) {
  try {
    throw;
  } catch (RECERR code) {
    return code == LastError() ? code : SetError(code, {}, place);
  } catch (const std::bad_alloc&) {
    return SetError(MEM_NOMEMORY_ERR, {}, place);
  } catch (const std::exception& exception) {
    return SetError(API_EXCEPTION_ERR, exception.what(), place);
  } catch (...) {
    return SetError(API_EXCEPTION_ERR, {}, place);
  }
}

ErrorSection::ErrorSection(std::string subject) : outer_(std::exchange(section_subject, std::move(subject))) {}

ErrorSection::~ErrorSection() { section_subject = std::move(outer_); }

const ErrorSymbol* FindErrSym(RECERR code) {
  const ErrorSymbol* found = std::ranges::find(kSymbols, code, &ErrorSymbol::code);
  return found == std::end(kSymbols) ? nullptr : found;
}

}  // namespace velmora
