// How a texture row of a material mixes its texture into a parameter at a shading point: the row's amount (its
// multiplier / 100) of the texture over the parameter. An empty row, or one that cannot be evaluated without a host
// shade context, gives the parameter itself.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

// A colour row: the texture's colour (r, g, b at least 0, alpha within [0, 1]) over the parameter colour p as
// p (1 - alpha amount) + colour amount.
KUtils::Color blendColor(const Color& p, Texmap* texture, float amount, ShadeContext* sc);

// A float row: v (1 - amount) + mono amount.
float blendFloat(float v, Texmap* texture, float amount, ShadeContext* sc);

// A strength or glossiness row: the float blend kept within [0, 1], since the layers weigh light with these values and
// one above 1 would hand negative light to the layers below.
float blendUnitFloat(float v, Texmap* texture, float amount, ShadeContext* sc);
