#pragma once
#include "core/steps.h"

namespace kobr {

// The data-file selection's steps, shown in the data-file box.
constexpr int kStepList = 1;    // listing the drive
constexpr int kStepDelete = 2;  // deleting a file
constexpr int kStepName = 3;    // the name typed
constexpr int kStepRename = 4;  // giving a file a new name

inline constexpr Step kDataFileSteps[] = {
    {kStepList, "listing the drive"},
    {kStepDelete, "deleting a file"},
    {kStepName, "the name typed"},
    {kStepRename, "giving a file a new name"},
};
inline constexpr StepTable kDataFileStepTable{"datafile", Module::DataFile, 1, 9, kDataFileSteps};

}  // namespace kobr
