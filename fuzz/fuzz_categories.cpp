// Category files: any "CATEGORY.MNU" and any pair of category files load into the table
// within its bounds, and the set list survives being written and read back.
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "categories/categories.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "fuzz_machine.h"

using namespace kobr;

namespace {
void put(const std::string& name, const uint8_t* p, size_t n) {
  std::ofstream out(fuzz::workDir() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Two length bytes (in units of 16 bytes) split the rest into the three files.
  const size_t a = std::min<size_t>(data[0] * 16u, size - 2), b = std::min<size_t>(data[1] * 16u, size - 2 - a);
  const uint8_t* p = data + 2;
  put("CATEGORY.MNU", p, a);
  put("1.CF1", p + a, b);
  put("1.CF2", p + a + b, size - 2 - a - b);

  const std::vector<uint8_t> mnu(p, p + a);
  const CategorySetNames names = parseSetNames(mnu);
  for (const auto& n : names)
    if (n.size() != static_cast<size_t>(kSetNameWidth)) std::abort();
  const std::string text = setNamesText(names);
  const CategorySetNames again = parseSetNames(std::vector<uint8_t>(text.begin(), text.end()));
  if (setNamesText(again) != text) std::abort();  // written once, it reads back the same

  fuzz::FuzzMachine f;
  CategoryTable cat;
  try {
    loadCategorySet(f.m, cat, 1);
  } catch (const KeysExhausted&) {
    return 0;  // a load error box was waiting for an answer
  } catch (const ProgramExit&) {
    return 0;
  } catch (const BackToMainMenu&) {
    return 0;
  }
  if (cat.mainCategoryCount < 0 || cat.mainCategoryCount > kCategoryLines) std::abort();
  if (cat.subCategoryCount < 0 || cat.subCategoryCount > kCategoryLines) std::abort();
  for (int k = 1; k <= kCategoryLines; ++k)
    if (cat.mainLine(k).size() != static_cast<size_t>(kCategoryWidth) ||
        cat.subLine(k).size() != static_cast<size_t>(kCategoryWidth))
      std::abort();
  return 0;
}
