#include "engines/reader/letter_boxes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string_view>

#include "support/unicode.h"

namespace velmora::reader {
namespace {

constexpr int kMostPiecesOfALetter = 6;
constexpr float kUnreachable = std::numeric_limits<float>::infinity();

// What an alignment pays. Lengths count in units of the line's letter size.
constexpr float kPerMisplacement = 0.25f;
constexpr float kGreatestMisplacement = 4;
constexpr float kPerJoin = 0.3f;
constexpr float kPerJoinedGap = 3;
constexpr float kPerCut = 0.35f;
constexpr float kPerCutBetweenWords = 1.5f;
constexpr float kPerSkip = 0.2f;
constexpr float kPerSkippedInk = 8;
// How far from a piece, in letter sizes, the recogniser's place of a symbol may lie for the piece to count as read.
constexpr float kReadingReach = 0.5f;
constexpr float kTallestMark = 0.85f;  // in letter sizes
constexpr float kPerWrongHeight = 0.8f;
constexpr float kPerWrongGap = 3;
constexpr float kNarrowestSpace = 0.35f;
constexpr float kWidestLetterGap = 0.45f;

// Blobs that stand over each other, like the stem and the dot of an i.
struct Piece {
  RECT box{};
  int ink = 0;
  std::vector<const Blob*> blobs;
};

bool AreStacked(const RECT& a, const RECT& b) {
  const int shared = OverlapWidth(a, b), narrower = std::min(Width(a), Width(b));
  return OverlapHeight(a, b) <= 0 ? 2 * shared >= narrower : 10 * shared >= 9 * narrower;
}

// The columns of a line whose ink the symbols are aligned with.
struct Columns {
  int from = INT_MIN, to = INT_MAX;
  bool Hold(const RECT& box) const { return Center(box).x > from && Center(box).x < to; }
};

std::vector<Piece> PiecesOf(const TextLine& line, Columns columns) {
  std::vector<const Blob*> blobs;
  for (const Blob& blob : line.blobs) {
    if (columns.Hold(blob.box)) blobs.push_back(&blob);
  }
  std::ranges::stable_sort(blobs, {}, [](const Blob* blob) { return blob->box.left + blob->box.right; });
  std::vector<Piece> pieces;
  for (const Blob* blob : blobs) {
    if (pieces.empty() || !AreStacked(pieces.back().box, blob->box)) pieces.emplace_back();
    pieces.back().box = Union(pieces.back().box, blob->box);
    pieces.back().ink += blob->ink;
    pieces.back().blobs.push_back(blob);
    // Two marks side by side over or under a long letter, like the dots of an Arabic yeh under a stretched word, come
    // before it in the order of centres; the first stands beside the second, not over it, and goes in only once the
    // letter has joined the second.
    while (pieces.size() >= 2 && AreStacked(pieces[pieces.size() - 2].box, pieces.back().box)) {
      Piece& earlier = pieces[pieces.size() - 2];
      Piece& last = pieces.back();
      earlier.box = Union(earlier.box, last.box);
      earlier.ink += last.ink;
      earlier.blobs.insert(earlier.blobs.end(), last.blobs.begin(), last.blobs.end());
      pieces.pop_back();
    }
  }
  return pieces;
}

bool IsOneOf(char16_t code, std::u16string_view set) { return set.find(code) != std::u16string_view::npos; }

bool IsSmallMark(char16_t code) { return IsOneOf(code, u".,'`\"-_~*°‘’“”–—"); }

// Beside that of an n.
float UsualWidth(char16_t code) {
  if (IsOneOf(code, u".,:;'`!|‘’")) return 0.3f;
  if (IsOneOf(code, u"iljI1()[]")) return 0.5f;
  if (IsOneOf(code, u"ftrs-/J\"“”")) return 0.7f;
  if (IsOneOf(code, u"mwMW—%@")) return 1.6f;
  return isupper_uni(code) ? 1.3f : 0.95f;
}

// The column with the least ink near `x`, inside (from, to).
int ThinnestColumnNear(const std::vector<int>& ink, int x, int reach, int from, int to) {
  int best = std::clamp(x, from + 1, std::max(to - 1, from + 1));
  const auto cost = [&](int column) { return (column < std::ssize(ink) ? ink[column] : 0) * 2 + std::abs(column - x); };
  for (int column = std::max(x - reach, from + 1); column <= std::min(x + reach, to - 1); ++column) {
    if (cost(column) < cost(best)) best = column;
  }
  return best;
}

// Cuts a piece among the symbols that touch in it.
void ShareOut(const Piece& piece, std::span<Symbol> symbols) {
  const int width = Width(piece.box);
  std::vector<int> ink(width), tops(width, piece.box.bottom), bottoms(width, piece.box.top);
  for (const Blob* blob : piece.blobs) {
    for (const InkRun& run : blob->runs) {
      for (int x = run.left - piece.box.left; x < run.right - piece.box.left; ++x) {
        ++ink[x], tops[x] = std::min(tops[x], run.y), bottoms[x] = std::max(bottoms[x], run.y + 1);
      }
    }
  }
  float total = 0, passed = 0;
  for (const Symbol& symbol : symbols) total += UsualWidth(symbol.code);
  const int count = static_cast<int>(symbols.size());
  for (int i = 0, left = 0; i < count; ++i) {
    passed += UsualWidth(symbols[i].code);
    const int expected = static_cast<int>(width * passed / total), room = width - (count - 2 - i);
    const int right =
        i + 1 < count ? ThinnestColumnNear(ink, expected, width / (3 * count), left, room) : std::max(width, left + 1);
    RECT box{};
    for (int x = left; x < std::min(right, width); ++x) box = Union(box, {x, tops[x], x + 1, bottoms[x]});
    symbols[i].box = Offset(IsEmpty(box) ? RECT{left, piece.box.top, right, piece.box.bottom} : box, piece.box.left, 0);
    symbols[i].shares_ink = count > 1;
    left = right;
  }
}

// The blobs of a letter fall into bands, each of rows that ink of its blobs spans and that no gap of blank rows breaks:
// the body of an ô, and its circumflex above. The body is the band of the most ink; a letter of one band is all body.
RECT BodyOf(const Piece& letter) {
  std::vector<const Blob*> blobs = letter.blobs;
  std::ranges::sort(blobs, {}, [](const Blob* blob) { return blob->box.top; });
  RECT body{}, band{};
  int body_ink = -1, band_ink = 0;
  for (const Blob* blob : blobs) {
    if (!IsEmpty(band) && blob->box.top >= band.bottom) {
      if (band_ink > body_ink) body = band, body_ink = band_ink;
      band = {}, band_ink = 0;
    }
    band = Union(band, blob->box), band_ink += blob->ink;
  }
  if (band_ink > body_ink) body = band;
  return body;
}

// A letter that takes so many pieces from one on: the box of them all, and what joining the last of them to those
// before it pays. They are the same for every symbol that the letter may be, and are worked out once for all.
struct Join {
  RECT box{};
  float cost = 0;
  bool too_tall_for_a_mark = false;
  bool too_short_for_a_letter = false;
};
using Joins = std::array<Join, kMostPiecesOfALetter>;  // by the count of pieces, less one

std::vector<Joins> JoinsOf(const std::vector<Piece>& pieces, float size) {
  std::vector<Joins> joins(pieces.size());
  for (size_t first = 0; first < pieces.size(); ++first) {
    RECT box{};
    for (size_t count = 1; count <= joins[first].size() && first + count <= pieces.size(); ++count) {
      const RECT& next = pieces[first + count - 1].box;
      Join& join = joins[first][count - 1];
      join.box = Union(box, next);
      join.cost = kPerJoin + kPerJoinedGap * std::max(next.left - box.right, 0) / size;
      join.too_tall_for_a_mark = Height(join.box) > kTallestMark * size;
      join.too_short_for_a_letter = Height(join.box) < 0.5f * size;
      box = join.box;
    }
  }
  return joins;
}

// The cheapest way to pair symbols with pieces in order: a broken letter takes several pieces, touching letters share
// one, and dirt is skipped.
class Alignment {
 public:
  Alignment(const TextLine& line, std::span<Symbol> symbols, Columns columns)
      : pieces_(PiecesOf(line, columns)),
        symbols_(symbols),
        size_(static_cast<float>(line.size)),
        cells_((symbols.size() + 1) * (pieces_.size() + 1)),
        columns_(pieces_.size() + 1),
        joins_(JoinsOf(pieces_, size_)) {
    for (size_t piece = 1; piece < pieces_.size(); ++piece)
      gaps_.push_back((pieces_[piece].box.left - pieces_[piece - 1].box.right) / size_);
    float ink_width = 0, usual_width = 0;
    for (const Piece& piece : pieces_) ink_width += Width(piece.box);
    for (const Symbol& symbol : symbols_) usual_width += UsualWidth(symbol.code);
    for (const Piece& piece : pieces_) unread_.push_back(IsUnread(piece));
    for (const Symbol& symbol : symbols_) {
      widths_.push_back(UsualWidth(symbol.code) * ink_width / usual_width);
      small_.push_back(IsSmallMark(symbol.code));
      in_two_.push_back(IsOneOf(symbol.code, u"\"“”%"));
    }
  }

