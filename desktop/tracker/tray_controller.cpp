/*
 * Ties the tracker to a desktop tray icon and its menu, and decides what closing the window or
 * choosing quit does while a track is open. Menu actions go to the tracker or the window; the
 * tracker's signals come back through one refresh that rebuilds the texts and enabled states from
 * its current state. The tracker may not exist yet at construction, so attaching is retried
 * whenever the router's stack changes. Quitting is only requested by a signal, after a question if
 * a track is open.
 */
#include "tracker/tray_controller.h"

#include "controllers/log_page_controller.h"
#include "global_components/dialog_presenter.h"
#include "platform/status_notifier_item.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTray, "brivane.tray")

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QString::fromLatin1(key));
}

QAction *separator(QObject *parent)
{
    auto *action = new QAction(parent);
    action->setSeparator(true);
    return action;
}
} // namespace

// The icon receives the actions as its menu, in the order listed. Members are initialised in
// declaration order, so the header has to declare the actions before the icon.
TrayController::TrayController(QWindow *window, bool trayAvailable, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_trayAvailable(trayAvailable)
    , m_status(new QAction(this))
    , m_pauseContinue(new QAction(this))
    , m_finish(new QAction(this))
    , m_openTracker(new QAction(this))
    , m_showWindow(new QAction(this))
    , m_quit(new QAction(this))
    , m_icon(new StatusNotifierItem(QStringLiteral("Brivane"), QGuiApplication::windowIcon(),
                                    {m_status, separator(this), m_pauseContinue, m_finish, separator(this),
                                     m_openTracker, m_showWindow, separator(this), m_quit},
                                    this))
{
    m_status->setEnabled(false); // a line of text, not a command
    connect(m_pauseContinue, &QAction::triggered, this, [this] {
        // Checked on each trigger, because the tracker may be found only after this connection is
        // made.
        if (m_tracker)
            m_tracker->startfinishTimer();
    });
    connect(m_finish, &QAction::triggered, this, [this] {
        if (m_tracker)
            m_tracker->finishTimer();
    });
    connect(m_openTracker, &QAction::triggered, this, [this] {
        showWindow();
        if (m_tracker && m_tracker->logStartTracking())
            m_tracker->openTracker();
    });
    connect(m_showWindow, &QAction::triggered, this, &TrayController::showWindow);
    connect(m_quit, &QAction::triggered, this, &TrayController::askToQuit);

    connect(m_icon, &StatusNotifierItem::activated, this, &TrayController::showWindow);
    if (m_window)
        m_window->installEventFilter(this);
    // The tracker is registered while the program starts; the first route
    // opens after that.
    connect(&Router::instance(), &Router::stackChanged, this, &TrayController::attach);
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &TrayController::refresh);
    // Covers a tracker that is registered already; otherwise a later stack change finds it.
    attach();
    // Needed even after attaching, which returns early without a tracker and would leave the menu
    // without texts.
    refresh();
}

TrayController::~TrayController()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

QCoro::Task<bool> TrayController::showInDesktopTray()
{
    // The controller may be destroyed while the icon is being shown; after the wait no member may
    // be touched until this pointer is checked.
    QPointer self(this);
    const bool shown = co_await m_icon->show();
    if (!self)
        co_return false;
    // Replaces the value given to the constructor. The event filter reads it at each close, so a
    // failed icon lets the window close normally instead of hiding with no way back.
    m_trayAvailable = shown;
    if (!shown)
        qCInfo(lcTray) << "no StatusNotifier tray on this desktop: closing the window ends Brivane";
    co_return shown;
}

void TrayController::attach()
{
    // Stack changes keep calling this; stopping once a tracker is held prevents the signals below
    // from being connected twice.
    if (m_tracker || !ControllerRegistry::instance().isRegistered<LogPageController>())
        return;
    m_tracker = Get::find<LogPageController>();
    if (!m_tracker)
        return;
    // The tooltip follows the tracker's own tick: no timer of its own.
    connect(m_tracker, &LogPageController::elapsedSecondsChanged, this, &TrayController::refresh);
    connect(m_tracker, &LogPageController::isTrackingChanged, this, &TrayController::refresh);
    connect(m_tracker, &LogPageController::isLogStartedChanged, this, &TrayController::refresh);
    connect(m_tracker, &LogPageController::projectChanged, this, &TrayController::refresh);
    refresh();
}

void TrayController::refresh()
{
    const bool open = m_tracker && m_tracker->logStartTracking();
    // A paused track is open but not running: its menu offers to continue, and finishing stays
    // possible.
    const bool running = open && m_tracker->startTracking();
    QString status = QStringLiteral("Brivane");
    if (open) {
        const auto project = m_tracker->project();
        const QString name = project && project->name ? *project->name : QStringLiteral("-");
        status = tr_("trayRunning").arg(name, m_tracker->seconds());
    }
    m_status->setText(status);
    m_status->setVisible(open);
    m_pauseContinue->setText(running ? tr_("pause") : tr_("continueText"));
    m_pauseContinue->setEnabled(open);
    m_finish->setText(tr_("finish"));
    m_finish->setEnabled(open);
    m_openTracker->setText(tr_("trayOpenTracker"));
    m_openTracker->setEnabled(open);
    m_showWindow->setText(tr_("trayShowWindow"));
    m_quit->setText(tr_("trayQuit"));
    m_toolTip = status;
    m_icon->setToolTip(m_toolTip);
}

void TrayController::showWindow()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool TrayController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_trayAvailable && m_tracker
        && m_tracker->logStartTracking()) {
        // The timer goes on in the tray; the window only hides.
        event->ignore();
        m_window->hide();
        // Only the first hidden close tells the user; the counter rises at each one, so later
        // closes stay quiet.
        if (m_notices == 0 && m_icon->isShown())
            m_icon->showMessage(tr_("trayStillRunningTitle"), tr_("trayStillRunningBody"));
        if (m_notices == 0)
            qCInfo(lcTray) << "the window was closed while a track runs; Brivane stays in the tray";
        ++m_notices;
        // Consumes the event, so the window's own close handling does not run.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TrayController::askToQuit()
{
    if (!m_tracker || !m_tracker->logStartTracking()) {
        Q_EMIT quitRequested();
        return;
    }
    // The track is not lost (the journal offers it at the next start), but
    // the timer stops counting: ask.
    showWindow();
    MessageDialogOptions options;
    options.confirmButtonText = tr_("trayQuit");
    // The dialog's callback can outlive the controller, so it holds a guarded pointer.
    QPointer self(this);
    options.onConfirm = [self] {
        if (self)
            Q_EMIT self->quitRequested();
    };
    options.onCancel = [] {};
    options.width = desktopDialogWidth();
    showMessageDialog(tr_("quitWithTrackBody"), tr_("quitWithTrackTitle"), std::move(options));
}

} // namespace brivane
