#include "core/xml/xml_writer.h"

#include <utility>

#include "core/settings/keys/recognition.h"
#include "core/xml/xml_encoding.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kFlushSize = 64 * 1024;
constexpr char32_t kLastAscii = 0x7F;
constexpr char32_t kLastOneUnit = 0xFFFF;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kControlSubstitute = '^';
// A reader turns every line end of the markup into a line feed, so a carriage return of the text itself only comes
// back as a reference.
constexpr char32_t kCarriageReturn = '\r';

bool IsForbiddenControl(char32_t c) { return c < ' ' && !IsXmlSpace(c); }

// Surrogates and the two non-characters cannot stand in XML, not even as references.
bool IsUnwritable(char32_t c) {
  return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > kLastCharacter;
}

std::u16string_view EntityFor(char32_t c) {
  switch (c) {
    case '"': return u"&quot;";
    case '&': return u"&amp;";
    case '\'': return u"&apos;";
    case '<': return u"&lt;";
    case '>': return u"&gt;";
    default: return {};
  }
}

// A negative offset names one character that stands for every control character.
char32_t MoveControl(char32_t control) {
  const int64_t offset = sts_OcrMgrCodesXmlCtrlOffset.Get();
  return static_cast<char32_t>(offset < 0 ? -offset : control + offset);
}

void ThrowIfFailed(RECERR result) {
  if (Failed(result)) throw result;
}

Bytes ReadAt(File& file, uint64_t position, uint64_t size) {
  Bytes bytes;
  file.Seek(position);
  ThrowIfFailed(file.ReadBytes(std::min(size, file.Remaining()), &bytes));
  return bytes;
}

// The offset of the last tag that is no comment or instruction, which normally closes the root element.
uint64_t FindLastTag(File& file, std::optional<std::endian> utf16_order) {
  constexpr uint64_t kWindowSize = 128;
  const size_t unit_size = utf16_order ? sizeof(char16_t) : 1;
  if (file.Size() % unit_size != 0) ThrowError(IMF_FILETYPE_ERR, file.Path());

  char16_t following = 0;
  for (uint64_t end = file.Size(); end > 0;) {
    const uint64_t start = end - std::min(end, kWindowSize);
    const Bytes window = ReadAt(file, start, end - start);
    ByteReader reader(window, utf16_order.value_or(std::endian::native));
    while (end > start) {
      end -= unit_size;
      reader.Seek(end - start);
      const char16_t unit = utf16_order ? reader.Read<char16_t>() : reader.Read<uint8_t>();
      if (unit == '<' && following != 0 && following != '!' && following != '?') return end;
      following = unit;
    }
  }
  ThrowError(IMF_FILETYPE_ERR, file.Path());
}

}  // namespace

XMLFileWriter::~XMLFileWriter() { Close(); }

void XMLFileWriter::Open(const std::string& path, CODEPAGE code_page, Name node) {
  Close();
  if (!node.empty()) return Continue(path, code_page);
  // A failed document leaves the earlier one whole.
  const RECERR result = replacement_.Open(path);
  Begin(replacement_.Output().AtOffset(0), code_page);
  error_ = result;
}

void XMLFileWriter::Open(std::u16string_view path, CODEPAGE code_page, Name node) {
  Open(ToUtf8(path), code_page, node);
}

void XMLFileWriter::Open(File file, CODEPAGE code_page) {
  Close();
  Begin(std::move(file), code_page);
}

void XMLFileWriter::Begin(File file, CODEPAGE code_page) {
  file_ = std::move(file);
  code_page_ = code_page;
  if (code_page == CODEPAGE::kUtf8 || code_page == CODEPAGE::kUtf16) Encode(kByteOrderMark);
  WriteToFile(u"<?xml version=\"1.0\"");
  if (code_page == CODEPAGE::kUtf8) WriteToFile(u" encoding=\"UTF-8\"");
  if (code_page == CODEPAGE::kUtf16) WriteToFile(u" encoding=\"UTF-16\"");
  WriteToFile(u"?>\r\n");
}

void XMLFileWriter::Continue(const std::string& path, CODEPAGE code_page) {
  File file;
  ThrowIfFailed(file.Open(path, OpenMode::kUpdate));
  if (const Bytes start = ReadAt(file, 0, 3); !start.empty()) {
    const std::optional<std::endian> utf16_order = Utf16ByteOrder(start);
    insertion_point_ = FindLastTag(file, utf16_order);
    tail_ = ReadAt(file, *insertion_point_, file.Size());
    file.Seek(*insertion_point_);

    // Units of two widths must not meet in one file; the 7-bit form suits any 8-bit encoding.
    if (utf16_order) {
      code_page = CODEPAGE::kUtf16;
      byte_order_ = *utf16_order;
    } else if (code_page == CODEPAGE::kUtf16) {
      code_page = HasUtf8Mark(start) ? CODEPAGE::kUtf8 : CODEPAGE::kAscii;
    }
  }
  file_ = std::move(file);
  code_page_ = code_page;
}

