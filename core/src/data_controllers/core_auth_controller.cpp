#include "data_controllers/core_auth_controller.h"

#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "helpers/mixpanel_helper.h"
#include "helpers/tools_helper.h"
#include "model/json_reading.h"
#include "platform/platform_services.h"
#include "state/observable.h"
#include "translations.h"

#include <QCoroSignal>
#include <QPointer>
#include <QRect>

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

Api &api()
{
    return Api::instance();
}

void closeTopDialog()
{
    if (auto *presenter = DialogPresenter::instance())
        presenter->closeDialog();
}

// The dialogs of this controller carry a 22-point bold headline as title.
void useHeadlineTitle(CommonDialogRequest &request)
{
    request.contentProperties.insert(QStringLiteral("titleFontSize"), 22);
    request.contentProperties.insert(QStringLiteral("titleBold"), true);
}

// The download of the exported data, then the truth about it: the browser
// fetches it from its address, or nothing took the address (then the user
// gets it to open), or it failed.
QCoro::Task<void> deliverExportedData(QString fileName, QString address)
{
    static const Tools tools;
    const DownloadOutcome outcome = co_await tools.downloadFileToDesiredLocation(QRect(), fileName, address);
    Tools::showDownloadOutcome(outcome, tr_("exportedData"), tr_("exportOpensInBrowser"));
}
} // namespace

CoreAuthController::CoreAuthController(QObject *parent)
    : Controller(parent)
    , m_records(new AccountRecords(this))
{
}

void CoreAuthController::onInit()
{
    setIsMobile(true);
    Controller::onInit();
}

QString CoreAuthController::userEmail() const
{
    return m_user && m_user->email ? *m_user->email : QString();
}

void CoreAuthController::setUser(std::shared_ptr<UserObject> user)
{
    if (!assignIfDifferent(m_user, std::move(user)))
        return;
    followOwner();
    Q_EMIT userChanged(m_user);
}

void CoreAuthController::setExampleMode(bool on)
{
    if (!assignIfDifferent(m_exampleMode, on))
        return;
    followOwner();
    Q_EMIT exampleModeChanged(m_exampleMode);
}

SessionOwner CoreAuthController::currentOwner() const
{
    if (m_user && m_user->id)
        return {SessionOwner::Kind::account, *m_user->id};
    if (m_exampleMode)
        return {SessionOwner::Kind::samples, 0};
    return {};
}

void CoreAuthController::followOwner()
{
    const SessionOwner now = currentOwner();
    if (now == m_owner)
        return;
    m_owner = now;
    ++m_generation;
    // Opened before the lists hear of the new owner: they fill from it.
    // Example mode and a signed-out window have none.
    if (now.isAccount())
        m_records->openFor(api().baseUrl(), now.accountId);
    else
        m_records->close();
    Q_EMIT sessionOwnerChanged();
}

void CoreAuthController::setIsMobile(bool on)
{
    if (assignIfDifferent(m_isMobile, on))
        Q_EMIT isMobileChanged(m_isMobile);
}

void CoreAuthController::setAppLanguage(const QString &language)
{
    if (assignIfDifferent(m_appLanguage, language))
        Q_EMIT appLanguageChanged(m_appLanguage);
}

QCoro::Task<bool> CoreAuthController::login(QString email, QString password)
{
    std::shared_ptr<UserObject> user = (co_await api().login(email, password)).valueOr(nullptr);
    const bool signedIn = user != nullptr;
    setUser(std::move(user));
    if (signedIn) {
        detach(afterLogin(), "settling in after sign-in"); // language and analytics may finish later
        notifyListeners();
    }
    co_return signedIn;
}

QCoro::Task<bool> CoreAuthController::register_(QString email, QString password)
{
    co_return (co_await api().register_(email, QLatin1String(""), password)).ok();
}

QCoro::Task<bool> CoreAuthController::checkEmail(QString email)
{
    co_return (co_await api().checkEmail(email)).valueOr(false);
}

