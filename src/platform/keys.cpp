#include "platform/keys.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace kobr {

namespace {

// Scan codes of one key without modifiers and with Shift, Ctrl or Alt held.
struct ScanRow {
  uint8_t plain, shift, ctrl, alt;
};

enum KeyId {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  KeyCount
};

constexpr std::array<ScanRow, KeyCount> kScans = {{
    {scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp},
    {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn},
    {scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns},
    {scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel},
    {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1},
    {scan::kF2, scan::kShiftF2, scan::kCtrlF2, scan::kAltF2},
    {scan::kF3, scan::kShiftF3, scan::kCtrlF3, scan::kAltF3},
    {scan::kF4, scan::kShiftF4, scan::kCtrlF4, scan::kAltF4},
    {scan::kF5, scan::kShiftF5, scan::kCtrlF5, scan::kAltF5},
    {scan::kF6, scan::kShiftF6, scan::kCtrlF6, scan::kAltF6},
    {scan::kF7, scan::kShiftF7, scan::kCtrlF7, scan::kAltF7},
    {scan::kF8, scan::kShiftF8, scan::kCtrlF8, scan::kAltF8},
    {scan::kF9, scan::kShiftF9, scan::kCtrlF9, scan::kAltF9},
    {scan::kF10, scan::kShiftF10, scan::kCtrlF10, scan::kAltF10},
    {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
}};

// Modifier bits as the terminals number them: parameter - 1 = Shift 1, Alt 2, Ctrl 4, Meta 8.
enum Mods { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

DosKey scanKey(KeyId id, int mods) {
  const ScanRow& r = kScans[static_cast<size_t>(id)];
  if (mods & (kAlt | kMeta)) return {0, r.alt};
  if (mods & kCtrl) return {0, r.ctrl};
  if (mods & kShift) return {0, r.shift};
  return {0, r.plain};
}

// Final letter of CSI / SS3 sequences for the cursor block and F1-F4.
std::optional<KeyId> letterKey(char c) {
  switch (c) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'P': return F1;
    case 'Q': return F2;
    case 'R': return F3;
    case 'S': return F4;
    default: return std::nullopt;
  }
}

// The number of CSI n ~ (VT220 style, xterm, tmux, the Linux console, rxvt), with the
// modifier the number itself stands for. The Linux console and rxvt send Shift+F3 .. F10 as
// 25 .. 34, and Shift+F1, F2 as 23, 24, the numbers xterm gives F11 and F12.
std::optional<std::pair<KeyId, int>> tildeKey(int n, bool shiftF1AsF11) {
  switch (n) {
    case 1:
    case 7: return {{Home, 0}};
    case 2: return {{Ins, 0}};
    case 3: return {{Del, 0}};
    case 4:
    case 8: return {{End, 0}};
    case 5: return {{PgUp, 0}};
    case 6: return {{PgDn, 0}};
    case 11: return {{F1, 0}};
    case 12: return {{F2, 0}};
    case 13: return {{F3, 0}};
    case 14: return {{F4, 0}};
    case 15: return {{F5, 0}};
    case 17: return {{F6, 0}};
    case 18: return {{F7, 0}};
    case 19: return {{F8, 0}};
    case 20: return {{F9, 0}};
    case 21: return {{F10, 0}};
    case 23: return shiftF1AsF11 ? std::pair{F1, int{kShift}} : std::pair{F11, 0};
    case 24: return shiftF1AsF11 ? std::pair{F2, int{kShift}} : std::pair{F12, 0};
    case 25: return {{F3, kShift}};
    case 26: return {{F4, kShift}};
    case 28: return {{F5, kShift}};
    case 29: return {{F6, kShift}};
    case 31: return {{F7, kShift}};
    case 32: return {{F8, kShift}};
    case 33: return {{F9, kShift}};
    case 34: return {{F10, kShift}};
    default: return std::nullopt;
  }
}

// Alt held with an ordinary key: the scan code of that key (the PC gives no character).
std::optional<uint8_t> altScan(unsigned char c) {
  if (const uint8_t letter = scan::altLetter(static_cast<char>(c))) return letter;
  if (c >= '0' && c <= '9') return scan::altDigit(c - '0');
  switch (c) {
    case '-': return scan::kAltMinus;
    case '=': return scan::kAltEquals;
    case '[': return scan::kAltLeftBracket;
    case ']': return scan::kAltRightBracket;
    case ';': return scan::kAltSemicolon;
    case '\'': return scan::kAltQuote;
    case '`': return scan::kAltBackquote;
    case '\\': return scan::kAltBackslash;
    case ',': return scan::kAltComma;
    case '.': return scan::kAltPeriod;
    case '/': return scan::kAltSlash;
    case 13: return scan::kAltEnter;
    case 8:
    case 127: return scan::kAltBackspace;
    default: return std::nullopt;
  }
}

// A byte without Esc before it.
DosKey plainByte(unsigned char c) {
  switch (c) {
    case 127:
    case 8: return {8, 0};  // Backspace, whichever the terminal sends
    case 10:
    case 13: return {13, 0};
    case 0: return {0, scan::kCtrlAt};
    default: return {c, 0};
  }
}

enum class Outcome { Key, Skip, Incomplete };
struct Parsed {
  Outcome outcome = Outcome::Skip;
  size_t length = 1;
  DosKey key{};
};

Parsed key(DosKey k, size_t len) { return {Outcome::Key, len, k}; }
Parsed skip(size_t len) { return {Outcome::Skip, len, {}}; }
Parsed incomplete() { return {Outcome::Incomplete, 0, {}}; }

// "ESC [" has been seen at buf[0..1].
Parsed parseCsi(std::string_view buf, bool shiftF1AsF11) {
  size_t i = 2;
  if (i < buf.size() && buf[i] == '[') {  // Linux console F1-F5: ESC [ [ A .. E
    if (i + 1 >= buf.size()) return incomplete();
    const char c = buf[i + 1];
    if (c >= 'A' && c <= 'E') return key(scanKey(static_cast<KeyId>(F1 + (c - 'A')), 0), 4);
    return skip(4);
  }
  std::vector<int> params;
  int cur = -1;
  bool privateMarker = false;
  for (; i < buf.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(buf[i]);
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 9999) cur = 9999;
    } else if (c == ';' || c == ':') {
      params.push_back(cur);
      cur = -1;
    } else if (c >= 0x3C && c <= 0x3F) {
      privateMarker = true;  // <=>?: terminal replies and mouse reports, never keys
    } else if (c == '$' && cur >= 0) {
      break;  // rxvt: Shift with the ~ keys ends in $
    } else if (c >= 0x20 && c <= 0x2F) {
      // intermediate byte
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return skip(i);  // a stray byte cuts the sequence off; it is read again on its own
    }
    if (i > 40) return skip(i + 1);
  }
  if (i >= buf.size()) return incomplete();
  params.push_back(cur);
  const char final = buf[i];
  const size_t len = i + 1;
  if (privateMarker) return skip(len);
  const int p1 = params[0] < 0 ? 1 : params[0];
  const int mods = params.size() > 1 && params[1] > 1 ? params[1] - 1 : 0;
  if (final == 'Z') return key({0, scan::kShiftTab}, len);
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const auto id = tildeKey(p1, shiftF1AsF11);
    if (!id) return skip(len);
    int m = mods | id->second;
    if (final == '^') m |= kCtrl;
    if (final == '$') m |= kShift;
    if (final == '@') m |= kCtrl | kShift;
    return key(scanKey(id->first, m), len);
  }
  if (final >= 'a' && final <= 'd') {  // rxvt: Shift with the arrows
    static const KeyId arrows[] = {Up, Down, Right, Left};
    return key(scanKey(arrows[final - 'a'], kShift), len);
  }
  if (const auto id = letterKey(final)) return key(scanKey(*id, mods), len);
  return skip(len);
}

