// The parts of an affine transform, as the host decomposes it: translation, then the rotation that remains once
// its stretch (scale and shear) and a mirror are taken out.
#pragma once

#include "host/matrix3.h"
#include "host/point3.h"
#include "host/quat.h"

struct AffineParts {
  Point3 t;      // translation
  Quat q;        // rotation
  float f = 1;   // -1 when the transform mirrors, else 1
};

// The parts of A: its rotation is the nearest one to A's axes (the polar decomposition), taken of -A when A mirrors.
// A transform without volume has no rotation to recover and answers the identity.
void decomp_affine(const Matrix3& A, AffineParts* parts);
