// Writes an XML document as a stream of markup pieces. Every line ends in CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/file.h"

namespace velmora {

/// The encoding of a written file, by its index in the code-page table. Any other index gives the 7-bit form, in which
/// characters beyond ASCII become numeric references.
enum class CODEPAGE : int { kAscii = 0, kUtf16 = 18, kUtf8 = 24 };

/// Writing never throws and goes on after a failure; Flush and Close tell whether everything reached the file.
class XMLFileWriter {
 public:
  using Name = std::u16string_view;

  XMLFileWriter() = default;
  XMLFileWriter(const std::string& path, CODEPAGE code_page) { Open(path, code_page); }
  XMLFileWriter(std::u16string_view path, CODEPAGE code_page) { Open(path, code_page); }
  XMLFileWriter(const XMLFileWriter&) = delete;
  XMLFileWriter& operator=(const XMLFileWriter&) = delete;
  virtual ~XMLFileWriter();

  /// Without `node`, creates the file and writes the declaration; a failure is kept for Error. With it, continues an
  /// existing file before its last tag, in that file's own kind of encoding; a failure is thrown as a RECERR.
  void Open(const std::string& path, CODEPAGE code_page, Name node = {});
  void Open(std::u16string_view path, CODEPAGE code_page, Name node = {});
  /// Starts a new document at the position of a file that is open already.
  void Open(File file, CODEPAGE code_page);
  /// Puts back the end of a continued file and closes it. Returns what Error would have, and clears it.
  RECERR Close();
  /// Hands what is buffered to the file, and returns Error.
  RECERR Flush();
  /// The last failure since the file was opened.
  RECERR Error() const { return error_; }
  bool IsOpen() const { return file_.IsOpen(); }
  bool IsStartTagOpen() const { return start_tag_open_; }
  CODEPAGE CodePage() const { return code_page_; }

  // Markup. Names are written as they are.

  /// "<name": attributes may follow, then StopBeginNode or StopEmptyNode.
  void StartBeginNode(Name name);
  void StopBeginNode(Name name, bool new_line = true);
  void StopEmptyNode(Name name);
  void BeginNode(Name name, bool new_line = true);
  void EndNode(Name name, bool new_line = true);
  void EmptyNode(Name name);
  void WriteComment(std::u16string_view text);
  void WriteNL() { WriteToFile(u"\r\n"); }
  void WriteRawText(std::u16string_view text, bool new_line = false);
  /// Bytes that go out unchanged, whatever the encoding.
  void Write8bitFile(std::string_view bytes);
  /// Unescaped text in the file's encoding.
  void WriteToFile(std::u16string_view text);

  // Escaped text. A control character other than TAB, LF and CR becomes "^" in plain text; in recognised ("OCR") text
  // every one is moved by the setting Kernel.OcrMgr.Codes.XmlCtrlOffset.

  void WriteTextChar(char32_t character, bool ocr);
  void WriteTextStr(std::u16string_view text, bool ocr);
  void WriteXmlText(std::u16string_view text) { WriteTextStr(text, false); }
  /// Takes each byte as the character of that number.
  void WriteXmlText(std::string_view latin1);
  void WriteOcrText(std::u16string_view text) { WriteTextStr(text, true); }
  void WriteInt(int value);

  // Attributes. Values are escaped as recognised text; narrow ones are UTF-8. A null pointer writes nothing.

  void AddAttribute(Name name, std::u16string_view value);
  void AddAttribute(Name name, std::string_view value);
  void AddAttribute(Name name, const char16_t* value);
  void AddAttribute(Name name, const char* value);
  void AddAttribute(Name name, int value);
  void AddAttribute(Name name, unsigned value);
  /// With six decimals.
  void AddAttribute(Name name, float value);
  void AddUnsignedAttribute(Name name, unsigned value) { AddAttribute(name, value); }
  void AddAttributeInHex(Name name, unsigned value);
  void AddPtrAttribute(Name name, const void* value);
  /// 0xRRGGBB, after the colour's top byte when that is not 0.
  void AddColorAttribute(Name name, COLORREF color);
  void AddBoolAttribute(Name name, bool value) { AddAttribute(name, value ? u"true" : u"false"); }
  void AddDateAttribute(Name name, int year, int month, int day);
  void AddCharAttribute(Name name, char16_t value) { AddAttribute(name, std::u16string_view(&value, 1)); }
  void AddCharAttribute(Name name, char value) { AddCharAttribute(name, char16_t{static_cast<uint8_t>(value)}); }

  // Attributes that are left out when they have their default.

  void AddStringAttributeIfNoEmpty(Name name, const char16_t* value);
  void AddStringAttributeIfNoEmpty(Name name, const char* value);
  void AddStrAttributeIfNotEmpty(Name name, std::u16string_view value);
  void AddIntAttributeIfNotDef(Name name, int value, int default_value);
  void AddAttributeIfNotZero(Name name, int value) { AddIntAttributeIfNotDef(name, value, 0); }
  void AddAttributeInHexIfNotZero(Name name, unsigned value);
  void AddBoolIfTrueAttribute(Name name, bool value);

 protected:
  /// Tell a derived writer of each element that opens and closes, other than those of EmptyNode.
  virtual void StartNode(Name /*name*/) {}
  virtual void StopNode(Name /*name*/) {}

  static constexpr int kNoLanguage = -1;
  int language_ = kNoLanguage;  // for derived writers: the language of the text being written

 private:
  void Begin(File file, CODEPAGE code_page);
  void Continue(const std::string& path, CODEPAGE code_page);
  void RestoreContinuedFile();
  void Encode(char32_t character);
  void WriteReference(const char* format, char32_t character);
  bool CanHold(char32_t character) const;

  FileReplacement replacement_;
  File file_;
  std::string buffer_;
  std::optional<uint64_t> insertion_point_;  // of a continued file
  Bytes tail_;                               // of a continued file: what followed the insertion point
  RECERR error_ = REC_OK;
  CODEPAGE code_page_ = CODEPAGE::kAscii;
  std::endian byte_order_ = std::endian::little;
  bool start_tag_open_ = false;
};

/// A writer that knows which elements are open.
class XMLFileNodeListWriter : public XMLFileWriter {
 public:
  using XMLFileWriter::XMLFileWriter;

  /// The innermost open element; empty when there is none.
  Name GetLastNode() const { return open_nodes_.empty() ? Name() : open_nodes_.back(); }
  bool IsParentNode(Name name) const { return GetLastNode() == name; }
  /// Traces a mismatch, and changes nothing.
  void CheckParentNode(Name name) const;

 protected:
  void StartNode(Name name) override;
  void StopNode(Name name) override;

 private:
  std::vector<std::u16string> open_nodes_;
};

}  // namespace velmora
