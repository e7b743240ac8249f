#include "pdfread/poppler_document.h"

#include <Catalog.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <Stream.h>
#include <XRef.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace velmora::pdfread {
namespace {

// The revisions from which a password is taken in UTF-8.
constexpr int kFirstUnicodeRevision = 5;
// The first revision with permission bits of its own for accessibility, form filling and assembly.
constexpr int kFirstRevisionWithFinePermissions = 3;
constexpr int kStrongKeyBits = 128;
constexpr int kDefaultKeyBits = 40;

void DropMessage(ErrorCategory, Goffset, const char*) {}

bool StartsAsPdf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[1024] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return std::string_view(head, got).find("%PDF-") != std::string_view::npos;
}

// How deep the procedures of a calculator function may nest. Poppler parses each nested procedure by calling itself,
// so that a few hundred bytes of braces nested a hundred thousand deep overflow the stack of the thread that draws the
// page; the calculator functions that documents carry nest a few levels.
constexpr int kDeepestCalculatorNesting = 1000;
constexpr int kCalculatorFunction = 4;

bool NestsTooDeep(Stream* stream) {
  stream->reset();
  int depth = 0;
  bool too_deep = false;
  for (int c = stream->getChar(); c != EOF && !too_deep; c = stream->getChar()) {
    if (c == '{') too_deep = ++depth > kDeepestCalculatorNesting;
    if (c == '}') depth -= depth > 0;
  }
  stream->close();
  return too_deep;
}

// Poppler parses the functions that a stitching function joins by calling itself, anew wherever one is named: a chain
// of them deeper than the stack holds ended the process, and 5 KB of functions that each join the next one twice,
// thirty deep, asked for a billion of them and gigabytes. A page's functions are refused where they would nest deeper
// than a calculator function may, or ask for more parsed functions than any drawing joins.
constexpr int kStitchingFunction = 3;
constexpr int64_t kMostStitchedFunctions = int64_t{1} << 16;

bool IsFunctionOf(Dict* dict, int type) {
  const Object found = dict->lookup("FunctionType");
  return found.isInt() && found.getInt() == type;
}

class StitchedFunctions {
 public:
  explicit StitchedFunctions(XRef* xref) : xref_(xref) {}

  bool TooMany(const Object& function) { return Parsed(function, 0) > kMostStitchedFunctions; }

 private:
  // How many functions Poppler parses for `function` at `depth`, or more than the bound once it is passed.
  int64_t Parsed(const Object& function, int depth) {
    if (depth > kDeepestCalculatorNesting) return kMostStitchedFunctions + 1;
    if (function.isRef()) {
      const Ref ref = function.getRef();
      if (const auto known = parsed_.find(ref); known != parsed_.end()) return known->second;
      // A function that joins itself is refused by Poppler, and costs one parse here.
      parsed_[ref] = 1;
      return parsed_[ref] = Parsed(function.fetch(xref_), depth + 1);
    }
    Dict* dict = function.isDict() ? function.getDict() : function.isStream() ? function.streamGetDict() : nullptr;
    if (!dict || !IsFunctionOf(dict, kStitchingFunction)) return 1;
    const Object& parts = dict->lookupNF("Functions");
    if (!parts.isArray()) return 1;
    int64_t parsed = 1;
    for (int i = 0; i < parts.arrayGetLength() && parsed <= kMostStitchedFunctions; ++i) {
      parsed += Parsed(parts.arrayGetNF(i), depth + 1);
    }
    return parsed;
  }

  XRef* xref_;
  std::map<Ref, int64_t> parsed_;
};

// Whether a function that the page can reach nests too deep or joins too many: through its resources, its annotations'
// drawings and whatever they name, each object once. The page tree above the page is left out, as it leads to every
// page of the document.
bool ReachesFunctionTooLarge(XRef* xref, Ref page) {
  std::set<Ref> seen;
  StitchedFunctions stitched(xref);
  std::vector<Object> pending;
  pending.emplace_back(page);
  while (!pending.empty()) {
    Object object = std::move(pending.back());
    pending.pop_back();
    if (object.isRef()) {
      if (!seen.insert(object.getRef()).second) continue;
      object = object.fetch(xref);
    }
    if (object.isArray()) {
      for (int i = 0; i < object.arrayGetLength(); ++i) pending.push_back(object.arrayGetNF(i).copy());
      continue;
    }
    if (!object.isDict() && !object.isStream()) continue;
    Dict* dict = object.isDict() ? object.getDict() : object.streamGetDict();
    if (object.isStream() && IsFunctionOf(dict, kCalculatorFunction) && NestsTooDeep(object.getStream())) return true;
    if (IsFunctionOf(dict, kStitchingFunction) && stitched.TooMany(object)) return true;
    for (int i = 0; i < dict->getLength(); ++i) {
      if (std::string_view(dict->getKey(i)) != "Parent") pending.push_back(dict->getValNF(i).copy());
    }
  }
  return false;
}

bool OpensWithoutPassword(const std::string& path) { return PDFDoc(std::make_unique<GooString>(path)).isOk(); }

}  // namespace

void StartPoppler() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(DropMessage);
  });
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
  document->ReadEncryption();
  return document;
}

bool Document::TryPassword(const char* password) {
  if (!is_pdf_) return false;
  std::optional<GooString> given;
  if (password) given.emplace(password);
  auto doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(path_), given, given);
  if (!doc->isOk()) {
    if (!doc_ || !doc_->isOk()) doc_ = std::move(doc);
    return false;
  }
  doc_ = std::move(doc);
  drawable_.clear();
  ReadEncryption();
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

bool Document::Drawable(int page) const {
  if (!IsOpen()) return true;
  const auto known = drawable_.find(page);
  if (known != drawable_.end()) return known->second;
  const Ref* ref = page >= 1 && page <= doc_->getNumPages() ? doc_->getCatalog()->getPageRef(page) : nullptr;
  const bool drawable = !ref || !ReachesFunctionTooLarge(doc_->getXRef(), *ref);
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
