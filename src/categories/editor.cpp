// The budget-category editor (being built).
#include "categories/categories.h"

namespace kobr {

void editCategories(Machine&, CategoryTable&) {}

}  // namespace kobr
