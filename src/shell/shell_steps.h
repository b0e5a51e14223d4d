#pragma once
#include "core/steps.h"

namespace kobr {

// The main module's own steps, shown in its box: its places and menu choices. The other
// tables of this box take the gaps after 200 (the category menu), 500 (search's printed
// listing) and 630 (the category editor).
constexpr int kStepStartUp = 100;
constexpr int kStepCategoryMenu = 200;
constexpr int kStepResetTransactions = 300;
constexpr int kStepDataFileSelection = 400;
constexpr int kStepOpenDataFile = 410;
constexpr int kStepWriteOpeningEntry = 420;
constexpr int kStepRegister = 500;
constexpr int kStepMainMenu = 600;
constexpr int kStepSearch = 610;
constexpr int kStepReport = 620;
constexpr int kStepCategoryEditor = 630;
constexpr int kStepEpson = 700;
constexpr int kStepBackup = 710;
constexpr int kStepRestore = 720;

inline constexpr Step kShellSteps[] = {
    {kStepStartUp, "starting KOBR"},
    {kStepCategoryMenu, "choosing a category set"},
    {kStepResetTransactions, "emptying the transactions"},
    {kStepDataFileSelection, "choosing a data file"},
    {kStepOpenDataFile, "opening the data file"},
    {kStepWriteOpeningEntry, "writing its first record"},
    {kStepRegister, "the register"},
    {kStepMainMenu, "the main menu, the exit"},
    {kStepSearch, "searching and listing"},
    {kStepReport, "the category report"},
    {kStepCategoryEditor, "the budget categories"},
    {kStepEpson, "printer set-up (EPSON)"},
    {kStepBackup, "backup (KOBRBKUP)"},
    {kStepRestore, "restore (KOBRRSTR)"},
};
inline constexpr StepTable kShellStepTable{"shell", Module::Main, 100, 899, kShellSteps};

}  // namespace kobr
