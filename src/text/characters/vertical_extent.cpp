// Where a glyph lies between the lines of a text line.
#include <velmora/errors.h>

#include <algorithm>
#include <array>
#include <bit>

#include "text/characters/character_table.h"
#include "text/outputs.h"

using namespace velmora;

namespace {

constexpr int kBottomBandsShift = 10;
constexpr int kTopBandsShift = 20;

// The edges of the bands, from the lowest up: the band of bit n lies between edges n and n + 1.
class BandEdges {
 public:
  // Coordinates grow downwards. With top 10, x 20, base 40 and descender 50 the edges are 50, 45,
  // 40, 20, 10 and 5.
  BandEdges(int top, int x, int base, int descender)
      : edges_{descender, (base + descender) / 2, base, x, top, top - (x - top) / 2} {}
  // Upper edge of the highest band. `bands` needs a bit set, none above bit 4: bits 2 and 3 give
  // edge 4 here and edge 2 in Below.
  int Above(uint32_t bands) const { return edges_[std::bit_width(bands)]; }
  int Below(uint32_t bands) const { return edges_[std::countr_zero(bands)]; }

 private:
  std::array<int, 6> edges_;
};

RECERR BandsAt(int index, uint32_t* bands) {
  // Without a row the caller still gets a usable value, CHR_BAND_X, along with the error.
  Store(bands, index == kNoCharacter ? uint32_t{CHR_BAND_X} : CharacterAt(index).size & CHR_BAND_ALL);
  return index == kNoCharacter ? CHR_CHARACTER_ERR : REC_OK;
}

}  // namespace

RECERR ChrSizeAttrib(CHR_CODE code, uint32_t* bands) { return BandsAt(ChrCodeToIndex(code), bands); }

RECERR ChrUSizeAttrib(WCHAR character, uint32_t* bands) { return BandsAt(ChrUnicodeToIndex(character), bands); }

// Widens the four limits and never narrows them, so a caller sets them first and can gather
// several characters. On an error they stay untouched.
RECERR ChrUFindValidSublines(WCHAR character, int top_line, int x_line, int base_line, int descender_line, int margin,
                             int* top_min, int* top_max, int* bottom_min, int* bottom_max) {
  const CHR_CHAR_INFO* row = ChrUGetChrInfo(character);
  if (!row) return CHR_CHARACTER_ERR;
  const uint32_t covered = row->size & CHR_BAND_ALL;
  const uint32_t tops = row->size >> kTopBandsShift & CHR_BAND_ALL;
  const uint32_t bottoms = row->size >> kBottomBandsShift & CHR_BAND_ALL;
  // An end without bands of its own falls back on `covered`; BandEdges must not be asked about 0.
  if (!covered && (!tops || !bottoms)) return API_PARAMETER_ERR;

  const BandEdges edges(top_line, x_line, base_line, descender_line);
  *top_min = std::min(*top_min, edges.Above(tops ? tops : covered) - margin);
  *top_max = std::max(*top_max, (tops ? edges.Below(tops) : edges.Above(covered)) + margin);
  *bottom_min = std::min(*bottom_min, (bottoms ? edges.Above(bottoms) : edges.Below(covered)) - margin);
  *bottom_max = std::max(*bottom_max, edges.Below(bottoms ? bottoms : covered) + margin);
  return REC_OK;
}
