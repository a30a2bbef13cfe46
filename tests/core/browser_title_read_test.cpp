// A page read for its title as a browser shows it: only until the title element has ended, at
// most to a bound, with the same title however the reads come.
#include "core/decode/browser_title_read.h"

#include "core/decode/browser_title.h"
#include "core/decode/encoding_sniffing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace htmltitles {
namespace {

// A page in memory that counts what was read of it. With error_at_end, it claims to be
// longer than its bytes and fails the read after them.
class PageFile final : public OpenedFile {
 public:
  // A chunk of 0 leaves the caller's count uncapped; any other value makes each Read return at
  // most that many bytes, so one page can be served in short reads. An error_at_end of 0 means the
  // file ends normally.
  explicit PageFile(std::string bytes, std::size_t chunk = 0, int error_at_end = 0)
      : bytes_(std::move(bytes)), chunk_(chunk), error_at_end_(error_at_end) {}

  // The extra 100 bytes keep the claimed size beyond the real one, so a reader that goes by the
  // size still asks for more once the bytes run out and meets the error.
  std::uint64_t Size() const override { return bytes_.size() + (error_at_end_ != 0 ? 100 : 0); }
  // The bytes held are handed out first. After them a plain page gives 0 and leaves error
  // untouched, while a failing one gives 0 with error set, so the two ends differ in error alone.
  std::size_t Read(char* buffer, std::size_t count, int& error) override {
    if (chunk_ != 0) {
      count = std::min(count, chunk_);
    }
    // position_ moves by no more than what is left, so it never passes the size and this
    // subtraction cannot wrap.
    const std::size_t got = std::min(count, bytes_.size() - position_);
    if (got == 0 && error_at_end_ != 0) {
      error = error_at_end_;
      return 0;
    }
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    read_ += got;
    return got;
  }
  // read_ is left as it is, so a test that expects an exact count also notices bytes fetched
  // twice.
  bool Rewind(int& /*error*/) override {
    position_ = 0;
    return true;
  }

  // The bytes read, those read again after a rewind included.
  std::size_t read() const { return read_; }

 private:
  std::string bytes_;
  std::size_t chunk_;
  int error_at_end_;
  std::size_t position_ = 0;
  std::size_t read_ = 0;
};

// Whole lines of 64 bytes are added until the size is reached, so a count that is no multiple of
// 64 is rounded up: Filler(100) gives 128 bytes. A test that needs an exact length has to cut the
// result.
std::string Filler(std::size_t bytes) {
  std::string filler;
  while (filler.size() < bytes) {
    filler += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
  }
  return filler;
}

TEST(ReadBrowserTitle, ReadsUntilTheTitleHasEndedWhicheverWayTheReadsCome) {
  struct Case {
    const char* name;
    std::string page;
    // nullopt stands for a page without a title, which is still a successful read.
    std::optional<std::string> title;
  };
  // The UTF-16LE page passes its length, 34, because a plain C string would stop at its first NUL,
  // right after the "<". The last page declares koi8-r behind its title, so the three title bytes
  // come out as the Cyrillic of the expected string only if the declaration is found after the
  // title has been passed.
  const Case cases[] = {
      {"at the top", "<title>Top</title>" + Filler(1 << 20), "Top"},
      {"after a long head", "<head>" + Filler(200 << 10) + "<title>Late</title>", "Late"},
      {"after a byte order mark and a long head",
       "\xEF\xBB\xBF<head>" + Filler(200 << 10) + "<title>Late \xC3\xA9</title>", "Late \xC3\xA9"},
      {"a start tag late in a long script first",
       "<script>" + Filler(200 << 10) + "'<title>No</title>'</script><title>Yes</title>", "Yes"},
      {"an end tag in a comment first", "<!-- <title>No</title> --><title>Yes</title>", "Yes"},
      {"a start tag in a script first",
       "<script>document.write('<title>No</title>')</script><title>Yes</title>", "Yes"},
      {"an end tag that is not one", "<title>a</titlex>b</title>", "a</titlex>b"},
      {"the tag split across the reads", Filler(4096 - 3) + "<title>Split</title>", "Split"},
      {"to the end of the page", "<title>Never closed", "Never closed"},
      {"an end tag at the very end", "<title>x</title", "x</title"},
      {"no title tag", Filler(100 << 10), std::nullopt},
      {"UTF-16LE", std::string("\xFF\xFE<\0t\0i\0t\0l\0e\0>\0W\0<\0/\0t\0i\0t\0l\0e\0>\0", 34),
       "W"},
      {"declared after the title", "<title>\xF0\xD2\xC9</title><meta charset=koi8-r>",
       "\xD0\x9F\xD1\x80\xD0\xB8"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{1000}, std::size_t{1}}) {
      // With one byte to a read, the larger pages would take hundreds of thousands of calls, so
      // pages over 64 KiB run with the two larger settings alone.
      if (chunk == 1 && row.page.size() > (64 << 10)) {
        continue;
      }
      SCOPED_TRACE(chunk);
      PageFile file(row.page, chunk);
      std::optional<std::string> title;
      int error = 0;
      EXPECT_TRUE(ReadBrowserTitle(file, title, error));
      EXPECT_EQ(title, row.title);
    }
  }
}

