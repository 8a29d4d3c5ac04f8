// The pieces of the lights' viewport figures that every light draws alike: the figure's colour, the arrow that
// shows where the light points, the line to its target, and the wire colour a new light gets.
#pragma once

#include "host/node.h"
#include "host/viewport.h"

namespace KUtils {

// The host's interface colours the lights draw in.
constexpr int uiColorSelection = 0, uiColorFrozen = 2, uiColorLight = 35, uiColorTargetLine = 36;

// The figure's colour: frozen, else selected, else the lights' colour, at a quarter when the light is off.
Point3 lightFigureColor(INode* node, bool enabled);
// The wire colour of a new light node: the lights' colour in 8 bits a channel, truncated.
DWORD lightWireColor();
// The distance from the node to its target in the node's object space (over the length of its z axis); 0 without a
// target or for a node squashed to nothing along z.
float targetLineLength(TimeValue t, INode* node);
// The line from the origin to (0, 0, tip), with two heads at its end (in the XZ and the YZ planes), and a marker at
// the origin.
void drawLightArrow(GraphicsWindow* gw, float tip);
// A closed circle of `segments` segments about the z axis, at height z.
void drawCircle(GraphicsWindow* gw, float radius, int segments, float z);
// The line along -z to the node's target, when it has one (shortened to 0.9 when picking, so that a click on the
// target picks the target). It takes the node's wire colour, with the lights' wire colour shown as the target-line
// colour and halved when the light is off; a frozen or dependent node keeps the figure's colour.
void drawTargetLine(TimeValue t, INode* node, GraphicsWindow* gw, bool enabled, bool hitTest);

}  // namespace KUtils
