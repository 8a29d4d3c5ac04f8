// Creating an object with one click: the click's point on the construction plane becomes the object's place.
#pragma once

#include <hostsdk.h>

// Answers a creation callback's mouse message: a free move previews the snap; the first point (and moves before
// it is released) places the object at the snapped point, the click ends the creation; an abort aborts.
int placeWithOneClick(ViewExp* vpt, int msg, int point, IPoint2 m, Matrix3& mat);
