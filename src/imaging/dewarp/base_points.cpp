// The objects of each text line, moved into the corrected frame and walked from left to right: a running fit through
// their bottoms follows the line, and the objects that stay near it become base points, each with the local baseline
// of the window that accepted it. A bent line thus yields a chain of short straight pieces.
#include <array>
#include <cmath>
#include <deque>

#include "core/tools/curve_fit.h"
#include "imaging/dewarp/straightening.h"
#include "imaging/dewarp/tunables.h"

namespace velmora {
namespace {

// Misses count in a row, since an accepted object sets the count back to zero. The restart comes
// with the next tall enough object after the third miss.
constexpr int kMostMisses = 3;
constexpr int kWindowPoints = 3;
constexpr size_t kQueueLength = 4;
constexpr int kV3MostMisses = 2;

enum class Version { k1 = 1, k2 = 2 };

IMG3DOBJ& At(Cimg3d& m, int i) { return m.objects[static_cast<size_t>(i)]; }
double BaseX(const IMG3DOBJ& o) { return (o.bottomSeg.x0 + o.bottomSeg.x1) / 2; }

// Uses two point fields of the object as storage: upperPoint takes the line y = slope * x +
// offset, lowerPoint the reference point. An object without a baseline has kAbsent3D in
// upperPoint[0].
void SetBaseline(IMG3DOBJ& o, double slope, double offset, double ref_x, double ref_y) {
  o.upperPoint = {slope, offset};
  o.lowerPoint = {ref_x, ref_y};
}

// Brings the bottoms of the objects from the frame they were measured in into that of the final correction.
void MapObjectsToCorrection(Cimg3d& m) {
  // The coordinates are overwritten in place, so this runs once, before the search; a second run
  // would apply the map again. Two opposite corners are mapped: maxY becomes the y of the bottom
  // at x0, minY that of the top at x1.
  const CTransform map = Invert(*m.transform2) * *m.transform;
  for (IMG3DOBJ& o : m.objects) {
    map.UV2XY(o.bottomSeg.x0, o.maxY, o.bottomSeg.x0, o.maxY);
    map.UV2XY(o.bottomSeg.x1, o.minY, o.bottomSeg.x1, o.minY);
  }
}

// Stops before `to`; with `to` at -1 it clears to the end of the chain.
void ClearFlags(Cimg3d& m, int from, int to) {
  for (int i = from; i >= 0 && i != to; i = At(m, i).next) At(m, i).flags &= ~kBasePoint;
}

bool LineFits(const CLMS& fit, double x, double y, double tolerance) {
  double a = 0, b = 0;
  fit.Calc(a, b);
  return std::abs(a * x + b - y) < tolerance;
}

// Slides a window of three points along each chain, with j where the window starts and k the
// object under test. The first three points only get the flag; from the fourth on, an accepted
// object also gets a baseline. When a window breaks, version 1 goes on from the current position,
// while version 2 returns to the object after j.
void SearchWindowed(Cimg3d& m, Version version) {
  const double min_height = img_3d_tlminobjh, max_error = img_3d_tlerrdy;
  for (size_t head = 0; head < m.objects.size(); ++head) {
    if ((m.objects[head].flags & kLineHead) == 0) continue;
    CLMS fit;
    int j = static_cast<int>(head), misses = 0;
    for (int k = j; k >= 0;) {
      IMG3DOBJ& o = At(m, k);
      // Cleared before the height test, so that skipped objects also read as having no baseline.
      o.upperPoint[0] = kAbsent3D;
      const double xc = BaseX(o), yb = o.maxY;
      // If the map turns the page over, maxY can be smaller than minY: with minY 40 and maxY 10,
      // version 1 sees a height of 30, version 2 sees -30.
      const double height = version == Version::k1 ? std::abs(o.maxY - o.minY) : o.maxY - o.minY;
      if (height <= min_height) {
        k = o.next;
        continue;
      }
      if (misses >= kMostMisses) {
        if (version == Version::k2 || fit.Count() <= 2) ClearFlags(m, j, k);
        misses = 0;
        fit.Init();
        if (version == Version::k2) {
          // Going back still terminates, because j moves at least one object forward with each
          // restart.
          j = k = At(m, j).next;
          continue;
        }
        j = k;
      }
      if (fit.Count() < kWindowPoints) {
        // The first two points are taken untested, as they define the line; the third has to lie
        // near it.
        if (fit.Count() < 2 || LineFits(fit, xc, yb, max_error)) {
          fit.Add(xc, yb);
          o.flags |= kBasePoint;
        } else if (version == Version::k1) {
          ClearFlags(m, j, o.next);
          fit.Init();
          j = k = o.next;
          continue;
        } else {
          ClearFlags(m, j, o.next);
          fit.Init();
          j = k = At(m, j).next;
          misses = 0;
          continue;
        }
      } else if (LineFits(fit, xc, yb, max_error)) {
        fit.Add(xc, yb);
        o.flags |= kBasePoint;
        // The object at j may be one that missed, so the oldest point still in the fit is the
        // first flagged object from there.
        int first = j;
        while (first >= 0 && (At(m, first).flags & kBasePoint) == 0) first = At(m, first).next;
        // With bottoms (0,100), (10,101), (20,102) and a new (30,103), the fit gives slope 0.1 and
        // offset 100, stored in the new object with (0,100) as reference. Sub then takes (0,100)
        // out, which leaves three points and lets the line follow a bend.
        double a = 0, b = 0;
        fit.Calc(a, b);
        const IMG3DOBJ& reference = At(m, first);
        SetBaseline(o, a, b, BaseX(reference), reference.maxY);
        fit.Sub(BaseX(reference), reference.maxY);
        j = reference.next;
        misses = 0;
      } else {
        ++misses;
      }
      k = o.next;
    }
  }
}

// The window of version 3: up to four queued objects of one line, and the reference point of the last baseline.
class BasePointQueue {
 public:
  explicit BasePointQueue(Cimg3d& model) : m_(model), min_height_(img_3d_tlminobjh), max_error_(img_3d_tlerrdy) {}

