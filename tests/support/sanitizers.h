// Whether this build runs under AddressSanitizer, whose heap figures and shadow memory make
// some checks meaningless (heap in use, address-space limits, impossible allocations).
#pragma once

namespace htmltitles::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace htmltitles::test
