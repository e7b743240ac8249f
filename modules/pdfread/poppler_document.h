// Poppler's documents as the PDF modules use them: opened with a password or none, with the state of their
// encryption in the terms of the library.
#pragma once

#include <PDFDoc.h>

#include <map>
#include <memory>
#include <string>

namespace velmora::pdfread {

// Poppler's process-wide parameters, made once; its messages are dropped.
void StartPoppler();

struct PagePixels {
  int width = 0, height = 0;
};

// The size of page `page`, from 1, drawn whole at a resolution: its media box, turned as the page says, covering every
// pixel that the page touches, as the usual PDF rasterisers take it. The page is drawn and its letters are placed in
// this frame.
PagePixels WholePagePixels(PDFDoc* doc, int page, double res_x, double res_y);

// Status bits of a document's encryption.
enum PasswordStatus : uint32_t {
  kUnknownSecurity = 0x1,  // a security handler that cannot be read
  kStrongKey = 0x2,        // a key of 128 bits or more
  kUserPassword = 0x4,     // the document does not open without a password
};

// Restriction bits; a set bit forbids.
enum Restriction : uint32_t {
  kNoPrinting = 0x1,
  kNoChanges = 0x2,
  kNoImageCopy = 0x4,
  kLocked = 0x100,  // the document is still closed
  kNoCopying = 0x400,
  kNoAccessibility = 0x800,
  kNoAssembly = 0x2000,
  kNoAnnotations = 0x8000,
};

class Document {
 public:
  // A document that stays locked is still made: a password can be tried on it.
  static std::unique_ptr<Document> Open(const std::string& path, const char* password);

  bool IsOpen() const { return doc_ && doc_->isOk(); }
  bool IsPdfFile() const { return is_pdf_; }
  // Opens the document again with another password; false, with the document unchanged, when it stays locked.
  bool TryPassword(const char* password);
  uint32_t Status() const { return status_; }
  uint32_t Restrictions() const;
  bool HasUnicodePasswords() const { return unicode_passwords_; }
  PDFDoc* Doc() const { return doc_.get(); }
  // Whether Poppler can draw page `page`, from 1, within the stack of the thread that draws it and the memory that its
  // bytes can ask for: functions that nest far deeper, or stitch far more functions together, than any drawing needs,
  // and content that asks for far more parsing than its bytes describe, are refused, and so is a page that Poppler
  // cannot build at all. Found on first asking.
  bool Drawable(int page) const;
  const std::string& Path() const { return path_; }
  // The pages of the document. Poppler counts those of a linearized file by its linearization dictionary, which may
  // state a billion pages over a tree of one; the pages counted are those that both the dictionary and the tree hold.
  // A page tree nested far deeper than any writer nests it holds none.
  int PageCount() const;
  // Whether the page tree counted more pages than the file has objects and holds none that can be read, or is nested
  // too deep to be read.
  bool HasNoReadablePages() const { return no_readable_pages_; }

 private:
  void ReadEncryption();
  // A page tree that counts more pages than the file has objects is given the count of the pages that it holds; one
  // nested too deep is refused.
  void MendPageCount();

  std::string path_;
  std::unique_ptr<PDFDoc> doc_;
  bool is_pdf_ = false;
  uint32_t status_ = 0;
  int revision_ = 0;  // of the standard security handler; 0 without encryption
  bool unicode_passwords_ = false;
  bool no_readable_pages_ = false;
  bool page_tree_too_deep_ = false;
  mutable std::map<int, bool> drawable_;
};

}  // namespace velmora::pdfread
