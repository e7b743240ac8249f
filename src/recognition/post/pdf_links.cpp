/*
 * Turns each PDF link field into a prefixed text and attaches it to the letters whose boxes lie
 * under the field's rectangle. The first such letter creates the link, and later ones reuse its
 * index, also across fields with the same text. Spaces between linked letters are filled in along
 * the way.
 */
#include "recognition/post/pdf_links.h"

#include <algorithm>
#include <map>

#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "support/settings/setting.h"
#include "support/text.h"

namespace velmora {
namespace {

CBoolSetting sts_GetRowPath("Kernel.IMF.PDF.Annotations.GetRowPath", 0, false);

// "/c/folder" is how a PDF names "c:/folder".
std::string AsLocalPath(std::string path) {
  // The case comparison holds only for a letter, so "/1/folder" is not taken for a drive.
  const bool has_drive =
      path.size() > 2 && path[0] == '/' && path[2] == '/' && AsciiLower(path[1]) != AsciiUpper(path[1]);
  if (has_drive) path.replace(0, 2, {path[1], ':'});
  std::ranges::replace(path, '\\', '/');
  return path;
}

std::string LinkText(const PdfLinkField& field) {
  const std::string& target = field.target;
  switch (field.type) {
    case PdfLinkField::kGoTo: return "goto:" + target;
    case PdfLinkField::kUri: return (sts_GetRowPath || HasUrlScheme(target, false) ? "uri:" : "uri:http://") + target;
    case PdfLinkField::kLaunch:
      // Paths with this prefix must keep their backslashes, which AsLocalPath would turn round.
      if (sts_GetRowPath || target.starts_with(R"(\\?\)")) return "launch:" + target;
      return HasUrlScheme(target, true) ? "uri:" + target : "launch:" + AsLocalPath(target);
    default: return target;
  }
}

// The overlap must exceed half of the smaller extent both ways: a letter 10 wide needs at least 6
// under a wide field.
bool LiesUnder(const RECT& box, const RECT& field) {
  const RECT shared = Intersection(box, field);
  return !IsEmpty(shared) && 2 * Width(shared) > std::min(Width(box), Width(field)) &&
         2 * Height(shared) > std::min(Height(box), Height(field));
}

// The spaces between two letters of a link belong to it.
void LinkSpacesBefore(CLetterCont& letters, int index) {
  // Stops at the nearest letter that is no space or already has a link; the spaces are filled only
  // if its link is the same as that at `index`, which must be set beforehand.
  int before = index - 1;
  while (before >= 0 && IsSpace(letters[before]) && !letters.GetLink_ndx(letters[before])) --before;
  if (before < 0 || letters.GetLink_ndx(letters[before]) != letters.GetLink_ndx(letters[index])) return;
  while (++before < index) letters.SpreadLink(letters[before], index);
}

}  // namespace

void OOPP_ConnectPDFlinks2LETTERS(std::span<const PdfLinkField> fields, CLetterCont& letters) {
  std::map<std::string, uint16_t> links;
  for (const PdfLinkField& field : fields) {
    const std::string text = LinkText(field);
    // Zero until a letter has taken the link; if AddLink fails, the next letter under the field
    // tries again.
    uint16_t& link = links[text];
    for (int i = 0; i < letters.Count(); ++i) {
      if (!LiesUnder(Box(letters[i]), field.rect)) continue;
      if (link) {
        letters.CreateExt(letters[i]).link = link;
        LinkSpacesBefore(letters, i);
      } else if (letters.AddLink(letters[i], text)) {
        link = letters.GetLink_ndx(letters[i]);
      }
    }
  }
}

bool HasUrlScheme(std::string_view text, bool need_slashes) {
  constexpr size_t kLongestScheme = 9;
  const size_t end = text.find_first_of(":/");
  // The length check comes first because it also rejects npos, before `end` is used as an index.
  // With `need_slashes`, "c:/folder" is no URL, as only one slash follows the colon.
  return end <= kLongestScheme && text[end] == ':' && (!need_slashes || text.substr(end + 1).starts_with("//"));
}

}  // namespace velmora
