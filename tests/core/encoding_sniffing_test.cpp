// The encoding a page is decoded with when no server names one: byte order mark, a meta
// element among the first 1,024 bytes as the HTML standard's prescan finds it, else UTF-8
// where the bytes are valid UTF-8, else windows-1252.
#include "core/decode/encoding_sniffing.h"

#include <gtest/gtest.h>

#include <string>

namespace htmltitles {
namespace {

// Checks the choice of a page's encoding in three layers: turning a label into an encoding name,
// finding a declaration in a meta element, and ranking that against a byte order mark, a transport
// charset and the bytes themselves. The first two layers answer with an optional that is empty
// when nothing is recognised. SniffEncoding ends with a name in the rows here even when nothing is
// declared, together with the number of bytes the mark takes up.
TEST(EncodingForLabel, FollowsTheEncodingStandardsTable) {
  struct Case {
    std::string_view label;
    std::optional<std::string_view> encoding;
  };
  // Surrounding whitespace and letter case do not matter, but the rest of the label must match in
  // full: utf-8x is unknown although it starts with a known label. Several labels lead to one
  // name, so the result can differ from what the page wrote, as iso-8859-1 gives windows-1252.
  const Case cases[] = {
      {"utf-8", "UTF-8"},
      {" \tUTF8\n", "UTF-8"},
      {"iso-8859-1", "windows-1252"},
      {"Latin1", "windows-1252"},
      {"us-ascii", "windows-1252"},
      {"euc-kr", "EUC-KR"},
      {"ks_c_5601-1987", "EUC-KR"},
      {"shift_jis", "Shift_JIS"},
      {"gb2312", "GBK"},
      {"iso-2022-kr", "replacement"},
      {"utf-16", "UTF-16LE"},
      {"iso-8859-8-i", "ISO-8859-8-I"},
      {"x-user-defined", "x-user-defined"},
      {"utf-7", std::nullopt},
      {"", std::nullopt},
      {"utf-8x", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(EncodingForLabel(row.label), row.encoding);
  }
}

TEST(PrescanEncoding, FindsWhatAMetaElementDeclares) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string_view> encoding;
  };
  // A second charset attribute in the same element is dropped, so bogus is the value that counts
  // and nothing is found, whereas an unknown label in one element lets the search go on to the
  // next element. In the limit row 1,024 blanks fill offsets 0 to 1023, so the element starts at
  // the first byte outside the window.
  const Case cases[] = {
      {"charset", "<html><head><meta charset=\"euc-kr\">", "EUC-KR"},
      {"unquoted, upper case", "<META CHARSET=KOI8-R>", "KOI8-R"},
      {"single quotes, slash after the name", "<meta/charset='windows-1251'/>", "windows-1251"},
      {"a label that stands for another encoding", "<meta charset=iso-8859-1>", "windows-1252"},
      {"http-equiv and content",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">", "Shift_JIS"},
      {"content before http-equiv",
       "<meta content='text/html;charset= \"gbk\"' http-equiv=content-type>", "GBK"},
      {"content without http-equiv", "<meta content=\"text/html; charset=koi8-r\">", std::nullopt},
      {"http-equiv of another kind",
       "<meta http-equiv=refresh content=\"text/html; charset=koi8-r\">", std::nullopt},
      {"the first of two meta elements that count",
       "<meta name=x><meta charset=big5><meta charset=koi8-r>", "Big5"},
      {"an unknown label, then a known one", "<meta charset=bogus><meta charset=koi8-r>", "KOI8-R"},
      {"a repeated attribute counts once", "<meta charset=bogus charset=koi8-r>", std::nullopt},
      {"a declared UTF-16 is UTF-8", "<meta charset=utf-16le>", "UTF-8"},
      {"x-user-defined is windows-1252", "<meta charset=x-user-defined>", "windows-1252"},
      {"inside a comment", "<!-- <meta charset=koi8-r> -->", std::nullopt},
      {"after the shortest comment", "<!--><meta charset=koi8-r>", "KOI8-R"},
      {"inside another tag's attribute", "<div title=\"<meta charset=koi8-r>\">", std::nullopt},
      {"after a processing instruction and a doctype",
       "<?xml version=\"1.0\"?><!DOCTYPE html><meta charset=koi8-r>", "KOI8-R"},
      {"past the first 1,024 bytes", std::string(1024, ' ') + "<meta charset=koi8-r>",
       std::nullopt},
      {"ending inside the value", "<meta charset=\"koi8-r", std::nullopt},
      {"metadata is not meta", "<metadata charset=koi8-r>", std::nullopt},
      {"nothing declared", "<title>Plain</title>", std::nullopt},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PrescanEncoding(row.bytes), row.encoding);
  }
}

TEST(SniffEncoding, ByteOrderMarkThenDeclarationThenTheBytesThemselves) {
  struct Case {
    const char* name;
    std::string head;
    std::string_view encoding;
    std::size_t mark_bytes;
  };
  // C3 at the very end may be the start of a character that the read cut off, so the bytes still
  // pass as UTF-8; E9 followed by an end tag cannot be one. UTF-16 without a mark passes too,
  // since ASCII letters and NULs are valid UTF-8.
  const Case cases[] = {
      {"UTF-8 mark over a declaration", "\xEF\xBB\xBF<meta charset=koi8-r>", "UTF-8", 3},
      {"UTF-16LE mark", "\xFF\xFE<\0t\0", "UTF-16LE", 2},
      {"UTF-16BE mark", "\xFE\xFF\0<\0t", "UTF-16BE", 2},
      {"declaration", "<meta charset=euc-kr><title>\xC7\xD1</title>", "EUC-KR", 0},
      {"valid UTF-8", "<title>caf\xC3\xA9</title>", "UTF-8", 0},
      {"ASCII", "<title>plain</title>", "UTF-8", 0},
      {"a sequence cut off by the end of the read", "<title>caf\xC3", "UTF-8", 0},
      {"invalid UTF-8", "<title>caf\xE9</title>", "windows-1252", 0},
      {"an encoded surrogate", "<title>\xED\xA0\x80</title>", "windows-1252", 0},
      {"an overlong form", "<title>\xC0\xAF</title>", "windows-1252", 0},
      {"UTF-16 without a mark", std::string("<\0t\0i\0t\0", 8), "UTF-8", 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const SniffedEncoding sniffed = SniffEncoding(row.head);
    EXPECT_EQ(sniffed.encoding, row.encoding);
    EXPECT_EQ(sniffed.mark_bytes, row.mark_bytes);
  }
}

// The transport's charset comes after a byte order mark and before the page's declaration.
TEST(SniffEncoding, TransportBetweenMarkAndDeclaration) {
  // This name wins over a euc-kr declaration and over bytes that are valid UTF-8, and loses to the
  // three mark bytes EF BB BF.
  const std::string_view koi = "KOI8-R";
  EXPECT_EQ(SniffEncoding("<meta charset=euc-kr><title>x</title>", koi).encoding, "KOI8-R");
  EXPECT_EQ(SniffEncoding("<title>caf\xC3\xA9</title>", koi).encoding, "KOI8-R");
  const SniffedEncoding marked = SniffEncoding("\xEF\xBB\xBF<title>x</title>", koi);
  EXPECT_EQ(marked.encoding, "UTF-8");
  EXPECT_EQ(marked.mark_bytes, 3u);
  EXPECT_EQ(SniffEncoding("<meta charset=euc-kr>", std::nullopt).encoding, "EUC-KR");
}

}  // namespace
}  // namespace htmltitles
