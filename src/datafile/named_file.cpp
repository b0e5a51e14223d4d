/*
 * Vets a data file in two stages: nameDataFile checks the path and splits its name without opening
 * the file, then damageOf judges the file a ledger already holds open, with its arrays read. Each
 * stops at the first reason it finds.
 */
#include "datafile/named_file.h"

#include <cmath>
#include <filesystem>

#include "platform/drives.h"

namespace kobr {

DataFileFault nameDataFile(const std::string& path, NamedDataFile& into) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  std::error_code ec;
  // The entry itself is examined, so a link, even a dangling one, passes here and is refused as
  // NotRegular next.
  if (!fs::exists(fs::symlink_status(p, ec))) return DataFileFault::Missing;
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return DataFileFault::NotRegular;
  const std::string fileName = p.filename().string();
  // The first dot splits the name: A.B.DAT gives the extension .B.DAT and is refused.
  const size_t dot = fileName.find('.');
  if (!isValidDosName(fileName) || dot == std::string::npos || !sameDosName(fileName.substr(dot), ".DAT"))
    return DataFileFault::NotDataName;
  into.dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  into.fileName = fileName;
  into.base = fileName.substr(0, dot);
  return DataFileFault::None;
}

std::string faultText(DataFileFault fault) {
  switch (fault) {
    case DataFileFault::Missing: return "no such data file";
    case DataFileFault::NotRegular: return "not a regular file";
    case DataFileFault::NotDataName: return "not a data file name (up to eight letters or digits, then .DAT)";
    case DataFileFault::None: break;
  }
  return "";
}

std::string damageOf(Ledger& ledger) {
  long long size = 0;
  if (const int e = ledger.fileSize(size)) return dosErrorText(e);
  if (size % kRecordSize != 0 || size > static_cast<long long>(kMaxRecords) * kRecordSize)
    return "damaged: " + std::to_string(size) + " bytes is not a whole number of records, at most " +
           std::to_string(kMaxRecords);
  const Transactions& t = ledger.trc();
  // Element 0 is the opening entry, so the loop runs through trcCount itself. NaN compares false
  // with both limits, so only isfinite catches it.
  for (int i = 0; i <= ledger.trcCount(); ++i)
    if (!std::isfinite(t.trcAmount[i]) || !std::isfinite(t.trcBalance[i]) || std::fabs(t.trcAmount[i]) >= 1e12 ||
        std::fabs(t.trcBalance[i]) >= 1e13)
      return "damaged: record " + std::to_string(i + 1) + " holds an impossible amount or balance";
  return "";
}

}  // namespace kobr
