#include "pdfread/drawing_limits.h"

#include "pdfread/content_limits.h"
#include "pdfread/jpx_pictures.h"

#include <Dict.h>
#include <Stream.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::pdfread {
namespace {

// How deep the procedures of a calculator function may nest. Poppler parses each nested procedure by calling itself,
// so that a few hundred bytes of braces nested a hundred thousand deep overflow the stack of the thread that draws the
// page; the calculator functions that documents carry nest a few levels.
constexpr int kDeepestCalculatorNesting = 1000;
constexpr int kCalculatorFunction = 4;

// Splash evaluates a function shading's function at each pixel that it covers, running every operation of a calculator
// function each time: 1 KB of forty thousand operations held a page for seconds at 150 dpi, and a few kilobytes more
// for hours, with no time-out between the pixels. The calculator functions that documents carry run tens of operations;
// this many keep the drawing of a page to seconds.
constexpr int kMostCalculatorOperations = 1 << 14;

// Whether a calculator function nests too deep or runs too many operations.
bool CalculatorTooLarge(Stream* stream) {
  stream->reset();
  int depth = 0, operations = 0;
  bool in_word = false, too_large = false;
  for (int c = stream->getChar(); c != EOF && !too_large; c = stream->getChar()) {
    const bool brace = c == '{' || c == '}';
    if (c == '{') ++depth;
    if (c == '}') depth -= depth > 0;
    const bool word = !brace && !std::isspace(c);
    if (word && !in_word) ++operations;
    in_word = word;
    too_large = depth > kDeepestCalculatorNesting || operations > kMostCalculatorOperations;
  }
  stream->close();
  return too_large;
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

// Poppler enters each code of a code map's ranges one by one: a range of all four-byte codes, a few bytes of the file,
// took 8 GB and ended the process. A code map may cover more codes than the two-byte codes that fonts use, as maps of
// four-byte Unicode codes do, but no map covers more than this many.
constexpr int64_t kMostMappedCodes = int64_t{1} << 22;

// Poppler reads a font's map to Unicode for codes of at most two bytes: a bound beyond them stands for the last of
// them, so that a range of all four-byte codes, or of longer ones, costs what a range of all two-byte codes does.
// Maps of codes to glyphs, and the maps that they build on, keep their codes whole.
constexpr uint32_t kWidestUnicodeMapCode = 0xFFFF;
constexpr uint32_t kWidestCode = UINT32_MAX;

enum class MapSection { kNone, kRanges };

// The reading of a code map's words and hexadecimal strings, enough to find its ranges.
class CodeMapTokens {
 public:
  explicit CodeMapTokens(Stream* stream) : stream_(stream) {}

  // The next word, `<...>` string (with its brackets) or bracket; empty at the end.
  std::string Next() {
    SkipSpaceAndComments();
    std::string token;
    const int first = stream_->getChar();
    if (first == EOF) return token;
    token += static_cast<char>(first);
    if (first == '<') {
      for (int c = stream_->getChar(); c != EOF && c != '>'; c = stream_->getChar()) {
        if (!std::isspace(c) && token.size() < kLongestToken) token += static_cast<char>(c);
      }
      return token + '>';
    }
    if (IsDelimiter(first)) return token;
    while (stream_->lookChar() != EOF && !IsDelimiter(stream_->lookChar()) && !std::isspace(stream_->lookChar())) {
      const int c = stream_->getChar();
      if (token.size() < kLongestToken) token += static_cast<char>(c);
    }
    return token;
  }

  void SkipPast(std::string_view closing) {
    std::string token;
    do {
      token = Next();
    } while (!token.empty() && token != closing);
  }

 private:
  static constexpr size_t kLongestToken = 64;
  static bool IsDelimiter(int c) {
    return std::string_view("<>[]{}()/%").find(static_cast<char>(c)) != std::string_view::npos;
  }
  void SkipSpaceAndComments() {
    for (int c = stream_->lookChar(); c != EOF; c = stream_->lookChar()) {
      if (c == '%') {
        while (c != EOF && c != '\n' && c != '\r') c = stream_->getChar();
      } else if (std::isspace(c)) {
        stream_->getChar();
      } else {
        return;
      }
    }
  }

  Stream* stream_;
};

bool IsCodeString(const std::string& token) { return token.size() >= 2 && token.front() == '<'; }

// The code of a `<...>` string: its last four bytes, as codes are at most four bytes long. Poppler reads a string that
// is no hexadecimal number as the bound that it read last, which may be any code: such a bound is taken as the
// farthest that it could lie, `unreadable`.
uint32_t BoundOf(const std::string& token, uint32_t unreadable) {
  uint32_t code = 0;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    const int digit = std::isdigit(token[i])    ? token[i] - '0'
                      : std::isxdigit(token[i]) ? std::tolower(token[i]) - 'a' + 10
                                                : -1;
    if (digit < 0) return unreadable;
    code = code << 4 | static_cast<uint32_t>(digit);
  }
  return code;
}

// The codes that a code map's ranges cover, counted up to a little more than `kMostMappedCodes`, with each bound taken
// as at most `widest`.
int64_t MappedCodes(Stream* stream, uint32_t widest = kWidestCode) {
  stream->reset();
  CodeMapTokens tokens(stream);
  int64_t mapped = 0;
  bool in_ranges = false;
  for (std::string token = tokens.Next(); !token.empty() && mapped <= kMostMappedCodes; token = tokens.Next()) {
    if (token == "begincidrange" || token == "beginbfrange" || token == "beginnotdefrange") in_ranges = true;
    if (token == "endcidrange" || token == "endbfrange" || token == "endnotdefrange") in_ranges = false;
    if (!in_ranges || token.front() != '<') continue;
    const std::string last = tokens.Next();
    if (IsCodeString(last)) {
      const uint32_t low = std::min(BoundOf(token, 0), widest), high = std::min(BoundOf(last, UINT32_MAX), widest);
      if (high >= low) mapped += int64_t{high} - low + 1;
    }
    // What the range maps to: a number, a string, or an array of strings.
    if (tokens.Next() == "[") tokens.SkipPast("]");
  }
  stream->close();
  return mapped;
}

bool MapsTooManyCodes(Stream* stream, uint32_t widest) { return MappedCodes(stream, widest) > kMostMappedCodes; }

// Poppler builds a code map on the one that its dictionary's UseCMap names by calling itself, with no check that the
// chain ends or how long it runs: a map that names itself, two that name each other, or a chain of some ten thousand
// maps overflowed the stack of the thread that reads the page. A chain of maps that ends within this many reads as
// Poppler reads it; a font builds its map on one or two.
constexpr int kLongestCodeMapChain = 64;

class CodeMapChains {
 public:
  explicit CodeMapChains(XRef* xref) : xref_(xref) {}

