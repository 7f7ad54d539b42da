#include "app/app_exception.h"

#include <string_view>

#include "app/message_dialogs.h"
#include "browse/error_boundary.h"
#include "util/errors.h"

namespace orvel::app {

std::optional<std::string> AppExceptionText(const std::exception& exception) {
    const std::string_view message = exception.what();
    if (message == "Grid index out of range" || message == EAbort::kMessage) return std::nullopt;

    std::string text;
    bool hint = true;
    if (message.substr(0, 13) == "Key violation") {
        text = "Você está tentando cadastrar um item com um código chave já existente! "
               "Informe um novo código ou abandone a operação.";
        hint = false;
    } else if (message.find("Invalid input value") != std::string_view::npos) {
        text = "Conteúdo inválido!";
    } else if (message.find("is not a valid date") != std::string_view::npos) {
        text = "Data inválida!";
    } else if (message.find("is not a valid time") != std::string_view::npos) {
        text = "Hora inválida!";
    } else {
        text = message;
        hint = dynamic_cast<const EValidateError*>(&exception) != nullptr;
    }
    if (hint) text += "\r\nCorrija ou pressione ESC para cancelar.";
    if (text.empty()) return std::nullopt;
    return text;
}

void HandleAppException(QObject*, const std::exception& exception) {
    if (auto text = AppExceptionText(exception)) ShowErrorBox(QString::fromStdString(*text));
}

OrvelApplication::OrvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    browse::SetErrorHandler(&HandleAppException);
}

bool OrvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& exception) {
        // A handler that is not guarded: Qt's clean-ups on the way were
        // skipped. Say so, for whoever runs the program from a terminal.
        qWarning("Orvel: an error passed through Qt's event handling: %s", exception.what());
        HandleAppException(receiver, exception);
    } catch (...) {
        qWarning("Orvel: an unknown error passed through Qt's event handling");
        HandleAppException(receiver, Error("Erro desconhecido."));
    }
    return false;
}

}  // namespace orvel::app
