// Ties a page's letters to the text lines of its forms.
#include "geometry/rect.h"
#include "page/form/form_page.h"
#include "page/form/rich_text.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kBaseLineTolerance = 5;  // pixels
// Characters that PutInOrder drops when they sit off the base line; others set a new base line.
constexpr std::u16string_view kStrayMarks = u" ,-./:";

// ---- Recognised letters ----

// The line that covers most of the letter, and among equals the smallest.
const CXFTextLineObject* BestLineFor(const LETTER& letter, std::span<CXFTextLineObject* const> lines) {
  const CXFTextLineObject* best = nullptr;
  int64_t best_overlap = 0, best_area = INT64_MAX;
  for (const CXFTextLineObject* line : lines) {
    const RECT box = line->VisibleBox();
    // The letter's centre, as a rectangle without size, must lie in the visible part of the line.
    if (!Inside(box, RectOfSize({0, 0}, Center(Box(letter))))) continue;
    // A space must also end within the line, or it would count for a line that it reaches beyond.
    if (IsSpace(letter) && Right(letter) > box.right) continue;
    // One pixel more to the right and below, so that the line's last column and row count as
    // covered.
    const int64_t overlap = Area(Intersection({box.left, box.top, box.right + 1, box.bottom + 1}, Box(letter)));
    // With equal overlaps of 200, a line of area 4000 beats one of 6000 in either order. If the
    // areas are equal too, the earlier line stays.
    if (overlap < best_overlap || (overlap == best_overlap && Area(box) >= best_area)) continue;
    best = line;
    best_overlap = overlap;
    best_area = Area(box);
  }
  return best;
}

// Letters that came out of order were read as several lines; punctuation off the base line belongs to another one.
void PutInOrder(std::vector<LETTER>& letters) {
  // Letters already in order keep their punctuation, wherever it sits. An empty list also ends
  // here, which the access to the first letter below relies on.
  if (std::ranges::is_sorted(letters, {}, &LETTER::left)) return;
  std::ranges::stable_sort(letters, {}, &LETTER::left);
  int base_line = letters.front().baseLine;
  std::vector<LETTER> kept;
  for (const LETTER& letter : letters) {
    if (std::abs(letter.baseLine - base_line) > kBaseLineTolerance) {
      if (kStrayMarks.find(letter.code) != kStrayMarks.npos) continue;
      base_line = letter.baseLine;
    }
    kept.push_back(letter);
  }
  letters = std::move(kept);
}

// ---- Letters from rich text ----

uint16_t FaceOf(uint32_t font) {
  constexpr uint16_t kFaces[] = {STY_SANS_SERIF | STY_MONOSPACED, STY_SERIF | STY_MONOSPACED,
                                 STY_SANS_SERIF | STY_PROPORTIONAL, STY_SERIF | STY_PROPORTIONAL};
  return kFaces[font < std::size(kFaces) ? font : 0];
}

// Replaces all attributes and keeps the face, while a font code replaces the face and keeps the
// attributes. The two codes may therefore come in either order.
void SetAttributes(LETTER& letter, uint32_t attributes) {
  letter.style &= STY_FACE_MASK;
  SetStyle(letter, attributes & kTextBold ? STY_BOLD : STY_NORMAL);
  SetStyle(letter, attributes & kTextItalic ? STY_ITALIC : STY_UPRIGHT);
  SetStyle(letter, STY_UNDERLINE, attributes & kTextUnderline);
  SetStyle(letter, STY_ENGINE_MARK_A, attributes & kTextFourthAttribute);
}

// Capitals reach about three quarters of the font size above the base line.
uint16_t TextSizeOf(int64_t points, const CXFFormPage& page) {
  // For 12 points at 300 pixels per inch: 3600 plus 48 for rounding, divided by 95, gives 38,
  // where the full font size is 50 pixels.
  return LetterCoordinate((points * page.data.resolution.cy + 48) / 95);
}

