#include "engines/reader/reader.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/settings/keys/recognition.h"
#include "engine/user_dictionary.h"
#include "engines/reader/block_reader.h"
#include "engines/reader/dirt.h"
#include "engines/reader/faint_strokes.h"
#include "engines/reader/guillemets.h"
#include "engines/reader/idle_cores.h"
#include "engines/reader/kept_lines.h"
#include "engines/reader/known_words.h"
#include "engines/reader/letter_case.h"
#include "engines/reader/line_reader.h"
#include "engines/reader/numeric_columns.h"
#include "engines/reader/references.h"
#include "engines/reader/scan_noise.h"
#include "engines/reader/worn_letters.h"
#include "image/image.h"
#include "page/characters/page_characters.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/languages/language_table.h"

namespace velmora::reader {
namespace {

constexpr double kAscentPerEm = 0.69;
constexpr double kPointsPerInch = 72;
// A word is read again with the whole words of its line that begin or end within this many ascents of it on either
// side: the recogniser reads a word in the midst of its neighbours as it reads it in the whole line, which it does not
// where it sees the word alone or cut off near its edges.
constexpr double kContextAscents = 6;
// When what would be shown of a line for its words in dispute takes this share of it, the whole line is read.
constexpr double kMostOfALine = 0.7;

std::atomic<int> start_count = 0;
// How long the last stop waits for readers that still read the lines of a job whose caller gave up on it at its hard
// time-out; such readers then end by themselves.
constexpr int kReadersStopPatienceMs = 10000;

struct Zone {
  int index;
  FILLINGMETHOD filling;
  LANGUAGES language;  // LANG_NO when there are several
  Alphabet alphabet;
};

// Words of a reference's line that are read again, with the ink of their neighbours around them, and what was read in
// their place.
struct Piece {
  Words words;           // the reference's words that the reading replaces, and any between them
  int from = 0, to = 0;  // the columns whose symbols stand for them: up to the middles of the gaps around them
  int shown_from = 0, shown_to = 0;  // the columns shown to the recogniser, from gap to gap between words
  TextLine shown;                    // the blobs of the line within them
  std::vector<Symbol> symbols;
};

// Why a line is read whole.
enum class WholeReading {
  kFirst,      // no engine read the page before
  kUnmatched,  // the earlier reading has no line in its place
  kDisputed,   // the words to read again would show most of it, or its drop capital
};

constexpr const char* kWholeReadingNames[] = {"line", "unmatched line", "disputed line"};
static_assert(std::size(kWholeReadingNames) == static_cast<size_t>(WholeReading::kDisputed) + 1);

// A line of the page, and either what was read in it or the reference's letters for it, with the pieces of them that
// were read again.
struct Job {
  size_t zone;
  WholeReading reading = WholeReading::kFirst;
  TextLine line;
  std::vector<Symbol> symbols;
  std::span<const LETTER> copied;
  std::vector<Piece> pieces;
  // The reference's letters that a reading of the whole line replaces, for the trace.
  std::span<const LETTER> replaced;
  RECT cell{};  // on the page, for a line of a table's cell
};

// One reading: a whole line, or a piece of one.
struct Task {
  Job* job;
  Piece* piece;
  size_t length;  // the blobs shown
};

bool HoldsUprightText(ZONETYPE type) {
  return type != ZT_GRAPHIC && type != ZT_IGNORE && type != ZT_LEFTTEXT && type != ZT_RIGHTTEXT;
}

std::vector<LANGUAGES> LanguagesOf(const CPage& page, const CZone& zone) {
  std::vector<LANGUAGES> languages = LanguagesOfZone(page, zone);
  return languages.empty() ? std::vector{LANG_ENG} : languages;
}

// The recogniser reads a word with the first language's data and tries the others only where that reading is weak.
// Latin data reads many a Cyrillic or Greek word of letters that have Latin twins with confidence ("Ha" for "На",
// "To" for "Το"), while the data of those scripts reads a Latin word poorly and hands it on: Cyrillic and Greek come
// first. Scripts without such twins keep the order: Arabic data first lost the Arabic word beside a Latin one
// ("Python لحساب" came out "Python") and misread digits.
std::vector<LANGUAGES> DataOrderOf(std::vector<LANGUAGES> languages) {
  std::ranges::stable_partition(languages, [](LANGUAGES language) {
    return (GetLanguageRow(language)->script & (SCRIPT_CYRILLIC | SCRIPT_GREEK)) != 0;
  });
  return languages;
}

// Whether the dictionary of one of the zone's languages written in one of `scripts` knows a word; asked from the
// threads that read the lines.
KnownWord KnownInScripts(CPage& page, const std::vector<LANGUAGES>& languages, int scripts) {
  std::vector<LANGUAGES> of_the_scripts;
  for (const LANGUAGES language : languages) {
    if (GetLanguageRow(language)->script & scripts) of_the_scripts.push_back(language);
  }
  if (of_the_scripts.empty()) return {};
  return [&page, of_the_scripts](std::u16string_view word) {
    return std::ranges::any_of(of_the_scripts, [&](LANGUAGES language) {
      return KnownAsWrittenInCapitals(
          word, [&](std::u16string_view form) { return LanguageAcceptsWord(page, language, form); });
    });
  };
}

Zone DescribeZone(CPage& page, int index) {
  const CZone& zone = *page.OCRZone(index);
  const std::vector<LANGUAGES> languages = LanguagesOf(page, zone);
  Alphabet alphabet;
  for (const LANGUAGES language : DataOrderOf(languages)) {
    if (!alphabet.languages.empty()) alphabet.languages += '+';
    alphabet.languages += LineDataOf(language);
    alphabet.scripts |= GetLanguageRow(language)->script;
    if (GetLanguageRow(language)->script & (SCRIPT_CYRILLIC | SCRIPT_GREEK)) {
      if (!alphabet.twin_script_languages.empty()) alphabet.twin_script_languages += '+';
      alphabet.twin_script_languages += LineDataOf(language);
    }
    if (GetLanguageRow(language)->script != SCRIPT_LATIN) continue;
    if (!alphabet.latin_languages.empty()) alphabet.latin_languages += '+';
    alphabet.latin_languages += LineDataOf(language);
  }
  if (zone.charSetMask && page.GetLangInfo()) {
    alphabet.characters.resize(ChrPageGetNumberOfEnabledInSet(page, zone.charSetMask));
    ChrPageUGetEnabledInSet(page, zone.charSetMask, alphabet.characters.data());
    std::ranges::sort(alphabet.characters);
  }
  alphabet.known = KnownInScripts(page, languages, SCRIPT_CYRILLIC | SCRIPT_GREEK);
  alphabet.known_in_latin = KnownInScripts(page, languages, SCRIPT_LATIN);
  return {index, zone.fm, languages.size() == 1 ? languages.front() : LANG_NO, std::move(alphabet)};
}

// How far past the top and the bottom of a text zone the image read holds the zone's marks: a sixteenth of an inch.
constexpr int kMarkReachPerInch = 16;

// A text zone's edge is drawn at the ink of its letters, and the tone marks stacked over its first line and the dots
// under its last (the Vietnamese ạ, ị and ụ) may lie just past it. The image read holds them, as far as the next zone
// above or below; so does the area in which the zone's lines are found, or the last line of a zone lost its dots
// under the letters and was read "tai tram dich vu".
RECT WithMarkBands(const CPage& page, const CZone& zone, const CImage& image) {
  RECT area = zone.rect;
  const int reach = image.GetResolution().cy / kMarkReachPerInch;
  if (zone.type != ZT_FLOW || zone.Rects().size() != 1 || reach <= 0) return area;
  area.top -= reach, area.bottom += reach;
  for (const auto& other : page.OCRZones()) {
    if (other.get() == &zone) continue;
    for (const RECT& next : other->Rects()) {
      if (!VerticalMatch(next, zone.rect)) continue;
      if (next.bottom <= zone.rect.top) area.top = std::max(area.top, next.bottom);
      if (next.top >= zone.rect.bottom) area.bottom = std::min(area.bottom, next.top);
      if (IsOverlapRects(next, area) && !IsOverlapRects(next, zone.rect)) return zone.rect;
    }
  }
  return Intersection(area, image.Bounds());
}

// The blobs found in the area of a zone, without those wholly past its top or bottom that are wider than a mark: the
// edge of a picture or a rule just above or below the zone, which under a line's words read as an underline and ran
// them together. A mark is no wider than the bands past the edges reach.
std::vector<Blob> WithoutRulesPastTheZone(std::vector<Blob> blobs, const CZone& zone, const CImage& image) {
  const int widest_mark = 2 * image.GetResolution().cy / kMarkReachPerInch;
  std::erase_if(blobs, [&](const Blob& blob) {
    const bool past = blob.box.bottom <= zone.rect.top || blob.box.top >= zone.rect.bottom;
    return past && Width(blob.box) > widest_mark;
  });
  return blobs;
}

// Whether a line found in the area of a zone is one of the zone's own: its middle lies within the zone. A line of
// marks alone in the bands past the zone's edges is none.
bool IsLineOfZone(const TextLine& line, const CZone& zone) {
  const int middle = Center(line.box).y;
  return middle >= zone.rect.top && middle < zone.rect.bottom;
}

// A zone no further than an inch divided by this from a picture's zone stands against it.
constexpr int kAgainstAPicturePerInch = 75;
// The rows above and below a speck or a dash that show its ground: at least its own height, and this part of an inch.
constexpr int kGroundMarginPerInch = 50;

std::vector<RECT> PicturesOf(const CPage& page) {
  std::vector<RECT> pictures;
  for (int index = 0; index < page.OCRZoneCount(); ++index) {
    if (page.OCRZone(index)->type == ZT_GRAPHIC) pictures.push_back(page.OCRZone(index)->rect);
  }
  return pictures;
}

// Each cell of a table holds lines of its own.
std::vector<std::vector<RECT>> TextAreasOf(const CPage& page, const CZone& zone, const CImage& image) {
  if (zone.type != ZT_TABLE || !zone.table || zone.table->Cells().empty()) {
    if (zone.Rects().size() == 1) return {{WithMarkBands(page, zone, image)}};
    return {{zone.Rects().begin(), zone.Rects().end()}};
  }
  std::vector<std::vector<RECT>> areas;
  for (const CTableCell& cell : zone.table->Cells()) {
    if (HoldsUprightText(cell.type)) areas.push_back({CellOnPage(zone, cell)});
  }
  return areas;
}

class PageReading {
 public:
  PageReading(CPage& page, const CImage& image, const Request& request)
      : page_(page),
        image_(image),
        request_(request),
        enlargement_(EnlargementOfScan()),
        coarse_(enlargement_ > 1 || IsEnlargedFromGrayScan()),
        settings_trade_off_(RecognitionTradeOff()) {
    for (const CLetterCont* letters : request.references) {
      if (letters) references_.emplace_back(*letters);
    }
    // The first reading finds the lines for the engines that read the page after it; a fast reading has none after it.
    if (!references_.empty()) {
      kept_ = KeptLinesOf(&page_, image_);
    } else if (!request.reads_last && request.trade_off != TO_FAST) {
      keeping_ = std::make_shared<KeptLines>(image_);
    }
  }

