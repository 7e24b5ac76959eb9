#pragma once

#include "app_export.h"
#include "global_components/text_input_controller.h"
#include "services/service_probe.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brivane {

// "/service_choice": which service this client talks to. The typed address
// is asked (/api/health, /api/configs) before anything else happens; what
// it found is said in one sentence, and a certificate from an authority
// nobody trusts yet is shown with its fingerprint so that the user can
// compare it and trust it for this service alone, or go back.
class BRIVANE_APP_EXPORT ServicePageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ServicePageBinding")
    Q_PROPERTY(brivane::TextInputController *addressController READ addressController CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(QString issuer READ issuer NOTIFY changed)
    Q_PROPERTY(QString previousFingerprint READ previousFingerprint NOTIFY changed)

public:
    enum State {
        Idle,       // nothing asked yet (or the address was changed since)
        Checking,   // the service is being asked
        Found,      // a Brivane service answers: it can be used
        NeedsTrust, // its certificate authority is unknown (or not the pinned one)
        Failed,     // the address or the connection failed; `message` says why
    };
    Q_ENUM(State)

    ServicePageController();

    [[nodiscard]] TextInputController *addressController() const { return m_address; }
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString message() const;
    // How the service in use is named: "This computer" for loopback.
    [[nodiscard]] QString currentName() const;
    [[nodiscard]] QString fingerprint() const;
    [[nodiscard]] QString subject() const;
    [[nodiscard]] QString issuer() const;
    [[nodiscard]] QString previousFingerprint() const;

    // The outcome of asking the typed address.
    QCoro::Task<State> checkTask();
    // Trusts the authority the service presented, for that service only,
    // then asks again; false when the choice could not be kept.
    QCoro::Task<bool> trustTask();
    // Makes the found service the one in use; with a session kept for it
    // the user is signed in again, otherwise the sign-in begins there.
    QCoro::Task<bool> useTask();

    Q_INVOKABLE void check();
    Q_INVOKABLE void trust();
    Q_INVOKABLE void use();

    // "This computer (127.0.0.1:8443)" or "crm.example.com:443".
    [[nodiscard]] static QString nameOf(const QUrl &base);

Q_SIGNALS:
    void changed();

private:
    // The sentence is kept as its key and the values put into it, so that
    // it follows a change of the interface language.
    void show(State state, QString key, QStringList values = {});

    TextInputController *m_address;
    State m_state = Idle;
    QString m_messageKey;
    QStringList m_messageValues;
    // The address the last answer is about, and that answer.
    QUrl m_base;
    std::optional<ServiceProbe> m_probe;
    // What was typed when the last answer came: any edit after it makes
    // that answer stale (no "use" of an address other than the one asked).
    QString m_asked;
    quint64 m_generation = 0;
};

class BRIVANE_APP_EXPORT ServicePageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
