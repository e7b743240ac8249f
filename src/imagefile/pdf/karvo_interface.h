// What the library and the PDF module karvo.dll hand each other: the reading entries over an opaque document, and the
// writing entries over a document instance that the module creates. Coordinates handed to the module for writing are
// PDF points, y upwards from the bottom of the page; what the module hands back for reading is pixels of the page
// image at the resolution of PdProcessPage, y downwards.
#pragma once

#include <velmora/image_types.h>
#include <velmora/page.h>

#include <cstdint>

#include "imagefile/pdf/properties.h"
#include "imagefile/render/vorn_interface.h"
#include "page/pdf/pdf_info.h"

namespace velmora {

class CImage;
class CLetterCont;
class CStsTreeNode;

// The reading module's document.
struct KarvoDocument;

// A form field as the module hands it: 48 bytes, the text (UTF-8) at byte 24.
struct KarvoFormField {
  uint32_t kind;
  uint32_t next_kid;
  RECT rect;
  const char* text;
  uint8_t flags[2];
  uint16_t code;
  uint32_t data[2];
  uint32_t reserved;
};
static_assert(sizeof(KarvoFormField) == 48);

// A link: 32 bytes, its target at byte 24.
struct KarvoLinkField {
  RECT rect;
  uint16_t code;
  uint16_t reserved[3];
  const char* text;
};
static_assert(sizeof(KarvoLinkField) == 32);

// An element of the document's structure tree that lies on the page, as the module hands it: 56 bytes. The
// elements come in the tree's order, each after its parent.
struct KarvoTag {
  static constexpr int kNoParent = -1;
  static constexpr int kNoMarkedContent = -1;
  static constexpr size_t kTypeCapacity = 40;

  int32_t index;             // position in the page's list
  int32_t parent;            // the parent's position, or kNoParent
  int32_t depth;             // 0 below the tree's root
  int32_t marked_content;    // the id of the marked content that the element is, or kNoMarkedContent
  char type[kTypeCapacity];  // the structure type ("P", "H1", "Figure"), ended by a zero byte
};
static_assert(sizeof(KarvoTag) == sizeof(PDTAG));

// The page attributes of PdGetPageAttr: media box at 32, crop box at 64, rotation at 96, in points.
struct KarvoPageAttributes {
  double reserved[4];
  double media[4];
  double crop[4];
  int32_t rotation;
  int32_t padding;
};
static_assert(sizeof(KarvoPageAttributes) == 104);

// The code pairs of one font with a ToUnicode map, as ToUniCodePairs holds them, for the codes that a page uses.
struct KarvoUnicodePairs {
  const char* font;
  int count;
  const char16_t* pairs;
  size_t length;
};

// The token by which the module names the one compressed image that makes a page, between PdBitmapStmInfo and
// PdLoadStm.
struct KarvoImageStream {
  int32_t page = -1;
  int32_t object = 0, generation = 0;
};

namespace Karvo {

// A page-number list for the merge of text into existing pages.
class APageOrderParams {
 public:
  virtual int GetCount() const = 0;
  virtual int GetFrom(unsigned index) const = 0;
  virtual int GetTo(unsigned index) const = 0;
  virtual ~APageOrderParams() = default;
};

class CPageOrderParams : public APageOrderParams {
 public:
  CPageOrderParams(int count, const int* from, const int* to) : count_(count), from_(from), to_(to) {}
  int GetCount() const override { return count_; }
  int GetFrom(unsigned index) const override { return from_[index]; }
  int GetTo(unsigned index) const override { return to_[index]; }

 private:
  int count_;
  const int* from_;
  const int* to_;
};

// The page generator of an open document: where the pictures of the page being written go.
class CPDFGen {
 public:
  virtual ~CPDFGen() = default;
  virtual const CProperties& Properties() const = 0;
};

// A document that the module writes.
class APDFDocument {
 public:
  // What Close answers when the document could not be written.
  static constexpr int kCloseFailed = 1;