  RECERR Run(CLetterCont& letters) {
    const TurnToFindLines turn(&page_);
    FindJobs();
    const RECERR result = ReadLines();
    ReadUnpairedGuillemetsAsQuotes();
    ReadCommasBelowInThePagesForm();
    ReadApostrophesInThePagesForm();
    ReadWornFullStopsOfPage();
    ReadWornLookAlikesOfPage();
    ReadLoneLettersInTheCaseOfTheirHeight();
    const int letters_before = letters.Count();
    const Pictures pictures = OnPictures();
    const std::vector<bool> scatter = ScatterZones(pictures.zones);
    std::vector<OpenBraces> braces(zones_.size());
    for (const Job& job : jobs_) braces[job.zone].Add(job.symbols);
    for (size_t index = 0; index < jobs_.size(); ++index) {
      Job& job = jobs_[index];
      if (!job.copied.empty()) CopyLine(job, letters);
      const bool dash =
          job.line.lone_dash && (job.line.blobs.size() == 1 ? ReadAsLoneDash(job.symbols) : ReadAsDashes(job.symbols));
      const bool stops = job.line.stops && ReadAsStops(job.symbols);
      const bool brace = braces[job.zone].Closes(job.symbols);
      const bool picture = pictures.lines[index] && job.copied.empty();
      if ((dash || stops || brace || !IsDirt(job.symbols)) && !scatter[job.zone] && !picture) {
        AddLine(job, letters);
      } else if (job.copied.empty()) {
        TraceDropped(job, scatter[job.zone] ? "scatter" : picture ? "picture" : "dirt");
      }
    }
    return result == REC_OK && letters.Count() == letters_before ? NO_TXT_WARN : result;
  }

