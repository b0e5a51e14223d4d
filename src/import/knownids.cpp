/*
 * Carries bank ids from one import to the next through the text of FILE.IMP. Each id is stored
 * with its transaction's date, check number, cents and bare payee, not its number, so it can be
 * found again after the file was edited or renumbered. parseIdFile reads the list, claimIds pairs
 * its ids with the ledger's present transactions, and idFileText writes the list planImport
 * rebuilt through knownIdOf. Both sides must go through centsOf and barePayee, or equal
 * transactions would not compare equal.
 */
#include "import/knownids.h"

#include "core/strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace kobr::import {

namespace {

constexpr const char* kIdFileHeading = "KOBR-IMPORTED-IDS 2";

// FILE.IMP keeps payees with their control bytes and the separators escaped as %XX.
std::string escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

bool unescaped(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits are checked first, so stoi below cannot throw; a cut-off escape such as "%4"
    // fails the whole field.
    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
    out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return true;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return f;
    start = tab + 1;
  }
}

}  // namespace

// The sign is dropped, and rounding is needed because 0.29 * 100 comes out just below 29 and a
// cast would give 28.
int64_t centsOf(double amount) { return std::llround(std::fabs(amount) * 100.0); }

// A payee as the file holds it, for comparing: no reconciled mark, no trailing blanks.
std::string barePayee(const std::string& payee) {
  std::string s = payee;
  // The mark stands in the last column behind padding, so it has to become a blank before the trim
  // can remove both.
  std::replace(s.begin(), s.end(), kReconciledMark, ' ');
  return trimRight(s);
}

std::string idKey(const StatementLine& s) {
  if (s.fitid.empty()) return "";
  std::string key = s.account + "\t" + s.fitid;
  for (char& c : key)
    if (c == '\r' || c == '\n') c = ' ';
  return key;
}

KnownId knownIdOf(const std::string& key, const TransactionRecord& r) {
  return {key, r.date, r.checkNo, centsOf(r.amount), barePayee(r.payee)};
}

std::vector<KnownId> parseIdFile(const std::string& text) {
  std::vector<KnownId> out;
  std::istringstream in(text);
  std::string line;
  bool heading = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!heading) {
      heading = line == kIdFileHeading;
      if (!heading) return out;  // an earlier form: its ids say nothing of their transactions
      continue;
    }
    const std::vector<std::string> f = fields(line);
    // A line that does not parse is skipped alone; the ids around it are kept.
    if (f.size() != 6 || f[1].empty()) continue;
    KnownId k;
    std::string account, fitid;
    char* end = nullptr;
    const long date = std::strtol(f[2].c_str(), &end, 10);
    // An empty field also leaves *end at zero, hence the separate test; the range is checked
    // before the cast below narrows the value.
    if (*end || f[2].empty() || date < INT16_MIN || date > INT16_MAX) continue;
    const long long check = std::strtoll(f[3].c_str(), &end, 10);
    if (*end || f[3].empty() || check < INT32_MIN || check > INT32_MAX) continue;
    const long long cents = std::strtoll(f[4].c_str(), &end, 10);
    if (*end || f[4].empty() || cents < 0) continue;
    // Unescaped only after the split, so a tab inside a value (%09) is not taken for a separator.
    if (!unescaped(f[0], account) || !unescaped(f[1], fitid) || !unescaped(f[5], k.payee)) continue;
    k.key = account + "\t" + fitid;
    k.date = static_cast<int16_t>(date);
    k.checkNo = static_cast<int32_t>(check);
    k.cents = cents;
    out.push_back(std::move(k));
  }
  return out;
}

std::string idFileText(const std::vector<KnownId>& ids) {
  std::string text = std::string(kIdFileHeading) + "\r\n";
  for (const KnownId& k : ids) {
    const size_t tab = k.key.find('\t');
    const std::string account = tab == std::string::npos ? "" : k.key.substr(0, tab);
    const std::string fitid = tab == std::string::npos ? k.key : k.key.substr(tab + 1);
    text += escaped(account) + "\t" + escaped(fitid) + "\t" + std::to_string(k.date) + "\t" + std::to_string(k.checkNo) +
            "\t" + std::to_string(k.cents) + "\t" + escaped(k.payee) + "\r\n";
  }
  return text;
}

IdClaims claimIds(const Ledger& in, const std::vector<KnownId>& ids) {
  IdClaims claims;
  struct Pair {
    int score;
    int dayGap;
    size_t id;
    int trc;
  };
  std::vector<Pair> pairs;
  std::vector<std::string> payees(static_cast<size_t>(in.trcCount()) + 1);
  for (int i = 1; i <= in.trcCount(); ++i) payees[static_cast<size_t>(i)] = barePayee(in.trc().trcPayee[i]);
  for (size_t n = 0; n < ids.size(); ++n) {
    const KnownId& k = ids[n];
    // Zero keeps an id on record without a transaction; planImport then adds its line again and
    // says it was imported before.
    claims.trcOf[k.key] = 0;
    for (int i = 1; i <= in.trcCount(); ++i) {
      // Two of four agreements are enough: with payee and amount edited, date and check number
      // still find it. Deposits get no point for the check number.
      const int score = (in.trc().trcDate[i] == k.date) + (centsOf(in.trc().trcAmount[i]) == k.cents) +
                        (payees[i] == k.payee) + (k.checkNo > 0 && in.trc().trcCheckNo[i] == k.checkNo);
      if (score >= 2) pairs.push_back({score, std::abs(in.trc().trcDate[i] - k.date), n, i});
    }
  }
  // The closest agreements first, so an edited transaction is claimed only by what is left.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.dayGap < b.dayGap;
  });
  std::set<int> taken;
  std::set<size_t> placed;
  for (const Pair& p : pairs) {
    // One transaction per id and one id per transaction.
    if (taken.count(p.trc) || placed.count(p.id)) continue;
    taken.insert(p.trc);
    placed.insert(p.id);
    claims.trcOf[ids[p.id].key] = p.trc;
  }
  return claims;
}

}  // namespace kobr::import
