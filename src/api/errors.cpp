// The exported calls that read the thread's last error and explain result codes.
#include <velmora/library.h>

#include "api/settings/ui_language.h"
#include "core/api_call.h"
#include "support/memory.h"
#include "support/text.h"

using namespace velmora;

namespace {

// These calls answer with the last error without failing themselves, so it is returned after their frames.

// The mark of a text cut short in a trace line.
const char* MoreThan(const std::string& text, size_t shown) { return text.size() > shown ? "..." : ""; }

// Reads the thread's record without changing it. It opens no ApiCall of its own, so
// kRecPeekLastError, which calls it directly, adds no trace line. A null `extended` is skipped.
template <class Char>
RECERR CopyLastError(int* extended, Char* info, int size) {
  const ErrorRecord& error = ThreadError();
  if (extended) *extended = error.extended;
  CopyText(info, size, error.info);
  return error.last;
}

// The copying is done inside the traced frame, but the result of Run is dropped and the answer is
// fetched by LastError afterwards. Otherwise the caller would get the outcome of this call instead
// of the error it asked about.
template <class Char>
RECERR GetLastError(int* extended, Char* info, int size) {
  ApiCall(CoreCallSite{"pErrExt=%p, lpErrStr=%p, buflen=%i", "kRecGetLastError"}, extended, info, size).Run([&] {
    CopyLastError(extended, info, size);
    // The trace shows at most 400 characters of the info: a text of 401 is cut and followed by the
    // three dots, a text of exactly 400 is not.
    ApiCall::Detail("Ext=%#x, Str=%.400s%hs", ThreadError().extended, ThreadError().info,
                    MoreThan(ThreadError().info, 400));
  });
  return LastError();
}

// A null place is skipped before TextForCaller runs, so no copy is made that nobody would receive.
// The overload for WCHAR converts first, which lets GetLastErrorEx serve both character types with
// the same body.
void HandOut(char** place, std::string_view text) {
  if (place) *place = TextForCaller(text);
}

void HandOut(WCHAR** place, std::string_view text) {
  if (place) *place = TextForCaller(ToUtf16(text));
}

template <class Char>
RECERR GetLastErrorEx(int* extended, Char** info, Char** xml) {
  ApiCall(CoreCallSite{"pErrExt=%p, lpErrStr=%p, lpErrXml=%p", "kRecGetLastErrorEx"}, extended, info, xml).Run([&] {
    const ErrorRecord& error = ThreadError();
    if (extended) *extended = error.extended;
    HandOut(info, error.info);
    // An empty record stays an empty text; anything else is wrapped in a single errors element, so
    // the caller gets one root around whatever was collected.
    HandOut(xml, error.xml.empty() ? "" : Format("<errors>\n%s\n</errors>", error.xml));
    ApiCall::Detail("Ext=%#x, Str=%.400s%hs, Xml=%.800s%hs", error.extended, error.info, MoreThan(error.info, 400),
                    error.xml, MoreThan(error.xml, 800));
  });
  return LastError();
}

// Fills a code's text with the extended code and the info; info that the text has no place for is appended.
std::string Expand(std::string_view pattern, int extended, const char* info) {
  std::string text;
  bool info_placed = false;
  // Walks the pattern two characters at a time. With extended 255 and info "disk", the pattern
  // "Code %x: %s" gives "Code ff: disk", and nothing is appended since the info found its place.
  while (!pattern.empty()) {
    // At the end of the pattern the pair is a single character, so a lone trailing percent sign is
    // copied as it is.
    const std::string_view pair = pattern.substr(0, 2);
    size_t taken = pair.size();
    if (pair == "%X" || pair == "%u" || pair == "%x") {
      text += Format(pair, extended);
    } else if (pair == "%s") {
      text += ViewOf(info);
      info_placed = true;
    } else {
      text += pair.front();
      // A doubled percent sign yields one and uses up both. An unknown pair such as %d loses just
      // its first character here; the d follows in the next round, so the pair comes out
      // unchanged.
      taken = pair == "%%" ? 2 : 1;
    }
    pattern.remove_prefix(taken);
  }
  // With info "disk", a pattern "Read failed" without a place for it becomes "Read failed disk".
  // Null info appends nothing.
  return info && !info_placed ? Format("%s %s", text, info) : text;
}

std::string UiText(RECERR code, int extended, const char* info) {
  const ErrorSymbol* symbol = FindErrSym(code);
  if (!symbol) {
    ApiCall::Detail("system code");
    // A code without a symbol is shown as a number: 255 gives "255 (0xff)". That text has no place
    // for the info, so Expand appends it.
    return Expand(Format("%u (%#x)", code, code), extended, info);
  }
  ApiCall::Detail("Symbol=%s", symbol->name);
  // The texts exist only in English; the mark shows that another language was asked for.
  const std::string language = FindUILangName().code;
  // With the language code "xx", the English text "Read failed" is shown as "(xx?) Read failed".
  return Expand(language == kEnglishCode ? symbol->text : Format("(%s?) %s", language, symbol->text), extended, info);
}

template <class Char>
RECERR GetErrorUiText(RECERR code, int extended, const char* info, Char* buffer, int* size) {
  // Tested before the ApiCall is opened, because `size` is both the capacity of the buffer and the
  // place for the length; without it neither can be handled.
  if (!size) return API_PARAMETER_ERR;
  ApiCall(CoreCallSite{"re=0x%x, rl=0x%x, rs=%s, lpErrStr=%p, pbuflen=%p", "kRecGetErrorUIText"}, code, extended, info,
          buffer, size)
      .Run([&] {
        std::string text;
        try {
          text = UiText(code, extended, info);
        } catch (...) {
          // The host still gets a text to show: the code's own, untranslated and unfilled.
          ApiCall::Complain("kRecGetErrorUIText exception\n");
          // An error already on record is kept, as it tells more about the cause than the general
          // exception code.
          if (LastError() == REC_OK) SetError(API_EXCEPTION_ERR);
          const ErrorSymbol* symbol = FindErrSym(code);
          text = symbol ? symbol->text : "";
        }
        // The copy must come before the next statement: until then *size is the capacity,
        // afterwards it is the length needed with the terminator. An ASCII text of 10 characters
        // reports 11 even if the buffer was shorter, so the caller can retry with enough room.
        CopyText(buffer, *size, text);
        *size = static_cast<int>(text.size()) + 1;
        ApiCall::Detail("Text=%s", text);
      });
  return LastError();
}

}  // namespace

