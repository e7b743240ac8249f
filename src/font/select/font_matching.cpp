// The Latin matching cascade: two selectors, one per name of the document font, narrowed stage by stage with ever
// more loosely cleaned names until one font or a few remain; then one is chosen and the match is graded.
#include <functional>

#include "core/log_scope.h"
#include "font/select/font_names.h"
#include "font/select/font_selectors.h"
#include "font/select/font_substitution.h"
#include "font/sfnt/truetype_font.h"

namespace velmora {
namespace {

constexpr int kAllProperties = ~0;
constexpr int kHeavyStem = 149;
constexpr unsigned short kWidthUnits = 1000;
constexpr int kExactNameStyleBits = kWesternItalic | kWesternBold | kWesternCondensed;

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

enum class Step { kIsNotIn, kContains };

// One name of the document font together with its selector. The stages start from work, while name
// holds the cleaned form last searched for, and standard the result of the standard-name search,
// empty if there is none. The result and the two flags describe a single stage.
struct Side {
  WesternFontSelector& selector;
  std::string name;
  std::string work;
  std::string standard;
  int result = 0;
  bool failed = false;
  bool applied = false;

  void Reset() {
    // The names are not reset, because later stages go on from the forms that earlier ones left in
    // them.
    result = 0;
    failed = false;
    applied = false;
  }
};

class Cascade {
 public:
  Cascade(const RecLogScope& scope, WesternFontSelector& a, WesternFontSelector& b) : scope_(scope), a_{a}, b_{b} {}

  // One narrowing step with a search name: 0 restores the struck fonts and fails the side.
  int Probe(Side& side, Step step, const std::string& name, const char* selected_line) {
    side.applied = true;
    const int left = step == Step::kIsNotIn ? side.selector.unselectIfPSNameIsNotIn(name)
                                            : side.selector.unselectIfPSNameDoesntContains(name);
    if (left == 0) {
      // This brings back each struck font, including those struck by earlier steps, so a caller
      // that wants to keep an earlier narrowing must turn the struck marks off before it probes.
      side.selector.set_2to1_FontSelection();
      side.failed = true;
    } else if (left == 1) {
      scope_.Trace(PlacedFormat(selected_line), name);
    }
    side.result = left;
    return left;
  }

  // With two names, leaves the combined marks in side A, so later code can read selector_a alone.
  // A failed side holds restored, unnarrowed marks and takes over those of the other side.
  // Otherwise the selections are united: usable fonts 3 and 5 on A and 5 and 8 on B give 3, 5 and
  // 8 on both, a count of 3.
  int Merge() {
    if (!two_names) return a_.result;
    if (a_.result == 0 && b_.result == 0) return 0;
    if (a_.failed && !b_.failed) return a_.selector.copyFrom(b_.selector);
    if (b_.failed && !a_.failed) return b_.selector.copyFrom(a_.selector);
    return a_.selector.synchronize(b_.selector);
  }

  // Runs a stage on side A and, with two names, on side B; `applies_to_b` may require that side A's stage ran.
  int Stage(const std::function<void(Side&)>& stage, bool b_needs_a = false) {
    // Both sides are reset even if B does not run, since Merge reads the results of both and must
    // not see those of an earlier stage.
    a_.Reset();
    b_.Reset();
    stage(a_);
    if (two_names && (!b_needs_a || a_.applied)) stage(b_);
    return Merge();
  }

