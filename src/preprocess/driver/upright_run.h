#pragma once

#include "image/image.h"
#include "preprocess/despeckle/page_despeckle.h"
#include "preprocess/driver/progress.h"

namespace velmora {

// Sets a page upright, and leaves it with its final black-and-white image.
class UprightRun {
 public:
  UprightRun(CPage& page, PreprocProgress& progress);

  RECERR Run();

 private:
  RECERR SetUpsideDownTextUpright();
  RECERR ResolveModes();
  bool TakesAsianFastPath();
  bool IsDetectionSkipped() const;

  RECERR Detect();
  RECERR PrepareDetectionImage(bool first_pass);
  RECERR Invert();
  void SettleLanguages();
  RECERR FindRotation(int slope, IMG_ROTATE& rotation);
  RECERR MeasureSlope(POINT& slope, int& confidence);
  bool PrepareSecondPass();
  RECERR Rotate();
  RECERR DeskewBySetSlope();
  RECERR Deskew(POINT slope, bool keep_page_size);
  bool IsMadeAtAnotherRate() const;
  CImage* EnlargementToFill();

  RECERR MakeFinalImage();

  CPage& page_;
  PreprocProgress& progress_;
  CDespeckleWrapper despeckler_;

  IMG_ROTATE rotation_ = ROT_AUTO;
  IMG_ROTATE rotation_of_languages_ = ROT_AUTO;
  IMG_DESKEW deskew_ = DSK_AUTO;
  IMG_INVERT inversion_ = INV_NO;
  IMG_RESENH res_enh_ = RE_NO;
  int detection_flags_ = 0;
  bool asian_fast_path_ = false;
  bool provisional_image_ = false;  // the black-and-white image was made for detection only
  bool inverted_ = false;
  CImage enlargement_;  // in gray; deskewing may fill it for the final binarization
};

}  // namespace velmora
