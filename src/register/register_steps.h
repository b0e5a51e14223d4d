#pragma once
// The register's numbered steps: the number an error box of the input/edit module shows
// before the "/" names the step that failed (the help file lists them for the user).
#include "core/steps.h"

namespace kobr {

constexpr int kStepDate = 30;            // the date typed
constexpr int kStepCheckNo = 31;         // the check number typed
constexpr int kStepAmount = 32;          // the amount typed
constexpr int kStepStore = 40;           // storing the transaction
constexpr int kStepOpeningBalance = 41;  // the first amount of a file: the opening entry written
constexpr int kStepCarryBalances = 42;   // the balances carried on to the file's end, date order
constexpr int kStepCarrySorted = 43;     // the same, in a sorted order: by the file positions

inline constexpr Step kRegisterSteps[] = {
    {kStepDate, "the date typed"},
    {kStepCheckNo, "the check number typed"},
    {kStepAmount, "the amount typed"},
    {kStepStore, "storing the transaction"},
    {kStepOpeningBalance, "the first amount of a file"},
    {kStepCarryBalances, "carrying the balances on"},
    {kStepCarrySorted, "the same, sorted otherwise"},
};

inline constexpr StepTable kRegisterStepTable{"register", Module::Register, 30, 49, kRegisterSteps};

}  // namespace kobr
