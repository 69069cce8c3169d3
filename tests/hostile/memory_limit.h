// RAYFOLD_MEMORY_LIMIT for the hostile tests: 1 GiB for the whole run
// (memory_limit.cpp), another value for one scope.
#pragma once

#include <string>

namespace hostile {

inline constexpr const char* run_memory_limit = "1";  // GiB

class memory_limit {
public:
    explicit memory_limit(const std::string& gib);  // "" unsets it
    explicit memory_limit(double bytes);
    ~memory_limit();
    memory_limit(const memory_limit&) = delete;
    memory_limit& operator=(const memory_limit&) = delete;

private:
    void set(const std::string& gib);
    std::string previous_;
    bool had_previous_ = false;
};

}  // namespace hostile
