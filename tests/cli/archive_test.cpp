// Web archives end to end: the built driver reads archives written by the test, given by
// their paths, listed, on standard input and met in a walk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/archive_writing.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace htmltitles::cli {
namespace {

using test::Gzipped;
using test::HttpResponse;
using test::IsFollowedByTheTime;
using test::Joined;
using test::Outcome;
using test::RunCli;
using test::TempDir;
using test::WarcRecord;

// A response record of an HTML page.
std::string PageRecord(std::string_view uri, std::string_view page,
                       std::string_view status = "200 OK") {
  // Two layers: the HTTP response carries the status and the text/html type, and the WARC record
  // around it carries the URI.
  return WarcRecord("response", uri, HttpResponse(page, "Content-Type: text/html\r\n", status));
}

// Three HTML records among others that are passed over, as one .warc and as a .warc.gz of a
// member each; the offsets are those of each record's start, or its member's.
struct Crawl {
  // The tests use these indexes: 2 is Home, 3 the page without a title, 4 the 404 page. A record
  // put in front of them shifts every expected offset.
  std::vector<std::string> records;
  std::string plain;
  std::string gzipped;
  std::vector<std::size_t> plain_offsets;
  std::vector<std::size_t> gzip_offsets;

  // The URI of record 3 stands in angle brackets, which the expected output drops. The last title
  // holds &amp; so that raw and decoded output differ.
  Crawl() {
    records = {
        WarcRecord("warcinfo", "", "software: test\r\n",
                   "Content-Type: application/warc-fields\r\n"),
        WarcRecord("request", "http://site.test/", "GET / HTTP/1.1\r\nHost: site.test\r\n\r\n",
                   "Content-Type: application/http; msgtype=request\r\n"),
        PageRecord("http://site.test/", "<title>Home</title>"),
        PageRecord("<http://site.test/a>", "<p>No title"),
        PageRecord("http://site.test/missing", "<title>Not &amp; found</title>", "404 Not Found")};
    for (const std::string& record : records) {
      // The sizes are taken before the record is appended, which makes them its start: the first
      // offset is 0, the second the length of the first record.
      plain_offsets.push_back(plain.size());
      gzip_offsets.push_back(gzipped.size());
      plain += record;
      // Each record is compressed by itself, and gzip members set one after another are still a
      // valid gzip file.
      gzipped += Gzipped(record);
    }
  }
};

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string out;
};

// Each case prints its out, with one thread and with four, quietly.
void ExpectEachPrints(const std::vector<Case>& cases, const TempDir& cwd) {
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const char* threads : {"-j1", "-j4"}) {
      // The threads and -q go in front of the row's own arguments, and relative paths in a row are
      // resolved in cwd. The same out for -j1 and -j4 shows that the order does not depend on
      // which thread finishes first.
      const Outcome outcome = RunCli(Joined({threads, "-q"}, row.arguments), {.cwd = cwd.Path()});
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(outcome.out, row.out);
      EXPECT_EQ(outcome.err, "");
    }
  }
}

