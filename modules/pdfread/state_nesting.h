// How deep a page's content has nested its saved graphics states, for the devices that draw or read the page.
#pragma once

#include <cstdint>

class GfxState;

namespace velmora::pdfread {

// Poppler keeps a copy of the graphics state for every save that the content has not restored yet, however deep the
// nesting goes, so that a few megabytes of saves take gigabytes. A device counts the saves, and the drawing of a page
// stops where they nest deeper than any drawing needs: what was drawn before stays.
class StateNesting {
 public:
  static constexpr int kDeepest = 4096;

  // Forms that draw forms multiply the work with each level: a few kilobytes of forms that each draw the next twice,
  // forty deep, ask for a trillion drawings, which Poppler would go through one by one until the time-out. The
  // drawing stops, as for saves nested too deep, after more forms drawn inside forms than a page needs. Forms that the
  // page's own content draws cost their bytes in the file, as any operator does, and are not counted.
  static constexpr int64_t kMostFormsInForms = int64_t{1} << 14;

  // Poppler looks through every open marked span at each one that begins, so that a few hundred kilobytes of spans
  // that never end take minutes. The drawing stops, as for saves, where they nest deeper than any page needs.
  static constexpr int kDeepestMarks = kDeepest;

  static constexpr int64_t kMostSoftMasksInSoftMasks = 256;

  void Saved() { too_deep_ = too_deep_ || ++depth_ > kDeepest; }
  void MarkBegun() { too_deep_ = too_deep_ || ++mark_depth_ > kDeepestMarks; }
  void MarkEnded() { mark_depth_ -= mark_depth_ > 0; }
  void FormBegun() { too_deep_ = too_deep_ || (form_depth_++ > 0 && ++forms_in_forms_ > kMostFormsInForms); }
  void FormEnded() { form_depth_ -= form_depth_ > 0; }
  // The group of a soft mask is a form drawn into a bitmap of the whole page: a soft mask whose group sets that soft
  // mask again drew itself without end, and each drawing took a page of pixels. The drawing stops after more soft masks
  // drawn inside soft masks than a page needs.
  void SoftMaskBegun() {
    FormBegun();
    too_deep_ = too_deep_ || (soft_mask_depth_++ > 0 && ++soft_masks_in_soft_masks_ > kMostSoftMasksInSoftMasks);
  }
  void SoftMaskEnded() {
    FormEnded();
    soft_mask_depth_ -= soft_mask_depth_ > 0;
  }
  void Restored() { depth_ -= depth_ > 0; }
  bool TooDeep() const { return too_deep_; }
  int Depth() const { return depth_; }

 private:
  int depth_ = 0;
  int form_depth_ = 0;
  int soft_mask_depth_ = 0;
  int64_t soft_masks_in_soft_masks_ = 0;
  int mark_depth_ = 0;
  int64_t forms_in_forms_ = 0;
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
