#include "controllers/transaction_page_controller.h"

#include "controllers/dashboard_page_controller.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "global_components/discard_dialog.h"
#include "global_components/form_rules.h"
#include "helpers/locale_number.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {
const RecordList<Currency> kNoCurrencies;
const RecordList<Project> kNoProjects;
const RecordList<TransactionObject> kNoTransactions;

// "Pending" -> "Pending", "PAID" -> "Paid": the first letter upper-cased,
// the rest lower-cased.
QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

void openTransactionList()
{
    Router::instance().pushUntil(QStringLiteral("/transaction_list"), QStringLiteral("/dashboard"));
}
} // namespace

QString decimalText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

TransactionPageController::TransactionPageController()
    : m_projectController(Get::find<ProjectController>())
    , m_transactionController(Get::find<TransactionController>())
    , m_currencyController(Get::find<CurrencyController>())
    , m_createFormKey(new FormKey(this))
    , m_editFormKey(new FormKey(this))
    , m_name(new TextInputController(this))
    , m_price(new TextInputController(this))
    , m_currencyChoice(new ChoiceInputController(this))
    , m_typeChoice(new ChoiceInputController(this))
    , m_statusChoice(new ChoiceInputController(this))
    , m_projectChoice(new ChoiceInputController(this))
    , m_dateChoice(new ChoiceInputController(this))
{
    // The client list must be there for the project choices' labels.
    Q_UNUSED(Get::find<ClientController>());
    // A title of 3 to 200 characters (the service's limit); an amount in
    // the interface language's form, above 0 and without a sign: the type
    // says which way the money goes.
    const FormKey::TextRule title = form_rules::text(form_rules::kNameMax, true, 3);
    const FormKey::TextRule price = form_rules::amount(form_rules::Amount::AboveZero);
    // Both forms show the same inputs and check them by the same rules; the
    // date is optional (a save without one is dated when it is made).
    for (FormKey *form : {m_createFormKey, m_editFormKey}) {
        form->addField(m_name, title);
        form->addField(m_price, price);
        form->addChoice(m_currencyChoice, FormKey::required());
        form->addChoice(m_typeChoice, FormKey::required());
        form->addChoice(m_statusChoice, FormKey::required());
        form->addChoice(m_projectChoice, FormKey::required());
        form->addChoice(m_dateChoice, {});
    }
    for (ChoiceInputController *choice : {m_typeChoice, m_statusChoice, m_projectChoice, m_dateChoice})
        connect(choice, &ChoiceInputController::valueChanged, this, &TransactionPageController::formChanged);
    // A currency picked in the drop-down is the currency saved.
    connect(m_currencyChoice, &ChoiceInputController::valueChanged, this, [this] {
        if (!m_currencyChoice->hasValue())
            return;
        const qint64 id = m_currencyChoice->value().toLongLong();
        if (m_selectedCurrency && m_selectedCurrency->id == id)
            return;
        setSelectedCurrencyId(id);
    });
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &TransactionPageController::itemsChanged);
}

void TransactionPageController::onInit()
{
    Controller::onInit();
    if (m_projectController) {
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this, [this] {
            ++m_projectsRevision;
            Q_EMIT itemsChanged();
        });
    }
    if (!m_currencyController)
        return;
    connect(m_currencyController, &CurrencyController::currenciesChanged, this,
            [this] { _handleCurrenciesChange(); });
    if (!m_currencyController->currencies().empty())
        setSelectedCurrency(*m_currencyController->currencies().front());
}

void TransactionPageController::_handleCurrenciesChange()
{
    Q_EMIT itemsChanged();
    const auto &list = currencies();
    if (!list.empty() && list.front())
        setSelectedCurrency(*list.front());
}

const RecordList<Currency> &TransactionPageController::currencies() const
{
    return m_currencyController ? m_currencyController->currencies() : kNoCurrencies;
}

const RecordList<Project> &TransactionPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

const RecordList<TransactionObject> &TransactionPageController::transactions() const
{
    return m_transactionController ? m_transactionController->transactions() : kNoTransactions;
}

