#include "engines/reader/block_reader.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/osdetect.h>
#include <tesseract/resultiterator.h>
#include <velmora/languages.h>
#include <velmora/letters.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/user_dictionary.h"
#include "engines/reader/asian_word_spaces.h"
#include "engines/reader/blobs.h"
#include "engines/reader/block_text.h"
#include "engines/reader/full_width_marks.h"
#include "engines/reader/idle_cores.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/lines.h"
#include "engines/reader/marks.h"
#include "engines/reader/network_alone_load.h"
#include "engines/reader/plain_pictures.h"
#include "engines/reader/recognizer.h"
#include "engines/reader/recognizer_pool.h"
#include "image/image.h"
#include "image/kernels/runs.h"
#include "imaging/lines/rule_erasure.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/format.h"
#include "support/scope_exit.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/languages/language_table.h"

namespace velmora::reader {
namespace {

using tesseract::RIL_BLOCK;
using tesseract::RIL_SYMBOL;
using tesseract::RIL_WORD;

constexpr int kNominalDpi = 300;
// The recogniser's data that reads the Western figures of a number standing alone.
constexpr std::string_view kDataOfWesternFigures = "eng";
// A symbol of which the recogniser is less sure than this, in its own percent, is marked as rejected.
constexpr float kLeastConfidence = 20;
// Below this share of sure orientation votes the page is taken as it stands.
constexpr float kLeastOrientationConfidence = 1.5f;
constexpr double kPerThousand = 1000;
constexpr double kZoneMarginInches = 0.1;
// A line found in a zone that is less than this share of the zone's largest line high holds marks, not letters: those
// of its own line stacked higher than the line finder reaches, or the tips of a neighbouring line.
constexpr double kLeastLineShare = 0.5;
// How far from the middle of its line, in units of the line's letter height, a mark may stand.
constexpr double kFarthestStackedMark = 2.2;
// The widest gap between a tone mark and the vowel mark that it stands on, in units of the line's letter height.
constexpr double kWidestStackGap = 0.3;
// The side of the square of the page that orientation is judged on.
constexpr int kSampleInches = 3;
// The shortest straight run of ink, in inches, that is taken for a rule of a table or a frame when the orientation is
// judged: a stroke of print is shorter, and the joining stroke of an Arabic word runs straight only for a few letters.
constexpr double kShortestSampleRuleInches = 1;
// The cells that the print of the window that orientation is judged on is counted in, per inch, and the shares of a
// cell's pixels that are ink where it holds print: below, a cell is blank or holds a speck; above, a picture or a black
// band.
constexpr int kSampleCellsPerInch = 10;
constexpr double kLeastPrintShare = 0.02, kMostPrintShare = 0.4;
// The most pixels of a speck of dirt on a page whose orientation is judged, at the resolution given and below: a dot of
// a script's letters at 150 dpi is larger. A page scanned finer shows the same dirt in as many more pixels, up to the
// finest resolution that scanners give.
constexpr size_t kLargestSpeckPixels = 3;
constexpr int kSpeckResolution = 300, kFinestSpeckResolution = 1200;  // dpi
// The white left around a line read without the recogniser's layout: at the sides in pixels, above and below in
// median heights of the line's letters.
constexpr int kRawLineSideBorder = 8;
constexpr double kRawLineBorderPerHeight = 0.5;
// The shortest rule of a table's grid in a zone of text, in inches: two rows of small print, and more than the
// strokes of a large heading.
constexpr double kShortestGridRuleInches = 0.4;
// The grey edge of a rule line beyond its stated thickness, in pixels of the OCR image.
constexpr int kRuleEdge = 2;
// The white that the recogniser's layout leaves around a line that it cuts from a block, in pixels.
constexpr int kLinePadding = 4;
// The white above and below a line of syllables of even height that is read again in a frame of its own, in heights
// of the line's ink. On drawn Korean paragraphs in sixteen faces of 8 to 24 pt, the surer of the two readings of each
// line, with this white, made half the errors of the block layout's reading alone; a quarter of the height or less
// above or below, and more than half, read worse.
constexpr double kWhiteAroundEvenLinesPerHeight = 0.35;
// The share of a lone line's width that the letters of its block reading must cover for the reading to stand.
constexpr double kLeastLineCover = 0.5;
// How many times as many letters a turned reading must read surely as the upright one.
constexpr double kClearlyMore = 1.5;
// How many letters a turned reading must read surely at the least. Where the recogniser makes nothing of the upright
// sample (a face at a size that it does not take), a turn of which it reads a stray bar or dot as a letter would
// otherwise read clearly more than nothing and turn the page; a truly turned sample of even one short line reads more.
constexpr double kLeastLettersToTurn = 3;
// The confidence, in the recogniser's percent, below which a word of a sample reading is no evidence of the turn. A
// window of Korean turned on its side reads as many lone syllables of middling confidence, which together outweigh the
// sure words of an upright window whose lines mix in code or Latin terms that the Korean data reads badly; the words
// of a true reading are sure.
constexpr float kLeastSureWordConfidence = 75;

struct LanguageData {
  LANGUAGES language;
  const char* horizontal;
  const char* vertical;
};
constexpr LanguageData kAsianData[] = {{LANG_CHS, "chi_sim", "chi_sim_vert"},
                                       {LANG_CHT, "chi_tra", "chi_tra_vert"},
                                       {LANG_JPN, "jpn", "jpn_vert"},
                                       {LANG_KRN, "kor", "kor_vert"}};

struct BlockRecognizer : PoolEntry {
  tesseract::TessBaseAPI api;
};

// A recogniser is kept for its language set and page-segmentation mode, since a load costs a second or more for the
// Asian data.
std::string KeyOf(const std::string& languages, tesseract::PageSegMode mode) {
  return Format("%s/%d", languages, static_cast<int>(mode));
}

std::unique_ptr<BlockRecognizer> Load(const std::string& key) {
  const size_t slash = key.rfind('/');
  const std::string languages = key.substr(0, slash);
  const auto mode = static_cast<tesseract::PageSegMode>(std::stoi(key.substr(slash + 1)));
  auto recognizer = std::make_unique<BlockRecognizer>();
  tesseract::TessBaseAPI& api = recognizer->api;
  const tesseract::OcrEngineMode engine = languages == "osd" ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_LSTM_ONLY;
  const NetworkAloneLoad network_alone(engine == tesseract::OEM_LSTM_ONLY);
  static std::once_flag silenced;
  std::call_once(silenced, [&] { api.SetVariable("debug_file", "/dev/null"); });
  std::vector<std::string> loaded;
  if (api.Init(nullptr, languages.c_str(), engine) == 0) api.GetLoadedLanguagesAsVector(&loaded);
  for (size_t start = 0; start < languages.size();) {
    const std::string language = languages.substr(start, languages.find('+', start) - start);
    if (!std::ranges::count(loaded, language)) ThrowError(API_MODULEMISSING_ERR, PackageOf(language));
    start += language.size() + 1;
  }
  api.SetPageSegMode(mode);
  api.SetVariable("tessedit_do_invert", "0");
  return recognizer;
}

// Blocks are read on the pages' own threads, so the copies that they hold are bounded as the line reader's are: no
// more in use or idle at once than the cores that may read at once, of all keys together. A copy left idle is freed
// after a while, as a line reader that finds nothing to do frees its own.
RecognizerPool<BlockRecognizer>& Pool() {
  static auto* pool = new RecognizerPool<BlockRecognizer>(Load, kIdleLife);
  return *pool;
}

// As the library is unloaded, which is at the process's exit: the destructors that follow should not meet the sweeper
// freeing a recogniser.
const ScopeExit sweeper_ends_at_unload([] { Pool().StopSweeping(); });

// Holds a recogniser for a scope and hands it back.
class Borrowed {
 public:
  Borrowed(const std::string& languages, tesseract::PageSegMode mode) : recognizer_(TakeFor(languages, mode)) {
    // Pages are spread over the cores by the caller; the recogniser's own threads would only spin against them.
    omp_set_max_active_levels(0);
  }
  ~Borrowed() {
    recognizer_->api.Clear();
    Pool().Return(std::move(recognizer_));
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  tesseract::TessBaseAPI& operator*() const { return recognizer_->api; }
  tesseract::TessBaseAPI* operator->() const { return &recognizer_->api; }

 private:
  // The host may change its thread count or throttle between pages.
  static std::unique_ptr<BlockRecognizer> TakeFor(const std::string& languages, tesseract::PageSegMode mode) {
    Pool().Limit(ReadingCores());
    return Pool().Take(KeyOf(languages, mode));
  }

  std::unique_ptr<BlockRecognizer> recognizer_;
};

// The area of a bilevel or gray image in gray, 0 for ink, as the recogniser takes it.
struct GrayArea {
  GrayArea(const CImage& image, const RECT& wanted) : box(Intersection(wanted, image.Bounds())) {
    if (IsEmpty(box)) return;
    width = box.right - box.left, height = box.bottom - box.top;
    pixels.assign(static_cast<size_t>(width) * height, 255);
    if (image.GetBitsPerPixel() == 8) {
      for (int y = box.top; y < box.bottom; ++y)
        std::copy_n(image.Row(y) + box.left, width, pixels.data() + static_cast<size_t>(y - box.top) * width);
      return;
    }
    RunReader reader(box.left, box.right);
    for (int y = box.top; y < box.bottom; ++y) {
      uint8_t* row = pixels.data() + static_cast<size_t>(y - box.top) * width;
      for (const PixelRun run : reader.Black(image.Row(y)))
        std::fill(row + run.start - box.left, row + run.end - box.left, 0);
    }
  }
  GrayArea(int area_width, int area_height)
      : box{0, 0, area_width, area_height},
        width(area_width),
        height(area_height),
        pixels(static_cast<size_t>(area_width) * area_height, 255) {}

  void Show(tesseract::TessBaseAPI& api) const {
    api.SetImage(pixels.data(), width, height, 1, width);
    api.SetSourceResolution(kNominalDpi);
  }
  // The ink of a column in pieces that white rows part, from the top, each the box of its ink.
  std::vector<RECT> InkPieces(const RECT& column) const {
    const RECT inside = Intersection(column, {0, 0, width, height});
    std::vector<RECT> pieces;
    bool in_piece = false;
    for (int y = inside.top; y < inside.bottom; ++y) {
      const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
      const auto is_ink = [](uint8_t value) { return value < kInkBelow; };
      const auto first = std::find_if(row + inside.left, row + inside.right, is_ink);
      if (first == row + inside.right) {
        in_piece = false;
        continue;
      }
      const int left = static_cast<int>(first - row);
      const int right = static_cast<int>(
          std::find_if(std::make_reverse_iterator(row + inside.right), std::make_reverse_iterator(first), is_ink)
              .base() -
          row);
      if (!in_piece) pieces.push_back({left, y, right, y + 1});
      RECT& piece = pieces.back();
      piece = {std::min<int>(piece.left, left), piece.top, std::max<int>(piece.right, right), y + 1};
      in_piece = true;
    }
    return pieces;
  }
  // How many runs of columns with ink a box of the area holds, each parted from the next by a column of white: the
  // figures of a number, which stand apart.
  int InkRunsAcross(const RECT& wanted) const {
    const RECT inside = Intersection(wanted, {0, 0, width, height});
    int runs = 0;
    bool in_run = false;
    for (int x = inside.left; x < inside.right; ++x) {
      bool ink = false;
      for (int y = inside.top; y < inside.bottom && !ink; ++y) {
        ink = pixels[static_cast<size_t>(y) * width + x] < kInkBelow;
      }
      if (ink && !in_run) ++runs;
      in_run = ink;
    }
    return runs;
  }
  // Paper over a rectangle of the image, where it lies in the area.
  void Whiten(const RECT& on_image) {
    const RECT inside = Intersection(on_image, box);
    for (int y = inside.top; y < inside.bottom; ++y) {
      std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y - box.top) * width + inside.left - box.left, Width(inside),
                  uint8_t{255});
    }
  }
  bool IsInkRow(int y) const {
    const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
    return std::any_of(row, row + width, [](uint8_t value) { return value < kInkBelow; });
  }
  // The pixels of a rectangle of the area, paper where it reaches beyond.
  GrayArea Window(const RECT& window) const {
    GrayArea part(Width(window), Height(window));
    part.box = window;
    const RECT inside = Intersection(window, {0, 0, width, height});
    for (int y = inside.top; y < inside.bottom; ++y) {
      std::copy_n(
          pixels.begin() + static_cast<ptrdiff_t>(y) * width + inside.left, Width(inside),
          part.pixels.begin() + static_cast<ptrdiff_t>(y - window.top) * part.width + inside.left - window.left);
    }
    return part;
  }
  // The rows from top to bottom, with a white border all round.
  GrayArea Rows(int top, int bottom, int border) const {
    GrayArea rows(width + 2 * border, bottom - top + 2 * border);
    for (int y = top; y < bottom; ++y) {
      std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
                  rows.pixels.begin() + static_cast<ptrdiff_t>(y - top + border) * rows.width + border);
    }
    return rows;
  }

  static constexpr uint8_t kInkBelow = 128;

