#include "services/api.h"

#include "brivane_build_config.h"
#include "global_components/dialog_presenter.h"
#include "model/json_reading.h"
#include "services/response_decoding.h"
#include "translations.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

namespace brivane {

namespace {

Api *g_instance = nullptr;

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

bool isSigned(Api::HeaderSet set)
{
    return set == Api::HeaderSet::Signed || set == Api::HeaderSet::SignedWithMarker;
}

bool hasMarker(Api::HeaderSet set)
{
    return set == Api::HeaderSet::PlainWithMarker || set == Api::HeaderSet::SignedWithMarker;
}

// Faults are diagnostics, not user messages. They name the operation and the
// reason only: never a header, a body or a credential.
void logFault(const char *operation, const QString &reason)
{
    qDebug().noquote() << QLatin1String(operation) << QLatin1String("failed:") << reason;
}

void logFault(const char *operation, const std::exception &error)
{
    logFault(operation, QString::fromUtf8(error.what()));
}

// Transport-level failures: no usable HTTP answer arrived (connection, TLS,
// proxy, or a protocol error). HTTP error statuses map to the other codes
// and still carry a status and a body we must read.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

QByteArray json(std::initializer_list<std::pair<const char *, QJsonValue>> members)
{
    OrderedJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(QLatin1String(key), value);
    return object.toJsonBytes();
}

QJsonObject bodyObject(const QJsonValue &body)
{
    if (!body.isObject())
        throw ApiFault("the response body is not a JSON object");
    return body.toObject();
}

template <typename T>
RecordPtr<T> readData(const QJsonValue &body)
{
    const QJsonObject object = bodyObject(body);
    const JsonFieldReader reader(object, "response");
    return std::make_shared<T>(T::fromMysqlDatabase(reader.requiredObject("data")));
}

bool readResult(const QJsonValue &body)
{
    const QJsonObject object = bodyObject(body);
    return JsonFieldReader(object, "response").requiredBool("result");
}

QString readText(const QJsonValue &body, const char *key)
{
    const QJsonObject object = bodyObject(body);
    return JsonFieldReader(object, "response").requiredText(key);
}

// The text form of an id as the service sent it: text stays text, anything
// else is written as JSON ("17", "null").
QString idTextOf(const QJsonValue &id)
{
    if (id.isString())
        return id.toString();
    return QString::fromUtf8(encodeJsonValue(id));
}

} // namespace

// --- instance and transport set-up ------------------------------------------

Api::Api(QUrl baseUrl, QNetworkAccessManager *network)
    : m_baseUrl(std::move(baseUrl))
    , m_cookie(QLatin1String(""))
    , m_ssl(QSslConfiguration::defaultConfiguration())
    , m_network(network)
{
    // Certificate checks are never relaxed: the peer must present a chain
    // that ends in a trusted CA and names the host we asked for.
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_ssl.setProtocol(QSsl::TlsV1_2OrLater);
    const QString extraCa = QStringLiteral(BRIVANE_EXTRA_CA_CERT);
    if (!extraCa.isEmpty() && !addTrustedCaCertificates(extraCa))
        qDebug().noquote() << "The extra CA certificate of this build could not be read:" << extraCa;
    if (!isBaseUrlSecure())
        qDebug().noquote() << "Refusing to talk to a service that is not reached over HTTPS:"
                           << m_baseUrl.toDisplayString(QUrl::RemoveUserInfo);
}

Api::~Api() = default;

Api &Api::instance()
{
    // Deliberately never destroyed: it lives as long as the process, and its
    // network objects must not outlive the application object's teardown.
    if (!g_instance)
        g_instance = new Api();
    return *g_instance;
}

void Api::setInstance(std::unique_ptr<Api> api)
{
    delete g_instance;
    g_instance = api.release();
}

QUrl Api::defaultBaseUrl()
{
    return QUrl(QStringLiteral(BRIVANE_API_BASE_URL));
}

bool Api::isBaseUrlSecure() const
{
    return m_baseUrl.isValid() && m_baseUrl.scheme() == QLatin1String("https") && !m_baseUrl.host().isEmpty();
}

bool Api::addTrustedCaCertificates(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    addTrustedCaCertificates(certificates);
    return true;
}

void Api::addTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    // Start from the system's list explicitly. On Linux the default
    // configuration's list is empty because Qt looks the system roots up on
    // demand, and it stops doing so once a configuration carries a list of
    // its own: adding one CA to the default list would drop all the others.
    QList<QSslCertificate> trusted = m_ssl.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : certificates) {
        if (!trusted.contains(certificate))
            trusted.append(certificate);
    }
    m_ssl.setCaCertificates(trusted);
}

