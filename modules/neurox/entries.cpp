// The engines keep no state, so there is nothing to start or to stop.
#include "image/neural/neural_module.h"
#include "neurox/neurox.h"

using namespace velmora;

namespace {

// Offers the image operations as plain functions that return an int code. Guarded runs the work
// only when the argument check holds, so the lambdas may dereference their pointers; otherwise the
// result is API_PARAMETER_ERR. An exception thrown by the work is turned into a code as well and
// does not reach the caller.
template <class Work>
int Guarded(bool valid, Work work) try {
  return static_cast<int>(valid ? work() : SetError(API_PARAMETER_ERR));
} catch (...) {
  return static_cast<int>(CodeOfCurrentException());
}

}  // namespace

int NNEngineInit() { return REC_OK; }
void NNEngineQuit() {}
int NNEngineRLInit() { return REC_OK; }
void NNEngineRLQuit() {}

int ImgLocateHandwriting(CImage* input, unsigned char option, CImage* output) {
  // Option 0 picks the cautious limit, 1.75 in place of 1.85, so less writing is taken for a
  // hand's.
  return Guarded(input && output, [&] { return neurox::LocateHandwriting(*input, option == 0, *output); });
}

int NNEngineRemoveLine(CImage* image, const POINT& start, const POINT& end) {
  return Guarded(image, [&] { return neurox::RemoveLine(*image, start, end); });
}

int GaussF(CImage* image, int size, double sigma_x, double sigma_y) {
  return Guarded(image, [&] { return neurox::GaussFilter(*image, size, sigma_x, sigma_y); });
}

int BilateralF(CImage* image, int size, double sigma_color, double sigma_space) {
  return Guarded(image, [&] { return neurox::BilateralFilter(*image, size, sigma_color, sigma_space); });
}

int ResizeImgLinearF(CImage* source, SIZE size, CImage* target) {
  return Guarded(source && target && source != target && size.cx > 0 && size.cy > 0,
                 [&] { return neurox::ResizeLinear(*source, size, *target); });
}
