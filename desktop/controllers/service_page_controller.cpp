/*
 * Lets the user point the program at another service: a typed address is probed, its certificate
 * authority accepted if need be, and the choice stored and put to use. One state and the last
 * probe's answer drive the page; both are set before a single changed signal tells the screen to
 * read everything again. A check must end in Found before the address can be used, and in
 * NeedsTrust before its authority can be pinned; pinning then runs the check again. Using the
 * service reloads the reference lists and moves to the loading or the sign-in route.
 */
#include "controllers/service_page_controller.h"

#include "controllers/auth_controller.h"
#include "controllers/service_in_use.h"
#include "data_controllers/config_controller.h"
#include "data_controllers/currency_controller.h"
#include "helpers/detach.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "router/route_names.h"
#include "router/router.h"
#include "services/api.h"
#include "services/service_address.h"
#include "services/service_choice.h"
#include "services/service_trust.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcServicePage, "brivane.service")

namespace brivane {

namespace {
QString tr_(const QString &key)
{
    return allTranslations().text(key);
}
} // namespace

ServicePageController::ServicePageController()
    : m_address(new TextInputController(this))
{
    // Filled in before the connection below, so this first text does not run the handler.
    m_address->setText(ServiceAddress::shortForm(ServiceChoice::current()));
    // An answer is about the address that was asked: once the text
    // changes, it must be asked again before it can be used.
    connect(m_address, &TextInputController::textChanged, this, [this] {
        // After Found, one changed character drops the page to Idle. Typing the old text back does
        // not restore Found, because the earlier answer is not looked up again.
        if (m_state != Checking && m_address->text() != m_asked && m_state != Idle)
            show(Idle, QString());
    });
    // Names and messages are translated each time they are read, so a language switch only has to
    // make the screen read them again.
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &ServicePageController::changed);
}

QString ServicePageController::nameOf(const QUrl &base)
{
    const QString address = ServiceAddress::shortForm(base);
    if (ServiceAddress::isThisComputer(base))
        return tr_(QStringLiteral("thisComputer")) + QStringLiteral(" (") + address + QLatin1Char(')');
    return address;
}

QString ServicePageController::currentName() const
{
    return nameOf(ServiceChoice::current());
}

QString ServicePageController::fingerprint() const
{
    // Empty until a check has brought back a certificate.
    return m_probe && m_probe->presented ? CertificateFacts::fingerprintOf(*m_probe->presented) : QString();
}

QString ServicePageController::subject() const
{
    return m_probe && m_probe->presented ? CertificateFacts::of(*m_probe->presented).subject : QString();
}

QString ServicePageController::issuer() const
{
    return m_probe && m_probe->presented ? CertificateFacts::of(*m_probe->presented).issuer : QString();
}

// Filled only on a pin mismatch, so the screen can set the pinned authority beside the one now
// presented.
QString ServicePageController::previousFingerprint() const
{
    return m_probe && m_probe->pinned && m_probe->outcome == ServiceProbe::Outcome::PinMismatch
               ? CertificateFacts::fingerprintOf(*m_probe->pinned)
               : QString();
}

// Keeps the key and its values rather than the finished sentence, so message() can build it in
// whatever language is current.
void ServicePageController::show(State state, QString key, QStringList values)
{
    m_state = state;
    m_messageKey = std::move(key);
    m_messageValues = std::move(values);
    Q_EMIT changed();
}

QString ServicePageController::message() const
{
    if (m_messageKey.isEmpty())
        return {};
    QString sentence = tr_(m_messageKey);
    // Each arg() fills the lowest-numbered marker left, so the order of the values must match the
    // numbering in the translated text.
    for (const QString &value : m_messageValues)
        sentence = sentence.arg(value);
    return sentence;
}