RecordListModelBase *TransactionPageController::transactionsModel() const
{
    return m_transactionController ? m_transactionController->transactionsModel() : nullptr;
}

RecordListModelBase *TransactionPageController::projectsModel() const
{
    return m_projectController ? m_projectController->projectsModel() : nullptr;
}

QVariantMap TransactionPageController::targetTransactionData() const
{
    if (!m_targetTransaction)
        return {};
    const TransactionObject &t = *m_targetTransaction;
    return {
        {QStringLiteral("transactionId"), optionalToVariant(t.id)},
        {QStringLiteral("name"), optionalToVariant(t.name)},
        {QStringLiteral("price"), optionalToVariant(t.price)},
        {QStringLiteral("projectId"), optionalToVariant(t.projectId)},
        {QStringLiteral("date"), optionalToVariant(t.date)},
        {QStringLiteral("currencyId"), t.currency ? optionalToVariant(t.currency->id) : QVariant()},
    };
}

QString TransactionPageController::targetTransactionKey() const
{
    return m_targetTransaction && m_targetTransaction->id ? QString::number(*m_targetTransaction->id) : QString();
}

std::optional<QDateTime> TransactionPageController::selectedDate() const
{
    if (!m_dateChoice->hasValue())
        return std::nullopt;
    return m_dateChoice->value().toDateTime();
}

std::optional<qint64> TransactionPageController::selectedProjectId() const
{
    if (!m_projectChoice->hasValue())
        return std::nullopt;
    return m_projectChoice->value().toLongLong();
}

QString TransactionPageController::selectedStatus() const
{
    return m_statusChoice->hasValue() ? m_statusChoice->value().toString() : QStringLiteral("Pending");
}

QString TransactionPageController::selectedType() const
{
    return m_typeChoice->hasValue() ? m_typeChoice->value().toString() : QStringLiteral("Income");
}

QVariantList TransactionPageController::typeItems() const
{
    return {
        QVariantMap{{QStringLiteral("value"), QStringLiteral("Income")},
                    {QStringLiteral("label"), allTranslations().text(QStringLiteral("income"))}},
        QVariantMap{{QStringLiteral("value"), QStringLiteral("Outcome")},
                    {QStringLiteral("label"), allTranslations().text(QStringLiteral("outcome"))}},
    };
}

QVariantList TransactionPageController::statusItems() const
{
    QVariantList items;
    for (const QString &status : statusOptions()) {
        items.append(QVariantMap{{QStringLiteral("value"), status},
                                 {QStringLiteral("label"), allTranslations().text(status.toLower())}});
    }
    return items;
}

QVariantList TransactionPageController::currencyItems() const
{
    QVariantList items;
    for (const auto &currency : currencies()) {
        if (!currency || !currency->id)
            continue;
        items.append(QVariantMap{{QStringLiteral("currencyId"), *currency->id},
                                 {QStringLiteral("name"), currency->name.value_or(QString())}});
    }
    return items;
}

QVariantList TransactionPageController::projectItems() const
{
    QVariantList items;
    for (const auto &project : projects()) {
        if (!project || !project->id)
            continue;
        items.append(QVariantMap{{QStringLiteral("projectId"), *project->id},
                                 {QStringLiteral("name"), project->name.value_or(QString())}});
    }
    return items;
}

void TransactionPageController::setLoading(bool loading)
{
    if (assignIfDifferent(m_loading, loading))
        Q_EMIT isLoadingChanged(m_loading);
    m_createFormKey->setBusy(loading);
    m_editFormKey->setBusy(loading);
}

void TransactionPageController::setSelectedDate(const QDateTime &date)
{
    m_dateChoice->setValue(date);
}

void TransactionPageController::setSelectedProjectId(qint64 id)
{
    m_projectChoice->setValue(QVariant::fromValue(id));
}

void TransactionPageController::setSelectedCurrencyId(qint64 id)
{
    for (const auto &currency : currencies()) {
        if (currency && currency->id == id) {
            setSelectedCurrency(*currency);
            return;
        }
    }
}

