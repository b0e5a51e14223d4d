#pragma once
#include "core/steps.h"

namespace kobr {

// The category menu's steps, in the main module's box after its 200 (choosing a category set).
constexpr int kStepReadMenu = 210;   // reading CATEGORY.MNU
constexpr int kStepWriteMenu = 220;  // writing CATEGORY.MNU

inline constexpr Step kCategoryMenuSteps[] = {
    {kStepReadMenu, "reading CATEGORY.MNU"},
    {kStepWriteMenu, "writing CATEGORY.MNU"},
};
inline constexpr StepTable kCategoryMenuStepTable{"categories (menu)", Module::Main, 201, 299, kCategoryMenuSteps};

// The category editor's steps, in the main module's box after its 630 (the budget categories).
constexpr int kStepSaveMainList = 631;
constexpr int kStepSaveSubList = 632;
constexpr int kStepPrintLists = 633;

inline constexpr Step kCategoryEditorSteps[] = {
    {kStepSaveMainList, "saving the main list"},
    {kStepSaveSubList, "saving the sub list"},
    {kStepPrintLists, "printing the lists"},
};
inline constexpr StepTable kCategoryEditorStepTable{"categories (editor)", Module::Main, 631, 699, kCategoryEditorSteps};

}  // namespace kobr
