// The letters of a store as plain or tagged text, for diagnostics and regression tests.
#include <velmora/characters.h>
#include <velmora/code_pages.h>

#include <cstdio>

#include "core/tunables/tunable.h"
#include "page/letters/letter_store.h"
#include "support/file.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

// Turns a letter store into text and writes it to a file or to standard output. WriteText strips
// option prefixes from the target, TextComposer builds UTF-16 text in one pass over the letters,
// Encode converts it to the code page and Deliver writes the bytes. The tunables here shape line
// ends, blanks, table breaks and structure tags for every call, while Options holds what a single
// call asked for. Each letter is composed with a look at its neighbours, and the composer
// remembers which zones, table, size and styles are open.
INT_THRESHOLD crlf_line_ends("_text_eol_crlf", 1, nullptr, "bool");
INT_THRESHOLD keep_soft_hyphens("_text_soft_hyphen", 0, nullptr, "bool");
INT_THRESHOLD repeat_spaces("_text_all_spaces", 1, nullptr, "bool");
INT_THRESHOLD table_tabs("_text_table_tabs", 0, nullptr, "bool");
INT_THRESHOLD structure_tags("_quv_extended", 1, nullptr, "bool");
INT_THRESHOLD save_text_flag("save_text_flag", 0);

enum SaveTextFlag {
  kNoBlankLines = 0x01,
  kNoTrailingBlanks = 0x02,
  kLinesForSkippedZones = 0x04,
  kSingleSpaces = 0x08,
  kBoxes = 0x10,
};

// Flags combine: 0x0A asks for kNoTrailingBlanks and kSingleSpaces together.
bool Wants(SaveTextFlag flag) { return (save_text_flag & flag) != 0; }

struct Options {
  bool rich = false;
  bool choices = false;
  bool word_ends = false;
  int code_page = CODEPAGE_AUTO;
};

// Runs until a pass removes nothing, so prefixes may come in any order and repeat. For
// "utf8:quv:out" the first pass takes utf8, the second quv, and the third finds nothing. Of
// several code page prefixes the last one counts, and a caller's rich stays on without a prefix.
void TakePrefixes(std::string_view& target, Options& options) {
  for (size_t before = 0; before != target.size();) {
    before = target.size();
    options.rich |= TakePrefixNoCase(target, "quv:");
    options.choices |= TakePrefixNoCase(target, "cho:");
    options.word_ends |= TakePrefixNoCase(target, "eow:");
    if (TakePrefixNoCase(target, "uni:")) options.code_page = CODEPAGE_UNICODE;
    if (TakePrefixNoCase(target, "utf8:")) options.code_page = CODEPAGE_UTF8;
  }
}

struct StyleTag {
  unsigned bit;
  char name;
};

// Innermost first.
constexpr StyleTag kStyleTags[] = {{STY_BOLD, 'b'},        {STY_ITALIC, 'i'},    {STY_UNDERLINE, 'u'},
                                   {STY_SUPERSCRIPT, '^'}, {STY_SUBSCRIPT, 'v'}, {STY_SMALLCAPS, 's'},
                                   {STY_TAG_W, 'w'},       {STY_DROPCAP, 'd'}};

constexpr unsigned kPlainStyle = STY_UPRIGHT | STY_NORMAL;

// N stands for any face that does not have exactly one of the four combinations.
char FaceTag(unsigned style) {
  switch (style & STY_FACE_MASK) {
    case STY_PROPORTIONAL | STY_SANS_SERIF: return 'H';
    case STY_PROPORTIONAL | STY_SERIF: return 'T';
    case STY_MONOSPACED | STY_SANS_SERIF: return 'L';
    case STY_MONOSPACED | STY_SERIF: return 'C';
    default: return 'N';
  }
}

bool SameFace(unsigned style, unsigned other) { return ((style ^ other) & STY_FACE_MASK) == 0; }

char16_t CharacterOf(const LETTER& letter) {
  if (letter.code == CODE_SOFT_HYPHEN && !keep_soft_hyphens) return '-';
  if (!IsSpace(letter)) return letter.code;
  constexpr std::u16string_view kLeaders = u" \t._-";
  // leaderKind is an index into kLeaders, so 2 gives a dot; a kind beyond the table gives a blank.
  return letter.leaderKind < kLeaders.size() ? kLeaders[letter.leaderKind] : u' ';
}

// Serves for one Compose call, which moves the text out and leaves the open state behind. It keeps
// references to the store and the options, so both must outlive it.
class TextComposer {
 public:
  TextComposer(const CLetterCont& store, const Options& options) : store_(store), options_(options) {}

