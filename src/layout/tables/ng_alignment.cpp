// Where the lines of a block line up, and the points of a word that alignment measures.
#include <velmora/characters.h>

#include <cmath>

#include "layout/tables/ng_words.h"

namespace velmora {
namespace {

// The first line is allowed 5 pixels, the second 6, and from the fifth line on it stays at 9.
constexpr int kFirstTolerance = 5;  // pixels between a line's anchor and the running mean, growing line by line
constexpr int kLastTolerance = 9;
constexpr int kBaseTolerance = 7;
constexpr double kDecay = 0.8;

const LETTER& LetterOf(const NGTABLE& table, const NGWORD& word, int i) { return table.letters[word.firstLetter + i]; }

// Moves an indent unit towards a new measure: the measure divided by its number of units.
int Refine(int unit, int measure) {
  // With a unit of 40, a measure of 84 counts as 2 steps of 42 and moves the unit to 41. A measure
  // below half a unit rounds to no step and changes nothing. The unit must not be 0.
  const int steps = static_cast<int>(std::lround(static_cast<double>(measure) / unit));
  return steps > 0 ? (measure / steps + unit) / 2 : unit;
}

struct Candidate {
  bool alive = false;
  double sum = 0;
};

}  // namespace

// Outside running text, a leading sign or bracket may hang left of the column, so the second
// letter's edge is taken when it lies nearer to the reference. With edges at 100 and 112, a
// reference of 111 gives 112; a tie keeps the word's own edge.
int NgLeftAnchor(const NGTABLE& table, const NGITEM& block, const NGWORD& word, int reference) {
  if (block.textual || word.letterCount < 2 || ChrUIsDigit(LetterOf(table, word, 0).code)) return word.rect.left;
  const int second = LetterOf(table, word, 1).left;
  return std::abs(second - reference) < std::abs(word.rect.left - reference) ? second : word.rect.left;
}

// The word needs at least one letter. If the reference lies more than 2 pixels inside the word's
// right edge, the last letter counts as hanging and the one before it is taken without comparing
// distances.
int NgRightAnchor(const NGTABLE& table, const NGITEM& block, const NGWORD& word, int reference) {
  const LETTER& last = LetterOf(table, word, word.letterCount - 1);
  const LETTER* chosen = &last;
  if (!block.textual && !ChrUIsDigit(last.code) && word.letterCount >= 2) {
    const LETTER& before = LetterOf(table, word, word.letterCount - 2);
    if (reference >= word.rect.right - 2) {
      if (std::abs(Right(before) - reference) < std::abs(word.rect.right - reference)) chosen = &before;
    } else {
      chosen = &before;
    }
  }
  int anchor = Right(*chosen);
  // A closing 1 moves the anchor right by a third of its width but at least 3 pixels, so a width
  // of 12 adds 4.
  if (chosen->code == u'1') anchor += std::max(3, chosen->width / 3);
  return anchor;
}

// Falls back from the word's own point to that of the line's first word, then to the word's left
// edge. The right edge wins only when it is strictly nearer to the reference, as for a whole
// number without a point.
int NgDecimalAnchor(const NGTABLE& /*table*/, const NGWORD& word, const NGWORD& first, int reference) {
  int candidate = word.rect.left;
  if (word.lastPointX >= 0) {
    candidate = word.lastPointX;
  } else if (&first != &word && first.lastPointX >= 0) {
    candidate = first.lastPointX;
  }
  return std::abs(word.rect.right - reference) < std::abs(candidate - reference) ? word.rect.right : candidate;
}

// Tests five alignments side by side and drops each one at the first line that breaks it; what
// survives the last line becomes the flags. The block's averages serve as references first and are
// overwritten at the end.
void NgAlignBlockLines(NGTABLE& table, int block_index) {
  NGITEM& block = table.Item(block_index);
  block.align = kAlignUnknown;
  // A block 600 pixels high at 300 per inch gets 2 + 7 = 9 pixels, and its centre two thirds of
  // that, 6.
  const int tolerance =
      static_cast<int>(std::lround(static_cast<double>(block.Height()) / std::max(1, table.resolutionY))) +
      kBaseTolerance;
  const int centre_tolerance = 2 * tolerance / 3;
  const int cs = block.charSize;
  const int reference_left = block.avgLeft, reference_right = block.avgRight;
  const int reference_centre = (reference_left + reference_right) / 2;
  const int reference_point = block.avgPointX;
  Candidate left{true}, right{true}, centre{true}, point{block.IsNumeric()}, indent{!block.IsNumeric()};
  int running = kFirstTolerance, unit = 0;
  double weight = 0;
  CMean lefts, rights;
  std::vector<int> words = table.WordsOf(block_index);
  size_t first_of_line = 0;
  int line_number = 0;
  bool all_dead = false;
  for (size_t i = 0; i < words.size() && !all_dead; ++i) {
    if (!(table.Word(words[i]).flags & NGWORD::kLineEnd) && i + 1 < words.size()) continue;
    const NGWORD& first = table.Word(words[first_of_line]);
    const NGWORD& last = table.Word(words[i]);
    first_of_line = i + 1;
    // Later lines weigh more: anchors 100 and 104 give a sum of 80 + 104 and a weight of 1.8, so a
    // mean of 102. Before the first line the fallback is used.
    auto mean = [&](const Candidate& c, int fallback) {
      return weight > 0 ? static_cast<int>(c.sum / weight) : fallback;
    };
    const int a = (indent.alive || centre.alive || left.alive)
                      ? NgLeftAnchor(table, block, first, mean(left, reference_left))
                      : first.rect.left;
    lefts.Add(a);
    const int b = (centre.alive || right.alive) ? NgRightAnchor(table, block, last, mean(right, reference_right))
                                                : last.rect.right;
    rights.Add(b);
    const int c = (a + b) / 2;
    const int p = point.alive ? NgDecimalAnchor(table, last, first, mean(point, reference_point)) : 0;
    if (indent.alive) {
      int d = std::abs(block.rect.left - a);
      if (unit == 0 && line_number > 0 && d < cs) d = std::abs(mean(left, reference_left) - a);
      if (d <= running) {
        if (unit == 0) {
          if (d >= cs) unit = d;
        } else {
          unit = Refine(unit, d);
        }
      } else {
        // Indents must be near a whole number of units and less than four of them. With a unit of
        // 40 and a running tolerance of 6, 84 fits as two units, while 100 is 20 away from three
        // and ends the indent.
        const bool off_step =
            unit > 0 && line_number > 0 &&
            (d / unit > 3 ||
             std::abs(d - unit * static_cast<int>(std::lround(static_cast<double>(d) / unit))) > running);
        if (d < cs || off_step) {
          indent.alive = false;
        } else {
          unit = unit == 0 ? d : Refine(unit, d);
        }
      }
      if (unit == 0 && d > tolerance) indent.alive = false;
    }
    // The running mean catches a jump from the preceding lines, the block's average a slow drift
    // that the mean would follow.
    if (line_number > 0) {
      if (left.alive && (std::abs(a - mean(left, a)) > running || std::abs(a - reference_left) > tolerance)) {
        left.alive = false;
      }
      if (right.alive && (std::abs(b - mean(right, b)) > running || std::abs(b - reference_right) > tolerance)) {
        right.alive = false;
      }
      if (point.alive && (std::abs(p - mean(point, p)) > running || std::abs(p - reference_point) > tolerance)) {
        point.alive = false;
      }
      if (centre.alive &&
          (std::abs(c - mean(centre, c)) > running || std::abs(c - reference_centre) > centre_tolerance)) {
        centre.alive = false;
      }
    }
    if (!left.alive && !right.alive && !centre.alive && !point.alive && !indent.alive) {
      block.align = kAlignNone;
      all_dead = true;
      break;
    }
    weight = kDecay * weight + 1;
    left.sum = std::trunc(kDecay * left.sum) + a;
    right.sum = std::trunc(kDecay * right.sum) + b;
    centre.sum = std::trunc(kDecay * centre.sum) + c;
    point.sum = std::trunc(kDecay * point.sum) + p;
    if (running < kLastTolerance) ++running;
    ++line_number;
  }
  if (all_dead) {
    block.avgLeft = lefts.Get(25, 1, 25, 1);
    block.avgRight = rights.Get(25, 1, 25, 1);
    return;
  }
  // An indent of three character sizes or more is not reported as one.
  if (indent.alive && unit < 3 * cs) block.align |= kAlignIndent, block.indent = unit;
  block.avgLeft = lefts.Get(left.alive ? 0 : 25, left.alive ? 0 : 1, left.alive ? 0 : 25, left.alive ? 0 : 1);
  if (left.alive) block.align |= kAlignLeft;
  block.avgRight = rights.Get(right.alive ? 0 : 25, right.alive ? 0 : 1, right.alive ? 0 : 25, right.alive ? 0 : 1);
  if (right.alive) block.align |= kAlignRight;
  if (point.alive) block.align |= kAlignPoint;
  // Lines that share both edges share their centre too, so outside running text the centre counts
  // only when nothing else survived.
  if (centre.alive && ((!left.alive && !right.alive && !point.alive) || block.textual)) block.align |= kAlignCentre;
}

}  // namespace velmora
