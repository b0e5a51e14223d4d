#pragma once
#include <memory>
#include <string>

#include "categories/categories.h"
#include "datafile/datafile.h"
#include "datafile/ledger.h"

namespace kobr {

struct Machine;

// The expenditure and income report by category. One object for the whole run: the report
// keeps its last answers between calls.
class Report {
 public:
  Report();
  ~Report();
  // Main-menu choice 4 over the open data file.
  void runReport(Machine& m, const Ledger& ledger, const CategoryTable& cat);

  struct State;

 private:
  std::unique_ptr<State> st_;
};

}  // namespace kobr