QCoro::Task<ServicePageController::State> ServicePageController::checkTask()
{
    const QString typed = m_address->text();
    const ServiceAddress address = ServiceAddress::parse(typed);
    // Dropped before any show(), so the certificate details of the previous address are not
    // displayed beside a new result.
    m_probe.reset();
    if (!address.ok()) {
        show(Failed, address.problem);
        co_return m_state;
    }
    // With two checks running, the first holds 1 and the second makes the member 2; when the first
    // resumes, 1 no longer matches and its answer is discarded.
    const quint64 generation = ++m_generation;
    m_base = address.base;
    // The raw text, not the parsed address, because the constructor's handler compares it with the
    // field's text.
    m_asked = typed;
    show(Checking, QStringLiteral("checkingService"));

    QPointer self(this);
    const auto pinned = PinnedAuthorities(PinnedAuthorities::defaultPath()).pinnedFor(address.base);
    ServiceProbe probe = co_await ServiceProbe::ask(address.base, pinned);
    // The controller may be destroyed during the wait, so self is tested before any member is
    // read.
    if (!self || generation != m_generation)
        co_return Idle; // a newer check decides what the page shows
    qCInfo(lcServicePage).noquote() << "Asked" << address.base.toString() << "-" << probe.messageKey();

    using Outcome = ServiceProbe::Outcome;
    // The address always comes first; a protocol number or a failure detail follows as the second
    // value.
    QStringList values{ServiceAddress::shortForm(address.base)};
    if (probe.outcome == Outcome::OtherProtocol)
        values.append(QString::number(probe.protocol));
    else if (probe.outcome == Outcome::Unhealthy || probe.outcome == Outcome::Failed)
        values.append(probe.detail);
    // Key and state are worked out here because the probe is moved away below.
    const QString key = probe.messageKey();
    // A certificate must have been presented for NeedsTrust: a pin mismatch without one ends in
    // Failed, since there would be nothing to pin.
    const State state = probe.outcome == Outcome::Found ? Found
                        : (probe.outcome == Outcome::UnknownAuthority || probe.outcome == Outcome::PinMismatch)
                                && probe.presented
                            ? NeedsTrust
                            : Failed;
    // Stored before show(), whose signal makes the screen read the fingerprints from it.
    m_probe = std::move(probe);
    show(state, key, values);
    co_return state;
}

QCoro::Task<bool> ServicePageController::trustTask()
{
    if (m_state != NeedsTrust || !m_probe || !m_probe->presented)
        co_return false;
    if (!PinnedAuthorities(PinnedAuthorities::defaultPath()).pin(m_base, *m_probe->presented)) {
        show(Failed, QStringLiteral("serviceTrustNotKept"));
        co_return false;
    }
    qCInfo(lcServicePage).noquote() << "Trusted the authority" << CertificateFacts::fingerprintOf(*m_probe->presented)
                                    << "for" << m_base.toString();
    // Pinning alone does not make the address usable; only a fresh check can set the Found state
    // that useTask() requires.
    const State after = co_await checkTask();
    co_return after != Failed;
}

QCoro::Task<bool> ServicePageController::useTask()
{
    if (m_state != Found)
        co_return false;
    QPointer self(this);
    // Copied so the wait below works on a fixed address even if another check replaces m_base.
    const QUrl base = m_base;
    const bool kept = co_await ServiceChoice::use(base);
    // The stored choice stands even if the page has gone, but the reloads and the navigation are
    // then skipped.
    if (!self)
        co_return kept;
    if (!kept) {
        show(Failed, QStringLiteral("serviceNotKept"));
        co_return false;
    }
    Q_EMIT changed();
    ServiceInUse::instance()->announce();
    // The reference lists came from the service asked at start (on a first
    // start, one that is not there): the money fields offer this one's.
    if (auto *currencies = Get::find<CurrencyController>())
        detach(currencies->load(), "loading the currencies");
    if (auto *configs = Get::find<ConfigController>())
        detach(configs->getConfigs(), "loading the configuration");
    // That service's own session, if one is kept, signs the user in again
    // through the loading screen as a start does; else the sign-in starts
    // with the e-mail address, at that service.
    auto &store = PreferenceStore::instance();
    co_await store.acquire();
    const bool signedIn = store.token().has_value();
    // Only the token's presence is needed, so the store is released before the next wait.
    store.release();
    SharedPreference preferences;
    // A failure here is only logged; the route below follows signedIn, not the stored flag.
    if (!co_await preferences.setLoggedIn(signedIn))
        qCWarning(lcServicePage) << "The signed-in flag could not be kept for the chosen service.";
    Router::instance().replaceAll(signedIn ? Routes::loading : Routes::auth);
    if (signedIn) {
        if (auto *auth = Get::find<MobileAuthController>())
            auth->checkToken();
    }
    co_return true;
}

// The caller gets no result; the outcome reaches the screen through the state and the changed
// signal.
void ServicePageController::check()
{
    detach(checkTask(), "asking a service");
}

void ServicePageController::trust()
{
    detach(trustTask(), "trusting a service's authority");
}

void ServicePageController::use()
{
    detach(useTask(), "choosing a service");
}

void ServicePageBinding::dependencies()
{
    Get::lazyPut<ServicePageController>();
}

} // namespace brivane
