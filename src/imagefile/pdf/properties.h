// The property set with which a PDF document is created in the PDF module: version, conformance, encryption and
// permissions, compression, document information, viewer preferences, appending and splitting. The writers fill one
// on the stack, let it fit the version to the features asked for, and hand it to the module, which reads it back.
// Beside it: the lists of stream filters and the image compression of one picture.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "imagefile/pdf/protected_text.h"
#include "support/error.h"

namespace velmora::Karvo {

// The filter codes of a stream, read one by one; kEnd ends them.
class CCompression {
 public:
  static constexpr int kEnd = 5;
  static constexpr int kFirstFilter = 6;
  static constexpr int kFlate = 8;

  void Clear() { codes_.clear(), position_ = 0; }
  void Add(int code) {
    if (code >= kFirstFilter) codes_.push_back(code);
  }
  void Remove(int code) { std::erase(codes_, code); }
  int First() {
    position_ = 0;
    return Next();
  }
  int Next() { return position_ < codes_.size() ? codes_[position_++] : kEnd; }
  void CopyFrom(CCompression other) {
    Clear();
    for (int code = other.First(); code != kEnd; code = other.Next()) Add(code);
  }
  void Set(int code) { Clear(), Add(code); }
  const std::vector<int>& Codes() const { return codes_; }

 private:
  std::vector<int> codes_;
  size_t position_ = 0;
};

// The codes of an image compression.
enum ImageCodec : int {
  kUnset = -1,
  kJpegMin = 0,
  kJpegGood = 1,
  kJpegLossless = 2,
  kJpegLevel1 = 3,  // to level 5 at 7
  kJpeg2000Min = 8,
  kJpeg2000Good = 9,
  kJpeg2000Lossless = 10,
  kJpeg2000Level1 = 11,  // to level 5 at 15
  kG4 = 16,
  kJbig2Lossless = 19,
  kJbig2Lossy = 20,
  kOtherImages = 21,
};
constexpr bool IsJpegCodec(int code) { return code >= kJpegMin && code < kJpeg2000Min; }
constexpr bool IsJpeg2000Codec(int code) { return code >= kJpeg2000Min && code < kG4; }

class CImageCompression {
 public:
  void SetCode(int code) { code_ = code; }
  void Reset() { code_ = kUnset, parameters_.clear(), position_ = 0; }
  void AddParameter(int value) { parameters_.push_back(value); }
  void RemoveParameter(int value) { std::erase(parameters_, value); }
  void ReplaceBy21(int value) {
    if (code_ == value) code_ = kOtherImages;
  }
  bool IsUnset() const { return code_ == kUnset; }
  int Code() {
    position_ = 0;
    return code_;
  }
  int Code() const { return code_; }
  int NextParameter() { return position_ < parameters_.size() ? parameters_[position_++] : CCompression::kEnd; }

 private:
  int code_ = kUnset;
  std::vector<int> parameters_;
  size_t position_ = 0;
};

// What one picture is handed with.
struct CompressionBlock {
  CImageCompression* compression = nullptr;
  int64_t value64 = -1;
  int32_t value32 = -1;
};

// A rectangle in PDF points, y growing upwards: top is the larger value.
struct CPDF_Rectangle {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// PDF versions: 0 is PDF 1.0 up to 7 for PDF 1.7; 8 is PDF 2.0.
enum PdfVersion : int { kPdf10 = 0, kPdf11, kPdf12, kPdf13, kPdf14, kPdf15, kPdf16, kPdf17, kPdf20 };

enum EncryptMethod : int { kRc4 = 1, kAes = 2, kNoEncryption = 5 };

// The bits of the permission word.
enum Permission : int {
  kEncryptMetadata = 0,
  kPrint,
  kModify,
  kCopy,
  kAdd,
  kForms,
  kExtract,
  kAssemble,
  kPrintHighQuality,
  kStrongKey,
};

// The warnings that fitting the features to a version records.
inline constexpr uint32_t kPropertyAdjustedWarn = 0x0004C617u;

class AProperties {
 public:
  virtual ~AProperties() = default;
};

class CProperties : public virtual AProperties {
 public:
  CProperties() : CProperties(NoDefaults()) {}
  ~CProperties() override;
  CProperties(const CProperties&) = default;
  CProperties& operator=(const CProperties&) = default;

  void SetDefaults();
  void Assign(const CProperties& other) {
    if (this != &other) *this = other;
  }

