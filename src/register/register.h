#pragma once
#include <memory>
#include <string>

#include "datafile/datafile.h"
#include "platform/console.h"

namespace kobr {

struct Machine;

// The transaction register (one object for the whole run: its sort mapping, bank balance,
// field and find phrase outlive a visit).
class Register {
 public:
  Register();
  ~Register();
  // One visit. keyCode on entry: Alt-C (2046) resumes where the last visit stopped; anything
  // else starts afresh. On return keyCode is Esc/Alt-M (count holds trcCount) or Alt-C
  // (screen saved to `save`, count holds curTrc).
  void runRegister(Machine& m, int& keyCode, int& count, int& dataYear, double& yourBalance,
                   Transactions& trc, DataFile& file, std::string& dataDrive, std::string& dataName,
                   std::string& sortKey, ScreenImage& save);

  struct State;  // the register's own working state
  State& state() { return *st_; }

 private:
  std::unique_ptr<State> st_;
};

}  // namespace kobr
