#include "datafile/ledger.h"

#include <algorithm>
#include <cmath>

#include "core/strings.h"

namespace kobr {

namespace {

uint8_t* rec(std::vector<uint8_t>& b, int r) { return b.data() + static_cast<size_t>(r - 1) * kRecordSize; }

void appendElement(std::vector<uint8_t>& block, const Transactions& t, int i) {
  const RecordBytes b = packElement(t, i);
  block.insert(block.end(), b.begin(), b.end());
}

}  // namespace

int dataYearOf(const std::string& dataName) {
  // The number the first two characters begin with; a name that starts otherwise gives 0.
  const auto digit = [&](size_t i) { return i < dataName.size() && dataName[i] >= '0' && dataName[i] <= '9'; };
  if (!digit(0)) return 0;
  if (!digit(1)) return dataName[0] - '0';
  return (dataName[0] - '0') * 10 + (dataName[1] - '0');
}

void Ledger::identityFilePos() {
  for (int i = 0; i < kArraySize; ++i) trcFilePos_[i] = static_cast<int16_t>(i);
}

void Ledger::reset() {
  name_.clear();
  sortKey_ = SortKey::Date;
  loaded_ = false;
  trcCount_ = 0;
  yourBalance_ = 0;
  trc_.clear();
  identityFilePos();
}

void Ledger::close() {
  file_.close();
  name_.clear();
  loaded_ = false;
}

void Ledger::followRename() {
  if (!loaded_) return;
  path_ = currentPath();
  year_ = dataYearOf(name_);
}

void Ledger::alignFilePositions() {
  if (dateOrder()) identityFilePos();
}

void Ledger::startEntry(int i) {
  Transactions& t = trc_;
  t.trcDate[i] = t.trcDate[i - 1];
  t.trcCheckNo[i] = 0;
  t.trcAmount[i] = 0;
  t.trcPayee[i].clear();
  t.trcBalance[i] = t.trcBalance[i - 1] + 0;
}

void Ledger::holdInMemory(const Transactions& t, int count, const std::string& newDrive, const std::string& newName) {
  file_.close();
  trc_ = t;
  trcCount_ = std::clamp(count, 0, kMaxTransactions);
  choose(newDrive, newName);
  path_ = currentPath();
  year_ = dataYearOf(name_);
  loaded_ = true;
  sortKey_ = SortKey::Date;
  identityFilePos();
  yourBalance_ = trc_.trcBalance[trcCount_];
}

bool Ledger::refreshYourBalance() {
  const double last = trc_.trcBalance[trcCount_];
  if (last == yourBalance_) return false;
  yourBalance_ = last;
  return true;
}

int Ledger::open(bool* openingEntry) {
  if (openingEntry) *openingEntry = false;
  year_ = dataYearOf(name_);
  path_ = currentPath();
  // Until the file is open for records there is nothing the register could write to.
  loaded_ = false;
  if (int e = file_.open(path_)) return e;
  if (int e = file_.count(trcCount_)) return e;
  // The arrays hold no more than the readers load; a longer file must not index past them.
  trcCount_ = std::min(trcCount_, kMaxTransactions);
  if (trcCount_ <= 0) {
    trcCount_ = 0;
    if (int e = file_.writeTransaction(trc_, 0, 1, trcCount_)) {
      if (openingEntry) *openingEntry = true;
      return e;
    }
  }
  // Loaded only once the file holds at least its opening record.
  loaded_ = true;
  yourBalance_ = trc_.trcBalance[trcCount_];
  sortKey_ = SortKey::Date;
  identityFilePos();
  return 0;
}

int Ledger::openAsIs() {
  year_ = dataYearOf(name_);
  path_ = currentPath();
  loaded_ = false;
  // The lock first, so that nothing changes the file between the read and the write after it.
  if (int e = file_.open(path_)) return e;
  int records = 0;
  if (int e = readDataFile(dos_, progress_, path_, trc_, records)) {
    file_.close();
    return e;
  }
  trcCount_ = std::clamp(records - 1, 0, kMaxTransactions);
  loaded_ = records >= 1;
  yourBalance_ = trc_.trcBalance[trcCount_];
  sortKey_ = SortKey::Date;
  identityFilePos();
  return 0;
}

int Ledger::recount() {
  int n = trcCount_;
  if (int e = file_.count(n)) return e;
  trcCount_ = std::clamp(n, 0, kMaxTransactions);
  return 0;
}

int Ledger::recordCount() {
  long long size = 0;
  file_.fileSize(size);
  return static_cast<int>(recordsFromSize(size));
}

int Ledger::store(int i) {
  const int r = dateOrder() ? i + 1 : trcFilePos_[i] + 1;
  int count = trcCount_;
  if (int e = file_.writeTransaction(trc_, i, r, count)) return e;
  trcCount_ = std::clamp(count, 0, kMaxTransactions);
  return 0;
}

double Ledger::bankBalance() const { return bankBalanceOf(trc_, trcCount_); }

Ledger::Rebalance Ledger::rebalancePlan(int c) const {
  Rebalance plan;
  if (c > trcCount_) return plan;
  if (trcCount_ == 0) {
    plan.wrote = Rebalanced::OpeningEntry;
    plan.records = 1;
    return plan;
  }
  // From c's record (in the file's own order, or where the sorted element lives) to the end.
  const int first = dateOrder() ? c : trcFilePos_[c];
  plan.wrote = dateOrder() ? Rebalanced::DateOrderBlock : Rebalanced::FileOrderBlock;
  plan.records = std::max(trcCount_ - first + 1, 0);
  return plan;
}

Ledger::Rebalance Ledger::rebalanceFrom(int c) {
  Rebalance result = rebalancePlan(c);
  Transactions& t = trc_;
  switch (result.wrote) {
    case Rebalanced::Nothing:
      // An entry not yet in the file: its balance follows the one above it; nothing is written
      // until one of its fields is stored.
      t.trcBalance[c] = c == 0 ? t.trcAmount[0] : balanceAfter(t.trcBalance[c - 1], t.trcCheckNo[c], t.trcAmount[c]);
      return result;
    case Rebalanced::OpeningEntry:
      // Only the opening entry is stored: its balance is its amount, written at once.
      t.trcBalance[0] = t.trcAmount[0];
      if ((result.code = file_.writeTransaction(t, 0, 1, trcCount_))) return result;
      yourBalance_ = t.trcBalance[0];
      return result;
    case Rebalanced::DateOrderBlock:
    case Rebalanced::FileOrderBlock: break;
  }
  std::vector<uint8_t> block;
  int first = c;  // the first record written (from 0)
  int lastI = c;
  if (result.wrote == Rebalanced::DateOrderBlock) {
    const int last = trcCount_;
    // The balances from c on go to disk in one request, all of them or none.
    block.reserve(static_cast<size_t>(last - c + 1) * kRecordSize);
    for (int k = c; k <= last; ++k) {
      t.trcBalance[k] = k == 0 ? t.trcAmount[0] : balanceAfter(t.trcBalance[k - 1], t.trcCheckNo[k], t.trcAmount[k]);
      appendElement(block, t, k);
    }
  } else {
    // Where each file position lives in the arrays.
    TrcArray<int> at{};
    for (int i = 1; i <= trcCount_; ++i) {
      const int pos = trcFilePos_[i];
      if (pos >= 1 && pos <= trcCount_ && at[pos] == 0) at[pos] = i;
    }
    first = trcFilePos_[c];
    const int last = trcCount_;
    // The file positions from `first` on are consecutive records: one request, as in date order.
    block.reserve(static_cast<size_t>(std::max(last - first + 1, 0)) * kRecordSize);
    for (int pos = first; pos <= last; ++pos) {
      const int i = at[pos];
      const int j = pos <= 1 ? 0 : at[pos - 1];
      t.trcBalance[i] = balanceAfter(t.trcBalance[j], t.trcCheckNo[i], t.trcAmount[i]);
      appendElement(block, t, i);
      lastI = i;
    }
  }
  const int n = static_cast<int>(block.size() / kRecordSize);
  if ((result.code = file_.writeRecords(first + 1, block.data(), n))) return result;
  int count = 0;
  if ((result.code = file_.count(count))) return result;
  trcCount_ = std::clamp(count, 0, kMaxTransactions);
  yourBalance_ = t.trcBalance[dateOrder() ? trcCount_ : lastI];
  return result;
}

Ledger::Rewrite Ledger::rewrite(std::vector<uint8_t> block) {
  Rewrite r;
  r.wrote = true;
  rewritten_ = std::move(block);
  r.code = rewriteDataFile(dos_, progress_, file_, drive_, name_, rewritten_, &r.replaced);
  return r;
}

Ledger::Rewrite Ledger::insertAt(int t) { return insertOrDelete(t, true); }
Ledger::Rewrite Ledger::deleteAt(int t) { return insertOrDelete(t, false); }

Ledger::Rewrite Ledger::insertOrDelete(int t, bool insert) {
  Rewrite result;
  long long size = 0;
  file_.fileSize(size);
  const int oldCount = static_cast<int>(recordsFromSize(size));
  if (size == 0 || (insert && oldCount + 1 > kMaxRecords)) return result;
  file_.close();
  // the whole data file in one block
  std::vector<uint8_t> block;
  WholeFileRead how;
  how.limit = oldCount * kRecordSize;
  how.progress = progress_;
  if (const int err = readWholeFile(dos_, currentPath(), block, how)) {
    result.code = err;
    return result;
  }
  block.resize(static_cast<size_t>(oldCount) * kRecordSize, 0);
  const int n = insert ? oldCount + 1 : oldCount - 1;
  if (insert) {
    // Records t + 1 on (element t on) move up one place; the new entry takes record t + 1 with
    // the date and balance of the one before it.
    openGap(block, t + 1, kRecordSize, n);
    const TransactionRecord before = unpackRecord(rec(block, t));
    TransactionRecord fresh;
    fresh.date = before.date;
    fresh.payee = "INSERTED ENTRY" + std::string(14, ' ');
    fresh.balance = before.balance;
    const RecordBytes b = packRecord(fresh);
    std::copy(b.begin(), b.end(), rec(block, t + 1));
  } else {
    closeGap(block, t + 1, kRecordSize, oldCount);
    block.resize(static_cast<size_t>(std::max(n, 0)) * kRecordSize);
    for (int r = t + 1; r <= n; ++r) {
      TransactionRecord cur = unpackRecord(rec(block, r));
      const TransactionRecord prev = unpackRecord(rec(block, r - 1));
      cur.balance = balanceAfter(prev.balance, cur.checkNo, cur.amount);
      const RecordBytes b = packRecord(cur);
      std::copy(b.begin(), b.end(), rec(block, r));
    }
  }
  return rewrite(std::move(block));
}

void Ledger::adoptRewritten() {
  const int n = static_cast<int>(rewritten_.size() / kRecordSize);
  for (int r = 1; r <= n; ++r) unpackElement(rec(rewritten_, r), trc_, r - 1);
  trcCount_ = n - 1;
  sortKey_ = SortKey::Date;
  identityFilePos();
  yourBalance_ = trc_.trcBalance[trcCount_];
}

Ledger::Rewrite Ledger::sort(SortKey key, const Ordering& order) {
  sortKey_ = key;
  if (key != SortKey::Date) {
    order(trc_, trcFilePos_, trcCount_);
    return Rewrite{};
  }
  // The arrays as they stand, in case the file keeps its old order and cannot be read again.
  unsorted_ = std::make_unique<Transactions>(trc_);
  unsortedPos_ = trcFilePos_;
  order(trc_, trcFilePos_, trcCount_);
  const int records = std::min(recordCount(), kMaxRecords);
  if (records <= 0) return Rewrite{};
  file_.close();
  std::vector<uint8_t> block;
  block.reserve(static_cast<size_t>(records) * kRecordSize);
  for (int r = 0; r < records; ++r) {
    trc_.trcBalance[r] =
        r == 0 ? trc_.trcAmount[0] : balanceAfter(trc_.trcBalance[r - 1], trc_.trcCheckNo[r], trc_.trcAmount[r]);
    appendElement(block, trc_, r);
  }
  Rewrite result = rewrite(std::move(block));
  if (result.replaced) {
    // The new file is in place and holds what the arrays hold.
    recount();
    yourBalance_ = trc_.trcBalance[trcCount_];
    identityFilePos();
  }
  return result;
}

Ledger::Rewrite Ledger::append(const std::vector<TransactionRecord>& added) {
  Rewrite result;
  if (added.empty()) return result;
  long long size = 0;
  if (int e = file_.fileSize(size)) {
    result.code = e;
    return result;
  }
  if (size % kRecordSize != 0) {
    result.code = doserr::kGeneralFailure;
    return result;
  }
  const long long oldRecords = size / kRecordSize;
  const long long newRecords = std::max(oldRecords, 1LL) + static_cast<long long>(added.size());
  if (newRecords > kMaxRecords) return result;
  std::vector<uint8_t> block;
  if (oldRecords > 0) {
    if (int err = readRecords(static_cast<int>(oldRecords), block)) {
      result.code = err;
      return result;
    }
  } else {
    appendElement(block, trc_, 0);
  }
  // yourBalance_ is what the file ends on, also for an opening record read by the reader's rule.
  double balance = oldRecords > 0 ? yourBalance_ : trc_.trcAmount[0];
  for (TransactionRecord r : added) {
    balance = balanceAfter(balance, r.checkNo, r.amount);
    r.balance = balance;
    const RecordBytes b = packRecord(r);
    block.insert(block.end(), b.begin(), b.end());
  }
  const bool hadOpening = oldRecords > 0;
  TransactionRecord opening{trc_.trcDate[0], trc_.trcCheckNo[0], trc_.trcAmount[0], trc_.trcPayee[0], trc_.trcBalance[0]};
  result = rewrite(std::move(block));
  if (result.replaced) {
    adoptRewritten();
    // The opening record kept its bytes, so the reader's reading of it still holds.
    if (hadOpening) {
      trc_.trcDate[0] = opening.date;
      trc_.trcCheckNo[0] = opening.checkNo;
      trc_.trcAmount[0] = opening.amount;
      trc_.trcPayee[0] = opening.payee;
      trc_.trcBalance[0] = opening.balance;
    }
  }
  return result;
}

int Ledger::readRecords(int records, std::vector<uint8_t>& block) {
  // The record file stays open, so it stays locked.
  block.resize(static_cast<size_t>(records) * kRecordSize);
  WholeFileRead how;
  how.limit = static_cast<int32_t>(block.size());
  how.progress = progress_;
  const size_t wanted = block.size();
  int err = readWholeFile(dos_, currentPath(), block, how);
  if (err == 0 && block.size() != wanted) err = doserr::kShort;
  return err;
}

Ledger::Rewrite Ledger::markReconciled(const std::vector<int>& trcs) {
  Rewrite result;
  if (!dateOrder()) return result;  // the numbers are the file's own only in date order
  std::vector<int> marking;
  for (int i : trcs)
    if (i >= 1 && i <= trcCount_ && !isReconciled(trc_.trcPayee[i])) marking.push_back(i);
  if (marking.empty()) return result;
  long long size = 0;
  if (int e = file_.fileSize(size)) {
    result.code = e;
    return result;
  }
  if (size % kRecordSize != 0 || size / kRecordSize != trcCount_ + 1) {
    result.code = doserr::kGeneralFailure;  // not the file the arrays were read from
    return result;
  }
  std::vector<uint8_t> block;
  if (int err = readRecords(trcCount_ + 1, block)) {
    result.code = err;
    return result;
  }
  for (int i : marking) {
    // As F1 does: the first 27 characters, then the mark; every other byte stays.
    uint8_t* r = rec(block, i + 1);
    TransactionRecord t = unpackRecord(r);
    t.payee.resize(static_cast<size_t>(kPayeeSize) - 1, ' ');
    t.payee.push_back(kReconciledMark);
    const RecordBytes b = packRecord(t);
    std::copy(b.begin() + 14, b.begin() + 42, r + 14);
  }
  result = rewrite(std::move(block));
  if (result.replaced)
    for (int i : marking) {
      std::string& p = trc_.trcPayee[i];
      p.resize(static_cast<size_t>(kPayeeSize) - 1, ' ');
      p.push_back(kReconciledMark);
    }
  return result;
}

void Ledger::putBackUnsorted() {
  if (!unsorted_) return;
  for (int i = 0; i <= trcCount_; ++i) {
    const int to = unsortedPos_[i];
    trc_.trcDate[to] = unsorted_->trcDate[i];
    trc_.trcCheckNo[to] = unsorted_->trcCheckNo[i];
    trc_.trcAmount[to] = unsorted_->trcAmount[i];
    trc_.trcPayee[to] = unsorted_->trcPayee[i];
    trc_.trcBalance[to] = unsorted_->trcBalance[i];
  }
  identityFilePos();
  yourBalance_ = trc_.trcBalance[trcCount_];
}

int Ledger::reread() {
  int records = 0;
  file_.close();
  if (int e = readDataFile(dos_, progress_, currentPath(), trc_, records)) return e;
  // The arrays hold the file in its own order now, whether or not it opens again: the order
  // and the map say so, or a later store would go by the old map into another record.
  sortKey_ = SortKey::Date;
  identityFilePos();
  if (int e = file_.open(currentPath())) return e;
  recount();
  yourBalance_ = trc_.trcBalance[trcCount_];
  return 0;
}

int Ledger::reload() {
  file_.close();
  int records = 0;
  // The arrays are replaced only by a whole, successful read; the order switches back to the
  // file's only then, so a failed reload never leaves permuted arrays writing by identity.
  auto fresh = std::make_unique<Transactions>(trc_);
  int e = readDataFile(dos_, progress_, currentPath(), *fresh, records);
  if (e == 0) e = file_.open(currentPath());
  if (e != 0) return e;
  trc_ = *fresh;
  sortKey_ = SortKey::Date;
  identityFilePos();
  recount();
  yourBalance_ = trc_.trcBalance[trcCount_];
  return 0;
}

}  // namespace kobr
