#include "engines/reader/reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "engine/user_dictionary.h"
#include "engines/reader/block_reader.h"
#include "engines/reader/idle_cores.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/references.h"
#include "image/image.h"
#include "page/characters/page_characters.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/memory.h"
#include "text/languages/language_table.h"

namespace velmora::reader {
namespace {

constexpr double kAscentPerEm = 0.69;
constexpr double kPointsPerInch = 72;

std::atomic<int> start_count = 0;

struct Zone {
  int index;
  FILLINGMETHOD filling;
  LANGUAGES language;  // LANG_NO when there are several
  Alphabet alphabet;
};

// A line of the page, and either what was read in it or the reference's letters for it.
struct Job {
  size_t zone;
  TextLine line;
  std::vector<Symbol> symbols;
  std::span<const LETTER> copied;
};

bool HoldsUprightText(ZONETYPE type) {
  return type != ZT_GRAPHIC && type != ZT_IGNORE && type != ZT_LEFTTEXT && type != ZT_RIGHTTEXT;
}

std::vector<LANGUAGES> LanguagesOf(const CPage& page, const CZone& zone) {
  std::vector<LANGUAGES> languages = LanguagesOfZone(page, zone);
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
      : page_(page), image_(image), request_(request), enlargement_(EnlargementOfScan()) {
    for (const CLetterCont* letters : request.references) {
      if (letters) references_.emplace_back(*letters);
    }
  }

  RECERR Run(CLetterCont& letters) {
    const TurnToFindLines turn(&page_);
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
          if (!job.copied.empty() && ReadsAgain(index, job)) job.copied = {};
          // A line whose letters are copied is not drawn: while the lines read again wait, it holds no pixels.
          if (!job.copied.empty()) job.line.ReleaseInk();
        }
      }
    }
  }

  // Whether a word of the first reference's line makes this engine read the line itself. It reads the whole line: a
  // word read alone, or with a little of its neighbours' ink, reads otherwise than in its line, and the engines that
  // read it so agree in their mistakes and outvote a right first reading.
  bool ReadsAgain(int zone, const Job& job) const { return !WordsToReadAgain(zone, job).empty(); }

  std::vector<Words> WordsToReadAgain(int zone, const Job& job) const {
    if (request_.trade_off == TO_FAST) return {};
    const bool compare = request_.reread == Reread::kDisputedLines && references_.size() > 1;
    if (request_.trade_off == TO_BALANCED) {
      return compare ? DisputedWords(job.copied, references_[1].Find(zone, job.line), Doubt::kMuch)
                     : DoubtfulWords(job.copied, Doubt::kMuch);
    }
    // On a scan enlarged from a coarse resolution the softened edges make the recogniser doubt and waver nearly
    // everywhere, and the readings that follow differ in many words. A word that the first reading holds sure, or that
    // it doubts only by the other characters it considered, mostly keeps its first reading in the vote whatever a third
    // reading gives; so there only a dispute over a word that is graded unsure is worth a third reading.
    const bool enlarged = enlargement_ > 1;
    // Where a second reading shows the disputes, any letter with an alternative is worth a look.
    if (compare) {
      return DisputedWords(job.copied, references_[1].Find(zone, job.line), enlarged ? Doubt::kGraded : Doubt::kSome);
    }
    // With the first reading alone, alternatives mark most words, and reading those again rarely changes them: there
    // only the words graded unsure are read again. Of those, a word that the dictionary knows and on which the
    // recogniser hardly wavered mostly comes back as it was, and is spoilt by the vote about as often as mended.
    // On an enlarged scan the recogniser wavers over nearly every such word, and those come back from another reading
    // as often worse as better: there only the words that the dictionary does not know are read again, and of those
    // only the ones in which the recogniser considered another character at all, for a word that it read without a
    // rival, such as a name, comes back from the other reading as it was.
    std::vector<Words> words = DoubtfulWords(job.copied, Doubt::kGraded);
    std::erase_if(words, [&](const Words& word) {
      if (enlarged && !Considers(job.copied, word)) return true;
      return !(!enlarged && Wavers(job.copied, word)) && ZoneAcceptsWord(page_, zone, TextOf(job.copied, word));
    });
    return words;
  }

  RECERR ReadLines() {
    std::vector<Job*> unread;
    for (Job& job : jobs_) {
      if (job.copied.empty()) unread.push_back(&job);
    }
    // The longest first, so that the cores finish together.
    std::ranges::stable_sort(unread, std::greater(), [](const Job* job) { return job->line.blobs.size(); });

    const CImage* gray_image = unread.empty() ? nullptr : GrayImage();
    std::optional<ImageReadLock> reading_gray;
    GraySource gray;
    if (gray_image && reading_gray.emplace(*gray_image))
      gray = {gray_image, 1.0 * gray_image->Width() / image_.Width()};
    gray.enlargement = enlargement_;

    const int count = static_cast<int>(unread.size());
    const auto read = [&](int i) {
      Job& job = *unread[i];
      job.symbols = ReadLine(job.line, zones_[job.zone].alphabet, request_.rendering, gray);
      job.line.ReleaseInk();
    };
    return RunOnIdleCores(&page_, count, read,
                          [&](int started) { return Report(count ? 100 * started / count : 100); });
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

  void CopyLine(const Job& job, CLetterCont& letters) const {
    for (const LETTER& original : job.copied) CopyLetter(original, letters);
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
  const double enlargement_;  // of the OCR image from the page's scan; 1 where it was not enlarged
  std::vector<Reference> references_;
  std::vector<Zone> zones_;
  std::vector<Job> jobs_;
};

}  // namespace

RECERR Start() {
  ++start_count;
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
  // Each thread that reads keeps the memory that the recogniser worked in; doing this after every engine would cost
  // more time than it saves memory.
  if (request.reads_last) ReleaseMemoryOfReadPage();
  return result;
} catch (...) {
  return CodeOfCurrentException();
}

}  // namespace velmora::reader
