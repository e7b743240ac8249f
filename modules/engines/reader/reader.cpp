#include "engines/reader/reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engines/reader/idle_cores.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/references.h"
#include "image/image.h"
#include "page/characters/page_characters.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "text/languages/language_table.h"

namespace velmora::reader {
namespace {

constexpr double kAscentPerEm = 0.69;
constexpr double kPointsPerInch = 72;
// A word is read again with the ink of its neighbours this far on either side, in ascents of the line, so that the
// recogniser sees it in its context; what it reads there is left out.
constexpr double kContextAscents = 1.5;
// When the words to read again take this share of a line, the whole line is read.
constexpr double kMostOfALine = 0.6;

std::atomic<int> start_count = 0;

struct Zone {
  int index;
  FILLINGMETHOD filling;
  LANGUAGES language;  // LANG_NO when there are several
  Alphabet alphabet;
};

// Words of a reference that are read again, and what was read in their place.
struct Piece {
  Words words;
  std::vector<Symbol> symbols;
};

// A line of the page, and either what was read in it or the reference's letters for it, with the pieces of them that
// were read again.
struct Job {
  size_t zone;
  TextLine line;
  std::vector<Symbol> symbols;
  std::span<const LETTER> copied;
  std::vector<Piece> pieces;
};

// One reading: a whole line, or a piece of one.
struct Task {
  Job* job;
  Piece* piece;
  size_t length;  // blobs of a line, letters of a piece
};

bool HoldsUprightText(ZONETYPE type) {
  return type != ZT_GRAPHIC && type != ZT_IGNORE && type != ZT_LEFTTEXT && type != ZT_RIGHTTEXT;
}

std::vector<LANGUAGES> LanguagesOf(const CPage& page, const CZone& zone) {
  std::vector<LANGUAGES> languages;
  std::ranges::copy_if(zone.langs, std::back_inserter(languages), IsLanguage);
  const int* enabled = languages.empty() ? page.GetEnabledLanguages() : nullptr;
  for (int language = 0; enabled && language < LANG_SIZE; ++language) {
    if (enabled[language]) languages.push_back(static_cast<LANGUAGES>(language));
  }
  return languages.empty() ? std::vector{LANG_ENG} : languages;
}

Zone DescribeZone(CPage& page, int index) {
  const CZone& zone = *page.OCRZone(index);
  const std::vector<LANGUAGES> languages = LanguagesOf(page, zone);
  Alphabet alphabet;
  for (const LANGUAGES language : languages) {
    if (!alphabet.languages.empty()) alphabet.languages += '+';
    alphabet.languages += GetLanguageRow(language)->iso_639_2t;
  }
  if (zone.charSetMask && page.GetLangInfo()) {
    alphabet.characters.resize(ChrPageGetNumberOfEnabledInSet(page, zone.charSetMask));
    ChrPageUGetEnabledInSet(page, zone.charSetMask, alphabet.characters.data());
    std::ranges::sort(alphabet.characters);
  }
  return {index, zone.fm, languages.size() == 1 ? languages.front() : LANG_NO, std::move(alphabet)};
}

// Each cell of a table holds lines of its own.
std::vector<std::vector<RECT>> TextAreasOf(const CZone& zone) {
  if (zone.type != ZT_TABLE || !zone.table || zone.table->Cells().empty()) {
    return {{zone.Rects().begin(), zone.Rects().end()}};
  }
  std::vector<std::vector<RECT>> areas;
  for (const CTableCell& cell : zone.table->Cells()) {
    if (HoldsUprightText(cell.type)) areas.push_back({CellOnPage(zone, cell)});
  }
  return areas;
}

// A short line of which the recogniser makes nothing sure is dirt, or a piece of a picture.
bool IsDirt(const std::vector<Symbol>& symbols) {
  constexpr size_t kLongestDirt = 3;
  constexpr int kHopelessGrade = 70;
  return symbols.size() <= kLongestDirt &&
         std::ranges::all_of(symbols, [](const Symbol& symbol) { return symbol.uncertainty >= kHopelessGrade; });
}

class PageReading {
 public:
  PageReading(CPage& page, const CImage& image, const Request& request)
      : page_(page), image_(image), request_(request) {
    for (const CLetterCont* letters : request.references) {
      if (letters) references_.emplace_back(*letters);
    }
  }