  // Whether the maps that `map`, a code map stream, builds on through UseCMap come back to one of themselves, run on
  // longer than Poppler's building of them can follow, or cover more codes together than one map may: each map holds
  // a copy of all the codes of the maps that it builds on, and a chain of small maps, each a range of four million
  // codes of its own, took gigabytes. The codes of `map` itself are counted with bounds of at most `widest`.
  bool Unbounded(const Object& map, uint32_t widest) {
    std::vector<std::pair<Ref, int64_t>> chain;  // each map with the codes that it covers itself
    std::set<Ref> in_chain;
    Reach beyond;  // of the map after the chain's last, known from an earlier chain
    Object next = map.streamGetDict()->lookupNF("UseCMap").copy();
    while (next.isRef()) {
      if (const auto known = ending_.find(next.getRef()); known != ending_.end()) {
        beyond = known->second;
        break;
      }
      if (!in_chain.insert(next.getRef()).second || std::ssize(chain) + 1 >= kLongestCodeMapChain) return true;
      const Object used = next.fetch(xref_);
      chain.emplace_back(next.getRef(), used.isStream() ? MappedCodes(used.getStream()) : 0);
      if (!used.isStream()) break;
      next = used.streamGetDict()->lookupNF("UseCMap").copy();
    }
    Reach reach = beyond;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
      reach = {reach.maps + 1, reach.codes + link->second};
      if (reach.maps >= kLongestCodeMapChain || reach.codes > kMostMappedCodes) return true;
      ending_.emplace(link->first, reach);
    }
    return reach.codes + MappedCodes(map.getStream(), widest) > kMostMappedCodes;
  }

 private:
  // The maps from one on to the end of its chain, and the codes that they cover together.
  struct Reach {
    int maps = 0;
    int64_t codes = 0;
  };
  XRef* xref_;
  std::map<Ref, Reach> ending_;  // maps whose chains are known to end
};

// What an object is named as by the dictionary or array that holds it.
enum class Role { kOther, kCodeMap, kUnicodeMap, kContent };

