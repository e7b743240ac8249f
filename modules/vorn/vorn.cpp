// The rendering module: draws one page of a PDF file through Poppler, or of an XPS file through libgxps, into the
// library's page sink, and reports the glyphs that it draws. Each loaded copy serves one job at a time; a job is the
// callback block of Vorn_DLL_Init, the arguments of Vorn_DLL_Passarg and one Vorn_DLL_Do.
#include <Annot.h>
#include <Array.h>
#include <GfxFont.h>
#include <GlobalParams.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <cairo.h>
#include <goo/gmem.h>
#include <libgxps/gxps.h>
#include <splash/Splash.h>
#include <splash/SplashBitmap.h>
#include <splash/SplashFont.h>
#include <splash/SplashGlyphBitmap.h>
#include <splash/SplashMath.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/settings/keys/image.h"
#include "imagefile/pdf/protected_text.h"
#include "pdfread/glyph_collector.h"
#include "pdfread/jbig2_pictures.h"
#include "pdfread/page_fonts.h"
#include "pdfread/pattern_tiles.h"
#include "pdfread/poppler_document.h"
#include "support/scope_exit.h"
#include "vorn/reduced_pictures.h"

#define VORN_ENTRY extern "C" __attribute__((visibility("default")))

namespace velmora::vorn {
namespace {

constexpr int kDefaultResolution = 300;
constexpr double kPointsPerInch = 72.0;
constexpr double kXpsUnitsPerInch = 96.0;
constexpr int kRgbDepth = 24, kGrayDepth = 8, kBilevelDepth = 1;
constexpr int kGrayThreshold = 128;
constexpr int kSucceeded = 0;

enum class VornError : int {
  kNone = 0,
  kArguments = 1,
  kOpen = 2,
  kPage = 3,
  kRender = 4,
  kSink = 5,
  kLocked = 6,
  kStopped = kVornStopped
};

enum class MapKind { kNone, kCharacters, kObjectsBilevel, kObjects24, kObjectsText };

struct Options {
  std::string file;
  int res_x = kDefaultResolution, res_y = kDefaultResolution;
  bool xps = false;
  bool page_count = false;
  bool slice = false;
  double slice_x = 0, slice_y = 0, slice_width = 0, slice_height = 0;  // points, from the top left
  int from = 1;
  std::optional<std::string> password;
  MapKind map = MapKind::kNone;
  bool cache = false, reuse = false;
  uint32_t annotations = 0;  // bits by subtype: 4 << (subtype - 1)
  bool text_only = false;
  bool smooth_glyphs = false;  // glyph edges are anti-aliased
  bool freetype = false;       // glyphs are drawn at all, through FreeType
  // Pictures drawn at another size than their own are interpolated, not just sampled, when their scale differs from
  // 1 by more than the limit.
  bool resample = false;
  double resample_limit = 0;
};

// Everything that a copy keeps between the calls of one job.
struct CopyState {
  VORN_CALLBACKS callbacks{};
  std::vector<std::string> arguments;
  bool stopped = false;  // the library's idle query told the job to stop
};

// A job's arguments are more than any job hands: the list never moves, so no copy of the password is left behind in
// memory given back.
constexpr size_t kMostArguments = 64;

// The arguments of a job, the password among them, are overwritten before they go.
void ForgetArguments(std::vector<std::string>& arguments) {
  for (std::string& argument : arguments) WipeText(argument);
  arguments.clear();
  arguments.reserve(kMostArguments);
}

CopyState& State() {
  static CopyState state;
  return state;
}

// Poppler's abort check, which it calls between drawing operators: the library answers whether its time-out has
// passed. Once it has, every later pass of the job stops at once.
bool StopAsked(void* /*data*/) {
  CopyState& state = State();
  if (!state.stopped && state.callbacks.idleQuery) state.stopped = state.callbacks.idleQuery() != 0;
  return state.stopped;
}

void Message(const std::string& text) {
  if (State().callbacks.message)
    State().callbacks.message(kVornMessageInfo, text.data(), static_cast<int>(text.size()));
}

template <class Number>
bool ParseNumber(std::string_view text, Number* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

constexpr std::pair<const char*, Annot::AnnotSubtype> kAnnotationNames[] = {
    {"Text", Annot::typeText},
    {"Link", Annot::typeLink},
    {"FreeText", Annot::typeFreeText},
    {"Line", Annot::typeLine},
    {"Square", Annot::typeSquare},
    {"Circle", Annot::typeCircle},
    {"Polygon", Annot::typePolygon},
    {"PolyLine", Annot::typePolyLine},
    {"Highlight", Annot::typeHighlight},
    {"Underline", Annot::typeUnderline},
    {"Squiggly", Annot::typeSquiggly},
    {"StrikeOut", Annot::typeStrikeOut},
    {"Stamp", Annot::typeStamp},
    {"Caret", Annot::typeCaret},
    {"Ink", Annot::typeInk},
    {"Popup", Annot::typePopup},
    {"FileAttachment", Annot::typeFileAttachment},
    {"Sound", Annot::typeSound},
    {"Movie", Annot::typeMovie},
    {"Widget", Annot::typeWidget},
    {"Screen", Annot::typeScreen},
    {"PrinterMark", Annot::typePrinterMark},
    {"TrapNet", Annot::typeTrapNet},
    {"Watermark", Annot::typeWatermark},
    {"3D", Annot::type3D},
};

constexpr uint32_t AnnotationBit(Annot::AnnotSubtype subtype) { return 4u << (subtype - 1); }
constexpr uint32_t kAllAnnotations = 0x7FFFFFC;

uint32_t AnnotationList(std::string_view list) {
  uint32_t bits = 0;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    for (const auto& [known, subtype] : kAnnotationNames) {
      if (name == known) bits |= AnnotationBit(subtype);
    }
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return bits;
}

bool ParseOption(std::string_view option, Options& options) {
  const size_t equals = option.find('=');
  const std::string_view name = option.substr(0, equals);
  const std::string_view value = equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
  if (name == "r") return ParseNumber(value, &options.res_x) && ParseNumber(value, &options.res_y);
  if (name == "rx") return ParseNumber(value, &options.res_x);
  if (name == "ry") return ParseNumber(value, &options.res_y);
  if (name == "xps") return options.xps = true;
  if (name == "pdf") return !(options.xps = false);
  if (name == "npages") return options.page_count = true;
  if (name == "noset") return options.slice = true;
  if (name == "xm") return ParseNumber(value, &options.slice_x);
  if (name == "ym") return ParseNumber(value, &options.slice_y);
  if (name == "x") return ParseNumber(value, &options.slice_width);
  if (name == "y") return ParseNumber(value, &options.slice_height);
  if (name == "from") return ParseNumber(value, &options.from);
  if (name == "pass") return options.password.emplace(value), true;
  if (name == "charmap") return options.map = MapKind::kCharacters, true;
  if (name == "objmap") {
    options.map = value == "1,1"   ? MapKind::kObjectsBilevel
                  : value == "1,6" ? MapKind::kObjects24
                                   : MapKind::kObjectsText;
    return true;
  }
  if (name == "cachexref") return options.cache = true;
  if (name == "reusexref") return options.reuse = true;
  if (name == "annots") return options.annotations = value.empty() ? kAllAnnotations : AnnotationList(value), true;
  if (name == "textonly") return options.text_only = true;
  if (name == "spec") return options.smooth_glyphs = true;
  if (name == "freetype") return options.freetype = true;
  // The bare option turns interpolation on; with a value it only sets the limit.
  if (name == "resample") {
    if (value.empty()) return options.resample = true;
    return ParseNumber(value, &options.resample_limit);
  }
  // Options whose work Poppler does in its own way, or that change nothing here: a substituted font is always fitted
  // to the widths that the file states ("ttwidth").
  return name == "to" || name == "rgb" || name == "incminalpha" || name == "utf8" || name == "ttwidth" ||
         name == "allchars";
}

bool ParseArguments(const std::vector<std::string>& arguments, Options* options) {
  for (const std::string& argument : arguments) {
    // A file name that begins with a slash comes with a second one in front.
    if (argument.starts_with("//") || !argument.starts_with("/")) {
      options->file = argument.starts_with("//") ? argument.substr(1) : argument;
    } else if (!ParseOption(std::string_view(argument).substr(1), *options)) {
      Message("unknown option " + argument);
      return false;
    }
  }
  return !options->file.empty() && options->res_x > 0 && options->res_y > 0 && options->from >= 1;
}

// A glyph's box in pixels.
struct Box {
  int32_t left, top, right, bottom;
};

// A rendered page: rows of red, green and blue from the top, in its own pixels or in the renderer's bitmap, which it
// takes over rather than copies: a page of small print at a high resolution is some hundred megabytes.
struct Raster {
  struct RendererFree {
    void operator()(uint8_t* data) const { gfree(data); }
  };

  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::unique_ptr<uint8_t, RendererFree> drawn;  // holds the rows when set, `drawn_stride` bytes apart
  size_t drawn_stride = 0;
  size_t released = 0;  // the bytes from the start whose memory went back to the system

  size_t Stride() const { return drawn ? drawn_stride : static_cast<size_t>(width) * 3; }
  const uint8_t* Data() const { return drawn ? drawn.get() : pixels.data(); }
  bool Empty() const { return drawn ? height == 0 : pixels.empty(); }
  const uint8_t* Row(int y) const { return Data() + static_cast<size_t>(y) * Stride(); }

  // Gives the memory of the rows above `y` back to the system: they have been handed to the library, which builds
  // its own image of them, and are never read again. A page sent with its background would otherwise be held twice,
  // here and in the library, until its last row. Whole pages of memory inside the rows go, a megabyte or more at a
  // time; what they held reads as zero afterwards.
  void ReleaseRowsAbove(int y) {
    static const long memory_page = sysconf(_SC_PAGESIZE);
    const size_t end = static_cast<size_t>(y) * Stride();
    if (Empty() || memory_page <= 0 || end < released + kReleaseStep) return;
    const auto page = static_cast<uintptr_t>(memory_page);
    const auto base = reinterpret_cast<uintptr_t>(Data());
    const uintptr_t first = (base + released + page - 1) / page * page;
    const uintptr_t last = (base + end) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    released = end;
  }

 private:
  static constexpr size_t kReleaseStep = size_t{1} << 20;
};

// The rows of a bitmap taken from the renderer; its coverage, which no one reads after the drawing, goes with it.
Raster RasterOfSplash(SplashBitmap* taken) {
  const std::unique_ptr<SplashBitmap> bitmap(taken);
  Raster raster;
  raster.width = bitmap->getWidth();
  raster.height = bitmap->getHeight();
  raster.drawn_stride = static_cast<size_t>(bitmap->getRowSize());
  raster.drawn.reset(bitmap->takeData());
  return raster;
}

// Which annotations the job draws.
bool DrawAnnotation(Annot* annotation, void* data) {
  const uint32_t wanted = *static_cast<const uint32_t*>(data);
  const Annot::AnnotSubtype subtype = annotation->getType();
  return subtype > Annot::typeUnknown && subtype <= Annot::type3D && (wanted & AnnotationBit(subtype)) != 0;
}

struct Slice {
  int x = 0, y = 0, width = -1, height = -1;
};

// The slice of a page in pixels from its top left; the options give it in points from the bottom left.
Slice SliceOf(const Options& options, double page_height) {
  if (!options.slice) return {};
  const auto pixels = [](double points, int resolution) {
    return static_cast<int>(std::lround(points * resolution / kPointsPerInch));
  };
  const double top = page_height - options.slice_y - options.slice_height;
  return {pixels(options.slice_x, options.res_x), pixels(top, options.res_y),
          std::max(1, pixels(options.slice_width, options.res_x)),
          std::max(1, pixels(options.slice_height, options.res_y))};
}

Slice WholePage(PDFDoc* doc, const Options& options) {
  const pdfread::PagePixels size = pdfread::WholePagePixels(doc, options.from, options.res_x, options.res_y);
  return {0, 0, size.width, size.height};
}

// The character collections of Chinese, Japanese and Korean, whose codes name ideographs and kana.
constexpr std::string_view kCjkCollections[] = {"Adobe-Japan1", "Adobe-Japan2", "Adobe-GB1",
                                                "Adobe-CNS1",   "Adobe-Korea1", "Adobe-KR"};

// Whether a font's codes stand for the characters of a Chinese, Japanese or Korean collection. The renderer finds
// a font of the collection's script for it itself; a stand-in chosen by the font's Latin widths has none of its
// glyphs, and the page showed an empty box for every character.
bool OfCjkCollection(const GfxFont& font) {
  if (!font.isCIDFont()) return false;
  const GooString* collection = static_cast<const GfxCIDFont&>(font).getCollection();
  return collection && std::ranges::find(kCjkCollections, collection->toStr()) != std::end(kCjkCollections);
}

// Asks the library for an installed font to stand in for each font that the page names without carrying it, and
// lets the renderer take the file that it names. The renderer fits a substitute's glyphs to the widths that the file
// states, so the scales are not needed here.
void SubstituteMissingFonts(PDFDoc* doc, int page_number) {
  const VornFontSubstProc substitute = State().callbacks.fontSubst;
  if (!substitute) return;
  for (const std::shared_ptr<GfxFont>& font : pdfread::PageFonts(doc, page_number)) {
    Ref embedded;
    if (!font || !font->getName() || font->getEmbeddedFontID(&embedded) || OfCjkCollection(*font)) continue;
    std::array<char, kVornSubstituteFileBytes> file{};
    double x_scale = 1.0, y_scale = 1.0;
    if (substitute(font->getName()->c_str(), file.data(), &x_scale, &y_scale) != 1 || !file[0]) continue;
    file.back() = 0;
    const GooString name(*font->getName());
    const GooString path(file.data());
    globalParams->addFontFile(&name, &path);
  }
}

// Poppler decodes a JBIG2 picture whole before it hands over the picture's first row. A picture whose data declares a
// larger page than the picture, or regions larger than that page, is not drawn, nor one that is far larger than the
// largest page that the settings let the library draw: it could only be shown reduced, and a few bytes of such a
// picture took seconds and gigabytes to decode for that.
bool UndrawableJbig2(Stream* str, int width, int height) {
  if (!str || str->getKind() != strJBIG2) return false;
  const int64_t most_across = sts_ImgMaxPixX, most_down = sts_ImgMaxPixY;
  if (most_across > 0 && most_down > 0 && int64_t{width} * height > kLargePictureExcess * most_across * most_down) {
    return true;
  }
  return pdfread::Jbig2ExceedsPicture(str, width, height);
}

// The samples of a JBIG2 picture as this library's own decoder gives them, in a stream that Poppler reads as it reads
// its own decoding of the picture; the picture's stream itself where the decoder leaves the picture to Poppler. A
// picture that the decoder refuses is not drawn.
class Jbig2Samples {
 public:
  Jbig2Samples(Stream* str, int width, int height)
      : str_(str), picture_(pdfread::Jbig2PictureRows(str, width, height)) {
    if (picture_.outcome == pdfread::Jbig2Picture::Outcome::kDecoded) {
      decoded_.emplace(reinterpret_cast<const char*>(picture_.rows.data()), 0,
                       static_cast<Goffset>(picture_.rows.size()), Object(objNull));
    }
  }
  Stream* Get() { return decoded_ ? &*decoded_ : str_; }
  bool Refused() const { return picture_.outcome == pdfread::Jbig2Picture::Outcome::kRefused; }

 private:
  Stream* str_;
  pdfread::Jbig2Picture picture_;
  std::optional<MemStream> decoded_;
};

// Whether a colour space is a label of gray: device gray, calibrated gray, or a colour profile of one component.
bool IsGraySpace(const GfxColorSpace& space) {
  switch (space.getMode()) {
    case csDeviceGray:
    case csCalGray: return true;
    case csICCBased: return space.getNComps() == 1;
    default: return false;
  }
}

// A picture of calibrated gray or of a gray profile, as many gray scans are labelled, is taken as the gray levels
// that its samples hold, as a gray image file is: converted to colour through its white point it would come out
// tinted, and a gray page with it in colour; through its profile's tone curve every middle gray came out lighter,
// and thin strokes faded.
std::unique_ptr<GfxImageColorMap> DeviceGrayInPlaceOf(GfxImageColorMap* colours) {
  if (!colours) return nullptr;
  const GfxColorSpaceMode mode = colours->getColorSpace()->getMode();
  if (mode == csDeviceGray || !IsGraySpace(*colours->getColorSpace())) return nullptr;
  Object decode(new Array(nullptr));
  decode.arrayAdd(Object(colours->getDecodeLow(0)));
  decode.arrayAdd(Object(colours->getDecodeHigh(0)));
  auto gray = std::make_unique<GfxImageColorMap>(colours->getBits(), &decode, new GfxDeviceGrayColorSpace());
  return gray->isOk() ? std::move(gray) : nullptr;
}

bool WantsReduction(const GfxState* state, int width, int height, const GfxImageColorMap* colours,
                    const int* mask_colours, int longest_side) {
  if (mask_colours || !colours || !colours->useRGBLine()) return false;
  return FarLargerThanItsPlace(state, width, height, longest_side);
}

// A picture as Splash is handed it. A picture far larger than its place is replaced by its reduction, whose pixels,
// stream and colours it then holds.
struct Picture {
  Stream* stream;
  int width, height;
  GfxImageColorMap* colours;
  bool reduced = false;
  std::vector<uint8_t> pixels;
  std::unique_ptr<MemStream> reduced_stream;
  std::unique_ptr<GfxImageColorMap> reduced_colours;

  // Takes `bytes`, of `components` bytes a pixel, as the picture.
  void Become(std::vector<uint8_t> bytes, int new_width, int new_height, int components) {
    pixels = std::move(bytes);
    width = new_width, height = new_height;
    reduced_stream = std::make_unique<MemStream>(reinterpret_cast<const char*>(pixels.data()), 0,
                                                 static_cast<Goffset>(pixels.size()), Object(objNull));
    stream = reduced_stream.get();
    Object no_decode(objNull);
    GfxColorSpace* space =
        components == 1 ? static_cast<GfxColorSpace*>(new GfxDeviceGrayColorSpace()) : new GfxDeviceRGBColorSpace();
    reduced_colours = std::make_unique<GfxImageColorMap>(8, &no_decode, space);
    colours = reduced_colours.get();
    reduced = true;
  }
};

// Reduces the picture when it is far larger than its place; false when the job was told to stop. A gray picture, as a
// soft mask is, stays gray.
bool ReduceWhenFarLarger(GfxState* state, int longest_side, Picture& picture) {
  if (!WantsReduction(state, picture.width, picture.height, picture.colours, nullptr, longest_side)) return true;
  const bool gray = picture.colours->getColorSpace()->getMode() == csDeviceGray;
  std::optional<ReducedPicture> reduced =
      Reduce(state, picture.stream, picture.width, picture.height, picture.colours, longest_side, StopAsked);
  if (!reduced) return false;
  if (!gray) {
    picture.Become(std::move(reduced->rgb), reduced->width, reduced->height, 3);
    return true;
  }
  std::vector<uint8_t> levels(reduced->rgb.size() / 3);
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = reduced->rgb[3 * i];
  picture.Become(std::move(levels), reduced->width, reduced->height, 1);
  return true;
}

// The share of each pixel of its place that a stencil paints, 0 to 255: a sample of 0 paints, unless the stencil is
// inverted. Nothing when the job was told to stop.
std::optional<Picture> ReducedCoverage(GfxState* state, Stream* str, int width, int height, bool invert,
                                       int longest_side) {
  Object no_decode(objNull);
  GfxImageColorMap samples(1, &no_decode, new GfxDeviceGrayColorSpace());
  const std::optional<ReducedPicture> reduced = Reduce(state, str, width, height, &samples, longest_side, StopAsked);
  if (!reduced) return std::nullopt;
  // A painting sample comes out of the gray picture black.
  std::vector<uint8_t> coverage(reduced->rgb.size() / 3);
  for (size_t i = 0; i < coverage.size(); ++i) {
    const uint8_t gray = reduced->rgb[3 * i];
    coverage[i] = invert ? gray : UINT8_MAX - gray;
  }
  Picture picture{str, width, height, nullptr};
  picture.Become(std::move(coverage), reduced->width, reduced->height, 1);
  return picture;
}

// The coverages of the stencils that a job reduced. A job draws a page that has text twice, the second time without
// its text for the background, and each drawing of a stencil far larger than its place would read all of its data
// again; a stencil of 33,600 pixels a side took seconds for each. What is kept stays within the size of the page.
class ReducedStencils {
 public:
  // A stencil drawn from the same object, at the same size, comes out the same.
  struct Key {
    int object, generation;
    int width, height;
    bool invert;
    std::pair<int, int> placed;
    auto operator<=>(const Key&) const = default;
  };

  static std::optional<Key> KeyOf(Object* ref, const GfxState* state, int width, int height, bool invert,
                                  int longest_side) {
    if (!ref || !ref->isRef()) return std::nullopt;
    const Ref object = ref->getRef();
    return Key{object.num, object.gen, width, height, invert, PlacedSize(state, longest_side)};
  }

  std::optional<Picture> Find(const Key& key) const {
    const auto found = kept_.find(key);
    if (found == kept_.end()) return std::nullopt;
    Picture picture{nullptr, 0, 0, nullptr};
    picture.Become(found->second.pixels, found->second.width, found->second.height, 1);
    return picture;
  }

  void Keep(const Key& key, const Picture& coverage, int64_t page_pixels) {
    if (kept_bytes_ + static_cast<int64_t>(coverage.pixels.size()) > page_pixels) return;
    kept_bytes_ += static_cast<int64_t>(coverage.pixels.size());
    kept_.emplace(key, Coverage{coverage.width, coverage.height, coverage.pixels});
  }

 private:
  struct Coverage {
    int width, height;
    std::vector<uint8_t> pixels;
  };
  std::map<Key, Coverage> kept_;
  int64_t kept_bytes_ = 0;
};

// The pixels of a page as they stand when its first text is drawn, before the paper is laid under them: colour, how
// much of each pixel is covered, how many marks made them, and which of those were shadings that Splash declined, so
// that the page drew them as fills of its own.
struct Underlay {
  int width = 0, height = 0;
  std::vector<uint8_t> colour, coverage;
  int64_t marks = 0;
  std::vector<int64_t> declined_shadings;
};

// Glyphs that a string draws again and again on a few spots, as a font without widths stacks a string's letters:
// each drawing in one colour moves the pixels under it only toward that colour and full cover, so that where the
// drawings of a stretch of the run left the page as it was, each of them would leave it so again, and drawing three
// hundred thousand of them took seconds. The pixels that the run's glyphs cover are compared at the 16th drawing of
// such a run and at every doubling of the count after it; once they are as they were at the comparison before, the
// drawings made since are not made again. Only the glyphs' boxes are compared, not the page: a string of sixteen
// stacked glyphs costs the copy of a few letters, where a copy of the page for each such string held a file of a few
// thousand of them for minutes. Anything but a glyph drawn in between (another mark, a clip, a saved or restored
// state, a group, a string's end) starts over, as do a change of font, colour or matrix, a glyph in a transparency
// group (where a knockout group replaces pixels rather than moving them one way), and a run of more than a few places
// and glyphs.
class GlyphRepeats {
 public:
  // Whether this drawing would leave the page as it is.
  bool Settled(GfxState* state, double x, double y, CharCode code, bool in_group) {
    const Drawing drawing{x, y, code};
    const Style style = StyleOf(state);
    if (in_group || !style.repeatable || !(style == style_)) {
      Forget();
      style_ = style;
    }
    if (!style_.repeatable) return false;
    if (settled_) {
      if (std::ranges::find(unchanging_, drawing) != unchanging_.end()) return true;
      Forget();
      style_ = style;
    }
    if (std::ranges::find(since_, drawing) == since_.end()) {
      if (since_.size() == kMostDrawings) {
        Forget();
        style_ = style;
      }
      since_.push_back(drawing);
    }
    ++count_;
    return false;
  }

  // After a drawing of the run by `device`: at a comparison the boxes of the glyphs drawn since the one before join
  // the run's, and the pixels within it are compared with those of the comparison before.
  void Drawn(SplashOutputDev& device) {
    if (!style_.repeatable) return;
    SplashBitmap* bitmap = device.getBitmap();
    if (!bitmap || bitmap->getRowSize() <= 0) {
      Forget();
      return;
    }
    if (count_ < kFirstComparison || !std::has_single_bit(count_)) return;
    for (const Drawing& drawing : since_) {
      const std::optional<Box> box = GlyphBox(device, drawing);
      // A glyph whose place Splash cannot tell is drawn as every other glyph is.
      if (!box) return Forget();
      box_ = box_.Joined(box->Within(bitmap->getWidth(), bitmap->getHeight()));
    }
    if (compared_ && box_ == compared_box_ && Same(*bitmap)) {
      settled_ = true;
      unchanging_ = std::move(since_);
      Release();
    } else {
      Copy(*bitmap);
      compared_box_ = box_;
      compared_ = true;
    }
    since_.clear();
  }

  void Forget() {
    style_ = {};
    since_.clear();
    unchanging_.clear();
    count_ = 0;
    settled_ = false;
    box_ = {};
    Release();
  }

 private:
  static constexpr uint64_t kFirstComparison = 16;
  static constexpr size_t kMostDrawings = 8;

  struct Drawing {
    double x = 0, y = 0;
    CharCode code = 0;
    bool operator==(const Drawing&) const = default;
  };
  // What the glyphs of a run share: all that decides their pixels but their places and codes.
  struct Style {
    bool repeatable = false;
    const GfxFont* font = nullptr;
    double size = 0, scaling = 0, opacity = 0;
    std::array<double, 6> text{}, ctm{};
    std::array<int, 3> colour{};
    const GfxColorSpace* space = nullptr;
    bool operator==(const Style&) const = default;
  };
  // Pixels from left to right and from top to bottom, the ends excluded; empty when either end is not past the start.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    Box Joined(const Box& other) const {
      if (other.Empty()) return *this;
      if (Empty()) return other;
      return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
              std::max(bottom, other.bottom)};
    }
    Box Within(int width, int height) const {
      const Box clipped{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
      return clipped.Empty() ? Box{} : clipped;
    }
    bool operator==(const Box&) const = default;
  };

