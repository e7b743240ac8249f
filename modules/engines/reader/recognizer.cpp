#include "engines/reader/recognizer.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <velmora/letters.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "engines/reader/gray_picture.h"
#include "engines/reader/network_alone_load.h"
#include "engines/reader/plain_pictures.h"
#include "engines/reader/recognizer_pool.h"
#include "support/error.h"
#include "support/file.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora::reader {
namespace {

using tesseract::RIL_SYMBOL;
using tesseract::RIL_WORD;

constexpr int kNominalDpi = 300;
// The height in pixels to which a language's network scales a line before it reads it, where its data does not tell.
// A taller picture is scaled down to the network's height here, so that the recogniser's own work around the network,
// which grows with the picture, handles a quarter of the pixels.
constexpr int kUsualNetworkHeight = 36;
constexpr int kLargestImage = INT16_MAX;    // pixels either way
constexpr float kLeastAlternative = 0.03f;  // probability
constexpr size_t kMostAlternatives = 3;

struct Recognizer : PoolEntry {
  tesseract::TessBaseAPI api;
  int network_height = kUsualNetworkHeight;
  // Whether the recogniser's layout may be shown squares for the patches of ink; see ShowImage.
  bool lays_out_squares = true;
};

// A data file holds a count of parts and the offset of each, -1 for a part it lacks; the network is one part. Its
// layers are written out as a description that begins with the input's shape: "[1,48,0,1Ct3,3,16Mp3,3...", after the
// weights and before a few figures of its training, so that it stands within the part's last bytes.
constexpr int kNetworkPart = 17;
constexpr int64_t kNetworkTailBytes = 4096;
constexpr std::string_view kShapeStart = "[1,", kShapeRest = ",0,1";
constexpr int kLowestNetwork = 8, kHighestNetwork = 256;  // pixels; any other figure is no input shape

// The height that the first input shape within `part` gives; 0 where there is none.
int HeightOfInputShape(std::string_view part) {
  for (size_t at = part.find(kShapeStart); at != part.npos; at = part.find(kShapeStart, at + 1)) {
    const std::string_view rest = part.substr(at + kShapeStart.size());
    int height = 0;
    size_t digits = 0;
    while (digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9')
      height = 10 * height + (rest[digits++] - '0');
    if (digits == 0 || !rest.substr(digits).starts_with(kShapeRest)) continue;
    return height >= kLowestNetwork && height <= kHighestNetwork ? height : 0;
  }
  return 0;
}

// The height to which the network of a language's data file scales a line; 0 where the file does not tell. Only the
// table of parts and the end of the network are read: the rest of the file, the weights and the dictionaries, is the
// recogniser's to read.
int NetworkHeightIn(const std::string& path) {
  File file;
  int32_t parts = 0;
  if (file.Open(path, OpenMode::kRead) != REC_OK || file.Read(&parts, sizeof parts) != REC_OK) return 0;
  if (parts <= kNetworkPart || sizeof(int64_t) * static_cast<uint64_t>(parts) > file.Remaining()) return 0;
  std::vector<int64_t> offsets(static_cast<size_t>(parts));
  if (file.Read(offsets.data(), sizeof(int64_t) * offsets.size()) != REC_OK) return 0;
  const uint64_t size = file.Size();
  const int64_t start = offsets[kNetworkPart];
  if (start < 0 || static_cast<uint64_t>(start) >= size) return 0;
  int64_t end = static_cast<int64_t>(size);
  for (const int64_t offset : offsets) {
    if (offset > start) end = std::min(end, offset);
  }
  const auto height_in = [&file, end](int64_t from) {
    std::string bytes(static_cast<size_t>(end - from), '\0');
    file.Seek(static_cast<uint64_t>(from));
    return file.Read(bytes.data(), bytes.size()) == REC_OK ? HeightOfInputShape(bytes) : 0;
  };
  // A network trained otherwise may keep its description farther from the end: then the whole part is searched.
  const int64_t tail_start = std::max(start, end - kNetworkTailBytes);
  const int height = height_in(tail_start);
  return height != 0 || tail_start == start ? height : height_in(start);
}

std::unique_ptr<Recognizer> Load(const std::string& languages) {
  auto recognizer = std::make_unique<Recognizer>();
  tesseract::TessBaseAPI& api = recognizer->api;
  const NetworkAloneLoad network_alone;
  // Its messages go to a process-wide file, and a library has no business on the host's standard error.
  static std::once_flag silenced;
  std::call_once(silenced, [&] { api.SetVariable("debug_file", "/dev/null"); });

  std::vector<std::string> loaded;
  if (api.Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) == 0) api.GetLoadedLanguagesAsVector(&loaded);
  for (size_t start = 0; start < languages.size();) {
    const std::string language = languages.substr(start, languages.find('+', start) - start);
    if (!std::ranges::count(loaded, language)) ThrowError(API_MODULEMISSING_ERR, PackageOf(language));
    start += language.size() + 1;
  }
  // The picture is shown at the height of the tallest network, so that none of them is shown fewer pixels than it
  // reads: scaled below its height, the tone marks of Thai and the strokes that tell one of its consonants from another
  // were lost before the network enlarged the line again.
  int tallest = 0;
  for (const std::string& language : loaded)
    tallest = std::max(tallest, NetworkHeightIn(std::string(ViewOf(api.GetDatapath())) + language + ".traineddata"));
  if (tallest > 0) recognizer->network_height = tallest;
  recognizer->lays_out_squares = loaded.size() == 1;
  // The image is a line framed for the network, so the recogniser neither searches it for rows and words nor crops it.
  api.SetPageSegMode(tesseract::PSM_RAW_LINE);
  api.SetVariable("tessedit_do_invert", "0");
  // Keeps the network's outputs for the alternatives, without the further searches that refine them.
  api.SetVariable("lstm_choice_mode", "1");
  api.SetVariable("lstm_choice_iterations", "0");
  // A picture holds one line, which is its one paragraph however it is found: from the layout before the reading it
  // costs less than from the text after it, and the reading comes out the same.
  api.SetVariable("paragraph_text_based", "0");
  return recognizer;
}

// Shared by all engines and pages. Never destroyed: an abandoned worker may still be reading when the process ends.
RecognizerPool<Recognizer>& Recognizers() {
  static auto* pool = new RecognizerPool<Recognizer>(Load);
  return *pool;
}

// In a picture shown as a raw line the network reads the whole picture, and the recogniser's own layout of it, which
// cost a tenth as much as the network (thresholding the picture, tracing the outlines of its blobs, measuring them and
// setting them up for its other classifier), only serves to place the letters that the network read: each letter
// takes the boxes of the blobs whose middles fall within its span, and a letter without one the span itself, which
// reaches into the white around it. So the layout is shown a bilevel picture of the same size with a small square at
// the middle of each patch of ink, which places the letters where the patches would, and the network is given the
// picture itself. The recogniser takes a single pixel for dirt; squares of neighbouring columns stand on rows apart, or
// they would be one blob. With the data of more than one language the recogniser reads the line again with the others
// and weighs the readings word against word over that layout: over the squares it came out with letters that neither
// language's reading alone has, and a Russian line read with English beside it lost a letter in every word or two
// (л for д, п for р). Such a recogniser lays out the picture itself.
// False where there is no memory for the pictures.
bool ShowImage(const LineImage& image, bool lays_out_squares, tesseract::TessBaseAPI& api) {
  constexpr int kDotSize = 2, kRowsApart = 2, kDotRows = 3;  // pixels, and rows of dots
  Pix* gray = GrayPictureOf(image);
  if (gray && !lays_out_squares) {
    api.SetImage(gray);       // a copy
    api.SetInputImage(gray);  // kept by the recogniser
    api.SetSourceResolution(kNominalDpi);
    return true;
  }
  Pix* layout = pixCreate(image.width, image.height, 1);  // white
  if (!layout || !gray) {
    pixDestroy(&layout);
    pixDestroy(&gray);
    return false;
  }
  l_uint32* data = pixGetData(layout);
  const int words_per_row = pixGetWpl(layout);
  // A blob's middle is that of the pixel edges around it: a square from the column before to the middle has it there.
  std::vector<int> middles;
  for (const auto& [first, last] : ColumnsOfInkPatches(image)) middles.push_back((first + last + 1) / 2);
  std::ranges::sort(middles);
  middles.erase(std::unique(middles.begin(), middles.end()), middles.end());
  const int top = std::max((image.height - kDotRows * (kDotSize + kRowsApart) + kRowsApart) / 2, 0);
  std::array<int, kDotRows> last_in_row;
  last_in_row.fill(INT_MIN / 2);
  for (const int middle : middles) {
    // The first row of dots where this one stays clear of the one before it.
    const auto row = std::ranges::find_if(last_in_row, [&](int last) { return middle - last > kDotSize; });
    if (row == last_in_row.end()) continue;
    *row = middle;
    const int dot_top = top + static_cast<int>(row - last_in_row.begin()) * (kDotSize + kRowsApart);
    for (int y = dot_top; y < std::min(dot_top + kDotSize, image.height); ++y) {
      for (int x = std::max(middle - kDotSize + 1, 0); x <= middle; ++x)
        SET_DATA_BIT(data + static_cast<size_t>(y) * words_per_row, x);
    }
  }
  api.SetImage(layout);  // a copy
  pixDestroy(&layout);
  api.SetInputImage(gray);
  api.SetSourceResolution(kNominalDpi);
  return true;
}

// A sure word has a confidence of about 96 and nonsense about 35; a symbol's confidence falls from 100 a seventh as
// fast. That is stretched so that sure text scores below 10 and nonsense above 70, and a letter shares its word's
// doubt.
int UncertaintyOf(float symbol_confidence, float word_confidence) {
  constexpr double kSymbolScale = 7, kWordShare = 0.8, kSureDoubt = 4, kStretch = 1.8;
  const double doubt = std::max(kSymbolScale * (100 - symbol_confidence), kWordShare * (100 - word_confidence));
  return std::clamp(static_cast<int>((doubt - kSureDoubt) * kStretch), 0, 100);
}

using Timestep = std::vector<std::pair<const char*, float>>;

// The other characters that the network considered where it was surest of `text`.
std::u16string AlternativesOf(std::string_view text, const std::vector<Timestep>& steps) {
  const Timestep* peak = nullptr;
  float peak_probability = 0;
  for (const Timestep& step : steps) {
    for (const auto& [candidate, probability] : step) {
      if (candidate == text && probability > peak_probability) peak = &step, peak_probability = probability;
    }
  }
  std::u16string alternatives;
  if (!peak) return alternatives;
  for (const auto& [candidate, probability] : *peak) {
    if (candidate == text || probability < kLeastAlternative || alternatives.size() == kMostAlternatives) continue;
    if (const std::u16string units = ToUtf16(candidate); units.size() == 1 && units[0] > u' ') alternatives += units;
  }
  return alternatives;
}

}  // namespace

