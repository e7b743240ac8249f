/*
 * Names the kind of a text file from its first 1024 bytes. DetectTextKind reads them, and
 * KindOfText runs the tests in a fixed order: XML, then the split between byte text, wide text and
 * no text, then RTF, HTML and INI, with plain text for what is left. An empty file therefore
 * counts as plain text.
 */
#include "imagefile/text_kinds.h"

#include "support/file.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kExaminedBytes = 1024;

bool IsText(std::string_view head) {
  // Taken as unsigned, so bytes from 0x80 up, as in UTF-8, count as text.
  return std::ranges::all_of(head, [](uint8_t c) { return c >= ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

bool HasByteOrderMark(std::string_view head) { return head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE"); }

// Without a mark, every other byte is zero: from the first on when the first is, else from the second on, which must
// then be there.
bool IsWideText(std::string_view head) {
  if (HasByteOrderMark(head)) return true;
  if (head.empty() || (head[0] != 0 && head.size() < 2)) return false;
  for (size_t i = head[0] != 0; i < head.size(); i += 2) {
    if (head[i] != 0) return false;
  }
  return true;
}

bool IsXml(std::string_view head, std::u16string* declaration) {
  constexpr std::u16string_view kOpening = u"<?xml";
  const bool wide = IsWideText(head.substr(0, 8));
  ByteReader reader(BytesOf(head.substr(HasByteOrderMark(head) ? 2 : 0)));
  std::u16string text;
  while (reader.Holds(wide ? 2 : 1)) text += wide ? reader.Read<char16_t>() : char16_t{reader.Read<uint8_t>()};
  if (!text.starts_with(kOpening)) return false;
  // The limit keeps substr from throwing when the text ends right behind the opening. If no
  // question mark follows, the declaration runs to the end of the text.
  size_t start = std::min(text.size(), kOpening.size() + (wide ? 0 : 1));
  while (start < text.size() && IsAsciiSpace(text[start])) ++start;
  *declaration = text.substr(start, text.find(u'?', start) - start);
  return true;
}

bool IsHtml(std::string_view head) {
  // A byte must follow the four letters. Written as a sum, the bound also holds for heads shorter
  // than five bytes.
  for (size_t i = 0; i + 5 < head.size(); ++i) {
    if (head[i] != '<') continue;
    for (const char* tag : {"html", "head", "body"}) {
      if (EqualsNoCase(head.substr(i + 1, 4), tag)) return true;
    }
  }
  return false;
}

// A last line without an end may have been cut, so it need not be complete.
bool IsIni(std::string_view head) {
  bool in_section = false;
  while (!head.empty()) {
    const size_t end = head.find_first_of("\r\n");
    const std::string_view line = Trim(head.substr(0, end));
    head.remove_prefix(end == head.npos ? head.size() : end + 1);
    if (line.empty()) continue;
    in_section = in_section || line[0] == '[';
    const bool assigns = line.find('=') != line.npos, is_key = line[0] != '[' && line[0] != '#' && line[0] != ';';
    // An assignment needs a section before it, and a bare word rules INI out unless it is the
    // unfinished last line. So the lines [a], x=1 and a cut yy pass.
    if (assigns ? !in_section : is_key && end != head.npos) return false;
  }
  return in_section;
}

IMF_TYPE KindOfText(std::string_view head, std::u16string* declaration) {
  // XML comes first because its UTF-16 form holds zero bytes, which IsText refuses.
  if (IsXml(head, declaration)) return FT_XML;
  if (!IsText(head)) return IsWideText(head) ? FT_TEXT16 : FT_NONE;
  if (head.starts_with("{\\rtf")) return FT_RTF;
  if (IsHtml(head)) return FT_HTML;
  return IsIni(head) ? FT_INI : FT_TEXT;
}

}  // namespace

RECERR DetectTextKind(const std::string& path, IMF_TYPE* type, std::u16string* declaration) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kRead));
  char head[kExaminedBytes];
  size_t size = 0;
  RETURN_IF_FAILED(file.ReadSome(head, sizeof head, &size));
  *type = KindOfText({head, size}, declaration);
  return *type == FT_NONE ? IMF_FILETYPE_ERR : REC_OK;
}

}  // namespace velmora
