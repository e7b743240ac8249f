// Smoothing. Beyond the image's edge its outermost pixels repeat.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "image/worker_pool.h"
#include "neurox/neurox.h"

namespace velmora::neurox {
namespace {

// Smooths an image in place, evenly with GaussFilter or with regard to colour edges with
// BilateralFilter. Both build their weight tables first and pass a row filter to FilterInPlace,
// which copies the image and hands out bands of rows. The bands read the copy and write only their
// own rows, so no pixel is computed from one already smoothed.
constexpr int kLargestRadius = 255;
constexpr double kSigmasInRadius = 3;
constexpr double kUsualColorSigma = 25;
constexpr int kMostChannels = 4;

float Bell(double distance, double sigma) { return static_cast<float>(std::exp(-0.5 * std::pow(distance / sigma, 2))); }

// An odd number of weights whose sum is 1.
std::vector<float> GaussWeights(int size, double sigma) {
  // Sizes 4 and 5 both give radius 2, thus five weights. Without a size, three sigmas are rounded
  // up: sigma 1.5 gives radius 5.
  const double reach = size > 0 ? size / 2 : sigma > 0 ? std::ceil(kSigmasInRadius * sigma) : 0;
  const int radius = static_cast<int>(std::min<double>(reach, kLargestRadius));
  // The negated test also catches NaN. Radius 2 gives sigma 1, and the + 1 keeps sigma above zero
  // at radius 0, where Bell would otherwise divide by zero.
  if (!(sigma > 0)) sigma = (radius + 1) / kSigmasInRadius;
  std::vector<float> weights;
  for (int i = -radius; i <= radius; ++i) weights.push_back(Bell(i, sigma));
  const float sum = std::accumulate(weights.begin(), weights.end(), 0.0f);
  for (float& weight : weights) weight /= sum;
  return weights;
}

// The row or column under weight `tap` of a kernel that is centred on `centre`.
size_t Under(int centre, size_t tap, const std::vector<float>& weights, int count) {
  return std::clamp(centre + static_cast<int>(tap) - static_cast<int>(weights.size() / 2), 0, count - 1);
}

// Has `filter_rows` write bands of the image from a copy of it.
RECERR FilterInPlace(CImage& image,
                     FunctionRef<void(const CImage& source, int channels, int begin, int end)> filter_rows) {
  const int channels = PlainChannels(image);
  // Zero channels leave the pointer null, so an unsuitable image takes the same error return as a
  // failed copy.
  const ImagePtr source = channels != 0 ? image.Copy() : nullptr;
  if (!source) return GetImgErrorCode();
  const ImageWriteLock writing(image);
  const ImageReadLock reading(*source);
  if (!writing || !reading) return GetImgErrorCode();
  ParallelBands(image.Height(), ThreadsForArea(image.Width(), image.Height()),
                [&](int begin, int end) { filter_rows(*source, channels, begin, end); });
  return REC_OK;
}

}  // namespace

RECERR GaussFilter(CImage& image, int size, double sigma_x, double sigma_y) {
  const std::vector<float> across = GaussWeights(size, sigma_x),
                           down = GaussWeights(size, sigma_y > 0 ? sigma_y : sigma_x);
  return FilterInPlace(image, [&](const CImage& source, int channels, int begin, int end) {
    std::vector<float> line(source.RowBytes());
    for (int y = begin; y < end; ++y) {
      std::ranges::fill(line, 0);
      // The blur is split into a vertical pass into line and a horizontal pass out of it, so a
      // pixel costs the sum of the two kernel lengths, not their product.
      for (size_t tap = 0; tap < down.size(); ++tap) {
        const uint8_t* row = source.Row(static_cast<int>(Under(y, tap, down, source.Height())));
        for (size_t i = 0; i < line.size(); ++i) line[i] += down[tap] * row[i];
      }
      uint8_t* out = image.Row(y);
      for (int x = 0; x < source.Width(); ++x) {
        for (int i = 0; i < channels; ++i) {
          // Starting at one half makes the cast round to nearest: 99.6 becomes 100.1 and is stored
          // as 100.
          float sum = 0.5f;
          for (size_t tap = 0; tap < across.size(); ++tap)
            sum += across[tap] * line[Under(x, tap, across, source.Width()) * channels + i];
          *out++ = static_cast<uint8_t>(sum);
        }
      }
    }
  });
}

RECERR BilateralFilter(CImage& image, int size, double sigma_color, double sigma_space) {
  const std::vector<float> nearness = GaussWeights(size, sigma_space);
  std::vector<float> likeness;  // by the sum of the channels' differences
  // Four channels differ by at most 4 * 255 = 1020 in sum, which is the last index.
  for (int i = 0; i <= 255 * kMostChannels; ++i)
    likeness.push_back(Bell(i, sigma_color > 0 ? sigma_color : kUsualColorSigma));

  const auto filter_pixel = [&](const CImage& source, size_t channels, int x, int y) {
    const uint8_t* centre = source.Row(y) + x * channels;
    float sums[kMostChannels] = {}, total = 0;
    for (size_t j = 0; j < nearness.size(); ++j) {
      const uint8_t* row = source.Row(static_cast<int>(Under(y, j, nearness, source.Height())));
      for (size_t i = 0; i < nearness.size(); ++i) {
        const uint8_t* pixel = row + Under(x, i, nearness, source.Width()) * channels;
        int difference = 0;
        for (size_t k = 0; k < channels; ++k) difference += std::abs(pixel[k] - centre[k]);
        const float weight = nearness[i] * nearness[j] * likeness[difference];
        for (size_t k = 0; k < channels; ++k) sums[k] += weight * pixel[k];
        total += weight;
      }
    }
    // Likeness shrinks the weights differently for each pixel, so their total must be divided out.
    // The centre's own likeness is 1, which keeps the total above zero.
    for (size_t k = 0; k < channels; ++k) image.Row(y)[x * channels + k] = static_cast<uint8_t>(sums[k] / total + 0.5f);
  };
  return FilterInPlace(image, [&](const CImage& source, int channels, int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < source.Width(); ++x) filter_pixel(source, channels, x, y);
    }
  });
}

}  // namespace velmora::neurox
