#pragma once
// Data-file bytes for tests, written record by record.
#include <string>

#include "datafile/datafile.h"

namespace kobr::test {

inline std::string recordBytes(const TransactionRecord& r) {
  const RecordBytes b = packRecord(r);
  return std::string(b.begin(), b.end());
}

// Opening 500.00 and three transactions, not in date order, balances by the rule.
inline std::string threeTransactions() {
  return recordBytes({101, 0, 500.00, "", 500.00}) + recordBytes({110, 101, 25.00, "A-FOOD", 475.00}) +
         recordBytes({105, 0, 100.00, "B-PAY", 575.00}) + recordBytes({220, 102, 12.50, "C-GAS", 562.50});
}

}  // namespace kobr::test
