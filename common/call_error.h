// A refusal or failure that ends a module call with a message. The text is
// held in the object itself, so reporting it needs no memory of its own.
#pragma once

#include <cstdarg>
#include <cstdio>

// Lets GCC and Clang check each message's arguments against its format
// (MinGW's own printf rules where its runtime formats the text).
#if defined(__MINGW32__)
#define RAYFOLD_PRINTF_FORMAT(format_at, first_argument_at) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, format_at, first_argument_at)))
#elif defined(__GNUC__)
#define RAYFOLD_PRINTF_FORMAT(format_at, first_argument_at) \
    __attribute__((format(printf, format_at, first_argument_at)))
#else
#define RAYFOLD_PRINTF_FORMAT(format_at, first_argument_at)
#endif

namespace rayfold {

class call_error {
public:
    explicit call_error(const char* format, ...) RAYFOLD_PRINTF_FORMAT(2, 3) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text_, sizeof text_, format, args);
        va_end(args);
    }
    const char* text() const { return text_; }

private:
    char text_[320];
};

}  // namespace rayfold
