// Collecting the lines of formatted text, and tidying their places.
#include "output/text/container.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "geometry/rect.h"

namespace velmora {
namespace {

constexpr int kTolerance = 10;  // pixels within which baselines and left edges count as the same

// Coordinates of 0 are unknown.
void GrowByKnown(RECT& box, const RECT& more) {
  if (more.left > 0 && (box.left == 0 || more.left < box.left)) box.left = more.left;
  if (more.top > 0 && (box.top == 0 || more.top < box.top)) box.top = more.top;
  box.right = std::max(box.right, more.right);
  box.bottom = std::max(box.bottom, more.bottom);
}

// The baseline of the first word with which those after it agree, or else the mean.
int BaselineOf(const std::vector<CWord>& words) {
  const auto count = std::ssize(words);
  int64_t total = 0;
  for (const CWord& word : words) total += word.baseline;
  int64_t later = total;
  for (int k = 0; k <= count / 2 && k < count; ++k) {
    later -= words[k].baseline;
    if (std::abs(words[k].baseline * (count - 1 - k) - later) <= kTolerance * count) return words[k].baseline;
  }
  return count ? static_cast<int>(total / count) : 0;
}

bool IsBullet(std::u16string_view word) {
  if (word.ends_with(u' ')) word.remove_suffix(1);
  return word.size() == 1 && std::u16string_view(u"*+-.\u2022").find(word[0]) != word.npos;
}

bool OverlapAcross(const RECT& a, const RECT& b) {
  return (a.left >= b.left && a.left < b.right) || (b.left >= a.left && b.left < a.right);
}

bool HasNoHeight(const CFLine& line) { return line.rect.top == 0 && line.rect.bottom == 0; }

}  // namespace

int CFLine::CharacterCount() const {
  size_t count = 0;
  for (const CWord& word : words) count += word.text.size();
  return static_cast<int>(count) - (!words.empty() && words.back().text.ends_with(u' '));
}

void CContainer::BeginZone(ZONETYPE type, const RECT& rect) { zones_.push_back({type, rect, lines_.size()}); }

void CContainer::AddChar(char16_t code, int baseline, const RECT& box) {
  GrowByKnown(line_.line_box, box);
  max_right_ = std::max(max_right_, box.right);
  max_bottom_ = std::max({max_bottom_, box.bottom, baseline});
  simple_text_ += code;
  ++zones_.back().characters;
  if (!line_started_ && (code != u' ' || box.left != 0)) {
    line_started_ = true;
    line_.rect.left = box.left;
  }

  if (box.right > 0) word_.right = box.right;
  if (code == u' ' || code == u'\t') {
    if (!word_.text.empty()) word_.text += u' ';
    EndWord();
    if (code == u'\t') EndLine();
    return;
  }
  const bool boxless = box == RECT{};
  starts_boxless_ |= boxless && !seen_boxed_;
  seen_boxed_ |= !boxless;
  line_.has_boxless_end = starts_boxless_ || boxless;
  if (word_.text.empty()) word_.left = box.left;
  if (word_.baseline == 0) word_.baseline = baseline;
  word_.text += code;
}

void CContainer::EndWord() {
  if (line_.rect.left == 0) line_.rect.left = word_.left;
  if (!word_.text.empty()) line_.words.push_back(std::move(word_));
  word_ = {};
}

void CContainer::EndLine() {
  EndWord();
  CFLine line = std::exchange(line_, {});
  starts_boxless_ = seen_boxed_ = false;
  if (!std::exchange(line_started_, false)) return;
  simple_text_ += line_break_;
  line.rect = {line.rect.left, line.line_box.top, line.line_box.right, line.line_box.bottom};
  AddLine(std::move(line));
}

// A bullet becomes a line of its own, so that the text after it keeps its indent.
void CContainer::AddLine(CFLine line) {
  for (bool has_rest = true; has_rest;) {
    line.baseline = BaselineOf(line.words);
    const bool bullet = !line.words.empty() && IsBullet(line.words.front().text);
    has_rest = bullet && line.words.size() > 1;
    CFLine& added = lines_.emplace_back(CFLine{{}, line.rect, line.line_box, line.baseline, line.has_boxless_end});
    ++zones_.back().lines;
    added.words = has_rest ? std::vector{line.words.front()} : std::move(line.words);
    if (bullet) added.rect.right = added.words.front().right;
    if (!has_rest) break;
    line.words.erase(line.words.begin());
    if (line.words.back().text.ends_with(u' ')) line.words.back().text.pop_back();
    line.rect.left = std::ranges::min(line.words, {}, &CWord::left).left;
  }
}

// Lines whose characters had no boxes share the room between their neighbours.
void CContainer::SpreadBoxlessLines() {
  int known_height = 0;
  for (size_t first = 0, end = 0; first < lines_.size(); first = end) {
    const RECT box = lines_[first].line_box;
    end = first + 1;
    if (!HasNoHeight(lines_[first])) {
      RECT& rect = lines_[first].rect;
      known_height = Height(rect);
      if (lines_[first].has_boxless_end) rect.left = box.left, rect.right = box.right;
      continue;
    }
    while (end < lines_.size() && HasNoHeight(lines_[end]) && lines_[end].line_box == box) ++end;
    const int count = static_cast<int>(end - first);
    const int start = first ? lines_[first - 1].rect.bottom + 1 : box.top;
    // The run fills the room down to the line that follows it with a place of its own, and otherwise down to the
    // bottom of its box. A box without height leaves no room: the run then goes on below the line before it, at that
    // line's height, and keeps its place in the text.
    const bool followed = end < lines_.size() && !HasNoHeight(lines_[end]);
    int stop = followed ? lines_[end].rect.top : box.bottom;
    if (!followed && stop <= start && known_height > 0) stop = start + count * known_height;
    const int room = stop - start;
    const int height = known_height == 0 || int64_t{count} * known_height > room ? room / count : known_height;
    for (int k = 0; k < count; ++k) {
      CFLine& line = lines_[first + k];
      line.rect = {box.left, start + k * height, box.right, start + (k + 1) * height - 1};
      line.baseline = line.rect.bottom;
    }
  }
}

// An exchange sort: which of two lines on one baseline comes first decides which of them gives way below.
void CContainer::SortByBaseline() {
  for (size_t i = 0; i < lines_.size(); ++i) {
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      if (lines_[j].baseline < lines_[i].baseline) std::swap(lines_[i], lines_[j]);
    }
  }
}