  RECERR Run(CLetterCont& letters) {
    FindJobs();
    const RECERR result = ReadLines();
    const int letters_before = letters.Count();
    for (const Job& job : jobs_) {
      if (!job.copied.empty()) CopyLine(job, letters);
      if (!IsDirt(job.symbols)) AddLine(job, letters);
    }
    return result == REC_OK && letters.Count() == letters_before ? NO_TXT_WARN : result;
  }

 private:
  void FindJobs() {
    for (int index = 0; index < page_.OCRZoneCount(); ++index) {
      const CZone& zone = *page_.OCRZone(index);
      if (zone.rm != request_.module || zone.fm == FM_NO_OCR || !HoldsUprightText(zone.type)) continue;
      zones_.push_back(DescribeZone(page_, index));
      for (const std::vector<RECT>& area : TextAreasOf(zone)) {
        for (TextLine& line : FindLines(FindBlobs(image_, area))) {
          Job& job = jobs_.emplace_back(Job{.zone = zones_.size() - 1, .line = std::move(line)});
          if (references_.empty()) continue;
          job.copied = references_.front().Find(index, job.line);
          if (job.copied.empty()) continue;
          for (const Words& words : Joined(WordsToReadAgain(index, job), 2 * ContextOf(job.line)))
            job.pieces.push_back({words, {}});
          if (ReadsWholeLine(job)) job.copied = {}, job.pieces.clear();
        }
      }
    }
  }

  // The words of the first reference's line that this engine reads itself.
  std::vector<Words> WordsToReadAgain(int zone, const Job& job) const {
    if (request_.trade_off == TO_FAST) return {};
    const bool compare = request_.reread == Reread::kDisputedLines && references_.size() > 1;
    if (request_.trade_off == TO_BALANCED) {
      return compare ? DisputedWords(job.copied, references_[1].Find(zone, job.line), Doubt::kMuch)
                     : DoubtfulWords(job.copied, Doubt::kMuch);
    }
    // Where a second reading shows the disputes, any letter with an alternative is worth a look. With the first
    // reading alone, alternatives mark most words, and reading those again rarely changes them: there only the
    // letters graded unsure are read again.
    return compare ? DisputedWords(job.copied, references_[1].Find(zone, job.line), Doubt::kSome)
                   : DoubtfulWords(job.copied, Doubt::kGraded);
  }

  static int ContextOf(const TextLine& line) { return static_cast<int>(kContextAscents * line.Ascent()); }

  // A line is read whole when most of it is in doubt, and when a piece would have to show its drop capital.
  static bool ReadsWholeLine(const Job& job) {
    int64_t doubtful = 0;
    for (const Piece& piece : job.pieces) {
      doubtful += Width(piece.words.box);
      const auto letters = job.copied.subspan(piece.words.first, piece.words.last + 1 - piece.words.first);
      if (std::ranges::any_of(letters, [](const LETTER& letter) { return HasStyle(letter, STY_DROPCAP); })) return true;
    }
    return doubtful > kMostOfALine * Width(job.line.box);
  }

  RECERR ReadLines() {
    std::vector<Task> tasks;
    for (Job& job : jobs_) {
      if (job.copied.empty()) tasks.push_back({&job, nullptr, job.line.blobs.size()});
      for (Piece& piece : job.pieces) tasks.push_back({&job, &piece, piece.words.last + 1 - piece.words.first});
    }
    // The longest first, so that the cores finish together.
    std::ranges::stable_sort(tasks, std::greater(), &Task::length);

    const CImage* gray_image = tasks.empty() ? nullptr : GrayImage();
    std::optional<ImageReadLock> reading_gray;
    GraySource gray;
    if (gray_image && reading_gray.emplace(*gray_image))
      gray = {gray_image, 1.0 * gray_image->Width() / image_.Width()};
    gray.enlargement = EnlargementOfScan();

    const int count = static_cast<int>(tasks.size());
    const auto read = [&](int i) {
      Job& job = *tasks[i].job;
      const Alphabet& alphabet = zones_[job.zone].alphabet;
      if (Piece* piece = tasks[i].piece) {
        piece->symbols = ReadLine(PartOf(job.line, *piece), alphabet, request_.rendering, gray);
        std::erase_if(piece->symbols, [&](const Symbol& symbol) { return !Within(symbol.box, piece->words); });
      } else {
        job.symbols = ReadLine(job.line, alphabet, request_.rendering, gray);
      }
    };
    return RunOnIdleCores(&page_, count, read,
                          [&](int started) { return Report(count ? 100 * started / count : 100); });
  }

