/*
 * Talks to the service over HTTPS through coroutine operations. An operation describes its
 * Request, and run() or runAnswer() fetches the token if the headers are signed, has send()
 * deliver it, and hands the answer to a reader for the typed result. Refusals and exceptions come
 * back as an ApiError, usually after a dialog or log line. login() and getUser() call send()
 * themselves because they also change the stored session. That session lives in m_prefs and is
 * read anew for each signed request, so a newly stored token takes effect without being passed
 * around.
 */
#include "services/api.h"

#include "brivane_build_config.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "model/json_reading.h"
#include "services/list_reading.h"
#include "services/response_decoding.h"
#include "translations.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>

namespace brivane {

namespace {

// Owned through this raw pointer: setInstance() deletes the old object before putting in the new
// one, and instance() makes a default one when it is null.
Api *g_instance = nullptr;

// One object per Api that its requests name as their originator: deleting
// it (first thing when the Api goes) aborts those still under way, so they
// end while the Api is still whole instead of coming back to a deleted one
// through the shared transport.
QHash<const Api *, QObject *> &requestOwners()
{
    // Keyed by the Api's address and not locked, so Api objects have to be used and destroyed on
    // one thread.
    static QHash<const Api *, QObject *> owners;
    return owners;
}

QObject *requestOwner(const Api *api)
{
    QObject *&owner = requestOwners()[api];
    if (!owner)
        owner = new QObject();
    return owner;
}

// Counts one operation as under way for as long as it lives (in a
// coroutine: until it completes).
class Underway
{
public:
    explicit Underway(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~Underway() { --m_count; }
    // A copy would count down twice for one count up, so copying is ruled out.
    Underway(const Underway &) = delete;
    Underway &operator=(const Underway &) = delete;

private:
    int &m_count;
};

// These sets need the stored session token. runAnswer() gives up with NoSession when there is
// none, and send() puts the token in the Authorization header.
bool isSigned(Api::HeaderSet set)
{
    return set == Api::HeaderSet::Signed || set == Api::HeaderSet::SignedWithMarker;
}

bool hasMarker(Api::HeaderSet set)
{
    return set == Api::HeaderSet::PlainWithMarker || set == Api::HeaderSet::SignedWithMarker;
}

QByteArray json(std::initializer_list<std::pair<const char *, QJsonValue>> members)
{
    OrderedJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(QLatin1String(key), value);
    return object.toJsonBytes();
}

// Throws on anything but an object. The readers run inside the try block of their operation, so
// the fault ends as a Malformed error and does not leave the coroutine.
QJsonObject bodyObject(const QJsonValue &body)
{
    if (!body.isObject())
        throw ApiFault("the response body is not a JSON object");
    return body.toObject();
}

// Reads the record under "data" in an answer like {"data": {...}} and hands it out as a shared
// pointer, the result type of the single-record operations.
template <typename T>
RecordPtr<T> readData(const QJsonValue &body)
{
    const QJsonObject object = bodyObject(body);
    const JsonFieldReader reader(object, "response");
    return std::make_shared<T>(T::fromMysqlDatabase(reader.requiredObject("data")));
}

// The flag is passed on as sent: a "result" of false is a successful call with the value false,
// not an ApiError.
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

// --- instance ----------------------------------------------------------------

Api::Api(QUrl baseUrl, std::shared_ptr<HttpsTransport> transport)
    : m_baseUrl(std::move(baseUrl))
    , m_cookie(QLatin1String(""))
    , m_transport(transport ? std::move(transport) : HttpsTransport::shared())
{
    // Only a warning here, since useService() may still change the address; send() is what refuses
    // each request while it is not secure.
    if (!isBaseUrlSecure())
        qCWarning(lcApi).noquote() << "Refusing to talk to a service that is not reached over HTTPS:"
                                   << m_baseUrl.toDisplayString(QUrl::RemoveUserInfo);
}

Api::~Api()
{
    // take() also removes the map entry, so a later Api at the same address gets an owner of its
    // own. If no request was ever sent it yields null, and deleting that does nothing.
    delete requestOwners().take(this);
}

// Creates the Api on first use unless setInstance() has put one in place. The reference is good
// until the next setInstance() call.
Api &Api::instance()
{
    // Deliberately never destroyed: it lives as long as the process.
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

void Api::useService(QUrl baseUrl, std::optional<QSslCertificate> authority)
{
    // send() builds each address from m_baseUrl, so the change applies from the next request on.
    // The authority goes to the transport, which is HttpsTransport::shared() unless the
    // constructor was given another.
    m_baseUrl = std::move(baseUrl);
    m_transport->setServiceAuthority(std::move(authority));
    qCInfo(lcApi).noquote() << "Using the service at" << m_baseUrl.toDisplayString(QUrl::RemoveUserInfo);
}

bool Api::isBaseUrlSecure() const
{
    return HttpsTransport::isSecure(m_baseUrl);
}

bool Api::addTrustedCaCertificates(const QString &pemPath)
{
    return m_transport->addTrustedCaCertificates(pemPath);
}

void Api::addTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_transport->addTrustedCaCertificates(certificates);
}

// --- the choke point ---------------------------------------------------------

QCoro::Task<Api::Response> Api::send(Request request, std::optional<QString> token)
{
    // Thrown inside the coroutine, so it reaches the caller at its co_await, where the operation
    // turns it into an ApiError.
    if (!isBaseUrlSecure())
        throw TransportError(ApiErrorKind::Network,
                             "refusing to send a request to a service that is not reached over HTTPS");

    // The body is made here and moved into the transport's frame, which
    // owns it until the reply is gone. It is never a temporary of the
    // co_await's own expression: g++ 12 destroys such a temporary twice at
    // -O2 when it comes out of a conditional, freeing the buffer Qt is still
    // uploading (see docs/ARCHITECTURE.md, "Coroutines and lifetimes").
    const bool withBody = static_cast<bool>(request.body);
    std::optional<QByteArray> body;
    if (withBody)
        body = request.body();

    // Plain joining keeps a path in the base address: "/api" and "/logs/" give "/api/logs/",
    // whereas resolving a path that starts with a slash would replace "/api".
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
    // The service words its refusals in the interface's language.
    const QString language = allTranslations().currentLanguage();
    http.setRawHeader("Accept-Language", language.isEmpty() ? QByteArrayLiteral("en") : language.toLatin1());
    if (hasMarker(request.headers))
        http.setRawHeader("X-Requested-With", "XMLHttpRequest");
    if (isSigned(request.headers))
        http.setRawHeader("Authorization", token.value_or(QString()).toUtf8());
    // Set last, so an extra header replaces a standard one of the same name.
    for (const auto &[name, value] : request.extraHeaders)
        http.setRawHeader(name, value);

    http.setOriginatingObject(requestOwner(this));
    QCoro::Task<HttpsAnswer> sending = m_transport->send(std::move(http), request.method, std::move(body));
    const HttpsAnswer answer = co_await std::move(sending);
    Response response;
    response.status = answer.status;
    response.etag = answer.etag;
    // Raw bytes are kept only for the expected status. A refused list request is still decoded
    // below, because handleError() needs its message as JSON.
    if (request.readsBytes && answer.status == request.expectedStatus) {
        response.raw = answer.body;
        response.contentType = answer.contentType;
        co_return response;
    }
    try {
        response.body = decodeJsonBody(answer.body, answer.contentType);
    } catch (const std::exception &error) {
        // The status still tells a refusal from a success.
        response.unreadable = QString::fromUtf8(error.what());
    }
    co_return response;
}

ApiError Api::failure(const char *operation, const std::exception &error, bool quiet)
{
    // A TransportError brings its own kind; every other exception means the answer or the request
    // body could not be processed and counts as Malformed. The status is left for callers to fill
    // in.
    ApiError out;
    out.kind = ApiErrorKind::Malformed;
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        out.kind = transport->kind();
    out.message = QString::fromUtf8(error.what());
    // Faults are diagnostics, not user messages. They name the operation and
    // the reason only: never a header, a body or a credential.
    qCWarning(lcApi).noquote() << QLatin1String(operation) << QLatin1String("failed:") << out.message;
    if (out.kind == ApiErrorKind::Timeout && !quiet) {
        // The user waited for nothing: say so, once for a burst of requests
        // that stalled together (the start-up loads run side by side).
        static QElapsedTimer lastNotice;
        // The timer is shared by all Api objects. The first timeout shows the dialog; later ones
        // stay silent until more than one transfer timeout has passed since the last dialog, so
        // five requests that stall together give one notice.
        if (!lastNotice.isValid() || lastNotice.elapsed() > m_transport->transferTimeout().count()) {
            lastNotice.start();
            showMessageDialog(allTranslations().text(QStringLiteral("requestTimedOut")),
                              allTranslations().text(QStringLiteral("error")),
                              desktopMessageOptions());
        }
    }
    return out;
}

template <typename T>
QCoro::Task<ApiResult<T>> Api::run(Request request, std::function<T(const QJsonValue &)> onSuccess)
{
    // For readers that need only the decoded body. The reader is moved into the wrapper because
    // the coroutine may run it long after this function has returned.
    return runAnswer<T>(std::move(request), [onSuccess = std::move(onSuccess)](const Response &response) {
        return onSuccess(response.body);
    });
}

template <typename T>
QCoro::Task<ApiResult<T>> Api::runAnswer(Request request, std::function<T(const Response &)> onSuccess)
{
    // Comes before the first co_await, so the wait for the token counts as under way too.
    const Underway underway(m_underway);
    std::optional<QString> token;
    if (isSigned(request.headers)) {
        token = co_await m_prefs.getToken();
        // No request goes out and no dialog appears; the caller decides what a missing session
        // means.
        if (!token)
            co_return ApiError{ApiErrorKind::NoSession, 0, {}};
    }
    // Declared outside the try block so the catch can still report it. A 502 with an unreadable
    // page sets 502, then throws, and the caller gets a Malformed error with status 502. It stays
    // 0 when the status was as expected or no answer came.
    int refusedStatus = 0;
    try {
        // The request is passed as a copy, since its expected status, name and quiet flag are
        // needed after the call.
        const Response response = co_await send(request, std::move(token));
        if (response.status != request.expectedStatus)
            refusedStatus = response.status;
        if (!response.unreadable.isEmpty())
            throw ApiFault(response.unreadable.toStdString());
        if (response.status == request.expectedStatus)
            co_return onSuccess(response);
        // Quiet operations log the refusal and return it without text, so the caller gets only the
        // status.
        if (request.quiet) {
            qCInfo(lcApi).noquote() << QLatin1String(request.operation) << QLatin1String("refused with status")
                                    << response.status;
            co_return ApiError{ApiErrorKind::Refused, response.status, {}};
        }
        const QString shown = handleError(response.body);
        co_return ApiError{ApiErrorKind::Refused, response.status, shown};
    } catch (const std::exception &error) {
        ApiError out = failure(request.operation, error, request.quiet);
        out.status = refusedStatus;
        co_return out;
    }
}

template <typename T>
QCoro::Task<ApiResult<RecordList<T>>> Api::fetchList(Request request)
{
    // A list answer can be tens of megabytes: it is read from its bytes one
    // element at a time instead of being decoded into a QJsonDocument first.
    request.readsBytes = true;
    return runAnswer<RecordList<T>>(std::move(request), [](const Response &answer) {
        return readRecordList<T>(answer.raw, answer.contentType);
    });
}

// The stored text includes "Bearer ", because send() copies it unchanged into the Authorization
// header.
void Api::storeSession(const QString &serviceToken)
{
    // Not awaited: the store applies them before any later read, so the
    // next request already carries the new token.
    detach(m_prefs.setToken(QStringLiteral("Bearer ") + serviceToken), "storing the session token");
    detach(m_prefs.setLoggedIn(true), "storing the signed-in flag");
}

// --- errors ------------------------------------------------------------------

QString Api::handleError(const QJsonValue &body)
{
    // Shows the refusal in a dialog and returns the same text for the ApiError. "message" is tried
    // first, then "errors"; a body with neither throws, and the operation's catch block reports
    // that instead.
    const QJsonObject object = bodyObject(body);
    const QString title = allTranslations().text(QStringLiteral("error"));
    const QJsonValue message = object.value(QLatin1String("message"));
    // A null "message" counts as absent, so the "errors" list still gets its turn.
    if (!message.isNull() && !message.isUndefined()) {
        if (!message.isString())
            throw ApiFault("\"message\" is not text");
        MessageDialogOptions options;
        options.width = desktopDialogWidth();
        showMessageDialog(message.toString(), title, std::move(options));
        return message.toString();
    }
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (!errors.isArray())
        throw ApiFault("the error answer has neither \"message\" nor an \"errors\" list");
    const QJsonArray list = errors.toArray();
    if (list.isEmpty()) {
        const QString text = allTranslations().text(QStringLiteral("somethingWrong"));
        showMessageDialog(text, title);
        return text;
    }
    // The dialog waits until the whole list has been read, so an element that is not text throws
    // before anything is shown.
    QString text;
    for (const QJsonValue &error : list) {
        if (!error.isString())
            throw ApiFault("an element of \"errors\" is not text");
        text += error.toString();
        text += QLatin1Char('.');
    }
    showMessageDialog(text, title);
    return text;
}

// --- account -----------------------------------------------------------------

namespace {
Done done(const QJsonValue &)
{
    return Done{};
}
} // namespace

// Signs in, stores the session and then loads the user with it. It works on send() directly
// because the token has to be stored between the two requests. A refusal is shown by handleError()
// and returned at once; only exceptions reach the dialog at the end.
QCoro::Task<ApiResult<RecordPtr<UserObject>>> Api::login(QString email, QString password)
{
    const Underway underway(m_underway);
    Request request{"login", "POST", QStringLiteral("/login"), HeaderSet::PlainWithMarker,
                    [email, password] {
                        return json({{"email", email}, {"password", password}, {"remember_me", true}});
                    }};
    ApiError error;
    try {
        const Response response = co_await send(std::move(request), std::nullopt);
        if (!response.unreadable.isEmpty())
            throw ApiFault(response.unreadable.toStdString());
        if (response.status != 200) {
            const QString shown = handleError(response.body);
            co_return ApiError{ApiErrorKind::Refused, response.status, shown};
        }
        // Has to come before getUser(), which reads the token back from the store and would
        // otherwise find none or an old one.
        storeSession(readText(response.body, "token"));
        ApiResult<RecordPtr<UserObject>> user = co_await getUser();
        // Accepted credentials: a refused user request still yields a user,
        // one without id (and without a session left behind).
        co_return std::move(user).valueOr(std::make_shared<UserObject>());
    } catch (const std::exception &caught) {
        error = failure("login", caught);
    }
    showMessageDialog(error.message, QStringLiteral("Error"));
    co_return error;
}

// Both password fields carry the same argument, so a mistyped repetition has to be caught before
// this call.
QCoro::Task<ApiResult<Done>> Api::register_(QString email, QString name, QString password)
{
    Request request{"register", "POST", QStringLiteral("/register"), HeaderSet::PlainWithMarker,
                    [email, name, password] {
                        return json({{"email", email},
                                     {"password", password},
                                     {"password_confirmation", password},
                                     {"name", name}});
                    }};
    return run<Done>(std::move(request), done);
}

QCoro::Task<ApiResult<bool>> Api::checkEmail(QString email)
{
    Request request{"checkEmail", "POST", QStringLiteral("/check-email"), HeaderSet::PlainWithMarker,
                    [email] { return json({{"email", email}}); }};
    return run<bool>(std::move(request), readResult);
}

QCoro::Task<ApiResult<Done>> Api::resetPassword(QString email)
{
    Request request{"resetPassword", "POST", QStringLiteral("/reset-password"), HeaderSet::PlainWithMarker,
                    [email] { return json({{"email", email}}); }};
    // Success brings no dialog: the service's message only goes to the debug log, and the caller
    // has to tell the user.
    return run<Done>(std::move(request), [](const QJsonValue &body) {
        const QJsonValue message = bodyObject(body).value(QLatin1String("message"));
        qCDebug(lcSession).noquote() << (message.isString() ? message.toString()
                                                            : QString::fromUtf8(encodeJsonValue(message)));
        return Done{};
    });
}

// The token in the answer opens a session without a password. newPasswordCreate() is signed with
// it, so in a reset this call has to succeed first.
QCoro::Task<ApiResult<Done>> Api::verifyResetPassword(QString email, QString otp)
{
    Request request{"verifyResetPassword", "POST", QStringLiteral("/verify-reset-password"),
                    HeaderSet::PlainWithMarker, [email, otp] { return json({{"email", email}, {"otp", otp}}); }};
    return run<Done>(std::move(request), [this](const QJsonValue &body) {
        storeSession(readText(body, "token"));
        return Done{};
    });
}

QCoro::Task<ApiResult<Done>> Api::newPasswordCreate(QString password)
{
    Request request{"newPasswordCreate", "POST", QStringLiteral("/new-password-create"), HeaderSet::SignedWithMarker,
                    [password] { return json({{"password", password}, {"password_confirmation", password}}); }};
    // The answer brings a new token, which replaces the one this request was signed with.
    return run<Done>(std::move(request), [this](const QJsonValue &body) {
        storeSession(readText(body, "token"));
        return Done{};
    });
}

// Doubles as the session check. A 200 stores the id and returns the user; a readable refusal
// clears the token, the signed-in flag and the id; a transport fault or an unreadable answer
// leaves the session alone. run() has no such step, so this operation handles its answer itself.
QCoro::Task<ApiResult<RecordPtr<UserObject>>> Api::getUser()
{
    const Underway underway(m_underway);
    const std::optional<QString> token = co_await m_prefs.getToken();
    if (!token)
        co_return ApiError{ApiErrorKind::NoSession, 0, {}};
    int refusedStatus = 0;
    try {
        const Response response =
            co_await send(Request("getUser", "GET", QStringLiteral("/user/"), HeaderSet::Signed), token);
        // An answer that cannot be read (a proxy's page) says nothing about
        // the session: it is kept.
        if (!response.unreadable.isEmpty())
            throw ApiFault(response.unreadable.toStdString());
        if (response.status == 200) {
            const QJsonObject body = bodyObject(response.body);
            const QJsonObject data = JsonFieldReader(body, "response").requiredObject("data");
            detach(m_prefs.setUserId(idTextOf(data.value(QLatin1String("id")))), "storing the user id");
            co_return std::make_shared<UserObject>(UserObject::fromMysqlDatabase(data));
        }
        // Recorded before handleError(), which may throw on an unexpected body, so the error still
        // carries the status.
        refusedStatus = response.status;
        // The service no longer accepts this session: forget it, in this
        // order, before telling the user why.
        co_await m_prefs.setToken(std::nullopt);
        co_await m_prefs.setLoggedIn(false);
        detach(m_prefs.setUserId(std::nullopt), "removing the user id");
        const QString shown = handleError(response.body);
        co_return ApiError{ApiErrorKind::Refused, response.status, shown};
    } catch (const std::exception &caught) {
        ApiError error = failure("getUser", caught);
        error.status = refusedStatus;
        co_return error;
    }
}

QCoro::Task<ApiResult<Done>> Api::setPreferredLanguage(QString language)
{
    Request request{"setPreferredLanguage", "POST", QStringLiteral("/set-user-fields"), HeaderSet::SignedWithMarker,
                    [language] {
                        BackendFields fields;
                        // The endpoint takes a list of name and value pairs; here it holds the
                        // single pair for "language".
                        fields.fields = std::vector<Fields>{Fields{QStringLiteral("language"), language}};
                        return fields.toJson().toJsonBytes();
                    }};
    return run<Done>(std::move(request), done);
}

// Only the service is told: the stored token, flag and id stay, so clearing the session is up to
// the caller.
QCoro::Task<ApiResult<bool>> Api::deleteAccount()
{
    return run<bool>(Request("deleteAccount", "DELETE", QStringLiteral("/user"), HeaderSet::Signed), readResult);
}

QCoro::Task<ApiResult<Done>> Api::logout()
{
    Request request("logout", "POST", QStringLiteral("/logout"), HeaderSet::Signed);
    // With this set, neither a refusal nor a timeout opens a dialog. The stored session is not
    // touched here.
    request.quiet = true;
    return run<Done>(std::move(request), [](const QJsonValue &) { return Done{}; });
}

// Returns the text under "export_data_url", not the exported data itself.
QCoro::Task<ApiResult<QString>> Api::exportData()
{
    return run<QString>(Request("exportData", "GET", QStringLiteral("/export-data"), HeaderSet::SignedWithMarker),
                        [](const QJsonValue &body) { return readText(body, "export_data_url"); });
}

// --- records -----------------------------------------------------------------

namespace {
// Describes a request that sends a record as JSON. The record is captured by copy, since the body
// may be made after the calling operation has returned. `expected` is the one status that counts
// as success.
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

QCoro::Task<ApiResult<RecordList<Project>>> Api::getProjects()
{
    return fetchList<Project>(read("getProjects", QStringLiteral("/projects/")));
}

// An empty id would produce "/projects/", the address getProjects() uses for the whole list, so
// the caller has to pass a real one.
QCoro::Task<ApiResult<RecordPtr<Project>>> Api::getProject(QString id)
{
    return run<RecordPtr<Project>>(read("getProject", QStringLiteral("/projects/") + id), readData<Project>);
}

// The returned project is read from the answer, so anything the service changed or filled in is
// found in the result, not in the argument.
QCoro::Task<ApiResult<RecordPtr<Project>>> Api::createProject(Project project)
{
    return run<RecordPtr<Project>>(write("createProject", "POST", QStringLiteral("/projects"), project),
                                   readData<Project>);
}

QCoro::Task<ApiResult<RecordPtr<Project>>> Api::updateProject(Project project)
{
    return run<RecordPtr<Project>>(
        write("updateProject", "PUT", QStringLiteral("/projects/") + idText(project.id), project), readData<Project>);
}

// The whole record travels as the body of the DELETE, so a project that cannot be written as JSON
// fails before anything is sent.
QCoro::Task<ApiResult<bool>> Api::deleteProject(Project project)
{
    return run<bool>(write("deleteProject", "DELETE", QStringLiteral("/projects/") + idText(project.id), project),
                     readResult);
}

QCoro::Task<ApiResult<RecordList<Client>>> Api::getClients()
{
    return fetchList<Client>(read("getClients", QStringLiteral("/clients/")));
}

QCoro::Task<ApiResult<RecordPtr<Client>>> Api::getClient(QString id)
{
    return run<RecordPtr<Client>>(read("getClient", QStringLiteral("/clients/") + id), readData<Client>);
}

QCoro::Task<ApiResult<RecordPtr<Client>>> Api::createClient(Client client)
{
    return run<RecordPtr<Client>>(write("createClient", "POST", QStringLiteral("/clients"), client),
                                  readData<Client>);
}

QCoro::Task<ApiResult<RecordPtr<Client>>> Api::updateClient(Client client)
{
    return run<RecordPtr<Client>>(
        write("updateClient", "PUT", QStringLiteral("/clients/") + idText(client.id), client), readData<Client>);
}

QCoro::Task<ApiResult<bool>> Api::deleteClient(Client client)
{
    return run<bool>(write("deleteClient", "DELETE", QStringLiteral("/clients/") + idText(client.id), client),
                     readResult);
}

QCoro::Task<ApiResult<RecordList<TransactionObject>>> Api::getTransactions()
{
    return fetchList<TransactionObject>(read("getTransactions", QStringLiteral("/transactions/")));
}

// Success is status 200 here; a 201 would be treated as a refusal.
QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> Api::createTransaction(TransactionObject transaction)
{
    return run<RecordPtr<TransactionObject>>(
        write("createTransaction", "POST", QStringLiteral("/transactions"), transaction),
        readData<TransactionObject>);
}

QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> Api::updateTransaction(TransactionObject transaction)
{
    return run<RecordPtr<TransactionObject>>(
        write("updateTransaction", "PUT", QStringLiteral("/transactions/") + idText(transaction.id), transaction),
        readData<TransactionObject>);
}

QCoro::Task<ApiResult<bool>> Api::deleteTransaction(TransactionObject transaction)
{
    return run<bool>(
        write("deleteTransaction", "DELETE", QStringLiteral("/transactions/") + idText(transaction.id), transaction),
        readResult);
}

QCoro::Task<ApiResult<RecordList<LogObject>>> Api::getLogs()
{
    return fetchList<LogObject>(read("getLogs", QStringLiteral("/logs/")));
}

QCoro::Task<ApiResult<RecordPtr<LogObject>>> Api::createLog(LogObject log)
{
    // The one operation whose success is "201 Created".
    return run<RecordPtr<LogObject>>(write("createLog", "POST", QStringLiteral("/logs"), log, 201),
                                     readData<LogObject>);
}

QCoro::Task<ApiResult<RecordPtr<LogObject>>> Api::updateLog(LogObject log)
{
    return run<RecordPtr<LogObject>>(write("updateLog", "PUT", QStringLiteral("/logs/") + idText(log.id), log),
                                     readData<LogObject>);
}

QCoro::Task<ApiResult<bool>> Api::deleteLog(LogObject log)
{
    return run<bool>(write("deleteLog", "DELETE", QStringLiteral("/logs/") + idText(log.id), log), readResult);
}

// The dates go out exactly as they stand in the dto. The result is the text under
// "export_data_url", not the log data.
QCoro::Task<ApiResult<QString>> Api::exportLogDataByProjectWithDate(ExportLogDataByProjectWithDateDTO dto)
{
    Request request{"exportLogDataByProjectWithDate", "POST", QStringLiteral("/export-log-data-project"),
                    HeaderSet::SignedWithMarker, [dto] {
                        return json({{"project_id", dto.projectId},
                                     {"start_date", dto.startDate},
                                     {"end_date", dto.endDate}});
                    }};
    return run<QString>(std::move(request), [](const QJsonValue &body) { return readText(body, "export_data_url"); });
}

// --- billing -----------------------------------------------------------------

namespace {
// Gives the plain object under "data" for the billing types, which are built with fromJson() and
// returned by value, where readData() makes shared records with fromMysqlDatabase().
QJsonObject dataObject(const QJsonValue &body)
{
    const QJsonValue data = bodyObject(body).value(QLatin1String("data"));
    if (!data.isObject())
        throw ApiFault("\"data\" is not an object");
    return data.toObject();
}
} // namespace

QCoro::Task<ApiResult<BillingChoices>> Api::getBilling()
{
    Request request = read("getBilling", QStringLiteral("/billing"));
    // A refusal comes back with its status but without a dialog or text, so the caller has to deal
    // with it.
    request.quiet = true;
    return run<BillingChoices>(std::move(request),
                               [](const QJsonValue &body) { return BillingChoices::fromJson(dataObject(body)); });
}

// The project is named only in the path; the body holds its four settings. The result is parsed
// from the answer, so it shows what the service reports, which need not equal the argument.
QCoro::Task<ApiResult<ProjectBilling>> Api::setProjectBilling(ProjectBilling billing)
{
    Request request{"setProjectBilling", "PUT", QStringLiteral("/projects/%1/billing").arg(billing.projectId),
                    HeaderSet::SignedWithMarker, [billing] {
                        return json({{"rounding_mode", billing.roundingMode},
                                     {"rounding_minutes", billing.roundingMinutes},
                                     {"rounding_scope", billing.roundingScope},
                                     {"billable_default", billing.billableDefault}});
                    }};
    return run<ProjectBilling>(std::move(request),
                               [](const QJsonValue &body) { return ProjectBilling::fromJson(dataObject(body)); });
}

QCoro::Task<ApiResult<LogBilling>> Api::setLogBilling(LogBilling billing)
{
    Request request{"setLogBilling", "PUT", QStringLiteral("/logs/%1/billing").arg(billing.logId),
                    HeaderSet::SignedWithMarker,
                    [billing] { return json({{"billable", jsonOrNull(billing.billable)}}); }};
    return run<LogBilling>(std::move(request),
                           [](const QJsonValue &body) { return LogBilling::fromJson(dataObject(body)); });
}

QCoro::Task<ApiResult<RecordList<FeatureSuggestion>>> Api::getSuggestions()
{
    return fetchList<FeatureSuggestion>(read("getSuggestions", QStringLiteral("/feature-suggestion/list/")));
}

QCoro::Task<ApiResult<qint64>> Api::voteSuggestion(FeatureSuggestion suggestion)
{
    Request request{"voteSuggestion", "POST", QStringLiteral("/feature-suggestion/vote"), HeaderSet::SignedWithMarker,
                    [id = suggestion.id] { return json({{"feature_suggestion_id", jsonOrNull(id)}}); }};
    return run<qint64>(std::move(request), [](const QJsonValue &body) {
        const QJsonObject object = bodyObject(body);
        // An answer without the count gives 0, so 0 does not prove that there are no votes.
        return JsonFieldReader(object, "response").optInt("feature_vote_count").value_or(0);
    });
}

// The description comes first and the title second. Both are QString, so the compiler will not
// notice swapped arguments.
QCoro::Task<ApiResult<bool>> Api::suggestNewFeature(QString description, QString title)
{
    Request request{"suggestNewFeature", "POST", QStringLiteral("/feature-suggestion/create"),
                    HeaderSet::SignedWithMarker,
                    [title, description] { return json({{"title", title}, {"description", description}}); }};
    return run<bool>(std::move(request), [](const QJsonValue &body) {
        const QJsonObject object = bodyObject(body);
        const QJsonValue result = object.value(QLatin1String("result"));
        // A missing or null "result" means false here, where readResult() insists on a flag.
        if (result.isNull() || result.isUndefined())
            return false;
        return JsonFieldReader(object, "response").requiredBool("result");
    });
}

// --- public ------------------------------------------------------------------

QCoro::Task<ApiResult<RecordList<Config>>> Api::getConfigs()
{
    // Plain headers need no token, so this works before anyone has signed in.
    return fetchList<Config>(Request("getConfigs", "GET", QStringLiteral("/configs"), HeaderSet::Plain));
}

QCoro::Task<ApiResult<RecordList<Currency>>> Api::getCurrencies()
{
    return fetchList<Currency>(Request("getCurrencies", "GET", QStringLiteral("/currencies/"), HeaderSet::Plain));
}

} // namespace brivane
