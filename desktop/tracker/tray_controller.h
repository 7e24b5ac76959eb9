#pragma once

#include "app_export.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <qcoro/qcorotask.h>

namespace brivane {

class LogPageController;
class StatusNotifierItem;

// The status icon of the tracker: the running time in its tooltip and at the
// top of its menu, pause / continue, finish, open the tracker, show the
// window and quit. While a track is open, closing the main window keeps the
// program running in the tray (and says so, once per run); quitting from the
// tray while a track is open asks first.
//
// The icon is a StatusNotifierItem of our own on the session bus (no Qt
// Widgets). Where the desktop shows no such items (Xvfb, offscreen, window
// managers with only the old XEmbed tray) the icon is not shown and the
// window closes as it always did: the program ends.
class BRIVANE_APP_EXPORT TrayController : public QObject
{
    Q_OBJECT
public:
    // Without a tray until `showInDesktopTray` finds one, unless a test says
    // otherwise through `trayAvailable`.
    explicit TrayController(QWindow *window, bool trayAvailable = false, QObject *parent = nullptr);
    ~TrayController() override;

    // Puts the icon in the desktop's tray: true when a StatusNotifier host
    // took it; the close rules follow this answer from then on.
    QCoro::Task<bool> showInDesktopTray();
    [[nodiscard]] bool trayAvailable() const { return m_trayAvailable; }
    // The icon as the desktop sees it (on the bus once shown).
    [[nodiscard]] StatusNotifierItem *statusIcon() const { return m_icon; }

    // The menu's actions, in their order.
    [[nodiscard]] QAction *statusAction() const { return m_status; }
    [[nodiscard]] QAction *pauseContinueAction() const { return m_pauseContinue; }
    [[nodiscard]] QAction *finishAction() const { return m_finish; }
    [[nodiscard]] QAction *openTrackerAction() const { return m_openTracker; }
    [[nodiscard]] QAction *showWindowAction() const { return m_showWindow; }
    [[nodiscard]] QAction *quitAction() const { return m_quit; }
    [[nodiscard]] QString toolTip() const { return m_toolTip; }
    // How often the "keeps running" notice was shown (at most once a run).
    [[nodiscard]] int keptRunningNotices() const { return m_notices; }

    // Finds the tracker (once it is registered) and follows it.
    void attach();

Q_SIGNALS:
    // The program asks to end (after the user agreed, where asked).
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void showWindow();
    void askToQuit();

    QPointer<QWindow> m_window;
    bool m_trayAvailable;
    QPointer<LogPageController> m_tracker;
    QAction *m_status;
    QAction *m_pauseContinue;
    QAction *m_finish;
    QAction *m_openTracker;
    QAction *m_showWindow;
    QAction *m_quit;
    StatusNotifierItem *m_icon;
    QString m_toolTip;
    int m_notices = 0;
};

} // namespace brivane
