#pragma once

#include "helpers/shared_preference.h"
#include "model/billing.h"
#include "model/config.h"
#include "model/currency.h"
#include "model/feature_suggestion.h"
#include "model/fields.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "model/user_object.h"
#include "services/api_result.h"
#include "services/https_transport.h"
#include "services/sync_calls.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

// Records travel as shared pointers: a reloaded record is a new object, so
// observables holding it always notice the change.
template <typename T>
using RecordPtr = std::shared_ptr<T>;
template <typename T>
using RecordList = std::vector<std::shared_ptr<T>>;

// An answer that could not be read. Never leaves Api: every operation turns
// it into an ApiError of kind Malformed.
class ApiFault : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The only code that talks to the Brivane service: JSON over HTTPS to one
// base address, through the shared HttpsTransport. Every operation completes
// with an ApiResult: the value, or why there is none (no session, no
// connection, a time-out, a refusal with the service's message, an answer
// that could not be read). Refusals are shown to the user through
// handleError, time-outs through a message of their own; the caller decides
// what a failure means for what it shows.
class Api
{
public:
    // The header sets every request carries, in this order:
    // Cookie, Content-Type, Accept [, X-Requested-With] [, Authorization].
    enum class HeaderSet { Plain, PlainWithMarker, Signed, SignedWithMarker };

    // A non-https base address is accepted but then every request fails
    // (kind Network) without anything being sent.
    explicit Api(QUrl baseUrl = defaultBaseUrl(),
                 std::shared_ptr<HttpsTransport> transport = HttpsTransport::shared());
    ~Api();
    Api(const Api &) = delete;
    Api &operator=(const Api &) = delete;

    // The process-wide instance, created at first use with the build's base
    // address.
    static Api &instance();
    // Replaces the process-wide instance (tests, or a host that points the
    // client at a local service). No request of the old one may be running.
    static void setInstance(std::unique_ptr<Api> api);
    [[nodiscard]] static QUrl defaultBaseUrl();

    [[nodiscard]] QUrl baseUrl() const { return m_baseUrl; }
    // Points every later request at another service, trusting `authority`
    // for it (the user's pinned choice) beside the system's. Requests under
    // way finish against the service they were sent to.
    void useService(QUrl baseUrl, std::optional<QSslCertificate> authority);
    [[nodiscard]] bool isBaseUrlSecure() const;
    [[nodiscard]] HttpsTransport &transport() const { return *m_transport; }
    // Operations started and not yet completed (from before the token is
    // read until the result is handed over). Tests wait for none.
    [[nodiscard]] int requestsUnderway() const { return m_underway; }

    // Trust and time-out belong to the transport; these pass them on.
    bool addTrustedCaCertificates(const QString &pemPath);
    void addTrustedCaCertificates(const QList<QSslCertificate> &certificates);
    [[nodiscard]] QSslConfiguration sslConfiguration() const { return m_transport->sslConfiguration(); }

    // --- account
    // Refused or failed: an error (a failure is also shown in a dialog
    // titled "Error"). Accepted: the loaded user, which has no id when the
    // user request that follows was refused.
    QCoro::Task<ApiResult<RecordPtr<UserObject>>> login(QString email, QString password);
    // `register` is a C++ keyword.
    QCoro::Task<ApiResult<Done>> register_(QString email, QString name, QString password);
    QCoro::Task<ApiResult<bool>> checkEmail(QString email);
    QCoro::Task<ApiResult<Done>> resetPassword(QString email);
    QCoro::Task<ApiResult<Done>> verifyResetPassword(QString email, QString otp);
    QCoro::Task<ApiResult<Done>> newPasswordCreate(QString password);
    QCoro::Task<ApiResult<RecordPtr<UserObject>>> getUser();
    QCoro::Task<ApiResult<Done>> setPreferredLanguage(QString language);
    QCoro::Task<ApiResult<bool>> deleteAccount();
    QCoro::Task<ApiResult<QString>> exportData();
    // Ends this session on the service too. Quiet: signing out never waits
    // for it and never shows its failure, the local sign-out is what counts.
    QCoro::Task<ApiResult<Done>> logout();

    // --- records (signed)
    QCoro::Task<ApiResult<RecordList<Project>>> getProjects();
    QCoro::Task<ApiResult<RecordPtr<Project>>> getProject(QString id);
    QCoro::Task<ApiResult<RecordPtr<Project>>> createProject(Project project);
    QCoro::Task<ApiResult<RecordPtr<Project>>> updateProject(Project project);
    QCoro::Task<ApiResult<bool>> deleteProject(Project project);

    QCoro::Task<ApiResult<RecordList<Client>>> getClients();
    QCoro::Task<ApiResult<RecordPtr<Client>>> getClient(QString id);
    QCoro::Task<ApiResult<RecordPtr<Client>>> createClient(Client client);
    QCoro::Task<ApiResult<RecordPtr<Client>>> updateClient(Client client);
    QCoro::Task<ApiResult<bool>> deleteClient(Client client);

