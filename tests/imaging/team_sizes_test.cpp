// The operations that cut a picture into bands, one band a thread, and gather what the bands found: a team of one
// thread and teams of several must give the same image, objects, palette or threshold. The pool is smaller when its
// workers are busy, so a page's text would otherwise follow the load of the machine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "image/components/segmentation.h"
#include "image/convert/enlarge.h"
#include "image/convert/quantizer.h"
#include "image/convert/resize.h"
#include "image/image_rows.h"
#include "image/kernels/convolution.h"
#include "image/kernels/resolution.h"
#include "image/worker_pool.h"
#include "imaging/binarize/bradley.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/binarize/threshold.h"
#include "imaging/filters/integral_image.h"
#include "imaging/resample/downsample.h"
#include "support/system.h"
#include "tests/support/images.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

// A scan large enough that every operation shares it out: 1800 x 1200 pixels.
constexpr int kDpi = 600;

// One scan held at three depths, so the operations work on the same page and differ only in the
// depth they read.
struct Scans {
  Scans() {
    const Picture scan = Scanned(Text(kDpi), 0.7);
    gray = ToImage(scan, 8, kDpi);
    bilevel = ToImage(scan, 1, kDpi);
    colour = ToImage(scan, 24, kDpi);
    for (int y = 0; y < colour->Height(); ++y) {
      for (int x = 0; x < colour->Width(); ++x) {
        const int level = scan.At(x, y);
        // The channels follow the gray level at different rates, so mixing up two of them changes
        // the bytes: level 200 becomes (200, 175, 228) and level 0 becomes (0, 0, 128).
        PutRgb(*colour, x, y,
               {static_cast<uint8_t>(level), static_cast<uint8_t>(level * 7 / 8),
                static_cast<uint8_t>(255 - (255 - level) / 2)});
      }
    }
  }
  ImagePtr gray, bilevel, colour;
};

// The scans are drawn on the first call and shared from then on. The table's functions call this
// only when they run, so nothing is drawn while the program's statics are being set up.
const Scans& Drawn() {
  static const Scans scans;
  return scans;
}

// A failure becomes text that begins with "failed", which the test looks for. The image comes by
// reference and is read only in here, so one call can name both the operation and the image it
// fills.
std::string Pixels(RECERR result, const CImage& image) {
  return Failed(result) ? "failed " + std::to_string(result) : AsPnm(image);
}

// A null image counts as a failure too, even when the result code reports success.
std::string Pixels(RECERR result, const ImagePtr& image) {
  return Failed(result) || !image ? "failed " + std::to_string(result) : AsPnm(*image);
}

