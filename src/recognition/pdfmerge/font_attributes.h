// The font attributes of PDF fonts, estimated from the page itself: the spacing of a font's letters tells fixed from
// proportional pitch, images of its letters cut from the page tell serif from sans-serif, and the names of the
// page's fonts, compared with each other, tell which of two otherwise equal fonts is the bold or the italic one.
#pragma once

#include <velmora/letters.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "recognition/pdfmerge/serif_tests.h"

namespace velmora {

class CImage;
class codeconv;
struct ff;

// The attribute word of a font: two-bit fields in the letters' style order, italic, bold, serif and monospaced,
// each 1 for no and 2 for yes.
enum FontAttributeBit : uint32_t {
  kUpright = STY_UPRIGHT,
  kItalic = STY_ITALIC,
  kRegularWeight = STY_NORMAL,
  kBold = STY_BOLD,
  kSansFace = STY_SANS_SERIF,
  kSerifFace = STY_SERIF,
  kProportional = STY_PROPORTIONAL,
  kFixedPitch = STY_MONOSPACED,
};

// One letter of a font, as the spacing estimate needs it.
struct SpacedLetter {
  int left = 0;
  int width = 0;
  int baseline = 0;
  bool separator = false;  // a space or punctuation between words
  bool wordEnd = false;
};

// The pitch bits that the letters' spacing shows (runs of one line each); 0 when there are too few letters.
uint32_t EstimatePitch(const std::vector<std::vector<SpacedLetter>>& runs, int sizeClass);

// Adds one sample of a letter of the page image to the images of its character: an image of the letter's size is
// made on first sight and ANDed with each further sample, up to four.
void add_letter_image(std::vector<PDF_IMAGE>& images, const CImage& page, int left, int top, int width, int height,
                      uint16_t level, uint16_t baseline);
// Sorts the images so that the most telling come first.
void SortLetterImages(std::vector<PDF_IMAGE>& images);

// Whether two font names are the same but for style words; each side's weight and slant words are reported.
bool compare_font_style_names(bool* aBold, bool* bBold, bool* aItalic, bool* bItalic, std::string_view a,
                              std::string_view b);

// Whether a font name, in lower case, names the Wingdings font itself: the name or its family, after a subset tag and
// before a style part ("abcdef+wingdings-regular", "wingdings,bold"), ends in "wingdings". The numbered Wingdings fonts
// have other repertoires and are no such font.
bool NamesWingdings(std::string_view lowerName);

namespace codeconv_parts {

// The attribute words of all fonts of the context, in the order of its matrices.
class FAFE {
 public:
  explicit FAFE(codeconv& context);
  uint32_t Word(int font) const { return words_[static_cast<size_t>(font)]; }

 private:
  uint32_t Spacing(ff& font);
  uint32_t SerifEvidence(ff& font, const CImage& page);
  void CompareNames();

  codeconv& context_;
  std::vector<uint32_t> words_;
  SerifTests tests_;
};

}  // namespace codeconv_parts

}  // namespace velmora