// A code changes the running letter, so it holds for the characters after it until another of its
// kind. Characters themselves change nothing here.
void ApplyCode(const RichTextItem& item, CXFFormPage& page, LETTER& letter) {
  switch (item.code) {
    case RichTextCode::kAttributes: SetAttributes(letter, item.value); break;
    case RichTextCode::kFont: letter.style = (letter.style & ~STY_FACE_MASK) | FaceOf(item.value); break;
    case RichTextCode::kSize: letter.textSize = TextSizeOf(item.value, page); break;
    case RichTextCode::kColor: page.letters->AddFGColour(letter, item.value); break;
    default: break;
  }
}

// The box of a line's character, when all are equally wide.
RECT CharacterBox(const CXFTextLineObject& line, int position) {
  const RECT& box = line.text_box;
  const int left = box.left + static_cast<int>(int64_t{position} * Width(box) / line.character_count);
  return {left, box.top, left + Width(box) / line.character_count, box.bottom};
}

// Null unless the letter's zone is a form with a page and its cell index names a text line there.
CXFTextLineObject* LineOf(const LETTER& letter, const CPage& page) {
  const CZone* zone = page.OCRZone(letter.zone);
  if (!zone || zone->type != ZT_FORM || !zone->formPage) return nullptr;
  CXFFormObject* object = zone->formPage->Object(letter.cellIndex);
  return object ? object->As<CXFTextLineObject>() : nullptr;
}

}  // namespace

LETTER CXFTextObject::LetterTemplate(CXFFormPage& page) const {
  LETTER letter = MakeLetter(0);
  letter.textSize = TextSizeOf(text.font_size, page);
  letter.zone = static_cast<uint16_t>(page.letter_zone);
  // The face comes first, as SetAttributes keeps nothing else of the style.
  letter.style = FaceOf(text.font);
  SetAttributes(letter, text.attributes);
  page.letters->AddFGColour(letter, text.color);
  page.letters->AddBGColour(letter, appearance.back_color);
  return letter;
}

void CXFTextObject::OnAssignLetters(CXFFormPage& page, LetterAssignment mode) {
  if (!IsPrinted()) return;
  if (mode == LetterAssignment::kRecognised) return CollectLineLetters(page);
  LayOutLetters(page, false);
}

bool CXFTextObject::OnSynchLetters(CXFFormPage& page) { return IsPrinted() && AddMissingDashLetters(page); }

// Appends sorted copies of each line's letters to the store. The originals get cell index 0, by
// which AssignLettersToTextLines later removes them.
void CXFTextObject::CollectLineLetters(CXFFormPage& page) const {
  CLetterCont& store = *page.letters;
  for (const CXFTextLineObject* line : TextLines()) {
    std::vector<LETTER> own;
    for (LETTER& letter : store) {
      if (letter.zone != page.letter_zone || letter.cellIndex != line->index) continue;
      own.push_back(letter);
      letter.cellIndex = 0;
    }
    // A line that read nothing gets no line end: one would mark or add a space after another line's letters.
    if (own.empty()) continue;
    PutInOrder(own);
    // Added after the walk over the store, which must not grow while it is being iterated.
    for (const LETTER& letter : own) store.AddLetter(letter);
    store.AddLineEnd();
    // A space added as line end would otherwise have no line and be removed with the loose
    // letters.
    store.Last().cellIndex = line->index;
  }
}

