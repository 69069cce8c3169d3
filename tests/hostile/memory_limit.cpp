#include "memory_limit.h"

#include "environment.h"

#include <cstdio>
#include <cstdlib>

namespace hostile {
namespace {

bool set_limit_variable(const std::string& gib) { return testing_support::set_environment("RAYFOLD_MEMORY_LIMIT", gib); }

// Set before any test runs: no row may plan for the machine's own memory.
const bool run_limited = set_limit_variable(run_memory_limit);

}  // namespace

memory_limit::memory_limit(const std::string& gib) {
    if (const char* p = std::getenv("RAYFOLD_MEMORY_LIMIT")) previous_ = p, had_previous_ = true;
    set(gib);
}

memory_limit::memory_limit(double bytes) : memory_limit(std::string()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", bytes / (1024.0 * 1024.0 * 1024.0));
    set(text);
}

memory_limit::~memory_limit() { set(had_previous_ ? previous_ : std::string()); }

void memory_limit::set(const std::string& gib) { set_limit_variable(gib); }

}  // namespace hostile
