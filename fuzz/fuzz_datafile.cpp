// Data-file reader: any bytes as a data file load into the arrays within their bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/progress.h"
#include "datafile/datafile.h"
#include "fuzz_machine.h"

using namespace kobr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzMachine f;
  {
    std::ofstream out(fuzz::workDir() + "/FUZZ.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static Transactions t;
  int records = 0;
  const int err = readDataFile(f.dos, bytesAtRow25(f.screen), "C:FUZZ.DAT", t, records);
  if (err == 0) {
    if (records < 0 || records > kMaxRecords) std::abort();
    // A bare opening entry always balances itself (bit for bit, NaN included).
    if (records > 0 && t.trcPayee[0].find_first_not_of(' ') == std::string::npos &&
        std::memcmp(&t.trcBalance[0], &t.trcAmount[0], sizeof(double)) != 0)
      std::abort();
    for (int i = 0; i < records; ++i)
      if (t.trcPayee[i].size() > static_cast<size_t>(kPayeeSize)) std::abort();
  }
  if (countFromSize(static_cast<long long>(size)) < 0) std::abort();
  return 0;
}