  static Style StyleOf(GfxState* state) {
    Style style;
    // Only glyphs filled in one plain colour, neither stroked nor added to a clip, in the normal blend.
    style.repeatable = state->getRender() == 0 && state->getBlendMode() == gfxBlendNormal && state->getFont() &&
                       !state->getFillOverprint() && !state->getFillPattern();
    if (!style.repeatable) return style;
    style.font = state->getFont().get();
    style.size = state->getFontSize();
    style.scaling = state->getHorizScaling();
    style.opacity = state->getFillOpacity();
    std::copy_n(state->getTextMat(), 6, style.text.begin());
    std::copy_n(state->getCTM(), 6, style.ctm.begin());
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    style.colour = {rgb.r, rgb.g, rgb.b};
    style.space = state->getFillColorSpace();
    return style;
  }

  // The pixels that a glyph drawn at the drawing's place covers: the box of its bitmap, placed where Splash places it
  // when it fills the glyph; none without the drawing's matrix or where the place lies beyond the pixels' range.
  static std::optional<Box> GlyphBox(SplashOutputDev& device, const Drawing& drawing) {
    constexpr int kAll = std::numeric_limits<int>::max();
    SplashFont* font = device.getCurrentFont();
    Splash* splash = device.getSplash();
    if (!splash || !splash->getMatrix()) return std::nullopt;
    if (!font) return Box{};  // Splash draws no glyph without a font
    const SplashCoord* matrix = splash->getMatrix();
    const SplashCoord x = drawing.x * matrix[0] + drawing.y * matrix[2] + matrix[4];
    const SplashCoord y = drawing.x * matrix[1] + drawing.y * matrix[3] + matrix[5];
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kAll / 2 || std::abs(y) > kAll / 2) {
      return std::nullopt;
    }
    const int x0 = splashFloor(x), y0 = splashFloor(y);
    const int x_fraction = splashFloor((x - x0) * splashFontFraction);
    const int y_fraction = splashFloor((y - y0) * splashFontFraction);
    SplashGlyphBitmap glyph{};
    SplashClipResult clipped = splashClipAllInside;
    if (!font->getGlyph(static_cast<int>(drawing.code), x_fraction, y_fraction, &glyph, x0, y0, splash->getClip(),
                        &clipped)) {
      return Box{};
    }
    if (glyph.freeData) gfree(glyph.data);
    const int64_t left = int64_t{x0} - glyph.x, top = int64_t{y0} - glyph.y;
    const auto bounded = [](int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -kAll, kAll)); };
    return Box{bounded(left), bounded(top), bounded(left + std::max(glyph.w, 0)), bounded(top + std::max(glyph.h, 0))};
  }

  static int64_t BitsPerPixel(SplashColorMode mode) {
    switch (mode) {
      case splashModeMono1: return 1;
      case splashModeMono8: return 8;
      case splashModeRGB8:
      case splashModeBGR8: return 24;
      case splashModeXBGR8:
      case splashModeCMYK8: return 32;
      case splashModeDeviceN8: return 8 * (SPOT_NCOMPS + 4);
    }
    return 32 * 8;  // more than any mode's: the box then spans whole rows
  }

  // The bytes of each row of the box in the colour plane, and its pixels in the alpha plane.
  static std::pair<size_t, size_t> ColourBytes(const SplashBitmap& bitmap, const Box& box) {
    const SplashColorMode mode = const_cast<SplashBitmap&>(bitmap).getMode();
    const int64_t bits = BitsPerPixel(mode);
    const size_t first = static_cast<size_t>(box.left * bits / 8);
    const size_t end = std::min(static_cast<size_t>((box.right * bits + 7) / 8),
                                static_cast<size_t>(const_cast<SplashBitmap&>(bitmap).getRowSize()));
    return {first, std::max(end, first)};
  }

  template <typename Visit>
  void EachRow(SplashBitmap& bitmap, Visit visit) const {
    const auto [first, end] = ColourBytes(bitmap, box_);
    const size_t row_size = static_cast<size_t>(bitmap.getRowSize());
    const size_t width = static_cast<size_t>(bitmap.getWidth());
    for (int y = box_.top; y < box_.bottom; ++y) {
      const unsigned char* colour = bitmap.getDataPtr() + row_size * y;
      const unsigned char* alpha = bitmap.getAlphaPtr() ? bitmap.getAlphaPtr() + width * y : nullptr;
      visit(std::span<const unsigned char>(colour + first, colour + end),
            alpha ? std::span<const unsigned char>(alpha + box_.left, alpha + box_.right)
                  : std::span<const unsigned char>());
    }
  }

  void Copy(SplashBitmap& bitmap) {
    colour_.clear();
    alpha_.clear();
    EachRow(bitmap, [&](std::span<const unsigned char> colour, std::span<const unsigned char> alpha) {
      colour_.insert(colour_.end(), colour.begin(), colour.end());
      alpha_.insert(alpha_.end(), alpha.begin(), alpha.end());
    });
  }

  bool Same(SplashBitmap& bitmap) const {
    bool same = true;
    size_t colour_at = 0, alpha_at = 0;
    EachRow(bitmap, [&](std::span<const unsigned char> colour, std::span<const unsigned char> alpha) {
      same = same && colour_at + colour.size() <= colour_.size() && alpha_at + alpha.size() <= alpha_.size() &&
             std::ranges::equal(colour, std::span(colour_).subspan(colour_at, colour.size())) &&
             std::ranges::equal(alpha, std::span(alpha_).subspan(alpha_at, alpha.size()));
      colour_at += colour.size();
      alpha_at += alpha.size();
    });
    return same && colour_at == colour_.size() && alpha_at == alpha_.size();
  }

  void Release() {
    compared_ = false;
    compared_box_ = {};
    std::vector<unsigned char>().swap(colour_);
    std::vector<unsigned char>().swap(alpha_);
  }

  Style style_;
  std::vector<Drawing> since_;       // the drawings since the last comparison
  std::vector<Drawing> unchanging_;  // those that left the page as it was, once settled
  uint64_t count_ = 0;
  bool settled_ = false;
  bool compared_ = false;
  Box box_;                                    // the pixels that the run's glyphs cover
  Box compared_box_;                           // those at the last comparison
  std::vector<unsigned char> colour_, alpha_;  // the pixels within it at the last comparison
};

