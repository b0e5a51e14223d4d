/*
 * Runs a visit to the transaction register as a loop that edits one field of the entry line and
 * then acts on the key that ended the edit. The state lives in Body and outlasts a visit; run only
 * points it at the current machine, ledger and screen image. Handlers change curTrc or editField,
 * and the next pass edits whatever these then name. The loop ends only on Esc, Alt-M or Alt-C, and
 * only Alt-C leaves a visit that can be resumed.
 */
#include "register/register.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/inpstr.h"
#include "core/machine.h"
#include "core/progress.h"
#include "core/text.h"
#include "register/register_draw.h"
#include "register/register_state.h"

namespace kobr {

using namespace reg;

// ---------------------------------------------------------------------------------------------
// the object

Register::Register() : st_(std::make_unique<Body>()) {}
// Defined here because unique_ptr needs the complete Body to delete it, and the class header only
// declares that type.
Register::~Register() = default;

RegisterExit Register::run(Machine& m, Ledger& ledger, ScreenImage& save, bool resume) {
  st_->m = &m;
  st_->ledger = &ledger;
  st_->save = &save;
  return st_->run(resume);
}

// ---------------------------------------------------------------------------------------------
// visit and key loop

RegisterExit Register::Body::run(bool resume) {
  Screen& scr = m->scr;
  // The bytes a load or rewrite moved show at row 25 while it runs.
  ledger->showProgress(bytesAtRow25(scr));
  // Both conditions are needed: without a visit left by Alt-C, the saved image is not this
  // register's screen.
  if (resume && suspended) {
    scr.restoreScreen(*save);
  } else {
    // a fresh visit
    editField = EntryField::Date;
    searchPhrase.clear();
    ledger->alignFilePositions();
    // In another sort order the balance is not computed, and the earlier value stands.
    if (dateOrder()) computeBankBalance();
    curTrc = ledger->trcCount();
    drawRegisterScreen(true);
  }
  suspended = false;

  for (;;) {
    const FieldLayout& f = kFields[fieldIndex()];
    std::string carry;
    int code = 0;
    const ColourScheme& c = m->colours;
    showWholeField();
    INPSTR(*m, {.fieldText = editBuffer,
                .carryText = carry,
                .exitCode = code,
                .doneFg = c.fieldForeground,
                .doneBg = c.fieldBackground,
                .editFg = c.markColor,
                .editBg = c.frameColor,
                .fieldWidth = f.width,
                .fieldRow = kEntryRow,
                .fieldCol = f.col,
                .autoExit = 1,
                .numericField = f.numeric});
    // This must precede the dispatch: a proposed date or check number left in the arrays could be
    // taken by a command for the stored one.
    if (code != key::kEnter) withdrawProposal();
    drawEntryLine();
    switch (code) {
      case key::kEnter: acceptField(); break;
      case key::kTab: tabField(); break;
      case key::kUp:
        --curTrc;
        positionList();
        break;
      case key::kDown: keyDown(); break;
      case key::kPgUp:
        // Moves 9 back but not below 8: from 30 to 21, from 12 to 8. A list that fits in 8 rows
        // stays put.
        if (!(ledger->trcCount() <= 8 && curTrc <= 8)) curTrc = std::max(curTrc - 9, 8);
        positionList();
        break;
      case key::kPgDn:
        // Stops at the last transaction: with 50 of them, 45 goes to 50.
        if (!(ledger->trcCount() <= 8 && curTrc < 8)) curTrc = std::min(curTrc + 9, ledger->trcCount());
        positionList();
        break;
      case key::kF9:
        curTrc = 0;
        positionList();
        break;
      case key::kF10:
        curTrc = ledger->trcCount();
        positionList();
        break;
      case key::kF1:
      case key::kF2: reconcile(code == key::kF1); break;
      case key::kAltG:
        if (editField == EntryField::Date) {
          printPieces(scr, c, {literalAt(kEntryRow, 8, Ink::Field, ' ' + dateText(curTrc))});
        }
        gotoTransaction();
        break;
      case key::kAltF: findPhrase(); break;
      case key::kAltR: reloadRegister(); break;
      case key::kAltI: insertOrDelete(true); break;
      case key::kAltD: insertOrDelete(false); break;
      case key::kAltS: sortMenu(); break;
      case key::kAltC:
        // The sort menu uses the same image, but puts it back before it returns to this loop.
        scr.saveScreen(*save);
        suspended = true;
        return RegisterExit::CategoryList;
      case key::kEsc: return RegisterExit::Escape;
      case key::kAltM: return RegisterExit::MainMenu;
      default: break;  // the same field is edited again
    }
  }
}

// The enumerators of EntryField must keep the order of kFields, which this number indexes.
int Register::Body::fieldIndex() const { return static_cast<int>(editField); }

}  // namespace kobr