RECERR XMLFileWriter::Flush() {
  if (buffer_.empty()) return error_;
  // When the file could not be opened, that stays the error to report.
  if (IsOpen() || !Failed(error_)) {
    if (const RECERR result = file_.Write(buffer_); Failed(result)) error_ = result;
  }
  buffer_.clear();
  return error_;
}

RECERR XMLFileWriter::Close() {
  Flush();
  if (!tail_.empty()) {
    if (const RECERR result = file_.Write(tail_); Failed(result)) error_ = result;
  }
  if (Failed(error_) && insertion_point_) RestoreContinuedFile();
  file_.Close();
  if (Failed(error_) || !replacement_.Output().IsOpen()) {
    replacement_.Abandon();
  } else if (const RECERR result = replacement_.Commit(); Failed(result)) {
    error_ = result;
  }
  tail_.clear();
  insertion_point_.reset();
  code_page_ = CODEPAGE::kAscii;
  byte_order_ = std::endian::little;
  start_tag_open_ = false;
  language_ = kNoLanguage;
  return std::exchange(error_, REC_OK);
}

// A continued document is written in place, since copying it for every page it gains would cost more the longer it
// grows; a failure cuts off what this writer added and puts back the end that it had.
void XMLFileWriter::RestoreContinuedFile() {
  const SavedError write_error;
  if (Failed(file_.Resize(*insertion_point_))) return;
  file_.Seek(*insertion_point_);
  static_cast<void>(file_.Write(tail_));
}

bool XMLFileWriter::CanHold(char32_t character) const {
  return code_page_ == CODEPAGE::kUtf8 || character <= (code_page_ == CODEPAGE::kUtf16 ? kLastOneUnit : kLastAscii);
}

void XMLFileWriter::Encode(char32_t character) {
  if (code_page_ == CODEPAGE::kUtf16) {
    std::u16string units;
    AppendUtf16(units, character);
    for (const char16_t unit : units) {
      const char16_t ordered = InOrder(unit, byte_order_);
      buffer_.append(reinterpret_cast<const char*>(&ordered), sizeof ordered);
    }
  } else if (IsForbiddenControl(character) || !CanHold(character)) {
    WriteReference("&#%u;", character);
  } else {
    AppendUtf8(buffer_, character);
  }
  if (buffer_.size() >= kFlushSize) Flush();
}

void XMLFileWriter::WriteReference(const char* format, char32_t character) {
  for (const char c : Format(format, static_cast<unsigned>(character))) Encode(c);
}

void XMLFileWriter::WriteToFile(std::u16string_view text) {
  while (!text.empty()) Encode(TakeCharacter(text));
}

void XMLFileWriter::Write8bitFile(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kFlushSize) Flush();
}

void XMLFileWriter::WriteTextChar(char32_t character, bool ocr) {
  const bool moved = ocr && character < ' ';
  if (moved) character = MoveControl(character);
  // XML holds no control character but the blanks, not even as a reference: an offset of nought, or one that names
  // a control, would otherwise leave a document that no parser reads.
  if (IsForbiddenControl(character)) character = kControlSubstitute;
  if (IsUnwritable(character)) character = kReplacementCharacter;

  if (const std::u16string_view entity = EntityFor(character); !entity.empty()) {
    WriteToFile(entity);
  } else if (moved ? character < ' ' : !CanHold(character) || character == kCarriageReturn) {
    WriteReference("&#x%X;", character);
  } else {
    Encode(character);
  }
}

void XMLFileWriter::WriteTextStr(std::u16string_view text, bool ocr) {
  while (!text.empty()) WriteTextChar(TakeCharacter(text), ocr);
}

void XMLFileWriter::WriteXmlText(std::string_view latin1) {
  for (const uint8_t byte : latin1) WriteTextChar(byte, false);
}

void XMLFileWriter::WriteInt(int value) { WriteXmlText(std::to_string(value)); }

void XMLFileWriter::WriteRawText(std::u16string_view text, bool new_line) {
  WriteToFile(text);
  if (new_line) WriteNL();
}

