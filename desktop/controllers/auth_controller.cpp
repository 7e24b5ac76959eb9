/*
 * Runs the sign-in flow: a submit method validates its form and starts a coroutine through
 * detach(), which awaits the session and then moves the router. Session signals travel the other
 * way: onInit() subscribes to them, and the handlers replace the route stack. The typed address is
 * read by the e-mail check, login, registration and reset alike, while the passwords are emptied
 * whenever the current route changes, so a task that needs one after an await copies it first. The
 * loading screen's offer to sign in combines two flags, an unconfirmed session and an elapsed
 * wait.
 */
#include "controllers/auth_controller.h"
#include "router/route_names.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QRegularExpression>

namespace brivane {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope is otherwise private to its source file.
const QString emailPattern =
    QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+");

namespace {
// Looks the key up on each call and keeps nothing. Keys must be Latin-1 literals, because
// QLatin1String only points at the characters.
QString text(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

// Members initialise in the header's declaration order, so the code input must stay declared
// before the code entry built on it. m_session is a QPointer that turns null when the session is
// destroyed, hence the tests before its use.
MobileAuthController::MobileAuthController()
    : m_session(Get::find<CoreAuthController>())
    , m_emailInput(new TextInputController(this))
    , m_emailForm(new FormKey(this))
    , m_signInForm(new FormKey(this))
    , m_signUpForm(new FormKey(this))
    , m_newPasswordForm(new FormKey(this))
    , m_passwordInput(new TextInputController(this))
    , m_newPasswordInput(new TextInputController(this))
    , m_repeatedPasswordInput(new TextInputController(this))
    , m_resetCodeInput(new TextInputController(this))
    , m_resetCodeEntry(new ResetCodeEntry(m_resetCodeInput, this))
{
    // Built (when lazily registered) before the first screen of the flow.
    (void)Get::find<ClientController>();
    (void)Get::find<ProjectController>();
    (void)Get::find<TransactionController>();

    // Each form's rules; the screens only show the messages.
    m_emailForm->addField(m_emailInput, [this](const QString &t) { return validateEmail(t); });
    // Sign-in and sign-up share one password input and one rule; only the change-password form has
    // inputs of its own.
    m_signInForm->addField(m_passwordInput, [this](const QString &t) { return validatePassword(t); });
    m_signUpForm->addField(m_passwordInput, [this](const QString &t) { return validatePassword(t); });
    m_newPasswordForm->addField(m_newPasswordInput, [this](const QString &t) { return validatePassword(t); });
    m_newPasswordForm->addField(m_repeatedPasswordInput, [this](const QString &t) { return validateRepeatedPassword(t); });

    // The reset code is what the boxes hold, whoever changed it.
    connect(m_resetCodeInput, &TextInputController::textChanged, this, &MobileAuthController::onOTPChange);

    // The e-mail and sign-up forms check themselves on every change.
    m_emailForm->setAutovalidate(true);
    m_signUpForm->setAutovalidate(true);

    connect(&Router::instance(), &Router::stackChanged, this, &MobileAuthController::_handleRouteChange);
}

MobileAuthController::~MobileAuthController() = default;

// Subscribes before it checks the stored token, so that a user or mode change caused by the check
// already finds its handlers connected. Without a session there is nothing to subscribe to, and
// the check ends at once.
void MobileAuthController::onInit()
{
    if (m_session) {
        m_listeners.append(connect(m_session, &CoreAuthController::userChanged, this,
                                   [this](const std::shared_ptr<UserObject> &user) { _handleAuthChange(user); }));
        m_listeners.append(connect(m_session, &CoreAuthController::exampleModeChanged, this,
                                   [this](bool on) { _handleExampleModeChange(on); }));
        m_listeners.append(connect(m_session, &CoreAuthController::sessionOwnerChanged, this,
                                   &MobileAuthController::forgetPasswords));
    }
    checkToken();
}

// Undoes the session subscriptions of onInit() only. The connections made in the constructor, to
// the router and the code input, last as long as the controller. Clearing the list lets a later
// onInit() start from an empty one.
void MobileAuthController::onClose()
{
    for (const auto &c : std::as_const(m_listeners))
        disconnect(c);
    m_listeners.clear();
}

CoreAuthController *MobileAuthController::sessionController() const
{
    return m_session;
}

std::shared_ptr<UserObject> MobileAuthController::getUser() const
{
    return m_session ? m_session->getUser() : nullptr;
}

QString MobileAuthController::userEmail() const
{
    return m_session ? m_session->userEmail() : QString();
}

// Only the loss of the user navigates here; the arrival of one with an id is left to
// DashboardHandOff, which opens the dashboard. The signal goes out in both cases because userEmail
// is bound to it.
void MobileAuthController::_handleAuthChange(const std::shared_ptr<UserObject> &user)
{
    Q_EMIT userChanged();
    if (!user)
        Router::instance().replaceAll(Routes::auth);
}

void MobileAuthController::_handleExampleModeChange(bool exampleMode)
{
    Router::instance().replaceAll(exampleMode ? Routes::dashboard : Routes::auth);
}

// A password belongs to the form it was typed in: once its route is no
// longer the current one (closed, replaced, or covered by another screen) it
// is gone, so that a password typed for one address is never offered on the
// next screen, for another address or account.
void MobileAuthController::_handleRouteChange()
{
    const quint64 current = Router::instance().currentKey();
    // A stack change that leaves the same route current, say key 5 before and after, keeps what
    // was typed. The stored key starts at 0, so the first other key counts as a change.
    if (current == m_passwordRouteKey)
        return;
    m_passwordRouteKey = current;
    forgetPasswords();
}

void MobileAuthController::forgetPasswords()
{
    for (TextInputController *input : {m_passwordInput, m_newPasswordInput, m_repeatedPasswordInput}) {
        // Clearing makes the autovalidating form report an empty password as "fieldIsRequired";
        // wiping the message afterwards leaves the field blank and without an error.
        input->clear();
        input->setErrorText(QString()); // after the clear: the sign-up form checks each change
    }
}

void MobileAuthController::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

// --- validators ---------------------------------------------------------

QString MobileAuthController::validateEmail(const QString &value) const
{
    if (value.isEmpty())
        return text("fieldIsRequired");
    if (value.size() < 6)
        return text("enterMoreLetter");
    // Static, so the expression is built on the first call that gets this far and reused
    // afterwards.
    static const QRegularExpression pattern(emailPattern);
    if (!pattern.match(value).hasMatch())
        return text("invalidEmail");
    return {};
}

QString MobileAuthController::validatePassword(const QString &value) const
{
    // Length is the only demand on a non-empty password: 5 characters are refused, 6 are accepted.
    if (value.isEmpty())
        return text("fieldIsRequired");
    if (value.size() < 6)
        return text("enterMoreLetter");
    return {};
}

// Compares with what the new-password input holds at the moment of the call. The length needs no
// test here, since the same form applies validatePassword to that other input.
QString MobileAuthController::validateRepeatedPassword(const QString &value) const
{
    if (value.isEmpty())
        return text("fieldIsRequired");
    if (value != m_newPasswordInput->text())
        return text("passwordShouldBeSame");
    return {};
}

// --- where the welcome, loading and restricted screens lead -------------

void MobileAuthController::finishSplash()
{
    // Replaces instead of pushing, so the splash does not stay beneath the onboarding screen for a
    // step back to reach.
    Router::instance().replaceCurrent(Routes::onboarding);
}

void MobileAuthController::finishOnboarding()
{
    Router::instance().replaceCurrent(Routes::auth);
}

void MobileAuthController::backToSignIn()
{
    Router::instance().replaceAll(Routes::auth);
}

void MobileAuthController::leaveRestricted()
{
    Router &router = Router::instance();
    // With more than one route the covered screen is still there to return to. As the only route,
    // it gives way to the dashboard in example mode and to the auth route otherwise, which
    // includes having no session.
    if (router.stack().size() > 1)
        router.back();
    else
        router.replaceAll(m_session && m_session->getExampleMode() ? Routes::dashboard
                                                                   : Routes::auth);
}

// A new value takes effect at the next beginLoading(); a wait already running keeps the interval
// it was started with.
void MobileAuthController::setLoadingFallbackMs(int ms)
{
    if (ms == m_loadingFallbackMs)
        return;
    m_loadingFallbackMs = ms;
    Q_EMIT loadingFallbackMsChanged();
}

void MobileAuthController::beginLoading()
{
    // The offer is read before the flag is reset, so the signal goes out only if the combined
    // value changes. With the session already unconfirmed it stays true and nothing is emitted.
    const bool offered = offerSignIn();
    m_waitedLong = false;
    // The timer is made once and reused; starting it again while it runs restarts the full wait,
    // 15000 ms by default.
    if (!m_loadingWatch) {
        m_loadingWatch = new QTimer(this);
        m_loadingWatch->setSingleShot(true);
        connect(m_loadingWatch, &QTimer::timeout, this, [this] {
            // If the session check has already failed by now, the offer was true before and stays
            // true, so the timeout sends no second signal.
            const bool before = offerSignIn();
            m_waitedLong = true;
            if (before != offerSignIn())
                Q_EMIT offerSignInChanged();
        });
    }
    m_loadingWatch->start(m_loadingFallbackMs);
    if (offered != offerSignIn())
        Q_EMIT offerSignInChanged();
}

// --- form submissions ---------------------------------------------------

bool MobileAuthController::submitEmail()
{
    // As in the other submit methods, true means the rules passed and the operation was started,
    // not that it succeeded; the outcome shows later through navigation.
    if (!m_emailForm->validate())
        return false;
    checkEmail();
    return true;
}

bool MobileAuthController::submitLogin()
{
    if (!m_signInForm->validate())
        return false;
    login();
    return true;
}

bool MobileAuthController::submitSignUp()
{
    if (!m_signUpForm->validate())
        return false;
    register_();
    return true;
}

bool MobileAuthController::submitNewPassword()
{
    if (!m_newPasswordForm->validate())
        return false;
    newPasswordCreate();
    return true;
}

// --- operations ---------------------------------------------------------

QCoro::Task<void> MobileAuthController::checkTokenTask()
{
    if (!m_session)
        co_return;
    const bool confirmed = co_await m_session->checkToken();
    // Acts only when the outcome differs from the last one. After a first failed check the flag
    // goes from false to true and both signals follow, unless the wait had already run out: then
    // the offer was true before, and only sessionUnconfirmedChanged is sent.
    if (m_sessionUnconfirmed != !confirmed) {
        const bool offered = offerSignIn();
        m_sessionUnconfirmed = !confirmed;
        Q_EMIT sessionUnconfirmedChanged();
        if (offered != offerSignIn())
            Q_EMIT offerSignInChanged();
    }
}

QCoro::Task<void> MobileAuthController::checkEmailTask()
{
    if (!m_session)
        co_return;
    const bool exists = co_await m_session->checkEmail(m_emailInput->text());
    // Pushed, so the address screen stays beneath and the user can go back to correct the address.
    Router::instance().push(exists ? Routes::login : Routes::signUp);
}

// The password is taken by value and so lives in the coroutine frame, which login() needs because
// its own argument is a reference that may be gone after the first suspension.
QCoro::Task<void> MobileAuthController::loginTask(std::optional<QString> password)
{
    if (!m_session)
        co_return;
    QPointer<CoreAuthController> session = m_session;
    const bool signedIn = co_await session->login(m_emailInput->text(), password.value_or(m_passwordInput->text()));
    // The local QPointer turns null if the session is destroyed during the await. A refused login
    // changes nothing here, and the user stays on the current screen.
    if (signedIn && session) {
        // Turning example mode off may send the user to "/auth" first; the
        // dashboard hand-off, queued behind this, has the last word.
        session->exampleModeOff();
        session->loggedInToggle();
        notifyListeners();
    }
}

QCoro::Task<void> MobileAuthController::registerTask()
{
    if (!m_session)
        co_return;
    // Taken now: the sign-in after the registration uses what was sent.
    const QString password = m_passwordInput->text();
    // The input may be emptied by a route change while the service answers, so the sign-in must be
    // handed the copy instead of rereading the field.
    const bool ok = co_await m_session->register_(m_emailInput->text(), password);
    if (ok)
        co_await loginTask(password);
    else
        Router::instance().replaceAll(Routes::signUp);
}

QCoro::Task<void> MobileAuthController::resetPasswordTask()
{
    // A new code is on its way: the boxes start empty, whatever an earlier
    // visit of "/forgot_password" left in them.
    m_resetCodeEntry->clear();
    // "/forgot_password" opens whatever the answer: it offers a new code.
    if (m_session)
        (void)co_await m_session->resetPassword(m_emailInput->text());
    // Runs after the await, so the screen opens once the request has ended, whether it succeeded
    // or not, and also when there is no session.
    Router::instance().push(Routes::forgotPassword);
}

QCoro::Task<void> MobileAuthController::verifyResetPasswordTask()
{
    if (!m_session)
        co_return;
    // Awaited into a variable: g++ 12 miscompiles co_await inside a condition.
    const bool verified = co_await m_session->verifyResetPassword(m_emailInput->text(), m_resetCode);
    // Replacing the whole stack leaves no way back to the code boxes once the code is accepted. A
    // refused code leaves the user where they are.
    if (verified)
        Router::instance().replaceAll(Routes::changePassword);
}

QCoro::Task<bool> MobileAuthController::resendResetCodeTask()
{
    // While one request is pending, a further press returns false and sends nothing.
    if (!m_session || m_resetCodeEntry->requesting())
        co_return false;
    // The controller may be destroyed during the await, so self is tested before any member is
    // touched. The address is copied beforehand so that the message names the one the request was
    // made for, even if the input has been edited since.
    QPointer self(this);
    const QString email = m_emailInput->text();
    m_resetCodeEntry->setRequesting(true);
    const ApiResult<Done> answer = co_await m_session->resetPassword(email);
    if (!self)
        co_return false;
    m_resetCodeEntry->setRequesting(false);
    if (answer.ok()) {
        // The service replaced the earlier code: its digits are worthless.
        m_resetCodeEntry->clear();
        if (auto *presenter = DialogPresenter::instance())
            presenter->showSnackbar(text("newCodeSentTitle"), text("newCodeSent").arg(email), 4000);
        co_return true;
    }
    // A refusal or a time-out was shown by the REST client; the rest only
    // reached the log, and the user would wait for a mail that never comes.
    if (!answer.failedWith(ApiErrorKind::Refused) && !answer.failedWith(ApiErrorKind::Timeout)) {
        MessageDialogOptions options;
        options.width = desktopDialogWidth();
        showMessageDialog(text("newCodeNotSent"), text("error"), std::move(options));
    }
    co_return false;
}

QCoro::Task<void> MobileAuthController::newPasswordCreateTask()
{
    if (!m_session)
        co_return;
    // Copied for the same reason as in registerTask(): the sign-in that follows uses this password
    // with the typed address.
    const QString password = m_newPasswordInput->text();
    const bool created = co_await m_session->newPasswordCreate(password);
    if (created)
        co_await loginTask(password);
}

QCoro::Task<void> MobileAuthController::logOutTask()
{
    if (m_session)
        co_await m_session->logOut();
    Router::instance().replaceAll(Routes::auth);
}

QCoro::Task<void> MobileAuthController::leaveServiceTask()
{
    if (m_session)
        co_await m_session->leaveService();
    // The auth route goes in first as the base of the stack, so stepping back from the service
    // choice leads there.
    Router::instance().replaceAll(Routes::auth);
    Router::instance().push(Routes::serviceChoice);
}

QCoro::Task<void> MobileAuthController::exportDataTask()
{
    // A QCoro task runs straight away up to its first suspension, so isLoading is already true
    // when exportData() returns to the screen.
    setIsLoading(true);
    if (m_session)
        co_await m_session->exportData();
    setIsLoading(false);
}

// --- what the screens call ---------------------------------------------------
// Each starts its operation and returns; the operation's results arrive on
// the event loop.

void MobileAuthController::checkToken()
{
    detach(checkTokenTask(), "checking the stored session");
}

void MobileAuthController::checkEmail()
{
    detach(checkEmailTask(), "checking the e-mail address");
}

void MobileAuthController::login(const QString &password)
{
    // A null string, the default argument, stands for "use the password input"; an empty but
    // non-null string is passed on as the password itself.
    detach(loginTask(password.isNull() ? std::nullopt : std::optional<QString>(password)), "signing in");
}

void MobileAuthController::register_()
{
    detach(registerTask(), "registering");
}

void MobileAuthController::resetPassword()
{
    detach(resetPasswordTask(), "asking for a reset code");
}

void MobileAuthController::onOTPChange(const QString &code)
{
    // Lets repeated reports of the same code pass without a second signal. The stored copy is what
    // verifyResetPasswordTask() sends.
    if (code == m_resetCode)
        return;
    m_resetCode = code;
    Q_EMIT resetCodeChanged();
}

void MobileAuthController::resendResetCode()
{
    detach(resendResetCodeTask(), "asking for a new reset code");
}

void MobileAuthController::verifyResetPassword()
{
    detach(verifyResetPasswordTask(), "checking the reset code");
}

void MobileAuthController::newPasswordCreate()
{
    detach(newPasswordCreateTask(), "storing the new password");
}

void MobileAuthController::exampleModeToggle()
{
    // Navigation is not done here: the session's exampleModeChanged signal leads to
    // _handleExampleModeChange(), which picks the route.
    if (m_session)
        m_session->exampleModeToggle();
}

void MobileAuthController::enterExampleMode()
{
    if (!m_session)
        return;
    // With the mode already on, a toggle would turn it off and lead to the auth route, so the
    // dashboard is opened directly.
    if (m_session->getExampleMode())
        Router::instance().replaceAll(Routes::dashboard);
    else
        m_session->exampleModeToggle();
}

void MobileAuthController::logOut()
{
    detach(logOutTask(), "signing out");
}

void MobileAuthController::leaveService()
{
    detach(leaveServiceTask(), "leaving the service");
}

void MobileAuthController::exportData()
{
    detach(exportDataTask(), "exporting the data");
}

void MobileAuthController::deleteMyAccount()
{
    // The session's own task is started directly, with no navigation added; if the session drops
    // its user, _handleAuthChange() opens the auth route.
    if (m_session)
        detach(m_session->deleteMyAccount(), "asking to delete the account");
}

} // namespace brivane
