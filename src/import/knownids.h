#pragma once
// FILE.IMP beside a data file: the bank's ids (FITIDs) of the lines imported into it, each
// with the transaction it became, and which transaction of the file each id is now.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/ledger.h"
#include "import/statement.h"

namespace kobr::import {

// The FITID key of a statement line ("" when it has no FITID).
std::string idKey(const StatementLine& s);

// One FITID that FILE.IMP remembers, with the transaction it became as it stood when the
// list was last written: that is how it is found again after the register moved or edited it.
struct KnownId {
  std::string key;  // idKey(): account and FITID
  int16_t date = 0;
  int32_t checkNo = 0;
  int64_t cents = 0;
  std::string payee;  // without the reconciled mark and trailing blanks
};

// The FITIDs of FILE.IMP and the transaction of the file each one is (0: that transaction is
// gone, so the id counts as never imported).
struct IdClaims {
  std::map<std::string, int> trcOf;
};

// FILE.IMP's text: a heading line, then one KnownId a line. Lines of other forms (the bare
// "account TAB FITID" of earlier versions, which say nothing of the transaction) are dropped.
std::vector<KnownId> parseIdFile(const std::string& text);
std::string idFileText(const std::vector<KnownId>& ids);

// Which transaction of the file each remembered FITID is: the one agreeing with what it was
// on the most of date, amount, payee and (above 0) check number, at least two of them; each
// transaction is one id's at most, the closest agreements given first.
IdClaims claimIds(const Ledger& in, const std::vector<KnownId>& ids);

// What a transaction is to an id: the record as the list keeps it.
KnownId knownIdOf(const std::string& key, const TransactionRecord& r);

// A payee as the file holds it, for comparing: no reconciled mark, no trailing blanks.
std::string barePayee(const std::string& payee);

// An amount in whole cents, without its sign.
int64_t centsOf(double amount);

}  // namespace kobr::import
