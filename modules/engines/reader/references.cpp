#include "engines/reader/references.h"

#include <algorithm>

namespace velmora::reader {
namespace {

constexpr int kDoubtfulGrade = 25;

}  // namespace

Reference::Reference(const CLetterCont& letters) : letters_(&letters) {
  RECT box{};
  for (int i = 0, first = 0; i < letters.Count(); ++i) {
    if (!IsSpace(letters[i]) && !HasStyle(letters[i], STY_DROPCAP)) box = Union(box, Box(letters[i]));
    if (!EndsLine(letters[i])) continue;
    lines_.push_back({letters.Letters().subspan(first, i + 1 - first), box});
    first = i + 1;
    box = {};
  }
}

std::span<const LETTER> Reference::Find(int zone, const TextLine& line) const {
  for (const Line& candidate : lines_) {
    const int64_t shared = Area(Intersection(candidate.box, line.box));
    const bool same_place = 2 * shared > Area(line.box) && 2 * shared > Area(candidate.box);
    if (same_place && candidate.letters.front().zone == zone) return candidate.letters;
  }
  return {};
}

bool HasDoubtfulWord(std::span<const LETTER> line) {
  return std::ranges::any_of(line, [](const LETTER& letter) { return Uncertainty(letter) >= kDoubtfulGrade; });
}

bool SameText(std::span<const LETTER> a, std::span<const LETTER> b) {
  return std::ranges::equal(a, b, {}, &LETTER::code, &LETTER::code);
}

}  // namespace velmora::reader
