// The report body: categories in table order, the transactions of the period that belong to
// each, and the sums the layouts print.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/machine.h"
#include "core/strings.h"
#include "report/report_state.h"

namespace kobr {

std::string periodTextOf(int start, int end, int year) { return dateText(start, year) + " THRU " + dateText(end, year); }

void narrowPeriod(const Transactions& trc, int trcCount, int16_t& start, int16_t& end) {
  // Counters by date value; the check keeps to the table, so bounds beyond it simply find
  // nothing there.
  std::array<uint16_t, kDatePresenceSize> datePresence{};
  const int lo = std::max<int>(start, 0);
  const int hi = std::min<int>(end, kDatePresenceSize - 1);
  const int n = std::clamp(trcCount, 0, kArraySize - 1);
  for (int i = 1; i <= n; ++i) {
    const int d = trc.trcDate[i];
    if (d >= lo && d <= hi) datePresence[static_cast<size_t>(d)] = 1;
  }
  for (int d = lo; d <= hi; ++d)
    if (datePresence[static_cast<size_t>(d)] > 0) {
      start = static_cast<int16_t>(d);
      break;
    }
  for (int d = hi; d >= std::max<int>(start, 0); --d)
    if (datePresence[static_cast<size_t>(d)] > 0) {
      end = static_cast<int16_t>(d);
      break;
    }
}

std::string reportSetName(const std::string& categorySetName) {
  return trimRight(categorySetName.substr(0, std::min<size_t>(10, categorySetName.size())));
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool blankName(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool matchesMainCategory(std::string_view payee, std::string_view mainName) {
  const size_t dash = payee.find('-');
  if (dash == std::string_view::npos) return false;
  const size_t k = dash + 1;
  if (k > mainName.size()) return false;
  return sameIgnoringCase(payee.substr(0, k), mainName.substr(0, k));
}

bool matchesSubCategory(std::string_view payee, std::string_view subName) {
  const std::string s = trimRight(subName);
  if (s.empty()) return false;
  return sameIgnoringCase(trimRight(payee.substr(0, std::min(s.size(), payee.size()))), s);
}

bool escPending(Machine& m) {
  const auto k = m.scr.pollKey();
  return k && !k->extended() && k->ch == key::kEsc;
}

namespace {

// Polls `polls` times as escPending does, stopping at an Esc. Once the console knows that no key
// waits, each of the polls left would find nothing, so they are done with that one test.
bool escPendingWithin(Machine& m, int polls) {
  for (int k = 0; k < polls; ++k) {
    if (!m.scr.keyMayBeWaiting()) return false;
    if (escPending(m)) return true;
  }
  return false;
}

// Every category is looked for among all the transactions of the period, and that is most of
// the report's work. So a part first takes the key of each slot in the period, in upper case
// (for main names its code: the payee up to and with its first "-"; for sub names the whole
// payee), and sorts the slots by key once. The slots of a category are then looked up, with the
// same result as matchesMainCategory and matchesSubCategory for every slot. A main name takes
// a payee whose code is the name's text up to and with the name's first "-" (the code holds no
// other "-", so the name must end its first "-" exactly there); a sub name without its trailing
// blanks must be the payee's leading text, and the payees that begin with it stand together in
// key order.
class PartMatcher {
 public:
  PartMatcher(const Transactions& trc, int n, int start, int end, ReportPartKind kind)
      : main_(kind == ReportPartKind::Main) {
    keys_.reserve(static_cast<size_t>(n + 1) * kPayeeSize);
    entries_.reserve(static_cast<size_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
      const int d = trc.trcDate[i];
      if (d < start || d > end) continue;
      std::string_view key = trc.trcPayee[i];
      if (main_) {
        const size_t dash = key.find('-');
        if (dash == std::string_view::npos) continue;
        key = key.substr(0, dash + 1);
      }
      Entry e{0, static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), i};
      keys_.append(key);
      const auto upperKey = std::span(keys_).subspan(e.offset);
      for (char& c : upperKey) c = upper(c);
      for (size_t b = 0; b < 8; ++b)
        e.head = e.head << 8 | (b < upperKey.size() ? static_cast<unsigned char>(upperKey[b]) : 0u);
      entries_.push_back(e);
    }
    // By key, then by slot: the first eight bytes as one number decide most comparisons.
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
      if (a.head != b.head) return a.head < b.head;
      const int c = keyOf(a).compare(keyOf(b));
      return c != 0 ? c < 0 : a.slot < b.slot;
    });
  }
  // The slots of the period that belong to a category (its 36-character line), in slot order.
  const std::vector<int>& slotsOf(std::string_view name) {
    hits_.clear();
    // A main name's code is its text up to and with its first "-"; a sub name without its
    // trailing blanks. The key's room is kept from name to name.
    std::string& key = key_;
    if (main_) {
      const size_t dash = name.find('-');
      if (dash == std::string_view::npos) return hits_;
      key.assign(name.substr(0, dash + 1));
    } else {
      key.assign(trimRightView(name));
    }
    for (char& ch : key) ch = upper(ch);
    if (key.empty()) return hits_;
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [this](const Entry& e, const std::string& k) { return keyOf(e) < k; });
    for (; it != entries_.end() && (main_ ? keyOf(*it) == key : keyOf(*it).starts_with(key)); ++it)
      hits_.push_back(it->slot);
    if (!main_) std::sort(hits_.begin(), hits_.end());  // equal codes are in slot order already
    return hits_;
  }

