// The transform between a page and the template it matches, fitted to the anchor pairs of a match result, rated
// for plausibility, and split into the turn about the first anchor and the move of the template's zones.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include <vector>

#include "geometry/transform/transform.h"

namespace velmora {

class CFormTemplate;
class CFormTemplateMatching;
class CMatchTemplate;
class CPage;

// What the fit asks of the page.
struct FitPage {
  bool textualPdf = false;
  bool cameraImage = false;    // the page's points may lie on a perspective
  bool curvatureDone = false;  // corrected for curvature and perspective
  int slope = 0;
  SIZE size = {0, 0};  // of the black-and-white image
};

FitPage DescribeForFit(const CPage& page, SIZE image_size);

// Fits the result's transforms afresh from its pairs. REC_OK, or the error of a failed fit; zones of the template
// that the fit puts off the page set the result's status.
RECERR FitTransform(CMatchTemplate& result, const CFormTemplateMatching& entry);
RECERR FitTransform(CMatchTemplate& result, const CFormTemplateMatching& entry, const FitPage& page);

// Pairs whose template points lie nearly on one line lose their middle point, merged with its nearest neighbour,
// until no three points are that close to a line. Returns the new count.
int MergeCollinearPoints(std::vector<CTPoint>& template_points, std::vector<CTPoint>& page_points, int count);

struct TransformRating {
  double quality = 0;
  double aspect = 0;     // the x scale against the y scale
  bool outside = false;  // a zone of the template lands off the page
};

// How plausible a page-to-template transform is: its sides, corners, aspect and turn over the template's text, the
// residual of its points, and for one point the shift.
TransformRating TransformQuality(const FitPage& page, const CTransform& transform, const CFormTemplate& tmpl,
                                 int point_count, bool relaxed, double residual);

// `transform` keeps `page_point` fixed afterwards, and `zone` × `transform` is what `transform` was.
void SplitTransform(CTransform& transform, CTransform& zone, const CTPoint& page_point);

}  // namespace velmora
