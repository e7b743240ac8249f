// The exported calls for the form field of a zone: its XML description and its name.
#include "api/forms/form_call.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"
#include "image/image_error.h"
#include "page/form/field_making.h"
#include "page/form/form_field.h"
#include "page/zonefile/zone_tokens.h"
#include "preprocess/derived_images.h"
#include "support/file.h"

using namespace velmora;

namespace {

// Refusals of the arguments, the page and the zone are the only results of these calls that go on record: the work's
// answer, and whatever it recorded on the way, leave the thread's error as it was.
RECERR Unrecorded(FunctionRef<RECERR()> work) {
  RECERR result = REC_OK;
  {
    // The inner block ends the life of the saved error before the result is wrapped, so whatever
    // the work recorded is undone first.
    const SavedError unchanged;
    result = work();
  }
  return ApiCall::Unrecorded(result);
}

// Parses and builds the whole field before it touches the zone, so each refusal leaves the zone
// with the field it had. The caller has already checked the pointer and resolved the index.
RECERR SetFieldXml(CPage& page, int index, const char* xml) {
  // Comes before the parsing, so a page that yields no black-and-white image answers with the
  // image error even when the XML is bad as well.
  if (!GetSlotImg(&page, II_BW)) return GetImgErrorCode();
  XMLDOM_READER document(kZoneTokens);
  // The length is taken from the terminating zero, so the text must be zero-terminated and not
  // null.
  const std::string_view text(xml);
  if (Failed(document.read_bytes(BytesOf(text))) || !document.root()) return API_PARAMETER_ERR;
  FormFieldPtr field;
  // Only an XML exception becomes a parameter error here; others pass on to the frame of the call.
  try {
    field = ReadFormFieldXML(*document.root(), page);
  } catch (const xml_exc&) {
    return API_PARAMETER_ERR;
  }
  if (!field) return API_PARAMETER_ERR;
  // Ownership of the field moves to the zone. The change is announced afterwards, when the page
  // already holds the new field.
  page.UserZone(index)->SetField(std::move(field));
  page.OnUserZoneChanged(false);
  return REC_OK;
}

// A zone without a field is no error: the result is REC_OK, and the pointer stays null because the
// exported call cleared it beforehand.
RECERR GetFieldXml(const CPage& page, const CZone& zone, char** xml) {
  if (!zone.formField) return REC_OK;
  // The writer works on a path, so the text goes through a named memory file and is read back from
  // there.
  const MemFileName scratch(".xml");
  XMLFileWriter writer(scratch.Path(), CODEPAGE::kUtf8);
  WriteFormFieldXML(writer, *zone.formField, page);
  // Closing comes before the reading, so that the file is complete, and it reports a write that
  // failed.
  RETURN_IF_FAILED(writer.Close());
  std::string content;
  RETURN_IF_FAILED(ReadWholeFile(scratch.Path(), &content));
  *xml = TextForCaller(content);
  // The text handed out is a separate copy for the caller; a null copy is reported as lack of
  // memory.
  return *xml ? REC_OK : MEM_NOMEMORY_ERR;
}

// Serves both lists of zones; the list decides how the number is resolved and which setter of the
// page is used.
RECERR SetFieldName(ApiCall&& call, HPAGE hPage, ZoneList list, int nZone, const WCHAR* name) {
  // Naming a field traces its entry alone, whether the name is taken or refused.
  return call.WithPage(hPage, [&](CPage& page) {
    ApiCall::WithoutReturnLine(REC_OK);
    RequirePointers(name);
    const int index = ResolveZone(page, list, nZone);
    // Called for its refusal alone: the returned zone isn't needed, but the index has to be proved
    // before a setter gets it.
    RequireZone(page, list, index);
    if (list == ZoneList::kUser) {
      page.SetUserZoneFormFieldName(index, name);
    } else {
      page.SetOCRZoneFormFieldName(index, name);
    }
  });
}

RECERR GetFieldName(ApiCall&& call, HPAGE hPage, ZoneList list, int nZone, WCHAR** name) {
  // Cleared ahead of the page check, so a call refused for its page still leaves null in the
  // host's pointer.
  if (name) *name = nullptr;
  return call.WithPage(hPage, [&](CPage& page) {
    RequirePointers(name);
    const CZone& zone = RequireZone(page, list, ResolveZone(page, list, nZone));
    return HandOutText(std::u16string_view(zone.name), name);
  });
}

constexpr const char* kSetNameArguments = "hPage=%p, nZone=%d, pFormFieldName=%S";
constexpr const char* kGetNameArguments = "hPage=%p, nZone=%d, ppFormFieldName=%p";

}  // namespace

RECERR kRecSetZoneFormFieldXmlData(HPAGE hPage, int nZone, const char* pFormInfoXML) {
  // The precision in the format keeps at most 100 characters of the XML in the trace.
  return ApiCall("hPage=%p, nZone=%d, pFormInfoXML=%.100s...", hPage, nZone, pFormInfoXML)
      .WithPage(hPage, [&](CPage& page) {
        RequirePointers(pFormInfoXML);
        const int index = ResolveUserZone(page, nZone);
        RequireZone(page, ZoneList::kUser, index);
        // The zone is checked outside this wrapper, so its refusal goes on record while a failure
        // of the XML work does not.
        return Unrecorded([&] { return SetFieldXml(page, index, pFormInfoXML); });
      });
}

RECERR kRecGetZoneFormFieldXmlData(HPAGE hPage, int nZone, char** ppFormInfoXML) {
  // Cleared before anything can be refused; GetFieldXml relies on this null for a zone that has no
  // field.
  if (ppFormInfoXML) *ppFormInfoXML = nullptr;
  return ApiCall("hPage=%p, nZone=%d, ppFormInfoXML=%p", hPage, nZone, ppFormInfoXML).WithPage(hPage, [&](CPage& page) {
    RequirePointers(ppFormInfoXML);
    const CZone& zone = RequireZone(page, ZoneList::kUser, ResolveUserZone(page, nZone));
    return Unrecorded([&] { return GetFieldXml(page, zone, ppFormInfoXML); });
  });
}

RECERR kRecSetZoneFormFieldName(HPAGE hPage, int nZone, const WCHAR* pFormFieldName) {
  return SetFieldName(ApiCall(kSetNameArguments, hPage, nZone, pFormFieldName), hPage, ZoneList::kUser, nZone,
                      pFormFieldName);
}

RECERR kRecSetOCRZoneFormFieldName(HPAGE hPage, int nZone, const WCHAR* pFormFieldName) {
  return SetFieldName(ApiCall(kSetNameArguments, hPage, nZone, pFormFieldName), hPage, ZoneList::kOcr, nZone,
                      pFormFieldName);
}

RECERR kRecGetZoneFormFieldName(HPAGE hPage, int nZone, WCHAR** ppFormFieldName) {
  return GetFieldName(ApiCall(kGetNameArguments, hPage, nZone, ppFormFieldName), hPage, ZoneList::kUser, nZone,
                      ppFormFieldName);
}

RECERR kRecGetOCRZoneFormFieldName(HPAGE hPage, int nZone, WCHAR** ppFormFieldName) {
  return GetFieldName(ApiCall(kGetNameArguments, hPage, nZone, ppFormFieldName), hPage, ZoneList::kOcr, nZone,
                      ppFormFieldName);
}
