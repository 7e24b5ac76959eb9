#pragma once

#include "helpers/shared_preference.h"
#include "model/config.h"
#include "model/currency.h"
#include "model/feature_suggestion.h"
#include "model/fields.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "model/transaction_object.h"
#include "model/user_object.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;

namespace brivane {

// Records travel as shared pointers: a reloaded record is a new object, so
// observables holding it always notice the change.
template <typename T>
using RecordPtr = std::shared_ptr<T>;
template <typename T>
using RecordList = std::vector<std::shared_ptr<T>>;

// A request that could not be carried out or whose answer could not be read.
// Never leaves Api: every operation turns it into its fault value.
class ApiFault : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The only code that talks to the Brivane service: JSON over HTTPS to one
// base address. No operation fails to its caller; a missing session, a
// refusal or a fault each yield the operation's documented fallback value,
// and refusals are shown to the user through handleError.
class Api
{
public:
    // The header sets every request carries, in this order:
    // Cookie, Content-Type, Accept [, X-Requested-With] [, Authorization].
    enum class HeaderSet { Plain, PlainWithMarker, Signed, SignedWithMarker };

    // A non-https base address is accepted but then every request fails
    // without anything being sent.
    explicit Api(QUrl baseUrl = defaultBaseUrl(), QNetworkAccessManager *network = nullptr);
    ~Api();
    Api(const Api &) = delete;
    Api &operator=(const Api &) = delete;

    // The process-wide instance, created at first use with the build's base
    // address (and the build's extra CA when one is configured).
    static Api &instance();
    // Replaces the process-wide instance (tests, or a host that points the
    // client at a local service). No request of the old one may be running.
    static void setInstance(std::unique_ptr<Api> api);
    [[nodiscard]] static QUrl defaultBaseUrl();

    [[nodiscard]] QUrl baseUrl() const { return m_baseUrl; }
    [[nodiscard]] bool isBaseUrlSecure() const;

    // Trusts one more certificate authority besides the system's, for a
    // self-hosted service with a private CA (e.g. the local service's
    // <data-dir>/tls/ca.pem). Returns false when the file holds no
    // certificate; the trust store is then left as it was.
    bool addTrustedCaCertificates(const QString &pemPath);
    void addTrustedCaCertificates(const QList<QSslCertificate> &certificates);
    [[nodiscard]] QSslConfiguration sslConfiguration() const { return m_ssl; }

    // --- account
    // null: refused or failed (a dialog titled "Error" explains a failure).
    QCoro::Task<RecordPtr<UserObject>> login(QString email, QString password);
    // `register` is a C++ keyword. true, false (refused) or nullopt (fault).
    QCoro::Task<std::optional<bool>> register_(QString email, QString name, QString password);
    QCoro::Task<bool> checkEmail(QString email);
    QCoro::Task<void> resetPassword(QString email);
    QCoro::Task<void> verifyResetPassword(QString email, QString otp);
    QCoro::Task<bool> newPasswordCreate(QString password);
    // Never null; a record without id when there is no session or it was refused.
    QCoro::Task<RecordPtr<UserObject>> getUser();
    QCoro::Task<std::optional<bool>> setPreferredLanguage(QString language);
    QCoro::Task<bool> deleteAccount();
    QCoro::Task<std::optional<QString>> exportData();

    // --- records (signed)
    QCoro::Task<RecordList<Project>> getProjects();
    QCoro::Task<RecordPtr<Project>> getProject(QString id);
    QCoro::Task<RecordPtr<Project>> createProject(Project project);
    QCoro::Task<RecordPtr<Project>> updateProject(Project project);
    QCoro::Task<bool> deleteProject(Project project);

    QCoro::Task<RecordList<Client>> getClients();
    QCoro::Task<RecordPtr<Client>> getClient(QString id);
    QCoro::Task<RecordPtr<Client>> createClient(Client client);
    QCoro::Task<RecordPtr<Client>> updateClient(Client client);
    QCoro::Task<bool> deleteClient(Client client);

    QCoro::Task<RecordList<TransactionObject>> getTransactions();
    QCoro::Task<RecordPtr<TransactionObject>> createTransaction(TransactionObject transaction);
    QCoro::Task<RecordPtr<TransactionObject>> updateTransaction(TransactionObject transaction);
    QCoro::Task<bool> deleteTransaction(TransactionObject transaction);

    QCoro::Task<RecordList<LogObject>> getLogs();
    QCoro::Task<RecordPtr<LogObject>> createLog(LogObject log);
    QCoro::Task<RecordPtr<LogObject>> updateLog(LogObject log);
    QCoro::Task<bool> deleteLog(LogObject log);

    QCoro::Task<std::optional<QString>> exportLogDataByProjectWithDate(ExportLogDataByProjectWithDateDTO request);

    QCoro::Task<RecordList<FeatureSuggestion>> getSuggestions();
    QCoro::Task<qint64> voteSuggestion(FeatureSuggestion suggestion);
    QCoro::Task<bool> suggestNewFeature(QString description, QString title);

    // --- public (no session)
    QCoro::Task<RecordList<Config>> getConfigs();
    QCoro::Task<RecordList<Currency>> getCurrencies();

    // Shows the service's error of a refused request: its "message", else
    // its "errors" joined as "A.B.", else (empty list) "somethingWrong".
    // Throws when the body has neither or an unexpected shape; the calling
    // operation logs that and shows nothing.
    void handleError(const QJsonValue &body);

    // One decoded answer of the service.
    struct Response {
        int status = 0;
        QJsonValue body;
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
    };

private:
    // The choke point: sends, waits, checks the transport and decodes.
    QCoro::Task<Response> send(Request request, std::optional<QString> token);

    template <typename T>
    QCoro::Task<T> run(Request request, T noToken, T refused, T fault, std::function<T(const QJsonValue &)> onSuccess);
    template <typename T>
    QCoro::Task<RecordList<T>> fetchList(Request request);

    void storeSession(const QString &serviceToken);
    QNetworkAccessManager &network();

    QUrl m_baseUrl;
    QString m_cookie; // always empty: the service is stateless
    QSslConfiguration m_ssl;
    QPointer<QNetworkAccessManager> m_network;
    std::unique_ptr<QNetworkAccessManager> m_ownedNetwork;
    SharedPreference m_prefs;
};

} // namespace brivane
