#pragma once
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace orvel {

using FormatArg = std::variant<long long, unsigned long long, double, std::string>;

// printf-like formatting with the conversions the program's messages use:
// %s %d %u %x %X %f %g %% with optional flags, width and precision.
// Arguments are converted to what the conversion asks (a number for %s is
// written in decimal). Too few arguments raise orvel::Error.
std::string FormatV(std::string_view format, const std::vector<FormatArg>& args);

namespace detail {
template <class T>
FormatArg ToFormatArg(T&& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        return static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<V>) {
        return static_cast<unsigned long long>(value);
    } else if constexpr (std::is_enum_v<V>) {
        return static_cast<long long>(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<double>(value);
    } else {
        return std::string(std::forward<T>(value));
    }
}
}  // namespace detail

template <class... Args>
std::string Format(std::string_view format, Args&&... args) {
    return FormatV(format, std::vector<FormatArg>{detail::ToFormatArg(std::forward<Args>(args))...});
}

}  // namespace orvel
