// How a texture row of a material mixes its texture into a parameter at a shading point: the row's amount (its
// multiplier / 100) of the texture over the parameter. An empty row, or one that cannot be evaluated without a host
// shade context, gives the parameter itself.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

// A texture's answer over a colour p: p (1 - alpha amount) + colour amount, with alpha held within [0, 1]. A
// component of the answer that is not a number counts as 0, so that a texture's NaN never reaches what it blends into.
KUtils::Color blendOver(const KUtils::Color& p, const AColor& answer, float amount);

// A colour row: the texture's colour, each channel at least 0, blended over the parameter colour p as above.
KUtils::Color blendColor(const Color& p, Texmap* texture, float amount, ShadeContext* sc);

// A float row: v (1 - amount) + mono amount.
float blendFloat(float v, Texmap* texture, float amount, ShadeContext* sc);

// A strength or glossiness row: the float blend kept within [0, 1], since the layers weigh light with these values and
// one above 1 would hand negative light to the layers below.
float blendUnitFloat(float v, Texmap* texture, float amount, ShadeContext* sc);
