#pragma once
#include <QString>
#include <QVariant>
#include <string>

#include "reports/extenso.h"
#include "reports/report_component.h"
#include "reports/report_data.h"
#include "store/company_store.h"

// The report data modules: everything the program gives report templates.

namespace orvel::reports {

// The reusable base: the report component and its designer, the amount in
// words, and ten script functions. Where the settings file and the template
// folders are is left to the descendant.
class TDmCustomRelatorio3 {
public:
    TDmCustomRelatorio3();
    virtual ~TDmCustomRelatorio3();
    TDmCustomRelatorio3(const TDmCustomRelatorio3&) = delete;
    TDmCustomRelatorio3& operator=(const TDmCustomRelatorio3&) = delete;

    // The settings file the persistence functions read and write.
    virtual std::string SettingsFileName() const = 0;
    // The designer's template folder.
    virtual std::string TemplatesFolder() const = 0;
    // The folder of the report templates.
    virtual std::string ReportsFolder() const = 0;
    // Where the person's new and changed reports go when the reports folder
    // is read-only; empty (the default) when they are saved there.
    virtual std::string UserReportsFolder() const { return {}; }

    // The engine's hooks: ApplicationTitle (ignoring case) is the program's
    // title; the functions are dispatched by name ignoring case; other names
    // are left alone.
    virtual void frRelatorioGetValue(const QString& name, QVariant& value);
    virtual void frRelatorioUserFunction(const QString& name, const QVariantList& arguments, QVariant& result);

    ReportComponent frRelatorio;
    ReportDesigner frDesigner1;
    TLXExtenso LXExtenso1;
    // The program's title; empty: the application's name.
    QString applicationTitle;

protected:
    // The designer's open, save and template folders from the virtual
    // folders: run by the most derived constructor, once they answer.
    void SetDesignerFolders();
};

// The program's module: the program's own folders and settings file, the
// chart as the grid shows it (dstPlano), the open company (dstEmpresa, with
// the CNPJ its settings file may hold), and FormatarClassificacao.
class TDmRelatorio : public TDmCustomRelatorio3 {
public:
    explicit TDmRelatorio(store::CompanyStore& store);
    ~TDmRelatorio() override;

    std::string SettingsFileName() const override;  // "Orvel.ini"
    std::string TemplatesFolder() const override;   // <program folder>Relatorios/Modelos
    std::string ReportsFolder() const override;     // <program folder>Relatorios
    // <writable program folder>Relatorios when that is not the reports
    // folder (an installed program), else empty.
    std::string UserReportsFolder() const override;

    void frRelatorioUserFunction(const QString& name, const QVariantList& arguments, QVariant& result) override;

    StoreReportDataSet dstPlano;
    StoreReportDataSet dstEmpresa;

private:
    store::CompanyStore& store_;
};

}  // namespace orvel::reports
