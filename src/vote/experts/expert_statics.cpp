#include "vote/experts/expert_statics.h"

#include <cstdlib>

#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_exp.h"
#include "vote/link/link_expert.h"

namespace velmora {

namespace {

// The one block of the process. Users are serialised by the vote lock, so neither the pointer nor the block is
// guarded.
CVExpertStatics* g_statics = nullptr;

void ReleaseAtExit() { VoteFreeExpertStatics(); }

[[maybe_unused]] const bool kReleaseRegistered = [] {
  std::atexit(ReleaseAtExit);
  return true;
}();

}  // namespace

CVExpertStatics::CVExpertStatics()
    : linkExperts_(std::make_unique<CLinkExpArray>()),
      dictionaries_(std::make_unique<CSpellExp>()),
      accents_(std::make_unique<CAccentsTable>()) {}

CVExpertStatics::~CVExpertStatics() {
  linkExperts_->RemoveAll();
  dictionaries_->EmptyWordBuffer();
  accents_->RemoveAll();
  accents_.reset();
  dictionaries_.reset();
  linkExperts_.reset();
}

CVExpertStatics& CVExpertStatics::Get() {
  if (!g_statics) g_statics = new CVExpertStatics();  // a member that throws leaves the pointer null
  return *g_statics;
}

CVExpertStatics* CVExpertStatics::Existing() { return g_statics; }

void VoteFreeExperts() {
  if (g_statics) g_statics->LinkExperts().RemoveAll();
}

void VoteFreeExpertStatics() {
  delete g_statics;
  g_statics = nullptr;
}

}  // namespace velmora
