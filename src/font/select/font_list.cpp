/*
 * Reads the installed fonts into a table and keeps one mark per table position for each selection.
 * A selection borrows its list by pointer, so the list must outlive it, and mark i speaks of table
 * entry i. Two selectors, one per name of a document font, are combined here by copying or merging
 * marks, which needs equally long, non-empty selections; otherwise nothing changes and the count
 * returned is 0.
 */
#include "core/log_scope.h"
#include "font/select/font_selectors.h"
#include "font/sfnt/truetype_font.h"
#include "support/text.h"

namespace velmora {

int CollectionIndexOf(const font::TrueTypeFont& font) {
  const unsigned member = font.getFontIndexInTTC();
  return member == font::kPlainFontIndex ? 0 : static_cast<int>(member);
}

// A failed read leaves a list of length zero, so loops over count_ end at once and the null table
// is not touched.
SystemFontList::SystemFontList(int tableFilter) {
  if (Failed(GetSysFontInfoTable(table_, &count_, tableFilter))) {
    table_ = nullptr;
    count_ = 0;
  }
}

int SystemFontList::findFont(const std::string& name) const {
  const std::string wanted = ToAsciiLower(name);
  for (int i = 0; i < count_; ++i) {
    // The index and the font pointer are tested before the family is read, so entries without a
    // font are passed over; of several fonts of one family the lowest position wins.
    if (table_[i].index != -1 && table_[i].font && ToAsciiLower(table_[i].font->getFamily()) == wanted) return i;
  }
  return -1;
}

FontSelection::FontSelection(const FontList& fontList)
    : selection_(fontList.getFontTableLength(), 0), fontList_(&fontList) {}

// The copy shares the list but starts with marks of zero; assignment is what carries marks over.
FontSelection::FontSelection(const FontSelection& other)
    : selection_(other.fontList_->getFontTableLength(), 0), fontList_(other.fontList_) {}

FontSelection& FontSelection::operator=(const FontSelection& other) {
  // Lists are compared by address: two lists with equal contents still count as different, and the
  // throw comes before any mark changes.
  if (other.fontList_ != fontList_) throw IncompatibleFontSelectorsException();
  if (&other != this) selection_ = other.selection_;
  return *this;
}

bool FontSelection::IsUsable(int position) const {
  const SF_FONT* entry = fontList_->getFont(position);
  return entry->index != -1 && entry->font;
}

bool FontSelection::getFontInfo(int position, std::string& family, std::string& fileName, int& collectionIndex,
                                font::TrueTypeFont*& font) const {
  if (position < 0 || position >= size() || !IsUsable(position)) return false;
  font = fontList_->getFont(position)->font;
  family = font->getFamily();
  fileName = font->getFileName();
  collectionIndex = CollectionIndexOf(*font);
  return true;
}

void WesternFontSelector::clearFontSelection() { std::ranges::fill(selection_, kOff); }

int WesternFontSelector::CountSelected() const {
  return static_cast<int>(std::ranges::count(selection_, static_cast<int>(kSelected)));
}

int WesternFontSelector::copyFrom(const WesternFontSelector& other) {
  if (selection_.empty() || selection_.size() != other.selection_.size()) return 0;
  selection_ = other.selection_;
  return CountSelected();
}

int WesternFontSelector::synchronize(WesternFontSelector& other) {
  if (selection_.empty() || selection_.size() != other.selection_.size()) return 0;
  int count = 0;
  for (int i = 0; i < size(); ++i) {
    int& mine = selection_[i];
    int& theirs = other.selection_[i];
    // The order of the tests decides the merge: a font unusable on either side is off on both, and
    // kSelected beats kStruck, so a font struck here but selected there ends up selected on both
    // and is counted once.
    if (!IsUsable(i) || !other.IsUsable(i)) {
      mine = theirs = kOff;
    } else if (mine == kSelected || theirs == kSelected) {
      mine = theirs = kSelected;
      ++count;
    } else if (mine == kStruck || theirs == kStruck) {
      mine = theirs = kStruck;
    } else {
      mine = theirs = kOff;
    }
  }
  return count;
}

void WesternFontSelector::set_2to0_FontSelection() { std::ranges::replace(selection_, kStruck, kOff); }

void WesternFontSelector::set_2to1_FontSelection() {
  for (int i = 0; i < size(); ++i) {
    if (selection_[i] != kStruck) continue;
    selection_[i] = kSelected;
    if (LogEnabled() && IsUsable(i)) Trace(LogModule::kFont, "\t%i: %s", i, FontAt(i).getFamily());
  }
}

}  // namespace velmora