  void Apply() {
    if (pieces_.empty()) return;
    const int symbol_count = std::ssize(symbols_), piece_count = std::ssize(pieces_);
    At(0, 0).cost = 0;
    columns_[0] = {.best = 0, .first = 0, .last = 0};
    for (int piece = 0; piece < piece_count; ++piece) AdvanceOver(piece);
    if (At(symbol_count, piece_count).cost == kUnreachable) return ShareOut(Joined(0, piece_count), symbols_);

    for (int symbol = symbol_count, piece = piece_count; piece > 0;) {
      const Cell& step = At(symbol, piece);
      symbol -= step.symbols, piece -= step.pieces;
      if (step.symbols == 1) {
        const Piece letter = Joined(piece, step.pieces);
        symbols_[symbol].box = letter.box;
        symbols_[symbol].body = BodyOf(letter);
        symbols_[symbol].shares_ink = false;
      }
      if (step.symbols > 1) ShareOut(pieces_[piece], symbols_.subspan(symbol, step.symbols));
    }
  }

 private:
  // The best alignment of so many symbols and pieces, and how many of each its last step took.
  struct Cell {
    float cost = kUnreachable;
    int16_t symbols = 0, pieces = 0;
  };

  // The cells reached of the alignments that end with a piece: the least cost among them, and the first and the last
  // count of symbols that reach it. A cell only ever gets cheaper, so the least of the costs offered is that of the
  // cheapest cell.
  struct Column {
    float best = kUnreachable;
    int first = INT_MAX, last = -1;
  };

