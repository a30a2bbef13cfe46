// The HTML records of a web archive and their titles: which records count, the payload as a
// browser gets it, the offsets of records in plain archives and in gzip members, and the
// failures of broken archives with where they are and how reading goes on after them. Every
// archive is read in one piece and in small reads alike.
#include "core/archive/archive_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/title/title_by_lines.h"
#include "tests/support/archive_writing.h"

namespace htmltitles {
namespace {

using test::ArchiveInMemory;
using test::Brotli;
using test::Deflated;
using test::Gzipped;
using test::HttpResponse;
using test::WarcRecord;

// What a read of an archive gave: "offset uri status title" per record, then how it ended.
struct ReadOutcome {
  std::vector<std::string> records;
  // The last step that Next returned. ReadArchive never leaves it at kRecord: its loop goes on
  // after a record and returns only after kEnd or a failure that was not got over.
  ArchiveReader::Step end = ArchiveReader::Step::kEnd;
  // The most recent failure, or the default when there was none. It keeps its value when reading
  // went on afterwards, so it can be filled in although end is kEnd.
  ArchiveReader::Failure failure;
};

std::string Shown(const ArchiveRecord& record) {
  return std::to_string(record.offset) + " " + record.uri + " " + std::to_string(record.status) +
         " " + (record.title ? "[" + *record.title + "]" : "-");
}

// Reads the whole archive in reads of chunk bytes; with resynchronize, goes on after each
// failure where it can, the failures shown among the records.
ReadOutcome ReadArchive(const std::string& bytes, std::size_t chunk,
                        TitleRule rule = TitleRule::kAsBrowserShows, bool resynchronize = false) {
  ArchiveInMemory file(bytes, chunk);
  ArchiveReader reader(file, file.First(), rule);
  ReadOutcome outcome;
  // One record object is filled again by each call of Next, so what the test wants to keep is
  // turned into a string by Shown before the next call.
  ArchiveRecord record;
  for (;;) {
    outcome.end = reader.Next(record);
    if (outcome.end == ArchiveReader::Step::kRecord) {
      outcome.records.push_back(Shown(record));
      continue;
    }
    if (outcome.end == ArchiveReader::Step::kFailed) {
      // Taken before Resynchronize is called, so that the outcome holds the failure itself whether
      // or not reading can go on after it.
      outcome.failure = reader.LastFailure();
      if (resynchronize) {
        outcome.records.push_back("failed " + std::to_string(outcome.failure.offset) + " " +
                                  outcome.failure.what);
        // A false result falls through to the return below with end still kFailed. The list of
        // records then ends with the failure, which is how the tests recognise one that nothing
        // could be read after.
        if (reader.Resynchronize()) {
          continue;
        }
      }
    }
    return outcome;
  }
}

// The same outcome whatever the size of the reads.
ReadOutcome ReadInPiecesAlike(const std::string& bytes, TitleRule rule = TitleRule::kAsBrowserShows,
                              bool resynchronize = false) {
  // One mebibyte is more than any archive passed to this function holds, so this is the reading in
  // one piece. It is the yardstick for the small reads, and the only outcome that callers need to
  // check.
  const ReadOutcome whole = ReadArchive(bytes, 1 << 20, rule, resynchronize);
  // Reads of one byte split each CRLF, header name and gzip header across calls. Reads of 7 and
  // 4099 bytes move the boundaries to uneven places; 4099 is just past 4 KiB, so they do not fall
  // on powers of two.
  for (const std::size_t chunk : {1, 7, 4099}) {
    SCOPED_TRACE(chunk);
    const ReadOutcome pieces = ReadArchive(bytes, chunk, rule, resynchronize);
    EXPECT_EQ(pieces.records, whole.records);
    EXPECT_EQ(pieces.end, whole.end);
    EXPECT_EQ(pieces.failure.offset, whole.failure.offset);
    EXPECT_EQ(pieces.failure.what, whole.failure.what);
  }
  return whole;
}

// The title goes in as raw bytes, neither escaped nor converted, and the page declares no charset.
// A row that puts \xC1 in the title therefore depends on the charset given in the HTTP header.
std::string Page(std::string_view title) {
  return "<!DOCTYPE html><html><head><title>" + std::string(title) +
         "</title></head><body>x</body></html>";
}

// bytes in chunks of 10 bytes, with a chunk extension and a trailer.
std::string Chunked(std::string_view bytes) {
  std::string chunks;
  // A body of 25 bytes becomes chunks of sizes a, a and 5. The condition stops before an empty
  // piece, which would be written with size 0 and read as the last chunk; an empty body gives just
  // that last chunk and the trailer.
  for (std::size_t at = 0; at < bytes.size(); at += 10) {
    const std::string_view piece = bytes.substr(at, 10);
    // Pieces have at most 10 bytes, so the size is one hexadecimal digit, "a" at the highest, and
    // the terminating null; the buffer has room to spare.
    char size[8];
    std::snprintf(size, sizeof size, "%zx", piece.size());
    chunks += std::string(size) + ";ext=1\r\n" + std::string(piece) + "\r\n";
  }
  return chunks + "0\r\nTrailer: x\r\n\r\n";
}

// Wraps an HTTP message as a "response" record whose own Content-Type is application/http. Whether
// it counts as HTML is then decided by the Content-Type inside http, so rows vary that one.
std::string Response(std::string_view uri, std::string_view http,
                     std::string_view version = "WARC/1.0") {
  return WarcRecord("response", uri, http, "Content-Type: application/http;msgtype=response\r\n",
                    version);
}

// A response counts when its HTTP header names an HTML type, a resource when the record's own
// header does. The request, revisit, warcinfo and metadata rows carry the same page and still give
// nothing. A resource has no HTTP status and shows 0.
TEST(ArchiveReader, WhichRecordsCountAndThePayloadAsABrowserGetsIt) {
  const std::string page = Page("Hello");
  // Comes to "7", the bytes "<!DOCTY", then a last chunk of size 0. The chunks are well formed,
  // but the body ends before the title, so the row expects a record without a title and not a
  // failure.
  const std::string chunked = "7\r\n" + page.substr(0, 7) + "\r\n" + std::to_string(0) + "\r\n\r\n";
  const std::string chunks = Chunked(page);
  struct Case {
    const char* name;
    std::string record;
    // Empty when the record must be passed over in silence; the outcome then holds nothing but the
    // record that follows it.
    std::string shown;  // after the offset
  };
  // The charset rows use byte C1, which is the Cyrillic small a in KOI8-R (D0 B0 in UTF-8) but an
  // accented capital A in windows-1252, so the title shows which declaration won: byte order mark
  // first, then the HTTP header, then the page. The gzip body cut to 15 bytes is still a record,
  // only without a title.
  const Case cases[] = {
      {"1.0, URI in angle brackets", Response("<http://a/>", HttpResponse(page)),
       "http://a/ 200 [Hello]"},
      {"1.1, bare URI", Response("http://a/", HttpResponse(page), "WARC/1.1"),
       "http://a/ 200 [Hello]"},
      {"XHTML, type in capitals",
       Response("http://a/", HttpResponse(page, "Content-Type: Application/XHTML+XML\r\n")),
       "http://a/ 200 [Hello]"},
      {"HTML with a charset parameter",
       Response("http://a/",
                HttpResponse(Page("\xC1"), "content-type: text/html; charset=\"KOI8-R\"\r\n")),
       "http://a/ 200 [\xD0\xB0]"},
      {"no HTML", Response("http://a/", HttpResponse(page, "Content-Type: text/plain\r\n")), ""},
      {"no Content-Type in the response", Response("http://a/", HttpResponse(page, "")), ""},
      {"a request", WarcRecord("request", "http://a/", HttpResponse(page)), ""},
      {"a revisit", WarcRecord("revisit", "http://a/", HttpResponse(page)), ""},
      {"warcinfo", WarcRecord("warcinfo", "", page, "Content-Type: text/html\r\n"), ""},
      {"metadata", WarcRecord("metadata", "http://a/", page, "Content-Type: text/html\r\n"), ""},
      {"a response that is no HTTP message",
       WarcRecord("response", "http://a/", page, "Content-Type: text/html\r\n"), ""},
      {"a resource", WarcRecord("resource", "file:///a", page, "Content-Type: text/html\r\n"),
       "file:///a 0 [Hello]"},
      {"a resource of another type",
       WarcRecord("resource", "file:///a", page, "Content-Type: image/png\r\n"), ""},
      {"404 kept",
       Response("http://a/", HttpResponse(page, "Content-Type: text/html\r\n", "404 Not Found")),
       "http://a/ 404 [Hello]"},
      {"no title", Response("http://a/", HttpResponse("<p>none</p>")), "http://a/ 200 -"},
      {"chunked",
       Response("http://a/", HttpResponse(chunks,
                                          "Content-Type: text/html\r\n"
                                          "Transfer-Encoding: chunked\r\n")),
       "http://a/ 200 [Hello]"},
      {"chunked, cut short by a last chunk",
       Response("http://a/", HttpResponse(chunked,
                                          "Content-Type: text/html\r\n"
                                          "Transfer-Encoding: chunked\r\n")),
       "http://a/ 200 -"},
      {"gzip",
       Response("http://a/", HttpResponse(Gzipped(page),
                                          "Content-Type: text/html\r\n"
                                          "Content-Encoding: gzip\r\n")),
       "http://a/ 200 [Hello]"},
      {"x-gzip, chunked",
       Response("http://a/", HttpResponse(Chunked(Gzipped(page)),
                                          "Content-Type: text/html\r\nContent-Encoding: x-gzip\r\n"
                                          "Transfer-Encoding: chunked\r\n")),
       "http://a/ 200 [Hello]"},
      {"gzip cut short",
       Response("http://a/", HttpResponse(Gzipped(page).substr(0, 15),
                                          "Content-Type: text/html\r\n"
                                          "Content-Encoding: gzip\r\n")),
       "http://a/ 200 -"},
      {"deflate with its zlib wrapper",
       Response("http://a/", HttpResponse(Deflated(page, 15),
                                          "Content-Type: text/html\r\n"
                                          "Content-Encoding: deflate\r\n")),
       "http://a/ 200 [Hello]"},
      {"raw deflate",
       Response("http://a/", HttpResponse(Deflated(page, -15),
                                          "Content-Type: text/html\r\n"
                                          "Content-Encoding: deflate\r\n")),
       "http://a/ 200 [Hello]"},
      {"br",
       Response("http://a/", HttpResponse(Brotli(page),
                                          "Content-Type: text/html\r\n"
                                          "Content-Encoding: br\r\n")),
       "http://a/ 200 [Hello]"},
      {"the HTTP charset over the page's declaration",
       Response("http://a/", HttpResponse("<meta charset=windows-1252><title>\xC1</title>",
                                          "Content-Type: text/html;charset=koi8-r\r\n")),
       "http://a/ 200 [\xD0\xB0]"},
      {"a byte order mark over the HTTP charset",
       Response("http://a/", HttpResponse("\xEF\xBB\xBF<title>caf\xC3\xA9</title>",
                                          "Content-Type: text/html;charset=koi8-r\r\n")),
       "http://a/ 200 [caf\xC3\xA9]"},
      {"a resource's charset",
       WarcRecord("resource", "file:///a", "<title>\xC1</title>",
                  "Content-Type: text/html; charset=koi8-r\r\n"),
       "file:///a 0 [\xD0\xB0]"},
      {"LF alone ends the lines",
       "WARC/1.0\nWARC-Type: response\nWARC-Target-URI: http://a/\nContent-Type: "
       "application/http\nContent-Length: " +
           std::to_string(std::string_view("HTTP/1.1 200 OK\nContent-Type: text/html\n\n").size() +
                          page.size()) +
           "\n\nHTTP/1.1 200 OK\nContent-Type: text/html\n\n" + page + "\n\n",
       "http://a/ 200 [Hello]"},
  };
  // Follows the record of each row. Finding it at exactly row.record.size() proves that the record
  // before it was consumed to its last byte, whether it was reported, passed over or had a body
  // that ended early.
  const std::string after = Response("http://b/", HttpResponse(Page("Next")));
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const ReadOutcome outcome = ReadInPiecesAlike(row.record + after);
    std::vector<std::string> expected;
    if (!row.shown.empty()) {
      expected.push_back("0 " + row.shown);
    }
    expected.push_back(std::to_string(row.record.size()) + " http://b/ 200 [Next]");
    EXPECT_EQ(outcome.records, expected);
    EXPECT_EQ(outcome.end, ArchiveReader::Step::kEnd) << outcome.failure.what;
  }
}

// Under the first title line's rule, each page's title is what the plain steps give for its
// bytes as a browser gets them.
TEST(ArchiveReader, TitleRules) {
  // Three shapes of title: on one line with blanks and capitals, broken over two lines, and after
  // a lone CR with no end tag. The third is sent gzipped below, while the expected title is worked
  // out from its plain bytes.
  const std::string pages[] = {"<TITLE> Mixed Case </TITLE>\n<p>",
                               "\n\n  <title>Line\n two</title>", "x\r<title>Cut"};
  const std::string archive =
      Response("http://a/", HttpResponse(pages[0])) +
      Response("http://b/", HttpResponse(pages[1])) +
      Response("http://c/", HttpResponse(Gzipped(pages[2]),
                                         "Content-Type: text/html\r\nContent-Encoding: gzip\r\n"));
  std::vector<std::string> titles;
  for (const std::string& record : ReadInPiecesAlike(archive, TitleRule::kFirstTitleLine).records) {
    titles.push_back(record.substr(record.find(" 200 ") + 5));
  }
  std::vector<std::string> expected;
  // The expected titles come from splitting the whole page into lines and asking TitleOfLines,
  // without the archive reader. The comparison thus shows that reading from an archive in pieces
  // changes nothing about this rule.
  for (const std::string& page : pages) {
    TStringList lines;
    SplitTextLines(lines, page);
    const std::optional<Text> title = TitleOfLines(lines);
    expected.push_back(title ? "[" + *title + "]" : "-");
  }
  EXPECT_EQ(titles, expected);
  // Two computed lists could agree and both be wrong; this literal pins that the rule lowercases
  // the title and drops the blanks around it.
  EXPECT_EQ(expected[0], "[mixed case]");

  ArchiveInMemory file(archive);
  // The browser's rule keeps the capitals and turns the line break inside the title into a single
  // blank, so the same two pages give "Mixed Case" and "Line two" here.
  ArchiveReader reader(file, file.First(), TitleRule::kAsBrowserShowsWithPlace);
  ArchiveRecord record;
  ASSERT_EQ(reader.Next(record), ArchiveReader::Step::kRecord);
  EXPECT_EQ(record.title, "Mixed Case");
  EXPECT_EQ(record.place, (TitlePlace{1, 1}));
  ASSERT_EQ(reader.Next(record), ArchiveReader::Step::kRecord);
  EXPECT_EQ(record.title, "Line two");
  EXPECT_EQ(record.place, (TitlePlace{3, 3}));
  // The record id keeps its angle brackets, whereas those around a target URI are taken off. No
  // call in this test passes an id or a date, so both values come from WarcRecord, and the date
  // below has to match what it writes.
  EXPECT_EQ(record.record_id.front(), '<');
  EXPECT_EQ(record.date, "2024-05-01T10:00:00Z");
}

// A title far into a large page, read anew from the payload's start, and a large page
// without one, through the stream's bounded window and both decompressors.
TEST(ArchiveReader, LargeRecords) {
  std::string filler;
  // Each line is 64 bytes long, so the loop stops at exactly 3 MiB, after 49152 lines. None of
  // them holds a title.
  while (filler.size() < (3 << 20)) {
    filler += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
  }
  // The title tag starts 300006 bytes into the payload: 6 for "<html>" and 300000 of filler. The
  // cut falls 32 bytes into a line, inside its text, so no tag is torn apart before the title.
  const std::string late = "<html>" + filler.substr(0, 300000) + "<title>Late</title>";
  // The image is passed over and yields no record, but its 3 MiB still count towards the offset of
  // the record after it.
  const std::string plain =
      Response("http://a/", HttpResponse(late)) + Response("http://b/", HttpResponse(filler)) +
      WarcRecord("resource", "file:///c", filler, "Content-Type: image/png\r\n") +
      Response("http://d/", HttpResponse(Page("Last")));
  const std::string zipped = Gzipped(Response("http://a/", HttpResponse(late))) +
                             Gzipped(Response("http://b/", HttpResponse(filler)));
  // The last offset is taken from the end, as the size of the archive less that of its last
  // record, so the sizes of the two fillers need not be added up.
  const std::vector<std::string> plain_expected{
      "0 http://a/ 200 [Late]",
      std::to_string(Response("http://a/", HttpResponse(late)).size()) + " http://b/ 200 -",
      std::to_string(plain.size() - Response("http://d/", HttpResponse(Page("Last"))).size()) +
          " http://d/ 200 [Last]"};
  // Calls ReadArchive directly with two read sizes. The archive is over 6 MiB, which reads of one
  // byte would turn into more than six million reads.
  EXPECT_EQ(ReadArchive(plain, 1 << 20).records, plain_expected);
  EXPECT_EQ(ReadArchive(plain, 4099).records, plain_expected);
  // Compressing the same record again stands for the size of the first member. That holds as long
  // as Gzipped gives the same bytes for the same input.
  const std::string second =
      std::to_string(Gzipped(Response("http://a/", HttpResponse(late))).size());
  EXPECT_EQ(ReadArchive(zipped, 65536).records,
            (std::vector<std::string>{"0 http://a/ 200 [Late]", second + " http://b/ 200 -"}));
  EXPECT_EQ(ReadArchive(zipped, 65536, TitleRule::kFirstTitleLine).records,
            (std::vector<std::string>{"0 http://a/ 200 [late]", second + " http://b/ 200 -"}));
}

TEST(ArchiveReader, OffsetsOfRecordsInGzipMembers) {
  const std::string a = Response("http://a/", HttpResponse(Page("A")));
  const std::string b = Response("http://b/", HttpResponse(Page("B")));
  const std::string c = Response("http://c/", HttpResponse(Page("C")));
  const std::string info =
      WarcRecord("warcinfo", "", "software: test\r\n", "Content-Type: application/warc-fields\r\n");
  // One record a member, after a warcinfo member.
  const std::string one_each = Gzipped(info) + Gzipped(a) + Gzipped(b);
  // In a gzip archive the offset is where the member begins in the compressed file. The warcinfo
  // member yields no record, yet its compressed size is part of both offsets.
  EXPECT_EQ(ReadInPiecesAlike(one_each).records,
            (std::vector<std::string>{
                std::to_string(Gzipped(info).size()) + " http://a/ 200 [A]",
                std::to_string(Gzipped(info).size() + Gzipped(a).size()) + " http://b/ 200 [B]"}));
  // Two records in one member; then a record that spans two members, which begins in the first.
  const std::string first = Gzipped(a + b);
  // Record c is cut after 100 bytes and its two parts are compressed on their own, so the second
  // member begins in the middle of a record.
  const std::string split_one = Gzipped(c.substr(0, 100));
  const std::string spanning = first + split_one + Gzipped(c.substr(100)) + Gzipped(a);
  const std::string after = std::to_string(first.size());
  // Both records of the first member show 0, because the offset names the member and not a place
  // inside it. Record c shows the member it begins in, and the last record shows its own, so the
  // continuation member has not shifted the count.
  EXPECT_EQ(ReadInPiecesAlike(spanning).records,
            (std::vector<std::string>{
                "0 http://a/ 200 [A]", "0 http://b/ 200 [B]", after + " http://c/ 200 [C]",
                std::to_string(spanning.size() - Gzipped(a).size()) + " http://a/ 200 [A]"}));
  // A plain archive: each record at its byte, blank lines between them let be.
  const std::string plain = a + "\r\n" + b;
  // The added 2 is the extra CRLF put between the records, which lies outside both.
  EXPECT_EQ(ReadInPiecesAlike(plain).records,
            (std::vector<std::string>{"0 http://a/ 200 [A]",
                                      std::to_string(a.size() + 2) + " http://b/ 200 [B]"}));
}

TEST(ArchiveReader, BrokenArchivesFailWithTheirOffsetAndGoOnWhereTheyCan) {
  const std::string a = Response("http://a/", HttpResponse(Page("A")));
  const std::string b = Response("http://b/", HttpResponse(Page("B")));
  const std::string za = Gzipped(a);
  const std::string zb = Gzipped(b);
  const std::string sa = std::to_string(a.size());
  const std::string sza = std::to_string(za.size());
  std::string corrupt = Gzipped(b);
  // Overwrites bytes 12 to 39 and leaves the 10-byte gzip header intact, so the member is
  // recognised and fails only while inflating. Its size stays the same, which the offset expected
  // for the next member relies on.
  for (std::size_t at = 12; at < 40; ++at) {
    corrupt[at] = static_cast<char>(0xFF);
  }
  // Without a length there is no telling where the next record begins. A plain archive is given up
  // there, while a gzip archive can go on with the next member.
  std::string no_length = "WARC/1.0\r\nWARC-Type: response\r\n\r\n";
  // 70000 bytes in one field exceed the bound of 64 KiB, which is 65536. The head never completes
  // within it, so the record's length is not known either.
  const std::string huge = "WARC/1.0\r\nX-Long: " + std::string(70000, 'x') + "\r\n\r\n";
  // The chunk claims ffff, that is 65535 bytes, but only the 7 bytes of "<title>" follow. The
  // record's own Content-Length is right, so the next record can still be found.
  const std::string lying = Response("http://l/", HttpResponse("ffff\r\n<title>",
                                                               "Content-Type: text/html\r\n"
                                                               "Transfer-Encoding: chunked\r\n"));
  const std::string not_a_number =
      Response("http://l/", HttpResponse("zz\r\n<title>",
                                         "Content-Type: text/html\r\n"
                                         "Transfer-Encoding: chunked\r\n"));
  const std::string bad_body = Response("http://g/", HttpResponse("not gzip at all",
                                                                  "Content-Type: text/html\r\n"
                                                                  "Content-Encoding: gzip\r\n"));
  const std::string unknown = Response(
      "http://g/", HttpResponse("xx", "Content-Type: text/html\r\nContent-Encoding: zstd\r\n"));
  // The same oversized field as in huge, but inside the HTTP message. The WARC head is intact here
  // and tells where the record ends, so even a plain archive goes on with the next one.
  const std::string long_http =
      Response("http://h/", HttpResponse(Page("H"), "X-Long: " + std::string(70000, 'x') + "\r\n"));
  struct Case {
    const char* name;
    std::string archive;
    std::vector<std::string> shown;  // with the failures, read on where that can be done
  };
  // What is broken decides where reading resumes. A bad payload costs only its own record, and in
  // gzip the next record of the same member follows with the same offset. A bad WARC head costs
  // the rest of the member: in the gzip row without a Content-Length, the good record behind it is
  // lost too. After "junk", the next member is found 4 bytes on.
  const Case cases[] = {
      {"plain, cut in a record",
       a + b.substr(0, 200),
       {"0 http://a/ 200 [A]", "failed " + sa + " record runs past the end of the archive"}},
      {"plain, cut in a head",
       a + b.substr(0, 30),
       {"0 http://a/ 200 [A]", "failed " + sa + " record runs past the end of the archive"}},
      {"plain, no record where one should begin",
       a + "garbage\r\n" + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " not a WARC record"}},
      {"plain, no Content-Length",
       a + no_length + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " no Content-Length"}},
      {"plain, a head of megabytes",
       a + huge + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " WARC header longer than 64 KiB"}},
      {"plain, a chunk size that lies, then the next record",
       a + lying + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " chunk size runs past the record",
        std::to_string(a.size() + lying.size()) + " http://b/ 200 [B]"}},
      {"plain, a chunk size that is no number",
       a + not_a_number + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " chunk size is not a number",
        std::to_string(a.size() + not_a_number.size()) + " http://b/ 200 [B]"}},
      {"plain, a gzip body that does not inflate",
       a + bad_body + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " gzip body does not inflate",
        std::to_string(a.size() + bad_body.size()) + " http://b/ 200 [B]"}},
      {"plain, a coding not known",
       a + unknown + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " Content-Encoding zstd not known",
        std::to_string(a.size() + unknown.size()) + " http://b/ 200 [B]"}},
      {"plain, an HTTP head past its bound",
       a + long_http + b,
       {"0 http://a/ 200 [A]", "failed " + sa + " HTTP header longer than 64 KiB",
        std::to_string(a.size() + long_http.size()) + " http://b/ 200 [B]"}},
      {"gzip, a body that does not inflate, then the next record of its member",
       za + Gzipped(bad_body + b) + zb,
       {"0 http://a/ 200 [A]", "failed " + sza + " gzip body does not inflate",
        sza + " http://b/ 200 [B]",
        std::to_string(za.size() + Gzipped(bad_body + b).size()) + " http://b/ 200 [B]"}},
      {"gzip, a member cut short",
       za + zb.substr(0, zb.size() / 2),
       {"0 http://a/ 200 [A]", "failed " + sza + " truncated gzip member"}},
      {"gzip, a member that does not inflate, then the next",
       za + corrupt + zb,
       {"0 http://a/ 200 [A]", "failed " + sza + " corrupt gzip member",
        std::to_string(za.size() + corrupt.size()) + " http://b/ 200 [B]"}},
      {"gzip, bytes that are no member, then a member",
       za + "junk" + zb,
       {"0 http://a/ 200 [A]", "failed " + sza + " corrupt gzip member",
        std::to_string(za.size() + 4) + " http://b/ 200 [B]"}},
      {"gzip, no Content-Length, then the next member",
       za + Gzipped(no_length + a) + zb,
       {"0 http://a/ 200 [A]", "failed " + sza + " no Content-Length",
        std::to_string(za.size() + Gzipped(no_length + a).size()) + " http://b/ 200 [B]"}},
      {"gzip, a head of megabytes, then the next member",
       za + Gzipped(huge) + zb,
       {"0 http://a/ 200 [A]", "failed " + sza + " WARC header longer than 64 KiB",
        std::to_string(za.size() + Gzipped(huge).size()) + " http://b/ 200 [B]"}},
      {"gzip, a member of something else first",
       Gzipped("plain text") + za,
       {"failed 0 not a WARC record",
        std::to_string(Gzipped("plain text").size()) + " http://a/ 200 [A]"}},
      {"gzip, a record that runs past its member and the archive",
       Gzipped(a.substr(0, 150)),
       {"failed 0 record runs past the end of the archive"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const ReadOutcome outcome = ReadInPiecesAlike(row.archive, TitleRule::kAsBrowserShows, true);
    EXPECT_EQ(outcome.records, row.shown);
    // A failure not got over ends the reading.
    ArchiveInMemory file(row.archive);
    ArchiveReader reader(file, file.First(), TitleRule::kAsBrowserShows);
    ArchiveRecord record;
    ArchiveReader::Step step;
    // This second reading never calls Resynchronize. Each row holds at least one failure, so the
    // loop has to stop at kFailed and not at the end.
    while ((step = reader.Next(record)) == ArchiveReader::Step::kRecord) {
    }
    EXPECT_EQ(step, ArchiveReader::Step::kFailed);
    // Calling Next again after a failure gives kEnd and does not repeat the failure, so a caller
    // that simply keeps calling comes to a stop.
    EXPECT_EQ(reader.Next(record), ArchiveReader::Step::kEnd);
  }
}