bool StartsWord(const tesseract::ResultIterator& result) { return result.BlanksBeforeWord() > 0; }

namespace {

std::vector<Symbol> SymbolsOf(tesseract::ResultIterator& result, const LineImage& image) {
  std::vector<Symbol> symbols;
  size_t place_in_word = 0;
  bool word_pending = true;
  do {
    if (result.IsAtBeginningOf(RIL_WORD)) {
      place_in_word = 0;
      word_pending = word_pending || StartsWord(result);
    }
    const std::unique_ptr<char[]> owned_text(result.GetUTF8Text(RIL_SYMBOL));
    const std::string_view text = Trim(ViewOf(owned_text.get()));
    int left = 0, top = 0, right = 0, bottom = 0;
    result.BoundingBox(RIL_SYMBOL, &left, &top, &right, &bottom);
    Symbol symbol = {.uncertainty = UncertaintyOf(result.Confidence(RIL_SYMBOL), result.Confidence(RIL_WORD)),
                     .rough_centre = image.PageColumn((left + right) / 2)};
    // The steps of a word may begin with those of the space before it.
    if (const auto* steps = result.GetRawLSTMTimesteps()) {
      for (size_t i = place_in_word; i < std::min(place_in_word + 2, steps->size()) && symbol.alternatives.empty();
           ++i) {
        symbol.alternatives = AlternativesOf(text, (*steps)[i]);
      }
    }
    for (std::string_view rest = text; !rest.empty();) {
      const char32_t character = TakeCharacter(rest);
      symbol.code = character <= UINT16_MAX ? static_cast<char16_t>(character) : char16_t{CODE_REJECTED};
      symbol.starts_word = std::exchange(word_pending, false);
      symbols.push_back(symbol);
    }
    ++place_in_word;
  } while (result.Next(RIL_SYMBOL));
  return symbols;
}

// What the network is asked to read costs it one time step for every few columns of the picture at its own height:
// the trace lets a measure count them, picture by picture.
void TraceNetworkInput(const LineImage& image, const LineImage& shown, int network_height, const std::string& languages,
                       const std::string& whitelist) {
  if (!LogEnabled(LogLevel::kTrace)) return;
  const int columns =
      shown.height > 0 ? static_cast<int>(std::lround(1.0 * shown.width * network_height / shown.height)) : 0;
  Trace(LogModule::kRecognition, "network input %dx%d shown %dx%d columns %d languages %s%s", image.width, image.height,
        shown.width, shown.height, columns, languages, whitelist.empty() ? "" : " confined");
}

}  // namespace