  RECT box;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

bool IsChineseOrJapanese(LANGUAGES language) {
  return language == LANG_CHS || language == LANG_CHT || language == LANG_JPN;
}

bool IsChineseJapaneseOrKorean(LANGUAGES language) { return IsChineseOrJapanese(language) || language == LANG_KRN; }

// Korean is written with the Western marks, letters and digits; Chinese and Japanese with their full-width forms.
bool WritesHalfWidth(const std::vector<LANGUAGES>& languages) {
  return std::ranges::count(languages, LANG_KRN) && !std::ranges::any_of(languages, IsChineseOrJapanese);
}

bool IsRightToLeftLanguage(LANGUAGES language) {
  const LANGUAGE_INFO* row = GetLanguageRow(language);
  return row && (row->script & SCRIPT_RIGHT_TO_LEFT);
}

// The recogniser's data of the zone's languages, those of right-to-left scripts first: given first, the data of a
// Latin language reads more of the words of an Arabic line that holds numbers and Latin words as Latin. With
// `latin_read_apart`, a zone of a right-to-left script is read with that script's data alone.
std::string LanguagesFor(const CPage& page, const CZone& zone, bool vertical, const BlockRequest& request) {
  std::vector<LANGUAGES> languages = LanguagesOfZone(page, zone);
  const auto others = std::ranges::stable_partition(languages, IsRightToLeftLanguage);
  if (request.latin_read_apart && others.begin() != languages.begin()) languages.erase(others.begin(), others.end());
  std::string joined;
  for (const LANGUAGES language : languages) {
    const std::string data = TesseractLanguage(language, vertical);
    if (data.empty() || joined.find(data) != std::string::npos) continue;
    if (!joined.empty()) joined += '+';
    joined += data;
  }
  return joined.empty() ? request.fallback_languages : joined;
}

// The recogniser's data of the zone's right-to-left languages.
std::vector<std::string> RightToLeftDataOf(const CPage& page, const CZone& zone, bool vertical) {
  std::vector<std::string> data;
  for (const LANGUAGES language : LanguagesOfZone(page, zone)) {
    if (IsRightToLeftLanguage(language)) data.push_back(TesseractLanguage(language, vertical));
  }
  return data;
}

// The data that reads the Hebrew of a zone alone, when other data reads the zone beside it; or nothing. Arabic keeps
// the reading of both: the Latin engine reads an Arabic page too, and its words are screened against the Arabic ones.
std::string HebrewAloneFor(const std::string& languages, const std::vector<std::string>& right_to_left_data) {
  const std::string hebrew = TesseractLanguage(LANG_HEB, false);
  return languages != hebrew && std::ranges::count(right_to_left_data, hebrew) ? hebrew : std::string();
}

// The data given to the recogniser as one.
std::string Joined(const std::vector<std::string>& data) {
  std::string joined;
  for (const std::string& one : data) joined += (joined.empty() ? "" : "+") + one;
  return joined;
}

// The recogniser's data of the zone's Chinese, Japanese, Korean and Thai languages, when other data reads the zone
// beside them; or none. Read with English beside Thai, a short Thai word of a table's header ("ออก") comes out as
// Latin letters ("aan") of which the recogniser is no surer than of the Thai letters that the Thai data reads there.
std::vector<std::string> AsianDataBesideOthers(const std::string& languages, const CPage& page, const CZone& zone,
                                               bool vertical) {
  std::vector<std::string> data;
  for (const LANGUAGES language : LanguagesOfZone(page, zone)) {
    if (IsChineseJapaneseOrKorean(language) || language == LANG_THA)
      data.push_back(TesseractLanguage(language, vertical));
  }
  return Joined(data) == languages ? std::vector<std::string>() : data;
}

bool IsRightToLeft(const CPage& page, const CZone& zone) {
  return std::ranges::any_of(LanguagesOfZone(page, zone), IsRightToLeftLanguage);
}

// Which lines of a block are read again, each in a frame of its own, and the surer reading kept.
enum class Reframing {
  kNone,
  // Right-to-left lines that the layout sized by ascenders that they do not show.
  kAtTheInksAscent,
  // Every line of Korean, whose syllables stand on the line at one height: the layout finds no x-height or ascenders
  // in them, and its guess of both, and with it the size at which the network is shown the line, turns on the white
  // below the block and on the rounding of the baseline. The same paragraph read with a few rows more or less around
  // it came out with a consonant's short upper stroke lost in one line or another (착 read as 작, 정 as 성); framed
  // around its own ink, a line is shown alike wherever it stands. Chinese and Japanese characters stand at one height
  // too: read with its column, a line may lose a full-width comma at its start or within it, whose ink the box of the
  // character after it then takes in, and read alone in its frame it keeps it.
  kAroundTheInk,
};

Reframing ReframingOf(const CPage& page, const CZone& zone, bool vertical) {
  if (vertical) return Reframing::kNone;
  if (IsRightToLeft(page, zone)) return Reframing::kAtTheInksAscent;
  return std::ranges::any_of(LanguagesOfZone(page, zone), IsChineseJapaneseOrKorean) ? Reframing::kAroundTheInk
                                                                                     : Reframing::kNone;
}

bool IsRead(const CZone& zone, RECOGNITIONMODULE module) {
  return zone.rm == module && zone.fm != FM_NO_OCR && zone.type != ZT_GRAPHIC && zone.type != ZT_IGNORE;
}

// How far the area read around a zone may reach before and after it across its lines: up to the zones next to it,
// whose lines are read with them. On a page set close, the marks above a line and the tails below it reach into the
// white margin around the next zone, and shown them the recogniser reads a line of stray letters.
struct Reach {
  int before = INT32_MIN, after = INT32_MAX;
  RECT with_neighbours{};  // the zone with the nearest zones before and after it, in the same column
  RECT column{};           // the zones stacked with it in its column, or else `with_neighbours`
};

enum class Side { kBefore, kAfter };

// The zone read by the same module that lies nearest before or after the zone across its lines, beside it, or -1.
int NearestZone(const CPage& page, int index, Side side, bool vertical) {
  const RECT& own = page.OCRZone(index)->rect;
  const RECOGNITIONMODULE module = page.OCRZone(index)->rm;
  int nearest = -1, least_gap = INT32_MAX;
  for (int other_index = 0; other_index < page.OCRZoneCount(); ++other_index) {
    const CZone& other = *page.OCRZone(other_index);
    if (other_index == index || !IsRead(other, module) ||
        (vertical ? OverlapHeight(own, other.rect) : OverlapWidth(own, other.rect)) <= 0) {
      continue;
    }
    const RECT& near = side == Side::kBefore ? other.rect : own;
    const RECT& far = side == Side::kBefore ? own : other.rect;
    const int gap = vertical ? far.left - near.right : far.top - near.bottom;
    if (gap >= 0 && gap < least_gap) nearest = other_index, least_gap = gap;
  }
  return nearest;
}

// Whether an area holds some of a zone other than `members`.
bool TakesInOthers(const CPage& page, const RECT& area, const std::vector<int>& members) {
  for (int other = 0; other < page.OCRZoneCount(); ++other) {
    if (!std::ranges::count(members, other) && IsOverlapRects(area, page.OCRZone(other)->rect)) return true;
  }
  return false;
}

// The zones that stand one after another across their lines with the zone, each the nearest to the one before:
// the paragraphs of one column, which the layout may have cut into zones of a line or two. Empty when a zone outside
// them lies within their bounds, as that of a column beside them below a heading that spans both: the recogniser,
// shown them as one block, would read lines across the columns.
RECT ColumnOf(const CPage& page, int index, bool vertical) {
  std::vector<int> stack = {index};
  for (const Side side : {Side::kBefore, Side::kAfter}) {
    for (int at = NearestZone(page, index, side, vertical); at >= 0 && !std::ranges::count(stack, at);
         at = NearestZone(page, at, side, vertical)) {
      stack.push_back(at);
    }
  }
  RECT column = page.OCRZone(index)->rect;
  for (const int member : stack) column = Union(column, page.OCRZone(member)->rect);
  return TakesInOthers(page, column, stack) ? RECT{} : column;
}

// With `in_column`, the column is found too.
Reach ReachOf(const CPage& page, int zone_index, bool vertical, bool in_column) {
  const CZone& zone = *page.OCRZone(zone_index);
  Reach reach;
  for (int index = 0; index < page.OCRZoneCount(); ++index) {
    const RECT& other = page.OCRZone(index)->rect;
    const RECT& own = zone.rect;
    if (&other == &own || (vertical ? OverlapHeight(own, other) : OverlapWidth(own, other)) <= 0) continue;
    const auto [own_start, own_end] = vertical ? std::pair(own.left, own.right) : std::pair(own.top, own.bottom);
    const auto [start, end] = vertical ? std::pair(other.left, other.right) : std::pair(other.top, other.bottom);
    if (end <= own_start) reach.before = std::max(reach.before, end);
    if (start >= own_end) reach.after = std::min(reach.after, start);
  }
  reach.with_neighbours = zone.rect;
  std::vector<int> neighbours = {zone_index};
  for (int index = 0; index < page.OCRZoneCount(); ++index) {
    const RECT& other = page.OCRZone(index)->rect;
    if (&other == &zone.rect || (vertical ? OverlapHeight(zone.rect, other) : OverlapWidth(zone.rect, other)) <= 0) {
      continue;
    }
    const int start = vertical ? other.left : other.top, end = vertical ? other.right : other.bottom;
    if (end == reach.before || start == reach.after) {
      reach.with_neighbours = Union(reach.with_neighbours, other);
      neighbours.push_back(index);
    }
  }
  // A neighbour wider than the zone, as a heading over two columns is for each of them, would bring the column beside
  // into the area, and the recogniser would read its lines and the zone's own as lines across both: the area then
  // keeps the zone's own width along its lines.
  if (TakesInOthers(page, reach.with_neighbours, neighbours)) {
    (vertical ? reach.with_neighbours.top : reach.with_neighbours.left) = vertical ? zone.rect.top : zone.rect.left;
    (vertical ? reach.with_neighbours.bottom : reach.with_neighbours.right) =
        vertical ? zone.rect.bottom : zone.rect.right;
  }
  if (in_column) reach.column = ColumnOf(page, zone_index, vertical);
  if (IsEmpty(reach.column)) reach.column = reach.with_neighbours;
  return reach;
}

// The gap between a blob and the nearest mark above the letters of `line` that it stands on, or -1 when there is none.
int GapToMarkBelow(const RECT& blob, const TextLine& line) {
  int least = -1;
  for (const Blob& other : line.blobs) {
    if (OverlapWidth(blob, other.box) <= 0 || other.box.bottom > line.MiddleAt(Center(other.box).x)) continue;
    if (const int gap = other.box.top - blob.bottom; gap >= 0 && (least < 0 || gap < least)) least = gap;
  }
  return least;
}

// The blobs that the line finder gave to no line go to the line whose upper mark they stand on, or else, inside the
// zone, to the line whose middle is nearest within a mark's reach: the tone marks that Thai stacks above a vowel lie
// farther from the line than the marks of other scripts, and may lie nearer the line before. Specks of dirt stay
// out: given to a row of a table of Thai on a noisy page, those in the gap between its cells were read as a word of
// letters and figures.
void GiveStrayMarks(const std::vector<Blob>& blobs, const RECT& zone, std::vector<TextLine>& lines) {
  std::vector<RECT> placed;
  for (const TextLine& line : lines) {
    for (const Blob& blob : line.blobs) placed.push_back(blob.box);
  }
  const auto by_corner = [](const RECT& box) { return std::pair(box.left, box.top); };
  std::ranges::sort(placed, {}, by_corner);
  for (const Blob& blob : blobs) {
    const auto same = std::ranges::equal_range(placed, by_corner(blob.box), {}, by_corner);
    if (std::ranges::find(same, blob.box) != same.end()) continue;
    const auto stands_on = std::ranges::find_if(lines, [&](const TextLine& line) {
      const int gap = GapToMarkBelow(blob.box, line);
      return gap >= 0 && gap <= kWidestStackGap * line.size && IsPrintFor(blob, line);
    });
    if (stands_on != lines.end()) {
      stands_on->Add(blob);
      continue;
    }
    const POINT centre = Center(blob.box);
    if (!Contains(zone, centre)) continue;
    TextLine* nearest = nullptr;
    int least_distance = INT32_MAX;
    for (TextLine& line : lines) {
      const bool mark_sized = std::max(Width(blob.box), Height(blob.box)) <= line.size && IsPrintFor(blob, line);
      const int distance = std::abs(centre.y - line.MiddleAt(centre.x));
      if (!mark_sized || OverlapWidth(blob.box, Inflate(line.box, line.size, 0)) <= 0 ||
          distance > kFarthestStackedMark * line.size || distance >= least_distance) {
        continue;
      }
      nearest = &line, least_distance = distance;
    }
    if (nearest) nearest->Add(blob);
  }
}

// A tone mark stacked on a vowel above its letter reaches up toward the line before, which the line finder may give
// it as a mark below its letters. It goes to the line below when it stands on one of that line's upper marks, closer
// to that mark than to the baseline of the line above.
void RestackMarks(std::vector<TextLine>& lines) {
  for (size_t index = 0; index + 1 < lines.size(); ++index) {
    TextLine &above = lines[index], &below = lines[index + 1];
    std::erase_if(above.blobs, [&](Blob& blob) {
      const int drop = blob.box.top - above.BaselineAt(Center(blob.box).x);
      if (std::max(Width(blob.box), Height(blob.box)) > above.size || drop <= 0) return false;
      const int gap = GapToMarkBelow(blob.box, below);
      if (gap < 0 || gap >= drop) return false;
      below.Add(std::move(blob));
      return true;
    });
  }
}

// The line of the letters that a mark sits on or hangs under, with no more than a stacked mark's gap between: the
// nearest such ink above or below it, in a line of letters taller than `smaller`. `fallback` where there is none.
TextLine& NearestInkOver(const RECT& mark, std::vector<TextLine>& lines, TextLine& fallback, int smaller = -1) {
  TextLine* nearest = &fallback;
  int least_gap = INT32_MAX;
  for (TextLine& line : lines) {
    if (line.size <= smaller) continue;
    const int widest = static_cast<int>(kWidestStackGap * line.size);
    for (const Blob& other : line.blobs) {
      if (OverlapWidth(mark, other.box) <= 0) continue;
      const int gap = other.box.top >= mark.bottom   ? other.box.top - mark.bottom
                      : other.box.bottom <= mark.top ? mark.top - other.box.bottom
                                                     : -1;
      if (gap >= 0 && gap <= widest && gap < least_gap) nearest = &line, least_gap = gap;
    }
  }
  return *nearest;
}

// The lines of text among those found around a zone whose middle lies within it, each with the lines of marks that lie
// within a line's height of it; marks apart from every line of text belong to the lines of the zones beside. The lines
// beside the zone, and those of `beside` outside it, are only looked at: where the layout draws the edge between two
// zones of Thai between the vowels below the upper line and the tone marks stacked over the lower one, the row that
// holds both is marks, those hanging under the line of the zone above.
std::vector<TextLine> TextLinesOf(std::vector<TextLine> lines, std::vector<TextLine> beside, const RECT& zone) {
  for (TextLine& line : beside) {
    if (!IsWithin(line, zone)) lines.push_back(std::move(line));
  }
  std::vector<bool> is_own(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) is_own[i] = IsWithin(lines[i], zone);
  int largest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_own[i]) largest = std::max(largest, lines[i].size);
  }
  // Not rounded down: a row of marks half a pixel short of half the height of lines of odd height is no line.
  const double least = kLeastLineShare * largest;
  // A row of marks may be as tall as half the letters, and is marks all the same where each of its blobs sits on the
  // letters of a taller line or hangs under them.
  const auto sits_on_others = [&](const TextLine& line) {
    TextLine none;
    return std::ranges::all_of(
        line.blobs, [&](const Blob& blob) { return &NearestInkOver(blob.box, lines, none, line.size) != &none; });
  };
  std::vector<bool> is_marks(lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    is_marks[i] = is_own[i] && (lines[i].size < least || sits_on_others(lines[i]));
  std::vector<TextLine> text, marks;
  for (size_t i = 0; i < lines.size(); ++i) (is_marks[i] ? marks : text).push_back(std::move(lines[i]));
  for (TextLine& mark : marks) {
    const auto owner = std::ranges::find_if(text, [&](const TextLine& line) {
      return IsWithin(line, zone) && OverlapHeight(mark.box, Inflate(line.box, 0, line.size)) > 0;
    });
    if (owner == text.end()) continue;
    // A row of tone marks stacked high on the vowels of a line lies as near the line before, which comes first; each
    // mark goes to the line whose letters it sits closest on or hangs closest under.
    for (Blob& blob : mark.blobs) NearestInkOver(blob.box, text, *owner).Add(std::move(blob));
  }
  return LinesWithin(std::move(text), zone);
}

