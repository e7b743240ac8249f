/*
 * Turns and straightens the images of a page and keeps its zones, letters and transform matrix in
 * step with them. RotateAndDeskew splits a slope into quarter turns, which TurnImages applies, and
 * a small rest, which PageDeskew removes by whole-pixel shears or by interpolation. The turn has
 * to come first, because the margins and the rest are worked out on the turned image. Whatever
 * moves the current image must also move, renew or drop everything that lies over it. Plain
 * rotation, rotation by degrees and the doubling of fax lines have entry points of their own.
 */
#include "preprocess/deskew/page_deskew.h"

#include <velmora/engines.h>
#include <algorithm>
#include <cmath>
#include "core/log_scope.h"
#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/convert/enlarge.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/rotate/shear.h"
#include "imaging/rotate/smooth_rotation.h"
#include "imaging/skew/deskew_point.h"
#include "page/images/binarize_options.h"
#include "page/images/page_geometry.h"
#include "page/images/page_image_edit.h"
#include "page/images/page_pixels.h"
#include "page/page.h"
#include "page/page_state.h"
#include "preprocess/derived_images.h"
#include "preprocess/preprocess.h"
#include "support/log.h"

namespace velmora {
namespace {

INT_THRESHOLD img_deskew_bili("img_deskew_bili", 0);
// At 0 the page's trade-off is ignored and deskewing works as for TO_ACCURATE.
INT_THRESHOLD img_deskew_enablefast("img_deskew_enablefast", 1);

// The order matters: RotateAndDeskew uses std::min to cap the method at kLinear.
enum class Method { kWholePixels, kLinear, kCubic };

// A page without a thumbnail does not get one here.
void RenewThumbnail(CPage& page) {
  if (page.GetImage(II_THUMBNAIL) && page.DropImage(II_THUMBNAIL)) GetTNImg(&page);
}

// Null also when both slots hold the same image, which would otherwise be turned twice.
CImage* OwnBlackAndWhite(const CPage& page) {
  CImage* image = page.GetImage(II_BW);
  return image == page.GetImage(II_CURRENT) ? nullptr : image;
}

// The background layer follows the page even while it is hidden, so that it fits the page when it is shown again.
// A page that shows only its graphics has the layer as its current image, which is not to be turned twice.
CImage* BackgroundLayer(const CPage& page) {
  CImage* layer = page.State().images[II_BGLAYER];
  return layer == page.GetImage(II_CURRENT) ? nullptr : layer;
}

bool TurnImages(CPage& page, IMG_ROTATE turn) {
  if (page.GetImage(II_CURRENT) && !ImageRotate(&page, II_CURRENT, turn)) return false;
  // GetImage does not return a hidden layer, so that one is turned directly as an image instead of
  // through its slot.
  const bool is_shown = page.GetImage(II_BGLAYER) != nullptr;
  if (CImage* layer = BackgroundLayer(page);
      layer && !(is_shown ? ImageRotate(&page, II_BGLAYER, turn) : ImageRotateImg(layer, turn)))
    return false;
  page.DropImage(II_OCR);
  if (OwnBlackAndWhite(page) && !ImageRotate(&page, II_BW, turn)) return false;
  if (CImage* noise = page.GetNoiseMap()) ImageRotateImg(noise, turn);
  RenewThumbnail(page);
  return true;
}

// Adds blank margins of the given size on all four sides.
bool ExtendImageMargins(CImage& image, SIZE margin) {
  if (margin.cx <= 0 && margin.cy <= 0) return true;
  // A negative margin counts as none: (-3, 5) becomes (0, 5).
  margin = {std::max(margin.cx, 0), std::max(margin.cy, 0)};
  CImage larger(image);
  const SIZE size = {image.Width() + 2 * margin.cx, image.Height() + 2 * margin.cy};
  if (!larger.CreateWhite(size, image.GetResolution(), image.GetBitsPerPixel())) return false;
  if (image.GetImageIndex() == II_NOISEMAP) {
    larger.ClearRect(nullptr);
  } else if (image.IsPalette() && image.GetBitsPerPixel() > 1) {
    // The weights add up to 256. The sum is not divided, because it only serves to compare
    // entries.
    const auto brightness = [&](int entry) {
      const uint8_t* rgb = image.GetPaletteAddress() + 3 * entry;
      return 77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2];
    };
    // In a palette image the margins must be an index, so the lightest entry stands in for white;
    // among equals the first one wins.
    int lightest = 0;
    for (int entry = 1; entry < 1 << image.GetBitsPerPixel(); ++entry) {
      if (brightness(entry) > brightness(lightest)) lightest = entry;
    }
    larger.SetPalette(image.GetPaletteAddress());
    // A byte holds two 4-bit pixels, so the index goes into both halves: 7 becomes 0x77.
    const int byte = image.GetBitsPerPixel() == 4 ? lightest * 0x11 : lightest;
    for (int y = 0; y < size.cy; ++y) std::fill_n(larger.Row(y), larger.RowBytes(), byte);
  }
  const RECT place = RectOfSize(image.GetSize(), {margin.cx, margin.cy});
  // The image takes over the larger bitmap only after its old pixels have been copied, so an
  // earlier failure leaves it unchanged.
  return larger.nsW32_CopyRect(&place, &image, nullptr) && image.AttachBitmap(larger);
}

// The skew step, after the quarter turn.
class PageDeskew {
 public:
  PageDeskew(CPage& page, SplitSlope slope, Method method, bool keep_size)
      : page_(page),
        dy_(static_cast<int>(slope.dy)),
        dx_(static_cast<int>(slope.dx)),
        method_(method),
        margin_(keep_size ? SIZE{} : MarginsNeeded()) {}

