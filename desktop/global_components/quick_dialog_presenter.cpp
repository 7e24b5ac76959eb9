/*
 * Keeps the open dialogs as a stack, plus one timed notice, for QML to draw. Each show call
 * appends a DialogHandle and emits openDialogsChanged. A button press goes through the handle to
 * its request, whose action may come back to closeDialog() and take the last handle off. The
 * policy dialogs build their own request and join the same stack.
 */
#include "global_components/quick_dialog_presenter.h"

#include "global_components/dialog_parts.h"

#include "global_components/screen_util.h"
#include "translations.h"

#include <QFile>
#include <QJSEngine>

namespace brivane {

QString DialogHandle::contentUrl() const
{
    return m_request->contentComponent.isEmpty() ? QString() : dialogPartUrl(m_request->contentComponent);
}

DialogHandle::DialogHandle(QString kind, std::shared_ptr<CommonDialogRequest> request, QObject *parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_request(std::move(request))
{
}

void DialogHandle::confirm()
{
    // The request may close this very dialog; keep it alive for the call.
    auto request = m_request;
    request->pressConfirm();
}

void DialogHandle::cancel()
{
    auto request = m_request;
    request->pressCancel();
}

void DialogHandle::dismiss()
{
    if (!m_request->dismissable)
        return;
    auto &presenter = QuickDialogPresenter::instance();
    // closeDialog() takes off whichever dialog is last, so a click reaching a covered or already
    // closed handle must not get that far.
    if (presenter.topmost() == this)
        presenter.closeDialog();
}

QuickDialogPresenter::QuickDialogPresenter(QObject *parent)
    : QObject(parent)
{
    m_snackbarTimer.setSingleShot(true);
    // Only the flag is dropped; title and message keep their last values.
    connect(&m_snackbarTimer, &QTimer::timeout, this, [this] {
        m_snackbarVisible = false;
        Q_EMIT snackbarChanged();
    });
}

QuickDialogPresenter &QuickDialogPresenter::instance()
{
    // Built on the first call and never deleted. setInstance() runs inside the static's
    // initialiser, so nothing it reaches may call instance() again.
    static auto *presenter = [] {
        auto *p = new QuickDialogPresenter();
        DialogPresenter::setInstance(p);
        return p;
    }();
    return *presenter;
}

QuickDialogPresenter *QuickDialogPresenter::create(QQmlEngine *, QJSEngine *)
{
    auto *p = &instance();
    // Without this the QML engine would own the singleton and could delete it while instance()
    // still hands it out.
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

void QuickDialogPresenter::showCommonDialog(std::shared_ptr<CommonDialogRequest> request)
{
    m_dialogs.append(new DialogHandle(QStringLiteral("common"), std::move(request), this));
    Q_EMIT openDialogsChanged();
}

void QuickDialogPresenter::closeDialog()
{
    closeTopmost();
}

bool QuickDialogPresenter::closeTopmost()
{
    if (m_dialogs.isEmpty())
        return false;
    DialogHandle *handle = m_dialogs.takeLast();
    // The handle is already off the list here, so a listener that reads openDialogs sees the
    // remaining ones only.
    Q_EMIT openDialogsChanged();
    // The handle may be the caller (its button ran this close).
    handle->deleteLater();
    return true;
}

void QuickDialogPresenter::closeAll()
{
    // A dialog opened by a listener during this loop is closed as well.
    while (closeTopmost()) {
    }
}

void QuickDialogPresenter::showSnackbar(const QString &title, const QString &message, int durationMs)
{
    m_snackbarTitle = title;
    m_snackbarMessage = message;
    m_snackbarVisible = true;
    Q_EMIT snackbarChanged();
    // Starting a running timer again drops its old deadline, so a new notice gets its full time. A
    // duration of 0 or less means 3000 ms.
    m_snackbarTimer.start(durationMs > 0 ? durationMs : 3000);
}

double QuickDialogPresenter::windowWidth() const
{
    return ScreenUtil::instance().width();
}

void QuickDialogPresenter::showPolicy(const QString &titleKey, const QString &resource)
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = allTranslations().text(titleKey);
    QFile file(resource);
    // If the resource can't be opened, the dialog still appears, with its title and close button
    // but no text read from the file.
    if (file.open(QIODevice::ReadOnly))
        request->contentText = QString::fromUtf8(file.readAll());
    request->confirmText = allTranslations().text(QStringLiteral("close"));
    request->confirm = [] { QuickDialogPresenter::instance().closeDialog(); };
    request->dismissable = true;
    m_dialogs.append(new DialogHandle(QStringLiteral("policy"), std::move(request), this));
    Q_EMIT openDialogsChanged();
}

void QuickDialogPresenter::showTermsConditions()
{
    showPolicy(QStringLiteral("termsAndConditions"), QStringLiteral(":/legal/terms_and_conditions.md"));
}

void QuickDialogPresenter::showPrivacyPolicy()
{
    showPolicy(QStringLiteral("privacyPolicy"), QStringLiteral(":/legal/privacy_policy.md"));
}

QList<QObject *> QuickDialogPresenter::openDialogs() const
{
    QList<QObject *> out;
    // A QList of DialogHandle pointers doesn't convert to one of QObject pointers, so they are
    // copied one by one, topmost still last.
    for (auto *d : m_dialogs)
        out.append(d);
    return out;
}

DialogHandle *QuickDialogPresenter::topmost() const
{
    return m_dialogs.isEmpty() ? nullptr : m_dialogs.last();
}

void showTermsConditions()
{
    QuickDialogPresenter::instance().showTermsConditions();
}

void showPrivacyPolicy()
{
    QuickDialogPresenter::instance().showPrivacyPolicy();
}

} // namespace brivane
