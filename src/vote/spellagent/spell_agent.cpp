/*
 * Conducts one vote over two or three readings of the same text: it binds the results and their
 * alignments to the agent, walks the words of A, then reviews what stayed unmatched in A and in B.
 * The working fields are shared by all these steps, so setUp must run before the word loop. C is
 * optional throughout.
 */
#include "vote/spellagent/spell_agent.h"

#include <velmora/languages.h>

#include <algorithm>

#include "image/image.h"
#include "page/page.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"

namespace velmora {

using namespace spellagent;

namespace {

// Cyrillic languages: Serbian, Macedonian, Moldavian, Bulgarian, Belarusian, Ukrainian, Russian, Chechen, Kabardian.
constexpr int kFirstCyrillicLanguage = 30;
constexpr int kLastCyrillicLanguage = 38;

// Only the value 1 counts as enabled; a null table enables nothing.
bool languageEnabled(const int* enabled, int lang) { return enabled != nullptr && enabled[lang] == 1; }

}  // namespace

CVAgentSpell::CVAgentSpell() : CVoteAgent(kName) {}

CVAgentSpell::~CVAgentSpell() = default;

CVoteAgent* CVAgentSpell::Create() { return new CVAgentSpell(); }

int CVAgentSpell::objectionCount() const { return GetObjectionCount(); }

const CVObjection& CVAgentSpell::objectionAt(int k) const { return Objections()[k]; }

bool CVAgentSpell::setUp(CVSynchManager* synchs) {
  syncAB_ = synchs->getSynch(a_, b_, 0);
  // Without C the alignments become null and the sides empty, so nothing from an earlier call
  // remains.
  syncAC_ = c_ ? synchs->getSynch(a_, c_, 0) : nullptr;
  syncBC_ = c_ ? synchs->getSynch(b_, c_, 0) : nullptr;
  const CVoteRes* other = nullptr;
  ab_ = Side(syncAB_->GetArray(a_, &other));
  ba_ = Side(syncAB_->GetArray(b_, &other));
  ac_ = syncAC_ ? Side(syncAC_->GetArray(a_, &other)) : Side();
  ca_ = syncAC_ ? Side(syncAC_->GetArray(c_, &other)) : Side();
  bcB_ = syncBC_ ? Side(syncBC_->GetArray(b_, &other)) : Side();
  bcC_ = syncBC_ ? Side(syncBC_->GetArray(c_, &other)) : Side();

  countA_ = count(*a_);
  countB_ = count(*b_);
  countC_ = c_ ? count(*c_) : 0;
  page_ = a_->GetPage();
  // Zero stays in place when there is no page or no OCR image.
  resolutionX_ = resolutionY_ = 0;
  imageHeight_ = 0;
  if (page_) {
    if (CImage* image = page_->GetImage(II_OCR)) {
      SIZE resolution = image->GetResolution();
      resolutionX_ = resolution.cx;
      resolutionY_ = resolution.cy;
      imageHeight_ = image->Height();
    }
  }
  replaced_.clear();
  // Room for half of A's objects: 9 objects reserve 4, and a single one still reserves 1.
  replaced_.reserve(static_cast<size_t>(std::max(1, countA_ / 2)));
  handledB_.clear();

  const int* enabled = page_ ? page_->GetEnabledLanguages() : nullptr;
  cyrillic_ = false;
  for (int lang = kFirstCyrillicLanguage; lang <= kLastCyrillicLanguage; ++lang)
    cyrillic_ = cyrillic_ || languageEnabled(enabled, lang);
  greek_ = languageEnabled(enabled, LANG_GRE);
  vietnamese_ = languageEnabled(enabled, LANG_VIE);
  return true;
}

bool CVAgentSpell::Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  SetResults(a, b, c);
  if (!a || !b || !synchs) return true;
  if (count(*b) == 0) return true;
  // An empty A takes over B's content and engine directly, with no objections, and the alignments
  // are never requested.
  if (count(*a) == 0) {
    *a = *b;
    a->SetEngine(b->GetEngine());
    return true;
  }
  setUp(synchs);
  CVChrExpert chr;
  CVSpellExpert spell(*a, true);
  runWordLoop(spell, chr);
  ReviewUnmatchedFirst(*syncAB_);
  ReviewUnmatchedSecond(*syncAB_, spell);
  // Must follow the word loop and both reviews, since it empties the lists of replaced objects and
  // examined runs.
  releaseWorkingArrays();
  OrderInsertions();
  return true;
}

void CVAgentSpell::releaseWorkingArrays() {
  replaced_.clear();
  replaced_.shrink_to_fit();
  handledB_.clear();
  handledB_.shrink_to_fit();
}

}  // namespace velmora
