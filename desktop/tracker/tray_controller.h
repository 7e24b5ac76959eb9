#pragma once

#include "app_export.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace brivane {

class LogPageController;

// The status icon of the tracker: the running time in its tooltip and at the
// top of its menu, pause / continue, finish, open the tracker, show the
// window and quit. While a track is open, closing the main window keeps the
// program running in the tray (and says so, once per run); quitting from the
// tray while a track is open asks first.
//
// Where the desktop has no tray (Xvfb, offscreen, some window managers) the
// icon is not shown and the window closes as it always did: the program ends.
class BRIVANE_APP_EXPORT TrayController : public QObject
{
    Q_OBJECT
public:
    // `trayAvailable` is the desktop's answer unless a test says otherwise.
    explicit TrayController(QWindow *window, bool trayAvailable = trayIsAvailable(), QObject *parent = nullptr);
    ~TrayController() override;

    [[nodiscard]] static bool trayIsAvailable();
    [[nodiscard]] bool trayAvailable() const { return m_trayAvailable; }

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
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction *m_status;
    QAction *m_pauseContinue;
    QAction *m_finish;
    QAction *m_openTracker;
    QAction *m_showWindow;
    QAction *m_quit;
    QString m_toolTip;
    int m_notices = 0;
};

} // namespace brivane
