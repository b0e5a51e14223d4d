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
  explicit Emulator(bool utf8 = true) : utf8Terminal_(utf8) {
    lib_ = dlopen("libvterm.so.0", RTLD_NOW);
    if (!lib_) return;
    auto sym = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib_, name));
      return fn != nullptr;
    };
    ok_ = sym(new_, "vterm_new") && sym(free_, "vterm_free") && sym(utf8_, "vterm_set_utf8") &&
          sym(write_, "vterm_input_write") && sym(screen_, "vterm_obtain_screen") && sym(reset_, "vterm_screen_reset") &&
          sym(cell_, "vterm_screen_get_cell") && sym(state_, "vterm_obtain_state") &&
          sym(cursor_, "vterm_state_get_cursorpos") && sym(callbacks_, "vterm_screen_set_callbacks") &&
          sym(rgb_, "vterm_screen_convert_color_to_rgb") && sym(palette_, "vterm_state_get_palette_color") &&
          sym(altscreen_, "vterm_screen_enable_altscreen") && sym(size_, "vterm_set_size");
    if (!ok_) return;
    vt_ = new_(kRows, kCols);
    utf8_(vt_, 1);  // what feed() passes on is UTF-8 either way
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
  // The bytes as the terminal takes them. On a terminal of 8-bit characters the high bytes
  // are Latin-1 characters and C1 controls, passed on to libvterm as UTF-8 and as their
  // two-byte forms. Where the line-drawing set is in force, "+ , - . 0" are the arrows and
  // the block that tmux and the Linux console draw for them: libvterm keeps them as they are,
  // and a missing switch back to the ordinary set before a digit or a full stop would go
  // unseen. Bytes may come in any pieces.
  void feed(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (!utf8Terminal_ && b >= 0xA0) {
        out += encodeUtf8(b);
        send(out);
      } else if (!utf8Terminal_ && b >= 0x80) {
        take(0x1B, out);
        take(static_cast<unsigned char>(b - 0x40), out);
      } else {
        take(b, out);
      }
    }
    send(out);
  }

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
  // libvterm reads the ASCII bytes that follow a UTF-8 character in the same write as UTF-8
  // too, past the character set in force: a character it is given as UTF-8 ends a write.
  void send(std::string& out) {
    write_(vt_, out.data(), out.size());
    out.clear();
  }

  // Follows the escape sequences far enough to know which character set is in force.
  enum class Parse { Ground, Esc, Designate, Csi, String, StringEsc };
  void take(unsigned char b, std::string& out) {
    switch (parse_) {
      case Parse::Ground:
        if (b == 0x1B) parse_ = Parse::Esc;
        else if (b == 0x0E) shifted_ = 1;  // SO: G1
        else if (b == 0x0F) shifted_ = 0;  // SI: G0
        else if (lineDrawing_[shifted_]) switch (b) {
            case '+': out += "\xe2\x86\x92"; return send(out);  // →
            case ',': out += "\xe2\x86\x90"; return send(out);  // ←
            case '-': out += "\xe2\x86\x91"; return send(out);  // ↑
            case '.': out += "\xe2\x86\x93"; return send(out);  // ↓
            case '0': out += "\xe2\x96\xae"; return send(out);  // ▮
            default: break;
          }
        break;
      case Parse::Esc:
        if (b == '[') parse_ = Parse::Csi;
        else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') parse_ = Parse::String;
        else if (b == '(' || b == ')') {
          designating_ = b == '(' ? 0 : 1;
          parse_ = Parse::Designate;
        } else if (b >= 0x20 && b <= 0x2F) {
          designating_ = -1;  // some other set or mode
          parse_ = Parse::Designate;
        } else if (b != 0x1B) {
          if (b == 'c') {  // full reset
            lineDrawing_[0] = lineDrawing_[1] = false;
            shifted_ = 0;
          }
          parse_ = Parse::Ground;
        }
        break;
      case Parse::Designate:
        if (b >= 0x30 && b <= 0x7E) {
          if (designating_ >= 0) lineDrawing_[designating_] = b == '0';
          parse_ = Parse::Ground;
        }
        break;
      case Parse::Csi:
        if (b >= 0x40 && b <= 0x7E) parse_ = Parse::Ground;
        else if (b == 0x1B) parse_ = Parse::Esc;
        break;
      case Parse::String:
        if (b == 0x07) parse_ = Parse::Ground;
        else if (b == 0x1B) parse_ = Parse::StringEsc;
        break;
      case Parse::StringEsc: parse_ = b == '\\' ? Parse::Ground : Parse::String; break;
    }
    out += static_cast<char>(b);
  }

  static int onProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = val->boolean;
    return 1;
  }

  bool utf8Terminal_;
  Parse parse_ = Parse::Ground;
  bool lineDrawing_[2] = {false, false};  // G0, G1
  int shifted_ = 0;                       // the set in use: 0 G0, 1 G1
  int designating_ = 0;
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
