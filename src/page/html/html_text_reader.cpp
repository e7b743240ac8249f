/*
 * Turns a stream of markup items into letters, paragraph formats and a table grid. ReadAll pulls
 * items and hands text to AddText and tags to Tag; both work through one template letter that tags
 * alter and characters copy. A state value decides whether text is kept and which table tags are
 * refused, while block, row, column and cell counters tie the letters to formats and grid slots.
 * When the items end, FinishText closes the text and renumbers the cells, so TakeResult has to
 * come after Read. A refusal travels as an exception that Read turns into a return code.
 */
#include "page/html/html_text_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string>

#include "core/xml/xml_reader.h"
#include "page/html/html_styles.h"
#include "page/letters/letter_store.h"
#include "support/text.h"

namespace velmora {
namespace {

// Tag and attribute names share one set of ids, so Tag and the attribute loops can switch on them
// directly. Names without a case fall through unused.
enum Name {
  kTextToken,
  kStyle,
  kP,
  kBr,
  kB,
  kI,
  kU,
  kFont,
  kTt,
  kCenter,
  kSize,
  kFace,
  kColor,
  kMark,
  kTable,
  kTr,
  kTh,
  kTd,
  kColspan,
  kRowspan,
  kWidth,
  kHeight,
  kBgcolor,
  kAlign,
  kOtherName,
};

// Names are exact and case-sensitive; every other name, and the nameless root of a fragment, is passed over.
constexpr XML_READER::TOKEN_ID kNames[] = {
    {"", kTextToken},
    {"style", kStyle},
    {"p", kP},
    {"br", kBr},
    {"b", kB},
    {"i", kI},
    {"u", kU},
    {"font", kFont},
    {"tt", kTt},
    {"center", kCenter},
    {"size", kSize},
    {"face", kFace},
    {"color", kColor},
    {"mark", kMark},
    {"table", kTable},
    {"tr", kTr},
    {"th", kTh},
    {"td", kTd},
    {"colspan", kColspan},
    {"rowspan", kRowspan},
    {"width", kWidth},
    {"height", kHeight},
    {"bgcolor", kBgcolor},
    {"align", kAlign},
    {"*", kOtherName},
};

constexpr float kDefaultFontSize = 12.0f;
constexpr const char* kDefaultFace = "Times New Roman";
constexpr const char* kTypewriterFace = "Courier New";
constexpr COLORREF kBlack = 0x000000;
// Yellow, since colours are stored as 0x00BBGGRR.
constexpr COLORREF kMarkColour = 0x00FFFF;
// This value and the next have a non-zero top byte, which no 0x00BBGGRR colour has, so they cannot
// be mistaken for a colour that the text gives.
constexpr COLORREF kNoCellColour = 0x81000000;
constexpr COLORREF kUnsetBorderColour = 0x80000000;

// The style word of a letter: the slant and weight pairs and the face class.
constexpr uint16_t kDefaultStyle = STY_UPRIGHT | STY_NORMAL | STY_SERIF | STY_PROPORTIONAL;
constexpr uint16_t kTypewriterClass = STY_SANS_SERIF | STY_MONOSPACED;

// LineEnd ORs these sets into the last letter's layout, so several ends falling on the same letter
// add up instead of replacing one another.
constexpr uint16_t kLineEnd = POS_LINE_END;
constexpr uint16_t kParagraphEnd = POS_LINE_END | POS_PARA_END;
constexpr uint16_t kTextEnd = POS_LINE_END | POS_PARA_END | POS_ZONE_END;
constexpr uint16_t kCellEnd = POS_LINE_END | POS_CELL_END;
constexpr uint16_t kRowEnd = POS_LINE_END | POS_ROW_END;
// Includes the cell's end as well, so a row or table end also closes a cell whose own end tag is
// absent.
constexpr uint16_t kLastCellOfRow = POS_LINE_END | POS_CELL_END | POS_ROW_END;

// Spans beyond this are refused: the grid grows by every span that the text gives.
constexpr int kMaxCellSpan = 1000;
// One cell of 1000 by 1000 slots still fits in 1,048,576; a second one beside it would need 2000
// by 1000 and is refused.
constexpr size_t kMaxGridSlots = size_t{1} << 20;

// kText is entered from kStart alone and left through TableStart. In kTable, kRow and kAfterTable
// text is dropped, which disposes of the white space between table tags.
enum class State { kStart, kText, kTable, kRow, kCell, kAfterTable };

// The saved formatting of each kind of element, and what its end tag takes back from it.
enum Stack { kParagraphStack, kFontStack, kTypewriterStack, kMarkStack, kTableStack, kCellStack, kStacks };
// Bits, so that one Pop call can name several fields. Fields not named keep what was set inside
// the element.
enum Restore : unsigned {
  kRestoreSize = 1,
  kRestoreFace = 2,
  kRestoreClass = 4,
  kRestoreForeground = 8,
  kRestoreBackground = 16,
  kRestoreWeight = 32,
};

// Thrown from deep inside tag handling and caught in HtmlTextReader::Read. The error is already
// set when it is thrown, so just the code travels.
struct Refusal {
  RECERR code;
};

// Counts that grow one at a time, with the sum of any leading part and the longest leading part within a sum, each
// in logarithmic time.
class RunningSums {
 public:
  // Builds the tree in linear time: by the time entry i is reached it is complete and can be
  // passed on to its parent. Four entries of 1 give 1, 2, 1, 4.
  RunningSums(size_t size, int64_t each) : tree_(size + 1, 0) {
    for (size_t i = 1; i <= size; ++i) {
      tree_[i] += each;
      if (const size_t parent = i + (i & (~i + 1)); parent <= size) tree_[parent] += tree_[i];
    }
  }

