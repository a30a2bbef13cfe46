// Whether this build runs under AddressSanitizer, whose heap figures and shadow memory make
// some checks meaningless (heap in use, address-space limits, impossible allocations), and
// under UBSan's check of dynamic types, which needs descriptors of its own.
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

// UBSan's check of dynamic types looks at memory through a pipe it opens: where descriptors
// run out, it takes types that are fine for wrong ones. The build says whether it checks
// them (HTMLTITLES_CHECKS_DYNAMIC_TYPES).
#if defined(HTMLTITLES_CHECKS_DYNAMIC_TYPES)
inline constexpr bool kDynamicTypeChecks = true;
#else
inline constexpr bool kDynamicTypeChecks = false;
#endif

}  // namespace htmltitles::test
