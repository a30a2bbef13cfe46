// Web archives written for tests: WARC records as their writers frame them, HTTP responses
// for their blocks, and gzip members, which a .warc.gz is a series of.
#pragma once

#include <string>
#include <string_view>

namespace htmltitles::test {

struct WarcRecord {
  std::string type = "response";
  std::string uri;
  // The block: for a response, the HTTP response as received (HttpResponse).
  std::string block;
  std::string content_type = "application/http; msgtype=response";
  std::string version = "WARC/1.0";
  std::string id = "<urn:uuid:00000000-0000-0000-0000-000000000000>";
  std::string date = "2027-01-04T00:00:00Z";
};

// The record's header, its block and the two CRLF that end it.
std::string WarcRecordBytes(const WarcRecord& record);

// "HTTP/1.1 STATUS REASON", the header lines (each ending in CRLF), an empty line, the body.
std::string HttpResponse(int status, std::string_view header_lines, std::string_view body);

// A response record of an HTML page served as text/html.
std::string HtmlResponseRecord(std::string_view uri, std::string_view page, int status = 200);

// bytes as one gzip member.
std::string GzipMember(std::string_view bytes);

}  // namespace htmltitles::test
