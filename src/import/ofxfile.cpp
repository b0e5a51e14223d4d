#include "import/ofxfile.h"

#include <libofx/libofx.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "import/ofxtext.h"

namespace kobr::import {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

// The account a STMTRS or CCSTMTRS is of.
StatementAccount accountOf(const OfxTree& tree, const OfxElement& stmt) {
  StatementAccount a;
  a.creditCard = stmt.name == "CCSTMTRS";
  const OfxElement* from = tree.child(stmt, a.creditCard ? "CCACCTFROM" : "BANKACCTFROM");
  if (from) {
    if (const OfxElement* id = tree.child(*from, "ACCTID")) a.id = id->value;
    if (const OfxElement* type = tree.child(*from, "ACCTTYPE")) a.type = type->value;
  }
  if (a.creditCard) a.type = "CREDITCARD";
  return a;
}

std::optional<StatementError> readDate(const OfxElement& e, std::optional<StatementDate>& into) {
  StatementDate d;
  std::string why;
  if (!parseOfxDate(e.value, d, why)) return StatementError{e.line, why};
  into = d;
  return std::nullopt;
}

std::optional<StatementError> readLine(const OfxTree& tree, const OfxElement& trn, const StatementAccount& account,
                                       StatementLine& s) {
  const OfxElement* posted = tree.child(trn, "DTPOSTED");
  if (!posted) return StatementError{trn.line, "a transaction without <DTPOSTED>, the day it was posted"};
  const OfxElement* amount = tree.child(trn, "TRNAMT");
  if (!amount) return StatementError{trn.line, "a transaction without <TRNAMT>, its amount"};
  s.sourceLine = trn.line;
  std::string why;
  StatementDate d;
  if (!parseOfxDate(posted->value, d, why)) return StatementError{posted->line, why};
  s.year = d.year;
  s.month = d.month;
  s.day = d.day;
  if (!parseOfxAmount(amount->value, s.cents, why)) return StatementError{amount->line, why};
  if (const OfxElement* check = tree.child(trn, "CHECKNUM")) {
    bool tooLarge = false;
    s.checkNo = checkNumberOf(check->value, tooLarge);
    if (tooLarge)
      return StatementError{check->line, "check number \"" + check->value.substr(0, 40) + "\" is above 99999999"};
  }
  std::string name, memo;
  if (const OfxElement* n = tree.child(trn, "NAME")) name = n->value;
  else if (const OfxElement* payee = tree.child(trn, "PAYEE"))
    if (const OfxElement* pn = tree.child(*payee, "NAME")) name = pn->value;
  if (const OfxElement* m = tree.child(trn, "MEMO")) memo = m->value;
  s.payee = name.empty() ? memo : name;
  s.text = name + " " + memo;
  if (const OfxElement* id = tree.child(trn, "FITID")) s.fitid = id->value;
  s.account = account.id;
  return std::nullopt;
}

// Runs the library with its messages going into a scratch file instead of the terminal.
std::string withMessagesCaught(const std::function<void()>& run) {
  std::fflush(stderr);
  std::FILE* sink = std::tmpfile();
  const int saved = ::dup(2);
  if (sink && saved >= 0) ::dup2(::fileno(sink), 2);
  run();
  std::fflush(stderr);
  std::string msgs;
  if (sink && saved >= 0) {
    ::dup2(saved, 2);
    std::rewind(sink);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, sink)) > 0 && msgs.size() < 200000) msgs.append(buf, n);
  }
  if (saved >= 0) ::close(saved);
  if (sink) std::fclose(sink);
  return msgs;
}

// The text as the library is given it: what it would refuse in a file banks really send and
// this reader takes (a bare "&" as in AT&T, character references beyond ASCII, letters the
// declared character set may not hold) made plain ASCII, each in one place of the line, so
// that its verdict is about the structure and its line numbers stay the file's.
std::string plainForTheLibrary(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) out += '?';  // one for each character, none for its continuation bytes
      continue;
    }
    if (c != '&') {
      out += static_cast<char>(c);
      continue;
    }
    const std::string_view rest = text.substr(i);
    bool named = false;
    for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
      named = named || startsWithNoCase(rest, entity);
    if (named) {
      out += '&';
    } else if (rest.size() > 2 && rest[1] == '#' && rest.find(';') != std::string_view::npos && rest.find(';') < 12 &&
               rest.substr(0, rest.find(';')).find('\n') == std::string_view::npos) {
      out += '?';
      i += rest.find(';');
    } else {
      out += "&amp;";
    }
  }
  return out;
}

