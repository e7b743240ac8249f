// The data that the experts of the voting layer share beyond one vote: the link experts of the differences met in
// the current vote, the dictionary set with its adaptive dictionary, and the per-language accents table. One block
// per process, made on first use. It has no lock: every entry into the voting layer runs under the library's vote
// lock, which serialises its users.
#pragma once

#include <memory>

namespace velmora {

class CLinkExpArray;
class CSpellExp;
class CAccentsTable;

class CVExpertStatics {
 public:
  // The block, made when there is none. When making a member throws, no block is kept.
  static CVExpertStatics& Get();
  // The block, or null when there is none; makes nothing.
  static CVExpertStatics* Existing();

  ~CVExpertStatics();
  CVExpertStatics(const CVExpertStatics&) = delete;
  CVExpertStatics& operator=(const CVExpertStatics&) = delete;

  CLinkExpArray& LinkExperts() { return *linkExperts_; }
  CSpellExp& Dictionaries() { return *dictionaries_; }
  CAccentsTable& Accents() { return *accents_; }

 private:
  CVExpertStatics();

  std::unique_ptr<CLinkExpArray> linkExperts_;
  std::unique_ptr<CSpellExp> dictionaries_;
  std::unique_ptr<CAccentsTable> accents_;
};

// Empties the link experts of the block, when there is one; the dictionaries and accents stay.
void VoteFreeExperts();
// Destroys the block, when there is one.
void VoteFreeExpertStatics();

}  // namespace velmora