  // ---- Versions
  void SetVersion(int version) { version_ = version; }
  int GetVersion() const { return version_; }
  void SetKeepVersion(bool keep) { keep_version_ = keep; }
  bool GetKeepVersion() const { return keep_version_; }
  // Raises the version to what the features need.
  void FitPdfVersion();
  // Switches off what a version fixed by the caller cannot carry.
  void ApplyVersionLimits();
  void AutoVersion() {
    version_ = kPdf10;
    FitPdfVersion();
  }

  // ---- Conformance: PDF/A kinds 0 none, 1 A-1b ... 11 A-4f; PDF/UA kinds 0, 1, 2
  void SetPdfAKind(int kind) { pdfa_kind_ = kind; }
  int GetPdfAKind() const { return pdfa_kind_; }
  bool IsPdfALevelA() const { return pdfa_kind_ == 4 || pdfa_kind_ == 5 || pdfa_kind_ == 8; }
  void SetPdfUAKind(int kind) { pdfua_kind_ = kind; }
  int GetPdfUAKind() const { return pdfua_kind_; }

  // ---- Encryption
  void SetKeyLength(int bytes);
  int GetKeyLength() const { return key_length_; }
  bool HasStrongKey() const { return Permitted(kStrongKey); }
  void SetEncryptMethod(int method) {
    method_ = method;
    revision_ = 0;
    ReformPasswords();
  }
  int GetEncryptMethod() const { return method_; }
  void SetRevision(int revision) { revision_ = revision; }
  int GetRevision() const { return revision_; }
  void SetSecurityStandard() { SetKeyLength(5), SetEncryptMethod(kRc4); }
  void SetSecurityEnhanced() { SetKeyLength(16), SetEncryptMethod(kRc4); }
  void SetSecurityAES() { SetKeyLength(16), SetEncryptMethod(kAes); }
  void SetSecurityAES256(bool extended) {
    SetKeyLength(32), SetEncryptMethod(kAes);
    if (extended) SetRevision(6);
  }
  void SetSecurityNone() { SetKeyLength(0), SetEncryptMethod(kNoEncryption); }
  bool IsEncrypted() const { return method_ != kNoEncryption && key_length_ != 0; }

  // False, with the password left unset, when the text cannot take the form that the encryption needs. A password
  // given as wide text takes the form of the encryption that the document is written with at last: the Unicode form
  // only for 32-byte keys, whose revisions take passwords in UTF-8, and the 8-bit form for the older ones, whose
  // readers turn a typed password into single bytes.
  bool SetUserPasswordW(const std::u16string& text) {
    return SetPasswordFromWide(text, user_password_, UnicodePasswords());
  }
  bool SetOwnerPasswordW(const std::u16string& text) {
    return SetPasswordFromWide(text, owner_password_, UnicodePasswords());
  }
  bool SetPasswordW(const std::u16string& text);
  void SetUserPassword8Bit(std::string_view text) { user_password_.SetNarrow(text); }
  void SetOwnerPassword8Bit(std::string_view text) { owner_password_.SetNarrow(text); }
  void SetPasswordA(std::string_view text) { append_password_.SetNarrow(text); }
  const ProtectedText& GetUserPassword() const { return user_password_.form; }
  const ProtectedText& GetOwnerPassword() const { return owner_password_.form; }
  const ProtectedText& GetAppendPassword() const { return append_password_.form; }
  // The password of the existing document in the form that it takes: UTF-8 for the revisions of 256-bit keys, one
  // byte a letter for the older ones. A password given in 8 bits is that form already.
  ProtectedText GetAppendPassword(bool unicode) const;
  // A password that could not be converted: the document must not be written.
  bool PasswordRefused() const {
    return append_refused_ || (IsEncrypted() && (user_password_.refused || owner_password_.refused));
  }
  // The text of the limit, or null, when a version fixed by the caller cannot carry the encryption asked for: the
  // document must not be written then, rather than written with a weaker encryption or none.
  const char* EncryptionRefused() const { return encryption_refused_; }

  void SetPermission(Permission bit, bool on) {
    permissions_ = static_cast<uint16_t>(on ? permissions_ | 1u << bit : permissions_ & ~(1u << bit));
  }
  bool Permitted(Permission bit) const { return (permissions_ >> bit) & 1u; }
  void DeriveExtendedPermissions();

