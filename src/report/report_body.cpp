// The report body: categories in table order, the transactions of the period that belong to
// each, and the sums the layouts print.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "report/kobrpr18.h"
#include "shell/machine.h"

namespace kobr {

int roundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

int leadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num.push_back(text[i++]);
  bool point = false, digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      num.push_back(c);
      digits = true;
    } else if (c == '.' && !point) {
      num.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  return roundHalfEven(std::stod(num));
}

std::string periodTextOf(int start, int end, int year) {
  auto date = [year](int d) {
    const int month = d / 100;
    const int day = d - 100 * month;
    return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
  };
  return date(start) + " THRU " + date(end);
}

void narrowPeriod(const Transactions& trc, int trcCount, int16_t& start, int16_t& end) {
  // Counters by date value; the check keeps to the table, so bounds beyond it simply find
  // nothing there.
  std::array<uint16_t, kDatePresenceSize> datePresence{};
  const int lo = std::max<int>(start, 0);
  const int hi = std::min<int>(end, kDatePresenceSize - 1);
  const int n = std::clamp(trcCount, 0, kArraySize - 1);
  for (int i = 1; i <= n; ++i) {
    const int d = trc.trcDate[static_cast<size_t>(i)];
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
  std::string s = categorySetName.substr(0, std::min<size_t>(10, categorySetName.size()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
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
  const std::string_view s = trimRight(subName);
  if (s.empty()) return false;
  return sameIgnoringCase(trimRight(payee.substr(0, std::min(s.size(), payee.size()))), s);
}

bool escPending(Machine& m) {
  const auto k = m.scr.pollKey();
  return k && !k->extended() && k->ch == 27;
}

namespace {

void reportPart(Machine& m, const Report::State& st, const ReportInput& in, ReportLayout& out,
                ReportPartKind kind) {
  out.partHeader(kind);
  double categoryIncome = 0, categoryTotal = 0, totalIncome = 0, grandTotal = 0;
  const int n = std::clamp(in.trcCount, 0, kArraySize - 1);
  const int count = std::clamp(kind == ReportPartKind::Main ? in.cat.mainCategoryCount : in.cat.subCategoryCount,
                               0, kCategoryEntries - 1);
  auto belongs = [&](int i, const std::string& name) {
    const int d = in.trc.trcDate[static_cast<size_t>(i)];
    if (d < st.reportPeriodStart || d > st.reportPeriodEnd) return false;
    const std::string& payee = in.trc.trcPayee[static_cast<size_t>(i)];
    return kind == ReportPartKind::Main ? matchesMainCategory(payee, name) : matchesSubCategory(payee, name);
  };
  for (int c = 1; c <= count; ++c) {
    const std::string name = kind == ReportPartKind::Main ? in.cat.mainLine(c) : in.cat.subLine(c);
    if (blankName(name)) continue;
    if (escPending(m)) throw ReportStopped{};
    int first = -1;
    for (int i = 0; i <= n; ++i) {
      if (escPending(m)) throw ReportStopped{};
      if (belongs(i, name)) {
        first = i;
        break;
      }
    }
    if (first < 0) continue;
    out.categoryHeading(name);
    for (int i = first; i <= n; ++i) {
      if (escPending(m)) throw ReportStopped{};
      if (!belongs(i, name)) continue;
      if (st.longForm()) out.detailLine(i);
      const double amount = in.trc.trcAmount[static_cast<size_t>(i)];
      categoryTotal += amount;
      if (in.trc.trcCheckNo[static_cast<size_t>(i)] <= 0) categoryIncome += amount;
    }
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

void runReportBody(Machine& m, const Report::State& st, const ReportInput& in, ReportLayout& out) {
  if (st.categoryChoice == "S") {
    reportPart(m, st, in, out, ReportPartKind::Sub);
    return;
  }
  reportPart(m, st, in, out, ReportPartKind::Main);
  if (st.categoryChoice == "B") {
    out.partSeparator();
    reportPart(m, st, in, out, ReportPartKind::Sub);
  }
}

}  // namespace kobr