std::vector<Symbol> RecognizeLine(const LineImage& image, const std::string& languages, const std::string& whitelist) {
  if (image.width > kLargestImage || image.height > kLargestImage) return {};
  // Lines are spread over the cores already; its own threads would only spin against each other.
  omp_set_max_active_levels(0);
  std::unique_ptr<Recognizer> recognizer = Recognizers().Take(languages);
  tesseract::TessBaseAPI& api = recognizer->api;
  api.SetVariable("tessedit_char_whitelist", whitelist.c_str());
  const std::optional<LineImage> smaller = AtMostHigh(image, recognizer->network_height);
  const LineImage& shown = smaller ? *smaller : image;
  TraceNetworkInput(image, shown, recognizer->network_height, languages, whitelist);
  std::vector<Symbol> symbols;
  const PlainPictures plain;
  if (ShowImage(shown, recognizer->lays_out_squares, api) && api.Recognize(nullptr) == 0) {
    const std::unique_ptr<tesseract::ResultIterator> result(api.GetIterator());
    if (result && !result->Empty(RIL_WORD)) symbols = SymbolsOf(*result, shown);
  }
  api.Clear();
  Recognizers().Return(std::move(recognizer));
  return symbols;
}

std::string PackageOf(std::string language) {
  std::ranges::replace(language, '_', '-');
  return "tesseract-ocr-" + language;
}

int NetworkHeight(const std::string& languages) {
  std::unique_ptr<Recognizer> recognizer = Recognizers().Take(languages);
  const int height = recognizer->network_height;
  Recognizers().Return(std::move(recognizer));
  return height;
}

int LoadedRecognizers() { return Recognizers().Loaded(); }

void ReleaseRecognizersOfThisThread() { Recognizers().ReleaseOf(std::this_thread::get_id()); }

void LimitRecognizers(int copies) { Recognizers().Limit(copies); }

void UnloadRecognizers() { Recognizers().Clear(); }

}  // namespace velmora::reader
