/*
 * Connects the report engine to the program. The base constructor hooks the engine's value and
 * function callbacks, declares the ApplicationTitle variable and ten script functions, and answers
 * them in frRelatorioUserFunction by calling helpers with arguments taken by position. The derived
 * module adds the chart and company data sets, a computed CNPJ field and FormatarClassificacao.
 * The designer folders come from virtual overrides, so SetDesignerFolders runs from the derived
 * constructor and not from the base one.
 */
#include "reports/dm_relatorio.h"

#include <QCoreApplication>

#include "reports/report_functions.h"
#include "store/company_settings.h"
#include "util/inifile.h"
#include "util/text.h"

namespace orvel::reports {

namespace {

// A missing argument reads as an empty string rather than indexing past the list, so LoadParam
// called with only ParamName gets "" as its default.
QVariant Arg(const QVariantList& arguments, int index) {
    return index < arguments.size() ? arguments[index] : QVariant(QString());
}

// The argument as text, converted by ArgumentText; a missing one goes through Arg's empty string.
std::string TextArg(const QVariantList& arguments, int index) { return ArgumentText(Arg(arguments, index)); }

QString Qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ------------------------------------------------------------------ base

TDmCustomRelatorio3::TDmCustomRelatorio3() {
    // The lambdas call through this, so once construction is over a hook reaches the most derived
    // override, such as TDmRelatorio's FormatarClassificacao branch.
    frRelatorio.OnGetValue = [this](const QString& name, QVariant& value) { frRelatorioGetValue(name, value); };
    frRelatorio.OnUserFunction = [this](const QString& name, const QVariantList& arguments, QVariant& result) {
        frRelatorioUserFunction(name, arguments, result);
    };
    // Declared here so templates can name it; frRelatorioGetValue supplies its value each time it
    // is asked for.
    frRelatorio.AddVariable(QStringLiteral("ApplicationTitle"));

    // Each entry holds the declaration the designer shows, a category and a description. The names
    // declared here must match the upper-case names tested in frRelatorioUserFunction, or a call
    // leaves result as the engine passed it.
    const struct {
        const char* declaration;
        const char* category;
        const char* description;
    } functions[] = {
        {"function LoadParam(ParamName, DefaultValue: string): string", "Persistência",
         "Carrega o valor do parâmetro <ParamName>."},
        {"procedure SaveParam(ParamName, Value: string)", "Persistência", "Salva o valor <Value> do parâmetro <ParamName>."},
        {"function FormatarRegistro(Cpf_Cnpj: string; Tipo: Integer): string", "ctFormat",
         "Formata o valor passado em <Cpf_Cnpj> considerando que <Tipo> 0 = CPF e 1 = CNPJ."},
        {"function StringReplaceAll(Texto, Procurar, Substituir: string): string", "ctString",
         "Retorna o <Texto> com todas as ocorrências de <Procurar> substituídas por <Substituir>."},
        {"function GetValoresMapaBits(Value, MaxValue: Integer): string", "SQL",
         "Retorna uma string contendo os valores correspondentes a <Value> em um mapa de bits de tamanho <MaxValue> "
         "para utilizar em uma cláusula IN."},
        {"function GetIniValue(Section, ParamName, DefaultValue: string): string", "Persistência",
         "Obtém o valor de um parâmetro <ParamName> de uma seção <Section> do arquivo de configurações do aplicativo."},
        {"procedure SetIniValue(Section, ParamName, Value: string)", "Persistência",
         "Salva o valor <Value> do parâmetro <ParamName> da seção <Section> no arquivo de configurações do aplicativo."},
        {"function ValorExtenso(Value: Currency): string", "ctFormat", "Retorna a descrição por extenso do valor <Value>."},
        {"function RemoverAcentos(Value: string): string", "ctString", "Retorna a string <Value> sem acentos."},
        {"function IncMonth(DateTime: TDateTime; NumberOfMonths: Integer): TDateTime", "ctDate",
         "Retorna <DateTime> com o mês incrementado em <NumberOfMonths>."},
    };
    // Converted from UTF-8 because the descriptions hold accented characters.
    for (const auto& function : functions)
        frRelatorio.AddFunction(QString::fromUtf8(function.declaration), QString::fromUtf8(function.category),
                                QString::fromUtf8(function.description));
}

TDmCustomRelatorio3::~TDmCustomRelatorio3() = default;

// All four paths come from virtual overrides. UserReportsFolder may be empty, and then userFolder
// is set to empty.
void TDmCustomRelatorio3::SetDesignerFolders() {
    frDesigner1.openFolder = Qs(ReportsFolder());
    frDesigner1.saveFolder = Qs(ReportsFolder());
    frDesigner1.templateFolder = Qs(TemplatesFolder());
    frDesigner1.userFolder = Qs(UserReportsFolder());
}

// Any other name leaves value untouched. For example, "applicationtitle" with applicationTitle
// empty gives QCoreApplication::applicationName().
void TDmCustomRelatorio3::frRelatorioGetValue(const QString& name, QVariant& value) {
    if (name.compare(QLatin1String("ApplicationTitle"), Qt::CaseInsensitive) == 0)
        value = applicationTitle.isEmpty() ? QCoreApplication::applicationName() : applicationTitle;
}

// The name is compared after toUpper, so "loadparam" and "LoadParam" take the same branch. An
// unknown name leaves result unchanged, which lets an override call this first and then test its
// own names.
void TDmCustomRelatorio3::frRelatorioUserFunction(const QString& name, const QVariantList& arguments,
                                                  QVariant& result) {
    const QString upper = name.toUpper();
    // The report's stored name is passed to LoadParam and SaveParam along with the settings file.
    // GetIniValue and SetIniValue take their section from the script instead.
    const std::string reportName = frRelatorio.StoredName().toStdString();
    if (upper == QLatin1String("LOADPARAM")) {
        result = Qs(LoadParam(SettingsFileName(), reportName, TextArg(arguments, 0), TextArg(arguments, 1)));
    } else if (upper == QLatin1String("SAVEPARAM")) {
        // A procedure, so result is not set.
        SaveParam(SettingsFileName(), reportName, TextArg(arguments, 0), TextArg(arguments, 1));
    } else if (upper == QLatin1String("FORMATARREGISTRO")) {
        // Tipo goes through ArgumentInteger; its declared meaning is 0 for CPF and 1 for CNPJ.
        result = Qs(FormatarRegistro(TextArg(arguments, 0), ArgumentInteger(Arg(arguments, 1))));
    } else if (upper == QLatin1String("STRINGREPLACEALL")) {
        result = Qs(StringReplaceAll(TextArg(arguments, 0), TextArg(arguments, 1), TextArg(arguments, 2)));
    } else if (upper == QLatin1String("GETVALORESMAPABITS")) {
        result = Qs(GetValoresMapaBits(ArgumentInteger(Arg(arguments, 0)), ArgumentInteger(Arg(arguments, 1))));
    } else if (upper == QLatin1String("GETINIVALUE")) {
        result = Qs(GetIniValue(SettingsFileName(), TextArg(arguments, 0), TextArg(arguments, 1), TextArg(arguments, 2)));
    } else if (upper == QLatin1String("SETINIVALUE")) {
        SetIniValue(SettingsFileName(), TextArg(arguments, 0), TextArg(arguments, 1), TextArg(arguments, 2));
    } else if (upper == QLatin1String("VALOREXTENSO")) {
        // The module's own LXExtenso1 is handed to ValorExtenso along with the amount as a
        // floating value.
        result = Qs(ValorExtenso(LXExtenso1, ArgumentFloat(Arg(arguments, 0))));
    } else if (upper == QLatin1String("REMOVERACENTOS")) {
        result = Qs(RemoverAcentos(TextArg(arguments, 0)));
    } else if (upper == QLatin1String("INCMONTH")) {
        // The only branch that doesn't return text: result holds whatever IncMonth returns.
        result = IncMonth(ArgumentDate(Arg(arguments, 0)), ArgumentInteger(Arg(arguments, 1)));
    }
}

// ------------------------------------------------------------------ program

TDmRelatorio::TDmRelatorio(store::CompanyStore& store)
    : dstPlano(QStringLiteral("dstPlano"), store.tblPlano, StoreReportDataSet::Range::AllRecords),
      dstEmpresa(QStringLiteral("dstEmpresa"), store.tblEmpresa, StoreReportDataSet::Range::CurrentRecord),
      store_(store) {
    // Runs here because the folders come from this class's overrides, which answer only once this
    // constructor's body is running.
    SetDesignerFolders();
    // Declared only in the program's module; the override below dispatches it.
    frRelatorio.AddFunction(QStringLiteral("function FormatarClassificacao(Classificacao: string): string"),
                            QStringLiteral("ctFormat"),
                            QString::fromUtf8("Retorna o parâmetro <Classificacao> formatado de acordo com a máscara "
                                              "definada para o plano de contas selecionado."));
    // The company list has no CNPJ; a company's settings file may name it
    // ([Empresa] CNPJ), and reports print it under the company's name.
    dstEmpresa.AddExtraField(QStringLiteral("CNPJ"), [this] {
        // When no company folder is open the field is an empty string, and no settings file is
        // read.
        const std::string folder = store_.GetCompanyFolder();
        if (folder.empty()) return QVariant(QString());
        return QVariant(Qs(ReadIniString(nullptr, store::CompanySettingsFile(folder), "Empresa", "", "CNPJ")));
    });
    frRelatorio.AddDataSet(&dstPlano);
    frRelatorio.AddDataSet(&dstEmpresa);
}

TDmRelatorio::~TDmRelatorio() = default;

std::string TDmRelatorio::SettingsFileName() const { return store::kOrvelIni; }

std::string TDmRelatorio::TemplatesFolder() const { return store::ProgramDataFolder() + "Relatorios/Modelos"; }

std::string TDmRelatorio::ReportsFolder() const { return store::ProgramDataFolder() + "Relatorios"; }

// For example, if both program folders give the same path, both sides build the same "…Relatorios"
// and the result is empty, so reports are saved in the reports folder.
std::string TDmRelatorio::UserReportsFolder() const {
    const std::string folder = store::WritableProgramFolder() + "Relatorios";
    return folder == ReportsFolder() ? std::string() : folder;
}

// The base runs first and leaves result alone for FORMATARCLASSIFICACAO, since none of its
// branches match; this branch then sets it.
void TDmRelatorio::frRelatorioUserFunction(const QString& name, const QVariantList& arguments, QVariant& result) {
    TDmCustomRelatorio3::frRelatorioUserFunction(name, arguments, result);
    // The mask is read from the classification field at each call, so it follows the chart that is
    // open at that moment.
    if (name.toUpper() == QLatin1String("FORMATARCLASSIFICACAO"))
        result = Qs(FormatarClassificacao(store_.tblPlanoClassificacao->EditMask(), TextArg(arguments, 0)));
}

}  // namespace orvel::reports
