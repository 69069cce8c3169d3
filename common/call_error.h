// A refusal or failure that ends a module call with a message. The text is
// held in the object itself, so reporting it needs no memory of its own.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace rayfold {

class call_error {
public:
    explicit call_error(const char* format, ...) __attribute__((format(printf, 2, 3))) {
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
