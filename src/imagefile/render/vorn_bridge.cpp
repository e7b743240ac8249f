/*
 * Renders PDF and XPS pages through leased copies of a rendering module and stores the results in
 * the CPDF. For each job, VornRenderPage takes a copy, resets the state kept for that copy, hands
 * over a block of callbacks, passes the arguments one at a time and runs the job. During the run
 * the module calls back with image lines, which the sink sorts into page and map or writes
 * straight to another file, and with glyphs. The state belongs to a job only while it holds the
 * lease, so everything must be read or cleared before the lease ends.
 */
#include "imagefile/render/vorn_bridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/modules.h"
#include "core/settings/keys/engines.h"
#include "core/settings/keys/image.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/pdf.h"
#include "core/tunables/tunable.h"
#include "core/work_deadline.h"
#include "imagefile/line_routines.h"
#include "imagefile/line_streams.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/pdf_file.h"
#include "imagefile/render/glyph_letters.h"
#include "imagefile/saving.h"
#include "support/format.h"
#include "support/log.h"
#include "support/shared_module.h"

namespace velmora {

INT_THRESHOLD imf_PdfResampleLimit("imf_PdfResampleLimit", 10);

namespace {

INT_THRESHOLD imf_PdfCreateMap("imf_PdfCreateMap", 2);
INT_THRESHOLD imf_PdfFitGlyph("imf_PdfFitGlyph", 0);
INT_THRESHOLD imf_PdfResample("imf_PdfResample", 0);

// The manager puts the copy's number in place of the 1, so copy 1 is vorndll2.dll and copy 3 is
// vorndll4.dll.
constexpr const char* kVornModuleName = "vorndll1.dll";
// The arguments that build the module's cache of the document, or take the one built before.
constexpr const char* kCacheDocument = "/cachexref";
constexpr const char* kReuseDocument = "/reusexref";
constexpr double kPointsPerInch = 72.0;

// The map that the module sends beside the page.
enum class MapMode { kTextTest = 0, kBilevelObjects = 1, kCharacters = 2, kObjects24 = 3 };

// Any setting other than 1, 2 or 3 falls back to the text test.
MapMode CurrentMapMode() {
  switch (imf_PdfCreateMap.Get()) {
    case 1: return MapMode::kBilevelObjects;
    case 2: return MapMode::kCharacters;
    case 3: return MapMode::kObjects24;
    default: return MapMode::kTextTest;
  }
}

// Bit 0 of Kernel.Imf.PDF.LoadFlags: pages are loaded without their text.
constexpr int kLoadWithoutText = 0x1;
// Bits 2 to 26, exactly those that the table below names. AnnotationArgument relies on this: a bit
// without a name could leave its list empty.
constexpr uint32_t kAnnotationBits = 0x7FFFFFC;

constexpr std::pair<uint32_t, const char*> kAnnotationNames[] = {
    {0x4, "Text"},
    {0x8, "Link"},
    {0x10, "FreeText"},
    {0x20, "Line"},
    {0x40, "Square"},
    {0x80, "Circle"},
    {0x100, "Polygon"},
    {0x200, "PolyLine"},
    {0x400, "Highlight"},
    {0x800, "Underline"},
    {0x1000, "Squiggly"},
    {0x2000, "StrikeOut"},
    {0x4000, "Stamp"},
    {0x8000, "Caret"},
    {0x10000, "Ink"},
    {0x20000, "Popup"},
    {0x40000, "FileAttachment"},
    {0x80000, "Sound"},
    {0x100000, "Movie"},
    {0x200000, "Widget"},
    {0x400000, "Screen"},
    {0x800000, "PrinterMark"},
    {0x1000000, "TrapNet"},
    {0x2000000, "Watermark"},
    {0x4000000, "3D"},
};

struct VornCopyState;

// Receives the rendered lines of one job.
class BW_TIFF_IMPLEMENT : public TIFF_PROXY {
 public:
  // Each of the three calls answers 1 for success and 0 for failure.
  int WriteHeader() override;
  int WriteLines(uint8_t* line) override;
  int WriteEnd() override;

  // This also drops converters that a broken-off job left open. The owner is kept, since it is set
  // once for the life of the program.
  void Reset() {
    height = 0, width = 0, bitsPerSample = 0, samplesPerPixel = 0;
    page_converter.reset();
    map_converter.reset();
    map_phase = true;
    map_lines = page_lines = 0;
    map_line_next = true;
    converter_failed = false;
    scratch.clear();
    error = REC_OK;
  }

  // A converter is null until its header has started it; Feed and Stop take a null one as nothing
  // to do.
  LineConvPtr page_converter, map_converter;
  // True until the first WriteEnd of a job. In the object and text-test modes the map comes as a
  // pass of its own before the page.
  bool map_phase = true;
  uint32_t map_lines = 0, page_lines = 0;
  // Used in the character mode alone, where map and page lines alternate, beginning with a map
  // line.
  bool map_line_next = true;
  // VornRenderPage reports this as IMG_SIZE_ERR, ahead of whatever `error` holds.
  bool converter_failed = false;
  VornCopyState* owner = nullptr;
  std::vector<uint8_t> scratch;
  RECERR error = REC_OK;