// The squared distance from a point to a rectangle, 0 inside it.
int64_t SquaredDistance(POINT point, const RECT& rect) {
  const int64_t across = std::max<int64_t>({int64_t{rect.left} - point.x, int64_t{point.x} - rect.right + 1, 0});
  const int64_t down = std::max<int64_t>({int64_t{rect.top} - point.y, int64_t{point.y} - rect.bottom + 1, 0});
  return across * across + down * down;
}

// Which ink within a zone's bounds is its own. A zone of several rectangles may hold another zone's text in the
// corners of its bounds that its rectangles leave out, as where the layout cuts the first lines of a paragraph in
// two; that ink is the other zone's to read, and read with this one as well it would come out twice. The edges of
// the rectangles may run through letters, and some ink may lie in neither zone: a point of the bounds belongs to the
// zone whose rectangles lie nearest.
class ZoneOwnership {
 public:
  ZoneOwnership(const CPage& page, int index) : zone_(*page.OCRZone(index)) {
    if (zone_.RectCount() < 2) return;
    for (int other = 0; other < page.OCRZoneCount(); ++other) {
      const CZone& zone = *page.OCRZone(other);
      if (other == index || zone.fm == FM_NO_OCR || zone.type == ZT_GRAPHIC || zone.type == ZT_IGNORE ||
          !IsOverlapRects(zone.rect, zone_.rect)) {
        continue;
      }
      others_.insert(others_.end(), zone.Rects().begin(), zone.Rects().end());
    }
  }

  // Whether a point on the OCR image belongs to another zone.
  bool IsOthers(POINT point) const {
    if (others_.empty() || !Contains(zone_.rect, point)) return false;
    const auto distance = [&](const RECT& rect) { return SquaredDistance(point, rect); };
    const int64_t own = std::ranges::min(zone_.Rects() | std::views::transform(distance));
    return own > 0 && std::ranges::min(others_ | std::views::transform(distance)) < own;
  }

 private:
  const CZone& zone_;
  std::vector<RECT> others_;  // the rectangles of the other zones that reach into the bounds
};

// What the recogniser read in a column of zones, kept while the page is read: each zone of the column takes its own
// lines from the one reading.
struct ColumnReading {
  const CImage* source;
  RECT area;
  std::vector<LETTER> letters;
};

// A blob no larger across and down than this part of its line's size is a speck.
constexpr int kSpeckPerLineSize = 4;

class BlockReading {
 public:
  BlockReading(CPage& page, const CZone& zone, int index, const BlockRequest& request, CLetterCont& letters,
               std::vector<ColumnReading>& columns)
      : page_(page),
        zone_(zone),
        index_(index),
        request_(request),
        letters_(letters),
        columns_(columns),
        vertical_(zone.type == ZT_VERTTEXT),
        // The Arabic passes judge touching letters by the boxes that the whole-block reading gives them, one box
        // for the letters of a joined piece, so right-to-left lines stay with that reading.
        reads_lines_(!vertical_ && !IsRightToLeft(page, zone)),
        each_line_(std::ranges::count(LanguagesOfZone(page, zone), LANG_THA) > 0),
        // Shown a zone of one or two lines of Hebrew alone, the recogniser sizes the letters by those lines and
        // takes the small yod for an apostrophe more often than with the lines around them in view; shown only the
        // zones next to it, it still reads some letters of a line otherwise than with the whole column in view.
        // Chinese and Japanese lines, sized by the few lines of a paragraph or a heading alone, come out with
        // characters read twice or added in the white after a full-width mark. They are read with their column only
        // where it stands clear of other zones: the zones next to a column of a page of several, a heading over them
        // all, would show the recogniser lines across the columns.
        reads_column_(std::ranges::count(LanguagesOfZone(page, zone), LANG_HEB) > 0 ||
                      (!vertical_ && std::ranges::any_of(LanguagesOfZone(page, zone), IsChineseOrJapanese) &&
                       !IsEmpty(ColumnOf(page, index, vertical_)))),
        reframing_(ReframingOf(page, zone, vertical_)),
        reach_(ReachOf(page, index, vertical_, reads_column_ || reframing_ == Reframing::kAtTheInksAscent)),
        languages_(LanguagesFor(page, zone, vertical_, request)),
        right_to_left_data_(RightToLeftDataOf(page, zone, vertical_)),
        reads_hebrew_(std::ranges::count(right_to_left_data_, TesseractLanguage(LANG_HEB, false)) > 0),
        script_alone_(HebrewAloneFor(languages_, right_to_left_data_)),
        asian_data_(AsianDataBesideOthers(languages_, page, zone, vertical_)),
        spaces_runs_from_the_left_(!std::ranges::count(LanguagesOfZone(page, zone), LANG_ARA)),
        asian_(std::ranges::any_of(LanguagesOfZone(page, zone), IsChineseJapaneseOrKorean)),
        writes_half_width_(WritesHalfWidth(LanguagesOfZone(page, zone))) {}

  // `sharper` is the same page in gray, or in black and white at a higher resolution, or null: the OCR image may have
  // been scaled down for the engines that read blobs, and the recogniser reads large script better at the size that it
  // was printed.
  void Read(const CImage& image, const CImage* sharper) {
    ReadAsShown(image, sharper);
    DropLettersOfOtherZones();
  }

 private:
  void ReadAsShown(const CImage& image, const CImage* sharper) {
    rule_resolution_ = std::max(image.GetResolution().cy, 1);
    const CImage& bilevel = sharper && sharper->GetBitsPerPixel() == 1 ? *sharper : image;
    if (reads_lines_ && ReadLineByLine(bilevel, image)) return;
    if (!vertical_ && !reads_lines_) return ReadRightToLeft(bilevel, image, sharper);
    const int first = letters_.Count();
    if (!ReadBlock(image, sharper) && ReadsLineWithColumn()) return ReadAlone(lines_, lines_scale_);
    if (!reads_lines_) return;
    ReadEachLineWhereCutIntoRows(first);
    if (!asian_) return;
    ReadLinesPassedOver(first);
    DropDustPastLineEnds(first, lines_, lines_ink_, lines_scale_);
  }

  // The recogniser's block layout may pass over a line of Chinese or Japanese altogether, such as a short item of a
  // numbered list between others, and it reads the short cells of a table row without rules, which stand apart by
  // wide white, as pieces of other lines or twice ("08:00 0800"). Each line of the zone on which the block reading
  // left no letter, and each line of such cells, is read alone, and the lines go in their order down the zone.
  void ReadLinesPassedOver(int first) {
    if (lines_.empty() || LinesReadSince(first) == 0) return;
    const double block_scale = scale_;
    scale_ = lines_scale_;
    std::vector<std::pair<TextLine, std::vector<Symbol>>> alone;
    for (const TextLine& line : lines_) {
      if (HasLettersOn(line, first) && StretchesOf(line).size() < 2) continue;
      TextLine cleared = WithoutSpeckStretches(line);
      std::vector<Symbol> symbols = ReadLineInItsLanguages(cleared);
      if (!symbols.empty()) alone.emplace_back(std::move(cleared), std::move(symbols));
    }
    if (!alone.empty()) {
      // The block's lines whose letters lie on a line read alone give way to its reading.
      std::vector<std::vector<LETTER>> kept;
      for (std::vector<LETTER>& read : LinesSince(first)) {
        const int middle = MiddleOf(read);
        const auto on = [&](const auto& entry) {
          return middle >= ToPage(entry.first.box.top) && middle < ToPage(entry.first.box.bottom);
        };
        if (std::ranges::none_of(alone, on)) kept.push_back(std::move(read));
      }
      letters_.DeleteLetters(first, letters_.Count() - first);
      for (const std::vector<LETTER>& line : kept) {
        for (const LETTER& letter : line) letters_.AddLetter(letter);
      }
      first_of_line_ = letters_.Count();
      for (auto& [line, symbols] : alone) AddLine(line, std::move(symbols));
      SortLinesFrom(first);
    }
    scale_ = block_scale;
  }

  // The line without the stretches between wide gaps that hold nothing but specks, as the noise of a poor scan leaves
  // them in the white between the cells of a table row: read alone, they come out as stops and Latin letters.
  static TextLine WithoutSpeckStretches(const TextLine& line) {
    const int largest_speck = std::max(line.size / kSpeckPerLineSize, 1);
    const auto speck = [&](const Blob* blob) {
      return Width(blob->box) <= largest_speck && Height(blob->box) <= largest_speck;
    };
    std::vector<const Blob*> left_out;
    for (const Stretch& stretch : StretchesOf(line)) {
      if (std::ranges::all_of(stretch.blobs, speck))
        left_out.insert(left_out.end(), stretch.blobs.begin(), stretch.blobs.end());
    }
    if (left_out.empty() || left_out.size() == line.blobs.size()) return line;
    TextLine cleared = line;
    cleared.blobs.clear();
    cleared.box = {};
    for (const Blob& blob : line.blobs) {
      if (std::ranges::find(left_out, &blob) != left_out.end()) continue;
      cleared.box = IsEmpty(cleared.box) ? blob.box : Union(cleared.box, blob.box);
      cleared.blobs.push_back(blob);
    }
    return cleared;
  }

  // A zone of one line in a column of other zones, such as a heading over its paragraphs, is read with the column,
  // which sizes its letters as well as the lines of a paragraph do.
  bool ReadsLineWithColumn() const { return reads_column_ && !each_line_ && reach_.column != zone_.rect; }

  // Whether the area read reaches beyond the zone. Zones are cut close around the main body of the letters, and the
  // marks above and below them, or a small full stop at the end of a line, may fall just outside.
  // With the column, the lines that the recogniser finds outside the zone are those of the other zones and are left
  // out.
  enum class Reaching { kZoneOnly, kMargin, kUpToNeighbours, kWithColumn };

  // The blobs of the area, without those of other zones.
  std::vector<Blob> ZoneBlobs(const CImage& bilevel, const RECT& area) const {
    std::vector<Blob> blobs = FindBlobs(bilevel, std::span(&area, 1));
    std::erase_if(blobs, [&](const Blob& blob) { return ownership_.IsOthers(Center(ToPage(blob.box))); });
    return blobs;
  }

  // The recogniser, shown the bounds of the zone, reads the text of the other zones in them too; their letters go,
  // with the spaces that stood beside them, and so do the lines left without letters.
  void DropLettersOfOtherZones() {
    DropLettersWhere(first_of_zone_, [&](const LETTER& letter, const std::vector<LETTER>&) {
      return ownership_.IsOthers({letter.left + letter.width / 2, letter.top + letter.height / 2});
    });
  }

  // Drops the letters read since `first` that are no spaces and that `dropped` holds, given each letter and the line
  // read that holds it: a line keeps its end, and a word its space, where letters remain on it.
  template <typename Dropped>
  void DropLettersWhere(int first, const Dropped& dropped) {
    const std::vector<std::vector<LETTER>> lines = LinesSince(first);
    std::vector<std::vector<bool>> gone;
    bool any = false;
    for (const std::vector<LETTER>& line : lines) {
      std::vector<bool>& line_gone = gone.emplace_back();
      for (const LETTER& letter : line) any |= line_gone.emplace_back(!IsSpace(letter) && dropped(letter, line));
    }
    if (!any) return;
    std::vector<LETTER> kept;
    for (size_t index = 0; index < lines.size(); ++index) {
      const std::vector<LETTER>& line = lines[index];
      const size_t line_start = kept.size();
      for (size_t at = 0; at < line.size(); ++at) {
        const LETTER& letter = line[at];
        if (gone[index][at]) continue;
        if (IsSpace(letter)) {
          if (kept.size() == line_start || IsSpace(kept.back())) continue;
          SetLayout(kept.back(), POS_WORD_END);
        }
        kept.push_back(letter);
      }
      while (kept.size() > line_start && IsSpace(kept.back())) kept.pop_back();
      if (kept.size() == line_start) continue;
      SetLayout(kept.back(), POS_WORD_END);
      if (IsSpace(line.back())) {
        kept.push_back(line.back());
      } else {
        SetLayout(kept.back(), line.back().layout & (POS_LINE_END | POS_PARA_END));
      }
    }
    letters_.DeleteLetters(first, letters_.Count() - first);
    for (const LETTER& letter : kept) letters_.AddLetter(letter);
    first_of_line_ = letters_.Count();
  }

  // The zone on an image of `scale_` pixels to one of the OCR image.
  RECT AreaOnImage(const CImage& source, Reaching reaching) const {
    const int margin = reaching == Reaching::kZoneOnly
                           ? 0
                           : static_cast<int>(kZoneMarginInches * std::max(source.GetResolution().cy, 1) * scale_);
    RECT area = Inflate(reaching == Reaching::kWithColumn ? reach_.column : zone_.rect, margin, margin);
    if (reaching == Reaching::kUpToNeighbours) {
      int& before = vertical_ ? area.left : area.top;
      int& after = vertical_ ? area.right : area.bottom;
      before = std::max(before, reach_.before);
      after = std::min(after, reach_.after);
    }
    return {static_cast<int>(area.left / scale_), static_cast<int>(area.top / scale_),
            static_cast<int>(std::ceil(area.right / scale_)), static_cast<int>(std::ceil(area.bottom / scale_))};
  }

