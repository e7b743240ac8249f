// How deep a page's content has nested its saved graphics states, for the devices that draw or read the page.
#pragma once

class GfxState;

namespace velmora::pdfread {

// Poppler keeps a copy of the graphics state for every save that the content has not restored yet, however deep the
// nesting goes, so that a few megabytes of saves take gigabytes. A device counts the saves, and the drawing of a page
// stops where they nest deeper than any drawing needs: what was drawn before stays.
class StateNesting {
 public:
  static constexpr int kDeepest = 4096;

  void Saved() { too_deep_ = too_deep_ || ++depth_ > kDeepest; }
  void Restored() { depth_ -= depth_ > 0; }
  bool TooDeep() const { return too_deep_; }

 private:
  int depth_ = 0;
  bool too_deep_ = false;
};

// The check that Poppler makes between drawing operators: stop where the saves nest too deep, otherwise ask `check`.
struct NestedAbortCheck {
  const StateNesting& nesting;
  bool (*check)(void* data) = nullptr;
  void* data = nullptr;

  static bool Stop(void* self) {
    const auto& abort = *static_cast<const NestedAbortCheck*>(self);
    return abort.nesting.TooDeep() || (abort.check && abort.check(abort.data));
  }
};

}  // namespace velmora::pdfread
