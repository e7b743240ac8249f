/*
 * Converts letters, their choices and 1-bit bitmaps to XML elements and back. A letter's box and
 * code become attributes of its element, while its choices come from, and go back into, the
 * CLetterCont that goes with it. Bitmaps travel as Group 4 code in Base64 text, with size and
 * resolution as attributes. The reading helpers refuse bad content by way of xml_exc, which the
 * public readers catch and turn into false or null.
 */
#include "page/zonefile/letters_xml.h"

#include "codec/group4.h"
#include "core/base64.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/zonefile/xml_values.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

// The fixed width lets the units of a choice follow each other without separators: "Ab" is written
// as 00410062. It must agree with the "%04x" in AddChoiceAttributes.
constexpr int kDigitsPerUnit = 4;

void AddChoiceAttributes(XMLFileWriter& writer, std::span<const std::u16string_view> choices) {
  writer.AddAttributeIfNotZero(u"cntChoices", static_cast<int>(choices.size()));
  for (size_t i = 0; i < choices.size(); ++i) {
    std::string digits;
    for (const char16_t unit : choices[i]) digits += Format("%04x", static_cast<unsigned>(unit));
    writer.AddAttribute(ToUtf16(Format("choice%d", i)), digits);
  }
}

void ReadChoices(const DOM_ELEMENT& element, LETTER& letter, CLetterCont& store) {
  const int count = IntOr(element, ZoneToken("cntChoices"), 0);
  const XML_READER::TOKEN* choice = nullptr;
  for (int i = 0; i < count; ++i) {
    int number = -1;
    choice = i == 0 ? element.get_first_numbered_attr(ZoneToken("choice*"), &number)
                    : element.get_next_numbered_attr(choice, &number);
    // The numbers must run 0, 1, 2 and so on in the order of the attributes. A gap, or fewer
    // choices than cntChoices states, refuses the letter.
    if (!choice || number != i) RefuseContent();
    // Room for one unit more than the full groups of digits: 8 digits give 8 / 4 + 1 = 3 units.
    // The resize then cuts the text to the number of units read.
    std::u16string text(choice->text.size() / kDigitsPerUnit + 1, 0);
    text.resize(
        choice->get_value_numarray(text.data(), static_cast<int>(text.size()), sizeof(char16_t), 16, kDigitsPerUnit));
    if (!store.AddChoice(letter, text)) RefuseContent();
  }
}

LETTER ReadLetter(const DOM_ELEMENT& element, const CPage& page, CLetterCont* store) {
  if (element.id != ZoneToken("Letter")) RefuseContent();
  LETTER letter = MakeLetter(static_cast<char16_t>(element.get_attr_value_int(ZoneToken("code"))));
  const RECT box = ReadRectAttributes(element, page);
  letter.left = static_cast<uint16_t>(box.left);
  letter.top = static_cast<uint16_t>(box.top);
  letter.width = static_cast<uint16_t>(Width(box));
  letter.height = static_cast<uint16_t>(Height(box));
  if (store) ReadChoices(element, letter, *store);
  return letter;
}

// Each row takes at least a bit of code, and no anchor is larger than a page.
bool IsPlausibleBitmap(SIZE size, size_t coded_bytes) {
  constexpr int64_t kMostPixels = 1 << 28;
  // The signs are tested first, as a negative height would turn into a huge number in the cast.
  // With 10 bytes of code, at most 80 rows are believed.
  return size.cx > 0 && size.cy > 0 && static_cast<size_t>(size.cy) <= coded_bytes * 8 &&
         Area(RectOfSize(size)) <= kMostPixels;
}

}  // namespace

void WriteLettersXML(XMLFileWriter& writer, std::span<const LETTER> letters, const CPage& page,
                     const CLetterCont* store) {
  for (const LETTER& letter : letters) {
    writer.StartBeginNode(u"Letter");
    AddRectAttributes(writer, RectOfSize({letter.width, letter.height}, {letter.left, letter.top}), page);
    writer.AddAttribute(u"code", int{letter.code});
    if (store) AddChoiceAttributes(writer, store->Choices(letter));
    writer.StopEmptyNode(u"Letter");
  }
}

void WriteLetterContXML(XMLFileWriter& writer, const CLetterCont& store, const CPage& page) {
  WriteLettersXML(writer, store.Letters(), page, &store);
}

// The handler covers the whole body, so one bad Letter discards those already read from the same
// parent.
bool ReadLettersXML(const DOM_ELEMENT& parent, std::vector<LETTER>* letters, const CPage& page,
                    CLetterCont* store) try {
  letters->clear();
  for (const DOM_ELEMENT* child : ChildElements(parent, true)) letters->push_back(ReadLetter(*child, page, store));
  return true;
} catch (const xml_exc&) {
  letters->clear();
  return false;
}

bool ReadLetterContXML(const DOM_ELEMENT& parent, CLetterCont& store, const CPage& page) {
  std::vector<LETTER> letters;
  const bool read = ReadLettersXML(parent, &letters, page, &store);
  // This happens after a failure too, when the vector is empty. The letters come last because
  // ReadLetter has put their choices into the store by then.
  store.Attach(std::move(letters));
  return read;
}

void WriteImageXML(XMLFileWriter& writer, const CImage& image) {
  writer.StartBeginNode(u"Image");
  writer.AddAttribute(u"sizeX", image.Width());
  writer.AddAttribute(u"sizeY", image.Height());
  writer.AddAttribute(u"dpiX", image.GetResolution().cx);
  writer.AddAttribute(u"dpiY", image.GetResolution().cy);
  writer.AddAttribute(u"bitsPerSample", image.GetBitsPerPixel());
  writer.StopBeginNode(u"Image");
  Bytes coded;
  // The function returns nothing, so a failure shows only in the recorded error. The element is
  // still closed below, which keeps the document well-formed.
  if (const RECERR result = CompressGroup4(image, &coded); Failed(result)) {
    SetError(result);
  } else {
    Base64Encoder lines([&](std::string_view text) { writer.Write8bitFile(text); }, true);
    lines.Encode(coded);
    // Base64 turns groups of three bytes into four characters, so the encoder may still hold a
    // remainder that only the flush writes.
    lines.Flush();
  }
  writer.EndNode(u"Image");
}

std::unique_ptr<CImage> ReadImageXML(const DOM_ELEMENT& element) try {
  const SIZE size = {element.get_attr_value_int(ZoneToken("sizeX")), element.get_attr_value_int(ZoneToken("sizeY"))};
  const SIZE resolution = {element.get_attr_value_int(ZoneToken("dpiX")),
                           element.get_attr_value_int(ZoneToken("dpiY"))};
  const int depth = element.get_attr_value_int(ZoneToken("bitsPerSample"));
  const std::string text = element.find_child_of(kTextToken)->get_value_u8str();
  const Bytes coded = Base64Decode(text);
  auto image = std::make_unique<CImage>();
  // Group 4 codes bilevel images only, and its data does not state their size, so the attributes
  // have to supply it. They are tested before CreateCleared, so that a damaged size does not lead
  // to a huge allocation.
  if (depth != 1 || !IsPlausibleBitmap(size, coded.size()) || !image->CreateCleared(size, resolution, depth))
    return nullptr;
  // A failure of the codec is recorded as an error, whereas a damaged element that ends in the
  // handler below just gives null.
  if (const RECERR result = DecompressGroup4(coded, *image); Failed(result)) {
    SetError(result);
    return nullptr;
  }
  return image;
} catch (const xml_exc&) {
  return nullptr;
}

}  // namespace velmora
