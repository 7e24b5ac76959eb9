#pragma once

#include "services/api.h"

namespace brivane {

// The facade the controllers use: exactly the operations of Api, under the
// same names and arguments, each returning Api's result unchanged. It adds
// nothing, so controllers can be pointed at another Api in tests.
class Services
{
public:
    // Without an Api it follows the process-wide one (Api::instance()), even
    // after that has been replaced.
    explicit Services(Api *api = nullptr)
        : m_api(api)
    {
    }

    // The process-wide facade, created at first use.
    static Services &instance();

    [[nodiscard]] Api &api() const { return m_api ? *m_api : Api::instance(); }

    QCoro::Task<RecordPtr<UserObject>> login(QString email, QString password);
    QCoro::Task<std::optional<bool>> register_(QString email, QString name, QString password);
    QCoro::Task<bool> checkEmail(QString email);
    QCoro::Task<void> resetPassword(QString email);
    QCoro::Task<void> verifyResetPassword(QString email, QString otp);
    QCoro::Task<bool> newPasswordCreate(QString password);
    QCoro::Task<RecordPtr<UserObject>> getUser();
    QCoro::Task<std::optional<bool>> setPreferredLanguage(QString language);
    QCoro::Task<bool> deleteAccount();
    QCoro::Task<std::optional<QString>> exportData();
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
    QCoro::Task<RecordList<Config>> getConfigs();
    QCoro::Task<RecordList<Currency>> getCurrencies();

private:
    Api *m_api;
};

} // namespace brivane