  const RecLogScope& scope_;
  Side a_, b_;
  bool two_names = false;
};

}  // namespace

// Returns a table position, or -1 with a null font and kNotMatched. The family, file, collection
// index and style describe a match only when a position comes back.
int FontMatching(int& matchQuality, int tableFilter, int fontType, const std::string& baseName,
                 const std::string& secondName, int properties, int stemWidth, bool strict,
                 const std::vector<uint16_t>& widths, std::string& chosenFamily, std::string& chosenFile,
                 int& collectionIndex, int& style, font::TrueTypeFont*& font) {
  const RecLogScope scope(LogModule::kFont, "FontMatching", "fontType=%i, baseFontName=\"%s\", fontName=\"%s\"",
                          fontType, baseName, secondName);
  chosenFile.clear();
  collectionIndex = -1;
  style = 0;
  font = nullptr;
  matchQuality = kExactPostScriptName;
  // A second name equal to the first would repeat the same searches, so it counts as absent and
  // side B stays idle.
  bool two_names = !secondName.empty() && secondName != baseName;
  int wanted = properties;
  int mask = kAllProperties;
  if (!strict) {
    int name_words = nameStyleBits(baseName) | (two_names ? nameStyleBits(secondName) : 0);
    // A bit cleared in the mask is left out of the comparison of properties. The tests below clear
    // those that neither the names nor the given properties speak for; a strict call skips all
    // this and compares every bit.
    if (isClearFontName(baseName) || (two_names && isClearFontName(secondName))) {
      mask &= ~(kWesternSerif | kWesternFixedPitch);
    }
    if (Contains(baseName, "Sans") || Contains(secondName, "Sans")) {
      name_words &= ~kWesternSerif;
    } else if (!(Contains(baseName, "Serif") && Contains(secondName, "Serif")) && !(wanted & kWesternSerif)) {
      mask &= ~kWesternSerif;
    }
    if (!((name_words | wanted) & kWesternScript)) mask &= ~kWesternScript;
    if (!((name_words | wanted) & kWesternFixedPitch)) mask &= ~kWesternFixedPitch;
    // A stem of 150 adds bold to the request, one of 149 does not.
    if (stemWidth > kHeavyStem) name_words |= kWesternBold;
    wanted |= name_words;
  }

  const SystemFontList fonts(tableFilter);
  WesternFontSelector selector_a(fonts), selector_b(fonts);
  Cascade cascade(scope, selector_a, selector_b);
  cascade.two_names = two_names;
  Side& a = cascade.a_;
  Side& b = cascade.b_;
  a.name = baseName;
  b.name = secondName;
  // The cleaned name goes to work, because the stages overwrite name with each form they try.
  stripSubsetTag(a.name, a.work);
  if (two_names) stripSubsetTag(b.name, b.work);
  const auto select_properties = [&] {
    selector_a.clearFontSelection();
    const int selected = selector_a.selectCorrectProperties(wanted, false, mask);
    if (cascade.two_names) {
      selector_b.clearFontSelection();
      selector_b.selectCorrectProperties(wanted, false, mask);
    }
    return selected;
  };
  // Both selectors are filled with the same properties and mask, so the count of side A speaks for
  // both.
  const int count = select_properties();
  scope.Trace("Fonts with correct properties: %i", count);

  int r = 0;
  if (count >= 1) {
    scope.Trace("Find font by FamilyName.");
    r = cascade.Stage([&](Side& side) {
      // Without dots to replace there is nothing new to search for: no probe runs, the side's
      // result stays 0 and the next stage follows.
      if (dotsToSpaces(side.work, side.name) > 0) {
        cascade.Probe(side, Step::kIsNotIn, side.name, "Selected by FamilyName: \"%s\"");
      }
    });
  }
  if (count >= 1 && r == 0) {
    scope.Trace("Find font by FullPostName.");
    r = cascade.Stage([&](Side& side) {
      removeNameSeparators(side.work, side.name);
      cascade.Probe(side, Step::kContains, side.name, "Selected by FullPostName: \"%s\"");
    });
  }
  if (count >= 1 && r == 0 && fontType == kType1) {
    scope.Trace("Find standard fonts.");
    r = cascade.Stage([&](Side& side) {
      searchStandardFontName(side.work, side.standard);
      if (side.standard.empty()) return;
      // The standard name replaces work from here on, so later stages, such as the one that cuts
      // the style suffix, start from it.
      side.work = side.standard;
      if (dotsToSpaces(side.work, side.name) > 0 &&
          cascade.Probe(side, Step::kIsNotIn, side.name, "Selected by FamilyName: \"%s\"") >= 1) {
        return;
      }
      removeNameSeparators(side.work, side.name);
      cascade.Probe(side, Step::kContains, side.name, "Selected by FullPostName: \"%s\"");
    });
  }
  bool post_name_ran_for_a = false;
  const auto post_name = [&](Side& side) {
    // Returning without a probe leaves applied false. On side A this also keeps side B out of the
    // stage, as the stage below is run with b_needs_a set.
    if (!cutStyleSuffix(side.work, side.name)) return;
    cascade.Probe(side, Step::kContains, side.name, "Selected by PostName: \"%s\"");
  };
  if (count >= 1 && r == 0) {
    scope.Trace("Find fonts by PostName (without style).");
    r = cascade.Stage(post_name, true);
    post_name_ran_for_a = a.applied;
  }
  if (!cascade.two_names && r == 0 && normalizeMsPGothicName(a.name)) {
    scope.Trace("Correct to postscript name: '%s'", a.name);
    // With one name side B was never filled, so it gets the same pool of fonts now. It keeps the
    // old form in work while side A searches with the corrected name, and both take part in the
    // stages that follow.
    selector_b.clearFontSelection();
    selector_b.selectCorrectProperties(wanted, false, mask);
    b.work = a.work;
    a.Reset();
    b.Reset();
    cascade.Probe(a, Step::kContains, a.name, "Selected by real PostName: \"%s\"");
    cascade.two_names = true;
    // Side B repeats the suffix step only if side A had a suffix to cut; otherwise the probe on
    // side A alone gives the count.
    if (post_name_ran_for_a) {
      post_name(b);
      r = cascade.Merge();
    } else {
      r = a.result;
    }
  }
  if (r >= 2) {
    // A name cleaned for the PostScript names need not occur in the family names: "LiberationSerifBold" is in no
    // family. Finding nothing there leaves the fonts that the PostScript names chose, which were restored, and their
    // count, so that two installed copies of one face are not dropped for a face of another family.
    scope.Trace("Find fonts by (Family)Name (without changing).");
    const int by_postscript_name = r;
    r = cascade.Stage([&](Side& side) {
      // Only the fonts that are still selected can come back if this probe finds nothing, which is
      // what makes the earlier count valid again.
      side.selector.set_2to0_FontSelection();
      cascade.Probe(side, Step::kIsNotIn, side.name, "Selected by (Family)Name: \"%s\"");
    });
    if (r == 0) r = by_postscript_name;
  }
  if (count >= 1 && r == 0) {
    scope.Trace("Find fonts by UsualName.");
    r = cascade.Stage(
        [&](Side& side) {
          // Side A narrates its search step by step; side B only says that it follows.
          const bool narrate = &side == &a;
          const auto say = [&](const char* line) {
            if (narrate) scope.Trace(PlacedFormat(line));
          };
          if (!narrate) scope.Trace("-- use both names -- ");
          say("-- start the search -- ");
          // The search starts from the form that the last stage left in name, and name then takes
          // the usual name. If that is empty, the side counts as not applied, and for side A this
          // also keeps side B from running.
          side.work = side.name;
          searchUsualFontName(side.work, side.name);
          if (!side.name.empty()) {
            say("-- found something -- ");
            side.applied = true;
            const int found = side.selector.unselectIfPSNameDoesntContains(side.name);
            side.result = found;
            if (narrate) scope.Trace("-- selected %i pcs -- ", found);
            if (found == 1) scope.Trace("Selected by UsualName: \"%s\"", side.name);
            if (found >= 2) {
              say("-- more than one -- ");
              side.selector.set_2to0_FontSelection();
              say("-- select by name 1 -- ");
              // The probe sets the side's result anew: three fonts found by the usual name, of
              // which one passes this test, give 1, and none gives a failed side with 0.
              const int kept = cascade.Probe(side, Step::kIsNotIn, side.name, "Selected by Usual(Family)Name: \"%s\"");
              if (kept == 0) say("-- not found -- ");
              say("-- end of current search -- ");
            }
            say("-- end of found something -- ");
          }
          say("-- end of usual names -- ");
        },
        true);
  }

  // Choosing one font among several that are left: by the character widths when there are any, else by the names.
  // The first choice says what it found; the last resort only how it chose.
  const auto ChooseAmong = [&](int left, bool say_choice) {
    // Only side A is asked, as Merge has left the combined marks there. A negative result means
    // that no best font was found.
    if (widths.empty()) {
      scope.Trace("Find fonts by bestName.");
      const int best = selector_a.selectTheBestName(a.name, b.name, left);
      if (say_choice && best >= 0)
        scope.Trace("Selected by bestName (\"%s\" or \"%s\") from %d fonts", a.name, b.name, left);
      return best;
    }
    scope.Trace("Find fonts by charWiths.");
    const int best = selector_a.selectTheBestMean(kWidthUnits, widths);
    if (say_choice && best >= 0) scope.Trace("Selected by charWidths from %d fonts", left);
    return best;
  };

  // Choosing one font.
  int index = -1;
  int n = r;
  bool chosen = false;
  if (r >= 2) {
    index = ChooseAmong(r, true);
    chosen = index >= 0;
  }
  // A single font counts as chosen while index is still -1; its position is looked up near the
  // end, among the selected fonts.
  chosen = chosen || r == 1;
  if (!chosen) {
    // The document's own PostScript name comes before the cleaned one, which may be only the family's and match its
    // regular face: the cleaned name takes the style that was asked for, to be drawn by the renderer.
    std::string own_name;
    stripSubsetTag(baseName, own_name);
    for (const std::string* exact : {&b.name, &own_name, &a.work}) {
      // If cutting and replacing left the name as it was, the search is put off to the third
      // entry, so that a match there receives the style bits of the request.
      if (exact == &own_name && own_name == a.work) continue;
      index = selector_a.selectExactPSname(*exact);
      if (index >= 0 && selector_a.getFontInfo(index, chosenFamily, chosenFile, collectionIndex, font)) {
        style = static_cast<int>(font->getWesternStyle().getStyle());
        // The cleaned name may hit the regular face: when bold was asked for, the bold bit is
        // added to the style returned, although the font found is not bold.
        if (exact == &a.work) style |= wanted & kExactNameStyleBits;
        scope.Trace("exact: matchedFontStr = \"%s\", fontFileNameStr = \"%s\", ttcFontIndex = %i", chosenFamily,
                    chosenFile, collectionIndex);
        matchQuality = kExactPostScriptName;
        return index;
      }
    }
    index = -1;
  }
  if (!chosen) {
    scope.Trace("Find standard fonts 2.");
    // At this point the count is 0 or at least 2, since a single font would have been chosen
    // already.
    const int previous = r;
    cascade.a_.Reset();
    cascade.b_.Reset();
    const auto standard_two = [&](Side& side, bool contains_after_dot_free) {
      searchStandardFontName(side.work, side.standard);
      if (side.standard.empty()) return;
      side.work = side.standard;
      bool probe_contains = contains_after_dot_free;
      if (dotsToSpaces(side.work, side.name) > 0) {
        if (cascade.Probe(side, Step::kIsNotIn, side.name, "Selected by FamilyName: \"%s\"") >= 1) return;
        probe_contains = true;
      }
      if (!probe_contains) return;
      removeNameSeparators(side.work, side.name);
      cascade.Probe(side, Step::kContains, side.name, "Selected by FullPostName: \"%s\"");
    };
    // With fonts left over from before, a standard name without dots starts no search on side A,
    // so that it does not narrow them further. Side B searches in either case.
    standard_two(a, previous == 0);
    // Without a probe the marks of side A are still the earlier ones, so the earlier count must
    // stand for them in the merge.
    if (!a.applied) a.result = previous;
    if (cascade.two_names) standard_two(b, true);
    r = cascade.two_names || a.applied ? cascade.Merge() : previous;
    n = r;
    chosen = r == 1;
  }
  if (!chosen) {
    scope.Trace("Find simple fonts.");
    // The name searches are given up here, and the choice starts afresh from the basic fonts.
    selector_a.clearFontSelection();
    if (!strict) {
      // The widths can add fixed pitch to the request. The mask takes the bit up afterwards, so
      // that it counts even if the names had left it out.
      if (!widths.empty() && !(wanted & kWesternFixedPitch)) detectMonospaceWidths(widths, wanted);
      mask |= wanted & kWesternFixedPitch;
      if (!(wanted & kWesternCondensed)) mask &= ~kWesternCondensed;
      mask |= kWesternSerif | kWesternScript;
    }
    selector_a.selectBasicFontSet();
    n = selector_a.selectCorrectProperties(wanted, true, mask);
    // The basic fonts are selected again, but n stays 0, which makes the step below select by
    // properties from the whole list.
    if (n == 0) {
      selector_a.set_2to1_FontSelection();
    } else {
      // The struck fonts are turned off when a best one is to be picked, so that only basic fonts
      // with the right properties compete. The name goes first if a standard name is known, and
      // the widths decide if that yields nothing.
      if (n >= 2 && (!a.standard.empty() || !widths.empty())) selector_a.set_2to0_FontSelection();
      if (!a.standard.empty()) index = selector_a.selectTheBestName(a.name, b.name, n);
      if (index < 0 && !widths.empty()) index = selector_a.selectTheBestMean(kWidthUnits, widths);
      if (n == 1 || index >= 0) scope.Trace("Selected by simpleMatch from %i fonts", n);
    }
  }

  scope.Trace("Find first font.");
  // The symbol bit is dropped before the last selection and the grading, so a font is not turned
  // down there for lacking it.
  wanted &= ~kWesternSymbol;
  if (n == 0) {
    scope.Trace("Select by properties.");
    n = select_properties();
    if (n >= 2) index = ChooseAmong(n, false);
  }
  // A font picked by name or width must still have the wanted properties; if it has not, another
  // selected font that has them takes its place.
  bool grade = index >= 0 && selector_a.check_properties_in_selected(wanted, index);
  if (!grade) {
    index = selector_a.selectOneSelected_properties(wanted);
    grade = index >= 0;
  }
  if (grade) {
    // With one candidate the grade is kPropertiesFit at once; with more, the whole selection is
    // checked as well, and the grade drops if the properties do not hold for it.
    matchQuality =
        n > 1 && !selector_a.check_properties_in_selected(wanted, -1) ? kPropertiesNotAllFit : kPropertiesFit;
  } else {
    // No selected font has the wanted properties, so any selected one will do, at a lower grade.
    index = selector_a.selectOneSelected();
    if (index < 0) {
      scope.Trace("Not matched!");
      font = nullptr;
      matchQuality = kNotMatched;
      return -1;
    }
    matchQuality = kSingleSelected;
    if (n >= 2) {
      // The font pointer is valid only after getFontInfo has succeeded, so the order of the two
      // conditions matters. The selection is compared with the style of the font picked, not with
      // the request.
      const bool fits =
          selector_a.getFontInfo(index, chosenFamily, chosenFile, collectionIndex, font) &&
          selector_a.check_properties_in_selected(static_cast<int>(font->getWesternStyle().getStyle()), -1);
      matchQuality = fits ? kSingleSelected : kStyleMismatch;
    }
  }
  if (!selector_a.getFontInfo(index, chosenFamily, chosenFile, collectionIndex, font)) {
    matchQuality = kNotMatched;
    return -1;
  }
  // The style is that of the installed font itself; unlike in the exact-name search, no requested
  // bits are added.
  style = static_cast<int>(font->getWesternStyle().getStyle());
  scope.Trace("matchedFontStr = \"%s\", fontFileNameStr = \"%s\", ttcFontIndex = %i", chosenFamily, chosenFile,
              collectionIndex);
  return index;
}

}  // namespace velmora