  // The zone read as a block, from the sharper image when there is one, or with its column. False when no line of the
  // zone was read.
  bool ReadBlock(const CImage& image, const CImage* sharper, bool with_column = false) {
    const CImage& source = sharper ? *sharper : image;
    scale_ = 1.0 * image.Width() / source.Width();
    if (reads_column_ || with_column) return ReadBlockArea(source, Reaching::kWithColumn);
    // The recogniser may find no line at all in a lone line of joined letters that it is shown without the edge of
    // the line above; it is shown the whole margin then.
    return ReadBlockArea(source, Reaching::kUpToNeighbours) || ReadBlockArea(source, Reaching::kMargin);
  }

  // Only the lines of the zone are kept. False when none was read.
  bool ReadBlockArea(const CImage& source, Reaching reaching) {
    const RECT wanted = AreaOnImage(source, reaching);
    const int first = letters_.Count();
    if (!(reaching == Reaching::kWithColumn ? ReadColumn(source, wanted) : ReadBlockAt(source, wanted))) return false;
    DropLinesOutsideTheZone(first);
    return letters_.Count() > first;
  }

  bool ReadBlockAt(const CImage& source, const RECT& wanted) {
    GrayArea area(source, wanted);
    if (!vertical_) WhitenRuleLines(area);
    return !area.pixels.empty() &&
           ReadArea(area, vertical_ ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_BLOCK);
  }

  // The letters of the column, read when the first of its zones is read; those of the other zones are theirs.
  bool ReadColumn(const CImage& source, const RECT& wanted) {
    const auto same = [&](const ColumnReading& column) { return column.source == &source && column.area == wanted; };
    if (const auto read = std::ranges::find_if(columns_, same); read != columns_.end()) {
      for (LETTER letter : read->letters) {
        letter.zone = static_cast<uint16_t>(index_);
        SetFillingMethodId(letter, zone_.fm);
        letters_.AddLetter(letter);
      }
      first_of_line_ = letters_.Count();
      return !read->letters.empty();
    }
    const int first = letters_.Count();
    const bool found = ReadBlockAt(source, wanted);
    ColumnReading& column = columns_.emplace_back(ColumnReading{&source, wanted, {}});
    for (int index = first; index < letters_.Count(); ++index) column.letters.push_back(letters_[index]);
    return found;
  }

  // The recogniser's block layout passes over some joined right-to-left lines, most of all a line alone in its zone,
  // which it may also break into pieces that it reads as lines of their own. Such a line is read again as a line,
  // and so is each line of a larger zone that the block reading left without letters. What was read of the dust
  // past the lines' ends then goes.
  void ReadRightToLeft(const CImage& bilevel, const CImage& image, const CImage* sharper) {
    gray_ = sharper && sharper->GetBitsPerPixel() == 8 ? sharper : nullptr;
    scale_ = 1.0 * image.Width() / bilevel.Width();
    const RECT zone_area = Intersection(AreaOnImage(bilevel, Reaching::kUpToNeighbours), bilevel.Bounds());
    if (IsEmpty(zone_area)) return;
    std::vector<Blob> blobs = ZoneBlobs(bilevel, zone_area);
    std::vector<RECT> ink;
    ink.reserve(blobs.size());
    for (const Blob& blob : blobs) ink.push_back(blob.box);
    const std::vector<TextLine> lines = JoinRowsOfOneLine(FindLines(std::move(blobs)));
    const int first = letters_.Count();
    ReadRightToLeftLines(bilevel, image, sharper, zone_area, lines);
    DropDustPastLineEnds(first, lines, ink, 1.0 * image.Width() / bilevel.Width());
  }

  void ReadRightToLeftLines(const CImage& bilevel, const CImage& image, const CImage* sharper, const RECT& zone_area,
                            const std::vector<TextLine>& lines) {
    const RECT zone = AreaOnImage(bilevel, Reaching::kZoneOnly);
    const int first = letters_.Count();
    if (lines.size() == 1) return ReadLoneLine(bilevel, image, sharper, zone_area, lines.front());
    ReadBlock(image, sharper);
    if (lines.size() < 2) return;
    // The lines were found on the bilevel image, which the block may not have been read from.
    scale_ = 1.0 * image.Width() / bilevel.Width();
    const std::vector<TextLine> own = LinesOfLettersWithin(lines, zone);
    const int read = LinesReadSince(first);
    if (read > static_cast<int>(own.size()) && ReadEachLine(bilevel, image, zone_area, own, first)) return;
    if (read < static_cast<int>(own.size()) && ReadEachLine(bilevel, image, zone_area, own, first, Keeping::kTheSurer))
      return;
    bool added = false;
    for (const TextLine& line : own) {
      if (!HasLettersOn(line, first)) {
        added |= ReadAsRawLine(bilevel, image, zone_area, line);
      } else if (CoverOf(line, first, letters_.Count()) <= kLeastLineCover * InkWidthOnPage(line)) {
        added |= ReadAgainAsRawLine(bilevel, image, zone_area, line, first);
      }
    }
    if (added) SortLinesFrom(first);
  }

  // The block layout may also take one line of several for a few specks and read a letter or two of it, a line of
  // joined letters as "00": where the letters read on a line cover no more than half the columns of its ink, the
  // line is read again alone, and that reading takes the place of the block's where it covers more of the line. The
  // white between the cells of a table row is no part of the ink. False when the block's reading stays.
  bool ReadAgainAsRawLine(const CImage& bilevel, const CImage& image, const RECT& zone_area, const TextLine& line,
                          int first) {
    const int again = letters_.Count();
    if (!ReadAsRawLine(bilevel, image, zone_area, line)) return false;
    const std::optional<std::pair<int, int>> block_read = LineReadOn(line, first, again);
    if (!block_read || CoverOf(line, again, letters_.Count()) <= CoverOf(line, block_read->first, block_read->second)) {
      letters_.DeleteLetters(again, letters_.Count() - again);
      first_of_line_ = letters_.Count();
      return false;
    }
    letters_.DeleteLetters(block_read->first, block_read->second - block_read->first);
    first_of_line_ = letters_.Count();
    return true;
  }

  // The letters from `first` to `end` of the one line read whose letters stand on `line`, as the first and the end.
  std::optional<std::pair<int, int>> LineReadOn(const TextLine& line, int first, int end) const {
    std::optional<std::pair<int, int>> found;
    for (int start = first; start < end;) {
      int stop = start;
      while (stop < end && !EndsLine(letters_[stop])) ++stop;
      stop = std::min(stop + 1, end);
      if (CoverOf(line, start, stop) > 0) {
        if (found) return std::nullopt;
        found = std::pair(start, stop);
      }
      start = stop;
    }
    return found;
  }

  int WidthOnPage(const TextLine& line) const { return ToPage(line.box.right) - ToPage(line.box.left); }

  // The width of the columns that the line's ink covers.
  int InkWidthOnPage(const TextLine& line) const {
    std::vector<std::pair<int, int>> spans;
    for (const Blob& blob : line.blobs) spans.emplace_back(ToPage(blob.box.left), ToPage(blob.box.right));
    return CoveredWidth(std::move(spans));
  }

  // How much of the line's width the letters from `first` to `end` that stand on it cover.
  int CoverOf(const TextLine& line, int first, int end) const {
    const int top = ToPage(line.box.top), bottom = ToPage(line.box.bottom);
    std::vector<std::pair<int, int>> spans;
    for (int i = first; i < end; ++i) {
      const LETTER& letter = letters_[i];
      const int middle = letter.top + letter.height / 2;
      if (!IsSpace(letter) && middle >= top && middle < bottom) spans.emplace_back(letter.left, Right(letter));
    }
    return CoveredWidth(std::move(spans));
  }

  // A poor scan leaves dust in the white past the ends of a short line, which the block reading takes in with the
  // line as figures or stops ("0000" after the last word of an Arabic notice, "。。" or "「 ーー" after a Japanese
  // heading). The line finder leaves such specks out of the lines: a letter read since `first` more than a letter's
  // size beyond the ink of the line that its line read stands on, and over no blob larger than a speck of that line,
  // is dropped. A read line stands on the line found nearest to the middle of its letters, within a letter's size:
  // the recogniser's boxes of joined letters are estimates, and some of them lie above or below the line. `ink` holds
  // the boxes of the zone's blobs; it and the lines are on the image that the lines were found on, which `scale`
  // takes to the OCR image.
  void DropDustPastLineEnds(int first, const std::vector<TextLine>& lines, std::span<const RECT> ink, double scale) {
    if (lines.empty() || ink.empty()) return;
    scale_ = scale;
    const std::vector<LETTER>* line_read = nullptr;
    const TextLine* row = nullptr;
    const auto is_dust = [&](const LETTER& letter, const std::vector<LETTER>& read) {
      if (line_read != &read) {
        line_read = &read;
        const int middle = MiddleOf(read);
        const auto off_row = [&](const TextLine& line) {
          return std::max({ToPage(line.box.top) - middle, middle - ToPage(line.box.bottom), 0});
        };
        row = &*std::ranges::min_element(lines, {}, off_row);
        if (off_row(*row) > ToPage(row->size)) row = nullptr;
      }
      if (!row) return false;
      const POINT centre = Center(Box(letter));
      const int reach = ToPage(row->size);
      if (centre.x >= ToPage(row->box.left) - reach && centre.x < ToPage(row->box.right) + reach) return false;
      const int largest_speck = std::max(row->size / kSpeckPerLineSize, 1);
      return std::ranges::none_of(ink, [&](const RECT& blob) {
        return (Width(blob) > largest_speck || Height(blob) > largest_speck) &&
               IsOverlapRects(ToPage(blob), Box(letter));
      });
    };
    DropLettersWhere(first, is_dust);
  }

  // A line alone in its zone within a column of other zones, as the layout cuts a paragraph of wide leading into its
  // lines, is read with the column too: shown alone, the recogniser sizes the line by its own letters, and may join or
  // break its words and read its letters otherwise than it does in the paragraph; shown the paragraph, it may read a
  // mark into a letter that it reads right alone. The surer of the two readings stays.
  void ReadLoneLine(const CImage& bilevel, const CImage& image, const CImage* sharper, const RECT& zone_area,
                    const TextLine& line) {
    const int first = letters_.Count();
    if (!reads_column_ && IsLineOfAColumn()) {
      ReadBlock(image, sharper, true);
      scale_ = 1.0 * image.Width() / bilevel.Width();
      if (LinesReadSince(first) != 1 || !ReadsMostOf(line, first)) {
        letters_.DeleteLetters(first, letters_.Count() - first);
        first_of_line_ = letters_.Count();
      }
    }
    const int alone = letters_.Count();
    ReadBlock(image, sharper);
    scale_ = 1.0 * image.Width() / bilevel.Width();
    if (LinesReadSince(alone) != 1 || !ReadsMostOf(line, alone)) {
      const int again = letters_.Count();
      if (ReadAsRawLine(bilevel, image, zone_area, line)) {
        letters_.DeleteLetters(alone, again - alone);
        first_of_line_ = letters_.Count();
      }
    }
    if (alone == first) return;
    const bool column_surer =
        alone == letters_.Count() || MeanUncertainty(first, alone) < MeanUncertainty(alone, letters_.Count());
    if (column_surer) {
      letters_.DeleteLetters(alone, letters_.Count() - alone);
    } else {
      letters_.DeleteLetters(first, alone - first);
    }
    first_of_line_ = letters_.Count();
  }

  // The mean uncertainty of the letters from `first` to `end`, spaces left out.
  double MeanUncertainty(int first, int end) const {
    double sum = 0;
    int count = 0;
    for (int i = first; i < end; ++i) {
      if (!IsSpace(letters_[i])) sum += letters_[i].uncertainty, ++count;
    }
    return count ? sum / count : double{UNC_REJECTED};
  }

  // Shown some lines of joined letters with tall strokes, the recogniser cuts a line into rows of a few pieces each,
  // more rows than the zone has lines, and reads them out of order. Each line read alone takes the place of that
  // reading when every line gave letters. In some faces it frames two or three lines of a column as one, and gives
  // fewer lines than the zone has: the lines read alone then take its place where they are the surer reading, as the
  // block reading, with more of the print in view, reads the letters of some other faces better.
  enum class Keeping { kTheLinesReadAlone, kTheSurer };
  bool ReadEachLine(const CImage& bilevel, const CImage& image, const RECT& zone_area,
                    const std::vector<TextLine>& lines, int first, Keeping keeping = Keeping::kTheLinesReadAlone) {
    const int again = letters_.Count();
    const auto drop_lines_read_alone = [&] {
      letters_.DeleteLetters(again, letters_.Count() - again);
      first_of_line_ = letters_.Count();
      return false;
    };
    for (const TextLine& line : lines) {
      if (!ReadAsRawLine(bilevel, image, zone_area, line)) return drop_lines_read_alone();
    }
    if (keeping == Keeping::kTheSurer && MeanUncertainty(again, letters_.Count()) >= MeanUncertainty(first, again))
      return drop_lines_read_alone();
    letters_.DeleteLetters(first, again - first);
    first_of_line_ = letters_.Count();
    return true;
  }

  bool IsLineOfAColumn() const { return reach_.column != zone_.rect && !IsEmpty(ColumnOf(page_, index_, vertical_)); }

  int LinesReadSince(int first) const {
    int lines = 0;
    for (int i = first; i < letters_.Count(); ++i) lines += EndsLine(letters_[i]);
    return lines;
  }

  // Whether a letter read since `first` stands on the line.
  bool HasLettersOn(const TextLine& line, int first) const {
    const int top = ToPage(line.box.top), bottom = ToPage(line.box.bottom);
    for (int i = first; i < letters_.Count(); ++i) {
      const LETTER& letter = letters_[i];
      const int middle = letter.top + letter.height / 2;
      if (!IsSpace(letter) && middle >= top && middle < bottom) return true;
    }
    return false;
  }

  // Whether the letters read since `first` cover most of the line's width: the block layout may take a lone line for
  // a few specks and read a letter or two of it.
  bool ReadsMostOf(const TextLine& line, int first) const {
    std::vector<std::pair<int, int>> spans;
    for (int i = first; i < letters_.Count(); ++i) {
      if (!IsSpace(letters_[i])) spans.emplace_back(letters_[i].left, Right(letters_[i]));
    }
    return CoveredWidth(std::move(spans)) > kLeastLineCover * WidthOnPage(line);
  }

  // The width that the spans from left to right cover together.
  static int CoveredWidth(std::vector<std::pair<int, int>> spans) {
    std::ranges::sort(spans);
    int covered = 0, reached = INT32_MIN;
    for (const auto& [left, right] : spans) {
      covered += std::max(0, right - std::max(left, reached));
      reached = std::max(reached, right);
    }
    return covered;
  }

