#include "pdfread/poppler_document.h"

#include "pdfread/drawing_limits.h"

#include <Catalog.h>
#include <ErrorCodes.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <Page.h>
#include <XRef.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "imagefile/pdf/protected_text.h"
#include "support/critical_section.h"

namespace velmora::pdfread {
namespace {

// The revisions from which a password is taken in UTF-8.
constexpr int kFirstUnicodeRevision = 5;
// The first revision with permission bits of its own for accessibility, form filling and assembly.
constexpr int kFirstRevisionWithFinePermissions = 3;
constexpr int kStrongKeyBits = 128;
constexpr int kDefaultKeyBits = 40;
constexpr double kPointsPerInch = 72.0;

bool StartsAsPdf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[1024] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return std::string_view(head, got).find("%PDF-") != std::string_view::npos;
}

// Our copy of a password is overwritten once Poppler has taken its own.
void ForgetPassword(std::optional<GooString>& password) {
  if (password) WipeText(password->toNonConstStr());
  password.reset();
}

bool OpensWithoutPassword(const std::string& path) { return PDFDoc(std::make_unique<GooString>(path)).isOk(); }

// Poppler makes the colour profiles that all graphics states share along with its first graphics state, unguarded: when
// the first pages of the process were drawn at once, two threads could both make them and free one of them twice.
void MakeSharedColourProfiles() {
  const PDFRectangle page(0, 0, 1, 1);
  const GfxState first(kPointsPerInch, kPointsPerInch, &page, 0, false);
}

// The pixels that cover `points` at a resolution. A media box far larger than any page that is drawn keeps a size
// that says so.
int PixelsOver(double points, double resolution) {
  const double pixels = std::ceil(points * resolution / kPointsPerInch);
  if (!(pixels > 0)) return 0;
  return pixels < std::numeric_limits<int>::max() ? static_cast<int>(pixels) : std::numeric_limits<int>::max();
}

// Poppler checks each node of the page tree against all the nodes above it, which costs the square of the tree's depth:
// a tree of pages nested a hundred thousand deep took seconds. Writers nest a few levels for thousands of pages.
constexpr int kMostPageTreeDepth = 1024;

struct PageTreeShape {
  int leaves = 0;
  bool too_deep = false;
};

// The pages that a page tree holds, walked as Poppler walks it: a node with kids is a branch, any other dictionary a
// page. Each object is walked once, so that kids naming their own ancestors end the walk. The walk stops at a branch
// deeper than any that is read.
PageTreeShape ShapeOfPageTree(XRef* xref, const Object& root) {
  std::set<Ref> walked;
  std::vector<std::pair<Object, int>> waiting;
  waiting.emplace_back(root.copy(), 0);
  PageTreeShape shape;
  while (!waiting.empty()) {
    const auto [node, depth] = std::move(waiting.back());
    waiting.pop_back();
    if (node.isRef() && !walked.insert(node.getRef()).second) continue;
    const Object value = node.isRef() ? xref->fetch(node.getRef()) : node.copy();
    if (!value.isDict()) continue;
    const Object kids = value.dictLookup("Kids");
    if (value.dictIs("Page") || !kids.isArray()) {
      ++shape.leaves;
      continue;
    }
    if (depth == kMostPageTreeDepth) {
      shape.too_deep = true;
      return shape;
    }
    for (int i = kids.arrayGetLength() - 1; i >= 0; --i) waiting.emplace_back(kids.arrayGetNF(i).copy(), depth + 1);
  }
  return shape;
}

}  // namespace

void Document::MendPageCount() {
  no_readable_pages_ = false;
  page_tree_too_deep_ = false;
  if (!IsOpen()) return;
  XRef* xref = doc_->getXRef();
  const Object catalog = xref->getCatalog();
  if (!catalog.isDict()) return;
  const Object& pages_entry = catalog.dictLookupNF("Pages");
  const Object pages = catalog.dictLookup("Pages");
  // A catalog without a page tree, such as that of a linearized file cut before its tree, holds no page to read.
  no_readable_pages_ = !pages.isDict();
  if (!pages.isDict()) return;
  const PageTreeShape shape = ShapeOfPageTree(xref, pages_entry.isRef() ? pages_entry : pages);
  page_tree_too_deep_ = shape.too_deep;
  no_readable_pages_ = shape.too_deep;
  if (shape.too_deep) return;
  const Object count = pages.dictLookup("Count");
  // Poppler takes a count beyond the objects of the file for a lie, and a count that is missing, negative or 0 for a
  // tree of no pages, and then holds no page at all; the tree itself still tells the pages that the file holds.
  if (count.isNum() && count.getNum() >= 1 && count.getNum() <= xref->getNumObjects()) return;
  const int leaves = shape.leaves;
  no_readable_pages_ = leaves == 0;
  if (leaves == 0) return;
  Object mended = pages.deepCopy();
  mended.dictSet("Count", Object(leaves));
  if (pages_entry.isRef()) {
    xref->setModifiedObject(&mended, pages_entry.getRef());
    return;
  }
  Object mended_catalog = catalog.deepCopy();
  mended_catalog.dictSet("Pages", std::move(mended));
  xref->setModifiedObject(&mended_catalog, xref->getRoot());
}

