// Mapping single objects and words between two results, and two small run tests of the break rules.
#pragma once

#include <cstdint>
#include <string>

#include "vote/spellagent/vote_access.h"

namespace velmora {

// The object of the other result that object i maps to: its first partner, or for an object without partners the
// place after the partners of the nearest earlier object that has some.
int mappedPosition(const spellagent::Side& side, int i);

// Maps a run of B back onto A. code receives the line-end toggle that the replacement needs (1 when the run
// crosses a line end that lies nearer A's first object, else 0).
bool mapWordToFirst(const spellagent::Side& bSide, const CVoteRes& b, const CVoteRes& a, int first, int count,
                    int* aFirst, int* aCount, uint16_t* code);

// Whether the run steps down: an object whose bottom lies about at or above the top of the next one.
bool hasVerticalStep(const CVoteRes& res, int first, int count);

// Appends the run's text to buffer without hyphens that end a line; answers whether it skipped one. Without a
// buffer it only answers whether the run has such a hyphen.
bool collectSkippingLineEndHyphen(const CVoteRes& res, int first, int count, std::u16string* buffer);

}  // namespace velmora
