/*
 * Applies a template along one of two roads. With an anchor that has to be searched for,
 * FindFormTemplate looks for a match and ApplyFormTemplateMatch registers the page by it;
 * otherwise ApplyByAnchors turns the page, copies the zones, registers by the anchors and cleans
 * the form zones. On both roads ApplyFormTemplate holds an ApplicationScope, which governs the
 * page's colour weights and zone flag until it ends. The zones have to be on the page before the
 * registration, and a collection stores the images of its first registration so that later ones
 * start from the same pixels.
 */
#include "forms/register/apply_template.h"

#include <memory>

#include "core/settings/keys/form.h"
#include "core/settings/keys/form_templates.h"
#include "core/settings/keys/image.h"
#include "engine/form/form_cleanup.h"
#include "forms/match/find_templates.h"
#include "forms/match/match_template.h"
#include "forms/register/form_registration.h"
#include "forms/register/match_registration.h"
#include "forms/register/template_anchors.h"
#include "forms/template/form_template.h"
#include "forms/template/template_files.h"
#include "image/combine/bitmap_logic.h"
#include "image/image.h"
#include "image/kernels/gray.h"
#include "layout/position/form_zone_position.h"
#include "page/anchors/anchor.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/deskew/page_deskew.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kLettersToKeep = 6;  // a page with fewer recognised letters is read anew after the registration

// While a template is applied the host sees no user zones, and the black-and-white image is made with the neutral
// grey weights; the weights of the settings come back at the end.
class ApplicationScope {
 public:
  // The settings are read once, here, so the weights put back later are the ones in force at the
  // start. Neutral settings leave dropout_ false and the page's weights as they are.
  explicit ApplicationScope(CPage& page)
      : page_(page), wanted_{sts_ImgDropoutColorRed, sts_ImgDropoutColorGreen, sts_ImgDropoutColorBlue} {
    page.SetMoreFlag(MoreFlag::kUserZonesHidden, true);
    const GrayWeights neutral;
    dropout_ = wanted_.red != neutral.red || wanted_.green != neutral.green || wanted_.blue != neutral.blue;
    if (dropout_) page.SetDropOutColorWeights(neutral.red, neutral.green, neutral.blue);
  }
  ~ApplicationScope() {
    page_.SetMoreFlag(MoreFlag::kUserZonesHidden, false);
    RestoreWeights();
  }
  ApplicationScope(const ApplicationScope&) = delete;
  ApplicationScope& operator=(const ApplicationScope&) = delete;

  bool Dropout() const { return dropout_; }
  void RestoreWeights() { page_.SetDropOutColorWeights(wanted_.red, wanted_.green, wanted_.blue); }

 private:
  CPage& page_;
  GrayWeights wanted_;
  bool dropout_ = false;
};

bool NeedsSearch(const CFormTemplate& form_template) {
  for (const CZone* zone : form_template.anchorZones) {
    const ANCHOR_CONTENT content = zone->GetAnchorInfo()->GetType();
    if (content != AC_LETTERS && content != AC_BITMAP) return true;
  }
  return false;
}

RECERR ApplyBySearch(CPage& page, const CFormTemplate& form_template) {
  CFormTemplate* const templates[] = {const_cast<CFormTemplate*>(&form_template)};
  FoundTemplates found;
  const RECERR result = FindFormTemplate(page, templates, {}, found);
  // The collection is freed whatever the search found.
  const std::unique_ptr<CFormTemplateCollection> collection(found.collection);
  if (Failed(result)) return result;
  if (!found.best) return IMG_NOMATCH_ERR;
  // Runs while `collection` is still alive, because the registration reaches the template through
  // the match's collection pointer.
  return ApplyFormTemplateMatch(page, *found.best);
}

// Turns the page upright as the rotation setting asks.
RECERR TurnUpright(CPage& page) {
  const auto rotation = sts_imgRotation.As<IMG_ROTATE>();
  // A fixed turn is carried out as set; the automatic setting looks at the page first, and other
  // values leave it as it is.
  if (rotation >= ROT_RIGHT) return ImgRotate(page, rotation);
  if (rotation != ROT_AUTO) return REC_OK;
  int slope = 0;
  IMG_ROTATE detected = ROT_NO;
  RETURN_IF_FAILED(ImgDetectSkew(page, &slope, &detected));
  return detected != ROT_NO ? ImgRotate(page, detected) : REC_OK;
}

// Positions the form zones and takes the form's lines out of them. With a drop-out colour the lines are cleared from
// the image made in that colour too.
RECERR CleanFormZones(CPage& page, ApplicationScope& scope) {
  if (QTM_position != 0) {
    if (const RECERR positioned = ImgFormZonePosition(page); positioned != REC_OK) return positioned;
  }
  ImagePtr before;
  if (scope.Dropout()) {
    const CImage* black_and_white = page.GetImage(II_BW);
    before = black_and_white ? black_and_white->Copy() : nullptr;
  }
  ImgFormRemoveLines(page);
  ImgFormZoneCleanup(page);
  page.SetPageFlag(PageFlag::kZonesFromTemplate, true);
  if (!before) return REC_OK;
  const CImage* cleaned = page.GetImage(II_BW);
  // The XOR leaves in `before` the pixels that line removal and zone cleanup changed: black before
  // and white after differ, untouched pixels do not. This has to come before DropImage, since
  // `cleaned` is the page's own image.
  if (!cleaned || !XorImageInto(before.get(), cleaned)) return GetImgErrorCode();
  // The drop comes first so that CreateImage makes the image anew, with the restored weights,
  // instead of handing back the present one.
  page.DropImage(II_BW);
  scope.RestoreWeights();
  CImage* remade = page.CreateImage(II_BW);
  if (!remade) return GetImgErrorCode();
  return NandImgs(remade, before.get()) ? REC_OK : GetImgErrorCode();
}