void StartPoppler() {
  // Each PDF module, and each copy of the rendering module, carries its own copy of this code, while Poppler's state
  // is the process's: the first of them to start sets it up under a lock that they all share, before any page is read.
  static std::once_flag once;
  std::call_once(once, [] {
    const SectionLock lock(Section::kPdfLibrary);
    if (!globalParams) {
      globalParams = std::make_unique<GlobalParams>();
      // Poppler's messages about damaged files are not shown. Quiet, and with no callback, it does not even write
      // them: a page of broken operators, a message each, spent most of its time on messages that were dropped.
      setErrorCallback(nullptr);
      globalParams->setErrQuiet(true);
    }
    MakeSharedColourProfiles();
  });
}

PagePixels WholePagePixels(PDFDoc* doc, int page, double res_x, double res_y) {
  double across = doc->getPageMediaWidth(page), down = doc->getPageMediaHeight(page);
  const int rotation = doc->getPageRotate(page);
  if (rotation == 90 || rotation == 270) std::swap(across, down);
  return {PixelsOver(across, res_x), PixelsOver(down, res_y)};
}

std::unique_ptr<Document> Document::Open(const std::string& path, const char* password) {
  StartPoppler();
  auto document = std::make_unique<Document>();
  document->path_ = path;
  document->is_pdf_ = StartsAsPdf(path);
  if (!document->is_pdf_) return document;
  std::optional<GooString> given;
  if (password) given.emplace(password);
  document->doc_ = std::make_unique<PDFDoc>(std::make_unique<GooString>(path), given, given);
  ForgetPassword(given);
  document->ReadEncryption();
  document->MendPageCount();
  return document;
}

bool Document::TryPassword(const char* password) {
  if (!is_pdf_) return false;
  std::optional<GooString> given;
  if (password) given.emplace(password);
  auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path_), given, given);
  ForgetPassword(given);
  if (!doc->isOk()) {
    if (!doc_ || !doc_->isOk()) doc_ = std::move(doc);
    return false;
  }
  doc_ = std::move(doc);
  drawable_.clear();
  ReadEncryption();
  MendPageCount();
  return true;
}

void Document::ReadEncryption() {
  status_ = 0;
  revision_ = 0;
  unicode_passwords_ = false;
  XRef* xref = doc_ ? doc_->getXRef() : nullptr;
  if (!xref) return;
  // A damaged file may have no trailer at all.
  Object* trailer = xref->getTrailerDict();
  if (!trailer || !trailer->isDict()) return;
  Object encrypt = trailer->dictLookup("Encrypt");
  if (!encrypt.isDict()) return;
  const Object filter = encrypt.dictLookup("Filter");
  if (!filter.isName("Standard")) status_ |= kUnknownSecurity;
  const Object version = encrypt.dictLookup("V");
  const Object revision = encrypt.dictLookup("R");
  const Object length = encrypt.dictLookup("Length");
  const int v = version.isInt() ? version.getInt() : 0;
  const int r = revision.isInt() ? revision.getInt() : 0;
  const int bits = length.isInt() ? length.getInt() : (v >= 4 ? kStrongKeyBits : kDefaultKeyBits);
  if (v >= 4 || bits >= kStrongKeyBits) status_ |= kStrongKey;
  revision_ = r;
  unicode_passwords_ = r >= kFirstUnicodeRevision;
  if (!doc_->isOk() || !OpensWithoutPassword(path_)) status_ |= kUserPassword;
}

int Document::PageCount() const {
  if (!IsOpen() || page_tree_too_deep_) return 0;
  const int counted = doc_->getNumPages();
  return doc_->isLinearized() ? std::min(counted, doc_->getCatalog()->getNumPages()) : counted;
}

bool Document::Drawable(int page) const {
  if (!IsOpen()) return true;
  const auto known = drawable_.find(page);
  if (known != drawable_.end()) return known->second;
  const bool exists = page >= 1 && page <= PageCount();
  const Ref* ref = exists ? doc_->getCatalog()->getPageRef(page) : nullptr;
  Page* drawn = exists ? doc_->getPage(page) : nullptr;
  // Poppler builds no page whose dictionary it finds malformed, such as one that names tens of thousands of
  // annotations; such a page has no size to draw at and no content to read.
  const bool drawable =
      !exists || (drawn && (!ref || WithinPopplerLimits(doc_->getXRef(), *ref, *drawn->getResourceDictObject())));
  drawable_.emplace(page, drawable);
  return drawable;
}

uint32_t Document::Restrictions() const {
  if (!IsOpen()) return kLocked;
  uint32_t restrictions = 0;
  const bool copy = doc_->okToCopy(), change = doc_->okToChange(), notes = doc_->okToAddNotes();
  // Before its third revision the standard security handler lets copying govern accessibility, changing govern
  // assembly and annotating govern form filling, whatever the bits that later revisions give them hold.
  const bool fine = revision_ >= kFirstRevisionWithFinePermissions;
  if (!doc_->okToPrint()) restrictions |= kNoPrinting;
  if (!change) restrictions |= kNoChanges;
  if (!copy) restrictions |= kNoImageCopy | kNoCopying;
  if (!(fine ? doc_->okToAccessibility() : copy)) restrictions |= kNoAccessibility;
  if (!(fine ? doc_->okToAssemble() : change)) restrictions |= kNoAssembly;
  const bool fill_forms = fine ? doc_->okToFillForm() : notes;
  if (!notes && !fill_forms) restrictions |= kNoAnnotations;
  return restrictions;
}

}  // namespace velmora::pdfread
