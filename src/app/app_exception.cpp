#include "app/app_exception.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <string_view>

#include "app/message_dialogs.h"
#include "browse/error_boundary.h"
#include "util/errors.h"

namespace orvel::app {

namespace {
// The field named by the table engine's "Field 'X' must have a value".
std::optional<std::string> RequiredFieldOf(std::string_view message) {
    constexpr std::string_view prefix = "Field '";
    constexpr std::string_view suffix = "' must have a value";
    if (message.size() <= prefix.size() + suffix.size() || !message.starts_with(prefix) || !message.ends_with(suffix))
        return std::nullopt;
    return std::string(message.substr(prefix.size(), message.size() - prefix.size() - suffix.size()));
}
}  // namespace

std::optional<std::string> AppExceptionText(const std::exception& exception) {
    const std::string_view message = exception.what();
    if (message == "Grid index out of range" || message == EAbort::kMessage) return std::nullopt;

    std::string text;
    bool hint = true;
    if (message.substr(0, 13) == "Key violation") {
        text = "Você está tentando cadastrar um item com um código chave já existente! "
               "Informe um novo código ou abandone a operação.";
        hint = false;
    } else if (auto field = RequiredFieldOf(message)) {
        text = "O campo \"" + *field + "\" precisa ser preenchido.";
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
    // Every window of the program carries its icon.
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvel.png")));
    // The program speaks Portuguese; Qt's own dialogs (files, colours,
    // fonts, printing) and buttons follow when Qt's translations are there.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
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