    QCoro::Task<ApiResult<RecordList<TransactionObject>>> getTransactions();
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> createTransaction(TransactionObject transaction);
    QCoro::Task<ApiResult<RecordPtr<TransactionObject>>> updateTransaction(TransactionObject transaction);
    QCoro::Task<ApiResult<bool>> deleteTransaction(TransactionObject transaction);

    QCoro::Task<ApiResult<RecordList<LogObject>>> getLogs();
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> createLog(LogObject log);
    QCoro::Task<ApiResult<RecordPtr<LogObject>>> updateLog(LogObject log);
    QCoro::Task<ApiResult<bool>> deleteLog(LogObject log);

    QCoro::Task<ApiResult<QString>> exportLogDataByProjectWithDate(ExportLogDataByProjectWithDateDTO request);

    // --- billing (signed): the rules and choices kept beside the records.
    // GET "/billing": every project rule and log choice the user set. Quiet:
    // a service that keeps no billing refuses it, and that is logged only.
    QCoro::Task<ApiResult<BillingChoices>> getBilling();
    // PUT "/projects/{id}/billing": the rule as stored.
    QCoro::Task<ApiResult<ProjectBilling>> setProjectBilling(ProjectBilling billing);
    // PUT "/logs/{id}/billing" with true, false or null (follow the project).
    QCoro::Task<ApiResult<LogBilling>> setLogBilling(LogBilling billing);

    QCoro::Task<ApiResult<RecordList<FeatureSuggestion>>> getSuggestions();
    // The new vote count ("feature_vote_count", 0 when the service leaves it out).
    QCoro::Task<ApiResult<qint64>> voteSuggestion(FeatureSuggestion suggestion);
    QCoro::Task<ApiResult<bool>> suggestNewFeature(QString description, QString title);

    // --- working without the service (signed, quiet: the caller decides)
    // Sends one queued change of a record as it stands and hands back the
    // whole answer, whatever its status: a refusal, a 412 with the stored
    // record and a 404 are outcomes the queue acts on, not dialogs. Fails
    // only without a session, without an answer or with an unreadable one.
    QCoro::Task<ApiResult<RecordExchange>> sendRecordChange(RecordChangeRequest change);
    // One page of what changed since `since`. A 410 (the feed cannot catch
    // up from there) is the error Refused with that status.
    QCoro::Task<ApiResult<ChangesPage>> getChanges(qint64 since, int limit);

    // --- public (no session)
    QCoro::Task<ApiResult<RecordList<Config>>> getConfigs();
    QCoro::Task<ApiResult<RecordList<Currency>>> getCurrencies();

    // Shows the service's error of a refused request: its "message", else
    // its "errors" joined as "A.B.", else (empty list) "somethingWrong".
    // Returns the text shown. Throws when the body has neither or an
    // unexpected shape; the calling operation logs that and shows nothing.
    QString handleError(const QJsonValue &body);

    // One decoded answer of the service.
    struct Response {
        int status = 0;
        QJsonValue body;
        // A list read's successful answer is left undecoded (body stays
        // empty): its reader walks these bytes in place.
        QByteArray raw;
        QByteArray contentType;
        QByteArray etag;
        // Why the body could not be decoded; empty when it could.
        QString unreadable;
    };
    // One request as the operations describe it.
    struct Request {
        Request(const char *operation_, QByteArray method_, QString path_, HeaderSet headers_,
                std::function<QByteArray()> body_ = {}, int expectedStatus_ = 200)
            : operation(operation_)
            , method(std::move(method_))
            , path(std::move(path_))
            , headers(headers_)
            , body(std::move(body_))
            , expectedStatus(expectedStatus_)
        {
        }
        const char *operation = "";
        QByteArray method;
        QString path;
        HeaderSet headers = HeaderSet::Plain;
        // Builds the JSON body; empty function: no body. Runs inside the
        // operation's failure handling, so an incomplete record only fails
        // that request.
        std::function<QByteArray()> body;
        int expectedStatus = 200;
        // Failures are returned only, never shown to the user.
        bool quiet = false;
        // The success answer is read from its bytes (Response::raw), not
        // decoded into a QJsonValue first.
        bool readsBytes = false;
        // Sent after the header set (Idempotency-Key, If-Match).
        QList<std::pair<QByteArray, QByteArray>> extraHeaders;
    };

private:
    // The choke point: builds the headers, sends through the transport,
    // decodes.
    QCoro::Task<Response> send(Request request, std::optional<QString> token);
    // Sends one operation and turns every way it can end into its result.
    template <typename T>
    QCoro::Task<ApiResult<T>> run(Request request, std::function<T(const QJsonValue &)> onSuccess);
    template <typename T>
    QCoro::Task<ApiResult<T>> runAnswer(Request request, std::function<T(const Response &)> onSuccess);
    template <typename T>
    QCoro::Task<ApiResult<RecordList<T>>> fetchList(Request request);
    // The error for an exception caught around a request, logged once.
    ApiError failure(const char *operation, const std::exception &error, bool quiet = false);

    void storeSession(const QString &serviceToken);

    QUrl m_baseUrl;
    QString m_cookie; // always empty: the service is stateless
    int m_underway = 0;
    std::shared_ptr<HttpsTransport> m_transport;
    SharedPreference m_prefs;
};

} // namespace brivane
