/*
 * Sorts the parallel transaction arrays in place, over slots 1 to n, by date, check number, amount
 * or payee. One gap-based exchange sort does the work through callbacks that compare and swap two
 * slots. Secondary orders come from sorting sub-ranges again after the main pass. Outside date
 * order the position map is swapped along with the arrays.
 */
#include "register/sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"

namespace kobr {

// Gaps halve from n / 2 down to 1, so n = 5 uses 2, then 1; with n below 2 nothing runs. Exchanges
// over a long gap can change the relative order of equal elements, so an earlier order does not
// survive as a tie-break.
void exchangeSort(int s, int n, const std::function<bool(int, int)>& after, const std::function<void(int, int)>& exchange) {
  int gap = n / 2;
  while (gap > 0) {
    int limit = n - gap;
    int last = 0;
    do {
      last = 0;
      for (int j = 1; j <= limit; ++j) {
        if (after(s + j, s + j + gap)) {
          exchange(s + j, s + j + gap);
          last = j;
        }
      }
      // Pairs beyond the last exchange are already in order: with gap 2 and the last exchange at j
      // = 5, the next pass stops at 3.
      limit = last - gap;
    } while (last != 0);
    gap /= 2;
  }
}

namespace {

void swapElements(Transactions& t, FilePositions* pos, int a, int b) {
  const int x = a, y = b;
  std::swap(t.trcDate[x], t.trcDate[y]);
  std::swap(t.trcCheckNo[x], t.trcCheckNo[y]);
  std::swap(t.trcAmount[x], t.trcAmount[y]);
  std::swap(t.trcPayee[x], t.trcPayee[y]);
  std::swap(t.trcBalance[x], t.trcBalance[y]);
  if (pos) std::swap((*pos)[x], (*pos)[y]);
}

}  // namespace

void sortTransactions(Transactions& t, FilePositions& positions, int n, SortKey key) {
  const bool byDateKey = key == SortKey::Date;
  FilePositions* pos = byDateKey ? nullptr : &positions;
  auto exchange = [&](int a, int b) { swapElements(t, pos, a, b); };
  auto byDate = [&](int a, int b) { return t.trcDate[a] > t.trcDate[b]; };
  auto byCheck = [&](int a, int b) { return t.trcCheckNo[a] > t.trcCheckNo[b]; };
  auto byAmount = [&](int a, int b) { return t.trcAmount[a] > t.trcAmount[b]; };
  auto byPayee = [&](int a, int b) {
    const std::string& x = t.trcPayee[a];
    const std::string& y = t.trcPayee[b];
    // The operands are reversed to ask whether b's text precedes a's, so equal payees give false.
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), [](char u, char v) {
      return static_cast<unsigned char>(u) < static_cast<unsigned char>(v);
    });
  };
  // The first run of deposits (check number 0) starting at `from`, ordered by date.
  auto depositsByDate = [&](int from) {
    int k = 0;
    while (from + k <= n && t.trcCheckNo[from + k] == 0) ++k;
    if (k > 1) exchangeSort(from - 1, k, byDate, exchange);
  };

  if (byDateKey) {
    exchangeSort(0, n, byDate, exchange);
    // Within each day, by check number (deposits, 0, before checks). Every run of one date from
    // 1/1 on is grouped, dates past the last day of the year included.
    for (int i = 1; i <= n;) {
      int j = i;
      while (j + 1 <= n && t.trcDate[j + 1] == t.trcDate[i]) ++j;
      // A run in slots 4 to 6 becomes s = 3, n = 3. Its dates are equal, so the date order holds.
      if (t.trcDate[i] >= 101 && j > i) exchangeSort(i - 1, j - i + 1, byCheck, exchange);
      i = j + 1;
    }
  } else if (key == SortKey::CheckNumber) {
    exchangeSort(0, n, byCheck, exchange);
    depositsByDate(1);
  } else if (key == SortKey::Amount) {
    exchangeSort(0, n, byAmount, exchange);
  } else {
    exchangeSort(0, n, byPayee, exchange);
    // Group by the first character (the category letter) and order each group by check number.
    auto firstChar = [&](int i) {
      const std::string& s = t.trcPayee[i];
      // An empty payee gets -1, which matches no code and so joins no group.
      return s.empty() ? -1 : upper(static_cast<uint8_t>(s[0]));
    };
    std::vector<int> codes{32};
    for (int ch = 48; ch <= 57; ++ch) codes.push_back(ch);
    for (int ch = 65; ch <= 90; ++ch) codes.push_back(ch);
    std::array<int16_t, 91> start{}, count{};
    int at = 1;
    for (int code : codes) {
      int found = 0;
      for (int i = at; i <= n; ++i)
        if (firstChar(i) == code) {
          found = i;
          break;
        }
      if (found == 0) continue;
      // The search position moves only when a code is found; an absent code leaves it in place for
      // the next one.
      at = found;
      int cnt = 0;
      while (at <= n && firstChar(at) == code) ++cnt, ++at;
      start[static_cast<size_t>(code)] = static_cast<int16_t>(found);
      // Codes without a group keep count 0 and are skipped below.
      count[static_cast<size_t>(code)] = static_cast<int16_t>(cnt);
    }
    for (int code : codes)
      if (count[static_cast<size_t>(code)] > 1)
        exchangeSort(start[static_cast<size_t>(code)] - 1, count[static_cast<size_t>(code)], byCheck, exchange);
    for (int i = 1; i <= n; ++i)
      if (t.trcCheckNo[i] == 0) {
        depositsByDate(i);
        break;
      }
  }
}

}  // namespace kobr
