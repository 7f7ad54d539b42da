/*
 * Saves and restores a window's maximised state and normal bounds in an IniFile section named
 * after its objectName, optionally with a start value beside them. It also computes a first
 * placement for when nothing was saved. Each public call opens its own IniFile for that one read
 * or write.
 */
#include "app/window_placement.h"

#include <QWidget>
#include <algorithm>

#include "util/inifile.h"

namespace orvel::app {

namespace {

std::string SectionOf(const QWidget* window) { return window->objectName().toStdString(); }

void Restore(QWidget* window, const IniFile& file) {
    const std::string section = SectionOf(window);
    const bool maximised = file.ReadBool(section, "Maximizado", false);
    const int top = file.ReadInteger(section, "Superior", -1);
    const int left = file.ReadInteger(section, "Esquerda", -1);
    const int height = file.ReadInteger(section, "Altura", -1);
    const int width = file.ReadInteger(section, "Largura", -1);
    // Only stored bounds touch the window: a window left at its designed
    // bounds keeps them as its normal placement when maximised.
    if (top >= 0 || left >= 0) window->move(left >= 0 ? left : window->x(), top >= 0 ? top : window->y());
    if (height >= 0 || width >= 0)
        window->resize(width >= 0 ? width : window->width(), height >= 0 ? height : window->height());
    // Maximised last, after the normal bounds are in place, so those stay the bounds the window
    // returns to.
    if (maximised) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void Save(const QWidget* window, IniFile& file) {
    const std::string section = SectionOf(window);
    const bool maximised = window->isMaximized();
    file.WriteBool(section, "Maximizado", maximised);
    // A maximised window's geometry is the screen's, so storing it would overwrite the normal
    // bounds.
    if (maximised) return;
    file.WriteInteger(section, "Superior", window->y());
    file.WriteInteger(section, "Esquerda", window->x());
    file.WriteInteger(section, "Altura", window->height());
    file.WriteInteger(section, "Largura", window->width());
}

}  // namespace

QRect FirstPlacement(const QRect& workArea, const QSize& minimum) {
    constexpr double kShare = 0.85;
    // Example: a 1920 x 1080 work area gives 1632 x 918, capped to 1280 x 918, then raised to
    // `minimum` in either dimension where smaller.
    const QSize size(std::max(std::min(static_cast<int>(workArea.width() * kShare), 1280), minimum.width()),
                     std::max(std::min(static_cast<int>(workArea.height() * kShare), 960), minimum.height()));
    QRect bounds(QPoint(0, 0), size);
    // Centres on the work area, which need not start at 0,0. A minimum larger than the area pushes
    // the edges outside it.
    bounds.moveCenter(workArea.center());
    return bounds;
}

void RestoreWindowPlacement(QWidget* window, const std::string& fileName) {
    IniFile file(fileName);
    Restore(window, file);
}

void SaveWindowPlacement(QWidget* window, const std::string& fileName) {
    IniFile file(fileName);
    Save(window, file);
}

int RestoreWindowAndStart(QWidget* window, const std::string& fileName) {
    IniFile file(fileName);
    Restore(window, file);
    return file.ReadInteger(SectionOf(window), "IniciarEm", 0);
}

void SaveWindowAndStart(QWidget* window, const std::string& fileName, int start) {
    IniFile file(fileName);
    Save(window, file);
    file.WriteInteger(SectionOf(window), "IniciarEm", start);
}

}  // namespace orvel::app
