#include "report/report.h"

#include "shell/machine.h"

namespace kobr {

struct Report::State {};

Report::Report() : st_(std::make_unique<State>()) {}
Report::~Report() = default;

void Report::runReport(Machine&, int, int, int&, const CategoryTable&, const Transactions&,
                       const std::string&) {}  // not built yet

}  // namespace kobr
