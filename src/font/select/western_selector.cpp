// The narrowing and choosing steps over Latin fonts.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "core/log_scope.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/sfnt/truetype_font.h"

namespace velmora {
namespace {

// Lies above the 16 style bits that ComparisonWord keeps, so it cannot collide with one of them.
constexpr unsigned kVariablePitch = 0x80000000u;
constexpr unsigned kLatinSymbolFamily = 5;
constexpr unsigned kPitchBits = 0x03, kFixedPitchCode = 1, kVariablePitchCode = 2;
constexpr int kShortestUsableFamily = 3;
// A mean has to be below this for selectTheBestMean to choose the font at all.
constexpr double kWorstMean = 100.0;

// The style, pitch and symbol bits that properties are compared by.
unsigned ComparisonWord(const font::TrueTypeFont& font) {
  // Pitch codes other than 1 and 2 set neither pitch bit, so such a font disagrees with a request
  // for either pitch. The symbol bit may come from the style or from Panose alone.
  unsigned word = font.getWesternStyle().getStyle() & 0xFFFF;
  const unsigned pitch = font.getWesternStyle().getPitchAndFamily() & kPitchBits;
  if (pitch == kFixedPitchCode) word |= kWesternFixedPitch;
  if (pitch == kVariablePitchCode) word |= kVariablePitch;
  if (font.getPanose().getFamilyKind() == kLatinSymbolFamily) word |= kWesternSymbol;
  return word;
}

bool IsSymbolLike(const font::TrueTypeFont& font) {
  return (font.getWesternStyle().getStyle() & kWesternSymbol) || font.getPanose().getFamilyKind() == kLatinSymbolFamily;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The style classes of the four marks of a basic family.
enum StyleClass { kRegular, kItalic, kBold, kBoldItalic, kStyleClasses };
constexpr const char* kClassNames[kStyleClasses] = {"Regular", "Italic", "Bold", "Bold Italic"};

// Looks at the italic and bold bits alone; a face with further style bits still falls into one of
// the four classes.
StyleClass ClassOf(unsigned style) {
  const bool italic = style & kWesternItalic, bold = style & kWesternBold;
  return bold ? (italic ? kBoldItalic : kBold) : (italic ? kItalic : kRegular);
}

}  // namespace

bool WesternFontSelector::IsValidAt(int position) const { return FontAt(position).isValid(); }

unsigned WesternFontSelector::StyleAt(int position) const { return FontAt(position).getWesternStyle().getStyle(); }

// Keeps the fonts that agree with the wanted word in the most bits under the mask, and returns how
// many there are. With onlySelected the losers are struck; without it every usable font competes
// and the losers keep their marks, so earlier selections remain.
int WesternFontSelector::selectCorrectProperties(int properties, bool onlySelected, int mask) {
  if (selection_.empty()) return 0;
  unsigned wanted = static_cast<unsigned>(properties);
  // A request that does not ask for fixed pitch is taken as one for variable pitch, which counts
  // only where the mask includes that bit.
  if (!(wanted & kWesternFixedPitch)) wanted |= kVariablePitch;
  const auto is_candidate = [&](int i) { return IsUsable(i) && (!onlySelected || selection_[i] == kSelected); };
  std::vector<int> agreement(selection_.size(), 0);
  std::vector<bool> symbol(selection_.size(), false);
  int best = 0;
  for (int i = 0; i < size(); ++i) {
    if (!is_candidate(i)) continue;
    const unsigned word = ComparisonWord(FontAt(i));
    symbol[i] = word & kWesternSymbol;
    // Counts the masked bits that are equal, clear ones included: wanted 101 against 100 under
    // mask 111 gives 2. Symbol fonts score 0 so that they cannot set the best score.
    agreement[i] = symbol[i] ? 0 : std::popcount(~(word ^ wanted) & static_cast<unsigned>(mask));
    best = std::max(best, agreement[i]);
  }
  int count = 0;
  for (int i = 0; i < size(); ++i) {
    if (!is_candidate(i)) continue;
    // A symbol font survives exactly when the properties ask for one, whatever the best score.
    // Other fonts need the best score, and it must be above 0.
    const bool survives = !symbol[i] && best > 0
                              ? agreement[i] == best
                              : (ComparisonWord(FontAt(i)) & kWesternSymbol) && (properties & kWesternSymbol);
    if (survives) {
      selection_[i] = kSelected;
      ++count;
    } else if (onlySelected) {
      selection_[i] = kStruck;
    }
  }
  return count;
}

int WesternFontSelector::selectExactPSname(const std::string& name) const {
  const RecLogScope scope(LogModule::kFont, "selectExactPSname", "workFontName = \"%s\"", name);
  // Without this, an empty name would match a font that has no PostScript name.
  if (name.empty()) return -1;
  // Searches the usable fonts, not just the selected ones, and changes no mark; of several equal
  // names the first position wins.
  for (int i = 0; i < size(); ++i) {
    if (IsUsable(i) && FontAt(i).getPostScriptName() == name) return i;
  }
  return -1;
}

int WesternFontSelector::unselectIfPSNameDoesntContains(const std::string& name) {
  const RecLogScope scope(LogModule::kFont, "unselectIfPSNameDoesntContains", "workFontName = \"%s\"", name);
  int count = 0;
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    std::string shortened = FontAt(i).getPostScriptName();
    // Only the first hyphen goes, and only on the font's side: "Arial-BoldMT" becomes
    // "ArialBoldMT", which contains "ArialBold" but not "Arial-Bold". Callers therefore have to
    // pass the name without that hyphen.
    if (const size_t hyphen = shortened.find('-'); hyphen != std::string::npos) shortened.erase(hyphen, 1);
    if (name.empty() || shortened.find(name) != std::string::npos) {
      ++count;
      scope.Trace("\tSuccessfully matched with \"%s\".", shortened);
    } else {
      selection_[i] = kStruck;
    }
  }
  return count;
}

int WesternFontSelector::unselectIfPSNameIsNotIn(const std::string& name) {
  const RecLogScope scope(LogModule::kFont, "unselectIfPSNameIsNotIn", "workFontName = \"%s\"", name);
  const std::string wanted = WithoutSpaces(name);
  int count = 0;
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    const std::string family = WithoutSpaces(FontAt(i).getFamily());
    // The family is compared, with spaces removed on both sides, so "TimesNewRoman" finds "Times
    // New Roman". A family under three bytes is struck even when the wanted name is empty.
    const bool keeps = static_cast<int>(family.size()) >= kShortestUsableFamily &&
                       (wanted.empty() || family.find(wanted) != std::string::npos);
    if (keeps) {
      ++count;
      scope.Trace("\tSuccessfully matched with \"%s\".", FontAt(i).getFamily());
    } else {
      selection_[i] = kStruck;
    }
  }
  return count;
}