  Cell& At(int symbols, int pieces) { return cells_[pieces * (symbols_.size() + 1) + symbols]; }

  void AdvanceOver(int piece) {
    // An alignment this much worse than the best so far will not win, and dropping it keeps the search narrow.
    constexpr float kBeam = 12;
    const Column& column = columns_[piece];
    for (int symbol = column.first; symbol <= column.last; ++symbol) {
      if (!(At(symbol, piece).cost < column.best + kBeam)) continue;
      Offer(symbol, piece, 0, 1, SkipCost(piece));
      if (symbol == std::ssize(symbols_)) continue;
      OfferJoins(symbol, piece);
      OfferCuts(symbol, piece);
    }
  }

  void Offer(int symbol, int piece, int symbols, int pieces, float cost) {
    Cell& target = At(symbol + symbols, piece + pieces);
    cost += At(symbol, piece).cost;
    if (!(cost < target.cost)) return;
    target = {cost, static_cast<int16_t>(symbols), static_cast<int16_t>(pieces)};
    Column& column = columns_[piece + pieces];
    column.best = std::min(column.best, cost);
    column.first = std::min(column.first, symbol + symbols);
    column.last = std::max(column.last, symbol + symbols);
  }

  void OfferJoins(int symbol, int piece) {
    const bool in_two = in_two_[symbol];
    float joins = GapCost(symbol, piece);
    for (int count = 1; count <= kMostPiecesOfALetter && piece + count <= std::ssize(pieces_); ++count) {
      const Join& join = joins_[piece][count - 1];
      if (count > 1 && !(in_two && count == 2)) joins += join.cost;
      const bool wrong_height = small_[symbol] ? join.too_tall_for_a_mark : join.too_short_for_a_letter;
      Offer(symbol, piece, 1, count,
            joins + FitCost(join.box, widths_[symbol], symbols_[symbol].rough_centre) + wrong_height * kPerWrongHeight);
    }
  }

  void OfferCuts(int symbol, int piece) {
    const RECT& box = pieces_[piece].box;
    float cuts = GapCost(symbol, piece), width = widths_[symbol];
    for (int last = symbol + 1; last < std::ssize(symbols_) && width < 1.5f * Width(box) + size_; ++last) {
      cuts += symbols_[last].starts_word ? kPerCutBetweenWords : kPerCut;
      width += widths_[last];
      const int centre = (symbols_[symbol].rough_centre + symbols_[last].rough_centre) / 2;
      Offer(symbol, piece, last - symbol + 1, 1, cuts + FitCost(box, width, centre));
    }
  }