 private:
  struct Entry {
    uint64_t head;    // the key's first eight bytes, the first the highest; 0 past its end
    uint32_t offset;  // the key in keys_
    uint32_t size;
    int slot;
  };
  std::string_view keyOf(const Entry& e) const { return std::string_view(keys_).substr(e.offset, e.size); }

  bool main_;
  std::string keys_;            // the keys in upper case, one after another
  std::vector<Entry> entries_;  // the slots of the period with a key, sorted
  std::vector<int> hits_;
  std::string key_;
};

void reportPart(Machine& m, const Report::State& st, const Transactions& trc, int trcCount, const CategoryTable& cat,
                ReportLayout& out, ReportPartKind kind) {
  out.partHeader(kind);
  double categoryIncome = 0, categoryTotal = 0, totalIncome = 0, grandTotal = 0;
  const int n = std::clamp(trcCount, 0, kArraySize - 1);
  const int count =
      std::clamp(kind == ReportPartKind::Main ? cat.mainCategoryCount : cat.subCategoryCount, 0, kCategoryEntries - 1);
  PartMatcher match(trc, n, st.reportPeriodStart, st.reportPeriodEnd, kind);
  std::string name;
  for (int c = 1; c <= count; ++c) {
    if (kind == ReportPartKind::Main) cat.mainLine(c, name);
    else cat.subLine(c, name);
    if (blankName(name)) continue;
    const std::vector<int>& slots = match.slotsOf(name);
    if (escPending(m)) throw ReportStopped{};
    // The keyboard is polled once for every slot looked at: each up to the first that belongs
    // (all of them when none does), then, listing, each from there to the end.
    const int first = slots.empty() ? n : slots.front();
    if (escPendingWithin(m, first + 1)) throw ReportStopped{};
    if (slots.empty()) continue;
    out.categoryHeading(name);
    int unpolled = first;  // the first slot of the listing not polled for yet
    for (const int i : slots) {
      if (escPendingWithin(m, i - unpolled + 1)) throw ReportStopped{};
      unpolled = i + 1;
      if (st.longForm()) out.detailLine(i);
      const double amount = trc.trcAmount[i];
      categoryTotal += amount;
      if (trc.trcCheckNo[i] <= 0) categoryIncome += amount;
    }
    if (escPendingWithin(m, n - unpolled + 1)) throw ReportStopped{};
    out.categoryTotal(categoryTotal);
    grandTotal += categoryTotal;
    totalIncome += categoryIncome;
    categoryTotal = 0;
    categoryIncome = 0;
  }
  out.totalsBlock(totalIncome, grandTotal - totalIncome);
  out.endLine(kind);
}

}  // namespace

void runReportBody(Machine& m, const Report::State& st, const Ledger& ledger, const CategoryTable& cat, ReportLayout& out) {
  const auto part = [&](ReportPartKind kind) { reportPart(m, st, ledger.trc(), ledger.trcCount(), cat, out, kind); };
  if (st.categoryChoice == CategoryChoice::Sub) {
    part(ReportPartKind::Sub);
    return;
  }
  part(ReportPartKind::Main);
  if (st.categoryChoice == CategoryChoice::Both) {
    out.partSeparator();
    part(ReportPartKind::Sub);
  }
}

}  // namespace kobr
