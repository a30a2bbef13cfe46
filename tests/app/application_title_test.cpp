// The application title formed from the executable's path.
#include "app/program/application_title.h"

#include <gtest/gtest.h>

namespace htmltitles {
namespace {

TEST(ApplicationTitle, NameAfterTheLastSlashCutAtItsFirstDotLowerCasedAfterTheFirst) {
  struct Case {
    const char* name;
    const char* path;
    const char* title;
  };
  // Some literals are split because a hexadecimal escape would otherwise take in the letters "A"
  // and "B" after it. The rows outside the basic plane matter because QString holds such a
  // character as two units: treating one unit as the first character would split it. For ".hidden"
  // the first dot is at the start, so nothing is left.
  const Case cases[] = {
      {"upper-case name and extension", "/opt/tools/MYTOOL.EXE", "Mytool"},
      {"cut at the first dot", "My.tool.exe", "My"},
      {"the first character keeps its case", "my.tool.exe", "my"},
      {"a lone first character", "/usr/bin/x.y.z", "x"},
      {"already lower-case, no dot", "/usr/local/bin/htmltitles", "htmltitles"},
      {"mixed case after the first", "HtmlTitles", "Htmltitles"},
      {"characters, not bytes, are lower-cased",
       "/home/\xC3\x84ON/\xC3\x84"
       "BC\xC3\x96",
       "\xC3\x84"
       "bc\xC3\xB6"},
      // U+10400, whose lower case is U+10428.
      {"a first character outside the basic plane stays",
       "/bin/\xF0\x90\x90\x80"
       "AB",
       "\xF0\x90\x90\x80"
       "ab"},
      {"a later one is lower-cased", "/bin/x\xF0\x90\x90\x80", "x\xF0\x90\x90\xA8"},
      {"dot in a directory name does not count", "/home/me.d/Tool", "Tool"},
      {"name starting with a dot", "/home/me/.hidden", ""},
      {"empty path", "", ""},
      {"path ending in a slash", "/usr/bin/", ""},
      {"a trailing dot", "/opt/TOOL.", "Tool"},
      {"a lower-case copy keeps its first letter small", "/tmp/mytool.exe", "mytool"},
      {"a digit first", "/opt/7ZIP", "7zip"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(row.path)), QString::fromUtf8(row.title));
  }
}

TEST(ExecutablePath, IsTheRunningProgram) {
  // The argument must not be used where the system can name the running program. The leading slash
  // in the expected ending asks for a path and not a bare name, and the ending is tied to this
  // test program's file name.
  EXPECT_TRUE(ExecutablePath("ignored").endsWith("/application_title_test"));
}

}  // namespace
}  // namespace htmltitles
