/*
 * Turns a font's names, PANOSE classification and OS/2 selection bits into packed property words.
 * The Western path takes one name and works out, for each property, whether the font has it or is
 * known to lack it. The Asian path runs up to four names through the classifiers, which fill
 * yes/no pairs; a pair that the names leave open falls back on PANOSE and the selection bits, and
 * every pair is then folded into bits of one integer. Nothing here keeps state between calls: the
 * word lists are constants and the flags belong to the caller.
 */
#include "font/sfnt/style_properties.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "font/sfnt/asian_style_flags.h"
#include "font/sfnt/western_style_flags.h"

namespace velmora::font {
namespace {

using Words = std::span<const std::string_view>;

// Words that mark the name of a Chinese, Japanese or Korean font.
constexpr std::string_view kAsianFontWords[] = {"mincho",   "ming",     "myungjo",
                                                "明",       "명조",     "song",
                                                "sung",     "simsun",   "宋",
                                                "batang",   "바탕",     "gungsuh",
                                                "궁서",     "gothic",   "ゴシック",
                                                "고딕",     "ms hei",   "simhei",
                                                "黑",       "圓",       "dotum",
                                                "돋움",     "gulim",    "굴림",
                                                "osaka",    "meiryo",   "arial",
                                                "メイリオ", "角ゴ",     "丸ゴ",
                                                "新書",     "綜藝",     "arial unicode ms",
                                                "kochi",    "sazanami", "ar pl",
                                                "baekmuk"};
// Serif (Mincho, Ming, Song, Batang) and sans-serif (Gothic, Hei, Dotum) designs.
constexpr std::string_view kAsianSerifWords[] = {"mincho", "ming",   "myungjo", "明",      "명조", "song",
                                                 "sung",   "simsun", "宋",      "batang",  "바탕", "gungsuh",
                                                 "궁서",   "教科",   "楷",      "shinmun", "신문", "은 펜"};
// These words are compared with a name whose ASCII letters are already lowered, so a new Latin
// entry has to be in lower case or it can never match.
constexpr std::string_view kAsianSansWords[] = {
    "gothic", "ゴシック", "고딕",   "ms hei", "simhei",   "黑",   "圓",   "dotum", "돋움", "gulim",
    "굴림",   "osaka",    "meiryo", "arial",  "メイリオ", "角ゴ", "丸ゴ", "新書",  "綜藝", "baekmuk headline"};
// Light words are tried before bold ones, so "DemiLight", which holds both "light" and "demi",
// counts as light.
constexpr std::string_view kLightWords[] = {"細", "light", "细", "thin", "中", "medium"};
constexpr std::string_view kBoldWords[] = {"太", "demi",  "粗", "bold",  "굵은",  "ボールド",
                                           "特", "heavy", "超", "black", "solid", "baekmuk headline"};
// Matched with case against the unlowered name: "Sb" marks a bold face, while the "sb" inside an
// ordinary word does not.
constexpr std::string_view kBoldAbbreviations[] = {"Bd", "Sb"};
// Matched with case too, so the "cond" inside "Second" does not make a font condensed.
constexpr std::string_view kCondensedWords[] = {"Cond", "Condensed", "Cmpr", "Narrow"};
// Tried before the script words: "正楷" holds a word of both lists and comes out as printed.
constexpr std::string_view kPrintedWords[] = {"正", "真"};
constexpr std::string_view kScriptWords[] = {"楷", "行",   "草",       "連綿",       "连绵",    "隷",
                                             "篆", "教科", "aquafont", "aqua_pfont", "fangsong"};

// Names of fonts whose pitch their names do not say. The full-width names have an EN SPACE after "ＭＳ".
constexpr std::string_view kMonospacedNames[] = {"AR PL SungtiL GB",    "AR PL KaitiM GB", "SimHei",
                                                 "HanWang KaiBold-Gb5", "MS Gothic",       "ＭＳ\u2002ゴシック",
                                                 "MS Mincho",           "ＭＳ\u2002明朝"};
// No entry here contains a monospaced name, since the P stands between the two words: searching
// "MS PGothic" for "MS Gothic" finds nothing. That keeps the two lists from claiming the same
// font.
constexpr std::string_view kProportionalNames[] = {"AR PL ZenKai Uni",     "AR PL ShanHeiSun Uni", "MS PGothic",
                                                   "ＭＳ\u2002Ｐゴシック", "MS PMincho",           "ＭＳ\u2002Ｐ明朝"};

// Changes only the bytes of A to Z. In UTF-8 the bytes of other characters lie outside that range,
// so Chinese, Japanese and Korean words survive and can be searched for in the lowered text.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

bool ContainsAny(std::string_view text, Words words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return Contains(text, word); });
}