// Selects the faces of each basic family and fills its missing style classes from the
// replacements, in table order. It only adds marks, and the result counts selections, so a face
// chosen for two families counts twice.
int WesternFontSelector::selectBasicFontSet() {
  const RecLogScope scope(LogModule::kFont, "selectBasicFontSet");
  int count = 0;
  for (const char* basic : BasicFontSet()) {
    scope.Trace("\tFinding \"%s\" font.", basic);
    std::array<bool, kStyleClasses> found{};
    for (int i = 0; i < size(); ++i) {
      if (!IsUsable(i) || FontAt(i).getFamily() != basic) continue;
      selection_[i] = kSelected;
      ++count;
      const StyleClass style = ClassOf(StyleAt(i));
      found[style] = true;
      scope.Trace("\t\tFound %s font: \"%s\".", kClassNames[style], FontAt(i).getFamily());
    }
    // With only Regular and Bold found, the search below looks just for Italic and Bold Italic.
    if (std::ranges::all_of(found, std::identity())) continue;
    scope.Trace("\t\tFont not found. Searching for substituting font.");
    scope.Trace("\t\tFinding replacement for \"%s\".", basic);
    const auto rows = BasicFontReplacements();
    const auto row = std::ranges::find_if(rows, [&](const auto& names) { return std::string_view(names[0]) == basic; });
    if (row == rows.end()) continue;
    // Entry 0 is the basic family itself, so the replacements start at 1.
    for (size_t r = 1; r < row->size(); ++r) {
      const char* replacement = (*row)[r];
      scope.Trace("\t\t\tReplacement font is \"%s\".", replacement);
      for (int i = 0; i < size(); ++i) {
        if (!IsUsable(i) || FontAt(i).getFamily() != replacement) continue;
        const StyleClass style = ClassOf(StyleAt(i));
        // A replacement gives at most one face for each class, unlike the basic family, whose
        // faces are all selected.
        if (found[style]) continue;
        selection_[i] = kSelected;
        ++count;
        found[style] = true;
        scope.Trace("\t\t\t\tFound %s replacement font: \"%s\".", kClassNames[style], FontAt(i).getFamily());
      }
      if (std::ranges::all_of(found, std::identity())) break;
    }
  }
  return count;
}

int WesternFontSelector::selectTheBestMean(unsigned short widthUnits, const std::vector<unsigned short>& widths) {
  const RecLogScope scope(LogModule::kFont, "selectTheBestMean");
  constexpr double kUnscored = std::numeric_limits<double>::max();
  std::vector<double> scores(selection_.size(), kUnscored);
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    try {
      scores[i] = FontAt(i).getSubstitutionFontWidthRatioAbsoluteMean(widthUnits, widths);
    } catch (...) {
      // A font whose widths cannot be read is switched off and the others are still scored.
      selection_[i] = kOff;
    }
  }
  double best = kWorstMean;
  int result = -1;
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    // The strict comparison with a start of 100 means that scores of 100 and 120 alone give -1.
    if (scores[i] < best) {
      result = i;
      best = scores[i];
    } else if (scores[i] == best && result >= 0) {
      // A tie goes to the earlier font unless only that one is a symbol font.
      if (!IsSymbolLike(FontAt(i)) && IsSymbolLike(FontAt(result))) result = i;
    }
  }
  return result;
}