// Spreads one text over the lines: ABCDE on lines of 3 and 2 characters gives ABC and DE. The
// position in the text and the current style carry over from line to line.
void CXFTextObject::LayOutLetters(CXFFormPage& page, bool only_missing) const {
  CLetterCont& store = *page.letters;
  const std::vector<RichTextItem> items = ParseRichText(rich_text);
  auto item = items.begin();
  LETTER letter = LetterTemplate(page);
  for (CXFTextLineObject* line : TextLines()) {
    if (!only_missing) line->first_letter = line->letter_end = CXFTextLineObject::kNoLetter;
    const int first = store.Count();
    for (int position = 0; position < line->character_count && item != items.end(); ++item) {
      ApplyCode(*item, page, letter);
      if (item->code != RichTextCode::kCharacter) continue;
      SetBox(letter, CharacterBox(*line, position++));
      // The character is already counted and used up here, so that a line which has its letters
      // does not hand its text on to the next one.
      if (line->HasLetters()) continue;
      letter.code = static_cast<char16_t>(item->value);
      letter.baseLine = LetterCoordinate(int64_t{line->rect.top} + text.first_line_offset);
      letter.cellIndex = line->index;
      // A space closes the word before it, but not when it opens the line: the last stored letter
      // then belongs elsewhere.
      if (IsSpace(letter) && store.Count() > first) SetLayout(store.Last(), POS_WORD_END);
      store.AddLetter(letter);
    }
    // Each line's range starts at its own first letter, so that the lines of one text do not overlap.
    if (store.Count() == first) continue;
    line->first_letter = first;
    // One past the last letter: five letters added to a store of 40 give 40 to 45.
    line->letter_end = store.Count();
  }
}

// Applies to text in a comb that begins with a dash and has a one-character line without letters.
// The layout then fills every line that lacks letters. True tells the caller that the store has
// changed.
bool CXFTextObject::AddMissingDashLetters(CXFFormPage& page) const {
  const auto is_missing = [](const CXFTextLineObject* line) {
    return !line->HasLetters() && line->character_count == 1;
  };
  if (!parent.Is(OT_COMB) || !PlainText().starts_with('-') || std::ranges::none_of(TextLines(), is_missing)) {
    return false;
  }
  LayOutLetters(page, true);
  return true;
}

void CXFFormPage::ResetTextLineLinks() {
  for (CXFTextLineObject* line : ObjectsOf<CXFTextLineObject>()) line->first_letter = CXFTextLineObject::kNoLetter;
}

// Recognised letters go in three steps: each loose one gets its best line, the text objects append
// ordered copies, and whatever is loose afterwards is erased. That takes the originals and the
// letters no line claimed, but leaves other zones alone. In the other mode the objects lay out
// their own text and nothing is erased.
void CXFFormPage::AssignLettersToTextLines(LetterAssignment mode) {
  if (!letters) return;
  const auto is_loose = [&](const LETTER& letter) { return letter.zone == letter_zone && letter.cellIndex == 0; };
  if (mode == LetterAssignment::kRecognised) {
    std::vector<CXFTextLineObject*> lines = ObjectsOf<CXFTextLineObject>();
    std::erase_if(lines, [](const CXFTextLineObject* line) {
      return line->character_count == 0 || !(line->parent.Is(OT_REGTEXT) || line->parent.Is(OT_CIRTEXT));
    });
    for (LETTER& letter : *letters) {
      const CXFTextLineObject* line = is_loose(letter) ? BestLineFor(letter, lines) : nullptr;
      if (!line) continue;
      letter.cellIndex = line->index;
      // CollectLineLetters sets the line ends anew, after sorting.
      ClearLayout(letter, POS_LINE_END);
    }
  }
  for (const auto& object : objects_) object->OnAssignLetters(*this, mode);
  if (mode != LetterAssignment::kRecognised) return;
  std::vector<LETTER> all = letters->Detach();
  std::erase_if(all, is_loose);
  letters->Attach(std::move(all));
}

bool CXFFormPage::VisitObjects() {
  if (!letters) return false;
  bool added = false;
  // Not short-circuited: every object gets its turn even after one has added letters.
  for (const auto& object : objects_) added |= object->OnSynchLetters(*this);
  return added;
}

// Derives the ranges from the store's order: letters 3, 4 and 5 of a line give 3 to 6. If a line's
// letters lie in separate runs, the last run counts. Lines without letters are not touched and
// keep an old range unless ResetTextLineLinks ran before.
void SynchTextLineLetterBounds(CPage& page) {
  const CXFTextLineObject* previous = nullptr;
  for (int i = 0; const LETTER& letter : page.GetLetters()) {
    CXFTextLineObject* line = LineOf(letter, page);
    if (line && line != previous) line->first_letter = i;
    ++i;
    if (line) line->letter_end = i;
    previous = line;
  }
}

}  // namespace velmora
