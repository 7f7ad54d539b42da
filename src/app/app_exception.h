#pragma once
#include <QApplication>
#include <exception>
#include <optional>
#include <string>

namespace orvel::app {

// The text the application's handler shows for an error that nobody caught,
// or nothing for the silent ones ("Abortar", "Grid index out of range"). The
// table engine's English messages become Portuguese, and validation errors
// (EValidateError and the translated required-field, invalid-input, date and
// time messages) get the line "Corrija ou pressione ESC para cancelar."
// after a "\r\n".
std::optional<std::string> AppExceptionText(const std::exception& exception);

// The one place every uncaught error reaches: shows AppExceptionText in the
// error box. sender is the object whose event raised the error (may be null).
void HandleAppException(QObject* sender, const std::exception& exception);

// The application object. It gives every window the program's icon and
// installs HandleAppException as the handler of
// the errors caught at the boundary with Qt (browse/error_boundary.h); an
// exception that still reaches Qt's event dispatch is caught here as a last
// net instead of ending the program.
class OrvelApplication : public QApplication {
    Q_OBJECT
public:
    OrvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orvel::app
