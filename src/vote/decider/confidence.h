// The confidence of the voted result: every object of the rated result gets a value by how well the other results
// agree with it, 0 when they agree, rising in steps of 10 to 90 for no agreement. The linked objects of the other
// results are rated alongside.
#pragma once

#include <cstdint>

namespace velmora {

class CVoteRes;
class CVoteSync;
class CVSynchManager;

// Agreement levels of CompareLinkedCodes and the rating rules.
enum LinkAgreement : int {
  kAgreeNoLink = -1,
  kAgreeNone = 0,
  kAgreePartly = 1,
  kAgreeAlmost = 2,  // only O-like characters differ, or a single character is found in the other text
  kAgreeAll = 3,
  kAgreeBothAlmost = 4,  // two links that both reach kAgreeAlmost
};

// A is the rated result; C may be null.
void SetConfidenceLevel(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c);
// The rated result is `rated` (the synchronisations may hold it second), or the first result of syncAB.
void SetConfidenceForTwoEngines(CVoteSync* syncAB, const CVoteRes* rated = nullptr);
void SetConfidenceForThreeEngines(CVoteSync* syncAB, CVoteSync* syncAC, const CVoteRes* rated = nullptr);

struct TextSpan {
  int offset = 0;
  int length = 0;
};
void CompareLinkedCodes(const char16_t* a, const char16_t* b, TextSpan spanA, TextSpan spanB, int& level);

}  // namespace velmora