  // ---- Images and streams
  void SetImageFlag0(bool on) { SetBit(image_flags_, 0, on); }
  void SetAddFlateToJPEG(bool on) { SetBit(image_flags_, 1, on); }
  bool GetAddFlateToJPEG() const { return Bit(image_flags_, 1); }
  void SetUseJBIG2(bool first, bool second) { SetBit(image_flags_, 2, first), SetBit(image_flags_, 3, second); }
  bool GetUseJBIG2() const { return Bit(image_flags_, 2); }
  bool GetUseJBIG2Second() const { return Bit(image_flags_, 3); }
  void SetUseJPEG2000(bool first, bool second) { SetBit(image_flags_, 4, first), SetBit(image_flags_, 5, second); }
  bool GetUseJPEG2000() const { return Bit(image_flags_, 4); }
  bool GetUseJPEG2000Second() const { return Bit(image_flags_, 5); }
  void SetCompressedXref(bool on) { SetBit(image_flags_, 6, on); }
  bool GetCompressedXref() const { return Bit(image_flags_, 6); }
  void SetMaxObjectsPerObjectStream(int count) { objects_per_stream_ = count; }
  int GetMaxObjectsPerObjectStream() const { return objects_per_stream_; }
  void SetStreamCompressionA(const CCompression& list) { filters_[0] = list; }
  void SetStreamCompressionB(const CCompression& list) { filters_[1] = list; }
  void SetStreamCompressionC(const CCompression& list) { filters_[2] = list; }
  const CCompression& GetStreamCompression(int which) const { return filters_[which]; }
  void SetLevel3(bool on) { level3_ = on; }
  bool GetLevel3() const { return level3_; }
  void SetBWImageAsMask(bool on) { SetBit(output_flags_, 1, on); }
  bool GetBWImageAsMask() const { return Bit(output_flags_, 1); }
  void SetImageOutputFlag(bool on) { SetBit(output_flags_, 0, on); }
  void SetMRCMode(int mode) { mrc_mode_ = mode; }
  int GetMRCMode() const { return mrc_mode_; }

  // ---- The document
  void SetWriterFlag(bool on) { writer_ = on; }
  bool GetWriterFlag() const { return writer_; }
  void SetRealPrecision(int digits) { precision_ = digits; }
  int GetRealPrecision() const { return precision_; }
  void SetLinearized(bool on) { SetBit(document_flags_, 0, on); }
  bool GetLinearized() const { return Bit(document_flags_, 0); }
  void SetTagged(bool on) { SetBit(document_flags_, 1, on); }
  bool IsTagged() const { return Bit(document_flags_, 1); }
  void SetDocumentFlag(int bit, bool on) { SetBit(document_flags_, bit, on); }
  bool GetDocumentFlag(int bit) const { return Bit(document_flags_, bit); }
  void SetEnableMetaData(bool on) { SetBit(document_flags_, 5, on); }
  bool GetEnableMetaData() const { return Bit(document_flags_, 5); }
  void SetStructureFlag(int bit, bool on) { SetBit(structure_flags_, bit, on); }
  bool GetStructureFlag(int bit) const { return Bit(structure_flags_, bit); }

  std::u16string creator, producer, author, title, subject, keywords;
  std::u16string custom_metadata, custom_document_properties;
  void SetCreator(std::u16string text) { creator = std::move(text); }
  void SetProducer(std::u16string text) { producer = std::move(text); }
  void SetAuthor(std::u16string text) { author = std::move(text); }
  void SetTitle(std::u16string text) { title = std::move(text); }
  void SetSubject(std::u16string text) { subject = std::move(text); }
  void SetKeywords(std::u16string text) { keywords = std::move(text); }
  void SetCustomMetaData(std::u16string text) { custom_metadata = std::move(text); }
  void SetCustomDocumentProperties(std::u16string text) { custom_document_properties = std::move(text); }

  // ---- Appending and splitting
  void SetAppendFromFile(std::string path) { append_file_ = std::move(path); }
  const std::string& GetAppendFromFile() const { return append_file_; }
  void SetAppendMode(int mode) { append_mode_ = mode; }  // 1 adds pages; 4 gives the existing pages text
  int GetAppendMode() const { return append_mode_; }
  void SetExistingFileMode(int mode) { SetAppendMode(mode); }
  void SetAppendFlag(bool on) { append_flag_ = on; }
  bool GetAppendFlag() const { return append_flag_; }
  void SetExistingFileFlag(bool on) { SetAppendFlag(on); }
  void SetInsertPosition(int position) { insert_position_ = position; }
  int GetInsertPosition() const { return insert_position_; }
  void SetAppendPosition(int position) { SetInsertPosition(position); }
  void SetSplitMaxSize(int size) { split_size_ = size; }
  int GetSplitMaxSize() const { return split_size_; }
  void SetSplitMaxPages(int pages) { split_pages_ = pages; }
  int GetSplitMaxPages() const { return split_pages_; }

