#include "import/ofxfile.h"

#include <libofx/libofx.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace kobr::import {

namespace {

struct Collected {
  std::vector<OfxTransactionData> trs;
  std::string account;
};

int onTransaction(const struct OfxTransactionData data, void* self) {
  static_cast<Collected*>(self)->trs.push_back(data);
  return 0;
}

int onAccount(const struct OfxAccountData data, void* self) {
  if (data.account_id_valid) static_cast<Collected*>(self)->account = data.account_id;
  return 0;
}

// Line (from 1) of byte offset `at`.
int lineAt(std::string_view text, size_t at) {
  int n = 1;
  for (size_t i = 0; i < at && i < text.size(); ++i)
    if (text[i] == '\n') ++n;
  return n;
}

size_t findNoCase(std::string_view text, std::string_view what, size_t from) {
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() &&
           std::toupper(static_cast<unsigned char>(text[i + k])) == std::toupper(static_cast<unsigned char>(what[k])))
      ++k;
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

// The value after an element's start tag: up to the next tag or the end of the line.
std::string valueAfter(std::string_view text, size_t tagEnd) {
  size_t e = tagEnd;
  while (e < text.size() && text[e] != '<' && text[e] != '\n' && text[e] != '\r') ++e;
  return trimmed(text.substr(tagEnd, e - tagEnd));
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

}  // namespace

std::optional<StatementError> parseOfx(const std::string& path, std::string_view text, Statement& out) {
  out = Statement{};
  if (text.find('\0') != std::string_view::npos) return StatementError{0, "a zero byte: not an OFX text file"};
  const size_t ofxStart = findNoCase(text, "<OFX>", 0);
  if (ofxStart == std::string_view::npos) return StatementError{0, "no <OFX> element: not an OFX statement"};
  // The library reads the body without the header block; its line numbers count from <OFX>.
  const int bodyOffset = lineAt(text, ofxStart) - 1;

  // The values the library would take without a word: a date it cannot read becomes the
  // present time and an amount it cannot read becomes 0.
  static const std::regex dateForm("[0-9]{8}([0-9]{4}([0-9]{2}(\\.[0-9]{1,3})?)?)?( *\\[[-+]?[0-9]+(\\.[0-9]+)?(:[A-Za-z]+)?\\])?");
  static const std::regex amountForm("[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)");
  std::vector<int> starts;  // line of each <STMTTRN>
  for (size_t at = findNoCase(text, "<STMTTRN>", 0); at != std::string_view::npos;
       at = findNoCase(text, "<STMTTRN>", at + 1))
    starts.push_back(lineAt(text, at));
  for (const char* tag : {"<DTPOSTED>", "<TRNAMT>"}) {
    const bool isDate = tag[1] == 'D';
    for (size_t at = findNoCase(text, tag, 0); at != std::string_view::npos; at = findNoCase(text, tag, at + 1)) {
      const std::string v = valueAfter(text, at + std::string_view(tag).size());
      if (v.size() > 60 || !std::regex_match(v, isDate ? dateForm : amountForm))
        return StatementError{lineAt(text, at), std::string(isDate ? "date" : "amount") + " \"" + v.substr(0, 60) +
                                                    "\" is not an OFX " + (isDate ? "date (YYYYMMDD...)" : "amount")};
    }
  }

  Collected got;
  int status = 0;
  ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = ofx_DEBUG5_msg = 0;
  ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = 0;
  ofx_ERROR_msg = 1;
  ofx_show_position = 1;
  const std::string msgs = withMessagesCaught([&] {
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(ctx, onTransaction, &got);
    ofx_set_account_cb(ctx, onAccount, &got);
    status = libofx_proc_file(ctx, path.c_str(), OFX);
    libofx_free_context(ctx);
  });
  const size_t error = msgs.find("ERROR");
  if (status != 0 || error != std::string::npos) {
    int line = 0;
    std::string reason = "the OFX library cannot read it";
    if (error != std::string::npos) {
      // "LibOFX ERROR: OpenSP parser: ...:\n<file>:9:63:E: what\n\n(Above message occurred on Line 9, ...)"
      const size_t e = msgs.find(":E: ", error);
      if (e != std::string::npos) reason = msgs.substr(e + 4, msgs.find('\n', e) - e - 4);
      else reason = trimmed(msgs.substr(error + 6, msgs.find('\n', error) - error - 6));
      const size_t at = msgs.find("occurred on Line ", error);
      if (at != std::string::npos) line = std::atoi(msgs.c_str() + at + 17) + bodyOffset;
    }
    return StatementError{line, reason};
  }

  size_t nextStart = 0;
  for (const OfxTransactionData& d : got.trs) {
    if (d.invtransactiontype_valid || !d.amount_valid || !d.date_posted_valid) {
      ++out.unparsed;  // trades and other entries that are not money in or out of an account
      continue;
    }
    StatementLine s;
    s.sourceLine = nextStart < starts.size() ? starts[nextStart++] : 0;
    const std::time_t t = d.date_posted;
    std::tm tm{};
    gmtime_r(&t, &tm);
    s.year = tm.tm_year + 1900;
    s.month = tm.tm_mon + 1;
    s.day = tm.tm_mday;
    const double cents = d.amount * 100.0;
    if (!(cents > -1e10 && cents < 1e10)) return StatementError{s.sourceLine, "amount is too large"};
    s.cents = static_cast<int64_t>(cents < 0 ? cents - 0.5 : cents + 0.5);
    if (d.check_number_valid) {
      bool tooLarge = false;
      s.checkNo = checkNumberOf(d.check_number, tooLarge);
      if (tooLarge) return StatementError{s.sourceLine, std::string("check number \"") + d.check_number + "\" is above 99999999"};
    }
    const std::string name = d.name_valid ? d.name : "", memo = d.memo_valid ? d.memo : "";
    s.payee = name.empty() ? memo : name;
    s.text = name + " " + memo;
    if (d.fi_id_valid) s.fitid = d.fi_id;
    s.account = d.account_id_valid ? d.account_id : got.account;
    out.lines.push_back(std::move(s));
  }
  return std::nullopt;
}

}  // namespace kobr::import