  // `index` counts from 0 but the tree from 1. The lowest set bit of i leads to the next node
  // whose range covers the entry.
  void Add(size_t index, int64_t amount) {
    for (size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += amount;
  }

  // The sum of the first `length` entries.
  int64_t Sum(size_t length) const {
    // Each node holds the sum of as many entries as its lowest set bit says, so Sum(6) adds node 6
    // (entries 5 and 6) and node 4 (entries 1 to 4).
    int64_t sum = 0;
    for (size_t i = length; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

  // The most leading entries whose sum stays within `limit`; the entries are not negative.
  size_t LongestWithin(int64_t limit) const {
    size_t length = 0;
    // Tries block lengths from the largest power of two downwards and keeps a block when its sum
    // still fits. With five entries of 1 and limit 3, 4 is too much, 2 fits and leaves 1, then 1
    // fits: the result is 3.
    for (size_t step = std::bit_floor(tree_.size() - 1); step > 0; step >>= 1) {
      if (length + step < tree_.size() && tree_[length + step] <= limit) {
        length += step;
        limit -= tree_[length];
      }
    }
    return length;
  }

 private:
  std::vector<int64_t> tree_;
};

// In grid order, a free slot takes the number after the one before it, and every later number above that one moves up
// by one. Slot by slot that is quadratic in a table of many free slots. The moves keep the numbers in their order, so a
// later number follows from its first value and the steps taken so far, each kept as the highest first value that it
// leaves alone.
void NumberFreeSlots(std::vector<int32_t>& numbers) {
  // The floor of kFree keeps the size below at 1 or more, even when no slot has a number.
  const int32_t highest = std::max(*std::ranges::max_element(numbers), GridSlot::kFree);
  // Entry k counts 1 and the steps that leave the first values up to k - 1 alone: first value v now stands at the sum
  // of the entries 0 to v, less 1.
  RunningSums entries(static_cast<size_t>(highest) + 2, 1);
  // Starts at the second slot because a free slot is numbered from its predecessor, which must
  // already have its final number.
  for (size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != GridSlot::kFree) {
      numbers[i] = static_cast<int32_t>(entries.Sum(static_cast<size_t>(numbers[i]) + 1) - 1);
      continue;
    }
    const int32_t before = numbers[i - 1];
    numbers[i] = before + 1;
    // A first value v now stands at the sum of v + 1 entries, less 1. The count of leading entries
    // within `before` + 1 is therefore the lowest first value now standing above `before`, and
    // raising its entry by 1 moves it and the ones after it.
    const size_t passed_above = entries.LongestWithin(int64_t{before} + 1);
    // Beyond `highest` no first value is left to move.
    if (passed_above <= static_cast<size_t>(highest)) entries.Add(passed_above, 1);
  }
}

class HtmlTextReader final : public CssTarget {
 public:
  // Remembers how many letters the store held before, so that later checks and deletions concern
  // what this reader added. The template gets its defaults here, before any tag can push it.
  HtmlTextReader(CLetterCont& letters, int zone_index, int language) : letters_(letters), first_(letters.Count()) {
    template_.fontSize = kDefaultFontSize;
    letters_.AddFontFace(template_, kDefaultFace);
    template_.style = kDefaultStyle;
    letters_.AddFGColour(template_, kBlack);
    template_.zone = static_cast<uint16_t>(zone_index);
    template_.language = static_cast<int16_t>(language);
    template_.secondLanguage = LETTER_NO_LANGUAGE;
  }

  // A refusal skips FinishText: the letters added so far stay without the closing flags, and the
  // grid keeps the numbers that CellStart gave, free slots included.
  RECERR Read(XML_READER& reader) {
    try {
      return ReadAll(reader);
    } catch (const Refusal& refusal) {
      return refusal.code;
    }
  }

  // The counts are read before the grid is moved away. The first row stands for the width because
  // GrowGrid keeps the rows equally long.
  HtmlParseResult TakeResult() {
    HtmlParseResult result;
    result.rows = static_cast<int>(grid_.size());
    result.columns = grid_.empty() ? 0 : static_cast<int>(grid_.front().size());
    result.grid = std::move(grid_);
    result.formats = std::move(formats_);
    return result;
  }

  void SetForeground(COLORREF colour) override { letters_.AddFGColour(template_, colour); }
  void SetBackground(COLORREF colour) override { letters_.AddBGColour(template_, colour); }

 private:
  RECERR ReadAll(XML_READER& reader) {
    XML_READER::ELEMENT element;
    RECERR result = REC_OK;
    for (;;) {
      const XML_READER::Item item = reader.get_element(&element);
      if (item == XML_READER::kEndOfDocument) break;
      // Unreadable markup ends the loop but not the work: FinishText still runs, so what was read
      // before the error comes out as a finished text.
      if (item < 0) {
        result = SetError(API_FILEFORMAT_ERR, "markup of a content box");
        break;
      }
      if (item == XML_READER::kText) {
        AddText(element);
      } else if (item == XML_READER::kStartTag || item == XML_READER::kEndTag || item == XML_READER::kEmptyTag) {
        Tag(item, element);
      }
    }
    FinishText();
    return result;
  }

  // ---- Text ----

  void AddText(const XML_READER::ELEMENT& element) {
    switch (state_) {
      case State::kStart:
        state_ = State::kText;
        template_.cellIndex = 0;
        break;
      // Text outside tables belongs to cell 0, the same index as the first cell of a table. The
      // two do not meet, since TableStart removes or refuses earlier text.
      case State::kText: template_.cellIndex = 0; break;
      case State::kCell: template_.cellIndex = static_cast<uint16_t>(cell_); break;
      default: return;
    }
    std::string buffer;
    const std::optional<std::string_view> value = element.get_value_u8str_poi(buffer);
    if (!value) return;
    for (std::string_view rest = *value; !rest.empty();) {
      const char32_t character = TakeCharacter(rest);
      // A run of spaces shrinks to one, even across tags, because the comparison is with the last
      // stored letter. The letter before the space that is kept gets the word end.
      if (character == CODE_SPACE) {
        if (!letters_.Empty() && letters_.Last().code == CODE_SPACE) continue;
        if (!letters_.Empty()) letters_.Last().layout |= POS_WORD_END;
      }
      LETTER letter = template_;
      letter.code = static_cast<WCHAR>(character & 0xFFFF);
      letters_.AddLetter(letter);
    }
  }

  bool AddedLetters() const { return letters_.Count() > first_; }

  // The flags go to the last letter after AddLineEnd has run; with an empty store there is nothing
  // to carry them and they are dropped.
  void LineEnd(uint16_t flags) {
    letters_.AddLineEnd();
    if (!letters_.Empty()) letters_.Last().layout |= flags;
  }

  // Moves to the next block unless the last letter already ends a paragraph, so "</p><p>" advances
  // once. The test has to come before LineEnd, which sets that very flag.
  void ParagraphBreak() {
    if (AddedLetters() && !(letters_.Last().layout & POS_PARA_END)) ++block_;
    LineEnd(kParagraphEnd);
  }

  // Creates formats up to `index` on demand, with defaults for blocks skipped on the way. The
  // reference is valid until a later call enlarges the vector.
  BlockFormat& Format(int index) {
    if (static_cast<size_t>(index) >= formats_.size()) formats_.resize(index + 1);
    return formats_[index];
  }

  // Table cells start with solid borders of width 1, where paragraphs keep the plain BlockFormat.
  // CSS declarations are applied afterwards and can override this.
  BlockFormat& CellFormat(int index) {
    BlockFormat& format = Format(index);
    std::ranges::fill(format.cell.borderStyle, LS_SOLID);
    std::ranges::fill(format.cell.borderWidth, 1);
    return format;
  }

  // ---- Tags ----

  void Tag(XML_READER::Item item, const XML_READER::ELEMENT& element) {
    const bool start = item == XML_READER::kStartTag;
    const bool end = item == XML_READER::kEndTag;
    switch (element.id) {
      case kP:
        if (start) {
          // Saved before the attributes are read, so that colours from the paragraph's style end
          // with it. The format is fetched after the break because the break may advance block_.
          Push(kParagraphStack);
          ParagraphBreak();
          Format(block_);
          ParagraphAttributes(element);
        } else {
          if (end) Pop(kParagraphStack, kRestoreForeground | kRestoreBackground);
          ParagraphBreak();
        }
        break;
      case kCenter:
        ParagraphBreak();
        if (start) {
          Format(block_).align = TextAlign::kCenter;
          ParagraphAttributes(element);
        }
        break;
      case kBr: LineEnd(kLineEnd); break;
      case kB:
        // Bold, italic and underline have no stack: an end tag switches the style off even inside
        // an outer element of the same kind. In "<b>x<b>y</b>z</b>" the z is normal.
        if (start || end) SetPair(STY_WEIGHT_MASK, start ? STY_BOLD : STY_NORMAL);
        break;
      case kI:
        if (start || end) SetPair(STY_SLANT_MASK, start ? STY_ITALIC : STY_UPRIGHT);
        break;
      case kU:
        if (start) template_.style |= STY_UNDERLINE;
        if (end) template_.style &= ~STY_UNDERLINE;
        break;
      case kFont:
        if (start) {
          Push(kFontStack);
          FontAttributes(element);
        } else if (end) {
          Pop(kFontStack, kRestoreSize | kRestoreFace | kRestoreClass | kRestoreForeground);
        }
        break;
      case kTt:
        if (start) {
          Push(kTypewriterStack);
          letters_.AddFontFace(template_, kTypewriterFace);
          SetPair(STY_FACE_MASK, kTypewriterClass);
        } else if (end) {
          Pop(kTypewriterStack, kRestoreFace | kRestoreClass);
        }
        break;
      case kMark:
        if (start) {
          Push(kMarkStack);
          SetBackground(kMarkColour);
        } else if (end) {
          Pop(kMarkStack, kRestoreBackground);
        }
        break;
      case kTable:
        if (start) {
          Push(kTableStack);
          TableStart();
        } else if (end) {
          Pop(kTableStack, kRestoreForeground | kRestoreBackground);
          TableEnd();
        }
        break;
      case kTr:
        if (start) RowStart();
        if (end) RowEnd();
        break;
      case kTh:
      case kTd:
        if (start) {
          Push(kCellStack);
          CellStart(element, element.id == kTh);
        } else if (end) {
          // Weight is taken back here because CellStart makes header cells bold, and any <b> left
          // open in the cell ends with it.
          Pop(kCellStack, kRestoreForeground | kRestoreBackground | kRestoreWeight);
          CellEnd();
        }
        break;
      default: break;
    }
  }

  // Clears the whole group before setting the new bits, so that opposites such as bold and normal
  // are never both set.
  void SetPair(uint16_t mask, uint16_t bits) {
    template_.style = static_cast<uint16_t>((template_.style & ~mask) | bits);
  }

  void Push(Stack stack) { stacks_[stack].push_back(template_); }

  // An end tag without its start takes back zero values.
  void Pop(Stack stack, unsigned fields) {
    std::vector<LETTER>& saved = stacks_[stack];
    const LETTER top = saved.empty() ? LETTER() : saved.back();
    if (!saved.empty()) saved.pop_back();
    if (fields & kRestoreSize) template_.fontSize = top.fontSize;
    if (fields & kRestoreFace) template_.fontFace = top.fontFace;
    if (fields & kRestoreClass) SetPair(STY_FACE_MASK, top.style & STY_FACE_MASK);
    if (fields & kRestoreWeight) SetPair(STY_WEIGHT_MASK, top.style & STY_WEIGHT_MASK);
    if (fields & kRestoreForeground) template_.fgColour = top.fgColour;
    if (fields & kRestoreBackground) template_.bgColour = top.bgColour;
  }

  // ---- Attributes ----

  static std::optional<std::string> ValueOf(const XML_READER::TOKEN& attribute) {
    // The view may lie in the local buffer, so the value is copied before the buffer goes out of
    // scope.
    std::string buffer;
    const std::optional<std::string_view> value = attribute.get_value_u8str_poi(buffer);
    return value ? std::optional<std::string>(*value) : std::nullopt;
  }

  // Attributes take effect in the order written, so where "style" and "align" both set the
  // alignment, the later one wins.
  void ParagraphAttributes(const XML_READER::ELEMENT& element) {
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      const std::optional<std::string> value = ValueOf(attribute);
      if (!value) continue;
      if (attribute.id == kStyle) ApplyCssStyle(*value, Format(block_), *this);
      if (attribute.id == kAlign) ParseAlign(*value, Format(block_));
    }
  }

  void FontAttributes(const XML_READER::ELEMENT& element) {
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      const std::optional<std::string> value = ValueOf(attribute);
      if (!value) continue;
      if (attribute.id == kColor) {
        if (const auto colour = ParseHtmlColour(*value)) SetForeground(*colour);
      } else if (attribute.id == kFace) {
        letters_.AddFontFace(template_, *value);
        // The class bits describe the former face and would be wrong for an arbitrary new one, so
        // they are cleared.
        SetPair(STY_FACE_MASK, 0);
      } else if (attribute.id == kSize) {
        if (const std::optional<int> size = Integer(*value)) template_.fontSize = static_cast<float>(*size);
      }
    }
  }