// The quick scan for plain pages must give what the HTML parser gives for the whole page.
TEST(ReadBrowserTitle, GivesWhatTheParserGivesForTheWholePage) {
  using namespace std::string_literals;
  // No titles are written out here: each page is compared with what BrowserTitle makes of it, so a
  // page can be added without working out its title. An error shared by both ways would go unseen;
  // the tests with literal titles cover that side. The page with a NUL needs the s suffix to keep
  // the bytes after it.
  const std::string pages[] = {
      "<!DOCTYPE html><html lang=en><head><meta charset=utf-8><title>Plain</title>",
      "<title>  Spaced \t\r\n out  </title>",
      "<TITLE>Upper</TITLE >",
      "<title>Slash</title/>",
      "<title>Not yet</titlex> still</title>",
      "<title>Not an end tag <\x0Ftitle> either</title>",
      "<div title=\"<title>No</title>\"><title>Yes</title>",
      "<div title='>' x=<title>Yes</title>",
      "<a b = c d=\"e\"f/><title>Attributes</title>",
      "<!--><title>After the shortest comment</title>",
      "<!---><title>After a short comment</title>",
      "<!-- a -- b --!><title>After --!></title>",
      "<!-- <title>No</title> --><title>Yes</title>",
      "<!DOCTYPE html PUBLIC \"a>b\"><title>After a doctype</title>",
      "<![CDATA[ <title>x</title> ]]><title>Bogus</title>",
      "<?xml version=1.0?><title>After an instruction</title>",
      "</ x><title>After a bogus end tag</title>",
      "</><title>After an empty end tag</title>",
      "<p>a < b</p><title>After a lone &lt;</title>",
      "<script><title>No</title></script><title>Yes</title>",
      "<style><title>No</title></style><title>Yes</title>",
      "<textarea><title>No</title></textarea><title>Yes</title>",
      "<noscript><title>No</title></noscript><title>Yes</title>",
      "<template><title>No</title></template><title>Yes</title>",
      "<svg><title>No</title></svg><title>Yes</title>",
      "<select><title>No</title></select><title>Yes</title>",
      "<xmp><title>No</title></xmp><title>Yes</title>",
      "<title>Tom &amp; Jerry</title>",
      "<title>a &#8212; b &#x2014; c &#X2014; &#65;</title>",
      "<title>&lt;b&gt; &quot;q&quot; &nbsp;x</title>",
      "<title>&#128; &#x9F; &#0; &#xD800; &#xFDD0; &#xFFFE; &#1114112; &#x1F600;</title>",
      "<title>&amp &copy; &copy &AMP; &#; &#x; &#65 & x &; a&b</title>",
      "<title>" + std::string(300000, 'x') + " &#8212; open to the end",
      "<title>a\0b</title>"s,
      "<title>bell\x07</title>",
      "<meta charset=windows-1252><title>c1 \x81 \x80</title>",
      "<title>\xEF\xB7\x90 nonchar</title>",
      "<title>\xF0\x9F\x98\x80 emoji</title>",
      "<meta charset=euc-kr><title>\xC7\xD1\xB1\xDB</title>",
      "<meta charset=shift_jis><title>\x83\x5C\x83\x74\x83\x67</title>",
      "<title>Never closed",
      "<title>x</title",
      "<p>No title at all</p>",
      "<body><p>late</p><title>In the body</title>",
      "<table><tr><td><title>In a table</title>",
      "<title>One</title><title>Two</title>",
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    PageFile file(page);
    std::optional<std::string> title;
    int error = 0;
    ASSERT_TRUE(ReadBrowserTitle(file, title, error));
    EXPECT_EQ(title, BrowserTitle(page).title);
  }
}

