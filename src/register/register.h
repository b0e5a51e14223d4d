#pragma once
#include <memory>

#include "datafile/ledger.h"
#include "platform/console.h"

namespace kobr {

struct Machine;

// How a register visit ended.
enum class RegisterExit {
  Escape,        // Esc: back to the main menu
  MainMenu,      // Alt-M: the same
  CategoryList,  // Alt-C: the category list, then the visit resumes where it stopped
};

// The transaction register (one object for the whole run: its field, bank balance and find
// phrase outlive a visit).
class Register {
 public:
  Register();
  ~Register();
  // One visit over the open data file. `resume` after an Alt-C exit takes up the visit where it
  // stopped (the screen comes back from `save`); otherwise the visit starts afresh. Leaving with
  // Alt-C saves the screen to `save`.
  RegisterExit run(Machine& m, Ledger& ledger, ScreenImage& save, bool resume);

  struct Body;  // the whole register: its state and every step it takes (register_state.h)
  Body& body() { return *st_; }

 private:
  std::unique_ptr<Body> st_;
};

}  // namespace kobr
