#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

#include "reports/ui/designer_document.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace orvel::reports {

// The properties of what is selected in the designer, each change one
// undoable step: the report's options and page when nothing is selected, a
// band's when a band is, the objects' when objects are (a value set for
// several objects is set for all of them; the fields show the first one's).
class DesignerProperties : public QWidget {
    Q_OBJECT
public:
    DesignerProperties(DesignerDocument& document, QStringList dataSets, QWidget* parent = nullptr);
    ~DesignerProperties() override;

    // Shows the selection's values again.
    void Refresh();
    // Names typed but not yet confirmed (Enter or leaving the field) are
    // applied, before saving or closing.
    void CommitPendingEdits();
    // Puts the cursor in the text of the selected text object.
    void EditText();

    // The colour chosen for a property (the colour dialog by default;
    // invalid: cancelled).
    std::function<QColor(const QColor& current, const QString& title)> ChooseColour;
    // The font chosen for texts (the font dialog by default; false:
    // cancelled).
    std::function<bool(ReportFont& font)> ChooseFont;
    // A picture file's bytes (a file dialog by default; empty: cancelled).
    std::function<QByteArray()> ChoosePicture;

    // --- report
    QLineEdit* edtReportName;
    QPlainTextEdit* mmoDescription;
    QCheckBox* ckbDotMatrix;
    QComboBox* cmbPaper;
    QComboBox* cmbOrientation;
    QDoubleSpinBox* spnPageWidth;
    QDoubleSpinBox* spnPageHeight;
    QDoubleSpinBox* spnMarginLeft;
    QDoubleSpinBox* spnMarginTop;
    QDoubleSpinBox* spnMarginRight;
    QDoubleSpinBox* spnMarginBottom;
    // --- band
    QLabel* lblBandType;
    QLineEdit* edtBandName;
    QDoubleSpinBox* spnBandHeight;
    QCheckBox* ckbBandVisible;
    QCheckBox* ckbStartNewPage;
    QCheckBox* ckbPrintOnFirstPage;
    QComboBox* cmbChild;
    QComboBox* cmbDataSet;
    QSpinBox* spnRowCount;
    QLineEdit* edtFilter;
    QLineEdit* edtSort;
    QLineEdit* edtCondition;
    QComboBox* cmbBandEvent;
    // --- objects
    QLabel* lblObjectType;
    QLineEdit* edtObjectName;
    QDoubleSpinBox* spnLeft;
    QDoubleSpinBox* spnTop;
    QDoubleSpinBox* spnWidth;
    QDoubleSpinBox* spnHeight;
    QCheckBox* ckbObjectVisible;
    QComboBox* cmbObjectEvent;
    QGroupBox* grpText;
    QPlainTextEdit* mmoText;
    QCheckBox* ckbAllowExpressions;
    QComboBox* cmbDisplayFormat;
    QToolButton* btnFont;
    QToolButton* btnFontColour;
    QComboBox* cmbHAlign;
    QComboBox* cmbVAlign;
    QCheckBox* ckbWordWrap;
    QCheckBox* ckbStretch;
    QGroupBox* grpFrame;
    QCheckBox* ckbFrameLeft;
    QCheckBox* ckbFrameTop;
    QCheckBox* ckbFrameRight;
    QCheckBox* ckbFrameBottom;
    QDoubleSpinBox* spnFrameWidth;
    QToolButton* btnFrameColour;
    QCheckBox* ckbFill;
    QToolButton* btnFillColour;
    QGroupBox* grpPicture;
    QToolButton* btnLoadPicture;
    QCheckBox* ckbKeepAspectRatio;

signals:
    // The event function of a band or object is to be edited in the script
    // (created when it is not there yet).
    void eventEditRequested(const QString& function, const QString& owner);

private:
    QWidget* BuildReportPage();
    QWidget* BuildBandPage();
    QWidget* BuildObjectPage();
    QComboBox* EventBox(QWidget* parent, const char* name, bool band);
    void RefreshReport();
    void RefreshBand(const Band& band);
    void RefreshObjects(const ReportObject& object);
    void ChangeObjects(const QString& text, const std::function<void(ReportObject&)>& change,
                       const QString& mergeKey = {});
    void ChangePage(const std::function<void(PageSettings&)>& change, const QString& mergeKey);
    void RenameBand();
    void RenameObject();

    DesignerDocument& document_;
    QStringList dataSets_;
    QStackedWidget* pages_;
    bool refreshing_ = false;
};

}  // namespace orvel::reports
