// How many flakes fall into one cell of the flake pattern: the material's density and its Poisson table.
#pragma once

struct FlakeDistribution {
  // Entry k: the probability of at most k flakes in a cell; entry 10 is 1.
  double poisson[11];
  float density;
};

// The distribution of the given flake density (a mean below 0.05 flakes per cell is taken as 0.05).
FlakeDistribution makeFlakeDistribution(float density);