// The keys under which a font names its map of codes to glyphs, and a code map the map it builds on.
bool NamesCodeMap(std::string_view key) { return key == "Encoding" || key == "UseCMap"; }
// The keys under which a page or an annotation names what it draws, and a Type 3 font the drawings of its glyphs.
bool NamesContent(std::string_view key) { return key == "Contents" || key == "AP" || key == "CharProcs"; }

// Each object to look at, and what it is named as.
using Pending = std::vector<std::pair<Object, Role>>;

// The values of a dictionary, but for the page tree above it, which leads to every page of the document. The values of
// a dictionary named as content, such as the appearances of an annotation, are content in turn.
void PushValues(Dict* dict, Role role, Pending& pending) {
  for (int i = 0; i < dict->getLength(); ++i) {
    const std::string_view key = dict->getKey(i);
    if (key == "Parent") continue;
    const Role value_role = role == Role::kContent ? role
                            : NamesCodeMap(key)    ? Role::kCodeMap
                            : key == "ToUnicode"   ? Role::kUnicodeMap
                            : NamesContent(key)    ? Role::kContent
                                                   : Role::kOther;
    pending.emplace_back(dict->getValNF(i).copy(), value_role);
  }
}

// Forms and tiling patterns are drawn from content of their own, whatever names them.
bool IsContentStream(Dict* dict) {
  const Object type = dict->lookup("PatternType");
  return dict->is("Form") || dict->lookup("Subtype").isName("Form") || (type.isInt() && type.getInt() == 1);
}

// Whether a function, a code map or content that the page can reach asks for too much: through its resources, those
// it inherits, its annotations' drawings and whatever they name, each object once, and once more where a font names it
// as its map to Unicode, which is bounded otherwise. Other pages, which links and threads lead to, are left to their
// own drawing.
bool ReachesTooMuch(XRef* xref, Ref page, const Object& resources) {
  std::set<std::pair<Ref, bool>> seen = {{page, false}};  // each object, and whether it was named as a map to Unicode
  StitchedFunctions stitched(xref);
  CodeMapChains code_map_chains(xref);
  Pending pending;
  pending.emplace_back(resources.copy(), Role::kOther);
  if (Object own = xref->fetch(page); own.isDict()) PushValues(own.getDict(), Role::kOther, pending);
  while (!pending.empty()) {
    auto [object, role] = std::move(pending.back());
    pending.pop_back();
    if (object.isRef()) {
      if (!seen.insert({object.getRef(), role == Role::kUnicodeMap}).second) continue;
      object = object.fetch(xref);
    }
    if (object.isArray()) {
      // A page's content array is parsed whole, as Poppler parses it; its streams are looked at no further.
      if (role == Role::kContent && ContentTooCostly(xref, object)) return true;
      for (int i = 0; i < object.arrayGetLength(); ++i) {
        const Object& item = object.arrayGetNF(i);
        if (role == Role::kContent && item.isRef()) {
          seen.insert({item.getRef(), false});
        } else {
          pending.emplace_back(item.copy(), Role::kOther);
        }
      }
      continue;
    }
    if (!object.isDict() && !object.isStream()) continue;
    Dict* dict = object.isDict() ? object.getDict() : object.streamGetDict();
    if (object.isDict() && dict->is("Page")) continue;
    if (object.isStream() && IsFunctionOf(dict, kCalculatorFunction) && CalculatorTooLarge(object.getStream()))
      return true;
    if (IsFunctionOf(dict, kStitchingFunction) && stitched.TooMany(object)) return true;
    if (object.isStream() && (role == Role::kCodeMap || role == Role::kUnicodeMap || dict->is("CMap"))) {
      const uint32_t widest = role == Role::kUnicodeMap ? kWidestUnicodeMapCode : kWidestCode;
      if (MapsTooManyCodes(object.getStream(), widest) || code_map_chains.Unbounded(object, widest)) return true;
    }
    if (object.isStream() && (role == Role::kContent || IsContentStream(dict)) && ContentTooCostly(xref, object))
      return true;
    if (object.isStream() && dict->lookup("Subtype").isName("Image") && JpxPictureTooLarge(object.getStream()))
      return true;
    PushValues(dict, object.isStream() ? Role::kOther : role, pending);
  }
  return false;
}

}  // namespace

bool WithinPopplerLimits(XRef* xref, Ref page, const Object& resources) {
  return !ReachesTooMuch(xref, page, resources);
}

}  // namespace velmora::pdfread