QNetworkAccessManager &Api::network()
{
    if (!m_network) {
        m_ownedNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownedNetwork.get();
    }
    return *m_network;
}

// --- the choke point ---------------------------------------------------------

QCoro::Task<Api::Response> Api::send(Request request, std::optional<QString> token)
{
    if (!isBaseUrlSecure())
        throw ApiFault("refusing to send a request to a service that is not reached over HTTPS");

    const bool withBody = static_cast<bool>(request.body);
    const QByteArray body = withBody ? request.body() : QByteArray();

    QNetworkRequest http(QUrl(m_baseUrl.toString() + request.path));
    // The cookie text is empty and stays so; it goes out as an empty
    // "Cookie" header (a null value would remove the header instead).
    QByteArray cookie = m_cookie.toUtf8();
    if (cookie.isNull())
        cookie = QByteArray("", 0);
    http.setRawHeader("Cookie", cookie);
    http.setRawHeader("Content-Type",
                      withBody ? QByteArrayLiteral("application/json; charset=utf-8") : QByteArrayLiteral("application/json"));
    http.setRawHeader("Accept", "application/json");
    if (hasMarker(request.headers))
        http.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (isSigned(request.headers))
        http.setRawHeader("Authorization", token.value_or(QString()).toUtf8());

    // The session is the bearer token alone: no cookie jar in either
    // direction, and no redirects, so a request never leaves the HTTPS
    // address it was built for.
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setSslConfiguration(m_ssl);

    QNetworkAccessManager &nam = network();
    QNetworkReply *raw = nullptr;
    if (request.method == "GET")
        raw = nam.get(http);
    else if (request.method == "POST")
        raw = nam.post(http, body);
    else if (request.method == "PUT")
        raw = nam.put(http, body);
    else if (request.method == "DELETE" && !withBody)
        raw = nam.deleteResource(http);
    else
        raw = nam.sendCustomRequest(http, request.method, body);
    // Resumed from the reply's finished signal: delete it later, not here.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw ApiFault(reply->errorString().toStdString());

    Response response;
    response.status = status.toInt();
    response.body = decodeJsonBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    co_return response;
}

template <typename T>
QCoro::Task<T> Api::run(Request request, T noToken, T refused, T fault, std::function<T(const QJsonValue &)> onSuccess)
{
    std::optional<QString> token;
    if (isSigned(request.headers)) {
        token = co_await m_prefs.getToken();
        if (!token)
            co_return noToken;
    }
    std::optional<T> result;
    try {
        const Response response = co_await send(request, std::move(token));
        if (response.status == request.expectedStatus) {
            result = onSuccess(response.body);
        } else {
            result = std::move(refused);
            handleError(response.body);
        }
    } catch (const std::exception &error) {
        logFault(request.operation, error);
        result = std::move(fault);
    }
    co_return std::move(*result);
}

template <typename T>
QCoro::Task<RecordList<T>> Api::fetchList(Request request)
{
    std::optional<QString> token;
    if (isSigned(request.headers)) {
        token = co_await m_prefs.getToken();
        if (!token)
            co_return RecordList<T>();
    }
    // On a fault the records read so far are kept.
    RecordList<T> records;
    try {
        const Response response = co_await send(request, std::move(token));
        const QJsonObject body = bodyObject(response.body);
        if (response.status != request.expectedStatus) {
            handleError(response.body);
            co_return RecordList<T>();
        }
        const QJsonValue data = body.value(QLatin1String("data"));
        if (!data.isArray())
            throw ApiFault("\"data\" is not a list");
        const QJsonArray array = data.toArray();
        records.reserve(static_cast<std::size_t>(array.size()));
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                throw ApiFault("an element of \"data\" is not a JSON object");
            records.push_back(std::make_shared<T>(T::fromMysqlDatabase(element.toObject())));
        }
    } catch (const std::exception &error) {
        logFault(request.operation, error);
    }
    co_return records;
}

void Api::storeSession(const QString &serviceToken)
{
    // Not awaited: the store applies them before any later read, so the
    // next request already carries the new token.
    m_prefs.setToken(QStringLiteral("Bearer ") + serviceToken);
    m_prefs.setLoggedIn(true);
}

// --- errors ------------------------------------------------------------------