  // Expects the objects of one line in chain order and acts once four are queued. Four fitted
  // points yield a baseline, three keep the window open until two misses in a row, and none sends
  // the front object through Advance.
  void Push(int k) {
    const IMG3DOBJ& o = At(m_, k);
    if (o.maxY - o.minY <= min_height_) return;
    // With y growing downwards, an object whose top is below the bottom of the last queued one is
    // not beside it and stays out.
    if (!queue_.empty() && o.minY > At(m_, queue_.back()).maxY) return;
    queue_.push_back(k);
    if (queue_.size() < kQueueLength) return;
    const bool more = At(m_, queue_[kQueueLength - 1]).next >= 0;
    Fit(more);
    const int n = fit_.Count();
    if (n == 0) {
      Advance(true, false);
      return;
    }
    if (n < 4) {
      if (misses_ < kV3MostMisses) return;
      SetReference(queue_.front());
      fit_.Init();
    } else {
      Commit();
      SetReference(queue_.front());
      RemovePoint(queue_.front());
    }
    queue_.pop_front();
    if (misses_ > 0) misses_ = 0;
  }

  // Settles the end of a line: a three-point fit is committed, then leftover objects are joined by
  // straight pieces. The reset keeps the next line from being joined to this one's reference.
  void Flush() {
    if (queue_.size() >= 3 && fit_.Count() < 3) Fit(false);
    const int n = fit_.Count();
    if (n >= 3) {
      Commit();
      const size_t at = std::min(static_cast<size_t>(n), queue_.size()) - 1;
      const int reference = queue_[at];
      SetReference(reference);
      if (n < 4)
        fit_.Init();
      else
        RemovePoint(reference);
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(at) + 1);
      misses_ = 0;
    }
    while (!queue_.empty()) Advance(true, false);
    queue_.clear();
    fit_.Init();
    misses_ = 0;
    ref_index_ = -1;
    ref_x_ = ref_y_ = last_x_ = kAbsent3D;
  }

 private:
  double X(int k) const { return BaseX(At(m_, k)); }
  double Y(int k) const { return At(m_, k).maxY; }
  void AddPoint(int k) { fit_.Add(X(k), Y(k)); }
  void RemovePoint(int k) { fit_.Sub(X(k), Y(k)); }
  void SetReference(int k) { ref_index_ = k, ref_x_ = X(k), ref_y_ = Y(k); }

