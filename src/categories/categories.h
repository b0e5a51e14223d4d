#pragma once
#include <algorithm>
#include <array>
#include <string>

namespace kobr {

struct Machine;
struct ColourScheme;

constexpr int kCategoryLines = 132;
constexpr int kCategoryEntries = 139;  // entries 0 .. 138; 1 .. 132 are used
constexpr int kCategoryWidth = 36;

// Main-category line k in characters 1-36 of entry k, sub-category line k in 37-72.
struct CategoryTable {
  std::array<std::string, kCategoryEntries> categoryTable;  // each 72 characters when loaded
  int mainCategoryCount = 0;
  int subCategoryCount = 0;
  std::string categorySetName;   // first 10 characters of the loaded set's name
  std::string mainCategoryFile;  // "n.CF1"
  std::string subCategoryFile;   // "n.CF2"

  std::string mainLine(int k) const;  // 36 characters
  std::string subLine(int k) const;   // 36 characters
  // The same into out, whose room is kept (a report reads every line of the table).
  void mainLine(int k, std::string& out) const;
  void subLine(int k, std::string& out) const;
  void setMainLine(int k, const std::string& text);
  void setSubLine(int k, const std::string& text);
  void clear();  // every entry 72 blanks
};

enum class CategoryState { StartUp, FirstLoad, Running };

// Where the category-set selection goes on.
enum class CategoryOutcome { ResetTransactions, AfterCategoryReload };

// The category-set selection menu and the load (never returns without a loaded set at
// start-up; Stop in its error box ends the program).
CategoryOutcome selectCategorySet(Machine& m, CategoryTable& cat, CategoryState& categoryState);

// Reads the set's two files into the table. Returns false when the load error box was left
// with Retry or Next (lines not read stay blank).
bool loadCategorySet(Machine& m, CategoryTable& cat, int place);
// Reads the loaded set's two files again (a restore may have put older ones back); nothing
// when no set is loaded.
void reloadCategorySet(Machine& m, CategoryTable& cat);

// The budget-category editor (both lists side by side), from main-menu choice 6 and Alt-C.
void editCategories(Machine& m, CategoryTable& cat);

}  // namespace kobr
