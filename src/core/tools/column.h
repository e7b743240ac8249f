#pragma once

#include "core/tools/coordinates.h"
#include "core/tools/lists.h"

namespace velmora {

/// A column of text: its box, and what is known of its lines.
class COLUMN : public I2BOX, public SLIST_PTR {
 public:
  COLUMN() = default;
  explicit COLUMN(const I2BOX& box) { *this = box; }
  COLUMN(int x1, int y1, int x2, int y2) : COLUMN(I2BOX(x1, y1, x2, y2)) {}

  /// The gap and the height of the lines stay.
  COLUMN& operator=(const I2BOX& box) {
    I2BOX::operator=(box);
    height_ = static_cast<int16_t>(bottom - top);
    line_num_ = 0;
    part_of_table_ = false;
    return *this;
  }

  int get_height() const { return height_; }
  int get_line_num() const { return line_num_; }
  int get_line_gap() const { return line_gap_; }
  int get_line_height() const { return line_height_; }
  bool get_part_of_table() const { return part_of_table_; }

  void set_line_num(int count) { line_num_ = count; }
  void set_line_gap(int gap) { line_gap_ = gap; }
  void set_line_height(int height) { line_height_ = height; }
  void set_part_of_table(bool part_of_table) { part_of_table_ = part_of_table; }

  /// Adds the share of the other column's lines that does not stand beside this one.
  void set_line_num(const COLUMN* other) {
    const int height = static_cast<int16_t>(other->bottom - other->top);
    const int outside = height - v_overlap(*other);
    if (height > 0 && outside > 0) line_num_ += static_cast<int>(int64_t{other->line_num_} * outside / height);
  }

 private:
  int height_ = 0;
  int line_num_ = 0;
  int line_gap_ = 0;
  int line_height_ = 0;
  bool part_of_table_ = false;
};

/// Owns its columns, which come from `new`.
class COLUMN_LIST : public SLIST {
 public:
  ~COLUMN_LIST() { clear(); }

  void clear() {
    for (SLIST_ITERATOR columns(*this); !columns.at_end();) delete static_cast<COLUMN*>(columns.remove());
  }
};

}  // namespace velmora