  float FitCost(const RECT& box, float width, int centre) const {
    return std::abs(Width(box) - width) / size_ +
           kPerMisplacement * std::min(std::abs(Center(box).x - centre) / size_, kGreatestMisplacement);
  }

  // Words start after wide gaps, and other letters after narrow ones.
  float GapCost(int symbol, int piece) const {
    if (symbol == 0 || piece == 0) return 0;
    const float gap = gaps_[piece - 1];
    const float excess = symbols_[symbol].starts_word ? kNarrowestSpace - gap : gap - kWidestLetterGap;
    return kPerWrongGap * std::clamp(excess, 0.0f, 0.5f);
  }

  // Whether the piece is taller than a mark and the recogniser saw no symbol at it, as at a word of another script
  // that it left out. Shorter pieces and marks are left out of the question: the recogniser places small ink loosely,
  // the pieces of an opening quotation mark and the letters after it beside where it saw them and the full stop at
  // the end of a line over the word before it, so that a small mark seen near a tall piece says nothing of it either.
  bool IsUnread(const Piece& piece) const {
    if (Height(piece.box) <= kTallestMark * size_) return false;
    const float reach = kReadingReach * size_;
    return std::ranges::none_of(symbols_, [&](const Symbol& symbol) {
      return symbol.rough_centre >= piece.box.left - reach && symbol.rough_centre <= piece.box.right + reach &&
             !IsSmallMark(symbol.code);
    });
  }

  // Ink that the recogniser saw nothing at is skipped at the price of dirt however much of it there is: paid by its
  // ink, it drew the letters of a Latin word after an Arabic one onto the Arabic ink, the first letter over the whole
  // Arabic word.
  float SkipCost(int piece) const {
    return kPerSkip + (unread_[piece] ? 0 : kPerSkippedInk * pieces_[piece].ink / (size_ * size_));
  }

  Piece Joined(int first, int count) const {
    Piece joined;
    for (const Piece& piece : std::span(pieces_).subspan(first, count)) {
      joined.box = Union(joined.box, piece.box);
      joined.blobs.insert(joined.blobs.end(), piece.blobs.begin(), piece.blobs.end());
    }
    return joined;
  }

  std::vector<Piece> pieces_;
  std::span<Symbol> symbols_;
  float size_;
  std::vector<float> widths_;  // expected, in pixels
  std::vector<bool> small_;
  std::vector<bool> in_two_;  // a letter of two strokes side by side, whose two pieces cost no join
  std::vector<Cell> cells_;
  std::vector<Column> columns_;  // for each count of pieces
  std::vector<Joins> joins_;     // for each piece
  std::vector<float> gaps_;      // before each piece but the first, in letter sizes
  std::vector<bool> unread_;     // for each piece: no symbol was seen near it
};

}  // namespace

void ShareOutInk(const Blob& blob, std::span<Symbol> symbols) {
  if (symbols.empty() || IsEmpty(blob.box)) return;
  ShareOut(Piece{.box = blob.box, .ink = blob.ink, .blobs = {&blob}}, symbols);
}

void SnapToInk(const TextLine& line, std::span<Symbol> symbols) {
  if (line.drop_capital && !symbols.empty()) {
    symbols.front().box = line.drop_capital->box;
    symbols.front().drop_capital = true;
    symbols = symbols.subspan(1);
  }
  // The text on each side of a leader is aligned with its own ink alone: the leader's dots, boxed already, outnumber
  // the letters, and aligned with the letters they drew them across the row ("Sum mar y o f results").
  for (size_t first = 0; first < symbols.size();) {
    if (symbols[first].leader_dot) {
      ++first;
      continue;
    }
    size_t end = first + 1;
    while (end < symbols.size() && !symbols[end].leader_dot) ++end;
    const Columns columns = {.from = first > 0 ? symbols[first - 1].box.right : INT_MIN,
                             .to = end < symbols.size() ? symbols[end].box.left : INT_MAX};
    if (columns.from < columns.to) Alignment(line, symbols.subspan(first, end - first), columns).Apply();
    first = end;
  }
}

}  // namespace velmora::reader
