// COMPSTOP: the orderly stop after the user chose Stop in an error box.
#include "core/compstop.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/machine.h"
#include "core/supplier.h"
#include "core/text.h"

namespace kobr {

namespace {

// Where the program keeps its files: the directory of names without a drive.
std::string workingDirectory(const Machine& m) {
  const std::string cur = m.dos.drives().directoryOf("").value_or(".");
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(cur, ec);
  std::string dir = (ec ? std::filesystem::path(cur) : abs).lexically_normal().string();
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string homeDirectoryText() {
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

}  // namespace

void COMPSTOP(Machine& m, int firstColor, int secondColor) {
  Screen& s = m.scr;
  s.setColor(firstColor, 0);
  s.clearScreen();
  s.put(8, 15, firstColor, 0, "   THIS ERROR MAY BE DUE TO AN OPERATOR PROBLEM.");
  s.put(10, 15, firstColor, 0, "IF THIS ERROR CONTINUES TO PERSIST, PLEASE CONTACT:");
  int row = 12;
  for (const std::string& line : supplier::contactBlock(workingDirectory(m), homeDirectoryText()))
    s.put(row++, 15, kBrightColor, 0, std::string(16, ' ') + line);
  s.put(18, 15, secondColor, 0, "   THANK YOU FOR YOUR PATIENCE IN THIS MATTER!");
  s.locate(24, 1);
  s.setColor(kGreyColor, 0);
  s.waitSeconds(4);
  throw ProgramExit{0};
}

}  // namespace kobr