  // The lines read since `first`, each with the letters it holds.
  std::vector<std::vector<LETTER>> LinesSince(int first) const {
    std::vector<std::vector<LETTER>> lines;
    for (int i = first; i < letters_.Count(); ++i) {
      if (i == first || EndsLine(letters_[i - 1])) lines.emplace_back();
      lines.back().push_back(letters_[i]);
    }
    return lines;
  }

  // The middle of a line's letters across the line: from top to bottom, or from left to right in vertical text.
  int MiddleOf(const std::vector<LETTER>& line) const {
    int64_t sum = 0, count = 0;
    for (const LETTER& letter : line) {
      if (!IsSpace(letter)) sum += vertical_ ? letter.left + letter.width / 2 : letter.top + letter.height / 2, ++count;
    }
    return count ? static_cast<int>(sum / count) : 0;
  }

  // The area read reaches past the zone and may cut through the edge of the line beside it, which its own zone reads
  // whole, or takes in the lines of its neighbours; the recogniser reads such a strip as a line of stray letters.
  void DropLinesOutsideTheZone(int first) {
    const int start = vertical_ ? zone_.rect.left : zone_.rect.top;
    const int end = vertical_ ? zone_.rect.right : zone_.rect.bottom;
    int line_first = letters_.Count();
    const std::vector<std::vector<LETTER>> lines = LinesSince(first);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      const int count = static_cast<int>(line->size());
      line_first -= count;
      const int middle = MiddleOf(*line);
      if (middle < start || middle >= end) letters_.DeleteLetters(line_first, count);
    }
    first_of_line_ = letters_.Count();
  }

  // The lines read since `first`, from top to bottom, by the middle of their letters.
  void SortLinesFrom(int first) {
    std::vector<std::vector<LETTER>> lines = LinesSince(first);
    std::ranges::stable_sort(lines, {}, [this](const std::vector<LETTER>& line) { return MiddleOf(line); });
    int place = first;
    for (const std::vector<LETTER>& line : lines) {
      for (const LETTER& letter : line) letters_[place++] = letter;
    }
  }

  // The gray and the black-and-white page keep the rule lines that the OCR image loses. Shown a table of
  // right-to-left text with the rules around its cells, the recogniser reads a rule as a bar or a one and takes the
  // letter beside it, the first alef of an article, into the bar's word; shown a ruled table of Chinese, Japanese or
  // Korean as one block, it lays its lines along the rules and reads the cells as bars and Latin letters, or not at
  // all. The rules of a table zone are papered over, with the grey edge that antialiasing gives them, and so are
  // those of the other tables that the area takes in, as a column read for all of its zones does; `scale_` is from
  // the area's image to the OCR image. Elsewhere the rules found are left: the line finder also takes the joining
  // strokes of Arabic words for rules.
  void WhitenRuleLines(GrayArea& area) const {
    const double to_area = 1.0 / scale_;
    for (const RLINE& rule : page_.Lines()) {
      const int half = rule.width / 2 + kRuleEdge;
      const RECT on_ocr{std::min(rule.x1, rule.x2) - half, std::min(rule.y1, rule.y2) - half,
                        std::max(rule.x1, rule.x2) + half + 1, std::max(rule.y1, rule.y2) + half + 1};
      if (!IsGridRuleShown(rule, on_ocr)) continue;
      area.Whiten(
          {static_cast<int>(std::floor(on_ocr.left * to_area)), static_cast<int>(std::floor(on_ocr.top * to_area)),
           static_cast<int>(std::ceil(on_ocr.right * to_area)), static_cast<int>(std::ceil(on_ocr.bottom * to_area))});
    }
  }

  // Whether a rule, whose box on the OCR image is `box`, belongs to the grid of the zone read or of another table
  // zone that it lies on, or to a grid that the layout left in a zone of text.
  bool IsGridRuleShown(const RLINE& rule, const RECT& box) const {
    if (zone_.type == ZT_TABLE && IsGridRuleOf(rule, zone_.rect)) return true;
    if (IsInGrid(rule)) return true;
    for (int index = 0; index < page_.OCRZoneCount(); ++index) {
      const CZone& table = *page_.OCRZone(index);
      if (index == index_ || table.type != ZT_TABLE) continue;
      if (IsGridRuleOf(rule, table.rect) && !IsEmpty(Intersection(box, table.rect))) return true;
    }
    return false;
  }

  // A rule that meets two rules across it, as each rule of a ruled table's grid meets at least its borders, all of
  // them longer than the strokes of print. The joining strokes of Arabic words that the line finder takes for rules
  // meet no rule across them; the strokes of a large Chinese character meet each other, but are short.
  bool IsInGrid(const RLINE& rule) const {
    constexpr int kLeastRulesMet = 2;
    const auto is_grid_length = [&](const RLINE& line) {
      const int length = std::max(std::abs(line.x2 - line.x1), std::abs(line.y2 - line.y1));
      return !(line.flags & (RL_UNUSED | RL_DERIVED_HORIZONTAL_MASK | RL_DERIVED_VERTICAL_MASK)) &&
             length >= kShortestGridRuleInches * rule_resolution_;
    };
    if (!is_grid_length(rule)) return false;
    const bool across = std::abs(rule.x2 - rule.x1) >= std::abs(rule.y2 - rule.y1);
    const auto meets = [&](const RLINE& other) {
      if (!is_grid_length(other) || (std::abs(other.x2 - other.x1) >= std::abs(other.y2 - other.y1)) == across) {
        return false;
      }
      const RLINE& horizontal = across ? rule : other;
      const RLINE& vertical = across ? other : rule;
      const int slack = std::max(horizontal.width, vertical.width) + kRuleEdge;
      const int x = (vertical.x1 + vertical.x2) / 2, y = (horizontal.y1 + horizontal.y2) / 2;
      return x >= std::min(horizontal.x1, horizontal.x2) - slack &&
             x <= std::max(horizontal.x1, horizontal.x2) + slack && y >= std::min(vertical.y1, vertical.y2) - slack &&
             y <= std::max(vertical.y1, vertical.y2) + slack;
    };
    return std::ranges::count_if(page_.Lines(), meets) >= kLeastRulesMet;
  }

  // False when the recogniser found nothing in the area.
  bool ReadArea(const GrayArea& area, tesseract::PageSegMode mode) {
    const BlockText text = ReadText(area, mode);
    if (text.empty()) return false;
    origin_ = {area.box.left, area.box.top};
    for (const BlockLine& line : text) AddBlockLine(line);
    EndLine();
    return true;
  }

  // Empty when the recogniser found nothing in the area.
  BlockText ReadText(const GrayArea& area, tesseract::PageSegMode mode) const {
    const Reframing reframing = mode == tesseract::PSM_SINGLE_BLOCK ? reframing_ : Reframing::kNone;
    BlockText text = Recognize(area, mode, languages_, reframing);
    if (text.empty()) return text;
    const KnownWord known = [this](std::u16string_view word) { return ZoneAcceptsWord(page_, index_, word); };
    const InkPiecesOf ink_pieces = [&](const RECT& column) { return area.InkPieces(column); };
    if (reads_hebrew_) WriteHebrewLookAlikes(text, known, ink_pieces);
    if (!script_alone_.empty() && HasOtherScriptGuesses(text)) {
      const std::vector<std::string> script_data = {script_alone_};
      BlockText alone = Recognize(area, mode, script_alone_, reframing);
      WriteHebrewLookAlikes(alone, known, ink_pieces);
      ChooseScriptWords(text, alone, script_data, known);
    }
    if (!asian_data_.empty() && HasLatinGuesses(text)) {
      ChooseAsianWords(text, Recognize(area, mode, Joined(asian_data_), reframing), asian_data_, known, ink_pieces);
    }
    if (asian_) ReadMarksAsWritten(area, text);
    ReadNumbersReadAsFewerFigures(area, text);
    ReadPercentSignsReadAsFigures(text, [&](const BlockLine& line, const RECT& box) {
      return ReadAloneOnWhite(area, box, Height(line.box) / 2, std::string(kDataOfWesternFigures));
    });
    PutClosingMarksAfterNumbers(text);
    WriteArabicCommas(text, known, ink_pieces);
    WriteArabicHamzas(text, known);
    WriteHebrewMaqafs(text);
    JoinNumbersReadApart(text);
    WriteEnDashesBetweenFigures(text);
    WriteHebrewGereshes(text, [&](const RECT& box) { return area.InkRunsAcross(box); });
    ReadListStopsInTheirNumbersBox(text, ink_pieces);
    return text;
  }

  // Shown a block of right-to-left text, the recogniser may read a number of several figures as one figure whose box
  // holds them all ("0" for "6650" or "0." for "2010." in Scheherazade and Lateef), or a percentage as fewer figures
  // before its sign ("1%" for "42%" in the cells of a Hebrew table), where the line or the number shown alone reads
  // them. A word of figures and stops, with a percent sign at one end or not, whose box holds more runs of ink, parted
  // by white columns, than it has symbols takes the reading of its place in its line read alone, on white, or else its
  // own reading alone, where that gives a figure, a stop or the sign for each run, the sign where it had one.
  void ReadNumbersReadAsFewerFigures(const GrayArea& area, BlockText& text) const {
    for (BlockLine& line : text) {
      if (!line.right_to_left || IsEmpty(line.box)) continue;
      std::vector<std::pair<BlockWord*, int>> short_numbers;  // with the runs of ink in each one's box
      for (BlockWord& word : line.words) {
        if (IsEmpty(word.box) || !IsNumberOrPercentage(word.symbols)) continue;
        const int runs = area.InkRunsAcross(word.box);
        if (runs > static_cast<int>(word.symbols.size())) short_numbers.emplace_back(&word, runs);
      }
      if (short_numbers.empty()) continue;
      const std::vector<BlockWord> line_alone = ReadAloneOnWhite(area, line.box, Height(line.box), languages_);
      for (const auto& [number, runs] : short_numbers) {
        const bool percentage = !IsNumber(number->symbols);
        const auto matches = [&](const BlockWord& word) {
          return IsNumberOrPercentage(word.symbols) && IsNumber(word.symbols) != percentage &&
                 static_cast<int>(word.symbols.size()) == runs &&
                 OverlapWidth(word.box, number->box) * 2 > Width(number->box);
        };
        std::optional<BlockWord> found;
        if (const auto place = std::ranges::find_if(line_alone, matches); place != line_alone.end()) found = *place;
        // The Latin data, which knows the Western figures best, reads the number alone where the zone's data fails.
        for (const std::string& data : {languages_, std::string(kDataOfWesternFigures)}) {
          if (found) break;
          const std::vector<BlockWord> number_alone = ReadAloneOnWhite(area, number->box, Height(line.box) / 2, data);
          if (const auto place = std::ranges::find_if(number_alone, matches); place != number_alone.end())
            found = *place;
        }
        if (!found) continue;
        number->symbols = std::move(found->symbols);
        number->left_to_right = found->left_to_right;
      }
    }
  }

  static bool IsNumber(const std::vector<BlockSymbol>& symbols) {
    const auto is_stop = [](const BlockSymbol& symbol) { return symbol.text == "." || symbol.text == ","; };
    return std::ranges::any_of(symbols, IsFigure) &&
           std::ranges::all_of(symbols, [&](const BlockSymbol& symbol) { return IsFigure(symbol) || is_stop(symbol); });
  }

  // A number, or one with a percent sign before or after it.
  static bool IsNumberOrPercentage(const std::vector<BlockSymbol>& symbols) {
    if (IsNumber(symbols)) return true;
    if (symbols.size() < 2) return false;
    if (symbols.back().text == "%") return IsNumber({symbols.begin(), symbols.end() - 1});
    return symbols.front().text == "%" && IsNumber({symbols.begin() + 1, symbols.end()});
  }

  // The words of a box of the area read as one line, with white in place of everything around it as far as `margin`
  // on each side; their boxes are on the area.
  static std::vector<BlockWord> ReadAloneOnWhite(const GrayArea& area, const RECT& box, int margin,
                                                 const std::string& languages) {
    const RECT frame = Inflate(box, margin, margin);
    GrayArea alone = area.Window(frame);
    alone.Whiten({frame.left, frame.top, frame.right, box.top});
    alone.Whiten({frame.left, box.bottom, frame.right, frame.bottom});
    alone.Whiten({frame.left, box.top, box.left, box.bottom});
    alone.Whiten({box.right, box.top, frame.right, box.bottom});
    std::vector<BlockWord> words;
    for (const BlockLine& line : RecognizeAsShown(alone, tesseract::PSM_SINGLE_LINE, languages)) {
      for (BlockWord word : line.words) {
        word.box = Offset(word.box, frame.left, frame.top);
        for (BlockSymbol& symbol : word.symbols) symbol.box = Offset(symbol.box, frame.left, frame.top);
        words.push_back(std::move(word));
      }
    }
    return words;
  }

  // The line recogniser's reading of a line, as `MergeMarksReadTwice` mends the block's.
  void MergeLineMarksReadTwice(std::vector<Symbol>& symbols) const {
    const MarkForm written = writes_half_width_ ? MarkForm::kHalfWidth : MarkForm::kFullWidth;
    for (size_t index = 1; index < symbols.size(); ++index) {
      Symbol &first = symbols[index - 1], &second = symbols[index];
      if (!AreTwoFormsOfOneMark(first.code, second.code)) continue;
      if (!IsWrittenForm(first.code, written)) first.code = second.code, first.alternatives = second.alternatives;
      first.box = Union(first.box, second.box);
      first.uncertainty = std::min(first.uncertainty, second.uncertainty);
      symbols.erase(symbols.begin() + static_cast<ptrdiff_t>(index));
    }
  }

  void ReadMarksAsWritten(const GrayArea& area, BlockText& text) const {
    MergeMarksReadTwice(text, writes_half_width_ ? MarkForm::kHalfWidth : MarkForm::kFullWidth);
    if (vertical_) return;
    const InkPiecesOf ink_pieces = [&](const RECT& column) { return area.InkPieces(column); };
    ReadLoneMarksByTheirInk(text, ink_pieces, writes_half_width_);
    DropQuotesReadOnTheWhite(text, ink_pieces);
    DropStopsReadOnTheWhite(text, ink_pieces);
    MarkWordSpacesInTheInk(text, ink_pieces);
  }

  // Empty when the recogniser found nothing. The lines that `reframing` names are read again in frames of their own.
  static BlockText Recognize(const GrayArea& area, tesseract::PageSegMode mode, const std::string& languages,
                             Reframing reframing = Reframing::kNone) {
    BlockText text = RecognizeAsShown(area, mode, languages);
    switch (reframing) {
      case Reframing::kNone: break;
      case Reframing::kAtTheInksAscent:
        ReadAgainInFrames(area, languages, FramesAtTheInksAscent(text, kLinePadding), text);
        break;
      case Reframing::kAroundTheInk:
        ReadAgainInFrames(area, languages, FramesAroundTheInk(text, kWhiteAroundEvenLinesPerHeight, kLinePadding),
                          text);
        break;
    }
    return text;
  }

  // Each line that has a frame read again as a line in it; the surer reading of each line stays. Framed at the ink's
  // ascent, the letters come out larger, which reads small print better but large print not always.
  static void ReadAgainInFrames(const GrayArea& area, const std::string& languages, const std::vector<RECT>& frames,
                                BlockText& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsEmpty(frames[i])) continue;
      std::vector<BlockWord> words;
      for (const BlockLine& line : RecognizeAsShown(area.Window(frames[i]), tesseract::PSM_RAW_LINE, languages)) {
        for (BlockWord word : line.words) {
          word.box = Offset(word.box, frames[i].left, frames[i].top);
          for (BlockSymbol& symbol : word.symbols) symbol.box = Offset(symbol.box, frames[i].left, frames[i].top);
          words.push_back(std::move(word));
        }
      }
      if (MeanConfidence(words) > MeanConfidence(text[i].words)) text[i].words = std::move(words);
    }
  }

  static BlockText RecognizeAsShown(const GrayArea& area, tesseract::PageSegMode mode, const std::string& languages) {
    const Borrowed api(languages, mode);
    area.Show(*api);
    const PlainPictures plain;
    if (api->Recognize(nullptr) != 0) return {};
    const std::unique_ptr<tesseract::ResultIterator> result(api->GetIterator());
    if (!result || result->Empty(RIL_SYMBOL)) return {};
    return BlockTextOf(*result);
  }

  bool HasLatinGuesses(const BlockText& text) const {
    return std::ranges::any_of(text, [&](const BlockLine& line) {
      return std::ranges::any_of(line.words,
                                 [&](const BlockWord& word) { return IsLatinGuessInAsianText(word, asian_data_); });
    });
  }

  bool HasOtherScriptGuesses(const BlockText& text) const {
    return std::ranges::any_of(text, [&](const BlockLine& line) {
      return std::ranges::any_of(line.words,
                                 [&](const BlockWord& word) { return IsOtherScriptGuess(word, right_to_left_data_); });
    });
  }

  // A zone is read line by line, each line framed around its own ink, when it holds one line, and always when it
  // holds Thai. Shown a zone of one line, the recogniser would size the lone line by that line alone, and without a
  // second line beside it it takes the marks above and below for letters; shown a block of a few lines of Thai, it
  // drops the tone marks that stand on the vowels above the letters. A line with a column of zones around it that is
  // read whole is left to that reading, and so is a lone line of Chinese, Japanese or Korean that reads as nothing: a
  // zone of one syllable, such as the last word of a line that the layout set apart, framed close at its sides, read
  // as no character at all, where the block reading, with the zone's margin, reads it. False, with nothing read, when
  // the zone is left to the reading of the whole block.
  bool ReadLineByLine(const CImage& bilevel, const CImage& image) {
    scale_ = 1.0 * image.Width() / bilevel.Width();
    const RECT area = LineSearchArea(bilevel);
    if (IsEmpty(area)) return false;
    const std::vector<Blob> blobs = ZoneBlobs(bilevel, area);
    lines_ink_.clear();
    for (const Blob& blob : blobs) lines_ink_.push_back(blob.box);
    std::vector<TextLine> lines = FindLines(blobs);
    const RECT zone = AreaOnImage(bilevel, Reaching::kZoneOnly);
    // Only Thai stacks marks so far above its letters. Elsewhere the blobs that the line finder left out are specks,
    // such as what the noise of a scan leaves of a thin rule over a footnote: given to the line below, they stretched
    // its frame up to the rule, and the recogniser read the characters of the footnote, shown smaller, as others.
    if (each_line_) {
      RestackMarks(lines);
      GiveStrayMarks(blobs, zone, lines);
    }
    lines = TextLinesOf(std::move(lines), LinesAbove(bilevel, area), zone);
    if (lines.empty() || (lines.size() > 1 && !each_line_) || ReadsLineWithColumn()) {
      lines_ = std::move(lines);
      lines_scale_ = scale_;
      return false;
    }
    const int first = letters_.Count();
    ReadAlone(lines, scale_);
    if (letters_.Count() == first && asian_ && !each_line_) {
      lines_ = std::move(lines);
      lines_scale_ = scale_;
      return false;
    }
    return true;
  }

  // Each line read by itself, framed around its own ink; `scale` is from the image the lines were found on to the OCR
  // image. A line of a column that the column's reading passed over is read so too.
  void ReadAlone(const std::vector<TextLine>& lines, double scale) {
    scale_ = scale;
    for (const TextLine& line : lines) {
      const std::vector<Symbol> symbols = ReadLineInItsLanguages(line);
      if (!symbols.empty()) AddLine(line, symbols);
    }
  }

  // A line read without the recogniser's layout, in the zone's languages; where Latin data beside Asian data guessed
  // Latin words, the Asian data's own reading of them may take their place.
  std::vector<Symbol> ReadLineInItsLanguages(const TextLine& line) const {
    std::vector<Symbol> symbols = ReadLine(line, {.languages = languages_}, Rendering::kPlain, {});
    if (!asian_data_.empty() && HasLatinGuess(symbols))
      ChooseAsianSymbols(symbols, ReadLine(line, {.languages = Joined(asian_data_)}, Rendering::kPlain, {}),
                         [this](std::u16string_view word) { return ZoneAcceptsWord(page_, index_, word); });
    return symbols;
  }

  // Shown a zone of a few lines whose words stand far apart, as in a justified paragraph of few words to a line, the
  // recogniser's block layout may take the gaps for columns and read each line as rows of pieces, more rows than the
  // zone has lines. Each line read alone then takes the place of that reading, when every line gave letters. Noise on a
  // page of Korean makes such rows as well, and each line is then read as a lone line is, its Latin guesses read again
  // with the Asian data alone: read with English beside Korean, a noisy line came out with half its words in Latin.
  void ReadEachLineWhereCutIntoRows(int first) {
    if (lines_.empty() || LinesReadSince(first) <= static_cast<int>(lines_.size())) return;
    std::vector<std::vector<Symbol>> readings;
    for (const TextLine& line : lines_) {
      readings.push_back(ReadLineInItsLanguages(line));
      if (readings.back().empty()) return;
    }
    letters_.DeleteLetters(first, letters_.Count() - first);
    first_of_line_ = letters_.Count();
    scale_ = lines_scale_;
    for (size_t i = 0; i < lines_.size(); ++i) AddLine(lines_[i], readings[i]);
  }

  // Thai lines may lie so close that the layout draws the edge between their zones through the vowels below the upper
  // line, which then lie wholly in the zone below: the area of a Thai zone reaches over the zone below, whose lines are
  // left out again. Above, it stops at the zone before, into which the tone marks stacked on its own vowels may reach.
  RECT LineSearchArea(const CImage& bilevel) const {
    RECT area = Intersection(AreaOnImage(bilevel, Reaching::kUpToNeighbours), bilevel.Bounds());
    if (each_line_ && !IsEmpty(area)) {
      area.bottom =
          std::max(area.bottom, Intersection(AreaOnImage(bilevel, Reaching::kWithColumn), bilevel.Bounds()).bottom);
    }
    return area;
  }

  // The lines of the zones above a Thai zone, down to the bottom of its search area. The edge between two zones may
  // also run through the tone marks stacked on the vowels above the lower zone's first line, whose row then holds the
  // vowels below the upper zone's last line as well: those hang under that line, which tells the row for marks.
  std::vector<TextLine> LinesAbove(const CImage& bilevel, const RECT& search_area) const {
    if (!each_line_) return {};
    RECT above = Intersection(AreaOnImage(bilevel, Reaching::kWithColumn), bilevel.Bounds());
    above.bottom = std::min(above.bottom, search_area.bottom);
    if (above.top >= search_area.top || IsEmpty(above)) return {};
    return FindLines(ZoneBlobs(bilevel, above));
  }

  // Reads a line without the recogniser's layout, framed around the line's own ink: with the zone's wider margins the
  // recogniser reads the white beside the line as a full stop. The boxes of the letters are the recogniser's own, as
  // those of a block reading. False when it found nothing.
  // The line is found on the bilevel image but read, as the block is, from the page in gray when there is one: the
  // threshold takes pixels off thin strokes and dots, and the recogniser then reads a dal as a hah or a yeh as a beh.
  bool ReadAsRawLine(const CImage& bilevel, const CImage& image, const RECT& zone_area, const TextLine& line) {
    const RECT& ink = line.box;
    const int above_and_below = static_cast<int>(std::lround(kRawLineBorderPerHeight * line.size));
    const CImage& source = gray_ ? *gray_ : bilevel;
    const double to_source = 1.0 * source.Width() / bilevel.Width();
    const auto framed_on_source = [&](int left, int right) {
      const RECT area = Intersection(zone_area, {left - kRawLineSideBorder, ink.top - above_and_below,
                                                 right + kRawLineSideBorder, ink.bottom + above_and_below});
      return GrayArea(source, {static_cast<int>(area.left * to_source), static_cast<int>(area.top * to_source),
                               static_cast<int>(std::ceil(area.right * to_source)),
                               static_cast<int>(std::ceil(area.bottom * to_source))});
    };
    scale_ = 1.0 * image.Width() / source.Width();
    const std::vector<Stretch> stretches = StretchesOf(line);
    bool found = false;
    if (stretches.size() < 2) {
      GrayArea framed = framed_on_source(ink.left, ink.right);
      WhitenRuleLines(framed);
      found = !framed.pixels.empty() && ReadArea(framed, tesseract::PSM_RAW_LINE);
    } else {
      found = ReadStretches(stretches, framed_on_source);
    }
    // The callers go on measuring the lines found on the bilevel image.
    scale_ = 1.0 * image.Width() / bilevel.Width();
    return found;
  }

  // Shown a line whose words stand far apart, as the cells of a table row without rules do, the recogniser reads
  // the wide white between them as a row of zeros and twos, and may set the cells in the wrong order. Each stretch
  // of the line between such gaps is read alone, from the right, and the readings make one line, a space between
  // each two. False when none of them read anything.
  template <typename Framing>
  bool ReadStretches(const std::vector<Stretch>& stretches, const Framing& framed_on_source) {
    BlockLine joined;
    for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch) {
      GrayArea framed = framed_on_source(stretch->box.left, stretch->box.right);
      if (framed.pixels.empty()) continue;
      WhitenRuleLines(framed);
      const BlockText text = ReadText(framed, tesseract::PSM_RAW_LINE);
      bool first_word = true;
      for (const BlockLine& read : text) {
        if (read.words.empty()) continue;
        joined.right_to_left |= read.right_to_left;
        if (!joined.baseline && read.baseline) joined.baseline = *read.baseline + framed.box.top;
        joined.box = joined.words.empty() ? Offset(read.box, framed.box.left, framed.box.top)
                                          : Union(joined.box, Offset(read.box, framed.box.left, framed.box.top));
        for (BlockWord word : read.words) {
          word.box = Offset(word.box, framed.box.left, framed.box.top);
          for (BlockSymbol& symbol : word.symbols) symbol.box = Offset(symbol.box, framed.box.left, framed.box.top);
          if (first_word && !joined.words.empty()) word.follows_space = true;
          first_word = false;
          joined.words.push_back(std::move(word));
        }
      }
    }
    if (joined.words.empty()) return false;
    origin_ = {0, 0};
    AddBlockLine(joined);
    EndLine();
    return true;
  }

  // The letters of a line read by the line recogniser, in reading order, with the line's own baseline and size.
  void AddLine(const TextLine& line, std::vector<Symbol> symbols) {
    if (asian_) MergeLineMarksReadTwice(symbols);
    text_size_ = std::max(ToPage(line.Ascent()), 1);
    for (size_t i = 0; i < symbols.size(); ++i) {
      if (symbols[i].starts_word && letters_.Count() > first_of_line_) {
        EndWord();
        RECT word = symbols[i].box;
        for (size_t j = i + 1; j < symbols.size() && !symbols[j].starts_word; ++j) word = Union(word, symbols[j].box);
        AddSpaceBefore(ToPage(word));
      }
      const RECT& box = symbols[i].box;
      const int uncertainty = symbols[i].code == CODE_REJECTED ? int{UNC_REJECTED} : symbols[i].uncertainty;
      AddLetter(symbols[i].code, ToPage(box), uncertainty, ToPage(line.BaselineAt(Center(box).x)));
    }
    EndLine();
  }

  RECT ToPage(const RECT& box) const {
    return {ToPage(box.left), ToPage(box.top), ToPage(box.right), ToPage(box.bottom)};
  }

  // A box on the area read.
  RECT PageBox(const RECT& box) const { return ToPage(Offset(box, origin_.x, origin_.y)); }

  int ToPage(int coordinate) const { return static_cast<int>(std::lround(coordinate * scale_)); }

  // What all letters of the current line share: its baseline (a column in vertical text) and its height above it.
  void StartLine(const BlockLine& line) {
    const RECT box = PageBox(line.box);
    if (vertical_) {
      baseline_ = (box.left + box.right) / 2;
      text_size_ = box.right - box.left;
    } else {
      baseline_ = line.baseline ? ToPage(*line.baseline + origin_.y) : box.bottom;
      text_size_ = std::max(baseline_ - static_cast<int>(box.top), 1);
    }
  }

  void EndWord() {
    if (letters_.Count() == first_of_line_ || IsSpace(letters_.Last())) return;
    SetLayout(letters_.Last(), POS_WORD_END);
  }

  void EndLine() {
    if (letters_.Count() == first_of_line_) return;
    EndWord();
    // Chinese and Japanese, which write their marks full-width.
    if (asian_ && !writes_half_width_) {
      WriteFullWidthMarks(letters_.Letters().subspan(first_of_line_), QuotingWhereTheLineStarts());
      DropSpacesWithinAsianText();
    }
    word_spaces_in_ink_.clear();
    if (vertical_) {
      letters_.AddAsianVerticalLineEnd();
    } else if (right_to_left_) {
      letters_.AddBiDiLineEnd();
    } else {
      letters_.AddLineEnd();
    }
    first_of_line_ = letters_.Count();
  }

  // Whether the last quotation mark that the zone's lines before the current one hold opens a quotation.
  bool QuotingWhereTheLineStarts() const {
    for (int index = first_of_line_ - 1; index >= first_of_zone_; --index) {
      if (letters_[index].code == u'“' || letters_[index].code == u'”') return letters_[index].code == u'“';
    }
    return false;
  }

  // The words on either side of each such space of the current line become one, but for those that the ink shows
  // apart.
  void DropSpacesWithinAsianText() {
    for (int index = letters_.Count() - 2; index > first_of_line_; --index) {
      const std::span<const LETTER> line = std::as_const(letters_).Letters().subspan(first_of_line_);
      if (std::ranges::count(word_spaces_in_ink_, index) || !IsSpaceWithinAsianText(line, index - first_of_line_))
        continue;
      ClearLayout(letters_[index - 1], POS_WORD_END);
      letters_.DeleteLetters(index, 1);
    }
  }

  // Whether the word is a full stop, comma, colon or the like alone. Arabic and Hebrew set no space between such a
  // mark and the word that it closes, though the recogniser may read the mark as a word of its own.
  static bool IsClosingMark(const BlockWord& word) {
    constexpr std::string_view kClosingMarks[] = {".", ",", ":", ";", "!", "\u060C", "\u061B", "\u061F"};
    return !word.symbols.empty() && std::ranges::all_of(word.symbols, [&](const BlockSymbol& symbol) {
      return std::ranges::find(kClosingMarks, std::string_view(symbol.text)) != std::end(kClosingMarks);
    });
  }

  // Spaces of vertical lines stand above the next word, and those of right-to-left lines right of it, but between the
  // words of a run that reads from the left, such as Latin words or the cells of a table, left of it.
  void AddSpaceBefore(const RECT& word, bool run_from_the_left = false) {
    if (vertical_) {
      letters_.AddAsianVerticalSpace(LetterCoordinate(word.top), 1, false);
    } else if (right_to_left_ && !run_from_the_left) {
      letters_.AddBiDiSpace(LetterCoordinate(word.right), 1, false);
    } else {
      letters_.AddSpace(LetterCoordinate(word.left), 1, false);
    }
  }

  void AddBlockLine(const BlockLine& line) {
    EndLine();
    right_to_left_ = line.right_to_left;
    StartLine(line);
    for (size_t index = 0; index < line.words.size(); ++index) {
      const BlockWord& word = line.words[index];
      if (word.follows_space && letters_.Count() > first_of_line_ && !(right_to_left_ && IsClosingMark(word))) {
        EndWord();
        const bool from_the_left = index > 0 && Center(word.box).x > Center(line.words[index - 1].box).x;
        AddSpaceBefore(PageBox(word.box), spaces_runs_from_the_left_ && from_the_left);
        if (word.word_space_in_ink) word_spaces_in_ink_.push_back(letters_.Count() - 1);
        if (spaces_runs_from_the_left_ && !from_the_left) PlaceBetweenRuns(line.words, index, letters_.Last());
      }
      const bool mirrored = ShowsMirrored(word);
      for (const BlockSymbol& symbol : word.symbols) {
        const int uncertainty = symbol.confidence < kLeastConfidence
                                    ? int{UNC_REJECTED}
                                    : std::clamp(static_cast<int>(100 - symbol.confidence), 0, 100);
        for (std::string_view rest = symbol.text; !rest.empty();) {
          char32_t character = TakeCharacter(rest);
          if (mirrored && ismirror_uni(character)) character = mirror_uni(character);
          AddLetter(character <= UINT16_MAX ? static_cast<char16_t>(character) : char16_t{CODE_REJECTED},
                    PageBox(symbol.box), uncertainty, baseline_);
        }
      }
    }
  }

  // A word of a right-to-left line that stands left of the word read before it may begin a run of words that reads
  // from the left, as the numbers and codes of a table row do, and that word may end such a run: the space between
  // the two then lies between the runs' facing ends, right of the new run's last word and left of the first word of
  // the run before.
  void PlaceBetweenRuns(const std::vector<BlockWord>& words, size_t index, LETTER& space) const {
    const auto rightward = [&](size_t at) { return Center(words[at + 1].box).x > Center(words[at].box).x; };
    size_t run_end = index, run_before = index - 1;
    while (run_end + 1 < words.size() && rightward(run_end)) ++run_end;
    while (run_before > 0 && rightward(run_before - 1)) --run_before;
    if (run_end == index && run_before == index - 1) return;
    const int left = PageBox(words[run_end].box).right, right = PageBox(words[run_before].box).left;
    if (right <= left) return;
    space.left = LetterCoordinate(left);
    space.width = LetterCoordinate(right - left);
  }

  // The data of a right-to-left script gives a bracket the code of the reading order, which shows mirrored: the ")"
  // at the right of "(1)" opens it. That of a left-to-right script, which may read the words of a right-to-left
  // line that hold no letters, gives the code of the shape that it sees, and the recogniser orders the symbols of
  // such a word from the right. Its brackets take the code that they mean, but in the words that run from left to
  // right, whose symbols come from the left.
  bool ShowsMirrored(const BlockWord& word) const {
    return right_to_left_ && !word.left_to_right && !word.data.empty() &&
           !std::ranges::count(right_to_left_data_, word.data);
  }

  void AddLetter(char16_t code, const RECT& box, int uncertainty, int baseline) {
    LETTER letter = MakeLetter(writes_half_width_ ? static_cast<char16_t>(HalfWidthOf(code)) : code);
    SetBox(letter, box);
    letter.zone = static_cast<uint16_t>(index_);
    letter.baseLine = LetterCoordinate(baseline);
    letter.textSize = LetterCoordinate(text_size_);
    letter.uncertainty = static_cast<uint8_t>(uncertainty);
    SetModuleId(letter, request_.marked_as);
    SetFillingMethodId(letter, zone_.fm);
    letters_.AddLetter(letter);
  }

  CPage& page_;
  const CZone& zone_;
  const int index_;
  const BlockRequest& request_;
  CLetterCont& letters_;
  std::vector<ColumnReading>& columns_;
  const bool vertical_;
  const bool reads_lines_;  // a zone of one line is read as a line
  const bool each_line_;    // and one of several lines too
  const bool reads_column_;
  const Reframing reframing_;    // of the lines of a block
  const Reach reach_;            // on the OCR image
  std::vector<TextLine> lines_;  // of a zone of several lines, as the line finder found them on the bilevel image
  double lines_scale_ = 1;       // from that image to the OCR image
  std::vector<RECT> lines_ink_;  // the boxes of the blobs that those lines were found among
  bool right_to_left_ = false;
  std::vector<int> word_spaces_in_ink_;  // the letters of the current line that are such spaces
  const std::string languages_;
  const std::vector<std::string> right_to_left_data_;  // the recogniser's data of the right-to-left languages
  const bool reads_hebrew_;
  const std::string script_alone_;             // reads the Hebrew words again, or is empty
  const std::vector<std::string> asian_data_;  // reads the Latin guesses of Asian text again, or is empty
  // The passes that merge the Latin engine's words into Arabic lines take every space of such a line at the right of
  // the word after it.
  const bool spaces_runs_from_the_left_;
  const bool asian_;              // Chinese, Japanese or Korean, whose marks the recogniser's data reads in two forms
  const bool writes_half_width_;  // and Korean alone, whose text has the half-width forms
  int rule_resolution_ = 1;       // of the image that the rule lines are measured on, in dpi
  const ZoneOwnership ownership_{page_, index_};
  POINT origin_{};                // of the area read, on the image read
  const CImage* gray_ = nullptr;  // the page in gray that right-to-left lines are read from
  double scale_ = 1;              // from the image read to the OCR image
  const int first_of_zone_ = letters_.Count();
  int first_of_line_ = letters_.Count();
  int baseline_ = 0;
  int text_size_ = 1;
};