 private:
  // The marks of every reading of the page are counted, those copied from an earlier engine with them, before any is
  // mended.
  void ReadUnpairedGuillemetsAsQuotes() {
    GuillemetsOfPage marks;
    for (const Job& job : jobs_) {
      marks.Add(job.symbols);
      for (const LETTER& letter : job.copied) marks.Add(letter.code);
      for (const Piece& piece : job.pieces) marks.Add(piece.symbols);
    }
    if (!marks.AreOpeningQuotes()) return;
    for (Job& job : jobs_) {
      const Alphabet& alphabet = zones_[job.zone].alphabet;
      ReadGuillemetsAsOpeningQuotes(job.symbols, alphabet);
      for (Piece& piece : job.pieces) ReadGuillemetsAsOpeningQuotes(piece.symbols, alphabet);
    }
  }

  // The marks under the Romanian s and t of every reading of the page tell whether it prints them as commas.
  void ReadCommasBelowInThePagesForm() {
    MarksBelowOfPage marks;
    for (const Job& job : jobs_) {
      marks.Add(job.symbols);
      for (const Piece& piece : job.pieces) marks.Add(piece.symbols);
    }
    if (!marks.PrintsCommas()) return;
    for (Job& job : jobs_) {
      ReadCommasRunIntoTheirLetters(job.symbols);
      for (Piece& piece : job.pieces) ReadCommasRunIntoTheirLetters(piece.symbols);
    }
  }

  // The apostrophes of every reading of the page, beside its commas, show the form that it prints them in; where their
  // ink cannot tell, the quotes and apostrophes as the recogniser read them do.
  void ReadApostrophesInThePagesForm() {
    FormsOfQuotes forms;
    ApostrophesOfPage apostrophes;
    for (const Job& job : jobs_) {
      forms.Add(job.symbols);
      apostrophes.Add(job.symbols);
      for (const Piece& piece : job.pieces) {
        forms.Add(piece.symbols);
        apostrophes.Add(piece.symbols);
      }
    }
    if (const ApostrophesOfPage::Form form = apostrophes.FormByInk(); form != ApostrophesOfPage::Form::kUnknown) {
      for (Job& job : jobs_) {
        const Alphabet& alphabet = zones_[job.zone].alphabet;
        WriteApostrophesInWordsInForm(job.symbols, form, alphabet);
        for (Piece& piece : job.pieces) WriteApostrophesInWordsInForm(piece.symbols, form, alphabet);
      }
      return;
    }
    if (!forms.Curved()) return;
    for (Job& job : jobs_) {
      ReadApostrophesInWordsCurved(job.symbols);
      for (Piece& piece : job.pieces) ReadApostrophesInWordsCurved(piece.symbols);
    }
  }

