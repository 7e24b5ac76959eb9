#include "controllers/transaction_page_controller.h"

#include "data_controllers/client_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/transaction_controller.h"
#include "global_components/dialog_presenter.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QLocale>
#include <QPointer>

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
{
    // The client list must be there for the project choices' labels.
    Q_UNUSED(Get::find<ClientController>());
}

void TransactionPageController::onInit()
{
    Controller::onInit();
    if (!m_currencyController)
        return;
    connect(m_currencyController, &CurrencyController::currenciesChanged, this,
            [this] { _handleCurrenciesChange(); });
    if (!m_currencyController->currencies().empty())
        setSelectedCurrency(*m_currencyController->currencies().front());
}

void TransactionPageController::_handleCurrenciesChange()
{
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

void TransactionPageController::setLoading(bool loading)
{
    if (assignIfDifferent(m_loading, loading))
        Q_EMIT isLoadingChanged(m_loading);
}

void TransactionPageController::setSelectedDate(const QDateTime &date)
{
    m_selectedDate = date;
    Q_EMIT formChanged();
}

void TransactionPageController::setSelectedProjectId(qint64 id)
{
    m_selectedProjectId = id;
    Q_EMIT formChanged();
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
    Q_EMIT formChanged();
}

void TransactionPageController::setSelectedStatus(const QString &status)
{
    if (assignIfDifferent(m_selectedStatus, status))
        Q_EMIT formChanged();
}

void TransactionPageController::setSelectedType(const QString &type)
{
    if (assignIfDifferent(m_selectedType, type))
        Q_EMIT formChanged();
}

double TransactionPageController::readPrice(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

void TransactionPageController::setTargetTransaction(qint64 transactionId)
{
    RecordPtr<TransactionObject> target =
        m_transactionController ? m_transactionController->findTransaction(transactionId) : nullptr;
    if (!target)
        return; // only reached from a listed entry
    m_targetTransaction = target;
    Q_EMIT targetTransactionChanged();
    m_name->setText(target->name.value_or(QString()));
    m_selectedDate = target->date;
    m_selectedProjectId = target->projectId;
    if (target->status)
        m_selectedStatus = capitalised(transactionStatusToJson(*target->status));
    if (target->type)
        m_selectedType = capitalised(toString(*target->type).section(QLatin1Char('.'), -1));
    const double price = target->price.value_or(0.0);
    m_price->setText(decimalText(target->type == IncomeType::outcome ? price * -1 : price));
    if (target->currency) {
        for (const auto &currency : currencies()) {
            if (currency && currency->id == target->currency->id) {
                m_selectedCurrency = *currency;
                break;
            }
        }
    }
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

QCoro::Task<void> TransactionPageController::createTransactionTask()
{
    if (!requireCurrency())
        co_return;
    setLoading(true);
    auto transaction = std::make_shared<TransactionObject>();
    transaction->id = kPlaceholderId;
    transaction->name = m_name->text();
    double price = readPrice(m_price->text());
    if (m_selectedType == QLatin1String("Income")) {
        if (!(price > 0))
            price *= -1;
    } else if (price >= 0) {
        price *= -1;
    }
    transaction->price = price;
    transaction->projectId = m_selectedProjectId;
    transaction->status = transactionStatusFromJson(m_selectedStatus);
    transaction->date = m_selectedDate.value_or(QDateTime::currentDateTime());
    transaction->currency = m_selectedCurrency;
    const QString type = m_selectedType.toLower();
    transaction->type = type == QLatin1String("outcome") ? IncomeType::outcome : IncomeType::income;
    QPointer self(this);
    if (m_transactionController)
        co_await m_transactionController->createTransaction(transaction);
    if (!self)
        co_return;
    setLoading(false);
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
}

QCoro::Task<void> TransactionPageController::editProjectTask()
{
    if (!m_targetTransaction || !requireCurrency())
        co_return;
    setLoading(true);
    RecordPtr<TransactionObject> target = m_targetTransaction;
    target->name = m_name->text();
    double price = readPrice(m_price->text());
    if (m_selectedType == QLatin1String("Income")) {
        target->type = IncomeType::income;
    } else {
        price *= -1;
        target->type = IncomeType::outcome;
    }
    target->price = price;
    target->projectId = m_selectedProjectId;
    target->status = transactionStatusFromJson(m_selectedStatus);
    target->date = m_selectedDate.value_or(QDateTime::currentDateTime());
    target->currency = m_selectedCurrency;
    // The target is the listed entry: its row shows the new values at once.
    if (m_transactionController)
        m_transactionController->transactionsModel()->refresh(target.get());
    QPointer self(this);
    if (m_transactionController)
        co_await m_transactionController->updateClient(target);
    if (!self)
        co_return;
    setLoading(false);
    // May remove the route that owns this controller: nothing follows.
    openTransactionList();
}

void TransactionPageController::createTransaction()
{
    createTransactionTask(); // not awaited
}

void TransactionPageController::editProject()
{
    editProjectTask(); // not awaited
}

void TransactionPageBinding::dependencies()
{
    Get::lazyPut<TransactionPageController>();
}

} // namespace brivane
