// What every fuzz target uses to report a broken property: the message on standard error,
// then abort(), which libFuzzer takes as a crash and saves the input for. Unlike assert it
// stays in optimised builds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace htmltitles::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

// The bytes as a C string literal would write them, for messages about binary texts.
inline void PrintEscaped(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s \"", label);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", byte);
    }
  }
  std::fprintf(stderr, "\" (%zu bytes)\n", bytes.size());
}

}  // namespace htmltitles::fuzz

#define FUZZ_CHECK(condition)                                   \
  do {                                                          \
    if (!(condition)) {                                         \
      ::htmltitles::fuzz::Fail(#condition, __FILE__, __LINE__); \
    }                                                           \
  } while (false)
