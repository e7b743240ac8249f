// The choice of up to four anchor pairs for an exact fit.
#include <algorithm>
#include <numeric>

#include "geometry/fit/point_sets.h"
#include "geometry/transform/transform.h"

namespace velmora {
namespace {

using Points = CTransform::Points;
using Quadruple = std::array<int, 4>;

// The search grows with the fifth power of the number of pairs.
constexpr int kMaxPairsToSearch = 216;

// Two points closer than this share of the largest distance count as one.
constexpr double kDuplicateShare = 0.01;

std::vector<int> IndexesInOrder(size_t count) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

void StoreAnchors(CTransform& transform, std::span<const int> indexes, Points object, Points image) {
  for (size_t slot = 0; slot < indexes.size(); ++slot) {
    transform.anchorIndex[slot] = indexes[slot];
    transform.xy[slot] = object[indexes[slot]];
    transform.uv[slot] = image[indexes[slot]];
  }
}

// Rates sets of four pairs by how well the exact map through them explains the better half of all pairs.
class SetJudge {
 public:
  SetJudge(Points object, Points image) : object_(object), image_(image), residuals_(object.size()) {
    std::vector<CTPoint> ordinary;
    for (size_t i = 0; i < object.size(); ++i) {
      if (!object[i].AtInfinity() && !image[i].AtInfinity()) ordinary.push_back(image[i]);
    }
    if (ordinary.empty()) return;
    const double share = 1.0 / static_cast<double>(ordinary.size());
    for (const CTPoint& p : ordinary) centre_ = centre_ + CTVector{p.x, p.y} * share;
    for (const CTPoint& p : ordinary) spread_ += PointDistance(p, centre_) * share;
  }

  // Lower is better; kInfiniteDistance for a set without a map.
  double Score(const Quadruple& set) {
    StoreAnchors(fit_, set, object_, image_);
    const int usable = SortAnchors4(fit_.xy.data(), fit_.uv.data(), nullptr);
    fit_.nAnchors = usable;
    if (!fit_.SetAnchorCoords()) return kInfiniteDistance;
    for (size_t i = 0; i < residuals_.size(); ++i) residuals_[i] = Residual(object_[i], image_[i]);
    const int penalty = 1 << (4 - usable);
    return penalty * SumOfSmallest(residuals_, (residuals_.size() + set.size()) / 2 + 1);
  }

 private:
  double Residual(const CTPoint& object, const CTPoint& image) const {
    const CTPoint mapped = fit_.XY2UV(object);
    const double distance = PointDistance(image, mapped);
    // The farther away a vanishing point lies, the less it matters by how much it is missed.
    return object.AtInfinity() ? distance / PointDistance(centre_, mapped) * spread_ : distance;
  }

  Points object_, image_;
  CTPoint centre_;
  double spread_ = 0;
  CTransform fit_;
  std::vector<double> residuals_;
};

std::optional<Quadruple> BestSetOfFour(std::span<const int> order, Points object, Points image) {
  SetJudge judge(object, image);
  std::optional<Quadruple> best;
  double best_score = kInfiniteDistance;
  for (auto i = order.begin(); i != order.end(); ++i) {
    for (auto j = i + 1; j != order.end(); ++j) {
      for (auto k = j + 1; k != order.end(); ++k) {
        for (auto l = k + 1; l != order.end(); ++l) {
          const Quadruple set = {*i, *j, *k, *l};
          if (const double score = judge.Score(set); score < best_score) {
            if (score == 0) return set;
            best = set;
            best_score = score;
          }
        }
      }
    }
  }
  return best;
}

// The position in `order` of the later of the two closest points, when they are as good as one.
std::optional<size_t> FindDuplicate(Points object, std::span<const int> order) {
  double smallest = kInfiniteDistance, largest = 0;
  size_t duplicate = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      if (object[order[i]].AtInfinity() || object[order[j]].AtInfinity()) continue;
      const double distance = PointDistance(object[order[i]], object[order[j]]);
      largest = std::max(largest, distance);
      if (distance < smallest) {
        smallest = distance;
        duplicate = j;
      }
    }
  }
  if (smallest < largest * kDuplicateShare) return duplicate;
  return std::nullopt;
}

// Brings the three pairs that are farthest from a line to the front, unless all lie on one. A pair with a point at
// infinity is always among them.
bool LeadWithBestTriangle(Points object, Points image, std::span<int> order) {
  const auto infinite = [&](int index) { return object[index].AtInfinity() || image[index].AtInfinity(); };
  const auto first_infinite = std::ranges::find_if(order, infinite);
  const bool pinned = first_infinite != order.end();
  if (pinned) std::swap(order[0], *first_infinite);

  std::array<size_t, 3> best = {};
  double best_value = 0;
  for (size_t i = 0; i < (pinned ? 1 : order.size()); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      for (size_t k = j + 1; k < order.size(); ++k) {
        const bool unbeatable = infinite(order[i]) + infinite(order[j]) + infinite(order[k]) >= 2;
        const double value =
            unbeatable ? kInfiniteDistance : NonCollinearity(object[order[i]], object[order[j]], object[order[k]]);
        if (unbeatable || value > best_value) {
          best = {i, j, k};
          best_value = value;
        }
        if (unbeatable) break;
      }
    }
  }
  if (best_value < kCollinearLimit) return false;
  for (size_t position = 0; position < best.size(); ++position) std::swap(order[position], order[best[position]]);
  return true;
}