  // The print of every reading of the page shows the case of a letter alone on its line, which nothing beside it
  // shows: a capital C, O, S, V, W, X or Z set apart as the label of a diagram stands as high as the page's capitals.
  void ReadLoneLettersInTheCaseOfTheirHeight() {
    PrintHeightsOfPage heights;
    for (const Job& job : jobs_) {
      heights.Add(job.symbols);
      for (const Piece& piece : job.pieces) heights.Add(piece.symbols);
      // An engine that reads words again measures the page on the letters of the reading that it copies.
      std::vector<Symbol> copied;
      for (const LETTER& letter : job.copied) {
        const RECT box{letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
        copied.push_back({.code = static_cast<char16_t>(letter.code), .box = box});
      }
      heights.Add(copied);
    }
    // A word read again stands for itself alone, whatever the words beside it on its line: only a letter alone is
    // measured by the page.
    const auto one_letter = [](std::span<const Symbol> symbols) {
      return std::ranges::count_if(symbols, [](const Symbol& symbol) { return isalpha_uni(symbol.code); }) == 1;
    };
    for (Job& job : jobs_) {
      SettleLoneLettersByPage(job.symbols, heights);
      for (Piece& piece : job.pieces) {
        if (one_letter(piece.symbols)) SettleLoneLettersByPage(piece.symbols, heights);
      }
    }
  }

  // The commas of every reading of the page measure its worn full stops, and the commas read as full stops.
  void ReadWornFullStopsOfPage() {
    CommasOfPage commas;
    for (const Job& job : jobs_) {
      commas.Add(job.symbols);
      for (const Piece& piece : job.pieces) commas.Add(piece.symbols);
    }
    const double comma_height = commas.Height();
    const double comma_head_weight = commas.HeadWeight();
    for (size_t index = 0; index < jobs_.size(); ++index) {
      Job& job = jobs_[index];
      // A full stop that ends a line is told by the line after it, the next of its zone.
      const bool sentence_after =
          index + 1 < jobs_.size() && jobs_[index + 1].zone == job.zone && OpensASentence(jobs_[index + 1]);
      ReadWornFullStops(job.symbols, comma_height, sentence_after);
      ReadCommasReadAsFullStops(job.symbols, comma_head_weight, comma_height);
      for (Piece& piece : job.pieces) {
        ReadWornFullStops(piece.symbols, comma_height, sentence_after && piece.to >= job.line.box.right);
        ReadCommasReadAsFullStops(piece.symbols, comma_head_weight, comma_height);
      }
    }
  }

  // Whether the line of `job` opens as a sentence does, as it was read or as its letters were copied (a space
  // between them is no small letter).
  static bool OpensASentence(const Job& job) {
    if (!job.symbols.empty()) {
      return job.symbols.size() >= 2 && !job.symbols[1].starts_word &&
             reader::OpensASentence(job.symbols[0].code, job.symbols[1].code);
    }
    return job.copied.size() >= 2 && reader::OpensASentence(job.copied[0].code, job.copied[1].code);
  }

  // Only the first reading leaves its doubtful words to the engines after it. A reading again is their last chance:
  // the last engine reads again only the words that the readings before it dispute, so a word that both misread alike
  // would keep its misreading.
  void ReadWornLookAlikesOfPage() {
    const bool first_of_several = references_.empty() && !request_.reads_last && request_.trade_off != TO_FAST;
    const Doubted doubted = first_of_several ? Doubted::kLeftToLaterReadings : Doubted::kMended;
    for (Job& job : jobs_) {
      const int zone = zones_[job.zone].index;
      const KnownWord known = [&](std::u16string_view word) { return IsKnown(zone, word); };
      ReadWornLookAlikes(job.symbols, known, doubted);
      ReadGreekLigatures(job.symbols, known);
      ReadBarlessCyrillicLetters(job.symbols, known);
      for (Piece& piece : job.pieces) {
        ReadWornLookAlikes(piece.symbols, known, doubted);
        ReadGreekLigatures(piece.symbols, known);
        ReadBarlessCyrillicLetters(piece.symbols, known);
      }
    }
  }

  // Only zones read whole here are judged: a zone with letters copied from an earlier reading was kept by it.
  std::vector<bool> ScatterZones(const std::vector<bool>& on_pictures) const {
    std::vector<ScatterTest> tests(zones_.size());
    std::vector<bool> judged(zones_.size(), true);
    for (const Job& job : jobs_) {
      tests[job.zone].Add(job.symbols);
      if (!job.copied.empty()) judged[job.zone] = false;
    }
    std::vector<bool> scatter(zones_.size());
    for (size_t zone = 0; zone < zones_.size(); ++zone)
      scatter[zone] = judged[zone] && (tests[zone].IsScatter() || on_pictures[zone]);
    return scatter;
  }

  // The zones and the lines of the page that hold a picture's specks, not text.
  struct Pictures {
    std::vector<bool> zones, lines;
  };

  // A zone whose unsure readings stand on the tones of a smooth picture in the gray scan, not on the page's paper, or
  // stand against a side of a picture's zone on a page of any depth, holds no text. A wash under part of a page also
  // leaves a speck or two that read as doubtful letters, in zones of their own or beside its text: such a line,
  // unsure and on a picture's tones, is dropped alone.
  Pictures OnPictures() const {
    Pictures found{.zones = std::vector<bool>(zones_.size()), .lines = std::vector<bool>(jobs_.size())};
    // The tests judge only unsure readings; on a page without a zone or a line of them, the gray scan under its lines
    // is not looked at.
    std::vector<PictureGroundTest> graded(zones_.size());
    bool unsure_line = false;
    for (const Job& job : jobs_) {
      graded[job.zone].Add(job.symbols, UINT8_MAX);
      unsure_line = unsure_line || ReadsUnsure(job.symbols);
    }
    if (!unsure_line && std::ranges::none_of(graded, &PictureGroundTest::IsMostlyHopeless)) return found;
    const CImage* scan = page_.GetImage(II_CURRENT);
    const bool gray = scan && scan->GetBitsPerPixel() == 8 && !page_.IsPalette(II_CURRENT);
    std::optional<ImageReadLock> reading;
    if (gray) reading.emplace(*scan);
    const double scale = gray ? 1.0 * scan->Width() / image_.Width() : 1;
    std::vector<PictureGroundTest> tests(zones_.size());
    std::vector<int> grounds(jobs_.size(), UINT8_MAX);
    PaperOfPage paper;
    for (size_t index = 0; index < jobs_.size(); ++index) {
      const Job& job = jobs_[index];
      if (gray) grounds[index] = GroundOf(*scan, scale, job.line.box);
      tests[job.zone].Add(job.symbols, grounds[index]);
      paper.Add(job.symbols, grounds[index]);
      paper.Add(job.copied, grounds[index]);
    }
    const int slack = std::max(image_.GetResolution().cx / kAgainstAPicturePerInch, 1);
    const std::vector<RECT> pictures = PicturesOf(page_);
    for (size_t zone = 0; zone < zones_.size(); ++zone) {
      const RECT& rect = page_.OCRZone(zones_[zone].index)->rect;
      found.zones[zone] = (gray && tests[zone].IsOnAPicture(paper.Level())) ||
                          (tests[zone].IsMostlyHopeless() && StandsAgainstAPicture(rect, pictures, slack));
    }
    for (size_t index = 0; gray && index < jobs_.size(); ++index) {
      const Job& job = jobs_[index];
      // A zone of a line that the first reading gave up on is read again for a page number; on a picture's tone, a
      // reading of it that still gives up on half its symbols is the picture's specks.
      const bool given_up =
          !references_.empty() && !references_.front().Holds(zones_[job.zone].index) && IsHalfHopeless(job.symbols);
      if (!ReadsUnsure(job.symbols) && !given_up) continue;
      // The box of a speck or a dash holds mostly its own ink: its ground shows in the rows above and below it, which
      // stay over a wash that it stands at the side of.
      const int margin = std::max(Height(job.line.box), image_.GetResolution().cy / kGroundMarginPerInch);
      const RECT around = Inflate(job.line.box, 0, margin);
      found.lines[index] = IsOnAPicturesTone(GroundOf(*scan, scale, around), paper.Level());
    }
    return found;
  }

  void FindJobs() {
    for (int index = 0; index < page_.OCRZoneCount(); ++index) {
      const CZone& zone = *page_.OCRZone(index);
      if (zone.rm != request_.module || zone.fm == FM_NO_OCR || !HoldsUprightText(zone.type)) continue;
      zones_.push_back(DescribeZone(page_, index));
      const size_t first_job = jobs_.size();
      const std::vector<std::vector<RECT>> areas = TextAreasOf(page_, zone, image_);
      const bool in_table = zone.type == ZT_TABLE && zone.table && !zone.table->Cells().empty();
      std::vector<std::optional<size_t>> kept_areas;
      std::vector<std::vector<TextLine>> lines_of_areas = LinesOfAreas(areas, zone, kept_areas);
      for (size_t area = 0; area < areas.size(); ++area) {
        for (size_t line = 0; line < lines_of_areas[area].size(); ++line) {
          if (zone.type == ZT_FLOW && !IsLineOfZone(lines_of_areas[area][line], zone)) continue;
          Job& job = jobs_.emplace_back(Job{.zone = zones_.size() - 1, .line = std::move(lines_of_areas[area][line])});
          if (in_table) job.cell = areas[area].front();
          // A line kept by the first reading comes without its blobs, which only a line drawn again needs.
          const auto with_ink = [&] {
            if (kept_areas[area]) job.line.blobs = kept_->InkOf(*kept_areas[area], line);
          };
          if (references_.empty()) continue;
          job.reading = WholeReading::kUnmatched;
          job.copied = references_.front().Find(index, job.line);
          if (job.copied.empty()) {
            with_ink();
            continue;
          }
          const std::vector<Words> disputed = WordsToReadAgain(index, job);
          if (!disputed.empty()) job.pieces = PiecesOf(job, disputed);
          if (!disputed.empty() && (job.pieces.empty() || ReadsWholeLine(job))) {
            job.replaced = std::exchange(job.copied, {}), job.pieces.clear();
            job.reading = WholeReading::kDisputed;
            with_ink();
            continue;
          }
          if (ComparesOnCoarseScan()) {
            std::erase_if(job.pieces,
                          [&](const Piece& piece) { return KnowsAllWords(index, job.copied, piece.words); });
          }
          // A line whose letters are copied is not drawn: while the lines read again wait, it holds no pixels but
          // those of its pieces.
          if (!job.pieces.empty()) {
            with_ink();
            Cut(job, enlargement_ > 1);
          }
          job.line.ReleaseInk();
        }
      }
      if (IsDroppedByFirstReading(index, jobs_.size() - first_job)) {
        jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(first_job), jobs_.end());
        zones_.pop_back();
      }
    }
    if (keeping_) {
      keeping_->Settle();
      KeepLines(&page_, std::move(keeping_));
    }
  }

