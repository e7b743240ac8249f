// Letters from "xdoc", an XML form of ground truth that lists the words of a document and then its lines.
#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>

#include "core/tunables/tunable.h"
#include "core/xml/xml_tree.h"
#include "page/letters/letter_file.h"
#include "support/text.h"

namespace velmora {
namespace {

// Reads one page of an xdoc file into a letter store. ReadPage picks a representation and collects
// its words; AddLines then walks the lines of the wanted page, whose text lists words by number,
// and AddWord turns each word into letters. The XML tree belongs to the reader in OcrReadXdoc, and
// the element pointers passed around here are borrowed from it. Missing items and malformed
// numbers travel as xml_exc up to OcrReadXdoc, which turns them into a file format error.
INT_THRESHOLD representation_number("_xdc_rep_number", 0);
INT_THRESHOLD page_number("_xdc_page_number", 0);
INT_THRESHOLD fix_spaces("_xdc_fix_spaces", 0);

enum Name {
  kCharacters,
  kXdoc,
  kRepresentations,
  kRepresentation,
  kWords,
  kWord,
  kText,
  kTextLines,
  kTextLine,
  kPages,
  kPage,
  kLeft,
  kTop,
  kWidth,
  kHeight,
  kPageOfLine,
  kPageIndex,
  kOther,
};

// Ties the names in the file to the ids used in the code. The attributes pindex of a line and
// ind-doc of a page are the ones that AddLines compares with page_number.
constexpr XML_READER::TOKEN_ID kNames[] = {
    {"", kCharacters},
    {"xdoc", kXdoc},
    {"representations", kRepresentations},
    {"representation", kRepresentation},
    {"words", kWords},
    {"word", kWord},
    {"text", kText},
    {"textlines", kTextLines},
    {"tline", kTextLine},
    {"pages", kPages},
    {"page", kPage},
    {"left", kLeft},
    {"top", kTop},
    {"width", kWidth},
    {"height", kHeight},
    {"pindex", kPageOfLine},
    {"ind-doc", kPageIndex},
    {"*", kOther},
};

std::vector<const DOM_ELEMENT*> ChildrenOf(const DOM_ELEMENT& parent, Name name) {
  std::vector<const DOM_ELEMENT*> children;
  for (auto* child = parent.get_first_child_of(name); child; child = DOM_ELEMENT::get_next_child_of(child)) {
    children.push_back(child);
  }
  return children;
}

// Indexes come from the file or a tunable, so one past the end is reported as an exception instead
// of being read.
const DOM_ELEMENT& ItemAt(const std::vector<const DOM_ELEMENT*>& items, size_t index) {
  if (index >= items.size()) throw xml_exc(xml_exc::kMissing);
  return *items[index];
}

std::string TextOf(const DOM_ELEMENT& element) {
  const DOM_ELEMENT* characters = element.get_first_child_of(kCharacters);
  return characters ? characters->get_value_u8str() : std::string();
}

// Numbers may be separated by semicolons, blanks or line breaks: "3;4 7" gives 3, 4 and 7.
// Anything else, such as a minus sign or a number too large for size_t, throws.
std::vector<size_t> ParseWordNumbers(std::string_view text) {
  std::vector<size_t> numbers;
  for (size_t start; (start = text.find_first_not_of("; \t\r\n")) != text.npos;) {
    // The new element is appended first and from_chars writes straight into it.
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), numbers.emplace_back());
    if (error != std::errc()) throw xml_exc(xml_exc::kMalformed);
    text.remove_prefix(end - text.data());
  }
  return numbers;
}

// The median height of the three words read before this one, from whichever file.
int ExchangeRecentHeight(int height) {
  // Shared by all threads, hence the mutex. The history starts with zeros, so the first two words
  // get 0; after heights 10, 30 and 12 the next word gets 12.
  static std::mutex mutex;
  static std::array<int, 3> recent = {};
  const std::lock_guard lock(mutex);
  // The sorted copy is taken before the new height goes in, so a word does not influence its own
  // limit.
  std::array sorted = recent;
  std::ranges::sort(sorted);
  recent = {recent[1], recent[2], height};
  return sorted[1];
}