  std::u16string Compose(bool with_header) {
    if (with_header && options_.code_page == CODEPAGE_UNICODE) Put(u'\uFEFF');
    if (with_header && options_.rich) Put("#QUVRichResult\n");
    for (int i = 0; i < store_.Count(); ++i) {
      const LETTER* previous = i > 0 ? &store_[i - 1] : nullptr;
      const LETTER* next = i + 1 < store_.Count() ? &store_[i + 1] : nullptr;
      if (options_.rich) PutOpeningTags(store_[i], previous);
      PutSeparators(store_[i], previous);
      PutLetter(store_[i]);
      if (options_.rich) PutClosingTags(store_[i], next);
      PutBreaks(store_[i], next);
    }
    // Closes the styles still open. The face stays the same, so no face tag is added.
    if (options_.rich) ChangeStyle((style_ & STY_FACE_MASK) | kPlainStyle);
    return std::move(text_);
  }

 private:
  void Put(char16_t character) {
    // Every line break of the composer passes through here, so that the choice of line end applies
    // to tags and separators too.
    if (character == '\n' && crlf_line_ends) text_ += u'\r';
    text_ += character;
  }

  void Put(std::string_view ascii) {
    for (const char character : ascii) Put(character);
  }

  // Writes only the difference between the open style and the new one. Tags close in table order
  // and open in reverse, so going from plain to bold italic opens i and then b, and going back
  // closes b and then i.
  void ChangeStyle(unsigned style) {
    const bool same_face = SameFace(style, style_);
    const unsigned kept = same_face ? style & style_ : 0;
    for (const StyleTag& tag : kStyleTags) {
      if (style_ & ~kept & tag.bit) Put(Format("</%c>", tag.name));
    }
    if (!same_face) Put(Format("<%c>", FaceTag(style)));
    // After a change of face every tag is closed, so all of the new style's tags open again and each one stays paired.
    for (auto tag = std::rbegin(kStyleTags); tag != std::rend(kStyleTags); ++tag) {
      if (style & ~kept & tag->bit) Put(Format("<%c>", tag->name));
    }
    style_ = style;
  }

  void PutOpeningTags(const LETTER& letter, const LETTER* previous) {
    // The depth equals the zone number: a first letter in zone 2 opens two levels.
    for (; zone_depth_ < letter.zone; ++zone_depth_) Put("<z>");
    if (structure_tags && IsInTable(letter)) {
      const bool opens_table = !std::exchange(in_table_, true);
      if (opens_table) Put("<table>\n");
      // previous is not null here unless the table has just been opened, because in_table_ can
      // only have been set by an earlier letter. Testing opens_table first keeps the first letter
      // from reading it.
      if (opens_table || HasLayout(*previous, POS_ROW_END)) Put("<tr>");
      if (opens_table || HasLayout(*previous, POS_CELL_END)) Put("<td>");
    }
    if (std::exchange(text_size_, letter.textSize) != letter.textSize) Put(Format("<S %u>", text_size_));
    // Small capitals are tagged on alphabetic characters only, and not where the letter carries
    // CHARINFO_PDF_SMALLCAPS.
    const bool small_caps =
        HasStyle(letter, STY_SMALLCAPS) && !HasInfo(letter, CHARINFO_PDF_SMALLCAPS) && ChrUIsAlpha(letter.code);
    ChangeStyle(small_caps ? letter.style : letter.style & ~STY_SMALLCAPS);
  }

  void PutSeparators(const LETTER& letter, const LETTER* previous) {
    // Adds a blank where a word ends without a space letter after it; a line end separates the
    // words already.
    if (options_.word_ends && previous && CharacterOf(letter) != ' ' && EndsWord(*previous) && !EndsLine(*previous)) {
      Put(' ');
    }
    if (Wants(kLinesForSkippedZones) && (!previous || EndsZone(*previous))) {
      // One line for each zone number without letters: from zone 1 to zone 4 this writes two, for
      // zones 2 and 3.
      for (int zone = previous ? previous->zone + 1 : 0; zone < letter.zone; ++zone) Put('\n');
    }
  }

  void PutLetter(const LETTER& letter) {
    const char16_t character = CharacterOf(letter);
    int count = IsSpace(letter) && repeat_spaces && !Wants(kSingleSpaces) ? BlankCount(letter) : 1;
    // Only true blanks vanish at a line end; a leader of dots there is still written.
    if (character == ' ' && EndsLine(letter) && Wants(kNoTrailingBlanks)) count = 0;
    if (options_.rich && std::u16string_view(u"\\<>{}").find(character) != std::u16string_view::npos) Put('\\');
    for (int i = 0; i < count; ++i) Put(character);

    if (options_.choices && letter.cntChoices != 0) {
      // The exchange writes the bracket before the first choice and a bar before each later one,
      // so ab and c come out as [ab|c].
      char16_t separator = '[';
      for (const std::u16string_view choice : store_.Choices(letter)) {
        Put(std::exchange(separator, u'|'));
        text_ += choice;
      }
      Put(']');
    }
    if (Wants(kBoxes)) Put(Format("{%u,%u,%u,%u}", letter.left, letter.top, letter.width, letter.height));
  }