  bool RotateImages(CImage* enhanced, Method enhanced_method) const {
    // Both are taken before anything moves: the margins enlarge the current image, and the
    // black-and-white image may be dropped below.
    const SIZE size = current_.GetSize(), ocr_margin = OcrMargin();
    const std::optional<TransformMatrix> map = Rotate(current_, margin_, method_);
    if (!map) return false;
    // `map` starts from the image with its margins already added, so the page's matrix needs the
    // shift by these margins as well.
    const TransformMatrix shift = {1, 0, static_cast<double>(margin_.cx), 0, 1, static_cast<double>(margin_.cy), 0, 0};
    page_.AdjustTransformMatrix(ComposeMatrices(map->data(), shift.data()).data());

    if (CImage* layer = BackgroundLayer(page_); layer && !Rotate(*layer, margin_, Method::kWholePixels)) return false;
    page_.DropImage(II_OCR);
    // Two whole-pixel shears would no longer match the current image.
    if (Rotation() == SkewRotation::kExact) page_.DropImage(II_BW);
    if (CImage* image = OwnBlackAndWhite(page_); image && !Rotate(*image, ocr_margin, Method::kWholePixels))
      return false;
    RenewThumbnail(page_);

    if (enhanced && enhanced->HasPixels()) {
      // The margin grows with the enhanced image: if that is twice as wide as the current image
      // was, 7 pixels become 14.
      const SIZE margin =
          Scaled(static_cast<double>(enhanced->Width()) / size.cx, static_cast<double>(enhanced->Height()) / size.cy);
      if (!Rotate(*enhanced, margin, enhanced_method)) return false;
    }
    RotateNoiseMap();
    // The zones were turned with the page, so the margins move them as they stand now.
    if (page_.UserZoneCount() > 0 && margin_ != SIZE{}) page_.ShiftUserZones(ocr_margin.cx, ocr_margin.cy);
    return true;
  }

  // How the current image's pixels move, for the zones and letters that follow them.
  SkewRotation Rotation() const {
    return method_ != Method::kWholePixels && NeedsThreeShears(Tangent()) ? SkewRotation::kExact
                                                                          : SkewRotation::kTwoShears;
  }

 private:
  double Tangent() const { return static_cast<double>(dy_) / dx_; }
  SIZE Scaled(double x, double y) const {
    return {static_cast<int>(margin_.cx * x + 0.5), static_cast<int>(margin_.cy * y + 0.5)};
  }
  SIZE OcrMargin() const { return Scaled(page_.GetEnhRatePre2Ocr(), page_.GetEnhRatePre2Ocr()); }