RECERR kRecGetLastErrorU8(int* pErrExt, char* lpErrStr, int buflen) { return GetLastError(pErrExt, lpErrStr, buflen); }
RECERR kRecGetLastErrorA(int* pErrExt, char* lpErrStr, int buflen) { return GetLastError(pErrExt, lpErrStr, buflen); }
RECERR kRecGetLastErrorW(int* pErrExt, WCHAR* lpErrStr, int buflen) { return GetLastError(pErrExt, lpErrStr, buflen); }

RECERR kRecGetLastErrorExU8(int* pErrExt, char** lpErrStr, char** lpErrXml) {
  return GetLastErrorEx(pErrExt, lpErrStr, lpErrXml);
}

RECERR kRecGetLastErrorExA(int* pErrExt, char** lpErrStr, char** lpErrXml) {
  return GetLastErrorEx(pErrExt, lpErrStr, lpErrXml);
}

RECERR kRecGetLastErrorExW(int* pErrExt, WCHAR** lpErrStr, WCHAR** lpErrXml) {
  return GetLastErrorEx(pErrExt, lpErrStr, lpErrXml);
}

RECERR kRecPeekLastError(int* pErrExt, char* lpErrStr, int buflen) { return CopyLastError(pErrExt, lpErrStr, buflen); }

// Reads the record's `latest` field, which is separate from the `last` field that
// kRecPeekLastError answers with.
RECERR kRecPeekLatestError(void) { return ThreadError().latest; }

void kRecResetErrors(void) { ResetErrors(); }

RETCODEINFO kRecGetErrorInfo(RECERR code, const char** ppSymbol) {
  const ErrorSymbol* symbol = FindErrSym(code);
  if (ppSymbol) *ppSymbol = symbol ? symbol->name : "";
  if (!symbol) return RET_UNKNOWN;
  // Success is settled by value before the name is looked at, because the suffix test below counts
  // any name without _WARN as an error.
  if (code == REC_OK) return RET_OK;
  return std::string_view(symbol->name).ends_with("_WARN") ? RET_WARNING : RET_ERROR;
}

const char* watch_recerr(RECERR code) {
  const ErrorSymbol* symbol = FindErrSym(code);
  // An unknown code gives null here, while kRecGetErrorInfo hands out an empty string for it.
  return symbol ? symbol->name : nullptr;
}

RECERR kRecGetErrorUITextU8(RECERR re, int rl, const char* rs, char* lpErrStr, int* pbuflen) {
  return GetErrorUiText(re, rl, rs, lpErrStr, pbuflen);
}

RECERR kRecGetErrorUITextA(RECERR re, int rl, const char* rs, char* lpErrStr, int* pbuflen) {
  return GetErrorUiText(re, rl, rs, lpErrStr, pbuflen);
}

RECERR kRecGetErrorUITextW(RECERR re, int rl, const WCHAR* rs, WCHAR* lpErrStr, int* pbuflen) {
  // The info is converted to UTF-8 first because the text is put together in char; the finished
  // text is turned into WCHAR when it is copied to the buffer.
  return GetErrorUiText(re, rl, Utf8Str(rs), lpErrStr, pbuflen);
}