// Both flags of a pair set means the evidence contradicts itself: then nothing is known.
struct Pair {
  bool yes = false;
  bool no = false;
  // A contradictory pair counts as known as well, so the PANOSE fallback does not settle a
  // conflict between names.
  bool Known() const { return yes || no; }
  // With yes alone the result is `yes_bit`, with no alone `no_bit`; with neither flag or with both
  // it is 0, which a reader of the word sees as unknown.
  uint32_t Bits(uint32_t yes_bit, uint32_t no_bit) const {
    if (yes && no) return 0;
    return (yes ? yes_bit : 0) | (no ? no_bit : 0);
  }
};

// "It" and "Oblique" are matched with case, so a short suffix as in "Minion-It" is caught without
// every "it" inside a word counting; the longer words are sought in the lowered name.
bool NameSaysItalic(std::string_view name) {
  const std::string lower = AsciiLower(name);
  return Contains(name, "It") || Contains(name, "Oblique") || Contains(lower, "italic") ||
         Contains(lower, "イタリック");
}

// True when at least one of `bits` is set, not only when all are; the italic and oblique mask
// depends on this.
bool Has(uint16_t selection, uint16_t bits) { return (selection & bits) != 0; }

unsigned FamilyNibble(const Panose& panose) {
  switch (static_cast<PanoseFamilyKind>(panose.getFamilyKind())) {
    case PanoseFamilyKind::kLatinDecorative:
    case PanoseFamilyKind::kLatinSymbol: return kFamilyDecorative;
    case PanoseFamilyKind::kLatinHandWritten: return kFamilyScript;
    case PanoseFamilyKind::kLatinText: {
      constexpr unsigned kMonolineStrokes = 2;
      // Tested before the serif checks, so an even-stroked text face is modern whether or not it
      // has serifs.
      if (panose.getLatinTextStrokeVariation() == kMonolineStrokes) return kFamilyModern;
      if (panose.isSerif()) return kFamilyRoman;
      if (panose.isSansSerif()) return kFamilySwiss;
      return kFamilyUnknown;
    }
    default: return kFamilyUnknown;
  }
}

// Italic and bold follow one pattern: the regular bit denies the property unless something affirms it, the property's
// own bit affirms it unless the PANOSE denies it, and without either bit the PANOSE decides.
void DecideFromSelection(uint16_t selection, uint16_t own_bits, bool named, bool panose_yes, bool panose_no,
                         unsigned property, unsigned& result, unsigned& known_absent) {
  if (Has(selection, kSelectionRegular)) {
    // With the regular bit set, a name alone is not enough to avoid the denial: the PANOSE has to
    // affirm the property too and not deny it. If the property's own bit is set beside the regular
    // bit, neither word is touched and the property stays unknown.
    if (!Has(selection, own_bits) && !(named && panose_yes && !panose_no)) known_absent |= property;
  } else if (Has(selection, own_bits)) {
    // The name outweighs the PANOSE here: with the bold bit set, a font named "X Bold" is bold
    // even if its PANOSE says otherwise. Without the name, a PANOSE that only denies leaves the
    // property unknown.
    if (named || panose_yes || !panose_no) result |= property;
  } else {
    // The name is not consulted without a selection bit, so "Bold" in the name alone sets nothing.
    if (panose_yes) result |= property;
    if (panose_no) known_absent |= property;
  }
}

}  // namespace

