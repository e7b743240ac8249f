/*
 * Stores a zone's anchor as a PageAnchor element and builds it again from one. Writing puts the
 * drift, the reference point and the flags into attributes and the content into a child element;
 * reading takes the role first, then the content, and sets the other properties on the finished
 * anchor. Both directions share the word lists, so a value and its word match by position. A
 * second reader takes a page's anchors from a numbered list and deals them out to the ignore
 * zones. Unknown words and bad numbers go to RefuseContent, while unusable content gives a null
 * anchor.
 */
#include "page/zonefile/anchor_xml.h"

#include "core/tunables/tunable.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zonefile/letters_xml.h"
#include "page/zonefile/xml_values.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

INT_THRESHOLD QTM_convertletteranchor2text("QTM_convertletteranchor2text", 0);

// The words stand in the order of the ANCHOR_TYPE values, since writing and reading both go by
// position; moving one would change what stored files mean. The same holds for the next list and
// RefPointRule.
constexpr std::string_view kRoleWords[] = {"positional", "selector", "reference", "check"};
constexpr std::string_view kRefPointWords[] = {"Auto", "Centre", "TopLeft", "TopRight", "BottomLeft", "BottomRight"};

// A value that has no word is written as the first.
std::string_view WordOf(WordList words, int value) {
  return words[value >= 0 && value < std::ssize(words) ? value : 0];
}

std::u16string OnOneLine(std::u16string_view text) {
  std::u16string line;
  for (const char16_t unit : text) {
    // A run of control characters becomes one space, and none is added after a space: an "a" and a
    // "b" with CR and LF between them give "a b". Ordinary spaces are all kept.
    if (unit >= ' ') {
      line += unit;
    } else if (!line.ends_with(' ')) {
      line += ' ';
    }
  }
  return line;
}

void WriteContent(XMLFileWriter& writer, const CAnchor& anchor, const CPage& page) {
  if (const CReadableAnchor* readable = AsReadable(&anchor)) {
    const bool is_text = anchor.GetType() == AC_TEXT;
    const XMLFileWriter::Name name = is_text ? u"Text" : u"Barcode";
    writer.StartBeginNode(name);
    writer.AddAttribute(u"value", is_text ? OnOneLine(readable->GetText()) : readable->GetText());
    if (anchor.GetFlag(AnchorFlag::kHasRegExp)) writer.AddStrAttributeIfNotEmpty(u"regExp", readable->GetRegExp());
    writer.StopEmptyNode(name);
  } else if (anchor.GetType() == AC_BITMAP) {
    // HasStorableContent has made sure that the image is there, and that what reaches the last
    // branch is a letter anchor, which the cast there relies on.
    WriteImageXML(writer, *static_cast<const CBitmapAnchor&>(anchor).image);
  } else {
    writer.BeginNode(u"Letters");
    WriteLettersXML(writer, static_cast<const CLetterAnchor&>(anchor).letters, page, nullptr);
    writer.EndNode(u"Letters");
  }
}

bool HasStorableContent(const CAnchor& anchor) {
  if (anchor.GetType() == AC_BITMAP) return static_cast<const CBitmapAnchor&>(anchor).image != nullptr;
  return AsReadable(&anchor) || anchor.GetType() == AC_LETTERS;
}

int RequiredWord(WordList words, std::string_view word) {
  const std::optional<int> value = FindWord(words, word);
  // RefuseContent must not return, for the next line reads the optional unchecked.
  if (!value) RefuseContent();
  return *value;
}

ANCHOR_TYPE ReadRole(const DOM_ELEMENT& element) {
  const XML_READER::TOKEN* role = element.has_attr(ZoneToken("type"));
  // The "type" attribute goes before "use", and with neither the anchor is positional. The words
  // "static" and "anchor" also mean positional; an unknown word is refused, not defaulted.
  if (!role) role = element.has_attr(ZoneToken("use"));
  if (!role) return AT_POSITIONAL;
  const std::string word = role->get_value_u8str();
  return word == "static" || word == "anchor" ? AT_POSITIONAL
                                              : static_cast<ANCHOR_TYPE>(RequiredWord(kRoleWords, word));
}

// What an anchor's content is: one element holds content of one family only.
enum class AnchorFamily { kUnset, kBitmap, kLetters, kReadable };

bool SaysYes(const DOM_ELEMENT& element, int attribute) {
  // Only the exact word "yes" counts; a missing attribute means no.
  return element.has_attr(attribute) && element.get_attr_value_u8str(attribute) == "yes";
}

AnchorFamily FamilyOf(const DOM_ELEMENT& content) {
  switch (content.id) {
    case ZoneToken("Image"): return AnchorFamily::kBitmap;
    case ZoneToken("Letters"): return AnchorFamily::kLetters;
    case ZoneToken("Text"):
    case ZoneToken("Barcode"): return AnchorFamily::kReadable;
    default: return AnchorFamily::kUnset;
  }
}

std::unique_ptr<CAnchor> ReadBitmapAnchor(const DOM_ELEMENT& content) {
  std::unique_ptr<CImage> image = ReadImageXML(content);
  return image ? std::make_unique<CBitmapAnchor>(std::move(image)) : nullptr;
}

std::unique_ptr<CAnchor> ReadLetterAnchor(const DOM_ELEMENT& content, const CPage& page) {
  auto anchor = std::make_unique<CLetterAnchor>();
  if (!ReadLettersXML(content, &anchor->letters, page, nullptr)) return nullptr;
  if (LetterAnchorsBecomeText()) return std::make_unique<CTextAnchor>(*anchor);
  return anchor;
}