// LibOFX's verdict on the file: its first error and the line of it in the whole file, or
// nullopt when it reads the file.
std::optional<StatementError> libofxError(std::string_view text) {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kobr-import-ofx.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return StatementError{0, "cannot make a scratch file for the OFX library"};
  const std::string plain = plainForTheLibrary(text);
  bool written = true;
  for (size_t done = 0; done < plain.size() && written;) {
    const ssize_t n = ::write(fd, plain.data() + done, plain.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  ::close(fd);
  struct Unlink {
    std::string path;
    ~Unlink() { ::unlink(path.c_str()); }
  } scratch{name};
  if (!written) return StatementError{0, "cannot write a scratch file for the OFX library"};
  const std::string& path = scratch.path;
  int status = 0;
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = ofx_DEBUG5_msg = 0;
  ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = 0;
  ofx_ERROR_msg = 1;
  ofx_show_position = 1;
  const std::string msgs = withMessagesCaught([&] {
    LibofxContextPtr ctx = libofx_get_new_context();
    status = libofx_proc_file(ctx, path.c_str(), OFX);
    libofx_free_context(ctx);
  });
  const size_t error = msgs.find("ERROR");
  if (status == 0 && error == std::string::npos) return std::nullopt;
  StatementError e{0, "it gives no reason"};
  if (error == std::string::npos) return e;
  // "LibOFX ERROR: OpenSP parser: ...:\n<file>:9:63:E: what\n\n(Above message occurred on Line 9, ...)"
  const size_t what = msgs.find(":E: ", error);
  if (what != std::string::npos) e.reason = trimmed(msgs.substr(what + 4, msgs.find('\n', what) - what - 4));
  else e.reason = trimmed(msgs.substr(error + 6, msgs.find('\n', error) - error - 6));
  const size_t at = msgs.find("occurred on Line ", error);
  if (at != std::string::npos) {
    // The library reads the file from its XML declaration, or without one from <OFX>:
    // its line numbers count from there.
    size_t ofx = 0;
    while ((ofx = text.find('<', ofx)) != std::string_view::npos && !startsWithNoCase(text.substr(ofx), "<OFX>")) ++ofx;
    const size_t xml = text.substr(0, ofx).find("<?xml");
    const size_t from = xml != std::string_view::npos ? xml : ofx;
    int offset = 0;
    for (size_t i = 0; from != std::string_view::npos && i < from; ++i) offset += text[i] == '\n';
    e.line = std::atoi(msgs.c_str() + at + 17) + offset;
  }
  return e;
}

}  // namespace

std::optional<std::string> ofxDeclaredCharset(std::string_view raw) {
  size_t i = raw.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) ++i;
  const std::string_view s = raw.substr(i, 4096);
  if (startsWithNoCase(s, "<?xml")) {
    const std::string_view decl = s.substr(0, s.find("?>"));
    for (size_t k = 0; (k = decl.find("encoding", k)) != std::string_view::npos; ++k) {
      size_t v = k + 8;
      while (v < decl.size() && std::isspace(static_cast<unsigned char>(decl[v]))) ++v;
      if (v >= decl.size() || decl[v] != '=') continue;
      ++v;
      while (v < decl.size() && std::isspace(static_cast<unsigned char>(decl[v]))) ++v;
      if (v >= decl.size() || (decl[v] != '"' && decl[v] != '\'')) continue;
      const size_t close = decl.find(decl[v], v + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(decl.substr(v + 1, close - v - 1));
    }
    return std::nullopt;
  }
  // OFX 1: KEY:VALUE pairs before <OFX>, one a line (some banks put them on one line).
  const std::string_view header = s.substr(0, s.find('<'));
  std::optional<std::string> encoding, charset;
  for (size_t k = 0; k < header.size();) {
    while (k < header.size() && std::isspace(static_cast<unsigned char>(header[k]))) ++k;
    size_t e = k;
    while (e < header.size() && !std::isspace(static_cast<unsigned char>(header[e]))) ++e;
    const std::string_view pair = header.substr(k, e - k);
    const size_t colon = pair.find(':');
    if (colon != std::string_view::npos) {
      const std::string key = upper(pair.substr(0, colon));
      if (key == "ENCODING") encoding = std::string(pair.substr(colon + 1));
      else if (key == "CHARSET") charset = std::string(pair.substr(colon + 1));
    }
    k = e;
  }
  if (!encoding && !charset) return std::nullopt;
  if (encoding && upper(*encoding) == "UNICODE") return "UTF-8";  // OFX 1.0's name for it
  if (encoding && upper(*encoding) != "USASCII") return encoding;
  if (charset && !charset->empty() && upper(*charset) != "NONE") return charset;
  return encoding ? *encoding : "USASCII";
}

namespace {

std::optional<StatementError> readStatements(std::string_view text, Statement& out) {
  if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
    return StatementError{
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), '\n')),
        "a zero byte: not an OFX text file"};
  OfxTree tree;
  if (auto e = readOfxTree(text, tree)) return e;
  std::map<std::string, size_t> accountIndex;  // by ACCTID, into out.accounts
  size_t lastStatement = OfxElement::kNoParent;
  StatementAccount account;
  auto isStatement = [](const OfxElement* e) { return e && (e->name == "STMTRS" || e->name == "CCSTMTRS"); };
  std::map<size_t, size_t> endIndex;  // statement element -> out.ends
  auto endOf = [&](size_t stmt) -> StatementEnd& {
    const auto [at, added] = endIndex.emplace(stmt, out.ends.size());
    if (added) out.ends.push_back({accountOf(tree, tree.elements[stmt]).id, {}, {}, {}});
    return out.ends[at->second];
  };
  // In file order, element by element, so that the lines come in the order of the file
  // however the statements in it are nested.
  for (const OfxElement& e : tree.elements) {
    const OfxElement* parent = tree.parent(e);
    const bool inTranList = parent && parent->name == "BANKTRANLIST" && isStatement(tree.parent(*parent));
    if (e.name == "STMTTRN" && inTranList) {
      if (parent->parent != lastStatement) {
        lastStatement = parent->parent;
        account = accountOf(tree, tree.elements[lastStatement]);
      }
      StatementLine s;
      if (auto fault = readLine(tree, e, account, s)) return fault;
      out.lines.push_back(std::move(s));
      const auto [at, added] = accountIndex.emplace(account.id, out.accounts.size());
      if (added) out.accounts.push_back(account);
      ++out.accounts[at->second].lines;
    } else if (e.name == "DTEND" && inTranList) {
      if (auto fault = readDate(e, out.periodEnd)) return fault;
      endOf(parent->parent).periodEnd = out.periodEnd;
    } else if (e.name == "LEDGERBAL" && isStatement(parent)) {
      out.endingBalanceCents.reset();  // a balance and its day from one statement, never two
      out.endingBalanceDate.reset();
      if (const OfxElement* amount = tree.child(e, "BALAMT")) {
        int64_t cents = 0;
        std::string why;
        if (!parseOfxAmount(amount->value, cents, why)) return StatementError{amount->line, why};
        out.endingBalanceCents = cents;
      }
      if (const OfxElement* asOf = tree.child(e, "DTASOF"))
        if (auto fault = readDate(*asOf, out.endingBalanceDate)) return fault;
      StatementEnd& end = endOf(e.parent);
      end.balanceCents = out.endingBalanceCents;
      end.balanceDate = out.endingBalanceDate;
    } else if (e.name == "INVTRANLIST" && parent && parent->name == "INVSTMTRS") {
      // Trades, income and the cash moves of a brokerage account: not a checkbook's lines.
      for (size_t c : e.children)
        if (tree.elements[c].name != "DTSTART" && tree.elements[c].name != "DTEND") ++out.unparsed;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<StatementError> readOfxText(std::string_view text, Statement& out) {
  out = Statement{};
  std::optional<StatementError> e = readStatements(text, out);
  if (e) out = Statement{};  // nothing of a file refused
  return e;
}

std::optional<StatementError> parseOfx(const std::string& path, std::string_view text, Statement& out) {
  std::optional<StatementError> ours = readOfxText(text, out);
  (void)path;  // the library reads a plain copy of the text instead (libofxError)
  const std::optional<StatementError> theirs = libofxError(text);
  if (ours) {
    if (theirs) ours->reason += " (LibOFX: " + theirs->reason + ")";
    out = Statement{};
    return ours;
  }
  if (theirs) {
    out = Statement{};
    return StatementError{theirs->line, "the OFX library cannot read it: " + theirs->reason};
  }
  return std::nullopt;
}

}  // namespace kobr::import
