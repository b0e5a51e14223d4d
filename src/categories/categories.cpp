#include "categories/categories.h"

#include "shell/machine.h"

namespace kobr {

std::string CategoryTable::mainLine(int k) const {
  const std::string& e = categoryTable[static_cast<size_t>(k)];
  std::string s = e.substr(0, std::min<size_t>(36, e.size()));
  s.resize(36, ' ');
  return s;
}
std::string CategoryTable::subLine(int k) const {
  const std::string& e = categoryTable[static_cast<size_t>(k)];
  std::string s = e.size() > 36 ? e.substr(36, 36) : std::string();
  s.resize(36, ' ');
  return s;
}
void CategoryTable::setMainLine(int k, const std::string& text) {
  std::string& e = categoryTable[static_cast<size_t>(k)];
  e.resize(72, ' ');
  std::string t = text.substr(0, std::min<size_t>(36, text.size()));
  t.resize(36, ' ');
  e.replace(0, 36, t);
}
void CategoryTable::setSubLine(int k, const std::string& text) {
  std::string& e = categoryTable[static_cast<size_t>(k)];
  e.resize(72, ' ');
  std::string t = text.substr(0, std::min<size_t>(36, text.size()));
  t.resize(36, ' ');
  e.replace(36, 36, t);
}
void CategoryTable::clear() {
  for (auto& e : categoryTable) e.assign(72, ' ');
}

// Not built yet: the selection and the editor.
CategoryOutcome selectCategorySet(Machine&, CategoryTable&, CategoryState& s) {
  s = CategoryState::FirstLoad;
  return CategoryOutcome::ResetTransactions;
}
bool loadCategorySet(Machine&, CategoryTable&, int) { return true; }
void editCategories(Machine&, CategoryTable&) {}

}  // namespace kobr
