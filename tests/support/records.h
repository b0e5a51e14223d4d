#pragma once
// Data-file bytes for tests, written record by record.
#include <cstdint>
#include <string>
#include <vector>

#include "datafile/datafile.h"

namespace kobr::test {

inline std::string recordBytes(const TransactionRecord& r) {
  const RecordBytes b = packRecord(r);
  return std::string(b.begin(), b.end());
}

// The records one after another, as a data file holds them.
inline std::vector<uint8_t> packedRecords(const std::vector<TransactionRecord>& recs) {
  std::vector<uint8_t> out;
  for (const auto& r : recs) {
    const RecordBytes b = packRecord(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Opening 500.00 and three transactions, not in date order, balances by the rule.
inline std::string threeTransactions() {
  return recordBytes({101, 0, 500.00, "", 500.00}) + recordBytes({110, 101, 25.00, "A-FOOD", 475.00}) +
         recordBytes({105, 0, 100.00, "B-PAY", 575.00}) + recordBytes({220, 102, 12.50, "C-GAS", 562.50});
}

}  // namespace kobr::test