  // The blobs of a line around a piece, with as much context as the words are given.
  static TextLine PartOf(const TextLine& line, const Piece& piece) {
    const int context = ContextOf(line);
    const int from = piece.words.box.left - context, to = piece.words.box.right + context;
    TextLine part;
    part.spine = line.spine;
    part.size = line.size;
    for (const Blob& blob : line.blobs) {
      if (blob.box.right > from && blob.box.left < to) part.Add(blob);
    }
    return part;
  }

  // A symbol belongs to the words whose columns hold its middle, up to the neighbouring words.
  static bool Within(const RECT& symbol, const Words& words) {
    const int middle = (symbol.left + symbol.right) / 2;
    return middle > words.from && middle < words.to;
  }

  const CImage* GrayImage() const {
    const CImage* current = request_.rendering == Rendering::kRescaled ? page_.GetImage(II_CURRENT) : nullptr;
    if (!current || page_.IsPalette(II_CURRENT)) return nullptr;
    return current->GetBitsPerPixel() == 8 || current->GetBitsPerPixel() == 24 ? current : nullptr;
  }

  // How far the OCR image was enlarged from the page's bilevel scan; 1 where it was not.
  double EnlargementOfScan() const {
    const CImage* scan = page_.GetImage(II_CURRENT);
    if (!scan || scan->GetBitsPerPixel() != 1) return 1;
    const SIZE scanned = scan->GetResolution(), read = image_.GetResolution();
    if (scanned.cx <= 0 || scanned.cy <= 0) return 1;
    return std::max(std::min(1.0 * read.cx / scanned.cx, 1.0 * read.cy / scanned.cy), 1.0);
  }

  RECERR Report(int percent) const {
    const Progress& progress = request_.progress;
    PROGRESSMONITOR monitor = {.ProcessId = progress.stage, .Percent = percent};
    return progress.callback ? progress.callback(&monitor, progress.context) : REC_OK;
  }

  // The reference's letters, with the pieces that were read again in place of their words.
  void CopyLine(const Job& job, CLetterCont& letters) const {
    auto piece = job.pieces.begin();
    for (size_t i = 0; i < job.copied.size(); ++i) {
      if (piece != job.pieces.end() && i == piece->words.first && !piece->symbols.empty()) {
        AddSymbols(job, piece->symbols, letters);
        // The last word keeps the end marks of those it stands for.
        SetLayout(letters.Last(), job.copied[piece->words.last].layout & (POS_END_MASK | POS_WORD_END));
        i = piece->words.last;
      } else {
        CopyLetter(job.copied[i], letters);
      }
      if (piece != job.pieces.end() && i >= piece->words.last) ++piece;
    }
  }

  void CopyLetter(const LETTER& original, CLetterCont& letters) const {
    LETTER letter = original;
    letter.cntChoices = letter.cntSuggestions = 0;
    letter.choiceOffset = letter.ext = letter.fontFace = letter.fgColour = letter.bgColour = 0;
    if (!IsSpace(letter)) letter.suggestionOffset = 0;
    for (const std::u16string_view choice : references_.front().Store().Choices(original))
      letters.AddChoice(letter, choice);
    SetModuleId(letter, request_.module);
    letters.AddLetter(letter);
  }