// A renderer that interpolates the pictures that the page scales noticeably, when the job asks for it, and reduces
// the pictures that are far larger than their place.
//
// Until a page's first text, a drawing of the page without its text makes the same marks as a drawing of the whole
// page. The pass without text keeps its pixels as they stand at that point, when the point lies on the page itself
// (outside transparency groups and soft masks, after no tiling pattern); the whole page then starts from those
// pixels, leaves out the marks that made them and draws the rest, without drawing the marks before the text twice.
class ResamplingOutputDev : public SplashOutputDev {
 public:
  ResamplingOutputDev(SplashColorPtr paper, const Options& options, ReducedStencils& stencils,
                      Underlay* underlay = nullptr)
      : SplashOutputDev(splashModeRGB8, 4, false, paper), options_(options), stencils_(stencils), underlay_(underlay) {}

  void KeepUnderlay() { keep_underlay_ = true; }
  // With an underlay, the page starts as those pixels, before the paper is laid under them, so that the paper is laid
  // under the whole page once, as in a single pass.
  void startPage(int page_number, GfxState* state, XRef* xref) override {
    repeats_.Forget();
    SplashOutputDev::startPage(page_number, state, xref);
    if (!underlay_) return;
    SplashBitmap* bitmap = getBitmap();
    if (!bitmap || !bitmap->getAlphaPtr() || bitmap->getWidth() != underlay_->width ||
        bitmap->getHeight() != underlay_->height) {
      underlay_fits_ = false;
      return;
    }
    const size_t row_bytes = static_cast<size_t>(underlay_->width) * 3;
    for (int y = 0; y < underlay_->height; ++y) {
      std::memcpy(bitmap->getDataPtr() + static_cast<size_t>(y) * bitmap->getRowSize(),
                  underlay_->colour.data() + y * row_bytes, row_bytes);
    }
    std::memcpy(bitmap->getAlphaPtr(), underlay_->coverage.data(), underlay_->coverage.size());
    marks_to_skip_ = underlay_->marks;
    declined_to_skip_ = std::move(underlay_->declined_shadings);
    // The pixels now live in the bitmap: one page-sized copy less while the rest is drawn.
    *underlay_ = {};
  }
  bool UnderlayFits() const { return underlay_fits_; }
  Underlay TakeUnderlay() { return std::move(kept_); }

