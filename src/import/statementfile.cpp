/*
 * Turns a path into parsed statement lines, then cuts a set of such statements down to one
 * account. Bytes are read under a size limit, the format is settled, the text becomes UTF-8, and
 * the reader for that format fills the statement; category codes are set last, on the finished
 * lines. Narrowing runs afterwards on the collected statements and changes them in place. Errors
 * travel as strings throughout, with an empty one meaning success.
 */
#include "import/statementfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/strings.h"
#include "import/charset.h"
#include "import/csvfile.h"
#include "import/ofxfile.h"
#include "import/qif.h"

namespace kobr::import {

std::string readRegularFile(const std::string& path, std::string& into, long long maxBytes) {
  into.clear();
  struct stat st {};
  // Looking at the path before opening it refuses a pipe or device without touching it.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // Without blocking: a file swapped for a pipe since the look above must not hang the command.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string why;
  // Checks the opened descriptor itself, because the path may have come to name another file since
  // the first look.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "not a regular file";
  else if (st.st_size > maxBytes)
    why = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB: not a bank statement";
  char buf[65536];
  // Reads to the end of the file rather than trusting the size from fstat, since the file may grow
  // meanwhile. The limit is therefore tested after each block: with 16777216 bytes allowed,
  // exactly that many pass and one more is refused.
  while (why.empty()) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) why = std::strerror(errno);
    if (n <= 0) break;
    into.append(buf, static_cast<size_t>(n));
    if (static_cast<long long>(into.size()) > maxBytes)
      why = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB: not a bank statement";
  }
  ::close(fd);
  // A failure part way through leaves no partial content with the caller.
  if (!why.empty()) into.clear();
  return why;
}

std::string readStatement(const std::string& path, const std::optional<Format>& format, const Rules* rules,
                          NamedStatement& into) {
  std::string bytes;
  into.name = std::filesystem::path(path).filename().string();
  if (const std::string why = readRegularFile(path, bytes, kMaxStatementBytes); !why.empty()) return path + ": " + why;
  // A format given by the caller wins, and the content is then not examined.
  const std::optional<Format> guessed = format ? format : guessFormat(bytes);
  if (!guessed) return "cannot tell the format of " + path + " (not OFX, QIF or CSV; --format names it)";
  into.format = *guessed;
  if (into.format == Format::Csv && !rules) return path + ": a CSV statement needs --rules FILE to name its columns";
  // Every reader works on UTF-8: the set the file declares, when its bytes fit it, else what they are.
  std::optional<Charset> declared;
  if (into.format == Format::Ofx)
    if (const auto name = ofxDeclaredCharset(bytes)) declared = charsetNamed(*name);
  // The rules pointer is safe to follow here, as a CSV statement without rules was refused above.
  // QIF leaves the set undeclared, so detection has the bytes alone to go by.
  if (into.format == Format::Csv) declared = rules->encoding;
  const std::string text = toUtf8(bytes, detectCharset(bytes, declared));
  std::optional<StatementError> e;
  switch (into.format) {
    case Format::Ofx: e = parseOfx(path, text, into.statement); break;
    case Format::Qif: e = parseQif(text, into.statement); break;
    case Format::Csv: e = parseCsv(text, *rules, into.statement); break;
  }
  if (e) return path + (e->line > 0 ? ":" + std::to_string(e->line) : std::string()) + ": " + e->reason;
  // Codes are given to lines of every format, not just CSV, whenever rules are present.
  if (rules)
    for (StatementLine& s : into.statement.lines) s.code = rules->categoryFor(s.text);
  return "";
}

namespace {

std::string accountName(const StatementAccount& a) { return a.id.empty() ? std::string("(unnamed)") : a.id; }

}  // namespace

// Refusals are gathered over all the statements, so one run reports each file at fault. A refusal
// can come after earlier statements were already narrowed, so the list is not to be used then.
std::string chooseAccount(std::vector<NamedStatement>& statements, const std::string& wanted) {
  std::string why;
  auto listing = [](const NamedStatement& st) {
    std::string s;
    for (const StatementAccount& a : st.statement.accounts) {
      const std::string lines = std::to_string(a.lines) + (a.lines == 1 ? " line" : " lines");
      s += "  " + padRight(accountName(a), 22) + " " + padRight(a.type.empty() ? "-" : a.type, 12) + " " + lines + "\n";
    }
    return s;
  };
  if (!wanted.empty()) {
    bool found = false, named = false;
    for (NamedStatement& st : statements) {
      bool has = false;
      for (const StatementAccount& a : st.statement.accounts) has = has || a.id == wanted;
      // With "123" wanted, a file whose single account has no id is kept whole, even a credit
      // card's.
      if (!has && st.statement.accounts.size() <= 1 &&
          (st.statement.accounts.empty() || st.statement.accounts[0].id.empty()))
        continue;  // names no account: all its lines are of the one being imported
      named = true;
      if (!has) {
        why += st.name + " holds no account " + wanted + "; its accounts:\n" + listing(st);
        continue;
      }
      found = true;
      // Lines, accounts and ends are filtered by the same id, so that they keep describing the
      // same account; file order is kept.
      std::vector<StatementLine> kept;
      for (StatementLine& l : st.statement.lines)
        if (l.account == wanted) kept.push_back(std::move(l));
      st.statement.lines = std::move(kept);
      std::vector<StatementAccount> one;
      for (const StatementAccount& a : st.statement.accounts)
        if (a.id == wanted) one.push_back(a);
      st.statement.accounts = one;
      std::vector<StatementEnd> ends;
      for (const StatementEnd& e : st.statement.ends)
        if (e.account == wanted) ends.push_back(e);
      st.statement.ends = ends;
    }
    if (!why.empty()) return why;
    if (named && !found) return "no statement holds account " + wanted + "\n";
    return "";
  }
  std::string first;  // the account of the statements so far
  for (const NamedStatement& st : statements) {
    const auto& accounts = st.statement.accounts;
    if (accounts.size() > 1) {
      why += st.name + " holds " + std::to_string(accounts.size()) + " accounts; --account ID names the one to take:\n" +
             listing(st);
      continue;
    }
    if (accounts.empty()) continue;
    // Tested before the empty id below, so that an unnamed card statement is refused too.
    if (accounts[0].creditCard) {
      why += st.name + " is a credit-card statement (account " + accountName(accounts[0]) + "); --account " +
             (accounts[0].id.empty() ? std::string("ID") : accounts[0].id) + " takes it\n";
      continue;
    }
    if (accounts[0].id.empty()) continue;
    // The first named account sets the measure and unnamed ones fit any: for A, unnamed, B, only B
    // is refused.
    if (first.empty()) first = accounts[0].id;
    else if (accounts[0].id != first)
      why += st.name + " is of account " + accounts[0].id + ", an earlier statement of account " + first +
             "; one checkbook keeps one account (--account ID names it)\n";
  }
  return why;
}

}  // namespace kobr::import
