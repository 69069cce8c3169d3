// Setting a variable of the process's environment from a test, where the
// modules' getenv reads it: "" removes it.
#pragma once

#include <cstdlib>
#include <string>

namespace testing_support {

inline bool set_environment(const char* name, const std::string& value) {
#if defined(_WIN32)
    return _putenv_s(name, value.c_str()) == 0;
#else
    return value.empty() ? unsetenv(name) == 0 : setenv(name, value.c_str(), 1) == 0;
#endif
}

}  // namespace testing_support
