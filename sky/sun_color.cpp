// The sun's colour: the extraterrestrial spectrum through Rayleigh and aerosol scattering, ozone, mixed gases and
// water vapour, integrated against the colour-matching functions.
#include <algorithm>
#include <cmath>

#include "sky/wavelength_color.h"
#include "sky/sun_sky.h"
#include "sky/sun_sky_constants.h"

namespace KUtils {

namespace {

struct Sample {
  float wavenumber, irradiance;
};

const Sample solarSpectrum[] = {
#include "sky/sun_irradiance_table.inc"
};

struct Absorption {
  float lambda, k;
};

const Absorption ozoneAbsorption[] = {
    {300, 10},     {305, 4.8},    {310, 2.7},    {315, 1.35},   {320, 0.8},    {325, 0.38},   {330, 0.16},
    {335, 0.075},  {340, 0.04},   {345, 0.019},  {350, 0.007},  {355, 0},      {445, 0.003},  {450, 0.003},
    {455, 0.004},  {460, 0.006},  {465, 0.008},  {470, 0.009},  {475, 0.012},  {480, 0.014},  {485, 0.017},
    {490, 0.021},  {495, 0.025},  {500, 0.03},   {505, 0.035},  {510, 0.04},   {515, 0.045},  {520, 0.048},
    {525, 0.057},  {530, 0.063},  {535, 0.07},   {540, 0.075},  {545, 0.08},   {550, 0.085},  {555, 0.095},
    {560, 0.103},  {565, 0.11},   {570, 0.12},   {575, 0.122},  {580, 0.12},   {585, 0.118},  {590, 0.115},
    {595, 0.12},   {600, 0.125},  {605, 0.13},   {610, 0.12},   {620, 0.105},  {630, 0.09},   {640, 0.079},
    {650, 0.067},  {660, 0.057},  {670, 0.048},  {680, 0.036},  {690, 0.028},  {700, 0.023},  {710, 0.018},
    {720, 0.014},  {730, 0.011},  {740, 0.01},   {750, 0.009},  {760, 0.007},  {770, 0.004},  {780, 0},
    {790, 0}};
const Absorption gasAbsorption[] = {{759, 0}, {760, 3.0}, {770, 0.21}, {771, 0}};
const Absorption waterAbsorption[] = {{689, 0},    {690, 0.016},  {700, 0.024},   {710, 0.0125}, {720, 1.0},
                                      {730, 0.87}, {740, 0.061},  {750, 0.001},   {760, 0.00001}, {770, 0.00001},
                                      {780, 0.0006}, {790, 0.0175}, {800, 0.036}};

// Linear between the first tabulated wavelength at or above lambda and the one before it; 0 below the first and at
// or above the last.
template <size_t N>
float absorption(const Absorption (&table)[N], float lambda) {
  if (lambda >= table[N - 1].lambda)
    return 0.0f;
  for (size_t i = 1; i < N; ++i)
    if (table[i].lambda >= lambda) {
      const Absorption& a = table[i - 1];
      const Absorption& b = table[i];
      if (lambda < a.lambda)
        return 0.0f;
      return a.k + (b.k - a.k) * (lambda - a.lambda) / (b.lambda - a.lambda);
    }
  return 0.0f;
}

constexpr int binCount = 114;
constexpr float binStart = 350.0f, binEnd = 806.0f;
constexpr double pi = 3.14159265358979323846;

// The extraterrestrial spectrum in 4 nm bins from 350 nm.
void binSolarSpectrum(float bins[binCount], int normalizeToWhite) {
  double sums[binCount] = {};
  for (const Sample& s : solarSpectrum) {
    const double lambda = 1e7 * double(1.0f / s.wavenumber);
    const double x = (lambda - binStart) * binCount / (binEnd - binStart);
    const double bin = std::floor(x);
    if (bin < 0.0 || bin >= binCount)
      continue;
    const double value = binCount * double(s.irradiance) / 0.05;
    sums[int(bin)] += normalizeToWhite ? value : value / 456.0;
  }
  for (int i = 0; i < binCount; ++i)
    bins[i] = float(sums[i]);
}

}  // namespace

Color sunSpectralColor(float theta, float turbidity, float ozone, double sunRadiusKm, float waterVapour,
                       Color* coneColor, int normalizeToWhite) {
  if (coneColor)
    *coneColor = Color(0.0f);
  if (!(theta <= float(sunSky::horizonZenith)))
    return Color(0.0f);
  float bins[binCount];
  binSolarSpectrum(bins, normalizeToWhite);
  const RegularSpectrum extraterrestrial(binStart, binEnd, binCount, bins);

  const double m = 1.0 / (std::cos(theta) + 0.15 * std::pow(93.885 - theta / pi * 180.0, -1.253));
  const double beta = 0.04608366 * turbidity - 0.04586026;
  float attenuated[binCount];
  for (int i = 0; i < binCount; ++i) {
    const float lambda = 350.0f + 4.0f * float(i);
    const double mu = lambda / 1000.0;
    const double ko = absorption(ozoneAbsorption, lambda);
    const double kg = absorption(gasAbsorption, lambda);
    const double kwa = absorption(waterAbsorption, lambda);
    const double tauR = std::exp(-0.008735 * m * std::pow(mu, -4.08));
    const double tauA = std::exp(-beta * m * std::pow(mu, -1.3));
    const double tauO = std::exp(-ko * ozone * m);
    const double tauG = std::exp(-1.41 * kg * m / std::pow(1.0 + 118.93 * kg * m, 0.45));
    const double tauWA = std::exp(-0.2385 * kwa * waterVapour * m / std::pow(1.0 + 20.07 * kwa * waterVapour * m, 0.45));
    attenuated[i] = float(tauR * tauA * tauO * tauG * tauWA * extraterrestrial.sample(lambda));
  }
  XYZ xyz = spectrumToXYZ(RegularSpectrum(binStart, binEnd, binCount, attenuated));

  const double c = sunConeTerm(sunRadiusKm);
  Color cone;
  if (normalizeToWhite) {
    const float whiteY = whiteXYZ().y / 5.0f;
    xyz = XYZ{xyz.x / 5.0f / whiteY, xyz.y / 5.0f / whiteY, xyz.z / 5.0f / whiteY};
    cone = xyzToRGB(xyz) / float(pi);
  } else {
    // The colour is taken at unit luminance: a sun whose light hardly passes the air (high turbidity at the
    // horizon) has no colour to speak of, and is black rather than a division by about 0.
    if (!(xyz.y > 1e-20f))
      return Color(0.0f);
    Color rgb = xyzToRGB(XYZ{xyz.x / xyz.y, 1.0f, xyz.z / xyz.y});
    rgb = Color(std::max(0.0f, rgb.r), std::max(0.0f, rgb.g), std::max(0.0f, rgb.b));
    const float mean = (rgb.r + rgb.g + rgb.b) / 3.0f;
    if (!(mean > 0.0f))
      return Color(0.0f);
    const double h = 683.0 * xyz.y / mean;
    cone = rgb * float(h / (2.0 * pi));
  }
  // A sun too small for its cone term keeps its cone colour (it still lights, as a point) but has no radiance. The
  // white-normalised cone colour is rgb / pi, its radiance rgb / (pi c), and the cut-off is taken on pi c.
  if (coneColor)
    *coneColor = cone;
  const double cut = normalizeToWhite ? pi * c : c;
  return cut < 1e-12 ? Color(0.0f) : cone / float(c);
}

double sunConeTerm(double sunRadiusKm) {
  const double ratio = sunRadiusKm / sunSky::sunDistanceKm;
  return 1.0 - std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
}

}  // namespace KUtils