// Titles come out in lower case with their references untouched unless --decode is given. The page
// without a title prints nothing, except under --files-without-title, and the 404 page counts like
// the others.
TEST(Archives, EachHtmlRecordInArchiveOrder) {
  const TempDir cwd;
  const Crawl crawl;
  cwd.Write("crawl.warc", crawl.plain);
  cwd.Write("crawl.warc.gz", crawl.gzipped);
  // Builds one expected line. The title is passed as finished JSON, with its quotes or as null.
  const auto json = [](const std::string& archive, std::size_t offset, const std::string& uri,
                       int status, const std::string& title) {
    // The record id is derived from the URI as the record writes it, so the brackets of record 3
    // are put back for the id, while the "uri" field goes without them.
    const std::string written = uri == "http://site.test/a" ? "<" + uri + ">" : uri;
    return "{\"archive\": \"" + archive + "\", \"offset\": " + std::to_string(offset) +
           ", \"uri\": \"" + uri + "\", \"record_id\": \"" + test::RecordIdFor(written) +
           "\", \"date\": \"" + std::string(test::kRecordDate) +
           "\", \"status\": " + std::to_string(status) + ", \"title\": " + title + "}\n";
  };
  ExpectEachPrints(
      {
          {"titles", {"crawl.warc"}, "home\nnot &amp; found\n"},
          {"as a browser shows them, gzip members",
           {"--decode", "crawl.warc.gz"},
           "Home\nNot & found\n"},
          {"by URI",
           {"-H", "crawl.warc.gz"},
           "http://site.test/\thome\nhttp://site.test/missing\tnot &amp; found\n"},
          {"without a title", {"--files-without-title", "crawl.warc"}, "http://site.test/a\n"},
          {"without a title, JSON",
           {"--files-without-title", "--json", "crawl.warc.gz"},
           json("crawl.warc.gz", crawl.gzip_offsets[3], "http://site.test/a", 200, "null")},
          {"JSON, the offsets of records",
           {"--json", "--decode", "crawl.warc"},
           json("crawl.warc", crawl.plain_offsets[2], "http://site.test/", 200, "\"Home\"") +
               json("crawl.warc", crawl.plain_offsets[4], "http://site.test/missing", 404,
                    "\"Not & found\"")},
          {"JSON, the offsets of gzip members",
           {"--json", "--decode", "crawl.warc.gz"},
           json("crawl.warc.gz", crawl.gzip_offsets[2], "http://site.test/", 200, "\"Home\"") +
               json("crawl.warc.gz", crawl.gzip_offsets[4], "http://site.test/missing", 404,
                    "\"Not & found\"")},
      },
      cwd);
}

// The walk gives a directory's own files before those below it: index.html, old.warc, then sub's
// crawl.warc.gz and page.htm. Without -r, naming the directory reads index.html alone and passes
// over old.warc beside it.
TEST(Archives, AmongOtherPathsInTheirOrder) {
  const TempDir cwd;
  const Crawl crawl;
  std::filesystem::create_directories(cwd / "site/sub");
  cwd.Write("site/index.html", "<title>Site</title>");
  cwd.Write("site/sub/crawl.warc.gz", crawl.gzipped);
  cwd.Write("site/sub/page.htm", "<title>Page</title>");
  cwd.Write("site/old.warc", crawl.plain);
  // Six archives are more than the four threads of -j4, so some must wait while others are being
  // read.
  for (int copy = 0; copy < 6; ++copy) {
    cwd.Write("c" + std::to_string(copy) + ".warc.gz", crawl.gzipped);
  }
  cwd.Write("page.html", "<title>Between</title>");
  cwd.Write("list", "c0.warc.gz\npage.html\nc1.warc.gz\n");
  std::string six;
  std::vector<std::string> copies;
  for (int copy = 0; copy < 6; ++copy) {
    // Each copy adds the same two lines, since only two of its three pages have a title.
    six += "home\nnot &amp; found\n";
    copies.push_back("c" + std::to_string(copy) + ".warc.gz");
  }
  ExpectEachPrints(
      {
          {"one directory reads no archive", {"site"}, "site\n"},
          {"a walk reads them in their place",
           {"-r", "--sort", "site"},
           "site\nhome\nnot &amp; found\nhome\nnot &amp; found\npage\n"},
          {"archives and a file given", Joined(copies, {"page.html", "c0.warc.gz"}),
           six + "between\nhome\nnot &amp; found\n"},
          {"listed",
           {"--files-from", "list"},
           "home\nnot &amp; found\nbetween\nhome\nnot &amp; found\n"},
      },
      cwd);
}