  virtual ~APDFDocument() = default;
  virtual CPDFGen* GetPageGenerator() = 0;
  // Finishes and writes the document; kCloseFailed means failure. A document with split limits is written as the
  // files of its parts, and the file of its own name is removed.
  virtual int Close() = 0;
  // A new page of the size in points; 0 on success.
  virtual int AddPage(int reserved1, int reserved2, int reserved3, double width, double height) = 0;
  virtual void GetProperties(const CProperties** properties) = 0;
  // A recognised page: its image with an invisible text layer on it; 0 on success.
  virtual int WritePage(HPAGE page, IMAGEINDEX ii, int reserved, int format, CImageCompression* compressions) = 0;
  // Puts the text of a recognised page on an existing page of the document; 0 leaves the outcome to the recorded error.
  virtual int MergeTextToPage(HPAGE* pages, IMAGEINDEX ii, const APageOrderParams* order) = 0;
  virtual int BeginTaggedDocument(int language) = 0;
  virtual int EndTaggedDocument(int reserved) = 0;
};

// The placing of a picture: `mask_reference` ties a picture to the mask added before it.
inline constexpr uint32_t kNoColour = 0x1000000;

}  // namespace Karvo

extern "C" {
using KarvoInitLib = RECERR (*)();
using KarvoPdInit = RECERR (*)();
using KarvoPdQuit = void (*)();
using KarvoPdIsPDF = RECERR (*)(const char* path);
// The document is set also when the answer is IMF_PROTECTED_ERR.
using KarvoPdOpen = RECERR (*)(const char* path, const char* password, KarvoDocument** document,
                               uint32_t* restrictions);
using KarvoPdClose = RECERR (*)(KarvoDocument* document);
using KarvoPdGetPwdStatus = RECERR (*)(KarvoDocument* document, uint32_t* status, uint32_t* restrictions,
                                       uint8_t* unicode_passwords);
using KarvoPdTryPassword = RECERR (*)(KarvoDocument* document, const char* password, uint32_t* restrictions);
// IMF_UNKNOWNCOUNT_WARN: the pages are protected.
using KarvoPdGetPageCount = RECERR (*)(KarvoDocument* document, int* count, uint8_t* tagged);
using KarvoPdGetDocumentInfo2STS = RECERR (*)(CStsTreeNode* node, KarvoDocument* document);
using KarvoPdGetPageInfo2STS = RECERR (*)(CStsTreeNode* node, KarvoDocument* document, int page);
using KarvoPdProcessPage = RECERR (*)(KarvoDocument* document, int page, SIZE resolution);
using KarvoPdGetLetters = RECERR (*)(KarvoDocument* document, int page, CLetterCont** letters, int layer);
using KarvoPdGetBitmaps = RECERR (*)(KarvoDocument* document, int page, const PDBITMAP** bitmaps, int* count,
                                     const RECT** shapes, int* shape_count);
using KarvoPdGetAcroFormFields = RECERR (*)(KarvoDocument* document, int page, const KarvoFormField** fields,
                                            int* count);
using KarvoPdGetLinkFields = RECERR (*)(KarvoDocument* document, int page, const KarvoLinkField** links, int* count);
using KarvoPdGetTags = RECERR (*)(KarvoDocument* document, int page, const PDTAG** tags, int* count);
using KarvoPdGetImgSize = RECERR (*)(SIZE* size, SIZE* resolution, KarvoDocument* document, int page);
// The installed font file that stands in for a font of the page that the document names without carrying it:
// `file` (kMatchedFontFileCapacity bytes) receives its path, empty when none fits, and the scales fit its widths to
// those that the document states. `type` receives the font's kind, kMatchedFontEmbedded when the document carries the
// font itself. IMF_PAGENUMBER_ERR for a page outside the document, API_PARAMETER_ERR when the page has no such font.
inline constexpr size_t kMatchedFontFileCapacity = kVornSubstituteFileBytes;
inline constexpr int kMatchedFontEmbedded = 1;
using KarvoPdGetMatchedFontFile = RECERR (*)(KarvoDocument* document, const char* name, char* file, int page,
                                             double* x_scale, double* y_scale, int* type);
using KarvoPdGetPageAttr = RECERR (*)(KarvoPageAttributes* record, KarvoDocument* document, int page, SIZE resolution);
using KarvoPdSemiFree = RECERR (*)(KarvoDocument* document, int mode);
using KarvoPdGetToUnicodePairs = RECERR (*)(KarvoDocument* document, int page, const KarvoUnicodePairs** sets,
                                            int* count);
// IMF_FILETYPE_ERR when the page is not one JPEG image, the only compression that a page stream carries as it is.
using KarvoPdBitmapStmInfo = RECERR (*)(KarvoDocument* document, int page, KarvoImageStream* stream,
                                        COMPRESSED_IMG_INFO* info, int* orientation);
// The compressed bytes stay the module's until the next call on the document.
using KarvoPdLoadStm = RECERR (*)(KarvoDocument* document, const KarvoImageStream* stream, const uint8_t** data,
                                  size_t* size, COMPRESSED_IMG_INFO* info);

using KarvoCreatePDFCapiInstance = int (*)(const char* path, Karvo::AProperties* properties,
                                           Karvo::APDFDocument** document, int* library_error);
using KarvoGetPDFLIB_SID = int (*)();
using KarvoAddCIMAGE = RECERR (*)(int reserved, const char* name, CImage* image, const Karvo::CPDF_Rectangle* rect,
                                  int kind, int mask_reference, const Karvo::CompressionBlock* block,
                                  Karvo::CPDFGen* generator, int* reference, uint32_t colour);
using KarvoAddHPAGE = RECERR (*)(int reserved, const char* name, HPAGE page, IMAGEINDEX ii,
                                 const Karvo::CPDF_Rectangle* rect, int kind, int mask_reference,
                                 const Karvo::CompressionBlock* block, Karvo::CPDFGen* generator, int* reference,
                                 uint32_t colour);
using KarvoAddArtifactMC = RECERR (*)(int reserved1, int reserved2, Karvo::CPDFGen* generator);
using KarvoEndCurrentArtifactMC = RECERR (*)(int reserved, Karvo::CPDFGen* generator);
using KarvoAddDefaultLanguageFonts = int (*)(Karvo::AProperties* properties, const uint8_t* flags, int count);
}

// The restriction bits that the module reports.
enum KarvoRestriction : uint32_t {
  kKarvoImageStreamGuard = 0x1 | 0x2 | 0x4,  // the embedded image streams may not be taken out
  kKarvoLocked = 0x100,
  kKarvoNoCopying = 0x400,
  kKarvoNoAccessibility = 0x800,
  kKarvoExtractionGuard = 0x2500,
  kKarvoNoAnnotations = 0x8000,
};

// The status bits of the document's passwords.
enum KarvoPasswordStatus : uint32_t {
  kKarvoUnknownSecurity = 0x1,
  kKarvoStrongKey = 0x2,
  kKarvoUserPassword = 0x4,
};

}  // namespace velmora