// The languages enabled in the current collection that the orientation is judged by: those whose letters have no
// upright form that the shape of a Latin page would tell.
std::string OrientationLanguages() {
  LANG_ENA enabled = {};
  ChrGetLanguages(enabled);
  std::string joined;
  for (int language = 0; language < LANG_SIZE; ++language) {
    const LANGUAGE_INFO* row = GetLanguageRow(language);
    if (!enabled[language] || !row || !(row->script & (SCRIPT_ASIAN | SCRIPT_RIGHT_TO_LEFT))) continue;
    const std::string data = TesseractLanguage(static_cast<LANGUAGES>(language), false);
    if (data.empty()) continue;
    if (!joined.empty()) joined += '+';
    joined += data;
  }
  return joined;
}

// The most pixels of a speck at `resolution`: the area of the same dirt grows with the square of the resolution.
size_t LargestSpeckAt(int resolution) {
  const double finer = 1.0 * std::clamp(resolution, kSpeckResolution, kFinestSpeckResolution) / kSpeckResolution;
  return static_cast<size_t>(std::lround(kLargestSpeckPixels * finer * finer));
}

// Dirt scattered over a scanned page: groups of a few ink pixels that touch no other ink. The marks of a script are
// larger, but a sprinkling of specks reaches every row and the page's corners: it would stretch the ink's box to the
// whole page, and put the window that orientation is judged on in the page's middle, over blank paper where the text
// fills only the top of the page.
void ClearSpecks(GrayArea& area, int resolution) {
  const size_t largest = LargestSpeckAt(resolution);
  const auto at = [&](int x, int y) -> uint8_t& { return area.pixels[static_cast<size_t>(y) * area.width + x]; };
  const auto is_ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < area.width && y < area.height && at(x, y) < GrayArea::kInkBelow;
  };
  // The group of ink pixels that holds (x, y), followed through touching pixels until it is larger than a speck.
  std::vector<POINT> group;
  const auto gather = [&](int x, int y) {
    group.assign(1, POINT{x, y});
    for (size_t next = 0; next < group.size() && group.size() <= largest; ++next) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const POINT neighbour = {group[next].x + dx, group[next].y + dy};
          const auto same = [&](const POINT& pixel) { return pixel.x == neighbour.x && pixel.y == neighbour.y; };
          if (!is_ink(neighbour.x, neighbour.y) || std::ranges::any_of(group, same)) continue;
          group.push_back(neighbour);
        }
      }
    }
  };
  // Ink beside a pixel met before it in the scan is the rest of a group already found larger than a speck: a speck's
  // pixels are white by then.
  const auto group_seen = [&](int x, int y) {
    return is_ink(x - 1, y) || is_ink(x - 1, y - 1) || is_ink(x, y - 1) || is_ink(x + 1, y - 1);
  };
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      if (!is_ink(x, y) || group_seen(x, y)) continue;
      gather(x, y);
      if (group.size() > largest) continue;
      for (const POINT& pixel : group) at(pixel.x, pixel.y) = 255;
    }
  }
}