  // Text after the digits is ignored, so "14pt" gives 14. A leading "+" or space, or a number too
  // large for int, gives no value, and callers then keep what they had.
  static std::optional<int> Integer(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::optional(value) : std::nullopt;
  }

  // A number, then "%" for a percentage (stored negative); any other rest makes it 0.
  static int32_t Length(std::string_view text, bool signed_number) {
    if (!signed_number && text.starts_with('-')) return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return 0;
    const std::string_view rest(end, text.data() + text.size());
    if (rest.empty()) return value;
    // A percentage is stored negative, which the most negative number has not.
    return rest == "%" && value != INT32_MIN ? -value : 0;
  }

  // Needs slot.format to be set already, since it indexes formats_. Colours go into the template
  // and last until the cell's Pop.
  void CellAttributes(const XML_READER::ELEMENT& element, GridSlot& slot) {
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      const std::optional<std::string> value = ValueOf(attribute);
      if (!value) continue;
      switch (attribute.id) {
        case kStyle: ApplyCssStyle(*value, Format(slot.format), *this); break;
        case kWidth: slot.width = Length(*value, false); break;
        case kHeight: slot.height = Length(*value, true); break;
        case kBgcolor:
          if (const auto colour = ParseHtmlColour(*value)) SetBackground(*colour);
          break;
        case kAlign: ParseAlign(*value, Format(slot.format)); break;
        default: break;
      }
    }
  }