QCoro::Task<ApiResult<Done>> CoreAuthController::resetPassword(QString email)
{
    ApiResult<Done> answer = co_await api().resetPassword(email);
    co_return answer;
}

QCoro::Task<bool> CoreAuthController::verifyResetPassword(QString email, QString code)
{
    (void)co_await api().verifyResetPassword(email, code);
    // The request itself says nothing; a stored token is the success.
    const std::optional<QString> token = co_await m_prefs.getToken();
    co_return token.has_value();
}

QCoro::Task<bool> CoreAuthController::newPasswordCreate(QString password)
{
    co_return (co_await api().newPasswordCreate(password)).ok();
}

QCoro::Task<bool> CoreAuthController::getUserMethod()
{
    // Without a session, or when it was refused or failed: a user without id.
    const std::shared_ptr<UserObject> user = (co_await api().getUser()).valueOr(std::make_shared<UserObject>());
    setUser(user);
    if (user && user->email)
        co_await afterLogin();
    co_return user && user->id.has_value();
}

QCoro::Task<bool> CoreAuthController::checkToken()
{
    const std::optional<QString> token = co_await m_prefs.getToken();
    if (!token)
        co_return false;
    co_return co_await getUserMethod();
}

QCoro::Task<void> CoreAuthController::afterLogin()
{
    const std::shared_ptr<UserObject> user = m_user;
    if (!user)
        co_return;
    // A signed-in user always has a language; without one the interface
    // keeps the language it has.
    if (user->language) {
        setAppLanguage(*user->language);
        detach(allTranslations().setNewLanguage(*user->language, false), "switching to the user's language"); // not saved
    }
    loggedInToggle();
    if (m_isMobile && user->id) {
        // Inert on the desktop: MixpanelHelper sends nothing there.
        const QString id = QString::number(*user->id);
        MixpanelHelper identify;
        detach(identify.init(), "starting analytics");
        identify.afterLoginSetIdentifier(id);
        if (user->email) {
            MixpanelHelper profile;
            detach(profile.init(), "starting analytics");
            profile.setUserEmail(*user->email, id);
        }
    }
}

QCoro::Task<void> CoreAuthController::logOut()
{
    QPointer self(this);
    bool removeStore = true;
    if (const std::shared_ptr<LocalStore> store = m_records->store()) {
        const StoreResult<qint64> waiting = store->waitingCount();
        // A store that cannot say is kept: what it holds may be unsent.
        if (!waiting.ok())
            removeStore = false;
        else if (waiting.value() > 0)
            removeStore = co_await askToDiscardWaitingChanges(waiting.value());
        if (!self)
            co_return;
    }
    if (removeStore) {
        const StoreResult<Done> removed = m_records->removeStore();
        if (!removed.ok())
            qCWarning(lcSession).noquote() << "The account's local store stays:" << removed.error().message;
    }
    // The service ends the session too, so a copied token stops working.
    // Started first: it reads the stored token before the removal below
    // (the store applies reads and writes in the order issued). Not awaited:
    // the local sign-out never waits for the network.
    if (!m_exampleMode)
        detach(api().logout(), "ending the session on the service");
    endLocalSession();
    co_return;
}

QCoro::Task<bool> CoreAuthController::askToDiscardWaitingChanges(qint64 waiting)
{
    // The answer comes from one of the dialog's two buttons; a click beside
    // it does not close it, so there always is one. Without a window to ask
    // in, nothing waiting is dropped.
    if (!DialogPresenter::instance())
        co_return false;
    auto answer = std::make_shared<DialogAnswer>();
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("signOutWaitingTitle");
    useHeadlineTitle(*request);
    request->contentText = tr_("signOutWaitingBody").arg(waiting);
    request->confirmText = tr_("signOutDiscardChanges");
    request->cancelButtonText = tr_("signOutKeepChanges");
    request->analyticsName = QStringLiteral("Sign Out With Waiting Changes");
    request->width = desktopDialogWidth();
    request->dismissable = false;
    request->confirm = [answer] {
        closeTopDialog();
        Q_EMIT answer->answered(true);
    };
    request->onCancel = [answer] {
        closeTopDialog();
        Q_EMIT answer->answered(false);
    };
    showCommonDialog(std::move(request));
    co_return co_await qCoro(answer.get(), &DialogAnswer::answered);
}