  bool Fit(bool more) {
    if (fit_.Count() == 0) {
      bool found = false;
      // The triples are tried in the order (0,1,2), (0,1,3), (0,2,3), (1,2,3), and the first whose
      // third point lies near the line through the other two wins. Objects passed over leave the
      // queue for good.
      for (size_t i = 0; i < queue_.size() && !found; ++i) {
        for (size_t j = i + 1; j < queue_.size() && !found; ++j) {
          AddPoint(queue_[i]);
          AddPoint(queue_[j]);
          for (size_t k = j + 1; k < queue_.size(); ++k) {
            if (LineFits(fit_, X(queue_[k]), Y(queue_[k]), max_error_)) {
              AddPoint(queue_[k]);
              if (i != 0 || j != 1 || k != 2) {
                std::deque<int> reordered = {queue_[i], queue_[j], queue_[k]};
                reordered.insert(reordered.end(), queue_.begin() + static_cast<ptrdiff_t>(k) + 1, queue_.end());
                queue_ = std::move(reordered);
              }
              found = true;
              break;
            }
          }
          if (!found) {
            // Both points come out again, so the next pair starts from an empty fit.
            RemovePoint(queue_[j]);
            RemovePoint(queue_[i]);
          }
        }
      }
      if (!found) return false;
    }
    if (queue_.size() < kQueueLength || !more) return true;
    const int fourth = queue_[kQueueLength - 1];
    if (LineFits(fit_, X(fourth), Y(fourth), max_error_)) {
      AddPoint(fourth);
      return true;
    }
    // Only the outlier leaves; the three fitted points stay, and the next pushed object is tested
    // against the same line.
    queue_.erase(queue_.begin() + kQueueLength - 1);
    ++misses_;
    return false;
  }

  bool Commit() {
    for (const int k : queue_) At(m_, k).flags |= kBasePoint;
    const int last = queue_.back();
    // Baselines are given strictly from left to right, so a later window cannot overwrite the one
    // its last object already has. The flags above are set regardless.
    if (!(last_x_ == kAbsent3D || X(last) > last_x_)) return false;
    double a = 0, b = 0;
    fit_.Calc(a, b);
    SetBaseline(At(m_, last), a, b, X(queue_.front()), Y(queue_.front()));
    last_x_ = X(last);
    return true;
  }

  void Advance(bool use_reference, bool all) {
    const size_t at = all ? queue_.size() - 1 : 0;
    const int e = queue_[at];
    if (use_reference && ref_index_ >= 0 && (last_x_ == kAbsent3D || X(e) > last_x_) && X(e) != ref_x_) {
      At(m_, ref_index_).flags |= kBasePoint;
      At(m_, e).flags |= kBasePoint;
      // From reference (10,50) to an object at (30,54) the slope is 0.2 and the offset 50 - 0.2 *
      // 10 = 48. Equal x values are excluded above, as they would divide by zero.
      const double slope = (Y(e) - ref_y_) / (X(e) - ref_x_);
      SetBaseline(At(m_, e), slope, ref_y_ - slope * ref_x_, ref_x_, ref_y_);
      last_x_ = X(e);
    }
    SetReference(e);
    if (fit_.Count() < 4)
      fit_.Init();
    else
      RemovePoint(e);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<ptrdiff_t>(at) + 1);
    if (misses_ > 0) misses_ = 0;
  }

  Cimg3d& m_;
  std::deque<int> queue_;
  int misses_ = 0;
  CLMS fit_;
  double min_height_, max_error_;
  int ref_index_ = -1;
  double ref_x_ = kAbsent3D, ref_y_ = kAbsent3D, last_x_ = kAbsent3D;
};

}  // namespace

void BasePointSearchV1(Cimg3d* model) {
  MapObjectsToCorrection(*model);
  SearchWindowed(*model, Version::k1);
}

void BasePointSearchV2(Cimg3d* model) {
  MapObjectsToCorrection(*model);
  SearchWindowed(*model, Version::k2);
}

void BasePointSearchV3(Cimg3d* model) {
  MapObjectsToCorrection(*model);
  BasePointQueue queue(*model);
  for (size_t head = 0; head < model->objects.size(); ++head) {
    if ((model->objects[head].flags & kLineHead) == 0) continue;
    for (int k = static_cast<int>(head); k >= 0; k = At(*model, k).next) {
      // Cleared just before the object enters the queue; Push writes baselines only to queued
      // objects, so none set for this line is wiped.
      At(*model, k).upperPoint[0] = kAbsent3D;
      queue.Push(k);
    }
    queue.Flush();
  }
}

void BasePointSearch(Cimg3d* model) {
  switch (img_3d_bpsrchver.Get()) {
    case 2: return BasePointSearchV2(model);
    case 3: return BasePointSearchV3(model);
    default: return BasePointSearchV1(model);
  }
}

}  // namespace velmora