  // ---- Tables ----

  void RefuseOutsideTable() const {
    // Loose text is what bars table tags. In kStart or kAfterTable they pass, so a row or cell can
    // come without a table tag.
    if (state_ == State::kText) throw Refusal{SetError(API_PARAMETER_ERR, "table markup after text")};
  }

  // White space before a table has already become letters and moved the state to kText. It is
  // deleted here, while any letter above a space refuses the table. row_ and the grid are not
  // reset, so a second table adds its rows to the first.
  void TableStart() {
    if (state_ == State::kText) {
      const auto added = letters_.Letters().subspan(first_);
      if (!std::ranges::all_of(added, [](const LETTER& letter) { return letter.code <= CODE_SPACE; })) {
        throw Refusal{SetError(API_PARAMETER_ERR, "text before a table")};
      }
      letters_.DeleteLetters(first_, letters_.Count() - first_);
    }
    state_ = State::kTable;
    template_.layout |= POS_IN_TABLE;
  }

  void TableEnd() {
    RefuseOutsideTable();
    state_ = State::kAfterTable;
    LineEnd(kLastCellOfRow);
    ParagraphBreak();
    template_.layout &= ~POS_IN_TABLE;
  }

  // Ends whatever came before, then moves to the next row. The grid itself grows when a cell
  // arrives, so a row without cells adds no slots by itself.
  void RowStart() {
    RefuseOutsideTable();
    state_ = State::kRow;
    if (!letters_.Empty() && (letters_.Last().layout & POS_IN_TABLE)) LineEnd(kRowEnd);
    LineEnd(kParagraphEnd);
    ++row_;
    column_ = 0;
  }

