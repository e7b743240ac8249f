// What a page needs of the layers above it. The start-up code installs each port; a call through one that is missing
// gives the answer noted beside it.
#pragma once

#include <memory>

#include "core/xml/xml_tree.h"
#include "page/page_types.h"

namespace velmora {

class CPage;

// Makes the images that derive from the current one. Without it only a 1-bit current image gives a black-and-white
// image, and nothing else is available.
class DerivedImagePort {
 public:
  // Fills the empty slot II_BW, II_THUMBNAIL or II_OUTPUT; a failure is recorded.
  virtual RECERR MakeImage(CPage& page, IMAGEINDEX ii) const = 0;

 protected:
  ~DerivedImagePort() = default;
};

// Both tests note their answer in the page's flags. Without it no page is a screen capture.
class ScreenCapturePort {
 public:
  virtual bool DetectScreenCapture(CPage& page) const = 0;
  virtual bool CanBeScreenCapture(CPage& page) const = 0;  // the quick test

 protected:
  ~ScreenCapturePort() = default;
};

// Fills a page's languages by detection; installed as the library starts.
class LanguageDetectionPort {
 public:
  struct Result {
    LANGUAGES first = LANG_NO;
    LANGUAGES second = LANG_NO;
    IMG_ROTATE orientation = ROT_AUTO;
    int level = 0;  // comes in as the level wanted (LanguageLevel), and may be raised
  };
  virtual RECERR DetectPageLanguage(CPage& page, Result& result) const = 0;

 protected:
  ~LanguageDetectionPort() = default;
};

// Without it, a page's data stream cannot be decoded.
class StreamDecoderPort {
 public:
  // Loads the first page of an image file of any format, under the thread's settings.
  virtual RECERR DecodeImageFile(const char* path, std::unique_ptr<CImage>& image) const = 0;

 protected:
  ~StreamDecoderPort() = default;
};

// The layout of PDF pages. Without it neither call is available.
class PdfLayoutPort {
 public:
  // Gives the page OCR zones around the letters.
  virtual RECERR DecompPdf(CPage& page, CLetterCont& letters) const = 0;
  virtual RECERR DetectPdfGraphicsMode(CPage& page, bool* graphics_only) const = 0;

 protected:
  ~PdfLayoutPort() = default;
};

// The corner anchors of a form, chosen from the text lines of its form-description document. Without it such a
// document gives no anchors.
class FormDocumentAnchorPort {
 public:
  virtual RECERR ChooseCornerAnchors(CPage& page, const DOM_ELEMENT& root) const = 0;

 protected:
  ~FormDocumentAnchorPort() = default;
};

struct PagePorts {
  const DerivedImagePort* derived_images = nullptr;
  const ScreenCapturePort* screen_capture = nullptr;
  const LanguageDetectionPort* language_detection = nullptr;
  const StreamDecoderPort* stream_decoder = nullptr;
  const PdfLayoutPort* pdf_layout = nullptr;
  const FormDocumentAnchorPort* form_document_anchors = nullptr;
};

// Written only while the library starts.
PagePorts& InstalledPagePorts();

}  // namespace velmora
