#pragma once
#include <string>
#include <vector>

#include "store/account_structure_field.h"
#include "store/database.h"
#include "store/dataset.h"

namespace orvel::store {

// The open company's tables: the database "LXC" on the company folder, the
// chart cursor the user sees (tblPlano), a second cursor on the chart for the
// rules' look-ups and writes (tblPlanoClone), the personal annotations
// (tblAuxiliar), and the in-memory company list (tblEmpresa). The main window
// owns one and wires its events.
class CompanyStore {
public:
    CompanyStore();
    ~CompanyStore();
    CompanyStore(const CompanyStore&) = delete;
    CompanyStore& operator=(const CompanyStore&) = delete;

    // Points LXC at a company folder and opens the chart (upgrading the
    // tables first); the folder in use is left connected; an empty folder
    // only closes the company's tables. A company whose tables another
    // program holds in a way the opening cannot share raises the store's
    // TableInUseError before the open company is closed; any other failure
    // leaves no company open.
    void SetCompanyFolder(const std::string& folder);
    std::string GetCompanyFolder() const { return conMaster.folder(); }

    // The annotations table is opened with the chart only while the
    // annotations page is shown. Showing the page opens it for the open chart;
    // hiding it leaves an open table open until the company is closed.
    bool AnnotationsShown() const { return annotationsShown_; }
    void SetAnnotationsShown(bool shown);

    // The company's masks on the classification fields.
    void SetClassificationMask(const std::string& mask);
    void SetPreviousClassificationMask(const std::string& mask);

    // Opens the company list (always empty at first) and appends one record
    // per company folder name, read from its settings file. Returns the
    // "PreencherSinteticasInexistentes" setting of the last one listed.
    bool FillCompanyList(const std::string& dataFolder, const std::vector<std::string>& codes);

    Database conMaster{"LXC"};
    DataSet tblPlano;
    DataSet tblPlanoClone;
    DataSet tblAuxiliar;
    DataSet tblEmpresa;

    IntegerField* tblPlanoCodigo;
    TLXAccountStructureField* tblPlanoClassificacao;
    StringField* tblPlanoClassificacaoSemMascara;
    StringField* tblPlanoNome;
    BooleanField* tblPlanoAnalitica;
    StringField* tblPlanoNatureza;
    TLXAccountStructureField* tblPlanoSintetica;
    StringField* tblPlanoSinteticaSemMascara;
    SmallintField* tblPlanoNivel;
    MemoField* tblPlanoFuncao;
    MemoField* tblPlanoFuncionamento;
    MemoField* tblPlanoObservacao;
    MemoField* tblPlanoFuncao2;
    MemoField* tblPlanoFuncionamento2;
    MemoField* tblPlanoObservacao2;
    MemoField* tblPlanoFuncao3;
    MemoField* tblPlanoFuncionamento3;
    MemoField* tblPlanoObservacao3;
    SmallintField* tblPlanoTipo;
    TLXAccountStructureField* tblPlanoClassAnterior;
    SmallintField* tblPlanoStatus;
    BooleanField* tblPlanoPossuiComentarios;
    BooleanField* tblPlanoPossuiInstrucoes;
    BooleanField* tblPlanoPossuiAnotacao;

    IntegerField* tblPlanoCloneCodigo;
    TLXAccountStructureField* tblPlanoCloneClassificacao;
    StringField* tblPlanoCloneNome;
    SmallintField* tblPlanoCloneNivel;
    BooleanField* tblPlanoCloneAnalitica;
    StringField* tblPlanoCloneNatureza;
    StringField* tblPlanoCloneSintetica;
    SmallintField* tblPlanoCloneStatus;

    // The nine comment memos, in the chart's column order.
    std::vector<MemoField*> CommentMemos() const;

private:
    // Raises TableInUseError when the company's chart, or its annotations
    // while they are shown, cannot be had as the opening needs them.
    void RefuseCompanyInUse(const std::string& folder);
    void CreateFields();
    void tblPlanoAfterOpen();
    void tblPlanoBeforeClose();
    void tblPlanoCalcFields();
    void tblEmpresaBeforeOpen();
    void tblEmpresaAfterClose();

    bool annotationsShown_ = true;
};

}  // namespace orvel::store