// "ESC O" has been seen: SS3 forms of the cursor keys, F1-F4 and the keypad.
Parsed parseSs3(std::string_view buf) {
  size_t i = 2;
  int mods = 0;
  while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') {  // old xterm: ESC O 5 P
    mods = mods * 10 + (buf[i] - '0');
    if (mods > 9999) mods = 9999;  // a run of digits is junk, not a modifier
    ++i;
  }
  if (i >= buf.size()) return incomplete();
  mods = mods > 1 ? mods - 1 : 0;
  const char c = buf[i];
  const size_t len = i + 1;
  if (const auto id = letterKey(c)) return key(scanKey(*id, mods), len);
  if (c >= 'a' && c <= 'd') {  // rxvt: Ctrl with the arrows
    static const KeyId arrows[] = {Up, Down, Right, Left};
    return key(scanKey(arrows[c - 'a'], kCtrl), len);
  }
  if (c == 'M') return key({13, 0}, len);  // keypad Enter
  if (c >= 'j' && c <= 'y') {              // keypad in application mode: * + , - . / 0-9
    static const char pad[] = "*+,-./0123456789";
    return key({static_cast<uint8_t>(pad[c - 'j']), 0}, len);
  }
  return skip(len);
}

size_t utf8Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The 8-bit form of Alt with a letter: the letter's byte with the high bit set, as xterm and
// rxvt send it when they neither put an Esc before it nor encode it as UTF-8. Taken only
// where it cannot be part of UTF-8 text (see parse); the same key encoded as UTF-8 ("æ" for
// Alt+F) is a character a user types and stays one.
std::optional<DosKey> metaLetter(unsigned char b) {
  const unsigned char c = static_cast<unsigned char>(b & 0x7F);
  if (b < 0x80 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  if (const auto s = altScan(c)) return DosKey{0, *s};
  return std::nullopt;
}

Parsed parse(std::string_view buf, bool shiftF1AsF11) {
  const unsigned char b = static_cast<unsigned char>(buf[0]);
  if (b == 0x1B) {
    if (buf.size() < 2) return incomplete();
    const unsigned char c = static_cast<unsigned char>(buf[1]);
    if (c == '[') return parseCsi(buf, shiftF1AsF11);
    if (c == 'O') return parseSs3(buf);
    if (const auto s = altScan(c)) return key({0, *s}, 2);
    return key({27, 0}, 1);  // Esc, then the next byte on its own
  }
  if (b < 0x80) return key(plainByte(b), 1);
  const size_t len = utf8Length(b);
  // A byte that begins no UTF-8 character, or one that the next byte does not continue, is
  // the 8-bit form of an Alt key when it is one, else dropped. (A lone byte that may still
  // begin a character is decided by the timeout.)
  if (len == 0 || (buf.size() >= 2 && !continuation(static_cast<unsigned char>(buf[1])))) {
    if (const auto alt = metaLetter(b)) return key(*alt, 1);
    return skip(1);
  }
  if (buf.size() < len) {
    for (size_t k = 2; k < buf.size(); ++k)
      if (!continuation(static_cast<unsigned char>(buf[k]))) return skip(k);
    return incomplete();
  }
  uint32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(buf[k]);
    if (!continuation(cc)) return skip(k);
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (const auto pc = unicodeToCp437(cp)) return key({*pc, 0}, len);
  return skip(len);  // a character the PC cannot show is not typed
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, uint64_t nowMs) {
  // Bytes that waited past the timeout are decided before the new ones join them, so an Esc
  // typed well before the next key stays an Esc even when both are read together.
  if (!buf_.empty() && nowMs >= lastFeed_ + kEscTimeoutMs) decode(true);
  buf_.append(bytes);
  lastFeed_ = nowMs;
}

void KeyDecoder::decode(bool timedOut) {
  while (!buf_.empty()) {
    const Parsed p = parse(buf_, shiftF1AsF11_);
    if (p.outcome == Outcome::Incomplete) {
      if (!timedOut) return;
      // Nothing more came: a lone Esc is the Esc key, Esc with "[" or "O" alone was Alt with
      // that key, a lone byte that could have begun a character is the 8-bit form of Alt
      // with a letter, a cut-off character is dropped.
      const bool esc = buf_[0] == '\x1b';
      if (esc && buf_.size() == 2) {
        if (const auto s = altScan(static_cast<unsigned char>(buf_[1]))) {
          buf_.clear();
          ready_.push_back({0, *s});
          return;
        }
      }
      if (buf_.size() == 1) {
        if (const auto alt = metaLetter(static_cast<unsigned char>(buf_[0]))) {
          buf_.clear();
          ready_.push_back(*alt);
          return;
        }
      }
      buf_.erase(0, 1);
      if (esc) ready_.push_back({27, 0});
      continue;
    }
    buf_.erase(0, p.length);
    if (p.outcome == Outcome::Key) ready_.push_back(p.key);
  }
}

std::optional<DosKey> KeyDecoder::next(uint64_t nowMs) {
  if (ready_.empty()) decode(nowMs >= lastFeed_ + kEscTimeoutMs);
  if (ready_.empty()) return std::nullopt;
  const DosKey k = ready_.front();
  ready_.pop_front();
  return k;
}

int KeyDecoder::timeoutMs(uint64_t nowMs) const {
  if (!ready_.empty()) return 0;
  if (buf_.empty()) return -1;
  const uint64_t due = lastFeed_ + kEscTimeoutMs;
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

}  // namespace kobr
