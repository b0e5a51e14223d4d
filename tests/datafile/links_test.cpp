// A symbolic link on a drive is no data file: it is not listed, and a name typed for it gives
// the load box of a file that cannot be read; nothing reaches the file it names.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/flow.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;

TEST(DataFileLinks, ALinkIsNeitherListedNorLoadedNorWritten) {
  const std::string toList =
      " "
      "house<Enter>"
      "a";
  for (const char* target : {"../outside.dat", "../nowhere.dat"}) {
    test::Flow f;
    f.write("outside.dat", "OUTSIDE");
    fs::create_symlink(target, f.path("A/26S.DAT"));
    f.write("A/89HOME.DAT", "");
    f.run(toList);
    EXPECT_EQ(f.text(4, 3, 12), "89HOME   DAT") << target;
    EXPECT_EQ(f.text(5, 3, 12), std::string(12, ' ')) << target << ": the link is not listed";

    test::Flow g;
    g.write("outside.dat", "OUTSIDE");
    fs::create_symlink(target, g.path("A/26S.DAT"));
    g.run(toList + "<Down>26s<Enter>");
    EXPECT_EQ(g.text(20, 23, 39), "[KOBR LOAD FILE E-CODE OPEN FILE ERROR]") << target;
    EXPECT_EQ(g.text(22, 23, 21), "---> 5 /Access Denied") << target;

    // Next goes on as after a load: the opening fails in turn and no file is in use.
    test::Flow h;
    h.write("outside.dat", "OUTSIDE");
    fs::create_symlink(target, h.path("A/26S.DAT"));
    h.run(toList +
          "<Down>26s<Enter>"
          "n");
    EXPECT_EQ(h.text(25, 28, 23), "READY TO LOAD DATA FILE") << target << "\n" << h.screen();
    EXPECT_EQ(h.read("outside.dat"), "OUTSIDE") << target;
    EXPECT_FALSE(h.exists("nowhere.dat")) << target;
    EXPECT_TRUE(fs::is_symlink(h.path("A/26S.DAT"))) << target;
  }
}

}  // namespace
}  // namespace kobr