void Api::handleError(const QJsonValue &body)
{
    const QJsonObject object = bodyObject(body);
    const QString title = allTranslations().text(QStringLiteral("error"));
    const QJsonValue message = object.value(QLatin1String("message"));
    if (!message.isNull() && !message.isUndefined()) {
        if (!message.isString())
            throw ApiFault("\"message\" is not text");
        MessageDialogOptions options;
        options.width = desktopDialogWidth();
        showMessageDialog(message.toString(), title, std::move(options));
        return;
    }
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (!errors.isArray())
        throw ApiFault("the error answer has neither \"message\" nor an \"errors\" list");
    const QJsonArray list = errors.toArray();
    if (list.isEmpty()) {
        showMessageDialog(allTranslations().text(QStringLiteral("somethingWrong")), title);
        return;
    }
    QString text;
    for (const QJsonValue &error : list) {
        if (!error.isString())
            throw ApiFault("an element of \"errors\" is not text");
        text += error.toString();
        text += QLatin1Char('.');
    }
    showMessageDialog(text, title);
}

// --- account -----------------------------------------------------------------

QCoro::Task<RecordPtr<UserObject>> Api::login(QString email, QString password)
{
    Request request{"login", "POST", QStringLiteral("/login"), HeaderSet::PlainWithMarker,
                    [email, password] {
                        return json({{"email", email}, {"password", password}, {"remember_me", true}});
                    }};
    QString failure;
    try {
        const Response response = co_await send(std::move(request), std::nullopt);
        if (response.status != 200) {
            handleError(response.body);
            co_return RecordPtr<UserObject>();
        }
        storeSession(readText(response.body, "token"));
        co_return co_await getUser();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    logFault("login", failure);
    showMessageDialog(failure, QStringLiteral("Error"));
    co_return RecordPtr<UserObject>();
}

QCoro::Task<std::optional<bool>> Api::register_(QString email, QString name, QString password)
{
    Request request{"register", "POST", QStringLiteral("/register"), HeaderSet::PlainWithMarker,
                    [email, name, password] {
                        return json({{"email", email},
                                     {"password", password},
                                     {"password_confirmation", password},
                                     {"name", name}});
                    }};
    return run<std::optional<bool>>(std::move(request), std::nullopt, false, std::nullopt,
                                    [](const QJsonValue &) { return std::optional<bool>(true); });
}

QCoro::Task<bool> Api::checkEmail(QString email)
{
    Request request{"checkEmail", "POST", QStringLiteral("/check-email"), HeaderSet::PlainWithMarker,
                    [email] { return json({{"email", email}}); }};
    return run<bool>(std::move(request), false, false, false, readResult);
}

QCoro::Task<void> Api::resetPassword(QString email)
{
    Request request{"resetPassword", "POST", QStringLiteral("/reset-password"), HeaderSet::PlainWithMarker,
                    [email] { return json({{"email", email}}); }};
    co_await run<bool>(std::move(request), false, false, false, [](const QJsonValue &body) {
        const QJsonValue message = bodyObject(body).value(QLatin1String("message"));
        qDebug().noquote() << (message.isString() ? message.toString() : QString::fromUtf8(encodeJsonValue(message)));
        return true;
    });
}

QCoro::Task<void> Api::verifyResetPassword(QString email, QString otp)
{
    Request request{"verifyResetPassword", "POST", QStringLiteral("/verify-reset-password"),
                    HeaderSet::PlainWithMarker, [email, otp] { return json({{"email", email}, {"otp", otp}}); }};
    co_await run<bool>(std::move(request), false, false, false, [this](const QJsonValue &body) {
        storeSession(readText(body, "token"));
        return true;
    });
}

QCoro::Task<bool> Api::newPasswordCreate(QString password)
{
    Request request{"newPasswordCreate", "POST", QStringLiteral("/new-password-create"), HeaderSet::SignedWithMarker,
                    [password] { return json({{"password", password}, {"password_confirmation", password}}); }};
    return run<bool>(std::move(request), false, false, false, [this](const QJsonValue &body) {
        storeSession(readText(body, "token"));
        return true;
    });
}

QCoro::Task<RecordPtr<UserObject>> Api::getUser()
{
    const std::optional<QString> token = co_await m_prefs.getToken();
    if (!token)
        co_return std::make_shared<UserObject>();
    try {
        const Response response = co_await send(Request("getUser", "GET", QStringLiteral("/user/"), HeaderSet::Signed), token);
        if (response.status == 200) {
            const QJsonObject body = bodyObject(response.body);
            const QJsonObject data = JsonFieldReader(body, "response").requiredObject("data");
            m_prefs.setUserId(idTextOf(data.value(QLatin1String("id"))));
            co_return std::make_shared<UserObject>(UserObject::fromMysqlDatabase(data));
        }
        // The service no longer accepts this session: forget it, in this
        // order, before telling the user why.
        co_await m_prefs.setToken(std::nullopt);
        co_await m_prefs.setLoggedIn(false);
        m_prefs.setUserId(std::nullopt);
        handleError(response.body);
    } catch (const std::exception &error) {
        logFault("getUser", error);
    }
    co_return std::make_shared<UserObject>();
}

QCoro::Task<std::optional<bool>> Api::setPreferredLanguage(QString language)
{
    Request request{"setPreferredLanguage", "POST", QStringLiteral("/set-user-fields"), HeaderSet::SignedWithMarker,
                    [language] {
                        BackendFields fields;
                        fields.fields = std::vector<Fields>{Fields{QStringLiteral("language"), language}};
                        return fields.toJson().toJsonBytes();
                    }};
    return run<std::optional<bool>>(std::move(request), std::nullopt, false, std::nullopt,
                                    [](const QJsonValue &) { return std::optional<bool>(true); });
}

QCoro::Task<bool> Api::deleteAccount()
{
    return run<bool>(Request("deleteAccount", "DELETE", QStringLiteral("/user"), HeaderSet::Signed), false, false, false,
                     readResult);
}

QCoro::Task<std::optional<QString>> Api::exportData()
{
    return run<std::optional<QString>>(
        Request("exportData", "GET", QStringLiteral("/export-data"), HeaderSet::SignedWithMarker), std::nullopt,
        std::nullopt, std::nullopt,
        [](const QJsonValue &body) { return std::optional<QString>(readText(body, "export_data_url")); });
}

// --- records -----------------------------------------------------------------

namespace {
template <typename T>
Api::Request write(const char *operation, const char *method, QString path, const T &record, int expected = 200)
{
    // toJson runs when the request is built, inside the operation's failure
    // handling: an incomplete record fails only this request.
    return Api::Request{operation, method, std::move(path), Api::HeaderSet::SignedWithMarker,
                        [record] { return record.toJson().toJsonBytes(); }, expected};
}

Api::Request read(const char *operation, QString path)
{
    return Api::Request{operation, "GET", std::move(path), Api::HeaderSet::Signed};
}
} // namespace

QCoro::Task<RecordList<Project>> Api::getProjects()
{
    return fetchList<Project>(read("getProjects", QStringLiteral("/projects/")));
}

QCoro::Task<RecordPtr<Project>> Api::getProject(QString id)
{
    return run<RecordPtr<Project>>(read("getProject", QStringLiteral("/projects/") + id), nullptr, nullptr, nullptr,
                                   readData<Project>);
}

QCoro::Task<RecordPtr<Project>> Api::createProject(Project project)
{
    return run<RecordPtr<Project>>(write("createProject", "POST", QStringLiteral("/projects"), project), nullptr,
                                   nullptr, nullptr, readData<Project>);
}

QCoro::Task<RecordPtr<Project>> Api::updateProject(Project project)
{
    return run<RecordPtr<Project>>(
        write("updateProject", "PUT", QStringLiteral("/projects/") + idText(project.id), project), nullptr, nullptr,
        nullptr, readData<Project>);
}

QCoro::Task<bool> Api::deleteProject(Project project)
{
    return run<bool>(write("deleteProject", "DELETE", QStringLiteral("/projects/") + idText(project.id), project),
                     false, false, false, readResult);
}

QCoro::Task<RecordList<Client>> Api::getClients()
{
    return fetchList<Client>(read("getClients", QStringLiteral("/clients/")));
}

QCoro::Task<RecordPtr<Client>> Api::getClient(QString id)
{
    return run<RecordPtr<Client>>(read("getClient", QStringLiteral("/clients/") + id), nullptr, nullptr, nullptr,
                                  readData<Client>);
}

QCoro::Task<RecordPtr<Client>> Api::createClient(Client client)
{
    return run<RecordPtr<Client>>(write("createClient", "POST", QStringLiteral("/clients"), client), nullptr, nullptr,
                                  nullptr, readData<Client>);
}

QCoro::Task<RecordPtr<Client>> Api::updateClient(Client client)
{
    return run<RecordPtr<Client>>(
        write("updateClient", "PUT", QStringLiteral("/clients/") + idText(client.id), client), nullptr, nullptr,
        nullptr, readData<Client>);
}

QCoro::Task<bool> Api::deleteClient(Client client)
{
    return run<bool>(write("deleteClient", "DELETE", QStringLiteral("/clients/") + idText(client.id), client), false,
                     false, false, readResult);
}

QCoro::Task<RecordList<TransactionObject>> Api::getTransactions()
{
    return fetchList<TransactionObject>(read("getTransactions", QStringLiteral("/transactions/")));
}

QCoro::Task<RecordPtr<TransactionObject>> Api::createTransaction(TransactionObject transaction)
{
    return run<RecordPtr<TransactionObject>>(
        write("createTransaction", "POST", QStringLiteral("/transactions"), transaction), nullptr, nullptr, nullptr,
        readData<TransactionObject>);
}

QCoro::Task<RecordPtr<TransactionObject>> Api::updateTransaction(TransactionObject transaction)
{
    return run<RecordPtr<TransactionObject>>(
        write("updateTransaction", "PUT", QStringLiteral("/transactions/") + idText(transaction.id), transaction),
        nullptr, nullptr, nullptr, readData<TransactionObject>);
}

QCoro::Task<bool> Api::deleteTransaction(TransactionObject transaction)
{
    return run<bool>(
        write("deleteTransaction", "DELETE", QStringLiteral("/transactions/") + idText(transaction.id), transaction),
        false, false, false, readResult);
}

QCoro::Task<RecordList<LogObject>> Api::getLogs()
{
    return fetchList<LogObject>(read("getLogs", QStringLiteral("/logs/")));
}

QCoro::Task<RecordPtr<LogObject>> Api::createLog(LogObject log)
{
    // The one operation whose success is "201 Created".
    return run<RecordPtr<LogObject>>(write("createLog", "POST", QStringLiteral("/logs"), log, 201), nullptr, nullptr,
                                     nullptr, readData<LogObject>);
}

QCoro::Task<RecordPtr<LogObject>> Api::updateLog(LogObject log)
{
    return run<RecordPtr<LogObject>>(write("updateLog", "PUT", QStringLiteral("/logs/") + idText(log.id), log),
                                     nullptr, nullptr, nullptr, readData<LogObject>);
}

QCoro::Task<bool> Api::deleteLog(LogObject log)
{
    return run<bool>(write("deleteLog", "DELETE", QStringLiteral("/logs/") + idText(log.id), log), false, false,
                     false, readResult);
}

QCoro::Task<std::optional<QString>> Api::exportLogDataByProjectWithDate(ExportLogDataByProjectWithDateDTO dto)
{
    Request request{"exportLogDataByProjectWithDate", "POST", QStringLiteral("/export-log-data-project"),
                    HeaderSet::SignedWithMarker, [dto] {
                        return json({{"project_id", dto.projectId},
                                     {"start_date", dto.startDate},
                                     {"end_date", dto.endDate}});
                    }};
    return run<std::optional<QString>>(
        std::move(request), std::nullopt, std::nullopt, std::nullopt,
        [](const QJsonValue &body) { return std::optional<QString>(readText(body, "export_data_url")); });
}

QCoro::Task<RecordList<FeatureSuggestion>> Api::getSuggestions()
{
    return fetchList<FeatureSuggestion>(read("getSuggestions", QStringLiteral("/feature-suggestion/list/")));
}

QCoro::Task<qint64> Api::voteSuggestion(FeatureSuggestion suggestion)
{
    Request request{"voteSuggestion", "POST", QStringLiteral("/feature-suggestion/vote"), HeaderSet::SignedWithMarker,
                    [id = suggestion.id] { return json({{"feature_suggestion_id", jsonOrNull(id)}}); }};
    return run<qint64>(std::move(request), 0, 0, 0, [](const QJsonValue &body) {
        const QJsonObject object = bodyObject(body);
        return JsonFieldReader(object, "response").optInt("feature_vote_count").value_or(0);
    });
}

QCoro::Task<bool> Api::suggestNewFeature(QString description, QString title)
{
    Request request{"suggestNewFeature", "POST", QStringLiteral("/feature-suggestion/create"),
                    HeaderSet::SignedWithMarker,
                    [title, description] { return json({{"title", title}, {"description", description}}); }};
    return run<bool>(std::move(request), false, false, false, [](const QJsonValue &body) {
        const QJsonObject object = bodyObject(body);
        const QJsonValue result = object.value(QLatin1String("result"));
        if (result.isNull() || result.isUndefined())
            return false;
        return JsonFieldReader(object, "response").requiredBool("result");
    });
}

// --- public ------------------------------------------------------------------

QCoro::Task<RecordList<Config>> Api::getConfigs()
{
    return fetchList<Config>(Request("getConfigs", "GET", QStringLiteral("/configs"), HeaderSet::Plain));
}

QCoro::Task<RecordList<Currency>> Api::getCurrencies()
{
    return fetchList<Currency>(Request("getCurrencies", "GET", QStringLiteral("/currencies/"), HeaderSet::Plain));
}

} // namespace brivane
