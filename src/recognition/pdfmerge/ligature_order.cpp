#include "recognition/pdfmerge/ligature_order.h"

#include <algorithm>
#include <array>
#include <compare>
#include <span>

#include "core/settings/keys/recognition.h"

namespace velmora {
namespace {

// The letters of one ligature.
template <int N>
struct aralig {
  std::array<char16_t, N> units;
  auto operator<=>(const aralig&) const = default;
};

#include "recognition/pdfmerge/ligature_tables.inc"

// A table in the two orders that the letters of a ligature can come in.
template <int N>
struct ARA_LIGA {
  std::span<const aralig<N>> logical;
  std::span<const aralig<N>> reversed;

  // The rows in the order opposite to the one kept: in display order a group that spells a ligature in logical
  // order is the one to turn round, and the other way round.
  bool Holds(const char16_t* units) const {
    aralig<N> key;
    std::copy_n(units, N, key.units.begin());
    const auto rows = sts_UseDisplayOrder ? logical : reversed;
    return std::ranges::binary_search(rows, key);
  }
};

template <int N, size_t Rows>
constexpr ARA_LIGA<N> Liga(const aralig<N> (&logical)[Rows], const aralig<N> (&reversed)[Rows]) {
  static_assert(Rows > 0);
  return {logical, reversed};
}

template <int N, size_t Rows>
constexpr bool Sorted(const aralig<N> (&rows)[Rows]) {
  return std::ranges::is_sorted(rows);
}
static_assert(Sorted(kLigatureLetters2) && Sorted(kLigatureLetters2Reversed) && Sorted(kLigatureLetters3) &&
              Sorted(kLigatureLetters3Reversed) && Sorted(kLigatureLetters4) && Sorted(kLigatureLetters4Reversed) &&
              Sorted(kLigatureLetters8) && Sorted(kLigatureLetters18) && Sorted(kCommonPairs) &&
              Sorted(kCommonPairsReversed) && Sorted(kCommonTriples) && Sorted(kCommonTriplesReversed));
static_assert(std::size(kCommonPairs) == 133 && std::size(kCommonTriples) == 24);

constexpr ARA_LIGA<2> kLetters2 = Liga(kLigatureLetters2, kLigatureLetters2Reversed);
constexpr ARA_LIGA<3> kLetters3 = Liga(kLigatureLetters3, kLigatureLetters3Reversed);
constexpr ARA_LIGA<4> kLetters4 = Liga(kLigatureLetters4, kLigatureLetters4Reversed);
constexpr ARA_LIGA<8> kLetters8 = Liga(kLigatureLetters8, kLigatureLetters8Reversed);
constexpr ARA_LIGA<18> kLetters18 = Liga(kLigatureLetters18, kLigatureLetters18Reversed);
constexpr ARA_LIGA<2> kPairs = Liga(kCommonPairs, kCommonPairsReversed);
constexpr ARA_LIGA<3> kTriples = Liga(kCommonTriples, kCommonTriplesReversed);

// The largest group that can spell a ligature: the 18 letters of U+FDFA.
constexpr int kLongestLigature = 18;

bool SameBox(const LETTER& a, const LETTER& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The number of letters from `first` on that share its box, with no line or word end before the last.
int SameBoxGroup(int count, const LETTER* letters, int first) {
  int end = first + 1;
  while (end < count && (letters[end - 1].layout & (POS_LINE_END | POS_WORD_END)) == 0 &&
         SameBox(letters[end], letters[first])) {
    ++end;
  }
  return end - first;
}

bool SpellsLigature(const char16_t* codes, int size) {
  switch (size) {
    case 2: return kLetters2.Holds(codes);
    case 3: return kLetters3.Holds(codes);
    case 4: return kLetters4.Holds(codes);
    case 8: return kLetters8.Holds(codes);
    case kLongestLigature: return kLetters18.Holds(codes);
    default: return false;
  }
}

}  // namespace

void order_ligature_letters(int count, LETTER* letters) {
  for (int first = 0; first < count;) {
    const int size = SameBoxGroup(count, letters, first);
    if (size > 1 && size <= kLongestLigature) {
      std::array<char16_t, kLongestLigature> codes{};
      for (int k = 0; k < size; ++k) codes[k] = letters[first + k].code;
      if (SpellsLigature(codes.data(), size)) {
        for (int k = 0; k < size; ++k) letters[first + k].code = codes[size - 1 - k];
      }
    }
    first += size;
  }
}

bool is_ara_liga2(const char16_t* units) { return kPairs.Holds(units); }
bool is_ara_liga3(const char16_t* units) { return kTriples.Holds(units); }

}  // namespace velmora