  // What all letters of a line have in common.
  LETTER ModelLetter(const Job& job) const {
    const Zone& zone = zones_[job.zone];
    const double points = job.line.Ascent() / kAscentPerEm * kPointsPerInch / std::max(image_.GetResolution().cy, 1);
    LETTER letter = MakeLetter(0);
    letter.textSize = LetterCoordinate(job.line.Ascent());
    letter.fontSize = static_cast<float>(std::round(2 * points) / 2);
    letter.zone = static_cast<uint16_t>(zone.index);
    letter.language = static_cast<int16_t>(zone.language);
    SetModuleId(letter, request_.module);
    SetFillingMethodId(letter, zone.filling);
    return letter;
  }

  // Letters of what was read, with spaces between its words but none before the first.
  void AddSymbols(const Job& job, std::span<const Symbol> symbols, CLetterCont& letters) const {
    const LETTER model = ModelLetter(job);
    for (const Symbol& symbol : symbols) {
      if (symbol.starts_word && &symbol != &symbols.front()) {
        SetLayout(letters.Last(), POS_WORD_END);
        letters.AddSpace(LetterCoordinate(symbol.box.left), 1, false);
      }
      LETTER letter = model;
      letter.code = symbol.code;
      letter.uncertainty = static_cast<uint8_t>(IsRejected(letter) ? int{UNC_REJECTED} : symbol.uncertainty);
      letter.baseLine = LetterCoordinate(job.line.BaselineAt(symbol.box.left));
      SetBox(letter, symbol.box);
      SetStyle(letter, STY_DROPCAP, symbol.drop_capital);
      for (const char16_t& alternative : symbol.alternatives) letters.AddChoice(letter, {&alternative, 1});
      letters.AddLetter(letter);
    }
  }

  void AddLine(const Job& job, CLetterCont& letters) const {
    AddSymbols(job, job.symbols, letters);
    SetLayout(letters.Last(), POS_WORD_END);
    letters.AddLineEnd();
  }

  CPage& page_;
  const CImage& image_;
  const Request& request_;
  std::vector<Reference> references_;
  std::vector<Zone> zones_;
  std::vector<Job> jobs_;
};

// Each thread that reads keeps the memory that the recogniser worked in, and many threads read in a batch. Giving it
// back once a page is read keeps a batch from holding it for every thread; doing so after every engine would cost
// more time than it saves memory.
void ReleaseFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// The allocator serves a block as large as a line's or a page's picture from the memory that it maps for it alone,
// until such a block is freed: then it raises that bound above the block's size, and later pictures come from the
// heaps of the threads that read them, where they stay scattered among smaller blocks when freed. Over a batch every
// reading thread's heap then grows to the largest pictures that it met, so the memory that a batch keeps grew with
// its number of pages. A fixed bound keeps large pictures in their own mappings, given back as they are freed; and as
// the raised bound had raised the free memory that a heap keeps at its end, that is lowered again. A host that chose
// its own bound keeps it.
constexpr int kOwnMappingFrom = 256 * 1024;  // bytes
constexpr int kKeptAtHeapEnd = 2 * kOwnMappingFrom;

void KeepLargeBlocksInTheirOwnMappings() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] {
    if (std::getenv("MALLOC_MMAP_THRESHOLD_")) return;
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, kKeptAtHeapEnd);
  });
#endif
}

}  // namespace

RECERR Start() {
  ++start_count;
  KeepLargeBlocksInTheirOwnMappings();
  return REC_OK;
}

void Stop() {
  // A module may be stopped without having been started.
  int count = start_count;
  while (count > 0 && !start_count.compare_exchange_weak(count, count - 1)) continue;
  if (count <= 1) UnloadRecognizers();
}

RECERR ReadPage(CPage& page, const Request& request, CLetterCont& letters) try {
  const CImage* image = page.GetImage(II_OCR);
  if (!image || image->GetBitsPerPixel() != 1) return SetError(IMG_NOIMAGE_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  const RECERR result = PageReading(page, *image, request).Run(letters);
  if (request.reads_last) ReleaseFreedMemory();
  return result;
} catch (...) {
  return CodeOfCurrentException();
}

}  // namespace velmora::reader
