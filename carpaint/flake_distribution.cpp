#include "carpaint/flake_distribution.h"

#include <algorithm>
#include <cmath>

FlakeDistribution makeFlakeDistribution(float density) {
  FlakeDistribution distribution;
  distribution.density = density;
  const double lambda = std::max(0.05, static_cast<double>(density));
  const double expLambda = std::exp(lambda);
  double sum = 0.0;
  double factorial = 1.0;
  for (int k = 0; k < 10; ++k) {
    if (k > 0)
      factorial *= k;
    // Each term in this form, so that existing scenes keep their exact flake counts.
    sum += 1.0 / ((1.0 / std::pow(lambda, k)) * expLambda * factorial);
    distribution.poisson[k] = sum;
  }
  distribution.poisson[10] = 1.0;
  return distribution;
}
