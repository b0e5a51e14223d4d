#pragma once
// The register's sorts: pure functions over the transaction arrays and the position map.
#include <functional>

#include "datafile/ledger.h"

namespace kobr {

// The diminishing-gap exchange sort over elements s+1 .. s+n: `after(a, b)` tells whether
// element a belongs after element b; equal elements are never exchanged.
void exchangeSort(int s, int n, const std::function<bool(int, int)>& after, const std::function<void(int, int)>& exchange);

// Elements 1 .. n in the order of `key`. The date order leaves the position map alone (the file
// is rewritten in it); the others carry each element's file position with it.
void sortTransactions(Transactions& t, FilePositions& pos, int n, SortKey key);

}  // namespace kobr
