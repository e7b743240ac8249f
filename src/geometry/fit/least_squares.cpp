// Fits of a CTransform to all anchor pairs at once.
#include "geometry/fit/point_sets.h"
#include "geometry/transform/equations.h"
#include "geometry/transform/transform.h"
#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// The least-squares solution, in the first `unknowns` coefficients, of the two equations that each pair gives.
template <class MakeEquations>
std::optional<TransformMatrix> SolveNormalEquations(int unknowns, CTransform::Points object, CTransform::Points image,
                                                    MakeEquations make_equations) {
  std::array<double, 8 * 8> normal = {};
  TransformMatrix rhs = {}, solution = {};
  for (size_t pair = 0; pair < object.size(); ++pair) {
    const EquationPair equations = make_equations(object[pair], image[pair]);
    for (const Equation& equation : {equations.u, equations.v}) {
      for (int i = 0; i < unknowns; ++i) {
        for (int j = 0; j < unknowns; ++j) normal[i * unknowns + j] += equation.row[i] * equation.row[j];
        rhs[i] += equation.row[i] * equation.rhs;
      }
    }
  }
  if (!SolveLinear(unknowns, normal.data(), rhs.data(), solution.data())) return std::nullopt;
  return solution;
}

bool AcceptFit(CTransform& transform, const std::optional<TransformMatrix>& matrix, const char* fit_name) {
  if (!matrix || !AcceptMatrix(transform, *matrix)) return false;
  transform.nAnchors = 0;
  // A line in the form of a traced function's own lines, without its entry and closing lines.
  Trace(LogModule::kImage, "[%i] CTransform::%s: Return TRUE", RmGetSID4Log(), fit_name);
  return true;
}

}  // namespace

bool CTransform::SetAnchorCoordsM2(Points object, Points image) {
  if (Dimension(object) < 1 || Dimension(image) < 1) return false;
  const auto solution = SolveNormalEquations(4, object, image, [](const CTPoint& from, const CTPoint& to) {
    return EquationPair{{{from.x, from.y, 1, 0}, to.x}, {{from.y, -from.x, 0, 1}, to.y}};
  });
  if (!solution) return false;
  const TransformMatrix& s = *solution;
  return AcceptFit(*this, TransformMatrix{s[0], s[1], s[2], -s[1], s[0], s[3], 0, 0}, __func__);
}

bool CTransform::SetAnchorCoordsM3(Points object, Points image) {
  if (Dimension(object) < 2 || Dimension(image) < 2) return false;
  const auto equations = [](const CTPoint& from, const CTPoint& to) {
    return PointEquations({from.x, from.y}, {to.x, to.y});
  };
  return AcceptFit(*this, SolveNormalEquations(6, object, image, equations), __func__);
}

bool CTransform::SetAnchorCoordsM4(Points object, Points image) {
  if (SpreadRank(object) < kProjective) return false;
  return AcceptFit(*this, SolveNormalEquations(8, object, image, PointEquations), __func__);
}

}  // namespace velmora