  // A dash pattern whose dashes and gaps are shorter than a pixel cannot be seen as dashes, and Splash cuts the path
  // into every one of them first: a line dashed a hundred-thousandth of a point took gigabytes. Such a line is drawn
  // whole.
  void stroke(GfxState* state) override {
    if (!Mark()) return;
    if (!DashedFinerThanPixels(state)) return SplashOutputDev::stroke(state);
    double start = 0;
    std::vector<double> dash = state->getLineDash(&start);
    state->setLineDash({}, 0);
    updateLineDash(state);
    SplashOutputDev::stroke(state);
    state->setLineDash(std::move(dash), start);
    updateLineDash(state);
  }
  void fill(GfxState* state) override {
    if (Mark()) SplashOutputDev::fill(state);
  }
  void eoFill(GfxState* state) override {
    if (Mark()) SplashOutputDev::eoFill(state);
  }
  bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override {
    return ShadedFill([&] { return SplashOutputDev::functionShadedFill(state, shading); });
  }
  bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double t_min, double t_max) override {
    return ShadedFill([&] { return SplashOutputDev::axialShadedFill(state, shading, t_min, t_max); });
  }
  bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double t_min, double t_max) override {
    return ShadedFill([&] { return SplashOutputDev::radialShadedFill(state, shading, t_min, t_max); });
  }
  bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override {
    return ShadedFill([&] { return SplashOutputDev::gouraudTriangleShadedFill(state, shading); });
  }
  // A transparency group, or a soft mask, is one mark: left out with what is drawn in it, or drawn whole. The group of
  // a soft mask is a form drawn inside the drawing, as a form that draws forms is, and counts as one.
  void beginTransparencyGroup(GfxState* state, const double* box, GfxColorSpace* blending_space, bool isolated,
                              bool knockout, bool for_soft_mask) override {
    if (for_soft_mask) nesting_.SoftMaskBegun();
    const bool drawn = Mark();
    groups_drawn_.push_back(drawn);
    if (drawn) SplashOutputDev::beginTransparencyGroup(state, box, blending_space, isolated, knockout, for_soft_mask);
  }
  void endTransparencyGroup(GfxState* state) override {
    repeats_.Forget();
    if (GroupDrawn()) SplashOutputDev::endTransparencyGroup(state);
  }
  void paintTransparencyGroup(GfxState* state, const double* box) override {
    repeats_.Forget();
    const bool drawn = GroupDrawn();
    if (!groups_drawn_.empty()) groups_drawn_.pop_back();
    if (drawn) SplashOutputDev::paintTransparencyGroup(state, box);
  }
  // A soft mask is made from a group of its own, which it ends in place of painting it.
  void setSoftMask(GfxState* state, const double* box, bool alpha, Function* transfer, GfxColor* backdrop) override {
    repeats_.Forget();
    nesting_.SoftMaskEnded();
    const bool drawn = GroupDrawn();
    if (!groups_drawn_.empty()) groups_drawn_.pop_back();
    if (drawn) SplashOutputDev::setSoftMask(state, box, alpha, transfer, backdrop);
  }
  void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                bool inline_image, double* base_matrix) override {
    image_mask_drawn_ = Mark();
    if (!image_mask_drawn_) return;
    const MarkInside inside(*this);
    // The pattern fills the picture's place through the mask: a JBIG2 mask that is not drawn masks all of it away, as
    // a mask of a single pixel that paints nothing.
    const bool undrawable = UndrawableJbig2(str, width, height);
    std::optional<Jbig2Samples> samples;
    if (!undrawable) samples.emplace(str, width, height);
    if (undrawable || samples->Refused()) {
      const char paints_nothing = invert ? 0x00 : static_cast<char>(0xFF);
      MemStream nothing(&paints_nothing, 0, 1, Object(objNull));
      SplashOutputDev::setSoftMaskFromImageMask(state, nullptr, &nothing, 1, 1, invert, inline_image, base_matrix);
      return;
    }
    SplashOutputDev::setSoftMaskFromImageMask(state, ref, samples->Get(), width, height, invert, inline_image,
                                              base_matrix);
  }
  void unsetSoftMaskFromImageMask(GfxState* state, double* base_matrix) override {
    repeats_.Forget();
    if (image_mask_drawn_) SplashOutputDev::unsetSoftMaskFromImageMask(state, base_matrix);
  }

  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                 bool interpolate, const int* maskColors, bool inlineImg) override {
    if (!Mark() || StopAsked(nullptr) || UndrawableJbig2(str, width, height)) return;
    const MarkInside inside(*this);
    Jbig2Samples samples(str, width, height);
    if (samples.Refused()) return;
    str = samples.Get();
    const std::unique_ptr<GfxImageColorMap> gray = DeviceGrayInPlaceOf(colorMap);
    if (gray) colorMap = gray.get();
    const int longest_side = std::max(getBitmapWidth(), getBitmapHeight());
    if (WantsReduction(state, width, height, colorMap, maskColors, longest_side)) {
      const std::optional<ReducedPicture> reduced =
          Reduce(state, str, width, height, colorMap, longest_side, StopAsked);
      if (!reduced) return;
      MemStream pixels(reinterpret_cast<const char*>(reduced->rgb.data()), 0, static_cast<Goffset>(reduced->rgb.size()),
                       Object(objNull));
      Object no_decode(objNull);
      GfxImageColorMap rgb(8, &no_decode, new GfxDeviceRGBColorSpace());
      SplashOutputDev::drawImage(state, nullptr, &pixels, reduced->width, reduced->height, &rgb, true, nullptr, false);
      return;
    }
    SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, Smoothed(state, width, interpolate),
                               maskColors, inlineImg);
  }
  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
                     bool inlineImg) override {
    if (!Mark() || StopAsked(nullptr) || UndrawableJbig2(str, width, height)) return;
    const MarkInside inside(*this);
    Jbig2Samples samples(str, width, height);
    if (samples.Refused()) return;
    str = samples.Get();
    const int longest_side = std::max(getBitmapWidth(), getBitmapHeight());
    if (FarLargerThanItsPlace(state, width, height, longest_side)) {
      DrawReducedStencil(state, ref, str, width, height, invert, longest_side);
      return;
    }
    SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, Smoothed(state, width, interpolate),
                                   inlineImg);
  }
  // Text is drawn glyph by glyph, and a Type 3 character as a glyph procedure of its own. A glyph of invisible text, as
  // a scan's text layer is, draws nothing.
  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                CharCode code, int nBytes, const Unicode* u, int uLen) override {
    if (state->getRender() != pdfread::kRenderInvisible) TextDrawn();
    if (repeats_.Settled(state, x - originX, y - originY, code, !groups_drawn_.empty())) return;
    SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    repeats_.Drawn(*this);
  }
  bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u,
                      int uLen) override {
    repeats_.Forget();
    TextDrawn();
    return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
  }
  void beginString(GfxState* state, const GooString* text) override {
    repeats_.Forget();
    SplashOutputDev::beginString(state, text);
  }
  void endString(GfxState* state) override {
    repeats_.Forget();
    SplashOutputDev::endString(state);
  }
  void clipToStrokePath(GfxState* state) override {
    repeats_.Forget();
    SplashOutputDev::clipToStrokePath(state);
  }
  void clearSoftMask(GfxState* state) override {
    repeats_.Forget();
    SplashOutputDev::clearSoftMask(state);
  }
  bool DrewText() const { return drew_text_; }

  // Splash keeps every crossing of a clip path with every row of pixels that it spans: 3 MB of a hundred thousand
  // triangles took gigabytes and minutes. A path that crosses the rows more often than the page has pixels holds more
  // detail than the page can show, and clips to its bounds instead.
  bool ClippedToBounds(GfxState* state) {
    const GfxPath* path = state->getPath();
    double crossings = 0;
    double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
      const GfxSubpath* subpath = path->getSubpath(i);
      double last_y = 0;
      for (int point = 0; point < subpath->getNumPoints(); ++point) {
        double x = 0, y = 0;
        state->transform(subpath->getX(point), subpath->getY(point), &x, &y);
        if (point > 0) crossings += std::abs(y - last_y) + 1;
        last_y = y;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (crossings <= static_cast<double>(getBitmapWidth()) * getBitmapHeight()) return false;
    getSplash()->clipToRect(left, top, right, bottom);
    return true;
  }

  // A picture or its mask far larger than its place is reduced first, as a picture alone is.
  void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                           bool interpolate, Stream* maskStr, int maskWidth, int maskHeight,
                           GfxImageColorMap* maskColorMap, bool maskInterpolate) override {
    if (!Mark() || StopAsked(nullptr) || UndrawableJbig2(str, width, height) ||
        UndrawableJbig2(maskStr, maskWidth, maskHeight)) {
      return;
    }
    const MarkInside inside(*this);
    Jbig2Samples samples(str, width, height), mask_samples(maskStr, maskWidth, maskHeight);
    if (samples.Refused() || mask_samples.Refused()) return;
    const int longest_side = std::max(getBitmapWidth(), getBitmapHeight());
    Picture picture{samples.Get(), width, height, colorMap},
        mask{mask_samples.Get(), maskWidth, maskHeight, maskColorMap};
    if (!ReduceWhenFarLarger(state, longest_side, picture) || !ReduceWhenFarLarger(state, longest_side, mask)) return;
    DrawSoftMasked(state, ref, picture, interpolate, mask, maskInterpolate);
  }
  void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                       bool interpolate, Stream* maskStr, int maskWidth, int maskHeight, bool maskInvert,
                       bool maskInterpolate) override {
    if (!Mark() || StopAsked(nullptr) || UndrawableJbig2(str, width, height) ||
        UndrawableJbig2(maskStr, maskWidth, maskHeight)) {
      return;
    }
    const MarkInside inside(*this);
    Jbig2Samples samples(str, width, height), mask_samples(maskStr, maskWidth, maskHeight);
    if (samples.Refused() || mask_samples.Refused()) return;
    maskStr = mask_samples.Get();
    const int longest_side = std::max(getBitmapWidth(), getBitmapHeight());
    Picture picture{samples.Get(), width, height, colorMap};
    if (!ReduceWhenFarLarger(state, longest_side, picture)) return;
    if (FarLargerThanItsPlace(state, maskWidth, maskHeight, longest_side)) {
      const std::optional<Picture> coverage =
          ReducedCoverage(state, maskStr, maskWidth, maskHeight, maskInvert, longest_side);
      if (coverage) DrawSoftMasked(state, ref, picture, interpolate, *coverage, true);
      return;
    }
    SplashOutputDev::drawMaskedImage(state, picture.reduced ? nullptr : ref, picture.stream, picture.width,
                                     picture.height, picture.colours, interpolate || picture.reduced, maskStr,
                                     maskWidth, maskHeight, maskInvert, maskInterpolate);
  }
  // A pattern of more tiles than the page has pixels is left out.
  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern, const double* matrix,
                         int x0, int y0, int x1, int y1, double x_step, double y_step) override {
    if (!Mark()) return true;
    tiled_ = true;
    const MarkInside inside(*this);
    if (pdfread::MoreTilesThanPixels(x0, y0, x1, y1, static_cast<double>(getBitmapWidth()) * getBitmapHeight()) ||
        tiles_.LeaveOut(nesting_.Depth(), (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0))) {
      return true;
    }
    const bool tiled =
        SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, matrix, x0, y0, x1, y1, x_step, y_step);
    if (!tiled) tiles_.TiledOneByOne(nesting_.Depth());
    return tiled;
  }
  void clip(GfxState* state) override {
    repeats_.Forget();
    if (!ClippedToBounds(state)) SplashOutputDev::clip(state);
  }
  void eoClip(GfxState* state) override {
    repeats_.Forget();
    if (!ClippedToBounds(state)) SplashOutputDev::eoClip(state);
  }
  void saveState(GfxState* state) override {
    repeats_.Forget();
    nesting_.Saved();
    SplashOutputDev::saveState(state);
  }
  void restoreState(GfxState* state) override {
    repeats_.Forget();
    nesting_.Restored();
    SplashOutputDev::restoreState(state);
  }
  void beginForm(Ref id) override {
    repeats_.Forget();
    nesting_.FormBegun();
    SplashOutputDev::beginForm(id);
  }
  void endForm(Ref id) override {
    repeats_.Forget();
    nesting_.FormEnded();
    SplashOutputDev::endForm(id);
  }
  void beginMarkedContent(const char* name, Dict* properties) override {
    nesting_.MarkBegun();
    SplashOutputDev::beginMarkedContent(name, properties);
  }
  void endMarkedContent(GfxState* state) override {
    nesting_.MarkEnded();
    SplashOutputDev::endMarkedContent(state);
  }

  const pdfread::StateNesting& Nesting() const { return nesting_; }

 private:
  // Counts a mark other than text; false for the marks that the underlay already holds. A mark that Splash draws by
  // way of others, as a picture with a finer stencil is drawn as a softly masked one or a tile by the marks of its
  // pattern, is one mark: the marks inside it are drawn with it or left out with it, and are not counted.
  bool Mark() {
    repeats_.Forget();
    if (marks_inside_ > 0) return true;
    ++marks_;
    return marks_ > marks_to_skip_;
  }
  class MarkInside {
   public:
    explicit MarkInside(ResamplingOutputDev& device) : device_(device) { ++device_.marks_inside_; }
    ~MarkInside() { --device_.marks_inside_; }
    MarkInside(const MarkInside&) = delete;
    MarkInside& operator=(const MarkInside&) = delete;

   private:
    ResamplingOutputDev& device_;
  };
  // A shading that Splash declines the page draws as many small fills of its own, each a mark. A shading left out
  // answers as it did when it was drawn, so that the fills after it are counted alike.
  template <class Draw>
  bool ShadedFill(Draw draw) {
    if (!Mark()) return !std::ranges::binary_search(declined_to_skip_, marks_);
    const bool outermost = marks_inside_ == 0;
    const MarkInside inside(*this);
    const bool drawn = draw();
    if (!drawn && outermost && !drew_text_) declined_shadings_.push_back(marks_);
    return drawn;
  }
  bool GroupDrawn() const { return groups_drawn_.empty() || groups_drawn_.back(); }
  // At the first text, the pass without text keeps its pixels when they are the page's own.
  void TextDrawn() {
    if (drew_text_) return;
    drew_text_ = true;
    SplashBitmap* bitmap = getBitmap();
    if (!keep_underlay_ || tiled_ || !groups_drawn_.empty() || !getSplash() || getSplash()->getSoftMask() || !bitmap ||
        !bitmap->getAlphaPtr()) {
      return;
    }
    kept_.width = bitmap->getWidth();
    kept_.height = bitmap->getHeight();
    kept_.marks = marks_;
    kept_.declined_shadings = declined_shadings_;
    const size_t row_bytes = static_cast<size_t>(kept_.width) * 3;
    kept_.colour.resize(row_bytes * kept_.height);
    for (int y = 0; y < kept_.height; ++y) {
      std::memcpy(kept_.colour.data() + y * row_bytes,
                  bitmap->getDataPtr() + static_cast<size_t>(y) * bitmap->getRowSize(), row_bytes);
    }
    kept_.coverage.assign(bitmap->getAlphaPtr(),
                          bitmap->getAlphaPtr() + static_cast<size_t>(kept_.width) * kept_.height);
  }

  bool Smoothed(const GfxState* state, int width, bool asked) const {
    if (asked || !options_.resample || width <= 0) return asked;
    const double* matrix = state->getCTM();
    const double scale = std::hypot(matrix[0], matrix[1]) / width;
    return std::abs(scale - 1) > options_.resample_limit;
  }

  // A stencil far larger than its place is reduced to the share of each pixel that it paints, with which the fill
  // colour is laid on.
  void DrawReducedStencil(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                          int longest_side) {
    const std::optional<ReducedStencils::Key> key =
        ReducedStencils::KeyOf(ref, state, width, height, invert, longest_side);
    std::optional<Picture> coverage = key ? stencils_.Find(*key) : std::nullopt;
    if (!coverage) {
      coverage = ReducedCoverage(state, str, width, height, invert, longest_side);
      if (!coverage) return;
      if (key) stencils_.Keep(*key, *coverage, static_cast<int64_t>(getBitmapWidth()) * getBitmapHeight());
    }
    GfxRGB fill;
    state->getFillRGB(&fill);
    const uint8_t fill_bytes[3] = {colToByte(fill.r), colToByte(fill.g), colToByte(fill.b)};
    std::vector<uint8_t> paint(coverage->pixels.size() * 3);
    for (size_t i = 0; i < paint.size(); i += 3) std::copy_n(fill_bytes, 3, &paint[i]);
    Picture painted{nullptr, 0, 0, nullptr};
    painted.Become(std::move(paint), coverage->width, coverage->height, 3);
    DrawSoftMasked(state, nullptr, painted, true, *coverage, true);
  }

  void DrawSoftMasked(GfxState* state, Object* ref, const Picture& picture, bool interpolate, const Picture& mask,
                      bool mask_interpolate) {
    SplashOutputDev::drawSoftMaskedImage(state, picture.reduced ? nullptr : ref, picture.stream, picture.width,
                                         picture.height, picture.colours, interpolate || picture.reduced, mask.stream,
                                         mask.width, mask.height, mask.colours, mask_interpolate || mask.reduced);
  }

  static bool DashedFinerThanPixels(GfxState* state) {
    double start = 0;
    const std::vector<double>& dash = state->getLineDash(&start);
    if (dash.empty()) return false;
    double period = 0;
    for (const double length : dash) period += std::abs(length);
    const double* matrix = state->getCTM();
    const double pixels_per_unit = std::sqrt(std::abs(matrix[0] * matrix[3] - matrix[1] * matrix[2]));
    return period * pixels_per_unit < static_cast<double>(dash.size());
  }

  const Options& options_;
  ReducedStencils& stencils_;
  Underlay* underlay_;
  bool underlay_fits_ = true;
  bool keep_underlay_ = false;
  Underlay kept_;
  bool drew_text_ = false;
  int64_t marks_ = 0, marks_to_skip_ = 0;
  int marks_inside_ = 0;                    // depth of the marks being drawn
  std::vector<int64_t> declined_shadings_;  // before the first text, in the order drawn
  std::vector<int64_t> declined_to_skip_;   // of the underlay's marks
  std::vector<bool> groups_drawn_;          // of the open transparency groups, whether each is drawn
  bool image_mask_drawn_ = true;
  bool tiled_ = false;
  pdfread::StateNesting nesting_;
  pdfread::TileNesting tiles_;
  GlyphRepeats repeats_;
};

