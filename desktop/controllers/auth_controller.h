#pragma once

#include "app_export.h"
#include "controllers/reset_code_entry.h"
#include "global_components/form_key.h"
#include "global_components/text_input_controller.h"
#include "model/user_object.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brivane {

class CoreAuthController;

// The sign-in screens' controller: the inputs and forms of "/auth", "/login",
// "/sign_up", "/forgot_password" and "/change_password", the calls into the
// session controller, the navigation between those screens, and the two
// listeners that move the whole stack when the session changes. One
// permanent instance. The typed address stays for the life of the process;
// the passwords only as long as the route they were typed on is the current
// one, so none is ever shown on another screen or for another account.
//
// The screens call the invokables, which start the operation and return at
// once; the operations themselves are the ...Task coroutines.
class BRIVANE_APP_EXPORT MobileAuthController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by MobileAuthBinding")
    Q_PROPERTY(brivane::TextInputController *emailInput READ emailInput CONSTANT)
    Q_PROPERTY(brivane::TextInputController *passwordInput READ passwordInput CONSTANT)
    Q_PROPERTY(brivane::TextInputController *newPasswordInput READ newPasswordInput CONSTANT)
    Q_PROPERTY(brivane::TextInputController *repeatedPasswordInput READ repeatedPasswordInput CONSTANT)
    Q_PROPERTY(brivane::TextInputController *resetCodeInput READ resetCodeInput CONSTANT)
    // The code boxes of "/forgot_password", over the reset-code input.
    Q_PROPERTY(brivane::ResetCodeEntry *resetCodeEntry READ resetCodeEntry CONSTANT)
    Q_PROPERTY(brivane::FormKey *emailForm READ emailForm CONSTANT)
    Q_PROPERTY(brivane::FormKey *signInForm READ signInForm CONSTANT)
    Q_PROPERTY(brivane::FormKey *signUpForm READ signUpForm CONSTANT)
    Q_PROPERTY(brivane::FormKey *newPasswordForm READ newPasswordForm CONSTANT)
    Q_PROPERTY(QString resetCode READ resetCode NOTIFY resetCodeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    // The last stored-session check ended without a confirmed user (no token,
    // refused, or the service unreachable): "/loading" then offers "/auth".
    Q_PROPERTY(bool sessionUnconfirmed READ sessionUnconfirmed NOTIFY sessionUnconfirmedChanged)
    // How long "/loading" waits for the stored session before it offers the
    // way to "/auth" anyway, and whether it offers it now.
    Q_PROPERTY(int loadingFallbackMs READ loadingFallbackMs WRITE setLoadingFallbackMs NOTIFY loadingFallbackMsChanged)
    Q_PROPERTY(bool offerSignIn READ offerSignIn NOTIFY offerSignInChanged)

public:
    MobileAuthController();
    ~MobileAuthController() override;

    void onInit() override;
    void onClose() override;

    // What the screens call.
    Q_INVOKABLE void checkToken();
    Q_INVOKABLE void checkEmail();
    Q_INVOKABLE void login(const QString &password = QString());
    // `register` is a C++ keyword; the screens call register_().
    Q_INVOKABLE void register_();
    Q_INVOKABLE void resetPassword();
    Q_INVOKABLE void onOTPChange(const QString &code);
    // "/forgot_password"'s "send a new code": the reset request again.
    Q_INVOKABLE void resendResetCode();
    Q_INVOKABLE void verifyResetPassword();
    Q_INVOKABLE void newPasswordCreate();
    Q_INVOKABLE void exampleModeToggle();
    // The example-mode button of "/auth": turns example mode on, or, when it
    // is on already (the restricted screen's way back to "/auth" leaves it
    // on), returns to its dashboard.
    Q_INVOKABLE void enterExampleMode();
    // Where the welcome, loading and restricted screens lead.
    Q_INVOKABLE void finishSplash();
    Q_INVOKABLE void finishOnboarding();
    Q_INVOKABLE void backToSignIn();
    // The restricted screen's way back: the screen it covers, or the
    // example's dashboard when it is the only one.
    Q_INVOKABLE void leaveRestricted();
    // "/loading" came up: start waiting for the stored session.
    Q_INVOKABLE void beginLoading();
    // The buttons of the forms: each checks its own form and starts the
    // operation only when every rule passes.
    Q_INVOKABLE bool submitEmail();
    Q_INVOKABLE bool submitLogin();
    Q_INVOKABLE bool submitSignUp();
    Q_INVOKABLE bool submitNewPassword();
    Q_INVOKABLE void logOut();
    // Leaves the service in use (its session stays kept) for the service
    // choice screen.
    Q_INVOKABLE void leaveService();
    Q_INVOKABLE void exportData();
    Q_INVOKABLE void deleteMyAccount();

    // The operations.
    QCoro::Task<void> checkTokenTask();
    QCoro::Task<void> checkEmailTask();
    // Without a password the password input's text is used.
    QCoro::Task<void> loginTask(std::optional<QString> password = std::nullopt);
    QCoro::Task<void> registerTask();
    QCoro::Task<void> resetPasswordTask();
    QCoro::Task<void> verifyResetPasswordTask();
    // True when the service accepted the request; the boxes are then empty.
    QCoro::Task<bool> resendResetCodeTask();
    QCoro::Task<void> newPasswordCreateTask();
    QCoro::Task<void> logOutTask();
    QCoro::Task<void> leaveServiceTask();
    QCoro::Task<void> exportDataTask();

    // Validators: the message of the first rule broken, or "" when valid.
    Q_INVOKABLE [[nodiscard]] QString validateEmail(const QString &text) const;
    Q_INVOKABLE [[nodiscard]] QString validatePassword(const QString &text) const;
    Q_INVOKABLE [[nodiscard]] QString validateRepeatedPassword(const QString &text) const;

    [[nodiscard]] QString getEmail() const { return m_emailInput->text(); }
    [[nodiscard]] std::shared_ptr<UserObject> getUser() const;
    [[nodiscard]] QString userEmail() const;
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString resetCode() const { return m_resetCode; }
    [[nodiscard]] bool sessionUnconfirmed() const { return m_sessionUnconfirmed; }
    [[nodiscard]] int loadingFallbackMs() const { return m_loadingFallbackMs; }
    void setLoadingFallbackMs(int ms);
    [[nodiscard]] bool offerSignIn() const { return m_sessionUnconfirmed || m_waitedLong; }
    [[nodiscard]] CoreAuthController *sessionController() const;

    [[nodiscard]] TextInputController *emailInput() const { return m_emailInput; }
    [[nodiscard]] TextInputController *passwordInput() const { return m_passwordInput; }
    [[nodiscard]] TextInputController *newPasswordInput() const { return m_newPasswordInput; }
    [[nodiscard]] TextInputController *repeatedPasswordInput() const { return m_repeatedPasswordInput; }
    [[nodiscard]] TextInputController *resetCodeInput() const { return m_resetCodeInput; }
    [[nodiscard]] ResetCodeEntry *resetCodeEntry() const { return m_resetCodeEntry; }
    [[nodiscard]] FormKey *emailForm() const { return m_emailForm; }
    [[nodiscard]] FormKey *signInForm() const { return m_signInForm; }
    [[nodiscard]] FormKey *signUpForm() const { return m_signUpForm; }
    [[nodiscard]] FormKey *newPasswordForm() const { return m_newPasswordForm; }

Q_SIGNALS:
    void resetCodeChanged();
    void isLoadingChanged();
    void userChanged();
    void sessionUnconfirmedChanged();
    void loadingFallbackMsChanged();
    void offerSignInChanged();

private:
    void _handleAuthChange(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChange(bool exampleMode);
    void _handleRouteChange();
    // Empties the password inputs and their messages.
    void forgetPasswords();
    void setIsLoading(bool loading);

    QPointer<CoreAuthController> m_session;
    TextInputController *m_emailInput;
    FormKey *m_emailForm;
    FormKey *m_signInForm;
    FormKey *m_signUpForm;
    FormKey *m_newPasswordForm;
    TextInputController *m_passwordInput;
    TextInputController *m_newPasswordInput;
    TextInputController *m_repeatedPasswordInput;
    TextInputController *m_resetCodeInput;
    ResetCodeEntry *m_resetCodeEntry;
    QString m_resetCode = QLatin1String("");
    bool m_isLoading = false;
    bool m_sessionUnconfirmed = false;
    int m_loadingFallbackMs = 15000;
    bool m_waitedLong = false;
    QTimer *m_loadingWatch = nullptr;
    // The route the password inputs were last shown for.
    quint64 m_passwordRouteKey = 0;
    QList<QMetaObject::Connection> m_listeners;
};

// The pattern an address must match from its first character; what follows
// the match is free (there is no end anchor).
BRIVANE_APP_EXPORT extern const QString emailPattern;

} // namespace brivane
