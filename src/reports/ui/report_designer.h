#pragma once
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <vector>

#include "reports/report_component.h"
#include "reports/ui/designer_document.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace orvel::reports {

class DesignSurface;
class DesignerProperties;
class ExpressionTree;

// An item offered for a new report: a blank report (no file) or a template
// of the templates folder.
struct NewReportItem {
    QString title;
    QString description;
    QString file;  // empty: a blank report
};

// The items for a new report: a blank report first, then the templates of
// the folder and of the person's own templates folder (whose copy takes the
// place of a template of the same file name), by title. A template that
// cannot be read is left out.
std::vector<NewReportItem> NewReportItems(const QString& templatesFolder, const QString& ownTemplatesFolder);

// The report designer: the report component's template edited on its page
// (bands, objects, a field and variable list to drag from, a property
// editor, the script with the events of bands and objects), every change
// undoable; new, open, save, save as and a preview of the report being
// designed. The designer's two restrictions turn off "Novo" (forbidCreate)
// and "Abrir" (forbidLoad). Closing with unsaved changes asks whether to
// save them; not saving them puts the report back as it was last saved or
// opened.
class TReportDesigner : public QDialog {
    Q_OBJECT
public:
    TReportDesigner(ReportComponent& report, ReportDesigner& designer, QWidget* parent = nullptr);
    ~TReportDesigner() override;

    DesignerDocument& Document() { return *document_; }

    // The commands of the menus, open to tests. Each answers whether it was
    // done (false: cancelled or refused).
    bool New();
    bool Open();
    bool Save();
    bool SaveAs();
    void Preview();
    // The syntax of the script and expressions; a problem is shown (in the
    // script at its line) and answered.
    bool CheckScript();
    // The event function `function` of the band or object named `owner`
    // (a new name when empty) is set and shown in the script, created when
    // missing.
    void EditEvent(QString function, const QString& owner);

    // Where the file goes ("Salvar como"; empty: cancelled), with a
    // suggested path.
    std::function<QString(const QString& suggested)> ChooseSaveFile;
    // The template to open (empty: cancelled), starting in a folder.
    std::function<QString(const QString& folder)> ChooseOpenFile;
    // The item for a new report: its index, or -1 when cancelled.
    std::function<int(const std::vector<NewReportItem>& items)> ChooseNewItem;
    // Save the changes? Yes, No or Cancel.
    std::function<QMessageBox::StandardButton(const QString& reportName)> AskSaveChanges;
    // Shows the report being designed.
    std::function<void(ReportComponent& report, QWidget* parent)> ShowPreview;

    DesignSurface* surface;
    DesignerProperties* properties;
    QTabWidget* tabs;  // the page and the script
    QPlainTextEdit* mmoScript;
    QTreeWidget* trvEvents;
    ExpressionTree* trvFields;
    ExpressionTree* trvVariables;
    QLabel* lblHelp;
    QLabel* lblStatus;
    QFontComboBox* cmbFontName;
    QComboBox* cmbFontSize;
    QComboBox* cmbZoom;

    QAction* actNew;
    QAction* actOpen;
    QAction* actSave;
    QAction* actSaveAs;
    QAction* actPreview;
    QAction* actClose;
    QAction* actUndo;
    QAction* actRedo;
    QAction* actCut;
    QAction* actCopy;
    QAction* actPaste;
    QAction* actDelete;
    QAction* actSelectAll;
    QAction* actCheckScript;
    QAction* actInsertText;
    QAction* actInsertLine;
    QAction* actInsertRectangle;
    QAction* actInsertPicture;
    QAction* actBandUp;
    QAction* actBandDown;
    QAction* actRemoveBand;
    QAction* actBold;
    QAction* actItalic;
    QAction* actUnderline;
    QAction* actAlignLeft;
    QAction* actAlignCenter;
    QAction* actAlignRight;
    QAction* actFontColour;
    std::vector<QAction*> bandActions;   // one per kind of band
    std::vector<QAction*> alignActions;  // one per AlignMode

    // Closing: unsaved changes are asked about first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    QWidget* CreateScriptPage();
    QWidget* CreatePalette();
    void UpdateState();
    void UpdateTitle();
    void RefreshScript();
    void RefreshEvents();
    void RefreshTextTools();
    void ShowStatus();
    void ChangeTexts(const QString& caption, const std::function<void(ReportObject&)>& change);
    void GoToScriptLine(int line);
    void InsertExpression(const QString& expression);
    // Unsaved changes: saved, given up (true), or kept (false: the caller
    // stops).
    bool ConfirmDiscard();
    // Changes given up on closing: the report back as last opened or saved.
    void RevertToSaved();
    bool SaveTo(QString file);
    void Opened();  // a report replaced the one designed
    QString ReportTitle() const;

    ReportComponent& report_;
    ReportDesigner& designer_;
    DesignerDocument* document_;
    ReportTemplate saved_;  // the report as last opened or saved
    QString savedFile_;
    bool syncingScript_ = false;
    bool shown_ = false;
    QToolBar* textBar_;
};

// The designer as the program opens it: modal, over the active window; with
// newItem it starts with the choice of a new item.
void ShowReportDesigner(ReportComponent& report, ReportDesigner& designer, bool newItem);

}  // namespace orvel::reports
