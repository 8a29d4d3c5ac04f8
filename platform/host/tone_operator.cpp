// Tone operators.
#include "host/tone_operator.h"

#include "host/core_interface.h"

// Clears the manager's operator only when it is this one, so the manager keeps no pointer to a
// destroyed operator and another active operator is left alone.
ToneOperator::~ToneOperator() {
  auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  if (manager && manager->GetToneOperator() == this)
    manager->SetToneOperator(nullptr);
}

float ToneOperator::GetPhysicalUnit(TimeValue, Interval*) { return physicalUnit; }
// Values of zero or below are ignored, so no call here can make ScalePhysical divide by zero.
void ToneOperator::SetPhysicalUnit(float value, TimeValue) {
  if (value > 0.0f)
    physicalUnit = value;
}
// ScalePhysical and ScaleRGB undo each other: with physicalUnit 2, energy 10 becomes 5 and colour
// 5 becomes 10.
float ToneOperator::ScalePhysical(float energy) { return energy / physicalUnit; }
void ToneOperator::ScalePhysical(float energy[3]) {
  for (int i = 0; i < 3; ++i)
    energy[i] /= physicalUnit;
}
float ToneOperator::ScaleRGB(float color) { return color * physicalUnit; }
void ToneOperator::ScaleRGB(float color[3]) {
  for (int i = 0; i < 3; ++i)
    color[i] *= physicalUnit;
}