// A drawn page, whether any text was drawn on it, glyph or Type 3 character, and whether all of that text lies on top
// of the rest of the page.
struct DrawnPage {
  Raster raster;
  bool text = false;
  Underlay underlay;  // kept by a pass without text at its first text
};

// What one pass over the page draws.
enum class Pass {
  kWhole,    // everything
  kNoText,   // everything but the text: the page's background
  kResumed,  // everything after the marks that the underlay given holds
};

DrawnPage RenderPdfPage(PDFDoc* doc, const Options& options, Pass pass, ReducedStencils& stencils,
                        Underlay* underlay = nullptr) {
  SplashColor paper = {255, 255, 255};
  ResamplingOutputDev device(paper, options, stencils, pass == Pass::kResumed ? underlay : nullptr);
  if (pass == Pass::kNoText) device.KeepUnderlay();
  device.setEnableFreeType(options.freetype);
  device.setFontAntialias(options.smooth_glyphs);
  device.setVectorAntialias(true);
  if (pass == Pass::kNoText) device.setSkipText(true, true);
  device.startDoc(doc);
  const Slice slice = options.slice ? SliceOf(options, doc->getPageMediaHeight(options.from)) : WholePage(doc, options);
  if (pass != Pass::kNoText) SubstituteMissingFonts(doc, options.from);
  uint32_t annotations = options.annotations;
  pdfread::NestedAbortCheck abort{device.Nesting(), StopAsked};
  doc->displayPageSlice(&device, options.from, options.res_x, options.res_y, 0, true, false, false, slice.x, slice.y,
                        slice.width, slice.height, pdfread::NestedAbortCheck::Stop, &abort, DrawAnnotation,
                        &annotations);
  SplashBitmap* bitmap = device.getBitmap();
  if (!bitmap || !device.UnderlayFits()) return {};
  return {RasterOfSplash(device.takeBitmap()), device.DrewText(), device.TakeUnderlay()};
}

