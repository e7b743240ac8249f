// Lines, words and characters.
#include <algorithm>

#include "geometry/rect.h"
#include "output/xml/schema/page_writer.h"
#include "output/xml/xml_settings.h"

namespace velmora {
namespace {

int WritingDirection(const LETTER& letter) { return letter.layout & POS_VERTICAL_MASK; }

// A zone says nothing but that it has no language, so that words must state theirs.
TextFormat ZoneFormat() {
  TextFormat format;
  format.flags = TextFormat::kLanguage;
  return format;
}

}  // namespace

// Gives one format per letter, in the same order; WriteWord relies on this to find a letter's
// format by its position. `store_` must already be that of these letters.
std::vector<TextFormat> HPAGEW3CXMLWriter::FormatsOf(LetterRun letters) const {
  std::vector<TextFormat> formats;
  for (const LETTER& letter : letters) formats.push_back(TextFormatFromLetter(letter, *store_, current_image_dpi_));
  return formats;
}

int HPAGEW3CXMLWriter::ConvertBaseline(int pixels, const LETTER& letter) const {
  // The baseline is a height for horizontal text and a horizontal position for vertical text, and
  // a turned image swaps the two. Vertical letters on a turned image therefore use Y again. The
  // choice matters when the two resolutions differ.
  return IsVertical(letter) != IsTurned() ? X(pixels) : Y(pixels);
}

void HPAGEW3CXMLWriter::WriteLines(LetterRun letters) {
  while (!letters.empty()) {
    // Letters without a code are dropped at the head, so that the first letter of a line, which
    // sets its direction, is a real one.
    if (letters.front().code == 0) {
      letters = letters.subspan(1);
      continue;
    }
    // A letter that runs in another direction closes the line, without counting in its box.
    LetterRun rest = letters;
    // TakeThrough shortens the run it is given, so it works on a copy: the line may still be cut
    // below, and `letters` must move on by the final length.
    LetterRun line = TakeThrough(rest, POS_LINE_END);
    const auto turn = std::ranges::find_if(
        line, [&](const LETTER& letter) { return WritingDirection(letter) != WritingDirection(line.front()); });
    const LetterRun straight(line.begin(), turn);
    line = line.first(std::min(straight.size() + 1, line.size()));
    letters = letters.subspan(line.size());

    const RECT box = BoundsOf(straight);
    const int baseline = ConvertBaseline(MeanBaseline(straight, false, box.bottom), line.front());
    WriteLine(line, Convert(box), baseline, DominantFormat(FormatsOf(line)), true);
  }
}

void HPAGEW3CXMLWriter::WriteLine(LetterRun line, const _LS_RECT& rect, int baseline, TextFormat format,
                                  bool line_element) {
  // The language is taken out of the line's format, which leaves it to the words to state.
  format.flags &= ~TextFormat::kLanguage;
  if (line_element) BeginLine(rect, baseline, format, format.Font());
  while (!line.empty()) {
    const LETTER& letter = line.front();
    // Leaders and tab-like spaces must be caught before the plain space test below, which would
    // write some of them as spaces.
    if (letter.code == u'\t' || LeaderOf(letter) || (IsSpace(letter) && letter.leaderKind == LEADER_TAB)) {
      WriteTabulatorNode(X(letter.left), LeaderOf(letter));
    } else if (IsSpace(letter)) {
      WriteSpaceNode(X(letter.width));
    } else if (IsLineBreak(letter)) {
      WriteNewLineNode(true, true);
    } else if (letter.code != 0) {
      WriteWord(TakeThrough(line, POS_WORD_END), format);
      // TakeThrough has already moved `line` past the word, so the step at the end of the loop
      // would lose a letter.
      continue;
    }
    line = line.subspan(1);
  }
  if (line_element) EndLine();
}

void HPAGEW3CXMLWriter::WriteWord(LetterRun word, const TextFormat& line_format) {
  // The line has a vote too, so that a short word does not break away from it on a tie.
  std::vector<TextFormat> formats = FormatsOf(word);
  // In a word of two letters with different formats, this third vote can settle the matter. It
  // goes last, so that the formats before it still match the letters by index.
  formats.push_back(line_format);
  TextFormat format = DominantFormat(formats), parent = line_format;
  parent.Inherit(ZoneFormat());
  // The word states what differs from its line. After BeginWord the inherited part is put back,
  // because the characters below are compared with the complete format.
  format.RemoveInherited(parent);
  BeginWord(Convert(BoundsOf(word)), format, format.Font());
  format.Inherit(parent);

  const bool by_characters = sts_xml_InsertCharacters != 0;
  const TextFormat* previous = nullptr;
  bool run_open = false;
  for (LetterRun rest = word; !rest.empty();) {
    // The letters already taken give the index: with 5 in the word and 3 left it is 2. It must be
    // read before TakeOneCharacter shortens `rest`.
    const TextFormat& own = formats[word.size() - rest.size()];
    const LetterRun character = TakeOneCharacter(rest);
    if (character.front().code == 0) continue;
    TextFormat change = own;
    // A new run starts where the format changes against the character before, not wherever it
    // differs from the word, so equal neighbours share one run.
    change.RemoveInherited(previous ? *previous : format);
    if (change.StatesAnything()) {
      // The exchange marks a run as open and tells whether one was open before, which has to be
      // closed first.
      if (std::exchange(run_open, true)) EndTextRun();
      // Runs stand side by side in the word, so each states all that differs from the word, and what it takes back.
      TextFormat run = own;
      run.RemoveInherited(format);
      run.flags |= change.flags;
      BeginTextRun(run, run.Font());
    }
    // The pointer stays valid because `formats` no longer grows once the loop has begun.
    previous = &own;
    by_characters ? WriteChar(character) : WriteOcrText(CodesOf(character));
  }
  if (run_open) EndTextRun();
  EndWord();
}

void HPAGEW3CXMLWriter::WriteChar(LetterRun character) {
  // A character can consist of several letters. The first gives box, confidence and alternatives;
  // the last tells whether the line ends here and supplies the layout flags.
  const LETTER &first = character.front(), &last = character.back();
  _LS_LETTER record = {.box = Convert(Box(first)), .confidence = first.uncertainty};
  if (EndsLine(last)) record.flags |= _LS_LETTER::kOriginalBreak;
  std::u16string text = CodesOf(character);
  if (HasInfo(first, CHARINFO_HYPHENATION)) {
    // A hyphenation mark is written as a plain hyphen whatever its code, with a flag to show that
    // it is optional.
    text = u"-";
    record.flags |= _LS_LETTER::kOptionalHyphen;
  } else if (IsSpace(first)) {
    text = u" ";
  } else if (first.cntChoices) {
    // Hyphens and spaces never get here, so they carry no alternatives. The offset counts into the
    // store's choice string, which WriteAlternatives reads.
    record.alternative_count = first.cntChoices;
    record.alternatives = first.choiceOffset;
  }
  WriteOneChar(sts_xml_InsertCharacters, text, record, store_->ChoiceStr(), last.layout, first.charInfo);
}

}  // namespace velmora
