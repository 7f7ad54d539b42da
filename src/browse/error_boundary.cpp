#include "browse/error_boundary.h"

#include <cstdio>

#include "util/errors.h"

namespace orvel::browse {

namespace {
ErrorHandler installedHandler = nullptr;
}  // namespace

ErrorHandler SetErrorHandler(ErrorHandler handler) {
    ErrorHandler previous = installedHandler;
    installedHandler = handler;
    return previous;
}

void ReportError(QObject* sender, const std::exception& error) noexcept {
    try {
        if (installedHandler) {
            installedHandler(sender, error);
        } else if (!IsSilentAbort(error)) {
            std::fprintf(stderr, "%s\n", error.what());
        }
    } catch (...) {
        // The handler itself failed (a dialog that could not be shown):
        // nothing more can be told, and nothing may escape into Qt.
    }
}

void ReportUnknownError(QObject* sender) noexcept {
    ReportError(sender, Error("Erro desconhecido."));
}

}  // namespace orvel::browse