TEST(ArchiveReader, AFailedReadIsShownWithItsError) {
  const std::string a = Response("http://a/", HttpResponse(Page("A")));
  // Both archives hold one whole record and the start of a second, 100 plain bytes or 20
  // compressed ones. The first must still be delivered before the error shows.
  for (const std::string& archive : {a + a.substr(0, 100), Gzipped(a) + Gzipped(a).substr(0, 20)}) {
    ArchiveInMemory file(archive);
    // Without this, the same cut would be reported as a record past the end or a truncated member.
    // With it, the failure has to carry the system's error number, so that a bad read is not taken
    // for a bad archive.
    file.FailAtEnd(EIO);
    ArchiveReader reader(file, file.First(), TitleRule::kAsBrowserShows);
    ArchiveRecord record;
    EXPECT_EQ(reader.Next(record), ArchiveReader::Step::kRecord);
    EXPECT_EQ(reader.Next(record), ArchiveReader::Step::kFailed);
    EXPECT_EQ(reader.LastFailure().error, EIO);
    // Searching backwards from position 0 can match only there, so this tests for the prefix and
    // leaves the error text after it open.
    EXPECT_EQ(reader.LastFailure().what.rfind("read error: ", 0), 0u) << reader.LastFailure().what;
    // A read error is final for both kinds of archive, even for gzip, where a corrupt member can
    // be got over.
    EXPECT_FALSE(reader.Resynchronize());
  }
}

TEST(StartsLikeArchive, PlainGzipAndOthers) {
  const std::string record = Response("http://a/", HttpResponse(Page("A")));
  struct Case {
    const char* name;
    std::string bytes;
    bool archive;
  };
  // The version line alone is enough for a plain archive, but only for version 1. For gzip the
  // content decides: a compressed page is refused, and so are three bytes of gzip header, which
  // hold no content to look at.
  const Case cases[] = {
      {"plain 1.0", record, true},
      {"plain 1.1", "WARC/1.1\r\n", true},
      {"gzip member of a record", Gzipped(record), true},
      {"the first 4 KiB of a large member",
       Gzipped(record + std::string(100000, 'x')).substr(0, 4096), true},
      {"HTML", Page("A"), false},
      {"gzip of something else", Gzipped(Page("A")), false},
      {"WARC/2", "WARC/2.0\r\n", false},
      {"short", "WARC/", false},
      {"empty", "", false},
      {"a gzip magic alone", "\x1F\x8B\x08", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StartsLikeArchive(row.bytes), row.archive);
  }
}

}  // namespace
}  // namespace htmltitles