// Orders the pairs behind the leading triangle by their clearance from its sides; returns how many are clear of them.
int RankAroundTriangle(Points object, std::span<int> order) {
  const CTPoint &p = object[order[0]], &q = object[order[1]], &r = object[order[2]];
  const auto clearance = [&](int index) {
    const CTPoint& s = object[index];
    return std::min({NonCollinearity(p, q, s), NonCollinearity(p, r, s), NonCollinearity(q, r, s)});
  };
  const std::span<int> rest = order.subspan(3);
  for (auto next = rest.begin(); next != rest.end(); ++next) {
    std::iter_swap(next, std::ranges::max_element(next, rest.end(), {}, clearance));
  }
  return static_cast<int>(std::ranges::count_if(rest, [&](int index) { return clearance(index) >= kCollinearLimit; }));
}

// Brings the two points that are farthest apart to the front; false when all coincide.
bool LeadWithFarthestPair(Points object, std::span<int> order) {
  std::pair<size_t, size_t> best = {0, 1};
  double best_distance = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      const CTPoint &p = object[order[i]], &q = object[order[j]];
      // A direction takes over, but gives way to any two later points that are more than a unit apart.
      const bool has_direction = p.AtInfinity() || q.AtInfinity();
      const double distance = has_direction ? 1 : PointDistance(p, q);
      if (has_direction || distance > best_distance) {
        best = {i, j};
        best_distance = distance;
      }
      if (has_direction) break;
    }
  }
  std::swap(order[0], order[best.first]);
  std::swap(order[1], order[best.second]);
  return best_distance != 0;
}

}  // namespace

int SortAnchors4(CTPoint* object, CTPoint* image, int* indexes) {
  const auto exchange = [&](int first, int second) {
    std::swap(object[first], object[second]);
    std::swap(image[first], image[second]);
    if (indexes) std::swap(indexes[first], indexes[second]);
  };

  // How good a triangle is left without each point.
  const std::array without = {
      NonCollinearity(object[1], object[2], object[3]), NonCollinearity(object[0], object[2], object[3]),
      NonCollinearity(object[0], object[1], object[3]), NonCollinearity(object[0], object[1], object[2])};
  if (std::ranges::min(without) > kCollinearLimit) return 4;
  if (const auto best = std::ranges::max_element(without); *best > kCollinearLimit) {
    exchange(3, static_cast<int>(best - without.begin()));
    return 3;
  }

  int first = 0, second = 0;
  double farthest = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) {
      if (const double distance = PointDistance(object[i], object[j]); distance > farthest) {
        farthest = distance;
        first = i;
        second = j;
      }
    }
  }
  exchange(0, first);
  exchange(1, second);
  return 2;
}

int CTransform::Choose(Points object, Points image) {
  if (object.size() < xy.size()) return Choose0(object, image);
  if (object.size() > kMaxPairsToSearch) return 0;
  anchorIndex = {0, 1, 2, 3};

  std::vector<int> order = IndexesInOrder(object.size());
  auto front = order.begin();
  for (int& index : order) {
    if (object[index].AtInfinity()) std::swap(index, *front++);
  }

  const std::optional<Quadruple> best = BestSetOfFour(order, object, image);
  if (!best) return 0;
  StoreAnchors(*this, *best, object, image);
  return SortAnchors4(xy.data(), uv.data(), anchorIndex.data());
}

int CTransform::Choose0(Points object, Points image) {
  std::vector<int> order = IndexesInOrder(object.size());
  while (const std::optional<size_t> duplicate = FindDuplicate(object, order)) order.erase(order.begin() + *duplicate);
  const int count = std::min<int>(Choose1(object, image, order), xy.size());
  StoreAnchors(*this, std::span(order).first(count), object, image);
  return count;
}

int CTransform::Choose1(Points object, Points image, std::span<int> order) {
  if (order.size() < 3) return static_cast<int>(order.size());
  if (order.size() == 3) {
    if (!Collinear(object[order[0]], object[order[1]], object[order[2]])) return 3;
  } else if (LeadWithBestTriangle(object, image, order)) {
    return 3 + RankAroundTriangle(object, order);
  }
  return LeadWithFarthestPair(object, order) ? 2 : 1;
}

}  // namespace velmora