  // The lines of each area of a zone. A cell of a table in which no line is found may hold a lone dash, which is
  // measured against the print of the other cells.
  // Where the first reading kept an area's lines, `kept_areas` tells where, and they come without their blobs.
  std::vector<std::vector<TextLine>> LinesOfAreas(const std::vector<std::vector<RECT>>& areas, const CZone& zone,
                                                  std::vector<std::optional<size_t>>& kept_areas) {
    std::vector<std::vector<TextLine>> lines(areas.size());
    std::vector<bool> found(areas.size(), false);
    kept_areas.assign(areas.size(), std::nullopt);
    for (size_t i = 0; i < areas.size(); ++i) {
      if (!kept_) continue;
      kept_areas[i] = kept_->Find(areas[i]);
      if (kept_areas[i]) lines[i] = kept_->OutlinesOf(*kept_areas[i]), found[i] = true;
    }
    std::vector<int> sizes;
    // A pencil stroke beside the print is fainter in the gray scan than its ink; and where the OCR image was enlarged
    // from the scan, a pixel of its noise is as large as the dots of the print.
    const CImage* scan = page_.GetImage(II_CURRENT);
    if (scan && (scan->GetBitsPerPixel() != 8 || page_.IsPalette(II_CURRENT))) scan = nullptr;
    std::optional<ImageReadLock> reading_scan;
    GraySource gray, noise;
    if (scan && reading_scan.emplace(*scan)) gray = {scan, 1.0 * scan->Width() / image_.Width()};
    if (IsEnlargedFromGrayScan()) noise = gray;
    const std::vector<LANGUAGES> languages = LanguagesOf(page_, zone);
    const bool cyrillic = std::ranges::any_of(
        languages, [](LANGUAGES language) { return (GetLanguageRow(language)->script & SCRIPT_CYRILLIC) != 0; });
    for (size_t i = 0; i < areas.size(); ++i) {
      if (!found[i]) {
        std::vector<Blob> blobs = WithoutRulesPastTheZone(FindBlobs(image_, areas[i]), zone, image_);
        SiftScanNoise(blobs, noise);
        lines[i] = FindLines(std::move(blobs));
        if (cyrillic) std::ranges::for_each(lines[i], KeepEndsOfBrokenBars);
        DropFaintStrokes(lines[i], gray);
      }
      for (const TextLine& line : lines[i]) sizes.push_back(line.size);
    }
    if (areas.size() > 1 && !sizes.empty()) {
      std::ranges::nth_element(sizes, sizes.begin() + sizes.size() / 2);
      const int size = sizes[sizes.size() / 2];
      for (size_t i = 0; i < areas.size(); ++i) {
        if (found[i]) continue;
        if (!lines[i].empty()) {
          // Stops of a large print are as high as the smallest letters, and the line finder makes a line of them.
          std::vector<TextLine> stops = lines[i].size() == 1
                                            ? LineOfStops(lines[i].front().blobs, size, BoundsOf(areas[i]))
                                            : std::vector<TextLine>{};
          lines[i] = stops.empty() ? FramedAsLoneSign(std::move(lines[i]), size) : std::move(stops);
          continue;
        }
        const std::vector<Blob> blobs = FindBlobs(image_, areas[i]);
        lines[i] = LineOfLoneDash(blobs, size, BoundsOf(areas[i]));
        if (lines[i].empty()) lines[i] = LineOfStops(blobs, size, BoundsOf(areas[i]));
      }
    }
    for (size_t i = 0; i < areas.size(); ++i) {
      if (keeping_ && !found[i]) keeping_->Add(areas[i], lines[i]);
    }
    return lines;
  }

  static RECT BoundsOf(std::span<const RECT> area) {
    RECT bounds{};
    for (const RECT& rect : area) bounds = Union(bounds, rect);
    return bounds;
  }

  // Where the first reading kept no letters in a zone of several lines, they were specks or the strokes of a picture,
  // which came out as scraps and were dropped: another engine makes no more of them, and would read every line again.
  // A zone of one line is read again, for the first reading may have given up on a page number that the others read.
  bool IsDroppedByFirstReading(int zone, size_t lines) const {
    return !references_.empty() && lines > 1 && !references_.front().Holds(zone);
  }

  // The pieces of a line that hold its words to read again, each word with the neighbours that keep its reading as
  // it is in the whole line. Pieces whose ink would overlap are joined. None where the reference's words do not run
  // from left to right, as in a line of a right-to-left script: such a line is read whole.
  static std::vector<Piece> PiecesOf(const Job& job, const std::vector<Words>& disputed) {
    std::vector<Piece> pieces;
    const std::vector<Words> words = WordsOf(job.copied);
    const auto left_to_right = [](const Words& before, const Words& after) {
      return before.box.left <= after.box.left;
    };
    if (std::ranges::adjacent_find(words, std::not_fn(left_to_right)) != words.end()) return pieces;
    const int reach = static_cast<int>(kContextAscents * job.line.Ascent());
    // The middle of the gap before word `at`, or the line's edge.
    const auto gap_before = [&](size_t at) {
      return at == 0 ? job.line.box.left : (words[at - 1].box.right + words[at].box.left) / 2;
    };
    const auto gap_after = [&](size_t at) {
      return at + 1 == words.size() ? job.line.box.right : (words[at].box.right + words[at + 1].box.left) / 2;
    };
    size_t at = 0;
    for (const Words& word : disputed) {
      while (at < words.size() && words[at].first != word.first) ++at;
      if (at == words.size()) return {};
      // A word near an end of its line has less ink on that side than the reach: it is shown with that much more on
      // the other side, so that the recogniser sees as much of the line around it as around a word in the middle.
      const int room_before = std::clamp(word.box.left - job.line.box.left, 0, reach);
      const int room_after = std::clamp(job.line.box.right - word.box.right, 0, reach);
      const int reach_before = 2 * reach - room_after, reach_after = 2 * reach - room_before;
      size_t first_shown = at, last_shown = at;
      while (first_shown > 0 && words[first_shown - 1].box.right > word.box.left - reach_before) --first_shown;
      while (last_shown + 1 < words.size() && words[last_shown + 1].box.left < word.box.right + reach_after)
        ++last_shown;
      const int shown_from = gap_before(first_shown), shown_to = gap_after(last_shown);
      if (!pieces.empty() && shown_from < pieces.back().shown_to) {
        Piece& joined = pieces.back();
        joined.words.last = word.last;
        joined.words.box = Union(joined.words.box, word.box);
        joined.to = gap_after(at);
        joined.shown_to = std::max(joined.shown_to, shown_to);
      } else {
        pieces.push_back({.words = word,
                          .from = gap_before(at),
                          .to = gap_after(at),
                          .shown_from = shown_from,
                          .shown_to = shown_to});
      }
    }
    return pieces;
  }