// Whether the quick scan or the parser reads the title.
std::string ForBoth(bool parsed, const std::string& page) {
  // The empty script adds nothing to the title but sends the page to the parser. It also puts 17
  // bytes in front, which matters where a test counts bytes or columns.
  return parsed ? "<script></script>" + page : page;
}

TEST(ReadBrowserTitle, KeepsTheControlCharactersAndNoncharactersABrowserKeeps) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string page;
    std::string title;
  };
  // Some literals are split before "b" because a hex escape takes every hex digit that follows, so
  // "\x81b" would be read as one escape. In the references row, &#x81; stays U+0081, &#150;
  // becomes the en dash U+2013, &#0; and the raw NUL each become U+FFFD, and &amp without its
  // semicolon still gives "&".
  const Case cases[] = {
      {"a C1 byte of windows-1252",
       "<meta charset=windows-1252><title>a\x81"
       "b</title>",
       "a\xC2\x81"
       "b"},
      {"a C1 control in UTF-8",
       "<meta charset=utf-8><title>a\xC2\x81"
       "b</title>",
       "a\xC2\x81"
       "b"},
      {"C0 controls and DEL",
       "<meta charset=utf-8><title>a\x01\x0B\x1F\x7F"
       "b</title>",
       "a\x01\x0B\x1F\x7F"
       "b"},
      {"noncharacters",
       "<meta charset=utf-8><title>\xEF\xB7\x90 \xEF\xBF\xBF \xF0\x9F\xBF\xBE</title>",
       "\xEF\xB7\x90 \xEF\xBF\xBF \xF0\x9F\xBF\xBE"},
      {"beside references and a NUL",
       "<meta charset=utf-8><title>\xC2\x81&#x81;&#150;&#1;&#0;\0&amp</title>"s,
       "\xC2\x81\xC2\x81\xE2\x80\x93\x01\xEF\xBF\xBD\xEF\xBF\xBD&"},
      {"U+0080 from gb18030",
       "<meta charset=gb18030><title>a\x81\x30\x81\x30"
       "b</title>",
       "a\xC2\x80"
       "b"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const bool parsed : {false, true}) {
      SCOPED_TRACE(parsed ? "parsed" : "scanned");
      PageFile file(ForBoth(parsed, row.page));
      std::optional<std::string> title;
      int error = 0;
      ASSERT_TRUE(ReadBrowserTitle(file, title, error));
      EXPECT_EQ(title, row.title);
    }
  }
}

TEST(ReadBrowserTitle, ReadsNoMoreOfAPageThanItsTitleNeedsAndAtMostTheBound) {
  PageFile top("<title>Top</title>" + Filler(1 << 20));
  std::optional<std::string> title;
  int error = 0;
  ASSERT_TRUE(ReadBrowserTitle(top, title, error));
  // The page is over 1 MiB, but its title ends within the first 4096 bytes, so a second block
  // would show up in this count.
  EXPECT_EQ(top.read(), 4096u) << "the first block alone";

  const std::size_t bound = 256 << 10;
  for (const bool parsed : {false, true}) {
    SCOPED_TRACE(parsed ? "parsed" : "scanned");
    // The title is never closed and the page is three times the bound, so it must be the limit
    // that stops the reading, not the end of the page.
    PageFile open_head(ForBoth(parsed, "<title>" + Filler(bound * 3)));
    ASSERT_TRUE(ReadBrowserTitle(open_head, title, error, bound));
    EXPECT_EQ(open_head.read(), 2 * bound) << "the bound, and as much again for the open title";
    ASSERT_TRUE(title);
    // Tags inside a title are plain text, so the filler counts towards its size. The start tag's
    // own bytes keep it below what was read.
    EXPECT_GT(title->size(), bound);
    EXPECT_LT(title->size(), 2 * bound) << "the title of what was read";

    // The bound is a multiple of 64, so this filler is exactly that long, and on the scanned page
    // the title's "<" is the first byte past the bound. The second helping given to an open title
    // must not be given here.
    PageFile late(ForBoth(parsed, Filler(bound) + "<title>Late</title>"));
    ASSERT_TRUE(ReadBrowserTitle(late, title, error, bound));
    EXPECT_EQ(late.read(), bound);
    // title still holds the long text of the call before, so this also shows that a page without a
    // title clears it.
    EXPECT_EQ(title, std::nullopt) << "a title element that begins past the bound";
  }
}