  // Measures how far the rotation carries corners beyond the left and top edges.
  // ExtendImageMargins adds the same amount on the opposite sides.
  SIZE MarginsNeeded() const {
    const double tangent = Tangent();
    CTransform map = InterpolatedRotation(current_.GetSize(), tangent);
    // Two shears move the corners differently from a true rotation, so the map is built from the
    // shears themselves.
    if (method_ == Method::kWholePixels) {
      CTransform columns, rows;
      columns.Nyiry(-tangent, ShearCentre(current_.Width(), current_.GetBitsPerPixel()));
      rows.Nyirx(tangent / (tangent * tangent + 1), current_.Height() / 2);
      map = rows * columns;
    }
    double left = 0, top = 0;
    // In a small rotation the lower right corner can become neither the leftmost nor the topmost,
    // so it is not tried.
    for (const POINT corner : {POINT{}, {current_.Width(), 0}, {0, current_.Height()}}) {
      const CTPoint moved = map.XY2UV(CTPoint(corner.x, corner.y));
      left = std::min(left, moved.x);
      top = std::min(top, moved.y);
    }
    // Neither value is above 0, so this gives at least one pixel: an overshoot of 3.2 gives 4, and
    // none gives 1.
    return {static_cast<int>(1 - left), static_cast<int>(1 - top)};
  }

  std::optional<TransformMatrix> Rotate(CImage& image, SIZE margin, Method method) const {
    // The margins come before the rotation, so that corners pushed outwards land on blank pixels
    // instead of being cut off.
    if (!ExtendImageMargins(image, margin)) return {};
    if (method == Method::kWholePixels) return ImageShearRotate(image, dy_, dx_, dy_, dx_);
    return RotateImageInterpolated(image, Tangent(), method == Method::kCubic);
  }

  void RotateNoiseMap() const {
    constexpr int kCell = 8;
    CImage* noise = page_.GetNoiseMap();
    if (!noise) return;
    if (SIZE size; margin_ != SIZE{} && !Failed(GetImgSize(page_, II_BW, size))) {
      // Cells to add on each side, rounded up: 100 pixels need 13 cells of 8, so a map of 10 lacks
      // 3 and gets 2 per side.
      const auto missing = [](int pixels, int cells) { return ((pixels + kCell - 1) / kCell - cells + 1) / 2; };
      ExtendImageMargins(*noise, {missing(size.cx, noise->Width()), missing(size.cy, noise->Height())});
    }
    // On a despeckled page the map receives its margins but is not rotated.
    if (!page_.Has(PageFlag::kDespeckled)) Rotate(*noise, {}, Method::kWholePixels);
  }

  CPage& page_;
  CImage& current_ = *page_.GetImage(II_CURRENT);
  const int dy_, dx_;
  const Method method_;
  // This must stay the last member. MarginsNeeded runs while it is initialized and reads
  // `current_`, `dy_`, `dx_` and `method_`, which have to be set by then.
  const SIZE margin_;
};

void Enhance(const CPage& page, CImage& enhanced) {
  // Under RE_AUTO only a page marked for doubling or one and a half is enhanced. Otherwise
  // `enhanced` is not filled here, and callers test it with HasPixels.
  const bool wanted =
      page.GetResEnh() != RE_AUTO || page.GetOcrRes() & (Preproc::kOcrResDouble | Preproc::kOcrResOneAndHalf);
  if (wanted) ImgConvert2BResEnh(page.GetImage(II_CURRENT), page.GetResEnh(), BinarizeOptionsOf(page), &enhanced);
}

}  // namespace

