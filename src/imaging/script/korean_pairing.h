// The pairing of the parts of Korean syllables, which the Japanese test shares for its kana-like shapes.
#pragma once

#include <vector>

namespace velmora {

struct CLangShapeDetector;
struct PendingGlyph;

// The index of a pending leading glyph that the current glyph follows, or the lead list's size.
int FindLeadPartner(const CLangShapeDetector& detector, int turns);
void AddPending(CLangShapeDetector& detector, std::vector<PendingGlyph>& list, int turns);

}  // namespace velmora