// Ground truth often splits a word at its punctuation; a narrow gap there is no space.
bool ContinuesWord(const LETTER& previous, const LETTER& next, int text_height) {
  const auto splits_words = [](char16_t code) {
    return std::u16string_view(u"#()-/:").find(code) != std::string::npos;
  };
  // The gap may be at most a third of the text height: up to 10 pixels at a height of 30.
  // Overlapping words give a negative gap and pass. The base line test keeps out a word that lies
  // wholly below the previous one.
  return (splits_words(previous.code) || splits_words(next.code)) && previous.baseLine >= next.top &&
         3 * (next.left - Right(previous)) <= text_height;
}

// False for a word without characters.
bool AddWord(CLetterCont& store, const DOM_ELEMENT& word, bool starts_line) {
  const DOM_ELEMENT* text_element = word.get_first_child_of(kText);
  // A word without a text element becomes a single "~", while one whose text is empty is skipped.
  const std::u16string text = text_element ? ToUtf16(TextOf(*text_element)) : u"~";
  if (text.empty()) return false;

  const auto coordinate = [&](Name name) { return LetterCoordinate(word.get_attr_value_int(name)); };
  LETTER letter{coordinate(kLeft), coordinate(kTop), coordinate(kWidth), coordinate(kHeight)};
  letter.textSize = letter.height;
  letter.baseLine = LetterCoordinate(Bottom(letter));
  letter.code = text.front();

  // Called for every word, even where the result is not used, because the call also records the
  // height.
  const int recent_height = ExchangeRecentHeight(letter.height);
  // store.Last() is read only when the line already has a word, so there is a letter to read.
  if (!starts_line && !(fix_spaces && ContinuesWord(store.Last(), letter, recent_height))) {
    store.AddSpace(letter.left, 1, false);
  }
  // All letters of a word share the word's box, since the file gives no boxes for single
  // characters.
  for (const char16_t code : text) {
    letter.code = code;
    store.AddLetter(letter);
  }
  store.Last().layout = POS_WORD_END;
  return true;
}

// Adds a line for each child that belongs to the wanted page; false when there is none.
bool AddLines(CLetterCont& store, const std::vector<const DOM_ELEMENT*>& words, const DOM_ELEMENT& parent, Name child,
              Name page_attribute) {
  bool found = false;
  for (const DOM_ELEMENT* line : ChildrenOf(parent, child)) {
    if (line->get_attr_value_int(page_attribute) != page_number) continue;
    // A line of the wanted page counts as found even if it has no words, which keeps ReadPage from
    // turning to the pages.
    found = true;
    bool has_words = false;
    for (const size_t number : ParseWordNumbers(TextOf(*line->find_child_of(kWords)))) {
      // Until a word has produced letters, the next one still counts as the first of the line and
      // gets no space before it.
      has_words |= AddWord(store, ItemAt(words, number), !has_words);
    }
    if (has_words) store.AddLineEnd();
  }
  return found;
}

CLetterCont ReadPage(const DOM_ELEMENT& root) {
  const DOM_ELEMENT& representation =
      ItemAt(ChildrenOf(*root.find_child_of(kRepresentations), kRepresentation), representation_number);
  const std::vector<const DOM_ELEMENT*> words = ChildrenOf(*representation.find_child_of(kWords), kWord);
  CLetterCont store;
  // Without any text line for the page, its page element is used instead, and all of its words
  // then form one line.
  if (!AddLines(store, words, *representation.find_child_of(kTextLines), kTextLine, kPageOfLine)) {
    AddLines(store, words, *representation.find_child_of(kPages), kPage, kPageIndex);
  }
  return store;
}

}  // namespace

RECERR OcrReadXdoc(CLetterCont& store, const std::string& name) {
  XMLDOM_READER reader(kNames);
  RETURN_IF_FAILED(reader.read(name));
  if (!reader.root() || reader.root()->id != kXdoc) return SetError(API_FILEFORMAT_ERR, name);
  try {
    // The page is built in a store of its own, so the caller's store stays as it was when reading
    // throws.
    store = ReadPage(*reader.root());
  } catch (const xml_exc&) {
    return SetError(API_FILEFORMAT_ERR, name);
  }
  return REC_OK;
}

}  // namespace velmora