  void RowEnd() {
    RefuseOutsideTable();
    state_ = State::kRow;
    LineEnd(kLastCellOfRow);
    ParagraphBreak();
    column_ = 0;
  }

  void CellStart(const XML_READER::ELEMENT& element, bool header) {
    RefuseOutsideTable();
    // A cell before any row opens one, so that the cell has a row of the grid.
    if (row_ == 0) RowStart();
    // Set after the possible RowStart above, which would otherwise leave the state at kRow and
    // have the cell's text dropped.
    state_ = State::kCell;
    // Walks right past slots that a row span from above has taken. If the first cell of row 1
    // spans two rows, the first cell of row 2 lands in column 2.
    do {
      ++column_;
      GrowGrid(row_, column_);
    } while (grid_[row_ - 1][column_ - 1].cell != GridSlot::kFree);
    ++cell_;
    MarkSpan(element);
    ParagraphBreak();
    // Taken after MarkSpan, which may enlarge the grid and move its slots; an earlier reference
    // would dangle.
    GridSlot& slot = grid_[row_ - 1][column_ - 1];
    slot.format = block_;
    BlockFormat& format = CellFormat(block_);
    // Header defaults come before CellAttributes, so an "align" or "style" of the cell can still
    // override the centring.
    if (header) {
      format.align = TextAlign::kCenter;
      SetPair(STY_WEIGHT_MASK, STY_BOLD);
    }
    CellAttributes(element, grid_[row_ - 1][column_ - 1]);
  }