// A property may end up in the returned word, in `knownAbsent` or in neither, which means unknown.
// The two words are gathered as unsigned integers and narrowed only at the end.
unsigned short calculateWesternProperties(const std::string& name, const Panose& panose, unsigned short styleBits,
                                          unsigned char& pitchAndFamily, unsigned short& knownAbsent) {
  unsigned result = 0;
  unsigned absent = 0;
  if (panose.isSerif()) result |= kWesternSerif;
  if (panose.isSansSerif()) absent |= kWesternSerif;

  unsigned pitch = kPitchVariable;
  // Pitch has no unknown state: whatever the PANOSE does not call monospaced is recorded as
  // variable, with fixed pitch known absent.
  if (panose.isMonospaced()) {
    pitch = kPitchFixed;
    result |= kWesternFixedPitch;
  } else {
    absent |= kWesternFixedPitch;
  }

  // The name is asked first, so "Condensed" in it wins over a PANOSE that says the font is not
  // condensed.
  if (Contains(name, "Condensed") || panose.isCondensed())
    result |= kWesternCondensed;
  else if (panose.isNotCondensed())
    absent |= kWesternCondensed;

  DecideFromSelection(styleBits, kSelectionItalic | kSelectionOblique, Contains(name, "Italic"), panose.isItalic(),
                      panose.isNotItalic(), kWesternItalic, result, absent);
  DecideFromSelection(styleBits, kSelectionBold, Contains(name, "Bold"), panose.isBold(), panose.isNotBold(),
                      kWesternBold, result, absent);

  // A family kind outside these four leaves the symbol property unknown instead of absent.
  switch (static_cast<PanoseFamilyKind>(panose.getFamilyKind())) {
    case PanoseFamilyKind::kLatinSymbol: result |= kWesternSymbol; break;
    case PanoseFamilyKind::kLatinText:
    case PanoseFamilyKind::kLatinHandWritten:
    case PanoseFamilyKind::kLatinDecorative: absent |= kWesternSymbol; break;
    default: break;
  }

  // As in the Windows byte, family and pitch occupy separate bits, so they can be joined with OR.
  pitchAndFamily = static_cast<unsigned char>(FamilyNibble(panose) | pitch);
  knownAbsent = static_cast<unsigned short>(absent);
  return static_cast<unsigned short>(result);
}

bool containsAsianFontNameWord(const std::string& name) { return ContainsAny(AsciiLower(name), kAsianFontWords); }

void classifySerifName(const std::string& name, bool& serif, bool& sans) {
  // This stands before the early return, so a later name with "Serif" still adds its flag after an
  // earlier name has set `sans`; the pair then contradicts itself and yields no bits.
  if (Contains(name, "Serif")) serif = true;
  if (serif || sans) return;
  const std::string lower = AsciiLower(name);
  // Serif words win within one name, because the sans list is searched only when none of them
  // matches.
  if (ContainsAny(lower, kAsianSerifWords))
    serif = true;
  else if (ContainsAny(lower, kAsianSansWords))
    sans = true;
}

void classifyWeightName(const std::string& name, bool& light, bool& bold) {
  // Evidence from an earlier name stands: once either flag is set, later names change nothing.
  if (light || bold) return;
  const std::string lower = AsciiLower(name);
  if (ContainsAny(name, kBoldAbbreviations))
    bold = true;
  else if (ContainsAny(lower, kLightWords))
    light = true;
  else if (ContainsAny(lower, kBoldWords))
    bold = true;
}

void classifyPitchName(const std::string& name, bool& monospaced, bool& proportional) {
  const bool proportional_before = proportional;
  // The listed names come before the general test at the end, as their pitch cannot be told from
  // the spelling. Once either flag is set on entry, a call leaves both as they were.
  if (!proportional_before && ContainsAny(name, kMonospacedNames)) {
    monospaced = true;
    return;
  }
  if (monospaced) return;
  if (ContainsAny(name, kProportionalNames)) {
    proportional = true;
    return;
  }
  if (proportional_before) return;
  // Korean fixed-pitch faces end in "Che" (체).
  if (Contains(name, "Monospace") || Contains(AsciiLower(name), "che") || Contains(name, "체")) monospaced = true;
}

void classifyScriptName(const std::string& name, bool& printed, bool& script) {
  // As with weight, the first name that sets a flag settles the pair.
  if (printed || script) return;
  const std::string lower = AsciiLower(name);
  if (ContainsAny(lower, kPrintedWords))
    printed = true;
  else if (ContainsAny(lower, kScriptWords))
    script = true;
}

