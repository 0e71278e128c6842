#pragma once
// Runs a test's file work (walks, searches) on a pool of a chosen number of threads, and puts the
// default pool back when the guard goes.

#include <cstddef>

#include "base/work_pool.hpp"

namespace testing_support {

class ScopedFilePoolSize {
public:
    explicit ScopedFilePoolSize(std::size_t threads) { vantorel_core::set_file_pool_size(threads); }
    ~ScopedFilePoolSize() { vantorel_core::set_file_pool_size(0); }
    ScopedFilePoolSize(const ScopedFilePoolSize&) = delete;
    ScopedFilePoolSize& operator=(const ScopedFilePoolSize&) = delete;
};

}  // namespace testing_support