// A text that does not match its expression is kept, and the anchor's flags say so.
std::unique_ptr<CAnchor> ReadReadableAnchor(const DOM_ELEMENT& content, ANCHOR_TYPE role) {
  std::unique_ptr<CReadableAnchor> anchor;
  if (content.id == ZoneToken("Text")) {
    anchor = std::make_unique<CTextAnchor>();
  } else {
    anchor = std::make_unique<CBarcodeAnchor>();
  }
  // The expression goes in first so that it is in place when the text is set.
  if (const auto* expression = content.has_attr(ZoneToken("regExp"))) anchor->SetRegExp(WideValue(*expression));
  anchor->SetText(WideValue(content.find_attr(ZoneToken("value"))));
  anchor->type = role;
  return anchor;
}

std::unique_ptr<CAnchor> ReadContent(const DOM_ELEMENT& content, const CPage& page, ANCHOR_TYPE role) {
  if (FamilyOf(content) == AnchorFamily::kBitmap) return ReadBitmapAnchor(content);
  if (FamilyOf(content) == AnchorFamily::kLetters) return ReadLetterAnchor(content, page);
  // The callers pass only elements of known families; one of another name would be taken for a
  // barcode, as ReadReadableAnchor tests only for "Text".
  return ReadReadableAnchor(content, role);
}

}  // namespace

bool LetterAnchorsBecomeText() { return QTM_convertletteranchor2text != 0; }

void WriteAnchorXML(XMLFileWriter& writer, const CZone& zone, const CPage& page) {
  if (!zone.anchor || !HasStorableContent(*zone.anchor)) return;
  const CAnchor& anchor = *zone.anchor;
  const SIZE drift = anchor.GetDrift(CAnchor::kTwips);
  writer.StartBeginNode(u"PageAnchor");
  // Only readable anchors have their role stored, which matches ReadContent, where bitmaps and
  // letters are built without the role.
  if (AsReadable(&anchor)) writer.AddAttribute(u"type", WordOf(kRoleWords, anchor.type));
  writer.AddAttribute(u"driftX", drift.cx);
  writer.AddAttribute(u"driftY", drift.cy);
  writer.AddAttribute(u"refPoint", WordOf(kRefPointWords, static_cast<int>(anchor.refPoint)));
  if (anchor.GetFlag(AnchorFlag::kRecognize)) writer.AddAttribute(u"recognize", u"yes");
  if (anchor.GetFlag(AnchorFlag::kChecked)) writer.AddAttribute(u"checked", u"yes");
  writer.StopBeginNode(u"PageAnchor");
  WriteContent(writer, anchor, page);
  writer.EndNode(u"PageAnchor");
}

std::unique_ptr<CAnchor> ReadAnchorXML(const DOM_ELEMENT& element, const CPage& page) {
  const ANCHOR_TYPE role = ReadRole(element);
  std::unique_ptr<CAnchor> anchor;
  AnchorFamily family = AnchorFamily::kUnset;
  for (const DOM_ELEMENT* content : ChildElements(element, false)) {
    if (FamilyOf(*content) == AnchorFamily::kUnset) continue;
    // Text and Barcode are one family, so they may stand together and the last one read is kept;
    // Text next to Image makes the whole anchor null.
    if (family != AnchorFamily::kUnset && family != FamilyOf(*content)) return nullptr;
    family = FamilyOf(*content);
    anchor = ReadContent(*content, page, role);
    if (!anchor) return nullptr;
  }
  if (!anchor) return nullptr;

  // The same constant is the unit of the drift and, where an attribute is missing, its length: as
  // many twips as an inch holds are one inch.
  constexpr SIZE kInch = CAnchor::kTwips;
  anchor->SetDrift({IntOr(element, ZoneToken("driftX"), kInch.cx), IntOr(element, ZoneToken("driftY"), kInch.cy)},
                   CAnchor::kTwips);
  if (const auto* rule = element.has_attr(ZoneToken("refPoint"))) {
    anchor->refPoint = static_cast<RefPointRule>(RequiredWord(kRefPointWords, rule->get_value_u8str()));
  }
  anchor->SetFlag(AnchorFlag::kRecognize, SaysYes(element, ZoneToken("recognize")));
  anchor->SetFlag(AnchorFlag::kChecked, SaysYes(element, ZoneToken("checked")));
  return anchor;
}

void ReadPageAnchorsXML(std::span<const DOM_ELEMENT* const> elements, CPage& page) {
  std::vector<std::unique_ptr<CAnchor>> anchors(elements.size());
  for (const DOM_ELEMENT* element : elements) {
    const int index = element->get_attr_value_int(ZoneToken("idx"));
    if (index < 0 || index >= std::ssize(anchors)) RefuseContent();
    const DOM_ELEMENT* content = element->get_first_child_of(ZoneToken("Image"));
    if (!content) content = element->get_first_child_of(ZoneToken("Letters"));
    anchors[index] = content ? ReadContent(*content, page, AT_POSITIONAL) : nullptr;
    // One unreadable anchor drops them all, and since the zones are filled only after this loop,
    // none has been changed by then.
    if (!anchors[index]) return;
  }
  auto next = anchors.begin();
  for (int i = 0; i < page.UserZoneCount() && next != anchors.end(); ++i) {
    // The next anchor is taken only at an ignore zone: with zones flow, ignore, flow, ignore,
    // anchors 0 and 1 go to zones 1 and 3. Surplus anchors are destroyed with the vector.
    if (page.UserZone(i)->type == ZT_IGNORE) page.SetUserZoneAnchorInfo(i, std::move(*next++));
  }
}

}  // namespace velmora
