/*
 * Numbers the steps of printing a search listing and pairs each with the words that describe it,
 * in one table for the main module.
 */
#pragma once
#include "core/steps.h"

namespace kobr {

// The printed listing's steps, in the main module's box after its 500.
constexpr int kStepListingHeading = 501;
constexpr int kStepListingLine = 502;
constexpr int kStepListingNewPage = 503;
constexpr int kStepListingLastPage = 504;
constexpr int kStepListingEndJob = 505;

inline constexpr Step kSearchSteps[] = {
    {kStepListingHeading, "a printed listing's heading"}, {kStepListingLine, "a printed listing's line"},
    {kStepListingNewPage, "starting a new printed page"}, {kStepListingLastPage, "ending the printed listing"},
    {kStepListingEndJob, "ending the print job"},
};
// A step added here needs a number within 501 to 599, below the main menu's 600.
inline constexpr StepTable kSearchStepTable{"search", Module::Main, 501, 599, kSearchSteps};

}  // namespace kobr
