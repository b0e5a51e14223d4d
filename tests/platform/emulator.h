#pragma once
// libvterm as a test's terminal emulator, when the machine has it. Without its header the
// stand-in below is never ok(): the tests that need an emulator still build and run, and
// report themselves skipped.
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"

#if __has_include(<vterm.h>)
#include <dlfcn.h>
#include <vterm.h>

#include <type_traits>

namespace kobr::test {

// libvterm, loaded at run time so the build does not depend on it: the renderer's bytes are
// replayed into a real terminal emulator and its cells compared with the buffer.
class Emulator {
 public:
  // utf8 false: a terminal of 8-bit characters, as one in a locale without UTF-8.
  explicit Emulator(bool utf8 = true) {
    lib_ = dlopen("libvterm.so.0", RTLD_NOW);
    if (!lib_) return;
    auto sym = [&](auto& fn, const char* name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib_, name)); return fn != nullptr; };
    ok_ = sym(new_, "vterm_new") && sym(free_, "vterm_free") && sym(utf8_, "vterm_set_utf8") &&
          sym(write_, "vterm_input_write") && sym(screen_, "vterm_obtain_screen") &&
          sym(reset_, "vterm_screen_reset") && sym(cell_, "vterm_screen_get_cell") &&
          sym(state_, "vterm_obtain_state") && sym(cursor_, "vterm_state_get_cursorpos") &&
          sym(callbacks_, "vterm_screen_set_callbacks") && sym(rgb_, "vterm_screen_convert_color_to_rgb") &&
          sym(palette_, "vterm_state_get_palette_color") && sym(altscreen_, "vterm_screen_enable_altscreen") &&
          sym(size_, "vterm_set_size");
    if (!ok_) return;
    vt_ = new_(kRows, kCols);
    utf8_(vt_, utf8 ? 1 : 0);
    scr_ = screen_(vt_);
    cbs_.settermprop = &Emulator::onProp;
    callbacks_(scr_, &cbs_, this);
    altscreen_(scr_, 1);
    reset_(scr_, 1);
  }
  ~Emulator() {
    if (vt_) free_(vt_);
    if (lib_) dlclose(lib_);
  }
  bool ok() const { return ok_; }
  void feed(const std::string& bytes) { write_(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    cell_(scr_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  bool sameColour(VTermColor got, int paletteIndex) const {
    VTermColor want{};
    palette_(state_(vt_), paletteIndex, &want);
    rgb_(scr_, &got);
    rgb_(scr_, &want);
    return got.rgb.red == want.rgb.red && got.rgb.green == want.rgb.green && got.rgb.blue == want.rgb.blue;
  }
  bool isDefault(const VTermColor& c, bool fg) const {
    return fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  }
  VTermPos cursor() const {
    VTermPos p{};
    cursor_(state_(vt_), &p);
    return p;
  }
  void resize(int rows, int cols) { size_(vt_, rows, cols); }
  // A row as UTF-8 text, erased cells as blanks, trailing blanks kept.
  std::string rowText(int row, int cols = kCols) const {
    std::string s;
    for (int c = 1; c <= cols; ++c) {
      uint32_t cp = cell(row, c).chars[0];
      if (cp == 0) cp = ' ';
      s += encodeUtf8(cp);
    }
    return s;
  }
  bool altScreen = false;
  bool cursorVisible = true;
  int cursorShape = 0;
  bool cursorBlink = false;

 private:
  static int onProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = val->boolean;
    return 1;
  }

  void* lib_ = nullptr;
  bool ok_ = false;
  decltype(&vterm_new) new_ = nullptr;
  decltype(&vterm_free) free_ = nullptr;
  decltype(&vterm_set_utf8) utf8_ = nullptr;
  decltype(&vterm_input_write) write_ = nullptr;
  decltype(&vterm_obtain_screen) screen_ = nullptr;
  decltype(&vterm_screen_reset) reset_ = nullptr;
  decltype(&vterm_screen_get_cell) cell_ = nullptr;
  decltype(&vterm_obtain_state) state_ = nullptr;
  decltype(&vterm_state_get_cursorpos) cursor_ = nullptr;
  decltype(&vterm_screen_set_callbacks) callbacks_ = nullptr;
  decltype(&vterm_screen_convert_color_to_rgb) rgb_ = nullptr;
  decltype(&vterm_state_get_palette_color) palette_ = nullptr;
  decltype(&vterm_screen_enable_altscreen) altscreen_ = nullptr;
  decltype(&vterm_set_size) size_ = nullptr;
  VTerm* vt_ = nullptr;
  VTermScreen* scr_ = nullptr;
  VTermScreenCallbacks cbs_{};
};

}  // namespace kobr::test

#else

// Only the names the tests use, so that they build; nothing ever reads them.
struct VTermColor {};
struct VTermPos {
  int row = 0, col = 0;
};
struct VTermScreenCell {
  uint32_t chars[6] = {};
  struct {
    unsigned bold : 1, underline : 2, blink : 1, reverse : 1;
  } attrs{};
  VTermColor fg, bg;
};
enum { VTERM_PROP_CURSORSHAPE_BLOCK = 1, VTERM_PROP_CURSORSHAPE_UNDERLINE, VTERM_PROP_CURSORSHAPE_BAR_LEFT };

namespace kobr::test {

class Emulator {
 public:
  explicit Emulator(bool = true) {}
  bool ok() const { return false; }
  void feed(const std::string&) {}
  VTermScreenCell cell(int, int) const { return {}; }
  bool sameColour(VTermColor, int) const { return false; }
  bool isDefault(const VTermColor&, bool) const { return false; }
  VTermPos cursor() const { return {}; }
  void resize(int, int) {}
  std::string rowText(int, int = kCols) const { return {}; }
  bool altScreen = false;
  bool cursorVisible = true;
  int cursorShape = 0;
  bool cursorBlink = false;
};

}  // namespace kobr::test
#endif
