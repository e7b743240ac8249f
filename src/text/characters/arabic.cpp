// Arabic text for writers and hosts that have no shaping engine.
#include "text/characters/arabic.h"

#include <velmora/characters.h>

#include <algorithm>
#include <string>

#include "support/unicode.h"

namespace velmora {
namespace {

enum class Joining { kNone, kPreceding, kBoth };

struct Forms {
  char16_t letter, isolated, final, medial, initial;
  Joining joining;
};

constexpr Forms kForms[] = {
#include "text/characters/arabic_forms.inc"
};

constexpr char16_t kLam = 0x0644;
constexpr char16_t kLetterMark = 0x061C;
constexpr char16_t kNonJoiner = 0x200C;
constexpr char16_t kJoiner = 0x200D;
constexpr char16_t kRightToLeftMark = 0x200F;
constexpr char16_t kRemoved = 0;

// The final form of each ligature follows the isolated one.
struct LamAlef {
  char16_t alef, isolated;
};
constexpr LamAlef kLigatures[] = {{0x0622, 0xFEF5}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}, {0x0627, 0xFEFB}};

Forms FormsOf(char16_t character) {
  if (character == kLetterMark || (character >= kNonJoiner && character <= kRightToLeftMark)) {
    return {character, kRemoved, kRemoved, kRemoved, kRemoved, character == kJoiner ? Joining::kBoth : Joining::kNone};
  }
  const auto* forms = std::ranges::lower_bound(kForms, character, {}, &Forms::letter);
  if (forms != std::end(kForms) && forms->letter == character) return *forms;
  return {character, character, character, character, character, Joining::kNone};
}

bool BelongsToRun(char16_t character) {
  return ChrUIsArabic(character) || character == kNonJoiner || character == kJoiner;
}

// Vowel signs take no part in joining.
bool TakesPartInJoining(char16_t character) { return bidiclass_uni(character) != BidiClass::kNonSpacingMark; }

void ShapeRun(char16_t* start, char16_t* end) {
  if (std::none_of(start, end, ChrUIsArabic)) return;  // the joiners of another script
  bool joined = false;
  for (char16_t* letter = std::find_if(start, end, TakesPartInJoining); letter != end;) {
    char16_t* next = std::find_if(letter + 1, end, TakesPartInJoining);
    const bool last = next == end;
    if (*letter == kLam && !last) {
      if (const auto* ligature = std::ranges::find(kLigatures, *next, &LamAlef::alef);
          ligature != std::end(kLigatures)) {
        *letter = static_cast<char16_t>(ligature->isolated + joined);
        *next = kRemoved;
        joined = false;
        letter = std::find_if(next + 1, end, TakesPartInJoining);
        continue;
      }
    }
    const Forms forms = FormsOf(*letter);
    // A non-joiner parts the letters on both of its sides: the one before it ends its word as a last letter would.
    if (last || *next == kNonJoiner) {
      *letter = joined ? forms.final : forms.isolated;
    } else {
      *letter = joined ? forms.medial : forms.initial;
    }
    joined = forms.joining == Joining::kBoth;
    letter = next;
  }
}

// Calls `act` with the start and end of each longest stretch of units that `belongs` takes.
template <class Belongs, class Act>
void ForEachRun(char16_t* text, char16_t* end, Belongs belongs, Act act) {
  while (text != end) {
    char16_t* start = std::find_if(text, end, belongs);
    text = std::find_if_not(start, end, belongs);
    act(start, text);
  }
}

void ReverseBetweenSpaces(char16_t* start, char16_t* end) {
  while (start != end && *start == u' ') ++start;
  while (start != end && end[-1] == u' ') --end;
  std::reverse(start, end);
}

size_t LengthOf(const char16_t* text, uint32_t length) {
  if (length == CHR_TERMINATED) return std::char_traits<char16_t>::length(text);
  return static_cast<size_t>(std::max(0, static_cast<int32_t>(length)));
}

}  // namespace

void TEST_ChrReverseArabic(char16_t* line, uint32_t length) {
  char16_t* end = line + LengthOf(line, length);
  if (end != line && end[-1] == u'\n') --end;
  std::reverse(line, end);
  ForEachRun(
      line, end, [](char16_t unit) { return unit != kRemoved && !ChrUIsArabic(unit); }, ReverseBetweenSpaces);
}

}  // namespace velmora

void ChrConvBuffer2ArabicPresentation(const WCHAR* input, WCHAR* output, uint32_t length) {
  using namespace velmora;
  if (!input || !output) return;
  const size_t count = LengthOf(input, length);
  std::char_traits<char16_t>::move(output, input, count);
  ForEachRun(output, output + count, BelongsToRun, ShapeRun);
  if (length == CHR_TERMINATED) *std::remove(output, output + count, kRemoved) = 0;
}
