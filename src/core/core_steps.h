#pragma once
#include "core/steps.h"

namespace kobr {

// The input field editor's one step, shown in its box.
constexpr int kStepFieldPosition = 201;  // the field's position and width check

inline constexpr Step kInputSteps[] = {
    {kStepFieldPosition, "the field's place or width on the screen"},
};
inline constexpr StepTable kInputStepTable{"core (INPSTR)", Module::Input, 201, 299, kInputSteps};

}  // namespace kobr