  // A line is read whole when its pieces would show most of it, and when one would have to show its drop capital.
  static bool ReadsWholeLine(const Job& job) {
    int64_t shown = 0;
    for (const Piece& piece : job.pieces) {
      shown += piece.shown_to - piece.shown_from;
      const auto letters = job.copied.subspan(piece.words.first, piece.words.last + 1 - piece.words.first);
      if (std::ranges::any_of(letters, [](const LETTER& letter) { return HasStyle(letter, STY_DROPCAP); })) return true;
    }
    return shown > kMostOfALine * Width(job.line.box);
  }

  // The blobs of the line whose middles lie within the columns shown of each piece; the line's spine and size frame
  // them as they frame the whole line. On an enlarged scan a piece keeps the frames of the line's pictures too, and
  // shows their very pixels: there the network reads a soft letter otherwise when it moves by a fraction of a pixel.
  // At the scan's own resolution the pieces framed to their own ink read as well, and one book read worse in the
  // line's frames.
  static void Cut(Job& job, bool in_frames_of_line) {
    const std::vector<RECT> frames = in_frames_of_line ? FramesOf(job.line) : std::vector<RECT>{};
    for (Piece& piece : job.pieces) {
      piece.shown.frames = frames;
      piece.shown.spine = job.line.spine;
      piece.shown.size = job.line.size;
      piece.shown.kept_from = piece.from;
      piece.shown.kept_to = piece.to;
      for (const Blob& blob : job.line.blobs) {
        const int middle = (blob.box.left + blob.box.right) / 2;
        if (middle >= piece.shown_from && middle < piece.shown_to) piece.shown.Add(blob);
      }
      for (const Blob& speck : job.line.specks) {
        const int middle = (speck.box.left + speck.box.right) / 2;
        if (middle >= piece.shown_from && middle < piece.shown_to) piece.shown.specks.push_back(speck);
      }
    }
  }

  // A fast reading copies its reference's lines. The combined engines hand the later engines the trade-off of their
  // second readings whatever the settings' one, so with the settings at the fast trade-off those copy too, and the
  // page's every line is read once. On a scan enlarged from a coarse resolution the first reading wavers too often for
  // that to keep the errors of one engine at the usual trade-off: there the later engines read again as they are
  // asked.
  RMTRADEOFF ReadAgainAt() const {
    if (request_.trade_off == TO_FAST || (settings_trade_off_ == TO_FAST && !coarse_)) return TO_FAST;
    return request_.trade_off;
  }

  std::vector<Words> WordsToReadAgain(int zone, const Job& job) const {
    const RMTRADEOFF trade_off = ReadAgainAt();
    if (trade_off == TO_FAST) return {};
    const bool compare = request_.reread == Reread::kDisputedWords && references_.size() > 1;
    if (trade_off == TO_BALANCED) {
      return compare ? DisputedWords(job.copied, references_[1].Find(zone, job.line), Doubt::kMuch)
                     : DoubtfulWords(job.copied, Doubt::kMuch);
    }
    // On a scan enlarged from a coarse resolution the softened edges make the recogniser doubt and waver nearly
    // everywhere, and the readings that follow differ in many words. A word that the first reading holds sure, or that
    // it doubts only by the other characters it considered, mostly keeps its first reading in the vote whatever a third
    // reading gives; so there only a dispute over a word that is graded unsure is worth a third reading. A gray scan
    // of that resolution, binarized at twice its size, reads alike.
    const bool coarse = coarse_;
    // Where a second reading shows the disputes, any letter with an alternative is worth a look. A disputed word that
    // the first reference holds sure, with no rival for any letter, mostly comes back from a third reading as it has
    // it, and is copied from it.
    if (compare) {
      return DisputedWords(job.copied, references_[1].Find(zone, job.line), coarse ? Doubt::kGraded : Doubt::kSome);
    }
    // With the first reading alone, alternatives mark most words, and reading those again rarely changes them: of the
    // words graded sure only those that a dictionary at hand does not know are read again. A worn letter read as sure
    // as the one it resembles ("Charch", "coftee", "Jooked") makes such a word: the recogniser considered the right
    // letter beside it, and with this engine copying the reading the vote had nothing to set against it. Of the words
    // graded unsure, a word in which the recogniser considered no other character comes back as it was, unless it
    // nearly gave the word up; and a word that the dictionary knows and on which the recogniser hardly wavered mostly
    // comes back as it was, and is spoilt by the vote about as often as mended. On an enlarged scan the recogniser
    // wavers over nearly every such word, and those come back from another reading as often worse as better: there
    // only the words that the dictionary does not know are read again, and of those only the ones in which the
    // recogniser considered another character at all, for a word that it read without a rival, such as a name, comes
    // back from the other reading as it was.
    // A dictionary knows every number, so that it tells nothing of one where the data of Cyrillic or Greek reads a
    // percent sign as the figures "96" or "66" (the Latin data reads the sign).
    const bool judged_by_dictionary = page_.GetHCHK() != nullptr;
    const bool numbers_in_doubt = !zones_[job.zone].alphabet.twin_script_languages.empty();
    const auto known = [&](const Words& word) {
      const std::u16string text = TextOf(job.copied, word);
      const bool number = std::ranges::none_of(text, [](char16_t code) { return isalpha_uni(code); });
      return !(numbers_in_doubt && number) && IsKnown(zone, text);
    };
    std::vector<Words> words = DoubtfulWords(job.copied, judged_by_dictionary ? Doubt::kSome : Doubt::kGraded);
    std::erase_if(words, [&](const Words& word) {
      if (!GradedUnsure(job.copied, word)) return known(word);
      if (!Considers(job.copied, word) && (coarse || !NearlyGivenUp(job.copied, word))) return true;
      return !(!coarse && Wavers(job.copied, word)) && known(word);
    });
    return words;
  }