// Lines side by side get one baseline; of two in the same place only the first is kept.
void CContainer::AlignBaselines() {
  SortByBaseline();
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    for (auto later = line + 1; later != lines_.end() && later->baseline == line->baseline; ++later) {
      if (OverlapAcross(line->rect, later->rect)) later->words.clear();
    }
  }
  for (auto line = lines_.begin(); line != lines_.end(); ++line) {
    for (auto later = line + 1; later != lines_.end(); ++later) {
      const bool near = std::abs(later->baseline - line->baseline) < kTolerance;
      if (near && !OverlapAcross(line->rect, later->rect)) later->baseline = line->baseline;
    }
  }
}

// The most frequent left edges draw in those near them.
void CContainer::AlignLeftEdges() {
  constexpr int kFarthestEdge = 20000;
  std::map<int, int> counts, targets;
  for (const CFLine& line : lines_) ++counts[std::min(line.rect.left, kFarthestEdge - 1)];
  while (!counts.empty()) {
    const int edge = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; })->first;
    for (auto near = counts.lower_bound(edge - kTolerance); near != counts.end() && near->first <= edge + kTolerance;) {
      targets[near->first] = edge;
      near = counts.erase(near);
    }
  }
  for (CFLine& line : lines_) {
    if (line.rect.left < kFarthestEdge) line.rect = Offset(line.rect, targets[line.rect.left] - line.rect.left, 0);
  }
}

}  // namespace velmora
