#pragma once

#include "helpers/shared_preference.h"
#include "local_store/account_records.h"
#include "model/user_object.h"
#include "services/index.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace brivane {

// Whose records the program holds: nobody's, the samples of example mode, or
// the records of one account. A signed-in account wins over example mode (a
// sign-in from example mode turns the flag off a moment later).
struct SessionOwner {
    enum class Kind { nobody, samples, account };
    Kind kind = Kind::nobody;
    qint64 accountId = 0;

    [[nodiscard]] bool isAccount() const { return kind == Kind::account; }
    friend bool operator==(const SessionOwner &, const SessionOwner &) = default;
};

// One answer of a two-button question, for a coroutine that waits for it.
class DialogAnswer : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void answered(bool yes);
};

// The session: who is signed in, whether example mode is on, and every
// account operation. The data controllers follow two of its signals:
// userChanged (a new user, or none) and exampleModeChanged.
//
// States: signed out (no user, example mode off), example mode (no user,
// on), signed in (a user with an id), unconfirmed (a user without id: the
// service refused the user request and the session was removed).
class CoreAuthController : public Controller
{
    Q_OBJECT
    Q_PROPERTY(bool exampleMode READ getExampleMode NOTIFY exampleModeChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(bool isMobile READ isMobile NOTIFY isMobileChanged)
    Q_PROPERTY(std::shared_ptr<brivane::UserObject> user READ getUser NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)

public:
    explicit CoreAuthController(QObject *parent = nullptr);

    void onInit() override;

    // Signs in; `user` becomes the loaded user (possibly without id) or
    // null when the service refused or the request failed. Completes with
    // whether this sign-in gave a user.
    QCoro::Task<bool> login(QString email, QString password);
    // `register` is a C++ keyword. True only when the service said so.
    QCoro::Task<bool> register_(QString email, QString password);
    QCoro::Task<bool> checkEmail(QString email);
    // The service's answer: "/forgot_password" offers a new code on it.
    QCoro::Task<ApiResult<Done>> resetPassword(QString email);
    // True when a session token is stored after the request.
    QCoro::Task<bool> verifyResetPassword(QString email, QString code);
    QCoro::Task<bool> newPasswordCreate(QString password);
    // Loads the user of the stored session; true when it has an id.
    QCoro::Task<bool> getUserMethod();
    // False at once without a stored token.
    QCoro::Task<bool> checkToken();
    QCoro::Task<void> afterLogin();
    // Removes the account's local store as well; when changes made here
    // still wait to be sent, first asks whether to discard them (then the
    // store goes) or keep them for the next sign-in (then it stays).
    // Completes once signed out.
    QCoro::Task<void> logOut();
    // Leaving this service for another: the window forgets the user, but
    // the session stays in the credential store under this service's key,
    // so coming back to it needs no new sign-in.
    QCoro::Task<void> leaveService();
    Q_INVOKABLE void loggedInToggle();
    Q_INVOKABLE void exampleModeToggle();
    Q_INVOKABLE void exampleModeOff();
    // The service's answer; false when it gave none.
    QCoro::Task<bool> setLanguage(QString language);
    // Opens the confirmation dialog and completes with false at once; the
    // dialog's confirm button does the deletion.
    QCoro::Task<bool> deleteMyAccount();
    QCoro::Task<void> exportData();

    [[nodiscard]] bool getExampleMode() const { return m_exampleMode; }
    [[nodiscard]] bool loggedIn() const { return m_loggedIn; }
    [[nodiscard]] bool isMobile() const { return m_isMobile; }
    [[nodiscard]] std::shared_ptr<UserObject> getUser() const { return m_user; }
    [[nodiscard]] QString userEmail() const;
    [[nodiscard]] QString appLanguage() const { return m_appLanguage; }
    void setAppLanguage(const QString &language);

    // Observable setters: listeners hear only about a different value; a
    // newly loaded user object always differs from the one held.
    void setUser(std::shared_ptr<UserObject> user);
    void setExampleMode(bool on);

    [[nodiscard]] SessionOwner owner() const { return m_owner; }
    // Counts the changes of owner; a request records it when it is made.
    [[nodiscard]] quint64 sessionGeneration() const { return m_generation; }
    // The signed-in account's records on this machine (no store otherwise).
    [[nodiscard]] AccountRecords *accountRecords() const { return m_records; }

Q_SIGNALS:
    void exampleModeChanged(bool exampleMode);
    void loggedInChanged(bool loggedIn);
    void isMobileChanged(bool isMobile);
    void userChanged(std::shared_ptr<brivane::UserObject> user);
    // Emitted before userChanged / exampleModeChanged when the owner changed.
    void sessionOwnerChanged();
    void appLanguageChanged(const QString &language);

private:
    void setIsMobile(bool on);
    QCoro::Task<void> deleteAccountConfirmed();
    // The local half of a sign-out: no user, no stored session.
    void endLocalSession();
    [[nodiscard]] SessionOwner currentOwner() const;
    void followOwner();
    // The user's answer to the question about waiting changes.
    QCoro::Task<bool> askToDiscardWaitingChanges(qint64 waiting);

    bool m_exampleMode = false;
    bool m_loggedIn = false;
    bool m_isMobile = true;
    std::shared_ptr<UserObject> m_user;
    SessionOwner m_owner;
    quint64 m_generation = 0;
    QString m_appLanguage = QLatin1String("");
    SharedPreference m_prefs;
    AccountRecords *m_records = nullptr;
};

} // namespace brivane
