// Form-object archives, built byte by byte.
#pragma once

#include <velmora/types.h>

#include <string>
#include <vector>

#include "support/bytes.h"

namespace velmora::test {

struct ArchivedObject {
  uint8_t tag;
  RECT rect;
  int16_t parent = 0, child = 0, sibling = 0;
  std::string records{};  // those after the appearance
};

template <class... Values>
std::string Packed(const Values&... values) {
  std::string bytes;
  (bytes.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
  return bytes;
}

// Justified to the top, in font 2 of 10 points.
inline std::string TextRecord(const std::string& rich_text, int32_t line_spacing = 50) {
  return Packed(uint8_t{1}, 0x0000FF, uint8_t{2}, uint8_t{10}, uint8_t{7}, uint8_t{1}, 25, uint8_t{7}, line_spacing, 30,
                RECT{1, 2, 3, 4}, 0x07070700, static_cast<uint16_t>(rich_text.size())) +
         rich_text;
}
inline std::string FillTextRecords(int32_t line_spacing = 50) { return TextRecord("", line_spacing) + "rgb0\1\2.."; }
inline std::string FieldRecords(int16_t next = 0, int16_t previous = 0) {
  return Packed(next, previous) + std::string(35, 'f');
}
inline std::string ChoiceRecord(int16_t next_member) {
  return Packed(int16_t{0}, next_member, int16_t{2}, int16_t{3}) + "onoff";
}
inline std::string LineRecord(int16_t characters, RECT box) { return Packed(uint8_t{9}, characters, box); }

inline std::string Archive(const std::vector<ArchivedObject>& objects, int32_t dpi = 300) {
  std::string bytes = Packed(1200, 1500, RECT{0, 0, 1200, 1500}) + std::string(33, 'h') +
                      Packed(uint16_t{1}, static_cast<int16_t>(objects.size()));
  for (const ArchivedObject& object : objects) {
    bytes += Packed(object.tag, object.parent, object.child, object.sibling, int16_t{0}, object.rect) + "..\4name";
    if (object.tag != 8 && object.tag != 13 && object.tag != 15) {
      bytes += Packed(0x112233, uint8_t{2}, uint8_t{6}, uint8_t{0x84}, 12, uint8_t{2}, uint8_t{5}, 0xEEEEEE, uint8_t{3},
                      0x445566, uint16_t{0x30F});
    }
    bytes += object.records;
  }
  return bytes + Packed(dpi, dpi, 1200, 1500, 0, 0, 0);
}

// One object, or more, of each of the 14 tags.
inline std::vector<ArchivedObject> ObjectsOfEveryKind() {
  return {
      {1, {10, 10, 1100, 700}},
      {12,
       {100, 20, 400, 60},
       0,
       3,
       0,
       TextRecord("\3\2A\6\2B\5\x10\x20\x30"
                  "C")},
      {15, {100, 20, 400, 60}, 2, 0, 0, LineRecord(3, {100, 20, 190, 60})},
      {13, {100, 100, 600, 260}, 0, 5, 0, FieldRecords(0, 7)},
      {7, {100, 100, 600, 260}, 4, 6, 0, FillTextRecords()},
      {15, {100, 100, 600, 260}, 5, 0, 0, LineRecord(0, {})},
      {5, {100, 300, 220, 340}, 0, 8, 0, FieldRecords(4) + "cc"},
      {7, {100, 300, 140, 340}, 7, 0, 9, FillTextRecords()},
      {12, {140, 300, 180, 340}, 7, 10, 11, TextRecord("-")},
      {15, {140, 300, 180, 340}, 9, 0, 0, LineRecord(1, {150, 315, 170, 325})},
      {9, {180, 300, 220, 301}, 7},
      {8, {100, 400, 340, 440}, 0, 0, 0, FieldRecords() + Packed(int16_t{13})},
      {3, {100, 400, 140, 440}, 0, 0, 0, ChoiceRecord(14) + "x"},
      {4, {300, 400, 340, 440}, 0, 0, 0, ChoiceRecord(0) + TextRecord("yes")},
      {14, {100, 800, 500, 900}, 0, 16, 0, Packed(0, int16_t{1}, int16_t{1})},
      {2, {100, 800, 500, 900}, 15, 17},
      {6, {90, 810, 200, 890}, 16, 0, 0, "gg"},
      {11, {600, 790, 700, 900}, 0, 0, 0, "pict"},
  };
}

}  // namespace velmora::test
