// One object of a vote result: a recognised letter record whose text lives in the result's pool, so that an object
// can carry several characters (a ligature, a merged run) or none.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <string_view>

#include "vote/results/vote_rect.h"
#include "vote/results/vote_string.h"

namespace velmora {

class CLetterCont;

// Letter flags that the voting layer reads and writes.
enum VoteLetterFlag : uint16_t {
  kVoteLineEnd = POS_LINE_END,
  kVoteWordEnd = POS_WORD_END,
  kVoteLineOrWordEnd = POS_LINE_END | POS_WORD_END,
  kVoteReadClear = POS_ZONE_END | POS_PAGE_END,  // cleared on every letter that is read into a result
  kVoteLastLetter = POS_PAGE_END,                // set on the last letter written back
  kVoteSpaceShared = 0x0780,                     // bits that an inserted space shares with the letter before it
  kVoteVertical = POS_DIR_MASK,
};

// Attribute-word bits of the voting layer.
inline constexpr uint32_t kVoteFromVote = CHARINFO_VOTED;   // the letter comes from a vote
inline constexpr uint32_t kVoteDecided = CHARINFO_DECIDED;  // settled by an engine; agents leave it alone
inline constexpr uint32_t kVoteFontCopied = 0x00020000u;    // set by the font-attribute copy of a vote
inline constexpr uint32_t kVoteInDictionary = CHARINFO_IN_DICTIONARY;

// The style bit of the spell agent's drop-capital mark.
inline constexpr uint16_t kVoteDropCapital = STY_DROPCAP;

// The language of an object made from a rectangle.
inline constexpr uint16_t kVoteNoLanguage = 0xFFFF;

// Module ids (RECOGNITIONMODULE) that the voting rules name.
enum VoteEngine : int {
  kEngineAuto = 0,
  kEngineLumeq = 1,
  kEngineSumbrak = 2,
  kEngineTnd = 12,
  kEngineZelto = 15,
  kEngineCount = 18,  // ids from here on are unknown
};

// The short name of a recognition module ("lumeq"), or "unknown" for an id outside the table.
const char* ModuleShortName(int module);

class CVoteObj {
 public:
  CVoteObj();
  // The letter with its code cleared, taken from the container that holds its side data.
  CVoteObj(const LETTER& letter, const CLetterCont& cont);
  // An object made from a rectangle; throws voteerr VOTE_TYPEOVERFLOW for a reversed rectangle.
  CVoteObj(const CVRect& rect, uint16_t baseline, const CVStrI& text, uint16_t zone, uint8_t confidence, uint16_t style,
           uint16_t capitalHeight, uint8_t secondAttribute, uint16_t flags, uint32_t attributes);
  ~CVoteObj() { FreeObj(); }

  // Copies leave both other readings behind: a copy never shares or duplicates them.
  CVoteObj(const CVoteObj& other);
  CVoteObj& operator=(const CVoteObj& other);
  // Moves take the readings along.
  CVoteObj(CVoteObj&& other) noexcept;
  CVoteObj& operator=(CVoteObj&& other) noexcept;

  // A full copy, with new copies of both other readings.
  void CopyObj(const CVoteObj& other);
  // Frees both other readings.
  void FreeObj();

  // Sets left, top, width and height; throws voteerr VOTE_TYPEOVERFLOW for a reversed rectangle.
  void nsW32_SetRect(const CVRect& rect);

  // The k-th choice of the letter in its source container (k below 0 means the first); null when there is none.
  const char16_t* Choice(int* length, int k) const;
  // The 1-based number of the first choice equal to the text; 0 when none.
  int isChoice(int length, const char16_t* text) const;

  // ---- The other readings: the text that another result holds at the same place ----

  bool HasReading(int which) const { return readings_[which] != nullptr; }
  // The units of the reading (up to its length prefix); empty when there is none.
  std::u16string_view Reading(int which) const;
  // A reading of `length` units: the text, then 0 units up to and including position `length`.
  void SetReading(int which, std::u16string_view text, int length);

  // ---- Letter fields ----

  CVRect Rect() const {
    return {letter.left, letter.top, uint32_t{letter.left} + letter.width, uint32_t{letter.top} + letter.height};
  }
  int Left() const { return letter.left; }
  int Top() const { return letter.top; }
  int Right() const { return letter.left + letter.width; }
  int Bottom() const { return letter.top + letter.height; }
  int Width() const { return letter.width; }
  int Height() const { return letter.height; }
  uint16_t Flags() const { return letter.layout; }
  bool EndsLine() const { return (letter.layout & kVoteLineEnd) != 0; }
  bool EndsWord() const { return (letter.layout & kVoteWordEnd) != 0; }
  bool IsVertical() const { return (letter.layout & kVoteVertical) != 0; }
  int Zone() const { return letter.zone; }
  int Confidence() const { return letter.uncertainty & UNC_GRADE_MASK; }
  int Module() const { return static_cast<int>((letter.charInfo & CHARINFO_MODULE_MASK) >> CHARINFO_MODULE_SHIFT); }

  LETTER letter{};
  int textOffset = 0;       // where the text begins in the owning result's pool; it runs up to the next object's
  uint32_t changeMark = 0;  // bits of the agents whose objections changed this object
  uint32_t mergeFlags = 0;  // the marks of the merge with a PDF's text layer
  const CLetterCont* source = nullptr;  // the container of the letter's side data; null for made objects

 private:
  // Each a block of a length n, n units and a 0 unit; owned.
  char16_t* readings_[2] = {nullptr, nullptr};
};

}  // namespace velmora