 private:
  int Fail(RECERR code) {
    error = code;
    return 0;
  }
  int BitsPerPixel() const { return bitsPerSample * samplesPerPixel; }
  RECERR Start(LineConvPtr* converter, uint32_t lines, int bits);
  CPDF::ConversionTarget* Conversion() const;
  int StartConversion(CPDF::ConversionTarget& target);
  int ConvertLine(CPDF::ConversionTarget& target, uint8_t* line);
  int Feed(LineConvPtr& converter, const uint8_t* line);
  bool Stop(LineConvPtr& converter, ImagePtr* image);
};

// What the callbacks of one module copy know of the job under way. The slot is reused by each job
// that leases the copy.
struct VornCopyState {
  BW_TIFF_IMPLEMENT sink;
  CPDF* pdf = nullptr;
  // Numbers the glyphs of the page from 1, including those that are then left out as unreadable.
  uint32_t char_ordinal = 0;
  int page = -1;
  int res_x = 0, res_y = 0;
  int colour_depth = 0;  // what the colour-depth callback answers in this copy's job
  WorkDeadline deadline;
  std::unique_ptr<GlyphLetterBuilder> builder;

  // A document handed over is taken to be image only until a glyph or a map value shows otherwise.
  // The colour depth is not reset here; VornRenderPage sets it for each rendering.
  void ResetFor(CPDF* document, int page_index) {
    sink.Reset();
    char_ordinal = 0;
    page = page_index;
    pdf = document;
    res_x = res_y = 0;
    deadline = {};
    builder.reset();
    if (pdf) pdf->image_only = true;
  }
};

// The array is made once, never moved and never destroyed, because each sink points back at its
// state and the callback blocks carry the addresses of both.
std::array<VornCopyState, CMultiModMng::kMaxCopies>& CopyStates() {
  static auto* states = [] {
    auto* made = new std::array<VornCopyState, CMultiModMng::kMaxCopies>;
    for (VornCopyState& state : *made) state.sink.owner = &state;
    return made;
  }();
  return *states;
}

// ---- The page sink

RECERR BW_TIFF_IMPLEMENT::Start(LineConvPtr* converter, uint32_t lines, int bits) {
  LineConvSetup setup;
  setup.size = {width, static_cast<int32_t>(lines)};
  setup.bits_per_pixel = bits;
  setup.resolution = {owner->res_x, owner->res_y};
  setup.mode = CNV_NO;
  return StartConv(setup, converter);
}

int BW_TIFF_IMPLEMENT::Feed(LineConvPtr& converter, const uint8_t* line) {
  // A line for a converter that was never started counts as accepted.
  if (!converter) return 1;
  const RECERR fed = LineConv(converter.get(), line);
  return Failed(fed) ? Fail(fed) : 1;
}

bool BW_TIFF_IMPLEMENT::Stop(LineConvPtr& converter, ImagePtr* image) {
  // With no converter open this succeeds and leaves `image` as it was.
  if (!converter) return true;
  return ImgStopConv(std::move(converter), image) == REC_OK;
}

// ---- Direct conversion into another image file

CPDF::ConversionTarget* BW_TIFF_IMPLEMENT::Conversion() const {
  // While a target is active, the header, line and end calls all go to it, and neither a page
  // image nor a map is built.
  CPDF* pdf = owner->pdf;
  return pdf && pdf->conversion.active && pdf->conversion.output ? &pdf->conversion : nullptr;
}

int BW_TIFF_IMPLEMENT::StartConversion(CPDF::ConversionTarget& target) {
  const int bits = BitsPerPixel();
  // The depth of the page picks the output format: 1 bit bilevel, 8 bits gray, 24 bits colour.
  // With any other depth, `chosen` stays as it was set before.
  if (bits == 1) target.chosen = target.bilevel;
  if (bits == 8) target.chosen = target.gray;
  if (bits == 24) target.chosen = target.colour;
  target.header = {};
  target.header.size = {width, static_cast<int32_t>(height)};
  target.header.bytes_per_line = static_cast<uint32_t>(PackedBytes(width, bits));
  target.header.resolution = {owner->res_x, owner->res_y};
  target.header.bits_per_pixel = static_cast<uint16_t>(bits);
  target.lines_written = 0;
  const RECERR started = ImfSaveHeader(*target.output, &target.header, target.append, target.chosen);
  return Failed(started) ? Fail(started) : 1;
}

int BW_TIFF_IMPLEMENT::ConvertLine(CPDF::ConversionTarget& target, uint8_t* line) {
  // The module's bilevel lines have a set bit for white; the library's for black.
  if (BitsPerPixel() == 1) InvertBuffer(line, (width + 7) / 8);
  const RECERR written = ImfSaveLines(*target.output, &target.header, line, 1, target.chosen);
  ++target.lines_written;
  return Failed(written) ? Fail(written) : 1;
}

int BW_TIFF_IMPLEMENT::WriteHeader() {
  const int bits = BitsPerPixel();
  // An empty page or an unknown depth is refused before any converter or output file is started.
  if (width <= 0 || height == 0 || bits == 0) return Fail(IMG_SIZE_ERR);
  if (CPDF::ConversionTarget* target = Conversion()) return StartConversion(*target);
  const MapMode mode = CurrentMapMode();
  const bool with_text = (sts_imfLoadPdfFlags & kLoadWithoutText) == 0;
  if (mode == MapMode::kCharacters) {
    // In the character mode one picture carries both the map and the page, line by line in turn,
    // so the reported height is twice that of the page. A height of 2200 gives 1100 lines for
    // each; an odd 2201 is rounded up to 1101.
    const uint32_t page_height = with_text ? (height + 1) / 2 : height;
    // Without text no map is requested, so every line is a page line and the height is taken as it
    // stands.
    if (!with_text) map_line_next = false;
    if (Failed(Start(&page_converter, page_height, bits)) ||
        (with_text && Failed(Start(&map_converter, page_height, bits)))) {
      converter_failed = true;
      return 0;
    }
    return 1;
  }
  if (map_phase && mode == MapMode::kObjects24) {
    // The map keeps at most three bytes of each value, hence the limit of 24 bits whatever depth
    // is reported.
    if (Failed(Start(&map_converter, height, std::min(bits, 24)))) converter_failed = true;
    return converter_failed ? 0 : 1;
  }
  if (map_phase && mode == MapMode::kBilevelObjects) {
    if (Failed(Start(&map_converter, height, 1))) converter_failed = true;
    return converter_failed ? 0 : 1;
  }
  // The text test only looks at the values of its map lines and keeps no picture, so its header
  // needs no converter.
  if (map_phase) return 1;
  if (Failed(Start(&page_converter, height, bits))) converter_failed = true;
  return converter_failed ? 0 : 1;
}

int BW_TIFF_IMPLEMENT::WriteLines(uint8_t* line) {
  if (CPDF::ConversionTarget* target = Conversion()) return ConvertLine(*target, line);
  const MapMode mode = CurrentMapMode();
  // In a separate map pass the buffer holds numbers instead of pixels, so it must not be inverted
  // even when the reported depth is 1.
  const int bits = BitsPerPixel();
  // The module's bilevel lines have a set bit for white; the library's for black.
  if (bits == 1 && !(map_phase && mode != MapMode::kCharacters)) InvertBuffer(line, (width + 7) / 8);
  if (mode == MapMode::kCharacters) {
    if (map_line_next && map_converter) {
      map_line_next = false;
      ++map_lines;
      return Feed(map_converter, line);
    }
    if (map_converter) map_line_next = true;
    ++page_lines;
    return Feed(page_converter, line);
  }
  if (!map_phase) {
    ++page_lines;
    return Feed(page_converter, line);
  }
  ++map_lines;
  // A line of a separate map pass has one 32-bit value for each pixel.
  auto* values = reinterpret_cast<int32_t*>(line);
  if (mode == MapMode::kObjects24) {
    for (int x = 0; x < width; ++x) std::memcpy(line + 3 * x, &values[x], 3);
    return Feed(map_converter, line);
  }
  if (mode == MapMode::kBilevelObjects) {
    // One bit for each pixel, padded to a multiple of 32 bits: a width of 100 takes 128 bits,
    // which is 16 bytes. Clearing it for each line matters because the loop only sets bits.
    scratch.assign(RoundUp(static_cast<size_t>(width), 32) / 8, 0);
    for (int x = 0; x < width; ++x) {
      // Only negative values count as marked. The leftmost pixel is the highest bit of a byte, so
      // pixel 10 sets 0x20 in byte 1.
      if (values[x] >= 0) continue;
      scratch[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      if (owner->pdf) owner->pdf->image_only = false;
    }
    return Feed(map_converter, scratch.data());
  }
  // One negative value settles the question for the page, so later lines are not searched.
  if (mode == MapMode::kTextTest && owner->pdf && owner->pdf->image_only) {
    for (int x = 0; x < width; ++x) {
      if (values[x] < 0) owner->pdf->image_only = false;
    }
  }
  return 1;
}

int BW_TIFF_IMPLEMENT::WriteEnd() {
  if (CPDF::ConversionTarget* target = Conversion()) {
    map_phase = false;
    const RECERR ended = ImfSaveEnd(*target->output, &target->header, target->chosen);
    ++target->lines_written;
    return Failed(ended) ? Fail(ended) : 1;
  }
  const MapMode mode = CurrentMapMode();
  CPDF* pdf = owner->pdf;
  // Both pictures end with this one call, as their lines came interleaved.
  if (mode == MapMode::kCharacters) {
    map_phase = false;
    if (!pdf) return 0;
    if (!Stop(map_converter, &pdf->map_image)) return 0;
    return Stop(page_converter, &pdf->page_image) ? 1 : 0;
  }
  // The first end closes the map pass and switches to the page, whose own header, lines and end
  // follow.
  if (map_phase) {
    map_phase = false;
    if (mode == MapMode::kObjects24 && pdf) return Stop(map_converter, &pdf->map_image) ? 1 : 0;
    if (mode == MapMode::kBilevelObjects) {
      // The one-bit object map serves diagnostics only.
      ImagePtr dropped;
      Stop(map_converter, &dropped);
    }
    return 1;
  }
  if (!pdf) return 0;
  return Stop(page_converter, &pdf->page_image) ? 1 : 0;
}

// ---- Callbacks, one set for each copy, since the module passes no context

// The font substitution of a PDF page: the PDF module matches the font to an installed one. A font that the document
// carries, and the dingbats for which no installed font has the same symbols, are drawn by the renderer itself.
int SubstitutePdfFont(const VornCopyState& state, const char* psname, char* subfile, double* x_scale, double* y_scale) {
  // Answers 1 only with a file name in `subfile`; each refusal leaves the name empty, so that no
  // half-made match reaches the module.
  const CPDF* pdf = state.pdf;
  const KarvoEntries& karvo = KarvoModule();
  if (!pdf || pdf->IsXps() || !pdf->karvo_document || !karvo.PdGetMatchedFontFile) return 0;
  int type = 0;
  const RECERR result =
      karvo.PdGetMatchedFontFile(pdf->karvo_document, psname, subfile, state.page, x_scale, y_scale, &type);
  if (result != REC_OK) {
    Trace(LogModule::kImageFile, "Font substitution PD pn=%i psname=\"%s\" Err=%#x", state.page, psname, result);
    *subfile = 0;
    return 0;
  }
  Trace(LogModule::kImageFile,
        "Font substitution PD pn=%i psname=\"%s\" subfile=\"%s\" type=%i (embedded:%i) x/y=%f/%f", state.page, psname,
        subfile, type, 1, x_scale ? *x_scale : 1.0, y_scale ? *y_scale : 1.0);
  if (!*subfile) return 0;
  if (std::strstr(psname, "Zapf") || type == kMatchedFontEmbedded) {
    *subfile = 0;
    return 0;
  }
  return 1;
}

// One lock for the messages of all copies, so that the lines of copies that render side by side do not interleave.
std::mutex& MessageLock() {
  static std::mutex lock;
  return lock;
}

// The index of the copy is part of each function's type, which is how a plain function pointer
// finds the right state.
template <int kCopy>
struct CopyCallbacks {
  static VornCopyState& State() { return CopyStates()[kCopy]; }

  static void Message(int kind, const char* text, int length) {
    if (kind != kVornMessageInfo && kind != kVornMessageWarning) return;
    const std::lock_guard guard(MessageLock());
    // The text is taken by its length, so it need not end in a zero; a negative length counts as
    // empty.
    Trace(LogModule::kImageFile, "MIDD(%i)-%s", kCopy, std::string(text, std::max(0, length)));
  }

  static int ColourDepth(int proposed) {
    const int depth = State().colour_depth;
    // A setting of 0 accepts the depth that the module proposes.
    return depth != 0 ? depth : proposed;
  }

  // An installed font for a font that a PDF page names without carrying it; 1 when the module is to use `subfile`
  // with the scales.
  static int FontSubstitute(const char* psname, char* subfile, double* x_scale, double* y_scale) {
    if (!psname || !subfile) return 0;
    *subfile = 0;
    if (x_scale) *x_scale = 1.0;
    if (y_scale) *y_scale = 1.0;
    return SubstitutePdfFont(State(), psname, subfile, x_scale, y_scale);
  }

  static void Character(const VORN_CHAR* glyph) {
    VornCopyState& state = State();
    CPDF* pdf = state.pdf;
    // A record that carries the skip marker is no glyph and gets no number.
    if (!pdf || !glyph || std::memcmp(glyph, kVornSkipMarker, sizeof kVornSkipMarker) == 0) return;
    // The count goes up before the test for readable glyphs, so the stored numbers can have gaps:
    // if the second of three glyphs is unreadable, 1 and 3 are kept.
    ++state.char_ordinal;
    const VORN_CHAR unmirrored = UnmirroredGlyph(*glyph);
    glyph = &unmirrored;
    if (!IsReadableGlyph(*glyph)) return;
    pdf->image_only = false;
    // The three lists grow together, and the same index means the same glyph in each of them.
    pdf->character_boxes.push_back(GlyphBox(*glyph));
    pdf->character_ordinals.push_back(static_cast<int32_t>(state.char_ordinal));
    pdf->glyph_origins.push_back(
        {static_cast<int32_t>(std::lround(glyph->originX)), static_cast<int32_t>(std::lround(glyph->originY))});
    // The letters of a PDF page come from its text layer, read on their own; only an XPS page, which has none, is
    // read from the glyphs drawn. A page of small print draws hundreds of thousands.
    if (!pdf->IsXps()) return;
    // A glyph with no character units and no alternative to follow has no letter to give, though
    // its box has been recorded.
    if ((glyph->count & kVornUnitCountMask) == 0 && (glyph->count & kVornAlternativeFollows) == 0) return;
    // The builder is made at the first glyph that needs it, because most jobs on PDF pages never
    // do; without a resolution it assumes 300.
    if (!state.builder) state.builder = std::make_unique<GlyphLetterBuilder>(state.res_y > 0 ? state.res_y : 300);
    state.builder->MarkEnds(*glyph, pdf->letters);
    state.builder->Add(*glyph, pdf->letters, {});
    // The record does not say whether a glyph's advance is the font's own.
    state.builder->Remember(*glyph, GlyphAdvance::kUnknown);
  }

  static void SetXref(void* cache) {
    // The cache pointer is kept in the document and not in the copy's state, so a later job can
    // get it back even when it runs in another copy.
    if (State().pdf) State().pdf->xref_cache = cache;
  }
  static void* GetXref() { return State().pdf ? State().pdf->xref_cache : nullptr; }

  // The block holds bare pointers to the copy's state, its sink and `page_count`, which must all
  // outlive the job. The idle query answers 1 once the soft deadline has passed; a job that then
  // answers kVornStopped is reported as a time-out.
  static VORN_CALLBACKS Block(int* page_count, bool with_characters) {
    VORN_CALLBACKS block = {.context = &State(),
                            .pageCount = page_count,
                            .sink = &State().sink,
                            .message = Message,
                            .idle = [] {},
                            .idleQuery = [] { return State().deadline.SoftPassed() ? 1 : 0; },
                            .colourDepth = ColourDepth,
                            .fontSubst = FontSubstitute,
                            .character = with_characters ? Character : nullptr,
                            .tag = kVornInterfaceTag,
                            .setXref = SetXref,
                            .getXref = GetXref};
    SetModuleFileCalls(block);
    return block;
  }
};

// Turns the run-time index into the matching set of functions. The last branch stands for copy 3,
// so raising kMaxCopies needs a new case here, or two copies would share one state.
VORN_CALLBACKS CallbacksOf(int copy, int* page_count, bool with_characters) {
  switch (copy) {
    case 0: return CopyCallbacks<0>::Block(page_count, with_characters);
    case 1: return CopyCallbacks<1>::Block(page_count, with_characters);
    case 2: return CopyCallbacks<2>::Block(page_count, with_characters);
    default: return CopyCallbacks<3>::Block(page_count, with_characters);
  }
}

// ---- Module status

struct ModuleStatus {
  std::mutex lock;
  CVornModMng* active = nullptr;
  RECERR status = REC_OK;
};

ModuleStatus& Status() {
  static auto* status = new ModuleStatus;
  return *status;
}

RECERR StartManager() {
  ModuleStatus& status = Status();
  const std::lock_guard lock(status.lock);
  // The outcome of the first start is kept, failure included: later calls get the same answer
  // without another attempt until QuitDerimakDll clears `active`.
  if (status.active) return status.status;
  status.active = &GetVornModMng();
  // The shutdown took the residence away so as to unload the copies; a manager started again after a restart of the
  // library is resident as it was the first time, or a host that releases the module would unload the copies that
  // the library's own rendering goes on using.
  status.active->SetResident(true);
  const RECERR started = status.active->Init();
  // Init in its lazy form only checks that the file exists, so Use must follow to load copy 0 and
  // fill the pool.
  status.status = started == REC_OK && status.active->Use() == REC_OK ? REC_OK : API_MODULELOAD_ERR;
  return status.status;
}

// Holds a copy of the module for one job.
class CopyLease {
 public:
  CopyLease() { taken_ = GetVornModMng().Enter(&copy_); }
  ~CopyLease() {
    // EnterS can write an index and still fail. Giving that one back would put a copy that does
    // not work into the pool.
    if (taken_) GetVornModMng().Leave(copy_);
  }
  CopyLease(const CopyLease&) = delete;
  CopyLease& operator=(const CopyLease&) = delete;
  bool Taken() const { return taken_; }
  int Copy() const { return copy_; }

 private:
  int copy_ = 0;
  bool taken_ = false;
};

// The module takes an argument that begins with a slash for an option, so an absolute path goes with a second
// slash in front.
std::string PathArgument(const std::string& path) { return path.starts_with("/") ? "/" + path : path; }

std::string AnnotationArgument(uint32_t flags) {
  // The same setting carries the load flags in its low bits, which the mask removes: 0x1 gives no
  // argument at all, and 0x14 gives "/annots=Text,FreeText".
  const uint32_t wanted = flags & kAnnotationBits;
  if (wanted == 0) return {};
  if (wanted == kAnnotationBits) return "/annots";
  std::string list;
  for (const auto& [bit, name] : kAnnotationNames) {
    if (wanted & bit) list += std::string(name) + ",";
  }
  list.pop_back();
  return "/annots=" + list;
}

std::string MapArgument() {
  // The sink reads the map mode again for each header, line and end, so the setting must not
  // change between this choice and the end of the job.
  switch (CurrentMapMode()) {
    case MapMode::kObjects24: return "/objmap=1,6";
    case MapMode::kCharacters: return sts_DecompFindRotatedText ? "/charmap=11" : "/charmap=1";
    case MapMode::kBilevelObjects: return "/objmap=1,1";
    case MapMode::kTextTest: return "/objmap=8,1";
  }
  return {};
}

// After a failure the converters are dropped without being finished, and images already stored go
// too, so the document never keeps a page without its map or half of a job.
void StopOpenConverters(BW_TIFF_IMPLEMENT& sink, CPDF& document) {
  sink.page_converter.reset();
  sink.map_converter.reset();
  document.page_image.reset();
  document.map_image.reset();
}

}  // namespace

long ModuleReadFile(int file, void* buffer, size_t size) { return static_cast<long>(::read(file, buffer, size)); }
long ModuleWriteFile(int file, const void* data, size_t size) { return static_cast<long>(::write(file, data, size)); }
long ModuleSeekFile(int file, long offset, int origin) { return static_cast<long>(::lseek(file, offset, origin)); }
long ModuleTellFile(int file) { return static_cast<long>(::lseek(file, 0, SEEK_CUR)); }
long ModuleFileLength(int file) {
  // The length is found by moving to the end of the file, so the position is saved first and put
  // back, or the module's next read would start in the wrong place.
  const off_t here = ::lseek(file, 0, SEEK_CUR);
  const off_t end = ::lseek(file, 0, SEEK_END);
  ::lseek(file, here, SEEK_SET);
  return static_cast<long>(end);
}
// The added flag keeps the descriptor from being inherited by a program that the host process
// starts.
int ModuleOpenFile(const char* path, int flags, int mode) { return ::open(path, flags | O_CLOEXEC, mode); }
int ModuleCloseFile(int file) { return ::close(file); }

// ---- The manager

CVornModMng::CVornModMng() : CMultiModMng(kVornModuleName, true) {}

CVornModMng::~CVornModMng() = default;

// The base class treats a setting outside 1 to 4 as a single copy.
int CVornModMng::MaxCopies() const { return sts_OcrMgrNVorn; }

void CVornModMng::StartCopy(int copy) {
  if (!IsVornCopy(copy)) ThrowError(API_PARAMETER_ERR);
  void* handle = CopyHandle(copy);
  Entries& entries = entries_[copy];
  // Finds an entry by name, casts it to the type of the field and throws when the name is missing;
  // Use and EnterS catch the code that is thrown.
  const auto require = [&](const char* name, auto& entry) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(FindModuleEntry(handle, name));
    if (!entry) ThrowError(API_MODULEENTRY_ERR, name);
  };
  require("Vorn_DLL_Init", entries.init);
  require("Vorn_DLL_Passarg", entries.passarg);
  require("Vorn_DLL_Do", entries.run);
  require("Vorn_DLL_Quit", entries.quit);
  require("Vorn_DLL_Free", entries.free);
}

// This becomes true when StartCopy has resolved the entries, and that is what makes EnterS load a
// copy only on its first use. It becomes false again when Unuse clears them.
bool CVornModMng::CopyReady(int copy) const { return IsVornCopy(copy) && entries_[copy].init != nullptr; }

RECERR CVornModMng::Unuse() {
  // A resident manager keeps its copies loaded, and so their entries, which the library's own rendering goes on using.
  if (IsResident() || !IsLoaded()) return CMultiModMng::Unuse();
  // The quit entries lie in the module's own code and must run before the base class unloads it.
  // Afterwards the pointers would lead nowhere, so each set is cleared as well.
  for (int copy = 0; copy < kMaxCopies; ++copy) {
    if (entries_[copy].quit && initialised_[copy]) {
      initialised_[copy] = false;
      entries_[copy].quit();
    }
    entries_[copy] = {};
  }
  return CMultiModMng::Unuse();
}

int CVornModMng::DllInit(int copy, const VORN_CALLBACKS* callbacks) {
  if (!CopyReady(copy)) return static_cast<int>(API_PARAMETER_ERR);
  // Set before the call, so that the copy is quit later even when its init reports a failure.
  initialised_[copy] = true;
  return entries_[copy].init(callbacks);
}

void CVornModMng::DllPassarg(int copy, const char* argument) {
  if (CopyReady(copy)) entries_[copy].passarg(argument);
}

int CVornModMng::DllDo(int copy) {
  return CopyReady(copy) ? entries_[copy].run() : static_cast<int>(API_PARAMETER_ERR);
}

void CVornModMng::DllFree(int copy) {
  if (CopyReady(copy)) entries_[copy].free();
}

void CVornModMng::DllQuit(int copy) {
  if (!CopyReady(copy) || !initialised_[copy]) return;
  // Clearing the flag first keeps Unuse from quitting the same copy a second time.
  initialised_[copy] = false;
  entries_[copy].quit();
}

int PdfMapMode() { return imf_PdfCreateMap; }

CVornModMng& GetVornModMng() {
  static auto* manager = new CVornModMng;
  return *manager;
}

RECERR PDFInit2() {
  RETURN_IF_FAILED(PDFLibInit());
  return StartManager();
}

void QuitDerimakDll() {
  ModuleStatus& status = Status();
  const std::lock_guard lock(status.lock);
  if (status.active) {
    // Without this the Unuse below would leave a resident manager loaded.
    status.active->SetResident(false);
    if (status.active->Unuse() == REC_OK) status.active->UnInit();
    // Leaves no state with a pointer to a document or with an open converter.
    for (VornCopyState& state : CopyStates()) state.ResetFor(nullptr, -1);
  }
  status.active = nullptr;
  status.status = API_INTERNAL_ERR;
}

std::vector<std::string> VornRenderArguments(CPDF& document, int page, bool* lock_document) {
  std::vector<std::string> arguments;
  arguments.push_back(PathArgument(document.szFileName));
  const SIZE resolution = document.GetUseDPI();
  if (resolution.cy != resolution.cx) {
    arguments.push_back(Format("/ry=%d", resolution.cy));
    arguments.push_back(Format("/rx=%d", resolution.cx));
  } else {
    arguments.push_back(Format("/r=%d", resolution.cx));
  }
  arguments.push_back("/rgb");
  if (document.IsXps()) {
    arguments.push_back("/xps");
    arguments.push_back("/incminalpha");
  } else {
    arguments.push_back("/pdf");
  }
  // A left edge of -1 stands for the whole page, and no area is passed.
  if (document.load_rect.left != -1) {
    SIZE size{}, page_resolution{};
    document.GetPageSize(&size, &page_resolution, page);
    const RECT& area = document.load_rect;
    arguments.push_back("/noset");
    // Whole numbers of points with their fraction: the module reads them as numbers.
    arguments.push_back(Format("/xm=%f", area.left * kPointsPerInch / resolution.cx));
    // The rectangle counts pixels down from the top, while this offset is measured from the foot
    // of the page. At 300 dpi, with a page 3300 high and a bottom edge at 900, it is (3300 - 900)
    // * 72 / 300 = 576 points.
    arguments.push_back(Format("/ym=%f", (size.cy - area.bottom) * kPointsPerInch / resolution.cy));
    arguments.push_back(Format("/y=%f", (area.bottom - area.top) * kPointsPerInch / resolution.cy));
    arguments.push_back(Format("/x=%f", (area.right - area.left) * kPointsPerInch / resolution.cx));
  }
  arguments.push_back("/utf8");
  if (imf_PdfFitGlyph) arguments.push_back("/ttwidth");
  if (imf_PdfResample) arguments.push_back("/resample");
  // Pages count from 0 here and from 1 in the module, so page 0 is asked for as "/from=1" and
  // "/to=1".
  arguments.push_back(Format("/from=%d", page + 1));
  arguments.push_back(Format("/to=%d", page + 1));
  // A page rendered into another file has no use for its map.
  if (!document.conversion.active && (sts_imfLoadPdfFlags & kLoadWithoutText) == 0) {
    arguments.push_back(MapArgument());
    arguments.push_back("/allchars");
  }
  *lock_document = document.xref_cache == nullptr;
  // The cache is looked at without the document's lock, so this choice is provisional;
  // VornRenderPage checks it again once it holds the lock.
  arguments.push_back(document.xref_cache ? kReuseDocument : kCacheDocument);
  if (std::string annotations = AnnotationArgument(sts_imfLoadPdfFlags); !annotations.empty()) {
    arguments.push_back(std::move(annotations));
  }
  // The two bits are independent, so a setting of 3 passes both options.
  if (sts_ImfPDFFontRendering & 1) arguments.push_back("/spec");
  if (sts_ImfPDFFontRendering & 2) arguments.push_back("/freetype");
  if (sts_ImfPDFTextOnly & 1) arguments.push_back("/textonly");
  if (sts_ImfPDFBitmapResample == 1) {
    // The limit is kept in thousandths: 10 is passed as "/resample=0.010000", while 0 passes the
    // option without a number.
    arguments.push_back(imf_PdfResampleLimit ? Format("/resample=%f", imf_PdfResampleLimit / 1000.0) : "/resample");
  }
  return arguments;
}

std::vector<std::string> VornRenderInputs(CPDF& document, int page) {
  bool lock_document = false;
  std::vector<std::string> inputs = VornRenderArguments(document, page, &lock_document);
  // The cache argument differs between the first rendering of a document and the later ones, so it
  // is removed and equal jobs give equal lists. The depth is added because it reaches the module
  // through a callback, not as an argument.
  std::erase_if(inputs,
                [](const std::string& argument) { return argument == kCacheDocument || argument == kReuseDocument; });
  inputs.push_back(Format("depth=%d", sts_nPDFColorDepth.Get()));
  inputs.push_back(Format("largest=%dx%d", sts_ImgMaxPixX.Get(), sts_ImgMaxPixY.Get()));
  return inputs;
}

RECERR VornRenderPage(CPDF& document, int page) {
  RETURN_IF_FAILED(StartManager());
  const CopyLease lease;
  if (!lease.Taken()) return API_MODULELOAD_ERR;
  CVornModMng& manager = GetVornModMng();
  VornCopyState& state = CopyStates()[lease.Copy()];
  state.ResetFor(&document, page);
  // ResetFor has just cleared the resolution and the deadline, so they are filled in after it, and
  // before the job, whose callbacks read them.
  state.colour_depth = sts_nPDFColorDepth;
  const SIZE resolution = document.GetUseDPI();
  state.res_x = resolution.cx;
  state.res_y = resolution.cy;
  state.deadline = WorkDeadline::FromSettings();
  // A page converted straight into another file needs no glyphs, so their callback is left out.
  const VORN_CALLBACKS callbacks = CallbacksOf(lease.Copy(), nullptr, !document.conversion.active);
  manager.DllInit(lease.Copy(), &callbacks);

  bool lock_document = false;
  std::vector<std::string> arguments = VornRenderArguments(document, page, &lock_document);
  // The first job of a document builds the module's cache of it while the others wait.
  std::unique_lock<std::mutex> document_lock;
  if (lock_document) {
    document_lock = std::unique_lock(document.document_lock);
    // Another job may have built the cache while this one waited for the lock, so the argument
    // chosen earlier is exchanged. The lock is then held until this function returns.
    if (document.xref_cache)
      std::replace(arguments.begin(), arguments.end(), std::string(kCacheDocument), std::string(kReuseDocument));
  }
  for (const std::string& argument : arguments) {
    // MapArgument can give an empty text, which is not passed on.
    if (!argument.empty()) manager.DllPassarg(lease.Copy(), argument.c_str());
  }
  if (!document.password.Empty()) {
    const ProtectedText::Open clear(document.password);
    constexpr std::string_view kPasswordOption = "/pass=";
    std::string argument;
    // Reserving the full length first keeps the text from moving while it grows, which would leave
    // part of the password in freed memory. WipeText then clears the one buffer that held it.
    argument.reserve(kPasswordOption.size() + clear.view().size());
    argument.append(kPasswordOption).append(clear.view());
    manager.DllPassarg(lease.Copy(), argument.c_str());
    WipeText(argument);
  }

  RECERR result = REC_OK;
  try {
    const int answer = manager.DllDo(lease.Copy());
    // The order of these tests decides which cause is reported. Time-outs come first, and an error
    // noted by the sink goes before the module's answer, as it tells more than a plain codec
    // error.
    if (state.deadline.HardPassed()) {
      // Poppler looks at the time only between drawing operators, and one of them outlasted the hard time-out.
      result = SetError(API_HARDTIMEOUT_ERR, "API_HARDTIMEOUT_ERR");
    } else if (answer == kVornStopped) {
      result = SetError(API_TIMEOUT_ERR);
    } else if (state.sink.converter_failed) {
      result = IMG_SIZE_ERR;
    } else if (state.sink.error != REC_OK) {
      // A code that is neither REC_OK nor a failure ends as success, and the module's answer is
      // then not looked at.
      result = Failed(state.sink.error) ? state.sink.error : REC_OK;
    } else if (answer != 0) {
      LogError(LogModule::kImageFile, "Vornerr=%i", answer);
      result = IMF_CODEC_ERR;
    }
  } catch (...) {
    LogError(LogModule::kImageFile, "Exception in Vorn");
    result = IMF_CODEC_ERR;
  }
  if (Failed(result)) StopOpenConverters(state.sink, document);
  // The copy may serve another document next, so it keeps no pointer to this one.
  state.pdf = nullptr;
  return result;
}

RECERR VornGetPageCount(const std::string& path, int* count) {
  *count = 0;
  RETURN_IF_FAILED(StartManager());
  const CopyLease lease;
  if (!lease.Taken()) return API_MODULELOAD_ERR;
  CVornModMng& manager = GetVornModMng();
  // No document is attached, so the cache callbacks have nothing to store or return in this job.
  CopyStates()[lease.Copy()].ResetFor(nullptr, 0);
  int counted = 0;
  // The module writes the number through this pointer while the job runs; it is passed on only
  // after the job has succeeded, so `count` stays 0 on each failure.
  const VORN_CALLBACKS callbacks = CallbacksOf(lease.Copy(), &counted, false);
  manager.DllInit(lease.Copy(), &callbacks);
  for (const std::string& argument :
       {std::string("/utf8"), PathArgument(path), std::string("/npages"), std::string("/xps")}) {
    manager.DllPassarg(lease.Copy(), argument.c_str());
  }
  // A file that the module cannot read is no success with no pages.
  if (manager.DllDo(lease.Copy()) != 0) return IMF_CODEC_ERR;
  *count = counted;
  return REC_OK;
}

RECERR VornFreePdf(CPDF& document) {
  // A document without a cache needs no call, and the module is not even started for it.
  if (!document.xref_cache) return REC_OK;
  RETURN_IF_FAILED(StartManager());
  const CopyLease lease;
  if (!lease.Taken()) return API_MODULELOAD_ERR;
  VornCopyState& state = CopyStates()[lease.Copy()];
  // The document is attached so that GetXref can give the module the cache to be freed.
  state.ResetFor(&document, -1);
  // The module finds the document through the callbacks of the block it received last: they are this copy's.
  const VORN_CALLBACKS callbacks = CallbacksOf(lease.Copy(), nullptr, false);
  GetVornModMng().DllInit(lease.Copy(), &callbacks);
  GetVornModMng().DllFree(lease.Copy());
  state.pdf = nullptr;
  return REC_OK;
}

}  // namespace velmora
