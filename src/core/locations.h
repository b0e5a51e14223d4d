#pragma once

namespace kobr {

// Location numbers the main module's error box shows for its steps.
constexpr int kLocStartUp = 100;
constexpr int kLocCategoryMenu = 200;
constexpr int kLocResetTransactions = 300;
constexpr int kLocDataFileSelection = 400;
constexpr int kLocOpenDataFile = 410;
constexpr int kLocWriteOpeningEntry = 420;
constexpr int kLocRegister = 500;
constexpr int kLocMainMenu = 600;
constexpr int kLocSearch = 610;
constexpr int kLocReport = 620;
constexpr int kLocCategoryEditor = 630;
constexpr int kLocPrinterSetup = 700;
constexpr int kLocBackup = 710;
constexpr int kLocRestore = 720;
constexpr int kLocExit = 800;

// The error code for a command interpreter that could not be started ("Device unavailable").
constexpr int kShellUnavailable = 68;

}  // namespace kobr
