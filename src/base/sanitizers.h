// Whether this build runs under a sanitizer, as GCC and Clang each tell it:
// KVX_THREAD_SANITIZER and KVX_ADDRESS_SANITIZER are 1 or 0.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define KVX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KVX_THREAD_SANITIZER 1
#endif
#endif
#if !defined(KVX_THREAD_SANITIZER)
#define KVX_THREAD_SANITIZER 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#define KVX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVX_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(KVX_ADDRESS_SANITIZER)
#define KVX_ADDRESS_SANITIZER 0
#endif
