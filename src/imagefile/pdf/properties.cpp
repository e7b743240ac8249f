/*
 * Keeps the version, conformance, encryption and passwords of a PDF property set consistent with
 * each other. FitPdfVersion starts from the features and raises the version to suit them;
 * ApplyVersionLimits starts from the version and switches off what it cannot carry. Both judge the
 * flags as they stand at the call, so the setters have to come first. Wide passwords are kept as
 * text and formed again whenever the key length or method changes. Passwords that cannot be
 * converted and encryption that had to be weakened are remembered, for PasswordRefused and
 * EncryptionRefused to report.
 */
#include "imagefile/pdf/properties.h"

#include "imagefile/pdf/password_forms.h"
#include "support/error.h"
#include "support/text.h"

namespace velmora::Karvo {
namespace {

// Key lengths in bytes: 5 is 40 bits, 16 is 128 bits, 32 is 256 bits.
constexpr int kNoKey = 0, kKey40 = 5, kKey128 = 16, kKey256 = 32;
// The document flags beside linearisation and tagging.
constexpr int kDocumentFlag3 = 3, kDocumentFlag4 = 4;

// Decides where tagging is forced on. Unlike IsPdfALevelA it also takes in the kinds above 8.
bool IsLevelAKind(int kind) { return kind == 4 || kind == 5 || kind >= 8; }
bool IsPdfA1Kind(int kind) { return kind == 1 || kind == 4; }

}  // namespace

CProperties::~CProperties() = default;

void CProperties::Warn(const char* text) const { SetError(kPropertyAdjustedWarn, text); }

// Warns each time but keeps only the first text. The pointer is stored as it is, so the text must
// outlive the set and its copies; string literals do.
void CProperties::RefuseEncryption(const char* text) {
  Warn(text);
  if (!encryption_refused_) encryption_refused_ = text;
}

void CProperties::SetDefaults() { *this = CProperties(CProperties::NoDefaults()); }

// The fit starts at 1.0 and the flags set here lift it: structure flag 2 to 1.1, document flag 4
// to 1.2, JPEG 2000 to 1.5, which is the default version.
CProperties::CProperties(NoDefaults) {
  filters_[1].Set(CCompression::kFlate);
  filters_[2].Set(CCompression::kFlate);
  SetDocumentFlag(2, true), SetDocumentFlag(3, true), SetDocumentFlag(4, true);
  SetStructureFlag(0, true), SetStructureFlag(2, true), SetStructureFlag(5, true);
  image_flags_ = 0;
  SetImageFlag0(true);
  SetAddFlateToJPEG(true);
  SetUseJPEG2000(true, false);
  SetCompressedXref(true);
  version_ = kPdf10;
  FitPdfVersion();
}

// Lengths other than 0, 5, 16 and 32 are moved to a usable one with a warning: 24 or 64 becomes
// 32, while 8 or a negative value becomes 5. The strong-key bit follows the length, and
// FitPdfVersion relies on it.
void CProperties::SetKeyLength(int bytes) {
  if (bytes == kNoKey) {
    key_length_ = kNoKey;
    SetPermission(kStrongKey, false);
  } else if (bytes == kKey40 || bytes == kKey128) {
    key_length_ = bytes;
    SetPermission(kStrongKey, bytes != kKey40);
  } else if (bytes == kKey256) {
    key_length_ = kKey256;
    SetPermission(kStrongKey, true);
  } else if (bytes > kKey128) {
    Warn("Modified encryption key length");
    key_length_ = kKey256;
    SetPermission(kStrongKey, true);
  } else {
    Warn("Modified encryption key length");
    key_length_ = kKey40;
    SetPermission(kStrongKey, false);
  }
  // Must follow the new length, since UnicodePasswords reads it to choose between the UTF-8 and
  // the 8-bit form.
  ReformPasswords();
}

bool CProperties::UnicodePasswords() const { return key_length_ >= kKey256; }

RECERR CProperties::FormPassword(DocumentPassword& password, bool unicode) {
  if (!password.from_wide) return REC_OK;
  password.form.Clear();
  const ProtectedText::Open utf8(password.wide_utf8);
  std::u16string wide;
  wide.reserve(utf8.view().size());  // grown, it would give back a buffer with a piece of the password
  for (std::string_view rest = utf8.view(); !rest.empty();) AppendUtf16(wide, TakeCharacter(rest));
  std::string converted;
  const RECERR result = ConvertPdfPasswordWTo8BitP(unicode, wide, &converted);
  WipeText(wide);
  // A password that cannot be converted is never stored: a document locked with it could not be opened.
  password.refused = result != REC_OK;
  if (!password.refused) password.form.Set(converted);
  WipeText(converted);
  return result;
}

// The results can be dropped because each password records its own refusal. One refused in 8-bit
// form may be accepted once the key grows to 32 bytes. The append password is left out, as its
// form depends on the existing document.
void CProperties::ReformPasswords() {
  FormPassword(user_password_, UnicodePasswords());
  FormPassword(owner_password_, UnicodePasswords());
}

bool CProperties::SetPasswordFromWide(const std::u16string& text, DocumentPassword& target, bool unicode) {
  target.from_wide = true;
  std::string utf8;
  // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair 4 for its two units, so the
  // buffer never grows and leaves no unwiped piece behind.
  utf8.reserve(3 * text.size());
  for (std::u16string_view rest = text; !rest.empty();) AppendUtf8(utf8, TakeCharacter(rest));
  target.wide_utf8.Set(utf8);
  WipeText(utf8);
  const RECERR result = FormPassword(target, unicode);
  SetError(result);
  return result == REC_OK;
}

bool CProperties::SetPasswordW(const std::u16string& text) {
  // kNoEncryption is 5 and so passes the kAes test too: only RC4 with a key below 32 bytes asks
  // for the 8-bit form.
  const bool accepted = SetPasswordFromWide(text, append_password_, method_ >= kAes || key_length_ >= kKey256);
  append_refused_ = !accepted;
  return accepted;
}

ProtectedText CProperties::GetAppendPassword(bool unicode) const {
  if (!append_password_.from_wide) return append_password_.form;
  // Formed on a copy, so the stored password keeps its form. If the conversion fails, the result
  // is a cleared password.
  DocumentPassword formed = append_password_;
  FormPassword(formed, unicode);
  return formed.form;
}

// Overwrites the four finer permissions with the basic ones, so it belongs after those are set and
// before any finer one is set separately.
void CProperties::DeriveExtendedPermissions() {
  SetPermission(kForms, Permitted(kAdd));
  SetPermission(kExtract, Permitted(kCopy));
  SetPermission(kAssemble, Permitted(kModify));
  SetPermission(kPrintHighQuality, Permitted(kPrint));
}

void CProperties::FitPdfVersion() {
  int version = version_;
  if (pdfua_kind_ != 0) {
    SetTagged(true), SetEnableMetaData(true);
    SetStructureFlag(2, true), SetStructureFlag(5, true), SetStructureFlag(0, false);
    version = pdfua_kind_ == 2 ? kPdf20 : kPdf17;
  }
  if (pdfa_kind_ != 0) {
    if (IsLevelAKind(pdfa_kind_)) SetTagged(true);
    SetEnableMetaData(true);
    // JPEG 2000 has to be off before the steps below, which would otherwise raise the version to
    // 1.5 again.
    if (IsPdfA1Kind(pdfa_kind_)) {
      SetUseJPEG2000(false, false);
      SetCompressedXref(false);
      if (version >= kPdf15) version = kPdf14;
    }
    RemoveEncryption();
  }
  // Each step only raises the version and tests what the step before left. With AES and a 32-byte
  // key, 1.0 climbs to 1.4 for the strong key, then to 1.6 for AES and to 1.7 for the key length.
  if (!keep_version_ && version < kPdf20) {
    const bool has_info = !title.empty() || !subject.empty() || !keywords.empty();
    if (version <= kPdf10 && (has_info || key_length_ != 0 || GetStructureFlag(2))) version = kPdf11;
    if (version < kPdf12 && (GetDocumentFlag(kDocumentFlag4) || GetStructureFlag(5))) version = kPdf12;
    if (version < kPdf13 && level3_) version = kPdf13;
    if (version < kPdf14 &&
        ((HasStrongKey() && key_length_ != 0) || IsTagged() || GetEnableMetaData() || GetUseJBIG2())) {
      version = kPdf14;
    }
    if (version < kPdf15 && (GetUseJPEG2000() || !Permitted(kEncryptMetadata))) version = kPdf15;
    if (version <= kPdf15 && method_ == kAes) version = kPdf16;
    if ((version == kPdf16 || version == kPdf17) && method_ == kAes && key_length_ == kKey256) version = kPdf17;
  }
  version_ = version;
  // Cross-reference streams exist only from PDF 1.5 on. This holds for a kept version as well.
  if (version_ <= kPdf14) SetCompressedXref(false);
  if (!GetDocumentFlag(kDocumentFlag3)) SetDocumentFlag(kDocumentFlag4, false);
}

// Works on a local version: the values forced by conformance steer the limits below, while
// version_ stays as it was set.
void CProperties::ApplyVersionLimits() {
  int version = version_;
  if (pdfua_kind_ != 0) {
    SetTagged(true), SetEnableMetaData(true);
    SetStructureFlag(2, true), SetStructureFlag(5, true), SetStructureFlag(0, false);
    version = pdfua_kind_ == 2 ? kPdf20 : kPdf17;
  }
  bool limit = true;
  if (pdfa_kind_ != 0) {
    if (IsLevelAKind(pdfa_kind_)) SetTagged(true);
    SetEnableMetaData(true);
    SetStructureFlag(2, true), SetStructureFlag(5, true), SetStructureFlag(0, false);
    RemoveEncryption();
    // Kinds other than PDF/A-1 skip all the limits below.
    limit = IsPdfA1Kind(pdfa_kind_);
    if (limit && version > kPdf14) version = kPdf14;
  }
  if (limit) {
    // The blocks are cumulative: version 1.0 passes through every one, 1.6 only through the last.
    if (version <= kPdf10) {
      title.clear(), subject.clear(), keywords.clear();
      if (IsEncrypted()) RefuseEncryption("No encryption in this pdf version");
      RemoveEncryption();
      SetStructureFlag(2, false);
    }
    if (version <= kPdf11) {
      SetImageFlag0(false);
      SetDocumentFlag(kDocumentFlag4, false);
      SetStructureFlag(5, false);
    }
    if (version <= kPdf12) {
      level3_ = false;
      SetStructureFlag(1, false);
    }
    if (version <= kPdf13) {
      // Encryption here can only be RC4 with 5 bytes. Anything stronger is recorded as refused
      // before it is reduced, because afterwards the difference can no longer be seen.
      if (IsEncrypted()) {
        if (key_length_ > kKey40 || method_ == kAes)
          RefuseEncryption("Standard 40 bit encrypt method is enabled in this pdf version");
        SetSecurityStandard();
      }
      SetTagged(false), SetEnableMetaData(false);
      // Warns only if the second flag is set too; with the first alone, JBIG2 goes silently. JPEG
      // 2000 below is treated the same way, and the defaults set only its first flag.
      if (GetUseJBIG2() && GetUseJBIG2Second()) Warn("JBIG2 is not enabled in this pdf version");
      SetUseJBIG2(false, false);
      // PDF/A-1 needs the metadata just switched off, so the claim to conformance goes with it.
      pdfa_kind_ = pdfua_kind_ = 0;
    }
    if (version <= kPdf14) {
      if (GetUseJPEG2000() && GetUseJPEG2000Second()) Warn("JPX is not enabled in this pdf version");
      SetUseJPEG2000(false, false);
      SetCompressedXref(false);
      SetPermission(kEncryptMetadata, true);
      if (display_mode_ == 5) Warn("The PageMode setting is not enabled in this pdf version"), display_mode_ = 1;
      if (full_screen_after_ == 5) {
        Warn("The PageMode after FullScreen setting is not enabled in this pdf version");
        full_screen_after_ = 1;
      }
      if (page_layout_ == 5 || page_layout_ == 6) {
        Warn("The PageLayout setting is not enabled in this pdf version");
        page_layout_ = 1;
      }
    }
    if (version <= kPdf15) {
      // The key length stays. AES with 32 bytes at 1.5 becomes RC4 here and is cut to 16 bytes in
      // the next block; both warn, but the text kept is this one.
      if (method_ == kAes) RefuseEncryption("Only Standard encrypt method in this pdf version"), SetEncryptMethod(kRc4);
      if (display_mode_ == 6) Warn("The PageMode setting is not enabled in this pdf version"), display_mode_ = 1;
    }
    if (version <= kPdf16 && key_length_ > kKey128) {
      RefuseEncryption("Max 128 bit strength in this pdf version");
      SetKeyLength(kKey128);
    }
  }
  if (!GetDocumentFlag(kDocumentFlag3)) SetDocumentFlag(kDocumentFlag4, false);
}

}  // namespace velmora::Karvo
