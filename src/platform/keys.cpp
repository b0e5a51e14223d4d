#include "platform/keys.h"

#include <array>
#include <utility>
#include <cctype>
#include <vector>

#include "platform/cp437.h"

namespace kobr {

namespace {

// Scan codes of one key without modifiers and with Shift, Ctrl or Alt held.
struct ScanRow {
  uint8_t plain, shift, ctrl, alt;
};

enum KeyId { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, KeyCount };

constexpr std::array<ScanRow, KeyCount> kScans = {{
    {72, 72, 141, 152},   // Up
    {80, 80, 145, 160},   // Down
    {77, 77, 116, 157},   // Right
    {75, 75, 115, 155},   // Left
    {71, 71, 119, 151},   // Home
    {79, 79, 117, 159},   // End
    {73, 73, 132, 153},   // PgUp
    {81, 81, 118, 161},   // PgDn
    {82, 82, 146, 162},   // Ins
    {83, 83, 147, 163},   // Del
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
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
    case 1: case 7: return {{Home, 0}};
    case 2: return {{Ins, 0}};
    case 3: return {{Del, 0}};
    case 4: case 8: return {{End, 0}};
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
  static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int first[] = {16, 30, 44};
  const int lc = std::tolower(c);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == lc) return static_cast<uint8_t>(first[r] + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    case 13: return 28;          // Alt+Enter
    case 8: case 127: return 14; // Alt+Backspace
    default: return std::nullopt;
  }
}

// A byte without Esc before it.
DosKey plainByte(unsigned char c) {
  switch (c) {
    case 127: case 8: return {8, 0};  // Backspace, whichever the terminal sends
    case 10: case 13: return {13, 0};
    case 0: return {0, 3};            // Ctrl+@ (Ctrl+Space)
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
  if (final == 'Z') return key({0, 15}, len);  // Shift+Tab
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