  // ---- Viewer
  void SetOpenDisplayMode(int mode) { display_mode_ = mode; }
  int GetOpenDisplayMode() const { return display_mode_; }
  void SetOpenFullScreenAfterMode(int mode) { full_screen_after_ = mode; }
  int GetOpenFullScreenAfterMode() const { return full_screen_after_; }
  void SetOpenPageLayout(int layout) { page_layout_ = layout; }
  int GetOpenPageLayout() const { return page_layout_; }
  void SetViewerDirection(int direction) { viewer_direction_ = direction; }
  int GetViewerDirection() const { return viewer_direction_; }

  // ---- Text and fonts
  void SetLanguage(int language) { language_ = language; }
  int GetLanguage() const { return language_; }
  void SetUnicodeTextFlag(bool on) { unicode_text_ = on; }
  bool GetUnicodeTextFlag() const { return unicode_text_; }
  void AddUsableFont(std::string name) { usable_fonts_.push_back(std::move(name)); }
  const std::vector<std::string>& GetUsableFonts() const { return usable_fonts_; }
  void SetFontSwitchA(bool on) { font_switches_[0] = on; }
  void SetFontSwitchB(bool on) { font_switches_[1] = on; }
  void SetFontSwitchC(bool on) { font_switches_[2] = on; }
  bool GetFontSwitch(int which) const { return font_switches_[which]; }
  void SetNoFontEmbedding(bool on) { no_font_embedding_ = on; }
  bool GetNoFontEmbedding() const { return no_font_embedding_; }
  void SetFontMode(int mode) { font_mode_ = mode; }
  void SetEmbedSubstitution(bool on) { embed_substitution_ = on; }

 private:
  struct NoDefaults {};
  // Every field at its default, the version fitted to them.
  explicit CProperties(NoDefaults);
  static void SetBit(uint8_t& byte, int bit, bool on) {
    byte = static_cast<uint8_t>(on ? byte | 1u << bit : byte & ~(1u << bit));
  }
  static bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1u; }
  // A password of the document, and the wide text that it was formed from, when it was given so.
  struct DocumentPassword {
    ProtectedText form;
    ProtectedText wide_utf8;  // the wide text in UTF-8
    bool from_wide = false;
    bool refused = false;
    void SetNarrow(std::string_view text) {
      form.Set(text);
      wide_utf8.Clear();
      from_wide = refused = false;
    }
  };
  bool SetPasswordFromWide(const std::u16string& text, DocumentPassword& target, bool unicode);
  // The form of a password given as wide text for the encryption chosen now; the result of the conversion.
  static RECERR FormPassword(DocumentPassword& password, bool unicode);
  void ReformPasswords();
  bool UnicodePasswords() const;
  void RemoveEncryption() { SetSecurityNone(); }
  void Warn(const char* text) const;
  // Records the limit that weakens the encryption asked for, which refuses the document.
  void RefuseEncryption(const char* text);

  int version_ = kPdf15;
  bool keep_version_ = false;
  int pdfa_kind_ = 0, pdfua_kind_ = 0;
  int key_length_ = 0;
  int method_ = kNoEncryption;
  int revision_ = 0;
  DocumentPassword user_password_, owner_password_;
  DocumentPassword append_password_;
  bool append_refused_ = false;
  const char* encryption_refused_ = nullptr;
  uint16_t permissions_ = 0x1FF;
  uint8_t image_flags_ = 0;
  int objects_per_stream_ = 200;
  CCompression filters_[3];
  bool level3_ = false;
  uint8_t output_flags_ = 0;
  int mrc_mode_ = -1;
  bool writer_ = false;
  int precision_ = 3;
  uint8_t document_flags_ = 0;
  uint8_t structure_flags_ = 0;
  std::string append_file_;
  int append_mode_ = 0;
  bool append_flag_ = true;
  int insert_position_ = 2;
  int split_size_ = 0, split_pages_ = 0;
  int display_mode_ = 0, full_screen_after_ = 0, page_layout_ = 0;
  int viewer_direction_ = 0;
  int language_ = 0;
  bool unicode_text_ = false;
  std::vector<std::string> usable_fonts_;
  bool font_switches_[3] = {};
  bool no_font_embedding_ = true;
  int font_mode_ = 0;
  bool embed_substitution_ = false;
};

}  // namespace velmora::Karvo
