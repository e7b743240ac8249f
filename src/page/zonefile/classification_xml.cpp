// A page's document-classification results as an XML document.
#include "page/page.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"

namespace velmora {
namespace {

// The tokens given to the parser and those that Token looks up come from this one table, so the
// ids compared in ReadResults agree. WriteResults spells the names out again, and a name changed
// here must change there too.
constexpr auto kNames =
    std::to_array<const char*>({"", "DC", "Project", "ConfLevel", "Classes", "Class", "Name", "Confidence", "*"});
constexpr auto kTokens = NumberedTokens(kNames);
consteval int Token(std::string_view name) { return TokenIn(kNames, name); }

void WriteResults(XMLFileWriter& xml, const CPage& page) {
  xml.StartBeginNode(u"DC");
  xml.AddStringAttributeIfNoEmpty(u"Project", page.GetDCProject());
  xml.AddAttributeIfNotZero(u"ConfLevel", static_cast<int>(page.GetDCConfidence()));
  xml.StopBeginNode(u"DC");
  xml.BeginNode(u"Classes");
  for (int i = 0; i < page.GetDCClassNumber(); ++i) {
    unsigned confidence = 0;
    xml.StartBeginNode(u"Class");
    xml.AddStringAttributeIfNoEmpty(u"Name", page.GetDCClassInfo(i, &confidence));
    xml.AddAttributeIfNotZero(u"Confidence", static_cast<int>(confidence));
    xml.StopEmptyNode(u"Class");
  }
  xml.EndNode(u"Classes");
  xml.EndNode(u"DC");
}

RECERR ReadResults(const DOM_ELEMENT& root, CPage& page) {
  if (root.id != Token("DC")) RefuseContent();
  const XML_READER::TOKEN* project = root.has_attr(Token("Project"));
  // WriteResults leaves out an empty project name, so a file without one counts as having no
  // results: the call succeeds, and the page stays as it was.
  if (!project) return REC_OK;
  const std::vector<const DOM_ELEMENT*> parts = ChildElements(root, true);
  // The class list has to be the first child; those after it are not looked at.
  if (parts.empty() || parts.front()->id != Token("Classes")) RefuseContent();

  const std::vector<const DOM_ELEMENT*> classes = ChildElements(*parts.front(), true);
  // The names own the text that the results point to. Both vectors get their full size first,
  // since growing `names` could move its strings and leave earlier pointers dangling, and `names`
  // must live until SetDCInfo returns.
  std::vector<std::u16string> names(classes.size());
  std::vector<DCRESULT> results(classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    if (classes[i]->id != Token("Class")) RefuseContent();
    if (const auto* name = classes[i]->has_attr(Token("Name"))) names[i] = WideValue(*name);
    results[i] = {names[i].c_str(), static_cast<unsigned>(IntOr(*classes[i], Token("Confidence"), 0))};
  }
  // A confidence level of 0 is not written, so one that is missing reads as 0 and the results survive.
  const auto level = static_cast<unsigned>(IntOr(root, Token("ConfLevel"), 0));
  return page.SetDCInfo(WideValue(*project).c_str(), level, results.data(), static_cast<int>(results.size()));
}

}  // namespace

RECERR SaveDCRes(const CPage& page, const char* path) {
  if (!path) return SetError(API_PARAMETER_ERR, "FileName");
  return StoreXmlFile(path, CODEPAGE::kUtf8, [&](XMLFileWriter& xml) { WriteResults(xml, page); });
}

RECERR LoadDCRes(CPage& page, const char* path) {
  if (!path) return SetError(API_PARAMETER_ERR, "FileName");
  return ReadXmlFile(path, kTokens, [&](const DOM_ELEMENT& root) { return ReadResults(root, page); });
}

}  // namespace velmora
