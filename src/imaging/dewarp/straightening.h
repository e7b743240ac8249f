// Text-line straightening after the planar correction: the bottoms of the objects of each line are followed by a
// running baseline, the local baselines are collected in vertical strips where the slope is modelled against the page
// height, and curves traced through these models describe how the page bends.
#pragma once

#include <list>

#include "geometry/page_shape/text_line_curve.h"
#include "imaging/dewarp/page_model.h"

namespace velmora {

void BasePointSearchV1(Cimg3d* model);
void BasePointSearchV2(Cimg3d* model);
void BasePointSearchV3(Cimg3d* model);
// By the tunable that chooses the version.
void BasePointSearch(Cimg3d* model);

// Fills the strips; may switch the straightening off, and mark the page as smoothly bent.
void FitStripSlopeModels(Cimg3d* model);
std::list<TextLineCurve> BuildTextLineCurves(const Cimg3d& model);

}  // namespace velmora