int calculateAsianStyle(const std::string& name1, const std::string& name2, const std::string& name3,
                        const std::string& name4, const Panose& panose, uint16_t selection, bool usePanose) {
  // The order of the array is the order of precedence, because most classifiers do nothing once a
  // flag of their pair is set.
  std::array<const std::string*, 4> names = {&name1, &name2, &name3, &name4};
  auto each_name = [&](auto&& visit) {
    for (const std::string* name : names)
      if (!name->empty()) visit(*name);
  };

  Pair serif, weight, italic, width, pitch, script, symbol;
  each_name([&](const std::string& name) { classifySerifName(name, serif.yes, serif.no); });
  // The braces fill `yes` first and `no` second, here serif and sans-serif; the later fallbacks
  // rely on the same order.
  if (usePanose && !serif.Known()) serif = {panose.isSerif(), panose.isSansSerif()};

  // In the weight pair `yes` is bold and `no` light.
  each_name([&](const std::string& name) { classifyWeightName(name, weight.no, weight.yes); });
  // The bold bit gives bold unless the PANOSE only denies it; the regular bit gives light unless
  // the PANOSE says bold. For example, 0x0040 with a silent PANOSE skips the first branch and sets
  // `no`. With both bits set neither branch runs, and the weight stays unknown.
  if (usePanose && !weight.Known()) {
    if (!Has(selection, kSelectionRegular))
      weight.yes = Has(selection, kSelectionBold) ? !panose.isNotBold() || panose.isBold() : panose.isBold();
    if (!Has(selection, kSelectionBold))
      weight.no = (Has(selection, kSelectionRegular) && !panose.isBold()) || panose.isNotBold();
  }

  // Names can only affirm italic; `no` comes from the fallback alone. Width below works the same
  // way.
  each_name([&](const std::string& name) { italic.yes = italic.yes || NameSaysItalic(name); });
  if (usePanose && !italic.Known()) {
    const uint16_t slanted = kSelectionItalic | kSelectionOblique;
    if (!Has(selection, kSelectionRegular))
      italic.yes = Has(selection, slanted) ? !panose.isNotItalic() || panose.isItalic() : panose.isItalic();
    if (!Has(selection, slanted))
      italic.no = (Has(selection, kSelectionRegular) && !panose.isItalic()) || panose.isNotItalic();
  }

  each_name([&](const std::string& name) { width.yes = width.yes || ContainsAny(name, kCondensedWords); });
  if (usePanose && !width.Known()) width = {panose.isCondensed(), panose.isNotCondensed()};

  each_name([&](const std::string& name) { classifyPitchName(name, pitch.yes, pitch.no); });
  if (usePanose && !pitch.Known()) pitch = {panose.isMonospaced(), panose.isProportional()};

  // In the script pair `yes` is script and `no` printed.
  each_name([&](const std::string& name) { classifyScriptName(name, script.no, script.yes); });
  const auto kind = static_cast<PanoseFamilyKind>(panose.getFamilyKind());
  if (usePanose && !script.Known())
    script = {kind == PanoseFamilyKind::kLatinHandWritten, kind == PanoseFamilyKind::kLatinText};

  // No name is asked about symbols, so without `usePanose` neither symbol bit appears.
  if (usePanose)
    symbol = {kind == PanoseFamilyKind::kLatinSymbol, kind == PanoseFamilyKind::kLatinText ||
                                                          kind == PanoseFamilyKind::kLatinHandWritten ||
                                                          kind == PanoseFamilyKind::kLatinDecorative};

  return static_cast<int>(serif.Bits(kAsianSerif, kAsianSansSerif) | weight.Bits(kAsianBold, kAsianLight) |
                          italic.Bits(kAsianItalic, kAsianNotItalic) | width.Bits(kAsianCondensed, kAsianNotCondensed) |
                          pitch.Bits(kAsianMonospaced, kAsianProportional) | script.Bits(kAsianScript, kAsianPrinted) |
                          symbol.Bits(kAsianSymbol, kAsianNotSymbol));
}

}  // namespace velmora::font