RECERR ApplyByAnchors(CPage& page, const CFormTemplate& form_template, ApplicationScope& scope) {
  if (!page.CreateImage(II_BW)) return GetImgErrorCode();
  RETURN_IF_FAILED(TurnUpright(page));
  CFormTemplateMatching entry(form_template, true);
  if (const RECERR copied = entry.CopyZonesToPage(&page); copied != REC_OK) {
    // Zones copied before the failure are not left on the page.
    page.FreeUserZoneBuffer();
    return copied;
  }
  CPageAnchorMng anchors;
  PrepareTemplateAnchors(form_template, page, anchors);
  const RECERR registered = RegisterFormApi(page, anchors);
  // Too few anchors is a warning: the form is still cleaned, and the warning is returned at the
  // end. A page that has an II_BGLAYER image is registered but not cleaned.
  if ((registered != REC_OK && registered != IMG_FEWANCHORS_WARN) || page.GetImage(II_BGLAYER)) return registered;
  RETURN_IF_FAILED(CleanFormZones(page, scope));
  return registered;
}

bool HasColour(const CImage* image) {
  return image && (image->GetBitsPerPixel() == 24 || (image->GetBitsPerPixel() == 8 && image->IsPalette()));
}

// The page's images as the collection keeps them for all its registrations.
RECERR PrepareImages(CPage& page, CFormTemplateCollection& collection, int dropout_zone) {
  if (collection.storedCurrentImage) {
    CImage* current = page.GetImage(II_CURRENT);
    if (!current || !current->GetImageArea(collection.storedCurrentImage.get(), nullptr)) return GetImgErrorCode();
    // With a drop-out zone the caller discards the black-and-white image, so it is not restored.
    // Otherwise a copy is attached, and the stored image stays untouched for the next
    // registration.
    if (dropout_zone < 0) {
      ImagePtr copy = collection.storedBwImage ? collection.storedBwImage->Copy() : nullptr;
      if (!copy || !page.Attach(II_BW, std::move(copy))) return GetImgErrorCode();
    }
    return REC_OK;
  }
  const CImage* black_and_white = page.CreateImage(II_BW);
  if (!black_and_white) return GetImgErrorCode();
  // On a page that is already black and white both names can stand for one image; they are
  // separated so that work on one leaves the other alone. Separating may replace an image, so both
  // pointers are fetched again.
  if (black_and_white == page.GetImage(II_CURRENT) && !page.SeparateImage(II_BW)) return GetImgErrorCode();
  const CImage* current = page.GetImage(II_CURRENT);
  black_and_white = page.GetImage(II_BW);
  collection.storedCurrentImage = current ? current->Copy() : nullptr;
  collection.storedBwImage = black_and_white ? black_and_white->Copy() : nullptr;
  return collection.storedCurrentImage && collection.storedBwImage ? REC_OK : GetImgErrorCode();
}

}  // namespace

RECERR ApplyFormTemplate(CPage& page, const CFormTemplate& form_template) {
  ApplicationScope scope(page);
  return NeedsSearch(form_template) ? ApplyBySearch(page, form_template) : ApplyByAnchors(page, form_template, scope);
}

RECERR ApplyFormTemplateMatch(CPage& page, CMatchTemplate& match) {
  CFormTemplateCollection* collection = match.collection;
  CFormTemplateMatching* entry = collection ? collection->Template(match.templateIndex) : nullptr;
  if (!entry) return IMG_MATCHHANDLE_ERR;
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  // With the setting on, 6 letters are kept for the registration and 5 are deleted.
  if (!(sts_FormUseLetters && page.GetLetters().Count() >= kLettersToKeep)) page.GetLetters().DeleteLetters();
  collection->page = &page;
  if (const RECERR copied = entry->CopyZonesToPage(&page); copied != REC_OK) return copied;
  // -1 stands for no drop-out zone, as 0 is a zone's index; a page without colour gets -1 whatever
  // the template says.
  const int dropout_zone = HasColour(page.GetImage(II_CURRENT)) ? entry->firstDropOutZone : -1;
  RETURN_IF_FAILED(PrepareImages(page, *collection, dropout_zone));
  if (dropout_zone >= 0) {
    match.registrationValue = dropout_zone;
    // The image is made again for the registration, in the colour that the drop-out zone shows.
    page.DropImage(II_BW);
  }
  const RECERR result = RegisterFormMatch(page, match);
  // A warning does not set the flag here, unlike in ApplyByAnchors, but the letters go in either
  // case.
  if (result == REC_OK) page.SetPageFlag(PageFlag::kZonesFromTemplate, true);
  page.GetLetters().DeleteLetters();
  return result;
}

RECERR ApplyFormTemplateFile(CPage& page, const char* path) {
  if (!path) return API_PARAMETER_ERR;
  CFormTemplate* loaded = nullptr;
  const RECERR result = LoadFormTemplate(path, nullptr, false, &loaded);
  // Taken over before the result is checked, so that a template handed out along with an error is
  // freed too.
  const std::unique_ptr<CFormTemplate> form_template(loaded);
  if (Failed(result)) return result;
  if (!form_template) return API_PARAMETER_ERR;
  return ApplyFormTemplate(page, *form_template);
}

}  // namespace velmora