QCoro::Task<void> CoreAuthController::leaveService()
{
    setUser(nullptr);
    if (m_exampleMode)
        exampleModeOff();
    co_await m_prefs.setLoggedIn(false);
    co_await m_prefs.deleteUserId();
    if (m_loggedIn)
        loggedInToggle();
}

void CoreAuthController::endLocalSession()
{
    setUser(nullptr);
    // Issued in this order without waiting; the store keeps the order.
    detach(m_prefs.setLoggedIn(false), "storing the signed-out flag");
    detach(m_prefs.deleteToken(), "removing the session token");
    detach(m_prefs.deleteUserId(), "removing the user id");
    loggedInToggle();
}

void CoreAuthController::loggedInToggle()
{
    m_loggedIn = !m_loggedIn;
    Q_EMIT loggedInChanged(m_loggedIn);
    notifyListeners();
}

void CoreAuthController::exampleModeToggle()
{
    setExampleMode(!m_exampleMode);
    notifyListeners();
}

void CoreAuthController::exampleModeOff()
{
    setExampleMode(false);
    notifyListeners();
}

QCoro::Task<bool> CoreAuthController::setLanguage(QString language)
{
    co_return (co_await api().setPreferredLanguage(language)).ok();
}

QCoro::Task<bool> CoreAuthController::deleteMyAccount()
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("deleteAccount");
    useHeadlineTitle(*request);
    request->contentText = tr_("deleteAccountDescription");
    request->confirmText = tr_("delete");
    request->cancelButtonText = tr_("cancel");
    request->analyticsName = QStringLiteral("Delete My Account");
    request->width = desktopDialogWidth();
    request->onCancel = closeTopDialog;
    request->confirm = [this] { detach(deleteAccountConfirmed(), "deleting the account"); };
    showCommonDialog(std::move(request));
    co_return false;
}

QCoro::Task<void> CoreAuthController::deleteAccountConfirmed()
{
    if (!(co_await api().deleteAccount()).valueOr(false))
        co_return; // the REST client has shown the service's reason
    // The question is answered: only the farewell stays, so nothing of the
    // deleted account is left over the sign-in screen after it.
    closeTopDialog();
    // Its records here go with it, whatever still waited to be sent.
    const StoreResult<Done> removed = m_records->removeStore();
    if (!removed.ok())
        qCWarning(lcSession).noquote() << "The deleted account's local store stays:" << removed.error().message;
    // Signed out at once: the account's records leave memory and the screens
    // now, not when the farewell is read. The service ended its sessions
    // with the account, so there is no session to end there.
    endLocalSession();
    MessageDialogOptions options;
    options.confirmButtonText = tr_("seeYou") + QLatin1Char('!');
    options.dismissible = false;
    showMessageDialog(tr_("successfullyDeleted"), tr_("success"), std::move(options));
}

QCoro::Task<void> CoreAuthController::exportData()
{
    const ApiResult<QString> answer = co_await api().exportData();
    if (!answer.ok())
        co_return;
    const std::optional<QString> address = answer.value();
    const QString fileName = address->section(QLatin1Char('/'), -1);
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("success");
    useHeadlineTitle(*request);
    request->contentText = tr_("yourDataExported");
    request->confirmText = tr_("downloadYourData");
    request->analyticsName = QStringLiteral("Export Data Dialog");
    request->width = desktopDialogWidth();
    request->dismissable = false;
    request->confirm = [fileName, address = *address] {
        closeTopDialog();
        detach(deliverExportedData(fileName, address), "downloading the exported data");
    };
    showCommonDialog(std::move(request));
}

} // namespace brivane
