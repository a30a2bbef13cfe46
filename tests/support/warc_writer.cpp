/*
 * Builds archive bytes from the inside out: a page becomes an HTTP response, the response becomes
 * the block of a record, and the resulting bytes can be packed as a gzip member. Each step returns
 * a new string, so tests can join records or members by appending them.
 */
#include "tests/support/warc_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace htmltitles::test {

std::string WarcRecordBytes(const WarcRecord& record) {
  std::string bytes = record.version + "\r\n";
  bytes += "WARC-Type: " + record.type + "\r\n";
  if (!record.uri.empty()) {
    bytes += "WARC-Target-URI: " + record.uri + "\r\n";
  }
  bytes += "WARC-Date: " + record.date + "\r\n";
  bytes += "WARC-Record-ID: " + record.id + "\r\n";
  bytes += "Content-Type: " + record.content_type + "\r\n";
  // The length counts the block alone, without the two CRLF appended after it.
  bytes += "Content-Length: " + std::to_string(record.block.size()) + "\r\n\r\n";
  bytes += record.block;
  bytes += "\r\n\r\n";
  return bytes;
}

std::string HttpResponse(int status, std::string_view header_lines, std::string_view body) {
  std::string response = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Other");
  response += "\r\n";
  response += header_lines;
  response += "\r\n";
  response += body;
  return response;
}

std::string HtmlResponseRecord(std::string_view uri, std::string_view page, int status) {
  WarcRecord record;
  record.uri = uri;
  // Two lengths are nested here: this one counts the page, the record's own counts the whole
  // response.
  record.block = HttpResponse(
      status, "Content-Type: text/html\r\nContent-Length: " + std::to_string(page.size()) + "\r\n",
      page);
  return WarcRecordBytes(record);
}

std::string GzipMember(std::string_view bytes) {
  z_stream stream{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The output must fit at once, because deflate is called a single time with Z_FINISH; any other
  // result than Z_STREAM_END throws.
  std::string member(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(member.data());
  stream.avail_out = static_cast<uInt>(member.size());
  const int result = deflate(&stream, Z_FINISH);
  // The size is read and the stream released before the result is judged, so the throw below leaks
  // nothing.
  member.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("deflate");
  }
  return member;
}

}  // namespace htmltitles::test
