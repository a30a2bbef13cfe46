// The file listing: the path rules (Directory prefix, directory part), the mask list and
// wildcard matching, and BuildFileList against scripted and real directories.

#include "core/listing/file_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failures/exceptions.h"
#include "core/platform/linux_file_system.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/fake_file_system.h"
#include "tests/support/temp_dir.h"

namespace htmltitles {
namespace {

using test::FakeEntry;
using test::FakeFileSystem;
using test::TempDir;
using Names = std::vector<std::string>;

// A name the caller's list already holds before the listing.
constexpr std::string_view kEarlier = "earlier.htm";

// The path syntaxes the rules are checked in. The double-byte ones use lead bytes in the
// style of Shift_JIS: 0x81 to 0x9F and 0xE0 to 0xFC.
enum class Syntax { kWindows, kLinux, kWindowsDoubleByte, kLinuxDoubleByte };

// Starts from the ready-made syntax of the platform and adds nothing but the lead bytes, so a
// double-byte row differs from its single-byte neighbour in that table alone.
PathSyntax MakeSyntax(Syntax kind) {
  PathSyntax syntax = (kind == Syntax::kWindows || kind == Syntax::kWindowsDoubleByte)
                          ? WindowsPathSyntax()
                          : LinuxPathSyntax();
  if (kind == Syntax::kWindowsDoubleByte || kind == Syntax::kLinuxDoubleByte) {
    // The bytes just outside the ranges, 0x80, 0xA0 and 0xFD, stay single bytes, and a row of the
    // prefix test depends on that. The int counter keeps the index positive, where a signed char
    // of these values would be negative.
    for (int byte = 0x81; byte <= 0x9F; ++byte) {
      syntax.lead_bytes[byte] = true;
    }
    for (int byte = 0xE0; byte <= 0xFC; ++byte) {
      syntax.lead_bytes[byte] = true;
    }
  }
  return syntax;
}

// Copies the list into a plain vector, which GoogleTest can compare and print element by element.
Names NamesOf(const TStringList& list) {
  return Names(list.begin(), list.end());
}

// Works on its own copy, so the caller's order is kept. It is for results whose order the
// operating system decides; the scripted directories are compared unsorted, which is what checks
// the order there.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// --- MakeDirectoryPrefix -------------------------------------------------------------

TEST(MakeDirectoryPrefix, AppendsTheDelimiterUnlessTheLastCharacterIsOne) {
  struct Case {
    const char* name;
    Syntax syntax;
    const char* directory;
    const char* prefix;
  };
  const Case cases[] = {
      {"windows: empty text", Syntax::kWindows, "", "\\"},
      {"windows: plain directory", Syntax::kWindows, "C:\\pages", "C:\\pages\\"},
      {"windows: already ends in a backslash", Syntax::kWindows, "C:\\pages\\", "C:\\pages\\"},
      {"windows: drive only", Syntax::kWindows, "C:", "C:\\"},
      // Only the backslash counts as a delimiter.
      {"windows: ends in a slash", Syntax::kWindows, "C:/pages/", "C:/pages/\\"},
      {"windows: ends in two backslashes", Syntax::kWindows, "C:\\pages\\\\", "C:\\pages\\\\"},
      {"windows: relative name", Syntax::kWindows, "pages", "pages\\"},
      {"windows: root", Syntax::kWindows, "\\", "\\"},
      {"linux: empty text is the root", Syntax::kLinux, "", "/"},
      {"linux: plain directory", Syntax::kLinux, "/tmp/x", "/tmp/x/"},
      {"linux: already ends in a slash", Syntax::kLinux, "/tmp/x/", "/tmp/x/"},
      {"linux: root", Syntax::kLinux, "/", "/"},
      {"linux: ends in two slashes", Syntax::kLinux, "/tmp//", "/tmp//"},
      // A colon is an ordinary character here.
      {"linux: ends in a colon", Syntax::kLinux, "a:", "a:/"},
      {"linux: ends in a backslash", Syntax::kLinux, "x\\", "x\\/"},
      // A double-byte character whose second byte is a backslash is not a backslash.
      {"double-byte: char with backslash byte", Syntax::kWindowsDoubleByte, "C:\\d\x81\\",
       "C:\\d\x81\\\\"},
      {"double-byte: the whole text is that char", Syntax::kWindowsDoubleByte, "\xE0\\",
       "\xE0\\\\"},
      {"double-byte: upper end of the lead range", Syntax::kWindowsDoubleByte, "d\xFC\\",
       "d\xFC\\\\"},
      // Two lead bytes form one character; the backslash after them is one of its own.
      {"double-byte: even run of lead bytes", Syntax::kWindowsDoubleByte, "d\x81\x81\\",
       "d\x81\x81\\"},
      {"double-byte: odd run of lead bytes", Syntax::kWindowsDoubleByte, "d\x81\x81\x81\\",
       "d\x81\x81\x81\\\\"},
      // The lead byte's partner is an ordinary letter; the backslash stands alone.
      {"double-byte: char, then backslash", Syntax::kWindowsDoubleByte,
       "d\x81"
       "a\\",
       "d\x81"
       "a\\"},
      {"double-byte: bytes outside the lead range", Syntax::kWindowsDoubleByte, "d\x80\xA0\xFD\\",
       "d\x80\xA0\xFD\\"},
      {"double-byte: char with backslash, single-byte charset", Syntax::kWindows, "C:\\d\x81\\",
       "C:\\d\x81\\"},
      // On Linux "/" always separates: never the second byte of a character.
      {"double-byte linux: slash after a lead byte", Syntax::kLinuxDoubleByte, "/d\x81/",
       "/d\x81/"},
      {"double-byte linux: even run", Syntax::kLinuxDoubleByte, "/d\x81\x81/", "/d\x81\x81/"},
      {"double-byte linux: ends in a lead byte", Syntax::kLinuxDoubleByte, "S/\x81", "S/\x81/"},
      {"double-byte linux: relative name of one lead byte", Syntax::kLinuxDoubleByte, "\x81",
       "\x81/"},
      {"double-byte linux: lead byte after a letter", Syntax::kLinuxDoubleByte, "caf\xE9",
       "caf\xE9/"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The prefix must be right to the byte, since a mask is joined straight onto it in the listing
    // tests below.
    EXPECT_EQ(MakeDirectoryPrefix(row.directory, MakeSyntax(row.syntax)), row.prefix);
  }
}

// --- DirectoryPartOf -------------------------------------------------------------------

TEST(DirectoryPartOf, EndsAtTheLastSeparatorOfItsOwn) {
  struct Case {
    const char* name;
    Syntax syntax;
    const char* path;
    const char* directory;
  };
  const Case cases[] = {
      {"windows: directory and mask", Syntax::kWindows, "C:\\pages\\*.htm*", "C:\\pages"},
      {"windows: root of a drive", Syntax::kWindows, "C:\\*.htm*", "C:\\"},
      {"windows: root", Syntax::kWindows, "\\*.htm*", "\\"},
      {"windows: backslash after a backslash stays", Syntax::kWindows, "C:\\pages\\\\*.htm*",
       "C:\\pages\\\\"},
      {"windows: drive colon", Syntax::kWindows, "C:*.htm", "C:"},
      {"windows: no separator", Syntax::kWindows, "*.htm", ""},
      {"windows: empty path", Syntax::kWindows, "", ""},
      {"windows: nested directories", Syntax::kWindows, "C:\\a\\b\\*.htm", "C:\\a\\b"},
      {"windows: path ends in a backslash", Syntax::kWindows, "C:\\pages\\", "C:\\pages"},
      {"windows: semicolon in the directory", Syntax::kWindows, "C:\\a;b\\*.htm*", "C:\\a;b"},
      {"windows: slash is no separator", Syntax::kWindows, "C:/pages/*.htm", "C:"},
      {"windows: network root", Syntax::kWindows, "\\\\*", "\\\\"},
      {"linux: directory and mask", Syntax::kLinux, "/tmp/x/*.htm*", "/tmp/x"},
      {"linux: root", Syntax::kLinux, "/*.htm*", "/"},
      {"linux: slash after a slash stays", Syntax::kLinux, "/tmp//*.htm*", "/tmp//"},
      {"linux: no separator", Syntax::kLinux, "*.htm", ""},
      {"linux: colon is no separator", Syntax::kLinux, "C:*.htm", ""},
      {"linux: backslash is no separator", Syntax::kLinux, "a\\b/*.htm", "a\\b"},
      {"linux: relative directory", Syntax::kLinux, "pages/*.htm", "pages"},
      // The search steps over the double-byte character and finds the backslash before it.
      {"double-byte: trail byte is no backslash", Syntax::kWindowsDoubleByte, "C:\\d\x81\\*.htm",
       "C:\\"},
      // The byte before the separator belongs to a double-byte character, so the
      // trailing backslash is dropped.
      {"double-byte: backslash after the char", Syntax::kWindowsDoubleByte, "d\x81\\\\*.htm",
       "d\x81\\"},
      // The byte before the backslash is the second byte of a character, not the colon.
      {"double-byte: char between colon and backslash", Syntax::kWindowsDoubleByte,
       "C:\x81"
       "a\\*.htm",
       "C:\x81"
       "a"},
      {"double-byte: even run of lead bytes", Syntax::kWindowsDoubleByte, "\x81\x81\\*.htm",
       "\x81\x81"},
      {"double-byte: odd run of lead bytes", Syntax::kWindowsDoubleByte, "\x81\x81\x81\\*.htm", ""},
      {"double-byte: trail byte is no colon", Syntax::kWindowsDoubleByte, "\x81:*.htm", ""},
      {"double-byte: single-byte charset", Syntax::kWindows, "C:\\d\x81\\*.htm", "C:\\d\x81"},
      {"double-byte linux: slash after a lead byte separates", Syntax::kLinuxDoubleByte,
       "/d\x81/*.htm", "/d\x81"},
      {"double-byte linux: relative, ends in a lead byte", Syntax::kLinuxDoubleByte,
       "S/\x81/*.htm*", "S/\x81"},
      {"double-byte linux: a lead byte alone", Syntax::kLinuxDoubleByte, "\x81/*.htm*", "\x81"},
      {"double-byte linux: lead byte and its partner", Syntax::kLinuxDoubleByte, "/d\x81\x81/*.htm",
       "/d\x81\x81"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DirectoryPartOf(row.path, MakeSyntax(row.syntax)), row.directory);
  }
}

// --- SplitMaskList ---------------------------------------------------------------------

TEST(SplitMaskList, ReplacesTheListByThePiecesBetweenSeparators) {
  struct Case {
    const char* name;
    const char* text;
    char separator;
    Names masks;
  };
  // A piece is added at each separator, and what follows the last separator is added when it is
  // not empty. So a; gives one mask and ;; gives two empty ones, not three. This matters to the
  // listing, where an empty mask matches everything and a missing one matches nothing.
  const Case cases[] = {
      {"one mask", "*.htm*", ';', {"*.htm*"}},
      {"two masks", "*.htm*;*.html", ';', {"*.htm*", "*.html"}},
      {"empty piece in the middle", "a;;b", ';', {"a", "", "b"}},
      {"trailing separator adds nothing", "a;", ';', {"a"}},
      {"leading separator gives an empty mask", ";a", ';', {"", "a"}},
      {"separator only", ";", ';', {""}},
      {"two separators only", ";;", ';', {"", ""}},
      {"empty text gives no mask", "", ';', {}},
      {"other separator", "a;b,c", ',', {"a;b", "c"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TStringList masks;
    // Put in before the call so that a split which appends instead of replacing shows up in the
    // comparison, even in the row with empty text.
    masks.Add(std::string_view("left over"));
    SplitMaskList(row.text, row.separator, masks);
    EXPECT_EQ(NamesOf(masks), row.masks);
  }
}

// --- MatchesFileMask -------------------------------------------------------------------

TEST(MatchesFileMask, FollowsTheMaskRules) {
  struct Case {
    const char* name;
    const char* file_name;
    const char* mask;
    bool case_sensitive;
    bool matches;
  };
  // The masks *, *.* and the empty one match whatever the name holds. README is compared as
  // README. and fits *. with the star taking README; HTM becomes HTM. but *.htm* still needs
  // letters after a dot. Ignoring case comes down to upper-casing ASCII letters on both sides: the
  // byte E9 stays E9, which equals E9 in the mask but not C9.
  const Case cases[] = {
      {"star matches anything", "a.b", "*", false, true},
      {"star matches an empty name", "", "*", true, true},
      {"star dot star matches a name without a dot", "README", "*.*", false, true},
      {"star dot star matches an empty name", "", "*.*", true, true},
      {"empty mask matches anything", "x.y", "", true, true},
      // A name without a dot is compared as if it ended in one.
      {"star dot: no dot", "README", "*.", false, true},
      {"star dot: ends in a dot", "A.", "*.", false, true},
      {"star dot: has an extension", "A.B", "*.", false, false},
      {"the added dot does not help star.htm*", "HTM", "*.htm*", false, false},
      {"insensitive: upper-case name", "INDEX.HTML", "*.htm*", false, true},
      {"insensitive: upper-case mask", "index.html", "*.HTM*", false, true},
      {"sensitive: upper-case name", "INDEX.HTML", "*.htm*", true, false},
      {"sensitive: upper-case mask", "index.html", "*.HTM*", true, false},
      {"sensitive: same case", "index.html", "*.htm*", true, true},
      {"sensitive: exact name", "A.TXT", "a.txt", true, false},
      {"insensitive: exact name", "A.TXT", "a.txt", false, true},
      {"question mark in the mask", "a.htm", "?.HTM", false, true},
      // Bytes from 128 on are left as they are by the upper-casing.
      {"non-ASCII byte kept", "caf\xE9.htm", "CAF\xE9.HTM", false, true},
      {"non-ASCII byte not folded", "caf\xE9.htm", "CAF\xC9.HTM", false, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MatchesFileMask(row.file_name, row.mask, row.case_sensitive), row.matches);
  }
}

// --- MatchWildcard ---------------------------------------------------------------------

TEST(MatchWildcard, MatchesTheWholeRestOfTheName) {
  struct Case {
    const char* name;
    const char* mask;
    const char* text;
    // Counted from 1, as the rows further down show: start 2 in AB is the B.
    std::int64_t start;
    bool matches;
  };
  // A star has to be tried at more than one length. For *AB against AAB, a star that takes nothing
  // fails at the second letter, while one that takes the first A leaves AB, which fits. For *B?
  // against ABAB, the first B gives the question mark an A and leaves one byte over, and the last
  // B leaves it no byte, so both tries fail.
  const Case cases[] = {
      {"star in the middle", "A*B", "AXB", 1, true},
      {"star in the middle, name left over", "A*B", "AXBY", 1, false},
      {"leading star backs off", "*AB", "AAB", 1, true},
      {"question mark needs a byte", "?", "", 1, false},
      {"question mark takes one byte", "A?C", "ABC", 1, true},
      {"question mark takes exactly one byte", "A?C", "ABBC", 1, false},
      {"star, letter, question mark", "*B?", "ABAB", 1, false},
      {"star, letter, question mark at the end", "*B?", "ABA", 1, true},
      {"trailing star takes an empty run", "AB*", "AB", 1, true},
      {"mask used up before the name", "A", "AB", 1, false},
      {"name used up before the mask", "AB", "A", 1, false},
      {"no case folding", "a", "A", 1, false},
      {"the program's mask on two dots", "*.HTM*", "X..HTM", 1, true},
      {"the program's mask on a later extension", "*.HTM*", "A.HT.HTM", 1, true},
      {"the program's mask needs the letters", "*.HTM*", "A.HT", 1, false},
      // Exactly "*" is answered before the name or the start are looked at.
      {"star with an empty name", "*", "", 1, true},
      {"star with start 0", "*", "", 0, true},
      {"star with start beyond the name", "*", "abc", 99, true},
      {"two stars are not exactly star", "**", "", 1, false},
      // An empty name is answered before the start is checked.
      {"empty name with start 0", "A", "", 0, false},
      {"start in the middle", "B", "AB", 2, true},
      {"start at the last byte", "?", "ABC", 3, true},
      {"start in the middle, mask too long", "AB", "AB", 2, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MatchWildcard(row.mask, row.text, row.start), row.matches);
  }
}

TEST(MatchWildcard, RejectsABlankMaskAndAStartOutsideTheName) {
  struct Case {
    const char* name;
    const char* mask;
    const char* text;
    std::int64_t start;
    const char* message;
  };
  // For abc the valid starts are 1 to 3, so 0, -1 and 4 are refused. The blank mask is checked
  // ahead of both the start and the empty name: an empty name with the mask A and start 0 merely
  // gives false in the test above, but with an empty mask it throws.
  const Case cases[] = {
      {"empty mask", "", "abc", 1, "Search string cannot be blank"},
      {"empty mask and empty name", "", "", 1, "Search string cannot be blank"},
      {"empty mask is checked before the start", "", "abc", 0, "Search string cannot be blank"},
      {"start 0", "a", "abc", 0, "Argument out of range"},
      {"negative start", "a", "abc", -1, "Argument out of range"},
      {"start just beyond the name", "a", "abc", 4, "Argument out of range"},
      {"start far beyond the name", "?", "abc", 1000, "Argument out of range"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW_MSG(MatchWildcard(row.mask, row.text, row.start), EJclError, row.message);
  }
}

// --- BuildFileList: the program's mask "*.htm*" ----------------------------------------

// Names a directory may hold, in a deliberately unsorted order, and whether the program's
// mask lists them.
struct NetRuleEntry {
  const char* name;
  // Decides whether the real test makes a directory or a file, and which attributes the scripted
  // entry gets.
  bool directory;
  // The expected outcome, the same for the real and the scripted directory.
  bool listed;
};
// Both a real and a scripted directory are built from these rows, so a new row is checked in both.
// Its name must be one that a Linux file system accepts, and the rows must stay unsorted for the
// order test to mean anything. In the last row 0xC8 is the letter H, 0x48, with its top bit set,
// so a comparison that looked at seven bits would list it.
const NetRuleEntry kNetRuleEntries[] = {
    {".", true, false},
    {"readme", false, false},
    {"x.htm.bak", false, true},  // not only the last extension
    {"a.HTML", false, true},
    {"HTM", false, false},      // the dot added for the comparison is followed by nothing
    {"pages.htm", true, true},  // directories too
    {"index.shtml", false, false},
    {"a.htm", false, true},
    {"..", true, false},
    {"htm.txt", false, false},
    {".htm", false, true},  // a hidden name that is only an extension
    {"FILE.Htm", false, true},
    {"a.ht", false, false},
    {"page.htm~", false, true},
    {"a.xhtml", false, false},
    {"x..htm", false, true},  // the second dot carries the match
    {"a.htmx", false, true},
    {"x.phtml", false, false},
    {"a.ht.htm", false, true},
    {"x.html5", false, true},
    {"\xC3\x9C"
     "bersicht.htm",
     false, true},                 // UTF-8
    {"caf\xE9.HTM", false, true},  // Latin-1, not valid UTF-8
    {"r\xC3\xA9sum\xC3\xA9.txt", false, false},
    {"x.\xC8TM", false, false},  // a byte from 128 on is no letter H
};

// Keeps the table's order, which the scripted test compares as it is; the real test sorts both
// sides.
Names ListedNetRuleNames() {
  Names names;
  for (const NetRuleEntry& entry : kNetRuleEntries) {
    if (entry.listed) {
      names.push_back(entry.name);
    }
  }
  return names;
}

TEST(BuildFileList, ListsTheHtmlNamesOfARealDirectory) {
  TempDir dir;
  for (const NetRuleEntry& entry : kNetRuleEntries) {
    const std::string name = entry.name;
    // A directory has these two entries from the start, so they are not created here. The
    // enumeration reports them anyway, and the expected list leaves them out.
    if (name == "." || name == "..") {
      continue;
    }
    if (entry.directory) {
      std::filesystem::create_directory(dir / name);
    } else {
      dir.Write(name, "<title>x</title>");
    }
  }
  LinuxFileSystem file_system;
  TStringList list;
  // The prefix is made with the file system's own syntax, so the temporary path gains its slash
  // before the mask. ASSERT stops the test on failure, since the names mean nothing then.
  ASSERT_TRUE(BuildFileList(MakeDirectoryPrefix(dir.Path(), file_system.Syntax()) + "*.htm*",
                            kAttrAll, list, file_system));
  // The system decides the order; the names come out byte for byte.
  EXPECT_EQ(Sorted(NamesOf(list)), Sorted(ListedNetRuleNames()));
}

TEST(BuildFileList, KeepsTheEnumerationOrder) {
  FakeFileSystem file_system;
  // The scripted directory is stored under the prefix with its trailing slash, the form in which
  // the listing asks for it.
  std::vector<FakeEntry>& entries = file_system.directories["/d/"];
  for (const NetRuleEntry& entry : kNetRuleEntries) {
    entries.push_back({entry.name, entry.directory ? kAttrDirectory : 0u});
  }
  TStringList list;
  ASSERT_TRUE(BuildFileList("/d/*.htm*", kAttrAll, list, file_system));
  EXPECT_EQ(NamesOf(list), ListedNetRuleNames());
  EXPECT_EQ(file_system.searched, Names{"/d/"});
}

TEST(BuildFileList, RealDirectoryWithoutMatchesIsListedEmpty) {
  // "." and ".." are reported, so the enumeration succeeds.
  TempDir dir;
  dir.Write("notes.txt", "");
  LinuxFileSystem file_system;
  TStringList list;
  // True says that the directory could be enumerated, not that a name matched; a caller has to
  // look at the list for that.
  EXPECT_TRUE(BuildFileList(dir.Path() + "/*.htm*", kAttrAll, list, file_system));
  EXPECT_TRUE(list.Empty());
}

TEST(BuildFileList, RealDirectoryThatCannotBeListedGivesFalse) {
  TempDir dir;
  dir.Write("file.htm", "");
  struct Case {
    const char* name;
    std::string path;
  };
  // The second path is well formed, but its directory part names a regular file, which cannot be
  // opened as a directory.
  const Case cases[] = {
      {"missing directory", dir / "missing/*.htm*"},
      {"a file, not a directory", dir / "file.htm/*.htm*"},
  };
  LinuxFileSystem file_system;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TStringList list;
    // A name put in first shows that a failed call neither clears the list nor adds to it.
    list.Add(kEarlier);
    EXPECT_FALSE(BuildFileList(row.path, kAttrAll, list, file_system));
    EXPECT_EQ(NamesOf(list), Names{"earlier.htm"});
  }
}

TEST(BuildFileList, RealAttributesOfDirectoriesAndHiddenNames) {
  TempDir dir;
  std::filesystem::create_directory(dir / "pages.htm");
  dir.Write(".hidden.htm", "");
  dir.Write("a.htm", "");
  struct Case {
    const char* name;
    std::uint32_t attribute_mask;
    Names listed;
  };
  // A leading dot is what makes a name hidden here, and pages.htm carries the directory bit.
  // Taking a bit out of the mask drops the entries that have it: without the directory bit
  // pages.htm goes, without the hidden bit .hidden.htm goes.
  const Case cases[] = {
      {"all bits", kAttrAll, {".hidden.htm", "a.htm", "pages.htm"}},
      {"no directory bit", kAttrAll & ~kAttrDirectory, {".hidden.htm", "a.htm"}},
      {"no hidden bit", kAttrAll & ~kAttrHidden, {"a.htm", "pages.htm"}},
  };
  LinuxFileSystem file_system;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TStringList list;
    EXPECT_TRUE(BuildFileList(dir.Path() + "/*.htm*", row.attribute_mask, list, file_system));
    // The expected names are written in byte order, the dot before the letters, so sorting the
    // actual side is enough.
    EXPECT_EQ(Sorted(NamesOf(list)), row.listed);
  }
}

// --- BuildFileList against scripted directories ----------------------------------------

TEST(BuildFileList, TriesTheMasksInOrderAndAddsEachNameOnce) {
  struct Case {
    const char* name;
    const char* path;
    Names appended;
  };
  // The name a.html fits both *.htm* and *.html and still appears once. The path /d/; splits into
  // one empty mask, which lists everything but the two dot entries, whereas /d/ holds no mask and
  // lists nothing; both count as success because the directory could be read.
  const Case cases[] = {
      {"a name matching two masks", "/d/*.htm*;*.html", {"a.html", "b.htm"}},
      // The list follows the enumeration, not the order of the masks.
      {"masks in another order", "/d/*.txt;*.htm", {"b.htm", "c.txt"}},
      {"star lists all but . and ..", "/d/*", {"a.html", "b.htm", "c.txt", "README"}},
      {"an empty mask lists all but . and ..", "/d/;", {"a.html", "b.htm", "c.txt", "README"}},
      {"star dot for names without a dot", "/d/*.", {"README"}},
      {"no mask at all", "/d/", {}},
      {"nothing matches", "/d/*.pdf", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    file_system.directories["/d/"] = {{".", kAttrDirectory}, {"..", kAttrDirectory}, {"a.html", 0},
                                      {"b.htm", 0},          {"c.txt", 0},           {"README", 0}};
    TStringList list;
    list.Add(kEarlier);
    EXPECT_TRUE(BuildFileList(row.path, kAttrAll, list, file_system));
    // The name that was there stays in front, and the new ones follow it.
    Names expected{"earlier.htm"};
    expected.insert(expected.end(), row.appended.begin(), row.appended.end());
    EXPECT_EQ(NamesOf(list), expected);
    // One search, because the directory is read once however many masks there are.
    EXPECT_EQ(file_system.searched, Names{"/d/"});
    // Counts searches that were opened and not closed; a leaked one would leave it above 0.
    EXPECT_EQ(file_system.open_searches, 0);
  }
}

TEST(BuildFileList, ListsOnlyEntriesWhoseAttributesAreAllRequested) {
  struct Case {
    const char* name;
    std::uint32_t attributes;
    std::uint32_t attribute_mask;
    bool listed;
  };
  // An entry is listed when none of its six low bits is absent from the mask. A hidden directory
  // tested against the directory bit alone has the hidden bit left over and is dropped; against
  // both bits nothing is left over and it is listed. An entry without attributes has nothing to
  // leave over, so even an empty mask lists it. The mask therefore says what is permitted, not
  // what is required.
  const Case cases[] = {
      {"no attributes, empty mask", 0, 0, true},
      {"read-only, mask without it", kAttrReadOnly, kAttrAll & ~kAttrReadOnly, false},
      {"read-only, mask with it", kAttrReadOnly, kAttrReadOnly, true},
      {"system, mask without it", kAttrSystem, kAttrAll & ~kAttrSystem, false},
      {"volume id, mask without it", kAttrVolumeId, kAttrAll & ~kAttrVolumeId, false},
      {"archive, mask without it", kAttrArchive, kAttrAll & ~kAttrArchive, false},
      {"directory, all bits", kAttrDirectory, kAttrAll, true},
      {"directory, mask without it", kAttrDirectory, kAttrAll & ~kAttrDirectory, false},
      {"hidden directory, one of its bits", kAttrDirectory | kAttrHidden, kAttrDirectory, false},
      {"hidden directory, both bits", kAttrDirectory | kAttrHidden, kAttrDirectory | kAttrHidden,
       true},
      {"everything, all bits", kAttrAll, kAttrAll, true},
      // Bits above the six take no part in the test.
      {"mask bits above 63 without directory", kAttrDirectory, 0xFFFFFFC0u | kAttrReadOnly, false},
      {"mask bits above 63 with directory", kAttrDirectory, 0xFFFFFFC0u | kAttrDirectory, true},
      {"entry bit above 63, empty mask", 0x80, 0, true},
      {"entry bit above 63, all bits", 0x2000 | kAttrArchive, kAttrAll, true},
      {"entry bit above 63 and directory", 0x80 | kAttrDirectory, kAttrAll & ~kAttrDirectory,
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    // The name fits the file mask in each row, so the attributes alone decide.
    file_system.directories["/d/"] = {{"a.htm", row.attributes}};
    TStringList list;
    EXPECT_TRUE(BuildFileList("/d/*.htm*", row.attribute_mask, list, file_system));
    EXPECT_EQ(NamesOf(list), row.listed ? Names{"a.htm"} : Names{});
    // The directory bit is worth looking up only when it can exclude an entry.
    EXPECT_EQ(file_system.searched_need_directory_bit,
              std::vector<bool>{(row.attribute_mask & kAttrDirectory) == 0});
  }
}

// Every run starts with a list that already holds a name, and must leave no search open.
class BuildFileListFake : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the seeded name and the scripted file system
  // start afresh.
  BuildFileListFake() { list.Add(kEarlier); }

  // To be called after BuildFileList, on the failing path as much as on the succeeding one.
  void ExpectCleanedUp() { EXPECT_EQ(file_system.open_searches, 0); }

  FakeFileSystem file_system;
  TStringList list;
};

TEST_F(BuildFileListFake, LaterStepThatFailsKeepsTheNamesBeforeIt) {
  file_system.directories["/d/"] = {{"a.htm", 0}, {"b.txt", 0}, {"c.htm", 0}, {"d.htm", 0}};
  // The fake hands out a.htm, b.txt and c.htm, then fails on the step that would give d.htm. The
  // result is false, yet a.htm and c.htm stay in the list, so false does not mean that nothing was
  // added.
  file_system.fail_after_entries = 3;
  EXPECT_FALSE(BuildFileList("/d/*.htm*", kAttrAll, list, file_system));
  EXPECT_EQ(NamesOf(list), (Names{"earlier.htm", "a.htm", "c.htm"}));
  ExpectCleanedUp();
}

TEST(BuildFileList, FirstStepThatFindsNothingLeavesTheListAlone) {
  struct Case {
    const char* name;
    bool directory_exists;
    // Empty means that no failure is scripted; 0 makes the very first step fail.
    std::optional<std::size_t> fail_after_entries;
  };
  // The three causes look the same to the caller: false and an untouched list. A directory that
  // reports not even the dot entries counts as a failure, unlike one whose entries simply do not
  // match.
  const Case cases[] = {
      {"directory cannot be opened", false, std::nullopt},
      {"directory without any entry", true, std::nullopt},
      {"first step fails", true, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    if (row.directory_exists) {
      // Registers the directory without entries; leaving the key out stands for one that cannot be
      // opened.
      file_system.directories["/d/"] = {};
    }
    file_system.fail_after_entries = row.fail_after_entries;
    TStringList list;
    list.Add(kEarlier);
    EXPECT_FALSE(BuildFileList("/d/*.htm*", kAttrAll, list, file_system));
    EXPECT_EQ(NamesOf(list), Names{"earlier.htm"});
    EXPECT_EQ(file_system.searched, Names{"/d/"});
    EXPECT_EQ(file_system.open_searches, 0);
  }
}

TEST_F(BuildFileListFake, AppendsAfterWhatTheListHolds) {
  list.Add(kEarlier);  // duplicates in the list stay as they are
  // The listing adds earlier.htm a third time, because a name is not compared with what the list
  // already holds. That a name comes once is a rule for the several masks of one call.
  file_system.directories["/d/"] = {{"earlier.htm", 0}, {"b.htm", 0}};
  EXPECT_TRUE(BuildFileList("/d/*.htm*", kAttrAll, list, file_system));
  EXPECT_EQ(NamesOf(list), (Names{"earlier.htm", "earlier.htm", "earlier.htm", "b.htm"}));
  ExpectCleanedUp();
}

TEST(BuildFileList, TakesDirectoryAndMasksFromThePath) {
  struct Case {
    const char* name;
    Syntax syntax;
    const char* path;
    // The exact prefix the file system must be asked for, delimiter included; empty when the path
    // has no directory.
    const char* searched;
    Names listed;
  };
  const Case cases[] = {
      {"windows: directory and mask",
       Syntax::kWindows,
       "C:\\pages\\*.htm*",
       "C:\\pages\\",
       {"x.htm"}},
      // The ";" inside the directory splits nothing.
      {"windows: semicolon in the directory",
       Syntax::kWindows,
       "C:\\a;b\\*.htm*",
       "C:\\a;b\\",
       {"x.htm"}},
      // The directory gains a backslash the path lacks, so the mask text is empty.
      {"windows: drive colon", Syntax::kWindows, "C:*.htm", "C:\\", {}},
      // Taken as a mask, the whole path would match the entry C:x.txt.
      {"windows: drive colon, path matching an entry", Syntax::kWindows, "C:*.txt", "C:\\", {}},
      {"windows: no directory", Syntax::kWindows, "*.htm", "", {"x.htm"}},
      {"windows: root", Syntax::kWindows, "\\*.htm", "\\", {"x.htm"}},
      {"windows: two backslashes",
       Syntax::kWindows,
       "C:\\pages\\\\*.htm",
       "C:\\pages\\\\",
       {"x.htm"}},
      {"windows: mixed letter case", Syntax::kWindows, "c:\\Web\\*.HTM", "c:\\Web\\", {"x.htm"}},
      {"windows: two masks", Syntax::kWindows, "C:\\d\\*.htm*;*.html", "C:\\d\\", {"x.htm"}},
      {"double-byte: char with backslash byte ends the directory",
       Syntax::kWindowsDoubleByte,
       "C:\\d\x81\\\\*.htm",
       "C:\\d\x81\\\\",
       {"x.htm"}},
      {"linux: directory and mask", Syntax::kLinux, "/tmp/x/*.htm", "/tmp/x/", {"x.htm"}},
      {"linux: root", Syntax::kLinux, "/*.htm", "/", {"x.htm"}},
      {"linux: no directory", Syntax::kLinux, "*.htm", "", {"x.htm"}},
      {"double-byte linux: directory ends in a lead byte",
       Syntax::kLinuxDoubleByte,
       "/d\x81/*.htm*",
       "/d\x81/",
       {"x.htm"}},
      // Without a drive the colon belongs to the mask.
      {"linux: colon in the mask", Syntax::kLinux, "a:*.txt", "", {"a:b.txt"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    // Set before the call, since the listing takes its path rules from the file system.
    file_system.syntax = MakeSyntax(row.syntax);
    // The fake knows just the expected prefix, so asking for another directory makes the call
    // fail. The entries a:b.txt and C:x.txt are there to be caught by a mask taken from the wrong
    // place in the path.
    file_system.directories[row.searched] = {
        {".", kAttrDirectory}, {"x.htm", 0}, {"y.txt", 0}, {"a:b.txt", 0}, {"C:x.txt", 0}};
    TStringList list;
    EXPECT_TRUE(BuildFileList(row.path, kAttrAll, list, file_system));
    EXPECT_EQ(file_system.searched, Names{row.searched});
    EXPECT_EQ(NamesOf(list), row.listed);
  }
}

// --- BuildFileList from a Directory prefix and masks -----------------------------------

TEST(BuildFileList, TakesThePrefixAndTheMasksAsGiven) {
  struct Case {
    const char* name;
    Syntax syntax;
    // Goes to the file system unchanged, whatever characters it holds.
    const char* prefix;
    std::vector<std::string_view> masks;
    Names listed;
  };
  // This form parses nothing: a star or semicolon in the prefix is part of a directory name, and a
  // semicolon in a mask is an ordinary character. With the masks *.txt, *.htm* and * the files
  // come out as x.htm, y.txt, a;b.htm, which is the order of the enumeration, each once although
  // the star fits them all. Without a mask the directory is still enumerated and the call
  // succeeds.
  const Case cases[] = {
      {"semicolon and star in the prefix", Syntax::kLinux, "/a;b*/", {"*.txt"}, {"y.txt"}},
      // Joined into one path, this mask would be split into "a" and "b.htm".
      {"a mask holding a semicolon", Syntax::kLinux, "/d/", {"a;b.htm"}, {"a;b.htm"}},
      {"masks in order, each name once",
       Syntax::kLinux,
       "/d/",
       {"*.txt", "*.htm*", "*"},
       {"x.htm", "y.txt", "a;b.htm"}},
      {"no mask lists nothing", Syntax::kLinux, "/d/", {}, {}},
      {"empty prefix: the current directory", Syntax::kLinux, "", {"*.txt"}, {"y.txt"}},
      // The delimiter is the partner of the lead byte, yet the prefix is not taken apart.
      {"double-byte: delimiter after a lead byte",
       Syntax::kWindowsDoubleByte,
       "C:\\d\x81\\",
       {"*.txt"},
       {"y.txt"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    file_system.syntax = MakeSyntax(row.syntax);
    file_system.directories[row.prefix] = {
        {".", kAttrDirectory}, {"..", kAttrDirectory}, {"x.htm", 0}, {"y.txt", 0}, {"a;b.htm", 0}};
    // One matcher is built from each text, in the row's order.
    std::vector<FileMaskMatcher> masks(row.masks.begin(), row.masks.end());
    TStringList list;
    list.Add(kEarlier);
    ListedDirectory listed;
    EXPECT_TRUE(BuildFileList(row.prefix, masks, kAttrAll, list, file_system, listed));
    Names expected{"earlier.htm"};
    expected.insert(expected.end(), row.listed.begin(), row.listed.end());
    EXPECT_EQ(NamesOf(list), expected);
    // Counts what this call added, without earlier.htm. The listed entries have no attributes, so
    // each of them is a regular file.
    EXPECT_EQ(listed.regular_files.size(), row.listed.size());
    EXPECT_EQ(file_system.searched, Names{row.prefix});
  }
}

// The one-directory run lists its Directory prefix with the mask "*.htm*" as given, where it
// once listed the prefix and the mask joined into one path. Where the delimiter always
// separates, as on Linux whatever the charset, the joined path gives back the same prefix.
// Only where the delimiter can be the partner of a lead byte does it not.
TEST(BuildFileList, JoinedPrefixAndMaskGiveBackThePrefix) {
  struct Case {
    const char* name;
    Syntax syntax;
    const char* directory;
    // Differs from the prefix in the last row alone.
    const char* searched_by_path;  // as the joined path is taken apart
  };
  const Case cases[] = {
      {"delimiter added", Syntax::kLinux, "/d", "/d/"},
      {"delimiter already there", Syntax::kLinux, "/d/", "/d/"},
      {"several delimiters", Syntax::kLinux, "/d///", "/d///"},
      {"empty text", Syntax::kLinux, "", "/"},
      {"root", Syntax::kLinux, "/", "/"},
      {"two delimiters alone", Syntax::kLinux, "//", "//"},
      {"relative", Syntax::kLinux, "site", "site/"},
      {"semicolon", Syntax::kLinux, "/a;b", "/a;b/"},
      {"star and question mark", Syntax::kLinux, "/a*?/b", "/a*?/b/"},
      {"a mask list of its own", Syntax::kLinux, "/d/*.txt;*.htm", "/d/*.txt;*.htm/"},
      {"letter case", Syntax::kLinux, "/Web/wEB", "/Web/wEB/"},
      {"double-byte: ends in a lead byte", Syntax::kLinuxDoubleByte, "/d\x81", "/d\x81/"},
      {"double-byte: lead byte before the delimiter", Syntax::kLinuxDoubleByte, "/d\x81/",
       "/d\x81/"},
      {"windows: drive", Syntax::kWindows, "C:", "C:\\"},
      {"windows: semicolon", Syntax::kWindows, "C:\\a;b", "C:\\a;b\\"},
      // The appended backslash becomes the lead byte's partner, and the joined path names
      // the drive's root with the mask "d\x81\*.htm*".
      {"windows double-byte: ends in a lead byte", Syntax::kWindowsDoubleByte, "C:\\d\x81", "C:\\"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    FakeFileSystem file_system;
    file_system.syntax = MakeSyntax(row.syntax);
    const Text prefix = MakeDirectoryPrefix(row.directory, file_system.syntax);
    // Both directories get the same entries, so both calls succeed even where the two prefixes
    // differ, and the difference shows in the searched list and the names instead. Where they are
    // equal, the second round just writes the same entries again.
    for (const char* directory : {prefix.c_str(), row.searched_by_path}) {
      file_system.directories[directory] = {{".", kAttrDirectory}, {"x.htm", 0}, {"y.txt", 0}};
    }
    TStringList by_path;
    EXPECT_TRUE(BuildFileList(prefix + "*.htm*", kAttrAll, by_path, file_system));
    FileMaskMatcher masks[] = {FileMaskMatcher("*.htm*")};
    TStringList by_prefix;
    ListedDirectory listed;
    EXPECT_TRUE(BuildFileList(prefix, masks, kAttrAll, by_prefix, file_system, listed));
    // The order of the calls matters here: the joined path is searched first, the prefix second.
    EXPECT_EQ(file_system.searched, (Names{row.searched_by_path, prefix}));
    if (prefix == row.searched_by_path) {
      EXPECT_EQ(NamesOf(by_prefix), NamesOf(by_path));
    }
    EXPECT_EQ(NamesOf(by_prefix), Names{"x.htm"});
  }
}

}  // namespace
}  // namespace htmltitles