// Whitens the rules of a ruled table or a frame: the straight runs of ink along a row or a column that are longer than
// any stroke of print. Shown the rules, the recogniser reads an upright ruled table as one block that it lays its
// lines across and makes nothing of, while of the same table turned on its side it reads the bars and digits as a few
// sure letters: the turn would win. Both kinds of rule are whitened before the area is turned, so that every turn is
// judged on the same ink.
void WhitenRules(GrayArea& area, SIZE resolution) {
  const auto is_ink = [](uint8_t value) { return value < GrayArea::kInkBelow; };
  const int shortest_across =
      static_cast<int>(std::lround(kShortestSampleRuleInches * std::max<int>(resolution.cx, 1)));
  const int shortest_down = static_cast<int>(std::lround(kShortestSampleRuleInches * std::max<int>(resolution.cy, 1)));
  const auto at = [&](int x, int y) { return static_cast<size_t>(y) * area.width + x; };
  std::vector<bool> rule(area.pixels.size());
  // Marks the runs of ink at least `shortest` long along each of `lines` lines of `length` pixels; `pixel` gives the
  // index of a line's pixel.
  const auto mark_runs = [&](int lines, int length, int shortest, const auto& pixel) {
    for (int line = 0; line < lines; ++line) {
      for (int start = 0; start < length;) {
        if (!is_ink(area.pixels[pixel(line, start)])) {
          ++start;
          continue;
        }
        int end = start;
        while (end < length && is_ink(area.pixels[pixel(line, end)])) ++end;
        if (end - start >= shortest) {
          for (int i = start; i < end; ++i) rule[pixel(line, i)] = true;
        }
        start = end;
      }
    }
  };
  mark_runs(area.height, area.width, shortest_across, [&](int y, int x) { return at(x, y); });
  mark_runs(area.width, area.height, shortest_down, [&](int x, int y) { return at(x, y); });
  for (size_t i = 0; i < rule.size(); ++i) {
    if (rule[i]) area.pixels[i] = 255;
  }
}

