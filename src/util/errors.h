#pragma once
#include <stdexcept>
#include <string>

namespace orvel {

// Every failure the user may see is an exception carrying the message to show.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Validation errors of the chart rules: the application handler adds the
// line "Corrija ou pressione ESC para cancelar." to them.
class EValidateError : public Error {
public:
    using Error::Error;
};

// The platform's conversion error ("'%s' is not a valid integer value").
class EConvertError : public Error {
public:
    using Error::Error;
};

// The silent abort: ends an operation without any message.
class EAbort : public Error {
public:
    EAbort() : Error(kMessage) {}
    static constexpr const char* kMessage = "Abortar";
};

[[noreturn]] inline void Abort() { throw EAbort(); }

inline bool IsSilentAbort(const std::exception& e) { return std::string(e.what()) == EAbort::kMessage; }

}  // namespace orvel
