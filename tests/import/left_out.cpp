// Built only when kobr-import is left out (libofx-dev or libcsv-dev missing): its tests cannot
// build then, and this one reports them skipped instead of letting them vanish from the run.
#include <gtest/gtest.h>

TEST(ImportLeftOut, TheImportTestsNeedLibofxAndLibcsv) {
  GTEST_SKIP() << "libofx-dev or libcsv-dev is not installed: kobr-import and its tests are left out";
}
