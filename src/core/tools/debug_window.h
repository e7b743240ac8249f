// The client side of the debug display. The library has no display to connect to, so no window is ever created and code
// that checks for one skips its drawing. The members only keep count of what they are given.
#pragma once

#include <span>
#include <string_view>

#include "core/tools/coordinates.h"

namespace velmora {

class MANWIN;
class PIXELS;

/// An index into the display's palette.
using MW_COLOR = int;

struct MW_EVENT {
  static constexpr int kNone = 0;

  MANWIN* window = nullptr;
  int type = kNone;
};

class MANWIN {
 public:
  using Handler = void (*)(MW_EVENT* event);
  using TextHandler = void (*)(MW_EVENT* event, const char* text);

  /// Null: there is no display. The four floats are the range of the drawing coordinates.
  static MANWIN* create_window(const char* /*title*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/, float, float,
                               float, float, int /*flags*/) {
    return nullptr;
  }
  static MANWIN* create_text_window(const char* /*title*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                                    int /*flags*/) {
    return nullptr;
  }
  static bool is_valid_window(const MANWIN* /*window*/) { return false; }
  static void update_all_windows() {}
  static void flash_all() {}
  void destroy() { delete this; }

  // Items.

  void pen_color(MW_COLOR) { ++items_; }
  void pen_color(int /*red*/, int /*green*/, int /*blue*/) { ++items_; }
  void brush_color(MW_COLOR) { ++items_; }
  void text_color(MW_COLOR) { ++items_; }
  void text_size(float) { ++items_; }
  void text_font(const char*) { ++items_; }
  void move(float /*x*/, float /*y*/) { ++items_; }
  void draw(float /*x*/, float /*y*/) { ++items_; }
  void mark(float /*x*/, float /*y*/) { ++items_; }
  void rectangle(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/) { ++items_; }
  void ellipse(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/) { ++items_; }
  void polygon(std::span<const F4COORD>) { ++items_; }
  void text(float /*x*/, float /*y*/, std::string_view) { ++items_; }
  void wtext(float /*x*/, float /*y*/, std::u16string_view) { ++items_; }
  void textf(float /*x*/, float /*y*/, std::string_view /*format*/, const auto&...) { ++items_; }
  void wtextf(float /*x*/, float /*y*/, std::u16string_view /*format*/, const auto&...) { ++items_; }
  void image(float /*x*/, float /*y*/, const PIXELS&, float /*scale*/ = 1) { ++items_; }
  void image(float /*x*/, float /*y*/, int /*width*/, int /*height*/, int /*bits*/, const uint8_t*) { ++items_; }

  int item_count() const { return items_; }
  /// Drops the items from that one on, or the last.
  void clear_from(int item) {
    if (item >= 0) items_ = std::min(items_, item);
  }
  void animate() { clear_from(items_ - 1); }

  // Requests to the display.

  void update() {}
  void clear() {}
  void flash() {}
  void synchronize() {}
  void zoom_rectangle(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/) {}
  void set_scroll_pos(float /*x*/, float /*y*/) {}

  // Events. None ever arrives.

  void set_click_handler(Handler handler) { handlers_.click = handler; }
  void set_selection_handler(Handler handler) { handlers_.selection = handler; }
  void set_drag_handler(Handler handler) { handlers_.drag = handler; }
  void set_key_handler(Handler handler) { handlers_.key = handler; }
  void set_motion_handler(Handler handler) { handlers_.motion = handler; }
  void set_destroy_handler(Handler handler) { handlers_.destroy = handler; }
  void set_doubleclick_handler(TextHandler handler) { handlers_.double_click = handler; }
  void set_linkclick_handler(TextHandler handler) { handlers_.link_click = handler; }

  MANWIN* await_event(int timeout, MW_EVENT* event) { return await_event_any(timeout, event); }
  static MANWIN* await_event_any(int /*timeout*/, MW_EVENT* event) {
    event->type = MW_EVENT::kNone;
    return nullptr;
  }

 private:
  struct Handlers {
    Handler click, selection, drag, key, motion, destroy;
    TextHandler double_click, link_click;
  };

  MANWIN() = default;

  int items_ = 0;
  Handlers handlers_{};
};

}  // namespace velmora
