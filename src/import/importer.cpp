#include "import/importer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "import/csvfile.h"
#include "import/ofxfile.h"
#include "import/qif.h"
#include "platform/drives.h"

namespace kobr::import {

namespace {

constexpr size_t npos = static_cast<size_t>(-1);
constexpr long long kMaxStatementBytes = 16 * 1024 * 1024;

struct Candidate {
  int day = 0;          // days since 1970
  int64_t cents = 0;    // positive
  bool deposit = false;
  int32_t checkNo = 0;
  int trc = 0;          // a transaction of the file, or 0
  size_t item = npos;   // or a line added earlier in this run
  bool used = false;
};

bool inYear(const StatementLine& s, int year) { return s.twoDigitYear ? s.year == year % 100 : s.year == year; }

std::string money(int64_t cents) {
  char buf[40];
  const int64_t a = cents < 0 ? -cents : cents;
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(a / 100),
                static_cast<long long>(a % 100));
  return buf;
}

std::string shownDate(const StatementLine& s) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d/%d/%02d", s.month, s.day, s.year % 100);
  return buf;
}

std::string shownPayee(const std::string& payee) {
  std::string s;
  for (char c : payee) s += c == kReconciledMark ? ' ' : c;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string pad(std::string s, size_t w, bool right = false) {
  if (s.size() >= w) return s;
  return right ? std::string(w - s.size(), ' ') + s : s + std::string(w - s.size(), ' ');
}

bool readWhole(const std::string& path, std::string& into, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    why = "no such file";
    return false;
  }
  const auto size = fs::file_size(path, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  if (static_cast<long long>(size) > kMaxStatementBytes) {
    why = "larger than 16 MB: not a bank statement";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = "cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  into = ss.str();
  return true;
}

// The whole content of a file through the file layer, or "" when it does not exist.
int readThroughDos(Dos& dos, const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  int h = 0, err = 0;
  dos.dosOpen(name, 0, 0, h, err);
  if (err == doserr::kFileNotFound) return 0;
  if (err != 0) return err;
  int32_t size = 0;
  dos.dosFileSize(h, size);
  bytes.resize(static_cast<size_t>(size));
  int32_t done = 0;
  if (size > 0) dos.dosRead(h, bytes.data(), size, done, err);
  dos.dosClose(h);
  if (err == 0 && done != size) err = doserr::kShort;
  return err;
}

// Whole-file replacement of a small text file: a scratch file written and flushed, then
// renamed over the old one, so it is always the old or the new list.
int writeThroughDos(Dos& dos, const std::string& scratch, const std::string& name, const std::string& text) {
  int h = 0, err = 0;
  dos.dosCreate(scratch, 0, h, err);
  if (err != 0) return err;
  int32_t done = 0;
  if (!text.empty()) dos.dosWrite(h, text.data(), static_cast<int32_t>(text.size()), done, err);
  if (err == 0) err = dos.dosCommit(h);
  dos.dosClose(h);
  if (err == 0) err = dos.dosReplace(scratch, name);
  if (err != 0) dos.dosDelete(scratch);
  return err;
}

std::vector<std::string> idLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> out;
  std::string cur;
  for (uint8_t b : bytes) {
    if (b == '\n' || b == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(b);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

std::string idKey(const StatementLine& s) {
  if (s.fitid.empty()) return "";
  std::string key = s.account + "\t" + s.fitid;
  for (char& c : key)
    if (c == '\r' || c == '\n') c = ' ';
  return key;
}

ImportPlan planImport(const Ledger& in, int year, const std::vector<NamedStatement>& statements,
                      const std::set<std::string>& knownIds, bool reconciled) {
  ImportPlan plan;
  std::vector<Candidate> pool;
  const auto& t = in.trc;
  const int records = in.trcCount + 1;
  for (int i = 1; i < records; ++i) {
    const auto k = static_cast<size_t>(i);
    const int date = t.trcDate[k];
    if (!validDate(year, false, date / 100, date % 100)) continue;  // matches nothing
    Candidate c;
    c.day = daysFromCivil(year, date / 100, date % 100);
    c.cents = std::llround(std::fabs(t.trcAmount[k]) * 100.0);
    c.deposit = t.trcCheckNo[k] <= 0;
    c.checkNo = t.trcCheckNo[k];
    c.trc = i;
    pool.push_back(c);
  }
  std::set<std::string> seen = knownIds;
  for (size_t si = 0; si < statements.size(); ++si) {
    Counts counts;
    counts.unparsed = statements[si].statement.unparsed;
    std::vector<Candidate> fresh;
    // Each statement is a view of the account of its own: it may match every transaction
    // once, also those an earlier statement of the run matched.
    for (Candidate& c : pool) c.used = false;
    for (const StatementLine& s : statements[si].statement.lines) {
      PlanItem item;
      item.statement = si;
      item.line = &s;
      const std::string key = idKey(s);
      if (!inYear(s, year)) {
        item.outcome = Outcome::OutsideYear;
        ++counts.outside;
        plan.items.push_back(item);
        continue;
      }
      const int day = daysFromCivil(year, s.month, s.day);
      const bool deposit = s.cents >= 0;
      const int64_t cents = s.cents < 0 ? -s.cents : s.cents;
      if (!key.empty() && seen.count(key)) {
        item.outcome = Outcome::KnownId;
        ++counts.duplicates;
        plan.items.push_back(item);
        continue;
      }
      // The closest fit: the same check number first, then the nearest date, then the first.
      Candidate* best = nullptr;
      for (Candidate& c : pool) {
        if (c.used || c.cents != cents || c.deposit != deposit || std::abs(c.day - day) > 3) continue;
        if (!deposit && s.checkNo > 0 && c.checkNo > 0 && c.checkNo != s.checkNo) continue;
        if (!best) {
          best = &c;
          continue;
        }
        const bool sameCheck = !deposit && s.checkNo > 0 && c.checkNo == s.checkNo;
        const bool bestSameCheck = !deposit && s.checkNo > 0 && best->checkNo == s.checkNo;
        if (sameCheck != bestSameCheck) {
          if (sameCheck) best = &c;
          continue;
        }
        if (std::abs(c.day - day) < std::abs(best->day - day)) best = &c;
      }
      if (!key.empty()) {
        seen.insert(key);
        plan.newIds.insert(key);
      }
      if (best) {
        best->used = true;
        item.outcome = Outcome::Duplicate;
        item.matched = best->trc;
        if (best->item != npos) item.matched = -static_cast<int>(best->item) - 1;
        ++counts.duplicates;
        plan.items.push_back(item);
        continue;
      }
      item.outcome = Outcome::Added;
      ++counts.added;
      Candidate c;
      c.day = day;
      c.cents = cents;
      c.deposit = deposit;
      c.checkNo = deposit ? 0 : s.checkNo;
      c.item = plan.items.size();
      fresh.push_back(c);
      plan.items.push_back(item);
    }
    pool.insert(pool.end(), fresh.begin(), fresh.end());
    plan.perStatement.push_back(counts);
  }

  // Appended in date order; lines of one date keep their statement order.
  std::vector<size_t> order;
  for (size_t i = 0; i < plan.items.size(); ++i)
    if (plan.items[i].outcome == Outcome::Added) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const StatementLine& x = *plan.items[a].line;
    const StatementLine& y = *plan.items[b].line;
    return x.month * 100 + x.day < y.month * 100 + y.day;
  });
  int32_t lastCheck = 0;  // the nearest earlier check number, as the register proposes it
  for (int i = records - 1; i >= 1 && lastCheck == 0; --i)
    if (t.trcCheckNo[static_cast<size_t>(i)] > 0) lastCheck = t.trcCheckNo[static_cast<size_t>(i)];
  int next = records - 1;
  for (size_t idx : order) {
    PlanItem& item = plan.items[idx];
    const StatementLine& s = *item.line;
    TransactionRecord r;
    r.date = static_cast<int16_t>(s.month * 100 + s.day);
    r.amount = static_cast<double>(s.cents < 0 ? -s.cents : s.cents) / 100.0;
    if (s.cents < 0) {
      r.checkNo = s.checkNo > 0 ? s.checkNo : std::min<int32_t>(lastCheck + 1, 99999999);
      lastCheck = r.checkNo;
    }
    std::string payee = s.code + payeeText(s.payee);
    if (payee.size() > static_cast<size_t>(kPayeeSize)) payee.resize(static_cast<size_t>(kPayeeSize));
    if (reconciled) {
      payee.resize(static_cast<size_t>(kPayeeSize), ' ');
      payee[static_cast<size_t>(kPayeeSize) - 1] = kReconciledMark;
    }
    r.payee = payee;
    item.record = r;
    item.trc = ++next;
    plan.added.push_back(r);
  }
  // A duplicate of a line added earlier in the run names that line's transaction number.
  for (PlanItem& item : plan.items)
    if (item.outcome == Outcome::Duplicate && item.matched < 0) {
      item.matched = plan.items[static_cast<size_t>(-item.matched - 1)].trc;
      item.record = {};
    }
  return plan;
}

std::string readStatement(const std::string& path, const std::optional<Format>& format, const Rules* rules,
                          NamedStatement& into) {
  std::string text, why;
  into.name = std::filesystem::path(path).filename().string();
  if (!readWhole(path, text, why)) return path + ": " + why;
  into.format = format ? *format : guessFormat(text);
  std::optional<StatementError> e;
  switch (into.format) {
    case Format::Ofx: e = parseOfx(path, text, into.statement); break;
    case Format::Qif: e = parseQif(text, into.statement); break;
    case Format::Csv:
      if (!rules) return path + ": a CSV statement needs --rules FILE to name its columns";
      e = parseCsv(text, *rules, into.statement);
      break;
  }
  if (e) return path + (e->line > 0 ? ":" + std::to_string(e->line) : std::string()) + ": " + e->reason;
  if (rules)
    for (StatementLine& s : into.statement.lines) s.code = rules->categoryFor(s.text);
  return "";
}

int runImport(const ImportRequest& req, std::ostream& out, std::ostream& err) {
  namespace fs = std::filesystem;
  Rules rules;
  const bool haveRules = !req.rulesFile.empty();
  if (haveRules) {
    std::string text, why;
    if (!readWhole(req.rulesFile, text, why)) {
      err << "kobr-import: " << req.rulesFile << ": " << why << "\n";
      return 1;
    }
    if (auto e = parseRules(text, rules)) {
      err << "kobr-import: " << req.rulesFile << ":" << e->line << ": " << e->reason << "\n";
      return 1;
    }
  }
  std::vector<NamedStatement> statements(req.statements.size());
  for (size_t i = 0; i < req.statements.size(); ++i)
    if (const std::string e = readStatement(req.statements[i], req.format, haveRules ? &rules : nullptr, statements[i]);
        !e.empty()) {
      err << "kobr-import: " << e << "\n";
      return e.find("needs --rules") != std::string::npos ? 2 : 1;
    }

  const fs::path p(req.dataFile);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) {
    err << "kobr-import: " << req.dataFile << ": no such data file (create it in kobr first)\n";
    return 1;
  }
  const std::string fileName = p.filename().string();
  const size_t dot = fileName.find('.');
  if (!isValidDosName(fileName) || dot == std::string::npos || !sameDosName(fileName.substr(dot), ".DAT")) {
    err << "kobr-import: " << req.dataFile << ": not a data file name (up to eight letters or digits, then .DAT)\n";
    return 1;
  }
  const std::string base = fileName.substr(0, dot);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  Drives drives(dir, dir, dir, dir);
  Dos dos(drives);
  if (req.prepare) req.prepare(dos);

  // The lock the program takes on the file it has open keeps this one out, and while this
  // one holds it the program cannot open the file. The file is read as the program reads it.
  Ledger ledger(dos);
  ledger.drive = "C:";
  ledger.name = base;
  if (const int e = ledger.openAsIs()) {
    if (e == doserr::kAccessDenied)
      err << "kobr-import: " << req.dataFile << " is in use (open in kobr?): close it there first; nothing written\n";
    else
      err << "kobr-import: " << req.dataFile << ": " << dosErrorText(e) << "\n";
    return 1;
  }
  // A date the register let through (it checks none) only keeps that transaction from
  // matching; what would make the appended records wrong refuses.
  long long size = 0;
  if (const int e = ledger.file.fileSize(size)) {
    err << "kobr-import: " << req.dataFile << ": " << dosErrorText(e) << "\n";
    return 1;
  }
  if (size % kRecordSize != 0 || size > static_cast<long long>(kMaxRecords) * kRecordSize) {
    err << "kobr-import: " << req.dataFile << ": damaged: " << size
        << " bytes is not a whole number of records, at most " << kMaxRecords << ": nothing written\n";
    return 1;
  }
  for (int i = 0; i <= ledger.trcCount; ++i) {
    const auto k = static_cast<size_t>(i);
    if (!std::isfinite(ledger.trc.trcAmount[k]) || !std::isfinite(ledger.trc.trcBalance[k]) ||
        std::fabs(ledger.trc.trcAmount[k]) >= 1e12 || std::fabs(ledger.trc.trcBalance[k]) >= 1e13) {
      err << "kobr-import: " << req.dataFile << ": damaged: record " << i + 1
          << " holds an impossible amount or balance: nothing written\n";
      return 1;
    }
  }
  std::vector<uint8_t> idBytes;
  const std::string idName = "C:" + base + ".IMP";
  if (const int e = readThroughDos(dos, idName, idBytes)) {
    err << "kobr-import: " << base << ".IMP: " << dosErrorText(e) << "\n";
    return 1;
  }
  const std::vector<std::string> idList = idLines(idBytes);
  const std::set<std::string> known(idList.begin(), idList.end());

  const int year = fullYear(ledger.year, req.century);
  const ImportPlan plan = planImport(ledger, year, statements, known, req.reconciled);
  const int before = ledger.trcCount;

  // The listing: every statement line and what became of it.
  out << fileName << ": " << before << " transaction" << (before == 1 ? "" : "s") << ", year " << year << "\n";
  out << pad("STATEMENT LINE", 20) << pad("DATE", 10) << pad("CHECK#", 9, true) << pad("AMOUNT", 12, true) << "  "
      << pad("ISSUED TO", 29) << "RESULT\n";
  for (const PlanItem& item : plan.items) {
    const StatementLine& s = *item.line;
    const std::string where = statements[item.statement].name + ":" + std::to_string(s.sourceLine);
    std::string check, payee, result;
    if (item.outcome == Outcome::Added) {
      check = item.record.checkNo > 0 ? std::to_string(item.record.checkNo) : "DEPOSIT";
      payee = shownPayee(item.record.payee);
      result = std::string(req.dryRun ? "would add as " : "added as ") + std::to_string(item.trc);
      if (s.cents < 0 && s.checkNo == 0) result += " (check number proposed)";
    } else {
      check = s.cents >= 0 ? "DEPOSIT" : s.checkNo > 0 ? std::to_string(s.checkNo) : "";
      payee = s.code + payeeText(s.payee);
      if (payee.size() > static_cast<size_t>(kPayeeSize)) payee.resize(static_cast<size_t>(kPayeeSize));
      if (item.outcome == Outcome::Duplicate) result = "duplicate of " + std::to_string(item.matched);
      else if (item.outcome == Outcome::KnownId) result = "imported before (FITID " + s.fitid + ")";
      else result = "outside the year";
    }
    out << pad(where, 19) << " " << pad(shownDate(s), 10) << pad(check, 9, true)
        << pad(money(s.cents < 0 ? -s.cents : s.cents), 12, true) << "  " << pad(payee, 29) << result << "\n";
  }
  out << "\n" << pad("STATEMENT", 20) << pad("FORMAT", 7) << pad("ADDED", 7, true) << pad("DUPLICATES", 12, true)
      << pad("OUTSIDE THE YEAR", 18, true) << pad("UNPARSED", 10, true) << "\n";
  Counts total;
  for (size_t i = 0; i < statements.size(); ++i) {
    const Counts& c = plan.perStatement[i];
    out << pad(statements[i].name, 19) << " " << pad(formatName(statements[i].format), 7)
        << pad(std::to_string(c.added), 7, true) << pad(std::to_string(c.duplicates), 12, true)
        << pad(std::to_string(c.outside), 18, true) << pad(std::to_string(c.unparsed), 10, true) << "\n";
    total.added += c.added;
    total.duplicates += c.duplicates;
    total.outside += c.outside;
    total.unparsed += c.unparsed;
  }
  if (statements.size() > 1)
    out << pad("total", 27) << pad(std::to_string(total.added), 7, true) << pad(std::to_string(total.duplicates), 12, true)
        << pad(std::to_string(total.outside), 18, true) << pad(std::to_string(total.unparsed), 10, true) << "\n";

  const int after = before + static_cast<int>(plan.added.size());
  if (after > kMaxTransactions) {
    out.flush();
    err << "kobr-import: " << fileName << " would hold " << after << " transactions; a data file holds at most "
        << kMaxTransactions << ": nothing written\n";
    return 1;
  }
  if (req.dryRun) {
    out << "dry run: nothing written\n";
    return 0;
  }
  if (!plan.added.empty()) {
    // The old records byte for byte, then the new ones, through the program's own rewrite.
    if (const Ledger::Rewrite w = ledger.append(plan.added); !w.replaced) {
      err << "kobr-import: " << req.dataFile << ": " << (w.code != 0 ? dosErrorText(w.code) : "not appended")
          << ": nothing written\n";
      return 1;
    }
  }
  if (!plan.newIds.empty()) {
    std::string text;
    for (const std::string& id : idList) text += id + "\r\n";
    for (const std::string& id : plan.newIds)
      if (!known.count(id)) text += id + "\r\n";
    if (const int e = writeThroughDos(dos, "C:" + base + ".IM$", idName, text))
      err << "kobr-import: warning: " << base << ".IMP: " << dosErrorText(e)
          << ": the bank's ids of this import are not kept (a second import still finds its lines by amount and date)\n";
  }
  out << fileName << ": " << plan.added.size() << " added, now " << after << " transaction" << (after == 1 ? "" : "s")
      << "\n";
  return 0;
}

}  // namespace kobr::import
