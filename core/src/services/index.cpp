/*
 * Passes each service operation on to the same-named operation of the object that api() returns,
 * so callers have one process-wide entry point. A caller starts from instance(), calls an
 * operation and awaits the task it gets back. The forwarding functions are not coroutines
 * themselves: they return api()'s task as it is, so results, empty values and exceptions reach the
 * awaiting caller unchanged. Nothing is checked, cached or retried on the way.
 */
#include "services/index.h"

namespace brivane {

// The function-local static is built at the first call, once even when several threads arrive
// together, and later calls return that same object.
Services &Services::instance()
{
    static Services services;
    return services;
}

QCoro::Task<RecordPtr<UserObject>> Services::login(QString email, QString password)
{
    return api().login(email, password);
}

// The trailing underscore is needed because register is a reserved word in C++. All three
// arguments are QStrings, so a swapped order would still compile: it is email, name, password. An
// empty optional is a different result from false.
QCoro::Task<std::optional<bool>> Services::register_(QString email, QString name, QString password)
{
    return api().register_(email, name, password);
}

QCoro::Task<bool> Services::checkEmail(QString email)
{
    return api().checkEmail(email);
}

QCoro::Task<void> Services::resetPassword(QString email)
{
    return api().resetPassword(email);
}

QCoro::Task<void> Services::verifyResetPassword(QString email, QString otp)
{
    return api().verifyResetPassword(email, otp);
}

QCoro::Task<bool> Services::newPasswordCreate(QString password)
{
    return api().newPasswordCreate(password);
}

QCoro::Task<RecordPtr<UserObject>> Services::getUser()
{
    return api().getUser();
}

QCoro::Task<std::optional<bool>> Services::setPreferredLanguage(QString language)
{
    return api().setPreferredLanguage(language);
}

QCoro::Task<bool> Services::deleteAccount()
{
    return api().deleteAccount();
}

// No value and an empty string are distinct results, so test the optional before using the text.
QCoro::Task<std::optional<QString>> Services::exportData()
{
    return api().exportData();
}

QCoro::Task<RecordList<Project>> Services::getProjects()
{
    return api().getProjects();
}

QCoro::Task<RecordPtr<Project>> Services::getProject(QString id)
{
    return api().getProject(id);
}

// The record is taken by value, so the caller's own Project is not changed by the call; the
// outcome is in the returned record.
QCoro::Task<RecordPtr<Project>> Services::createProject(Project project)
{
    return api().createProject(project);
}

QCoro::Task<RecordPtr<Project>> Services::updateProject(Project project)
{
    return api().updateProject(project);
}

// Takes the whole record, where getProject needs only the id.
QCoro::Task<bool> Services::deleteProject(Project project)
{
    return api().deleteProject(project);
}

QCoro::Task<RecordList<Client>> Services::getClients()
{
    return api().getClients();
}

QCoro::Task<RecordPtr<Client>> Services::getClient(QString id)
{
    return api().getClient(id);
}

QCoro::Task<RecordPtr<Client>> Services::createClient(Client client)
{
    return api().createClient(client);
}

QCoro::Task<RecordPtr<Client>> Services::updateClient(Client client)
{
    return api().updateClient(client);
}

QCoro::Task<bool> Services::deleteClient(Client client)
{
    return api().deleteClient(client);
}

QCoro::Task<RecordList<TransactionObject>> Services::getTransactions()
{
    return api().getTransactions();
}

QCoro::Task<RecordPtr<TransactionObject>> Services::createTransaction(TransactionObject transaction)
{
    return api().createTransaction(transaction);
}

QCoro::Task<RecordPtr<TransactionObject>> Services::updateTransaction(TransactionObject transaction)
{
    return api().updateTransaction(transaction);
}

QCoro::Task<bool> Services::deleteTransaction(TransactionObject transaction)
{
    return api().deleteTransaction(transaction);
}

QCoro::Task<RecordList<LogObject>> Services::getLogs()
{
    return api().getLogs();
}

QCoro::Task<RecordPtr<LogObject>> Services::createLog(LogObject log)
{
    return api().createLog(log);
}

QCoro::Task<RecordPtr<LogObject>> Services::updateLog(LogObject log)
{
    return api().updateLog(log);
}

QCoro::Task<bool> Services::deleteLog(LogObject log)
{
    return api().deleteLog(log);
}

QCoro::Task<std::optional<QString>> Services::exportLogDataByProjectWithDate(ExportLogDataByProjectWithDateDTO request)
{
    return api().exportLogDataByProjectWithDate(request);
}

QCoro::Task<RecordList<FeatureSuggestion>> Services::getSuggestions()
{
    return api().getSuggestions();
}

QCoro::Task<qint64> Services::voteSuggestion(FeatureSuggestion suggestion)
{
    return api().voteSuggestion(suggestion);
}

// The description comes before the title; both are QStrings, so the compiler does not notice a
// swap.
QCoro::Task<bool> Services::suggestNewFeature(QString description, QString title)
{
    return api().suggestNewFeature(description, title);
}

QCoro::Task<RecordList<Config>> Services::getConfigs()
{
    return api().getConfigs();
}

QCoro::Task<RecordList<Currency>> Services::getCurrencies()
{
    return api().getCurrencies();
}

} // namespace brivane