  // Marks the rectangle of slots with the cell's number. For row 1, column 2 and spans of 2 by 2,
  // the grid grows to at least 2 rows and 3 columns, and columns 2 and 3 of both rows are marked.
  void MarkSpan(const XML_READER::ELEMENT& element) {
    int columns = 1, rows = 1;
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      if (attribute.id != kColspan && attribute.id != kRowspan) continue;
      const std::optional<std::string> value = ValueOf(attribute);
      const std::optional<int> span = value ? Integer(*value) : std::nullopt;
      if (!span) continue;
      (attribute.id == kColspan ? columns : rows) = *span;
    }
    if (columns > kMaxCellSpan || rows > kMaxCellSpan) throw Refusal{SetError(API_PARAMETER_ERR, "cell span")};
    // A span below 1 marks nothing, not even the cell's own slot, which then stays free although
    // CellStart gives it a format.
    if (columns < 1 || rows < 1) return;
    GrowGrid(row_ - 1 + rows, column_ - 1 + columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) grid_[row_ - 1 + r][column_ - 1 + c].cell = cell_;
    }
  }

  // Every row keeps the same number of slots.
  void GrowGrid(int rows, int columns) {
    const size_t width = grid_.empty() ? 0 : grid_.front().size();
    const size_t new_width = std::max<size_t>(width, columns);
    const size_t new_height = std::max<size_t>(grid_.size(), rows);
    // Checked before anything is resized, so a refusal leaves the grid as it was. The grid never
    // shrinks.
    if (new_width * new_height > kMaxGridSlots) throw Refusal{SetError(API_PARAMETER_ERR, "table grid")};
    // Existing rows are widened first; the resize below then adds rows that already have the new
    // width.
    if (new_width > width) {
      for (std::vector<GridSlot>& grid_row : grid_) grid_row.resize(new_width);
    }
    grid_.resize(new_height, std::vector<GridSlot>(new_width));
  }

  void CellEnd() {
    RefuseOutsideTable();
    state_ = State::kRow;
    template_.layout &= ~POS_IN_TABLE;
    LineEnd(kCellEnd);
    ParagraphBreak();
  }

  // ---- The end ----

  void FinishText() {
    LineEnd(kTextEnd);
    NumberCells();
    state_ = State::kStart;
  }

  // Free slots become cells of their own, and the numbers are made consecutive in grid order again.
  void NumberCells() {
    std::vector<GridSlot*> slots;
    for (std::vector<GridSlot>& grid_row : grid_) {
      for (GridSlot& slot : grid_row) slots.push_back(&slot);
    }
    for (GridSlot* slot : slots) {
      // A free slot may already have a format, from a cell with a span below 1, and keeps it.
      // Slots covered by a span have a number and stay at format -1.
      if (slot->cell == GridSlot::kFree && slot->format < 0) {
        slot->format = block_;
        CellFormat(block_);
        ++block_;
      }
    }
    if (slots.empty()) return;
    std::vector<int32_t> numbers;
    for (const GridSlot* slot : slots) numbers.push_back(slot->cell);
    cell_ += static_cast<int>(std::count(numbers.begin() + 1, numbers.end(), GridSlot::kFree));
    NumberFreeSlots(numbers);
    // Every slot takes its number, even where the last one keeps its own: free slots left free would join up.
    int next = first_;
    // Letters lie in cell order, so one cursor serves the whole grid. It never goes back, which
    // matters because a new number can equal a later old one: with 0, free, 1, 2 the letters of
    // cell 1 become 2 and must not be taken for the old cell 2.
    for (size_t i = 0; i < slots.size(); ++i) {
      const int32_t old_number = slots[i]->cell;
      slots[i]->cell = numbers[i];
      if (old_number == GridSlot::kFree) continue;
      for (; next < letters_.Count() && letters_[next].cellIndex == old_number; ++next) {
        letters_[next].cellIndex = static_cast<uint16_t>(numbers[i]);
      }
    }
  }

  CLetterCont& letters_;
  const int first_;
  // The formatting in force, copied into each new letter.
  LETTER template_{};
  // One stack per kind of element, so that wrongly nested end tags still take back the formatting
  // of their own kind.
  std::vector<LETTER> stacks_[kStacks];
  State state_ = State::kStart;
  // Row and column count from 1, with 0 before the first; grid indexes subtract 1. Cells count
  // from 0.
  int row_ = 0;
  int column_ = 0;
  int cell_ = -1;
  // Index into formats_ of the current paragraph. formats_ may be shorter, as plain text alone
  // asks for no format.
  int block_ = 0;
  std::vector<std::vector<GridSlot>> grid_;
  std::vector<BlockFormat> formats_;
};