  // Whether this engine compares two earlier readings at the usual trade-off on a scan enlarged from a coarse
  // resolution. There a piece of a line in dispute whose words the dictionary knows all mostly comes back from a third
  // reading as it was, or is outvoted, and is mended about as often as spoilt where the vote keeps it: such a piece is
  // not read again. At the scan's own resolution the same pieces mend more words than they spoil.
  bool ComparesOnCoarseScan() const {
    return coarse_ && request_.reread == Reread::kDisputedWords && references_.size() > 1 &&
           ReadAgainAt() != TO_BALANCED && ReadAgainAt() != TO_FAST;
  }

  // Whether the dictionary knows every word of the reference's line within `range`.
  bool KnowsAllWords(int zone, std::span<const LETTER> line, const Words& range) const {
    return std::ranges::all_of(WordsOf(line), [&](const Words& word) {
      return word.first < range.first || word.last > range.last || IsKnown(zone, TextOf(line, word));
    });
  }

  // Whether the dictionary knows a word, or each of the words that dashes join into one, as in "word—word": a
  // dictionary knows no such compound, and another reading mostly gives its parts back as they were.
  bool IsKnown(int zone, std::u16string_view text) const {
    if (ZoneAcceptsWord(page_, zone, text)) return true;
    const std::vector<std::u16string_view> parts = PartsBetweenDashes(text);
    return parts.size() > 1 &&
           std::ranges::all_of(parts, [&](std::u16string_view part) { return ZoneAcceptsWord(page_, zone, part); });
  }

  RECERR ReadLines() {
    std::vector<Task> tasks;
    for (Job& job : jobs_) {
      if (job.copied.empty()) tasks.push_back({&job, nullptr, job.line.blobs.size()});
      for (Piece& piece : job.pieces) tasks.push_back({&job, &piece, piece.shown.blobs.size()});
    }
    // The longest first, so that the cores finish together.
    std::ranges::stable_sort(tasks, std::greater(), &Task::length);

    const CImage* gray_image = tasks.empty() ? nullptr : GrayImage();
    std::optional<ImageReadLock> reading_gray;
    GraySource gray;
    if (gray_image && reading_gray.emplace(*gray_image))
      gray = {gray_image, 1.0 * gray_image->Width() / image_.Width()};
    gray.enlargement = enlargement_;
    const CImage* scan = page_.GetImage(II_CURRENT);
    gray.bilevel_scan = scan && scan->GetBitsPerPixel() == 1;

    const Leaders leaders = page_.isTextualPdf() ? Leaders::kWithTheirEntries : Leaders::kFromInk;
    // The readers ask the dictionaries without the page's lock, which this thread holds.
    PrepareWordQuestions(page_);
    const int count = static_cast<int>(tasks.size());
    const auto read = [&](int i) {
      Job& job = *tasks[i].job;
      const Alphabet& alphabet = zones_[job.zone].alphabet;
      TraceReading(tasks[i]);
      if (Piece* piece = tasks[i].piece) {
        if (!piece->shown.blobs.empty())
          piece->symbols = ReadLine(piece->shown, alphabet, request_.rendering, gray, leaders);
        std::erase_if(piece->symbols,
                      [&](const Symbol& symbol) { return !piece->shown.KeepsColumn(Center(symbol.box).x); });
        piece->shown.ReleaseInk();
        TraceRead(piece->symbols);
      } else {
        job.symbols = ReadLine(job.line, alphabet, request_.rendering, gray, leaders);
        if (IsEmpty(job.cell)) job.line.ReleaseInk();
        TraceRead(job.symbols);
      }
    };
    const RECERR result =
        RunOnIdleCores(&page_, count, read, [&](int started) { return Report(count ? 100 * started / count : 100); });
    ReadNumbersMisreadInColumns(gray, leaders);
    for (Job& job : jobs_) job.line.ReleaseInk();
    return result;
  }

  // The figures of an amount that look like letters are read as them where the amount is framed alone in its cell,
  // and its point is lost among them ("TAT" for "7.47", "S595" for "5595"): where the other cells of its column are
  // numbers of one shape, the cell is read again confined to their figures and separator, and the reading is kept where
  // it is such a number with a symbol on every blob, each figure on the ink of one figure where the first reading has a
  // letter that it looks like. Cells of several lines, and lines read by an earlier engine, are left.
  void ReadNumbersMisreadInColumns(const GraySource& gray, Leaders leaders) {
    for (size_t zone = 0; zone < zones_.size(); ++zone) {
      std::vector<Job*> cell_jobs;
      for (Job& job : jobs_) {
        if (job.zone == zone && !IsEmpty(job.cell)) cell_jobs.push_back(&job);
      }
      const auto alone_in_its_cell = [&](const Job* job) {
        return std::ranges::count_if(cell_jobs, [&](const Job* other) { return other->cell == job->cell; }) == 1;
      };
      std::vector<Job*> read_here;
      for (Job* job : cell_jobs) {
        if (job->copied.empty() && job->pieces.empty() && alone_in_its_cell(job)) read_here.push_back(job);
      }
      std::vector<CellReading> cells;
      for (const Job* job : read_here) cells.push_back({job->cell, job->symbols, job->line.blobs.size()});
      for (const NumberMisread& misread : NumbersMisreadInColumns(cells)) {
        Job& job = *read_here[misread.cell];
        Alphabet figures = zones_[zone].alphabet;
        figures.characters = FiguresOf(misread.shape);
        if (!std::ranges::all_of(figures.characters, [&](char16_t code) { return zones_[zone].alphabet.Allows(code); }))
          continue;
        std::vector<Symbol> read = ReadLine(job.line, figures, request_.rendering, gray, leaders);
        if (!ReadsAsNumberOfColumn(read, misread.shape, job.line.blobs.size()) ||
            !ReadsAsTheSameInk(job.symbols, read) || !StandsOnOneFigureEach(read, misread.figure_width)) {
          continue;
        }
        if (LogEnabled(LogLevel::kTrace)) {
          std::u16string before, again;
          for (const Symbol& symbol : job.symbols) before += symbol.code;
          for (const Symbol& symbol : read) again += symbol.code;
          Trace(LogModule::kRecognition, "cell at %d,%d read again as a number of its column: \"%s\" for \"%s\"",
                job.cell.left, job.cell.top, ToUtf8(again), ToUtf8(before));
        }
        read.front().starts_word = true;
        job.symbols = std::move(read);
      }
    }
  }

