// Engine results from and to letter containers.
#include <velmora/languages.h>

#include <algorithm>
#include <array>
#include <string>

#include "page/letters/letter_store.h"
#include "support/text.h"
#include "text/languages/language_table.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// The names of the recognition modules, by RECOGNITIONMODULE value.
constexpr std::array<const char*, kEngineCount> kModuleNames = {
    "auto",   "lumeq",  "sumbrak", "dot", "bar",    "omr",   "hnr",   "yod",    "braille",
    "matrix", "Tessiv", "ulto2w",  "tnd", "ulto3w", "asian", "zelto", "aspose", "arabic"};

constexpr const char* kUnknownName = "unknown";
constexpr const char* kVotedPrefix = "voted:";
constexpr const char* kUnknownLanguageName = "?????";

// The letter bits that the first of several letters of one object keeps; the last gets back the low six.
constexpr uint16_t kFirstOfSeveralKeeps = 0xFFC0;
// Together with the mask above it covers all sixteen layout bits, so none is lost when one object
// is written as several letters.
constexpr uint16_t kLastOfSeveralGetsBack = 0x003F;

// A change of the ligature agent alone, which only takes the other engine's finer objects for the same text, does not
// count as a change of the word.
constexpr uint32_t kLigatureAgentMark = 0x200;

// Never gives null: a language without a row or without a name yields the unknown name, so callers
// can build strings from the result directly.
const char* EnglishName(int language) {
  const LANGUAGE_INFO* row = GetLanguageRow(language);
  return row && row->english_name ? row->english_name : kUnknownName;
}

// The winner's name, then "+" and the names of every other counted entry in order, then "+unknown".
template <size_t N, class NameOf>
std::string HistogramName(const std::array<int, N>& counts, int winner, int unknown, NameOf nameOf) {
  // Without a winner the other counted entries are not listed at all. Otherwise, with winner 1,
  // counts of 5 at 1 and 2 at 3, and one unknown, the module names give "lumeq+dot+unknown".
  if (winner < 0) return kUnknownName;
  std::string name = nameOf(winner);
  for (int k = 0; k < static_cast<int>(N); ++k)
    if (k != winner && counts[static_cast<size_t>(k)] > 0) name.append("+").append(nameOf(k));
  if (unknown > 0) name.append("+").append(kUnknownName);
  return name;
}

bool HasChoice(const CLetterCont& out, const LETTER& letter, std::u16string_view text) {
  for (const std::u16string_view choice : out.Choices(letter))
    if (choice == text) return true;
  return false;
}

// The letter's choice fields must already refer to out's storage, because the search for a
// duplicate reads the choices through them.
void AddChoiceOnce(CLetterCont& out, LETTER& letter, std::u16string_view text) {
  if (!HasChoice(out, letter, text)) out.insertAltern(CLetterCont::Alternatives::kChoices, letter, 255, text);
}

}  // namespace

const char* ModuleShortName(int module) {
  return module >= 0 && module < kEngineCount ? kModuleNames[static_cast<size_t>(module)] : kUnknownName;
}

// A null name counts as empty, and the first language whose name matches wins, whatever the case.
// A name joined with "+" is compared as a whole, so it ends as English unless a row bears exactly
// that name.
int CVoteRes::getLanguageID(const char* name) {
  const std::string_view wanted = name ? name : "";
  for (int language = 0; language < LANG_SIZE; ++language)
    if (EqualsNoCase(EnglishName(language), wanted)) return language;
  return wanted == kUnknownLanguageName ? LANG_NO : LANG_ENG;
}

int CVoteRes::readLetters(const CLetterCont& cont) {
  SetImageName(nullptr);
  if (cont.Empty()) {
    SetEngine(kUnknownName);
    SetLanguage(kUnknownName);
    return count_;
  }
  std::array<int, LANG_SIZE> languages{};
  std::array<int, kEngineCount> modules{};
  int unknownLanguages = 0;
  int unknownModules = 0;
  bool voted = false;
  ReserveObjects(cont.Count());
  for (const LETTER& letter : cont) {
    Append(letter, cont, kVoteReadClear, 0);
    // The unsigned cast turns a negative value into a large one, so the single upper bound keeps
    // the index inside the array.
    const auto language = static_cast<uint16_t>(letter.language);
    if (language < LANG_SIZE) {
      ++languages[language];
    } else {
      ++unknownLanguages;
    }
    const auto module = static_cast<unsigned>((letter.charInfo & CHARINFO_MODULE_MASK) >> CHARINFO_MODULE_SHIFT);
    if (module < kEngineCount) {
      ++modules[module];
    } else {
      ++unknownModules;
    }
    voted |= (letter.charInfo & kVoteFromVote) != 0;
  }

  // A language must outnumber the letters of unknown languages; a tie keeps the lower value.
  int language = -1;
  // Starting from the unknown count sets the bar: with 3 unknown letters a language with 3 stays
  // out and one with 4 wins.
  int languageCount = unknownLanguages;
  for (int k = 0; k < LANG_SIZE; ++k)
    if (languages[static_cast<size_t>(k)] > languageCount) {
      language = k;
      languageCount = languages[static_cast<size_t>(k)];
    }
  SetLanguage(HistogramName(languages, language, unknownLanguages, EnglishName).c_str());

  // Unknown modules compete with entry 0 alone; any later entry only has to beat the count kept so
  // far. With 2 letters of module 0, 5 unknown and 1 of module 1, module 1 wins.
  int module = modules[0] > unknownModules ? 0 : -1;
  int moduleCount = module == 0 ? modules[0] : 0;
  for (int k = 1; k < kEngineCount; ++k)
    if (modules[static_cast<size_t>(k)] > moduleCount) {
      module = k;
      moduleCount = modules[static_cast<size_t>(k)];
    }
  // One letter that carries the vote bit is enough for the prefix.
  std::string engine = voted ? kVotedPrefix : "";
  engine += HistogramName(modules, module, unknownModules, [](int k) { return std::string(ModuleShortName(k)); });
  SetEngine(engine.c_str());
  return count_;
}