// Each operation gives what it found as bytes.
const std::pair<const char*, std::function<std::string()>> kOperations[] = {
    {"doubling",
     [] {
       CImage out;
       return Pixels(ImgDup(&out, Drawn().gray.get(), nullptr), out);
     }},
    {"one and a half",
     [] {
       CImage out;
       return Pixels(Img3_2_Res(&out, Drawn().colour.get(), nullptr, true), out);
     }},
    {"colour to gray, tripled",
     [] {
       ImagePtr out;
       return Pixels(ImgConvert2GrayResEnh(Drawn().colour.get(), &out, Enlargement::kTriple, kFilterSet1, GetRGB()),
                     out);
     }},
    {"colour to gray",
     [] {
       ImagePtr out;
       return Pixels(ImgConvert2Gray(Drawn().colour.get(), &out), out);
     }},
    {"down-sampling",
     [] {
       ImagePtr out;
       return Pixels(DownsampleByFactor(*Drawn().colour, &out, 3), out);
     }},
    {"resizing",
     [] {
       CImage out;
       return Pixels(ImgResizeImg(Drawn().gray.get(), {700, 450}, &out), out);
     }},
    {"area averaging",
     [] {
       CImage out;
       // 1800 / 611 and 1200 / 397 are not whole numbers, so source pixels straddle the borders of
       // target pixels. Scaling runs only when the target could be created.
       const bool made = out.CreateCleared({611, 397}, {kDpi / 3, kDpi / 3}, 24) &&
                         out.Scale2Gray(nullptr, Drawn().colour.get(), nullptr);
       return Pixels(made ? REC_OK : GetImgErrorCode(), out);
     }},
    {"depth",
     [] {
       CImage out;
       return Pixels(out.ConvertImageArea(Drawn().colour.get(), 8) ? 0 : 1, out);
     }},
    {"window threshold, gray",
     [] {
       CImage out;
       return Pixels(BinBradleyRot(Drawn().gray.get(), nullptr, 41, 85, &out), out);
     }},
    {"window threshold, colour",
     [] {
       CImage out;
       return Pixels(BinBradleyRot(Drawn().colour.get(), nullptr, 13, 90, &out), out);
     }},
    {"global threshold",
     [] {
       CImage out;
       int threshold = 0;
       const bool cut = ImageCutGlobal(&out, Drawn().colour.get(), &threshold, nullptr, GetRGB());
       return std::to_string(threshold) + Pixels(cut ? REC_OK : GetImgErrorCode(), out);
     }},
    {"sharpening",
     [] {
       static constexpr int kSharpen[] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
       return Pixels(REC_OK, convolution(Drawn().gray.get(), {kSharpen, 3, 3, 0, 1}));
     }},
    {"integral image",
     [] {
       CImage out;
       return Pixels(SumImg32Mt(Drawn().gray.get(), &out), out);
     }},
    {"objects",
     [] {
       std::vector<ImageObject> objects;
       std::string found = SegmCollectBands(Drawn().bilevel.get(), nullptr, objects) ? "" : "failed";
       for (const ImageObject& object : objects) {
         // Objects are written in the order they were gathered, so a team that finds the same ones
         // in another order fails. The commas keep 1,23 apart from 12,3.
         for (const int value : {object.box.left, object.box.top, object.box.right, object.box.bottom, object.start.x,
                                 object.start.y, object.steps}) {
           found += std::to_string(value) + ',';
         }
       }
       return found;
     }},
    {"palette",
     [] {
       const CImage& colour = *Drawn().colour;
       // The lock has to be held for as long as the rows are being read.
       const ImageReadLock reading(colour);
       const QuantizedPalette palette = QuantizeImage(RowsOf(colour), colour.Bounds(), 16);
       // The length is given outright, since a colour byte of zero would otherwise end the string;
       // 16 colours make 48 bytes.
       return std::string(reinterpret_cast<const char*>(palette.Colors().data()), 3 * palette.Count());
     }},
};

class TeamSizes : public testing::TestWithParam<size_t> {
 protected:
  // Runs after a failed assertion as well, so later tests get back a pool sized by the core count.
  void TearDown() override {
    StopWorkerPool();
    StartWorkerPool(RmGetnCores());
  }
};

TEST_P(TeamSizes, GiveWhatOneThreadGives) {
  const auto& [name, operation] = kOperations[GetParam()];
  SCOPED_TRACE(name);
  StopWorkerPool();
  StartWorkerPool(1);
  const std::string alone = operation();
  // Without this check an operation that failed alike at each size would pass as equal.
  ASSERT_FALSE(alone.starts_with("failed"));
  for (const int threads : {2, 3, 6}) {
    SCOPED_TRACE(threads);
    StopWorkerPool();
    StartWorkerPool(threads);
    // Compared as a bool, so a mismatch does not print whole images.
    EXPECT_TRUE(operation() == alone);
  }
}

// The range ends before the table's size, so an operation added to the table is tested with no
// change here.
INSTANTIATE_TEST_SUITE_P(Operations, TeamSizes, testing::Range(size_t{0}, std::size(kOperations)));

}  // namespace
}  // namespace velmora::test