void XMLFileWriter::WriteComment(std::u16string_view text) {
  WriteToFile(u"<!--");
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    // Two hyphens in a row would end the comment.
    if (character == '-' && (text.empty() || text.front() == '-')) {
      WriteReference("&#x%X;", character);
    } else {
      WriteTextChar(character, false);
    }
  }
  WriteRawText(u"-->", true);
}

void XMLFileWriter::StartBeginNode(Name name) {
  Encode('<');
  WriteToFile(name);
  start_tag_open_ = true;
  StartNode(name);
}

void XMLFileWriter::StopBeginNode(Name, bool new_line) {
  WriteRawText(u">", new_line);
  start_tag_open_ = false;
}

void XMLFileWriter::StopEmptyNode(Name name) {
  WriteRawText(u"/>", true);
  start_tag_open_ = false;
  StopNode(name);
}

void XMLFileWriter::BeginNode(Name name, bool new_line) {
  Encode('<');
  WriteToFile(name);
  WriteRawText(u">", new_line);
  StartNode(name);
}

void XMLFileWriter::EndNode(Name name, bool new_line) {
  WriteToFile(u"</");
  WriteToFile(name);
  WriteRawText(u">", new_line);
  StopNode(name);
}

void XMLFileWriter::EmptyNode(Name name) {
  Encode('<');
  WriteToFile(name);
  WriteRawText(u"/>", true);
}

void XMLFileWriter::AddAttribute(Name name, std::u16string_view value) {
  Encode(' ');
  WriteXmlText(name);
  WriteToFile(u"=\"");
  WriteOcrText(value);
  Encode('"');
}

void XMLFileWriter::AddAttribute(Name name, std::string_view value) { AddAttribute(name, ToUtf16(value)); }

void XMLFileWriter::AddAttribute(Name name, const char16_t* value) {
  if (value) AddAttribute(name, ViewOf(value));
}

void XMLFileWriter::AddAttribute(Name name, const char* value) {
  if (value) AddAttribute(name, ViewOf(value));
}

void XMLFileWriter::AddAttribute(Name name, int value) { AddAttribute(name, std::to_string(value)); }

void XMLFileWriter::AddAttribute(Name name, unsigned value) { AddAttribute(name, std::to_string(value)); }

void XMLFileWriter::AddAttribute(Name name, float value) { AddAttribute(name, Format("%f", value)); }

void XMLFileWriter::AddAttributeInHex(Name name, unsigned value) { AddAttribute(name, Format("%#x", value)); }

void XMLFileWriter::AddPtrAttribute(Name name, const void* value) { AddAttribute(name, Format("%p", value)); }

void XMLFileWriter::AddColorAttribute(Name name, COLORREF color) {
  const auto byte = [&](int index) { return (color >> (8 * index)) & 0xFF; };
  const std::string top = byte(3) == 0 ? "" : Format("%02x", byte(3));
  AddAttribute(name, Format("0x%s%02x%02x%02x", top, byte(0), byte(1), byte(2)));
}

void XMLFileWriter::AddDateAttribute(Name name, int year, int month, int day) {
  AddAttribute(name, Format("%04d-%02d-%02d", year, month, day));
}

void XMLFileWriter::AddStringAttributeIfNoEmpty(Name name, const char16_t* value) {
  AddStrAttributeIfNotEmpty(name, ViewOf(value));
}

void XMLFileWriter::AddStringAttributeIfNoEmpty(Name name, const char* value) {
  if (value && *value) AddAttribute(name, value);
}

void XMLFileWriter::AddStrAttributeIfNotEmpty(Name name, std::u16string_view value) {
  if (!value.empty()) AddAttribute(name, value);
}

void XMLFileWriter::AddIntAttributeIfNotDef(Name name, int value, int default_value) {
  if (value != default_value) AddAttribute(name, value);
}

void XMLFileWriter::AddAttributeInHexIfNotZero(Name name, unsigned value) {
  if (value != 0) AddAttributeInHex(name, value);
}

void XMLFileWriter::AddBoolIfTrueAttribute(Name name, bool value) {
  if (value) AddBoolAttribute(name, true);
}

void XMLFileNodeListWriter::CheckParentNode(Name name) const {
  if (!IsParentNode(name)) Trace(LogModule::kTools, "XML element \"%s\" is open, not \"%s\"", GetLastNode(), name);
}

void XMLFileNodeListWriter::StartNode(Name name) { open_nodes_.emplace_back(name); }

void XMLFileNodeListWriter::StopNode(Name name) {
  CheckParentNode(name);
  if (!open_nodes_.empty()) open_nodes_.pop_back();
}

}  // namespace velmora