int CVoteRes::write2Letters(CLetterCont* out, bool markChanged) const {
  // Fonts, colours and extensions are read from each object's source further down, so out must not
  // be a container that serves as such a source.
  out->Free();
  if (count_ == 0) return 0;
  int wordStart = 0;
  bool changed = false;
  for (int i = 0; i < count_; ++i) {
    const CVoteObj& obj = objects_[i];
    const std::u16string_view text = GetObjText(i);
    LETTER letter = obj.letter;
    letter.code = text.empty() ? 0 : text[0];
    // The choices are collected anew in out, so the count and offset that belong to the source
    // container must go first.
    letter.cntChoices = 0;
    letter.choiceOffset = 0;
    if (markChanged && (obj.changeMark & ~kLigatureAgentMark) != 0) {
      letter.charInfo |= kVoteFromVote;
      changed = true;
    }
    if (text.size() == 1) {
      for (int which = 0; which < 2; ++which) {
        std::u16string_view reading = obj.Reading(which);
        // A reading ends at its first null character; without one, find gives npos and substr
        // keeps the whole.
        reading = reading.substr(0, reading.find(u'\0'));
        if (obj.HasReading(which) && reading.find(CODE_REJECTED) == std::u16string_view::npos)
          AddChoiceOnce(*out, letter, reading);
      }
    }
    // The bound comes from the untouched object, since the copy's count was reset above. The
    // engines' readings went in first, so a choice equal to one of them is dropped.
    for (int k = 0; k < obj.letter.cntChoices; ++k) {
      int length = 0;
      const char16_t* choice = obj.Choice(&length, k);
      if (choice) AddChoiceOnce(*out, letter, {choice, static_cast<size_t>(length)});
    }
    if (letter.code != CODE_SPACE) {
      letter.cntSuggestions = 0;
      letter.suggestionOffset = 0;
    }
    // The old index is meaningful only in the source container, so it is cleared even when there
    // is no source to fetch the face from.
    letter.fontFace = 0;
    if (obj.letter.fontFace != 0 && obj.source) out->AddFontFace(letter, obj.source->GetFontFace(obj.letter), true);
    letter.fgColour = letter.bgColour = 0;
    if (obj.letter.fgColour != 0 && obj.source) out->AddFGColour(letter, obj.source->GetColour(obj.letter.fgColour));
    if (obj.letter.bgColour != 0 && obj.source) out->AddBGColour(letter, obj.source->GetColour(obj.letter.bgColour));
    if (obj.letter.ext != 0) {
      letter.ext = 0;
      if (obj.source) out->CreateExt(letter) = obj.source->GetExt(obj.letter);
    }
    // With three characters and layout 0x0045, the first two letters get 0x0040 and the last
    // 0x0045. Flags in the low six bits thus take effect only once the whole text is written.
    if (text.size() > 1) {
      const uint16_t flags = obj.letter.layout;
      letter.layout = static_cast<uint16_t>(flags & kFirstOfSeveralKeeps);
      out->AddLetter(letter);
      // The extension, choices and suggestions stay with the first letter; the copies that follow
      // must not refer to the same entries.
      letter.ext = 0;
      letter.cntChoices = 0;
      letter.choiceOffset = 0;
      letter.cntSuggestions = 0;
      letter.suggestionOffset = 0;
      for (size_t k = 1; k < text.size(); ++k) {
        letter.code = text[k];
        if (k + 1 == text.size())
          letter.layout = static_cast<uint16_t>(letter.layout | (flags & kLastOfSeveralGetsBack));
        if (k + 1 < text.size()) out->AddLetter(letter);
      }
    }
    // Adds a single letter as well as the last of several, which the loop above leaves out.
    out->AddLetter(letter);
    if (letter.layout & kVoteWordEnd) {
      if (changed) {
        // Spaces before the word are passed over, so only the letters from its first non-space on
        // become suspect and lose their dictionary bit.
        int k = wordStart;
        while (k < out->Count() && (*out)[k].code == CODE_SPACE) ++k;
        for (; k < out->Count(); ++k) {
          LETTER& marked = (*out)[k];
          marked.uncertainty |= UNC_SUSPECT;
          marked.charInfo &= ~CHARINFO_IN_DICTIONARY;
        }
      }
      // Counted in written letters, not in objects, because one object may have produced several.
      wordStart = out->Count();
      changed = false;
    }
  }
  // The early return for an empty result guarantees a last letter here, as each object writes at
  // least one, even when its text is empty.
  out->Last().layout |= kVoteLastLetter;
  return out->Count();
}

}  // namespace velmora
