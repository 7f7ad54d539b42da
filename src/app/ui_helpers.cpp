/*
 * Small helpers the windows share: focus colouring of controls through their palettes, a file
 * dialog driven by the program's own "description|patterns" filter string, posting synthetic key
 * presses, and turning typed d/m/y text into dates. The two-digit-year window is process-wide
 * state: SetTwoDigitYearWindow sets it, and every StrToDate call reads it.
 */
#include "app/ui_helpers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

#include "util/errors.h"
#include "util/format.h"

namespace orvel::app {

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

// --- Focus colour ----------------------------------------------------------

namespace {

// Editors paint their background with the Base role; other controls with
// Window (check boxes, group boxes) or Button (push buttons).
bool PaintsWithBase(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractScrollArea*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QComboBox*>(control);
}

void SetControlColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    if (PaintsWithBase(control)) {
        palette.setColor(QPalette::Base, colour);
    } else {
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Button, colour);
        // Without auto-fill, a widget that does not paint its own background would ignore the
        // Window colour set above.
        control->setAutoFillBackground(true);
    }
    control->setPalette(palette);
}

// The system colours, unaffected by colours set on the control itself.
QColor SystemWindowColour(const QWidget* control) { return QApplication::palette(control).color(QPalette::Base); }
QColor SystemButtonFaceColour(const QWidget* control) {
    return QApplication::palette(control).color(QPalette::Button);
}

bool ShowsButtonFace(const QWidget* control, bool readOnly) {
    if (qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QGroupBox*>(control)) return true;
    if (auto edit = qobject_cast<const QLineEdit*>(control)) return edit->isReadOnly();
    return readOnly;
}

}  // namespace

void SetFocusColour(QWidget* control, int mode, const QColor& colour, bool readOnly) {
    switch (mode) {
    case kGainingFocus:
        // Comparing with the system Base colour means a call with that colour changes nothing, so
        // the control keeps whatever palette it already had.
        if (colour != SystemWindowColour(control)) SetControlColour(control, colour);
        break;
    case kLosingFocus:
        // Buttons and group boxes always get the button face; a line edit decides by its own
        // read-only flag, ignoring the argument.
        SetControlColour(control, ShowsButtonFace(control, readOnly) ? SystemButtonFaceColour(control)
                                                                     : SystemWindowColour(control));
        break;
    default:
        SetControlColour(control, SystemWindowColour(control));
        break;
    }
}

QColor ControlColour(const QWidget* control) {
    return control->palette().color(PaintsWithBase(control) ? QPalette::Base : QPalette::Window);
}

// --- File dialog -----------------------------------------------------------

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == "*.*") pattern = "*";  // every file, also those without an extension
        }
        QString description = parts[i].trimmed();
        static const QRegularExpression trailingList(R"(\s*\([^()]*\)$)");
        description.remove(trailingList);
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return result;
}

bool PromptFileName(QString& fileName, const QString& title, const QString& initialFolder,
                    const QString& defaultExtension, const QString& filter, int filterIndex, PromptOption options,
                    QWidget* parent) {
    QFileDialog dialog(parent, title, initialFolder);
    dialog.setObjectName("dlgSalvar");
    const bool existing = options == PromptOption::ExistingFile;
    dialog.setAcceptMode(existing ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(existing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwrite confirmation is suppressed for every option except OverwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, options != PromptOption::OverwritePrompt);
    QString suffix = defaultExtension;
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    const QStringList nameFilters = QtNameFilters(filter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // filterIndex is clamped into 1..count before indexing the zero-based list: 0 or below
        // picks the first filter, a too-large index the last.
        dialog.selectNameFilter(nameFilters.value(std::clamp<qsizetype>(filterIndex, 1, nameFilters.size()) - 1));
    }
    if (!fileName.isEmpty()) dialog.selectFile(fileName);
    // An accepted dialog with no selection counts as a cancel; fileName is left untouched in both
    // cases.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

// --- Keys ------------------------------------------------------------------

void SendKeyPress(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// --- Two-digit years -------------------------------------------------------

namespace {
int twoDigitYearWindow = 50;
}

int ExpandTwoDigitYear(int year, int window, int currentYear) {
    if (year < 0 || year > 99) return year;
    window = std::max(window, 0);
    // Example: window 50 and currentYear 2024 give firstYear 1974. Year 80 becomes 1980, which is
    // not below 1974. Year 10 becomes 1910, which is below 1974, so it moves to 2010.
    const int firstYear = currentYear - window;
    int full = year + firstYear / 100 * 100;
    if (window > 0 && full < firstYear) full += 100;
    return full;
}

void SetTwoDigitYearWindow(int window) { twoDigitYearWindow = std::max(window, 0); }
int TwoDigitYearWindow() { return twoDigitYearWindow; }

QDate StrToDate(const QString& text) {
    // Only the year's digit count decides whether the window applies, so "5/3/0024" stays year 24.
    static const QRegularExpression shape(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{1,4})\s*$)");
    const QRegularExpressionMatch match = shape.match(text);
    QDate date;
    if (match.hasMatch()) {
        int year = match.captured(3).toInt();
        if (match.capturedLength(3) <= 2)
            year = ExpandTwoDigitYear(year, twoDigitYearWindow, QDate::currentDate().year());
        // QDate rejects impossible days and months (31/02/24), leaving an invalid date. The check
        // below turns it into EConvertError, just as it does for text of the wrong shape.
        date = QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
    }
    if (!date.isValid()) throw EConvertError(Format("'%s' is not a valid date", text.toStdString()));
    return date;
}

// Only two year digits are written, and StrToDate reads them back through the window, so a date
// outside the window's hundred years does not round-trip.
QString DateToStr(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yy")); }

}  // namespace orvel::app
