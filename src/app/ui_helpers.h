#pragma once
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace orvel::app {

// The application title shown in captions ("Orvel").
QString ApplicationTitle();

// --- Focus colour ----------------------------------------------------------

// Light cyan, the colour the record editors take while they have the focus.
inline const QColor kFocusColour{136, 255, 255};

enum FocusColourMode { kGainingFocus = 0, kLosingFocus = 1 };

// Colours a control on entry and exit. Gaining focus: the given colour, unless
// it is the system window colour (the background of editors), which leaves the
// control as it is. Losing focus: the button-face colour for buttons, check
// boxes, radio buttons, radio groups and read-only single-line editors (a line
// edit's own read-only state decides; for other controls the readOnly
// argument), otherwise the window colour. Any other mode: the window colour.
// The system colours come from the application's palette for the control.
void SetFocusColour(QWidget* control, int mode, const QColor& colour, bool readOnly);
// The colour SetFocusColour sets: the background of the control.
QColor ControlColour(const QWidget* control);

// --- File dialog -----------------------------------------------------------

// ExistingFile: an open dialog that accepts only an existing file (for the
// files the imports read).
enum class PromptOption { None = 0, OverwritePrompt = 1, ExistingFile = 2 };

// The save-file dialog. filter is in the program's "Description|patterns|..."
// form ("Arquivos texto (*.txt;*.csv)|*.txt;*.csv|Todos os arquivos|*.*");
// filterIndex counts from 1. fileName is the proposed name on entry and the
// chosen path on confirmation (answer true); cancelling answers false and
// leaves it. Replacing an existing file is asked only with OverwritePrompt.
bool PromptFileName(QString& fileName, const QString& title, const QString& initialFolder,
                    const QString& defaultExtension, const QString& filter, int filterIndex,
                    PromptOption options = PromptOption::None, QWidget* parent = nullptr);
// The filter in Qt's form, one entry per description: "*.*" means every file
// and the patterns replace a parenthesised list at the end of the description.
QStringList QtNameFilters(const QString& filter);

// --- Keys ------------------------------------------------------------------

// Posts a press and a release of the key to the widget that has the focus,
// as if typed; the Enter-to-Tab rule sends Qt::Key_Tab this way.
void SendKeyPress(Qt::Key key);

// --- Two-digit years -------------------------------------------------------

// The full year for a year typed with at most two digits: it falls in the
// hundred years that begin `window` years before currentYear (window 0: the
// current century). Years of three or more digits stay as they are.
int ExpandTwoDigitYear(int year, int window, int currentYear);
// The window the date editors use, from the Orvel.ini key JanelaSéculo
// (default 50). A negative window counts as 0.
void SetTwoDigitYearWindow(int window);
int TwoDigitYearWindow();
// A date typed as "d/m/y" (day and month of one or two digits, a year of one
// to four digits; a year of up to two digits follows the window). Raises
// EConvertError "'<text>' is not a valid date" otherwise.
QDate StrToDate(const QString& text);
// The program's short date format, "dd/mm/yy".
QString DateToStr(const QDate& date);

}  // namespace orvel::app
