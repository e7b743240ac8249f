/*
 * Gives each font of the context an attribute word, stored at the font's index. The constructor
 * first judges every font alone: its letter positions go through EstimatePitch, and samples cut
 * from the page bitmap are gathered, ranked and put to the serif tests, whose votes are summed
 * over the font. CompareNames runs last, because it passes pitch bits from one word to another and
 * so needs the words already filled. Evidence that is too thin or too mixed adds no bit, so a zero
 * field means undecided.
 */
#include "recognition/pdfmerge/font_attributes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "image/image.h"
#include "page/page.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/merge_records.h"

namespace velmora {
namespace {

// A relative variance of the letter pitch below this is fixed pitch, above the other proportional.
constexpr double kFixedPitchVariance = 20;
// A value from 20 to 40 lies between the two limits and gives no verdict.
constexpr double kProportionalVariance = 40;
constexpr int kPitchPairsNeeded = 10;
// A share of the answered images above this (percent) decides the serif verdict.
constexpr int kSerifVotePercent = 70;
constexpr int kSerifImagesNeeded = 2;
constexpr std::u16string_view kSeparators = u" ;:,.";

// Centres are compared because a fixed-pitch face tends to set narrow glyphs in the middle of
// equal cells, so centres step more evenly than left edges do.
int Center(const SpacedLetter& letter) { return letter.left + letter.width / 2; }

// The image score: more samples, a size class near the middle and a wide letter tell most.
int ImageScore(const PDF_IMAGE& image) {
  // Index 0 is the fallback for sample counts outside 1 to 4.
  constexpr std::array<int, 5> kSampleWeight = {210, 1, 10, 200, 210};
  const int weight = image.samples >= 1 && image.samples <= 4 ? kSampleWeight[image.samples] : kSampleWeight[0];
  // With 3 samples, level 48 and width 20 the score is 200 - 100 + 140 = 240; at level 40 the
  // penalty is 500 and the score falls to -160.
  return weight - 50 * std::abs(image.level - 50) + 7 * image.width;
}

// TakeWord lowers only the font name's letters, so words in these tables must be in lower case.
constexpr std::string_view kWeightWords[] = {"black", "bold", "demi", "heavy"};
constexpr std::string_view kSlantWords[] = {"italic", "oblique"};
constexpr std::string_view kNameSeparators = " ,+-;";

bool TakeWord(std::string_view& text, std::span<const std::string_view> words) {
  for (const std::string_view word : words) {
    if (text.size() < word.size()) continue;
    if (std::equal(word.begin(), word.end(), text.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
      text.remove_prefix(word.size());
      return true;
    }
  }
  return false;
}

}  // namespace

// Two passes: the first averages the mean centre distance of each word, every word counting
// equally, and the second measures how far single neighbour distances stray from that average.
uint32_t EstimatePitch(const std::vector<std::vector<SpacedLetter>>& runs, int sizeClass) {
  double sum = 0;
  int words = 0;
  for (const auto& run : runs) {
    size_t first = 0;
    const auto close = [&](size_t end) {
      // The steps between centres telescope, so last minus first over the number of gaps is the
      // word's mean step. A word needs two letters to have a gap.
      if (end > first + 1) {
        sum += static_cast<double>(Center(run[end - 1]) - Center(run[first])) / static_cast<double>(end - 1 - first);
        ++words;
      }
    };
    for (size_t k = 0; k < run.size(); ++k) {
      // A change of baseline, as with a superscript, ends the word, but letter k starts the next
      // one; a separator is left out altogether.
      if (k > first && run[k].baseline != run[first].baseline) {
        close(k);
        first = k;
      }
      if (run[k].separator) {
        close(k);
        first = k + 1;
        continue;
      }
      if (run[k].wordEnd) {
        close(k + 1);
        first = k + 1;
      }
    }
    close(run.size());
  }
  if (words == 0 || sizeClass <= 0) return 0;
  const double mean = sum / words;
  double squares = 0;
  int pairs = 0;
  for (const auto& run : runs) {
    for (size_t k = 0; k + 1 < run.size(); ++k) {
      // These tests must match the word breaks of the first pass, or gaps between words would
      // swell the variance.
      if (run[k].separator || run[k + 1].separator || run[k].baseline != run[k + 1].baseline || run[k].wordEnd)
        continue;
      const double deviation = (Center(run[k + 1]) - Center(run[k])) - mean;
      squares += deviation * deviation;
      ++pairs;
    }
  }
  if (pairs < kPitchPairsNeeded) return 0;
  // Dividing by the squared size makes the limits independent of print size: a variance of 4 at
  // size 50 gives 4 * 10000 / 2500 = 16, which is fixed pitch.
  const double value = squares / pairs * 10000 / sizeClass / sizeClass;
  if (value < kFixedPitchVariance) return kFixedPitch;
  if (value > kProportionalVariance) return kProportional;
  return 0;
}

void add_letter_image(std::vector<PDF_IMAGE>& images, const CImage& page, int left, int top, int width, int height,
                      uint16_t level, uint16_t baseline) {
  auto found = std::ranges::find_if(
      images, [&](const PDF_IMAGE& image) { return image.width == width && image.height == height; });
  // A full image still matches its size, so further samples are dropped and no second image of
  // that size is started.
  if (found != images.end() && found->samples >= kMaxLetterSamples) return;
  if (found == images.end()) {
    PDF_IMAGE image;
    image.width = width;
    image.height = height;
    image.bytesPerRow = LetterImageRowBytes(width);
    // All bits start set because samples are ANDed in; starting from zero would leave every image
    // blank.
    image.bits.assign(static_cast<size_t>(image.bytesPerRow) * height, 0xFF);
    image.level = level;
    image.baselineRow = static_cast<uint16_t>(baseline - top);
    images.push_back(std::move(image));
    // push_back may move the vector's storage, so the iterator is taken again.
    found = images.end() - 1;
  }
  PDF_IMAGE& image = *found;
  if (height > 0) {
    for (int y = 0; y < height; ++y) {
      const int row = top + y;
      uint8_t* into = image.bits.data() + static_cast<size_t>(y) * image.bytesPerRow;
      for (int x = 0; x < width; ++x) {
        const int column = left + x;
        bool ink = false;
        // Pixels outside the page count as no ink, so a box that overhangs the edge is harmless to
        // read.
        if (row >= 0 && row < page.Height() && column >= 0 && column < page.Width()) {
          ink = (page.Row(row)[column / 8] & (0x80 >> (column % 8))) != 0;
        }
        // A pixel stays set only if every sample has ink there, which removes stray specks but
        // also thins strokes that are not aligned.
        if (!ink) into[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
      }
    }
  }
  ++image.samples;
}

// The stable sort keeps images of equal score in the order in which their sizes were first seen.
void SortLetterImages(std::vector<PDF_IMAGE>& images) {
  std::ranges::stable_sort(images,
                           [](const PDF_IMAGE& a, const PDF_IMAGE& b) { return ImageScore(a) > ImageScore(b); });
}

// Walks both names together, dropping equal characters and taking a style word from one side where
// they differ. "Arial-BoldItalic" against "Arial-Italic" loses "Arial-", then "Bold" from the
// first, then the shared "Italic": the result is true with only aBold set. The flags may be set
// even when the result is false, so callers must test the result first.
bool compare_font_style_names(bool* aBold, bool* bBold, bool* aItalic, bool* bItalic, std::string_view a,
                              std::string_view b) {
  *aBold = *bBold = *aItalic = *bItalic = false;
  const auto atSeparator = [](std::string_view name) {
    return !name.empty() && kNameSeparators.find(name[0]) != std::string_view::npos;
  };
  const auto styleWord = [](std::string_view& name, bool* bold, bool* italic, bool afterSeparator) {
    // Work is done on a copy, so a separator without a style word behind it leaves the name
    // untouched.
    std::string_view rest = name;
    if (afterSeparator) {
      if (rest.empty() || kNameSeparators.find(rest[0]) == std::string_view::npos) return false;
      rest.remove_prefix(1);
    }
    if (TakeWord(rest, kWeightWords)) {
      *bold = true;
    } else if (TakeWord(rest, kSlantWords)) {
      *italic = true;
    } else {
      return false;
    }
    name = rest;
    return true;
  };
  while (!a.empty() || !b.empty()) {
    // A style word that both names hold at the same place is consumed here and sets no flag, so
    // the flags tell differences, not the full style.
    if (!a.empty() && !b.empty() && a[0] == b[0]) {
      a.remove_prefix(1);
      b.remove_prefix(1);
      continue;
    }
    // A separator must introduce a style word; one that does not ends the comparison.
    if (atSeparator(a)) {
      if (styleWord(a, aBold, aItalic, true)) continue;
      break;
    }
    if (atSeparator(b)) {
      if (styleWord(b, bBold, bItalic, true)) continue;
      break;
    }
    // Only one word is taken per round, so that the remainders are compared again before more is
    // removed.
    if (styleWord(a, aBold, aItalic, false) || styleWord(b, bBold, bItalic, false)) continue;
    break;
  }
  return a.empty() && b.empty();
}

namespace codeconv_parts {

FAFE::FAFE(codeconv& context) : context_(context), words_(static_cast<size_t>(context.Fonts().size()), 0) {
  const CPage* page = context.Pdf().GetPage();
  const CImage* image = page ? page->GetImage(II_OCR) : nullptr;
  // add_letter_image reads the rows as one bit per pixel, so other depths must not reach it.
  const bool imageUsable = image && image->HasPixels() && image->GetBitsPerPixel() == 1;
  for (int k = context.Fonts().size() - 1; k >= 0; --k) {
    ff& font = context.Fonts()[k];
    uint32_t word = 0;
    if (context.FontField(font, 1).starts_with('1')) word |= Spacing(font);
    // The status is read here, so it has to be settled before this object is built.
    if (font.status != kFontBadRec && imageUsable) word |= SerifEvidence(font, *image);
    words_[static_cast<size_t>(k)] = word;
  }
  CompareNames();
}

uint32_t FAFE::Spacing(ff& font) {
  CVoteRes& pdf = context_.Pdf();
  std::vector<std::vector<SpacedLetter>> runs;
  for (const auto& [first, end] : font.runs) {
    std::vector<SpacedLetter>& run = runs.emplace_back();
    for (int i = first; i < end; ++i) {
      const CVoteObj& obj = pdf[i];
      const std::u16string_view text = pdf.GetObjText(i);
      run.push_back({.left = obj.Left(),
                     .width = obj.Width(),
                     .baseline = obj.letter.baseLine,
                     .separator = text.size() == 1 && kSeparators.find(text[0]) != std::u16string_view::npos,
                     .wordEnd = obj.EndsWord()});
    }
  }
  // The first letter's size stands for the whole font; a font without runs gives 0, which
  // EstimatePitch answers with no verdict.
  const int size = font.runs.empty() ? 0 : pdf[font.runs.front().first].letter.textSize;
  return EstimatePitch(runs, size);
}

// Each group of codes contributes images of one character, tested with the test for that
// character. The rows must already be grouped, since the group table drives the loop.
uint32_t FAFE::SerifEvidence(ff& font, const CImage& page) {
  CVoteRes& pdf = context_.Pdf();
  int answered = 0;
  uint32_t sans = 0;
  uint32_t serif = 0;
  for (int r = kRowsPerTable - 1; r >= 0; --r) {
    const ccodp_matrix_row& row = font.Table(kPairTable).rows[r];
    for (int g = row.GroupCount() - 1; g >= 0; --g) {
      const auto records = GroupRecords(row, g);
      const ccodp* chosen = nullptr;
      // Searching from the back picks the least frequent usable record of the group, as records
      // are sorted most frequent first.
      for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if ((*record)->occ.empty() || pdf.IsSingleSpace((*record)->occ.front())) continue;
        chosen = record->get();
        break;
      }
      if (!chosen) continue;
      const std::u16string_view text = pdf.GetObjText(chosen->occ.front());
      // The tests are chosen by a single character, so ligatures and unreadable text are passed
      // over.
      if (text.find(u'\uFFFD') != std::u16string_view::npos || text.size() != 1) continue;
      const SerifTests::Test test = SerifTests::TestFor(text[0]);
      if (!test) continue;
      std::vector<PDF_IMAGE> images;
      for (auto k = chosen->occ.rbegin(); k != chosen->occ.rend(); ++k) {
        const CVoteObj& letter = pdf[*k];
        if (letter.Width() == 0 || letter.Height() == 0) continue;
        add_letter_image(images, page, letter.Left(), letter.Top(), letter.Width(), letter.Height(),
                         letter.letter.textSize, letter.letter.baseLine);
      }
      SortLetterImages(images);
      SerifVotes votes;
      // Images run from the lowest score to the highest, and all of a group share one votes
      // object.
      for (auto image = images.rbegin(); image != images.rend(); ++image) {
        answered += tests_.Run(test, votes, *image) != kSerifUnknown;
      }
      sans += votes.sans;
      serif += votes.serif;
    }
  }
  if (answered < kSerifImagesNeeded) return 0;
  // With 10 answered images, 8 sans votes pass (700 < 800) and 7 do not (700 < 700 is false).
  if (kSerifVotePercent * answered < 100 * static_cast<int>(sans)) return kSansFace;
  if (kSerifVotePercent * answered < 100 * static_cast<int>(serif)) return kSerifFace;
  return 0;
}

// Visits each pair of fonts once and skips those whose field 1 does not begin with '1'.
void FAFE::CompareNames() {
  ffcma& fonts = context_.Fonts();
  for (int i = fonts.size() - 1; i > 0; --i) {
    if (!context_.FontField(fonts[i], 1).starts_with('1')) continue;
    for (int j = i - 1; j >= 0; --j) {
      if (!context_.FontField(fonts[j], 1).starts_with('1')) continue;
      bool iBold = false, jBold = false, iItalic = false, jItalic = false;
      if (!compare_font_style_names(&iBold, &jBold, &iItalic, &jItalic, context_.FontField(fonts[i], 0),
                                    context_.FontField(fonts[j], 0))) {
        continue;
      }
      uint32_t& a = words_[static_cast<size_t>(i)];
      uint32_t& b = words_[static_cast<size_t>(j)];
      // Only a difference is evidence: "Arial,Bold" beside "Arial" marks one bold and the other
      // regular, while two bold names leave both weights open.
      if (iBold != jBold) {
        a |= iBold ? kBold : kRegularWeight;
        b |= jBold ? kBold : kRegularWeight;
      }
      if (iItalic != jItalic) {
        a |= iItalic ? kItalic : kUpright;
        b |= jItalic ? kItalic : kUpright;
      }
      constexpr uint32_t kPitch = kProportional | kFixedPitch;
      // Fonts that differ only in style are taken to share their pitch, so a font with too few
      // letters borrows the verdict of its relative. Where both have one, neither is changed.
      if ((a & kPitch) == 0) {
        a |= b & kPitch;
      } else if ((b & kPitch) == 0) {
        b |= a & kPitch;
      }
    }
  }
}

}  // namespace codeconv_parts

}  // namespace velmora
