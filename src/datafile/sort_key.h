#pragma once

namespace kobr {

// The orders the register shows its transactions in. Date is the file's own order: a date sort
// rewrites the file in it; the others only permute the arrays.
enum class SortKey { Date, CheckNumber, Amount, IssuedTo };

// The key as the register shows it ("SORTED ON", "SORTING --> ON").
constexpr const char* sortKeyText(SortKey key) {
  switch (key) {
    case SortKey::Date: return "DATE";
    case SortKey::CheckNumber: return "CHECK#";
    case SortKey::Amount: return "AMOUNT";
    case SortKey::IssuedTo: return "ISSUED TO";
  }
  return "";
}

}  // namespace kobr