TEST(Archives, StandardInputIsAnArchiveOrAPage) {
  const TempDir cwd;
  const Crawl crawl;
  cwd.Write("a.html", "<title>A</title>");
  // With -H a record is named by its URI and a page on standard input by "-". a.html is given
  // before and after "-", so the input must also keep its place between them.
  const std::string archive_out =
      "a.html\ta\nhttp://site.test/\thome\nhttp://site.test/missing\tnot &amp; found\na.html\ta\n";
  struct Case {
    const char* name;
    std::string input;
    bool pipe;
    std::string out;
  };
  const Case cases[] = {
      {"an archive in a file", crawl.gzipped, false, archive_out},
      {"an archive through a pipe", crawl.gzipped, true, archive_out},
      {"a page through a pipe", "<title>Piped</title>", true, "a.html\ta\n-\tpiped\na.html\ta\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    int fd = -1;
    if (row.pipe) {
      int ends[2];
      // O_CLOEXEC keeps the pipe's ends from being inherited by the driver under their own
      // numbers.
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      // All the input is written before anything reads it, so it has to fit the pipe's buffer; a
      // much longer input would block here for good.
      ASSERT_EQ(write(ends[1], row.input.data(), row.input.size()),
                static_cast<ssize_t>(row.input.size()));
      // The driver sees the end of its input only once no write end is open; without this close it
      // would wait forever.
      close(ends[1]);
      fd = ends[0];
    } else {
      cwd.Write("input", row.input);
      fd = open((cwd / "input").c_str(), O_RDONLY | O_CLOEXEC);
    }
    // Catches a failed open, which gives -1. The pipe has its own check above.
    ASSERT_GE(fd, 0);
    const Outcome outcome =
        RunCli({"-q", "-H", "a.html", "-", "a.html"}, {.cwd = cwd.Path(), .stdin_fd = fd});
    close(fd);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, row.out);
  }
}

TEST(Archives, ARecordThatCannotBeReadNamesTheArchiveAndItsOffset) {
  const TempDir cwd;
  const Crawl crawl;
  // Cut inside the fourth member: the first records stand, the rest is lost.
  const std::size_t cut = crawl.gzip_offsets[3] + 10;
  // Members 0 to 2 stay whole, so Home can still be read. Of member 3 only ten bytes remain, the
  // length of gzip's fixed header, so its record cannot be unpacked.
  cwd.Write("cut.warc.gz", crawl.gzipped.substr(0, cut));
  cwd.Write("good.warc.gz", crawl.gzipped);
  const std::string at =
      "web archive 'cut.warc.gz', record at offset " + std::to_string(crawl.gzip_offsets[3]) + ": ";
  for (const char* threads : {"-j1", "-j4"}) {
    SCOPED_TRACE(threads);
    // Without -k the run ends at the damaged archive: nothing of good.warc.gz may appear, not even
    // when another thread could have read it already.
    const Outcome stopped = RunCli({threads, "cut.warc.gz", "good.warc.gz"}, {.cwd = cwd.Path()});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "home\n");
    // rfind from position 0 matches at the start only, so this tests the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(stopped.err.rfind(at, 0), 0u) << stopped.err;
    const Outcome going_on =
        RunCli({threads, "-k", "cut.warc.gz", "good.warc.gz"}, {.cwd = cwd.Path()});
    // Going on prints the second archive too, but the failure still decides the status.
    EXPECT_EQ(going_on.status, 2);
    EXPECT_EQ(going_on.out, "home\nhome\nnot &amp; found\n");
    EXPECT_EQ(going_on.err.rfind(at, 0), 0u) << going_on.err;
  }
}

TEST(Archives, CheckTakesEachArchiveForASite) {
  const TempDir cwd;
  std::string archive;
  for (const char* uri : {"http://site.test/", "http://site.test/b"}) {
    archive += Gzipped(PageRecord(uri, "<html>\n <title>Home</title>"));
  }
  cwd.Write("a.warc.gz", archive);
  cwd.Write("b.warc.gz", Gzipped(PageRecord("http://other.test/", "<title>Home</title>")));
  // All three pages are titled Home, yet each finding counts 1 other page: the page in b.warc.gz
  // belongs to another site and gets no finding.
  const Outcome outcome = RunCli({"--check", "-q", "a.warc.gz", "b.warc.gz"}, {.cwd = cwd.Path()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out,
            "http://site.test/:2:2: duplicate: \"Home\" also in 1 other page, first "
            "http://site.test/b:2:2\n"
            "http://site.test/b:2:2: duplicate: \"Home\" also in 1 other page, first "
            "http://site.test/:2:2\n");
}

}  // namespace
}  // namespace htmltitles::cli
