#include "datafile/datafile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/strings.h"

namespace kobr {

void Transactions::clear() {
  trcDate.fill(0);
  trcCheckNo.fill(0);
  trcAmount.fill(0);
  for (auto& p : trcPayee) p.clear();
  trcBalance.fill(0);
}

namespace {
// Elements from `from` on are made empty, so that none keeps a transaction of a file read
// before: the count follows the file's size, which may name a record the reader did not fill.
void clearFrom(Transactions& t, int from) {
  for (int k = from; k < kArraySize; ++k) {
    t.trcDate[k] = 0;
    t.trcCheckNo[k] = 0;
    t.trcAmount[k] = 0;
    t.trcPayee[k].clear();
    t.trcBalance[k] = 0;
  }
}

template <class T>
void putLE(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);  // the machine is little-endian, as the file is
}
template <class T>
T getLE(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");
}  // namespace

RecordBytes packRecord(const TransactionRecord& r) {
  RecordBytes b{};
  putLE<int16_t>(b.data(), r.date);
  putLE<int32_t>(b.data() + 2, r.checkNo);
  putLE<double>(b.data() + 6, r.amount);
  for (int i = 0; i < kPayeeSize; ++i)
    b[static_cast<size_t>(14 + i)] =
        i < static_cast<int>(r.payee.size()) ? static_cast<uint8_t>(r.payee[static_cast<size_t>(i)]) : ' ';
  putLE<double>(b.data() + 42, r.balance);
  return b;
}

TransactionRecord unpackRecord(const uint8_t* bytes) {
  TransactionRecord r;
  r.date = getLE<int16_t>(bytes);
  r.checkNo = getLE<int32_t>(bytes + 2);
  r.amount = getLE<double>(bytes + 6);
  r.payee.assign(reinterpret_cast<const char*>(bytes + 14), kPayeeSize);
  r.balance = getLE<double>(bytes + 42);
  return r;
}

RecordBytes packElement(const Transactions& t, int i) {
  return packRecord({t.trcDate[i], t.trcCheckNo[i], t.trcAmount[i], t.trcPayee[i], t.trcBalance[i]});
}

void unpackElement(const uint8_t* bytes, Transactions& t, int i) {
  TransactionRecord r = unpackRecord(bytes);
  t.trcDate[i] = r.date;
  t.trcCheckNo[i] = r.checkNo;
  t.trcAmount[i] = r.amount;
  t.trcPayee[i] = std::move(r.payee);  // a file of a thousand records: one string each, not two
  t.trcBalance[i] = r.balance;
}

double bankBalanceOf(const Transactions& t, int trcCount) {
  double b = t.trcAmount[0];
  for (int i = 1; i <= trcCount; ++i) {
    if (!isReconciled(t.trcPayee[i])) continue;
    b = balanceAfter(b, t.trcCheckNo[i], t.trcAmount[i]);
  }
  return b;
}

long long recordsFromSize(long long size) {
  return static_cast<long long>(nearestEven(static_cast<double>(size) / kRecordSize));  // half to even
}

int countFromSize(long long size) {
  const long long n = recordsFromSize(size);
  return n - 1 < 0 ? 0 : static_cast<int>(n - 1);
}

bool sameDosName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::string dataFilePathOf(const std::string& dataDrive, const std::string& dataName) {
  return dataDrive + trimRight(dataName) + ".DAT";
}

int readDataFile(Dos& dos, const ByteProgress& progress, const std::string& path, Transactions& t, int& records) {
  records = 0;
  // The whole file in one request, but no more than 1001 records of it; a trailing partial
  // record is read but not unpacked. A missing file is created empty.
  std::vector<uint8_t> block;
  WholeFileRead how;
  how.createMissing = true;
  how.limit = kMaxRecords * kRecordSize;
  how.progress = progress;
  if (const int err = readWholeFile(dos, path, block, how)) return err;
  if (block.empty()) {
    t.trcDate[0] = 101;
    t.trcCheckNo[0] = 0;
    t.trcAmount[0] = 0;
    t.trcPayee[0].clear();
    t.trcBalance[0] = 0;
    clearFrom(t, 1);
    return 0;
  }
  const auto done = static_cast<int32_t>(block.size());
  long long n = recordsFromSize(done);
  if (n > kMaxRecords) n = kMaxRecords;
  // The block always holds at least the opening record.
  block.resize(static_cast<size_t>((done + kRecordSize - 1) / kRecordSize + 1) * kRecordSize, 0);
  const long long whole = done / kRecordSize;
  if (whole < n) n = whole;
  if (n < 1) n = 1;  // fewer than 50 bytes: the opening record alone, padded with zeros
  const uint8_t* rec1 = block.data();
  // A bare opening record: its payee, trimmed of blanks at both ends and taken over its
  // first 13 characters, compares at or below a single blank, i.e. it is empty or starts with
  // a control byte.
  const std::string payee(reinterpret_cast<const char*>(rec1 + 14), kPayeeSize);
  const size_t first = payee.find_first_not_of(' ');
  const bool bare = first == std::string::npos || static_cast<unsigned char>(payee[first]) < 0x20;
  if (bare) {
    // Every writer stores the opening amount in both numeric fields: take the amount field.
    const TransactionRecord r = unpackRecord(rec1);
    t.trcDate[0] = 101;
    t.trcCheckNo[0] = 0;
    t.trcPayee[0] = std::string(kPayeeSize, ' ');
    t.trcAmount[0] = r.amount;
    t.trcBalance[0] = r.amount;
  } else {
    unpackElement(rec1, t, 0);
  }
  for (long long k = 1; k < n; ++k) unpackElement(block.data() + k * kRecordSize, t, static_cast<int>(k));
  clearFrom(t, static_cast<int>(n));
  records = static_cast<int>(n);
  return 0;
}

int DataFile::open(const std::string& path) {
  close();
  int h = 0;
  int err = dos_.dosOpen(path, 2, 0, h);
  if (err == doserr::kFileNotFound) err = dos_.dosCreate(path, 0, h);
  if (err != 0) return err;
  handle_ = h;
  path_ = path;
  return 0;
}

void DataFile::adopt(int handle, const std::string& path) {
  close();
  handle_ = handle;
  path_ = path;
}

void DataFile::close() {
  if (handle_ != 0) dos_.dosClose(handle_);
  handle_ = 0;
}

int DataFile::writeRecord(int r, const RecordBytes& bytes) { return writeRecords(r, bytes.data(), 1); }

int DataFile::writeRecords(int first, const uint8_t* bytes, int n) {
  if (handle_ == 0) return doserr::kInvalidHandle;
  if (n <= 0) return 0;
  const int32_t length = n * kRecordSize;
  int32_t before = 0;
  (void)dos_.dosFileSize(handle_, before);  // an open handle has a size
  // The records being replaced, so that a write that stops half way can put them back.
  const long long start = static_cast<long long>(first - 1) * kRecordSize;
  const int32_t existing =
      first >= 1 && start < before ? static_cast<int32_t>(std::min<long long>(length, before - start)) : 0;
  std::vector<uint8_t> old(static_cast<size_t>(existing));
  if (existing > 0) {
    (void)dos_.dosSeekRecord(handle_, kRecordSize, first);  // the read reports a handle gone
    int32_t got = 0;
    const int rerr = dos_.dosRead(handle_, old.data(), existing, got);
    if (rerr != 0) return rerr;  // a disk that cannot read the records back is not written on
  }
  (void)dos_.dosSeekRecord(handle_, kRecordSize, first);  // the write reports a handle gone
  int32_t done = 0;
  int err = dos_.dosWrite(handle_, bytes, length, done);
  if (err != 0 && done > 0) {
    // Written only in part (a disk filling up, a failing disk): the records replaced get their
    // old bytes back and what went past the old end is cut off, so no record is ever half old
    // and half new and the size keeps giving the count.
    if (existing > 0) {
      int32_t again = 0;
      (void)dos_.dosSeekRecord(handle_, kRecordSize, first);
      // The first failure is the one reported; the repair does what the disk still allows.
      (void)dos_.dosWrite(handle_, old.data(), existing, again);
    }
    long long size = 0;
    if (fileSize(size) == 0 && size > before) (void)dos_.dosSetSize(handle_, before);
  }
  // A stored change is on the disk before the program goes on: one sync per request, however
  // many records it holds.
  if (err == 0) err = dos_.dosSync(handle_);
  return err;
}

int DataFile::writeTransaction(const Transactions& t, int i, int r, int& trcCount) {
  if (int e = writeRecord(r, packElement(t, i))) return e;
  return count(trcCount);
}

int DataFile::fileSize(long long& size) {
  if (handle_ == 0) return doserr::kInvalidHandle;
  int32_t s = 0;
  (void)dos_.dosFileSize(handle_, s);  // an open handle has a size
  size = s;
  return 0;
}

int DataFile::count(int& trcCount) {
  long long size = 0;
  if (int e = fileSize(size)) return e;
  trcCount = countFromSize(size);
  return 0;
}

namespace {

// The scratch file a whole-file write goes through, written completely and flushed: "TEMP.DAT"
// made new (one left by an interrupted rewrite is deleted first, but only when nobody holds
// it). When the name cannot be had (another program is writing through it, it is a link, or
// the data file is itself called TEMP) the scratch file gets one of a name nobody uses
// instead; nothing is ever written through an entry that was there before. On a failure
// after the create, the handle stays open for the caller to delete and close.
int writeScratch(Dos& dos, const ByteProgress& progress, const std::string& dataDrive, const std::string& target,
                 const std::vector<uint8_t>& records, std::string& temp, int& h) {
  temp = dataDrive + kScratchDataFile;
  h = 0;
  int err = doserr::kFileExists;
  if (!sameDosName(target, temp)) {
    (void)dos.dosDeleteUnheld(temp);  // one still held stays, and the scratch file gets a fresh name
    err = dos.dosCreateNew(temp, h);
  }
  if (err == doserr::kFileExists) err = dos.dosCreateTemp(dataDrive, temp, h);
  if (err != 0) return err;
  int32_t done = 0;
  if (!records.empty()) err = dos.dosWrite(h, records.data(), static_cast<int32_t>(records.size()), done);
  if (progress) progress(done);
  if (err == 0) err = dos.dosCommit(h);
  return err;
}

}  // namespace

int rewriteDataFile(Dos& dos, const ByteProgress& progress, DataFile& file, const std::string& dataDrive,
                    const std::string& dataName, const std::vector<uint8_t>& records, bool* replaced) {
  if (replaced) *replaced = false;
  const std::string target = dataFilePathOf(dataDrive, dataName);
  // The data file stays open, and so locked, until the new one has its name and is held in
  // its place: another program opening it meanwhile would get the old file and write where
  // nobody reads again.
  std::string temp;
  int h = 0;
  int err = writeScratch(dos, progress, dataDrive, target, records, temp, h);
  if (h == 0) return err;
  if (err == 0) err = dos.dosReplace(temp, target);
  if (err != 0) {
    // Deleted while still held: once let go, the name may already be another writer's.
    (void)dos.dosDelete(temp);  // the data file stands as it was, still open; no scratch is kept
    dos.dosClose(h);
    return err;
  }
  if (replaced) *replaced = true;
  file.adopt(h, target);
  return 0;
}

int writeNewDataFile(Dos& dos, const ByteProgress& progress, const std::string& dataDrive, const std::string& dataName,
                     const std::vector<uint8_t>& records) {
  const std::string target = dataFilePathOf(dataDrive, dataName);
  if (sameDosName(target, dataDrive + kScratchDataFile)) return doserr::kFileExists;  // the scratch file's own name
  std::string temp;
  int h = 0;
  int err = writeScratch(dos, progress, dataDrive, target, records, temp, h);
  if (h == 0) return err;
  if (err == 0) err = dos.dosPlaceNew(temp, target);
  // Deleted while still held, as in the rewrite; once placed the name is the new file's.
  if (err != 0) (void)dos.dosDelete(temp);
  dos.dosClose(h);
  return err;
}

bool isScratchFileName(const std::string& name) {
  const std::string n = name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
  return sameDosName(n, kScratchDataFile) || isTempName(n);
}

void removeStaleScratchFiles(Dos& dos, const std::string& drive) {
  (void)dos.dosDeleteUnheld(drive + kScratchDataFile);  // one that is held is someone's: it stays
  dos.removeStaleTemps(drive);
}

}  // namespace kobr