// A page and its background, the page without its text. A page whose text lies on top of all else is drawn once
// without its text, and its text is then drawn over a copy of that; any other page is drawn twice, whole and without
// text. A page that draws no visible text is its own background.
struct PageAndBackground {
  Raster page, background;
  bool text = false;
};

PageAndBackground RenderWithBackground(PDFDoc* doc, const Options& options, ReducedStencils& stencils) {
  // The fonts are substituted before the first pass, as a whole page's drawing would have them.
  SubstituteMissingFonts(doc, options.from);
  DrawnPage background = RenderPdfPage(doc, options, Pass::kNoText, stencils);
  if (!background.text || background.raster.Empty() || State().stopped) {
    return {.page = std::move(background.raster), .text = false};
  }
  DrawnPage page;
  if (!background.underlay.colour.empty()) {
    page = RenderPdfPage(doc, options, Pass::kResumed, stencils, &background.underlay);
  }
  if (page.raster.Empty() && !State().stopped) page = RenderPdfPage(doc, options, Pass::kWhole, stencils);
  return {.page = std::move(page.raster), .background = std::move(background.raster), .text = true};
}

// The pictures of a page that draws nothing else whose data is looked at when the page comes out blank: a page of more
// pictures than this is taken to show something.
constexpr size_t kMostPicturesAsked = 16;

// A drawn picture lies on the page's pixel grid when its corners fall within this many pixels of the page's own and its
// pixels are as many as the page's.
constexpr double kGridSlack = 1.0;

// Finds whether a page draws nothing but bilevel pictures, as a page of scans does (an invisible text layer aside).
// Such a page is rendered bilevel, so that it keeps the look and the size of its scans; any other drawing, a picture
// of more levels or a colour keeps the page in colour.
//
// A page that draws one picture over the whole of it at the picture's own resolution, a scan, also gives that
// picture's pixels as they are: rendering it would resample it for the fraction of a pixel by which the page's size
// misses a whole number of pixels, and blur every stroke of the scan. So does a page that draws its pictures at
// their own resolution somewhere inside a larger page, as a scan placed on a page of a paper size is, or a scan that
// its writer stored as bands one above the other: each picture keeps its pixels at the nearest whole pixel of its
// place, on white paper, and a later one covers an earlier one as it would be drawn.
class BilevelProbe : public OutputDev {
 public:
  BilevelProbe(int page_width, int page_height, bool capture)
      : page_width_(page_width), page_height_(page_height), capture_(capture) {}

  bool upsideDown() override { return true; }
  bool useDrawChar() override { return true; }
  bool interpretType3Chars() override { return false; }
  bool needNonText() override { return true; }

  // A clip could hide part of a picture that does not cover the page, which a copy of its pixels would show.
  void clip(GfxState*) override { clipped_ = true; }
  void eoClip(GfxState*) override { clipped_ = true; }
  void clipToStrokePath(GfxState*) override { clipped_ = true; }

  void stroke(GfxState*) override { other_ = drawn_ = true; }
  void fill(GfxState*) override { other_ = drawn_ = true; }
  void eoFill(GfxState*) override { other_ = drawn_ = true; }
  void drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int, const Unicode*,
                int) override {
    if (!pdfread::IsInvisible(state->getRender())) other_ = drawn_ = true;
  }
  void drawImageMask(GfxState* state, Object* ref, Stream* stream, int width, int height, bool invert, bool,
                     bool inline_image) override {
    GfxRGB colour;
    state->getFillRGB(&colour);
    Note(IsBlackOrWhite(colour));
    const std::optional<GridPlacement> placement = PictureOnGrid(state, width, height);
    const bool undrawable = UndrawableJbig2(stream, width, height);
    NotePicture(undrawable ? nullptr : ref);
    if (!placement) {
      if (inline_image && !undrawable) LookAtInlineData(stream, width, height, 1, 1);
      return;
    }
    if (undrawable) return Abandon();
    Jbig2Samples samples(stream, width, height);
    if (samples.Refused()) return Abandon();
    CaptureStencil(samples.Get(), width, height, invert, colour, *placement, inline_image);
  }
  void drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colours, bool,
                 const int* mask_colours, bool inline_image) override {
    Note(colours && !mask_colours && colours->getBits() == 1 && colours->getNumPixelComps() == 1 &&
         IsGraySpace(*colours->getColorSpace()));
    const std::optional<GridPlacement> placement = PictureOnGrid(state, width, height);
    const bool undrawable = UndrawableJbig2(stream, width, height);
    NotePicture(undrawable ? nullptr : ref);
    if (!placement) {
      if (inline_image && colours && !undrawable)
        LookAtInlineData(stream, width, height, colours->getNumPixelComps(), colours->getBits());
      return;
    }
    if (!colours || mask_colours || undrawable) return Abandon();
    const std::unique_ptr<GfxImageColorMap> gray = DeviceGrayInPlaceOf(colours);
    Jbig2Samples samples(stream, width, height);
    if (samples.Refused()) return Abandon();
    Capture(samples.Get(), width, height, gray ? *gray : *colours, *placement, inline_image);
  }
  void drawMaskedImage(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int, bool,
                       bool) override {
    other_ = drawn_ = true;
  }
  void drawSoftMaskedImage(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int,
                           GfxImageColorMap*, bool) override {
    other_ = drawn_ = true;
  }
  // A tiling pattern is a drawing of its own, whatever its tiles hold, so they are not drawn one by one.
  bool useTilingPatternFill() override { return true; }
  bool tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int, double,
                         double) override {
    other_ = drawn_ = true;
    return true;
  }
  void saveState(GfxState*) override { nesting_.Saved(); }
  void restoreState(GfxState*) override { nesting_.Restored(); }
  void beginForm(Ref) override { nesting_.FormBegun(); }
  void endForm(Ref) override { nesting_.FormEnded(); }
  // The group of a soft mask is drawn as a form is.
  void beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool for_soft_mask) override {
    if (for_soft_mask) nesting_.SoftMaskBegun();
  }
  void setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) override { nesting_.SoftMaskEnded(); }
  void beginMarkedContent(const char*, Dict*) override { nesting_.MarkBegun(); }
  void endMarkedContent(GfxState*) override { nesting_.MarkEnded(); }

  const pdfread::StateNesting& Nesting() const { return nesting_; }

  bool OnlyBilevel() const { return bilevel_ && !other_; }
  // The pictures of a page that draws nothing else, each kept where it lies in the file, besides pictures inside its
  // content whose data ended with their first row; nothing when the page draws anything else, other pictures inside
  // its content, or more pictures than are kept.
  std::optional<std::vector<Ref>> OnlyPictures() const {
    if (drawn_ || pictures_ == 0 || static_cast<int>(pictures_kept_.size()) + empty_inline_ < pictures_) {
      return std::nullopt;
    }
    return pictures_kept_;
  }
  // Whether a picture inside the page's content gave nothing: its data ended with its first row.
  bool EmptyInlinePictures() const { return empty_inline_ > 0; }
  // The pixels of the page's scan; empty when the page draws anything else.
  Raster TakeScan() { return drawn_ || abandoned_ ? Raster() : std::move(scan_); }

 private:
  // Where the samples of a picture that lies on the page's pixel grid fall: sample (x, y) of the picture becomes page
  // pixel (origin_x + x * row_x + y * column_x, origin_y + x * row_y + y * column_y), each step one pixel along one
  // axis. A page turned by a quarter or half turn, or a picture drawn so, lies on the grid as an upright one does.
  struct GridPlacement {
    int width = 0, height = 0;  // of the page's pixels
    int origin_x = 0, origin_y = 0;
    int row_x = 0, row_y = 0, column_x = 0, column_y = 0;

    size_t Offset(int x, int y) const {
      const int page_x = origin_x + x * row_x + y * column_x, page_y = origin_y + x * row_y + y * column_y;
      return (static_cast<size_t>(page_y) * width + page_x) * 3;
    }
  };

  struct GridStep {
    int x = 0, y = 0;
  };

  static bool Near(double a, double b) { return std::abs(a - b) <= kGridSlack; }

  // The step of one sample along a side of the picture that spans (across, down) page pixels, when the side runs along
  // one axis of the page and holds as many pixels as it has samples.
  static std::optional<GridStep> StepAlongAxis(double across, double down, int samples) {
    if (Near(down, 0) && Near(std::abs(across), samples)) return GridStep{across < 0 ? -1 : 1, 0};
    if (Near(across, 0) && Near(std::abs(down), samples)) return GridStep{0, down < 0 ? -1 : 1};
    return std::nullopt;
  }

  // Where the picture's samples fall when it lies on the page's pixel grid one for one, as every picture before it
  // did; any other picture leaves the page to the renderer.
  std::optional<GridPlacement> PictureOnGrid(GfxState* state, int width, int height) {
    if (!capture_ || drawn_ || abandoned_) return std::nullopt;
    std::optional<GridPlacement> placement = PlacementOnGrid(state, width, height);
    if (!placement) Abandon();
    return placement;
  }

  std::optional<GridPlacement> PlacementOnGrid(GfxState* state, int width, int height) const {
    // The picture's first sample lies at the top left of its unit square, its first row runs to the right.
    double first_x = 0, first_y = 0, row_end_x = 0, row_end_y = 0, column_end_x = 0, column_end_y = 0;
    state->transform(0, 1, &first_x, &first_y);
    state->transform(1, 1, &row_end_x, &row_end_y);
    state->transform(0, 0, &column_end_x, &column_end_y);
    const std::optional<GridStep> row = StepAlongAxis(row_end_x - first_x, row_end_y - first_y, width);
    const std::optional<GridStep> column = StepAlongAxis(column_end_x - first_x, column_end_y - first_y, height);
    if (!row || !column || (row->x == 0) == (column->x == 0)) return std::nullopt;
    const double far_x = row_end_x + column_end_x - first_x, far_y = row_end_y + column_end_y - first_y;
    const int across = row->x != 0 ? width : height, down = row->x != 0 ? height : width;
    const std::optional<Place> place = PlaceOnPage(std::min(first_x, far_x), std::min(first_y, far_y),
                                                   std::max(first_x, far_x), std::max(first_y, far_y), across, down);
    if (!place) return std::nullopt;
    GridPlacement placement{.width = place->page_width, .height = place->page_height};
    placement.row_x = row->x, placement.row_y = row->y, placement.column_x = column->x, placement.column_y = column->y;
    placement.origin_x = place->left + (row->x < 0 || column->x < 0 ? across - 1 : 0);
    placement.origin_y = place->top + (row->y < 0 || column->y < 0 ? down - 1 : 0);
    return placement;
  }

  // Where a picture of (across, down) pixels, spanning the page pixels from (left, top) to (right, bottom), goes on
  // the page that is handed out.
  struct Place {
    int page_width, page_height;
    int left, top;
  };

  std::optional<Place> PlaceOnPage(double left, double top, double right, double bottom, int across, int down) const {
    const bool over_page = Near(left, 0) && Near(top, 0) && Near(right, page_width_) && Near(bottom, page_height_);
    // The first picture over the whole page is the page, though the page's size may miss it by a fraction of a pixel.
    if (scan_.Empty() && over_page) return Place{across, down, 0, 0};
    const int canvas_width = scan_.Empty() ? page_width_ : scan_.width;
    const int canvas_height = scan_.Empty() ? page_height_ : scan_.height;
    if (over_page && across == canvas_width && down == canvas_height) return Place{across, down, 0, 0};
    // Inside the page, unclipped, it lies at its nearest whole pixels, which stay on the page.
    if (clipped_ || left < -kGridSlack || top < -kGridSlack || right > page_width_ + kGridSlack ||
        bottom > page_height_ + kGridSlack || across > canvas_width || down > canvas_height) {
      return std::nullopt;
    }
    const int placed_left = std::clamp(static_cast<int>(std::lround(left)), 0, canvas_width - across);
    const int placed_top = std::clamp(static_cast<int>(std::lround(top)), 0, canvas_height - down);
    return Place{canvas_width, canvas_height, placed_left, placed_top};
  }

  // The page handed out, white paper until the first picture is captured onto it.
  Raster& Canvas(const GridPlacement& placement) {
    if (scan_.Empty()) {
      scan_ = Raster{.width = placement.width, .height = placement.height};
      scan_.pixels.assign(static_cast<size_t>(placement.width) * placement.height * 3, UINT8_MAX);
    }
    return scan_;
  }

  void Abandon() {
    abandoned_ = true;
    scan_ = Raster();
  }

  // Counts a picture and keeps where it lies in the file, so that its data can be looked at once the page is drawn. A
  // JBIG2 picture that is not drawn, as its decoding would take minutes, is not kept: its page is left blank.
  void NotePicture(Object* ref) {
    ++pictures_;
    if (ref && ref->isRef() && pictures_kept_.size() < kMostPicturesAsked) pictures_kept_.push_back(ref->getRef());
  }
  // A picture inside the page's content cannot be read again once the page is drawn: whether its data gives anything
  // is seen as it is captured. Data that ends with the first row of a picture of more rows gives nothing.
  void NoteInlineData(Stream* stream, int height) {
    if (height > 1 && stream->lookChar() == EOF) ++empty_inline_;
  }
  // Reads the first row of a picture inside the content that is not captured, as one placed off the page's pixel
  // grid, to see whether its data gives anything; Poppler skips the rest of its data after it. A JBIG2 picture too
  // large to draw is not decoded for it.
  void LookAtInlineData(Stream* stream, int width, int height, int components, int bits) {
    ImageStream samples(stream, width, components, bits);
    samples.reset();
    if (samples.getLine()) NoteInlineData(stream, height);
    samples.close();
  }

  void Capture(Stream* stream, int width, int height, GfxImageColorMap& colours, const GridPlacement& placement,
               bool inline_image) {
    ImageStream samples(stream, width, colours.getNumPixelComps(), colours.getBits());
    samples.reset();
    Raster& scan = Canvas(placement);
    const int components = colours.getNumPixelComps();
    for (int y = 0; y < height; ++y) {
      const unsigned char* line = samples.getLine();
      if (!line) {
        samples.close();
        return Abandon();
      }
      if (y == 0 && inline_image) NoteInlineData(stream, height);
      for (int x = 0; x < width; ++x) {
        GfxRGB colour;
        colours.getRGB(line + static_cast<size_t>(x) * components, &colour);
        uint8_t* pixel = scan.pixels.data() + placement.Offset(x, y);
        pixel[0] = colToByte(colour.r), pixel[1] = colToByte(colour.g), pixel[2] = colToByte(colour.b);
      }
    }
    samples.close();
  }

  // A stencil paints its fill colour where its samples say so, on white paper.
  void CaptureStencil(Stream* stream, int width, int height, bool invert, const GfxRGB& fill,
                      const GridPlacement& placement, bool inline_image) {
    ImageStream samples(stream, width, 1, 1);
    samples.reset();
    Raster& scan = Canvas(placement);
    const uint8_t painted[3] = {colToByte(fill.r), colToByte(fill.g), colToByte(fill.b)};
    const unsigned char paints = invert ? 1 : 0;
    for (int y = 0; y < height; ++y) {
      const unsigned char* line = samples.getLine();
      if (!line) {
        samples.close();
        return Abandon();
      }
      if (y == 0 && inline_image) NoteInlineData(stream, height);
      for (int x = 0; x < width; ++x) {
        if (line[x] == paints) std::memcpy(scan.pixels.data() + placement.Offset(x, y), painted, 3);
      }
    }
    samples.close();
  }

  static bool IsBlackOrWhite(const GfxRGB& colour) {
    return colour.r == colour.g && colour.g == colour.b && (colour.r == 0 || colour.r == gfxColorComp1);
  }
  void Note(bool bilevel) { (bilevel ? bilevel_ : other_) = true; }

  const int page_width_, page_height_;
  const bool capture_;
  bool bilevel_ = false, other_ = false;
  bool clipped_ = false;
  // A picture could not be captured, so the page is rendered.
  bool abandoned_ = false;
  // Something other than a picture was drawn visibly.
  bool drawn_ = false;
  int pictures_ = 0;
  int empty_inline_ = 0;  // pictures inside the content whose data ended with their first row
  std::vector<Ref> pictures_kept_;
  Raster scan_;
  pdfread::StateNesting nesting_;
};

