/*
 * Reads and writes the flag words of a page, by bit number or by mask. The bit setters go through
 * SetBits, which holds the page's lock, while the getters read the atomic words without it. Only
 * page flags and preprocessing flags mark the page as changed, and only when a bit really took a
 * new value.
 */
#include "core/settings/keys/pdf.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// A host may pass any number; it counts modulo 32.
template <class Flag>
constexpr uint32_t MaskOf(Flag flag) {
  // The modulo keeps the shift below the width of the word, beyond which it is undefined. Flag 33
  // gives mask 2, as flag 1 does.
  return 1u << (static_cast<unsigned>(flag) % 32);
}

// Tells whether the word changed.
bool SetBits(const CPage& page, FlagWord& word, uint32_t mask, uint32_t value) {
  const PageLock lock(page);
  // Set returns the former word, so the XOR shows where it differed from the value, and the mask
  // drops bits that were not asked for. Former 6 with mask 2 and value 2 gives 4, then 0: no
  // change.
  return ((word.Set(mask, value) ^ value) & mask) != 0;
}

template <class Flag>
bool SetBit(const CPage& page, FlagWord& word, Flag flag, bool on) {
  return SetBits(page, word, MaskOf(flag), on ? MaskOf(flag) : 0);
}

}  // namespace

void CPage::SetPageFlag(PageFlag flag, bool on) {
  if (SetBit(*this, state_->page_flags, flag, on)) OnPageChanged();
}
bool CPage::GetPageFlag(PageFlag flag) const { return state_->page_flags.Get(MaskOf(flag)); }

void CPage::SetMoreFlag(MoreFlag flag, bool on) { SetBit(*this, state_->more_flags, flag, on); }
bool CPage::GetMoreFlag(MoreFlag flag) const { return state_->more_flags.Get(MaskOf(flag)); }

void CPage::SetSFlags(SerializationFlag flag, bool on) { SetBit(*this, state_->serialization_flags, flag, on); }
bool CPage::GetSFlags(SerializationFlag flag) const { return state_->serialization_flags.Get(MaskOf(flag)); }

void CPage::SetDataStreamFlag(StreamFlag flag, bool on) { SetBit(*this, state_->stream.flags, flag, on); }
bool CPage::GetDataStreamFlag(StreamFlag flag) const { return state_->stream.flags.Get(MaskOf(flag)); }

void CPage::SetPreprocFlags(uint32_t mask, uint32_t value) {
  if (SetBits(*this, state_->preproc_flags, mask, value)) OnPageChanged();
}
uint32_t CPage::GetPreprocFlags(uint32_t mask) const { return state_->preproc_flags.Get(mask); }

// Const because it only does bookkeeping on the page. Returns the former word, not the new one.
uint32_t CPage::SetChanged(uint32_t mask, uint32_t value) const {
  const PageLock lock(*this);
  return state_->parts.changed.Set(mask, value);
}
uint32_t CPage::GetChanged(uint32_t mask) const { return state_->parts.changed.Get(mask); }
// A set bit means that the part has not been loaded yet.
uint32_t CPage::GetLoaded(uint32_t mask) const { return state_->parts.not_loaded.Get(mask); }
void CPage::OnPageChanged() { SetChanged(Changed::kPage, Changed::kPage); }

void CPage::SetUnUs1(uint16_t value) { state_->unus1 = value != 0; }
bool CPage::GetUnUs1() const { return state_->unus1; }

bool CPage::ImgProtected() const { return GetPreprocFlags(Preproc::kImageProtected); }
bool CPage::TxtProtected() const { return GetPreprocFlags(Preproc::kTextProtected) && sts_ImfPDFEnableExtract; }

}  // namespace velmora
