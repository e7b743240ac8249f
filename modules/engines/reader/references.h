// Finding a line in another engine's letters.
#pragma once

#include <span>
#include <vector>

#include "engines/reader/lines.h"
#include "page/letters/letter_store.h"

namespace velmora::reader {

class Reference {
 public:
  explicit Reference(const CLetterCont& letters);

  const CLetterCont& Store() const { return *letters_; }

  // The letters that the engine read for a line of a zone; none when it has no such line.
  std::span<const LETTER> Find(int zone, const TextLine& line) const;

 private:
  struct Line {
    std::span<const LETTER> letters;
    RECT box;
  };
  const CLetterCont* letters_;
  std::vector<Line> lines_;
};

bool HasDoubtfulWord(std::span<const LETTER> line);
bool SameText(std::span<const LETTER> a, std::span<const LETTER> b);

}  // namespace velmora::reader