struct PageContent {
  int depth = kRgbDepth;                     // bilevel for a page of bilevel pictures only, else colour
  Raster scan;                               // the pixels of a page that is one scan
  std::optional<std::vector<Ref>> pictures;  // when the page draws pictures and nothing else
  bool empty_inline = false;                 // a picture inside the content gave nothing
};

PageContent ProbeContent(PDFDoc* doc, const Options& options) {
  const Slice whole = WholePage(doc, options);
  BilevelProbe probe(whole.width, whole.height, !options.slice);
  uint32_t annotations = options.annotations;
  pdfread::NestedAbortCheck abort{probe.Nesting(), StopAsked};
  doc->displayPage(&probe, options.from, options.res_x, options.res_y, 0, true, false, false,
                   pdfread::NestedAbortCheck::Stop, &abort, DrawAnnotation, &annotations);
  return {.depth = probe.OnlyBilevel() ? kBilevelDepth : kRgbDepth,
          .scan = probe.TakeScan(),
          .pictures = probe.OnlyPictures(),
          .empty_inline = probe.EmptyInlinePictures()};
}

void ReportGlyphs(PDFDoc* doc, const Options& options, std::vector<Box>* text_boxes) {
  const VornCharacterProc report = State().callbacks.character;
  const Slice slice = SliceOf(options, doc->getPageMediaHeight(options.from));
  pdfread::GlyphCollector collector([&](const pdfread::GlyphEvent& event) {
    VORN_CHAR glyph = event.glyph;
    glyph.originX -= slice.x;
    glyph.left -= slice.x;
    glyph.right -= slice.x;
    glyph.originY -= slice.y;
    glyph.top -= slice.y;
    glyph.bottom -= slice.y;
    if (report) report(&glyph);
    if (text_boxes) {
      text_boxes->push_back({static_cast<int32_t>(std::floor(glyph.left)), static_cast<int32_t>(std::floor(glyph.top)),
                             static_cast<int32_t>(std::ceil(glyph.right)),
                             static_cast<int32_t>(std::ceil(glyph.bottom))});
    }
  });
  collector.MeasureInk(doc);
  uint32_t annotations = options.annotations;
  pdfread::NestedAbortCheck abort{collector.Nesting(), StopAsked};
  doc->displayPage(&collector, options.from, options.res_x, options.res_y, 0, true, false, false,
                   pdfread::NestedAbortCheck::Stop, &abort, DrawAnnotation, &annotations);
}

// The cached document of the job, or one of its own.
class JobDocument {
 public:
  VornError Open(const Options& options) {
    VORN_CALLBACKS& callbacks = State().callbacks;
    if (options.reuse && callbacks.getXref) cached_ = static_cast<pdfread::Document*>(callbacks.getXref());
    if (!cached_) {
      owned_ = pdfread::Document::Open(options.file, options.password ? options.password->c_str() : nullptr);
      if (!owned_->IsPdfFile()) return VornError::kOpen;
      if (options.cache && callbacks.setXref) {
        cached_ = owned_.release();
        callbacks.setXref(cached_);
      }
    }
    return Get()->IsOpen() ? VornError::kNone : VornError::kLocked;
  }
  pdfread::Document* Get() const { return cached_ ? cached_ : owned_.get(); }

 private:
  pdfread::Document* cached_ = nullptr;
  std::unique_ptr<pdfread::Document> owned_;
};

// ---- XPS pages