// A title element that begins before the bound is read to its end, wherever the bound
// falls in it.
TEST(ReadBrowserTitle, ReadsATitleThatBeganBeforeTheBoundToItsEnd) {
  const std::size_t bound = 256 << 10;
  for (const bool parsed : {false, true}) {
    SCOPED_TRACE(parsed ? "parsed" : "scanned");
    const std::string head = ForBoth(parsed, "<!DOCTYPE html>");
    // How many bytes before the bound the title's "<" stands. The start tag takes 7 bytes, so 7
    // puts the bound right behind it, 9 after "ed", 11 just before the end tag and 12 inside it;
    // with 100 the whole element lies before the bound.
    for (const std::size_t before :
         {std::size_t{7}, std::size_t{9}, std::size_t{11}, std::size_t{12}, std::size_t{100}}) {
      SCOPED_TRACE(before);
      // The filler is cut so that head and filler together come to exactly bound - before bytes.
      // The filler behind the title keeps the page going, so the end of the page cannot be what
      // closes the read.
      const std::string page =
          head + Filler(bound - head.size() - before).substr(0, bound - head.size() - before) +
          "<title>edge</title>" + Filler(bound);
      PageFile file(page, 1000);
      std::optional<std::string> title;
      int error = 0;
      ASSERT_TRUE(ReadBrowserTitle(file, title, error, bound));
      EXPECT_EQ(title, std::string("edge"));
    }
  }
}