namespace {

bool RotateAndDeskew(CPage* page, const POINT* slope, CImage* enhanced, int min_slope, bool deskew_letters,
                     bool keep_page_size) {
  const bool has_layer = page->GetImage(II_BGLAYER) != nullptr;
  const SplitSlope split = SlopeToRotation(*slope);
  if (!page->GetImage(II_CURRENT)) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  // The tangent divides by dx, and PageDeskew narrows it to int, so it must be positive and fit.
  if (split.dx <= 0 || split.dx > INT32_MAX) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (!RequireDepth(*page->GetImage(II_CURRENT), {1, 4, 8, 24})) return false;
  if (!split.IsCorrectable()) return SetImgErrorCodeB(API_PARAMETER_ERR);
  // With a visible layer the separate black-and-white image is dropped rather than turned; it is
  // made anew when next asked for.
  if (has_layer && OwnBlackAndWhite(*page)) page->DropImage(II_BW);
  if (split.turn != ROT_NO && !TurnImages(*page, split.turn)) return false;
  PreprocCallback();

  const int trade_off = img_deskew_enablefast ? page->GetTradeOff() : +TO_ACCURATE;
  const bool interpolable = IsDeskewInterpolated(*page->GetImage(II_CURRENT));
  // A negative minimum asks for the usual one, which depends on the image and on the trade-off.
  if (min_slope < 0) min_slope = UsualMinSlope(interpolable, trade_off == TO_FAST);
  // A slope below the minimum is left as it is and still counts as success; the quarter turn above
  // has been made by then.
  if (split.dy != 0 && !split.IsBelow(min_slope)) {
    // Enhancement reads the current image before it is deskewed, and the enhanced image is then
    // rotated by itself, so it is not built from resampled pixels.
    if (enhanced && !has_layer) Enhance(*page, *enhanced);
    // RotateImages moves the layer by whole pixels, so under a visible layer the current image has
    // to move the same way to stay aligned with it.
    const Method best = !interpolable || trade_off == TO_FAST || has_layer ? Method::kWholePixels
                        : img_deskew_bili && trade_off == TO_ACCURATE      ? Method::kCubic
                                                                           : Method::kLinear;
    // Only the image that will be read deserves the slow kernel.
    const Method method = enhanced && enhanced->HasPixels() ? std::min(best, Method::kLinear) : best;
    const PageDeskew deskew(*page, split, method, keep_page_size || sts_ImgDeskewKeepPageSize);
    if (!deskew.RotateImages(enhanced, best)) return false;

    // The user's zones follow the rotation, whereas the OCR zones are discarded because they
    // describe the page before it.
    if (page->UserZoneCount() > 0) page->DeskewUserZones(slope, min_slope, deskew.Rotation());
    page->FreeOCRZoneBuffer();
    if (deskew_letters) page->DeskewLetters(slope, min_slope, deskew.Rotation());
    Trace(LogModule::kImage, " - ImageRotateAndDeskew: slope = %i", split.PerThousand());
    page->AdjustSlope(split.PerThousand());
    // The slope just removed is recorded above, so none remains to be corrected.
    page->SetActSlope(0);
  }
  PreprocCallback();
  return true;
}

}  // namespace

bool ImageRotateAndDeskew(CPage* page, const POINT* slope, CImage* enhanced, int min_slope, bool deskew_letters,
                          bool keep_page_size) {
  RecLogScope scope(LogModule::kImage, "ImageRotateAndDeskew");
  const bool done = RotateAndDeskew(page, slope, enhanced, min_slope, deskew_letters, keep_page_size);
  if (!done) scope.SetResult(GetImgErrorCode());
  return done;
}

RECERR ImgDeskew(CPage& page, int slope) {
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, false));
  // `slope` is the rise over a run of kSlopeUnit.
  const POINT direction = {slope, kSlopeUnit};
  return ImgResult(ImageRotateAndDeskew(&page, &direction, nullptr, kUsualMinSlope, false, false));
}

// Unlike ImgDeskew, this opens no CPageImageEdit and keeps the page size, so corners may be cut
// off.
RECERR ImgDeskewV(CPage& page, POINT direction, int min_slope, bool deskew_letters) {
  return ImgResult(ImageRotateAndDeskew(&page, &direction, nullptr, min_slope, deskew_letters, true));
}

