/*
 * Answers what script and class a UTF-16 unit has by one array lookup. A compact list of blocks,
 * each with a pattern of class letters, is spread out into a table with one word for each of the
 * 65536 units. The table is built on the first call of classifyUni and only read afterwards. A
 * word joins the script value of the block with the class bits of the pattern letter, and stays 0
 * for units outside the blocks or marked "-". Changing a classification therefore means changing a
 * block or its pattern, not the lookup.
 */
#include "text/characters/classify.h"

#include <array>
#include <string_view>

namespace velmora {
namespace {

// A range of one script. The pattern, repeated as needed, gives a class to each code point: U upper case, L lower case,
// N letter without case, D digit, M mark or sign, - none.
struct Block {
  // Goes into the table word unchanged, so it must be one of the script values and leave the class
  // bits clear.
  UniClass script;
  // The pattern is counted from here, not from an even code point. U+04C1 begins a block of "UL"
  // and is upper case, while in the block from U+048A the even code points are.
  char16_t first;
  char16_t last;
  // Must not be empty, as the unit's offset is taken modulo its length. A pattern shorter than the
  // block starts again, and one that is longer has its tail ignored; neither is reported, so a
  // letter added or lost in a long pattern shifts the classes of all that follow it.
  std::string_view pattern;
};

// Written out because capitals and small letters do not alternate throughout: where two small
// letters follow each other, the order of the pairs is reversed from there on, and a repeated "UL"
// would give the wrong case.
constexpr std::string_view kLatinExtendedA =
    "ULULULULULULULULULULULULULULULULULULULULULULULULULULULULLULULULU"
    "LULULULULLULULULULULULULULULULULULULULULULULULULULULULULUULULULL";
constexpr std::string_view kLatinExtendedB =
    "LUULULUULUUULLUUUULUULUUULLLUULUULULULNULUNLULUULUUULULUULL-ULNN"
    "----UULUULUULULULULULULULULULLULULULULULULULULULLUULULUUULULULUL"
    "ULULULULULULULULULULULULULULULULULULULULULULULULULULLLLLLLUULUUL"
    "LULUUUULULULULUL";
constexpr std::string_view kPhoneticLetters =
    "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"
    "LLLL-NNNNLLLLLLLLNNLLLLLLLLLNNLL";
constexpr std::string_view kGreekVariants = "NNNNNNNNNLNLNLNLNLULULULULULULULNNNNU--ULUULNUUU";
// Capitals and small letters come in groups of up to eight here, with gaps between them. U+1F08 is
// at offset 8, a "U", and gets 0x0611; U+1F16 is at offset 22, a "-", and stays 0.
constexpr std::string_view kPolytonicGreek =
    "LLLLLLLLUUUUUUUULLLLLL--UUUUUU--LLLLLLLLUUUUUUUULLLLLLLLUUUUUUUU"
    "LLLLLL--UUUUUU--LLLLLLLL-U-U-U-ULLLLLLLLUUUUUUUULLLLLLLLLLLLLL--"
    "LLLLLLLLUUUUUUUULLLLLLLLUUUUUUUULLLLLLLLUUUUUUUULLLLL-LLUUUUU-N-"
    "--LLL-LLUUUUU---LLLL--LLUUUU----LLLLLLLLUUUUU-----LLL-LLUUUUU---";

// The blocks do not overlap, so their order has no effect; in an overlap the later block would win
// wherever its pattern has a class. What lies in no block has no class, such as the blank, ASCII
// punctuation, U+00D7 between two Latin blocks, and the surrogates. The ASCII digits belong to the
// Latin script, so a test of the script bits alone accepts "0" as well as "A".
constexpr Block kBlocks[] = {{kUniLatin, 0x0030, 0x0039, "D"},
                             {kUniLatin, 0x0041, 0x005A, "U"},
                             {kUniLatin, 0x0061, 0x007A, "L"},
                             {kUniLatin, 0x00AA, 0x00AA, "L"},
                             {kUniLatin, 0x00B2, 0x00B3, "D"},
                             {kUniLatin, 0x00B9, 0x00B9, "D"},
                             {kUniLatin, 0x00BA, 0x00BA, "L"},
                             {kUniLatin, 0x00C0, 0x00D6, "U"},
                             {kUniLatin, 0x00D8, 0x00DF, "U"},
                             {kUniLatin, 0x00E0, 0x00F6, "L"},
                             {kUniLatin, 0x00F8, 0x00FF, "L"},
                             {kUniLatin, 0x0100, 0x017F, kLatinExtendedA},
                             {kUniLatin, 0x0180, 0x024F, kLatinExtendedB},
                             {kUniLatin, 0x0250, 0x02AF, kPhoneticLetters},
                             {kUniLatin, 0x1E00, 0x1E94, "UL"},
                             {kUniLatin, 0x1E95, 0x1E9D, "L"},
                             {kUniLatin, 0x1E9E, 0x1EFF, "UL"},
                             {kUniLatin, 0x2070, 0x2070, "D"},
                             {kUniLatin, 0x2071, 0x2071, "L"},
                             {kUniLatin, 0x2072, 0x2079, "D"},
                             {kUniLatin, 0x207A, 0x207E, "M"},
                             {kUniLatin, 0x207F, 0x207F, "L"},
                             {kUniLatin, 0x2080, 0x2089, "D"},
                             {kUniLatin, 0x208A, 0x208E, "M"},
                             {kUniLatin, 0x2090, 0x209C, "L"},
                             {kUniLatin, 0xFB00, 0xFB06, "L"},
                             {kUniLatin, 0xFF10, 0xFF19, "D"},
                             {kUniLatin, 0xFF21, 0xFF3A, "U"},
                             {kUniLatin, 0xFF41, 0xFF5A, "L"},
                             {kUniGreek, 0x00B5, 0x00B5, "L"},
                             {kUniGreek, 0x0386, 0x0386, "U"},
                             {kUniGreek, 0x0388, 0x038A, "U"},
                             {kUniGreek, 0x038C, 0x038C, "U"},
                             {kUniGreek, 0x038E, 0x03A1, "U"},
                             {kUniGreek, 0x03A3, 0x03AB, "U"},
                             {kUniGreek, 0x03AC, 0x03CE, "L"},
                             {kUniGreek, 0x03D0, 0x03FF, kGreekVariants},
                             {kUniGreek, 0x1F00, 0x1FFF, kPolytonicGreek},
                             {kUniCyrillic, 0x0400, 0x042F, "U"},
                             {kUniCyrillic, 0x0430, 0x045F, "L"},
                             {kUniCyrillic, 0x0460, 0x0481, "UL"},
                             {kUniCyrillic, 0x048A, 0x04BF, "UL"},
                             {kUniCyrillic, 0x04C0, 0x04C0, "N"},
                             {kUniCyrillic, 0x04C1, 0x04CE, "UL"},
                             {kUniCyrillic, 0x04CF, 0x04CF, "L"},
                             {kUniCyrillic, 0x04D0, 0x052F, "UL"},
                             {kUniCyrillic, 0x1C80, 0x1C88, "L"},
                             {kUniCyrillic, 0x2DE0, 0x2DFF, "M"},
                             {kUniCyrillic, 0xA640, 0xA66D, "UL"},
                             {kUniCyrillic, 0xA66E, 0xA66E, "N"},
                             {kUniCyrillic, 0xA66F, 0xA67D, "M"},
                             {kUniCyrillic, 0xA67E, 0xA67F, "N"},
                             {kUniCyrillic, 0xA680, 0xA697, "UL"},
                             {kUniHebrew, 0x0591, 0x05C7, "M"},
                             {kUniHebrew, 0x05C8, 0x05F2, "N"},
                             {kUniHebrew, 0x05F3, 0x05F4, "M"},
                             {kUniHebrew, 0xFB1D, 0xFB1D, "N"},
                             {kUniHebrew, 0xFB1E, 0xFB1E, "M"},
                             {kUniHebrew, 0xFB1F, 0xFB4F, "N"},
                             {kUniArabic, 0x0620, 0x063F, "N"},
                             {kUniArabic, 0x0640, 0x0640, "M"},
                             {kUniArabic, 0x0641, 0x064A, "N"},
                             {kUniArabic, 0x064B, 0x065F, "M"},
                             {kUniArabic, 0x0660, 0x0669, "D"},
                             {kUniArabic, 0x066A, 0x066D, "M"},
                             {kUniArabic, 0x066E, 0x06D3, "N"},
                             {kUniArabic, 0x06D4, 0x06D4, "M"},
                             {kUniArabic, 0x06D5, 0x06D5, "N"},
                             {kUniArabic, 0x06D6, 0x06ED, "M"},
                             {kUniArabic, 0x06EE, 0x06EF, "N"},
                             {kUniArabic, 0x06F0, 0x06F9, "D"},
                             {kUniArabic, 0x06FA, 0x06FC, "N"},
                             {kUniArabic, 0x06FD, 0x06FE, "M"},
                             {kUniArabic, 0x06FF, 0x06FF, "N"},
                             {kUniArabic, 0xFB50, 0xFDFD, "N"},
                             {kUniArabic, 0xFE70, 0xFEFC, "N"},
                             {kUniThai, 0x0E01, 0x0E4E, "N"},
                             {kUniThai, 0x0E50, 0x0E59, "D"},
                             {kUniHangul, 0x1100, 0x11FF, "N"},
                             {kUniHangul, 0x3130, 0x318F, "N"},
                             {kUniHangul, 0xA960, 0xA97F, "N"},
                             {kUniHangul, 0xAC00, 0xD7AF, "N"},
                             {kUniHangul, 0xFFA0, 0xFFDC, "N"},
                             {kUniCjk, 0x2E80, 0x2FDF, "N"},
                             {kUniCjk, 0x3000, 0x303F, "M"},
                             {kUniCjk, 0x3100, 0x312F, "N"},
                             {kUniCjk, 0x31A0, 0x31EF, "N"},
                             {kUniCjk, 0x3200, 0x33FF, "M"},
                             {kUniCjk, 0x3400, 0x4DBF, "N"},
                             {kUniCjk, 0x4E00, 0x9FCF, "N"},
                             {kUniCjk, 0xA000, 0xA4CF, "M"},
                             {kUniCjk, 0xF900, 0xFAFF, "N"},
                             {kUniCjk, 0xFE30, 0xFE4F, "M"},
                             {kUniCjk, 0xFF61, 0xFF64, "M"},
                             {kUniKana, 0x3040, 0x309F, "N"},
                             {kUniKana, 0x30A0, 0x30A0, "M"},
                             {kUniKana, 0x30A1, 0x30FA, "N"},
                             {kUniKana, 0x30FB, 0x30FB, "M"},
                             {kUniKana, 0x30FC, 0x30FF, "N"},
                             {kUniKana, 0x3190, 0x319F, "N"},
                             {kUniKana, 0x31F0, 0x31FF, "N"},
                             {kUniKana, 0xFF65, 0xFF65, "M"},
                             {kUniKana, 0xFF66, 0xFF9F, "N"}};

// Case comes on top of kUniLetter, so a mask of kUniLetter finds letters with and without case.
// "U" gives 0x11, "L" 0x12 and "N" 0x10.
constexpr uint32_t ClassOf(char letter) {
  switch (letter) {
    case 'U': return kUniLetter | kUniUpper;
    case 'L': return kUniLetter | kUniLower;
    case 'N': return kUniLetter;
    case 'D': return kUniDigit;
    case 'M': return kUniMark;
    // Any other letter counts as no class, as "-" does; a mistyped pattern is not noticed.
    default: return 0;
  }
}

// Holds 65536 words of 16 bits, 128 KB in all, in exchange for a lookup without a search.
class ClassTable {
 public:
  ClassTable() {
    for (const Block& block : kBlocks) {
      // The counter is wider than char16_t, so a block that ended at 0xFFFF would not make it wrap
      // and run forever.
      for (size_t unit = block.first; unit <= block.last; ++unit) {
        const uint32_t bits = ClassOf(block.pattern[(unit - block.first) % block.pattern.size()]);
        // A gap must stay 0 altogether. Without the test it would get the script bits alone, and
        // callers could no longer tell it from a classified character by comparing with 0. For "A"
        // the word is 0x0400 | 0x11 = 0x0411.
        if (bits) words_[unit] = static_cast<uint16_t>(block.script | bits);
      }
    }
  }
  // The 16-bit parameter keeps each index within the array.
  uint32_t operator[](uint16_t unit) const { return words_[unit]; }

 private:
  // The braces set all words to 0, which the constructor relies on, as it writes only units that
  // have a class.
  std::array<uint16_t, 0x10000> words_{};
};

}  // namespace

// The static table is built once, on the first call, even when several threads make it together;
// that call pays for filling it.
uint32_t classifyUni(uint32_t character) {
  static const ClassTable table;
  // The cast drops the higher bits instead of refusing them, so 0x10041 is answered as 0x0041,
  // "A". A character beyond the basic plane must not be passed in whole.
  return table[static_cast<uint16_t>(character)];
}

}  // namespace velmora