// Where the title element begins: the line and column of its start tag's "<", by the quick
// scan for plain pages and by the parser for the others.
TEST(ReadBrowserTitle, GivesWhereTheTitleElementBegins) {
  using namespace std::string_literals;
  // Longer than one 4096-byte block, so lines counted in earlier blocks must carry over into the
  // one that holds the title.
  const std::string filler = Filler(70 << 10);
  const auto filler_lines =
      static_cast<std::uint32_t>(std::count(filler.begin(), filler.end(), '\n'));
  struct Case {
    const char* name;
    std::string page;
    TitlePlace place;
  };
  const Case cases[] = {
      {"at the very start", "<title>T</title>", {1, 1}},
      {"after text on its line", "ab<title>T</title>", {1, 3}},
      {"after LF, CR and CR LF", "a\nb\rc\r\n\n\r\rxy<title>T</title>", {7, 3}},
      {"after a tab", "\t<title>T</title>", {1, 2}},
      {"after two-byte characters", "<p>\xC3\xA9\xC3\xA9 <title>T</title>", {1, 7}},
      {"after a four-byte character", "\r\n\xF0\x9F\x98\x80<title>T</title>", {2, 2}},
      {"windows-1252 by its declaration",
       "<meta charset=windows-1252>\n\xE9\x80\xE9<title>T</title>",
       {2, 4}},
      {"shift_jis by its declaration",
       "<meta charset=shift_jis>\n\x83\x5C\x83\x74<title>T</title>",
       {2, 3}},
      {"after a byte order mark",
       "\xEF\xBB\xBF"
       "ab<title>T</title>",
       {1, 3}},
      {"after bytes of no character in UTF-8",
       "<meta charset=utf-8>\nx\xE2\x82\xFF<title>T</title>",
       {2, 4}},
      {"after a capped reference", "&#99999999999;<title>T</title>", {1, 15}},
      {"without a title", "<p>None\n</p>", {0, 0}},
      {"in a later block", filler + "ab<title>T</title>", {filler_lines + 1, 3}},
      {"by the parser, after a title in a script",
       "<script>\n'<title>No</title>'</script>\n  <title>Yes</title>",
       {3, 3}},
      {"by the parser, after a title of svg",
       "<svg><title>No</title></svg>\r\n\t<title>Yes</title>",
       {2, 2}},
      {"by the parser, after two-byte characters and a tab",
       "<style></style>\xC3\xA9\t<title>T</title>",
       {1, 18}},
      {"by the parser, after a capped reference",
       "<script></script>&#99999999999;&#x1100000;<title>T</title>",
       {1, 43}},
      {"by the parser, without a title", "<script></script>\n<p>None", {0, 0}},
      {"by the parser, in a later block",
       "<script></script>\n" + filler + "ab<title>T</title>",
       {filler_lines + 2, 3}},
      {"by the parser, in UTF-16",
       "\xFF\xFE"
       "a\0\n\0<\0t\0i\0t\0l\0e\0>\0W\0<\0/\0t\0i\0t\0l\0e\0>\0"s,
       {2, 1}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const std::size_t chunk : {std::size_t{0}, std::size_t{7}}) {
      SCOPED_TRACE(chunk);
      PageFile file(row.page, chunk);
      std::optional<std::string> title;
      int error = 0;
      // Preset to a place that no case expects, so a call that leaves it untouched fails, on the
      // pages without a title as well.
      TitlePlace place{9, 9};
      ASSERT_TRUE(ReadBrowserTitle(file, title, error, kMostBrowserTitleHead, &place));
      EXPECT_EQ(title.has_value(), row.place.Known());
      EXPECT_EQ(place.line, row.place.line);
      EXPECT_EQ(place.column, row.place.column);
    }
  }
}

// The quick scan counts lines and columns in the page's bytes, the parser in its decoded
// text: both must come to the same place.
TEST(ReadBrowserTitle, QuickScanAndParserAgreeOnThePlace) {
  // The same bytes make different characters under each declaration, so every prefix is tried with
  // each one. The two byte order marks differ by position too: with no declaration in front the
  // first opens the page, otherwise both come after the declaration.
  const std::string prefixes[] = {
      "",
      "ab",
      "a\r\n\rb\n\n",
      "\t \xC3\xA9\t",
      "x\xE2\x82",
      "\x80\xC0\xAF\r\n\xED\xA0\x80",
      "&#99999999999;\n&#x110000;a&#65;",
      "<!-- \n --><p \n class=x>\r",
      "\xEF\xBB\xBF\xEF\xBB\xBF",
  };
  for (const char* declared :
       {"", "<meta charset=utf-8>", "<meta charset=windows-1252>", "<meta charset=shift_jis>"}) {
    for (const std::string& prefix : prefixes) {
      const std::string page = declared + prefix + "<title>T</title>";
      SCOPED_TRACE(page);
      PageFile file(page);
      std::optional<std::string> title;
      int error = 0;
      TitlePlace place;
      ASSERT_TRUE(ReadBrowserTitle(file, title, error, kMostBrowserTitleHead, &place));
      // Checked apart from the comparison, since two places that were both left unset would also
      // agree.
      EXPECT_TRUE(place.Known());
      // The parser gets the whole page and the encoding sniffed from it, as the reference for the
      // place found by reading.
      const TitlePlace parsed = BrowserTitle(page, SniffEncoding(page), true).place;
      EXPECT_EQ(place.line, parsed.line);
      EXPECT_EQ(place.column, parsed.column);
    }
  }
}

TEST(ReadBrowserTitle, FailedReadIsReportedWithItsCode) {
  // The page has no title, so its 13 bytes cannot settle the matter and the reader has to ask
  // again, which is the read that fails.
  PageFile file("<p>no end yet", 0, EIO);
  std::optional<std::string> title;
  int error = 0;
  EXPECT_FALSE(ReadBrowserTitle(file, title, error));
  EXPECT_EQ(error, EIO);
}

}  // namespace
}  // namespace htmltitles