// If the reader did not start, `letters` is left untouched and `out` is emptied. Otherwise `out`
// is filled even when the result is an error, with what was gathered until then.
RECERR ParseWith(XML_READER& reader, RECERR started, CLetterCont& letters, int zone_index, int language,
                 HtmlParseResult* out) {
  if (Failed(started)) {
    if (out) *out = {};
    return started;
  }
  HtmlTextReader html(letters, zone_index, language);
  const RECERR result = html.Read(reader);
  if (out) *out = html.TakeResult();
  return result;
}

}  // namespace

BlockFormat::BlockFormat() : cell() {
  cell.color = kNoCellColour;
  std::ranges::fill(cell.borderColor, kUnsetBorderColour);
}

RECERR ParseHtmlText(const char* text, CLetterCont* letters, int zone_index, int language, HtmlParseResult* out) {
  if (!letters) return SetError(API_PARAMETER_ERR, "letters");
  XML_READER reader(kNames);
  const RECERR started = reader.start_mem(ViewOf(text), nullptr, XML_READER::MKL::kHtml);
  return ParseWith(reader, started, *letters, zone_index, language, out);
}

RECERR ReadHTMLFile2LETTERU8(const char* path, CLetterCont* letters) {
  if (!letters || !path) return SetError(API_PARAMETER_ERR, "letters or path");
  XML_READER reader(kNames);
  const RECERR started = reader.start(path, nullptr, XML_READER::MKL::kHtml);
  return ParseWith(reader, started, *letters, 0, 0, nullptr);
}

}  // namespace velmora
