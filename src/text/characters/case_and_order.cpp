#include <velmora/errors.h>

#include <cstdint>

#include "text/characters/character_table.h"
#include "text/outputs.h"

namespace velmora {
namespace {

// Beyond the character table only the full-width letters have a case.
char16_t OtherCase(char16_t letter, int full_width_step) {
  const CHR_CHAR_INFO* row = ChrUGetChrInfo(letter);
  return row ? CharacterAt(row->partner_index).unicode : static_cast<char16_t>(letter + full_width_step);
}

int OrderOf(char16_t a, char16_t b) {
  const CHR_CHAR_INFO* row_a = a ? ChrUGetChrInfo(a) : nullptr;
  const CHR_CHAR_INFO* row_b = b ? ChrUGetChrInfo(b) : nullptr;
  if (!row_a || !row_b || row_a == row_b) return a - b;
  if (const int by_base = BaseOf(row_a->code) - BaseOf(row_b->code)) return by_base;
  return MarkOf(row_a->code) - MarkOf(row_b->code);
}

int OrderIgnoringCase(char16_t a, char16_t b) {
  if (a == b) return 0;
  if (a == 0 || b == 0) return a - b;
  const CHR_CHAR_INFO* row = ChrUGetChrInfo(a);
  if (row && CharacterAt(row->partner_index).unicode == b) return 0;
  return OrderOf(ChrUToLower(a), ChrUToLower(b));
}

template <class Order>
int CompareTerminated(const char16_t* a, const char16_t* b, Order order_of) {
  for (;; ++a, ++b) {
    if (const int order = order_of(*a, *b); order != 0 || *a == 0) return order;
  }
}

}  // namespace

char16_t ChrUToUpper(char16_t character) {
  return ChrUIsLower(character) ? OtherCase(character, 'A' - 'a') : character;
}

char16_t ChrUToLower(char16_t character) {
  return ChrUIsUpper(character) ? OtherCase(character, 'a' - 'A') : character;
}

}  // namespace velmora

using namespace velmora;

RECERR ChrUConv2Upper(WCHAR* character) {
  if (!character) return API_PARAMETER_ERR;
  *character = ChrUToUpper(*character);
  return REC_OK;
}

RECERR ChrUConv2Lower(WCHAR* character) {
  if (!character) return API_PARAMETER_ERR;
  *character = ChrUToLower(*character);
  return REC_OK;
}

RECERR ChrUCompString(const WCHAR* a, const WCHAR* b, int* order) {
  if (!a || !b) return API_PARAMETER_ERR;
  Store(order, CompareTerminated(a, b, OrderOf));
  return REC_OK;
}

RECERR ChrUCompIString(const WCHAR* a, const WCHAR* b, int* order) {
  if (!a || !b) return API_PARAMETER_ERR;
  Store(order, CompareTerminated(a, b, OrderIgnoringCase));
  return REC_OK;
}

int ChrUCompIMem(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (const int order = OrderIgnoringCase(a[i], b[i])) return order;
  }
  return 0;
}