void TransactionPageController::setSelectedCurrency(std::optional<Currency> currency)
{
    m_selectedCurrency = std::move(currency);
    if (m_selectedCurrency && m_selectedCurrency->id)
        m_currencyChoice->setValue(QVariant::fromValue(*m_selectedCurrency->id));
    else
        m_currencyChoice->clear();
    Q_EMIT formChanged();
}

void TransactionPageController::setSelectedStatus(const QString &status)
{
    m_statusChoice->setValue(status);
}

void TransactionPageController::setSelectedType(const QString &type)
{
    m_typeChoice->setValue(type);
}

std::optional<double> TransactionPageController::readPrice(const QString &text)
{
    return LocaleNumber::read(text).value;
}

void TransactionPageController::prepareCreateForm()
{
    m_name->clear();
    m_price->clear();
    m_typeChoice->clear();
    m_statusChoice->clear();
    m_projectChoice->clear();
    m_dateChoice->clear();
    const auto &list = currencies();
    setSelectedCurrency(!list.empty() && list.front() ? std::optional<Currency>(*list.front()) : std::nullopt);
    m_createFormKey->setAutovalidate(false);
    m_createFormKey->clearErrors();
}

void TransactionPageController::setTargetTransaction(qint64 transactionId)
{
    RecordPtr<TransactionObject> target =
        m_transactionController ? m_transactionController->findTransaction(transactionId) : nullptr;
    if (!target)
        return; // only reached from a listed entry
    m_targetTransaction = target;
    m_name->setText(target->name.value_or(QString()));
    if (target->date)
        m_dateChoice->setValue(*target->date);
    else
        m_dateChoice->clear();
    if (target->projectId)
        m_projectChoice->setValue(QVariant::fromValue(*target->projectId));
    else
        m_projectChoice->clear();
    if (target->status)
        m_statusChoice->setValue(capitalised(transactionStatusToJson(*target->status)));
    if (target->type)
        m_typeChoice->setValue(capitalised(toString(*target->type).section(QLatin1Char('.'), -1)));
    // Shown without sign, in the interface language's form.
    m_price->setText(target->price ? LocaleNumber::write(std::fabs(*target->price)) : QString());
    if (target->currency) {
        for (const auto &currency : currencies()) {
            if (currency && currency->id == target->currency->id) {
                setSelectedCurrency(*currency);
                break;
            }
        }
    }
    m_editFormKey->setAutovalidate(false);
    m_editFormKey->clearErrors();
    m_editFormKey->markClean();
    Q_EMIT targetTransactionChanged();
    Q_EMIT formChanged();
    notifyListeners();
}

bool TransactionPageController::requireCurrency() const
{
    if (m_selectedCurrency)
        return true;
    // Without a currency the transaction cannot be built or stored. Saying so
    // beats a form that silently does nothing (the currency list failed to
    // load; the user can try again once it is there).
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    showMessageDialog(allTranslations().text(QStringLiteral("somethingWrong")),
                      allTranslations().text(QStringLiteral("currency")), options);
    return false;
}

// The price is stored with the direction as its sign: an income positive,
// an outcome negative. The form's rule has refused a typed sign.
void TransactionPageController::writeFormInto(TransactionObject &transaction) const
{
    const double amount = readPrice(m_price->text()).value_or(0.0);
    const bool outcome = selectedType() == QLatin1String("Outcome");
    transaction.name = m_name->text();
    transaction.type = outcome ? IncomeType::outcome : IncomeType::income;
    transaction.price = outcome ? -amount : amount;
    transaction.projectId = selectedProjectId();
    transaction.status = transactionStatusFromJson(selectedStatus());
    transaction.date = selectedDate().value_or(QDateTime::currentDateTime());
    transaction.currency = m_selectedCurrency;
}

bool TransactionPageController::amountAccepted() const
{
    // Whoever starts a save, a price that is no amount in the interface
    // language's form is never stored as some other number.
    const QString message = form_rules::amount(form_rules::Amount::AboveZero)(m_price->text());
    m_price->setErrorText(message);
    return message.isEmpty();
}