// A window of the page where its print stands thickest, large enough for a few lines: reading the whole page four
// times would cost as much as recognising it four times. The middle of the page's ink may hold little print: on a
// page of a heading over a ruled table it holds the rules and a column of figures, of which the recogniser reads no
// letter upright, while of them turned on their side it reads a few. Of windows with as much print, the one nearest
// the middle of the ink is taken.
RECT InkSample(const GrayArea& page, int resolution) {
  RECT ink = {page.width, page.height, 0, 0};
  for (int y = 0; y < page.height; ++y) {
    const auto row = page.pixels.begin() + static_cast<ptrdiff_t>(y) * page.width;
    const auto is_ink = [](uint8_t value) { return value < GrayArea::kInkBelow; };
    const auto first = std::find_if(row, row + page.width, is_ink);
    if (first == row + page.width) continue;
    const auto last =
        std::find_if(std::make_reverse_iterator(row + page.width), std::make_reverse_iterator(first), is_ink);
    ink = {std::min<int>(ink.left, static_cast<int>(first - row)), std::min<int>(ink.top, y),
           std::max<int>(ink.right, static_cast<int>(last.base() - row)), y + 1};
  }
  if (IsEmpty(ink)) return ink;
  const int side = kSampleInches * std::max(resolution, 1);
  const POINT middle = Center(ink);
  const RECT centred = {middle.x - side / 2, middle.y - side / 2, middle.x - side / 2 + side,
                        middle.y - side / 2 + side};
  const int cell = std::max(resolution / kSampleCellsPerInch, 1);
  const int columns = (page.width + cell - 1) / cell, rows = (page.height + cell - 1) / cell, span = side / cell;
  if (columns <= span && rows <= span) return Intersection(ink, centred);

  // The cells that look like print: some ink, but not as much as a picture or a black band holds.
  std::vector<int> ink_of(static_cast<size_t>(columns) * rows);
  for (int y = 0; y < page.height; ++y) {
    const auto row = page.pixels.begin() + static_cast<ptrdiff_t>(y) * page.width;
    for (int x = 0; x < page.width; ++x)
      ink_of[static_cast<size_t>(y / cell) * columns + x / cell] += row[x] < GrayArea::kInkBelow;
  }
  // Cells of print summed over the cells above and to the left of each, the cell itself included.
  std::vector<int> summed(static_cast<size_t>(columns + 1) * (rows + 1));
  const auto sum_at = [&](int column, int row) -> int& {
    return summed[static_cast<size_t>(row) * (columns + 1) + column];
  };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const double share = 1.0 * ink_of[static_cast<size_t>(row) * columns + column] / (cell * cell);
      const int print = share >= kLeastPrintShare && share <= kMostPrintShare;
      sum_at(column + 1, row + 1) = print + sum_at(column, row + 1) + sum_at(column + 1, row) - sum_at(column, row);
    }
  }
  const int across = std::min(span, columns), down = std::min(span, rows);
  const int middle_column = middle.x / cell - across / 2, middle_row = middle.y / cell - down / 2;
  int best = -1, best_distance = 0;
  POINT corner = {0, 0};
  for (int row = 0; row + down <= rows; ++row) {
    for (int column = 0; column + across <= columns; ++column) {
      const int print = sum_at(column + across, row + down) - sum_at(column, row + down) -
                        sum_at(column + across, row) + sum_at(column, row);
      const int distance = std::abs(column - middle_column) + std::abs(row - middle_row);
      if (print > best || (print == best && distance < best_distance)) {
        best = print, best_distance = distance, corner = {column * cell, row * cell};
      }
    }
  }
  return Intersection(ink, {corner.x, corner.y, corner.x + side, corner.y + side});
}

// The area turned clockwise by quarter turns.
GrayArea Turned(const GrayArea& area, int quarter_turns) {
  GrayArea turned = area;
  if (quarter_turns % 2) std::swap(turned.width, turned.height);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const auto [tx, ty] = quarter_turns == 1   ? std::pair(area.height - 1 - y, x)
                            : quarter_turns == 2 ? std::pair(area.width - 1 - x, area.height - 1 - y)
                            : quarter_turns == 3 ? std::pair(y, area.width - 1 - x)
                                                 : std::pair(x, y);
      turned.pixels[static_cast<size_t>(ty) * turned.width + tx] = area.pixels[static_cast<size_t>(y) * area.width + x];
    }
  }
  return turned;
}

// The bands of rows that white rows part: in a turn whose lines run across, its lines. A band lower than a share of
// the usual band's height holds marks that stand apart from their line, and joins the band before it (the first
// band, the one after it).
std::vector<std::pair<int, int>> BandsOf(const GrayArea& area) {
  constexpr int kSliverShare = 3;
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < area.height; ++y) {
    if (!area.IsInkRow(y)) continue;
    const int top = y;
    while (y < area.height && area.IsInkRow(y)) ++y;
    bands.emplace_back(top, y);
  }
  if (bands.size() < 2) return bands;
  std::vector<int> heights;
  for (const auto& [top, bottom] : bands) heights.push_back(bottom - top);
  std::ranges::nth_element(heights, heights.begin() + static_cast<ptrdiff_t>(heights.size() / 2));
  const int usual = heights[heights.size() / 2];
  const auto is_sliver = [&](const std::pair<int, int>& band) {
    return kSliverShare * (band.second - band.first) < usual;
  };
  std::vector<std::pair<int, int>> joined;
  for (const auto& band : bands) {
    if (!joined.empty() && (is_sliver(band) || is_sliver(joined.back()))) {
      joined.back().second = band.second;
    } else {
      joined.push_back(band);
    }
  }
  return joined;
}

// A letter of the Hangul alphabet standing alone, not set into a syllable: Korean is written in syllables, and the
// recogniser makes lone letters of the bars and rings of text that it reads on its side.
bool IsLoneHangulLetter(char32_t code) {
  constexpr char32_t kJamo[][2] = {{0x1100, 0x11FF}, {0x3131, 0x318E}, {0xFFA0, 0xFFDC}};
  return std::ranges::any_of(kJamo, [&](const auto& range) { return code >= range[0] && code <= range[1]; });
}

// How much of the area the recogniser reads as letters, and how sure it is of them: the letters of each word read
// surely, weighted by the word's confidence, band by band. The recogniser's own search for the lines of a block can
// fail on an upright window of a page, laying its lines across the text as if the page were steeply skewed; bands cut
// at white rows are the lines themselves in the upright turn, while in a turn whose lines run down the rows find no
// white between them and the window is read as one block. Of a window turned on its side the recogniser makes short
// words of bars, dots and digits, of which it may be as sure as of the true words: it is the letters that count.
double ConfidentLetters(tesseract::TessBaseAPI& api, const GrayArea& area) {
  constexpr int kBandBorder = 10;
  constexpr double kPercent = 100;
  double letters = 0;
  for (const auto& [top, bottom] : BandsOf(area)) {
    area.Rows(top, bottom, kBandBorder).Show(api);
    const PlainPictures plain;
    const std::unique_ptr<tesseract::ResultIterator> words(api.Recognize(nullptr) == 0 ? api.GetIterator() : nullptr);
    for (bool more = words && !words->Empty(RIL_WORD); more; more = words->Next(RIL_WORD)) {
      const std::unique_ptr<const char[]> text(words->GetUTF8Text(RIL_WORD));
      const float confidence = words->Confidence(RIL_WORD);
      if (confidence < kLeastSureWordConfidence) continue;
      int count = 0;
      for (std::string_view rest = text ? text.get() : ""; !rest.empty();) {
        const char32_t code = TakeCharacter(rest);
        count += isalpha_uni(code) && !IsLoneHangulLetter(code);
      }
      letters += count * confidence / kPercent;
    }
    api.Clear();
  }
  return letters;
}

// Reads the sample in each of the four turns and keeps the turn that reads the most letters surely; the page stays
// as it is unless another turn reads clearly more, and enough to tell.
IMG_ROTATE OrientationByTrial(const GrayArea& sample, const std::string& languages) {
  constexpr IMG_ROTATE kTurnBack[] = {ROT_NO, ROT_RIGHT, ROT_DOWN, ROT_LEFT};
  // As blocks of horizontal lines: with its own layout the recogniser would read a turned page of Chinese as columns
  // of vertical text.
  const Borrowed api(languages, tesseract::PSM_SINGLE_BLOCK);
  int best = 0;
  double best_letters = -1, upright_letters = 0;
  for (int quarter_turns = 0; quarter_turns < 4; ++quarter_turns) {
    const double letters = ConfidentLetters(*api, Turned(sample, quarter_turns));
    if (quarter_turns == 0) upright_letters = letters;
    if (letters > best_letters) best = quarter_turns, best_letters = letters;
  }
  const bool clearly_more = best_letters > upright_letters * kClearlyMore && best_letters >= kLeastLettersToTurn;
  return clearly_more ? kTurnBack[best] : ROT_NO;
}

IMG_ROTATE OrientationByScriptDetector(const GrayArea& sample) {
  const Borrowed api("osd", tesseract::PSM_OSD_ONLY);
  sample.Show(*api);
  int degrees = 0;
  float confidence = 0;
  const char* script = nullptr;
  float script_confidence = 0;
  if (!api->DetectOrientationScript(&degrees, &confidence, &script, &script_confidence) ||
      confidence < kLeastOrientationConfidence) {
    return ROT_NO;
  }
  // The detector names the page's own turn, clockwise; the answer is the turn that sets it upright.
  return degrees == 90 ? ROT_LEFT : degrees == 180 ? ROT_DOWN : degrees == 270 ? ROT_RIGHT : ROT_NO;
}

int SkewOf(const GrayArea& page) {
  const Borrowed api("eng", tesseract::PSM_AUTO);
  page.Show(*api);
  const std::unique_ptr<tesseract::PageIterator> layout(api->AnalyseLayout());
  if (!layout || layout->Empty(RIL_BLOCK)) return 0;
  tesseract::Orientation turn;
  tesseract::WritingDirection direction;
  tesseract::TextlineOrder order;
  float deskew = 0;
  layout->Orientation(&turn, &direction, &order, &deskew);
  return static_cast<int>(std::lround(-std::tan(deskew) * kPerThousand));
}

RECERR Report(const Progress& progress, int percent) {
  PROGRESSMONITOR monitor = {.ProcessId = progress.stage, .Percent = percent};
  return progress.callback ? progress.callback(&monitor, progress.context) : REC_OK;
}

}  // namespace

std::vector<LANGUAGES> LanguagesOfZone(const CPage& page, const CZone& zone) {
  std::vector<LANGUAGES> languages;
  std::ranges::copy_if(zone.langs, std::back_inserter(languages), IsLanguage);
  const int* enabled = languages.empty() ? page.GetEnabledLanguages() : nullptr;
  for (int language = 0; enabled && language < LANG_SIZE; ++language) {
    if (enabled[language]) languages.push_back(static_cast<LANGUAGES>(language));
  }
  const auto latin = [](LANGUAGES language) {
    const LANGUAGE_INFO* row = GetLanguageRow(language);
    return row && row->script == SCRIPT_LATIN;
  };
  if (std::ranges::all_of(languages, latin)) {
    std::ranges::stable_partition(languages, [](LANGUAGES language) { return language != LANG_ENG; });
  }
  return languages;
}

// Serbian in Latin letters has a code of private use, and data of its own beside the Cyrillic.
struct OtherData {
  LANGUAGES language;
  const char* data;
};
constexpr OtherData kDataOfOtherNames[] = {{LANG_SRL, "srp_latn"}};

std::string LineDataOf(LANGUAGES language) {
  const OtherData* other = std::ranges::find(kDataOfOtherNames, language, &OtherData::language);
  if (other != std::end(kDataOfOtherNames)) return other->data;
  const auto* row = GetLanguageRow(language);
  return row && row->iso_639_2t ? row->iso_639_2t : "";
}

std::string TesseractLanguage(LANGUAGES language, bool vertical) {
  const LanguageData* asian = std::ranges::find(kAsianData, language, &LanguageData::language);
  if (asian != std::end(kAsianData)) return vertical ? asian->vertical : asian->horizontal;
  return LineDataOf(language);
}

RECERR ReadBlocks(CPage& page, const BlockRequest& request, CLetterCont& letters) try {
  // A page that only the Asian engine reads gets no OCR image: its letters are placed on the black-and-white one,
  // which is made here when the page has none yet, so that the steps after recognition find it too.
  const CImage* image = page.GetImage(II_OCR);
  if (!image) image = page.CreateImage(II_BW);
  if (!image || image->GetBitsPerPixel() != 1) return SetError(IMG_NOIMAGE_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  // The gray page keeps the strokes that binarization thins or breaks, and the black-and-white page those that the
  // OCR image loses with the rule lines: the upright strokes of Hangul and of many Chinese characters look like them.
  // A gray page is read also where it has fewer pixels than the OCR image, which binarization made at a higher
  // resolution: at that size the threshold turns the tail of a comma of blurred small print into a dot, and the
  // recogniser reads "12,500" as "12.500" where it reads the comma of the gray page.
  const CImage* sharper = page.GetImage(II_CURRENT);
  if (!sharper || page.IsPalette(II_CURRENT) || sharper->GetBitsPerPixel() != 8) sharper = page.GetImage(II_BW);
  if (!sharper || sharper == image || (sharper->Width() < image->Width() && sharper->GetBitsPerPixel() != 8) ||
      (sharper->GetBitsPerPixel() != 1 && sharper->GetBitsPerPixel() != 8)) {
    sharper = nullptr;
  }
  std::optional<ImageReadLock> reading_sharper;
  if (sharper && !reading_sharper.emplace(*sharper)) sharper = nullptr;
  const int before = letters.Count();
  const int count = page.OCRZoneCount();
  std::vector<ColumnReading> columns;
  for (int index = 0; index < count; ++index) {
    const CZone& zone = *page.OCRZone(index);
    if (!IsRead(zone, request.module)) continue;
    BlockReading(page, zone, index, request, letters, columns).Read(*image, sharper);
    RETURN_IF_FAILED(Report(request.progress, 100 * (index + 1) / count));
  }
  return letters.Count() == before ? NO_TXT_WARN : REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

std::vector<TextBlock> FindTextBlocks(const CImage& image) {
  const GrayArea area(image, image.Bounds());
  std::vector<TextBlock> blocks;
  if (area.pixels.empty()) return blocks;
  const Borrowed api("eng", tesseract::PSM_AUTO);
  area.Show(*api);
  const std::unique_ptr<tesseract::PageIterator> layout(api->AnalyseLayout());
  if (!layout || layout->Empty(RIL_BLOCK)) return blocks;
  do {
    if (!PTIsTextType(layout->BlockType())) continue;
    tesseract::Orientation orientation;
    tesseract::WritingDirection direction;
    tesseract::TextlineOrder order;
    float deskew = 0;
    layout->Orientation(&orientation, &direction, &order, &deskew);
    int left = 0, top = 0, right = 0, bottom = 0;
    layout->BoundingBox(RIL_BLOCK, &left, &top, &right, &bottom);
    blocks.push_back({{left, top, right, bottom}, order == tesseract::TEXTLINE_ORDER_RIGHT_TO_LEFT});
  } while (layout->Next(RIL_BLOCK));
  return blocks;
}

RECERR AnalyseOrientation(const CImage& image, int* skew, IMG_ROTATE* orientation) try {
  const ImageReadLock reading(image);
  if (!reading) return GetImgErrorCode();
  GrayArea page(image, image.Bounds());
  ClearSpecks(page, image.GetResolution().cy);
  WhitenRules(page, image.GetResolution());
  const RECT sample = InkSample(page, image.GetResolution().cy);
  const GrayArea area = IsEmpty(sample) ? GrayArea(0, 0) : page.Window(sample);
  if (area.pixels.empty()) {
    if (skew) *skew = 0;
    if (orientation) *orientation = ROT_NO;
    return REC_OK;
  }
  if (orientation) {
    const std::string languages = OrientationLanguages();
    *orientation = languages.empty() ? OrientationByScriptDetector(area) : OrientationByTrial(area, languages);
  }
  if (skew) *skew = SkewOf(GrayArea(image, image.Bounds()));
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

void UnloadBlockRecognizers() { Pool().Clear(); }

}  // namespace velmora::reader
