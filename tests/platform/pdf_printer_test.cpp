// The PDF printer destination: every print job is piped into the helper program, which alone
// draws; its failures are printer codes, and the report shows them in its box.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "report/report_fixture.h"
#include "report/report_state.h"
#include "support/command.h"
#include "support/machine_fixture.h"

namespace kobr {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in helper: a shell script with the given body, made executable.
std::string helperScript(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path p = dir / name;
  std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(p, fs::perms::owner_all);
  return p.string();
}

std::vector<std::string> pdfsIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pdf") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PdfPrinter, EachJobIsPipedIntoItsOwnRunOfTheHelper) {
  test::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  // Records its arguments and appends what it read, one line of "--" after each job.
  const std::string helper =
      helperScript(tmp.path(), "helper", "printf '%s|' \"$@\" >> \"$2/args\"; { cat; echo --; } >> \"$2/jobs\"");
  auto sink = makePdfSink(out.string(), helper);
  EXPECT_EQ(sink->endJob(), 0);  // nothing printed: no job, no helper run
  EXPECT_FALSE(fs::exists(out / "args"));
  EXPECT_EQ(sink->write(""), 0);  // an empty item starts no job either
  EXPECT_EQ(sink->endJob(), 0);
  EXPECT_FALSE(fs::exists(out / "args"));

  ASSERT_EQ(sink->write("FIRST "), 0);
  ASSERT_EQ(sink->write("JOB\r\n\f"), 0);
  ASSERT_EQ(sink->endJob(), 0);
  ASSERT_EQ(sink->write(std::string(200000, 'x')), 0);  // more than a pipe holds at once
  ASSERT_EQ(sink->endJob(), 0);
  EXPECT_EQ(slurp(out / "args"), "--job|" + out.string() + "|--job|" + out.string() + "|");
  EXPECT_EQ(slurp(out / "jobs"), "FIRST JOB\r\n\f--\n" + std::string(200000, 'x') + "--\n");
}

TEST(PdfPrinter, FailuresArePrinterCodes) {
  test::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  fs::create_directory(out);
  std::ofstream(tmp.path() / "plain") << "a file";
  const std::string works = helperScript(tmp.path(), "works", "cat >/dev/null");
  const struct {
    const char* what;
    std::string dir, helper;
    int write, endJob;
  } cases[] = {
      {"no such directory: not on line", (tmp.path() / "missing").string(), works, 24, 0},
      {"a file where the directory should be", (tmp.path() / "plain").string(), works, 24, 0},
      {"no helper: cannot be started", out.string(), (tmp.path() / "no-such-helper").string(), 25, 0},
      {"the helper fails: device I/O error", out.string(), helperScript(tmp.path(), "fails", "cat >/dev/null; exit 1"), 0,
       57},
      {"the helper is killed: device I/O error", out.string(),
       helperScript(tmp.path(), "killed", "cat >/dev/null; kill -9 $$"), 0, 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sink = makePdfSink(c.dir, c.helper);
    EXPECT_EQ(sink->write("PAGE\r\n"), c.write);
    EXPECT_EQ(sink->endJob(), c.endJob);
  }
}

TEST(PdfPrinter, TheHelperBesideTheProgramAndTheOverride) {
  setenv("KOBR_PRINT2PDF", "/opt/elsewhere/render", 1);
  EXPECT_EQ(pdfHelperPath(), "/opt/elsewhere/render");
  setenv("KOBR_PRINT2PDF", "", 1);  // empty: as if not set
  EXPECT_EQ(pdfHelperPath(), programDirectory() + "/kobr-print2pdf");
  unsetenv("KOBR_PRINT2PDF");
  EXPECT_EQ(pdfHelperPath(), programDirectory() + "/kobr-print2pdf");
  EXPECT_TRUE(fs::exists(pdfHelperPath())) << "the build puts the helper beside the tests as beside kobr";
}

// A print-only report whose PDF helper fails: the report's printer box comes up with the code
// of the failed job end; it is never taken for success.
struct PdfReport : test::ReportWorld {
  void SetUp() override {
    setMain(1, "F-FOOD");
    setTrc(1, 105, 101, 12.5, "F-BAKERY");
    hold(1);
    settings("M", "S", "N");
    fs::create_directory(dir / "pdf");
  }
  // Runs the report to the PDF destination with this helper; the keys run out in a box.
  void printWith(const std::string& helper) {
    PrinterChannel channel(makePdfSink((dir / "pdf").string(), helper));
    Machine mm{scr, dos, channel, commands, m.colours};
    PrinterLayout out(mm, st, ledger, cat);
    runReportBody(mm, st, ledger, cat, out);
    out.endOfReport();
  }
};

TEST_F(PdfReport, AFailingHelperShowsThePrinterBox) {
  const std::string failing = helperScript(dir, "fails", "cat >/dev/null; exit 1");
  EXPECT_THROW(printWith(failing), KeysExhausted);
  EXPECT_EQ(con.textAt(20, 23, 27), "[KOBRPRNT SUB-MODULE ERROR]") << con.dump();
  EXPECT_NE(con.textAt(22, 23, 38).find("Device I/O error"), std::string::npos) << con.dump();
}

TEST_F(PdfReport, TheRealHelperMakesOneNamedFilePerJob) {
  if (!test::haveCommand("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  printWith(pdfHelperPath());
  printWith(pdfHelperPath());
  const auto names = pdfsIn(dir / "pdf");
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& n : names)
    EXPECT_TRUE(std::regex_match(n, std::regex("KOBR-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.pdf"))) << n;
  const std::string text = runCommand("pdftotext -layout '" + (dir / "pdf" / names[0]).string() + "' -").out;
  EXPECT_NE(text.find("HOME EXPENDITURE REPORT"), std::string::npos) << text;
  EXPECT_NE(text.find("F-FOOD"), std::string::npos) << text;
}

TEST(ProgramBinary, LinksNoDrawingLibrary) {
  if (!test::haveCommand("ldd")) GTEST_SKIP() << "ldd is not installed";
  const std::string libs = runCommand(std::string("ldd '") + KOBR_BINARY + "' 2>&1").out;
  // Linked whole (a static program) or against the C library.
  ASSERT_TRUE(libs.find("statically linked") != std::string::npos || libs.find("libc.so") != std::string::npos) << libs;
  for (const char* lib : {"cairo", "X11", "xcb", "fontconfig", "freetype", "png", "pixman"})
    EXPECT_EQ(libs.find(lib), std::string::npos) << lib << " in\n" << libs;
#if !defined(__SANITIZE_ADDRESS__)
  // The C++ runtime is built in and the maths library is not needed: the C library alone.
  for (const char* lib : {"libstdc++", "libm.so", "libgcc_s"})
    EXPECT_EQ(libs.find(lib), std::string::npos) << lib << " in\n" << libs;
#endif
}

}  // namespace
}  // namespace kobr