RECERR ImgRotate(CPage& page, IMG_ROTATE rotation) {
  constexpr int kMirrored = ROT_FLIPPED - ROT_NO;
  // Taking off the mirror bit leaves the plain quarter turn, so one range check covers mirrored
  // rotations too and rejects values that name no turn.
  const int turn = rotation & ~kMirrored;
  if (turn < ROT_NO || turn > ROT_LEFT) return SetImgErrorCode(API_PARAMETER_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, false));
  CImage* current = page.GetImage(II_CURRENT);
  if (!current || page.GetDataStreamInfo(false) != DataStreamInfo::kNotDecoded)
    return ImgResult(TurnImages(page, rotation));

  // The stream stays as it is, and is turned when it is decoded.
  page.AdjustTransformMatrix(MakeRotateMatrix(current->GetSize(), rotation).data());
  page.AdjustRotation(static_cast<uint8_t>((rotation & kMirrored) | (turn - ROT_NO)));
  // The matrix above needed the size before the turn, so the axes are exchanged only now; from
  // here on the image reports its turned size although its stream is not decoded yet.
  if (turn == ROT_LEFT || turn == ROT_RIGHT) current->ExchangeAxes();
  current->SetFlag(CImageFlags::kChanged, true);
  return REC_OK;
}

bool ImageRotateA(CPage* page, IMAGEINDEX ii, double degrees) {
  // Every failure says why, since the callers report the image error; a quarter turn that failed is not followed by
  // the small rotation, which would leave the page turned wrongly.
  if (!page || !page->GetImage(ii)) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  if (!RequireDepth(*page->GetImage(ii), {8, 24})) return false;
  const SplitAngle angle(degrees);
  if (angle.turn != ROT_NO && !ImageRotate(page, ii, angle.turn)) return false;
  // The image is fetched again, since the quarter turn may have put another one into the slot.
  const std::optional<TransformMatrix> map =
      RotateImageInterpolated(*page->GetImage(ii), std::tan(angle.rest), img_deskew_bili);
  if (map) page->AdjustTransformMatrix(map->data());
  return map.has_value();
}

RECERR ImgFaxCorrection(CPage& page) {
  if (!page.GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  ImagePtr doubled;
  {
    // An image that is no fax gives REC_OK, so an error raised while trying it must not remain.
    // The block ends before the steps whose errors are reported.
    const SavedError not_a_fax;
    const CImage* current = page.GetImage(II_CURRENT);
    if (current->GetBitsPerPixel() > 1 || ImgStdFax(current, &doubled, true) != REC_OK || !doubled) return REC_OK;
  }
  if (!page.DropImageAfter(II_CURRENT) || !page.GetImage(II_CURRENT)->AttachBitmap(*doubled)) return LastError();
  page.FaxCorrectionOfUserZones();
  // Only the height doubles: the point (10, 20) moves to (10, 40).
  page.AdjustTransformMatrix(TransformMatrix{1, 0, 0, 0, 2, 0, 0, 0}.data());
  page.SetFaxCorrection();
  Trace(LogModule::kImage, "ImgFaxCorrection: correction");
  return REC_OK;
}

// Returns whether the sides were exchanged: a quarter turn, mirrored or not, makes 100 by 200 into
// 200 by 100, while a half turn changes nothing.
bool ImgRotateSize(SIZE& size, IMG_ROTATE rotation) {
  const bool swaps =
      rotation == ROT_RIGHT || rotation == ROT_LEFT || rotation == ROT_RIGHT_FLIPPED || rotation == ROT_LEFT_FLIPPED;
  if (swaps) std::swap(size.cx, size.cy);
  return swaps;
}

// A screen capture is not deskewed, whatever the settings say. DSK_AUTO3D is resolved here, so
// callers never receive it.
IMG_DESKEW GetPageDeskewMode(CPage& page) {
  if (page.IsScreenCapture()) return DSK_NO;
  if (ImgGetDeskew() != DSK_AUTO3D) return ImgGetDeskew();
  return page.Has(PageFlag::kCameraImage) ? DSK_3D : DSK_2D;
}

IMG_RESENH GetPageResEnhBW(const CPage& page) { return page.GetResEnhBW() ? page.GetResEnh() : RE_NO; }

}  // namespace velmora