  void PutClosingTags(const LETTER& letter, const LETTER* next) {
    if (EndsLine(letter)) {
      // A style stays open over the line end only if the next letter has it too and keeps the
      // face. Otherwise it closes here, before the break is written.
      const unsigned continued = next && SameFace(next->style, style_) ? next->style : 0;
      ChangeStyle(style_ & (STY_FACE_MASK | continued));
    }
    for (; next && zone_depth_ > next->zone; --zone_depth_) Put("</z>");
    if (!structure_tags) return;
    if (EndsParagraph(letter)) Put("<p>");
    if (HasLayout(letter, POS_CELL_END)) {
      Put("</td>");
    } else if (IsInTable(letter) && EndsLine(letter)) {
      Put("<br>");
    }
    if (HasLayout(letter, POS_ROW_END)) Put("</tr>");
    if (HasLayout(letter, POS_PAGE_END) && next) Put("</page>");
  }

  void PutBreaks(const LETTER& letter, const LETTER* next) {
    if (!table_tabs || !IsInTable(letter)) {
      if (EndsLine(letter)) Put('\n');
    } else if (HasLayout(letter, POS_ROW_END)) {
      Put('\n');
    } else if (HasLayout(letter, POS_CELL_END)) {
      Put('\t');
    } else if (EndsLine(letter)) {
      Put('\v');
    }
    // Runs after the letter's own break. The table ends with the text, at a letter outside any
    // table, or when the next letter's zone differs from the open depth.
    if (in_table_ && !(next && IsInTable(*next) && next->zone == zone_depth_)) {
      Put("</table>\n");
      in_table_ = false;
    }
    if (HasLayout(letter, POS_PARA_END | POS_ZONE_END) && !Wants(kNoBlankLines)) Put('\n');
  }

  const CLetterCont& store_;
  const Options& options_;
  std::u16string text_;
  int zone_depth_ = 0;
  unsigned text_size_ = 0;
  unsigned style_ = kPlainStyle;
  bool in_table_ = false;
};

Bytes Encode(std::u16string_view text, int code_page) {
  ByteWriter writer;
  if (code_page == CODEPAGE_UNICODE) {
    writer.WriteBytes(BytesOf(text));
  } else if (code_page == CODEPAGE_UTF8) {
    writer.WriteBytes(BytesOf(ToUtf8(text)));
  } else {
    // Characters are converted one by one, and one that would need more than the eight bytes of
    // the buffer is left out.
    for (const char16_t character : text) {
      uint8_t bytes[8];
      size_t count = 0;
      ChrConvUnicode2ActCPExport(character, bytes, sizeof bytes, &count);
      if (count <= sizeof bytes) writer.WriteBytes({bytes, count});
    }
  }
  return writer.Release();
}

// The target "-" means standard output, where append makes no difference.
RECERR Deliver(const std::string& target, ByteSpan bytes, bool append) {
  if (target != "-") return append ? AppendToFile(target, bytes) : ReplaceFile(target, bytes);
  // Empty output is tested first because fwrite returns 0 for a size of zero, which would look
  // like a failure. The flush brings out errors of data that was still buffered.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, stdout) == 1;
  return written && std::fflush(stdout) == 0 ? REC_OK : FILE_WRITE_ERR;
}

}  // namespace

void CLetterCont::WriteText(std::string_view target, bool rich, bool append) const {
  if (target.empty()) return;
  const SavedError failures_are_only_logged;
  Options options{.rich = rich};
  TakePrefixes(target, options);
  if (options.code_page == CODEPAGE_AUTO) options.code_page = ChrGetActCP();

  // Appended text gets no header, so a byte order mark or title line cannot land in the middle of
  // a file. An empty store yields no bytes at all, not even the header, but is still delivered.
  const Bytes bytes = Empty() ? Bytes() : Encode(TextComposer(*this, options).Compose(!append), options.code_page);
  const RECERR result = Deliver(std::string(target), bytes, append);
  if (Failed(result)) LogError(LogModule::kPage, "%s", result == FILE_WRITE_ERR ? "Disk full?" : target);
}

}  // namespace velmora