  // Names what the pictures that the recogniser is shown next on this thread are for, and what the reference read
  // where it reads again, so that a trace shows which readings again changed anything.
  void TraceReading(const Task& task) const {
    if (!LogEnabled(LogLevel::kTrace)) return;
    const Job& job = *task.job;
    const char* what = task.piece ? "piece" : kWholeReadingNames[static_cast<int>(job.reading)];
    const RECT& box = task.piece ? task.piece->shown.box : job.line.box;
    std::u16string replaced;
    if (task.piece) {
      replaced = TextOf(job.copied, task.piece->words);
    } else if (!job.replaced.empty()) {
      replaced = TextOf(job.replaced, {.first = 0, .last = job.replaced.size() - 1});
    }
    Trace(LogModule::kRecognition, "engine %d reads %s of zone %d at %d,%d,%d,%d in place of \"%s\"",
          static_cast<int>(request_.module), what, zones_[job.zone].index, box.left, box.top, box.right, box.bottom,
          ToUtf8(replaced));
    TraceEvidence(task);
  }

  // What the earlier readings said of the words that a reading again replaces: the reference's grades, alternatives
  // and the dictionary's verdict over them, and, where a second reference is compared, how many words of the line the
  // two read otherwise and what the second says of the same place. `bench/rereads.py` sorts the readings by it.
  void TraceEvidence(const Task& task) const {
    const Job& job = *task.job;
    const std::span<const LETTER> line = task.piece ? job.copied : job.replaced;
    if (line.empty()) return;
    const int zone = zones_[job.zone].index;
    const std::vector<Words> words = WordsOf(line);
    const Words replaced = task.piece ? task.piece->words : Words{.first = 0, .last = line.size() - 1};
    int unknown = 0;
    for (const Words& word : words) {
      if (word.first >= replaced.first && word.last <= replaced.last && !IsKnown(zone, TextOf(line, word))) ++unknown;
    }
    const std::span<const LETTER> other =
        references_.size() > 1 ? references_[1].Find(zone, job.line) : std::span<const LETTER>{};
    const int otherwise = other.empty() ? -1 : static_cast<int>(WordsReadOtherwise(line, other).size());
    const RECT place = task.piece ? task.piece->words.box : job.line.box;
    const Evidence own = EvidenceOf(line, replaced), second = EvidenceWithin(other, place);
    Trace(LogModule::kRecognition,
          "evidence: grade %d, alternatives %d, letters %d, unknown words %d; line words %d, read otherwise %d; "
          "other grade %d, alternatives %d, letters %d",
          own.highest_grade, own.alternatives, own.letters, unknown, static_cast<int>(words.size()), otherwise,
          second.highest_grade, second.alternatives, second.letters);
  }

  static void TraceRead(std::span<const Symbol> symbols) {
    if (!LogEnabled(LogLevel::kTrace)) return;
    std::u16string text;
    for (const Symbol& symbol : symbols) {
      if (symbol.starts_word && !text.empty()) text += u' ';
      text += symbol.code;
    }
    Trace(LogModule::kRecognition, "read \"%s\"", ToUtf8(text));
  }

  void TraceDropped(const Job& job, const char* why) const {
    const RECT& box = job.line.box;
    Trace(LogModule::kRecognition, "engine %d drops the line of zone %d at %d,%d,%d,%d as %s",
          static_cast<int>(request_.module), zones_[job.zone].index, box.left, box.top, box.right, box.bottom, why);
  }

  // The gray scan that the lines are drawn from: by the engine that rescales them, and by every engine where the OCR
  // image was binarized larger than the gray scan, as that loses the thin strokes of a light face, which the
  // recogniser then reads as other letters ("vou" for "you", a full stop for a comma).
  const CImage* GrayImage() const {
    const bool from_gray = request_.rendering == Rendering::kRescaled || IsEnlargedFromGrayScan();
    const CImage* current = from_gray ? page_.GetImage(II_CURRENT) : nullptr;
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

  // Whether the OCR image is finer than the page's gray scan: the current image keeps the scan's resolution, unless it
  // was reduced for viewing by the factor that the page records. Colour pages are left out: a picture of a few dozen
  // dots per inch, as a PDF page may hold, then keeps the specks that the later engines' readings outvote.
  bool IsEnlargedFromGrayScan() const {
    const CImage* scan = page_.GetImage(II_CURRENT);
    if (!scan || scan->GetBitsPerPixel() != 8 || page_.IsPalette(II_CURRENT)) return false;
    const int reduction = 1 + static_cast<int>(page_.GetPreprocFlags(Preproc::kDownsampleMask) >>
                                               std::countr_zero<uint32_t>(Preproc::kDownsampleMask));
    const SIZE scanned = scan->GetResolution(), read = image_.GetResolution();
    return scanned.cx > 0 && scanned.cy > 0 && read.cx > reduction * scanned.cx && read.cy > reduction * scanned.cy;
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
    const int ascent = job.line.Ascent();
    const double points = ascent / kAscentPerEm * kPointsPerInch / std::max(image_.GetResolution().cy, 1);
    LETTER letter = MakeLetter(0);
    letter.textSize = LetterCoordinate(ascent);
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
  const double enlargement_;             // of the OCR image from the page's bilevel scan; 1 where it was not enlarged
  const bool coarse_;                    // the OCR image was enlarged from the bilevel or gray scan
  const RMTRADEOFF settings_trade_off_;  // the settings' trade-off, which a later engine is not handed
  std::vector<Reference> references_;
  std::shared_ptr<const KeptLines> kept_;  // by the first reading of the page
  std::shared_ptr<KeptLines> keeping_;     // for the readings after this one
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
  if (count > 1) return;
  // The last stop leaves no reader, sweeper or loaded recogniser behind, as the host may exit next.
  DismissReaders(kReadersStopPatienceMs);
  UnloadRecognizers();
  UnloadBlockRecognizers();
}

RECERR ReadPage(CPage& page, const Request& request, CLetterCont& letters) try {
  const CImage* image = page.GetImage(II_OCR);
  if (!image || image->GetBitsPerPixel() != 1) return SetError(IMG_NOIMAGE_ERR);
  const ImageReadLock reading(*image);
  if (!reading) return GetImgErrorCode();
  const RECERR result = PageReading(page, *image, request).Run(letters);
  // Each thread that reads keeps the memory that the recogniser worked in; doing this after every engine would cost
  // more time than it saves memory.
  if (request.reads_last) {
    ForgetLines(&page);
    ReleaseMemoryOfReadPage();
  }
  return result;
} catch (...) {
  return CodeOfCurrentException();
}

}  // namespace velmora::reader
