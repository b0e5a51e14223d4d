#pragma once
#include <memory>
#include <string>

#include "categories/categories.h"
#include "datafile/datafile.h"

namespace kobr {

struct Machine;

// The expenditure and income report by category. One object for the whole run: the report
// keeps its last answers between calls.
class Report {
 public:
  Report();
  ~Report();
  void runReport(Machine& m, int dataYear, int trcCount, int& keyCode, const CategoryTable& cat,
                 const Transactions& trc, const std::string& dataFilePath);

  struct State;

 private:
  std::unique_ptr<State> st_;
};

}  // namespace kobr