// Strikes the candidates whose PostScript name starts with neither name, then takes the shortest
// name left, the one with the least added to it. itemCount must be the current number of
// candidates, as the striking relies on it to know when one is left.
int WesternFontSelector::SelectTheBestName(const std::string& name, const std::string* name2, int itemCount) {
  if (itemCount == 0) return -1;
  const auto matches = [&](const std::string& postscript) {
    return postscript.starts_with(name) || (name2 && postscript.starts_with(*name2));
  };
  if (itemCount >= 2) {
    for (int i = 0; i < size(); ++i) {
      if (!IsCandidate(i) || matches(FontAt(i).getPostScriptName())) continue;
      // The last candidate stays even if it does not match: of three that all fail, two are struck
      // and the third is returned.
      if (itemCount < 2) break;
      selection_[i] = kStruck;
      --itemCount;
    }
  }
  int result = -1;
  size_t shortest = std::numeric_limits<size_t>::max();
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    const size_t length = FontAt(i).getPostScriptName().size();
    // Equal lengths go to the earlier font.
    if (length >= shortest) continue;
    // Only the form with two names asks for validity, and only of a face that would become the new
    // shortest, because the answer is slow. The form with one name can therefore return a face
    // that is not valid.
    if (name2 && !IsValidAt(i)) {
      selection_[i] = kOff;
      continue;
    }
    result = i;
    shortest = length;
  }
  return result;
}

int WesternFontSelector::selectTheBestName(const std::string& name, int itemCount) {
  const RecLogScope scope(LogModule::kFont, "selectTheBestName", "fontName = \"%s\", itemCount = %i", name, itemCount);
  return SelectTheBestName(name, nullptr, itemCount);
}

int WesternFontSelector::selectTheBestName(const std::string& name, const std::string& name2, int itemCount) {
  const RecLogScope scope(LogModule::kFont, "selectTheBestName",
                          "fontName = \"%s\", fontName2 = \"%s\", itemCount = %i", name, name2, itemCount);
  return SelectTheBestName(name, &name2, itemCount);
}

int WesternFontSelector::selectOneSelected() {
  const RecLogScope scope(LogModule::kFont, "selectOneSelected");
  for (int i = 0; i < size(); ++i) {
    if (!IsCandidate(i)) continue;
    if (IsValidAt(i)) {
      scope.Trace("Selected from enabled fonts: %i", i);
      return i;
    }
    selection_[i] = kOff;
  }
  // No candidate was valid, so the search widens to every usable font. Failures here leave the
  // marks alone.
  for (int i = 0; i < size(); ++i) {
    if (IsUsable(i) && IsValidAt(i)) {
      scope.Trace("Selected from all fonts: %i", i);
      return i;
    }
  }
  return -1;
}

// Telling whether a face is valid reads its character maps and every glyph box from its file, which for the whole
// table of installed fonts takes seconds. The two steps below therefore ask it only of the faces whose answer they
// need: the faces of the wanted style until one is valid, and a face of another style, which ends the search when it
// is valid. The position found and the answer are those of asking every face; a face that was not asked keeps its
// value, and the steps after these switch it off when they meet it.
int WesternFontSelector::selectOneSelected_properties(int properties) {
  const RecLogScope scope(LogModule::kFont, "selectOneSelected_properties", "properties = %i", properties);
  for (int i = 0; i < size(); ++i) {
    // The whole style word must be equal; a face with one bit more than the properties is passed
    // over.
    if (!IsCandidate(i) || StyleAt(i) != static_cast<unsigned>(properties)) continue;
    if (IsValidAt(i)) return i;
    selection_[i] = kOff;
  }
  return -1;
}

// True when at least one valid candidate has exactly these properties and no valid candidate
// differs. A negative position checks the whole table, otherwise just that one entry; a position
// past the end gives false.
bool WesternFontSelector::check_properties_in_selected(int properties, int position) {
  const RecLogScope scope(LogModule::kFont, "check_properties_in_selected", "properties = %i", properties);
  const int first = position < 0 ? 0 : position;
  const int end = position < 0 ? size() : std::min(position + 1, size());
  bool matching = false;
  for (int i = first; i < end; ++i) {
    if (!IsCandidate(i)) continue;
    const bool fits = StyleAt(i) == static_cast<unsigned>(properties);
    // One valid face of the wanted style is enough, so further ones are not asked.
    if (fits && matching) continue;
    if (!IsValidAt(i)) {
      selection_[i] = kOff;
      continue;
    }
    if (!fits) return false;
    matching = true;
  }
  return matching;
}

}  // namespace velmora
