#pragma once
#include <exception>
#include <type_traits>
#include <utility>

class QObject;

namespace orvel::browse {

// The boundary between Qt and our code. Our errors are C++ exceptions, and
// the distribution's Qt libraries are not built to let exceptions pass
// through their frames (their clean-ups would be skipped), so every slot,
// action handler and event override that can raise runs its body through
// Guarded: an error never leaves it; it goes to the installed error handler
// (the application's HandleAppException).

using ErrorHandler = void (*)(QObject* sender, const std::exception& error);

// Installs the handler every guarded error goes to (null: the errors are
// written to standard error). Answers the previous one.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// Hands an error to the installed handler; never throws.
void ReportError(QObject* sender, const std::exception& error) noexcept;
// The same for an error that is not a std::exception.
void ReportUnknownError(QObject* sender) noexcept;

// Runs body; an error it raises goes to the error handler. Answers whether
// the body ended normally.
template <class Body>
bool Guarded(QObject* sender, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& error) {
        ReportError(sender, error);
    } catch (...) {
        ReportUnknownError(sender);
    }
    return false;
}

// A slot for QObject::connect that runs body through Guarded, passing on the
// signal's arguments when body takes them: connect(button,
// &QPushButton::clicked, this, GuardedSlot(this, [this] { ... }));
template <class Body>
auto GuardedSlot(QObject* sender, Body body) {
    return [sender, body = std::move(body)](auto&&... args) mutable {
        Guarded(sender, [&] {
            if constexpr (std::is_invocable_v<Body&, decltype(args)...>) {
                body(std::forward<decltype(args)>(args)...);
            } else {
                body();
            }
        });
    };
}

}  // namespace orvel::browse