struct GObjectRelease {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <class Type>
using GPtr = std::unique_ptr<Type, GObjectRelease>;

GPtr<GXPSDocument> OpenXps(const std::string& path) {
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  GPtr<GXPSFile> xps(gxps_file_new(file.get(), &error));
  if (!xps) return g_clear_error(&error), nullptr;
  GPtr<GXPSDocument> document(gxps_file_get_document(xps.get(), 0, &error));
  if (error) g_clear_error(&error);
  return document;
}

Raster RenderXpsPage(GXPSDocument* document, const Options& options) {
  GError* error = nullptr;
  GPtr<GXPSPage> page(gxps_document_get_page(document, options.from - 1, &error));
  if (!page) return g_clear_error(&error), Raster();
  double width = 0, height = 0;
  gxps_page_get_size(page.get(), &width, &height);
  Raster raster;
  raster.width = static_cast<int>(std::ceil(width * options.res_x / kXpsUnitsPerInch));
  raster.height = static_cast<int>(std::ceil(height * options.res_y / kXpsUnitsPerInch));
  if (raster.width <= 0 || raster.height <= 0) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, raster.width, raster.height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  cairo_scale(cairo, options.res_x / kXpsUnitsPerInch, options.res_y / kXpsUnitsPerInch);
  const bool drawn = gxps_page_render(page.get(), cairo, &error);
  if (error) g_clear_error(&error);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  if (drawn) {
    raster.pixels.resize(static_cast<size_t>(raster.width) * raster.height * 3);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < raster.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      uint8_t* target = raster.pixels.data() + static_cast<size_t>(y) * raster.width * 3;
      for (int x = 0; x < raster.width; ++x) {
        target[3 * x] = static_cast<uint8_t>(row[x] >> 16);
        target[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
        target[3 * x + 2] = static_cast<uint8_t>(row[x]);
      }
    }
  }
  cairo_surface_destroy(surface);
  return drawn ? std::move(raster) : Raster();
}

// ---- The page sink

int LineBytes(int width, int depth) { return (width * depth + 7) / 8; }

// One rendered row at the depth of the job. Bilevel rows have a set bit for white.
void LineAtDepth(const uint8_t* rgb, int width, int depth, std::vector<uint8_t>& line) {
  line.assign(LineBytes(width, depth) + 4, 0);
  if (depth == kRgbDepth) return void(std::memcpy(line.data(), rgb, static_cast<size_t>(width) * 3));
  for (int x = 0; x < width; ++x) {
    const int gray = (rgb[3 * x] * 299 + rgb[3 * x + 1] * 587 + rgb[3 * x + 2] * 114) / 1000;
    if (depth == kGrayDepth) {
      line[x] = static_cast<uint8_t>(gray);
    } else if (gray >= kGrayThreshold) {
      line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
}

void SetSinkGeometry(TIFF_PROXY& sink, int width, int height, int depth) {
  sink.width = width;
  sink.height = static_cast<uint32_t>(height);
  sink.bitsPerSample = static_cast<uint8_t>(depth == kRgbDepth ? 8 : depth);
  sink.samplesPerPixel = static_cast<uint8_t>(depth == kRgbDepth ? 3 : 1);
}

// Sends a page, after its map when it has one; the rows sent are released on the way.
bool SendPage(TIFF_PROXY& sink, Raster& page, Raster* map, int depth) {
  SetSinkGeometry(sink, page.width, map ? 2 * page.height : page.height, depth);
  if (!sink.WriteHeader()) return false;
  std::vector<uint8_t> line;
  for (int y = 0; y < page.height; ++y) {
    if (map) {
      LineAtDepth(map->Row(y), page.width, depth, line);
      if (!sink.WriteLines(line.data())) return false;
    }
    LineAtDepth(page.Row(y), page.width, depth, line);
    if (!sink.WriteLines(line.data())) return false;
    page.ReleaseRowsAbove(y + 1);
    if (map && map != &page) map->ReleaseRowsAbove(y + 1);
  }
  return sink.WriteEnd() != 0;
}

// An object map before the page: one signed 32-bit value a pixel, negative where a glyph lies.
bool SendObjectMap(TIFF_PROXY& sink, int width, int height, const std::vector<Box>& text_boxes) {
  sink.width = width;
  sink.height = static_cast<uint32_t>(height);
  sink.bitsPerSample = 8;
  sink.samplesPerPixel = 4;
  if (!sink.WriteHeader()) return false;
  std::vector<int32_t> row(static_cast<size_t>(width) + 1);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (size_t i = 0; i < text_boxes.size(); ++i) {
      const Box& box = text_boxes[i];
      if (y < box.top || y >= box.bottom) continue;
      for (int x = std::max(0, box.left); x < std::min(width, box.right); ++x) row[x] = -1 - static_cast<int32_t>(i);
    }
    if (!sink.WriteLines(reinterpret_cast<uint8_t*>(row.data()))) return false;
  }
  return sink.WriteEnd() != 0;
}

// The library may override the depth that the module proposes.
int DepthOfJob(int proposed) {
  const VornColourDepthProc depth = State().callbacks.colourDepth;
  const int chosen = depth ? depth(proposed) : proposed;
  return chosen == kBilevelDepth || chosen == kGrayDepth ? chosen : kRgbDepth;
}

VornError CountPages(const Options& options) {
  int count = 0;
  if (options.xps) {
    const GPtr<GXPSDocument> document = OpenXps(options.file);
    if (!document) return VornError::kOpen;
    count = static_cast<int>(gxps_document_get_n_pages(document.get()));
  } else {
    const auto document = pdfread::Document::Open(options.file, nullptr);
    if (!document->IsOpen()) return VornError::kOpen;
    count = document->PageCount();
  }
  if (State().callbacks.pageCount) *State().callbacks.pageCount = count;
  return VornError::kNone;
}

VornError RenderXps(const Options& options, TIFF_PROXY& sink) {
  const GPtr<GXPSDocument> document = OpenXps(options.file);
  if (!document) return VornError::kOpen;
  if (options.from > static_cast<int>(gxps_document_get_n_pages(document.get()))) return VornError::kPage;
  Raster page = RenderXpsPage(document.get(), options);
  if (page.Empty()) return VornError::kRender;
  // libgxps reports no glyphs, so the map holds no text: it is the page itself.
  const bool with_map = options.map == MapKind::kCharacters;
  return SendPage(sink, page, with_map ? &page : nullptr, DepthOfJob(kRgbDepth)) ? VornError::kNone : VornError::kSink;
}

// The least level of every channel of a pixel of blank paper: Splash draws a white picture placed between pixels a
// shade below white along its edges.
constexpr uint8_t kPaperLevel = 0xF0;

// Whether a drawn page is paper alone, nothing on it darker or more coloured than white.
bool BlankPaper(const Raster& page) {
  const size_t row_bytes = static_cast<size_t>(page.width) * 3;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.Data() + y * page.Stride();
    if (std::any_of(row, row + row_bytes, [](uint8_t value) { return value < kPaperLevel; })) return false;
  }
  return true;
}

// Whether the data of a picture gives nothing at all, as that of a JPEG too broken to begin or of a stream that its
// filter leaves empty.
bool GivesNoData(XRef* xref, const Ref& ref) {
  Object picture = xref->fetch(ref);
  if (!picture.isStream()) return true;
  Stream* data = picture.getStream();
  // A JBIG2 picture is judged as it was drawn, by the library's own decoder where that decoder takes it.
  if (data->getKind() == strJBIG2) {
    Dict* entries = picture.streamGetDict();
    const Object width = entries->lookup("Width"), height = entries->lookup("Height");
    if (width.isInt() && height.isInt()) {
      const pdfread::Jbig2Picture decoded = pdfread::Jbig2PictureRows(data, width.getInt(), height.getInt());
      if (decoded.outcome != pdfread::Jbig2Picture::Outcome::kLeft) {
        return decoded.outcome == pdfread::Jbig2Picture::Outcome::kRefused;
      }
    }
  }
  data->reset();
  const bool empty = data->getChar() == EOF;
  data->close();
  return empty;
}

// A page that draws only pictures, none of which gives any data, comes out as blank paper and would be read as a
// page without text; it is a page that cannot be read. A page of pictures that are white is read as blank. A picture
// inside the content whose data ended with its first row gave nothing, though that row may show what followed it in
// the content, the operators after the picture read as its samples: the page is not blank paper, and shows nothing.
bool UnreadablePictures(PDFDoc* doc, const PageContent& content, const Raster& page) {
  if (!content.pictures || (!content.empty_inline && !BlankPaper(page))) return false;
  return std::ranges::all_of(*content.pictures, [&](const Ref& ref) { return GivesNoData(doc->getXRef(), ref); });
}

VornError RenderPdf(const Options& options, TIFF_PROXY& sink) {
  JobDocument document;
  if (const VornError opened = document.Open(options); opened != VornError::kNone) return opened;
  PDFDoc* doc = document.Get()->Doc();
  if (options.from > document.Get()->PageCount()) return VornError::kPage;
  if (!document.Get()->Drawable(options.from)) return VornError::kRender;
  PageContent content = ProbeContent(doc, options);
  const int depth = DepthOfJob(content.depth);
  if (State().stopped) return VornError::kStopped;

  const bool object_map = options.map != MapKind::kNone && options.map != MapKind::kCharacters;
  std::vector<Box> text_boxes;
  ReportGlyphs(doc, options, object_map ? &text_boxes : nullptr);
  if (State().stopped) return VornError::kStopped;
  const bool scanned = !content.scan.Empty();
  ReducedStencils stencils;
  if (options.map == MapKind::kCharacters) {
    // The text on a scan is invisible, and a page that draws no text is the same without it: the page is its own
    // background.
    if (scanned && UnreadablePictures(doc, content, content.scan)) return VornError::kRender;
    if (scanned) return SendPage(sink, content.scan, &content.scan, depth) ? VornError::kNone : VornError::kSink;
    PageAndBackground drawn = RenderWithBackground(doc, options, stencils);
    if (State().stopped) return VornError::kStopped;
    if (drawn.page.Empty() || UnreadablePictures(doc, content, drawn.page)) return VornError::kRender;
    if (!drawn.text) return SendPage(sink, drawn.page, &drawn.page, depth) ? VornError::kNone : VornError::kSink;
    Raster& background = drawn.background;
    if (background.width != drawn.page.width || background.height != drawn.page.height) return VornError::kRender;
    return SendPage(sink, drawn.page, &background, depth) ? VornError::kNone : VornError::kSink;
  }
  DrawnPage drawn = scanned ? DrawnPage{std::move(content.scan)} : RenderPdfPage(doc, options, Pass::kWhole, stencils);
  Raster& page = drawn.raster;
  if (State().stopped) return VornError::kStopped;
  if (page.Empty() || UnreadablePictures(doc, content, page)) return VornError::kRender;
  if (object_map && !SendObjectMap(sink, page.width, page.height, text_boxes)) return VornError::kSink;
  return SendPage(sink, page, nullptr, depth) ? VornError::kNone : VornError::kSink;
}

VornError RunJob() {
  Options options;
  const ScopeExit forget_password([&] {
    if (options.password) WipeText(*options.password);
  });
  if (!ParseArguments(State().arguments, &options)) return VornError::kArguments;
  if (options.page_count) return CountPages(options);
  TIFF_PROXY* sink = State().callbacks.sink;
  if (!sink) return VornError::kArguments;
  return options.xps ? RenderXps(options, *sink) : RenderPdf(options, *sink);
}

}  // namespace
}  // namespace velmora::vorn

using namespace velmora;
using namespace velmora::vorn;

VORN_ENTRY int Vorn_DLL_Init(const VORN_CALLBACKS* callbacks) {
  if (!callbacks || callbacks->tag != kVornInterfaceTag) return static_cast<int>(VornError::kArguments);
  pdfread::StartPoppler();
  State().callbacks = *callbacks;
  ForgetArguments(State().arguments);
  State().stopped = false;
  return kSucceeded;
}

VORN_ENTRY void Vorn_DLL_Passarg(const char* argument) {
  if (argument) State().arguments.emplace_back(argument);
}

VORN_ENTRY int Vorn_DLL_Do() {
  int result = static_cast<int>(VornError::kRender);
  try {
    result = static_cast<int>(RunJob());
  } catch (...) {
    Message("exception while rendering");
  }
  ForgetArguments(State().arguments);
  return result;
}

// Releases the document that the last job left in the cache of its document.
VORN_ENTRY void Vorn_DLL_Free() {
  VORN_CALLBACKS& callbacks = State().callbacks;
  if (!callbacks.getXref || !callbacks.setXref) return;
  delete static_cast<pdfread::Document*>(callbacks.getXref());
  callbacks.setXref(nullptr);
}

VORN_ENTRY void Vorn_DLL_Quit() {
  ForgetArguments(State().arguments);
  State() = CopyState();
}
