#pragma once

// App's logic is built into libApp; symbols keep default visibility so the
// tools and test suites that link libApp reach them.
#define KESAPP3_CORE_EXPORT __attribute__((visibility("default")))
