#pragma once
#include "core/steps.h"

namespace kobr {

// The help viewer's one step, shown in its box.
constexpr int kStepReadHelpFile = 801;  // opening, creating or reading the help file

inline constexpr Step kHelpSteps[] = {
    {kStepReadHelpFile, "reading the help file"},
};
inline constexpr StepTable kHelpStepTable{"help", Module::Help, 801, 899, kHelpSteps};

}  // namespace kobr