QCoro::Task<void> TransactionPageController::createTransactionTask()
{
    if (!amountAccepted() || !requireCurrency())
        co_return;
    setLoading(true);
    m_createFormKey->setSaveError(QString());
    auto transaction = std::make_shared<TransactionObject>();
    transaction->id = kPlaceholderId;
    writeFormInto(*transaction);
    QPointer self(this);
    ApiResult<RecordPtr<TransactionObject>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no transaction list")};
    if (m_transactionController)
        outcome = co_await m_transactionController->createTransaction(transaction);
    if (!self)
        co_return;
    setLoading(false);
    if (!outcome.ok()) {
        // The form says why and keeps what was typed.
        m_createFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return;
    }
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
}

QCoro::Task<void> TransactionPageController::saveEditFormTask()
{
    if (!m_targetTransaction || !amountAccepted() || !requireCurrency())
        co_return;
    setLoading(true);
    m_editFormKey->setSaveError(QString());
    // The edits go out on a copy: the listed entry keeps what is stored
    // until the service has stored the new values.
    auto edited = std::make_shared<TransactionObject>(*m_targetTransaction);
    writeFormInto(*edited);
    QPointer self(this);
    ApiResult<RecordPtr<TransactionObject>> outcome = ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no transaction list")};
    if (m_transactionController)
        outcome = co_await m_transactionController->updateClient(edited);
    if (!self)
        co_return;
    setLoading(false);
    if (!outcome.ok()) {
        m_editFormKey->setSaveError(form_rules::saveFailure(outcome.error()));
        co_return;
    }
    m_targetTransaction = outcome.value();
    m_editFormKey->markClean();
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
}

void TransactionPageController::createTransaction()
{
    if (m_loading)
        return; // one save at a time
    m_createFormKey->setAutovalidate(true);
    if (!m_createFormKey->validate())
        return;
    createTransactionTask(); // not awaited
}

void TransactionPageController::editProject()
{
    if (m_loading)
        return;
    m_editFormKey->setAutovalidate(true);
    if (!m_editFormKey->validate())
        return;
    saveEditFormTask(); // not awaited
}

QString TransactionPageController::projectName(const QVariant &projectId, int) const
{
    if (!projectId.isValid() || projectId.isNull() || !m_projectController)
        return {};
    const RecordPtr<Project> project = m_projectController->findProject(projectId.toLongLong());
    return project ? project->name.value_or(QString()) : QString();
}

QString TransactionPageController::statusLabel(const QString &status, int) const
{
    const QString text = allTranslations().text(status.toLower());
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        word = capitalised(word);
    return words.join(QLatin1Char(' '));
}

void TransactionPageController::addTransaction()
{
    if (requireClientAndProject(NeededFor::transaction))
        Router::instance().push(QStringLiteral("/create_transaction"));
}

void TransactionPageController::openEdit(qint64 transactionId)
{
    Router::instance().push(QStringLiteral("/edit_transaction"),
                            {{QStringLiteral("transaction_id"), QString::number(transactionId)}});
}

void TransactionPageController::confirmDelete(qint64 transactionId)
{
    MessageDialogOptions options;
    options.width = desktopDialogWidth();
    options.confirmButtonText = allTranslations().text(QStringLiteral("delete"));
    QPointer<TransactionController> transactions = m_transactionController;
    options.onConfirm = [transactions, transactionId] {
        if (transactions)
            transactions->deleteTransaction(transactionId);
    };
    options.onCancel = [] {};
    showMessageDialog(allTranslations().text(QStringLiteral("deleteTransactionBody")),
                      allTranslations().text(QStringLiteral("deleteTransaction")), options);
}

void TransactionPageController::backToDashboard()
{
    Router::instance().replaceAll(QStringLiteral("/dashboard"));
}

void TransactionPageController::back()
{
    // An edit form with changes that are not stored asks before it goes.
    if (Router::instance().currentPath() == QLatin1String("/edit_transaction") && m_editFormKey->hasChanges()) {
        askDiscardChanges(this, [] { Router::instance().back(); });
        return;
    }
    Router::instance().back();
}

void TransactionPageBinding::dependencies()
{
    Get::lazyPut<TransactionPageController>();
}

} // namespace brivane
